// The element list on a small catalogue: which objects a query lists, the
// texts of the cells through the record cache, the sort order of each column,
// Task Info, the export lines, the print file and its pages.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "element_fixture.h"
#include "shell_support.h"
#include "zelvo/graphics/elexport.h"
#include "zelvo/graphics/ellist.h"

namespace {

namespace fs = std::filesystem;
using namespace zelvo::elements;
using zeltest::FixtureObject;
using zelvo::PaperKind;
using zelvo::PrintItem;
using zelvo::PrintPage;

// Used as a derived key that cannot be had; the comparisons below check that it sorts after every
// number in both directions and never before itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Both infinities also count as values that cannot be had: ValueLess puts kInf and -kInf after
// every finite number, not at the two ends.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Ten records, eight numbered; number 3 is absent.
std::vector<FixtureObject> catalogue_objects() {
    // Fields are name, H text, G text (nullopt for none), then M, Peri, Node, i, e and a. With the
    // default of eight numbered, records 8 and 9 (K15V00A, J99A12B) are unnumbered, and record 2,
    // with empty name and blank H, is absent, so a list without conditions shows nine rows.
    return {
        {"Ceres", " 3.33", " 0.12", 231.5, 73.3, 80.2, 10.6, 0.0796, 2.766},
        {"pallas", " 4.12", "   11", 211.5, 310.9, 172.9, 34.9, 0.23, 2.77},
        {"", "     ", std::nullopt, 0, 0, 0, 0, 0, 0},
        {"Vesta", " 3.20", " 0.32", 26.8, 151.5, 103.7, 7.1, 0.09, 2.36},
        {"Eros", "10.38", std::nullopt, 100, 178.9, 304.3, 10.8, 0.223, 1.458},
        {"PALLAS", "15.00", std::nullopt, 50, 40, 30, 8, 0.14, 3.97},
        {"Hektor", " 7.20", " 0.15", 300, 180, 342, 18.2, 0.02, 5.24},
        {"Aethra", "11.00", std::nullopt, 5, 250, 350, 25, 0.39, 2.6},
        {"K15V00A", "18.40", std::nullopt, 1, 2, 3, 4, 0.1, 2.5},
        {"J99A12B", "16.00", std::nullopt, 1, 2, 3, 4, 0.05, 1.0},
    };
}

// Writes a catalogue into a fixture directory and opens its caches once; every list in a test is
// then built from the same cache and fake library, so lists built with different setups see the
// same records.
struct ListFixture {
    zeltest::FixtureCatalogue cat;
    zeltest::FakeLibrary lib;
    // Held by shared pointer because ElementList takes it that way and SortItems and the MOID test
    // reach it through the fixture too.
    std::shared_ptr<CatalogueCache> cache = std::make_shared<CatalogueCache>();

