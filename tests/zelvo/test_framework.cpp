// The platform layer: routing, documents, templates, line lists, child
// frames, main frame panes and message boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QToolBar>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "framework/application.h"
#include "framework/childframe.h"
#include "framework/document.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/linelist.h"
#include "framework/mainframe.h"
#include "framework/messages.h"
#include "zelvomat/support.h"

namespace {

using fw::CommandUI;

// Test command target that logs each command it handles into a shared vector as "name:id", so a
// test can see which link of a routing chain took a command.
struct Target : fw::CommandTarget {
    // Not owned: it points at the test's log vector, which must outlive the target.
    std::vector<std::string>* log;
    std::string name;
    Target(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    // Registers a command handler for id; when a command is routed here it appends, for example,
    // "doc:2" to the log.
    void handle(int id) {
        onCommandId(id, [this, id] { log->push_back(name + ":" + std::to_string(id)); });
    }
    // Registers an update handler that sets the enabled state, and sets the command's text only
    // when text is non-null.
    void update(int id, bool enabled, const char* text = nullptr) {
        onUpdateId(id, [enabled, text](CommandUI& ui) {
            ui.enable(enabled);
            if (text != nullptr) ui.setText(text);
        });
    }
};

// Routing follows the vector's order. Id 1 has handlers on view and doc, but only view logs it; id
// 2 falls through view to doc; id 3 passes the null entry and the frame to reach app. Id 4 has no
// handler anywhere, so dispatch returns false and nothing is logged.
TEST(CommandRouting, FirstTargetWithHandlerTakesTheCommand) {
    std::vector<std::string> log;
    Target view(&log, "view"), doc(&log, "doc"), frame(&log, "frame"), app(&log, "app");
    view.handle(1);
    doc.handle(1);
    doc.handle(2);
    app.handle(3);
    // The null slot in the chain is passed over, since dispatching 3 still reaches app behind it.
    fw::CommandRouter r({&view, &doc, nullptr, &frame, &app});
    EXPECT_TRUE(r.dispatch(1));
    EXPECT_TRUE(r.dispatch(2));
    EXPECT_TRUE(r.dispatch(3));
    EXPECT_FALSE(r.dispatch(4));
    EXPECT_EQ(log, (std::vector<std::string>{"view:1", "doc:2", "app:3"}));
}

// query walks the chain for the first update or command handler. Id 10 stops at doc's update
// handler, which disables it even though app handles it. Id 11 is enabled because app handles it.
// Id 12 has neither and comes back disabled.
TEST(CommandRouting, UpdateHandlersDecideAndUnknownIdsAreDisabled) {
    std::vector<std::string> log;
    Target doc(&log, "doc"), app(&log, "app");
    doc.update(10, false);
    doc.update(59138, true, "Num 12");
    app.handle(10);  // the document's update handler comes first in the chain
    app.handle(11);
    fw::CommandRouter r({&doc, &app});
    EXPECT_FALSE(r.query(10).enabled);
    EXPECT_TRUE(r.query(11).enabled);
    EXPECT_FALSE(r.query(12).enabled);
    // The pane's text comes only from an update handler that sets it.
    const CommandUI pane = r.query(59138);
    EXPECT_TRUE(pane.enabled);
    ASSERT_TRUE(pane.text.has_value());
    EXPECT_EQ(*pane.text, "Num 12");
}

// parse splits at each line feed into seven fields in order. A leading line feed leaves
// windowTitle empty, and a string with only three fields leaves the later fields empty, as
// shortOne's filterExt shows.
TEST(DocumentStrings, SevenFieldsSplitAtLineFeeds) {
    const auto s =
        fw::DocString::parse("\nObserv1\nObserv2\nObservatory Files (*.obs)\n.obs\nZelvo.Document\nZelvo Document");
    EXPECT_EQ(s.windowTitle, "");
    EXPECT_EQ(s.docName, "Observ1");
    EXPECT_EQ(s.fileNewName, "Observ2");
    EXPECT_EQ(s.filterName, "Observatory Files (*.obs)");
    EXPECT_EQ(s.filterExt, ".obs");
    EXPECT_EQ(s.fileTypeId, "Zelvo.Document");
    EXPECT_EQ(s.fileTypeName, "Zelvo Document");
    const auto shortOne = fw::DocString::parse("\nPict\nPict2");
    EXPECT_EQ(shortOne.docName, "Pict");
    EXPECT_EQ(shortOne.filterExt, "");
}

// Each case writes the given bytes and opens them. CR LF and bare LF both end a line, a missing
// final end still yields the last line, an empty line between two ends is kept, and an empty file
// gives no lines.
TEST(LineDocuments, ReadAnyLineEndAndWriteCrLf) {
    zeltest::ScopedWorkDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"LF", "ab\ncd\n", {"ab", "cd"}},
        {"no final end", "ab\r\ncd", {"ab", "cd"}},
        {"empty line kept", "ab\r\n\r\ncd\r\n", {"ab", "", "cd"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zeltest::write_text("in.txt", c.bytes);
        fw::LineDocument d;
        // Marking the document modified before opening checks that a successful open clears the
        // flag.
        d.setModified();
        ASSERT_TRUE(d.onOpenDocument("in.txt"));
        EXPECT_EQ(d.lines, c.lines);
        EXPECT_FALSE(d.isModified());
        EXPECT_EQ(d.title(), "in.txt");
    }
    fw::LineDocument d;
    d.lines = {"x y", "", "z"};
    d.setModified();
    // Saving ends every line with CR LF, the empty line and the last line included, and clears the
    // modified flag.
    ASSERT_TRUE(d.onSaveDocument((dir.path() / "out.txt").string()));
    EXPECT_FALSE(d.isModified());
    const auto bytes = zeltest::read_bytes(dir.path() / "out.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "x y\r\n\r\nz\r\n");
    fw::LineDocument missing;
    // Opening fails, rather than giving an empty document, when the file does not exist.
    EXPECT_FALSE(missing.onOpenDocument("no-such-file"));
}

// The model keeps a pointer to the vector and does not copy it, so the vector must outlive the
// model.
TEST(LineLists, ModelShowsTheDocumentLinesWithoutCopyingThem) {
    std::vector<std::string> lines = {std::string(80, 'a') + "tail", "short", "caf\xe9 \x80"};
    fw::LineListModel m;
    // The second argument caps the shown length: the first line has 84 characters, but only its 80
    // 'a's are displayed.
    m.setLines(&lines, 80);
    m.setRuler("  hh mm.mm");
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.columnCount(), 1);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QString(80, QLatin1Char('a')));
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("short"));
    EXPECT_EQ(m.data(m.index(2, 0)).toString(), QString::fromUtf8("café €"));  // Windows-1252
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("  hh mm.mm"));
    // The font role reports a fixed-pitch font, so text columns line up under the ruler header.
    EXPECT_TRUE(m.data(m.index(0, 0), Qt::FontRole).value<QFont>().fixedPitch());
    // The model reads the document's array: a changed line shows at once and
    // a refresh picks up added rows.
    lines[1] = "changed";
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("changed"));
    lines.push_back("new");
    // The row count is read again only on refresh. After push_back there are 4 rows, indices 0 to
    // 3, so index 4 is invalid.
    m.refresh();
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_FALSE(m.index(4, 0).isValid());
}

