/*
 * Implements the file work of documents. The constructor binds Save and Save As, and their
 * enabling, to savable(). Save turns into Save As when there is no path, and both reach
 * onSaveDocument, which writes through the virtual save(), settles leftovers and then takes the
 * path. Opening reads through the virtual load() under a size limit drawn from the memory.
 * LineDocument splits the bytes into lines on load and joins them with CR LF on save. A failure
 * keeps its reason in saveError_ or loadError_, which the messages show instead of a generic text.
 */
#include "document.h"

#include "binfile.h"
#include "doctemplate.h"
#include "filedialogs.h"
#include "ids.h"
#include "leftovers.h"
#include "messages.h"

namespace fw {

Document::Document() {
    onCommandId(ids::kFileSave, [this] { doFileSave(); });
    onCommandId(ids::kFileSaveAs, [this] { doSaveAs(); });
    onUpdateId(ids::kFileSave, [this](CommandUI& ui) { ui.enable(savable()); });
    onUpdateId(ids::kFileSaveAs, [this](CommandUI& ui) { ui.enable(savable()); });
}

// Dropping the point keeps the pattern and the default extension from doubling it: ".txt" gives
// "txt", and an empty field gives an empty extension.
std::string Document::saveExtension() const {
    if (template_ == nullptr) return {};
    std::string ext = template_->docString().filterExt;
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    return ext;
}

// Example: filterName "Text (*.txt)" with filterExt ".txt" gives "Text (*.txt)|*.txt|All files
// (*.*)|*.*||"; when either is empty, only the All files part remains.
std::string Document::saveFilter() const {
    std::string f;
    if (template_ != nullptr && !template_->docString().filterName.empty() && !saveExtension().empty())
        f = template_->docString().filterName + "|*." + saveExtension() + "|";
    return f + "All files (*.*)|*.*||";
}

bool Document::doSaveAs() {
    if (!savable()) return false;
    FileDialogRequest desc;
    desc.open = false;
    desc.defaultExt = saveExtension();
    desc.filter = saveFilter();
    desc.initialPath = path_;
    desc.overwritePrompt = true;
    const std::optional<std::string> path = fileDialogs().ask(desc);
    if (!path) return false;
    if (!onSaveDocument(*path)) {
        reportSaveFailure(*path);
        return false;
    }
    return true;
}

bool Document::doFileSave() {
    if (!savable()) return false;
    // A document never written has no path, so Save becomes Save As and returns its result.
    if (path_.empty()) return doSaveAs();
    if (!onSaveDocument(path_)) {
        reportSaveFailure(path_);
        return false;
    }
    return true;
}

bool Document::saveModified() {
    // An unmodified or unsavable document needs no question, so its window may close; the default
    // case (Cancel or any other answer) keeps the window open.
    if (!modified_ || !savable()) return true;
    switch (message("Save changes to " + title_ + "?", Buttons::YesNoCancel, Icon::Warning)) {
        case Answer::Yes:
            return doFileSave();
        case Answer::No:
            return true;
        default:
            return false;
    }
}

bool Document::onNewDocument() {
    path_.clear();
    modified_ = false;
    changed_ = false;
    return true;
}

bool Document::onOpenDocument(const std::string& path) {
    if (!load(path)) return false;
    // A file the user saves here: what a save of it that did not end left
    // beside it is asked about, named or removed (leftovers.h), and the
    // file read again when a text was put in its place.
    if (savable() && settle_leftovers_on_open(path) && !load(path)) return false;
    // The path, title and flags change only after every read succeeded, so a refused file never
    // becomes the document's own.
    setPathName(path);
    modified_ = false;
    changed_ = false;
    return true;
}

bool Document::onSaveDocument(const std::string& path) {
    // Cleared first so that an override of save() that fails without calling writeFile shows the
    // generic message, not an older reason.
    saveError_.clear();
    if (!save(path)) return false;
    settle_leftovers_after_save(path);
    setPathName(path);
    // Only the modified flag is cleared; changed_ stays set after a save.
    modified_ = false;
    return true;
}

void Document::setPathName(const std::string& path) {
    path_ = path;
    // Only '/' separates: "/data/run.txt" gives the title "run.txt", and a path without a slash is
    // its own title.
    const auto slash = path.find_last_of('/');
    title_ = slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {
constexpr std::uint64_t kDocumentFloor = std::uint64_t{256} << 20;
constexpr std::size_t kDocumentCeiling = std::size_t{4} << 30;
}  // namespace

// The plain document counts one byte of memory for each byte of the file and nothing per line, as
// the header derives.
FileLimit document_file_limit(const Memory& memory) {
    return memory_file_limit(memory, {1, 0, LineEnds::None}, kDocumentFloor, kDocumentCeiling);
}

// Four bytes for each byte of the file and 104 for each LF-ended line, the costs the header works
// out for a LineDocument.
FileLimit line_document_limit(const Memory& memory) {
    return memory_file_limit(memory, {4, 104, LineEnds::LfOnly}, kDocumentFloor, kDocumentCeiling);
}

bool Document::load(const std::string& path) {
    const ReadResult read = read_file(path, document_file_limit());
    if (!read) setLoadError(read.error);
    return static_cast<bool>(read);
}

bool Document::save(const std::string& path) const { return writeFile(path, {}); }

bool Document::writeFile(const std::string& path, std::string_view bytes) const {
    const WriteStatus s = write_file(path, bytes);
    saveError_ = s.error;
    return static_cast<bool>(s);
}

void Document::reportSaveFailure(const std::string& path) const {
    message(saveError_.empty() ? "Failed to save document.\n" + path : saveError_, Buttons::Ok, Icon::Warning);
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    // Room for every line is taken once. An empty text skips the loop, and a final "\n" adds no
    // empty line: "a\r\nb\n" gives "a" and "b", while "a\n\nb" gives "a", "" and "b".
    out.reserve(static_cast<std::size_t>(count_lines(text, LineEnds::LfOnly)));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        // A CR is dropped only just before the LF or at the end of the text, so a CR inside a line
        // stays.
        if (stop > start && text[stop - 1] == '\r') --stop;
        out.emplace_back(text, start, stop - start);
        start = end + 1;
    }
    return out;
}

bool LineDocument::load(const std::string& path) {
    // A file whose lines would take more than the memory holds is refused
    // before they are made.
    const ReadResult read = read_file(path, line_document_limit());
    if (!read) {
        setLoadError(read.error);
        return false;
    }
    lines = split_lines(read.bytes);
    return true;
}

void append_crlf_lines(std::string& out, const std::vector<std::string>& lines) {
    std::size_t size = out.size();
    // Each line needs 2 more bytes for CR LF; adding this up first lets a single reserve cover the
    // whole append.
    for (const std::string& l : lines) size += l.size() + 2;
    out.reserve(size);
    for (const std::string& l : lines) (out += l) += "\r\n";
}

bool LineDocument::save(const std::string& path) const {
    std::string bytes;
    append_crlf_lines(bytes, lines);
    return writeFile(path, bytes);
}

}  // namespace fw