    // openOrBuild failing is only recorded, not fatal, so a broken build shows up as failures of
    // the later checks.
    explicit ListFixture(const std::vector<FixtureObject>& objects = catalogue_objects(), std::int32_t numbered = 8) {
        cat.write(objects, numbered);
        EXPECT_TRUE(cache->openOrBuild(cat.settings()));
    }
    // Code 0 gives a list without a derived column: its Task Info has no Function part and the
    // print file has one line per object.
    ElementListSetup setup(int code = 0) const {
        ElementListSetup s;
        s.numbered = cat.settings().numbered;
        s.query.QueryFunctionCode = code;
        s.derived.catalogueEpochJd = 2461000.5;
        return s;
    }
    // Each call builds a fresh list, running the query and any derived values anew.
    ElementList list(const ElementListSetup& s) { return ElementList(cache, s, lib); }
};

// Reads the name column row by row, so the result follows the list's current sort order.
std::vector<std::string> names(ElementList& l) {
    std::vector<std::string> out;
    for (int row = 0; row < l.count(); ++row) out.push_back(l.cellText(row, kColumnName));
    return out;
}

using Names = std::vector<std::string>;

// Each case starts from a fresh setup, changes only the rows it tests, and lists the names in
// record order.
TEST(ElementList, QueriesOverTheCatalogue) {
    ListFixture f;
    struct Case {
        const char* what;
        std::function<void(ElementListSetup&)> set;
        Names listed;
    };
    const Case cases[] = {
        {"no condition: every present object",
         [](ElementListSetup&) {},
         {"Ceres", "pallas", "Vesta", "Eros", "PALLAS", "Hektor", "Aethra", "K15V00A", "J99A12B"}},
        {"H at most 8",
         [](ElementListSetup& s) {
             // Upper bound on H is inclusive; Ceres 3.33, pallas 4.12, Vesta 3.20 and Hektor 7.20
             // pass, Eros 10.38 and the fainter ones do not.
             s.query.rows[kH].flags = kUpper;
             s.query.rows[kH].upper = 8;
         },
         {"Ceres", "pallas", "Vesta", "Hektor"}},
        {"names beginning with pa, in any case",
         [](ElementListSetup& s) {
             // An equal condition on the name matches as a case-blind prefix: "Pa" takes pallas
             // and PALLAS and nothing else.
             s.query.rows[kName].flags = kEqual;
             s.query.rows[kName].textEqual = "Pa";
         },
         {"pallas", "PALLAS"}},
        {"G from 0.15: objects without G count as 0.15",
         [](ElementListSetup& s) {
             // Ceres 0.12 and pallas 0.11 (read from "   11") fall below; Hektor at exactly 0.15
             // passes, so the lower bound is inclusive, and every object without G passes as 0.15.
             s.query.rows[kG].flags = kLower;
             s.query.rows[kG].lower = 0.15;
         },
         {"Vesta", "Eros", "PALLAS", "Hektor", "Aethra", "K15V00A", "J99A12B"}},
        {"number 5 alone",
         [](ElementListSetup& s) {
             // The integer bounds are record indices, one less than the number: 4 to 4 selects
             // record 4, Eros, number 5.
             s.query.rows[kNumber].flags = kLower | kUpper | kJoined;
             s.query.rows[kNumber].intLower = s.query.rows[kNumber].intUpper = 4;
         },
         {"Eros"}},
        // The unnumbered objects (records 9 and 10) have no number: no
        // condition on the number lets them in, whatever their record.
        {"numbers from 1: the numbered objects only",
         [](ElementListSetup& s) {
             // A lower bound of 0 still rejects records 8 and 9, since unnumbered objects fail any
             // number condition.
             s.query.rows[kNumber].flags = kLower;
             s.query.rows[kNumber].intLower = 0;
         },
         {"Ceres", "pallas", "Vesta", "Eros", "PALLAS", "Hektor", "Aethra"}},
        {"numbers up to 10",
         [](ElementListSetup& s) {
             // Upper bound 9 would reach every record; the two unnumbered ones are still left out.
             s.query.rows[kNumber].flags = kUpper;
             s.query.rows[kNumber].intUpper = 9;
         },
         {"Ceres", "pallas", "Vesta", "Eros", "PALLAS", "Hektor", "Aethra"}},
        {"number 9, the place of an unnumbered object",
         [](ElementListSetup& s) {
             // Record 8 exists but is unnumbered, so the equal condition finds nothing.
             s.query.rows[kNumber].flags = kEqual;
             s.query.rows[kNumber].intEqual = 8;
         },
         {}},
        {"the object list: 2, 3 (absent), 9",
         [](ElementListSetup& s) {
             // Unlike the number conditions, the object list holds one-based record positions and
             // reaches unnumbered objects: 9 is record 8, K15V00A; 3 is the absent record and is
             // dropped.
             s.query.UseObjectList = true;
             s.query.ObjectListSet = {2, 3, 9};
         },
         {"pallas", "K15V00A"}},
        {"code 7 without a condition: aphelion beyond 1.1 AU",
         [](ElementListSetup& s) { s.query.QueryFunctionCode = 7; },
         {"Ceres", "pallas", "Vesta", "Eros", "PALLAS", "Hektor", "Aethra", "K15V00A"}},
        {"perihelion within 1.3 AU",
         [](ElementListSetup& s) {
             // Code 1 is a(1-e): Eros 1.458 x 0.777 = 1.133 and J99A12B 1.0 x 0.95 = 0.95 are
             // within 1.3, Vesta at 2.36 x 0.91 = 2.15 is not.
             s.query.QueryFunctionCode = 1;
             s.query.rows[kFunction].flags = kUpper;
             s.query.rows[kFunction].upper = 1.3;
         },
         {"Eros", "J99A12B"}},
    };
    // set runs on the copy before the list is built, so each case sees only its own conditions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementListSetup s = f.setup();
        c.set(s);
        ElementList l = f.list(s);
        EXPECT_EQ(names(l), c.listed);
    }
}

// Code 2 gives the derived column a(1+e): for Ceres 2.766 x 1.0796 = 2.98617, shown with five
// decimals.
TEST(ElementList, CellTexts) {
    ListFixture f;
    ElementListSetup s = f.setup(2);
    ElementList l = f.list(s);
    // Ten records less the absent one.
    ASSERT_EQ(l.count(), 9);
    // Twelve columns: number, name, H, G, M, Peri, Node, i, e, n, a and the derived value; n is
    // taken from the list itself since it is computed from a, and the others are fixed-width
    // texts.
    const std::vector<std::string> ceres = {"     1",    "Ceres",          " 3.33",     " 0.12",
                                            "231.50000", " 73.30000",      " 80.20000", "10.60000",
                                            "0.0796000", l.cellText(0, 9), "2.7660000", "2.98617"};
    for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(l.cellText(0, c), ceres[static_cast<std::size_t>(c)]) << c;
    // An unnumbered object shows no number; its G is "  X".
    EXPECT_EQ(l.cellText(7, kColumnNumber), "");
    // Row 7 is record 8: the absent record 2 is skipped, so rows after it are one behind their
    // records.
    EXPECT_EQ(l.cellText(7, kColumnName), "K15V00A");
    // An object without G shows "  X" rather than a blank.
    EXPECT_EQ(l.cellText(7, kColumnG), "  X");
    // For an element column the value is the element itself, here a.
    EXPECT_EQ(l.value(0, 10), l.elements(0).a);
    // The derived value is kept unrounded; only its text has five decimals.
    EXPECT_DOUBLE_EQ(l.value(0, kColumnDerived), 2.766 * 1.0796);

    // The list texts of the derived values.
    struct Case {
        int code;
        double v;
        bool calendar;
        const char* text;
    };
    // Code 11 shows three decimals and a positive value too small for them as "0.001"; code 7 two
    // decimals; code 15 the date text with or without calendar form; NaN and a value too wide give
    // ten asterisks; code 6 right-aligns five decimals in ten characters.
    const Case cases[] = {
        {11, 0.0002, true, "0.001"},
        {11, 939.4, true, "939.400"},
        {7, 12.345, true, "12.35"},
        {15, 20251121.12345, true, "20251121.12345"},
        {15, 2461000.62345, false, "2461000.62345"},
        {4, kNaN, true, "**********"},
        {1, 1e12, true, "**********"},
        {6, 2.5, true, "   2.50000"},
    };
    for (const Case& c : cases) EXPECT_EQ(derivedValueText(c.code, c.v, c.calendar), c.text) << c.code;
}

