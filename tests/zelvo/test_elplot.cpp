// The histogram and the distribution of an element list: binning, limits,
// counts, means and medians against hand computation and an independent
// count over the catalogue; the bars, ticks and points as the recording
// context sees them; the two windows with their settings files, their
// metafiles read back by libUEMF, and their printed colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "element_fixture.h"
#include "framework/childframe.h"
#include "framework/emfexport.h"
#include "framework/filedialogs.h"
#include "framework/mainframe.h"
#include "framework/messages.h"
#include "framework/recorddc.h"
#include "shell_support.h"
#include "zelvo/app/commands.h"
#include "zelvo/graphics/ellist.h"
#include "zelvo/graphics/elplot.h"
#include "zelvo/graphics/elplotwindows.h"
#include "zelvo/graphics/elwindows.h"
#include "zelvo/graphics/plottoolbars.h"
#include "zelvo/shell/app.h"
#include "zelvomat/small_package.h"

extern "C" {
#include <uemf.h>
#include <uemf_safe.h>
}

namespace {

namespace fs = std::filesystem;
using namespace zelvo;
using namespace zelvo::elements;
using zeltest::FixtureObject;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Binning and limits ---------------------------------------------------------------

TEST(HistogramBins, CountIndexAndDrawnBins) {
    struct Case {
        const char* what;
        double min, max, step;
        int binCount, drawn;
    };
    const Case cases[] = {
        {"remainder 1 of 3 rounds up", 0, 10, 3, 4, 4},
        {"remainder 0.1 of 0.3 stays, the partial bin is drawn", 0, 1, 0.3, 3, 4},
        {"whole steps", 0, 10, 2, 5, 5},
        {"0.1 divides 1 ten times despite rounding", 0, 1, 0.1, 10, 10},
        {"160 bins", 0, 100, 0.625, 160, 160},
        {"negative start", -2.5, 2.5, 0.5, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BinCount(c.max - c.min, c.step), c.binCount);
        EXPECT_EQ(drawnBinCount(c.min, c.max, c.step), c.drawn);
    }
    EXPECT_EQ(BinIndex(-0.1, 1).index, -1);
    EXPECT_EQ(BinIndex(2.5, 1).index, 2);
    EXPECT_DOUBLE_EQ(BinIndex(2.5, 1).remainder, 0.5);
    // Nothing that is not a number reaches an integer.
    EXPECT_EQ(BinCount(kNaN, 1), 0);
    EXPECT_EQ(BinCount(1, 0), 0);
    EXPECT_EQ(BinIndex(kNaN, 1).index, -1);
    // The values equal to the maximum and those of the partial bin are in a
    // drawn bin.
    EXPECT_EQ(drawnBinOf(10, 0, 10, 3, 4), 3);
    EXPECT_EQ(drawnBinOf(1, 0, 1, 0.3, 4), 3);
    EXPECT_EQ(drawnBinOf(10, 0, 10, 2, 5), 4);
    EXPECT_EQ(drawnBinOf(0, 0, 10, 2, 5), 0);
    EXPECT_EQ(drawnBinOf(10.01, 0, 10, 2, 5), -1);
}

// A value that lies on a bin edge, as the dialog's decimal texts give the
// edge, belongs to the bin that starts there (0.15 from 0 by 0.05 is in bin 3,
// though 0.15 / 0.05 is 2.9999999999999996 in doubles); a value a little
// below the edge stays in the bin before.
TEST(HistogramBins, ValuesOnEveryInteriorEdgeCountInTheBinThatStartsThere) {
    struct Case {
        int minHundredths, stepHundredths, bins;
    };
    const Case cases[] = {{0, 5, 60},     {-35, 5, 40}, {0, 10, 30},    {10, 10, 25}, {0, 30, 12},
                          {-120, 30, 12}, {0, 100, 9},  {-300, 100, 7}, {15, 5, 20}};
    const auto text = [](int hundredths) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%d.%02d", hundredths < 0 ? "-" : "", std::abs(hundredths) / 100,
                      std::abs(hundredths) % 100);
        return std::string(buf);
    };
    for (const Case& c : cases) {
        const double min = *decimalValue(text(c.minHundredths)), step = *decimalValue(text(c.stepHundredths));
        const double max = *decimalValue(text(c.minHundredths + c.bins * c.stepHundredths));
        SCOPED_TRACE("from " + text(c.minHundredths) + " by " + text(c.stepHundredths));
        ASSERT_EQ(drawnBinCount(min, max, step), c.bins);
        for (int k = 1; k < c.bins; ++k) {
            const double edge = *decimalValue(text(c.minHundredths + k * c.stepHundredths));
            SCOPED_TRACE("edge " + text(c.minHundredths + k * c.stepHundredths));
            EXPECT_EQ(drawnBinOf(edge, min, max, step, c.bins), k);
            EXPECT_EQ(BinIndex(edge - min, step).index, k);
            EXPECT_EQ(drawnBinOf(edge - 1e-7 * step, min, max, step, c.bins), k - 1);
        }
        EXPECT_EQ(drawnBinOf(max, min, max, step, c.bins), c.bins - 1);
    }
    // The objects without G (0.15) stand in the bar 0.15-0.20.
    const auto r = computeHistogram({-1000.0, -1000.0, 0.12, 0.19}, 3, 0.0, 0.3, 0.05);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->HistBinCounts, (std::vector<std::int32_t>{0, 0, 1, 3, 0, 0}));
}

TEST(HistogramLimits, DecimalConversionRefusesWhatIsNoDecimalNumber) {
    struct Case {
        const char* text;
        std::optional<double> value;  // decimalValue
        bool whole;                   // number_field accepts it
    };
    const Case cases[] = {
        {" 12.5", 12.5, true},     {"12.5abc", 12.5, false}, {"-3e-2", -0.03, true}, {"+.5", 0.5, true},
        {"5e", 5.0, false},        {"abc", 0.0, false},      {"", 0.0, false},       {"inf", 0.0, false},
        {"-INFINITY", 0.0, false}, {"nan", 0.0, false},      {"0x1A", 0.0, false},   {"1e999", std::nullopt, false},
        {"1e-999", 0.0, true},     {"2.5  ", 2.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = decimalValue(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
        }
        EXPECT_EQ(number_field(c.text).has_value(), c.whole);
    }
}

// The checks compare the texts as the decimals they are ("0.1" "0.3" "0.1"
// is two steps exactly, though 0.3 - 0.1 is 0.19999999999999998 in doubles),
// and the window then cuts the limits taken into as many bins as the checks
// counted.
TEST(HistogramLimits, DialogChecksInOrder) {
    constexpr const char* kLess = "'Min' must be less 'Max'!";
    constexpr const char* kStepLess = "For this range 'Step' must be less";
    constexpr const char* kTooSmall = "'Step' is too small!";
    struct Case {
        HistLimitTexts texts;
        const char* message;
        HistField focus;
        int bins;  // drawn, when accepted
    };
    const Case cases[] = {
        {{"0", "1", "0.5"}, "", HistField::None, 2},
        {{"0", "1", "0.6"}, kStepLess, HistField::Step, 0},
        {{"0.1", "0.3", "0.1"}, "", HistField::None, 2},
        {{"1.1", "1.7", "0.3"}, "", HistField::None, 2},
        {{"0", "0.6", "0.3"}, "", HistField::None, 2},
        {{"14.07792", "16.07792", "1.0000"}, "", HistField::None, 2},  // one value of i as proposed
        {{"-0.3", "-0.1", "0.1"}, "", HistField::None, 2},
        {{" -.3", "+.3 ", ".3"}, "", HistField::None, 2},
        {{"1e-1", "0.3E0", "100e-3"}, "", HistField::None, 2},
        {{"2460000.12345", "2460000.12365", "0.0001"}, "", HistField::None, 2},  // 2.0000013 steps in doubles
        {{"0", "100", "0.5"}, kTooSmall, HistField::Step, 0},
        {{"0", "100", "0.625"}, "", HistField::None, 160},
        {{"0", "100", "0.624"}, kTooSmall, HistField::Step, 0},
        {{"0", "16", "0.1"}, "", HistField::None, 160},
        {{"0", "1.6e1", "0.1000"}, "", HistField::None, 160},
        {{"0", "16", "0.0999"}, kTooSmall, HistField::Step, 0},
        {{"0", "16.00001", "0.1"}, kTooSmall, HistField::Step, 0},
        // A hair past 160 steps or short of two, as doubles cannot see it.
        {{"0", "16.000000000000000001", "0.1"}, kTooSmall, HistField::Step, 0},
        {{"0.100000000000000000000000000000000000000001", "0.3", "0.1"}, kStepLess, HistField::Step, 0},
        {{"0", "0.2", "0.10000000000000000001"}, kStepLess, HistField::Step, 0},
        {{"1", "1.0000000000000000000001", "0.1"}, kStepLess, HistField::Step, 0},
        {{"1e-999", "1", "0.5"}, kStepLess, HistField::Step, 0},
        // Too long to hold exactly: compared as doubles (1e-99999 is 0).
        {{"1e-99999", "1", "0.5"}, "", HistField::None, 2},
        {{"0", "1e-99999", "0.1"}, kLess, HistField::Min, 0},
        {{"0", "1", "1e-99999999999999999999"}, kTooSmall, HistField::Step, 0},
        // Two steps exactly, but doubles that cannot tell Min from Max.
        {{"1e12", "1000000000000.000002", "0.000001"}, kTooSmall, HistField::Step, 0},
        {{"2", "2", "0.1"}, kLess, HistField::Min, 0},
        {{"2", "2.000", "0.1"}, kLess, HistField::Min, 0},
        {{"3", "2", "0.1"}, kLess, HistField::Min, 0},
        {{"0", "1", "0.0000001"}, kTooSmall, HistField::Step, 0},
        {{"0", "1", "-0.1"}, kTooSmall, HistField::Step, 0},
        {{"nan", "1", "0.1"}, "Please enter a number.", HistField::Min, 0},  // "nan" holds no number
        {{"abc", "1", "0.1"}, "Please enter a number.", HistField::Min, 0},
        {{"0", "1abc", "0.1"}, "Please enter a number.", HistField::Max, 0},
        {{"0", "1", ""}, "Please enter a number.", HistField::Step, 0},
        {{"0", "1e999", "0.1"}, "Please enter a number.", HistField::Max, 0},
        {{"-1e308", "1e308", "1e307"}, kTooSmall, HistField::Step, 0},  // the range overflows a double
        {{"-1e300", "1e300", "1e299"}, "", HistField::None, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.min + " " + c.texts.max + " " + c.texts.step);
        const LimitCheck r = checkHistLimits(c.texts);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.focus, c.focus);
        if (r.message.empty()) {
            EXPECT_EQ(drawnBinCount(r.min, r.max, r.step), c.bins);
        }
    }
    // The texts of the dialog: the element's decimals, the step with four.
    const HistLimitTexts t = histLimitTexts(1.5, 3.25, 0.175, "a");
    EXPECT_EQ(t.min, "1.5000000");
    EXPECT_EQ(t.max, "3.2500000");
    EXPECT_EQ(t.step, "0.1750");
    EXPECT_EQ(histLimitTexts(1, 2, 0.1, "H").min, "1.00");
    EXPECT_EQ(histLimitTexts(1, 2, 0.1, "n").min, "1.00000000");
    EXPECT_EQ(histLimitTexts(1, 2, 0.1, "i").min, "1.00000");
}

