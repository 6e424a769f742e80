// The task drivers called on their own, without the main program's line
// check before them: O_C, IdCalc and PltCalc read each line as strictly as
// the line check (cntl) and refuse what it refuses with its text and the
// columns at fault, so that a caller of the exports cannot get residuals,
// identifications or a plate of a line without a position or a date.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "small_package.h"
#include "support.h"
#include "zelvomat/zelvomat.h"

namespace fs = std::filesystem;

namespace {

// An 80-column line: the designation and the date, R.A. 10 20 30.12,
// Decl. +15 30 45.1; observation lines a magnitude and band, plate lines the
// half sizes 12.0 minutes and 3.0 degrees.
std::string good_line(bool plate) {
    std::string l(80, ' ');
    auto put = [&](std::size_t col, const std::string& t) { l.replace(col - 1, t.size(), t); };
    put(1, plate ? "PLATE1" : "00001");
    put(15, "C2025 03 20.50000");
    put(33, "10 20 30.12");
    put(45, "+15 30 45.1");
    if (plate) {
        put(60, "12.0");
        put(68, "3.0");
    } else {
        put(66, "15.2 V");
    }
    put(78, "500");
    return l;
}

// One field of the line spoilt, and what the check answers for each task:
// its code (0: taken) and the columns it names (0 0: none).
struct Damage {
    const char* what;
    std::size_t col;
    std::string text;
    int err_id, err_oc;  // identification and plate lines (tasks 1, 2); O-C lines (task 3)
    int first, last;
};

std::string nul(std::size_t n = 1) { return std::string(n, '\0'); }

const std::vector<Damage>& damages() {
    static const std::vector<Damage> d = {
        {"blank R.A.", 33, std::string(11, ' '), 1, 1, 33, 43},
        {"blank Decl.", 45, std::string(11, ' '), 1, 1, 45, 55},
        {"blank date", 16, std::string(16, ' '), 1, 1, 16, 16},
        {"blank day fraction", 26, std::string(6, ' '), 1, 1, 26, 26},
        {"a zero byte in the R.A.", 36, nul(), 1, 1, 36, 36},
        {"a zero byte in the Decl.", 49, nul(), 1, 1, 49, 49},
        {"a zero byte in the year", 17, nul(), 1, 1, 17, 17},
        {"a letter in the seconds", 39, "x", 1, 1, 39, 39},
        {"day fraction 9E+300", 26, "9E+300", 1, 1, 26, 26},
        {"month 13", 21, "13", 2, 2, 16, 31},
        {"31 April", 21, "04 31", 2, 2, 16, 31},
        {"R.A. minutes 60", 36, "60", 2, 2, 33, 43},
        {"R.A. 24h 00m 01s", 33, "24 00 01.00", 2, 2, 33, 43},
        {"Decl. 91 degrees", 46, "91", 2, 2, 45, 55},
        {"decimal minutes in R.A., seconds in Decl.", 33, "10 20.50   ", 1, 1, 54, 54},
        {"blank observatory code", 78, "   ", 3, 3, 78, 80},
        {"observatory code that does not read", 78, "#12", 3, 3, 78, 80},
        {"observatory without data (250, Hubble)", 78, "250", 9, 9, 0, 0},
        {"2030: after the package, within the O-C years", 16, "2030", 7, 0, 16, 31},
        {"31 October of the first package year", 16, "2024 10 31", 7, 0, 16, 31},
        {"1750: before the O-C years", 16, "1750", 7, 7, 16, 31},
    };
    return d;
}

std::string spoilt(std::string line, const Damage& d) {
    line.replace(d.col - 1, d.text.size(), d.text);
    return line;
}

// The failure message the check's answer gives, up to the field's text.
std::string check_text(int err, int first, int last) {
    std::string t(zelvomat::checks::kCheckErrorText[static_cast<std::size_t>(err)]);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (first == 0) return t + ".";
    return t +
           (first == last ? " (column " + std::to_string(first)
                          : " (columns " + std::to_string(first) + "-" + std::to_string(last)) +
           ": \"";
}

class DriverLines : public ::testing::Test {
protected:
    void SetUp() override {
        pkg_ = zeltest::small_package_dir();
        if (pkg_.empty()) GTEST_SKIP() << "the small package could not be built";
        fs::copy_file(pkg_ + "/work/setpar", "setpar");
        zeltest::write_text("omc.cfg", "ZELV" + std::string(1414, ' '));
    }
    void TearDown() override { zelvomat::library_state().reset(); }
    // The answer of cntl for the line.
    static void expect_check(const std::string& line, int task, int err, int first, int last) {
        int e = -1, f = -1, l = -1, layout = -1;
        cntl(task, 1, &e, &f, &l, &layout, line.data(), static_cast<int>(line.size()));
        EXPECT_EQ(e, err) << "cntl, task " << task;
        if (err != 0) {
            EXPECT_EQ(f, first) << "cntl, task " << task;
            EXPECT_EQ(l, last) << "cntl, task " << task;
        }
    }
    static void write_lines(const char* file, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        zeltest::write_text(file, text);
    }
    zeltest::ScopedWorkDir wd_;
    std::string pkg_;
};

// O_C, catalogue mode: the good line and the spoilt one. A line the check
// refuses stops the run there with the check's answer: the good line's
// record stays, the spoilt one gets none.
TEST_F(DriverLines, OcRefusesWhatTheCheckRefuses) {
    const std::string good = good_line(false);
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.what);
        const std::string bad = spoilt(good, d);
        expect_check(bad, 3, d.err_oc, d.first, d.last);
        write_lines("input.oc1", {good, bad});
        const std::array<int, 12> pert{};
        int count = 0, first = 1, last = 2;
        O_C(111, 1, pert.data(), 0, &count, &first, &last, nullptr);
        const std::string message = zeltest::last_message();
        const auto records = zeltest::read_bytes("result.oc4");
        if (d.err_oc == 0) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(count, 2);
            continue;
        }
        EXPECT_EQ(message.rfind("\"input.oc1\" line 2: " + check_text(d.err_oc, d.first, d.last), 0), 0u) << message;
        EXPECT_EQ(count, 1);
        EXPECT_EQ(first, 2);
        EXPECT_EQ(records.size(), 70u);  // the good line's residuals alone
    }
}

