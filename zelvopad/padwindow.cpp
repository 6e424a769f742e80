#include "padwindow.h"

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>
#include <limits>
#include <utility>

#include "finddialog.h"
#include "framework/filedialogs.h"
#include "framework/help.h"
#include "framework/leftovers.h"
#include "framework/linelist.h"
#include "framework/messages.h"
#include "keylocks.h"
#include "printlayout.h"
#include "textview.h"

namespace zpad {

namespace {

const QString kAppTitle = QStringLiteral("ZelvoPad");
const std::string kFileFilter = "All Files (*.*)|*.*||";
// The text's font: "Courier New" 13 pixels high, which is 9.75 points on
// paper.
constexpr int kFontPixels = 13;
constexpr double kPrintPoints = 9.75;
constexpr double kMarginInch = 0.5;
// Lines handed to the editor at once when a file is shown.
constexpr std::size_t kLinesAtOnce = 1 << 14;
const QString kPreviewKey = QStringLiteral("Settings/PreviewPages");
// The window's size where the screen has room for it, and the room left
// for the window manager's frame around it.
constexpr QSize kWindowSize(760, 600);
constexpr QMargins kFrameRoom(8, 32, 8, 8);

std::string utf8(const QString& s) { return s.toStdString(); }

// The editor's text a line at a time, as its blocks hold it (a block holds
// U+2028 where the user broke a line within it).
class DocumentText : public EditedText {
public:
    explicit DocumentText(const QTextDocument& doc) : doc_(doc) {}
    void forEachLine(const std::function<void(QStringView)>& line) const override {
        for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
            const QString text = b.text();
            QStringView rest(text);
            for (qsizetype at; (at = rest.indexOf(QChar::LineSeparator)) >= 0; rest = rest.sliced(at + 1))
                line(rest.first(at));
            line(rest);
        }
    }

private:
    const QTextDocument& doc_;
};

// Files at least this large are saved with a progress dialog.
constexpr qsizetype kLargeText = 1 << 22;

// Whether the file at path holds bytes, read a piece at a time.
bool holds(const QString& path, const std::string& bytes) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::vector<char> piece(std::size_t{1} << 20);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min(piece.size(), bytes.size() - at);
        if (!in.read(piece.data(), static_cast<std::streamsize>(n)) ||
            std::string_view(piece.data(), n) != std::string_view(bytes).substr(at, n))
            return false;
        at += n;
    }
    return in && in.peek() == std::char_traits<char>::eof();
}

QLabel* indicator(const QString& text) {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 8);
    return label;
}

}  // namespace

QString file_argument(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (!a.startsWith(u'-')) return a;
    return {};
}

QRect window_place(QSize wanted, const QRect& available, const QMargins& frame) {
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = wanted.boundedTo(room).expandedTo(QSize(1, 1));
    // The frame's top left corner, so that the frame stands in the middle.
    const QSize outer = size.grownBy(frame);
    const QPoint corner(available.left() + std::max(0, (available.width() - outer.width()) / 2),
                        available.top() + std::max(0, (available.height() - outer.height()) / 2));
    return {corner + QPoint(frame.left(), frame.top()), size};
}

QString help_book(const QString& programDir) { return programDir + QStringLiteral("/HTMLHelp/ZelvoPad/index.html"); }

PadWindow::PadWindow(QSettings& settings, QWidget* parent)
    : QMainWindow(parent), settings_(settings), editor_(new TextView(this)) {
    editor_->setFont(fw::fixed_font(kFontPixels));
    // Fixed-column lines stay on one line; nothing is wrapped.
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setTabStopDistance(8 * QFontMetricsF(editor_->font()).horizontalAdvance(u' '));
    setCentralWidget(editor_);
    connect(editor_->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);

    recent_.load(settings_);
    buildMenus();
    buildStatusBar();
    qApp->installEventFilter(this);
    showDocument(TextFile(), QString(), std::nullopt);
    helpBook_ = help_book(QCoreApplication::applicationDirPath());
    resize(kWindowSize);
}