// A number of hundred-millionths (n x 1e-8) as a text in one of five forms:
// "-12.50000000", "-12.5", "-1250000000e-8", " +0012.50000000 ", "-1.25E1".
std::string decimal_text(long long n, int form) {
    const std::string sign = n < 0 ? "-" : "";
    const unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%llu.%08llu", m / 100000000ULL, m % 100000000ULL);
    std::string shortest = fixed;
    shortest.erase(shortest.find_last_not_of('0') + 1);
    if (shortest.back() == '.') shortest.pop_back();
    const std::string digits = std::to_string(m);
    switch (form) {
        case 0:
            return sign + fixed;
        case 1:
            return sign + shortest;
        case 2:
            return sign + digits + "e-8";
        case 3:
            return std::string(" ") + (n < 0 ? "-" : "+") + "00" + fixed + " ";
        default: {
            const std::string mantissa = digits.size() > 1 ? digits.substr(0, 1) + "." + digits.substr(1) : digits;
            return sign + mantissa + "E" + std::to_string(static_cast<int>(digits.size()) - 9);
        }
    }
}

// The checks on 30,000 random limits near their boundaries (Max a hair
// around 1, 2, 3, 159, 160 or 161 steps above Min, steps a hair around
// 0.000001) in five forms of text, against the same checks in whole
// hundred-millionths.
TEST(HistogramLimits, ChecksAgreeWithWholeNumberArithmetic) {
    std::mt19937_64 random(5262026);
    std::uniform_int_distribution<long long> minimum(-1000000000000LL, 1000000000000LL), step(-200, 3000000000LL);
    const int multiples[] = {1, 2, 3, 159, 160, 161};
    std::uniform_int_distribution<int> pick(0, 5), hair(-1, 1), form(0, 4);
    int faults = 0;
    std::string first;
    for (int k = 0; k < 30000; ++k) {
        const long long lo = minimum(random), s = k % 7 == 0 ? 100 + hair(random) : step(random);
        const long long hi = lo + multiples[pick(random)] * s + hair(random);
        const HistLimitTexts t{decimal_text(lo, form(random)), decimal_text(hi, form(random)),
                               decimal_text(s, form(random))};
        const char* expected = "";
        if (!(lo < hi))
            expected = "'Min' must be less 'Max'!";
        else if (!(2 * s <= hi - lo))
            expected = "For this range 'Step' must be less";
        else if (!(s >= 100 && hi - lo <= 160 * s))
            expected = "'Step' is too small!";
        const LimitCheck c = checkHistLimits(t);
        if (c.message != expected && faults++ == 0)
            first = "\"" + t.min + "\" \"" + t.max + "\" \"" + t.step + "\": \"" + c.message + "\"";
    }
    EXPECT_EQ(faults, 0) << first;
}

// Where two steps as written would pass the range as written, the proposal's
// Max is exactly two steps above Min: for one value (two steps of 1 above it)
// and for values closer than the step's last decimal; Max is rounded up to
// an element's two decimals.
TEST(HistogramLimits, ProposalsOfTwoStepsAreTaken) {
    struct Case {
        std::vector<double> values;
        int index;
        HistLimitTexts texts;
    };
    const Case cases[] = {
        {{14.07792}, 7, {"14.07792", "16.07792", "1.0000"}},
        {{5.00001, 5.0}, 7, {"5.00000", "5.00020", "0.0001"}},
        {{-0.12345, -0.12344}, 19, {"-0.12345", "-0.12325", "0.0001"}},
        {{0.9876543, 0.9876553}, 8, {"0.9876543", "0.9878543", "0.0001"}},
        {{-1000.0, 0.15}, 3, {"0.15", "2.15", "1.0000"}},  // G: missing counts as 0.15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.min + " " + c.texts.max + " " + c.texts.step);
        const HistProposal p = proposeHistogram(c.values, c.index);
        const HistLimitTexts t = histLimitTexts(p.min, p.max, p.step, fieldName(c.index));
        EXPECT_EQ(t.min, c.texts.min);
        EXPECT_EQ(t.max, c.texts.max);
        EXPECT_EQ(t.step, c.texts.step);
        const LimitCheck limits = checkHistLimits(t);
        ASSERT_EQ(limits.message, "");
        const auto r = computeHistogram(c.values, c.index, limits.min, limits.max, limits.step);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->HistRecordCount, static_cast<int>(c.values.size()));
        EXPECT_EQ(r->HistBinCounts, (std::vector<std::int32_t>{static_cast<std::int32_t>(c.values.size()), 0}));
    }
    // A step of six decimals, rounded up to four; Max above Min by two of
    // them (0.0124), rounded up to two decimals.
    for (const double sign : {1.0, -1.0}) {
        const double lo = sign > 0 ? 1.0 : -1.0, hi = lo + 0.01;
        const HistLimitTexts t = histLimitTexts(lo, hi, 0.00615, "H");
        EXPECT_EQ(t.min, sign > 0 ? "1.00" : "-1.00");
        EXPECT_EQ(t.max, sign > 0 ? "1.02" : "-0.98");
        EXPECT_EQ(t.step, "0.0062");
        EXPECT_EQ(checkHistLimits(t).message, "");
    }
}

// Text that is no number, in each numeric field of the two limit dialogs:
// refused with the same message, the focus on that field, the dialog open;
// the same texts with the field mended are taken.
TEST(LimitDialogs, EveryNumericFieldRefusesWhatIsNoNumber) {
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService useBoxes{boxes};
    struct Case {
        const char* dialog;
        int field;  // histogram: Min, Max, Step; distribution: X, Y, Z min and max
        const char* text;
    };
    std::vector<Case> cases;
    for (const char* text : {"abc", "1.5x", "nan", "", "   "}) {
        for (int f = 0; f < 3; ++f) cases.push_back({"histogram", f, text});
        for (int f = 0; f < 6; ++f) cases.push_back({"distribution", f, text});
    }
    const HistField histFields[3] = {HistField::Min, HistField::Max, HistField::Step};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " field " + std::to_string(c.field) + " \"" + c.text + "\"");
        boxes.shown.clear();
        std::unique_ptr<fw::Dialog> dlg;
        QLineEdit* field = nullptr;
        if (std::string_view(c.dialog) == "histogram") {
            auto* h = new CElHistLimitsDlg(0, 10, 1, "a");
            dlg.reset(h);
            h->onInitDialog();
            h->edit(HistField::Min)->setText(QStringLiteral("0"));
            h->edit(HistField::Max)->setText(QStringLiteral("10"));
            h->edit(HistField::Step)->setText(QStringLiteral("1"));
            field = h->edit(histFields[c.field]);
        } else {
            auto* d = new CElDistLimitsDlg(true, {0, 10, 0, 1, 0, 30}, {"a", "e", "i"});
            dlg.reset(d);
            d->onInitDialog();
            field = d->edit(c.field / 2, c.field % 2);
        }
        const QString good = field->text();
        field->setText(QString::fromLatin1(c.text));
        dlg->onOK();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown.back().text, "Please enter a number.");
        EXPECT_EQ(dlg->focusWidget(), field);
        EXPECT_NE(dlg->result(), static_cast<int>(fw::kIdOk));
        field->setText(good);
        dlg->onOK();
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(dlg->result(), static_cast<int>(fw::kIdOk));
    }
}

// OK of the histogram's Limits dialog takes its own proposal for one value;
// two steps that pass the range put the focus on Step.
TEST(LimitDialogs, HistogramOkTakesItsOwnProposalAndPointsAtTheStep) {
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService useBoxes{boxes};
    const HistProposal p = proposeHistogram({14.07792}, 7);
    CElHistLimitsDlg proposed(p.min, p.max, p.step, "i");
    proposed.onInitDialog();
    EXPECT_EQ(proposed.edit(HistField::Min)->text(), QStringLiteral("14.07792"));
    EXPECT_EQ(proposed.edit(HistField::Max)->text(), QStringLiteral("16.07792"));
    EXPECT_EQ(proposed.edit(HistField::Step)->text(), QStringLiteral("1.0000"));
    proposed.onOK();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(proposed.result(), static_cast<int>(fw::kIdOk));

    CElHistLimitsDlg typed(0, 10, 1, "a");
    typed.onInitDialog();
    typed.edit(HistField::Min)->setText(QStringLiteral("0"));
    typed.edit(HistField::Max)->setText(QStringLiteral("1"));
    typed.edit(HistField::Step)->setText(QStringLiteral("0.6"));
    typed.onOK();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown.back().text, "For this range 'Step' must be less");
    EXPECT_EQ(typed.focusWidget(), typed.edit(HistField::Step));
    EXPECT_NE(typed.result(), static_cast<int>(fw::kIdOk));
    typed.edit(HistField::Step)->setText(QStringLiteral("0.5"));
    typed.onOK();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(typed.result(), static_cast<int>(fw::kIdOk));
}

TEST(DistributionLimits, DialogChecks) {
    EXPECT_EQ(checkDistLimits({2, 1, 0, 1, 0, 0}, false).message, "'Min' mast be less 'Max'!");
    EXPECT_EQ(checkDistLimits({2, 1, 0, 1, 0, 0}, false).focus, DistField::XMin);
    EXPECT_EQ(checkDistLimits({0, 1, 2, 1, 0, 0}, false).focus, DistField::YMin);
    EXPECT_EQ(checkDistLimits({0, 1, 0, 1, 3, 2}, true).message, "'Min' must be less 'Max'!");
    EXPECT_EQ(checkDistLimits({0, 1, 0, 1, 3, 2}, false).message, "");
    EXPECT_EQ(checkDistLimits({1, 1, 0, 0, 0, 0}, true).message, "");  // equal limits pass
}

// ---- Counts and statistics ------------------------------------------------------------

