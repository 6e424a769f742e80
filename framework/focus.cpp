#include "focus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <vector>

namespace fw {

namespace {
std::function<void(QWidget*)>& attention_hook() {
    static std::function<void(QWidget*)> h;
    return h;
}

// True while a dialog that waits moves from one parent to another: the hide
// that comes with the move does not end it.
bool& dialog_moving() {
    static bool moving = false;
    return moving;
}

// The program's window that the user would come back to: the first visible
// main window, neither a dialog nor minimised; null while the program starts
// (its first windows take the focus).
QWidget* program_window(const QWidget* besides) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != besides && w->isVisible() && w->parentWidget() == nullptr && !w->isModal() && !w->isMinimized() &&
            qobject_cast<QDialog*>(w) == nullptr)
            return w;
    return nullptr;
}

// The widget whose window is window; null for a window that is no widget's
// (none of the program's windows).
QWidget* widget_of(const QWindow* window) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

// True when object is part of dialog: the dialog, a widget inside it, a
// window opened over it (a popup, a menu, a dialog of its own) or an
// action or shortcut of these.
bool part_of(const QObject* object, const QObject* dialog) {
    for (const QObject* o = object; o != nullptr; o = o->parent())
        if (o == dialog) return true;
    return false;
}

// What the user does to a window: the keys, the mouse, shortcuts, a close
// asked for through the window manager. A close comes to the window and
// then to its widget; that the program asks for (QWidget::close, which
// QDialog::done calls) reaches the widget as no spontaneous event.
bool is_input(const QObject& target, const QEvent& e) {
    switch (e.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            return e.spontaneous() && target.isWidgetType();
        default:
            return false;
    }
}

// The dialogs that exec_modal runs without modality (they came while
// another program had the focus), innermost last. While one waits, the
// program's windows other than the innermost dialog take no input; a
// window of the program that becomes active hands the focus on to it.
class InputGuard final : public QObject {
public:
    struct Waiting {
        QPointer<QDialog> dialog;
        QPointer<QWidget> modalBefore;  // the modal dialog it came over, if any
        QEventLoop* loop = nullptr;
    };

    // A dialog's wait, from its show until it is done.
    class Scope {
    public:
        Scope(QDialog& dialog, QEventLoop& loop) {
            InputGuard& g = guard();
            if (g.waiting_.empty()) qApp->installEventFilter(&g);
            g.waiting_.push_back({&dialog, QApplication::activeModalWidget(), &loop});
        }
        ~Scope() {
            InputGuard& g = guard();
            g.waiting_.pop_back();
            if (g.waiting_.empty()) qApp->removeEventFilter(&g);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The window a dialog that comes now stands over, when one of the
    // program's windows holds its input: the innermost dialog that waits,
    // or a modal window opened since (from it or over it); else the modal
    // window, if any.
    static QWidget* holdingWindow() {
        QWidget* modal = QApplication::activeModalWidget();
        const InputGuard& g = guard();
        if (g.waiting_.empty()) return modal;
        const Waiting& w = g.waiting_.back();
        if (modal != nullptr && modal != w.modalBefore.data()) return modal;
        return w.dialog.data() != nullptr ? w.dialog.data() : modal;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (waiting_.empty()) return false;
        const Waiting& w = waiting_.back();
        QDialog* dialog = w.dialog.data();
        if (dialog == nullptr) return false;
        // Hidden by other means than its buttons, the dialog is done, as
        // QDialog::exec ends then.
        if (watched == dialog && event->type() == QEvent::Hide && !event->spontaneous() && !dialog_moving()) {
            w.loop->quit();
            return false;
        }
        const bool activation = event->type() == QEvent::WindowActivate;
        if (!activation && !is_input(*watched, *event)) return false;
        if (takesInput(watched, w)) return false;
        if (activation || event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::NonClientAreaMouseButtonPress || event->type() == QEvent::Close) {
            // The user turned to the program (or asked the window manager
            // to close one of its windows): the dialog comes to the front
            // with the focus, as a modal dialog would.
            QTimer::singleShot(0, dialog, [d = QPointer<QDialog>(dialog)] {
                if (d.isNull() || !d->isVisible()) return;
                d->raise();
                d->activateWindow();
            });
            if (activation) return false;
        }
        // Accepted, an override keeps the shortcut map from firing the key
        // as a shortcut; the key itself is held back as it comes.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        else
            event->ignore();
        return true;
    }

private:
    static InputGuard& guard() {
        static QPointer<InputGuard> g;
        if (g.isNull()) g = new InputGuard(qApp);
        return *g;
    }
    explicit InputGuard(QObject* parent) : QObject(parent) {}

    // The dialog waited for, what is part of it, and a modal dialog shown
    // since (opened from it) take input; a window that is none of the
    // program's widgets is not the program's to hold back.
    static bool takesInput(QObject* target, const Waiting& w) {
        if (auto* window = qobject_cast<QWindow*>(target)) {
            target = widget_of(window);
            if (target == nullptr) return true;
        }
        if (part_of(target, w.dialog.data())) return true;
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr && modal != w.modalBefore.data() && part_of(target, modal);
    }

    std::vector<Waiting> waiting_;
};

}  // namespace

bool focus_elsewhere() {
    if (QApplication::activeWindow() != nullptr || program_window(nullptr) == nullptr) return false;
    // No window of the program is active. Between two of its windows (one
    // hid or went, the window system has not yet given the focus to the
    // next) the program is still the active application: the focus is not
    // another program's until the window system says the program lost it,
    // or gives it to a window that is none of the program's.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) return true;
    const QWindow* focus = QGuiApplication::focusWindow();
    return focus != nullptr && widget_of(focus) == nullptr;
}

void ask_for_attention(QWidget* window) {
    if (window == nullptr) return;
    QWidget* top = window->window();
    if (attention_hook()) attention_hook()(top);
    QApplication::alert(top);
}

void set_attention_hook(std::function<void(QWidget*)> hook) { attention_hook() = std::move(hook); }

void show_without_taking_focus(QWidget* window) {
    QWidget* owner = window->parentWidget() != nullptr ? window->parentWidget()->window() : program_window(window);
    const bool elsewhere = owner != nullptr && focus_elsewhere();
    window->setAttribute(Qt::WA_ShowWithoutActivating, elsewhere);
    if (elsewhere) ask_for_attention(owner);
}

QWidget* dialog_parent() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    return program_window(nullptr);
}