TEST(ElementList, RecordCacheFollowsTheHints) {
    // All 200 are numbered; a grows by 0.001 per record so every orbit differs.
    std::vector<FixtureObject> many(200);
    for (std::size_t k = 0; k < many.size(); ++k)
        many[k] = {"Object " + std::to_string(k + 1),   " 9.00", std::nullopt, 1, 2, 3, 4, 0.1,
                   2.0 + 0.001 * static_cast<double>(k)};
    ListFixture f(many, 200);
    ElementList l = f.list(f.setup());
    // Hints are inclusive: rows 0 to 40 are 41 loads.
    l.cacheHint(0, 40);
    EXPECT_EQ(l.recordLoads(), 41);
    // Rows already held are not loaded again: 41 + 31 new rows = 72.
    l.cacheHint(100, 130);
    EXPECT_EQ(l.recordLoads(), 72);  // rows 100..130 only
    // A hint inside the held range loads nothing.
    l.cacheHint(110, 120);
    EXPECT_EQ(l.recordLoads(), 72);  // held already
    // Showing held rows reads the record cache without loads.
    for (int row = 100; row <= 130; ++row) EXPECT_EQ(l.cellText(row, 1), "Object " + std::to_string(row + 1));
    EXPECT_EQ(l.recordLoads(), 72);
    // A hint wider than the cache: every row of it is right when shown.
    l.cacheHint(0, 150);
    // Rows 0 to 150 are more than the cache holds; each row shown is still right, so rows outside
    // it are loaded when needed.
    for (int row = 0; row <= 150; ++row) EXPECT_EQ(l.cellText(row, 1), "Object " + std::to_string(row + 1));
    // After a sort the cache holds the first 64 rows of the new order.
    l.sort(kColumnNumber, false);
    // Loads counted after the sort, so the next loop checks that its rows were loaded by the sort
    // itself.
    const long long afterSort = l.recordLoads();
    // Descending by number puts Object 200 first; row k shows Object 200 - k.
    for (int row = 0; row < 64; ++row) EXPECT_EQ(l.cellText(row, 1), "Object " + std::to_string(200 - row));
    EXPECT_EQ(l.recordLoads(), afterSort);
}

