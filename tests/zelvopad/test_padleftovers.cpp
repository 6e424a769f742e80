// What a save of a file that did not end left beside it, as the editor finds
// it when it opens the file: a whole copy of the old text is offered to be
// put back, a copy cut short or a new file never renamed is removed without
// a word when it holds the start of the file's text (the file itself is
// whole then), a damaged copy or one that is not the file's start is named,
// a file of the user's of such a name is left alone. The next save here leaves nothing
// of a save's beside the file.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <set>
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

// Every text a file of the folder holds, whole, beside the editor's own
// settings and the file's second name.
std::set<std::string> texts_in(const Pad& pad) {
    std::set<std::string> out;
    for (const QString& n : QDir(pad.dir.path()).entryList(QDir::Files | QDir::Hidden))
        if (n != QStringLiteral("zelvopad.ini") && n != QStringLiteral("second.txt"))
            out.insert(padtest::read_bytes(pad.dir.filePath(n)));
    return out;
}

// A save stopped after each of its steps, beside (the usual way) and in
// place (the file has a second name), then the file opened in the editor,
// each question answered Yes and then No: the question says what each file
// holds, neither answer loses a whole text that lay on the disk, the text
// shown is the file's, and what was kept is asked about no more; the next
// save says nothing and keeps what is there.
TEST(PadLeftovers, ASaveStoppedAtEveryStepLosesNoText) {
    const std::string old = lines("old", 1000);
    const std::string now = lines("new", 100);  // shorter: a stop in place leaves its start before the old text's end
    using writetest::Asked;
    for (const writetest::StopCase& c : writetest::kStops) {
        for (const fw::Answer answer : {fw::Answer::Yes, fw::Answer::No}) {
            const bool asked = c.asked != Asked::Nothing;
            if (!asked && answer == fw::Answer::No) continue;
            SCOPED_TRACE(testing::Message()
                         << (c.inPlace ? "in place" : "beside") << ", step " << static_cast<int>(c.step) << ", answer "
                         << (answer == fw::Answer::Yes ? "Yes" : "No"));
            Pad pad;
            const QString path = pad.file(QStringLiteral("obs.txt"), old);
            const QString second = pad.dir.filePath(QStringLiteral("second.txt"));
            if (c.inPlace) {
                ASSERT_EQ(::link(path.toLocal8Bit().constData(), second.toLocal8Bit().constData()), 0);
            }
            save_stopped_at(c.step, path, now);
            const std::string onDisk = padtest::read_bytes(path);
            const std::set<std::string> before = texts_in(pad);
            const QString left = path + (c.inPlace ? QStringLiteral(".old") : QStringLiteral(".new"));
            pad.boxes.answers = {answer};
            ASSERT_TRUE(pad.window.loadFile(path));
            ASSERT_EQ(pad.boxes.shown.size(), asked ? 1u : 0u);
            const std::string p = path.toStdString();
            const std::string l = left.toStdString();
            if (asked) {
                const std::string& q = pad.boxes.shown[0].text;
                const std::string opening =
                    c.asked == Asked::Saved ? "A save of " + p + " did not end.\nThe text it was saving is whole in " +
                                                  l + " (" + std::to_string(now.size()) + " bytes, written "
                    : c.asked == Asked::Finished
                        ? "A save of " + p + " stopped after it had written the file whole.\n" + p + " (" +
                              std::to_string(now.size()) + " bytes, changed "
                        : "A save of " + p + " did not end.\nThe text the file had before it is kept in " + l + " (" +
                              std::to_string(old.size()) + " bytes, written ";
                EXPECT_EQ(q.rfind(opening, 0), 0u) << q;
                const std::string ask = c.asked == Asked::Saved      ? "Put the saved text in place?"
                                        : c.asked == Asked::Finished ? "Put the text it had before back?"
                                                                     : "Put the copy back?";
                EXPECT_NE(q.find("\n\n" + ask + "\nYes: the text of " + l + " is written into " + p + ", and " + l +
                                 " is removed; the text " + p + " holds now is kept in " + p + ".replaced.\nNo: " + p +
                                 " opens as it is; " + l + " is kept as it is."),
                          std::string::npos)
                    << q;
            }
            // Yes puts the leftover's text in place and keeps the file's
            // beside it; No leaves both as they are.
            const bool yes = asked && answer == fw::Answer::Yes;
            const std::string shown = !yes ? onDisk : c.asked == Asked::Saved ? now : old;
            EXPECT_EQ(padtest::read_bytes(path), shown);
            if (c.inPlace) {
                EXPECT_EQ(padtest::read_bytes(second), shown);
            }
            EXPECT_EQ(pad.text(), zpad::TextFile(shown).text());
            EXPECT_FALSE(pad.window.isModified());
            QStringList expected;
            if (yes) {
                expected = {QStringLiteral("obs.txt.replaced")};
                EXPECT_EQ(padtest::read_bytes(path + QStringLiteral(".replaced")), onDisk);
            } else if (asked) {
                expected = {QFileInfo(left).fileName()};
            }
            EXPECT_EQ(beside(pad), expected);
            // No whole text is lost: old and new, where either lay whole.
            const std::set<std::string> after = texts_in(pad);
            for (const std::string* whole : {&old, &now}) {
                if (before.count(*whole) != 0) {
                    EXPECT_EQ(after.count(*whole), 1u) << (whole == &old ? "the old text" : "the new text");
                }
            }

            // Opened again, nothing is asked: what was kept is a file of its own.
            ASSERT_TRUE(pad.window.loadFile(path));
            EXPECT_EQ(pad.boxes.shown.size(), asked ? 1u : 0u);
            // The next save says nothing and keeps what lies beside.
            pad.overtype(0, QStringLiteral("X"));
            ASSERT_TRUE(pad.window.save());
            EXPECT_EQ(pad.boxes.shown.size(), asked ? 1u : 0u);
            EXPECT_EQ(padtest::read_bytes(path), "X" + shown.substr(1));
            if (c.inPlace) {
                EXPECT_EQ(padtest::read_bytes(second), "X" + shown.substr(1));
            }
            EXPECT_EQ(beside(pad), expected);
        }
    }
}