TEST(HistogramCounts, SmallTablesAgainstHandComputation) {
    // Three values on the minimum, one on the maximum, one in the partial
    // last bin, one above, one below.
    const std::vector<double> v = {1.0, 1.0, 1.0, 1.5, 2.2, 2.95, 3.0, 3.5, 0.5};
    auto r = computeHistogram(v, 10, 1.0, 3.0, 0.6);  // bins [1,1.6) [1.6,2.2) [2.2,2.8) [2.8,3.0]
    ASSERT_TRUE(r);
    EXPECT_EQ(r->HistRecordCount, 7);
    EXPECT_EQ(r->HistBinCounts, (std::vector<std::int32_t>{4, 0, 1, 2}));
    EXPECT_NEAR(r->HistMean, (1 + 1 + 1 + 1.5 + 2.2 + 2.95 + 3.0) / 7, 1e-12);
    EXPECT_DOUBLE_EQ(r->HistMedian, 1.5);  // the fourth of seven
    EXPECT_EQ(r->HistElement, 10);

    // An even count: the mean of the two middle values.
    r = computeHistogram({4, 1, 3, 2}, 10, 0, 10, 1);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->HistMedian, 2.5);

    // Every value on the minimum: one bin holds them all.
    r = computeHistogram({0.15, 0.15, 0.15}, 3, 0.15, 2.15, 1.0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->HistRecordCount, 3);
    EXPECT_EQ(r->HistBinCounts, (std::vector<std::int32_t>{3, 0}));

    // G: a missing one counts as 0.15.
    r = computeHistogram({-1000.0, 0.12, 0.32, -1000.0}, 3, 0.0, 0.4, 0.1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->HistBinCounts, (std::vector<std::int32_t>{0, 3, 0, 1}));
    EXPECT_DOUBLE_EQ(r->HistMedian, 0.15);

    // Values not finite are left out; no value in range fails.
    r = computeHistogram({kNaN, 2.0}, 22, 0, 4, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->HistRecordCount, 1);
    EXPECT_FALSE(computeHistogram({5, 6}, 10, 0, 4, 1));
    EXPECT_FALSE(computeHistogram({}, 10, 0, 4, 1));
    EXPECT_TRUE(computeHistogram({5, 6}, 10, -100, 6, 10));  // Min below every value
}

TEST(HistogramCounts, ProposalFromTheDataItself) {
    HistProposal p = proposeHistogram({3.0e7, 2.0e7, -5.0e7}, 25);
    EXPECT_DOUBLE_EQ(p.min, -5.0e7);
    EXPECT_DOUBLE_EQ(p.max, 3.0e7);
    EXPECT_DOUBLE_EQ(p.step, 8.0e6);
    p = proposeHistogram({-1000.0, 0.32}, 3);  // G: missing counts as 0.15
    EXPECT_DOUBLE_EQ(p.min, 0.15);
    p = proposeHistogram({0.15, 0.15}, 3);  // one value: a proposal the dialog takes
    EXPECT_DOUBLE_EQ(p.min, 0.15);
    EXPECT_DOUBLE_EQ(p.step, 1.0);
    EXPECT_TRUE(checkHistLimits(histLimitTexts(p.min, p.max, p.step, "G")).message.empty());
    p = proposeHistogram({}, 10);
    EXPECT_DOUBLE_EQ(p.min, 1.0e7);
    EXPECT_DOUBLE_EQ(p.max, -1.0e7);
}

TEST(HistogramLayoutTicks, HeightsAndTickSteps) {
    struct Case {
        int largest, yStep, ySpacing;
    };
    const Case cases[] = {{1, 1, 330},  {7, 1, 47},      {10, 1, 33},    {25, 1, 13},
                          {40, 10, 82}, {1000, 100, 33}, {3000, 500, 55}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        HistogramRequest r;
        r.HistBinCounts = {c.largest, 1, 0};
        const HistLayout l = layoutHistogram(r);
        EXPECT_EQ(l.yTickStep, c.yStep);
        EXPECT_EQ(l.yTickSpacing, c.ySpacing);
        EXPECT_EQ(l.heights[0], 330);
    }
    HistogramRequest r;
    r.HistBinCounts.assign(25, 0);
    EXPECT_EQ(layoutHistogram(r).xTickStep, 1);  // 25 / 10 = 2 < 3: back to 1
    EXPECT_EQ(layoutHistogram(r).barWidth, 20);
    r.HistBinCounts.assign(160, 0);
    EXPECT_EQ(layoutHistogram(r).xTickStep, 10);
    EXPECT_EQ(layoutHistogram(r).barWidth, 3);
}

TEST(HistogramText, StepAndLabelFormats) {
    EXPECT_EQ(stepText(0.02), "0.020 ");
    EXPECT_EQ(stepText(0.0005), "0.0005 ");
    EXPECT_EQ(stepText(0.00005), "0.00005 ");
    EXPECT_EQ(xLabel(5, 0.025, 12.0), "12.000    ");  // angles: a trailing blank
    EXPECT_EQ(xLabel(5, 1.0, 12.0), "12.0     ");
    EXPECT_EQ(xLabel(10, 0.0005, 2.0), "2.0000   ");
    EXPECT_EQ(xLabel(10, 0.02, 2.0), "2.00     ");
    EXPECT_EQ(xLabel(10, 0.025, 2.0), "2.000    ");
    EXPECT_EQ(axisTitle(22, 433), "MOID(433)");
    EXPECT_EQ(axisTitle(10, 433), "a");
    EXPECT_EQ(fieldName(24), "NC  ");
}

// ---- Drawing --------------------------------------------------------------------------

std::vector<fw::DrawOp> of_kind(const fw::RecordingDc& dc, fw::DrawOp::Kind k) {
    std::vector<fw::DrawOp> out;
    for (const fw::DrawOp& op : dc.drawings())
        if (op.kind == k) out.push_back(op);
    return out;
}

// One line of numpy's reference: the count, the mean and the median, then
// the counts of the bars.
struct NumpyHistogram {
    int count = 0;
    double mean = 0, median = 0;
    std::vector<std::int32_t> bins;
};

NumpyHistogram read_numpy_histogram(const std::string& line) {
    NumpyHistogram h;
    std::istringstream f(line);
    f >> h.count >> h.mean >> h.median;
    for (std::int32_t n = 0; f >> n;) h.bins.push_back(n);
    return h;
}

