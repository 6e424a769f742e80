// The editor's window on real files: what is opened, edited and saved goes
// through the text widget and comes back byte for byte; failures keep the
// text; the save question; Find and Replace in the text; printed pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QPrintEngine>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "finddialog.h"
#include "framework/filedialogs.h"
#include "framework/messages.h"
#include "pad_support.h"
#include "padwindow.h"
#include "printlayout.h"
#include "textfile.h"
#include "textview.h"
#include "zelvomat/faults.h"

namespace {

using padtest::ample_memory;
using padtest::Pad;
using padtest::view_of;

// Observation lines of 80 columns with Windows-1252 names, CR LF ends.
std::string observation_file() {
    std::string s;
    for (const char* line : {"     K05L03X  C2006 01 01.12345 01 23 45.67 +12 34 56.7          17.8 V      568",
                             "\x8A"
                             "koda\xE9        C2006 01 02.54321 23 59 59.99 -00 00 01.2          18.1 V\xA0\x80    950",
                             "00433         C2006 01 03.00000 12 00 00.00 +45 00 00.0          11.0 R      G96"}) {
        EXPECT_EQ(std::string(line).size(), 80u);
        s += line;
        s += "\r\n";
    }
    return s;
}

TEST(PadFiles, OneCharacterEditedIsTheOnlyByteChanged) {
    Pad pad;
    const std::string before = observation_file();
    const QString path = pad.file(QStringLiteral("obs 2006.oc"), before);
    ASSERT_TRUE(pad.window.loadFile(path));
    EXPECT_EQ(pad.window.windowTitle(), QStringLiteral("obs 2006.oc[*] - ZelvoPad"));
    // Column 78 of the second line: the observatory code 950 becomes 958.
    const int pos = 81 + 78;
    ASSERT_EQ(pad.text()[pos], u'5');
    pad.overtype(pos, QStringLiteral("8"));
    EXPECT_TRUE(pad.window.isModified());
    ASSERT_TRUE(pad.window.save());
    EXPECT_FALSE(pad.window.isModified());
    std::string expected = before;
    expected[82 + 78] = '8';
    EXPECT_EQ(padtest::read_bytes(path), expected);
    EXPECT_TRUE(pad.boxes.shown.empty());
}

TEST(PadFiles, EveryByteValueAndLineEndSurvivesTheEditor) {
    Pad pad;
    // Mostly CR LF, with lone CRs and LFs (among the byte values too).
    const std::string bytes = padtest::all_byte_values() + "\r\r\nlast\r\n\r\nno end";
    const QString path = pad.file(QStringLiteral("bytes.bin"), bytes);
    ASSERT_TRUE(pad.window.loadFile(path));
    ASSERT_TRUE(pad.window.save());
    EXPECT_EQ(padtest::read_bytes(path), bytes);

    // A line typed at the end gets the file's usual end; Shift+Enter's line
    // break in the widget is a line end too.
    pad.window.editor()->moveCursor(QTextCursor::End);
    pad.window.editor()->textCursor().insertText(QStringLiteral("\nA\u2028B"));
    ASSERT_TRUE(pad.window.save());
    EXPECT_EQ(padtest::read_bytes(path), bytes + "\r\nA\r\nB");
}

// Edits typed in the window, saved, then edited and saved again: every
// line that was not edited keeps its own line end, byte for byte.
TEST(PadFiles, LineEndsOfUnchangedLinesSurviveEditsAndSaves) {
    Pad pad;
    const QString path = pad.file(QStringLiteral("mixed.txt"), "a\nb\rc\rd\re\r\nf\ng");
    ASSERT_TRUE(pad.window.loadFile(path));
    // "A" typed at the start of line 1, a new last line "NEW".
    QTextCursor c = pad.window.editor()->textCursor();
    c.setPosition(0);
    c.insertText(QStringLiteral("A"));
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("\nNEW"));
    ASSERT_TRUE(pad.window.save());
    EXPECT_EQ(padtest::read_bytes(path), "Aa\nb\rc\rd\re\r\nf\ng\rNEW");
    // The second edit: line 3 removed, a line typed after line 5 (it takes
    // the end of the line before it).
    c.setPosition(5);  // the start of "c"
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.movePosition(QTextCursor::NextBlock);
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QStringLiteral("\ntyped"));
    EXPECT_EQ(pad.text(), QStringLiteral("Aa\nb\nd\ne\ntyped\nf\ng\nNEW"));
    ASSERT_TRUE(pad.window.save());
    EXPECT_EQ(padtest::read_bytes(path), "Aa\nb\rd\re\r\ntyped\r\nf\ng\rNEW");
}

TEST(PadFiles, AFileThatCannotBeWrittenIsReportedAndTheTextStaysModified) {
    Pad pad;
    const QString path = pad.file(QStringLiteral("list.txt"), "abc\r\n");
    ASSERT_TRUE(pad.window.loadFile(path));
    pad.overtype(0, QStringLiteral("X"));
    // Save As into a "folder" that is a file.
    pad.files.answers = {(path + QStringLiteral("/new.txt")).toStdString()};
    EXPECT_FALSE(pad.window.saveAs());
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_NE(pad.boxes.shown[0].text.find("Cannot save the file"), std::string::npos);
    EXPECT_TRUE(pad.window.isModified());
    EXPECT_EQ(pad.text(), QStringLiteral("Xbc\n"));
    EXPECT_EQ(pad.window.path(), path);
    EXPECT_EQ(padtest::read_bytes(path), "abc\r\n");

    // Closing asks to save; the save fails again and the window stays open.
    pad.window.show();
    pad.boxes.answers = {fw::Answer::Yes};
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkdir(path));  // the file's name is now a folder's
    EXPECT_FALSE(pad.window.close());
    EXPECT_TRUE(pad.window.isVisible());
    EXPECT_TRUE(pad.window.isModified());
}

