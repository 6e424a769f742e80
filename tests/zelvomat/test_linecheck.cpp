// Checks of observation and plate lines (cntl), of observatory list lines
// (cnto) and of parallax pairs (controb), through the exports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "observatory_fixture.h"
#include "tasks/libstate.h"
#include "tasks/linecheck.h"

namespace {

namespace fs = std::filesystem;
using zeltest::mpc_line;
using zeltest::MpcFields;
using zeltest::with;

class LineCheck : public ::testing::Test {
protected:
    // A fresh library for each test, current on its thread for the exports.
    zelvomat::LibraryState lib;
    // Declared after lib, so it is built once lib exists and is torn down before it; the exports
    // called by the tests act on this state. Swapping the two members would leave a current
    // pointer to a destroyed library during teardown.
    zelvomat::ScopedLibraryState current{lib};
    // The tests address the settings file by the bare name "setpar" (see the rename in
    // MissingFilesRefuseTheLineAndSayWhy), so the scratch working directory is where it sits.
    zeltest::ScopedWorkDir work;
    // Ends with a slash: other paths are made by appending names to it with +, as in data_dir +
    // "observat.dat".
    std::string data_dir;

    // Each test starts from the same ground: settings for the years 2023 to 2027 and an
    // observatory list in which code 309 has data.
    void SetUp() override {
        data_dir = work.dir_slash() + "el/";
        fs::create_directory(data_dir);
        // DateSpanOfThePackage shows what these two years give: task 2 accepts dates from 1
        // November 2023 up to 31 March 2027.
        zeltest::write_observation_settings(data_dir, 2023, 2027);
        write_list(true);
    }

    // The map key is the row of the list, not always the code on its line. Row 702 holds a line
    // for code 005, which "record of another code" expects to be refused with err 3. With
    // paranal_known false, row 309 holds only its code, so 309 becomes a code without data (err 9
    // in RebuiltListIsReadAgain).
    void write_list(bool paranal_known) {
        zeltest::write_observatory_list(
            data_dir, {
                          {0, "000   0.0000 0.62411 +0.77873 Greenwich"},
                          {244, "244                           Geocentric Occultation Observation"},
                          {248, "248                           Hipparcos"},
                          {250, "250                           Hubble Space Telescope"},
                          {309, paranal_known ? "309 289.595690.909943-0.414336Cerro Paranal" : "309"},
                          {500, "500   0.000000.000000+0.000000Geocentric"},
                          {702, "005   2.231000.659891+0.748875Line of another code"},
                          {1412, "E12 149.0642 0.85563 -0.51621 Siding Spring Survey"},
                      });
        // obswri builds observat.dat in data_dir from the list; cntl reads codes from that file,
        // and removing it makes a code check fail with err 3.
        obswri();
        // An ASSERT in a helper only leaves the helper, not the test; an empty message means the
        // list was built without complaint.
        ASSERT_EQ(zeltest::last_message(), "");
    }
};

// first and last are 1-based columns of the offending span, and 0 when the line is accepted.
// layout is 2 for seconds, 1 for decimal minutes, and 0 after a format error, as the tables show.
struct Outcome {
    int err, first, last, layout;
};

Outcome run_cntl(int task, int system, const std::string& line) {
    Outcome o{-7, -7, -7, -7};  // the check resets its outputs
    // The length goes in explicitly and no terminator is relied on;
    // TextPastTheGivenLengthIsNotRead shows cntl stops at that length.
    cntl(task, system, &o.err, &o.first, &o.last, &o.layout, line.data(), static_cast<int>(line.size()));
    return o;
}

// An O-C or identification line and a plate line, both good.
const std::string kObs =
    mpc_line({"     K25A00A", ' ', ' ', 'C', "2025 03 10.12345", "10 20 30.12", "+15 30 45.1", "18.5", 'R', "309"});
// Right ascension in degrees, three digits in columns 33-35, for system 2. Checked as hours
// (system 1), column 35 holds '5' where a blank belongs, so the table expects err 1 at 35.
const std::string kObsDegrees =
    mpc_line({"     K25A00A", ' ', ' ', 'C', "2025 03 10.12345", "155 07 31.8", "-01 02 03.4", "18.5", 'R', "309"});
// with(s, col, text) writes text starting at 1-based column col, so the R.A. size fills columns
// 59-63 and the Decl. size 67-70. Those are the spans reported for errors 4 and 5 in PlateLines.
const std::string kPlate =
    with(with(mpc_line({"PLATE 1", ' ', ' ', ' ', "2025 03 10.12345", "03 47 00.00", "+24 07 00.0", "", ' ', "309"}),
              59, " 30.0"),
         67, " 5.0");

// One row of a table: the task and angle system passed to cntl, the line, and the outcome
// expected.
struct Case {
    const char* what;
    int task, system;
    std::string line;
    Outcome want;
};

// Rows run in order on one library, so a row can see state left by earlier ones; "back to the
// first code" checks kObs again after many other codes.
void run_table(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run_cntl(c.task, c.system, c.line);
        EXPECT_EQ(o.err, c.want.err);
        EXPECT_EQ(o.first, c.want.first);
        EXPECT_EQ(o.last, c.want.last);
        EXPECT_EQ(o.layout, c.want.layout);
        // A bad line is reported only through the outputs; a message is expected only when a file
        // the check needs is missing.
        EXPECT_EQ(zeltest::last_message(), "");
    }
}