// Each case evaluates a comparator once and checks the result; the slope cases use a G of -1000,
// which SlopeLess compares as 0.15.
TEST(ElementList, Comparisons) {
    struct Case {
        const char* what;
        bool result;
        bool expected;
    };
    const Case cases[] = {
        {"IndexLess", IndexLess(3, 7), true},
        {"IndexGreater", IndexGreater(3, 7), false},
        {"names case-blind", NameLess("ceres", "PALLAS"), true},
        {"equal names", NameLess("PALLAS", "pallas") || NameLess("pallas", "PALLAS"), false},
        {"only 18 characters", NameLess("Abcdefghijklmnopqr1", "Abcdefghijklmnopqr2"), false},
        {"shorter first", NameLess("Pall", "Pallas"), true},
        {"NameGreater", NameGreater("Vesta", "ceres"), true},
        {"ValueLess", ValueLess(1, 2), true},
        {"NaN after numbers", ValueLess(kNaN, 1e300), false},
        {"numbers before NaN", ValueLess(-1e300, kNaN), true},
        {"inf after numbers", ValueLess(kInf, 1e300), false},
        {"-inf after numbers", ValueLess(-kInf, 0), false},
        {"NaN not before NaN", ValueLess(kNaN, kNaN), false},
        {"descending: NaN still last", ValueGreater(kNaN, 1), false},
        {"descending: numbers first", ValueGreater(1, kNaN), true},
        {"ValueGreater", ValueGreater(2, 1), true},
        {"missing G as 0.15", SlopeLess(-1000, 0.15) || SlopeLess(0.15, -1000), false},
        {"missing G below 0.2", SlopeLess(-1000, 0.2), true},
        {"SlopeGreater", SlopeGreater(-1000, 0.12), true},
        {"NC first three characters", NcLess("3:2xyz", "3:2abc"), false},
        {"blank NC first", NcLess("   ", "1:1"), true},
        {"NcGreater", NcGreater("5:2", "3:2"), true},
    };
    // Prints the case name on failure since the results are plain bools.
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(ElementList, Sorting) {
    ListFixture f;
    ElementList byName = f.list(f.setup());
    // Case-blind ascending sort; pallas (record 1) stays before PALLAS (record 5), as the sort
    // keeps equal keys in order.
    byName.sort(kColumnName, true);
    // pallas and PALLAS are equal keys: they keep their order.
    EXPECT_EQ(names(byName),
              (Names{"Aethra", "Ceres", "Eros", "Hektor", "J99A12B", "K15V00A", "pallas", "PALLAS", "Vesta"}));
    // The number column sorts by record index, so descending puts the unnumbered records 9 and 8
    // first and Ceres, record 0, last of nine.
    byName.sort(kColumnNumber, false);
    EXPECT_EQ(byName.cellText(0, kColumnName), "J99A12B");  // unnumbered first
    EXPECT_EQ(byName.cellText(8, kColumnName), "Ceres");

    ElementList byG = f.list(f.setup());
    // Ascending G: pallas 0.11, Ceres 0.12, then every object without G as 0.15 together with
    // Hektor's 0.15 in record order, and Vesta 0.32 last.
    byG.sort(kColumnG, true);
    EXPECT_EQ(names(byG),
              (Names{"pallas", "Ceres", "Eros", "PALLAS", "Hektor", "Aethra", "K15V00A", "J99A12B", "Vesta"}));

    // A derived column with values that cannot be had: they come last both
    // ways (code 7 of an orbit inside 1 AU).
    std::vector<FixtureObject> odd = catalogue_objects();
    // Records 8 and 9 become unnumbered inner orbits, a 0.5 and 0.7.
    odd[9] = {"Inner", "16.00", std::nullopt, 1, 2, 3, 4, 0.05, 0.5};
    odd[8] = {"Inner2", "16.00", std::nullopt, 1, 2, 3, 4, 0.05, 0.7};
    // Default numbered count of 8, so Inner and Inner2 stay unnumbered.
    ListFixture g(odd);
    ElementListSetup s = g.setup(3);  // a(1-e^2): all finite ...
    // Overrides code 3, so the derived column is a(1-e).
    s.query.QueryFunctionCode = 1;
    ElementList values = g.list(s);
    // Inner has the smallest a(1-e), 0.5 x 0.95 = 0.475.
    values.sort(kColumnDerived, true);
    EXPECT_EQ(values.cellText(0, kColumnName), "Inner");
    values.sort(kColumnDerived, false);
    // Hektor has the largest, 5.24 x 0.98 = 5.135.
    EXPECT_EQ(values.cellText(0, kColumnName), "Hektor");

    // Four bare items with keys NaN, 2, inf, 1 on records 0 to 3 test SortItems without a list.
    std::vector<ElementListItem> items(4);
    const double keys[4] = {kNaN, 2, kInf, 1};
    for (int k = 0; k < 4; ++k) {
        items[static_cast<std::size_t>(k)].record = k;
        items[static_cast<std::size_t>(k)].value = keys[k];
    }
    // Ascending: 1 (record 3), 2 (record 1), then NaN and inf in their old order (records 0, 2).
    SortItems(items, kColumnDerived, true, *g.cache, 1);
    EXPECT_EQ((std::vector<std::int32_t>{items[0].record, items[1].record, items[2].record, items[3].record}),
              (std::vector<std::int32_t>{3, 1, 0, 2}));
    // Descending reverses the numbers only; records 0 and 2 still come last in the same order.
    SortItems(items, kColumnDerived, false, *g.cache, 1);
    EXPECT_EQ((std::vector<std::int32_t>{items[0].record, items[1].record, items[2].record, items[3].record}),
              (std::vector<std::int32_t>{1, 3, 0, 2}));
}

TEST(ElementList, CommensurabilityColumn) {
    ListFixture f;
    // The fixed object -5 has elements epoch, M, Peri, Node, i, e and n in radians per day;
    // ncRange appears in Task Info as ieps.
    ElementListSetup s = f.setup(kCodeCommensurability);
    s.derived.fixedObjectNumber = -5;
    s.derived.fixedObjectElements = {2461000.5, 0, 0, 0, 0.0228, 0.0484, 0.00145021};  // Jupiter
    s.derived.ncRange = 50;
    ElementList l = f.list(s);
    // Row 4 is PALLAS, a 3.97, shown as 3:2; row 5, Hektor at 5.24, as 1:1.
    EXPECT_EQ(l.cellText(4, kColumnName), "PALLAS");
    EXPECT_EQ(l.cellText(4, kColumnDerived), "3:2");
    EXPECT_EQ(l.cellText(5, kColumnDerived), "1:1");
    // The item keeps its text padded to 14 characters; the cell text is trimmed.
    EXPECT_EQ(l.items()[5].derivedText(), "1:1           ");
    // The numeric value of this column is 0; sorting goes by the text.
    EXPECT_EQ(l.value(5, kColumnDerived), 0);
    // Descending by the first three characters, equal texts kept in record order and blanks last.
    l.sort(kColumnDerived, false);
    // Descending: the blank texts (no commensurability) last; equal texts
    // keep their order.
    EXPECT_EQ(names(l),
              (Names{"Aethra", "Ceres", "pallas", "PALLAS", "K15V00A", "Hektor", "Vesta", "Eros", "J99A12B"}));
    EXPECT_EQ(l.cellText(0, kColumnDerived), "8:3");
    EXPECT_EQ(l.cellText(8, kColumnDerived), "");
    // Task Info names the function with the fixed object number and ieps.
    EXPECT_EQ(l.taskInfo()[1], "Records: 9;  Function: NC (-5, ieps=50)");
}

TEST(ElementList, TaskInfo) {
    ListFixture f;
    ElementListSetup s = f.setup(16);
    // The query text goes into Task Info as it stands, leading blanks included.
    s.query.QueryText = "   ( H <= 8 ) ";
    s.query.rows[kH].flags = kUpper;
    s.query.rows[kH].upper = 8;
    s.query.UseObjectList = true;
    s.query.ObjectListFile = "/home/astronomer/lists/" + std::string(30, 'x') + ".txt";
    // H at most 8 over numbers 1, 2 and 4 leaves Ceres, pallas and Vesta: three records.
    s.query.ObjectListSet = {1, 2, 4};
    // Without calendar form the code 16 label ends in (JD).
    s.derived.calendarDateForm = false;
    ElementList l = f.list(s);
    const auto info = l.taskInfo();
    EXPECT_EQ(info[0], "Filter:   ( H <= 8 ) ");
    EXPECT_EQ(info[1], "Records: 3;  Function: T_AscNode(JD)");
    // A long list path keeps its last 32 characters after "...".
    EXPECT_EQ(info[2], "Object List: ..." + std::string(28, 'x') + ".txt");
    ElementListSetup moid = f.setup(12);
    moid.derived.fixedObjectNumber = 433;
    // Code 12 shows MOID with the fixed object number in parentheses.
    EXPECT_EQ(f.list(moid).taskInfo()[1], "Records: 9;  Function: MOID  (433)");
    // Without query text, function or object list, only the record count line has text.
    EXPECT_EQ(f.list(f.setup()).taskInfo(), (std::array<std::string, 3>{"", "Records: 9;", ""}));
}

// A comet that its catalogue gives no magnitude (H and G both 0 in the
// package) shows G blank, as it shows H, in the list and in the export; a
// comet with a magnitude law shows its G, 0 too when it has an H.
TEST(ElementList, AnObjectWithoutMagnitudeShowsNoG) {
    // Three numbered comets: blank H with G 0 shows G blank; H 11 with G 0 shows " 0.00"; Halley
    // keeps "10.00".
    ListFixture f({{"1P/Halley", " 5.50", "10.00", 10, 20, 30, 162.2, 0.967, 17.9},
                   {"C/1995 O1", "     ", " 0.00", 10, 20, 30, 89.4, 0.995, 186.0},
                   {"29P/Schwassmann-W", "11.00", " 0.00", 10, 20, 30, 9.4, 0.04, 6.0}},
                  3);
    ElementList l = f.list(f.setup());
    ASSERT_EQ(l.count(), 3);
    const char* shown[] = {"10.00", "", " 0.00"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(l.cellText(row, kColumnName));
        EXPECT_EQ(l.cellText(row, kColumnG), shown[row]);
        // The export: H and G right-aligned in five characters after the
        // name's 18 and two blanks.
        const std::string line = exportLine(l.number(row), l.rowText(row), 0, {}, true);
        // Column 36 is where the G field begins: number, name of 18, blanks and H come before it.
        EXPECT_EQ(line.substr(36, 5), std::string(5 - std::strlen(shown[row]), ' ') + shown[row]) << line;
    }
}

TEST(ElementList, ExportLines) {
    ListFixture f;
    ElementListSetup s = f.setup();
    // The export joins the query lines: the newline and its indent become two blanks in the Filter
    // line.
    s.query.QueryText = "   ( H <= 8 )  AND\n   ( e >= 0.01 ) ";
    s.query.rows[kH].flags = kUpper;
    // Only H is a condition; the e part is text, so Ceres, pallas, Vesta and Hektor are listed.
    s.query.rows[kH].upper = 8;
    ElementList l = f.list(s);
    const auto lines = exportLines(l, "Ecliptic and equinox 2000.0, epoch 2025 November 21.0 TT (JD 2461000.5)");
    // Seven head lines, then one line per object.
    ASSERT_EQ(lines.size(), 7u + 4u);
    EXPECT_EQ(lines[0], "Elements: Ecliptic and equinox 2000.0, epoch 2025 November 21.0 TT (JD 2461000.5)");
    EXPECT_EQ(lines[1], "Filter:   ( H <= 8 )  AND  ( e >= 0.01 ) ");
    // The rule spans 119 characters after a blank, the width of the table without a derived
    // column.
    EXPECT_EQ(lines[2], " " + std::string(119, '_'));
    EXPECT_EQ(lines[3],
              "|       |                   |      |      |          |          |          |          |    "
              "      |           |           |");
    EXPECT_EQ(lines[4],
              "|  Num  |        Name       |  H   |  G   |    M     |   Peri   |   Node   |     i    |    "
              "e     |     n     |   a       |");
    EXPECT_EQ(lines[6], "");
    // The n text comes from the list, so this check does not depend on how n is formatted.
    const std::string n = l.cellText(0, 9);
    EXPECT_EQ(lines[7],
              "      1  Ceres                3.33   0.12  231.50000   73.30000   80.20000   10.60000  0.0796000  " + n +
                  "    2.7660000");
    // Hektor is the fourth listed object, lines[7 + 3].
    EXPECT_EQ(lines[10].substr(0, 41), "      7  Hektor               7.20   0.15");

    // The derived column: the NC column three characters, the dates cut.
    ElementListSetup nc = f.setup(kCodeCommensurability);
    nc.derived.fixedObjectNumber = -5;
    nc.derived.fixedObjectElements = {2461000.5, 0, 0, 0, 0.0228, 0.0484, 0.00145021};
    nc.derived.ncRange = 50;
    // Without query text this export has no Filter line, so every head line moves up by one.
    ElementList ncList = f.list(nc);
    const auto ncLines = exportLines(ncList, "E");
    // The derived column widens the rule by 20 characters.
    EXPECT_EQ(ncLines[1], " " + std::string(139, '_'));
    // The column head for NC carries the same label as Task Info.
    EXPECT_EQ(ncLines[3].substr(122), "  NC (-5, ieps=50)");
    EXPECT_EQ(ncLines[4], std::string(ncLines[4].substr(0, 122)) + std::string(18, '_'));
    EXPECT_EQ(ncLines[10].substr(121), " 3:2");
    // Eros has no G: an X right-aligned in the G field.
    EXPECT_EQ(ncLines[9].substr(0, 46), "      5  Eros                10.38      X  100");

    // A number of seven digits keeps a blank before the name.
    TextRecord rec{};
    std::memcpy(rec.data() + txt::kName, "Vesta", 5);
    // Code 15 with a date text: the line is 121 characters plus 15 for the column.
    const std::string seven = exportLine(1234567, rec.data(), 15, "20251121.12345", true);
    // Seven digits fill the number field, yet one blank still separates it from the name.
    EXPECT_EQ(seven.substr(0, 16), " 1234567 Vesta  ");
    EXPECT_EQ(seven.size(), 121u + 15u);
    // The JD text is right-aligned in the same 15 characters.
    EXPECT_EQ(exportLine(1234567, rec.data(), 15, "2461000.62345", false).substr(121), "  2461000.62345");
    // A derived text longer than its ten characters keeps every digit.
    EXPECT_EQ(exportLine(5, rec.data(), 6, "15361.47600", false).substr(121), " 15361.47600");
    // A short text is right-aligned in ten after one blank.
    EXPECT_EQ(exportLine(5, rec.data(), 6, "2.50000", false).substr(121), "    2.50000");

    // Unnumbered objects carry no number in the export nor in the print file,
    // as on the screen.
    ElementList all = f.list(f.setup(6));
    // Code 6 adds a derived column, so the print file has two lines per object.
    ASSERT_EQ(all.count(), 9);
    const auto allLines = exportLines(all, "E");
    const std::string printFile = f.cat.work.dir_slash() + "result.el4";
    // The print file holds the same nine rows in the same order.
    ASSERT_TRUE(write_print_file(printFile, all));
    std::ifstream print(printFile, std::ios::binary);
    std::vector<std::string> printLines;
    for (std::string line; std::getline(print, line);) printLines.push_back(line);
    // Nine objects at two lines each.
    ASSERT_EQ(printLines.size(), 18u);
    for (int row = 0; row < all.count(); ++row) {
        SCOPED_TRACE(all.cellText(row, kColumnName));
        // The catalogue was written with eight numbered records, so record index below 8 means
        // numbered.
        const bool numbered = all.record(row) < 8;
        // number() is the record plus one, or 0 for an unnumbered object.
        EXPECT_EQ(all.number(row), numbered ? all.record(row) + 1 : 0);
        EXPECT_EQ(all.cellText(row, kColumnNumber).empty(), !numbered);
        const std::string exported = allLines[6 + static_cast<std::size_t>(row)].substr(0, 9);
        // The number sits on the first line of each pair of print lines.
        const std::string printed = printLines[2 * static_cast<std::size_t>(row)].substr(0, 7);
        if (numbered) {
            EXPECT_EQ(exported, " " + number_text(all.record(row) + 1) + "  ");
            EXPECT_EQ(printed, number_text(all.record(row) + 1) + " ");
        } else {
            EXPECT_EQ(exported, std::string(9, ' '));
            EXPECT_EQ(printed, std::string(7, ' '));
        }
    }
}

TEST(ElementList, PrintFileAndPages) {
    TextRecord rec{};
    std::memcpy(rec.data() + txt::kName, "Abcdefghijklmnopqr", 18);
    std::memcpy(rec.data() + txt::kH, "11.25", 5);
    std::memcpy(rec.data() + txt::kG, "  X", 3);
    for (std::size_t at : {txt::kM, txt::kPeri, txt::kNode, txt::kIncl, txt::kE})
        std::memcpy(rec.data() + at, "123.45678", 9);
    std::memcpy(rec.data() + txt::kN, "0.12345678", 10);
    std::memcpy(rec.data() + txt::kA, "2.7656157", 9);
    // Without a derived column one line of 110 characters: number in six, name in 18, H, G, five
    // angles, n and a.
    const auto one = printFileLines(1, rec.data(), false, "");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0],
              "     1 Abcdefghijklmnopqr11.25     X  123.45678 123.45678 123.45678 123.45678 123.45678 "
              "0.12345678   2.7656157");
    EXPECT_EQ(one[0].size(), 110u);
    // A seven-digit number takes the blank and one name character, leaving 17; the derived text
    // goes on a second line of 110 blanks and 15 characters.
    const auto two = printFileLines(1234567, rec.data(), true, "0.01234");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].substr(0, 27), "1234567 Abcdefghijklmnopq11");
    EXPECT_EQ(two[0].size(), 125u);
    EXPECT_EQ(two[1], std::string(110, ' ') + "        0.01234");

    // Lines per page: A4 30, A3 45, other 20; even with a derived column.
    EXPECT_EQ(printLinesPerPage(PaperKind::A4, false), 30);
    EXPECT_EQ(printLinesPerPage(PaperKind::A3, false), 45);
    // A derived column takes one line less on A3; A4 stays at 30 and other paper at 20.
    EXPECT_EQ(printLinesPerPage(PaperKind::A3, true), 44);
    EXPECT_EQ(printLinesPerPage(PaperKind::Other, true), 20);

    // The pages of a print file of 50 objects.
    std::vector<FixtureObject> many(50);
    // Fifty numbered objects with a = 2.0, so the code 4 value is 2^1.5 for each.
    for (std::size_t k = 0; k < many.size(); ++k)
        many[k] = {"Object " + std::to_string(k + 1), " 9.00", std::nullopt, 1, 2, 3, 4, 0.1, 2.0};
    ListFixture f(many, 50);
    const std::string path = f.cat.work.dir_slash() + "result.el4";
    struct Case {
        int code;
        PaperKind paper;
        int page;
        std::size_t lines;
        const char* first;
    };
    const Case cases[] = {
        {0, PaperKind::A4, 2, 20, "Object 31"}, {4, PaperKind::A4, 2, 30, "Object 16"},
        {4, PaperKind::A3, 2, 44, "Object 23"}, {4, PaperKind::A3, 3, 12, "Object 45"},
        {0, PaperKind::A3, 3, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " page " + std::to_string(c.page));
        ElementList l = f.list(f.setup(c.code));
        ASSERT_TRUE(write_print_file(path, l));
        // Lines per page depend on the derived column, as the cases show: without one 30 on A4,
        // with one 44 on A3.
        const int per = printLinesPerPage(c.paper, l.hasDerivedColumn());
        // Code 0 on A4: page 2 holds objects 31 to 50, 20 lines; code 4 on A3 at 44 lines: 22
        // objects a page, page 2 starts at Object 23, page 3 has objects 45 to 50, 12 lines; code
        // 0 on A3 page 3 is past the 50 lines and is empty, not missing.
        const auto page = readPrintPage(path, c.page, per, printLineCount(l));
        ASSERT_TRUE(page);
        ASSERT_EQ(page->size(), c.lines);
        if (c.first != nullptr) {
            // The name starts after the six-digit number and one blank.
            EXPECT_EQ(page->front().substr(7, 9), c.first);
            // A page begins with the first line of an object.
            EXPECT_NE(page->front().substr(0, 6), "      ");
        }
    }
    // A missing print file gives no page.
    EXPECT_FALSE(readPrintPage(path + "x", 1, 30, 50));

    // What a page shows.
    ElementList l = f.list(f.setup(4));
    ASSERT_TRUE(write_print_file(path, l));
    ListHead head = listHead(l, "Epoch text");
    head.useObjectList = true;
    head.objectListFile = "list.txt";
    // Page 1 of width 8500 and height 4000 with 30 lines per page.
    const PrintPage page = layoutElementPage(1, 8500, 4000, 30, head, readPrintPage(path, 1, 30, 100));
    // 4000 / 41 = 97 in integer division.
    const int h = 4000 / 41, c = 100;  // 30 lines, the head and the page number
    EXPECT_EQ(page.lineHeight, h);
    EXPECT_EQ(page.charWidth, c);
    // Two head texts, six table head lines, 30 body lines and the page number.
    ASSERT_GE(page.items.size(), 2u + 6u + 30u + 1u);
    EXPECT_EQ(page.items[0], (PrintItem{2 * c, h, " Elements: Epoch text"}));
    EXPECT_EQ(page.items[1], (PrintItem{2 * c, 2 * h, " Object List: list.txt"}));
    // The table rule is 111 underscores.
    EXPECT_EQ(page.items[2].text, std::string(111, '_'));
    EXPECT_EQ(page.items[5].text.substr(page.items[5].text.size() - 11), "|  a**(3/2)");
    // 9 + 9 x 97 = 882.
    EXPECT_EQ(page.items[8].y, 9 + 9 * h);  // first line: f + 9h
    EXPECT_EQ(page.items[8].text.size(), 110u);
    EXPECT_EQ(page.items[9].y, 9 + 10 * h);
    // The last of the 30 body lines ends above the page number.
    EXPECT_LT(page.items[8 + 29].y + h, page.items.back().y + h / 2);  // the last line above the number
    // Second line of object 1: the a**(3/2) value, 2^1.5 = 2.82843, right-aligned in 15 after 100
    // blanks.
    EXPECT_EQ(page.items[9].text, std::string(100, ' ') + "        2.82843");
    // The page number sits at x 4250 - 300 = 3950 and y 4000 - 194 = 3806.
    EXPECT_EQ(page.items.back(), (PrintItem{8500 / 2 - 3 * c, 4000 - 2 * h, "1"}));
    // Without the print file a page has its head only.
    const PrintPage bare = layoutElementPage(1, 8500, 4000, 30, head, std::nullopt);
    // No body lines: two head texts, six table head lines and the number.
    EXPECT_EQ(bare.items.size(), 2u + 6u + 1u);
}

}  // namespace

