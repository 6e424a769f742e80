// The line documents and the line editors of the observation lists: loading
// and storing each record format byte for byte, the editing loop with a
// scripted String Editor and line check (accept, retry, cancel) and what it
// leaves in the lines, the counts and the modified flag, the row
// bookkeeping of Delete block, Copy and Paste, and the printed page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "task_support.h"
#include "zelvo/app/lineedit.h"
#include "zelvo/app/listprint.h"
#include "zelvo/observations/linedoc.h"
#include "zelvo/observations/lineview.h"

namespace {

namespace fs = std::filesystem;
using namespace zelvo;
using namespace zeltest;
using fw::Answer;

// A list control as plain state: the selection by row, the focused row and
// the item count, moving with deleted rows as the owner-data list does.
struct FakeList final : ListControl {
    std::vector<int> selected;
    // A focus or visible row of -1 means none. `visible` keeps only the last row passed to
    // ensureVisible.
    int count = 0, focus = -1, visible = -1;
    bool refuseDelete = false;
    std::vector<int> selectedRows() const override { return selected; }
    int itemCount() const override { return count; }
    void setItemCount(int n) override { count = n; }
    // Deletes the way the owner-data list does: the row leaves the selection and every selected
    // row below it moves up one, so {3, 4, 5, 8} less row 3 becomes {3, 4, 7} and the count drops
    // by one. With refuseDelete set it returns false and changes nothing.
    bool deleteItem(int row) override {
        if (refuseDelete) return false;
        std::vector<int> s;
        for (int r : selected)
            if (r != row) s.push_back(r > row ? r - 1 : r);
        selected = s;
        --count;
        return true;
    }
    // Clears the focus as well when the focused row is deselected, so a test can tell whether the
    // editor set it again afterwards.
    void deselect(int row) override {
        std::erase(selected, row);
        if (focus == row) focus = -1;
    }
    void clearSelection() override { selected.clear(); }
    void setFocusRow(int row) override { focus = row; }
    void ensureVisible(int row) override { visible = row; }
};

// Reads in binary, so CR and LF bytes come back untranslated and the comparisons below are byte
// for byte.
std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A line in the form the O-C document of format key 1 holds it, so expected lines compare directly
// with doc.lines.
std::string record(const std::string& text) { return formatLine(text, 1); }

TEST(LineDocuments, LoadAndStoreEachFormatByteForByte) {
    zeltest::ScopedWorkDir work;
    AppContext ctx;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use{boxes};
    // pad10 is how a 10-byte line is expected to be held: padded with blanks to 80 columns and
    // ended with CR LF. An empty line becomes 80 blanks the same way.
    const std::string line80 = obs_line("a");
    const std::string pad10 = std::string("0123456789") + std::string(70, ' ') + "\r\n";
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", line80 + "\r\n" + line80 + "\r\n", {line80 + "\r\n", line80 + "\r\n"}},
        {"LF and a last line without its end", line80 + "\n" + line80, {line80 + "\n", line80 + "\r\n"}},
        {"a long line is kept whole, a short and an empty one padded",
         line80 + "extra\r\n0123456789\r\n\r\n",
         {line80 + "extra\r\n", pad10, std::string(80, ' ') + "\r\n"}},
        {"a line of 10,000 bytes is kept whole",
         std::string(10000, 'y') + "\r\n" + line80 + "\r\n",
         {std::string(10000, 'y') + "\r\n", line80 + "\r\n"}},
        {"a lone CR ends a line, as in the editor", line80 + "\r" + line80 + "\r\n", {line80 + "\r", line80 + "\r\n"}},
        {"each line keeps its own end",
         line80 + "\n" + line80 + "\r\n" + line80 + "\r" + line80 + "\n",
         {line80 + "\n", line80 + "\r\n", line80 + "\r", line80 + "\n"}},
        {"an empty file", "", {}},
    };
    // Each case is written, opened and compared, then saved. The stored file must be exactly the
    // loaded lines joined, so saving writes each line with whatever end it was read with.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zeltest::write_text(work.path() / "in.oc", c.file);
        LineListDocument doc(LineDocKind::Observations, 1, ctx);
        ASSERT_TRUE(doc.onOpenDocument((work.path() / "in.oc").string()));
        EXPECT_EQ(doc.lines, c.lines);
        ASSERT_TRUE(doc.onSaveDocument((work.path() / "out.oc").string()));
        std::string stored;
        for (const std::string& l : c.lines) stored += l;
        EXPECT_EQ(bytes_of(work.path() / "out.oc"), stored);
    }

    // A damaged file of gigabytes, beyond what the memory holds (sparse
    // here), is refused before it is read.
    {
        const fs::path big = work.path() / "big.oc";
        // The file is one real line grown to one byte past the list's byte limit by resize_file.
        // The size alone must refuse it, with lines left empty and the refusal text appended to
        // the read error.
        zeltest::write_text(big, line80 + "\r\n");
        fs::resize_file(big, list_file_limit().bytes + 1);
        LineListDocument doc(LineDocKind::Observations, 1, ctx);
        EXPECT_FALSE(doc.onOpenDocument(big.string()));
        EXPECT_TRUE(doc.lines.empty());
        EXPECT_EQ(doc.loadError(), "Cannot read the file " + big.string() + ".\n" + list_file_limit().refusal());
        fs::remove(big);
    }

    // An edit of one line of a file of mixed ends: the other lines keep theirs.
    {
        zeltest::write_text(work.path() / "mixed.oc", line80 + "\n" + line80 + "\r" + line80 + "\n");
        LineListDocument doc(LineDocKind::Observations, 1, ctx);
        ASSERT_TRUE(doc.onOpenDocument((work.path() / "mixed.oc").string()));
        ASSERT_EQ(doc.lines.size(), 3u);
        doc.lines[1] = formatLine(obs_line("edited"), 1);
        ASSERT_TRUE(doc.onSaveDocument((work.path() / "mixed.oc").string()));
        EXPECT_EQ(bytes_of(work.path() / "mixed.oc"), line80 + "\n" + obs_line("edited") + "\r\n" + line80 + "\n");
    }

    // Observatory records: 158 bytes are two records of 79; storing writes
    // them back unchanged. A record ended by zero bytes is its text.
    std::string obs(158, 'x');
    // Cycling A to Z makes the two 79-byte records differ, so checking record 2 against bytes 79
    // to 157 catches a split at the wrong offset.
    for (std::size_t i = 0; i < obs.size(); ++i) obs[i] = static_cast<char>('A' + i % 26);
    zeltest::write_text(work.path() / "list.obs", obs);
    LineListDocument list(LineDocKind::Observatories, 200, ctx);
    ASSERT_TRUE(list.onOpenDocument((work.path() / "list.obs").string()));
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(list.lines[1], obs.substr(79, 79));
    ASSERT_TRUE(list.onSaveDocument((work.path() / "list2.obs").string()));
    EXPECT_EQ(bytes_of(work.path() / "list2.obs"), obs);
    // A record of 70 characters and 9 zero bytes loads as just its 70 characters.
    zeltest::write_text(work.path() / "selection.obs", obs.substr(0, 70) + std::string(9, '\0'));
    LineListDocument selection(LineDocKind::Observatories, 200, ctx, false);
    ASSERT_TRUE(selection.onOpenDocument((work.path() / "selection.obs").string()));
    EXPECT_EQ(selection.lines, std::vector<std::string>{obs.substr(0, 70)});

    // A list that would lose bytes when stored back is not opened: a partial
    // record at its end, characters after a zero byte in a record. The file
    // stays as it was.
    {
        // cut is 158 + 4 = 162 bytes. In zero, byte 118 is byte 39 of record 2, which is column 40
        // when counted from 1, as the expected message says.
        std::string cut = obs + "tail";
        std::string zero = obs;
        zero[79 + 39] = '\0';
        struct Damaged {
            const char* what;
            std::string bytes;
            std::string why;
        } damaged[] = {
            {"a partial record", cut, "its 162 bytes are 2 records of 79 bytes and 4 bytes more"},
            {"a zero byte inside a record", zero, "line 2 holds a zero byte in column 40 with characters after it"},
            {"a zero byte first", std::string(1, '\0') + obs.substr(1),
             "line 1 holds a zero byte in column 1 with characters after it"},
        };
        // Every damaged list is refused with empty lines and the same message form. The file's
        // bytes are checked afterwards to show that opening did not rewrite it.
        for (const Damaged& d : damaged) {
            SCOPED_TRACE(d.what);
            const fs::path p = work.path() / "observa1.dat";
            zeltest::write_text(p, d.bytes);
            LineListDocument doc(LineDocKind::Observatories, 200, ctx);
            EXPECT_FALSE(doc.onOpenDocument(p.string()));
            EXPECT_TRUE(doc.lines.empty());
            EXPECT_EQ(doc.loadError(), "The file " + p.string() + " is not a list of observatories: " + d.why +
                                           ". It is not opened, so that nothing of it is lost.");
            EXPECT_EQ(bytes_of(p), d.bytes);
        }
    }

    // A key missing from the record formats: the message, an empty
    // document, nothing stored.
    LineListDocument none(LineDocKind::Observations, 999, ctx);
    // With key 999 the open still succeeds but shows "Output error!No format" and leaves no lines.
    // The save then fails and creates no file.
    ASSERT_TRUE(none.onOpenDocument((work.path() / "in.oc").string()));
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(boxes.shown.back().text, "Output error!No format");
    EXPECT_FALSE(none.onSaveDocument((work.path() / "none.oc").string()));
    EXPECT_FALSE(fs::exists(work.path() / "none.oc"));

    // Results of fixed records without line ends (an identification result
    // ends its records with two blanks, a plate object list with two zero
    // bytes): one line per record, never one long line.
    const std::string id = std::string(80, 'i') + "  " + std::string(80, 'j') + "  " + "partial";
    // Two records of 80 characters plus two blanks (82 bytes each), then 7 bytes of "partial". The
    // incomplete tail yields no line. The plate file is "No objects" plus 72 zero bytes, 82 in
    // all, and loads as one line with its zeros cut.
    zeltest::write_text(work.path() / "result.id4", id);
    RecordResultDocument ids(40);
    ASSERT_TRUE(ids.onOpenDocument((work.path() / "result.id4").string()));
    EXPECT_EQ(ids.lines, (std::vector<std::string>{std::string(80, 'i'), std::string(80, 'j')}));
    zeltest::write_text(work.path() / "result.pl4", std::string("No objects") + std::string(72, '\0'));
    RecordResultDocument plates(400);
    ASSERT_TRUE(plates.onOpenDocument((work.path() / "result.pl4").string()));
    EXPECT_EQ(plates.lines, std::vector<std::string>{"No objects"});
}

