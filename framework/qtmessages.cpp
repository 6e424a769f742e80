/*
 * Builds Qt message boxes from the framework's own button and icon choices, and turns the button
 * pressed back into an Answer. make_message_box maps Buttons and Icon to Qt's flags, titles the
 * box with messageTitle(), relabels Ignore as "Skip all" and widens the box to fit its caption.
 * QtMessageService::show parents a box to dialog_parent(), runs it through exec_modal and converts
 * the result.
 */
#include "qtmessages.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "dialog.h"
#include "focus.h"

namespace fw {

std::unique_ptr<QMessageBox> make_message_box(const std::string& text, Buttons buttons, Icon icon, QWidget* parent) {
    // Ok stays as the set of buttons if buttons holds a value that no case names.
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    switch (buttons) {
        case Buttons::Ok:
            b = QMessageBox::Ok;
            break;
        case Buttons::OkCancel:
            b = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case Buttons::YesNo:
            b = QMessageBox::Yes | QMessageBox::No;
            break;
        case Buttons::YesNoCancel:
            b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case Buttons::RetryCancel:
            b = QMessageBox::Retry | QMessageBox::Cancel;
            break;
        case Buttons::RetrySkipAllCancel:
            b = QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Cancel;
            break;
    }
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
        case Icon::None:
            i = QMessageBox::NoIcon;
            break;
        case Icon::Information:
            i = QMessageBox::Information;
            break;
        case Icon::Warning:
            i = QMessageBox::Warning;
            break;
        case Icon::Error:
            i = QMessageBox::Critical;
            break;
        case Icon::Question:
            i = QMessageBox::Question;
            break;
    }
    const QString title = QString::fromStdString(messageTitle());
    auto box = std::make_unique<QMessageBox>(i, title, QString::fromStdString(text), b, parent);
    // Qt has no "skip all" button, so Ignore stands in for it; show maps Ignore back to
    // Answer::SkipAll, and the two places must change together.
    if (buttons == Buttons::RetrySkipAllCancel) box->button(QMessageBox::Ignore)->setText(QStringLiteral("Skip all"));
    // A short text would make a box narrower than its caption, which the
    // title bar then cuts: a spacer across the box's grid keeps it wide (the
    // box sets its own size from its layout).
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(title_bar_width(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

Answer QtMessageService::show(const std::string& text, Buttons buttons, Icon icon) {
    const auto box = make_message_box(text, buttons, icon, dialog_parent());
    switch (exec_modal(*box)) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Retry:
            return Answer::Retry;
        case QMessageBox::Ignore:
            return Answer::SkipAll;
        default:
            // Any other result counts as Cancel, except in an Ok-only box: it has no Cancel
            // button, so an unlisted result there reads as Ok.
            return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

}  // namespace fw
