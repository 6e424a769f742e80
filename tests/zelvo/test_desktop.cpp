// How the program's windows behave among the user's other windows: the field
// a dialog gives the focus, a run that ends while another program has the
// focus, dialogs on a small screen, and closing document windows from the
// keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpontaneKeyEvent>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <memory>

#include "element_fixture.h"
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
#include "zelvo/app/commands.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/ephemeris/ephdialog.h"
#include "zelvo/graphics/elcache.h"
#include "zelvo/graphics/elplotwindows.h"
#include "zelvo/graphics/elwindows.h"
#include "zelvo/graphics/orbitview.h"
#include "zelvo/graphics/trackview.h"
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
    bool askedFor(const QWidget* w) const { return std::find(windows.begin(), windows.end(), w) != windows.end(); }
};

// Counts the user's clicks and keys that reach a widget.
class InputCount : public QObject {
public:
    explicit InputCount(QWidget& w) : widget_(w) { widget_.installEventFilter(this); }
    ~InputCount() override { widget_.removeEventFilter(this); }
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::KeyPress ||
            t == QEvent::KeyRelease || t == QEvent::ShortcutOverride)
            ++events;
        return false;
    }

private:
    QWidget& widget_;
};

// The visible window of a kind that is not one of besides.
template <class W>
W* shown(std::initializer_list<const QWidget*> besides = {}) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<W*>(w);
            t != nullptr && t->isVisible() && std::find(besides.begin(), besides.end(), t) == besides.end())
            return t;
    return nullptr;
}

// What a message box looked like while it waited for the user, and what
// became of the user's input to the program meanwhile.
struct WaitingBox {
    bool shown = false;
    std::string text;
    // The program's modal window: Qt asks the window system to activate
    // such a window as it shows, and the window manager grants it.
    bool modal = true;
    bool withoutActivating = false;  // shown without taking the focus
    QWidget* over = nullptr;         // the window it stands over
    int inputReached = -1;           // the clicks and keys on the program's window that reached it
    bool closedByWindowManager = false;
    bool activeOnReturn = false;  // the user, back in the program, meets the box with the focus

    // Looks at box as the user meets it. While another program has the
    // focus the user clicks and types into probe, a widget of the program's
    // window main, and asks the window manager to close main, then comes
    // back to the program.
    void look(QMessageBox& box, QWidget& main, QWidget& probe) {
        shown = true;
        text = box.text().toStdString();
        modal = box.isModal() || QGuiApplication::modalWindow() == box.windowHandle() ||
                QApplication::activeModalWidget() == &box;
        withoutActivating = box.testAttribute(Qt::WA_ShowWithoutActivating);
        over = box.parentWidget();
        if (modal) return;
        InputCount reached(probe);
        QTest::mouseClick(&probe, Qt::LeftButton);
        QTest::keyClick(&probe, Qt::Key_Return);
        inputReached = reached.events;
        QCloseEvent close;  // the window manager's close of the main window
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::sendEvent(main.windowHandle(), &close);
        closedByWindowManager = !main.isVisible();
        main.activateWindow();
        activeOnReturn = QTest::qWaitForWindowActive(&box, 2000);
    }

    // What a box shows like while the program has the focus (its modal
    // window, as ever) and while another program has it.
    void expectAsTheUserMeetsIt(bool elsewhere, const QWidget& main, const AttentionRequests& attention) const {
        ASSERT_TRUE(shown);
        EXPECT_EQ(modal, !elsewhere);
        EXPECT_EQ(withoutActivating, elsewhere);
        EXPECT_EQ(attention.askedFor(&main), elsewhere);
        if (!elsewhere) return;
        EXPECT_EQ(over, &main);
        EXPECT_EQ(inputReached, 0);
        EXPECT_FALSE(closedByWindowManager);
        EXPECT_TRUE(activeOnReturn);
    }
};