// A document and editor of the O-C lines with a scripted library and
// dialogs.
struct Editing {
    // Member order matters: boxes precedes use, which installs it, and doc and list precede
    // editor, which is built on them.
    AppContext ctx;
    zeltest::FakeLibrary lib;
    ScriptedDialogs dialogs;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use{boxes};
    LineListDocument doc{LineDocKind::Observations, 1, ctx};
    FakeList list;
    LineEditor editor{ctx, lib, dialogs, doc, list, ocEditorFormat(1)};
    // Keeps lines, list.count and ctx.RowCount at the same n, because the tests check all three
    // after each edit.
    explicit Editing(int n) {
        for (int i = 0; i < n; ++i) doc.lines.push_back(record(obs_line(std::to_string(i))));
        list.count = n;
        ctx.RowCount = n;
    }
    // The texts of the message boxes shown so far, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& s : boxes.shown) t.push_back(s.text);
        return t;
    }
};

TEST(LineEditor, AddAndInsertAcceptRetryAndCancel) {
    {
        // currentRow is 1, yet Add appends at row 3 and makes it current. The String Editor opens
        // on 80 blanks, and the line check receives a length of 82, which is 80 columns plus CR
        // LF.
        SCOPED_TRACE("Add, accepted: a line of the document's length at the end");
        Editing e(3);
        e.doc.currentRow = 1;
        e.dialogs.editAnswers = {obs_line("new")};
        e.editor.add();
        ASSERT_EQ(e.doc.lines.size(), 4u);
        EXPECT_EQ(e.doc.lines[3], record(obs_line("new")));
        EXPECT_EQ(e.dialogs.edits[0].lineText, std::string(80, ' '));
        EXPECT_EQ(e.ctx.RowCount, 4);
        EXPECT_EQ(e.doc.currentRow, 3);
        EXPECT_EQ(e.list.count, 4);
        EXPECT_TRUE(e.doc.isModified());
        EXPECT_EQ(e.lib.checkLengths, std::vector<int>{82});
    }
    {
        // With no scripted answer the String Editor is cancelled, so the row count, current row,
        // list and modified flag must all be as before.
        SCOPED_TRACE("Add, Cancel in the String Editor: nothing changed");
        Editing e(3);
        e.doc.currentRow = 1;
        e.editor.add();
        EXPECT_EQ(e.doc.lines.size(), 3u);
        EXPECT_EQ(e.ctx.RowCount, 3);
        EXPECT_EQ(e.doc.currentRow, 1);
        EXPECT_EQ(e.list.count, 3);
        EXPECT_FALSE(e.doc.isModified());
    }
    {
        // The scripted check result raises the Geocenter question. Yes writes 500 into the last
        // three of the 80 text columns, ahead of CR LF.
        SCOPED_TRACE("Add with a blank code: Geocenter? Yes stores 500");
        Editing e(1);
        e.lib.checks = {{3, 78, 80}};
        e.boxes.answers = {Answer::Yes};
        e.dialogs.editAnswers = {obs_line("new", "   ")};
        e.editor.add();
        ASSERT_EQ(e.doc.lines.size(), 2u);
        EXPECT_EQ(e.doc.lines[1].substr(77), "500\r\n");
        EXPECT_EQ(e.texts(), std::vector<std::string>{"Observatory code is absent in line 2. \n Geocenter?"});
    }
    {
        // The first check refuses and the second (empty) accepts. After Ok and Retry the editor
        // reopens on the refused text, with the caret at 15, the 0-based column where "1799" was
        // put, and the error in its message.
        SCOPED_TRACE("Add refused with its column, Retry, corrected: accepted");
        Editing e(1);
        e.lib.checks = {{2, 16, 31}, {}};
        e.boxes.answers = {Answer::Ok, Answer::Retry};
        std::string bad = obs_line("new");
        bad.replace(15, 4, "1799");
        e.dialogs.editAnswers = {bad, obs_line("new")};
        e.editor.add();
        ASSERT_EQ(e.dialogs.edits.size(), 2u);
        EXPECT_EQ(e.dialogs.edits[1].message, "After the error: Data out of range");
        EXPECT_EQ(e.dialogs.edits[1].caret, 15);
        EXPECT_EQ(e.dialogs.edits[1].lineText, bad);
        EXPECT_EQ(e.doc.lines[1], record(obs_line("new")));
        EXPECT_EQ(e.editor.session().check[0], 0);
    }
    {
        // The refused insert is taken back on Cancel. Row 1 holds the original "1" line again and
        // the row count returns to 3, after both the error and the retry prompt were shown.
        SCOPED_TRACE("Insert refused, Cancel: the inserted line goes");
        Editing e(3);
        e.list.selected = {1};
        e.lib.checks = {{1, 26, 26}};
        e.boxes.answers = {Answer::Ok, Answer::Cancel};
        e.dialogs.editAnswers = {obs_line("new")};
        e.editor.insert();
        EXPECT_EQ(e.doc.lines.size(), 3u);
        EXPECT_EQ(e.doc.lines[1], record(obs_line("1")));
        EXPECT_EQ(e.ctx.RowCount, 3);
        EXPECT_EQ(e.texts(), (std::vector<std::string>{"Format error in line 2", "Try to correct or cancel"}));
    }
    {
        SCOPED_TRACE("Insert, accepted: before the selected line");
        Editing e(3);
        e.list.selected = {1};
        e.dialogs.editAnswers = {obs_line("new")};
        // The new line takes row 1, the former row 1 moves to row 2, and the selection is cleared.
        e.editor.insert();
        ASSERT_EQ(e.doc.lines.size(), 4u);
        EXPECT_EQ(e.doc.lines[1], record(obs_line("new")));
        EXPECT_EQ(e.doc.lines[2], record(obs_line("1")));
        EXPECT_TRUE(e.list.selected.empty());
    }
    {
        SCOPED_TRACE("Insert without a selected row");
        Editing e(2);
        // Without a selected row, Insert only shows its message. No line is added and the
        // session's newLine stays 0.
        e.editor.insert();
        EXPECT_EQ(e.texts(), std::vector<std::string>{"No string selected to insert before"});
        EXPECT_EQ(e.doc.lines.size(), 2u);
        EXPECT_EQ(e.editor.session().newLine, 0);
    }
}

