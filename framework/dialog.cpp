#include "dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStyle>
#include <QTextDocument>
#include <QVariant>
#include <algorithm>

#include "cp1252.h"
#include "focus.h"
#include "help.h"
#include "messages.h"

namespace fw {

namespace {
std::string& help_book() {
    static std::string b;
    return b;
}

// The widget property that holds a part's own help context.
constexpr char kHelpContextProperty[] = "fwHelpContext";
}  // namespace

void DataExchange::fail(QWidget* control) {
    if (failed_) return;
    failed_ = true;
    failedControl_ = control;
}

void ddx_text(DataExchange& dx, QLineEdit* edit, std::string& value) {
    if (dx.saving())
        value = toCp1252(edit->text());
    else
        edit->setText(fromCp1252(value));
}

void ddx_text(DataExchange& dx, QLabel* label, std::string& value) {
    if (dx.saving())
        value = toCp1252(label->text());
    else
        label->setText(fromCp1252(value));
}

void ddx_text(DataExchange& dx, QPlainTextEdit* edit, std::string& value) {
    if (dx.saving()) {
        // The raw text: the plain text would turn no-break spaces (0xA0)
        // into blanks.
        QString text = edit->document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
        value = toCp1252(text);
    } else
        edit->setPlainText(fromCp1252(value));
}

QString fixed_field_text(std::string_view bytes) {
    const auto begin = bytes.find_first_not_of(' ');
    if (begin == std::string_view::npos) return {};
    const auto end = bytes.find_last_not_of(' ');
    return fromCp1252(bytes.substr(begin, end + 1 - begin));
}

std::string fixed_field_bytes(const QLineEdit* edit) {
    std::string b = toCp1252(edit->text());
    b.resize(static_cast<std::size_t>(std::max(edit->maxLength(), 0)), ' ');
    return b;
}

void set_fixed_field(QLineEdit* edit, std::string_view bytes) {
    const QString shown = fixed_field_text(bytes);
    if (fixed_field_text(toCp1252(edit->text())) == shown) return;
    edit->setText(shown);
    edit->setCursorPosition(0);
}

void ddx_fixed(DataExchange& dx, QLineEdit* edit, std::string& value) {
    if (dx.saving())
        value = fixed_field_bytes(edit);
    else
        set_fixed_field(edit, value);
}

namespace {

// Selects a field's text when a click gives it the focus. The press that
// gives the focus places the caret (and clears any selection) after the
// focus arrives, so the text is selected when the button is released,
// unless the press and its drag selected a part of it. The focus of a
// field inside another widget (the text of a combo box) arrives at that
// widget, its focus proxy.
class SelectOnFocus final : public QObject {
public:
    explicit SelectOnFocus(QLineEdit* edit) : QObject(edit), edit_(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                clicked_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
                break;
            case QEvent::FocusOut:
                clicked_ = false;
                break;
            case QEvent::MouseButtonRelease:
                if (watched != edit_) break;
                if (clicked_ && !edit_->hasSelectedText()) edit_->selectAll();
                clicked_ = false;
                break;
            default:
                break;
        }
        return false;
    }

private:
    QLineEdit* edit_;
    bool clicked_ = false;
};

constexpr char kSelectOnFocusName[] = "fwSelectOnFocus";

}  // namespace

bool select_field_text(QWidget* w) {
    if (w == nullptr) return false;
    if (auto* box = qobject_cast<QComboBox*>(w)) w = box->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        spin->selectAll();
        return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (edit == nullptr || edit->isReadOnly()) return false;
    // The text of a spin box is a line edit inside it.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit->parentWidget())) {
        spin->selectAll();
        return true;
    }
    // Selected from its end back to its start: what is typed replaces the
    // text, and the caret stands at the start, where it stood before.
    const auto n = static_cast<int>(edit->text().size());
    edit->setSelection(n, -n);
    return true;
}

void focus_field(QWidget* w) {
    if (w == nullptr) return;
    w->setFocus();
    select_field_text(w);
}