TEST_F(LineCheck, ObservationLinesInHours) {
    std::string zero_byte = kObs;
    // Index 4 is column 5; a zero byte is an ordinary bad character within the given length, not
    // an end of text, so err 1 is reported at column 5.
    zero_byte[4] = '\0';
    // In task 3 the table expects the following. Err 1 marks a misplaced character at one column,
    // or a whole angle field that is blank or has two points. Err 2 marks a value out of range
    // over the field's columns. Err 7 covers years 1799 and 2101, while 1800 passes even though it
    // lies outside the package. Err 3 marks an unreadable code in 78-80, and err 9 a code listed
    // without data.
    run_table({
        {"good line", 3, 1, kObs, {0, 0, 0, 2}},
        {"decimal minutes", 3, 1, with(with(kObs, 33, "10 20.50   "), 45, "+15 30.8   "), {0, 0, 0, 1}},
        {"letter in the year", 3, 1, with(kObs, 16, "2O25"), {1, 17, 17, 0}},
        {"blank second digit of the month", 3, 1, with(kObs, 21, "3 "), {1, 22, 22, 0}},
        {"no point in column 26", 3, 1, with(kObs, 26, "0"), {1, 26, 26, 0}},
        {"zero byte in the designation", 3, 1, zero_byte, {1, 5, 5, 0}},
        {"digit in column 35", 3, 1, with(kObs, 33, "10120 30.12"), {1, 35, 35, 0}},
        {"sign x", 3, 1, with(kObs, 45, "x"), {1, 45, 45, 0}},
        {"magnitude without its point", 3, 1, with(kObs, 66, "185 "), {1, 68, 68, 0}},
        {"letter in column 79", 3, 1, with(kObs, 78, "3A9"), {1, 79, 79, 0}},
        {"29 February 1998", 3, 1, with(kObs, 16, "1998 02 29"), {2, 16, 31, 0}},
        {"29 February 2000", 3, 1, with(kObs, 16, "2000 02 29"), {0, 0, 0, 2}},
        {"29 February 2025", 3, 1, with(kObs, 16, "2025 02 29"), {2, 16, 31, 0}},
        {"month 13", 3, 1, with(kObs, 16, "2025 13 01"), {2, 16, 31, 0}},
        {"day 0", 3, 1, with(kObs, 16, "2025 03 00"), {2, 16, 31, 0}},
        {"last moment of a month", 3, 1, with(kObs, 16, "2025 04 30.99999"), {0, 0, 0, 2}},
        {"24 h exactly", 3, 1, with(kObs, 33, "24 00 00.00"), {0, 0, 0, 2}},
        {"24 h 0.01 s", 3, 1, with(kObs, 33, "24 00 00.01"), {2, 33, 43, 2}},
        {"23 h 60 m", 3, 1, with(kObs, 33, "23 60 00.00"), {2, 33, 43, 2}},
        {"60 s", 3, 1, with(kObs, 33, "23 59 60.00"), {2, 33, 43, 2}},
        {"25 h", 3, 1, with(kObs, 33, "25 00 00.00"), {2, 33, 43, 2}},
        {"24 h 0.1 m (decimal minutes)", 3, 1, with(with(kObs, 33, "24 00.10   "), 45, "+15 30.8   "), {2, 33, 43, 1}},
        {"+90 degrees exactly", 3, 1, with(kObs, 45, "+90 00 00.0"), {0, 0, 0, 2}},
        {"-90 degrees 0.1 arc seconds", 3, 1, with(kObs, 45, "-90 00 00.1"), {2, 45, 55, 2}},
        {"60 arc minutes", 3, 1, with(kObs, 45, "+89 60 00.0"), {2, 45, 55, 2}},
        {"91 degrees", 3, 1, with(kObs, 45, "+91 00 00.0"), {2, 45, 55, 2}},
        {"decimal minutes of time with arc seconds", 3, 1, with(kObs, 33, "10 20.50   "), {1, 54, 54, 0}},
        {"seconds of time with decimal arc minutes", 3, 1, with(kObs, 45, "+15 30.8   "), {1, 51, 51, 0}},
        {"seconds with two points", 3, 1, with(with(kObs, 33, "10 20.30.12"), 45, "+15 30 45  "), {1, 33, 43, 2}},
        {"arc seconds with two points", 3, 1, with(with(kObs, 33, "10 20 30   "), 45, "+15 30.45.1"), {1, 45, 55, 2}},
        {"point where a digit belongs", 3, 1, with(kObs, 45, "+15 30.4.1 "), {1, 53, 53, 0}},
        // A line without a position: blank angles would read as 0h and 0 deg.
        {"blank R.A.", 3, 1, with(kObs, 33, std::string(11, ' ')), {1, 33, 43, 2}},
        {"blank Decl.", 3, 1, with(kObs, 45, std::string(11, ' ')), {1, 45, 55, 2}},
        {"blank R.A. and Decl.", 3, 1, with(kObs, 33, std::string(23, ' ')), {1, 33, 43, 2}},
        {"year 1799", 3, 1, with(kObs, 16, "1799"), {7, 16, 31, 2}},
        {"year 2101", 3, 1, with(kObs, 16, "2101"), {7, 16, 31, 2}},
        {"year 1800, outside the package", 3, 1, with(kObs, 16, "1800"), {0, 0, 0, 2}},
        {"blank code", 3, 1, with(kObs, 78, "   "), {3, 78, 80, 2}},
        {"code that does not read", 3, 1, with(kObs, 78, "#12"), {3, 78, 80, 2}},
        {"letter code cut short", 3, 1, with(kObs, 78, "A5 "), {3, 78, 80, 2}},
        {"code beyond the list", 3, 1, with(kObs, 78, "Z99"), {3, 78, 80, 2}},
        {"record of another code", 3, 1, with(kObs, 78, "702"), {3, 78, 80, 2}},
        {"observatory without data", 3, 1, with(kObs, 78, "250"), {9, 0, 0, 2}},
        {"free code", 3, 1, with(kObs, 78, "001"), {9, 0, 0, 2}},
        {"geocentre", 3, 1, with(kObs, 78, "500"), {0, 0, 0, 2}},
        {"occultation code", 3, 1, with(kObs, 78, "244"), {0, 0, 0, 2}},
        {"Hipparcos", 3, 1, with(kObs, 78, "248"), {0, 0, 0, 2}},
        {"letter code", 3, 1, with(kObs, 78, "E12"), {0, 0, 0, 2}},
        {"letter code in lower case", 3, 1, with(kObs, 78, "e12"), {0, 0, 0, 2}},
        {"back to the first code", 3, 1, kObs, {0, 0, 0, 2}},
    });
}

