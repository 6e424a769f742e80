// The editor's window on the screen and its help: the window with its frame
// stands whole inside the area the screen leaves free, centred, whatever
// the screen's size; F1 and Help show the editor's own page, which the build
// puts beside the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <cstdlib>

#include "framework/help.h"
#include "framework/messages.h"
#include "padwindow.h"

namespace {

TEST(PadWindowPlace, TheWindowAndItsFrameStandWholeInsideTheFreeArea) {
    const QSize wanted(760, 600);
    const struct {
        const char* name;
        QRect available;
        QMargins frame;
    } cases[] = {
        {"1600x900", {0, 0, 1600, 900}, {8, 32, 8, 8}},
        {"1600x900 with a panel at the bottom", {0, 0, 1600, 870}, {8, 32, 8, 8}},
        {"1024x768 with a panel at the top", {0, 30, 1024, 738}, {4, 24, 4, 4}},
        {"800x600: smaller than the window", {0, 0, 800, 600}, {8, 32, 8, 8}},
        {"640x480", {0, 0, 640, 480}, {8, 32, 8, 8}},
        {"the second screen, right of the first", {1600, 0, 1280, 1024}, {8, 32, 8, 8}},
        {"no frame", {0, 0, 1600, 900}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect place = zpad::window_place(wanted, c.available, c.frame);
        const QRect outer = place.marginsAdded(c.frame);
        EXPECT_TRUE(c.available.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        // As large as wanted where there is room, never larger.
        EXPECT_LE(place.width(), wanted.width());
        EXPECT_LE(place.height(), wanted.height());
        if (c.available.width() >= wanted.width() + c.frame.left() + c.frame.right()) {
            EXPECT_EQ(place.width(), wanted.width());
        }
        if (c.available.height() >= wanted.height() + c.frame.top() + c.frame.bottom()) {
            EXPECT_EQ(place.height(), wanted.height());
        }
        // Centred: the gaps on either side differ by a pixel at most.
        EXPECT_LE(std::abs((outer.left() - c.available.left()) - (c.available.right() - outer.right())), 1);
        EXPECT_LE(std::abs((outer.top() - c.available.top()) - (c.available.bottom() - outer.bottom())), 1);
    }

    // The window itself, on the screen it is on.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("zelvopad.ini")), QSettings::IniFormat);
    zpad::PadWindow window(settings);
    window.placeOnScreen();
    ASSERT_NE(window.screen(), nullptr);
    const QRect free = window.screen()->availableGeometry();
    EXPECT_TRUE(free.contains(window.geometry()));
    EXPECT_LE(window.geometry().bottom(), free.bottom() - 8);
}

// F1 anywhere in the window, and Help|Help, show the editor's page.
TEST(PadHelp, F1AndTheHelpMenuShowTheEditorsOwnPage) {
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use{boxes};
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("zelvopad.ini")), QSettings::IniFormat);
    zpad::PadWindow window(settings);
    // By default the page beside the program; here the one the build put
    // beside the real program.
    EXPECT_EQ(window.helpBook(), zpad::help_book(QCoreApplication::applicationDirPath()));
    const QString book = zpad::help_book(QFileInfo(QStringLiteral(ZELVOPAD_PROGRAM)).absolutePath());
    ASSERT_TRUE(QFileInfo::exists(book)) << book.toStdString();
    window.setHelpBook(book);

    // The Help menu: Help (F1), then About.
    QMenu* help = nullptr;
    for (QAction* a : window.menuBar()->actions())
        if (a->text() == QStringLiteral("&Help")) help = a->menu();
    ASSERT_NE(help, nullptr);
    QStringList items;
    for (QAction* a : help->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + QStringLiteral(" ") + a->shortcut().toString());
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("&Help F1"), QStringLiteral("-"), QStringLiteral("&About ZelvoPad... ")}));

    window.show();
    QApplication::setActiveWindow(&window);
    window.editor()->setFocus();
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "Help|Help" : "F1");
        if (byMenu)
            help->actions().front()->trigger();
        else
            QTest::keyClick(window.editor(), Qt::Key_F1);
        auto* browser = qobject_cast<QTextBrowser*>(fw::help_window());
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->isVisible());
        EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).canonicalFilePath(), QFileInfo(book).canonicalFilePath());
        EXPECT_EQ(browser->document()->metaInformation(QTextDocument::DocumentTitle), QStringLiteral("ZelvoPad"));
        // F1 typed nothing into the text.
        EXPECT_TRUE(window.editor()->toPlainText().isEmpty());
        delete fw::help_window();
    }
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