TEST(HistogramDrawing, BarsAddUpAndTicksAreWhereTheyBelong) {
    // 0..10 in steps of 3: the last bin [9, 10] is drawn (four bars).
    const std::vector<double> v = {0, 0, 1, 3.5, 4, 7, 9.5, 10, 10};
    HistogramPlot plot;
    plot.request = *computeHistogram(v, 10, 0, 10, 3);
    plot.layout = layoutHistogram(plot.request);
    fw::RecordingDc dc({640, 480, 96, 96});
    drawHistogram(dc, plot, kHistDefaultColors, plotDefaultFont(), false, {640, 480});

    // Four bars side by side on one base line, as high as their counts
    // (3, 2, 1, 3) and filling the width of the X axis.
    const auto bars = of_kind(dc, fw::DrawOp::Kind::Pattern);
    ASSERT_EQ(bars.size(), 4u);
    const int base = bars[0].deviceBox.bottom, tallest = base - bars[0].deviceBox.top;
    EXPECT_GT(tallest, 240);  // most of the window's height
    const int counts[] = {3, 2, 1, 3};
    for (std::size_t k = 0; k < bars.size(); ++k) {
        SCOPED_TRACE(k);
        if (k > 0) {
            EXPECT_EQ(bars[k].deviceBox.left, bars[k - 1].deviceBox.right);
        }
        EXPECT_EQ(bars[k].deviceBox.bottom, base);
        EXPECT_NEAR(base - bars[k].deviceBox.top, tallest * counts[k] / 3.0, 1.0);
        EXPECT_EQ(bars[k].brush.color, k % 2 == 0 ? 0xC8C8C8u : 0x191919u);
    }
    EXPECT_GT(bars[3].deviceBox.right - bars[0].deviceBox.left, 450);
    int sum = 0;
    for (std::int32_t c : plot.request.HistBinCounts) sum += c;
    EXPECT_EQ(sum, plot.request.HistRecordCount);

    // The title and the statistics, broken after commas where the window
    // is too narrow for them, read as one text again.
    std::vector<std::string> texts;
    for (const auto& op : of_kind(dc, fw::DrawOp::Kind::Text)) texts.push_back(op.text);
    std::string joined;
    for (const std::string& t : texts) joined += t + (t.back() == ',' ? " " : "|");
    EXPECT_NE(joined.find("a   ( min = 0.0000000, max = 10.0000000, step = 3.000 , mean value = 5.0000000 )|"
                          "Records number: 9, median: 4.0000000|"),
              std::string::npos)
        << joined;
    // Y: largest 3, step 1: labels at 0 and 2; X: every second bin, 0 and 6.
    for (const char* label : {"0", "2", "0.00", "6.00"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;

    // A bin of 1 beside one of 1000 shows one unit.
    HistogramPlot tall;
    tall.request.HistElement = 2;
    tall.request.HistStep = 1;
    tall.request.HistBinCounts = {1000, 1, 0};
    tall.layout = layoutHistogram(tall.request);
    fw::RecordingDc dc2({640, 480, 96, 96});
    drawHistogram(dc2, tall, kHistDefaultColors, plotDefaultFont(), true, {640, 480});
    const auto outlines = of_kind(dc2, fw::DrawOp::Kind::Rectangle);
    ASSERT_EQ(outlines.size(), 2u);  // the empty bin draws nothing
    EXPECT_EQ(outlines[1].deviceBox.bottom - outlines[1].deviceBox.top, 1);
    EXPECT_EQ(outlines[1].pen.color, 0u);
    EXPECT_EQ(outlines[1].brush.style, fw::BrushStyle::Null);
}

// The X axis of a histogram runs from Min to Max: the first bar starts at
// its left end, the last one, whose interval ends at Max, ends at its right
// end and is as much narrower than a whole step as its interval is shorter;
// no X label stands past Max. The counts of the bars are numpy's
// (tests/zelvo/histogram_reference.py) on the same values, the values on
// Min and Max among them. On the screen and on paper.
TEST(HistogramDrawing, TheLastBarEndsAtMax) {
    struct Case {
        const char *min, *max, *step;
    };
    const Case cases[] = {
        {"0.376", "9.59", "0.9848"},  // once labelled 10.224 past its Max
        {"0", "10", "3"},
        {"0", "1", "0.3"},
        {"2.0", "3.5", "0.05"},
        {"-1", "1", "0.25"},  // whole steps: every bar as wide
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string cmd = "/usr/bin/python3 '" ZELVO_SOURCE_DIR "/tests/zelvo/histogram_reference.py'";
    std::vector<std::vector<double>> samples;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const double lo = std::stod(cases[k].min), hi = std::stod(cases[k].max);
        std::vector<double> v = {lo, hi, hi};
        for (int i = 0; i < 997; ++i) v.push_back(lo + (hi - lo) * ((i * 7919) % 997) / 996.0);
        samples.push_back(v);
        const std::string in = QDir(dir.path()).filePath(QString::number(k) + ".txt").toStdString();
        std::ofstream f(in);
        f << cases[k].min << ' ' << cases[k].max << ' ' << cases[k].step << " 10\n";
        char buf[40];
        for (double x : v) {
            std::snprintf(buf, sizeof buf, "%.17g\n", x);
            f << buf;
        }
        cmd += " '" + in + "'";
    }
    const std::string out = QDir(dir.path()).filePath(QStringLiteral("numpy.txt")).toStdString();
    cmd += " > '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream numpy(out);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(std::string(c.min) + " .. " + c.max + " by " + c.step);
        const double lo = std::stod(c.min), hi = std::stod(c.max), step = std::stod(c.step);
        HistogramPlot plot;
        plot.request = *computeHistogram(samples[k], 10, lo, hi, step);
        plot.layout = layoutHistogram(plot.request);
        std::string line;
        ASSERT_TRUE(std::getline(numpy, line));
        const NumpyHistogram reference = read_numpy_histogram(line);
        const std::vector<std::int32_t>& bins = reference.bins;
        EXPECT_EQ(plot.request.HistRecordCount, reference.count);
        ASSERT_EQ(plot.request.HistBinCounts, bins);
        for (const bool printing : {false, true}) {
            SCOPED_TRACE(printing ? "printed" : "screen");
            fw::RecordingDc dc({640, 480, 96, 96});
            drawHistogram(dc, plot, kHistDefaultColors, plotDefaultFont(), printing, {640, 480});
            const auto bars = of_kind(dc, printing ? fw::DrawOp::Kind::Rectangle : fw::DrawOp::Kind::Pattern);
            ASSERT_EQ(bars.size(), bins.size());
            const int base = bars[0].deviceBox.bottom;
            // The X axis: the line along the base.
            int axisLeft = -1, axisRight = -1;
            for (const fw::DrawOp& op : of_kind(dc, fw::DrawOp::Kind::Line))
                if (op.device[0].y == base && op.device[1].y == base && op.device[1].x > op.device[0].x + 100) {
                    axisLeft = op.device[0].x;
                    axisRight = op.device[1].x;
                }
            ASSERT_GT(axisRight, axisLeft);
            EXPECT_EQ(bars.front().deviceBox.left, axisLeft + 1);
            EXPECT_EQ(bars.back().deviceBox.right, axisRight);
            const double perStep = (axisRight - axisLeft) * step / (hi - lo);
            const double last = (hi - (lo + step * static_cast<double>(bins.size() - 1))) / step;
            for (std::size_t b = 1; b + 1 < bars.size(); ++b) EXPECT_NEAR(bars[b].deviceBox.width(), perStep, 1.0) << b;
            EXPECT_NEAR(bars.back().deviceBox.width(), perStep * last, 1.5);
            // The X labels: values below the base, none past Max.
            int labels = 0;
            for (const fw::DrawOp& op : of_kind(dc, fw::DrawOp::Kind::Text)) {
                if (op.deviceBox.top <= base || op.text.find_first_not_of("-0123456789.") != std::string::npos)
                    continue;
                ++labels;
                EXPECT_LE(std::stod(op.text), hi + 1e-9) << op.text;
            }
            EXPECT_GE(labels, 2);
        }
    }
}

// Whether every bin of plot that holds an object shows in a bar of its own,
// at least a unit high and wide (the last one three wide), in the order of
// the bins, with no other bar drawn; what differs goes to why.
bool every_count_in_a_bar(const fw::RecordingDc& dc, const HistogramPlot& plot, bool printing, std::string& why) {
    const auto bars = of_kind(dc, printing ? fw::DrawOp::Kind::Rectangle : fw::DrawOp::Kind::Pattern);
    std::vector<int> filled;
    std::int64_t inBins = 0;
    for (std::size_t k = 0; k < plot.request.HistBinCounts.size(); ++k) {
        inBins += plot.request.HistBinCounts[k];
        if (plot.request.HistBinCounts[k] > 0) filled.push_back(static_cast<int>(k));
    }
    std::ostringstream out;
    if (inBins != plot.request.HistRecordCount)
        out << inBins << " objects in the bins of " << plot.request.HistRecordCount << " counted; ";
    if (bars.size() != filled.size())
        out << bars.size() << " bars for " << filled.size() << " bins that hold objects; ";
    for (std::size_t b = 0; b < std::min(bars.size(), filled.size()); ++b) {
        const fw::Rect& box = bars[b].deviceBox;
        const int narrowest = filled[b] + 1 == static_cast<int>(plot.request.HistBinCounts.size()) ? 3 : 1;
        if (box.width() < narrowest || box.height() < 1)
            out << "bin " << filled[b] << " drawn " << box.width() << " x " << box.height() << "; ";
        if (b > 0 && box.left < bars[b - 1].deviceBox.right) out << "bin " << filled[b] << " overlaps the one before; ";
    }
    why = out.str();
    return why.empty();
}

// Draws plot on the screen's canvas and on a printed page: every bin that
// holds an object in a bar of its own on both.
void expect_every_count_in_a_bar(const HistogramPlot& plot, fw::Size canvas, int& failures, std::string& first) {
    for (const bool printing : {false, true}) {
        fw::RecordingDc dc({2400, 1800, printing ? 300.0 : 96.0, printing ? 300.0 : 96.0});
        const fw::Size area = printing ? preparePlotPage(dc, 2400, 1800) : canvas;
        drawHistogram(dc, plot, printing ? kHistPrintColors : kHistDefaultColors, plotDefaultFont(), printing, area);
        std::string why;
        if (every_count_in_a_bar(dc, plot, printing, why)) continue;
        if (failures++ == 0) first = (printing ? "printed: " : "screen: ") + why;
    }
}

// Every object that "Records number" counts shows in a bar that can be
// seen, on the screen and on paper: on the limits the dialog proposes
// (whose step is rounded up, so that ten steps hold every value: Ganymed,
// the largest inclination beside Eros, once fell into an eleventh bin a
// third of a pixel wide and showed nowhere), through the texts, the
// dialog's check, the counts and the layout as the window takes them; and
// on a user's own step that leaves a sliver of a last bin, which shows a
// bar three units wide.
TEST(HistogramDrawing, EveryCountedObjectShowsInABar) {
    const fw::Size screen = histogramMinimumCanvas();
    const auto plot_of = [](const std::vector<double>& values, const LimitCheck& c) {
        HistogramPlot plot;
        plot.request = *computeHistogram(values, 7, c.min, c.max, c.step);
        plot.layout = layoutHistogram(plot.request);
        return plot;
    };

    // Eros (i 10.82846) and Ganymed (i 26.68074), as proposed.
    const std::vector<double> erosGanymed = {10.82846, 26.68074};
    const HistProposal p = proposeHistogram(erosGanymed, 7);
    const HistLimitTexts texts = histLimitTexts(p.min, p.max, p.step, "i");
    EXPECT_EQ(texts.min, "10.82846");
    EXPECT_EQ(texts.max, "26.68074");
    EXPECT_EQ(texts.step, "1.5853");  // a tenth of 15.85228, rounded up
    const LimitCheck proposed = checkHistLimits(texts);
    ASSERT_TRUE(proposed.message.empty()) << proposed.message;
    HistogramPlot plot = plot_of(erosGanymed, proposed);
    EXPECT_EQ(plot.request.HistBinCounts, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    int failures = 0;
    std::string first;
    expect_every_count_in_a_bar(plot, screen, failures, first);
    EXPECT_EQ(failures, 0) << first;

    // A user's step that leaves a sliver of a last bin.
    struct Sliver {
        const char *min, *max, *step;
        std::vector<double> values;
        int bins;
    };
    const Sliver slivers[] = {
        {"10.82846", "26.68074", "1.5852", erosGanymed, 11},  // the step rounded to the nearest
        {"0", "10", "3.3333", {0, 5, 10}, 4},
        {"0", "1", "0.0999", {0.05, 0.5, 1}, 11},
        {"0", "159.0001", "1", {0, 159.00005, 159.0001}, 160},
    };
    for (const Sliver& c : slivers) {
        SCOPED_TRACE(std::string(c.min) + " .. " + c.max + " by " + c.step);
        const LimitCheck limits = checkHistLimits({c.min, c.max, c.step});
        ASSERT_TRUE(limits.message.empty()) << limits.message;
        plot = plot_of(c.values, limits);
        ASSERT_EQ(plot.request.HistBinCounts.size(), static_cast<std::size_t>(c.bins));
        EXPECT_GT(plot.request.HistBinCounts.back(), 0);
        for (const fw::Size canvas : {screen, fw::Size{1600, 1000}}) {
            failures = 0;
            expect_every_count_in_a_bar(plot, canvas, failures, first);
            EXPECT_EQ(failures, 0) << first;
        }
    }

    // 2,000 random sets of 2 to 40 inclinations (to five decimals, as the
    // catalogue gives them) over ranges from a hundredth of a degree to 90
    // degrees, on the proposed limits: ten bins at most, every object in a
    // bar.
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int sets = 0, tenBins = 0;
    failures = 0;
    for (; sets < 2000; ++sets) {
        const int n = 2 + static_cast<int>(unit(random) * 39);
        const double lo = unit(random) * 40, width = std::pow(10.0, -2 + unit(random) * 3.95);
        std::vector<double> values;
        for (int k = 0; k < n; ++k) values.push_back(std::round((lo + width * unit(random)) * 1e5) / 1e5);
        const HistProposal proposal = proposeHistogram(values, 7);
        const LimitCheck c = checkHistLimits(histLimitTexts(proposal.min, proposal.max, proposal.step, "i"));
        if (!c.message.empty()) {
            if (failures++ == 0) first = "refused: " + c.message;
            continue;
        }
        if (drawnBinCount(c.min, c.max, c.step) > 10 && failures++ == 0) first = "more than ten bins";
        tenBins += drawnBinCount(c.min, c.max, c.step) == 10;
        plot = plot_of(values, c);
        if (plot.request.HistRecordCount != n && failures++ == 0) first = "not every value counted";
        expect_every_count_in_a_bar(plot, screen, failures, first);
    }
    EXPECT_EQ(failures, 0) << first;
    EXPECT_GT(tenBins, sets * 9 / 10);
}

// The elements as the catalogue holds them: decimals of five decimals over
// the range of each (in units of 0.00001), read into doubles by the C
// library.
struct CatalogueElement {
    const char* name;
    int index;
    long long lo, hi;
};
constexpr CatalogueElement kCatalogueElements[] = {
    {"i", 7, 0, 18000000}, {"a", 10, 50000, 10000000}, {"e", 8, 0, 99000}, {"H", 2, 300000, 3000000}};

double catalogue_value(long long units) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%05lld", units / 100000, units % 100000);
    return std::strtod(buf, nullptr);
}

// A limit text (at most eight decimals) in units of 1e-8, read digit by
// digit.
long long hundred_millionths(const std::string& t) {
    std::size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative) ++i;
    long long v = 0;
    int decimals = -1;
    for (; i < t.size(); ++i) {
        if (t[i] == '.') {
            decimals = 0;
            continue;
        }
        v = v * 10 + (t[i] - '0');
        if (decimals >= 0) ++decimals;
    }
    for (int k = std::max(decimals, 0); k < 8; ++k) v *= 10;
    return negative ? -v : v;
}