// Code 500 is the geocentre whatever the list holds: a list that ends before
// it (the codes 000-010 of an excerpt), or one whose line 501 holds another
// code, still lets its lines pass, and the observer field calls it the
// geocentre.
TEST_F(LineCheck, GeocentreNeedsNoRecord) {
    const std::string geocentric = with(kObs, 78, "500");
    // The first list ends at row 10, so it has no row 500; in the second, row 500 holds a line for
    // code 005.
    for (const auto& rows : {std::map<int, std::string>{{0, "000   0.0000 0.62411 +0.77873 Greenwich"},
                                                        {10, "010   6.921240.723655+0.688135Caussols"}},
                             std::map<int, std::string>{{500, "005   2.231000.659891+0.748875Another code"}}}) {
        zeltest::write_observatory_list(data_dir, rows);
        // Removed before obswri so that what cntl reads next comes from this list alone.
        std::filesystem::remove(data_dir + "observat.dat");
        obswri();
        ASSERT_EQ(zeltest::last_message(), "");
        // Clears what the previous pass cached; SettingsAreReadOncePerRun shows that without this
        // reset, settings read earlier stay in use.
        lib.line_check = {};
        const Outcome o = run_cntl(3, 1, geocentric);
        EXPECT_EQ(o.err, 0);
        EXPECT_EQ(run_cntl(2, 1, geocentric).err, 0);
        // Caussols exists only in the first list; in the second, row 10 is absent and code 010
        // gets err 9.
        EXPECT_EQ(run_cntl(3, 1, with(kObs, 78, "010")).err, rows.count(10) ? 0 : 9);  // a free line
        // Four bytes, but only the three code characters are passed.
        char code[4] = {'5', '0', '0', ' '};
        int err = -1, aux = -1;
        double value = -1;
        // For code 500 the test expects err 8 with 500 handed back in aux, on both lists.
        contreph(6, code, 3, &err, &value, &aux);
        EXPECT_EQ(err, 8);
        EXPECT_EQ(aux, 500);
    }
}