namespace {

// A dialog that comes while a window of the program holds the input (a
// modal dialog, a file dialog, a box that waits) belongs to that window for
// as long as it is up: it stands over it, and the window's modality leaves
// it open to input. Its own parent is given back when it is done, and when
// the window it stands over hides or goes first (a window hides before it
// deletes the windows it owns): the dialog then stays up on its own. A
// dialog whose own parent is that window (or lies in it: the active window
// it came over while the program had the focus) moves then to the window
// under the one that goes, so that it is not deleted with it.
class OverHoldingWindow final : public QObject {
public:
    explicit OverHoldingWindow(QDialog& dialog)
        : dialog_(dialog), own_(dialog.parentWidget()), flags_(dialog.windowFlags()) {
        QWidget* holding = InputGuard::holdingWindow();
        if (holding == nullptr || holding == &dialog || part_of(holding, &dialog)) return;
        holding_ = holding;
        holding->installEventFilter(this);
        if (!part_of(&dialog, holding)) moveTo(holding);
    }
    ~OverHoldingWindow() override {
        stopWatching();
        // An own parent deleted meanwhile: the dialog stays where it is.
        if (moved_ && !alive_.isNull() && (!own_.isNull() || !hadOwn_)) moveTo(own_.data());
    }
    OverHoldingWindow(const OverHoldingWindow&) = delete;
    OverHoldingWindow& operator=(const OverHoldingWindow&) = delete;

    // True once after the dialog, up, left the window it stood over: the
    // move hid it for a moment, which ends QDialog::exec.
    bool takeReshown() { return std::exchange(reshown_, false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == holding_.data() && event->type() == QEvent::Hide && !event->spontaneous() && !alive_.isNull()) {
            QWidget* holding = holding_.data();
            stopWatching();
            if (!part_of(&dialog_, holding)) return false;
            const bool shown = dialog_.isVisible();
            moveTo(placeOutside(*holding));
            if (shown) {
                dialog_moving() = true;
                dialog_.show();
                dialog_moving() = false;
                reshown_ = true;
            }
        }
        return false;
    }

private:
    // Where the dialog stays up when the window it stands over goes: on its
    // own parent, unless that is part of the going window or hidden (a
    // window that is deleted hides first); else on the nearest shown window
    // under the going one; else on the program's window, or on its own.
    QWidget* placeOutside(QWidget& going) const {
        QWidget* own = own_.data();
        if (own != nullptr && own->isVisible() && !part_of(own, &going)) return own;
        for (QWidget* w = going.parentWidget(); w != nullptr; w = w->parentWidget())
            if (w->isVisible()) return w->window();
        return program_window(&dialog_);
    }

    // Puts the dialog on parent. The hide that comes with the move does not
    // end the wait of a dialog that waits without modality; it ends
    // QDialog::exec, which exec_modal then runs again (takeReshown).
    void moveTo(QWidget* parent) {
        if (dialog_.parentWidget() == parent) return;
        moved_ = true;
        dialog_moving() = true;
        dialog_.setParent(parent, flags_);
        dialog_moving() = false;
    }

    void stopWatching() {
        if (!holding_.isNull()) holding_->removeEventFilter(this);
        holding_ = nullptr;
    }

    QDialog& dialog_;
    QPointer<QDialog> alive_{&dialog_};
    QPointer<QWidget> own_;
    bool hadOwn_ = !own_.isNull();
    Qt::WindowFlags flags_;
    QPointer<QWidget> holding_;
    bool moved_ = false;
    bool reshown_ = false;
};

}  // namespace

int exec_modal(QDialog& dialog) {
    const QPointer<QDialog> alive(&dialog);
    OverHoldingWindow over(dialog);
    show_without_taking_focus(&dialog);
    if (!dialog.testAttribute(Qt::WA_ShowWithoutActivating)) {
        // A dialog that left the window it stood over while it waited is
        // still up: it goes on waiting.
        int result = dialog.exec();
        while (!alive.isNull() && over.takeReshown() && dialog.isVisible()) result = dialog.exec();
        return result;
    }
    // Shown as the program's modal window, the dialog would be activated by
    // the window system as it maps: it shows as an ordinary window, and the
    // program holds its other windows back itself.
    const Qt::WindowModality modality = dialog.windowModality();
    dialog.setWindowModality(Qt::NonModal);
    dialog.setResult(0);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    {
        const InputGuard::Scope waiting(dialog, loop);
        dialog.show();
        if (!alive.isNull() && alive->isVisible()) loop.exec(QEventLoop::DialogExec);
    }
    if (alive.isNull()) return QDialog::Rejected;
    dialog.setWindowModality(modality);
    return dialog.result();
}

}  // namespace fw
