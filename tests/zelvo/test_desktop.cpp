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
#include <functional>
#include <memory>

#include "framework/application.h"
#include "framework/childframe.h"
#include "framework/dialog.h"
#include "framework/doctemplate.h"
#include "framework/document.h"
#include "framework/drawingview.h"
#include "framework/ids.h"
#include "framework/linelist.h"
#include "framework/mainframe.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "framework/qtmessages.h"
#include "framework/view.h"
#include "shell_support.h"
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
            if (c.message != nullptr) EXPECT_EQ(boxes.shown.back().text, c.message);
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
