#include "focus.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace fw {

namespace {
std::function<void(QWidget*)>& attention_hook() {
    static std::function<void(QWidget*)> h;
    return h;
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
}  // namespace

bool focus_elsewhere() { return QApplication::activeWindow() == nullptr && program_window(nullptr) != nullptr; }

void ask_for_attention(QWidget* window) {
    if (window == nullptr) return;
    QWidget* top = window->window();
    if (attention_hook()) attention_hook()(top);
    QApplication::alert(top);
}

void set_attention_hook(std::function<void(QWidget*)> hook) { attention_hook() = std::move(hook); }

void show_without_taking_focus(QWidget* window) {
    QWidget* owner = window->parentWidget() != nullptr ? window->parentWidget()->window() : program_window(window);
    const bool elsewhere = owner != nullptr && QApplication::activeWindow() == nullptr;
    window->setAttribute(Qt::WA_ShowWithoutActivating, elsewhere);
    if (elsewhere) ask_for_attention(owner);
}

}  // namespace fw