// Looks at the first message box that shows (within ten seconds) as the user
// meets it (WaitingBox::look) and answers it with its OK.
class BoxWatch {
public:
    BoxWatch(QWidget& main, QWidget& probe, WaitingBox& seen) {
        started_.start();
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this, &main, &probe, &seen] {
            QMessageBox* box = shown<QMessageBox>();
            if (box == nullptr) {
                if (started_.elapsed() > 10000) poll_.stop();
                return;
            }
            poll_.stop();
            seen.look(*box, main, probe);
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            ASSERT_NE(ok, nullptr);
            ok->click();
        });
        poll_.start();
    }

private:
    QTimer poll_;
    QElapsedTimer started_;
};

// The program's main window with a button that counts the user's clicks.
struct ProgramWindow {
    QWidget main;
    QPushButton* button = new QPushButton(QStringLiteral("Run"), &main);
    int runs = 0;
    ProgramWindow() {
        main.resize(400, 300);
        QObject::connect(button, &QPushButton::clicked, [this] { ++runs; });
    }
    // Shown, the active window.
    bool showActive() {
        main.show();
        main.activateWindow();
        return QTest::qWaitForWindowActive(&main);
    }
};

// A window shown while another program has the focus: the progress dialog
// and the message boxes show without taking the focus (the window asks for
// attention instead); while the program has the focus they take it as usual.
TEST(RunEnd, AWindowShownWhileAnotherProgramHasTheFocusDoesNotTakeIt) {
    QWidget main;
    main.resize(400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    OtherProgram other;
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "another program has the focus" : "the program has the focus");
        const auto focus = [&] {
            if (elsewhere) {
                other.takeFocus();
            } else {
                main.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
            }
            EXPECT_EQ(fw::focus_elsewhere(), elsewhere);
        };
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
}

// A message box that comes while another program has the focus waits for
// the user without taking the focus: it is not the program's modal window
// (the window system would be asked to activate it), it stands over the
// program's window, which asks for attention, and until it is answered the
// program's windows take no clicks, keys or close from the window manager;
// the user, back in the program, meets the box with the focus, and its
// answer is the caller's. A box that the waiting one opens once the user is
// back takes input as usual. While the program has the focus the box is its
// modal window, as ever, and so it is between two windows of the program
// (one gone, the window system not yet done giving the focus to the next).
TEST(RunEnd, ABoxWhileAnotherProgramHasTheFocusWaitsWithoutTakingIt) {
    enum class Focus { Program, Elsewhere, BetweenWindows };
    const struct {
        const char* what;
        Focus focus;
        fw::Buttons buttons;
        QMessageBox::StandardButton press;
        fw::Answer answer;
    } cases[] = {
        {"the program has the focus", Focus::Program, fw::Buttons::YesNo, QMessageBox::Yes, fw::Answer::Yes},
        {"another program has the focus", Focus::Elsewhere, fw::Buttons::YesNo, QMessageBox::No, fw::Answer::No},
        {"another program has the focus, Retry", Focus::Elsewhere, fw::Buttons::RetryCancel, QMessageBox::Retry,
         fw::Answer::Retry},
        {"a dialog of the program has just gone", Focus::BetweenWindows, fw::Buttons::Ok, QMessageBox::Ok,
         fw::Answer::Ok},
    };
    fw::QtMessageService qt;
    fw::ScopedMessageService useQt{qt};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramWindow program;
        ASSERT_TRUE(program.showActive());
        QWidget& main = program.main;
        QPushButton* button = program.button;
        int& runs = program.runs;
        OtherProgram other;
        if (c.focus == Focus::Elsewhere) other.takeFocus();
        if (c.focus == Focus::BetweenWindows) {
            {
                QDialog gone(&main);
                QTimer::singleShot(0, &gone, [&] {
                    EXPECT_TRUE(QTest::qWaitForWindowActive(&gone));
                    gone.accept();
                });
                gone.exec();
            }
            ASSERT_EQ(QApplication::activeWindow(), nullptr);
        }
        const bool elsewhere = c.focus == Focus::Elsewhere;
        ASSERT_EQ(fw::focus_elsewhere(), elsewhere);
        AttentionRequests attention;
        WaitingBox seen;
        bool nestedAnswered = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QMessageBox* box = shown<QMessageBox>();
            if (box == nullptr) return;
            poll.stop();
            seen.look(*box, main, *button);
            EXPECT_EQ(runs, 0);
            if (elsewhere) {
                // Back in the program, the box asks a question of its own.
                QTimer::singleShot(0, [&] {
                    QMessageBox* nested = shown<QMessageBox>({box});
                    ASSERT_NE(nested, nullptr);
                    EXPECT_TRUE(nested->isModal());
                    QTest::mouseClick(nested->button(QMessageBox::Ok), Qt::LeftButton);
                });
                nestedAnswered = fw::message("And one more thing.") == fw::Answer::Ok;
                EXPECT_TRUE(box->isVisible());
            }
            QTest::mouseClick(box->button(c.press), Qt::LeftButton);
        });
        poll.start();
        EXPECT_EQ(fw::message("The work has ended.", c.buttons, fw::Icon::Information), c.answer);
        seen.expectAsTheUserMeetsIt(elsewhere, main, attention);
        EXPECT_EQ(nestedAnswered, elsewhere);
        // Answered, the box holds the program back no longer.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(runs, 1);
    }
}

