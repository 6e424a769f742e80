// What the plot windows share: the Colors and Fonts dialogs of the five
// plots, the drawing view with its kept picture, and the plot toolbars and
// the first status pane of the main frame.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

#include "framework/application.h"
#include "framework/choosers.h"
#include "framework/drawingview.h"
#include "framework/ids.h"
#include "framework/mainframe.h"
#include "framework/toolicons.h"
#include "zelvo/app/colorsfonts.h"
#include "zelvo/app/mainframe.h"
#include "zelvo/graphics/plottoolbars.h"
#include "zelvo/shell/mainmenus.h"

using namespace fw;
using namespace zelvo;

namespace {

// Installs scripted colour and font dialogs for a test.
struct Choosers {
    // Each click on a colour button appends its request to asked and answers with the next entry
    // of answers, in order, as the tests below use it.
    ScriptedColorChooser colors;
    ScriptedFontChooser fonts;
    Choosers() {
        setColorChooser(&colors);
        setFontChooser(&fonts);
    }
    // The choosers die with this struct, so the destructor clears both hooks; otherwise a later
    // test would reach freed objects through them.
    ~Choosers() {
        setColorChooser(nullptr);
        setFontChooser(nullptr);
    }
};

// The two fonts the plate owner hands in; the tests compare with them to see that a font came back
// unchanged.
const LogFont kInfo = LogFont::make(-13, kFontBold, "Courier New");
const LogFont kLabels = LogFont::make(-11, kFontNormal, "Courier New");

// The owner's protocol: colours and fonts in, the dialog's handlers, and
// the results back only after OK.
struct PlateOwner {
    // Eight colours, matching the plate dialog's eight items; the tests below rely on colors[1] ==
    // 0xFF0000, colors[4] == 0x00FFFF and colors[5] == 0xFF00FF.
    std::vector<Colorref> colors{0xAF0000, 0xFF0000, 0xFFFFFF, 0x000000, 0x00FFFF, 0xFF00FF, 0x0000FF, 0xFFFFFF};
    LogFont info = kInfo, labels = kLabels;

    // Called before onInitDialog in every test, so the dialog starts from the owner's values.
    void fill(CColorsFontsDlg& dlg) {
        dlg.model().resultColors = colors;
        dlg.model().resultFonts = {info, labels};
    }
    // Reads resultFonts[0] and [1], so it fits only a dialog with two fonts (the plate's); the
    // tests call it only after onOK.
    void takeBack(CColorsFontsDlg& dlg) {
        colors = dlg.model().resultColors;
        info = dlg.model().resultFonts[0];
        labels = dlg.model().resultFonts[1];
    }
};

}  // namespace

// Runs the same checks over the five dialog classes, one Case each, and opens the last font button
// of each through the scripted font chooser.
TEST(ColorsFonts, FiveDialogsWithTheirItemsIdsAndFonts) {
    struct Case {
        std::unique_ptr<CColorsFontsDlg> dlg;
        int id;
        const char* caption;
        int items;
        const char* firstItem;
        const char* lastItem;
        int fonts;
        bool trueTypeOnly;
        unsigned help;
    };
    Case cases[] = {
        {std::make_unique<CPlateColorsDlg>(), 122, "Plate: Colors and Fonts", 8, "Background", "Coordination net", 2,
         true, 0x2007A},
        {std::make_unique<COrbitColorsDlg>(), 123, "Orbit: Colors and Fonts", 10, "Background", "3rd object", 1, false,
         0x2007B},
        {std::make_unique<CTraceColorsDlg>(), 121, "Trace: Colors and Fonts", 10, "Background", "3rd object", 1, false,
         0x20079},
        {std::make_unique<CElHistColorsDlg>(), 179, "Histogram: Colors and Fonts", 5, "Background", "2nd column", 1,
         false, 0x200B3},
        {std::make_unique<CElDistColorsDlg>(), 180, "Distribution: Colors and Fonts", 5, "Background", "Dots", 1, false,
         0x200B4},
    };
    Choosers c;
    for (Case& k : cases) {
        SCOPED_TRACE(k.caption);
        CColorsFontsDlg& d = *k.dlg;
        EXPECT_EQ(d.model().shape().resourceId, k.id);
        EXPECT_EQ(d.windowTitle(), QString::fromLatin1(k.caption));
        EXPECT_EQ(d.helpContext(), k.help);
        ASSERT_EQ(d.itemList()->count(), k.items);
        EXPECT_EQ(d.itemList()->itemText(0), QString::fromLatin1(k.firstItem));
        EXPECT_EQ(d.itemList()->itemText(k.items - 1), QString::fromLatin1(k.lastItem));
        EXPECT_EQ(d.model().resultFonts.size(), static_cast<std::size_t>(k.fonts));
        // The colour count does not follow the item count: the histogram lists 5 items yet holds
        // 10 colours, and only the plate (122) holds 8.
        EXPECT_EQ(d.model().resultColors.size(), k.id == 122 ? 8u : 10u);
        // Every font dialog lists fixed-pitch fonts; the plate's only
        // TrueType ones.
        d.onInitDialog();
        // The last font button: index 1 for the plate, which has two fonts, and index 0 for the
        // others.
        d.fontButton(k.fonts - 1)->click();
        ASSERT_FALSE(c.fonts.asked.empty());
        EXPECT_TRUE(c.fonts.asked.back().choice.fixedPitchOnly);
        // Only the plate case sets trueTypeOnly, so this check tells the plate apart from the four
        // others.
        EXPECT_EQ(c.fonts.asked.back().choice.trueTypeOnly, k.trueTypeOnly);
    }
}