namespace {

// The MOID column with the Earth (elements of 2025 from the planet table of
// the package builder are not needed: a fixed near-circular orbit serves) over
// a catalogue of 1,500 varied orbits.
struct MoidFixture {
    ListFixture f;
    ElementListSetup s;
    // Every object is numbered, so the list holds all of them in record order.
    explicit MoidFixture(std::vector<FixtureObject> objects) : f(objects, static_cast<std::int32_t>(objects.size())) {
        s = f.setup(kCodeMoid);
        // The fixed object -3 has e 0.0167 and n 0.0172021 radians per day.
        s.derived.fixedObjectNumber = -3;
        // Epoch, M, Peri, Node, i (radians), e, n (radians per day).
        s.derived.fixedObjectElements = {2461000.5, 5.9, 1.99, 0.0, 0.0, 0.0167, 0.0172021};
    }
};

std::vector<FixtureObject> varied_orbits(int count) {
    std::vector<FixtureObject> o(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double t = k / static_cast<double>(count);
        // e stays below 0.9 and a runs from 0.8 to just under 4.8.
        o[static_cast<std::size_t>(k)] = {"Orbit " + std::to_string(k + 1),
                                          " 9.00",
                                          std::nullopt,
                                          std::fmod(k * 37.0, 360.0),
                                          std::fmod(k * 53.0, 360.0),
                                          std::fmod(k * 71.0, 360.0),
                                          std::fmod(k * 7.3, 40.0),
                                          std::fmod(k * 0.013, 0.9),
                                          0.8 + 4.0 * t};
    }
    return o;
}

}  // namespace