// Retry reopens the String Editor on the faulty text. Cancel there must restore the line byte for
// byte and leave the document unmodified.
TEST(LineEditor, EditRetryThenCancelRestoresTheLine) {
    Editing e(3);
    e.list.selected = {1};
    const std::string before = e.doc.lines[1];
    e.lib.checks = {{1, 26, 26}};
    e.boxes.answers = {Answer::Ok, Answer::Retry};
    std::string faulty = obs_line("1");
    faulty[25] = 'x';
    e.dialogs.editAnswers = {faulty};  // then Cancel in the String Editor
    e.editor.edit();
    EXPECT_EQ(e.doc.lines[1], before);
    EXPECT_FALSE(e.doc.isModified());
    EXPECT_TRUE(e.list.selected.empty());
    ASSERT_EQ(e.dialogs.edits.size(), 2u);
    EXPECT_EQ(e.dialogs.edits[1].lineText, faulty);

    // Accepted: the document holds the edited line with CR LF.
    e.list.selected = {2};
    e.dialogs.editAnswers = {obs_line("edited")};
    e.editor.edit();
    EXPECT_EQ(e.doc.lines[2], record(obs_line("edited")));
    EXPECT_TRUE(e.doc.isModified());

    // Nothing selected.
    e.boxes.shown.clear();
    e.editor.edit();
    EXPECT_EQ(e.texts(), std::vector<std::string>{"No string selected to edit"});
}