// The proposal for values through the dialog's own check and the counts of
// the window (into counts); an empty text when every value is counted in a
// drawn bin and the bins are as many as wanted (0: ten at most).
std::string proposal_fault(const std::vector<double>& values, const CatalogueElement& e, int wantedBins, bool& refused,
                           HistogramRequest& counts) {
    const HistProposal p = proposeHistogram(values, e.index);
    const HistLimitTexts t = histLimitTexts(p.min, p.max, p.step, e.name);
    const std::string texts = "\"" + t.min + "\" \"" + t.max + "\" \"" + t.step + "\"";
    const LimitCheck c = checkHistLimits(t);
    refused = !c.message.empty();
    if (refused) return texts + " refused: " + c.message;
    const long long lo = hundred_millionths(t.min), hi = hundred_millionths(t.max);
    for (double v : values)
        if (!(lo <= std::llround(v * 1e8) && std::llround(v * 1e8) <= hi)) return texts + " leave out a value";
    if (wantedBins == 2 && hi - lo != 2 * hundred_millionths(t.step)) return texts + " are not two steps";
    const auto r = computeHistogram(values, e.index, c.min, c.max, c.step);
    if (!r) return texts + " hold no value";
    const int bins = static_cast<int>(r->HistBinCounts.size());
    if (wantedBins > 0 ? bins != wantedBins : bins > 10) return texts + " give " + std::to_string(bins) + " bins";
    int counted = 0;
    for (std::int32_t n : r->HistBinCounts) counted += n;
    if (r->HistRecordCount != static_cast<int>(values.size()) || counted != r->HistRecordCount)
        return texts + " count " + std::to_string(counted);
    counts = *r;
    return {};
}

// The proposal for one value (two steps of 1 above it) is one that the
// dialog takes, for 100,000 values of each of i, a, e and H: its Max is
// exactly two steps above Min, and the window counts the value in the first
// of two bins, which shows. (Once "14.07792" "16.07792" "1.0000" was
// refused, since 16.07792 - 14.07792 is 1.9999999999999998 in doubles.)
TEST(HistogramLimits, EveryProposalForOneValueIsTaken) {
    std::mt19937_64 random(7092026);
    const fw::Size screen = histogramMinimumCanvas();
    for (const CatalogueElement& e : kCatalogueElements) {
        SCOPED_TRACE(e.name);
        std::uniform_int_distribution<long long> units(e.lo, e.hi);
        int refused = 0, faults = 0, drawingFaults = 0;
        std::string first, firstDrawing;
        for (int k = 0; k < 100000; ++k) {
            const double v = catalogue_value(units(random));
            bool wasRefused = false;
            HistogramPlot plot;
            const std::string fault = proposal_fault({v}, e, 2, wasRefused, plot.request);
            refused += wasRefused;
            if (!fault.empty() && faults++ == 0) first = fault;
            if (!fault.empty() || k % 1000 != 0) continue;
            plot.layout = layoutHistogram(plot.request);
            expect_every_count_in_a_bar(plot, screen, drawingFaults, firstDrawing);
        }
        EXPECT_EQ(refused, 0) << first;
        EXPECT_EQ(faults, 0) << first;
        EXPECT_EQ(drawingFaults, 0) << firstDrawing;
    }
}

// Two values closer than 0.0001 (every tenth exactly 0.00001 apart), in
// either order: the proposal is taken and counts both, and both show in a
// bar.
TEST(HistogramLimits, EveryProposalForCloseValuesIsTaken) {
    std::mt19937_64 random(20260709);
    const fw::Size screen = histogramMinimumCanvas();
    for (const CatalogueElement& e : kCatalogueElements) {
        SCOPED_TRACE(e.name);
        std::uniform_int_distribution<long long> units(e.lo, e.hi - 9);
        std::uniform_int_distribution<int> apart(1, 9);
        int faults = 0, drawingFaults = 0;
        std::string first, firstDrawing;
        for (int k = 0; k < 20000; ++k) {
            const long long u = units(random), d = k % 10 == 0 ? 1 : apart(random);
            std::vector<double> values = {catalogue_value(u), catalogue_value(u + d)};
            if (k % 2 == 1) std::swap(values[0], values[1]);
            bool refused = false;
            HistogramPlot plot;
            const std::string fault = proposal_fault(values, e, 0, refused, plot.request);
            if (!fault.empty()) {
                if (faults++ == 0) first = fault;
                continue;
            }
            if (k % 100 != 0) continue;
            plot.layout = layoutHistogram(plot.request);
            expect_every_count_in_a_bar(plot, screen, drawingFaults, firstDrawing);
        }
        EXPECT_EQ(faults, 0) << first;
        EXPECT_EQ(drawingFaults, 0) << firstDrawing;
    }
}

DistributionRequest two_d_request() {
    DistributionRequest r;
    r.DistXElement = 10;
    r.DistYElement = 3;
    r.limits = {2.0, 4.0, 0.0, 0.5, 0, 0};
    r.DistPoints = {{2.0, 0.0, 0}, {4.0, 0.5, 0}, {3.0, -1000.0, 0}, {5.0, 0.2, 0}, {kNaN, 0.2, 0}};
    return r;
}

TEST(DistributionDrawing, PointsOfTheFieldAndTheBox) {
    // 2-D: the corners of the field, a point without G at 0.15, one outside.
    DistributionRequest r = two_d_request();
    int count = 0;
    auto px = distributionPixels(r, count);
    EXPECT_EQ(count, 3);
    // Row by row: the top corner, the point without G, the bottom corner.
    ASSERT_EQ(px.size(), 3u);
    EXPECT_EQ(px[0], (fw::Point{450, 100}));
    EXPECT_EQ(px[1].x, 275);
    EXPECT_NEAR(px[1].y, 450 - 105, 1);  // 0.15 of 0.5 is 105 of 350
    EXPECT_EQ(px[2], (fw::Point{100, 450}));

    // X Min equal to X Max: a range of 1, the objects on the left edge.
    r.limits.xMin = r.limits.xMax = 3.0;
    px = distributionPixels(r, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(px[0].x, 100);

    // 3-D with and without the projection.
    DistributionRequest b;
    b.DistXElement = 10;
    b.DistYElement = 7;
    b.DistZElement = 8;
    b.limits = {0, 1, 0, 1, 0, 1};
    b.DistPoints = {{1, 1, 1}, {0, 0, 0}};
    px = distributionPixels(b, count);
    // a = trunc(200 / sqrt 2 / 1.5) = 94, b = c = 200.
    EXPECT_EQ(px, (std::vector<fw::Point>{{200 + 200 - 94, 300 - 200 + 94}, {200, 300}}));
    EXPECT_EQ(count, 2);
    b.DistProjection = 1;
    px = distributionPixels(b, count);
    EXPECT_EQ(count, 2);
    // Back, left and bottom face; the origin's three projections are one pixel.
    EXPECT_EQ(px, (std::vector<fw::Point>{{400, 100}, {106, 194}, {200, 300}, {306, 394}}));

    // The drawing: one batch of pixels in Dots, the count in the legend.
    fw::RecordingDc dc({640, 480, 96, 96});
    EXPECT_EQ(drawDistribution(dc, two_d_request(), kDistDefaultColors, plotDefaultFont(), {640, 480}), 3);
    const auto pixels = of_kind(dc, fw::DrawOp::Kind::Pixels);
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0].device.size(), 3u);
    EXPECT_EQ(pixels[0].color, 0x006464u);
    // The field: a square as large as the window leaves, the corners of the
    // data at its corners.
    const auto rects = of_kind(dc, fw::DrawOp::Kind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    const fw::Rect field = rects[0].deviceBox;
    EXPECT_EQ(field.width(), field.height());
    EXPECT_GT(field.width(), 240);
    const int w = field.width();
    EXPECT_EQ(pixels[0].device.front(), (fw::Point{field.left + w, field.top}));
    EXPECT_EQ(pixels[0].device.back(), (fw::Point{field.left, field.bottom}));
    std::vector<std::string> texts;
    for (const auto& op : of_kind(dc, fw::DrawOp::Kind::Text)) texts.push_back(op.text);
    const std::string pad(14, ' ');
    // The point without an X is said apart from those drawn.
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
              (std::vector<std::string>{"X: a" + pad + "min = 2.0000000, max = 4.0000000",
                                        "Y: G" + pad + "min = 0.00, max = 0.50", "Records number: 3",
                                        "Records without a value: 1", "Y [ G ]", "X [ a ]"}));
    // The axes carry their values: both ends of each.
    for (const char* value : {"2.0", "4.0", "0.00", "0.50"})
        EXPECT_NE(std::find(texts.begin() + 6, texts.end(), value), texts.end()) << value;

    // 3-D: the two faces, in the proportions of the box.
    fw::RecordingDc dc3({640, 480, 96, 96});
    drawDistribution(dc3, b, kDistDefaultColors, plotDefaultFont(), {640, 480});
    const auto faces = of_kind(dc3, fw::DrawOp::Kind::Polygon);
    ASSERT_EQ(faces.size(), 2u);
    const auto back = of_kind(dc3, fw::DrawOp::Kind::Rectangle);
    ASSERT_EQ(back.size(), 1u);
    const fw::Point o{back[0].deviceBox.left, back[0].deviceBox.bottom};
    const int size = back[0].deviceBox.width(), d = static_cast<int>(size / std::sqrt(2.0));
    EXPECT_EQ(faces[0].logical, (std::vector<fw::Point>{{o.x, o.y - size},
                                                        o,
                                                        {o.x - d + d / 3, static_cast<int>(o.y + d / 1.5)},
                                                        {o.x - d + d / 3, static_cast<int>(o.y + d / 1.5) - size}}));
    EXPECT_EQ(faces[1].logical[2], (fw::Point{o.x + size, o.y}));
}

// ---- The commands over a list ---------------------------------------------------------

struct PlotListFixture {
    zeltest::FixtureCatalogue cat;
    zeltest::FakeLibrary lib;
    std::shared_ptr<CatalogueCache> cache = std::make_shared<CatalogueCache>();
    std::unique_ptr<ElementList> list;

    PlotListFixture() {
        cat.write(
            {
                {"Ceres", " 3.33", " 0.12", 231.5, 73.3, 80.2, 10.6, 0.0796, 2.766},
                {"Pallas", " 4.12", std::nullopt, 211.5, 310.9, 172.9, 34.9, 0.23, 2.77},
                {"Vesta", " 3.20", " 0.32", 26.8, 151.5, 103.7, 7.1, 0.09, 2.36},
                {"Eros", "10.38", std::nullopt, 100, 178.9, 304.3, 10.8, 0.223, 1.458},
                {"Hilda", " 5.57", " 0.15", 300, 180, 342, 7.8, 0.14, 3.97},
            },
            5);
        EXPECT_TRUE(cache->openOrBuild(cat.settings()));
        ElementListSetup s;
        s.numbered = 5;
        s.derived.catalogueEpochJd = 2461000.5;
        list = std::make_unique<ElementList>(cache, s, lib);
    }
};