// With 200000 rows of 80 characters, the last index returns its 80 characters, and an index past
// the end returns an empty string instead of failing.
TEST(LineLists, LargeDocumentCostsNoObjectPerRow) {
    std::vector<std::string> lines(200000, std::string(80, 'x'));
    fw::LineListModel m;
    m.setLines(&lines, 80);
    EXPECT_EQ(m.rowCount(), 200000);
    EXPECT_EQ(m.lineText(199999).size(), 80);
    EXPECT_TRUE(m.lineText(200000).isEmpty());
}

TEST(MessageBoxes, ScriptedServiceRecordsCaptionTextAndAnswers) {
    fw::ScriptedMessageService s;
    // The scripted service is installed for as long as use is in scope.
    fw::ScopedMessageService use(s);
    fw::setMessageTitle("ZELVO-21");
    s.answers.push_back(fw::Answer::Yes);
    // Answers are taken in order. Once the queue is empty, the reply depends on the buttons:
    // RetryCancel gives Cancel and a plain message gives Ok.
    EXPECT_EQ(fw::message("first", fw::Buttons::YesNo), fw::Answer::Yes);
    EXPECT_EQ(fw::message("second", fw::Buttons::RetryCancel), fw::Answer::Cancel);  // nobody answers
    EXPECT_EQ(fw::message("third"), fw::Answer::Ok);
    ASSERT_EQ(s.shown.size(), 3u);
    // The title set by setMessageTitle is recorded with each shown message.
    EXPECT_EQ(s.shown[0].title, "ZELVO-21");
    EXPECT_EQ(s.shown[1].text, "second");
    EXPECT_EQ(s.shown[1].buttons, fw::Buttons::RetryCancel);
}