// A Cancel after changing a colour and a font leaves the owner untouched, and an OK without
// changes hands back exactly what went in.
TEST(ColorsFonts, CancelKeepsTheOwnersValuesAndOkWithoutChangeGivesThemBack) {
    Choosers c;
    PlateOwner owner;
    {
        CPlateColorsDlg dlg;
        owner.fill(dlg);
        dlg.onInitDialog();
        // Item 4 holds the owner's 0x00FFFF, which the click below asks to replace by rgb(1, 2,
        // 3).
        dlg.itemList()->setCurrentIndex(4);
        c.colors.answers.push_back({rgb(1, 2, 3), {}});
        dlg.colorButton()->click();
        c.fonts.answers.push_back(LogFont::make(-20, kFontNormal, "Courier New"));
        // Button 1 is the labels font; the answer asks for height -20 in place of kLabels.
        dlg.fontButton(1)->click();
        dlg.onCancel();
        EXPECT_EQ(dlg.result(), kIdCancel);
        // The owner takes nothing on Cancel.
    }
    EXPECT_EQ(owner.colors[4], 0x00FFFFu);
    EXPECT_EQ(owner.labels, kLabels);
    {
        CPlateColorsDlg dlg;
        owner.fill(dlg);
        dlg.onInitDialog();
        dlg.onOK();
        ASSERT_EQ(dlg.result(), kIdOk);
        // Copied before takeBack, so the comparison proves the round trip and not a value compared
        // with itself.
        PlateOwner before = owner;
        owner.takeBack(dlg);
        EXPECT_EQ(owner.colors, before.colors);
        EXPECT_EQ(owner.info, kInfo);
        EXPECT_EQ(owner.labels, kLabels);
    }
}