namespace {

// The field that the program gives the focus in a dialog, as the dialog
// opens (the first field, or the one its initialisation chose) or after a
// value was refused, has its text selected, as Tab selects it: what the user
// types then replaces the text instead of running on from its end. The
// focus that returns with the window (another program had it) or from a
// closed popup keeps the caret where the user left it, and a click places
// the caret as usual.
class ProgramFocusSelects final : public QObject {
public:
    static void install() {
        static ProgramFocusSelects* filter = nullptr;
        if (filter != nullptr || qApp == nullptr) return;
        filter = new ProgramFocusSelects(qApp);
        qApp->installEventFilter(filter);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        auto* dlg = dynamic_cast<Dialog*>(w->window());
        if (dlg == nullptr) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The first activation of a window that opened gives the focus to
        // the field the dialog chose.
        const bool opening = reason == Qt::ActiveWindowFocusReason && dlg->takeOpeningFocus();
        if (reason == Qt::OtherFocusReason || opening) select_field_text(w);
        return false;
    }

private:
    using QObject::QObject;
};

}  // namespace

void set_fixed_width(QLineEdit* edit, int width) {
    edit->setMaxLength(width);
    if (edit->findChild<SelectOnFocus*>(QLatin1String(kSelectOnFocusName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* filter = new SelectOnFocus(edit);
    filter->setObjectName(QLatin1String(kSelectOnFocusName));
    edit->installEventFilter(filter);
    if (QWidget* proxy = edit->focusProxy()) proxy->installEventFilter(filter);
}

void ddx_int(DataExchange& dx, QLineEdit* edit, int& value) {
    if (!dx.saving()) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        message("Please enter an integer.", Buttons::Ok, Icon::Warning);
        dx.fail(edit);
        return;
    }
    value = v;
}

void ddx_check(DataExchange& dx, QCheckBox* box, int& value) {
    if (dx.saving())
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void ddx_radio(DataExchange& dx, const std::vector<QRadioButton*>& group, int& value) {
    if (dx.saving()) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked()) value = static_cast<int>(i);
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        // Radio buttons of one parent are exclusive only while one is set:
        // clear them all for -1.
        const bool on = static_cast<int>(i) == value;
        group[i]->setAutoExclusive(false);
        group[i]->setChecked(on);
        group[i]->setAutoExclusive(true);
    }
}

Dialog::Dialog(QWidget* parent, unsigned helpContext) : QDialog(parent), helpContext_(helpContext) {
    ProgramFocusSelects::install();
}

Dialog::~Dialog() = default;

void Dialog::setHelpBook(std::string book) { help_book() = std::move(book); }

void Dialog::setHelpContext(QWidget* part, unsigned context) { part->setProperty(kHelpContextProperty, context); }

unsigned Dialog::helpContextAt(const QWidget* w) const {
    // Parts nest inside the dialog: the innermost part with a context of its
    // own answers, as a child page answers the help message before its parent.
    for (; w != nullptr && w != this; w = w->parentWidget()) {
        const QVariant v = w->property(kHelpContextProperty);
        if (v.isValid()) return v.toUInt();
    }
    return helpContext_;
}

int title_bar_width(const QString& title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics fm(font);
    const int button = fm.height() + 8;
    return fm.horizontalAdvance(title) + 4 * button + 24;
}

namespace {
constexpr char kFittedProperty[] = "fwFitted";

// A dialog's fields do not grow with its window: the window keeps the size
// its layout asks for, at least as wide as its title bar, and follows the
// layout when fields are shown or hidden. A window of fixed size offers no
// resizing, so window managers draw no resize handle along its bottom edge.
void fit_to_layout(QDialog& dlg) {
    QLayout* l = dlg.layout();
    if (l == nullptr || dlg.property(kFittedProperty).toBool()) return;
    dlg.setProperty(kFittedProperty, true);
    const int width = dlg.minimumWidth();
    if (auto* box = qobject_cast<QBoxLayout*>(l);
        box != nullptr && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop))
        box->addStrut(width);
    else if (auto* grid = qobject_cast<QGridLayout*>(l))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      std::max(1, grid->columnCount()));
    l->setSizeConstraint(QLayout::SetFixedSize);
}
constexpr char kScrolledProperty[] = "fwScrolled";