// Runs step every few milliseconds, within whatever loop runs then, until
// it says it is done or seconds have passed.
void poll_until(const std::function<bool()>& step, int seconds = 5) {
    QElapsedTimer started;
    started.start();
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step, started, seconds] {
        if (!step() && started.elapsed() < 1000 * seconds) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

// A box that comes while a modal window of the program is open (one of its
// dialogs, a file dialog, another box, or a box that waits for the user
// who works in another program) belongs to that window: it stands over it
// and is the one that takes input, whether the program has the focus or
// another program has it. The window under it takes no keys until the box
// is answered, by Return, by a click on its OK or by the window manager's
// close, the user (back in the program) meets the box with the focus, and
// after the answer the window under it and then the main window take input
// again. (Input goes through the window system, which holds back what a
// modal window blocks.)
TEST(RunEnd, ABoxOverAModalWindowOfTheProgramBelongsToItAndIsAnswered) {
    enum class Under { Dialog, FileDialog, Box, WaitingBox };
    enum class Answer { Return, Click, WindowManagerClose };
    struct Case {
        const char* what;
        Under under;
    };
    const Case kinds[] = {{"a dialog", Under::Dialog},
                          {"a file dialog", Under::FileDialog},
                          {"another box", Under::Box},
                          {"a box that waits", Under::WaitingBox}};
    fw::QtMessageService qt;
    fw::ScopedMessageService useQt{qt};
    for (const Case& c : kinds) {
        for (const bool elsewhere : {false, true}) {
            if (c.under == Under::WaitingBox && !elsewhere) continue;  // a box waits only then
            for (const Answer answer : {Answer::Return, Answer::Click, Answer::WindowManagerClose}) {
                SCOPED_TRACE(std::string(c.what) + (elsewhere ? ", another program has the focus" : "") +
                             (answer == Answer::Return  ? ", Return"
                              : answer == Answer::Click ? ", a click"
                                                        : ", closed by the window manager"));
                ProgramWindow program;
                ASSERT_TRUE(program.showActive());
                OtherProgram other;
                if (c.under == Under::WaitingBox) other.takeFocus();

                // What was seen while the box waited, and what became of it.
                QPointer<QWidget> under;
                bool boxShown = false, standsOver = false, underHeld = false, activeOnReturn = false;
                bool boxAnswered = false, underClosedByKey = false;
                fw::Answer boxAnswer = fw::Answer::Cancel;

                // Once the window under it is up: the user turns to another
                // program (or not), and the box comes.
                poll_until([&] {
                    QWidget* modal =
                        c.under == Under::WaitingBox ? shown<QMessageBox>() : QApplication::activeModalWidget();
                    if (modal == nullptr || !modal->isVisible()) return false;
                    under = modal;
                    // (The offscreen platform activates every window that
                    // shows: the user turns away again.)
                    if (elsewhere) other.takeFocus();
                    EXPECT_EQ(fw::focus_elsewhere(), elsewhere);
                    QTimer::singleShot(0, [&] {
                        poll_until([&] {
                            QMessageBox* box = shown<QMessageBox>({under.data()});
                            if (box == nullptr) return false;
                            boxShown = true;
                            standsOver = box->parentWidget() == under && box->windowHandle() != nullptr &&
                                         box->windowHandle()->transientParent() == under->windowHandle();
                            // Escape to the window under it does nothing.
                            QTest::keyClick(under->windowHandle(), Qt::Key_Escape);
                            underHeld = under->isVisible() && box->isVisible();
                            if (elsewhere) {
                                program.main.activateWindow();
                                activeOnReturn = QTest::qWaitForWindowActive(box, 2000);
                            }
                            QAbstractButton* ok = box->button(QMessageBox::Ok);
                            if (answer == Answer::Return) {
                                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                            } else if (answer == Answer::Click) {
                                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                                  ok->mapTo(box, ok->rect().center()));
                            } else {
                                QCloseEvent close;
                                QSpontaneKeyEvent::setSpontaneous(&close);
                                QApplication::sendEvent(box->windowHandle(), &close);
                            }
                            QTest::qWait(20);
                            boxAnswered = !box->isVisible();
                            if (!boxAnswered) box->done(QMessageBox::Ok);  // so that the test goes on
                            return true;
                        });
                        boxAnswer = fw::message("The date JD 2473500.5 lies outside the planetary ephemeris file.");
                        // Answered, the box gives the input back to the
                        // window under it: Escape closes that.
                        QTimer::singleShot(0, [&] {
                            if (under.isNull()) return;
                            QTest::keyClick(under->windowHandle(), Qt::Key_Escape);
                            QTest::qWait(20);
                            underClosedByKey = !under->isVisible();
                            if (!underClosedByKey) {
                                if (auto* d = qobject_cast<QDialog*>(under.data())) d->reject();
                            }
                        });
                    });
                    return true;
                });
                switch (c.under) {
                    case Under::Dialog: {
                        QDialog dialog(&program.main);
                        dialog.setWindowTitle(QStringLiteral("Input Data"));
                        fw::exec_modal(dialog);
                        break;
                    }
                    case Under::FileDialog: {
                        QFileDialog dialog(&program.main);
                        dialog.setOption(QFileDialog::DontUseNativeDialog);
                        dialog.setAcceptMode(QFileDialog::AcceptSave);
                        dialog.exec();
                        break;
                    }
                    case Under::Box:
                    case Under::WaitingBox:
                        fw::message("The orbit is drawn.");
                        break;
                }
                EXPECT_TRUE(boxShown);
                EXPECT_TRUE(standsOver);
                EXPECT_TRUE(underHeld);
                EXPECT_EQ(activeOnReturn, elsewhere);
                EXPECT_TRUE(boxAnswered);
                EXPECT_EQ(boxAnswer, fw::Answer::Ok);
                EXPECT_TRUE(underClosedByKey);
                // Nothing of the program's is left open, and its main window
                // takes input.
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                EXPECT_EQ(shown<QMessageBox>(), nullptr);
                EXPECT_EQ(shown<QDialog>(), nullptr);
                QTest::mouseClick(program.main.windowHandle(), Qt::LeftButton, {}, program.button->geometry().center());
                EXPECT_EQ(program.runs, 1);
            }
        }
    }
}

