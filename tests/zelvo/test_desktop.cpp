// How the program's windows behave among the user's other windows: the field
// a dialog gives the focus, a run that ends while another program has the
// focus, dialogs on a small screen, and closing document windows from the
// keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <memory>

#include "framework/application.h"
#include "framework/childframe.h"
#include "framework/dialog.h"
#include "framework/doctemplate.h"
#include "framework/document.h"
#include "framework/drawingview.h"
#include "framework/focus.h"
#include "framework/ids.h"
#include "framework/linelist.h"
#include "framework/mainframe.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "framework/qtmessages.h"
#include "framework/view.h"
#include "shell_support.h"
#include "task_support.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/ephemeris/ephdialog.h"
#include "zelvo/graphics/elplotwindows.h"
#include "zelvo/observations/obsdialogs.h"
#include "zelvo/observations/platedialogs.h"

namespace {

using namespace zelvo;

// Runs body once dlg is up and active, then closes dlg if body left it open.
void with_dialog_up(fw::Dialog& dlg, const std::function<void()>& body) {
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        body();
        if (dlg.isVisible()) dlg.endDialog(fw::kIdCancel);
    });
    dlg.doModal();
}

// A dialog whose whole-number field refuses what is no number (the data
// exchange of the platform layer).
class CountDlg : public fw::Dialog {
public:
    std::string name = "Ceres";
    int count = 7;
    QLineEdit* nameEdit = new QLineEdit;
    QLineEdit* countEdit = new QLineEdit;
    CountDlg() {
        auto* l = new QVBoxLayout(this);
        l->addWidget(nameEdit);
        l->addWidget(countEdit);
        l->addWidget(fw::ok_cancel_buttons(this));
    }

protected:
    void doDataExchange(fw::DataExchange& dx) override {
        fw::ddx_text(dx, nameEdit, name);
        fw::ddx_int(dx, countEdit, count);
    }
};

// Every dialog: the field the program gives the focus, as the dialog opens
// and after a value typed there is refused (Enter with the focus still in
// the field), has its whole text selected, so that what the user types
// replaces it ("5" typed over "5.38" is 5, not 5.385).
TEST(DialogFocus, TheFieldTheProgramFocusesHasItsTextSelected) {
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use(boxes);
    zeltest::Package pkg;
    ToleranceModel tolerance(pkg.lib);
    ObsChoiceModel choice(pkg.lib);
    ParallaxModel parallax(pkg.lib);
    parallax.startFrom("311  204.52300.936240+0.351242Mauna Kea");
    const struct {
        const char* what;
        std::function<fw::Dialog*()> make;
        const char* opensWith;  // the text of the field focused as the dialog opens
        const char* refused;    // a value the field refuses; empty: none is checked on OK
        const char* message;    // what the refusal says
    } cases[] = {
        {"histogram limits", [] { return new CElHistLimitsDlg(5.38, 9.5, 0.25, "H"); }, "5.38", "5.3x",
         "Please enter a number."},
        {"distribution limits",
         [] {
             return new CElDistLimitsDlg(false, {0.5, 4.0, 0.0, 0.3, 0, 0}, {"a", "e", "i"});
         },
         "0.5000000", "x", "Please enter a number."},
        {"tolerance", [&] { return new CToleranceDlg(tolerance); }, "0.0", "abc", nullptr},
        {"observatory choice", [&] { return new CObsChoiceDlg(choice); }, "", "9x9", "Wrong observatory number."},
        {"magnitude",
         [&] {
             auto* d = new CMagnitudeDlg(pkg.lib);
             d->limitText = "25.0";
             return d;
         },
         "25.0", "9x.", nullptr},
        {"parallax calculation", [&] { return new CParallaxCalcDlg(parallax); }, "0.936240", "", nullptr},
        {"data exchange of a number", [] { return new CountDlg; }, "Ceres", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        const std::unique_ptr<fw::Dialog> dlg(c.make());
        with_dialog_up(*dlg, [&] {
            auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), QString::fromLatin1(c.opensWith));
            EXPECT_EQ(field->selectedText(), field->text());
            if (c.refused == nullptr || *c.refused == 0) return;
            field->setText(QString::fromLatin1(c.refused));
            field->setCursorPosition(1);
            dlg->onOK();
            ASSERT_TRUE(dlg->isVisible());
            ASSERT_FALSE(boxes.shown.empty());
            if (c.message != nullptr) {
                EXPECT_EQ(boxes.shown.back().text, c.message);
            }
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(field->selectedText(), QString::fromLatin1(c.refused));
            // What is typed now replaces the refused text.
            QTest::keyClicks(field, QStringLiteral("5"));
            EXPECT_EQ(field->text(), QStringLiteral("5"));
        });
    }
    // The framework's own refusal moves the focus to the refused field.
    CountDlg dlg;
    with_dialog_up(dlg, [&] {
        dlg.countEdit->setText(QStringLiteral("x7"));
        dlg.onOK();
        EXPECT_EQ(QApplication::focusWidget(), dlg.countEdit);
        EXPECT_EQ(dlg.countEdit->selectedText(), QStringLiteral("x7"));
    });
    // The focus that comes back with the window keeps the user's caret.
    CountDlg back;
    with_dialog_up(back, [&] {
        back.nameEdit->setCursorPosition(2);
        QDialog other(&back);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        other.hide();
        back.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&back));
        EXPECT_EQ(QApplication::focusWidget(), back.nameEdit);
        EXPECT_FALSE(back.nameEdit->hasSelectedText());
        EXPECT_EQ(back.nameEdit->cursorPosition(), 2);
    });
}