// Each colour request opens on the colour the item holds at that moment, whether handed in or
// chosen earlier in the same dialog.
TEST(ColorsFonts, ColourDialogOpensOnTheColourJustChosenAndTheLastChoiceStays) {
    Choosers c;
    PlateOwner owner;
    CPlateColorsDlg dlg;
    owner.fill(dlg);
    dlg.onInitDialog();
    dlg.itemList()->setCurrentIndex(5);  // "Motion"
    // Two answers queued for the two clicks on item 5, consumed in order.
    c.colors.answers.push_back({rgb(10, 0, 0), {}});
    c.colors.answers.push_back({rgb(20, 0, 0), {}});
    dlg.colorButton()->click();
    dlg.colorButton()->click();
    ASSERT_EQ(c.colors.asked.size(), 2u);
    // The first opens on the colour handed in, the second on the one just
    // chosen.
    EXPECT_EQ(c.colors.asked[0].initial, 0xFF00FFu);
    // The second click opens on the first answer, not on the owner's 0xFF00FF.
    EXPECT_EQ(c.colors.asked[1].initial, rgb(10, 0, 0));
    // Another item and back: the choice for the first is kept.
    dlg.itemList()->setCurrentIndex(1);
    c.colors.answers.push_back({std::nullopt, {}});  // cancelled: nothing changes
    dlg.colorButton()->click();
    dlg.itemList()->setCurrentIndex(5);
    c.colors.answers.push_back({std::nullopt, {}});
    dlg.colorButton()->click();
    // Two more requests: asked[2] for item 1, asked[3] for item 5 again, which opens on the second
    // answer, rgb(20, 0, 0).
    ASSERT_EQ(c.colors.asked.size(), 4u);
    EXPECT_EQ(c.colors.asked[2].initial, 0xFF0000u);
    EXPECT_EQ(c.colors.asked[3].initial, rgb(20, 0, 0));
    dlg.onOK();
    // After OK the kept choice reaches the owner, and the cancelled item keeps its original value.
    owner.takeBack(dlg);
    EXPECT_EQ(owner.colors[5], rgb(20, 0, 0));
    EXPECT_EQ(owner.colors[1], 0xFF0000u);
}

TEST(ColorsFonts, FontDialogOpensOnTheLastChoice) {
    Choosers c;
    PlateOwner owner;
    CPlateColorsDlg dlg;
    owner.fill(dlg);
    dlg.onInitDialog();
    const LogFont first = LogFont::make(-16, kFontNormal, "Courier New");
    const LogFont second = LogFont::make(-18, kFontBold, "Courier New");
    // Three answers for three clicks on button 0: two fonts, then a cancel.
    c.fonts.answers = {first, second, std::nullopt};
    dlg.fontButton(0)->click();
    dlg.fontButton(0)->click();
    dlg.fontButton(0)->click();  // cancelled
    ASSERT_EQ(c.fonts.asked.size(), 3u);
    // The first request opens on kInfo, the value fill put in resultFonts[0].
    EXPECT_EQ(c.fonts.asked[0].font, kInfo);
    EXPECT_EQ(c.fonts.asked[1].font, first);
    EXPECT_EQ(c.fonts.asked[2].font, second);
    dlg.onOK();
    owner.takeBack(dlg);
    // The cancel kept the second font, and button 0 never touched the labels font.
    EXPECT_EQ(owner.info, second);
    EXPECT_EQ(owner.labels, kLabels);
}

// The font dialog shows its sample in the font, with room for a line of it
// (the hidden effects box would leave it no height).
TEST(ColorsFonts, FontDialogShowsItsSample) {
    // Set only inside the timer callback, so the final check proves that the callback ran while
    // the dialog was open.
    bool seen = false;
    // A zero-delay single shot fires once choose has entered the dialog's modal loop, which lets
    // the callback inspect the live dialog and then reject it.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Qt's own object name for the sample line edit of QFontDialog.
        auto* sample = dlg->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
        ASSERT_NE(sample, nullptr);
        EXPECT_TRUE(sample->isVisible());
        EXPECT_FALSE(sample->text().isEmpty());
        // The sample must be at least one line of its own font tall.
        EXPECT_GE(sample->height(), QFontMetrics(sample->font()).height());
        seen = true;
        dlg->reject();
    });
    LogFont font = LogFont::make(-28, kFontNormal, "Courier New");
    // The real Qt chooser: no Choosers is installed in this test.
    QtFontChooser chooser;
    // choose returns false because the callback rejects the dialog.
    EXPECT_FALSE(chooser.choose(font, {true, false}));
    EXPECT_TRUE(seen);
}