// help_page maps a context id to a page beside the book's index. 0 gives the index itself, and
// 0x20080 gives ctx20080.html because that file exists. 0x2009C has no page, so it falls back to
// the index, and a book whose index is missing gives an empty string.
TEST(Help, ContextPagesFallBackToTheFirstPageAndAMissingBookIsReported) {
    zeltest::ScopedWorkDir dir;
    std::filesystem::create_directories("book");
    zeltest::write_text("book/index.html", "<p>index</p>");
    zeltest::write_text("book/ctx20080.html", "<p>main</p>");
    const std::string book = (dir.path() / "book/index.html").string();
    EXPECT_EQ(fw::help_page(book, 0), book);
    EXPECT_EQ(fw::help_page(book, 0x20080), (dir.path() / "book/ctx20080.html").string());
    EXPECT_EQ(fw::help_page(book, 0x2009C), book);
    EXPECT_EQ(fw::help_page((dir.path() / "none/index.html").string(), 0), "");

    fw::ScriptedMessageService s;
    fw::ScopedMessageService use(s);
    // show_help returns false and reports the missing book through the message service, naming its
    // path in the text.
    EXPECT_FALSE(fw::show_help((dir.path() / "none/index.html").string(), 0x20080));
    ASSERT_EQ(s.shown.size(), 1u);
    EXPECT_NE(s.shown[0].text.find("none/index.html"), std::string::npos);
    EXPECT_TRUE(fw::show_help(book, 0x20080));
    // A successful show_help leaves a help window, which the test deletes itself.
    ASSERT_NE(fw::help_window(), nullptr);
    delete fw::help_window();
}

// A small program on the framework: one template of line documents shown in
// a frame with a caption bar above and a header below.
class CaptionFrame : public fw::ChildFrame {
protected:
    // Header bar docked at the bottom with control 1311, and caption bar docked at the top with
    // controls 1074 and 1059; the CR LF in the header text later reads back as a bare line feed.
    std::vector<fw::BarLayout> barLayouts() override {
        return {
            {117, fw::Dock::Bottom, fw::BarLayout::Kind::Header, {{1311, "line one\r\nline two"}}, true},
            {153, fw::Dock::Top, fw::BarLayout::Kind::Captions, {{1074, "  caption 1"}, {1059, "  caption 2"}}, true}};
    }
};

class TestDoc : public fw::LineDocument {
public:
    // The caps indicator's text counts the document's lines, so the three-line file below shows
    // "Num 3" after an idle update.
    TestDoc() {
        onUpdateId(fw::ids::kIndicatorCaps,
                   [this](CommandUI& ui) { ui.setText("Num " + std::to_string(lines.size())); });
    }
};

class TestApp : public fw::Application {
public:
    // Fills the resources under id 128 before loadFrame(128) reads them. Only caps and rec get
    // string resources, 22 spaces each, which later sets their pane widths. kIndicatorNum gets
    // none, so setIndicators later refuses it.
    bool initInstance() override {
        resources().menus[128] = {{"&Tasks", 0, {{"Run", 500, {}}, {}, {"Other", 501, {}}}}};
        resources().toolbars[128] = {{fw::ids::kFileNew, "New"}, {0, ""}, {fw::ids::kAppAbout, "About"}};
        resources().accelerators[128] = {{"Ctrl+N", fw::ids::kFileNew}};
        resources().strings[fw::ids::kIndicatorCaps] = std::string(22, ' ');
        resources().strings[fw::ids::kIndicatorRec] = std::string(22, ' ');
        // Each factory notes the request it was given (a text here).
        const auto note = [this](const fw::OpenRequest& r) {
            // A request holding something other than a std::string is recorded as "none".
            const auto* text = std::any_cast<std::string>(&r);
            requests.push_back(text != nullptr ? *text : "none");
        };
        // Template 147's document, frame and view factories each record the request before
        // building their object.
        addDocTemplate(std::make_unique<fw::DocTemplate>(
            147, "\nEph\nEph2\nEphemerides files (*.eph)\n.eph\nEph.Document\nEph Document",
            [note](const fw::OpenRequest& r) {
                note(r);
                return std::make_unique<TestDoc>();
            },
            [note](const fw::OpenRequest& r) {
                note(r);
                return new CaptionFrame;
            },
            [note](const fw::OpenRequest& r) {
                note(r);
                return std::make_unique<fw::LineListView>();
            }));
        auto frame = std::make_unique<fw::MainFrame>(*this);
        // If the frame fails to load, initInstance returns false and no main frame is set.
        if (!frame->loadFrame(128)) return false;
        setMainFrame(std::move(frame));
        // Only command 500 gets a handler, so 501 stays disabled in menus and queries.
        onCommandId(500, [this] { ++runs; });
        return true;
    }
    int runs = 0;
    std::vector<std::string> requests;
};