// System 2 takes R.A. in degrees: 360 00 00.0 passes and 0.1 arc seconds more gives err 2 over
// 33-43. "a line in hours" gives err 1 at 36 because "10 20 30.12" has '2' in column 36, where the
// degree layout wants a blank after three digits.
TEST_F(LineCheck, ObservationLinesInDegrees) {
    run_table({
        {"good line", 3, 2, kObsDegrees, {0, 0, 0, 2}},
        {"360 degrees exactly", 3, 2, with(kObsDegrees, 33, "360 00 00.0"), {0, 0, 0, 2}},
        {"360 degrees 0.1 arc seconds", 3, 2, with(kObsDegrees, 33, "360 00 00.1"), {2, 33, 43, 2}},
        {"361 degrees", 3, 2, with(kObsDegrees, 33, "361 00 00.0"), {2, 33, 43, 2}},
        {"60 arc minutes", 3, 2, with(kObsDegrees, 33, "359 60 00.0"), {2, 33, 43, 2}},
        {"60 arc seconds", 3, 2, with(kObsDegrees, 33, "359 59 60.0"), {2, 33, 43, 2}},
        {"decimal minutes", 3, 2, with(with(kObsDegrees, 33, "155 07.5   "), 45, "+15 30.8   "), {0, 0, 0, 1}},
        {"decimal minutes with arc seconds", 3, 2, with(kObsDegrees, 33, "155 07.5   "), {1, 54, 54, 0}},
        {"arc seconds with decimal minutes", 3, 2, with(kObsDegrees, 45, "+15 30.8   "), {1, 51, 51, 0}},
        {"a line in hours", 3, 2, kObs, {1, 36, 36, 0}},
        {"a line in degrees checked in hours", 3, 1, kObsDegrees, {1, 35, 35, 0}},
    });
}

// Only task 2 holds dates to the package span, with err 7 over 16-31; the last row shows task 3
// accepting the same October date.
TEST_F(LineCheck, DateSpanOfThePackage) {
    // The package runs from 1 November 2023 to the end of March 2027.
    run_table({
        {"31 October of the first year", 2, 1, with(kObs, 16, "2023 10 31.99999"), {7, 16, 31, 2}},
        {"1 November of the first year", 2, 1, with(kObs, 16, "2023 11 01.00000"), {0, 0, 0, 2}},
        {"31 March of the last year", 2, 1, with(kObs, 16, "2027 03 31.99999"), {0, 0, 0, 2}},
        {"1 April of the last year", 2, 1, with(kObs, 16, "2027 04 01.00000"), {7, 16, 31, 2}},
        {"year before", 2, 1, with(kObs, 16, "2022 12 01.00000"), {7, 16, 31, 2}},
        {"year after", 2, 1, with(kObs, 16, "2028 01 01.00000"), {7, 16, 31, 2}},
        {"O-C line of October of the first year", 3, 1, with(kObs, 16, "2023 10 31.99999"), {0, 0, 0, 2}},
    });
}