void PadWindow::placeOnScreen(QScreen* where) {
    QScreen* s = where != nullptr ? where : screen();
    if (s == nullptr) return;
    // The window manager's frame is not known before the window is shown:
    // room for a usual one (borders and a title bar).
    const QRect place = window_place(kWindowSize, s->availableGeometry(), kFrameRoom);
    resize(place.size());
    // move() places the frame's corner.
    move(place.topLeft() - QPoint(kFrameRoom.left(), kFrameRoom.top()));
}

void PadWindow::showHelp() { fw::show_help(helpBook_.toStdString(), 0, this); }

PadWindow::~PadWindow() { qApp->removeEventFilter(this); }

void PadWindow::buildMenus() {
    // Each command with the prompt that the status bar shows for it.
    const auto add = [this](QMenu* menu, const QString& text, const QList<QKeySequence>& keys, const QString& tip,
                            auto&& run) {
        auto* a = new QAction(text, this);
        a->setShortcuts(keys);
        a->setStatusTip(tip);
        connect(a, &QAction::triggered, this, [run] { run(); });
        if (menu != nullptr)
            menu->addAction(a);
        else
            addAction(a);
        return a;
    };

    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    // Ctrl+N has no menu item.
    add(nullptr, QStringLiteral("&New"), {QKeySequence(QStringLiteral("Ctrl+N"))},
        QStringLiteral("Create a new document"), [this] { newDocument(); });
    add(fileMenu_, QStringLiteral("&Open..."), {QKeySequence(QStringLiteral("Ctrl+O"))},
        QStringLiteral("Open an existing document"), [this] { open(); });
    add(fileMenu_, QStringLiteral("&Save"), {QKeySequence(QStringLiteral("Ctrl+S"))},
        QStringLiteral("Save the active document"), [this] { save(); });
    add(fileMenu_, QStringLiteral("Save &As..."), {}, QStringLiteral("Save the active document with a new name"),
        [this] { saveAs(); });
    fileMenu_->addSeparator();
    add(fileMenu_, QStringLiteral("&Print..."), {QKeySequence(QStringLiteral("Ctrl+P"))},
        QStringLiteral("Print the active document"), [this] { print(); });
    add(fileMenu_, QStringLiteral("Print Pre&view"), {}, QStringLiteral("Display full pages"),
        [this] { printPreview(); });
    add(fileMenu_, QStringLiteral("P&rint Setup..."), {}, QStringLiteral("Change the printer and printing options"),
        [this] { printSetup(); });
    fileMenu_->addSeparator();
    recentPlaceholder_ = fileMenu_->addAction(QStringLiteral("Recent File"));
    recentPlaceholder_->setEnabled(false);
    for (qsizetype i = 0; i < RecentFiles::kMax; ++i) {
        auto* a = fileMenu_->addAction(QString());
        a->setStatusTip(QStringLiteral("Open this document"));
        connect(a, &QAction::triggered, this, [this, i] {
            if (i < recent_.files().size()) openFile(recent_.files()[i]);
        });
        recentActions_ << a;
    }
    fileMenu_->addSeparator();
    add(fileMenu_, QStringLiteral("E&xit"), {}, QStringLiteral("Quit the application; prompts to save documents"),
        [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* undo = add(edit, QStringLiteral("&Undo"),
                        {QKeySequence(QStringLiteral("Ctrl+Z")), QKeySequence(QStringLiteral("Alt+Backspace"))},
                        QStringLiteral("Undo the last action"), [this] { editor_->undo(); });
    edit->addSeparator();
    QAction* cut = add(edit, QStringLiteral("Cu&t"),
                       {QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(QStringLiteral("Shift+Del"))},
                       QStringLiteral("Cut the selection and put it on the Clipboard"), [this] { editor_->cut(); });
    QAction* copy = add(edit, QStringLiteral("&Copy"),
                        {QKeySequence(QStringLiteral("Ctrl+C")), QKeySequence(QStringLiteral("Ctrl+Ins"))},
                        QStringLiteral("Copy the selection and put it on the Clipboard"), [this] { editor_->copy(); });
    QAction* paste = add(edit, QStringLiteral("&Paste"),
                         {QKeySequence(QStringLiteral("Ctrl+V")), QKeySequence(QStringLiteral("Shift+Ins"))},
                         QStringLiteral("Insert Clipboard contents"), [this] { editor_->paste(); });
    edit->addSeparator();
    add(edit, QStringLiteral("Select A&ll"), {QKeySequence(QStringLiteral("Ctrl+A"))},
        QStringLiteral("Select the entire document"), [this] { editor_->selectAll(); });
    edit->addSeparator();
    add(edit, QStringLiteral("&Find..."), {QKeySequence(QStringLiteral("Ctrl+F"))},
        QStringLiteral("Find the specified text"), [this] { showFind(false); });
    add(edit, QStringLiteral("F&ind Next"), {QKeySequence(QStringLiteral("F3"))},
        QStringLiteral("Repeat the last action"), [this] { findNext(); });
    add(edit, QStringLiteral("R&eplace"), {QKeySequence(QStringLiteral("Ctrl+H"))},
        QStringLiteral("Replace specific text with different text"), [this] { showFind(true); });

    undo->setEnabled(false);
    cut->setEnabled(false);
    copy->setEnabled(false);
    connect(editor_, &QPlainTextEdit::undoAvailable, undo, &QAction::setEnabled);
    connect(editor_, &QPlainTextEdit::copyAvailable, cut, &QAction::setEnabled);
    connect(editor_, &QPlainTextEdit::copyAvailable, copy, &QAction::setEnabled);
    const auto pasteState = [this, paste] { paste->setEnabled(editor_->canPaste()); };
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, pasteState);
    pasteState();

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* helpPage = add(help, QStringLiteral("&Help"), {QKeySequence(QStringLiteral("F1"))},
                            QStringLiteral("Display the editor's help"), [this] { showHelp(); });
    // F1 works in every part of the window, the find dialog too.
    helpPage->setShortcutContext(Qt::ApplicationShortcut);
    help->addSeparator();
    add(help, QStringLiteral("&About ZelvoPad..."), {},
        QStringLiteral("Display program information, version number and copyright"), [this] { about(); });
}

void PadWindow::buildStatusBar() {
    statusBar()->addWidget(new QLabel(QStringLiteral("Ready")), 1);
    caps_ = indicator(QStringLiteral("CAP"));
    num_ = indicator(QStringLiteral("NUM"));
    scroll_ = indicator(QStringLiteral("SCRL"));
    for (QLabel* l : {caps_, num_, scroll_}) statusBar()->addPermanentWidget(l);
    updateKeyLocks();
}

void PadWindow::updateKeyLocks() {
    const KeyLocks locks = key_locks().value_or(KeyLocks{});
    caps_->setText(locks.caps ? QStringLiteral("CAP") : QString());
    num_->setText(locks.num ? QStringLiteral("NUM") : QString());
    scroll_->setText(locks.scroll ? QStringLiteral("SCRL") : QString());
}

bool PadWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == editor_) {
        // The Insert key switches between inserting and typing over, so a
        // fixed-column line can be corrected in place.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            editor_->setOverwriteMode(!editor_->overwriteMode());
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock) updateKeyLocks();
    } else if (event->type() == QEvent::ApplicationActivate) {
        updateKeyLocks();
        checkDisk();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- The document ------------------------------------------------------------

QString PadWindow::title() const { return path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName(); }

bool PadWindow::isModified() const { return editor_->document()->isModified(); }

void PadWindow::updateTitle() { setWindowTitle(title() + QStringLiteral("[*] - ") + kAppTitle); }

void PadWindow::updateRecentMenu() {
    const qsizetype n = recent_.files().size();
    recentPlaceholder_->setVisible(n == 0);
    for (qsizetype i = 0; i < recentActions_.size(); ++i) {
        recentActions_[i]->setVisible(i < n);
        if (i < n) recentActions_[i]->setText(recent_.menuText(i));
    }
}

void PadWindow::showDocument(TextFile file, const QString& path, std::optional<FileStamp> stamp) {
    file_ = std::move(file);
    path_ = path;
    stamp_ = stamp;
    goneTold_ = false;
    // The text goes in a piece at a time, so that it is not held whole a
    // second time while the editor takes it; as one step that cannot be
    // undone, as setPlainText does.
    QTextDocument* doc = editor_->document();
    editor_->clear();
    doc->setUndoRedoEnabled(false);
    {
        QTextCursor at(doc);
        at.beginEditBlock();
        for (std::size_t first = 0; first < file_.lines(); first += kLinesAtOnce)
            at.insertText(file_.text(first, kLinesAtOnce));
        at.endEditBlock();
    }
    doc->setUndoRedoEnabled(true);
    editor_->resetEdits(file_.longest());
    editor_->moveCursor(QTextCursor::Start);
    doc->setModified(false);
    setWindowModified(false);
    if (!path_.isEmpty()) {
        recent_.add(path_);
        recent_.save(settings_);
    }
    updateTitle();
    updateRecentMenu();
}

std::optional<std::string> PadWindow::readFile(const QString& absolute) {
    QString error;
    std::optional<std::string> bytes = read_file(absolute, &error);
    if (bytes) return bytes;
    fw::message(utf8(QStringLiteral("Cannot open the file %1.\n%2").arg(absolute, error)), fw::Buttons::Ok,
                fw::Icon::Warning);
    if (recent_.files().contains(absolute)) {
        recent_.remove(absolute);
        recent_.save(settings_);
        updateRecentMenu();
    }
    return std::nullopt;
}

bool PadWindow::loadFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The file as it is before it is read: a change while it is read counts
    // as a change.
    std::optional<FileStamp> stamp = file_stamp(absolute);
    std::optional<std::string> bytes = readFile(absolute);
    if (!bytes || !openLeftovers(absolute, stamp, *bytes)) return false;
    showDocument(TextFile(std::move(*bytes)), absolute, stamp);
    return true;
}

