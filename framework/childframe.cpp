#include "childframe.h"

#include <QCloseEvent>
#include <QFrame>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "captionline.h"
#include "cp1252.h"
#include "doctemplate.h"
#include "document.h"
#include "linelist.h"
#include "mainframe.h"
#include "view.h"

namespace fw {

ChildFrame::ChildFrame() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The main frame's Ctrl+F4 closes the active window. The same key in
    // the system menu of every window would make it ambiguous as soon as two
    // are open, and then close none: the menu keeps only its label.
    if (QMenu* menu = systemMenu())
        for (QAction* a : menu->actions())
            if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4)) {
                a->setShortcut(QKeySequence());
                a->setText(a->text() + QStringLiteral("\tCtrl+F4"));
            }
}

ChildFrame::~ChildFrame() {
    if (QMdiArea* area = mdiArea())
        if (auto* main = dynamic_cast<MainFrame*>(area->window())) main->childFrameGoing(this);
    // The widgets go first: they show the document's data.
    delete widget();
    if (document_ && document_->docTemplate() != nullptr) document_->docTemplate()->removeDocument(document_.get());
}

bool ChildFrame::create(std::unique_ptr<Document> document, std::unique_ptr<View> view) {
    document_ = std::move(document);
    view_ = std::move(view);
    bars_ = barLayouts();

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const BarLayout& b : bars_)
        if (b.dock == Dock::Top) layout->addWidget(makeBar(b));
    view_->attach(document_.get(), this);
    QWidget* w = view_->createWidget(client);
    if (w == nullptr) return false;
    layout->addWidget(w, 1);
    for (const BarLayout& b : bars_)
        if (b.dock == Dock::Bottom) layout->addWidget(makeBar(b));
    // Captions stand over the view's columns where the view tells where
    // they lie.
    if (const auto* columns = dynamic_cast<const TextColumns*>(view_.get()))
        for (auto& [id, c] : controls_)
            if (auto* line = dynamic_cast<CaptionLine*>(c)) line->follow(columns);
    setWidget(client);
    setWindowTitle(QString::fromStdString(document_->title()));
    view_->onInitialUpdate();
    w->setFocus();
    return true;
}

void ChildFrame::setMessageText(const std::string& text) {
    messageText_ = text;
    // Shown at once while this window is the active one.
    if (QMdiArea* area = mdiArea())
        if (auto* main = dynamic_cast<MainFrame*>(area->window()); main != nullptr && main->activeChildFrame() == this)
            main->updateMessagePane();
}

QWidget* ChildFrame::makeBar(const BarLayout& desc) {
    const QFont font = list_font();
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("bar%1").arg(desc.id));
    bar->setFrameShape(QFrame::NoFrame);
    auto* lay = new QVBoxLayout(bar);
    lay->setContentsMargins(2, 1, 2, 1);
    lay->setSpacing(0);
    if (desc.dock == Dock::Bottom) {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        lay->addWidget(line);
    }
    bool first = true;
    for (const BarControl& c : desc.controls) {
        QWidget* w = nullptr;
        if (desc.kind == BarLayout::Kind::Header) {
            auto* edit = new QPlainTextEdit;
            edit->setReadOnly(true);
            edit->setFont(font);
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            edit->setPlainText(fromCp1252(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            const int lines = 2;
            edit->setFixedHeight(QFontMetrics(font).lineSpacing() * lines + 10);
            edit->setFrameShape(QFrame::NoFrame);
            w = edit;
        } else {
            if (!first) {
                auto* sep = new QFrame;
                sep->setFrameShape(QFrame::HLine);
                sep->setFrameShadow(QFrame::Sunken);
                lay->addWidget(sep);
            }
            w = new CaptionLine(fromCp1252(c.text));
        }
        w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
        lay->addWidget(w);
        controls_.emplace_back(c.id, w);
        first = false;
    }
    if (desc.dock == Dock::Top) {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        lay->addWidget(line);
    }
    if (desc.disabled) bar->setFocusPolicy(Qt::NoFocus);
    for (auto& [id, w] : controls_)
        if (desc.disabled && w->parent() == bar) w->setFocusPolicy(Qt::NoFocus);
    barWidgets_.emplace_back(desc.id, bar);
    return bar;
}

void ChildFrame::closeEvent(QCloseEvent* event) {
    auto* main = dynamic_cast<MainFrame*>(window());
    // A window that asks about its changes is the active one meanwhile (at
    // the program's exit too): its title, menu and panes are those of the
    // document asked about.
    if (main != nullptr && document_ && document_->isModified() && document_->savable() &&
        main->activeChildFrame() != this)
        main->showChildFrame(this);
    if ((view_ && !view_->canClose()) || !onCloseRequest() || (document_ && !document_->saveModified())) {
        event->ignore();
        return;
    }
    // Set before the area lets go of this window, so that the titles and
    // panes that follow no longer count it. The main frame then activates
    // the window used last before this one (when this one was active),
    // whatever the area activates by itself meanwhile.
    closing_ = true;
    if (main != nullptr) main->childFrameClosing(this);
    QMdiSubWindow::closeEvent(event);
    closing_ = event->isAccepted();
    if (main != nullptr) main->childFrameClosed(this, closing_);
    if (!closing_) return;
    onFrameClosed();
}

std::string ChildFrame::baseTitle() const { return document_ ? document_->title() : std::string(); }

QString ChildFrame::controlText(int controlId) const {
    for (const auto& [id, w] : controls_) {
        if (id != controlId) continue;
        if (auto* l = dynamic_cast<CaptionLine*>(w)) return l->text();
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    }
    return {};
}

void ChildFrame::setControlText(int controlId, const std::string& text) {
    for (auto& [id, w] : controls_) {
        if (id != controlId) continue;
        if (auto* l = dynamic_cast<CaptionLine*>(w)) l->setText(fromCp1252(text));
        if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            e->setPlainText(fromCp1252(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    for (BarLayout& b : bars_)
        for (BarControl& c : b.controls)
            if (c.id == controlId) c.text = text;
}

QWidget* ChildFrame::barWidget(int barId) const {
    for (const auto& [id, w] : barWidgets_)
        if (id == barId) return w;
    return nullptr;
}

}  // namespace fw