TEST(HistogramCommand, PrevGoesBackAndTheRequestHoldsTheCounts) {
    PlotListFixture f;
    ASSERT_EQ(f.list->count(), 5);
    std::vector<int> elementsAsked;
    std::vector<HistLimitTexts> proposals;
    std::deque<int> selections = {0, 1};  // H, then after Prev G
    std::deque<int> answers = {cmd::kHistPrev, fw::kIdOk};
    std::vector<std::string> messages;
    HistogramDialogs d;
    d.element = [&](int code) -> std::optional<int> {
        elementsAsked.push_back(code);
        const int s = selections.front();
        selections.pop_front();
        return s;
    };
    d.limits = [&](HistLimitTexts& t, const std::string&) {
        proposals.push_back(t);
        const int a = answers.front();
        answers.pop_front();
        if (a == fw::kIdOk) t = {"0.10", "0.40", "0.1"};
        return a;
    };
    d.message = [&](const std::string& m) { messages.push_back(m); };
    const auto r = prepareHistogram(*f.list, d);
    ASSERT_TRUE(r);
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_EQ(proposals[0].min, "3.20");  // H from the data
    EXPECT_EQ(proposals[0].max, "10.38");
    EXPECT_EQ(proposals[1].min, "0.12");  // G, a missing one as 0.15
    EXPECT_EQ(proposals[1].max, "0.32");
    EXPECT_EQ(r->HistElement, 3);
    // G: 0.12, 0.15, 0.32, 0.15, 0.15 -> [0.1,0.2) 4, [0.2,0.3) 0, [0.3,0.4] 1.
    EXPECT_EQ(r->HistBinCounts, (std::vector<std::int32_t>{4, 0, 1}));
    EXPECT_EQ(r->HistRecordCount, 5);
    EXPECT_NEAR(r->HistMedian, 0.15, 1e-12);
    EXPECT_TRUE(messages.empty());

    // A range above every value: the message and no request.
    selections = {8};
    answers = {fw::kIdOk};
    d.limits = [&](HistLimitTexts& t, const std::string&) {
        t = {"10", "20", "1"};
        answers.pop_front();
        return fw::kIdOk;
    };
    EXPECT_FALSE(prepareHistogram(*f.list, d));
    EXPECT_EQ(messages, (std::vector<std::string>{"Range is outside selected data"}));
    // Cancel in either dialog.
    d.element = [](int) -> std::optional<int> { return std::nullopt; };
    EXPECT_FALSE(prepareHistogram(*f.list, d));
}

TEST(DistributionCommand, PointsInListOrderAndLimitsFromTheData) {
    PlotListFixture f;
    DistributionDialogs d;
    std::deque<std::array<int, 3>> axes = {{8, 5, -1}, {8, 1, 5}};
    std::vector<DistLimits> proposed;
    std::vector<bool> withZ;
    std::deque<int> answers = {cmd::kDistPrev, fw::kIdOk};
    d.axes = [&](int) -> std::optional<std::array<int, 3>> {
        const auto a = axes.front();
        axes.pop_front();
        return a;
    };
    d.limits = [&](DistLimits& l, int& projection, bool hasZ, const std::array<std::string, 3>& names) {
        proposed.push_back(l);
        withZ.push_back(hasZ);
        EXPECT_EQ(names[0], "a");
        projection = 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    };
    const auto r = prepareDistribution(*f.list, d);
    ASSERT_TRUE(r);
    EXPECT_EQ(withZ, (std::vector<bool>{false, true}));
    EXPECT_NEAR(proposed[0].xMin, 1.458, 1e-6);
    EXPECT_NEAR(proposed[0].xMax, 3.97, 1e-6);
    EXPECT_NEAR(proposed[0].yMax, 34.9, 1e-6);
    EXPECT_EQ(proposed[0].zMin, 0);
    EXPECT_NEAR(proposed[1].yMin, 0.12, 1e-12);  // G: missing as 0.15
    EXPECT_EQ(r->DistXElement, 10);
    EXPECT_EQ(r->DistYElement, 3);
    EXPECT_EQ(r->DistZElement, 7);
    EXPECT_EQ(r->DistProjection, 1);
    ASSERT_EQ(r->DistPoints.size(), 5u);
    EXPECT_NEAR(r->DistPoints[1].y, 0.15, 1e-12);  // Pallas, no G
    EXPECT_NEAR(r->DistPoints[1].z, 34.9, 1e-6);

    // Without a third value every z stays 0.
    axes = {{8, 5, -1}};
    answers = {fw::kIdOk};
    const auto flat = prepareDistribution(*f.list, d);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->DistZElement, 1);
    EXPECT_EQ(flat->DistProjection, 0);
    for (const DistPoint& p : flat->DistPoints) EXPECT_EQ(p.z, 0);
}

// A value the catalogue does not give (the H of a comet without magnitude,
// and its G, which the package writes as 0) takes no part in a query, a
// statistic or a plot of that field, and the windows say how many were left
// out. A real H of 0.00 and a G left out of the slope list ("  X", the usual
// 0.15) are values and count.
TEST(MissingValues, QueriesStatisticsAndPlotsLeaveOutWhatTheCatalogueDoesNotGive) {
    zeltest::FixtureCatalogue cat;
    cat.write(
        {
            {"1P/Halley", " 5.50", "10.00", 10, 20, 30, 162.2, 0.967, 17.9},
            {"C/1995 O1", "     ", " 0.00", 10, 20, 30, 89.4, 0.995, 186.0},
            {"29P/Schwassmann-W", "11.00", " 0.00", 10, 20, 30, 9.4, 0.04, 6.0},
            {"C/2020 F3", "     ", " 0.00", 10, 20, 30, 128.9, 0.999, 270.0},
            {"Vesta", " 3.20", std::nullopt, 26.8, 151.5, 103.7, 7.1, 0.09, 2.36},
            {"D/1993 F2", " 0.00", " 8.00", 10, 20, 30, 6.0, 0.21, 6.8},
        },
        6);
    zeltest::FakeLibrary lib;
    auto cache = std::make_shared<CatalogueCache>();
    ASSERT_TRUE(cache->openOrBuild(cat.settings()));
    const auto listOf = [&](Row row, std::uint8_t flags, double lower, double upper, int code = 0) {
        ElementListSetup s;
        s.numbered = 6;
        s.derived.catalogueEpochJd = 2461000.5;
        s.query.QueryFunctionCode = code;
        QueryRow& r = s.query.rows[static_cast<std::size_t>(row)];
        r.flags = flags;
        r.lower = lower;
        r.upper = upper;
        return std::make_unique<ElementList>(cache, s, lib);
    };
    const auto namesOf = [](ElementList& l) {
        std::vector<std::string> out;
        for (int row = 0; row < l.count(); ++row) out.push_back(l.cellText(row, kColumnName));
        return out;
    };

    // Queries.
    struct QueryCase {
        const char* what;
        Row row;
        std::uint8_t flags;
        double lower, upper;
        std::vector<std::string> listed;
        std::string infoLine;
    };
    const QueryCase queries[] = {
        {"H <= 6",
         kH,
         kUpper,
         0,
         6,
         {"1P/Halley", "Vesta", "D/1993 F2"},
         "Records: 3;\nLeft out without a value of H: 2"},
        {"H >= 10", kH, kLower, 10, 0, {"29P/Schwassmann-W"}, "Records: 1;\nLeft out without a value of H: 2"},
        {"0 <= H <= 20",
         kH,
         kLower | kUpper | kJoined,
         0,
         20,
         {"1P/Halley", "29P/Schwassmann-W", "Vesta", "D/1993 F2"},
         "Records: 4;\nLeft out without a value of H: 2"},
        {"G <= 1", kG, kUpper, 0, 1, {"29P/Schwassmann-W", "Vesta"}, "Records: 2;\nLeft out without a value of G: 2"},
        {"e <= 0.5", kE, kUpper, 0, 0.5, {"29P/Schwassmann-W", "Vesta", "D/1993 F2"}, "Records: 3;"},
    };
    for (const QueryCase& c : queries) {
        SCOPED_TRACE(c.what);
        auto l = listOf(c.row, c.flags, c.lower, c.upper);
        EXPECT_EQ(namesOf(*l), c.listed);
        EXPECT_EQ(l->taskInfo()[1], c.infoLine);
    }

    // A condition on a function of H: the comets without H have no value.
    auto byFunction = listOf(kFunction, kUpper, 0, 1000, kCodeOppositionMagnitude);
    EXPECT_EQ(byFunction->count(), 4);
    EXPECT_EQ(byFunction->taskInfo()[1],
              "Records: 4;  Function: H+5*lg(a(a-1))\nLeft out without a value of H+5*lg(a(a-1)): 2");

    // The whole list: the H and G columns and the derived H + 5 lg(a(a-1))
    // have no value for the two comets without magnitude, and sort after
    // every number either way.
    auto all = listOf(kH, 0, 0, 0, kCodeOppositionMagnitude);
    ASSERT_EQ(all->count(), 6);
    for (int row : {1, 3}) {
        EXPECT_TRUE(std::isnan(all->value(row, 2)));
        EXPECT_TRUE(std::isnan(all->value(row, 3)));
        EXPECT_FALSE(std::isfinite(all->value(row, kColumnDerived)));
    }
    EXPECT_EQ(all->value(5, 2), 0.0);  // a real H of 0.00
    EXPECT_NEAR(all->value(2, kColumnDerived), 11 + 5 * std::log10(5 * 6.0), 1e-9);
    for (bool up : {true, false}) {
        all->sort(2, up);
        EXPECT_EQ(all->cellText(4, kColumnName), "C/1995 O1");
        EXPECT_EQ(all->cellText(5, kColumnName), "C/2020 F3");
        EXPECT_EQ(all->cellText(0, kColumnName), up ? "D/1993 F2" : "29P/Schwassmann-W");
    }
    all = listOf(kH, 0, 0, 0);

    // The histograms of H and of G: the four values each, counted apart.
    struct HistCase {
        int selection;
        HistLimitTexts texts;
        std::string proposedMin, proposedMax;
        std::vector<std::int32_t> bins;
        double mean, median;
    };
    const HistCase hists[] = {
        // H: 0, 3.2, 5.5, 11 in [0, 12) by 4.
        {0, {"0", "12", "4"}, "0.00", "11.00", {2, 1, 1}, (0 + 3.2 + 5.5 + 11) / 4, (3.2 + 5.5) / 2},
        // G: 10, 0, 0.15 (the usual slope of "  X"), 8 in [0, 10] by 5.
        {1, {"0", "10", "5"}, "0.00", "10.00", {2, 2}, (10 + 0 + 0.15 + 8) / 4, (0.15 + 8) / 2},
    };
    for (const HistCase& c : hists) {
        SCOPED_TRACE(c.selection);
        HistogramDialogs d;
        HistLimitTexts proposed;
        d.element = [&](int) -> std::optional<int> { return c.selection; };
        d.limits = [&](HistLimitTexts& t, const std::string&) {
            proposed = t;
            t = c.texts;
            return fw::kIdOk;
        };
        d.message = [](const std::string& m) { ADD_FAILURE() << m; };
        const auto r = prepareHistogram(*all, d);
        ASSERT_TRUE(r);
        EXPECT_EQ(proposed.min, c.proposedMin);
        EXPECT_EQ(proposed.max, c.proposedMax);
        EXPECT_EQ(r->HistRecordCount, 4);
        EXPECT_EQ(r->HistWithoutValue, 2);
        EXPECT_EQ(r->HistBinCounts, c.bins);
        EXPECT_NEAR(r->HistMean, c.mean, 1e-12);
        EXPECT_NEAR(r->HistMedian, c.median, 1e-12);

        // The window says it on a line of its own under the statistics.
        HistogramPlot plot{*r, layoutHistogram(*r)};
        fw::RecordingDc dc({800, 600, 96, 96});
        drawHistogram(dc, plot, kHistDefaultColors, plotDefaultFont(), false, {800, 600});
        std::vector<std::string> texts;
        for (const auto& op : of_kind(dc, fw::DrawOp::Kind::Text)) texts.push_back(op.text);
        const auto records = std::find_if(texts.begin(), texts.end(),
                                          [](const std::string& t) { return t.rfind("Records number: 4,", 0) == 0; });
        ASSERT_NE(records, texts.end());
        ASSERT_NE(records + 1, texts.end());
        EXPECT_EQ(*(records + 1), "Records without a value: 2");
    }

    // The distribution of H over a: the four points with an H, the legend
    // says how many have none; with every value there it says nothing.
    for (int yAxis : {0, 6}) {
        SCOPED_TRACE(yAxis);
        DistributionDialogs d;
        d.axes = [&](int) -> std::optional<std::array<int, 3>> { return std::array<int, 3>{8, yAxis, -1}; };
        DistLimits proposed;
        d.limits = [&](DistLimits& l, int&, bool, const std::array<std::string, 3>&) {
            proposed = l;
            return fw::kIdOk;
        };
        const auto r = prepareDistribution(*all, d);
        ASSERT_TRUE(r);
        const int without = yAxis == 0 ? 2 : 0;
        EXPECT_EQ(r->withoutValue(), without);
        if (yAxis == 0) {
            EXPECT_EQ(proposed.yMin, 0.0);
            EXPECT_NEAR(proposed.yMax, 11.0, 1e-12);
        }
        int count = 0;
        distributionPixels(*r, count);
        EXPECT_EQ(count, 6 - without);
        fw::RecordingDc dc({800, 600, 96, 96});
        drawDistribution(dc, *r, kDistDefaultColors, plotDefaultFont(), {800, 600});
        std::vector<std::string> texts;
        for (const auto& op : of_kind(dc, fw::DrawOp::Kind::Text)) texts.push_back(op.text);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Records number: " + std::to_string(6 - without)), 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), withoutValueLine(2)), without > 0 ? 1 : 0);
    }
}