bool PadWindow::openLeftovers(const QString& absolute, std::optional<FileStamp>& stamp, std::string& bytes) {
    if (!fw::settle_leftovers_on_open(utf8(absolute))) return true;
    // The file as it is now: with the text put in its place, or as far as
    // that came.
    stamp = file_stamp(absolute);
    std::optional<std::string> again = readFile(absolute);
    if (!again) return false;
    bytes = std::move(*again);
    return true;
}

bool PadWindow::changedOnDisk(const FileStamp& now) const {
    if (!stamp_ || now == *stamp_) return false;
    const FileStamp& was = *stamp_;
    // Only its change time moved (its permissions, owner or attributes were
    // changed, or its text written with the time set back): a change when
    // the text is not the one read or saved here.
    if (now.size != was.size || now.seconds != was.seconds || now.nanoseconds != was.nanoseconds ||
        now.device != was.device || now.inode != was.inode)
        return true;
    return !holds(path_, file_.bytes());
}

void PadWindow::checkDisk() {
    if (askingDisk_ || path_.isEmpty() || !stamp_) return;
    const std::optional<FileStamp> now = file_stamp(path_);
    if (!now) {
        // Gone: said once; the save asks before it writes the file again.
        if (goneTold_) return;
        goneTold_ = true;
        askingDisk_ = true;
        fw::message(utf8(QStringLiteral("The file %1 is no longer there: another program deleted or moved it.\nThe "
                                        "text shown here is kept; saving it writes the file again.")
                             .arg(path_)),
                    fw::Buttons::Ok, fw::Icon::Warning);
        askingDisk_ = false;
        return;
    }
    goneTold_ = false;
    if (!changedOnDisk(*now)) {
        stamp_ = now;
        return;
    }
    askingDisk_ = true;
    const QString question = isModified()
                                 ? QStringLiteral(
                                       "The file %1 has been changed by another program.\nReload "
                                       "it and lose the changes made here?")
                                 : QStringLiteral("The file %1 has been changed by another program.\nReload it?");
    const bool reload =
        fw::message(utf8(question.arg(path_)), fw::Buttons::YesNo, fw::Icon::Warning) == fw::Answer::Yes;
    // Kept: the text shown is the one to save, and this change is not asked
    // about again.
    stamp_ = now;
    if (reload) loadFile(path_);
    askingDisk_ = false;
}