TEST(PadFiles, AFullDiskLeavesTheFileWholeAndTheTextModified) {
    Pad pad;
    // A large file of observations: the disk takes the first 4096 bytes of
    // the new text and no more.
    std::string before;
    for (int k = 0; k < 200; ++k) before += observation_file();
    const QString path = pad.file(QStringLiteral("big.oc"), before);
    ASSERT_TRUE(pad.window.loadFile(path));
    pad.overtype(0, QStringLiteral("X"));
    {
        zeltest::FullDisk full("big.oc", 4096);
        EXPECT_FALSE(pad.window.save());
        EXPECT_TRUE(full.hit());
    }
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text, "Cannot save the file " + path.toStdString() + ".\nNo space left on device");
    EXPECT_TRUE(pad.window.isModified());
    EXPECT_EQ(padtest::read_bytes(path), before);
    EXPECT_EQ(QDir(pad.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.oc")});
    // With room again the same save goes through.
    ASSERT_TRUE(pad.window.save());
    EXPECT_EQ(padtest::read_bytes(path), "X" + before.substr(1));
}

TEST(PadFiles, NoFileBesideTheOldOneMeansNothingWrittenInPlace) {
    Pad pad;
    // A name of the longest length a folder takes: the new file beside it
    // (the name followed by ".new") cannot be made.
    const QString path = pad.file(QString(255, u'o'), observation_file());
    ASSERT_TRUE(pad.window.loadFile(path));
    pad.overtype(0, QStringLiteral("X"));
    EXPECT_FALSE(pad.window.save());
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text, "Cannot save the file " + path.toStdString() +
                                           ".\nNo file can be made beside it (File name too long); the file was "
                                           "left as it was.");
    EXPECT_TRUE(pad.window.isModified());
    EXPECT_EQ(pad.text()[0], u'X');
    EXPECT_EQ(padtest::read_bytes(path), observation_file());
}

TEST(PadFiles, ALargeFileIsShownWholeAndSavedByteForByte) {
    Pad pad;
    // More lines than the editor takes in one piece, in mixed line ends,
    // every byte value among them, and no end after the last line.
    std::string bytes;
    for (int k = 0; k < 7000; ++k) bytes += observation_file() + "lf\nlone cr\r";
    bytes += padtest::all_byte_values();
    const QString path = pad.file(QStringLiteral("large.oc"), bytes);
    ASSERT_TRUE(pad.window.loadFile(path));
    EXPECT_EQ(pad.window.editor()->blockCount(), 7000 * 5 + 3);  // the byte values hold a LF and a CR
    // The widget's own text, blocks joined by paragraph separators (its plain
    // text would show the no-break spaces as blanks).
    EXPECT_EQ(pad.window.editor()->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'),
              zpad::TextFile(bytes).text());
    EXPECT_EQ(pad.window.editor()->textCursor().position(), 0);
    EXPECT_FALSE(pad.window.editor()->document()->isUndoAvailable());
    EXPECT_FALSE(pad.window.isModified());
    // A line added in the middle: every other line keeps its end, the new one
    // takes that of the line before it.
    QTextCursor c(pad.window.editor()->document()->findBlockByNumber(20000));
    c.insertText(QStringLiteral("new\n"));
    ASSERT_TRUE(pad.window.save());
    const std::size_t at = 4000 * (observation_file().size() + 11);  // line 20000 begins a group of five
    EXPECT_EQ(padtest::read_bytes(path), bytes.substr(0, at) + "new\r" + bytes.substr(at));
}

