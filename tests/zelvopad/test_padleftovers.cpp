// What a save of a file that did not end left beside it, as the editor finds
// it when it opens the file: a whole copy of the old text is offered to be
// put back, a copy cut short or a new file never renamed is removed without
// a word (the file itself is whole then), a damaged copy is named, a file of
// the user's of such a name is left alone. The next save here leaves nothing
// of a save's beside the file.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstring>
#include <string>

#include "framework/binfile.h"
#include "pad_support.h"
#include "textfile.h"
#include "zelvo/write_support.h"

namespace {

using padtest::Pad;

// Runs a save of now into path stopped after step.
void save_stopped_at(fw::WriteStep step, const QString& path, const std::string& now) {
    ASSERT_TRUE(writetest::stopped_after(step, [&] { (void)fw::write_file(path.toStdString(), now); }));
}

// The names beside obs.txt that begin with its name.
QStringList beside(const Pad& pad) {
    QStringList names = QDir(pad.dir.path()).entryList({QStringLiteral("obs.txt?*")}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

std::string lines(const char* what, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(what) + " line " + std::to_string(i) + "\r\n";
    return s;
}

// A save in place (the file has a second name) stopped after each of its
// steps, then the file opened in the editor: the question comes only when
// the file may hold part of the new text, and either answer leaves a file
// that the next save writes whole, with nothing beside it.
TEST(PadLeftovers, ASaveInPlaceStoppedAtEveryStep) {
    using S = fw::WriteStep;
    const std::string old = lines("old", 1000);
    const std::string now = lines("new", 100);  // shorter: a stop leaves its start before the old text's end
    struct Case {
        S step;
        bool asked;
    };
    for (const Case c :
         {Case{S::CopyMade, false}, Case{S::CopyWritten, false}, Case{S::CopySynced, false}, Case{S::CopyWhole, false},
          Case{S::FileWritten, true}, Case{S::FileCut, true}, Case{S::FileSynced, true}, Case{S::CopyRemoved, false}}) {
        for (const fw::Answer answer : {fw::Answer::Yes, fw::Answer::No}) {
            if (!c.asked && answer == fw::Answer::No) continue;
            SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(c.step) << ", answer "
                                            << (answer == fw::Answer::Yes ? "Yes" : "No"));
            Pad pad;
            const QString path = pad.file(QStringLiteral("obs.txt"), old);
            const QString second = pad.dir.filePath(QStringLiteral("second.txt"));
            ASSERT_EQ(::link(path.toLocal8Bit().constData(), second.toLocal8Bit().constData()), 0);
            save_stopped_at(c.step, path, now);
            const std::string onDisk = padtest::read_bytes(path);
            pad.boxes.answers = {answer};
            ASSERT_TRUE(pad.window.loadFile(path));
            ASSERT_EQ(pad.boxes.shown.size(), c.asked ? 1u : 0u);
            const bool back = c.asked && answer == fw::Answer::Yes;
            if (c.asked) {
                const std::string& q = pad.boxes.shown[0].text;
                const std::string p = path.toStdString();
                EXPECT_EQ(q.rfind("A save of " + p + " did not end.\nThe text the file had before it is kept in " + p +
                                      ".old (" + std::to_string(old.size()) + " bytes, written ",
                                  0),
                          0u)
                    << q;
                EXPECT_NE(q.find("\n\nPut the copy back?\nYes: its text is written into " + p + ", and " + p +
                                 ".old is removed.\nNo: " + p + " opens as it is; " + p +
                                 ".old is removed when the file is next saved here."),
                          std::string::npos)
                    << q;
            }
            const std::string shown = back ? old : onDisk;
            EXPECT_EQ(padtest::read_bytes(path), shown);
            EXPECT_EQ(padtest::read_bytes(second), shown);
            EXPECT_EQ(pad.text(), zpad::TextFile(shown).text());
            EXPECT_FALSE(pad.window.isModified());
            EXPECT_EQ(beside(pad), c.asked && !back ? QStringList{QStringLiteral("obs.txt.old")} : QStringList{});

            // The next save here leaves nothing beside the file, and says
            // nothing more.
            pad.overtype(0, QStringLiteral("X"));
            ASSERT_TRUE(pad.window.save());
            EXPECT_EQ(pad.boxes.shown.size(), c.asked ? 1u : 0u);
            EXPECT_EQ(padtest::read_bytes(path), "X" + shown.substr(1));
            EXPECT_EQ(padtest::read_bytes(second), "X" + shown.substr(1));
            EXPECT_EQ(beside(pad), QStringList{});
        }
    }
}

// Marks the file at path as a save marks what it makes beside a file.
void mark(const QString& path, const std::string& value) {
    ASSERT_EQ(::setxattr(path.toLocal8Bit().constData(), "user.zelvo.save", value.data(), value.size(), 0), 0);
}

// A copy cut short, a damaged one or a file of the user's is never put back
// nor offered; what holds nothing of the user's goes without a word, a
// damaged copy is named once, the user's file stays.
TEST(PadLeftovers, OnlyAWholeCopyIsOffered) {
    const std::string text = lines("the file's", 10);
    const std::string older = lines("an older", 10);
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        std::string mark;  // none when empty
        bool named;        // named when the file is opened
        bool stays;
    };
    const std::string whole = "copy " + std::to_string(older.size());
    const Case cases[] = {
        {"a file of the user's", "obs.txt.old", older, "", false, true},
        {"a copy cut short", "obs.txt.old", older.substr(0, 100), "copy", false, false},
        {"a new file never renamed", "obs.txt.new", older, "new", false, false},
        {"a whole copy of the file's own text", "obs.txt.old3", text, "copy " + std::to_string(text.size()), false,
         false},
        {"a damaged copy", "obs.txt.old", older.substr(0, 100), whole, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pad pad;
        const QString path = pad.file(QStringLiteral("obs.txt"), text);
        const QString left = pad.file(QString::fromLatin1(c.name), c.bytes);
        if (!c.mark.empty()) mark(left, c.mark);
        ASSERT_TRUE(pad.window.loadFile(path));
        ASSERT_EQ(pad.boxes.shown.size(), c.named ? 1u : 0u);
        if (c.named) {
            EXPECT_EQ(pad.boxes.shown[0].text,
                      left.toStdString() + " lies beside " + path.toStdString() +
                          ": a copy of the file's old text that a save kept, which is no longer whole (it holds 100 "
                          "of its " +
                          std::to_string(older.size()) +
                          " bytes).\nThe file is opened as it is, and the copy is left as it is.");
        }
        EXPECT_EQ(pad.text(), zpad::TextFile(text).text());
        EXPECT_EQ(QFile::exists(left), c.stays);
        // Saved: the file written, what stays not named again.
        pad.overtype(0, QStringLiteral("X"));
        ASSERT_TRUE(pad.window.save());
        EXPECT_EQ(pad.boxes.shown.size(), c.named ? 1u : 0u);
        EXPECT_EQ(padtest::read_bytes(path), "X" + text.substr(1));
        EXPECT_EQ(QFile::exists(left), c.stays);
        if (c.stays) {
            EXPECT_EQ(padtest::read_bytes(left), c.bytes);
        }
    }

    // A save in place beside a file of the user's named obs.txt.old makes its
    // copy under another name and leaves the user's file as it was.
    Pad pad;
    const QString path = pad.file(QStringLiteral("obs.txt"), text);
    ASSERT_EQ(::link(path.toLocal8Bit().constData(),
                     pad.dir.filePath(QStringLiteral("second.txt")).toLocal8Bit().constData()),
              0);
    pad.file(QStringLiteral("obs.txt.old"), older);
    ASSERT_TRUE(pad.window.loadFile(path));
    pad.overtype(0, QStringLiteral("X"));
    ASSERT_TRUE(pad.window.save());
    EXPECT_TRUE(pad.boxes.shown.empty());
    EXPECT_EQ(beside(pad), QStringList{QStringLiteral("obs.txt.old")});
    EXPECT_EQ(padtest::read_bytes(pad.dir.filePath(QStringLiteral("obs.txt.old"))), older);

    // A whole copy that a save of another program left while the file was
    // open here is named after the save, once, and left as it is.
    const QString copy = pad.file(QStringLiteral("obs.txt.old1"), older);
    mark(copy, whole);
    pad.overtype(1, QStringLiteral("Y"));
    ASSERT_TRUE(pad.window.save());
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text, path.toStdString() + " was saved. Beside it lies " + copy.toStdString() +
                                           ", kept by a save of the file that did not end; it is left as it is.");
    pad.overtype(2, QStringLiteral("Z"));
    ASSERT_TRUE(pad.window.save());
    EXPECT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(padtest::read_bytes(copy), older);
}

// A copy that cannot be put back (the file was made read-only since) is
// named with the reason; the file opens as it is and the copy stays.
TEST(PadLeftovers, ACopyThatCannotBePutBackStays) {
    const std::string text = lines("the file's", 10);
    const std::string older = lines("an older", 10);
    Pad pad;
    const QString path = pad.file(QStringLiteral("obs.txt"), text);
    const QString copy = pad.file(QStringLiteral("obs.txt.old"), older);
    mark(copy, "copy " + std::to_string(older.size()));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    pad.boxes.answers = {fw::Answer::Yes};
    ASSERT_TRUE(pad.window.loadFile(path));
    ASSERT_EQ(pad.boxes.shown.size(), 2u);
    EXPECT_EQ(pad.boxes.shown[1].text, "Cannot write the file " + path.toStdString() +
                                           ".\nIt is read-only.\nThe old text is kept in " + copy.toStdString() + ".");
    EXPECT_EQ(pad.text(), zpad::TextFile(text).text());
    EXPECT_EQ(padtest::read_bytes(path), text);
    EXPECT_EQ(padtest::read_bytes(copy), older);
}

}  // namespace