bool PadWindow::saveModified() {
    if (!isModified()) return true;
    switch (fw::message(utf8(QStringLiteral("Save changes to %1?").arg(title())), fw::Buttons::YesNoCancel,
                        fw::Icon::Warning)) {
        case fw::Answer::Yes:
            return save();
        case fw::Answer::No:
            return true;
        default:
            return false;
    }
}

bool PadWindow::newDocument() {
    if (!saveModified()) return false;
    showDocument(TextFile(), QString(), std::nullopt);
    return true;
}

bool PadWindow::open() {
    fw::FileDialogRequest shape;
    shape.open = true;
    shape.filter = kFileFilter;
    if (!path_.isEmpty()) shape.initialPath = utf8(QFileInfo(path_).absolutePath());
    const std::optional<std::string> chosen = fw::fileDialogs().ask(shape);
    return chosen && openFile(QString::fromStdString(*chosen));
}

bool PadWindow::openFile(const QString& path) {
    // The file is read before the text shown so far is given up, so a file
    // that cannot be read changes nothing.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::optional<FileStamp> stamp = file_stamp(absolute);
    std::optional<std::string> bytes = readFile(absolute);
    if (!bytes || !saveModified()) return false;
    if (!openLeftovers(absolute, stamp, *bytes)) return false;
    showDocument(TextFile(std::move(*bytes)), absolute, stamp);
    return true;
}