// The custom colour slots are static per dialog class: a second histogram dialog sees what the
// first set, and a distribution dialog does not.
TEST(ColorsFonts, EachDialogClassKeepsItsOwnCustomColours) {
    Choosers c;
    // Both statics are reset to white first, so values left by earlier tests cannot change the
    // expected start.
    CElHistColorsDlg::CustomColors.fill(0xFFFFFF);
    CElDistColorsDlg::CustomColors.fill(0xFFFFFF);
    {
        CElHistColorsDlg hist;
        hist.onInitDialog();
        // The colour itself is cancelled, but custom slot 0 is set to rgb(9, 8, 7), and that slot
        // is kept.
        c.colors.answers.push_back({std::nullopt, {{0, rgb(9, 8, 7)}}});
        hist.colorButton()->click();
    }
    {
        CElHistColorsDlg again;
        again.onInitDialog();
        again.colorButton()->click();
        CElDistColorsDlg dist;
        dist.onInitDialog();
        dist.colorButton()->click();
    }
    ASSERT_EQ(c.colors.asked.size(), 3u);
    // The first histogram dialog starts from the reset white, the second from rgb(9, 8, 7), and
    // the distribution dialog from its own white.
    EXPECT_EQ(c.colors.asked[0].custom[0], 0xFFFFFFu);  // white at start
    EXPECT_EQ(c.colors.asked[1].custom[0], rgb(9, 8, 7));
    EXPECT_EQ(c.colors.asked[2].custom[0], 0xFFFFFFu);
}

TEST(ColorsFonts, OrbitDialogLeavesAnEleventhColourOfItsOwnerAlone) {
    Choosers c;
    // The owner holds 11 colours while the dialog's model holds 10; slot 10 has a distinct value
    // so that any write to it would show.
    std::vector<Colorref> orbit(11, 0x123456);
    orbit[10] = 0xABCDEF;
    COrbitColorsDlg dlg;
    // Only the first 10 go in, and only the first 10 come back out, so orbit[10] stays outside the
    // dialog.
    std::copy_n(orbit.begin(), 10, dlg.model().resultColors.begin());
    dlg.onInitDialog();
    c.colors.answers.push_back({rgb(1, 1, 1), {}});
    // With no item chosen explicitly, the click changes colour 0, as the check of orbit[0] shows.
    dlg.colorButton()->click();
    dlg.onOK();
    std::copy_n(dlg.model().resultColors.begin(), 10, orbit.begin());
    EXPECT_EQ(orbit[0], rgb(1, 1, 1));
    EXPECT_EQ(orbit[10], 0xABCDEFu);
}

namespace {

// A plot that counts its messages and paints a square where it is told.
struct Plot : DrawingClient {
    // Counters of eraseBackground, paint and timer calls.
    int erased = 0, painted = 0, ticks = 0;
    Point clicked{-1, -1};
    Point square{10, 10};
    void eraseBackground(Dc& dc, const Rect& area) override {
        ++erased;
        // Fills with rgb(0, 0, 128), which reads back as 0x000080 in the picture.
        dc.fillRect(area, Brush::solid(rgb(0, 0, 128)));
    }
    void paint(Dc& dc) override {
        ++painted;
        // A 5 by 5 square from square; with square at (10, 10) the pixel (12, 12) lies inside it.
        dc.fillRect({square.x, square.y, square.x + 5, square.y + 5}, Brush::solid(rgb(255, 255, 0)));
    }
    void buttonDown(MouseButton b, Point p) override {
        // Only left presses are recorded; clicked stays (-1, -1) otherwise.
        if (b == MouseButton::Left) clicked = p;
    }
    void timer(int) override { ++ticks; }
};

// Drops the alpha byte, so pixels compare with plain 0xRRGGBB values.
QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

}  // namespace

TEST(DrawingViews, PictureKeptBetweenPaintsUnlessErased) {
    Plot plot;
    DrawingView view(plot);
    view.resize(200, 150);
    view.show();
    // The first update erases once and paints the square at (10, 10).
    view.updateWindow();
    EXPECT_EQ(plot.erased, 1);
    EXPECT_EQ(at(view.picture(), 12, 12), 0xFFFF00u);
    // Without erase the old square stays beside the new one.
    plot.square = {50, 10};
    // invalidate(false) repaints without erasing, so the kept picture still holds the square at x
    // 10 next to the new one at x 50.
    view.invalidate(false);
    view.updateWindow();
    EXPECT_EQ(at(view.picture(), 12, 12), 0xFFFF00u);
    EXPECT_EQ(at(view.picture(), 52, 12), 0xFFFF00u);
    // With erase only the new one.
    plot.square = {90, 10};
    // invalidate(true) erases first: the square at x 50 turns back to the background colour.
    view.invalidate(true);
    view.updateWindow();
    EXPECT_EQ(at(view.picture(), 52, 12), 0x000080u);
    EXPECT_EQ(at(view.picture(), 92, 12), 0xFFFF00u);

    // A picture larger than the window scrolls; the context follows.
    view.setScrollSizes({800, 600});
    view.horizontalScrollBar()->setValue(40);
    view.updateWindow();
    EXPECT_EQ(view.scrollPosition().x, 40);
    // The square at x 90, scrolled by 40, lands at window x 50 to 55, so pixel 52 is yellow.
    EXPECT_EQ(at(view.picture(), 52, 12), 0xFFFF00u);  // 92 - 40
}