// The save of a large text shows how far it is, and the window's events are
// handled meanwhile (a timer started before the save fires during it, while
// the progress dialog is up); the dialog is gone when the save is done.
TEST(PadFiles, ALargeSaveShowsProgressAndKeepsTheWindowAlive) {
    Pad pad;
    std::string bytes;
    for (int k = 0; k < 20000; ++k) bytes += observation_file();  // 60 000 lines, 4.9 million characters
    const QString path = pad.file(QStringLiteral("large.oc"), bytes);
    ASSERT_TRUE(pad.window.loadFile(path));
    pad.overtype(0, QStringLiteral("X"));
    int firedWithDialog = 0;
    QTimer::singleShot(0, &pad.window, [&] {
        if (pad.window.findChild<QProgressDialog*>() != nullptr) ++firedWithDialog;
    });
    ASSERT_TRUE(pad.window.save());
    EXPECT_EQ(firedWithDialog, 1);
    EXPECT_EQ(pad.window.findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(padtest::read_bytes(path), "X" + bytes.substr(1));
}

TEST(PadFiles, CharactersOutsideTheCodePageAreSavedOnlyWhenTheUserAgrees) {
    Pad pad;
    const QString path = pad.file(QStringLiteral("t.txt"), "a\r\n");
    ASSERT_TRUE(pad.window.loadFile(path));
    pad.window.editor()->textCursor().insertText(QStringLiteral("\u2264"));
    pad.boxes.answers = {fw::Answer::No};
    EXPECT_FALSE(pad.window.save());
    EXPECT_EQ(padtest::read_bytes(path), "a\r\n");
    EXPECT_TRUE(pad.window.isModified());
    pad.boxes.answers = {fw::Answer::Yes};
    EXPECT_TRUE(pad.window.save());
    EXPECT_EQ(padtest::read_bytes(path), "?a\r\n");
}

TEST(PadFiles, SaveQuestionBeforeANewText) {
    Pad pad;
    // Started without a file: an untitled text; Save asks for a name.
    EXPECT_EQ(pad.window.windowTitle(), QStringLiteral("Untitled[*] - ZelvoPad"));
    pad.window.editor()->insertPlainText(QStringLiteral("line"));
    const QString named = pad.dir.filePath(QStringLiteral("named.txt"));

    pad.boxes.answers = {fw::Answer::Cancel};
    EXPECT_FALSE(pad.window.newDocument());
    EXPECT_EQ(pad.text(), QStringLiteral("line"));

    pad.boxes.answers = {fw::Answer::Yes};
    pad.files.answers = {std::nullopt};  // the name is not given: nothing happens
    EXPECT_FALSE(pad.window.newDocument());
    EXPECT_EQ(pad.text(), QStringLiteral("line"));

    pad.boxes.answers = {fw::Answer::Yes};
    pad.files.answers = {named.toStdString()};
    EXPECT_TRUE(pad.window.newDocument());
    EXPECT_EQ(padtest::read_bytes(named), "line");
    EXPECT_EQ(pad.boxes.shown.back().text, "Save changes to Untitled?");
    EXPECT_EQ(pad.text(), QString());
    EXPECT_EQ(pad.window.path(), QString());

    pad.window.editor()->insertPlainText(QStringLiteral("dropped"));
    pad.boxes.answers = {fw::Answer::No};
    EXPECT_TRUE(pad.window.newDocument());
    EXPECT_EQ(pad.text(), QString());
}

TEST(PadFiles, OpeningFailsWithoutTouchingTheTextShown) {
    Pad pad;
    const QString good = pad.file(QStringLiteral("my list.txt"), "kept\r\n");
    // A relative path with blanks, as the command line gives it.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(pad.dir.path());
    EXPECT_EQ(zpad::file_argument({QStringLiteral("-style"), QStringLiteral("my list.txt"), QStringLiteral("x")}),
              QStringLiteral("my list.txt"));
    EXPECT_TRUE(pad.window.loadFile(QStringLiteral("my list.txt")));
    QDir::setCurrent(cwd);
    EXPECT_EQ(pad.window.path(), good);
    EXPECT_EQ(pad.window.recentFiles().files(), QStringList{good});
    pad.window.editor()->insertPlainText(QStringLiteral("typed "));

    // A missing file is reported, no question is asked, the text stays.
    EXPECT_FALSE(pad.window.openFile(pad.dir.filePath(QStringLiteral("gone.txt"))));
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_NE(pad.boxes.shown[0].text.find("Cannot open the file"), std::string::npos);
    EXPECT_EQ(pad.text(), QStringLiteral("typed kept\n"));
    EXPECT_TRUE(pad.window.isModified());

    // A recent file that went away leaves the list.
    QFile::remove(good);
    EXPECT_FALSE(pad.window.openFile(good));
    EXPECT_TRUE(pad.window.recentFiles().files().isEmpty());
}

// Names that are no file are refused at once, before anything is read: a
// FIFO without a writer (which would hold the window for ever), an endless
// device, a terminal, a folder. The text shown stays as it was.
TEST(PadFiles, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    Pad pad;
    const QString good = pad.file(QStringLiteral("kept.txt"), "kept\r\n");
    ASSERT_TRUE(pad.window.loadFile(good));
    pad.window.editor()->insertPlainText(QStringLiteral("typed "));
    const QString fifo = pad.file(QStringLiteral("pipe.oc"), "");
    zeltest::replace_by_fifo(fifo.toStdString());
    const QString zero = pad.file(QStringLiteral("zero.oc"), "");
    zeltest::replace_by_device(zero.toStdString(), "/dev/zero");
    const QString folder = pad.dir.filePath(QStringLiteral("folder.oc"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {fifo, "It is not a regular file."},
        {zero, "It is not a regular file."},
        {QStringLiteral("/dev/zero"), "It is not a regular file."},
        {QStringLiteral("/dev/null"), "It is not a regular file."},
        {folder, "It is a directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        pad.boxes.shown.clear();
        QString error;
        EXPECT_FALSE(zpad::read_file(c.path, &error));
        EXPECT_EQ(error.toStdString(), c.reason);
        EXPECT_FALSE(pad.window.openFile(c.path));
        ASSERT_EQ(pad.boxes.shown.size(), 1u);
        EXPECT_EQ(pad.boxes.shown[0].text, "Cannot open the file " + c.path.toStdString() + ".\n" + c.reason);
        EXPECT_EQ(pad.text(), QStringLiteral("typed kept\n"));
        EXPECT_EQ(pad.window.path(), good);
    }
    // A link to a regular file is read as that file.
    const QString link = pad.dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(good, link));
    QString error;
    EXPECT_EQ(zpad::read_file(link, &error), std::optional<std::string>("kept\r\n"));
}

// A file made read-only is not replaced by a save, whoever runs the editor:
// the save says why and the text stays modified.
TEST(PadFiles, AReadOnlyFileIsNotReplaced) {
    Pad pad;
    const QString path = pad.file(QStringLiteral("observa1.dat"), "abc\r\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(pad.window.loadFile(path));
    pad.overtype(0, QStringLiteral("X"));
    EXPECT_FALSE(pad.window.save());
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text, "Cannot save the file " + path.toStdString() + ".\nIt is read-only.");
    EXPECT_TRUE(pad.window.isModified());
    EXPECT_EQ(padtest::read_bytes(path), "abc\r\n");
    EXPECT_EQ(
        QFileInfo(path).permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    pad.window.editor()->document()->setModified(false);
}

// What another program does to the file while the editor holds it.
enum class Change {
    Appended,         // a line appended from a shell
    Renamed,          // replaced by a new file renamed into its place
    SameSizeAndTime,  // rewritten in place with as many bytes, its time set back ("touch -r")
    Deleted,          // deleted (or moved away)
};

// Makes the change to the file at path (of "line1\r\nline2\r\n"); what it
// holds afterwards.
std::optional<std::string> change_file(const QString& path, Change how) {
    const std::string name = path.toStdString();
    switch (how) {
        case Change::Appended:
            std::ofstream(name, std::ios::binary | std::ios::app) << "line3\r\n";
            return "line1\r\nline2\r\nline3\r\n";
        case Change::Renamed: {
            padtest::write_bytes(path + QStringLiteral(".tmp"), "line1\r\nline2\r\nline3\r\n");
            EXPECT_TRUE(QFile::remove(path));
            EXPECT_TRUE(QFile::rename(path + QStringLiteral(".tmp"), path));
            return "line1\r\nline2\r\nline3\r\n";
        }
        case Change::SameSizeAndTime: {
            // Later than the file's last change by more than the coarsest
            // clock of a file system's times.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            struct stat before {};
            EXPECT_EQ(::stat(name.c_str(), &before), 0);
            std::fstream(name, std::ios::binary | std::ios::in | std::ios::out) << "LINE1";
            const timespec times[2] = {before.st_atim, before.st_mtim};
            EXPECT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
            struct stat after {};
            EXPECT_EQ(::stat(name.c_str(), &after), 0);
            EXPECT_EQ(after.st_size, before.st_size);
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            return "LINE1\r\nline2\r\n";
        }
        case Change::Deleted:
            EXPECT_TRUE(QFile::remove(path));
            return std::nullopt;
    }
    return std::nullopt;
}

// Another program changes the file while the editor holds it: the save asks
// before it overwrites that change, or writes again a file deleted meanwhile,
// and the answer decides.
TEST(PadFiles, AFileChangedByAnotherProgramIsOverwrittenOnlyWhenTheUserAgrees) {
    struct Case {
        const char* name;
        Change how;
        fw::Answer answer;
        bool saved;
    };
    for (const Case c : {Case{"appended, kept", Change::Appended, fw::Answer::No, false},
                         Case{"appended, overwritten", Change::Appended, fw::Answer::Yes, true},
                         Case{"replaced by a rename, kept", Change::Renamed, fw::Answer::No, false},
                         Case{"same size and time, kept", Change::SameSizeAndTime, fw::Answer::No, false},
                         Case{"same size and time, overwritten", Change::SameSizeAndTime, fw::Answer::Yes, true},
                         Case{"deleted, not written", Change::Deleted, fw::Answer::No, false},
                         Case{"deleted, written again", Change::Deleted, fw::Answer::Yes, true}}) {
        SCOPED_TRACE(c.name);
        Pad pad;
        const QString path = pad.file(QStringLiteral("f"), "line1\r\nline2\r\n");
        ASSERT_TRUE(pad.window.loadFile(path));
        const std::optional<std::string> theirs = change_file(path, c.how);
        pad.overtype(0, QStringLiteral("X"));
        pad.boxes.answers = {c.answer};
        EXPECT_EQ(pad.window.save(), c.saved);
        ASSERT_EQ(pad.boxes.shown.size(), 1u);
        const std::string asked =
            c.how == Change::Deleted
                ? "The file " + path.toStdString() +
                      " is no longer there: another program deleted or moved it.\nSave the text shown here as " +
                      path.toStdString() + " again?"
                : "The file " + path.toStdString() + " has been changed by another program.\nOverwrite it?";
        EXPECT_EQ(pad.boxes.shown[0].text, asked);
        if (c.saved) {
            EXPECT_EQ(padtest::read_bytes(path), "Xine1\r\nline2\r\n");
        } else if (theirs) {
            EXPECT_EQ(padtest::read_bytes(path), *theirs);
        } else {
            EXPECT_FALSE(QFileInfo::exists(path));
        }
        EXPECT_EQ(pad.window.isModified(), !c.saved);
        // Once saved, the next save asks nothing; not saved, it asks again.
        pad.boxes.shown.clear();
        pad.overtype(1, QStringLiteral("Y"));
        pad.boxes.answers = {fw::Answer::Yes};
        EXPECT_TRUE(pad.window.save());
        EXPECT_EQ(pad.boxes.shown.size(), c.saved ? 0u : 1u);
        if (!c.saved) {
            EXPECT_EQ(pad.boxes.shown[0].text, asked);
        }
        EXPECT_EQ(padtest::read_bytes(path), "XYne1\r\nline2\r\n");
    }
}

void focus_back() {
    QEvent activate(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(qApp, &activate);
}

// When the editor gets the focus back and the file was changed meanwhile,
// it offers to read it again: Yes shows the other program's text, No keeps
// the text shown (and is not asked again for the same change).
TEST(PadFiles, TheFocusBackOffersToReloadAChangedFile) {
    struct Case {
        const char* name;
        Change how;
        bool edited;  // the text shown was changed here too
        fw::Answer answer;
    };
    for (const Case c : {Case{"reloaded", Change::Appended, false, fw::Answer::Yes},
                         Case{"kept", Change::Appended, false, fw::Answer::No},
                         Case{"edited here, reloaded", Change::Appended, true, fw::Answer::Yes},
                         Case{"edited here, kept", Change::Appended, true, fw::Answer::No},
                         Case{"same size and time, reloaded", Change::SameSizeAndTime, false, fw::Answer::Yes},
                         Case{"same size and time, kept", Change::SameSizeAndTime, true, fw::Answer::No}}) {
        SCOPED_TRACE(c.name);
        Pad pad;
        const QString path = pad.file(QStringLiteral("f"), "line1\r\nline2\r\n");
        ASSERT_TRUE(pad.window.loadFile(path));
        if (c.edited) pad.overtype(0, QStringLiteral("X"));
        focus_back();  // nothing changed: nothing asked
        EXPECT_TRUE(pad.boxes.shown.empty());
        const std::string theirs = *change_file(path, c.how);
        pad.boxes.answers = {c.answer};
        focus_back();
        ASSERT_EQ(pad.boxes.shown.size(), 1u);
        EXPECT_EQ(pad.boxes.shown[0].text, "The file " + path.toStdString() +
                                               " has been changed by another program.\n" +
                                               (c.edited ? "Reload it and lose the changes made here?" : "Reload it?"));
        const bool reloaded = c.answer == fw::Answer::Yes;
        EXPECT_EQ(pad.text(),
                  reloaded ? zpad::TextFile(theirs).text()
                           : QString(c.edited ? QStringLiteral("Xine1\nline2\n") : QStringLiteral("line1\nline2\n")));
        EXPECT_EQ(pad.window.isModified(), c.edited && !reloaded);
        focus_back();  // the same change is not asked about again
        EXPECT_EQ(pad.boxes.shown.size(), 1u);
        if (!reloaded) {
            // Kept: the save writes the text shown without asking again.
            pad.overtype(1, QStringLiteral("Y"));
            EXPECT_TRUE(pad.window.save());
            EXPECT_EQ(pad.boxes.shown.size(), 1u);
            EXPECT_EQ(padtest::read_bytes(path), std::string(c.edited ? "X" : "l") + "Yne1\r\nline2\r\n");
        }
        pad.window.editor()->document()->setModified(false);
    }
}

// Another program changes what the file is but not its text: made
// read-only, its permissions changed and set back, or its bytes written
// again as they were with the time set back. The focus back asks nothing;
// the save writes the text without a question, or, the file made
// read-only, says only that it is read-only and keeps the text modified.
TEST(PadFiles, AChangeThatKeepsTheTextIsNoChange) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        bool writable;
    };
    const auto chmod_to = [](mode_t mode) { return [mode](const std::string& p) { ::chmod(p.c_str(), mode); }; };
    const Case cases[] = {
        {"made read-only", chmod_to(0444), false},
        {"permissions changed and set back",
         [](const std::string& p) {
             ::chmod(p.c_str(), 0600);
             ::chmod(p.c_str(), 0644);
         },
         true},
        {"written again as it was, its time set back",
         [](const std::string& p) {
             struct stat before {};
             EXPECT_EQ(::stat(p.c_str(), &before), 0);
             std::fstream(p, std::ios::binary | std::ios::in | std::ios::out) << "line1";
             const timespec times[2] = {before.st_atim, before.st_mtim};
             EXPECT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pad pad;
        const QString path = pad.file(QStringLiteral("f"), "line1\r\nline2\r\n");
        const std::string p = path.toStdString();
        ::chmod(p.c_str(), 0644);
        ASSERT_TRUE(pad.window.loadFile(path));
        struct stat before {};
        ASSERT_EQ(::stat(p.c_str(), &before), 0);
        // Later than the file's last change by more than the coarsest clock
        // of a file system's times: the change time moves.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.change(p);
        struct stat after {};
        ASSERT_EQ(::stat(p.c_str(), &after), 0);
        ASSERT_NE(after.st_ctim.tv_nsec + after.st_ctim.tv_sec * 1000000000L,
                  before.st_ctim.tv_nsec + before.st_ctim.tv_sec * 1000000000L);
        focus_back();
        EXPECT_TRUE(pad.boxes.shown.empty());
        pad.overtype(0, QStringLiteral("X"));
        EXPECT_EQ(pad.window.save(), c.writable);
        if (c.writable) {
            EXPECT_TRUE(pad.boxes.shown.empty());
            EXPECT_EQ(padtest::read_bytes(path), "Xine1\r\nline2\r\n");
        } else {
            ASSERT_EQ(pad.boxes.shown.size(), 1u);
            EXPECT_EQ(pad.boxes.shown[0].text, "Cannot save the file " + p + ".\nIt is read-only.");
            EXPECT_TRUE(pad.window.isModified());
            EXPECT_EQ(padtest::read_bytes(path), "line1\r\nline2\r\n");
            pad.window.editor()->document()->setModified(false);
        }
        ::chmod(p.c_str(), 0644);
    }
}

// A file deleted while the editor holds it: the focus back says so once,
// the text stays; the save writes it again only when the user says so.
TEST(PadFiles, AFileDeletedMeanwhileIsToldOnceAndWrittenAgainOnlyWhenAsked) {
    Pad pad;
    const QString path = pad.file(QStringLiteral("f"), "line1\r\nline2\r\n");
    ASSERT_TRUE(pad.window.loadFile(path));
    change_file(path, Change::Deleted);
    focus_back();
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text, "The file " + path.toStdString() +
                                           " is no longer there: another program deleted or moved it.\nThe text "
                                           "shown here is kept; saving it writes the file again.");
    focus_back();
    EXPECT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.text(), QStringLiteral("line1\nline2\n"));
    EXPECT_FALSE(pad.window.isModified());
    pad.boxes.answers = {fw::Answer::Yes};
    ASSERT_TRUE(pad.window.save());
    ASSERT_EQ(pad.boxes.shown.size(), 2u);
    EXPECT_EQ(pad.boxes.shown[1].text.rfind("The file " + path.toStdString() + " is no longer there", 0), 0u);
    EXPECT_EQ(padtest::read_bytes(path), "line1\r\nline2\r\n");
    focus_back();
    EXPECT_EQ(pad.boxes.shown.size(), 2u);
    // Deleted once more: told once more.
    change_file(path, Change::Deleted);
    focus_back();
    EXPECT_EQ(pad.boxes.shown.size(), 3u);
}

// The largest file the editor opens follows the computer's memory: today's
// catalogue of minor planets (303 MB) opens on a computer of 2 GB, twice it
// on one of 4 GB; never more than the text widget counts. A larger file is
// refused with the limit before it is read, and the text shown stays.
TEST(PadFiles, TheLargestFileFollowsTheMemory) {
    constexpr std::uint64_t GB = 1000000000;
    EXPECT_GE(zpad::text_file_limit({.bytes = 2 * GB}).bytes, std::size_t{303000000});
    EXPECT_GE(zpad::text_file_limit({.bytes = 4 * GB}).bytes, std::size_t{606000000});
    EXPECT_EQ(zpad::text_file_limit({.bytes = 64 * GB}).bytes, std::size_t{1} << 30);
    // A memory below the floor: its room (less 192 MiB) at 5 bytes a byte;
    // the floor, a share of 384 MiB, only where the memory is not known.
    EXPECT_EQ(zpad::text_file_limit({.bytes = 256 << 20}).bytes, (std::size_t{64} << 20) / 5);
    EXPECT_EQ(zpad::text_file_limit({}).bytes, (std::size_t{384} << 20) / 5);

    Pad pad;
    const QString good = pad.file(QStringLiteral("kept.txt"), "kept\r\n");
    ASSERT_TRUE(pad.window.loadFile(good));
    const QString big = pad.file(QStringLiteral("MPCORB.DAT"), "00001    3.34  0.15 K2555 188.70269\r\n");
    const fw::FileLimit limit = zpad::text_file_limit();
    std::filesystem::resize_file(big.toStdString(), limit.bytes + 1);  // sparse: nothing to read
    EXPECT_FALSE(pad.window.openFile(big));
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text, "Cannot open the file " + big.toStdString() + ".\n" + limit.refusal());
    EXPECT_EQ(pad.window.path(), good);
    EXPECT_EQ(pad.text(), QStringLiteral("kept\n"));
}

TEST(PadFind, FindReplaceAndReplaceAllInTheText) {
    Pad pad;
    pad.window.editor()->setPlainText(QStringLiteral("568 Mauna Kea\n568 568x\nG96"));
    const zpad::FindOptions words{false, true, true};

    EXPECT_TRUE(pad.window.find(QStringLiteral("568"), words));
    EXPECT_EQ(pad.window.editor()->textCursor().selectionStart(), 0);
    EXPECT_TRUE(pad.window.findNext());
    EXPECT_EQ(pad.window.editor()->textCursor().selectionStart(), 14);
    EXPECT_TRUE(pad.window.findNext());  // "568x" is not a whole word: back to the first
    EXPECT_EQ(pad.window.editor()->textCursor().selectionStart(), 0);

    // Replace changes the selection only when it is a match, then finds on.
    pad.select(4, 9);
    EXPECT_TRUE(pad.window.replace(QStringLiteral("568"), QStringLiteral("950"), words));
    EXPECT_EQ(pad.text(), QStringLiteral("568 Mauna Kea\n568 568x\nG96"));
    EXPECT_TRUE(pad.window.replace(QStringLiteral("568"), QStringLiteral("950"), words));
    EXPECT_EQ(pad.text(), QStringLiteral("568 Mauna Kea\n950 568x\nG96"));
    EXPECT_EQ(pad.window.editor()->textCursor().selectionStart(), 0);

    // Replace All is one step to undo.
    EXPECT_EQ(pad.window.replaceAll(QStringLiteral("568"), QStringLiteral("I41"), {}), 2);
    EXPECT_EQ(pad.text(), QStringLiteral("I41 Mauna Kea\n950 I41x\nG96"));
    pad.window.editor()->undo();
    EXPECT_EQ(pad.text(), QStringLiteral("568 Mauna Kea\n950 568x\nG96"));

    EXPECT_TRUE(pad.boxes.shown.empty());
    EXPECT_FALSE(pad.window.find(QStringLiteral("xyz"), {}));
    EXPECT_EQ(pad.window.replaceAll(QStringLiteral("xyz"), QStringLiteral("1"), {}), 0);
    ASSERT_EQ(pad.boxes.shown.size(), 2u);
    EXPECT_EQ(pad.boxes.shown[0].text, "Cannot find \"xyz\".");
}

TEST(PadFind, TheDialogStartsFromTheSelectionAndDrivesTheWindow) {
    Pad pad;
    pad.window.editor()->setPlainText(QStringLiteral("568 Mauna Kea\nKea 2"));
    pad.select(10, 13);
    pad.window.showFind(false);
    // Replace takes the place of Find: one dialog is left.
    pad.window.showFind(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<zpad::FindDialog*> dialogs = pad.window.findChildren<zpad::FindDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    zpad::FindDialog& dlg = *dialogs[0];
    EXPECT_TRUE(dlg.isReplace());
    EXPECT_EQ(dlg.whatField()->text(), QStringLiteral("Kea"));
    dlg.withField()->setText(QStringLiteral("Kauai"));
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Replace &All")) b->click();
    EXPECT_EQ(pad.text(), QStringLiteral("568 Mauna Kauai\nKauai 2"));
    // F3 repeats the search with what the dialog last asked for.
    pad.window.editor()->moveCursor(QTextCursor::Start);
    dlg.whatField()->setText(QStringLiteral("kauai"));
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Find Next")) b->click();
    EXPECT_EQ(pad.window.editor()->textCursor().selectionStart(), 10);
    EXPECT_TRUE(pad.window.findNext());
    EXPECT_EQ(pad.window.editor()->textCursor().selectionStart(), 16);
}

// ---- The clipboard ------------------------------------------------------------

// A memory whose room is 20,480 bytes, and one that holds anything here.
fw::Memory tight_memory() {
    constexpr std::uint64_t kGroup = std::uint64_t{300} << 20;
    return {.bytes = kGroup, .taken = kGroup - 20480, .source = fw::Memory::Source::ControlGroup, .group = "/zt"};
}

// The standard menu's action of this name (edit-copy, edit-cut) that the
// view's context menu shows, once it shows.
QAction* context_action(zpad::TextView& view, const char* name) {
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), view.viewport()->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(view.viewport(), &menu);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m != nullptr && m->isVisible())
            for (QAction* a : m->actions())
                if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}

