// The editor's one window: the text of one file in the fixed-pitch font,
// the File, Edit and Help menus, and a status bar with the prompt of the
// command under the pointer and the CAP, NUM and SCRL panes. The window
// opens whole on the screen; F1 shows the editor's help page.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/binfile.h"
#include "printlayout.h"
#include "recentfiles.h"
#include "search.h"
#include "textfile.h"
#include "textview.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QScreen;
class QSettings;

namespace zpad {

class FindDialog;

// The file the command line names: the first argument that is not a switch
// (switches begin with '-'); empty when there is none.
QString file_argument(const QStringList& arguments);

// Where a window of the wanted size goes in the available area of a
// screen, given the frame the window manager puts around it: the window's
// own area (without the frame), as large as wanted where the frame still
// fits inside the area, centred in it.
QRect window_place(QSize wanted, const QRect& available, const QMargins& frame);

// The editor's help page beside the program: HTMLHelp/ZelvoPad/index.html
// in programDir.
QString help_book(const QString& programDir);

class PadWindow : public QMainWindow {
public:
    explicit PadWindow(QSettings& settings, QWidget* parent = nullptr);
    ~PadWindow() override;

    // Shows the file at path without asking about the text shown so far (the
    // file of the command line). False after a message when it cannot be read.
    // A file opened here is first looked at for what a save of it that did
    // not end left beside it (fw::settle_leftovers_on_open): a whole text is
    // offered to be put in place, what holds nothing that is not elsewhere
    // is removed, the rest is named.
    bool loadFile(const QString& path);

    // File commands. Each is false when it did not happen: the user
    // cancelled, or a message reported the failure.
    bool newDocument();
    bool open();
    bool openFile(const QString& path);
    // Save asks before it overwrites a file that another program changed
    // since it was opened or saved here, and before it writes again a file
    // that another program deleted or moved away.
    bool save();
    bool saveAs();
    // Asks whether to save a modified text first; false on Cancel or when
    // the save failed.
    bool saveModified();
    void print();
    // The print preview; refused with a message, before anything is drawn,
    // when its pages do not fit in the room the memory leaves
    // (editor()'s TextView::memory()).
    void printPreview();
    void printSetup();
    // Paints the text (the selection when the printer is set to it) onto the
    // printer's pages, within the printer's page range, a page at a time:
    // it holds one line of the text and one page's rows at once.
    void paintPages(QPrinter& printer);
    // The pages, rows and characters that paintPages gives the printer (all
    // its pages, whatever its page range), counted a line at a time without
    // making them.
    PageMaker::Count printedPages(QPrinter& printer) const;

    // Edit commands. find and replace search from the selection and select
    // the match; a text that is not there is reported.
    void showFind(bool replace);
    bool findNext();
    bool find(const QString& what, const FindOptions& options);
    bool replace(const QString& what, const QString& with, const FindOptions& options);
    int replaceAll(const QString& what, const QString& with, const FindOptions& options);

    QPlainTextEdit* editor() const { return editor_; }
    // The file shown; empty for a new text.
    const QString& path() const { return path_; }
    // The document's name: the file's name, or "Untitled".
    QString title() const;
    bool isModified() const;
    const RecentFiles& recentFiles() const { return recent_; }

    // Puts the window whole on screen (the one it is on when null), centred
    // in the area that panels leave free; before it is shown.
    void placeOnScreen(QScreen* screen = nullptr);
    // The help page (help_book of the program's folder unless set), shown
    // by Help and F1.
    void setHelpBook(const QString& book) { helpBook_ = book; }
    const QString& helpBook() const { return helpBook_; }
    void showHelp();

    // Asks whether to read the file again when another program changed it
    // since it was opened or saved here (or since the user chose to keep
    // the text shown), and says once that it is gone when another program
    // deleted or moved it; done whenever the editor gets the focus back. A
    // change of its permissions or owner alone (its change time moved, its
    // text the same) is no change.
    void checkDisk();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildStatusBar();
    std::optional<std::string> readFile(const QString& absolute);
    bool openLeftovers(const QString& absolute, std::optional<FileStamp>& stamp, std::string& bytes);
    // Whether the file on disk, now as stamped, holds another text than the
    // one read or saved here.
    bool changedOnDisk(const FileStamp& now) const;
    void showDocument(TextFile file, const QString& path, std::optional<FileStamp> stamp);
    bool writeTo(const QString& path);
    void updateTitle();
    void updateRecentMenu();
    void updateKeyLocks();
    void select(const Found& found);
    void about();
    QPrinter& printer();

    QSettings& settings_;
    TextView* editor_;
    TextFile file_;
    QString path_;
    std::optional<FileStamp> stamp_;  // the file as it was read or written here
    bool askingDisk_ = false;
    bool goneTold_ = false;  // the user was told that the file is gone
    RecentFiles recent_;
    QMenu* fileMenu_ = nullptr;
    QAction* recentPlaceholder_ = nullptr;
    QList<QAction*> recentActions_;
    QLabel* caps_ = nullptr;
    QLabel* num_ = nullptr;
    QLabel* scroll_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    QPointer<FindDialog> findDialog_;  // null once the dialog is gone
    QString helpBook_;
    QString findWhat_;
    QString replaceWith_;
    FindOptions findOptions_;
};

}  // namespace zpad