// The window a box stands over can go while the box waits: a dialog that
// the program deletes, hides or ends (to be deleted later), whether the
// program keeps the focus (the box then opens over the dialog, the active
// window) or another program has it. The box stays up over the program's
// window, holds the program back as before, and is answered as ever, by
// Return, by a click on its OK or by the window manager's close; its owner
// deletes it, once, and nothing of the program's is left open or over a
// window gone. A close of the dialog asked for through the window manager
// is held back while the box waits: the dialog stays, under the box.
TEST(RunEnd, ABoxOutlivesTheModalWindowItStandsOver) {
    enum class Goes { Deleted, Hidden, Ended, WindowManagerClose };
    enum class Answer { Return, Click, WindowManagerClose };
    const struct {
        const char* what;
        Goes goes;
    } cases[] = {{"the dialog deleted", Goes::Deleted},
                 {"the dialog hidden", Goes::Hidden},
                 {"the dialog ended", Goes::Ended},
                 {"the window manager's close of the dialog", Goes::WindowManagerClose}};
    fw::QtMessageService qt;
    fw::ScopedMessageService useQt{qt};
    for (const auto& c : cases) {
        for (const bool elsewhere : {false, true}) {
            // While the program has the focus, the window system holds that
            // close back before it reaches the program (a modal window
            // blocks the dialog); the offscreen platform's close, given
            // straight to the window, would pass that by.
            if (c.goes == Goes::WindowManagerClose && !elsewhere) continue;
            for (const Answer answer : {Answer::Return, Answer::Click, Answer::WindowManagerClose}) {
                SCOPED_TRACE(std::string(c.what) +
                             (elsewhere ? ", another program has the focus" : ", the program keeps the focus") +
                             (answer == Answer::Return  ? ", Return"
                              : answer == Answer::Click ? ", a click"
                                                        : ", the box closed by the window manager"));
                const bool goes = c.goes != Goes::WindowManagerClose;
                ProgramWindow program;
                ASSERT_TRUE(program.showActive());
                QPointer<QDialog> dialog = new QDialog(&program.main);
                dialog->setWindowTitle(QStringLiteral("Input Data"));
                dialog->setWindowModality(Qt::ApplicationModal);
                if (c.goes == Goes::Ended) dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->show();
                OtherProgram other;
                if (elsewhere) {
                    other.takeFocus();
                } else {
                    dialog->activateWindow();
                    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
                }
                ASSERT_EQ(fw::focus_elsewhere(), elsewhere);
                ASSERT_EQ(QApplication::activeWindow(), elsewhere ? nullptr : dialog.data());

                // What was seen while the box waited.
                QPointer<QMessageBox> box;
                bool seen = false, overDialog = false, stayedUp = false, overAfter = false, held = false;
                bool answered = false;
                // (The poll ends with the case, whatever becomes of the box.)
                QTimer poll;
                poll.setInterval(5);
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    if (!seen) {
                        box = shown<QMessageBox>();
                        if (box.isNull()) return;
                        seen = true;
                        overDialog = box->parentWidget() == dialog;
                        switch (c.goes) {
                            case Goes::Deleted:
                                delete dialog.data();
                                break;
                            case Goes::Hidden:
                                dialog->hide();
                                break;
                            case Goes::Ended:
                                dialog->reject();
                                break;
                            case Goes::WindowManagerClose: {
                                QCloseEvent close;
                                QSpontaneKeyEvent::setSpontaneous(&close);
                                QApplication::sendEvent(dialog->windowHandle(), &close);
                                break;
                            }
                        }
                        return;  // the box goes on waiting
                    }
                    poll.stop();
                    stayedUp = !box.isNull() && box->isVisible();
                    if (!stayedUp) return;
                    overAfter = box->parentWidget() == (goes ? &program.main : dialog.data());
                    // Neither the program's window nor (when it stayed) the
                    // dialog takes a click or Escape while the box waits; with
                    // the program keeping the focus, the box is still its
                    // modal window.
                    QTest::mouseClick(program.main.windowHandle(), Qt::LeftButton, {},
                                      program.button->geometry().center());
                    if (!dialog.isNull() && dialog->isVisible())
                        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
                    held = program.runs == 0 && box->isVisible() && (goes || dialog->isVisible()) &&
                           (elsewhere || QApplication::activeModalWidget() == box);
                    QAbstractButton* ok = box->button(QMessageBox::Ok);
                    if (answer == Answer::Return) {
                        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                    } else if (answer == Answer::Click) {
                        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
                    } else {
                        QCloseEvent close;
                        QSpontaneKeyEvent::setSpontaneous(&close);
                        QApplication::sendEvent(box->windowHandle(), &close);
                    }
                    answered = !box->isVisible();
                    if (!answered) box->done(QMessageBox::Ok);  // so that the test goes on
                });
                poll.start();
                EXPECT_EQ(fw::message("The date lies outside the planetary ephemeris file."), fw::Answer::Ok);
                EXPECT_TRUE(overDialog);
                EXPECT_TRUE(stayedUp);
                EXPECT_TRUE(overAfter);
                EXPECT_TRUE(held);
                EXPECT_TRUE(answered);
                // Its owner deleted the box, and no window keeps it.
                EXPECT_TRUE(box.isNull());
                EXPECT_TRUE(program.main.findChildren<QMessageBox*>().isEmpty());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(dialog.isNull(), c.goes == Goes::Deleted || c.goes == Goes::Ended);
                if (!dialog.isNull()) {
                    EXPECT_EQ(dialog->isVisible(), !goes);
                    delete dialog.data();
                }
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                EXPECT_EQ(shown<QMessageBox>(), nullptr);
                EXPECT_EQ(shown<QDialog>(), nullptr);
                QTest::mouseClick(program.main.windowHandle(), Qt::LeftButton, {}, program.button->geometry().center());
                EXPECT_EQ(program.runs, 1);
            }
        }
    }
}