// Enter in a field of a dialog with an OK button is OK (the limits of a
// histogram gave no default button: Enter did nothing); a value refused
// keeps the dialog open.
TEST(DialogFocus, EnterInAFieldIsOk) {
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use(boxes);
    zeltest::Package pkg;
    ToleranceModel tolerance(pkg.lib);
    const struct {
        const char* what;
        std::function<fw::Dialog*()> make;
        const char* typed;  // over the focused field's text; null: nothing typed
        int result;
    } cases[] = {
        {"histogram limits", [] { return new CElHistLimitsDlg(5.38, 9.5, 0.25, "H"); }, "5", fw::kIdOk},
        {"histogram limits refused", [] { return new CElHistLimitsDlg(5.38, 9.5, 0.25, "H"); }, "x", fw::kIdCancel},
        {"distribution limits",
         [] {
             return new CElDistLimitsDlg(false, {0.5, 4.0, 0.0, 0.3, 0, 0}, {"a", "e", "i"});
         },
         nullptr, fw::kIdOk},
        {"tolerance", [&] { return new CToleranceDlg(tolerance); }, nullptr, fw::kIdOk},
        {"data exchange of a number", [] { return new CountDlg; }, "Vesta", fw::kIdOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<fw::Dialog> dlg(c.make());
        QTimer::singleShot(0, dlg.get(), [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
            QWidget* field = QApplication::focusWidget();
            ASSERT_NE(qobject_cast<QLineEdit*>(field), nullptr);
            if (c.typed != nullptr) QTest::keyClicks(field, QString::fromLatin1(c.typed));
            QTest::keyClick(field, Qt::Key_Return);
            if (dlg->isVisible()) dlg->endDialog(fw::kIdCancel);
        });
        EXPECT_EQ(dlg->doModal(), c.result);
    }
}

// A dialog taller than the screen's free area shows its fields in a
// scrolled area within the screen, its buttons in reach; one that fits
// keeps the size of its layout. The ephemeris set-up fits the test screen.
TEST(SmallScreens, DialogsTallerThanTheScreenScrollWithinIt) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    for (const int rows : {3, 40}) {
        SCOPED_TRACE(rows);
        fw::Dialog dlg;
        auto* l = new QVBoxLayout(&dlg);
        for (int i = 0; i < rows; ++i) {
            auto* e = new QLineEdit;
            e->setMinimumHeight(30);
            l->addWidget(e);
        }
        l->addWidget(fw::ok_cancel_buttons(&dlg));
        with_dialog_up(dlg, [&] {
            EXPECT_LE(dlg.frameGeometry().height(), free.height());
            EXPECT_LE(dlg.height(), free.height() - 40);
            auto* scroll = dlg.findChild<QScrollArea*>();
            EXPECT_EQ(scroll != nullptr, rows == 40);
            if (scroll != nullptr) {
                auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("id1"));
                ASSERT_NE(ok, nullptr);
                scroll->ensureWidgetVisible(ok);
                const QRect shown(ok->mapTo(&dlg, QPoint(0, 0)), ok->size());
                EXPECT_TRUE(dlg.rect().contains(shown));
            }
        });
    }
    zeltest::ScopedWorkDir dir;
    zeltest::FakeLibrary lib;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use{boxes};
    AppContext ctx;
    CEphTaskDlg eph(ctx, lib, {});
    with_dialog_up(eph, [&] {
        EXPECT_LE(eph.height(), free.height() - 40);
        EXPECT_LE(eph.width(), free.width());
    });
}

