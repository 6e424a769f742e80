/*
 * Keeps one application object reachable through a static pointer, binds the New and Open command
 * ids to their handlers, and runs the Qt event loop with an idle hook that refreshes command
 * states whenever the dispatcher is about to wait. A document is opened through its template: the
 * document is made and loaded first, then its view and frame, and the frame takes both over.
 * Commands go through a routing chain rebuilt on every route or query, from the active view out to
 * the application, and library commands are refused while a library run is busy.
 */
#include "application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMdiArea>
#include <QStringList>

#include "childframe.h"
#include "document.h"
#include "ids.h"
#include "mainframe.h"
#include "messages.h"
#include "progress.h"
#include "view.h"
#include "workdir.h"

namespace fw {

namespace {
// A function-local static, so the pointer is null until an Application is constructed; it is
// returned by reference so the constructor and destructor can set it.
Application*& the_app() {
    static Application* a = nullptr;
    return a;
}
}  // namespace

Application::Application() {
    the_app() = this;
    onCommandId(ids::kFileNew, [this] { onFileNew(); });
    onCommandId(ids::kFileOpen, [this] { onFileOpen(); });
}

Application::~Application() {
    delete idleHook_;
    mainFrame_.reset();
    // Cleared only while it still names this object.
    if (the_app() == this) the_app() = nullptr;
}

Application* Application::instance() { return the_app(); }

bool Application::onIdle(int) {
    if (mainFrame_) mainFrame_->updateCommandUI();
    return false;
}

void Application::runIdle() {
    // A nested event loop entered from onIdle would fire aboutToBlock again; the flag makes such a
    // call return at once.
    static bool running = false;
    if (running) return;
    running = true;
    // Calls onIdle with counts 0, 1, 2 and so on until it returns false, at most 16 times; the
    // default returns false, so one call.
    for (int count = 0; count < 16 && onIdle(count); ++count) {
    }
    running = false;
}

int Application::run() {
    if (!initInstance()) return 1;
    idleHook_ = new QObject;
    // idleHook_ is the connection's context object, so deleting it in the destructor drops the
    // connection.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, idleHook_, [this] { runIdle(); });
    return QApplication::exec();
}

void Application::addDocTemplate(std::unique_ptr<DocTemplate> t) { templates_.push_back(std::move(t)); }

void Application::setMainFrame(std::unique_ptr<MainFrame> frame) { mainFrame_ = std::move(frame); }

void Application::destroyMainFrame() { mainFrame_.reset(); }

Document* Application::openDocumentFile(DocTemplate& t, const std::string& path, const OpenRequest& request) {
    if (!mainFrame_) return nullptr;
    std::unique_ptr<Document> doc = t.createDocument(request);
    if (!doc) return nullptr;
    doc->setDocTemplate(&t);
    if (path.empty()) {
        if (!doc->onNewDocument()) return nullptr;
        // For example, a fileNewName of "Text" and an untitled number of 3 give the title "Text3".
        doc->setTitle(t.docString().fileNewName + std::to_string(t.nextUntitledNumber()));
    } else if (!doc->onOpenDocument(path)) {
        message(doc->loadError().empty() ? "Failed to open document.\n" + path : doc->loadError(), Buttons::Ok,
                Icon::Warning);
        return nullptr;
    }
    // View and frame are made only after the load succeeded, so a failed open leaves no window
    // behind.
    std::unique_ptr<View> view = t.createView(request);
    ChildFrame* frame = t.createFrame(request);
    if (!view || frame == nullptr) {
        delete frame;
        return nullptr;
    }
    // The raw pointer is taken before the document is moved into the frame, which owns it from
    // then on.
    Document* d = doc.get();
    t.addDocument(d);
    if (!frame->create(std::move(doc), std::move(view))) {
        delete frame;
        return nullptr;
    }
    mainFrame_->addChildFrame(frame);
    return d;
}

bool Application::routeCommand(int id) {
    if (library_busy() && isLibraryCommand(id)) return false;
    return router().dispatch(id);
}

CommandUI Application::queryCommand(int id) const {
    CommandUI ui = router().query(id);
    if (library_busy() && isLibraryCommand(id)) ui.enable(false);
    return ui;
}

// A fresh chain on every call, so it follows the currently active child frame; with none, only the
// main frame and the application are asked.
CommandRouter Application::router() const {
    std::vector<CommandTarget*> chain;
    ChildFrame* f = mainFrame_ ? mainFrame_->activeChildFrame() : nullptr;
    if (f != nullptr) {
        chain.push_back(f->view());
        chain.push_back(f->document());
        chain.push_back(f);
    }
    chain.push_back(mainFrame_.get());
    // The chain holds non-const targets while router() is const.
    chain.push_back(const_cast<Application*>(this));
    return CommandRouter(std::move(chain));
}

void Application::onFileNew() {
    if (templates_.empty()) return;
    DocTemplate* chosen = templates_.front().get();
    if (templates_.size() > 1) {
        QStringList names;
        for (const auto& t : templates_) names << QString::fromStdString(t->docString().fileNewName);
        bool ok = false;
        const QString pick = QInputDialog::getItem(mainFrame_.get(), QString::fromStdString(messageTitle()),
                                                   QStringLiteral("New"), names, 0, false, &ok);
        if (!ok) return;
        // The list is not editable, so the pick is one of names; with duplicate names the first
        // template of that name is chosen.
        chosen = templates_[static_cast<std::size_t>(names.indexOf(pick))].get();
    }
    openDocumentFile(*chosen, {});
}

void Application::onFileOpen() {
    QStringList filters;
    for (const auto& t : templates_) {
        const DocString& s = t->docString();
        if (!s.filterName.empty() && !filters.contains(QString::fromStdString(s.filterName)))
            filters << QString::fromStdString(s.filterName);
    }
    filters << QStringLiteral("All Files (*)");
    const QString file =
        QFileDialog::getOpenFileName(mainFrame_.get(), QStringLiteral("Open"),
                                     QString::fromStdString(current_directory()), filters.join(QStringLiteral(";;")));
    if (file.isEmpty() || templates_.empty()) return;
    // The first template is the fallback when no extension matches, for example with "All Files";
    // otherwise the first case-insensitive extension match wins.
    DocTemplate* chosen = templates_.front().get();
    for (const auto& t : templates_) {
        const std::string& ext = t->docString().filterExt;
        if (!ext.empty() && file.endsWith(QString::fromStdString(ext), Qt::CaseInsensitive)) {
            chosen = t.get();
            break;
        }
    }
    openDocumentFile(*chosen, file.toStdString());
}

}  // namespace fw