TEST(LineEditor, DeleteBlockCopyAndPaste) {
    {
        SCOPED_TRACE("rows 3, 4, 5 and 8: the block 3-5 goes, the focus on the new row 3");
        Editing e(10);
        e.list.selected = {3, 4, 5, 8};
        // Only the run of consecutive rows starting at the first selected row is deleted. Row 8
        // survives and, three rows up, sits at row 5, while the former row 6 takes row 3, which
        // gets the focus and becomes current.
        e.editor.deleteBlock();
        ASSERT_EQ(e.doc.lines.size(), 7u);
        EXPECT_EQ(e.doc.lines[3], record(obs_line("6")));
        EXPECT_EQ(e.doc.lines[5], record(obs_line("8")));
        EXPECT_TRUE(e.list.selected.empty());
        EXPECT_EQ(e.list.focus, 3);
        EXPECT_EQ(e.doc.currentRow, 3);
        EXPECT_EQ(e.ctx.RowCount, 7);
        EXPECT_TRUE(e.doc.isModified());
    }
    {
        SCOPED_TRACE("a block that ends the list: the new last row is current");
        Editing e(5);
        e.list.selected = {3, 4};
        // Deleting rows 3 and 4 of 5 leaves 3 rows, so the current row falls back to the new last
        // row, row 2.
        e.editor.deleteBlock();
        EXPECT_EQ(e.doc.lines.size(), 3u);
        EXPECT_EQ(e.doc.currentRow, 2);
    }
    {
        SCOPED_TRACE("nothing selected, or the list refuses: the document is not marked");
        Editing e(3);
        e.editor.deleteBlock();
        EXPECT_EQ(e.texts(), std::vector<std::string>{"No string selected to delete"});
        e.list.selected = {0};
        e.list.refuseDelete = true;
        // The refused delete shows the failure message and leaves the lines and the modified flag
        // as they were.
        e.editor.deleteBlock();
        EXPECT_EQ(e.texts().back(), "Fail: OCView, Delete Item ");
        EXPECT_EQ(e.doc.lines.size(), 3u);
        EXPECT_FALSE(e.doc.isModified());
    }
    {
        SCOPED_TRACE("Copy rows 2 and 3, Paste before row 0 twice: the second inserts nothing");
        Editing e(5);
        e.list.selected = {2, 3};
        // Copy clears the selection and puts the focus on the last copied row, 3.
        e.editor.copy();
        EXPECT_TRUE(e.list.selected.empty());
        EXPECT_EQ(e.list.focus, 3);
        e.list.selected = {0};
        // The two copied lines are inserted before the selected row 0, in their order.
        e.editor.paste();
        ASSERT_EQ(e.doc.lines.size(), 7u);
        EXPECT_EQ(e.doc.lines[0], record(obs_line("2")));
        EXPECT_EQ(e.doc.lines[1], record(obs_line("3")));
        EXPECT_EQ(e.ctx.RowCount, 7);
        EXPECT_TRUE(e.doc.isModified());
        // Cleared so that the second paste can show that it leaves the flag alone.
        e.doc.setModified(false);
        e.list.selected = {0};
        e.editor.paste();
        EXPECT_EQ(e.doc.lines.size(), 7u);
        EXPECT_FALSE(e.doc.isModified());
    }
    {
        SCOPED_TRACE("lines pasted into another format take its record length");
        Editing e(1);
        e.ctx.LineClipboard = {std::string(79, 'o')};
        e.list.selected = {0};
        e.editor.paste();
        // A 79-byte line without an end takes the 82-byte record of this format: one blank, then
        // CR LF.
        EXPECT_EQ(e.doc.lines[0], std::string(79, 'o') + " \r\n");
    }
    {
        SCOPED_TRACE("an empty new document takes the lines with no row selected; a full one asks for a row");
        Editing e(0);
        e.ctx.LineClipboard = {record(obs_line("x")), record(obs_line("y"))};
        // Into an empty document the clipboard goes in with no row selected and no message. Once
        // the document has lines, Paste asks for a row and inserts nothing.
        e.editor.paste();
        EXPECT_TRUE(e.texts().empty());
        EXPECT_EQ(e.doc.lines, (std::vector<std::string>{record(obs_line("x")), record(obs_line("y"))}));
        EXPECT_EQ(e.ctx.RowCount, 2);
        EXPECT_EQ(e.list.count, 2);
        EXPECT_TRUE(e.doc.isModified());
        e.ctx.LineClipboard = {record(obs_line("z"))};
        e.editor.paste();
        EXPECT_EQ(e.texts(), std::vector<std::string>{"No string selected to insert before"});
        EXPECT_EQ(e.doc.lines.size(), 2u);
    }
}