// The histogram of the semi-major axes of the catalogue against a count of
// our own: every value compared with the bin edges directly.
// The whole catalogue of a data package as an element list, the package's
// files linked into a working directory of the test; no list when the
// settings or the caches cannot be had.
struct PackageCatalogueList {
    zeltest::LinkedPackage linked;
    zeltest::FakeLibrary lib;
    std::shared_ptr<CatalogueCache> cache = std::make_shared<CatalogueCache>();
    std::unique_ptr<ElementList> list;
    explicit PackageCatalogueList(const fs::path& pkg) : linked(pkg) {
        const auto settings = ReadCatalogueSettings("setpar");
        if (!settings || !cache->openOrBuild(*settings)) return;
        ElementListSetup s;
        s.numbered = settings->numbered;
        list = std::make_unique<ElementList>(cache, s, lib);
    }
};

TEST(HistogramCounts, CatalogueAgainstDirectCount) {
    const fs::path pkg = zeltest::small_package();
    if (pkg.empty()) FAIL() << "the small data package cannot be built (see package-small/build.log)";
    PackageCatalogueList catalogue(pkg);
    ASSERT_TRUE(catalogue.list);
    const ElementList& list = *catalogue.list;
    ASSERT_GT(list.count(), 20);
    std::vector<double> a;
    for (int row = 0; row < list.count(); ++row) a.push_back(list.value(row, 10));

    const double lo = 2.0, hi = 3.5, step = 0.05;
    const auto r = computeHistogram(a, 10, lo, hi, step);
    ASSERT_TRUE(r);
    std::vector<double> in;
    std::vector<int> bins(30, 0);
    for (double v : a) {
        if (!(v >= lo && v <= hi)) continue;
        in.push_back(v);
        for (int k = 0; k < 30; ++k) {
            const long double left = lo + static_cast<long double>(k) * step, right = left + step;
            if ((v >= left && v < right) || (k == 29 && v == hi)) {
                ++bins[static_cast<std::size_t>(k)];
                break;
            }
        }
    }
    EXPECT_EQ(r->HistRecordCount, static_cast<int>(in.size()));
    ASSERT_EQ(r->HistBinCounts.size(), bins.size());
    int differ = 0;  // only a value on an edge may fall either way
    for (std::size_t k = 0; k < bins.size(); ++k) differ += std::abs(r->HistBinCounts[k] - bins[k]);
    EXPECT_LE(differ, 2);
    std::sort(in.begin(), in.end());
    const std::size_t n = in.size();
    const double median = n % 2 == 1 ? in[n / 2] : (in[n / 2 - 1] + in[n / 2]) / 2;
    EXPECT_DOUBLE_EQ(r->HistMedian, median);
    double sum = 0;
    for (double v : in) sum += v;
    EXPECT_NEAR(r->HistMean, sum / static_cast<double>(n), 1e-12);
}

// Every element of the bundled catalogue: the proposed limits take in the
// smallest and the largest object, so the histogram accepted as proposed
// counts every object; its counts, mean and median equal numpy's
// (tests/zelvo/histogram_reference.py) on the same values. The
// distribution's proposed texts take in the extremes as well.
TEST(HistogramCounts, BundledCatalogueAsProposedAgainstNumpy) {
    const fs::path pkg = fs::path(ZELVO_BINARY_DIR) / "package";
    if (!fs::exists(pkg / "work" / "setpar")) GTEST_SKIP() << "the data package is not built (tools/make_package.sh)";
    PackageCatalogueList catalogue(pkg);
    ASSERT_TRUE(catalogue.list);
    const ElementList& list = *catalogue.list;
    ASSERT_GT(list.count(), 5000);

    // The nine elements as proposed and accepted, their values written for
    // numpy, which reads them all in one run.
    const std::string dir = catalogue.linked.work.dir_slash();
    std::vector<HistogramRequest> requests;
    std::string cmd = "/usr/bin/python3 '" ZELVO_SOURCE_DIR "/tests/zelvo/histogram_reference.py'";
    for (int selection = 0; selection <= 8; ++selection) {
        const int column = selection + 2, index = column;
        const std::string name = fieldName(index);
        SCOPED_TRACE(name);
        std::vector<double> values;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (int row = 0; row < list.count(); ++row) {
            values.push_back(list.value(row, column));
            const double v = plotValue(index, values.back());
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        HistLimitTexts proposed;
        HistogramDialogs d;
        d.element = [&](int) -> std::optional<int> { return selection; };
        d.limits = [&](HistLimitTexts& t, const std::string&) {
            proposed = t;
            return fw::kIdOk;
        };
        d.message = [](const std::string& m) { ADD_FAILURE() << m; };
        const auto r = prepareHistogram(list, d);
        ASSERT_TRUE(r);
        requests.push_back(*r);
        EXPECT_LE(*decimalValue(proposed.min), lo);
        EXPECT_GE(*decimalValue(proposed.max), hi);
        EXPECT_EQ(r->HistRecordCount, list.count());
        EXPECT_LE(*decimalValue(limit_text(name, lo, false)), lo);
        EXPECT_GE(*decimalValue(limit_text(name, hi, true)), hi);

        const std::string in = dir + "values" + std::to_string(column) + ".txt";
        std::ofstream f(in);
        f << proposed.min << ' ' << proposed.max << ' ' << proposed.step << ' ' << index << '\n';
        char buf[40];
        for (double v : values) {
            std::snprintf(buf, sizeof buf, "%.17g\n", v);
            f << buf;
        }
        cmd += " '" + in + "'";
    }
    cmd += " > '" + dir + "numpy.txt'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream numpy(dir + "numpy.txt");
    for (const HistogramRequest& r : requests) {
        SCOPED_TRACE(fieldName(r.HistElement));
        std::string line;
        ASSERT_TRUE(std::getline(numpy, line));
        const NumpyHistogram reference = read_numpy_histogram(line);
        EXPECT_EQ(r.HistRecordCount, reference.count);
        EXPECT_NEAR(r.HistMean, reference.mean, 1e-12 * std::max(1.0, std::fabs(reference.mean)));
        EXPECT_DOUBLE_EQ(r.HistMedian, reference.median);
        EXPECT_EQ(r.HistBinCounts, reference.bins);
    }
}

// ---- The windows ----------------------------------------------------------------------

std::vector<char> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Walks a metafile with libUEMF's checks; the number of records of type.
int check_metafile(const std::string& path, std::uint32_t type) {
    const std::vector<char> file = read_all(path);
    EXPECT_GT(file.size(), 108u);
    const char* limit = file.data() + file.size();
    std::size_t offset = 0;
    int found = 0;
    std::uint32_t last = 0;
    while (offset < file.size()) {
        const char* rec = file.data() + offset;
        uint32_t size = 0, t = 0;
        if (!U_emf_record_sizeok(rec, limit, &size, &t, 1) || !U_emf_record_safe(rec)) {
            ADD_FAILURE() << "bad record at " << offset;
            return -1;
        }
        if (t == type) ++found;
        last = t;
        offset += size;
    }
    EXPECT_EQ(last, static_cast<std::uint32_t>(U_EMR_EOF));
    const auto* h = reinterpret_cast<const U_EMRHEADER*>(file.data());
    EXPECT_EQ(h->nBytes, file.size());
    return found;
}

TEST(PlotWindows, SettingsMetafilePrintColoursAndOwnCounts) {
    zeltest::ScopedWorkDir work;
    AppContext ctx;
    ctx.WorkDir = work.dir_slash();
    fw::ScriptedFileDialogService files;
    fw::ScopedFileDialogService useFiles{files};

    // Two histograms: each keeps its own counts.
    HistogramRequest first = *computeHistogram({1, 2, 2, 3}, 10, 1, 3, 1);
    HistogramRequest second = *computeHistogram({1, 1, 1, 1, 1, 1, 1, 1, 1, 3}, 10, 1, 3, 1);
    plotRequests(ctx).histogram = first;
    auto h1 = std::make_unique<CElHistView>(ctx);
    std::unique_ptr<QWidget> w1(h1->createWidget(nullptr));
    EXPECT_FALSE(plotRequests(ctx).histogram);
    plotRequests(ctx).histogram = second;
    auto h2 = std::make_unique<CElHistView>(ctx);
    std::unique_ptr<QWidget> w2(h2->createWidget(nullptr));
    EXPECT_EQ(h1->plot().layout.raw, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(h2->plot().layout.raw, (std::vector<std::int32_t>{9, 1}));

    // Colours and font from "ElHist.cfg", written when the window goes.
    h1->colors[3] = 0x123456;
    h1.reset();
    w1.reset();
    EXPECT_EQ(fs::file_size(work.path() / "ElHist.cfg"), 80u);
    auto h3 = std::make_unique<CElHistView>(ctx);
    EXPECT_EQ(h3->colors[3], 0x123456u);
    EXPECT_EQ(h3->colors[4], 0x191919u);

    // Printing: white, black, outlines; the screen colours come back.
    fw::RecordingDc page({2000, 1500, 300, 300});
    fw::PrintInfo info;
    h2->onBeginPrinting(info);
    EXPECT_EQ(info.maxPage, 1);
    h2->printPage(page, 2000, 1500);
    const auto outlines = of_kind(page, fw::DrawOp::Kind::Rectangle);
    EXPECT_EQ(outlines.size(), 2u);
    for (const auto& op : of_kind(page, fw::DrawOp::Kind::Text)) EXPECT_EQ(op.color, 0u);
    EXPECT_EQ(h2->colors[3], 0xC8C8C8u);
    h2->onEndPrinting({});

    // The metafile of a histogram and of a distribution of many points.
    QTemporaryDir dir;
    const std::string histPath = QDir(dir.path()).filePath("Hist.emf").toStdString();
    files.answers.push_back(histPath);
    h2->OnSaveAs();
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].defaultExt, "emf");
    EXPECT_EQ(files.asked[0].filter, "Windows Metafile (*.emf)|*.emf||");
    EXPECT_GE(check_metafile(histPath, U_EMR_EXTTEXTOUTW), 2);
    {
        // A path that cannot be written is said so, and the colours come
        // back.
        fw::ScriptedMessageService boxes;
        fw::ScopedMessageService useBoxes{boxes};
        const fw::Colorref background = h2->colors[0];
        files.answers.push_back(QDir(dir.path()).filePath("no-such-dir/Hist.emf").toStdString());
        h2->OnSaveAs();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  zeltest::emf_not_written(QDir(dir.path()).filePath("no-such-dir/Hist.emf").toStdString()));
        EXPECT_EQ(h2->colors[0], background);
    }

    DistributionRequest d;
    d.DistXElement = 10;
    d.DistYElement = 7;
    d.limits = {0, 1, 0, 1, 0, 0};
    for (int k = 0; k < 200000; ++k) d.DistPoints.push_back({(k % 997) / 997.0, (k % 991) / 991.0, 0});
    plotRequests(ctx).distribution = d;
    CElDistView dist(ctx);
    std::unique_ptr<QWidget> w3(dist.createWidget(nullptr));
    EXPECT_EQ(dist.request().DistPoints.size(), 200000u);
    const std::string distPath = QDir(dir.path()).filePath("Dist.emf").toStdString();
    ASSERT_TRUE(dist.saveMetafile(distPath));
    const int pixels = check_metafile(distPath, U_EMR_SETPIXELV);
    EXPECT_GT(pixels, 10000);
    EXPECT_LE(pixels, 480 * 480);  // each pixel of the field once at most
    EXPECT_LT(fs::file_size(distPath), 4u << 20);
    EXPECT_EQ(dist.colors[0], 0xFFFFFFu);
    {
        fw::ScriptedMessageService boxes;
        fw::ScopedMessageService useBoxes{boxes};
        files.answers.push_back(QDir(dir.path()).filePath("no-such-dir/Dist.emf").toStdString());
        dist.OnSaveAs();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  zeltest::emf_not_written(QDir(dir.path()).filePath("no-such-dir/Dist.emf").toStdString()));
        EXPECT_FALSE(fs::exists(QDir(dir.path()).filePath("no-such-dir").toStdString()));
    }
}