// A plate list with its line selected, the plate search's input.
void open_plate_list(zeltest::Started& s) {
    s.writeLines("p.plt", {zeltest::obs_line("plate1", "   ")});
    s.files.answers.push_back(s.path("p.plt"));
    s.app.OnTasksPlates();
    s.activeList()->selectRow(0);
    s.pkg.lib.checks = {{3, 78, 80}};
    s.boxes.answers = {fw::Answer::Yes};
}

// The user, in the program's window, sets up the input window of a run.
fw::ChildFrame* input_window(zeltest::Started& s, const std::function<void(zeltest::Started&)>& setUp) {
    fw::MainFrame& mf = *s.app.frame();
    mf.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&mf));
    setUp(s);
    return mf.activeChildFrame();
}

// Tasks|Ephemerides with the set-up accepted as it stands: the run.
void run_ephemeris(zeltest::Started& s) {
    s.boxes.answers.push_back(fw::Answer::Yes);
    s.pkg.lib.conflAnswers.push_back({0, {}});
    QTimer::singleShot(0, [] {
        auto* dlg = dynamic_cast<CEphTaskDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->onOK();
    });
    s.app.OnTasksEphemerides();
}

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
    // The head of the plate search.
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
        {"plate search, object list", open_plate_list, [](zeltest::Started& s) { s.app.OnPlateObjectList(); },
         plateHead, "PlaLT"},
        {"plate search, plot", open_plate_list, [](zeltest::Started& s) { s.app.OnPlatePlot(); }, plateHead, "Pict"},
        {"ephemeris", [](zeltest::Started& s) { s.openOc({obs_line("E1")}); }, run_ephemeris,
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
        fw::ChildFrame* input = input_window(s, c.setUp);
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

// A run that says something in a box at its end (its head file missing, a
// failure of its driver) while the user works in another program that took
// the focus meanwhile: the box waits without taking the focus and holds the
// program back until the user comes back and answers it; the main window
// asks for attention; then the run ends as it would have.
TEST(RunEnd, ABoxAtTheEndOfARunWhileAnotherProgramHasTheFocusWaitsForTheUser) {
    using zeltest::obs_line;
    struct Case {
        const char* kind;
        std::function<void(zeltest::Started&)> setUp;  // the input window, with the program active
        std::function<void(zeltest::Started&)> run;    // the command that runs
        const char* says;                              // the start of the box's text
        const char* opens;                             // the template of the window the run opens; null: none
    };
    const Case cases[] = {
        {"plate search whose head file is missing", open_plate_list,
         [](zeltest::Started& s) { s.app.OnPlateObjectList(); }, "Warning: header file not found", "PlaLT"},
        {"ephemeris run that fails in its driver",
         [](zeltest::Started& s) {
             s.openOc({obs_line("E1")});
             s.pkg.lib.progrError = "The ephemeris cannot be computed: the catalogue ends before the object.";
         },
         run_ephemeris, "The ephemeris cannot be computed", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        zeltest::Started s;
        fw::MainFrame& mf = *s.app.frame();
        fw::ChildFrame* input = input_window(s, c.setUp);
        ASSERT_NE(input, nullptr);
        // The user turns to another program while the run goes on; what
        // the run says from then on comes in real boxes.
        OtherProgram other;
        AttentionRequests attention;
        fw::QtMessageService qt;
        WaitingBox seen;
        const BoxWatch watch(mf, *mf.mdiArea()->viewport(), seen);
        s.pkg.lib.onRun = [&] {
            other.takeFocus();
            fw::setMessageService(&qt);
        };
        c.run(s);
        fw::setMessageService(&s.boxes);
        s.pkg.lib.onRun = {};
        seen.expectAsTheUserMeetsIt(true, mf, attention);
        EXPECT_EQ(seen.text.rfind(c.says, 0), 0u) << seen.text;
        fw::ChildFrame* now = mf.activeChildFrame();
        ASSERT_NE(now, nullptr);
        if (c.opens == nullptr) {
            EXPECT_EQ(now, input);
        } else {
            EXPECT_NE(now, input);
            EXPECT_EQ(now->document()->docTemplate()->docName(), c.opens);
        }
    }
}

// The program through the real library on a working directory of its own
// whose data directory links to the small data package's files: what the
// program makes there (the element caches) stays out of the package.
struct SmallPackageProgram {
    std::filesystem::path pkg = zeltest::small_package();
    std::unique_ptr<zeltest::LinkedPackage> linked;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService useBoxes{boxes};
    ZelvomatLibrary lib;
    std::unique_ptr<TaskApp> app;
    // False when the package cannot be built.
    bool start() {
        if (pkg.empty()) return false;
        linked = std::make_unique<zeltest::LinkedPackage>(pkg);
        app = std::make_unique<TaskApp>(lib, linked->work.dir_slash() + "bin/");
        return app->initInstance();
    }
    fw::MainFrame& frame() { return *app->frame(); }
};

// The orbit animation reaching the end of the planetary ephemeris file says
// so in a box: while the program has the focus the box takes it, as ever;
// while the user works in another program, which took the focus after the
// animation began, the box waits without taking it (the keys typed for the
// other program stay there) and the main window asks for attention. Either
// way the animation stops at the file's end.
TEST(RunEnd, TheOrbitAnimationReachingTheEndOfThePlanetaryFileTakesNoFocusFromAnotherProgram) {
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "another program has the focus" : "the program has the focus");
        SmallPackageProgram s;
        if (!s.start()) FAIL() << "the small data package cannot be built (see package-small/build.log)";
        fw::MainFrame& mf = s.frame();
        mf.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
        const auto settings = elements::ReadCatalogueSettings(s.linked->work.dir_slash() + "setpar");
        ASSERT_TRUE(settings);
        const double last = settings->ephemerisLastJd;
        ASSERT_TRUE(s.app->routeCommand(cmd::kTasksOrbits));
        auto* view = dynamic_cast<COrbitView*>(mf.activeChildFrame()->view());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(s.boxes.shown.empty());
        // A week before the file's end, 6 days a tick, forward.
        view->scene().date = last - 7;
        view->animation().stepDays = 5;
        view->onVelocityPlus();
        view->tick();
        ASSERT_EQ(view->scene().date, last - 1);

        OtherProgram other;
        if (elsewhere) other.takeFocus();
        AttentionRequests attention;
        fw::QtMessageService qt;
        const fw::ScopedMessageService useQt{qt};
        WaitingBox seen;
        const BoxWatch watch(mf, *view->window(), seen);
        view->tick();
        seen.expectAsTheUserMeetsIt(elsewhere, mf, attention);
        EXPECT_EQ(seen.text.rfind("The date JD ", 0), 0u) << seen.text;
        EXPECT_NE(seen.text.find("lies outside the planetary ephemeris file"), std::string::npos) << seen.text;
        EXPECT_EQ(view->scene().date, last);
        EXPECT_FALSE(view->animation().running);
        EXPECT_FALSE(view->window()->hasTimer(1));
    }
}