TEST(LinePrinting, PagesOfAnEditorWithItsHead) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) lines.push_back(record(obs_line(std::to_string(i))));
    fw::PrintInfo info;
    info.paper = fw::PaperKind::A4;
    info.portrait = true;
    // 45 lines fit an A4 portrait page, so 100 lines take ceil(100 / 45) = 3 pages.
    const int perPage = beginListPrinting(info, 100);
    EXPECT_EQ(perPage, 45);
    EXPECT_EQ(info.maxPage, 3);
    const EditorFormat shape = ocEditorFormat(2);
    EXPECT_EQ(shape.headSkip, 7);
    const std::vector<std::string> head(7, "head");
    // A4 at 600 dpi: 4760 x 6736 pixels; h = 6736 / (45 + 7 + 4) = 120,
    // c = 4760 / 85 = 56.
    const PrintPage p3 = layoutEditorPage(3, 4760, 6736, perPage, head, shape.print, lines, 100);
    // Page 3 holds rows 90 to 99, since 100 - 2 x 45 = 10 rows, plus the 7 head lines and the page
    // number.
    ASSERT_EQ(p3.items.size(), 7u + 10u + 1u);
    // x = 112 is 2 x c (2 x 56), and y = 120 is one line height h.
    EXPECT_EQ(p3.items[0], (PrintItem{112, 120, "head"}));
    EXPECT_EQ(p3.items[7], (PrintItem{112, 132 + 7 * 120, obs_line("90")}));
    // The page number is centred less 168 pixels and sits 2 h = 240 pixels above the bottom.
    EXPECT_EQ(p3.items.back(), (PrintItem{4760 / 2 - 168, 6736 - 240, "3"}));
    // Without the head file the lines of the O-C window of the ecliptic
    // begin 7 line heights lower than the top.
    const PrintPage bare = layoutEditorPage(1, 4760, 6736, perPage, std::nullopt, shape.print, lines, 100);
    // With no head, page 1 holds its 45 lines and the page number, and the first line still starts
    // at the same height as under a head.
    EXPECT_EQ(bare.items.front().y, 132 + 7 * 120);
    EXPECT_EQ(bare.items.size(), 45u + 1u);
}

}  // namespace