bool PadWindow::save() { return path_.isEmpty() ? saveAs() : writeTo(path_); }

bool PadWindow::saveAs() {
    fw::FileDialogRequest shape;
    shape.open = false;
    shape.filter = kFileFilter;
    shape.initialPath = utf8(path_.isEmpty() ? title() : path_);
    const std::optional<std::string> chosen = fw::fileDialogs().ask(shape);
    return chosen && writeTo(QFileInfo(QString::fromStdString(*chosen)).absoluteFilePath());
}

bool PadWindow::writeTo(const QString& path) {
    // Another program's change of the file is not lost unasked, and a file
    // it deleted or moved away is not written again unasked.
    if (path == path_ && stamp_) {
        const std::optional<FileStamp> now = file_stamp(path);
        const QString question =
            !now ? QStringLiteral(
                       "The file %1 is no longer there: another program deleted or moved it.\nSave the "
                       "text shown here as %1 again?")
                 : QStringLiteral("The file %1 has been changed by another program.\nOverwrite it?");
        if ((!now || changedOnDisk(*now)) &&
            fw::message(utf8(question.arg(path)), fw::Buttons::YesNo, fw::Icon::Warning) != fw::Answer::Yes)
            return false;
    }
    // A large text is saved with a progress dialog, the window repainted
    // meanwhile; the text cannot be edited until it is saved.
    const bool large = editor_->document()->characterCount() >= kLargeText;
    std::unique_ptr<QProgressDialog> bar;
    const auto progress = [this, &bar, large](const QString& what) -> ProgressSink {
        if (!large) return {};
        bar = std::make_unique<QProgressDialog>(what.arg(title()), QString(), 0, 1000, this);
        bar->setWindowTitle(kAppTitle);
        bar->setWindowModality(Qt::WindowModal);
        bar->setMinimumDuration(0);
        bar->setValue(0);
        return [&bar](int permille) {
            bar->setValue(std::min(permille, 1000));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    };
    TextFile::Bytes out =
        file_.bytesOf(DocumentText(*editor_->document()), progress(QStringLiteral("Preparing %1 to be saved...")));
    bar.reset();
    if (out.unwritable > 0 &&
        fw::message(utf8(QStringLiteral("%1 contains characters that the Windows-1252 code page cannot hold; they "
                                        "would be saved as \"?\".\nSave anyway?")
                             .arg(title())),
                    fw::Buttons::YesNo, fw::Icon::Warning) != fw::Answer::Yes)
        return false;
    // A text that the editor would not open again once it is saved (a line
    // joined past the longest it takes, more than the memory holds) is
    // saved only when the user says so.
    if (const std::string refusal = reopen_refusal(out.bytes, fw::usable_memory());
        !refusal.empty() &&
        fw::message(utf8(QStringLiteral("%1 could not be opened here again once it is saved:\n%2\nSave anyway?")
                             .arg(QFileInfo(path).fileName(), QString::fromStdString(refusal))),
                    fw::Buttons::YesNo, fw::Icon::Warning) != fw::Answer::Yes)
        return false;
    QString error;
    const bool written = write_file(path, out.bytes, &error, progress(QStringLiteral("Saving %1...")));
    bar.reset();
    if (!written) {
        // The text stays as it is, still marked as changed.
        fw::message(utf8(QStringLiteral("Cannot save the file %1.\n%2").arg(path, error)), fw::Buttons::Ok,
                    fw::Icon::Warning);
        return false;
    }
    // What a save that did not end left beside the file: what holds
    // nothing that is not elsewhere goes, the rest is named.
    fw::settle_leftovers_after_save(utf8(path));
    file_ = TextFile(std::move(out.bytes));
    path_ = path;
    stamp_ = file_stamp(path);
    goneTold_ = false;
    editor_->document()->setModified(false);
    recent_.add(path_);
    recent_.save(settings_);
    updateTitle();
    updateRecentMenu();
    return true;
}

void PadWindow::closeEvent(QCloseEvent* event) {
    if (saveModified())
        event->accept();
    else
        event->ignore();
}

// ---- Find and Replace ----------------------------------------------------------

void PadWindow::showFind(bool replace) {
    if (findDialog_ != nullptr && findDialog_->isReplace() != replace) {
        findDialog_->close();
        findDialog_ = nullptr;
    }
    if (findDialog_ == nullptr) {
        // The selection, when it lies within one line, is what to find (a
        // selection of many lines is not made into a text to look at).
        const QTextCursor c = editor_->textCursor();
        const QTextDocument& doc = *editor_->document();
        if (c.hasSelection() && doc.findBlock(c.selectionStart()) == doc.findBlock(c.selectionEnd())) {
            const QString selected = c.selectedText();
            if (!selected.contains(QChar::LineSeparator)) findWhat_ = selected;
        }
        findDialog_ = new FindDialog(*this, replace, findWhat_, replaceWith_, findOptions_);
    }
    findDialog_->show();
    findDialog_->raise();
    findDialog_->activateWindow();
}

bool PadWindow::findNext() {
    if (findWhat_.isEmpty()) {
        showFind(false);
        return false;
    }
    return find(findWhat_, findOptions_);
}

void PadWindow::select(const Found& found) {
    QTextCursor c = editor_->textCursor();
    c.setPosition(static_cast<int>(found.pos));
    c.setPosition(static_cast<int>(found.pos + found.length), QTextCursor::KeepAnchor);
    editor_->setTextCursor(c);
}

bool PadWindow::find(const QString& what, const FindOptions& options) {
    findWhat_ = what;
    findOptions_ = options;
    if (what.isEmpty()) return false;
    const QTextCursor c = editor_->textCursor();
    const Found found =
        find_next(*editor_->document(), what, options.down ? c.selectionEnd() : c.selectionStart(), options);
    if (!found.found()) {
        fw::message(utf8(QStringLiteral("Cannot find \"%1\".").arg(what)), fw::Buttons::Ok, fw::Icon::Information);
        return false;
    }
    select(found);
    return true;
}

bool PadWindow::replace(const QString& what, const QString& with, const FindOptions& options) {
    replaceWith_ = with;
    FindOptions down = options;
    down.down = true;
    QTextCursor c = editor_->textCursor();
    if (c.hasSelection() && c.selectionEnd() - c.selectionStart() == what.size() &&
        matches_at(*editor_->document(), c.selectionStart(), what, down)) {
        if (!editor_->replaceSelection(c, with, "Replace")) return false;
        editor_->setTextCursor(c);
    }
    return find(what, down);
}

int PadWindow::replaceAll(const QString& what, const QString& with, const FindOptions& options) {
    findWhat_ = what;
    replaceWith_ = with;
    findOptions_ = options;
    if (what.isEmpty()) return 0;
    const auto notFound = [&what] {
        fw::message(utf8(QStringLiteral("Cannot find \"%1\".").arg(what)), fw::Buttons::Ok, fw::Icon::Information);
        return 0;
    };
    const std::string name = "Replace All";
    const auto words = [&what](std::uint64_t matches) {
        return "Replacing the " + fw::with_commas(matches) + " matches of \"" + utf8(what) +
               "\" cannot be done: it takes ";
    };
    QTextDocument& doc = *editor_->document();
    const int steps = doc.availableUndoSteps();
    QTextCursor c(&doc);
    std::uint64_t matches = 0, linesMade = 0;
    if (!spans_lines(what)) {
        // Counted and priced a line at a time before the first is replaced,
        // then replaced a line at a time, in one step to undo.
        const ReplaceAllCount count = count_replace_all(doc, what, with, options);
        if (count.matches == 0) return notFound();
        if (!editor_->afford(name, words(count.matches), count.bytes, count.longest)) return 0;
        c.beginEditBlock();
        replace_all(c, what, with, options);
        c.endEditBlock();
        matches = count.matches;
        linesMade = count.linesMade;
    } else {
        // A text of several lines is looked for in the whole text, which
        // is held once more meanwhile.
        if (!editor_->afford(name, {}, kHeldBytesPerCharacter * static_cast<std::uint64_t>(doc.characterCount()), 0))
            return 0;
        const QString text = doc.toRawText();
        TextShape shape;
        qsizetype at = 0;
        for_each_match(text, what, options, [&](qsizetype pos) {
            shape.add(QStringView(text).sliced(at, pos - at));
            shape.add(with);
            at = pos + what.size();
            ++matches;
        });
        shape.add(QStringView(text).sliced(at));
        if (matches == 0) return notFound();
        const std::uint64_t bytes =
            matches * (kMatchReplacedBytes + kEditBytesPerCharacter * static_cast<std::uint64_t>(with.size())) +
            shape.blockEnds() * kEditBytesPerLine;
        if (!editor_->afford(name, words(matches), bytes, longest_line_left(0, shape, 0))) return 0;
        // From the start, each match where the ones before have moved it.
        const qsizetype moved = with.size() - what.size();
        qsizetype done = 0;
        c.beginEditBlock();
        for_each_match(text, what, options, [&](qsizetype pos) {
            const qsizetype now = pos + done * moved;
            c.setPosition(static_cast<int>(now));
            c.setPosition(static_cast<int>(now + what.size()), QTextCursor::KeepAnchor);
            c.insertText(with);
            ++done;
        });
        c.endEditBlock();
        linesMade = shape.blockEnds();
    }
    editor_->recordStep(steps, 0, linesMade);
    editor_->setTextCursor(c);
    return static_cast<int>(std::min<std::uint64_t>(matches, std::numeric_limits<int>::max()));
}

// ---- Printing ---------------------------------------------------------------

namespace {

// How the text goes on the printer's pages: the font, its measures on the
// printer, and the columns and rows of the page's printable area.
struct PageGrid {
    QFont font;
    double ascent = 0;
    double lineSpacing = 0;
    int columns = 1;
    int rows = 1;
};

PageGrid page_grid(QPrinter& p) {
    PageGrid grid{fw::fixed_font(kFontPixels)};
    grid.font.setPointSizeF(kPrintPoints);
    const QFontMetricsF metrics(grid.font, &p);
    const QRectF area = p.pageLayout().paintRectPixels(p.resolution());
    grid.ascent = metrics.ascent();
    grid.lineSpacing = metrics.lineSpacing();
    grid.columns = static_cast<int>(std::floor(area.width() / metrics.horizontalAdvance(u'0')));
    grid.rows = static_cast<int>(std::floor(area.height() / metrics.lineSpacing()));
    return grid;
}

// Lays out what the printer prints of the editor's text, a line at a time:
// the selection when the printer is set to it, else the whole text.
void lay_out_printed(const QPlainTextEdit& editor, const QPrinter& p, PageMaker& pages) {
    const QTextDocument& doc = *editor.document();
    if (p.printRange() == QPrinter::Selection) {
        const QTextCursor c = editor.textCursor();
        lay_out(doc, c.selectionStart(), c.selectionEnd(), pages);
    } else {
        lay_out(doc, 0, doc.characterCount() - 1, pages);
    }
}

// Whether the printer paints the pages of a print preview (as pictures)
// rather than print them.
bool previewing(QPrinter& p) { return p.paintEngine() != nullptr && p.paintEngine()->type() == QPaintEngine::Picture; }

}  // namespace

PageMaker::Count PadWindow::printedPages(QPrinter& p) const {
    const PageGrid grid = page_grid(p);
    PageMaker pages(grid.columns, grid.rows);
    lay_out_printed(*editor_, p, pages);
    return pages.count();
}

QPrinter& PadWindow::printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageMargins(QMarginsF(kMarginInch, kMarginInch, kMarginInch, kMarginInch), QPageLayout::Inch);
    }
    printer_->setDocName(title());
    return *printer_;
}

