/*
 * Routes every file-dialog request through one process-wide service pointer: fileDialogs returns
 * the installed service or, when none is installed, a QtFileDialogService built on first use. The
 * Qt service turns the request's bar-separated filter into Qt name filters and runs a QFileDialog
 * until the user picks a path or cancels, while ScriptedFileDialogService answers from a queue.
 * ScopedFileDialogService installs a service for its lifetime and puts the previous one back, so
 * nested scopes must end in the reverse order of their start.
 */
#include "filedialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "messages.h"
#include "workdir.h"

namespace fw {

namespace {
FileDialogService*& current() {
    static FileDialogService* s = nullptr;
    return s;
}
QtFileDialogService& qt_service() {
    static QtFileDialogService s;
    return s;
}
}  // namespace

// Splits at every bar, keeping empty pieces, then pairs them as name and pattern: "A|*.a;*.b||"
// gives pieces "A", "*.a;*.b", "", "" and the single filter "A (*.a *.b)". A last name with no
// pattern after it is dropped.
std::vector<std::string> qt_name_filters(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The "<=" lets a filter that ends in a bar yield a final empty piece, since substr at size()
    // gives ""; an empty filter gives one empty piece and no filters.
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        const std::string part = filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        parts.push_back(part);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string& name = parts[i];
        const std::string& pattern = parts[i + 1];
        // An empty name is the "||" that ends the list; pieces after it are ignored.
        if (name.empty()) break;
        std::string patterns = pattern;
        for (char& c : patterns)
            if (c == ';') c = ' ';
        // A name already holding "(" is taken to show its patterns and is kept unchanged.
        out.push_back(name.find('(') != std::string::npos ? name : name + " (" + patterns + ")");
    }
    return out;
}

FileDialogService& fileDialogs() { return current() != nullptr ? *current() : qt_service(); }

void setFileDialogService(FileDialogService* service) { current() = service; }

std::optional<std::string> QtFileDialogService::ask(const FileDialogRequest& desc) {
    QFileDialog dlg(QApplication::activeWindow());
    QStringList filters;
    for (const std::string& f : qt_name_filters(desc.filter)) filters << QString::fromStdString(f);
    if (!filters.isEmpty()) dlg.setNameFilters(filters);
    dlg.setAcceptMode(desc.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // An open that offers creation must accept names that do not exist, so the check moves into
    // the loop below.
    dlg.setFileMode(desc.open && !desc.promptCreate ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::ReadOnly, false);
    if (!desc.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!desc.defaultExt.empty()) dlg.setDefaultSuffix(QString::fromStdString(desc.defaultExt));
    // The dialog opens in the current directory by the name the user gave it
    // (through a package's links, not their target).
    if (desc.initialPath.empty())
        dlg.setDirectory(QString::fromStdString(current_directory()));
    else
        dlg.selectFile(QString::fromStdString(from_current_directory(desc.initialPath)));
    dlg.setWindowTitle(desc.open ? QStringLiteral("Open") : QStringLiteral("Save As"));
    // The same dialog is shown again, with its state, each time the user declines to create a
    // missing file.
    for (;;) {
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
        const QString file = dlg.selectedFiles().front();
        if (desc.open && desc.promptCreate && !QFileInfo::exists(file)) {
            const std::string text =
                QFileInfo(file).fileName().toStdString() + "\nThis file does not exist.\nDo you want to create it?";
            // Any answer but Yes returns to the dialog instead of cancelling.
            if (message(text, Buttons::YesNo, Icon::Question) != Answer::Yes) continue;
        }
        return file.toStdString();
    }
}

std::optional<std::string> ScriptedFileDialogService::ask(const FileDialogRequest& desc) {
    asked.push_back(desc);
    // The request is recorded even when the queue is empty and the answer is Cancel.
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    return a;
}

// previous_ holds the raw installed pointer, null when the Qt default was in use, so the
// destructor's restore of null puts the Qt service back.
ScopedFileDialogService::ScopedFileDialogService(FileDialogService& s) : previous_(current()) {
    setFileDialogService(&s);
}
ScopedFileDialogService::~ScopedFileDialogService() { setFileDialogService(previous_); }

}  // namespace fw