// A copy or a cut that the memory does not hold is refused, with what it
// takes and what the memory leaves, by every way to ask for it (the keys,
// the Edit menu, the view's own menu): the clipboard keeps what it held and
// the text stays as it was; a paste that it does not hold likewise. Where
// the memory holds them, the copy is the text with a line break between
// lines (a character 0xA0 of the file stays one, a line broken within its
// line is two), a cut takes it away and a paste puts it back as one step to
// undo.
TEST(PadClipboard, WhatTheMemoryDoesNotHoldIsRefusedAndChangesNothing) {
    Pad pad;
    std::string bytes;
    for (int i = 0; i < 10; ++i) bytes += std::string(999, static_cast<char>('a' + i)) + "\r\n";
    bytes += "no-break\xA0space";
    ASSERT_TRUE(pad.window.loadFile(pad.file(QStringLiteral("lines.txt"), bytes)));
    zpad::TextView& view = view_of(pad);
    view.setMemory(tight_memory);
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText(QStringLiteral("before"));
    const QString text = pad.text();
    const std::string copyRefused =
        "The selection of 10,014 characters cannot be copied: its copy takes 50,070 bytes, more than the 20,480 "
        "bytes that the memory limit of the control group /zt (315 MB) leaves here.";

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QAction* menuCopy = nullptr;
    QAction* menuCut = nullptr;
    for (QAction* a : pad.window.findChildren<QAction*>()) {
        if (a->text() == QStringLiteral("&Copy")) menuCopy = a;
        if (a->text() == QStringLiteral("Cu&t")) menuCut = a;
    }
    ASSERT_NE(menuCopy, nullptr);
    ASSERT_NE(menuCut, nullptr);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Ctrl+C", [&] { QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier); }},
        {"Ctrl+Insert", [&] { QTest::keyClick(&view, Qt::Key_Insert, Qt::ControlModifier); }},
        {"Ctrl+X", [&] { QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier); }},
        {"Shift+Delete", [&] { QTest::keyClick(&view, Qt::Key_Delete, Qt::ShiftModifier); }},
        {"Edit, Copy", [&] { menuCopy->trigger(); }},
        {"Edit, Cut", [&] { menuCut->trigger(); }},
        {"the view's menu, Copy",
         [&] {
             QAction* a = context_action(view, "edit-copy");
             ASSERT_NE(a, nullptr);
             a->trigger();
         }},
        {"the view's menu, Cut",
         [&] {
             QAction* a = context_action(view, "edit-cut");
             ASSERT_NE(a, nullptr);
             a->trigger();
         }},
    };
    for (const auto& [what, ask] : ways) {
        SCOPED_TRACE(what);
        pad.boxes.shown.clear();
        ask();
        ASSERT_EQ(pad.boxes.shown.size(), 1u);
        EXPECT_EQ(pad.boxes.shown[0].text, copyRefused);
        EXPECT_EQ(clipboard.text(), QStringLiteral("before"));
        EXPECT_EQ(pad.text(), text);
        EXPECT_FALSE(pad.window.isModified());
        EXPECT_EQ(view.textCursor().selectionEnd() - view.textCursor().selectionStart(), 10014);
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w) != nullptr) w->close();

    // A paste of 10,000 characters in 11 lines at the end of the last line
    // (14 characters): 2 bytes a character, 560 for each line it makes, and
    // the layout of a line 14 characters longer than the longest of the
    // file (999), 128 bytes a character for three lines: 20,000 + 5,600 +
    // 5,376.
    QString lines;
    for (int i = 0; i < 10; ++i) lines += QString(999, u'z') + u'\n';
    clipboard.setText(lines);
    view.moveCursor(QTextCursor::End);
    pad.boxes.shown.clear();
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(pad.boxes.shown.size(), 1u);
    EXPECT_EQ(pad.boxes.shown[0].text,
              "The text of the Clipboard (10,000 characters in 11 lines) cannot be pasted: it takes 30,976 bytes, "
              "more than the 20,480 bytes that the memory limit of the control group /zt (315 MB) leaves here.");
    EXPECT_EQ(pad.text(), text);

    // Where the memory holds them.
    view.setMemory(ample_memory);
    pad.select(995, 1005);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text(), QStringLiteral("aaaa\nbbbbb"));
    pad.select(10009, 10014);
    view.textCursor().insertText(QStringLiteral("w\u2028x"));
    pad.select(10000, 10012);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text(), QStringLiteral("no-break\u00A0w\nx"));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    const QString all = view.textOf(0, view.document()->characterCount() - 1);
    QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard.text(), all);
    EXPECT_TRUE(pad.text().isEmpty());
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view.textOf(0, view.document()->characterCount() - 1), all);
    EXPECT_EQ(view.document()->blockCount(), 12);
    view.undo();
    EXPECT_TRUE(pad.text().isEmpty());
    EXPECT_EQ(pad.boxes.shown.size(), 1u);
}