// The MOID column is computed on every core: the values and the order are
// those of the objects computed one by one, the Function row keeps the same
// objects; a progress that stops it leaves the list empty and cancelled,
// before any object when it stops at the first report.
TEST(ElementList, MoidColumnOnEveryCoreAndItsCancel) {
    MoidFixture m(varied_orbits(1500));
    // No condition, so the whole list is computed.
    const ElementList list = m.f.list(m.s);
    ASSERT_EQ(list.count(), 1500);
    // Computes each object alone with the same library and settings, as the reference for the
    // list's values.
    const DerivedCalculator calc(m.f.lib, m.s.derived);
    int finite = 0;
    for (int row = 0; row < list.count(); ++row) {
        ASSERT_EQ(list.record(row), row);
        const double one = calc.value(row, list.elements(row), kCodeMoid);
        // NaN never equals itself, so two NaN values count as a match.
        EXPECT_TRUE(list.value(row, kColumnDerived) == one ||
                    (std::isnan(one) && std::isnan(list.value(row, kColumnDerived))))
            << row;
        finite += std::isfinite(one) ? 1 : 0;
    }
    // More than 1400 of the 1500 values must be finite, so the check is not passed by NaN alone.
    EXPECT_GT(finite, 1400);

    ElementListSetup near = m.s;
    near.query.rows[kFunction].flags = kUpper;
    near.query.rows[kFunction].upper = 0.2;
    const ElementList close = m.f.list(near);
    int expected = 0;
    // A NaN fails <= 0.2, so it is not counted, as the query must drop it too.
    for (int row = 0; row < list.count(); ++row) expected += list.value(row, kColumnDerived) <= 0.2 ? 1 : 0;
    ASSERT_EQ(close.count(), expected);
    // More than ten objects, so the filter is tested on a real set.
    EXPECT_GT(expected, 10);
    for (int row = 0; row < close.count(); ++row) EXPECT_LE(close.value(row, kColumnDerived), 0.2);

    std::vector<std::pair<long long, long long>> reports;
    // Returning false stops the build at once; the first report is (0, 1500), made before any
    // object.
    const ElementList stopped(m.f.cache, m.s, m.f.lib, [&](long long done, long long total) {
        reports.emplace_back(done, total);
        return false;
    });
    EXPECT_TRUE(stopped.cancelled());
    EXPECT_EQ(stopped.count(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(0LL, 1500LL));

    // Let run, the reports rise to the total and the list is whole.
    reports.clear();
    // Returning true lets every object be computed; done never falls between reports.
    const ElementList whole(m.f.cache, m.s, m.f.lib, [&](long long done, long long total) {
        reports.emplace_back(done, total);
        return true;
    });
    EXPECT_FALSE(whole.cancelled());
    EXPECT_EQ(whole.count(), 1500);
    ASSERT_FALSE(reports.empty());
    for (std::size_t k = 1; k < reports.size(); ++k) EXPECT_GE(reports[k].first, reports[k - 1].first);
}