// Marks the file at path as a save marks what it makes beside a file.
void mark(const QString& path, const std::string& value) {
    ASSERT_EQ(::setxattr(path.toLocal8Bit().constData(), "user.zelvo.save", value.data(), value.size(), 0), 0);
}

// A copy cut short, a damaged one, a new file not known to be whole or a
// file of the user's is never put back nor offered; what holds nothing
// that is not elsewhere goes without a word, a damaged copy, a copy cut
// short that is not the file's start or the start of a text whose save did
// not end is named once and stays, the user's file stays.
TEST(PadLeftovers, OnlyAWholeTextIsOffered) {
    const std::string text = lines("the file's", 10);
    const std::string older = lines("an older", 10);
    enum class Named { No, Damaged, Started, NotStart };
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        std::string mark;  // none when empty
        Named named;       // named when the file is opened
        bool stays;
    };
    const std::string whole = "copy " + std::to_string(older.size());
    const Case cases[] = {
        {"a file of the user's", "obs.txt.old", older, "", Named::No, true},
        {"a copy cut short at the start of the file's text", "obs.txt.old", text.substr(0, 100), "copy", Named::No,
         false},
        // Not the file's start: a file of the user's that bears the mark.
        {"a copy cut short of another text", "obs.txt.old", older.substr(0, 100), "copy", Named::NotStart, true},
        // Marked "new" alone: a save stopped while writing it, or one of an
        // earlier version, which marked its whole new files so too.
        {"a new file not known to be whole", "obs.txt.new", older, "new", Named::Started, true},
        {"a new file whose sum does not hold", "obs.txt.new", older,
         "new " + std::to_string(older.size()) + " " + std::string(16, '0'), Named::Started, true},
        {"an empty new file", "obs.txt.new1", "", "new", Named::No, false},
        {"a new file cut short at the start of the file's text", "obs.txt.new", text.substr(0, 50), "new", Named::No,
         false},
        {"a whole copy of the file's own text", "obs.txt.old3", text, "copy " + std::to_string(text.size()), Named::No,
         false},
        {"a damaged copy", "obs.txt.old", older.substr(0, 100), whole, Named::Damaged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pad pad;
        const QString path = pad.file(QStringLiteral("obs.txt"), text);
        const QString left = pad.file(QString::fromLatin1(c.name), c.bytes);
        if (!c.mark.empty()) mark(left, c.mark);
        ASSERT_TRUE(pad.window.loadFile(path));
        ASSERT_EQ(pad.boxes.shown.size(), c.named != Named::No ? 1u : 0u);
        if (c.named == Named::Damaged) {
            EXPECT_EQ(pad.boxes.shown[0].text,
                      left.toStdString() + " lies beside " + path.toStdString() +
                          ": a copy of the file's old text that a save kept, which is no longer whole (it holds 100 "
                          "of its " +
                          std::to_string(older.size()) +
                          " bytes).\nThe file is opened as it is, and the copy is left as it is.");
        }
        if (c.named == Named::NotStart) {
            EXPECT_EQ(pad.boxes.shown[0].text.rfind(left.toStdString() + " lies beside " + path.toStdString() +
                                                        ": it bears the mark of a copy that a save of the file was "
                                                        "making when it stopped, but it (100 bytes, written ",
                                                    0),
                      0u)
                << pad.boxes.shown[0].text;
        }
        if (c.named == Named::Started) {
            const std::string& said = pad.boxes.shown[0].text;
            EXPECT_EQ(said.rfind(left.toStdString() + " lies beside " + path.toStdString() + ": a text (" +
                                     std::to_string(older.size()) + " bytes, written ",
                                 0),
                      0u)
                << said;
            EXPECT_NE(said.find("that a save of the file was writing when it stopped, perhaps only its start; " +
                                path.toStdString() + " (" + std::to_string(text.size()) + " bytes, changed "),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find(" holds the text it had before.\nThe file is opened as it is, and " +
                                left.toStdString() + " is left as it is."),
                      std::string::npos)
                << said;
        }
        // Named once: opened again, it is not named again.
        ASSERT_TRUE(pad.window.loadFile(path));
        EXPECT_EQ(pad.boxes.shown.size(), c.named != Named::No ? 1u : 0u);
        EXPECT_EQ(pad.text(), zpad::TextFile(text).text());
        EXPECT_EQ(QFile::exists(left), c.stays);
        // Saved: the file written, what stays not named again.
        pad.overtype(0, QStringLiteral("X"));
        ASSERT_TRUE(pad.window.save());
        EXPECT_EQ(pad.boxes.shown.size(), c.named != Named::No ? 1u : 0u);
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