void PadWindow::print() {
    QPrinter& p = printer();
    QPrintDialog dlg(&p, this);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, editor_->textCursor().hasSelection());
    if (dlg.exec() != QDialog::Accepted) return;
    paintPages(p);
}

void PadWindow::printPreview() {
    QPrinter& p = printer();
    p.setPrintRange(QPrinter::AllPages);
    p.setFromTo(0, 0);
    // The preview makes every page before it shows the first: its pages are
    // counted and priced first, and a preview that the memory does not hold
    // is refused before anything is drawn. held: what the pages shown now
    // take, which the preview lets go of before it makes them again (after
    // a change of the page's setup).
    std::uint64_t held = 0;
    const auto refusal = [this, &held](QPrinter& target) {
        fw::Memory memory = editor_->memory();
        memory.taken -= std::min(memory.taken, held);
        const PageMaker::Count pages = printedPages(target);
        std::string why = preview_refusal(pages, memory);
        if (why.empty()) held = preview_bytes(pages);
        return why;
    };
    if (const std::string why = refusal(p); !why.empty()) {
        fw::message(why, fw::Buttons::Ok, fw::Icon::Warning);
        return;
    }
    {
        QPrintPreviewDialog dlg(&p, this);
        bool priced = true;  // the first pages were priced above
        connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* target) {
            if (previewing(*target) && !std::exchange(priced, false)) {
                if (const std::string why = refusal(*target); !why.empty()) {
                    fw::message(why, fw::Buttons::Ok, fw::Icon::Warning);
                    QMetaObject::invokeMethod(&dlg, &QDialog::reject, Qt::QueuedConnection);
                    return;
                }
            }
            paintPages(*target);
        });
        // One or two pages side by side, as last time.
        auto* view = dlg.findChild<QPrintPreviewWidget*>();
        if (view != nullptr && settings_.value(kPreviewKey, 1).toInt() == 2) view->setFacingPagesViewMode();
        dlg.exec();
        if (view != nullptr)
            settings_.setValue(kPreviewKey, view->viewMode() == QPrintPreviewWidget::FacingPagesView ? 2 : 1);
    }
    // The printer keeps the preview's pages until it makes a preview again:
    // one empty page takes their place, and their memory goes back to the
    // system.
    QPrintPreviewWidget empty(&p);
    connect(&empty, &QPrintPreviewWidget::paintRequested, this, [](QPrinter* target) { QPainter painter(target); });
    empty.updatePreview();
    ::malloc_trim(0);
}