TEST(DrawingViews, ClicksInWindowPixelsAndTimers) {
    Plot plot;
    DrawingView view(plot);
    view.resize(200, 150);
    view.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(33, 44), QPointF(33, 44), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent to the viewport, where the view takes its mouse input; the client gets window pixel
    // coordinates unchanged.
    QApplication::sendEvent(view.viewport(), &press);
    EXPECT_EQ(plot.clicked, (Point{33, 44}));
    // Timer id 1; hasTimer and killTimer below use the same id.
    view.setTimer(1, 0);
    EXPECT_TRUE(view.hasTimer(1));
    // Pumps events for at most 50 rounds of up to 10 ms each, stopping once three ticks arrived,
    // so a silent timer fails in about half a second instead of hanging.
    for (int i = 0; i < 50 && plot.ticks < 3; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(plot.ticks, 3);
    view.killTimer(1);
    EXPECT_FALSE(view.hasTimer(1));
}

namespace {
// A bare application whose only window is a main frame loaded from resource 128.
class ToolbarApp : public fw::Application {
public:
    bool initInstance() override {
        // The resources must be registered before loadFrame reads frame 128 from them.
        addMainResources(resources());
        auto frame = std::make_unique<fw::MainFrame>(*this);
        if (!frame->loadFrame(128)) return false;
        setMainFrame(std::move(frame));
        return true;
    }
};
}  // namespace

// Loads three toolbars in turn into the same frame and compares their actions, in order, with the
// expected command ids.
TEST(PlotToolbars, OrbitAndTrackToolbarsWithDrawnPictures) {
    ToolbarApp app;
    ASSERT_TRUE(app.initInstance());
    fw::MainFrame& mf = *app.mainFrame();
    struct Case {
        int toolbar;
        std::vector<int> buttons;  // 0: separator
    };
    const Case cases[] = {
        {151,
         // The "?" is the view's help (F1), not About.
         {32822, 32811, 32812, 0, 32813, 32814, 32815, 32816, 0, 32787, 32818, 0, 32819, 0, ids::kHelp,
          ids::kFilePrint}},
        {158, {32828, 0, 32829, 32830, 0, 32831, 32832}},
        {128,
         {ids::kFileNew, ids::kFileOpen, ids::kFileSave, 0, ids::kEditCut, ids::kEditCopy, ids::kEditPaste, 0,
          ids::kFilePrint, ids::kAppAbout}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolbar);
        ASSERT_TRUE(mf.loadToolBar(c.toolbar));
        std::vector<int> got;
        for (QAction* a : mf.toolBar()->actions()) {
            // Each action's data holds its command id; separators become 0, matching the Case
            // lists.
            got.push_back(a->isSeparator() ? 0 : a->data().toInt());
            if (!a->isSeparator()) {
                // Every button needs both an entry among the tool icons and a non-null icon on its
                // action.
                EXPECT_TRUE(has_tool_icon(a->data().toInt())) << a->data().toInt();
                EXPECT_FALSE(a->icon().isNull());
            }
        }
        EXPECT_EQ(got, c.buttons);
    }
    // Text in the first pane stays until the next one.
    mf.setMessageText("Wait: trace drawing process...");
    // Idle processing runs in between, so the check shows that it does not clear the separator
    // pane.
    app.runIdle();
    EXPECT_EQ(mf.paneText(ids::kSeparator), QStringLiteral("Wait: trace drawing process..."));
}