// A run that ends while another program has the focus: the progress dialog
// and the message boxes show without taking the focus (the window asks for
// attention instead), and the result window that opens leaves the program
// inactive; while the program has the focus they take it as usual.
TEST(RunEnd, AWindowShownWhileAnotherProgramHasTheFocusDoesNotTakeIt) {
    QWidget main;
    main.resize(400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "another program has the focus" : "the program has the focus");
        const auto focus = [&] { QApplication::setActiveWindow(elsewhere ? nullptr : &main); };
        focus();
        CCalcProgressDlg progress(&main);
        progress.open(1, 10, 1);
        EXPECT_EQ(progress.testAttribute(Qt::WA_ShowWithoutActivating), elsewhere);
        progress.close();
        focus();
        QMessageBox box;
        fw::show_without_taking_focus(&box);
        EXPECT_EQ(box.testAttribute(Qt::WA_ShowWithoutActivating), elsewhere);
    }
    QApplication::setActiveWindow(nullptr);
}

// A window of another program: a window of the desktop that is none of the
// program's widgets. While it has the focus the program has none, and a
// window of the program that activates itself takes the focus from it.
class OtherProgram {
public:
    OtherProgram() { window_.resize(300, 200); }
    // The user turns to it.
    void takeFocus() {
        window_.show();
        window_.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    bool hasFocus() const {
        return QGuiApplication::focusWindow() == &window_ && QApplication::activeWindow() == nullptr;
    }

private:
    QWindow window_;
};

// Counts the requests for the user's attention, by window.
struct AttentionRequests {
    std::vector<QWidget*> windows;
    AttentionRequests() {
        fw::set_attention_hook([this](QWidget* w) { windows.push_back(w); });
    }
    ~AttentionRequests() { fw::set_attention_hook({}); }
};

// Every kind of run, started from a window of the program and ended while
// the user works in another program that took the focus meanwhile (a
// window of the program maximised, as windows open): the run's window opens
// maximised, filling the area, as the active document window, and the
// focus stays with the other program; the main window asks for attention.
TEST(RunEnd, EveryKindOfRunEndingWhileAnotherProgramHasTheFocusLeavesItThere) {
    using zeltest::obs_line;
    struct Case {
        const char* kind;
        std::function<void(zeltest::Started&)> setUp;  // the input window, with the program active
        std::function<void(zeltest::Started&)> run;    // the command that runs
        std::function<void(zeltest::Started&)> write;  // what the run writes
        const char* opens;                             // the template of the window the run opens
    };
    // A plate list with its line selected; the head of the search.
    const auto plates = [](zeltest::Started& s) {
        s.writeLines("p.plt", {obs_line("plate1", "   ")});
        s.files.answers.push_back(s.path("p.plt"));
        s.app.OnTasksPlates();
        s.activeList()->selectRow(0);
        s.pkg.lib.checks = {{3, 78, 80}};
        s.boxes.answers = {fw::Answer::Yes};
    };
    const auto plateHead = [](zeltest::Started& s) { zeltest::write_text(s.path("plt.hat"), std::string(80, ' ')); };
    const Case cases[] = {
        {"O-C",
         [](zeltest::Started& s) {
             s.openOc({obs_line("A1"), obs_line("A2")});
         },
         [](zeltest::Started& s) { s.app.OnOcCalculate(); },
         [](zeltest::Started& s) {
             zeltest::write_text(s.path("omc.hat"), std::string(6 * 70, ' '));
             zeltest::write_text(s.path("result.oc4"), std::string(2 * 70, ' '));
         },
         "OCRes"},
        {"identification",
         [](zeltest::Started& s) {
             s.openIdent({obs_line("I1"), obs_line("I2")});
         },
         [](zeltest::Started& s) { s.app.OnIdentificationIdentify(); },
         [](zeltest::Started& s) {
             zeltest::write_text(s.path("ide.hat"), std::string(80, ' ') + std::string(2, '\0'));
             zeltest::write_text(s.path("result.id4"), std::string(80, ' ') + std::string(2, '\0'));
         },
         "IndRes"},
        {"plate search, object list", plates, [](zeltest::Started& s) { s.app.OnPlateObjectList(); }, plateHead,
         "PlaLT"},
        {"plate search, plot", plates, [](zeltest::Started& s) { s.app.OnPlatePlot(); }, plateHead, "Pict"},
        {"ephemeris", [](zeltest::Started& s) { s.openOc({obs_line("E1")}); },
         [](zeltest::Started& s) {
             // The set-up accepted as it stands; the run and its window.
             s.boxes.answers.push_back(fw::Answer::Yes);
             s.pkg.lib.conflAnswers.push_back({0, {}});
             QTimer::singleShot(0, [] {
                 auto* dlg = dynamic_cast<CEphTaskDlg*>(QApplication::activeModalWidget());
                 ASSERT_NE(dlg, nullptr);
                 dlg->onOK();
             });
             s.app.OnTasksEphemerides();
         },
         [](zeltest::Started& s) {
             zeltest::write_text(s.path("eph.hat"), std::string(2 * 82, ' '));
             zeltest::write_text(s.path("result.ep4"), std::string(80, ' ') + std::string(2, '\0'));
         },
         "Eph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        zeltest::Started s;
        fw::MainFrame& mf = *s.app.frame();
        mf.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
        c.setUp(s);
        fw::ChildFrame* input = mf.activeChildFrame();
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(input->isMaximized());
        // The user turns to another program while the run goes on.
        OtherProgram other;
        AttentionRequests attention;
        s.pkg.lib.onRun = [&] {
            other.takeFocus();
            c.write(s);
        };
        c.run(s);
        s.pkg.lib.onRun = {};
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(other.hasFocus());
        EXPECT_FALSE(mf.isActiveWindow());
        fw::ChildFrame* result = mf.activeChildFrame();
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result, input);
        EXPECT_EQ(result->document()->docTemplate()->docName(), c.opens);
        EXPECT_TRUE(result->isMaximized());
        EXPECT_EQ(result->geometry(), mf.mdiArea()->viewport()->rect());
        EXPECT_FALSE(input->isMaximized());
        EXPECT_NE(std::find(attention.windows.begin(), attention.windows.end(), &mf), attention.windows.end());
        // Back in the program, the run's window is the one the user meets.
        mf.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
        EXPECT_EQ(mf.activeChildFrame(), result);
        EXPECT_EQ(mf.mdiArea()->activeSubWindow(), result);
    }
}

// A list view and a drawing view, the two kinds of document windows.
class PlotClient : public fw::DrawingClient {
public:
    void paint(fw::Dc&) override {}
};
class PlotView : public fw::View {
public:
    QWidget* createWidget(QWidget* parent) override { return new fw::DrawingView(client_, parent); }

private:
    PlotClient client_;
};

class KindsApp : public fw::Application {
public:
    bool initInstance() override {
        resources().menus[128] = {{"&Tasks", 0, {{"Run", 500, {}}}}};
        resources().toolbars[128] = {{fw::ids::kFileNew, "New"}};
        const fw::MenuItem file{"&File", 0, {{"Save &As...", fw::ids::kFileSaveAs, {}}}};
        resources().menus[147] = {file, {"&Tasks", 0, {{"Run", 500, {}}}}};
        resources().menus[148] = {file};
        resources().strings[fw::ids::kIndicatorCaps] = std::string(22, ' ');
        resources().strings[fw::ids::kIndicatorRec] = std::string(22, ' ');
        const auto frame = [](const fw::OpenRequest&) { return new fw::ChildFrame; };
        addDocTemplate(std::make_unique<fw::DocTemplate>(
            147, "\nList\nList\n\n\nList.Document\nList",
            [](const fw::OpenRequest&) { return std::make_unique<fw::LineDocument>(); }, frame,
            [](const fw::OpenRequest&) { return std::make_unique<fw::LineListView>(); }));
        addDocTemplate(std::make_unique<fw::DocTemplate>(
            148, "\nPlot\nPlot\n\n\nPlot.Document\nPlot",
            [](const fw::OpenRequest&) { return std::make_unique<fw::LineDocument>(); }, frame,
            [](const fw::OpenRequest&) { return std::make_unique<PlotView>(); }));
        auto mf = std::make_unique<fw::MainFrame>(*this);
        if (!mf->loadFrame(128)) return false;
        mf->resize(1000, 700);
        setMainFrame(std::move(mf));
        mainFrame()->show();
        return true;
    }
};

// A window opens maximised, filling the area from the first time it is
// drawn, whatever the window open before it shows (maximised as windows
// open, restored, minimised), a plot after a list as a track after an O-C
// result. The window before it keeps its place: restored from maximised (as
// the area does), as it was otherwise. Restored, the new window takes three
// quarters of the area.
TEST(ChildWindows, AWindowOpensFillingTheAreaBesideAMaximisedARestoredOrAMinimisedOne) {
    enum class Before { Maximized, Restored, Minimized };
    for (const Before before : {Before::Maximized, Before::Restored, Before::Minimized}) {
        SCOPED_TRACE(before == Before::Maximized  ? "beside a maximised window"
                     : before == Before::Restored ? "beside a restored window"
                                                  : "beside a minimised window");
        zeltest::ScopedWorkDir dir;
        KindsApp app;
        ASSERT_TRUE(app.initInstance());
        fw::MainFrame& mf = *app.mainFrame();
        QApplication::setActiveWindow(&mf);
        ASSERT_NE(app.openDocumentFile(*app.templates().front(), ""), nullptr);
        QPointer<fw::ChildFrame> first = mf.activeChildFrame();
        ASSERT_TRUE(first->isMaximized());
        if (before == Before::Restored) first->showNormal();
        if (before == Before::Minimized) first->showMinimized();
        QCoreApplication::processEvents();
        const QRect firstPlace = first->geometry();

        ASSERT_NE(app.openDocumentFile(*app.templates().back(), ""), nullptr);
        fw::ChildFrame* plot = mf.activeChildFrame();
        ASSERT_NE(plot, first.data());
        QCoreApplication::processEvents();
        const QRect area = mf.mdiArea()->viewport()->rect();
        EXPECT_TRUE(plot->isMaximized());
        EXPECT_EQ(plot->geometry(), area);
        // Its contents fill it: neither the area's background nor a piece
        // of another window shows around them.
        ASSERT_NE(plot->widget(), nullptr);
        EXPECT_EQ(plot->widget()->geometry(), plot->contentsRect());
        EXPECT_EQ(mf.mdiArea()->activeSubWindow(), plot);
        EXPECT_TRUE(plot->isVisible());

        EXPECT_FALSE(first->isMaximized());
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->isMinimized(), before == Before::Minimized);
        if (before == Before::Maximized) {
            EXPECT_EQ(first->size(), QSize(area.width() * 3 / 4, area.height() * 3 / 4));
        } else {
            EXPECT_EQ(first->geometry(), firstPlace);
        }

        // Restored from maximised: three quarters of the area, within it,
        // its contents filling it below its title bar.
        plot->showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(plot->size(), QSize(area.width() * 3 / 4, area.height() * 3 / 4));
        EXPECT_TRUE(area.contains(plot->geometry()));
        EXPECT_TRUE(plot->contentsRect().contains(plot->widget()->geometry()));
        EXPECT_GE(plot->widget()->height(), plot->height() * 3 / 4);
    }
}