// Work that ends without a box while the user works in another program: the
// element query whose list takes a while (MOID) opens its list window and
// asks for attention, the track drawn to its end says so in its own status;
// the focus stays with the other program.
TEST(RunEnd, AQueryOrATrackEndingWhileAnotherProgramHasTheFocusLeavesItThere) {
    struct Case {
        const char* kind;
        // The work, begun in the program; turnAway is the user's turn to
        // another program while it goes on.
        std::function<void(SmallPackageProgram&, const std::function<void()>& turnAway)> work;
        bool opensWindow;
    };
    const Case cases[] = {
        {"element query with its MOID",
         [](SmallPackageProgram& s, const std::function<void()>& turnAway) {
             QTimer::singleShot(0, [] {
                 auto* dlg = dynamic_cast<CElSelectDlg*>(QApplication::activeModalWidget());
                 ASSERT_NE(dlg, nullptr);
                 dlg->functionCombo()->setCurrentIndex(elements::kCodeMoid);
                 dlg->OnSelchangeFunction();
                 dlg->objectEdit()->setText(QStringLiteral("earth"));
                 dlg->edit(elements::kFunction, 2)->setText(QStringLiteral("1.3"));
                 dlg->onOK();
             });
             bool turned = false;
             fw::set_pump_hook([&] {
                 if (turned) return;
                 turned = true;
                 turnAway();
             });
             EXPECT_TRUE(s.app->routeCommand(cmd::kTasksElements));
             fw::set_pump_hook({});
             EXPECT_TRUE(turned);
             ASSERT_NE(s.frame().activeChildFrame(), nullptr);
             auto* list = dynamic_cast<CElView*>(s.frame().activeChildFrame()->view());
             ASSERT_NE(list, nullptr);
             EXPECT_GE(list->list()->count(), 1);
         },
         true},
        {"track drawn to its end",
         [](SmallPackageProgram& s, const std::function<void()>& turnAway) {
             ASSERT_TRUE(s.app->routeCommand(cmd::kTasksTracks));
             fw::ChildFrame* frame = s.frame().activeChildFrame();
             auto* trace = dynamic_cast<CTraceView*>(frame->view());
             ASSERT_NE(trace, nullptr);
             trace->StartTraceDrawing();
             ASSERT_TRUE(trace->drawingRunning());
             turnAway();
             for (int i = 0; i < 100000 && trace->drawingRunning(); ++i) trace->timer(1);
             EXPECT_FALSE(trace->drawingRunning());
             EXPECT_EQ(frame->messageText(), "Ready: trace drawing process done");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SmallPackageProgram s;
        if (!s.start()) FAIL() << "the small data package cannot be built (see package-small/build.log)";
        fw::MainFrame& mf = s.frame();
        mf.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
        OtherProgram other;
        AttentionRequests attention;
        c.work(s, [&] { other.takeFocus(); });
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(other.hasFocus());
        EXPECT_FALSE(mf.isActiveWindow());
        EXPECT_TRUE(s.boxes.shown.empty()) << s.boxes.shown.front().text;
        EXPECT_EQ(attention.askedFor(&mf), c.opensWindow);
        if (c.opensWindow) {
            ASSERT_NE(mf.activeChildFrame(), nullptr);
            EXPECT_TRUE(mf.activeChildFrame()->isMaximized());
        }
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