// A dialog taller or wider than the screen's free area (a small screen, a
// large font) shows its fields in a scrolled area that fits the screen, so
// that its buttons and its title bar stay within reach. The room left for
// the window's frame and title bar is a guess: the window manager has not
// framed the window yet.
void fit_to_screen(QDialog& dlg) {
    QLayout* l = dlg.layout();
    if (l == nullptr || dlg.property(kScrolledProperty).toBool()) return;
    const QScreen* screen = dlg.parentWidget() != nullptr ? dlg.parentWidget()->screen() : dlg.screen();
    if (screen == nullptr) return;
    constexpr int kFrameWidth = 16, kFrameHeight = 48;
    const QSize room = screen->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight);
    const QSize need = l->totalSizeHint().expandedTo(dlg.minimumSize());
    if (need.width() <= room.width() && need.height() <= room.height()) return;
    dlg.setProperty(kScrolledProperty, true);
    dlg.setMinimumSize(0, 0);
    auto* content = new QWidget;
    content->setLayout(l);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(&dlg);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    const int bar = dlg.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    const QSize whole = need + QSize(bar, bar);
    dlg.setMaximumSize(whole);
    dlg.resize(whole.boundedTo(room));
}

// Enter in a dialog that has an OK button is OK, unless the dialog chose
// another default button: the button named for the OK command ("id1") or
// labelled "OK".
void make_ok_default(QDialog& dlg) {
    const QList<QPushButton*> buttons = dlg.findChildren<QPushButton*>();
    if (std::any_of(buttons.begin(), buttons.end(), [](const QPushButton* b) { return b->isDefault(); })) return;
    for (QPushButton* b : buttons)
        if (b->objectName() == QLatin1String("id1") || b->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
            b->setDefault(true);
            return;
        }
}

}  // namespace

void Dialog::prepareWindow() {
    if (windowTitle().isEmpty()) setWindowTitle(QString::fromStdString(messageTitle()));
    if (!(windowFlags() & Qt::FramelessWindowHint))
        setMinimumWidth(std::max(minimumWidth(), title_bar_width(windowTitle())));
    fit_to_layout(*this);
    fit_to_screen(*this);
    make_ok_default(*this);
}

int Dialog::doModal() {
    result_ = kIdCancel;
    ending_ = false;
    prepareWindow();
    if (!onInitDialog()) return kIdCancel;
    if (ending_) return result_;
    setModal(true);
    exec_modal(*this);
    return result_;
}

bool Dialog::createModeless() {
    result_ = kIdCancel;
    ending_ = false;
    setModal(false);
    prepareWindow();
    show_without_taking_focus(this);
    if (!onInitDialog()) return false;
    show();
    return true;
}

void Dialog::destroyWindow() { hide(); }

void Dialog::endDialog(int result) {
    result_ = result;
    ending_ = true;
    QDialog::done(result == kIdOk ? QDialog::Accepted : QDialog::Rejected);
}

bool Dialog::updateData(bool saving) {
    DataExchange dx(saving);
    doDataExchange(dx);
    if (dx.failed()) focus_field(dx.failedControl());
    return !dx.failed();
}

bool Dialog::onInitDialog() {
    updateData(false);
    return true;
}

void Dialog::onOK() {
    if (!updateData(true)) return;
    endDialog(kIdOk);
}

void Dialog::onCancel() { endDialog(kIdCancel); }

void Dialog::doDataExchange(DataExchange&) {}

void Dialog::accept() { onOK(); }

void Dialog::reject() { onCancel(); }

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // The help page of the part that has the focus, else the dialog's
        // own; dialogs without one take the key.
        const unsigned context = helpContextAt(focusWidget());
        if (context != 0 && !help_book().empty()) show_help(help_book(), context, this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dialog::closeEvent(QCloseEvent* event) {
    // The window's close box is Cancel.
    if (!ending_ && isVisible()) {
        event->ignore();
        onCancel();
        return;
    }
    QDialog::closeEvent(event);
}

void Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    openingFocus_ = true;
    // The field chosen before the window showed, when the window is active
    // already (no activation follows).
    if (isActiveWindow()) {
        openingFocus_ = false;
        select_field_text(focusWidget());
    }
}

QWidget* ok_cancel_buttons(Dialog* dlg, bool withCancel) {
    auto* box =
        new QDialogButtonBox(withCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    if (withCancel) box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, [dlg] { dlg->onOK(); });
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, [dlg] { dlg->onCancel(); });
    return box;
}

}  // namespace fw