void PadWindow::printSetup() {
    QPageSetupDialog dlg(&printer(), this);
    dlg.exec();
}

void PadWindow::paintPages(QPrinter& p) {
    QPainter painter;
    if (!painter.begin(&p)) {
        fw::message("Cannot print: the printer cannot be used.", fw::Buttons::Ok, fw::Icon::Warning);
        return;
    }
    const PageGrid grid = page_grid(p);
    painter.setFont(grid.font);
    // The printer's page range (numbered from 1); the pages before it are
    // laid out and passed over, and the work stops after its last.
    int first = 1;
    int last = 0;  // none: to the end
    if (p.printRange() == QPrinter::PageRange && p.fromPage() > 0) {
        first = p.fromPage();
        last = p.toPage();
    }
    int number = 0;
    PageMaker pages(grid.columns, grid.rows, [&](const PrintedPage& page) {
        ++number;
        if (number < first) return true;
        if (number > first) p.newPage();
        for (std::size_t r = 0; r < page.size(); ++r)
            painter.drawText(QPointF(0, grid.ascent + static_cast<double>(r) * grid.lineSpacing), page[r]);
        return last == 0 || number < last;
    });
    lay_out_printed(*editor_, p, pages);
    painter.end();
}

// ---- About --------------------------------------------------------------------

void PadWindow::about() {
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("About ZelvoPad"));
    auto* icon = new QLabel;
    icon->setPixmap(windowIcon().pixmap(32, 32));
    auto* lines = new QVBoxLayout;
    lines->addWidget(new QLabel(QStringLiteral("ZelvoPad Version 1.0")));
    lines->addWidget(new QLabel(QStringLiteral("The plain-text editor of the Zelvo workbench")));
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(lines, 1);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(ok, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(row);
    layout->addWidget(ok);
    dlg.exec();
}

}  // namespace zpad