// Task 1 bounds the R.A. size at 300 and the Decl. size at 75; both sizes zero or blank give err 6
// over 59-68. kObs as a plate line fails at 68 because its magnitude "18.5" puts a point there, as
// in "Decl. size with its point in 68".
TEST_F(LineCheck, PlateLines) {
    // The Decl. size blanked, so the cases built on this line show that an R.A. size alone is
    // enough.
    const std::string dec_blank = with(kPlate, 67, "    ");
    run_table({
        {"good plate", 1, 1, kPlate, {0, 0, 0, 2}},
        {"both sizes 0", 1, 1, with(with(kPlate, 59, "  0.0"), 67, " 0.0"), {6, 59, 68, 2}},
        {"both sizes blank", 1, 1, with(dec_blank, 59, "     "), {6, 59, 68, 2}},
        {"R.A. 300", 1, 1, with(kPlate, 59, "300.0"), {0, 0, 0, 2}},
        {"R.A. 301", 1, 1, with(kPlate, 59, "301.0"), {4, 59, 63, 2}},
        {"R.A. 300.1", 1, 1, with(kPlate, 59, "300.1"), {4, 59, 63, 2}},
        {"Decl. 75", 1, 1, with(kPlate, 67, "75.0"), {0, 0, 0, 2}},
        {"Decl. 76", 1, 1, with(kPlate, 67, "76.0"), {5, 67, 70, 2}},
        {"whole R.A. 12 with column 62 blank", 1, 1, with(dec_blank, 59, " 12  "), {0, 0, 0, 2}},
        {"R.A. 3.0 alone", 1, 1, with(dec_blank, 59, "  3.0"), {0, 0, 0, 2}},
        {"letter in the R.A. size", 1, 1, with(kPlate, 59, " O3.0"), {1, 60, 60, 0}},
        {"Decl. size with its point in 68", 1, 1, with(kPlate, 67, " .50"), {1, 68, 68, 0}},
        {"Decl. size with a digit in 69", 1, 1, with(kPlate, 67, " 555"), {1, 69, 69, 0}},
        {"October of the first year", 1, 1, with(dec_blank, 16, "2023 10 15.00000"), {7, 16, 31, 2}},
        {"the same line as an O-C line", 3, 1, with(dec_blank, 16, "2023 10 15.00000"), {0, 0, 0, 2}},
        {"an O-C line with its magnitude as a plate line", 1, 1, kObs, {1, 68, 68, 0}},
    });
}

TEST_F(LineCheck, TextPastTheGivenLengthIsNotRead) {
    // Only 71 characters are given, in a buffer of exactly that size: the
    // code in columns 78-80 lies beyond them and counts as blank.
    const std::vector<char> cut(kObs.begin(), kObs.begin() + 71);
    int err = -1, first = -1, last = -1, layout = -1;
    cntl(3, 1, &err, &first, &last, &layout, cut.data(), static_cast<int>(cut.size()));
    // The same outcome as "blank code" in the hours table: missing columns count as blanks.
    EXPECT_EQ(err, 3);
    EXPECT_EQ(first, 78);
    EXPECT_EQ(last, 80);
}

// kObs fills exactly 80 columns, so extra text starts at 81. With "\r\n\r\n" the last pair is the
// line end and the first pair, at 81-82, is the error. With 9920 extra characters the span runs
// from 81 to 80 + 9920 = 10000, and the plate case's final CR LF is left out of it.
TEST_F(LineCheck, NothingButBlanksAndALineEndPastColumn80) {
    // Past column 80 a line may hold blanks and its record's line end; any
    // other character makes it a line longer than the format, a format error
    // from that character to the end of the text (before its line end), not
    // a line whose columns past 80 are dropped unseen.
    run_table({
        {"CR LF", 3, 1, kObs + "\r\n", {0, 0, 0, 2}},
        {"LF", 3, 1, kObs + "\n", {0, 0, 0, 2}},
        {"CR", 3, 1, kObs + "\r", {0, 0, 0, 2}},
        {"blanks and CR LF", 2, 1, kObs + "     \r\n", {0, 0, 0, 2}},
        {"blanks", 1, 1, kPlate + "   ", {0, 0, 0, 2}},
        {"control characters and a word", 3, 1, kObs + "\x01\x02 more", {1, 81, 87, 0}},
        {"a word after blanks, CR LF", 2, 1, kObs + "   x\r\n", {1, 84, 84, 0}},
        {"two line ends", 3, 1, kObs + "\r\n\r\n", {1, 81, 82, 0}},
        {"10,000 characters", 3, 1, kObs + std::string(9920, '7'), {1, 81, 10000, 0}},
        {"a plate line of 10,000 characters", 1, 1, kPlate + std::string(9920, '7') + "\r\n", {1, 81, 10000, 0}},
    });
}