// IdCalc: the same lines; the good line's records stay.
TEST_F(DriverLines, IdCalcRefusesWhatTheCheckRefuses) {
    const std::string good = good_line(false);
    write_lines("input.id1", {good});
    int status = 0, first = 1, last = 1;
    IdCalc(&status, &first, &last, 5.0, 5.0, nullptr);
    ASSERT_EQ(zeltest::last_message(), "");
    const std::size_t good_records = zeltest::read_bytes("result.id4").size();
    ASSERT_GT(good_records, 0u);
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.what);
        const std::string bad = spoilt(good, d);
        expect_check(bad, 2, d.err_id, d.first, d.last);
        write_lines("input.id1", {good, bad});
        status = 0, first = 1, last = 2;
        IdCalc(&status, &first, &last, 5.0, 5.0, nullptr);
        const std::string message = zeltest::last_message();
        EXPECT_EQ(message.rfind("Line 2: " + check_text(d.err_id, d.first, d.last), 0), 0u) << message;
        EXPECT_EQ(first, 2);
        EXPECT_EQ(zeltest::read_bytes("result.id4").size(), good_records);
        EXPECT_EQ(status, -static_cast<int>(good_records / 82));
    }
}

// PltCalc: the plate line spoilt in the same fields, and in its sizes.
TEST_F(DriverLines, PltCalcRefusesWhatTheCheckRefuses) {
    const std::string good = good_line(true);
    int found = -1;
    PltCalc(good.data(), static_cast<int>(good.size()), 25.0, &found);
    ASSERT_EQ(zeltest::last_message(), "");
    std::vector<Damage> plate = damages();
    plate.push_back({"R.A. size 301", 59, "301.0", 4, 4, 59, 63});
    plate.push_back({"Decl. size 76", 67, "76.0", 5, 5, 67, 70});
    plate.push_back({"both sizes 0", 59, "  0.0    0.0", 6, 6, 59, 68});
    plate.push_back({"a letter in the R.A. size", 61, "x", 1, 1, 61, 61});
    for (const Damage& d : plate) {
        SCOPED_TRACE(d.what);
        const std::string bad = spoilt(good, d);
        expect_check(bad, 1, d.err_id, d.first, d.last);
        fs::remove("result.pl4");
        fs::remove("plt.hat");
        found = -1;
        PltCalc(bad.data(), static_cast<int>(bad.size()), 25.0, &found);
        const std::string message = zeltest::last_message();
        EXPECT_EQ(message.rfind(check_text(d.err_id, d.first, d.last), 0), 0u) << message;
        EXPECT_EQ(found, 0);
        EXPECT_FALSE(fs::exists("result.pl4"));
        EXPECT_FALSE(fs::exists("plt.hat"));
    }
}

}  // namespace