// The window of a histogram whose last bin is a sliver (Eros and Ganymed
// with a step a little short of a tenth of their range) shows Ganymed's
// bar as Eros's on the screen, on paper and in its metafile.
TEST(PlotWindows, ASliverOfALastBinShowsOnScreenPaperAndMetafile) {
    zeltest::ScopedWorkDir work;
    AppContext ctx;
    ctx.WorkDir = work.dir_slash();
    const LimitCheck c = checkHistLimits({"10.82846", "26.68074", "1.5852"});
    ASSERT_TRUE(c.message.empty());
    plotRequests(ctx).histogram = *computeHistogram({10.82846, 26.68074}, 7, c.min, c.max, c.step);
    CElHistView view(ctx);
    std::unique_ptr<QWidget> w(view.createWidget(nullptr));
    ASSERT_EQ(view.plot().layout.raw.size(), 11u);
    w->resize(800, 600);
    fw::RecordingDc screen({800, 600, 96, 96});
    view.paint(screen);
    const auto bars = of_kind(screen, fw::DrawOp::Kind::Pattern);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_GE(bars[1].deviceBox.width(), 3);
    fw::RecordingDc page({2400, 1800, 300, 300});
    fw::PrintInfo info;
    view.onBeginPrinting(info);
    view.printPage(page, 2400, 1800);
    view.onEndPrinting({});
    const auto outlines = of_kind(page, fw::DrawOp::Kind::Rectangle);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_GE(outlines[1].deviceBox.width(), 1);
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("Hist.emf").toStdString();
    ASSERT_TRUE(view.saveMetafile(path));
    EXPECT_EQ(check_metafile(path, U_EMR_BITBLT), 2);
}

// Runs handler on the modal dialog of type D once it shows (within a second).
template <class D, class F>
void when_dialog_shows(F handler) {
    auto* timer = new QTimer;
    auto* started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, handler] {
        auto* dlg = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (dlg == nullptr && started->elapsed() < 1000) return;
        timer->stop();
        timer->deleteLater();
        delete started;
        if (dlg != nullptr) handler(dlg);
    });
    timer->start(5);
}

// From the element list through the real dialogs to the two plot windows,
// on the small data package. A track window is open beneath them: its
// toolbar gives way (hidden) to each of these windows, which have none of
// their own, and comes back with the track window.
TEST(PlotWindows, FromTheElementListThroughTheDialogs) {
    const fs::path pkg = zeltest::small_package();
    if (pkg.empty()) FAIL() << "the small data package cannot be built (see package-small/build.log)";
    zeltest::LinkedPackage linked(pkg);
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService useBoxes{boxes};
    ZelvomatLibrary lib;
    TaskApp app{lib, linked.work.dir_slash() + "bin/"};
    ASSERT_TRUE(app.initInstance());
    fw::MainFrame& mf = *app.frame();
    // The user works in the program's window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
    ASSERT_TRUE(app.routeCommand(cmd::kTasksTracks));
    fw::ChildFrame* track = mf.activeChildFrame();
    ASSERT_NE(track, nullptr);
    app.runIdle();
    ASSERT_EQ(mf.toolBarResource(), cmd::kTraceToolbar);
    ASSERT_FALSE(mf.toolBar()->isHidden());
    // The window now active has no toolbar: the main window's, hidden, at
    // the next idle moment.
    const auto noToolbar = [&](const char* what) {
        SCOPED_TRACE(what);
        app.runIdle();
        EXPECT_TRUE(mf.toolBar()->isHidden());
        EXPECT_EQ(mf.toolBarResource(), cmd::kMainFrame);
    };
    when_dialog_shows<CElSelectDlg>([](CElSelectDlg* dlg) { dlg->onOK(); });
    ASSERT_TRUE(app.routeCommand(cmd::kTasksElements));
    fw::ChildFrame* listFrame = mf.activeChildFrame();
    auto* list = dynamic_cast<CElView*>(listFrame->view());
    ASSERT_NE(list, nullptr);
    noToolbar("the element list");
    const int objects = list->list()->count();
    ASSERT_GT(objects, 20);

    // Histogram of a: the element, Prev, the element again, limits refused
    // once, then accepted.
    bool refused = false;
    when_dialog_shows<CElHistElementDlg>([&](CElHistElementDlg* dlg) {
        EXPECT_EQ(dlg->list()->count(), 9);
        dlg->list()->setCurrentIndex(8);
        when_dialog_shows<CElHistLimitsDlg>([&](CElHistLimitsDlg* limits) {
            when_dialog_shows<CElHistElementDlg>([&](CElHistElementDlg* again) {
                again->list()->setCurrentIndex(8);
                when_dialog_shows<CElHistLimitsDlg>([&](CElHistLimitsDlg* l) {
                    l->edit(HistField::Min)->setText(QStringLiteral("inf"));
                    l->edit(HistField::Max)->setText(QStringLiteral("0"));
                    l->onOK();  // "inf" holds no number
                    refused =
                        l->isVisible() && !boxes.shown.empty() && boxes.shown.back().text == "Please enter a number.";
                    l->edit(HistField::Min)->setText(QStringLiteral("0"));
                    l->edit(HistField::Max)->setText(QStringLiteral("6"));
                    l->edit(HistField::Step)->setText(QStringLiteral("0.5"));
                    l->onOK();
                });
                again->onOK();
            });
            limits->OnPrev();
        });
        dlg->onOK();
    });
    ASSERT_TRUE(app.routeCommand(cmd::kElHistogram));
    EXPECT_TRUE(refused);
    auto* hist = dynamic_cast<CElHistView*>(app.frame()->activeChildFrame()->view());
    ASSERT_NE(hist, nullptr);
    EXPECT_EQ(hist->plot().request.HistElement, 10);
    EXPECT_EQ(hist->plot().layout.bins, 12);
    int sum = 0;
    for (std::int32_t c : hist->plot().layout.raw) sum += c;
    EXPECT_EQ(sum, hist->plot().request.HistRecordCount);
    // The menu bar holds Options as a command of its own.
    bool options = false;
    for (QAction* a : app.frame()->menuBar()->actions())
        options = options || (a->menu() == nullptr && a->text() == QStringLiteral("&Options"));
    EXPECT_TRUE(options);
    noToolbar("the histogram");

    // Distribution of a and i in the plane, then Cancel in the limits.
    mf.mdiArea()->setActiveSubWindow(listFrame);
    ASSERT_EQ(dynamic_cast<CElView*>(app.frame()->activeChildFrame()->view()), list);
    when_dialog_shows<CElDistAxesDlg>([&](CElDistAxesDlg* dlg) {
        dlg->list(0)->setCurrentIndex(8);
        dlg->list(1)->setCurrentIndex(5);
        when_dialog_shows<CElDistLimitsDlg>([&](CElDistLimitsDlg* l) {
            EXPECT_FALSE(l->edit(2, 0)->isEnabled());
            EXPECT_FALSE(l->projectionBox()->isEnabled());
            l->edit(0, 0)->setText(QStringLiteral("3"));
            l->edit(0, 1)->setText(QStringLiteral("2"));
            l->onOK();
            EXPECT_EQ(boxes.shown.back().text, "'Min' mast be less 'Max'!");
            l->edit(0, 0)->setText(QStringLiteral("1"));
            l->edit(0, 1)->setText(QStringLiteral("6"));
            l->onOK();
        });
        dlg->onOK();
    });
    ASSERT_TRUE(app.routeCommand(cmd::kElDistribution));
    auto* dist = dynamic_cast<CElDistView*>(app.frame()->activeChildFrame()->view());
    ASSERT_NE(dist, nullptr);
    EXPECT_EQ(dist->request().DistPoints.size(), static_cast<std::size_t>(objects));
    EXPECT_EQ(dist->request().DistZElement, 1);
    EXPECT_DOUBLE_EQ(dist->request().limits.xMax, 6);
    noToolbar("the distribution");

    // The track window again: its toolbar, shown, and the idle moments
    // leave it there.
    mf.mdiArea()->setActiveSubWindow(track);
    app.runIdle();
    EXPECT_EQ(mf.toolBarResource(), cmd::kTraceToolbar);
    EXPECT_FALSE(mf.toolBar()->isHidden());
}

}  // namespace
