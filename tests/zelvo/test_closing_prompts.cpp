// What the user sees while a document window asks about its unsaved changes,
// and what is asked again at the program's exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "framework/childframe.h"
#include "framework/ids.h"
#include "framework/mainframe.h"
#include "framework/messages.h"
#include "task_support.h"
#include "zelvo/observations/idwindows.h"

namespace {

using namespace zelvo;
using namespace zeltest;

// Answers the boxes as scripted and notes, for each, the window it names and
// the "Num" pane as the idle update leaves it while the box is open.
class PaneWatchingBoxes final : public fw::MessageService {
public:
    explicit PaneWatchingBoxes(TaskApp& app) : app_(app) {}
    std::deque<fw::Answer> answers;
    std::vector<std::pair<std::string, std::string>> seen;  // text, "Num" pane
    fw::Answer show(const std::string& text, fw::Buttons, fw::Icon) override {
        app_.onIdle(0);
        seen.emplace_back(text, app_.frame()->paneText(fw::ids::kIndicatorCaps).toStdString());
        if (answers.empty()) return fw::Answer::Cancel;
        const fw::Answer a = answers.front();
        answers.pop_front();
        return a;
    }

private:
    TaskApp& app_;
};

// A list window that asks about its changes, whether closed while another
// is active or at the program's exit, is active while it asks: the "Num"
// pane shows its own count (3), not that of the window active before.
TEST(ClosePrompt, TheWindowAskingShowsItsOwnCount) {
    for (const bool atExit : {false, true}) {
        SCOPED_TRACE(atExit ? "at exit" : "closed while another is active");
        Started s;
        s.openIdent({obs_line("a"), obs_line("b"), obs_line("c")});
        fw::ChildFrame* three = s.app.frame()->activeChildFrame();
        s.activeDoc()->setModified();
        s.writeLines("one.idn", {obs_line("d")});
        s.files.answers.push_back(s.path("one.idn"));
        s.app.OnTasksIdentifications();
        ASSERT_NE(s.app.frame()->activeChildFrame(), three);
        PaneWatchingBoxes boxes(s.app);
        fw::ScopedMessageService use(boxes);
        boxes.answers = {fw::Answer::No};
        if (atExit)
            s.app.frame()->close();
        else
            three->close();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].first, "Save changes to list.idn?");
        EXPECT_EQ(boxes.seen[0].second, "Num 3");
    }
}

// A list changed in the String Editor and closed without saving (No) is
// not asked about again at the program's exit, and its file keeps its
// lines; a line taken back in the String Editor (Cancel) changes nothing
// and nothing is asked.
TEST(ClosePrompt, AListClosedUnsavedIsNotAskedAboutAtExit) {
    enum Kind { Oc, Ident, Observatories };
    for (const Kind kind : {Oc, Ident, Observatories})
        for (const bool changed : {true, false}) {
            SCOPED_TRACE(std::to_string(kind) + (changed ? " changed" : " taken back"));
            Started s;
            const std::vector<std::string> three{obs_line("a"), obs_line("b"), obs_line("c")};
            std::string file;
            if (kind == Oc) s.openOc(three), file = s.path("obs.oc");
            if (kind == Ident) s.openIdent(three), file = s.path("list.idn");
            if (kind == Observatories) {
                file = s.pkg.dataDir + "observa1.dat";
                zeltest::write_text(file, obs_records(4));
                s.app.OnTasksObservatories();
            }
            const std::string before = read_file(file);
            auto* view = dynamic_cast<LineEditorView*>(s.app.frame()->activeChildFrame()->view());
            ASSERT_NE(view, nullptr);
            s.activeList()->selectRow(1);
            view->onRowChosen(true);
            std::string line = s.activeDoc()->lines[1];
            if (kind == Observatories)
                line[40] = 'X';  // the site's name goes on
            else
                line = obs_line("z", "096");
            if (changed) s.dialogs.editAnswers = {line};
            view->editor().edit();
            ASSERT_EQ(s.activeDoc()->isModified(), changed);
            PaneWatchingBoxes boxes(s.app);
            fw::ScopedMessageService use(boxes);
            boxes.answers = {fw::Answer::No};
            s.app.frame()->activeChildFrame()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(boxes.seen.size(), changed ? 1u : 0u);
            s.app.frame()->close();
            EXPECT_EQ(boxes.seen.size(), changed ? 1u : 0u);
            EXPECT_EQ(read_file(file), before);
        }
}

}  // namespace