// Ctrl+F4 and File|Close close the active document window of either kind;
// once the last one has gone the status bar shows the single "Ready" pane it
// showed at the start, not the empty panes of the windows that went. A
// window restored from maximised has a size its contents can use.
TEST(ChildWindows, CtrlF4AndFileCloseCloseEveryKindAndTheLastLeavesReady) {
    zeltest::ScopedWorkDir dir;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use{boxes};
    KindsApp app;
    ASSERT_TRUE(app.initInstance());
    fw::MainFrame& mf = *app.mainFrame();
    QApplication::setActiveWindow(&mf);
    const std::vector<int> ready{fw::ids::kSeparator};
    ASSERT_EQ(mf.statusPanes().ids(), ready);
    for (const bool byMenu : {false, true})
        for (const auto& t : app.templates()) {
            SCOPED_TRACE(t->docName() + (byMenu ? " File|Close" : " Ctrl+F4"));
            mf.setIndicators({fw::ids::kSeparator, fw::ids::kIndicatorCaps, fw::ids::kIndicatorRec});
            ASSERT_NE(app.openDocumentFile(*t, ""), nullptr);
            QPointer<fw::ChildFrame> f = mf.activeChildFrame();
            ASSERT_FALSE(f.isNull());
            EXPECT_EQ(mf.statusPanes().ids().size(), 3u);
            // File|Close comes first in the window's File menu.
            QMenu* file = mf.menuBar()->actions().front()->menu();
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->actions().front()->data().toInt(), fw::ids::kFileClose);
            EXPECT_EQ(file->actions().front()->text(), QStringLiteral("&Close\tCtrl+F4"));
            // Restored, the window is no longer a scrap of a window.
            f->showNormal();
            EXPECT_GE(f->width(), mf.mdiArea()->viewport()->width() / 2);
            EXPECT_GE(f->height(), mf.mdiArea()->viewport()->height() / 2);
            if (byMenu) {
                mf.updateMenuUI();
                ASSERT_TRUE(file->actions().front()->isEnabled());
                file->actions().front()->trigger();
            } else
                QTest::keyClick(mf.mdiArea(), Qt::Key_F4, Qt::ControlModifier);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(f.isNull());
            EXPECT_EQ(mf.activeChildFrame(), nullptr);
            EXPECT_EQ(mf.statusPanes().ids(), ready);
            EXPECT_EQ(mf.paneText(fw::ids::kSeparator), QStringLiteral("Ready"));
        }
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