TEST_F(LineCheck, MissingFilesRefuseTheLineAndSayWhy) {
    fs::rename("setpar", "setpar.away");
    Outcome o = run_cntl(2, 1, kObs);
    // Without settings, task 2 cannot check the date and reports err 7 at column 16.
    EXPECT_EQ(o.err, 7);
    EXPECT_EQ(o.first, 16);
    EXPECT_NE(zeltest::last_message().find("setpar"), std::string::npos) << zeltest::last_message();
    // Task 3 also needs the settings: it fails on the code with err 3 at 78, and the message names
    // setpar again, so the failed read was not kept as an answer.
    o = run_cntl(3, 1, kObs);
    EXPECT_EQ(o.err, 3);
    EXPECT_EQ(o.first, 78);
    EXPECT_NE(zeltest::last_message().find("setpar"), std::string::npos) << zeltest::last_message();
    // The settings are back: the next check reads them.
    fs::rename("setpar.away", "setpar");
    // No reset of lib.line_check is needed here: the settings were never read successfully, so the
    // next check reads them.
    run_table({{"settings back", 2, 1, kObs, {0, 0, 0, 2}}});

    // With observat.dat gone, even a code present in the list fails with err 3, and the message
    // names the file.
    fs::remove(fs::path(data_dir) / "observat.dat");
    o = run_cntl(3, 1, with(kObs, 78, "E12"));
    EXPECT_EQ(o.err, 3);
    EXPECT_NE(zeltest::last_message().find("observat.dat"), std::string::npos) << zeltest::last_message();
}

TEST_F(LineCheck, SettingsAreReadOncePerRun) {
    run_table({{"2024 within the package", 2, 1, with(kObs, 16, "2024"), {0, 0, 0, 2}}});
    zeltest::write_observation_settings(data_dir, 2025, 2029);
    // The file now gives 2025-2029, but the span read in the first check still applies within the
    // run.
    run_table({{"same run: the years read first", 2, 1, with(kObs, 16, "2024"), {0, 0, 0, 2}}});
    lib.line_check = {};  // as a driver does at the start of a run
    // After the reset the new span is read, and 2024 falls outside it: err 7.
    run_table({{"new run: the new years", 2, 1, with(kObs, 16, "2024"), {7, 16, 31, 2}}});
}

// A different rule from the settings: the rebuilt list is noticed without resetting
// lib.line_check.
TEST_F(LineCheck, RebuiltListIsReadAgain) {
    run_table({{"Paranal listed", 3, 1, kObs, {0, 0, 0, 2}}});
    // The user empties the line of 309 and the list is rebuilt in place,
    // within one tick of the file system's clock (the time is set back).
    const fs::path list = fs::path(data_dir) / "observat.dat";
    const auto time_before = fs::last_write_time(list);
    write_list(false);
    // Restoring the old modification time leaves the two lists with equal times, so the expected
    // err 9 shows that the change is found although the time has not moved.
    fs::last_write_time(list, time_before);
    run_table({{"Paranal emptied", 3, 1, kObs, {9, 0, 0, 2}}});
}

// ---- Observatory list lines -------------------------------------------------------