TEST(MainFrames, PanesFollowIndicatorSetsAndUpdateHandlers) {
    zeltest::ScopedWorkDir dir;
    TestApp app;
    ASSERT_TRUE(app.initInstance());
    fw::MainFrame& mf = *app.mainFrame();
    // After loading, only pane 0 exists and the toolbar starts hidden.
    EXPECT_EQ(mf.statusPanes().ids(), std::vector<int>{0});
    EXPECT_TRUE(mf.toolBar()->isHidden());
    // A pane without a string resource is refused and the old set stays.
    EXPECT_FALSE(mf.setIndicators({0, fw::ids::kIndicatorNum}));
    EXPECT_EQ(mf.statusPanes().count(), 1);
    ASSERT_TRUE(mf.setIndicators({0, fw::ids::kIndicatorRec, fw::ids::kIndicatorCaps}));
    EXPECT_EQ(mf.statusPanes().widthChars(fw::ids::kIndicatorRec), 22);

    zeltest::write_text("a.eph", "one\r\ntwo\r\nthree\r\n");
    // Templates are found by the docName field of their document string, "Eph" here.
    fw::DocTemplate* t = app.findTemplate("Eph");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(app.findTemplate("eph"), nullptr);  // names compare exactly
    // The last argument is the request passed to every factory.
    fw::Document* d = app.openDocumentFile(*t, (dir.path() / "a.eph").string(), std::string("run 2"));
    ASSERT_NE(d, nullptr);
    // The document, the view and the frame are each made for the request.
    EXPECT_EQ(app.requests, (std::vector<std::string>{"run 2", "run 2", "run 2"}));
    EXPECT_EQ(t->documents().size(), 1u);
    fw::ChildFrame* f = mf.activeChildFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->document(), d);

    // The idle pass runs update handlers for the panes: caps takes TestDoc's text and rec, with no
    // handler, stays blank.
    app.runIdle();
    EXPECT_EQ(mf.paneText(fw::ids::kIndicatorCaps), QStringLiteral("Num 3"));
    EXPECT_EQ(mf.paneText(fw::ids::kIndicatorRec), QString());  // no handler: blank

    // The application's command is reached through the whole chain.
    EXPECT_TRUE(app.routeCommand(500));
    EXPECT_EQ(app.runs, 1);
    EXPECT_FALSE(app.queryCommand(501).enabled);
    // updateMenuUI copies the queried enabled states into the menu actions.
    mf.updateMenuUI();
    ASSERT_NE(mf.action(501), nullptr);
    EXPECT_FALSE(mf.action(501)->isEnabled());
    EXPECT_TRUE(mf.action(500)->isEnabled());

    // Bars above and below the view.
    EXPECT_EQ(f->controlText(1074), QStringLiteral("  caption 1"));
    EXPECT_EQ(f->controlText(1059), QStringLiteral("  caption 2"));
    EXPECT_EQ(f->controlText(1311), QStringLiteral("line one\nline two"));
    EXPECT_TRUE(f->controlText(9999).isEmpty());
    auto* list = dynamic_cast<fw::LineListView*>(f->view());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model().rowCount(), 3);
    // The second argument adds row 0 to the selection instead of replacing row 2; nextSelected
    // returns the next selected row after the given one, or -1 if there is none.
    list->selectRow(2);
    list->selectRow(0, true);
    EXPECT_EQ(list->selectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list->nextSelected(0), 2);
    EXPECT_EQ(list->nextSelected(2), -1);

    // Closing the window releases the document.
    f->close();
    // Closing posts the frame's deletion as a deferred delete, and flushing those events here
    // completes it before the document list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(t->documents().empty());
    EXPECT_EQ(mf.activeChildFrame(), nullptr);
}

}  // namespace