// The view, as X asks it for the text of its selection for a middle click.
struct SelectingView : zpad::TextView {
    using zpad::TextView::createMimeDataFromSelection;
};

// What X offers to a middle click: a selection of up to 65,536 characters
// is copied at once and kept through edits, as the clipboard keeps a copy;
// a larger one (Ctrl+A of a large text, as the editor sets the selection
// at every key) is made only when another program asks for it, as long as
// the text is not edited, and where the memory holds it.
TEST(PadClipboard, ALargeSelectionIsMadeForAMiddleClickOnlyWhenAsked) {
    SelectingView view;
    view.setMemory(ample_memory);
    QString text;
    for (int i = 0; i < 100; ++i) text += QString(999, QChar(u'a' + i % 26)) + u'\n';
    view.setPlainText(text);
    struct Case {
        const char* what;
        int start, end;
        bool keptThroughEdits;
    };
    const Case cases[] = {{"65,536 characters", 0, 65536, true},
                          {"65,537 characters", 0, 65537, false},
                          {"the whole text", 0, 100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTextCursor cursor(view.document());
        cursor.setPosition(c.start);
        cursor.setPosition(c.end, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        const std::unique_ptr<QMimeData> offered(view.createMimeDataFromSelection());
        const QString expected = text.mid(c.start, c.end - c.start);
        ASSERT_TRUE(offered->hasText());
        EXPECT_EQ(offered->text(), expected);
        view.setMemory(tight_memory);
        EXPECT_EQ(offered->text().isEmpty(), !c.keptThroughEdits);
        view.setMemory(ample_memory);
        view.textCursor().insertText(QStringLiteral("edit"));
        EXPECT_EQ(offered->hasText(), c.keptThroughEdits);
        EXPECT_EQ(offered->text(), c.keptThroughEdits ? expected : QString());
        view.undo();
    }
    // Copy takes its copy at once, whatever its size.
    view.selectAll();
    view.copy();
    view.textCursor().insertText(QStringLiteral("edit"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

int pdf_pages(const QString& path) {
    const std::string pdf = padtest::read_bytes(path);
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page\n"); at != std::string::npos; at = pdf.find("/Type /Page\n", at + 1))
        ++pages;
    return pages;
}

// A printer that keeps the rows drawn on each page, where they were drawn,
// and prints nothing. Its pages measure as those of a PDF printer at high
// resolution, A4 with half-inch margins, which it hands every setting.
struct MeasuredPages {
    struct Row {
        qreal y;
        QString text;
    };
    class Engine : public QPaintEngine, public QPrintEngine {
    public:
        explicit Engine(QPrinter& measured) : QPaintEngine(AllFeatures), measured_(measured) {}
        bool begin(QPaintDevice*) override {
            pages = {{}};
            state_ = QPrinter::Active;
            return true;
        }
        bool end() override {
            state_ = QPrinter::Idle;
            return true;
        }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // A row drawn in pieces is one row.
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            if (pages.back().empty() || pages.back().back().y != p.y()) pages.back().push_back({p.y(), QString()});
            pages.back().back().text += item.text();
        }
        Type type() const override { return User; }
        void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
            measured_.printEngine()->setProperty(key, value);
        }
        QVariant property(PrintEnginePropertyKey key) const override { return measured_.printEngine()->property(key); }
        bool newPage() override {
            pages.emplace_back();
            return true;
        }
        bool abort() override { return false; }
        int metric(QPaintDevice::PaintDeviceMetric m) const override { return measured_.printEngine()->metric(m); }
        QPrinter::PrinterState printerState() const override { return state_; }

        std::vector<std::vector<Row>> pages;

    private:
        QPrinter& measured_;
        QPrinter::PrinterState state_ = QPrinter::Idle;
    };
    MeasuredPages() {
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    }
    QPrinter pdf{QPrinter::HighResolution};
    Engine engine{pdf};
};

// The engines go after the printer that uses them.
class RecordingPrinter : private MeasuredPages, public QPrinter {
public:
    RecordingPrinter() : QPrinter(QPrinter::HighResolution) { setEngines(&engine, &engine); }
    // The rows drawn on each page, each at the row its place gives: the
    // first row is drawn at top, and each next one spacing lower. An empty
    // row draws nothing: it shows as an empty row between others.
    std::vector<zpad::PrintedPage> pages(qreal top, qreal spacing) const {
        std::vector<zpad::PrintedPage> pages;
        for (const auto& drawn : engine.pages) {
            pages.emplace_back();
            for (const Row& row : drawn) {
                const auto at = static_cast<std::size_t>(std::lround((row.y - top) / spacing));
                if (pages.back().size() < at + 1) pages.back().resize(at + 1);
                pages.back()[at] = row.text;
            }
        }
        return pages;
    }
    const std::vector<std::vector<Row>>& drawn() const { return engine.pages; }
};

TEST(PadPrint, PagesOfTheTextOrItsSelection) {
    Pad pad;
    QString text;
    for (int i = 1; i <= 200; ++i) text += QStringLiteral("line %1\n").arg(i);
    pad.window.editor()->setPlainText(text);
    const auto print = [&](QPrinter::PrintRange range, int from = 0, int to = 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = pad.dir.filePath(QStringLiteral("out.pdf"));
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
        printer.setPrintRange(range);
        printer.setFromTo(from, to);
        pad.window.paintPages(printer);
        return pdf_pages(pdf);
    };
    // 200 lines of 9.75-point type on A4 less half-inch margins (about 10.7
    // inches, some 69 lines a page): three pages.
    EXPECT_EQ(print(QPrinter::AllPages), 3);
    EXPECT_EQ(print(QPrinter::PageRange, 2, 3), 2);
    pad.select(0, 10);
    EXPECT_EQ(print(QPrinter::Selection), 1);

    // What each page shows, of a text of short lines with tabs, long lines
    // (one of letters, one of tabs and letters by turns) and empty lines,
    // a line broken within its block (U+2028), and no line end at its end.
    text.clear();
    for (int i = 1; i <= 120; ++i) {
        if (i % 40 == 0)
            text += QString(250, QChar(u'a' + i / 40)) + u'\n';
        else if (i % 40 == 20)
            text += QStringLiteral("\tx").repeated(60) + u'\n';
        else if (i % 7 == 0)
            text += u'\n';
        else
            text += QStringLiteral("line\t%1\u2028part\n").arg(i);
    }
    text += QStringLiteral("the end");
    pad.window.editor()->setPlainText(text);
    // Where the rows go: the first two rows of the text are drawn.
    qreal top = 0, spacing = 0;
    {
        RecordingPrinter printer;
        pad.window.paintPages(printer);
        ASSERT_GE(printer.drawn().at(0).size(), 2u);
        top = printer.drawn()[0][0].y;
        spacing = printer.drawn()[0][1].y - top;
        ASSERT_GT(spacing, 0);
    }
    const auto drawn = [&](QPrinter::PrintRange range, int from = 0, int to = 0) {
        RecordingPrinter printer;
        printer.setPrintRange(range);
        printer.setFromTo(from, to);
        pad.window.paintPages(printer);
        return padtest::listing(printer.pages(top, spacing));
    };
    const auto pages = [](QStringView of, int columns, int rows, std::size_t first = 0, std::size_t count = 1000) {
        const std::vector<zpad::PrintedPage> all = zpad::paginate(of, columns, rows);
        first = std::min(first, all.size());
        return padtest::listing({all.begin() + first, all.begin() + std::min(all.size(), first + count)});
    };
    // The page's columns (the rows of the long lines are full) and rows (the
    // pages that end with a row drawn): some 89 and 69, as in the PDF above.
    int columns = 0, rows = 0;
    {
        RecordingPrinter printer;
        pad.window.paintPages(printer);
        for (const zpad::PrintedPage& page : printer.pages(top, spacing)) {
            rows = std::max(rows, static_cast<int>(page.size()));
            for (const QString& row : page) columns = std::max(columns, static_cast<int>(row.size()));
        }
    }
    EXPECT_TRUE(columns > 80 && columns < 100) << columns;
    EXPECT_TRUE(rows > 60 && rows < 80) << rows;
    EXPECT_EQ(drawn(QPrinter::AllPages), pages(text, columns, rows));
    EXPECT_GE(zpad::paginate(text, columns, rows).size(), 4u);
    // A page range: its pages only; past the last page, nothing drawn.
    EXPECT_EQ(drawn(QPrinter::PageRange, 2, 3), pages(text, columns, rows, 1, 2));
    EXPECT_EQ(drawn(QPrinter::PageRange, 50, 60), padtest::listing({{}}));
    // Selections from the middle of a line to the middle of another: within
    // the long line of letters to a short line, from within a line of tabs
    // to within the last line, the line break within a line alone, and
    // part of a line on either side of it.
    const int longLine = static_cast<int>(text.indexOf(QString(250, u'b')));
    const int tabsLine = static_cast<int>(text.indexOf(QStringLiteral("\tx\tx"), longLine));
    const int lastLine = static_cast<int>(text.indexOf(QStringLiteral("the end")));
    const int lineOf12 = static_cast<int>(text.indexOf(QStringLiteral("line\t12")));
    const std::pair<int, int> selections[] = {
        {longLine + 100, tabsLine - 40},
        {tabsLine + 33, lastLine + 3},
        {lineOf12 + 7, lineOf12 + 8},
        {lineOf12 + 2, lineOf12 + 14},
    };
    for (const auto& [from, to] : selections) {
        SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
        pad.select(from, to);
        EXPECT_EQ(drawn(QPrinter::Selection), pages(pad.window.editor()->textCursor().selectedText(), columns, rows));
    }
    // The text is as it was.
    EXPECT_EQ(pad.text(), QString(text).replace(QChar::LineSeparator, u'\n'));
}

// Runs the window's print preview. While its dialog is shown, act gets it;
// then it is closed, unless leave (act's work closes it, else it closes
// after 10 s). The pages the dialog showed; -1 when none was shown.
int preview(Pad& pad, const std::function<void(QPrintPreviewDialog&)>& act = {}, bool leave = false) {
    int pages = -1;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (dlg == nullptr) return;
        auto* view = dlg->findChild<QPrintPreviewWidget*>();
        pages = view != nullptr ? view->pageCount() : 0;
        if (act) act(*dlg);
        if (!leave)
            dlg->reject();
        else
            QTimer::singleShot(10000, dlg, [dlg, &pages] {
                pages = -2;
                dlg->reject();
            });
    });
    pad.window.printPreview();
    // The timer, where no dialog came.
    QCoreApplication::processEvents();
    return pages;
}

// The print preview makes every page before it shows the first: a preview
// that does not fit in the room the memory leaves is refused before
// anything is drawn, with the message, and the text stays as it was. 150
// lines of "line", a tab and the line's number take 150 rows of 9 to 11
// characters (1,542 in all) on 3 pages of A4, at 4,096 bytes a page, 160 a
// row and 3 a character: 40,914 bytes. In a group of 300 MiB of which the
// window holds all but that, the preview is shown; a byte less, it is
// refused. After a change of the page's setup in the preview (landscape:
// 4 pages, 45,010 bytes), the pages are priced again, the pages shown
// (40,914 bytes) counted as room, since the preview lets them go first;
// refused, the preview closes.
TEST(PadPrint, APreviewTheMemoryDoesNotHoldIsRefusedBeforeItIsMade) {
    Pad pad;
    std::string bytes;
    for (int i = 1; i <= 150; ++i) bytes += "line\t" + std::to_string(i) + "\r\n";
    const QString path = pad.file(QStringLiteral("lines.txt"), bytes);
    ASSERT_TRUE(pad.window.loadFile(path));
    const QString raw = pad.window.editor()->document()->toRawText();
    // The pages of A4 and of A4 turned, as a PDF printer makes them.
    const auto pdf = [&](QPageLayout::Orientation orientation) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pad.dir.filePath(QStringLiteral("out.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
        printer.setPageOrientation(orientation);
        pad.window.paintPages(printer);
        return pdf_pages(printer.outputFileName());
    };
    ASSERT_EQ(pdf(QPageLayout::Portrait), 3);
    ASSERT_EQ(pdf(QPageLayout::Landscape), 4);
    auto* view = static_cast<zpad::TextView*>(pad.window.editor());
    constexpr std::uint64_t kGroup = std::uint64_t{300} << 20;
    const auto leaving = [&](std::uint64_t room) {
        view->setMemory([room] {
            return fw::Memory{
                .bytes = kGroup + room, .taken = kGroup, .source = fw::Memory::Source::ControlGroup, .group = "/zt"};
        });
    };

    // One message, and the text as it was.
    const auto refused = [&](const std::string& message) {
        ASSERT_EQ(pad.boxes.shown.size(), 1u);
        EXPECT_EQ(pad.boxes.shown[0].text, message);
        EXPECT_EQ(pad.window.editor()->document()->toRawText(), raw);
        EXPECT_FALSE(pad.window.isModified());
        pad.boxes.shown.clear();
    };

    leaving(40913);
    EXPECT_EQ(preview(pad), -1);
    refused(
        "The print preview of 3 pages cannot be shown: it takes 40,914 bytes, more than the 40,913 bytes that the "
        "memory limit of the control group /zt (315 MB) leaves here.");

    leaving(40914);
    EXPECT_EQ(preview(pad), 3);
    EXPECT_TRUE(pad.boxes.shown.empty());

    // The page turned in the preview, where the memory now leaves 1,000
    // bytes besides the pages shown.
    int closedWith = -1;
    EXPECT_EQ(preview(
                  pad,
                  [&](QPrintPreviewDialog& dlg) {
                      leaving(1000);
                      dlg.findChild<QPrintPreviewWidget*>()->setLandscapeOrientation();
                      QObject::connect(&dlg, &QDialog::finished, [&closedWith](int result) { closedWith = result; });
                  },
                  true),
              3);
    EXPECT_EQ(closedWith, QDialog::Rejected);
    refused(
        "The print preview of 4 pages cannot be shown: it takes 45,010 bytes, more than the 41,914 bytes that the "
        "memory limit of the control group /zt (315 MB) leaves here.");
    // Nothing is lost: the text saved is the file's, byte for byte.
    ASSERT_TRUE(pad.window.save());
    EXPECT_EQ(padtest::read_bytes(path), bytes);
}

}  // namespace