TEST(ObservatoryLineCheck, EditedLines) {
    // code is the row the line is checked for; err and col are what cnto reports, with col
    // 1-based.
    struct LineCase {
        const char* what;
        int code;
        std::string line;
        int err, col;
    };
    const std::string paranal = "309 289.595690.909943-0.414336Cerro Paranal";
    std::string zero_in_name = paranal;
    // Padding to 79 columns puts index 50, column 51, inside the name, where the case expects the
    // error.
    zero_in_name += std::string(79 - zero_in_name.size(), ' ');
    zero_in_name[50] = '\0';
    // cnto gives err 8 for row 500 whatever its line holds, 10 when the line's code differs from
    // the row, 1 for a misplaced character, and 2 for a longitude above 360 at column 5. Text past
    // column 79 is accepted.
    const LineCase cases[] = {
        {"good line", 309, paranal, 0, 0},
        {"line padded to 79 and beyond", 309, paranal + std::string(60, '!'), 0, 0},
        {"name of any printable characters", 309, "309 289.595690.909943-0.414336~!@#$%^&*()_+{}|:<>?", 0, 0},
        {"no name", 309, paranal.substr(0, 30), 0, 0},
        {"few decimals", 309, "309 289.5    0.9     -0.4     Cerro Paranal", 0, 0},
        {"row of the geocentre", 500, "500   0.000000.000000+0.000000Geocentric", 8, 1},
        {"geocentre, even with another code", 500, paranal, 8, 1},
        {"code changed", 100, "101 289.595690.909943-0.414336Somewhere", 10, 1},
        {"letter code in lower case", 1412, "e12 149.064200.855630-0.516210Siding Spring Survey", 0, 0},
        {"code that does not read", 9, "#09   0.000000.000000+0.000000Nowhere", 1, 1},
        {"letter in the code's digits", 309, "3O9 289.595690.909943-0.414336Cerro Paranal", 1, 2},
        {"no blank in column 4", 309, "309x289.595690.909943-0.414336Cerro Paranal", 1, 4},
        {"point in column 9", 309, "309 2895.9569.909943-0.414336 Cerro Paranal", 1, 8},
        {"no decimal of the longitude", 309, "309 289.     0.909943-0.414336Cerro Paranal", 1, 9},
        {"rho sin phi' without sign column", 309, "309 289.595690.9099430.4143360Cerro Paranal", 1, 22},
        {"blank line of a free code", 309, "309", 1, 7},
        {"zero byte in the name", 309, zero_in_name, 1, 51},
        {"longitude 360", 309, "309 360.000000.909943-0.414336Cerro Paranal", 0, 0},
        {"longitude above 360", 309, "309 360.000010.909943-0.414336Cerro Paranal", 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int err = -1, col = -1;
        const std::string before = c.line;
        cnto(c.code, c.line.data(), static_cast<int>(c.line.size()), &err, &col);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(col, c.col);
        // The checked line must come back unchanged.
        EXPECT_EQ(c.line, before);
        EXPECT_EQ(zeltest::last_message(), "");
    }
}

// ---- Parallax pairs -----------------------------------------------------------------

TEST(ParallaxPairCheck, Pairs) {
    // field names the text at fault, 1 or 2; both zero gives err 8 with field 3.
    struct PairCase {
        int kind;
        const char* t1;
        const char* t2;
        int err, field;
    };
    // clang-format off
    const PairCase cases[] = {
        {1, "0.62411", "+0.77873", 0, 0},
        {1, "  0.909943  ", "-0.414336   ", 0, 0},
        {1, "1.1", "-1.1", 0, 0},
        {1, "0", "0", 8, 3},
        {1, "0.0", "-0.000", 8, 3},
        {1, "0.5", "-1.2", 2, 2},
        {1, "1.2", "0.1", 2, 1},
        {1, "-0.1", "0.1", 2, 1},
        {1, "abc", "0.1", 1, 1},
        {1, "0.5", "0.1x", 1, 2},
        {1, "0.5.1", "0.1", 1, 1},
        {1, "", "0.5", 1, 1},
        {1, "0.5", "     ", 1, 2},
        {2, "45.5", "-10", 2, 2},
        {2, "91", "100", 2, 1},
        {2, "-90", "0", 0, 0},
        {2, "-33.2692", "1149", 0, 0},
        {3, "1000", "-5", 0, 0},
        {3, "1000", "x", 1, 2},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " \"" + c.t1 + "\", \"" + c.t2 + "\"");
        // Mutable copies, so that changes made through the pointers would show in the comparisons
        // after the call.
        std::string t1 = c.t1, t2 = c.t2;
        int err = -1, field = -1;
        controb(c.kind, t1.data(), static_cast<int>(t1.size()), t2.data(), static_cast<int>(t2.size()), &err, &field);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(t1, c.t1);
        EXPECT_EQ(t2, c.t2);
    }
}

TEST(ParallaxPairCheck, OnlyTheGivenLengthIsRead) {
    // "0.5" given as 3 characters of "0.5x": the x is not part of the text.
    const std::vector<char> a{'0', '.', '5'};
    const std::vector<char> b{'0', '.', '8'};
    int err = -1, field = -1;
    // The length 3 is all controb sees; the vectors carry no terminator after the digits.
    controb(1, a.data(), 3, b.data(), 3, &err, &field);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(field, 0);
}

}  // namespace
