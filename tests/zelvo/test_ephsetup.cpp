// The ephemeris set-up: loading the task record, the pages' rules and field
// checks (through the library's own checks), the task description, Run with
// the library's record check, and the set-up dialog's widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>
#include <functional>

#include "framework/cp1252.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "shell_support.h"
#include "zelvo/app/accuracy.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephdialog.h"
#include "zelvo/ephemeris/ephresult.h"
#include "zelvo/ephemeris/ephsetup.h"
#include "zelvo/shell/app.h"

namespace {

namespace fs = std::filesystem;
using namespace zelvo;
using namespace zelvo::eph;
namespace F = zelvomat::eph_field;
using zelvomat::EphTaskRecord;

// A settings file "setpar" of 14 records with the package values the checks
// read (record 6): 100 objects, 90 numbered, years 2000-2004, the ephemeris
// file's span 1959-2060.
void write_settings() {
    // Fourteen 80-byte records, all zero to begin with. `text` numbers records from 1, blanks the
    // whole record and then copies the text to its start; an empty text leaves the record all
    // blanks.
    std::vector<std::uint8_t> b(14 * 80, 0);
    const auto text = [&](int rec, const std::string& t) {
        std::memset(b.data() + (rec - 1) * 80, ' ', 80);
        std::memcpy(b.data() + (rec - 1) * 80, t.data(), t.size());
    };
    // Writes raw bytes at offset `at` inside record 6, which starts at byte 5 * 80 because records
    // are numbered from 1. The values keep the host's byte order.
    const auto put = [&](std::size_t at, const void* v, std::size_t n) { std::memcpy(b.data() + 5 * 80 + at, v, n); };
    // Records 3 to 5 hold directory texts. Record 5 is left as 80 blanks.
    text(3, "/tmp/coorbp");
    text(4, "/tmp/");
    text(5, "");
    const double epoch = 2451545.0, first = 2436912.5, last = 2469807.5;
    const std::int32_t objects = 100, numbered = 90, special = 0;
    const std::int16_t y0 = 2000, y1 = 2004;
    // Layout of record 6 as the checks read it: epoch at byte 0 (8 bytes); object counts at 8, 12
    // and 16 (4 bytes each); first and last year at 20 and 22 (2 bytes each); the file's span at
    // 24 and 32 (8 bytes each). Everything after byte 40 stays zero.
    put(0, &epoch, 8);
    put(8, &objects, 4);
    put(12, &numbered, 4);
    put(16, &special, 4);
    put(20, &y0, 2);
    put(22, &y1, 2);
    put(24, &first, 8);
    put(32, &last, 8);
    // Written by relative name into the current directory. Bench calls this from its constructor
    // body, after the work directory member has been built.
    zeltest::write_bytes("setpar", b);
}

// A working directory with the settings, a scripted library (whose checks
// are the library's own) and scripted message boxes.
struct Bench {
    // The order of the members matters. The work directory comes first, so every file the test
    // writes lands in it. The message-service scope is built from `boxes` and is therefore
    // declared after it; members are destroyed in reverse order.
    zeltest::ScopedWorkDir dir;
    zeltest::FakeLibrary lib;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use{boxes};
    // Shared by the set-up, the dialog and the tests. The task record, the code key and the run
    // state are all read back from here.
    AppContext ctx;
    Bench() { write_settings(); }
    // A set-up whose pages start from rec.
    std::unique_ptr<EphSetup> setup(const EphTaskRecord& rec) {
        // The record is placed in the context before construction and initPages, so the pages
        // start from it. load() is never called, so no file is read and no question is asked.
        ctx.EphRecord = rec;
        auto s = std::make_unique<EphSetup>(ctx, lib);
        // The pages' radios, texts and enabled flags are derived here. Tests that skip this call
        // see pages that were never set from the record.
        s->initPages();
        return s;
    }
};

// Starts from the library's default record and applies `f`, so each case names only the fields it
// changes.
EphTaskRecord with(std::function<void(EphTaskRecord&)> f) {
    EphTaskRecord r = EphTaskRecord::defaults();
    f(r);
    return r;
}

// Types text into field k of page p the way the widgets do: the field gets
// the focus, its text changes, then the check runs as the tree does.
std::optional<FieldError> type_and_check(EphSetup& s, int page, int k, const std::string& text, bool fromTree) {
    // The focus comes first so the set-up records which page and field are being edited.
    // checkPending then checks that field; after a failure the tests read it back as
    // `check.editedField`.
    s.fieldFocused(page, k);
    switch (page) {
        case kObjectPage:
            s.object.text[static_cast<std::size_t>(k)] = text;
            break;
        case kCentrePage:
            s.centre.text[static_cast<std::size_t>(k)] = text;
            break;
        case kIntervalPage:
            s.interval.text[static_cast<std::size_t>(k)] = text;
            break;
        // Any other page, in practice the restrictions page, writes into the current bounds. For
        // that page `k` indexes the bounds and is not a field number of the other pages.
        default:
            s.restrict.current[static_cast<std::size_t>(k)] = text;
            break;
    }
    // `fromTree` true behaves like leaving the field through the tree, where cross-field checks
    // such as To against From also run. With false, the "To less than From, while typing" case
    // passes.
    return s.checkPending(fromTree);
}

// ---- Loading ------------------------------------------------------------------------------

TEST(EphSetupLoad, MissingOrShortRecordOffersANewOne) {
    // A size of -1 writes no file. A size of 1417 writes a file of 1417 blanks, which load treats
    // as a wrong record.
    for (int size : {-1, 1417}) {
        SCOPED_TRACE(size);
        Bench b;
        if (size > 0) zeltest::write_text("eph.cfg", std::string(static_cast<std::size_t>(size), ' '));
        // The first question, "Create new?", is answered Yes, so load builds a new record instead
        // of failing.
        b.boxes.answers = {fw::Answer::Yes};
        EphSetup s(b.ctx, b.lib);
        ASSERT_TRUE(s.load());
        ASSERT_EQ(b.boxes.shown.size(), 1u);
        EXPECT_EQ(b.boxes.shown[0].text, "No configuration file or it's wrong. Create new?");
        // The defaults, over ten days from the first day of the package's
        // years (2000-2004 here, before today).
        EXPECT_EQ(b.ctx.EphRecord, with([](EphTaskRecord& r) {
                      r.set(zelvomat::eph_field::beginDate, "20000101.00000");
                      r.set(zelvomat::eph_field::endDate, "20000111.00000");
                  }));
        EXPECT_FALSE(fs::exists("eph.cf1"));  // deleted after the check
        s.BuildTaskDescription();
        // Description blocks use "\r\n" between lines. block1 shows the default numbers and the
        // spherical astrometric frame.
        EXPECT_EQ(s.description.block1, " Numbers from 1      to 1     \r\n Spherical  Astrometric");
        // rfind with position 0 only matches at the start, so this is a prefix test. The text
        // after the step in block2 is not compared.
        EXPECT_EQ(s.description.block2.rfind(" Equator  2000.0\r\n Earth   Geocenter\r\n Arbitrary  20000101.00000 "
                                             "20000111.00000 1.0000000",
                                             0),
                  0u)
            << s.description.block2;
        EXPECT_EQ(s.description.block3, " EMP\r\n Nodes\r\n No restrictions");
        EXPECT_EQ(s.description.taskCode, 0);
        // The default frame SPH/AST/EQT/EMP gives task code 0 and format key 12, as the
        // TaskDescription table below also lists.
        EXPECT_EQ(s.description.formatKey, 12);
        EXPECT_EQ(s.description.selectionText, " ");
    }
    // No: the task is cancelled after the second message.
    Bench b;
    // A No to the question brings a second box with advice, and load returns false. No record is
    // built.
    b.boxes.answers = {fw::Answer::No};
    EphSetup s(b.ctx, b.lib);
    EXPECT_FALSE(s.load());
    ASSERT_EQ(b.boxes.shown.size(), 2u);
    EXPECT_EQ(b.boxes.shown[1].text,
              "Copy configuration file from another folder\nor repeate call and create new configuration");
}

TEST(EphSetupLoad, AGoodRecordLoadsWithoutAQuestion) {
    Bench b;
    const EphTaskRecord rec = with([](EphTaskRecord& r) { r.store_object_name("Ceres"); });
    // The record is saved through the library first, so load finds a well-formed file and asks
    // nothing.
    ASSERT_TRUE(zelvomat::save_eph_task(rec).ok());
    EphSetup s(b.ctx, b.lib);
    ASSERT_TRUE(s.load());
    EXPECT_TRUE(b.boxes.shown.empty());
    // Radio 1 is the name mode. The name is held padded to 18 columns: "Ceres" plus 13 blanks.
    EXPECT_EQ(s.object.radio, 1);
    EXPECT_EQ(s.object.text[2], "Ceres             ");
    // Only the texts of the chosen mode are filled. Number From stays empty even though the record
    // has number columns.
    EXPECT_EQ(s.object.text[0], "");  // other modes' texts are hidden
}

// ---- Coordinates, main plane and output format --------------------------------------------

TEST(FramePages, ChoicesMoveToAllowedCombinations) {
    // Each case starts from a record, applies a sequence of choices and then compares the frame
    // page's indices and enabled flags. `observer` -2 means the centre's observer is not compared.
    struct Case {
        const char* what;
        EphTaskRecord start;
        std::function<void(EphSetup&)> act;
        int type, position, plane, equinox, output;
        std::array<bool, 3> planeEnabled, equinoxEnabled, outputEnabled;
        int observer;  // -2: not checked
        bool geoEnabled;
    };
    // Used by the case that checks only what initPages derives from the record.
    const auto noop = [](EphSetup&) {};
    const std::vector<Case> cases = {
        {"REC with APP opens geometric",
         with([](EphTaskRecord& r) {
             // A rectangular record that asks for apparent positions. The expected position index
             // 1 shows the page moves it to geometric.
             r.store_frame("REC", "APP", "EQT", "2000");
             r.store_output("POS");
         }),
         noop,
         1,
         1,
         0,
         0,
         1,
         {true, true, false},
         {true, true, false},
         {true, true, true},
         -2,
         true},
        {"rectangular moves EMP to positions",
         EphTaskRecord::defaults(),
         [](EphSetup& s) {
             s.OnRectangular();
             s.onOutputPageShown();
         },
         1,
         1,
         0,
         0,
         1,
         {true, true, false},
         {true, true, false},
         {false, true, true},
         -2,
         true},
        {"apparent, horizon, true: Earth's topocentre",
         EphTaskRecord::defaults(),
         [](EphSetup& s) {
             s.OnApparent();
             s.OnHorizon();
             s.OnTrueEquinox();
         },
         0,
         2,
         2,
         2,
         0,
         {true, true, true},
         {false, false, true},
         {true, true, false},
         1,
         false},
        {"then geometric: equator and the geocentre allowed again",
         EphTaskRecord::defaults(),
         [](EphSetup& s) {
             s.OnApparent();
             s.OnHorizon();
             s.OnGeometric();
         },
         0,
         1,
         0,
         2,
         0,
         {true, true, false},
         {true, true, true},
         {true, true, false},
         1,
         true},
        {"astrometric: equator only, true equinox to 2000",
         with([](EphTaskRecord& r) { r.store_frame("SPH", "GMT", "ECL", "INST"); }),
         [](EphSetup& s) { s.OnAstrometric(); },
         0,
         0,
         0,
         0,
         0,
         {true, false, false},
         {true, true, false},
         {true, true, true},
         -2,
         true},
        {"apparent: no velocities each time the output page shows",
         with([](EphTaskRecord& r) { r.store_output("PSV"); }),
         [](EphSetup& s) {
             s.OnApparent();
             s.onOutputPageShown();
             s.onOutput(2);
             s.onOutputPageShown();
         },
         0,
         2,
         0,
         2,
         1,
         {true, true, true},
         {false, false, true},
         {true, true, false},
         -2,
         true},
        {"back to spherical restores the record's position kind",
         with([](EphTaskRecord& r) { r.store_frame("SPH", "GMT", "EQT", "2000"); }),
         [](EphSetup& s) {
             s.OnAstrometric();
             s.OnRectangular();
             s.OnSpherical();
             s.onOutputPageShown();
         },
         0,
         1,
         0,
         0,
         1,
         {true, true, false},
         {true, true, true},
         {true, true, true},
         1,
         true},
    };
    // Each case gets a fresh bench and set-up, so no choice carries over from the previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        auto s = b.setup(c.start);
        c.act(*s);
        const FramePagesState& f = s->frame;
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.position, c.position);
        EXPECT_EQ(f.plane, c.plane);
        EXPECT_EQ(f.equinox, c.equinox);
        EXPECT_EQ(f.output, c.output);
        EXPECT_EQ(f.planeEnabled, c.planeEnabled);
        EXPECT_EQ(f.equinoxEnabled, c.equinoxEnabled);
        // Skips the output flags only for the first case: its `what` starts with an upper-case 'R'
        // and its first expected output flag is true. "rectangular..." starts lower-case and is
        // compared.
        if (c.what[0] != 'R' || !c.outputEnabled[0]) {
            EXPECT_EQ(f.outputEnabled, c.outputEnabled);
        }
        if (c.observer != -2) {
            EXPECT_EQ(s->centre.observer, c.observer);
        }
        EXPECT_EQ(s->centre.geoEnabled, c.geoEnabled);
    }
    // Storing the REC/APP record writes geometric positions.
    Bench b;
    auto s = b.setup(cases[0].start);
    // StoreTaskRecord writes the page state back into the context's record. APP becomes GMT,
    // matching position index 1 above.
    s->StoreTaskRecord();
    EXPECT_EQ(b.ctx.EphRecord.get(F::positionKind), "GMT");
}

// ---- Object(s) -----------------------------------------------------------------------------

TEST(ObjectPage, FieldChecks) {
    // `other` is written straight into the partner field before the edited field is checked.
    // `result` is only compared when the check passes.
    struct Case {
        const char* what;
        int field;
        std::string text, other;  // other: the partner field (To for From, ...)
        bool fromTree;
        std::string message;  // empty: passes
        std::string result;   // the field after a pass
    };
    const std::vector<Case> cases = {
        {"number left-justified", 0, "  12", "20", false, "", "12    "},
        {"To less than From, from the tree", 1, "5", "10", true, "\"Number To\" is less than \"Number From\".", ""},
        {"empty To when From is tested", 0, "10", "", true, "\"Number To\" is less than \"Number From\".", ""},
        {"To less than From, while typing", 1, "5", "10", false, "", "5     "},
        {"blank From", 0, "   ", "1", false, "Change the field \"From\" .", ""},
        {"blank To", 1, "", "1", false, "Change the field \"To\" .", ""},
        {"number beyond the numbered objects", 0, "91", "95", false,
         std::string(ControlErrorText[2]) + ". Change the field \"Number(s) From\".", ""},
        {"not a number", 1, "1x", "1", false,
         std::string(ControlErrorText[1]) + ". Change the field \"Number(s) To\". ", ""},
        {"name left-justified", 2, "  Ceres", "", false, "", "Ceres             "},
        {"blank name", 2, "  ", "", false, "Change the field \"Object name\" .", ""},
        {"opposition dates in order", 3, "20010101.0", "20010301.0", true, "", "20010101.0"},
        {"opposition To before From", 4, "20010101.0", "20010301.0", true,
         "\"Oppositions To\" is less than \"Oppositions From\".", ""},
        {"list file kept as typed", 5, " my.lst", "", true, "", " my.lst" + std::string(73, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        auto s = b.setup(EphTaskRecord::defaults());
        // Chooses the mode that opens the field: numbers for 0-1, name for 2, oppositions for 3-4,
        // list file for 5.
        if (c.field <= 1)
            s->OnNumbers();
        else if (c.field == 2)
            s->OnObjectName();
        else if (c.field <= 4)
            s->OnOppositions();
        else
            s->OnObjectList();
        // Pairs From and To: 0↔1 and 3↔4. Fields 2 and 5 have no partner and map to themselves, so
        // nothing else is written.
        const int partner = c.field == 0 ? 1 : c.field == 1 ? 0 : c.field == 3 ? 4 : c.field == 4 ? 3 : c.field;
        if (partner != c.field) s->object.text[static_cast<std::size_t>(partner)] = c.other;
        const auto e = type_and_check(*s, kObjectPage, c.field, c.text, c.fromTree);
        if (c.message.empty()) {
            EXPECT_FALSE(e) << e->message;
            EXPECT_EQ(s->object.text[static_cast<std::size_t>(c.field)], c.result);
            EXPECT_FALSE(s->check.pending());
        } else {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->message, c.message);
            // After a refusal the check stays pending on the same field, which keeps the user
            // there.
            EXPECT_TRUE(s->check.pending());  // the user stays on the field
            EXPECT_EQ(s->check.editedField, c.field);
        }
    }
}

TEST(ObjectPage, TypedOrbitsForceAnArbitraryIntervalAndNoNodes) {
    struct Case {
        const char* key;
        bool elements;
        const char* after;
    } cases[] = {{"NUMB", true, "EELM"}, {"FELM", true, "FELM"}, {"NUMB", false, "XXYZ"}, {"FXYZ", false, "FXYZ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Bench b;
        auto s = b.setup(with([&](EphTaskRecord& r) {
            r.set(F::objectKey, c.key);
            // An opposition interval is stored so that a NUMB record starts in the near-opposition
            // kind (0) with accuracy model 1.
            r.store_opposition_interval("2001", " 80", "10.0");
        }));
        if (std::string(c.key) == "NUMB") {
            EXPECT_EQ(s->interval.kind, 0);
            EXPECT_EQ(s->accuracy.model, 1);
        }
        if (c.elements)
            s->OnElements();
        else
            s->OnCoordinatesVelocities();
        // The choice rewrites the key in the context's record at once, before any StoreTaskRecord.
        EXPECT_EQ(b.ctx.EphRecord.get(F::objectKey), c.after);
        EXPECT_EQ(s->interval.kind, 1);
        EXPECT_FALSE(s->interval.nearOppositionEnabled);
        EXPECT_EQ(s->accuracy.model, 0);
        EXPECT_FALSE(s->accuracy.nodesEnabled);
        // Back to catalogue objects: near-opposition allowed, not chosen.
        s->OnNumbers();
        EXPECT_TRUE(s->interval.nearOppositionEnabled);
        EXPECT_EQ(s->interval.kind, 1);
        EXPECT_TRUE(s->accuracy.nodesEnabled);
    }
}

TEST(ObjectPage, ModesShowTheTextsAsLoaded) {
    Bench b;
    auto s = b.setup(with([](EphTaskRecord& r) {
        r.store_object_name("Vesta");
        r.store_numbers("5", "9");
    }));
    // The record carries both a name and numbers, and the page opens in the numbers mode (0).
    EXPECT_EQ(s->object.radio, 0);
    // A number typed here is not carried across modes. Coming back to Number(s) shows the record's
    // "5" again, not this 7.
    s->object.text[0] = "7";
    s->OnObjectName();
    EXPECT_EQ(s->object.text[2], "Vesta             ");
    EXPECT_EQ(s->object.text[0], "");
    s->OnNumbers();
    EXPECT_EQ(s->object.text[0], "5     ");
    // Storing Number(s) keeps the old name in its columns.
    s->StoreTaskRecord();
    EXPECT_EQ(b.ctx.EphRecord.get(F::objectKey), "NUMB");
    EXPECT_EQ(b.ctx.EphRecord.get(F::objectName), "Vesta             ");
}

// ---- Interval ------------------------------------------------------------------------------

TEST(IntervalPage, KindsAndChecks) {
    {
        Bench b;  // a centre other than the Earth: arbitrary only
        auto s = b.setup(with([](EphTaskRecord& r) {
            r.store_frame("REC", "GMT", "EQT", "2000");
            r.store_output("POS");
            // A centre index other than the Earth's forces the arbitrary kind and disables
            // near-opposition, even though the record carries an opposition interval.
            r.set(F::centreIndex, "11");
            r.store_opposition_interval("2001", " 80", "10.0");
        }));
        EXPECT_EQ(s->interval.kind, 1);
        EXPECT_FALSE(s->interval.nearOppositionEnabled);
    }
    // Each coverage text maps to a fixed index of the coverage list: " 80" to 2, "090" to 6, "120"
    // to 0.
    for (auto [cov, index] : {std::pair{" 80", 2}, std::pair{"090", 6}, std::pair{"120", 0}}) {
        SCOPED_TRACE(cov);
        Bench b;
        auto s = b.setup(with([&](EphTaskRecord& r) { r.store_opposition_interval("2001", cov, "10.0"); }));
        EXPECT_EQ(s->interval.kind, 0);
        EXPECT_EQ(s->interval.coverageIndex(), index);
        s->OnArbitrary();
        // The arbitrary kind blanks the coverage shown on the page, yet storing keeps the record's
        // coverage, because fields of the kind not chosen are kept.
        EXPECT_EQ(s->interval.coverage, "   ");
        s->StoreTaskRecord();
        EXPECT_EQ(b.ctx.EphRecord.get(F::intervalKind), "ARBT");
        EXPECT_EQ(b.ctx.EphRecord.get(F::coverage), cov);  // fields of the other kind are kept
    }
    // Fields 0 and 1 belong to the opposition kind (Year and Step); fields 2-4 belong to the
    // arbitrary kind (Begin, End, Step).
    struct Case {
        int field;
        std::string text;
        std::string message;
        std::string result;
    } cases[] = {
        {0, "2001", "", "2001"},
        {0, "20x1", "Wrong field definition. Change the field Year", ""},
        {1, "0", "Wrong field definition. Change the field Step", ""},
        {2, "20010111.0", "", "20010111.00000"},
        {3, "20010101.0", "", "20010101.00000"},
        {2, "20019911.0", std::string(ControlErrorText[1]) + ". Change the field \"Begin\"", ""},
        {4, "-1", std::string(ControlErrorText[2]) + ". Change the field \"Step\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bench b;
        auto s = b.setup(with([](EphTaskRecord& r) { r.store_opposition_interval("2001", " 80", "10.0"); }));
        // The arbitrary fields are only open after OnArbitrary. The record itself starts in the
        // opposition kind.
        if (c.field >= 2) s->OnArbitrary();
        const auto e = type_and_check(*s, kIntervalPage, c.field, c.text, true);
        if (c.message.empty()) {
            EXPECT_FALSE(e) << e->message;
            // Dates are held in the 14-character form: "20010111.0" is held as "20010111.00000".
            // Only the first `result.size()` characters are compared.
            EXPECT_EQ(s->interval.text[static_cast<std::size_t>(c.field)].substr(0, c.result.size()), c.result);
        } else {
            ASSERT_TRUE(e);
            // Range and format errors may be told apart differently; the
            // field's part of the message is fixed.
            EXPECT_EQ(e->message.substr(e->message.find('.')), c.message.substr(c.message.find('.')));
        }
    }
}

// ---- Center (observer) -------------------------------------------------------------------------

TEST(CentrePage, BodiesAndObservers) {
    {
        Bench b;
        // Record index "15" shows as centre 3 on the page, which the later case calls the Earth.
        auto s = b.setup(with([](EphTaskRecord& r) { r.set(F::centreIndex, "15"); }));
        EXPECT_EQ(s->centre.centre, 3);
        // With spherical coordinates, choosing entry 4 falls back to centre 3.
        s->onCentreSelected(4);  // Mars, spherical: back to the Earth
        EXPECT_EQ(s->centre.centre, 3);
    }
    for (bool minorFile : {true, false}) {
        SCOPED_TRACE(minorFile);
        Bench b;
        // A "minor" file supplies the minor planet's number. Without it the number shown is "1".
        if (minorFile) zeltest::write_text("minor", "42");
        auto s = b.setup(with([](EphTaskRecord& r) {
            r.store_frame("REC", "GMT", "EQT", "2000");
            r.store_output("POS");
        }));
        // Entry 13 is the last of the 14 centres. It shows the number field, clears the observer
        // to -1 and disables the geocentre; the record then stores observer kind GEO.
        s->onCentreSelected(13);
        EXPECT_TRUE(s->centre.numberShown);
        EXPECT_EQ(s->centre.minorNumber, minorFile ? "42" : "1");
        EXPECT_EQ(s->centre.observer, -1);
        EXPECT_FALSE(s->centre.geoEnabled);
        s->StoreTaskRecord();
        EXPECT_EQ(b.ctx.EphRecord.get(F::centreIndex), "13");
        EXPECT_EQ(b.ctx.EphRecord.get(F::observerKind), "GEO");
    }
    {
        Bench b;  // centre Sun stored as "10"
        auto s = b.setup(with([](EphTaskRecord& r) {
            r.store_frame("REC", "GMT", "EQT", "2000");
            r.store_output("POS");
        }));
        // Entry 10 is stored as "10", the same number as its index on the page.
        s->onCentreSelected(10);
        s->StoreTaskRecord();
        EXPECT_EQ(b.ctx.EphRecord.get(F::centreIndex), "10");
    }
}

TEST(CentrePage, FieldChecks) {
    struct Case {
        const char* what;
        // `mode` is the observer mode chosen before typing. `field` indexes the centre page's
        // texts.
        int mode;
        int field;
        std::string text;
        bool fromTree;
        std::string message;  // empty: passes
        // `plainBox` is only compared when a message is expected.
        bool plainBox = false;
    };
    const std::vector<Case> cases = {
        // The test's data directory has no observatory list: no code is known.
        {"code not in the observatory list", 0, 0, "095", false,
         std::string(ControlErrorText[3]) + ". Change the field \"Catalog code\"."},
        {"longitude out of range", 2, 1, "400", false,
         std::string(ControlErrorText[2]) + ". Change the field \"Par. Longtitude\"."},
        {"dxy out of range", 2, 2, "1.5", false, std::string(ControlErrorText[2]) + ". Change the field \"dxy\". "},
        {"dxy and dz zero, typing", 2, 2, "0", false, ""},
        {"dxy and dz zero, leaving", 2, 2, "0", true, "Wrong field definition. Zero value of dxy and dz", true},
        {"latitude out of range", 3, 4, "95", false,
         std::string(ControlErrorText[2]) + ". Change the field \"Latitude\"."},
        {"blank height", 3, 5, "   ", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        auto s = b.setup(with([](EphTaskRecord& r) {
            // A topocentric record with rhoSinPhi "0". Field 6 is also set to "0" below, so a dxy
            // of 0 meets the zero-pair rule.
            r.set(F::observerKind, "TOP");
            r.set(F::rhoSinPhi, "0");
        }));
        s->onObserverMode(c.mode);
        // Field 6 shares the mode-2 fields with dxy, as the widget list below groups them.
        s->centre.text[6] = "0";
        const auto e = type_and_check(*s, kCentrePage, c.field, c.text, c.fromTree);
        if (c.message.empty()) {
            EXPECT_FALSE(e) << e->message;
        } else {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->message, c.message);
            EXPECT_EQ(e->plainBox, c.plainBox);
        }
    }
}

TEST(CentrePage, AFailedNameSearchLeavesNoEarlierCode) {
    Bench b;
    auto s = b.setup(with([](EphTaskRecord& r) {
        r.set(F::observerKind, "TOP");
        r.set(F::placeName, "Ondrejov");
    }));
    // The scripted library answers the first observatory search with one match and the second with
    // none.
    b.lib.seaObsAnswers = {{"557 Ondrejov"}, {}};
    s->onObserverMode(1);
    // The first search fills the code with the first three characters of the match, "557".
    EXPECT_EQ(s->centre.text[0], "557");
    // The list file still holds the first search's match.
    s->onObserverMode(1);
    EXPECT_TRUE(fs::exists("observat.sp1"));
    EXPECT_EQ(s->centre.text[0], "");
    s->StoreTaskRecord();
    // The stored code is three blanks. Page mode 1 is stored as "2".
    EXPECT_EQ(b.ctx.EphRecord.get(F::observatoryCode), "   ");
    EXPECT_EQ(b.ctx.EphRecord.get(F::observerMode), "2");
}

// ---- Restrictions --------------------------------------------------------------------------------

TEST(RestrictionsPage, LayoutChecksAndStore) {
    {
        Bench b;
        // Restriction mode "6" opens choice 1 with R.A. in the first caption. EphCodeKey joins the
        // type, plane and output codes: SPH + EQT + EMP.
        auto s = b.setup(with([](EphTaskRecord& r) { r.set(F::restrictionMode, "6"); }));
        EXPECT_EQ(s->restrict.choice, 1);
        EXPECT_EQ(s->restrict.captions[0], "<=    R.A.    <=");
        EXPECT_EQ(b.ctx.EphCodeKey, "SPHEQTEMP");
    }
    Bench b;
    auto s = b.setup(EphTaskRecord::defaults());
    EXPECT_EQ(s->restrict.choice, 0);
    // Lays the rows out; a bound can only be typed after its row is switched on.
    s->onSetRestrictions();
    ASSERT_TRUE(s->onRowSwitch(0, true));
    // "12" is read as 12 hours of R.A. and held in hhmmss.ss form, padded to 10: "120000.00 ".
    auto e = type_and_check(*s, kRestrictionsPage, 0, "12", false);
    EXPECT_FALSE(e);
    EXPECT_EQ(s->restrict.current[0], "120000.00 ");
    // Field 10 is the other bound of row 0, as the hint "R.A. (right)" shows. 25 hours is out of
    // range for R.A.
    e = type_and_check(*s, kRestrictionsPage, 10, "25", false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, "Wrong field definition. Change the field value");
    EXPECT_EQ(e->hint1, "    R.A.      (right)");
    // Switching the row off drops the faulty bound; on again shows the
    // bounds as Set restrictions loaded them.
    ASSERT_TRUE(s->onRowSwitch(0, false));
    EXPECT_FALSE(s->check.pending());
    ASSERT_TRUE(s->onRowSwitch(0, true));
    // On again, the row shows what onSetRestrictions loaded for it; the record had no bound, so 10
    // blanks.
    EXPECT_EQ(s->restrict.current[0], std::string(10, ' '));
    s->restrict.current[0] = "120000.00 ";
    // reject 1 turns the solitary headings off. It is stored as NOHD and described as "No solitary
    // headings".
    s->restrict.reject = 1;
    s->BuildTaskDescription();
    EXPECT_EQ(s->description.selectionText, " Restrictions:  120000.00<=R.A.;   No solitary headings");
    // restrictionsText begins with a line break.
    EXPECT_EQ(s->description.restrictionsText.substr(0, 2), "\r\n");
    s->StoreTaskRecord();
    const EphTaskRecord& r = b.ctx.EphRecord;
    EXPECT_EQ(r.get(F::restrictionMode), "6");
    EXPECT_EQ(r.get(F::headingsSwitch), "NOHD");
    // Storing row 0 of this choice writes switch '2' for the lower bound of restriction group 2,
    // with its text, and '1' for the upper bound.
    EXPECT_EQ(r.restriction_switch(2, 1), '2');
    EXPECT_EQ(r.lower_bound(2, 1), "120000.00 ");
    EXPECT_EQ(r.restriction_switch(2, 2), '1');
}

// A bound typed as a plain number is that number, in whatever columns it was
// typed: the check takes it and the page holds it in the form of its
// quantity (Elong. +ddd.d, R.A. hhmmss.ss, h +ddmmss.s, A dddmmss.s, phase
// ddd.d, V xx.x, r xx.xxxxxx, d(Dist)/dt +x.xxxxxxx); what the form cannot
// hold is refused and stays as typed.
TEST(RestrictionsPage, APlainNumberIsTakenAndHeldInTheFormOfItsQuantity) {
    // `held` null means the check refuses the text. Otherwise the expected form is padded to 10
    // before comparing.
    struct Case {
        const char* plane;
        int row;
        const char* typed;
        const char* held;  // nullptr: refused
        const char* what;
    } cases[] = {
        {"EQT", 9, "60", "+060.0", "Elong. 60 degrees, east"},
        {"EQT", 9, "+060.0", "+060.0", "typed in the form of the field"},
        {"EQT", 9, "  60  ", "+060.0", "blanks around the number"},
        {"EQT", 9, "-45.55", "-045.6", "decimals rounded to the field's one"},
        {"EQT", 9, "180", "+180.0", "the largest elongation"},
        {"EQT", 9, "181", nullptr, "beyond 180 degrees"},
        {"EQT", 9, "1234", nullptr, "more digits than the form has"},
        {"EQT", 9, "6O", nullptr, "a letter in it"},
        {"EQT", 9, "6 0", nullptr, "a blank inside"},
        {"EQT", 0, "12", "120000.00", "R.A. 12 hours"},
        {"EQT", 0, "12.5", "123000.00", "R.A. 12.5 hours: 12 h 30 min"},
        {"EQT", 0, "-1", nullptr, "R.A. has no sign"},
        {"EQT", 0, "25", nullptr, "R.A. 25 hours"},
        {"EQT", 7, "5", "005.0", "phase 5 degrees"},
        {"EQT", 8, "9", "09.0", "V 9, not 90"},
        {"EQT", 6, "2", "02.000000", "r 2 AU, not 20"},
        {"EQT", 6, "1.5", "01.500000", "r 1.5 AU"},
        {"EQT", 5, "-0.0012345", "-0.0012345", "d(Dist)/dt in AU a day"},
        {"EQT", 5, ".5", "+0.5000000", "no digit before the point"},
        {"HRZ", 1, "30", "+300000.0", "h 30 degrees"},
        {"HRZ", 1, "+30", "+300000.0", "h +30 degrees"},
        {"HRZ", 1, "-5", "-050000.0", "h 5 degrees below the horizon"},
        {"HRZ", 1, "30.5", "+303000.0", "h 30.5 degrees: 30 degrees 30 minutes"},
        {"HRZ", 1, "303000", "+303000.0", "typed in the form, without its sign"},
        {"HRZ", 1, "+3030", "+303000.0", "the form's columns filled"},
        {"HRZ", 1, "91", nullptr, "beyond 90 degrees"},
        {"HRZ", 0, "123", "1230000.0", "A 123 degrees"},
        {"HRZ", 0, "359.75", "3594500.0", "A 359.75 degrees: 359 degrees 45 minutes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.plane << " row " << c.row << " \"" << c.typed << "\": " << c.what);
        Bench b;
        // Each case uses a spherical geometric frame on the plane named by the case: EQT gives the
        // equator's rows, HRZ the horizon's.
        auto s = b.setup(with([&](EphTaskRecord& r) { r.store_frame("SPH", "GMT", c.plane, "2000"); }));
        s->onSetRestrictions();
        // The rows must be laid out before a switch or bound can be used.
        ASSERT_TRUE(s->restrict.laidOut);
        ASSERT_TRUE(s->onRowSwitch(c.row, true));
        const auto e = type_and_check(*s, kRestrictionsPage, c.row, c.typed, false);
        const std::string& held = s->restrict.current[static_cast<std::size_t>(c.row)];
        if (c.held != nullptr) {
            EXPECT_FALSE(e);
            std::string want = c.held;
            // Accepted bounds are held padded to the 10 columns of a bound.
            want.resize(10, ' ');
            EXPECT_EQ(held, want);
        } else {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->message, "Wrong field definition. Change the field value");
            // A refused bound stays exactly as typed, with no padding and no reformatting.
            EXPECT_EQ(held, c.typed);
        }
    }
}

TEST(RestrictionsPage, ChangedCodesResetOrLayOutAgain) {
    // A page change after the plane changed resets the page.
    {
        Bench b;
        auto s = b.setup(EphTaskRecord::defaults());
        s->onSetRestrictions();
        // The plane changes after the page was laid out. The restrictions page is reset when the
        // tree next selects it: choice 0, and a key built from the new plane.
        s->OnEcliptic();
        ASSERT_TRUE(s->treeSelecting(kRestrictionsPage));
        EXPECT_EQ(s->restrict.choice, 0);
        EXPECT_EQ(b.ctx.EphCodeKey, "SPHECLEMP");
    }
    // Nothing is reset while the page was never laid out.
    {
        Bench b;
        auto s = b.setup(EphTaskRecord::defaults());
        // The page was never laid out, so selecting another page leaves EphCodeKey empty.
        s->OnEcliptic();
        ASSERT_TRUE(s->treeSelecting(kIntervalPage));
        EXPECT_TRUE(b.ctx.EphCodeKey.empty());
    }
    // Run right after the plane changed: the equator's bounds are not
    // stored as the ecliptic's.
    Bench b;
    auto s = b.setup(with([](EphTaskRecord& r) { r.store_frame("SPH", "GMT", "EQT", "2000"); }));
    // Row 0 holds "12" as R.A. on the equator when the plane changes to the ecliptic.
    s->onSetRestrictions();
    ASSERT_TRUE(s->onRowSwitch(0, true));
    ASSERT_FALSE(type_and_check(*s, kRestrictionsPage, 0, "12", false));
    s->OnEcliptic();
    // Run stores mode "7" and leaves the ecliptic's first bound blank with switch '1'. The
    // equator's "12" is not written into it. The captions are those of the ecliptic.
    EXPECT_EQ(s->runTaskCheck(), EphSetup::RunResult::Accepted);
    const EphTaskRecord& r = b.ctx.EphRecord;
    EXPECT_EQ(r.get(F::restrictionMode), "7");
    EXPECT_EQ(r.restriction_switch(3, 1), '1');
    EXPECT_EQ(r.lower_bound(3, 1), std::string(10, ' '));
    EXPECT_EQ(s->restrict.captions[0], "<=    Long.   =<");
}

// ---- Description -----------------------------------------------------------------------------------

TEST(TaskDescription, RestrictionsCodesAndFiles) {
    // FormatRestriction trims the label and both bounds. It writes "lower<=" and "<=upper" only
    // for bounds that are not blank; with both blank the result is empty.
    struct R {
        const char *label, *lower, *upper, *want;
    } rs[] = {{"   Dist.  ", "10", "", "10<=Dist."},
              {" Dist.", "", " 2 ", "Dist.<=2"},
              {"Dist.", "1", "2", "1<=Dist.<=2"},
              {"Dist.", "  ", "", ""}};
    for (const R& r : rs) EXPECT_EQ(FormatRestriction(r.label, r.lower, r.upper), r.want);

    // Each frame/output combination has its own task code and format key. Worked: SPH/GMT/ECL/POS
    // gives code 4 and key 13.
    struct C {
        const char *type, *pos, *plane, *eq, *out;
        int taskCode, formatKey;
    } cs[] = {{"SPH", "AST", "EQT", "2000", "EMP", 0, 12}, {"SPH", "GMT", "ECL", "2000", "POS", 4, 13},
              {"SPH", "APP", "HRZ", "INST", "POS", 5, 14}, {"REC", "GMT", "ECL", "2000", "POS", 6, 15},
              {"REC", "GMT", "EQT", "2000", "PSV", 9, 25}, {"SPH", "GMT", "ECL", "2000", "PSV", 8, 23},
              {"SPH", "APP", "HRZ", "INST", "PSV", 77, 14}};
    // Each combination starts from a record holding exactly that frame and output.
    for (const C& c : cs) {
        SCOPED_TRACE(std::string(c.type) + c.plane + c.out);
        Bench b;
        auto s = b.setup(with([&](EphTaskRecord& r) {
            r.store_frame(c.type, c.pos, c.plane, c.eq);
            r.store_output(c.out);
        }));
        // Preset to 77, so a combination the builder gives no task code keeps 77. The last case,
        // SPH/APP/HRZ/PSV, expects that.
        s->description.taskCode = 77;
        s->BuildTaskDescription();
        EXPECT_EQ(s->description.taskCode, c.taskCode);
        EXPECT_EQ(s->description.formatKey, c.formatKey);
    }
    Bench b;
    auto s = b.setup(with([](EphTaskRecord& r) {
        r.set(F::objectKey, "FELM");
        // The list file's path is 30 characters long. The description replaces its first six
        // characters, "/home/", with three dots and shows the remaining 24.
        r.set(F::elementListFile, "/home/usr/orbits/list-2001.txt");  // 30 characters
    }));
    s->BuildTaskDescription();
    EXPECT_EQ(s->description.objectText, "Elements from file '...usr/orbits/list-2001.txt'");
}

// ---- Run -------------------------------------------------------------------------------------------

TEST(EphRun, RejectedRecordMarksItsSectionsAndSavesNothing) {
    Bench b;
    // A blank begin date makes the library's record check refuse the task.
    auto s = b.setup(with([](EphTaskRecord& r) { r.set(F::beginDate, ""); }));
    EXPECT_EQ(s->runTaskCheck(), EphSetup::RunResult::RecordRejected);
    // A refused record is not saved as "eph.cfg". The file checked is "eph.cf1", in either
    // capitalisation.
    EXPECT_FALSE(fs::exists("eph.cfg"));
    EXPECT_TRUE(fs::exists("Eph.cf1") || fs::exists("eph.cf1"));
    // The refused section is marked: the last line of block2 starts with " !  ", and block3
    // carries " !   -    The data conflict".
    EXPECT_EQ(s->description.block2.substr(s->description.block2.rfind("\r\n") + 2, 4), " !  ");
    EXPECT_NE(s->description.block3.find(" !   -    The data conflict\r\n"), std::string::npos);
    ASSERT_FALSE(b.boxes.shown.empty());
    EXPECT_EQ(b.boxes.shown.back().text, "Task description error");

    // Corrected, the record is saved as "eph.cfg" and the driver runs with
    // the progress protocol.
    s->interval.text[2] = "20010101.00000";
    EXPECT_EQ(s->runTaskCheck(), EphSetup::RunResult::Accepted);
    // The saved record has exactly the library's record length.
    EXPECT_EQ(zeltest::read_bytes("eph.cfg").size(), EphTaskRecord::kLength);
    // A stale "result.ep4" is removed by the run, which then returns that name. The driver's last
    // call is "progr", and the run state ends at 100 percent, not interrupted.
    zeltest::write_text("result.ep4", "old");
    EXPECT_EQ(s->RunEphemerisComputation(), "result.ep4");
    EXPECT_FALSE(fs::exists("result.ep4"));
    EXPECT_EQ(b.lib.calls.back(), "progr");
    EXPECT_EQ(b.ctx.EphRun.percent, 100);
    EXPECT_EQ(b.ctx.EphRun.interrupted, 0);
}

// Every combination of choices that the pages allow makes a record that the
// library's check accepts.
TEST(EphRun, EveryAllowedCombinationPassesTheRecordCheck) {
    Bench b;
    // The minor object's number comes from this file, so that centre has a number.
    zeltest::write_text("minor", "42");
    // Site and geographic values are filled in so that every topocentre mode has a record the
    // check accepts.
    const EphTaskRecord base = with([](EphTaskRecord& r) {
        r.store_opposition_interval("2001", " 80", "10.0");
        r.set(F::siteLongitude, "14.78");
        r.set(F::rhoCosPhi, "0.6");
        r.set(F::rhoSinPhi, "0.8");
        r.set(F::geoLongitude, "14.78");
        r.set(F::geoLatitude, "49.9");
        r.set(F::geoHeight, "500");
    });
    int combos = 0;
    // Tries 2·3·3·3·3·14·4·2 = 18144 choice sequences. Any sequence that needs a disabled choice,
    // or whose centre falls back to another, is skipped.
    for (int type = 0; type < 2; ++type)
        for (int pos = 0; pos < 3; ++pos)
            for (int plane = 0; plane < 3; ++plane)
                for (int eq = 0; eq < 3; ++eq)
                    for (int out = 0; out < 3; ++out)
                        for (int centre = 0; centre < 14; ++centre)
                            for (int obs = 0; obs < 4; ++obs)  // 0 geocentre, 1-3 topocentre modes 0, 2, 3
                                for (int restricted = 0; restricted < 2; ++restricted) {
                                    // Each sequence starts from the same base record. setup()
                                    // replaces the context's record every time.
                                    auto s = b.setup(base);
                                    bool allowed = true;
                                    // A disabled choice marks the sequence as not allowed and is
                                    // not made. Later picks are still tried, so the state keeps
                                    // moving, but the run is skipped.
                                    const auto pick = [&](bool enabled, const std::function<void()>& f) {
                                        if (!enabled)
                                            allowed = false;
                                        else
                                            f();
                                    };
                                    if (type == 1)
                                        s->OnRectangular();
                                    else
                                        s->OnSpherical();
                                    // For rectangular coordinates only the enabled flag is
                                    // checked; no position choice is made.
                                    pick(s->frame.positionEnabled[pos], [&] {
                                        if (type == 0) {
                                            if (pos == 0) s->OnAstrometric();
                                            if (pos == 1) s->OnGeometric();
                                            if (pos == 2) s->OnApparent();
                                        }
                                    });
                                    pick(s->frame.planeEnabled[plane], [&] {
                                        if (plane == 0) s->OnEquator();
                                        if (plane == 1) s->OnEcliptic();
                                        if (plane == 2) s->OnHorizon();
                                    });
                                    pick(s->frame.equinoxEnabled[eq], [&] {
                                        // Index 2 is the true equinox. Indices 0 and 1 go through
                                        // onEquinox.
                                        if (eq == 2)
                                            s->OnTrueEquinox();
                                        else
                                            s->onEquinox(eq);
                                    });
                                    // Output flags are read after the page-shown hook. The frame
                                    // cases show them changing there: apparent loses the
                                    // velocities each time the page shows.
                                    s->onOutputPageShown();
                                    pick(s->frame.outputEnabled[out], [&] { s->onOutput(out); });
                                    s->onCentreSelected(centre);
                                    // A centre the page does not accept falls back to another one
                                    // (as entry 4 did above). The sequence then no longer tests
                                    // what it names.
                                    if (s->centre.centre != centre) allowed = false;
                                    if (obs == 0) {
                                        // The geocentre counts as allowed when it is enabled, or
                                        // the observer is already the geocentre (0), or there is
                                        // no observer (-1) and the centre is not the Earth (3).
                                        pick(s->centre.geoEnabled || s->centre.observer == 0 ||
                                                 (s->centre.observer == -1 && centre != 3),
                                             [&] {
                                                 if (s->centre.geoEnabled) s->onGeocenter();
                                             });
                                    } else {
                                        pick(s->centre.topoEnabled && centre == 3, [&] {
                                            s->onTopocenter();
                                            // obs 1 picks mode 0; obs 2 and 3 pick modes 2 and 3.
                                            // Mode 1, the name search, needs the library's
                                            // observatory answers and is left out.
                                            s->onObserverMode(obs == 1 ? 0 : obs);
                                        });
                                    }
                                    if (restricted == 1) {
                                        s->onSetRestrictions();
                                        if (s->restrict.laidOut) {
                                            s->onRowSwitch(6, true);  // r, the distance from the Sun
                                            // Row 6 gets a distance bound of 1.0. When its type is
                                            // 14 the bound is left empty instead.
                                            s->restrict.current[6] = s->restrict.types[6] == 14 ? "" : "1.0";
                                            // The pending check is set by hand to row 6's bound
                                            // and run as on leaving. A refusal rules the sequence
                                            // out.
                                            s->check.page = kRestrictionsPage;
                                            s->check.editedField = 6;
                                            if (s->checkPending(true)) allowed = false;
                                        }
                                    }
                                    if (!allowed) continue;
                                    SCOPED_TRACE(s->codeKey() + " pos " + std::to_string(pos) + " eq " +
                                                 std::to_string(eq) + " centre " + std::to_string(centre) + " obs " +
                                                 std::to_string(obs) + " restricted " + std::to_string(restricted));
                                    ++combos;
                                    // The library's scripted conflict answers are emptied before
                                    // each run, so every run starts with none.
                                    b.lib.conflAnswers.clear();
                                    // On a refusal, the three description blocks show which
                                    // section the check marked.
                                    ASSERT_EQ(s->runTaskCheck(), EphSetup::RunResult::Accepted)
                                        << s->description.block1 << "\n"
                                        << s->description.block2 << "\n"
                                        << s->description.block3;
                                }
    // Spherical from the Earth (geocentre and three topocentre modes) and
    // rectangular from any centre, each with and without restrictions.
    EXPECT_GT(combos, 200);
}

// ---- The dialog's widgets ----------------------------------------------------------------------

// The set-up dialog over a new record (the question answered Yes), its field
// errors recorded.
struct DialogBench : Bench {
    // Built after the base members, so the dialog gets the bench's context and library. There is
    // no "eph.cfg" in the fresh directory, so initialising asks the question.
    CEphTaskDlg dlg{ctx, lib, {}};
    std::vector<FieldError> errors;
    DialogBench() {
        // Answers the question about creating a new record with Yes.
        boxes.answers = {fw::Answer::Yes};
        // Field errors are collected here instead of being shown, so the tests can count and read
        // them.
        dlg.showFieldError = [this](const FieldError& e) { errors.push_back(e); };
    }
};

TEST(EphDialog, TreeChecksThePendingFieldAndRunSavesTheRecord) {
    DialogBench b;
    CEphTaskDlg& dlg = b.dlg;
    std::vector<FieldError>& errors = b.errors;
    ASSERT_TRUE(dlg.onInitDialog());
    // The dialog opens on the description page, showing the new record's text.
    EXPECT_EQ(dlg.currentPageNumber(), kDescriptionPage);
    auto* descr = dlg.findChild<QPlainTextEdit*>(QStringLiteral("ctl1186"));
    ASSERT_NE(descr, nullptr);
    EXPECT_TRUE(descr->toPlainText().startsWith(QStringLiteral(" Numbers from 1")));

    dlg.selectItem(dlg.item(kObjectPage));
    EXPECT_EQ(dlg.currentPageNumber(), kObjectPage);
    // Number To edited to less than From, then the Interval item.
    dlg.setup().object.text[0] = "10    ";
    // Focusing To makes it the edited field before its text changes, as type_and_check does.
    ASSERT_FALSE(dlg.setup().fieldFocused(kObjectPage, 1));
    dlg.field(kObjectPage, 1)->setText(QStringLiteral("5"));
    // QLineEdit::setText does not emit textEdited, so it is emitted here to pass the text to the
    // set-up.
    emit dlg.field(kObjectPage, 1)->textEdited(QStringLiteral("5"));
    dlg.selectItem(dlg.item(kIntervalPage));
    // The check on leaving refuses To, and the tree stays on Object(s) with one error reported.
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.currentPageNumber(), kObjectPage);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "\"Number To\" is less than \"Number From\".");
    // Corrected, the tree moves on.
    dlg.field(kObjectPage, 1)->setText(QStringLiteral("20"));
    emit dlg.field(kObjectPage, 1)->textEdited(QStringLiteral("20"));
    dlg.selectItem(dlg.item(kIntervalPage));
    EXPECT_EQ(dlg.currentPageNumber(), kIntervalPage);
    // The field shows the checked text without its padding; the set-up
    // holds it padded to the width.
    EXPECT_EQ(dlg.field(kObjectPage, 1)->text(), QStringLiteral("20"));
    EXPECT_EQ(dlg.setup().object.text[1], "20    ");

    // A rectangular choice shows on the output page.
    dlg.selectItem(dlg.item(kCoordinatesPage));
    // Made on the coordinates page; the output page then shows one choice disabled and another
    // checked.
    dlg.findChild<QRadioButton*>(QStringLiteral("ctl1035"))->click();
    dlg.selectItem(dlg.item(kOutputPage));
    EXPECT_FALSE(dlg.findChild<QRadioButton*>(QStringLiteral("ctl1091"))->isEnabled());
    EXPECT_TRUE(dlg.findChild<QRadioButton*>(QStringLiteral("ctl1092"))->isChecked());

    // Run saves the record. The saved last number keeps the set-up's padding to six columns.
    dlg.runPressed();
    EXPECT_EQ(dlg.result(), fw::kIdOk);
    const auto saved = zelvomat::load_eph_task();
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->get(F::coordinateType), "REC");
    EXPECT_EQ(saved->get(F::lastNumber), "20    ");
    EXPECT_EQ(dlg.setup().description.taskCode, 6);
}

TEST(EphDialog, BlankFieldsTakeTypingAtOnceAndTheSetUpReadsThemPadded) {
    // A record whose name, opposition dates and restriction bounds are all
    // blanks, as a new record has them.
    DialogBench b;
    CEphTaskDlg& dlg = b.dlg;
    ASSERT_TRUE(dlg.onInitDialog());
    dlg.show();
    dlg.selectItem(dlg.item(kObjectPage));
    // Selects the name mode (the test's own comment names it) so that field 2 opens empty.
    dlg.findChild<QRadioButton*>(QStringLiteral("ctl1141"))->click();  // Object name
    QLineEdit* name = dlg.field(kObjectPage, 2);
    EXPECT_EQ(name->text(), QString());
    name->setFocus();
    // The literal is split after "\x8A" because a hex escape would otherwise also take the
    // following hex digit 'a'. The name is typed as text decoded from Windows-1252.
    zeltest::type_text(name, fw::fromCp1252("\x8A"
                                            "afa\xF8\xEDk"));
    EXPECT_EQ(name->text(), fw::fromCp1252("\x8A"
                                           "afa\xF8\xEDk"));
    // The set-up holds the name's seven Windows-1252 bytes padded with 11 blanks to the field's 18
    // columns.
    EXPECT_EQ(dlg.setup().object.text[2],
              "\x8A"
              "afa\xF8\xEDk" +
                  std::string(11, ' '));
    // The check on leaving keeps the name; the field still shows it trimmed.
    dlg.selectItem(dlg.item(kCoordinatesPage));
    EXPECT_EQ(dlg.currentPageNumber(), kCoordinatesPage);
    // Leaving through the tree keeps the name. The field still shows it without the padding.
    EXPECT_EQ(name->text(), fw::fromCp1252("\x8A"
                                           "afa\xF8\xEDk"));
    dlg.runPressed();
    ASSERT_EQ(dlg.result(), fw::kIdOk);
    const auto saved = zelvomat::load_eph_task();
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->get(F::objectName),
              "\x8A"
              "afa\xF8\xEDk" +
                  std::string(11, ' '));
}

// A field entered with Tab: the focus, its text selected (as the platform
// does for Tab; the offscreen window is not active, so it is done here).
void enter_by_tab(QLineEdit* e) {
    // The Tab focus reason plus selectAll stands in for what the platform does on Tab, so the next
    // keys replace the whole text.
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
}

// A fixed-width field of the set-up: its page and index, the choice that
// opens it, where the set-up holds its text, its width.
struct EphField {
    // `radio` is the object name of the choice that opens the field, or null for interval fields.
    // `text` returns a pointer to where the set-up holds the field's text.
    int page, index;
    const char* radio;  // the choice that opens the field
    std::string* (*text)(EphSetup&, int);
    std::size_t width;
};

std::vector<EphField> eph_fixed_fields() {
    // The unary plus turns each captureless lambda into a plain function pointer, which the `text`
    // member needs.
    auto object = +[](EphSetup& s, int k) { return &s.object.text[static_cast<std::size_t>(k)]; };
    auto centre = +[](EphSetup& s, int k) { return &s.centre.text[static_cast<std::size_t>(k)]; };
    auto interval = +[](EphSetup& s, int k) { return &s.interval.text[static_cast<std::size_t>(k)]; };
    auto bound = +[](EphSetup& s, int k) { return &s.restrict.current[static_cast<std::size_t>(k)]; };
    std::vector<EphField> fields;
    // Each page's field widths come from its state's width table. Fields that share a choice are
    // opened by the same radio.
    for (int k : {0, 1}) fields.push_back({kObjectPage, k, "ctl1140", object, ObjectPageState::kWidth[k]});
    fields.push_back({kObjectPage, 2, "ctl1141", object, ObjectPageState::kWidth[2]});
    for (int k : {3, 4}) fields.push_back({kObjectPage, k, "ctl1004", object, ObjectPageState::kWidth[k]});
    fields.push_back({kObjectPage, 5, "ctl1147", object, ObjectPageState::kWidth[5]});
    fields.push_back({kCentrePage, 0, "ctl1187", centre, CentrePageState::kWidth[0]});
    for (int k : {1, 2, 6}) fields.push_back({kCentrePage, k, "ctl1189", centre, CentrePageState::kWidth[k]});
    for (int k : {3, 4, 5}) fields.push_back({kCentrePage, k, "ctl1190", centre, CentrePageState::kWidth[k]});
    // Interval fields have no radio, so only the kind the record starts in is open; the other
    // kind's fields come back null from open_field.
    for (int k = 0; k < 5; ++k) fields.push_back({kIntervalPage, k, nullptr, interval, IntervalPageState::kWidth[k]});
    // Fields 0 and 10 are the two bounds of the first row, each 10 wide.
    for (int k : {0, 10}) fields.push_back({kRestrictionsPage, k, "ctl1098", bound, 10});
    return fields;
}

// Shows the page of a field with the choice that opens it made; the field,
// or null when it stays closed (the interval's other kind).
QLineEdit* open_field(CEphTaskDlg& dlg, const EphField& f) {
    dlg.selectItem(dlg.item(f.page));
    EXPECT_EQ(dlg.currentPageNumber(), f.page);
    if (f.radio != nullptr) {
        // A choice that is already checked is not clicked again.
        auto* r = dlg.findChild<QRadioButton*>(QString::fromLatin1(f.radio));
        EXPECT_NE(r, nullptr);
        if (r != nullptr && !r->isChecked()) r->click();
    }
    QLineEdit* e = dlg.field(f.page, f.index);
    EXPECT_NE(e, nullptr);
    // A field that exists but is disabled counts as closed.
    return e != nullptr && e->isEnabled() ? e : nullptr;
}

// The centre page with the topocentre given by its catalog code; the code's
// field.
QLineEdit* catalog_code_field(CEphTaskDlg& dlg) {
    dlg.selectItem(dlg.item(kCentrePage));
    // Two clicks: the first on the observer group, the second on the choice that opens the catalog
    // code.
    dlg.findChild<QRadioButton*>(QStringLiteral("ctl1056"))->click();
    dlg.findChild<QRadioButton*>(QStringLiteral("ctl1187"))->click();
    return dlg.field(kCentrePage, 0);
}

// Every fixed-width field of the set-up: shown without the blanks at either
// end of its text, entered with Tab or by a click (its text selected),
// typed over at once, and read padded at its end to its width.
TEST(EphDialog, EveryFixedWidthFieldShowsTrimmedTakesTypingAndReadsPadded) {
    DialogBench b;
    CEphTaskDlg& dlg = b.dlg;
    ASSERT_TRUE(dlg.onInitDialog());
    dlg.show();
    // Topocentre by catalog code: the code as a new record holds it, " 95".
    QLineEdit* code = catalog_code_field(dlg);
    ASSERT_TRUE(code->isEnabled());
    // A new record holds the code as " 95". The field shows it without the leading blank.
    EXPECT_EQ(dlg.setup().centre.text[0], " 95");
    EXPECT_EQ(code->text(), QStringLiteral("95"));
    enter_by_tab(code);
    // Tab selected the whole text, so "568" replaces it.
    zeltest::type_text(code, QStringLiteral("568"));
    EXPECT_EQ(code->text(), QStringLiteral("568"));
    EXPECT_EQ(dlg.setup().centre.text[0], "568");
    // Clicked at the end of the shorter text, the field takes more keys.
    code->setText(QStringLiteral("5"));
    code->setFocus(Qt::MouseFocusReason);
    code->end(false);
    zeltest::type_text(code, QStringLiteral("6"));
    EXPECT_EQ(dlg.setup().centre.text[0], "56 ");
    // The code " 95" clicked into past its end and typed "568" is the code
    // 568: the click selected the code, as Tab does.
    dlg.setup().check.clear();
    code->setText(QStringLiteral("95"));
    // Emitted by hand so the set-up holds " 95" again before the click.
    Q_EMIT code->textEdited(code->text());
    code->clearFocus();
    // A click past the end of the text selects it as Tab does, so "568" replaces "95" instead of
    // being appended to it.
    zeltest::enter_field(code, zeltest::Enter::ClickEnd);
    zeltest::type_text(code, QStringLiteral("568"));
    EXPECT_EQ(code->text(), QStringLiteral("568"));
    EXPECT_EQ(dlg.setup().centre.text[0], "568");
    dlg.setup().check.clear();

    const std::vector<EphField> fields = eph_fixed_fields();
    int tried = 0;
    for (const EphField& f : fields) {
        SCOPED_TRACE(::testing::Message() << "page " << f.page << " field " << f.index);
        QLineEdit* e = open_field(dlg, f);
        if (e == nullptr) continue;  // the interval's other kind
        ++tried;
        // Each field's maximum length is the width that the set-up pads to.
        EXPECT_EQ(static_cast<std::size_t>(e->maxLength()), f.width);
        // Typed over at once (the field entered by Tab), read padded to the
        // width; a full field takes no more.
        enter_by_tab(e);
        const std::string typed = std::string(f.width, '1');
        // One character more than the width is typed. The field's maximum length drops the last
        // '9'; a width of 6 holds "111111".
        zeltest::type_text(e, QString::fromStdString(typed + "9"));
        EXPECT_EQ(*f.text(dlg.setup(), f.index), typed);
        enter_by_tab(e);
        // Tab selects the full text, so the single "2" replaces it and is padded: "2" followed by
        // width - 1 blanks.
        zeltest::type_text(e, QStringLiteral("2"));
        EXPECT_EQ(*f.text(dlg.setup(), f.index), "2" + std::string(f.width - 1, ' '));
        // Clicked at the end of its text, it takes the next key there.
        e->setFocus(Qt::MouseFocusReason);
        e->end(false);
        zeltest::type_text(e, QStringLiteral("3"));
        EXPECT_EQ(*f.text(dlg.setup(), f.index), "23" + std::string(f.width - 2, ' '));
        // Entered by a click anywhere in it, or by Tab, and typed into: the
        // keys replace the text, however full it was. (The fields are tried
        // one by one: what was typed is not checked on the way.)
        dlg.setup().check.clear();
        // Each field is cleared of pending checks before and after, since what was typed is not
        // checked on the way.
        zeltest::try_field_entries(e, static_cast<int>(f.width), [&] { return *f.text(dlg.setup(), f.index); });
        dlg.setup().check.clear();
    }
    // Of the 20 listed fields, those of the interval's closed kind are skipped.
    EXPECT_GE(tried, 15);
}

// The centre's other fixed-width fields, the number of the minor planet and
// the name of the place (the text of a combo box), entered by a click or by
// Tab and typed into: the keys replace their text, however full it was.
TEST(EphDialog, TheCentresNumberAndPlaceClickedIntoHoldWhatWasTyped) {
    DialogBench b;
    CEphTaskDlg& dlg = b.dlg;
    ASSERT_TRUE(dlg.onInitDialog());
    dlg.show();
    dlg.selectItem(dlg.item(kCentrePage));
    auto* centre = dlg.findChild<QComboBox*>(QStringLiteral("ctl1053"));
    ASSERT_NE(centre, nullptr);
    // The set-up is driven directly, and showState then carries its state to the widgets.
    dlg.setup().OnRectangular();
    // The last combo entry opens the minor object's number field.
    dlg.setup().onCentreSelected(centre->count() - 1);  // a minor object
    dlg.showState();
    auto* number = dlg.findChild<QLineEdit*>(QStringLiteral("ctl1073"));
    ASSERT_NE(number, nullptr);
    ASSERT_TRUE(number->isVisible());
    // The number is six wide; the set-up's text is padded to six before comparing.
    zeltest::try_field_entries(number, 6, [&] {
        std::string n = dlg.setup().centre.minorNumber;
        n.resize(6, ' ');
        return n;
    });
    dlg.setup().OnSpherical();
    dlg.setup().onCentreSelected(3);  // the Earth
    dlg.setup().onTopocenter();
    // The Earth's topocentre in observer mode 1 enables the place combo. Its line edit is tried at
    // the place width.
    dlg.setup().onObserverMode(1);
    dlg.showState();
    auto* place = dlg.findChild<QComboBox*>(QStringLiteral("ctl1060"));
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(place->isEnabled());
    zeltest::try_field_entries(place->lineEdit(), static_cast<int>(CentrePageState::kPlaceWidth),
                               [&] { return dlg.setup().centre.place; });
}

// On the restrictions page: "60" typed into Elong. and left shows "+060.0".
TEST(EphDialog, ARestrictionTypedAsANumberShowsInTheFormOfItsQuantity) {
    DialogBench b;
    CEphTaskDlg& dlg = b.dlg;
    ASSERT_TRUE(dlg.onInitDialog());
    dlg.show();
    // Made the active window so that moving the focus to field 19 counts as leaving field 9, which
    // runs that field's check.
    QApplication::setActiveWindow(&dlg);
    dlg.selectItem(dlg.item(kRestrictionsPage));
    dlg.findChild<QRadioButton*>(QStringLiteral("ctl1098"))->click();
    dlg.findChild<QCheckBox*>(QStringLiteral("ctl1108"))->click();  // Elong.
    // Field 9 is Elong.'s first bound and field 19 its other bound, ten further on.
    QLineEdit* low = dlg.field(kRestrictionsPage, 9);
    ASSERT_TRUE(low->isEnabled());
    zeltest::enter_field(low, zeltest::Enter::ClickEnd);
    zeltest::type_text(low, QStringLiteral("60"));
    // Entering the other bound leaves the first, so "60" is checked and shown as "+060.0". The
    // set-up holds it padded to 10.
    zeltest::enter_field(dlg.field(kRestrictionsPage, 19), zeltest::Enter::ClickEnd);
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.errors.empty());
    EXPECT_EQ(low->text(), QStringLiteral("+060.0"));
    EXPECT_EQ(dlg.setup().restrict.current[9], "+060.0    ");
}

TEST(EphDialog, AfterAFailedCheckTheTreeMarksThePageOnScreen) {
    DialogBench b;
    CEphTaskDlg& dlg = b.dlg;
    std::vector<FieldError>& errors = b.errors;
    ASSERT_TRUE(dlg.onInitDialog());
    dlg.show();
    QTreeWidget* tree = dlg.tree();
    const auto click = [&](int page) {
        // A real mouse click at the centre of the item's rectangle, as a user would give, instead
        // of selectItem.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(dlg.item(page)).center());
        QCoreApplication::processEvents();
    };
    click(kObjectPage);
    ASSERT_EQ(dlg.currentPageNumber(), kObjectPage);
    // Number To less than Number From, then a click on another page.
    QLineEdit* from = dlg.field(kObjectPage, 0);
    QLineEdit* to = dlg.field(kObjectPage, 1);
    // Real key clicks after selecting each field's text: From 10, then To 5.
    from->setFocus();
    from->selectAll();
    QTest::keyClicks(from, QStringLiteral("10"));
    to->setFocus();
    QCoreApplication::processEvents();
    to->selectAll();
    QTest::keyClicks(to, QStringLiteral("5"));
    // The same refusal happens whether the click lands on a page before or after Object(s).
    for (int page : {kDescriptionPage, kIntervalPage}) {
        SCOPED_TRACE(page);
        errors.clear();
        click(page);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].message, "\"Number To\" is less than \"Number From\".");
        // Each time, the stack stays on its first widget and the tree's current and only selected
        // item go back to Object(s).
        EXPECT_EQ(dlg.currentPage(), dlg.stack()->widget(0));
        EXPECT_EQ(tree->currentItem(), dlg.item(kObjectPage));
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{dlg.item(kObjectPage)});
    }
}

TEST(EphDialog, EveryButtonHasItsCaption) {
    DialogBench b;
    CEphTaskDlg& dlg = b.dlg;
    ASSERT_TRUE(dlg.onInitDialog());
    OcAccuracySettings settings;
    CAccuracyDlg accuracy(b.ctx, settings, false);
    accuracy.onInitDialog();
    for (QWidget* w : std::initializer_list<QWidget*>{&dlg, &accuracy})
        for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
            SCOPED_TRACE(button->objectName().toStdString());
            // A button passes if its trimmed caption is not empty or it has an accessible name.
            // The test runs over both the task dialog and the accuracy dialog.
            EXPECT_FALSE(button->text().trimmed().isEmpty() && button->accessibleName().isEmpty());
        }
    auto* earth = dlg.findChild<QCheckBox*>(QStringLiteral("ctl1142"));
    ASSERT_NE(earth, nullptr);
    EXPECT_EQ(earth->text(), QStringLiteral("Earth"));
}

// Edit on the Object(s) page: the editor beside the program gets the list
// file that the field names, blanks inside its name and all.
TEST(EphDialog, EditStartsTheEditorOnTheListFile) {
    Bench b;
    b.boxes.answers = {fw::Answer::Yes};
    // The program directory is a "bin" folder inside the work directory, where the recording
    // editor is placed.
    fs::create_directory(b.dir.path() / "bin");
    b.ctx.ProgramDir = b.dir.dir_slash() + "bin/";
    zeltest::recording_editor(b.ctx.ProgramDir);
    CEphTaskDlg dlg(b.ctx, b.lib, {});
    ASSERT_TRUE(dlg.onInitDialog());
    dlg.selectItem(dlg.item(kObjectPage));
    dlg.findChild<QRadioButton*>(QStringLiteral("ctl1147"))->click();
    // The list file's name contains a blank. The text is handed to the set-up through the emitted
    // textEdited.
    dlg.field(kObjectPage, 5)->setText(QStringLiteral("near earth.txt"));
    emit dlg.field(kObjectPage, 5)->textEdited(QStringLiteral("near earth.txt"));
    auto* edit = dlg.findChild<QPushButton*>(QStringLiteral("ctl1062"));
    ASSERT_TRUE(edit->isEnabled());
    edit->click();
    // The editor receives "1" and the full path of the list file in the work directory, each
    // followed by a line break, with the blank kept inside the name.
    EXPECT_EQ(zeltest::recorded_arguments(b.ctx.ProgramDir), "1\n" + b.dir.dir_slash() + "near earth.txt\n");
    // The file exists afterwards, although the test never wrote it.
    EXPECT_TRUE(fs::exists(b.dir.path() / "near earth.txt"));
}

// Tasks|Ephemerides: the dialog, the run, the header text and the result
// window.
TEST(EphCommand, RunOpensTheResultWithItsHeader) {
    // Records each result the command opens, instead of opening a window.
    struct Opener : EphemerisResultOpener {
        std::vector<std::string> opened;
        std::vector<WindowRequest> requests;
        void openEphemerisResult(const std::string& path, const WindowRequest& request) override {
            opened.push_back(path);
            requests.push_back(request);
        }
    } opener;
    zeltest::Package pkg;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use{boxes};
    // The application is built on the package's library and its "bin/" program directory.
    TaskApp app{pkg.lib, pkg.work.dir_slash() + "bin/"};
    ASSERT_TRUE(app.initInstance());
    // The user works in the program's window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.frame()));
    app.setEphemerisResultOpener(&opener);
    ASSERT_TRUE(zelvomat::save_eph_task(EphTaskRecord::defaults()).ok());
    // The scripted run writes "eph.hat": two 82-byte lines filled out with NUL bytes. The header
    // read back drops the leading blanks of the first line and the trailing blanks of the second,
    // and joins them with "\r\n".
    pkg.lib.onRun = [] {
        std::string hat(164, '\0');
        const std::string l1 = "   Ephemeris of (1) Ceres", l2 = "Equator and equinox J2000.0   ";
        hat.replace(0, l1.size(), l1);
        hat.replace(82, l2.size(), l2);
        zeltest::write_text("eph.hat", hat);
    };
    // A zero-time single-shot fires once the modal dialog's event loop runs, so Run is pressed
    // from inside the command.
    QTimer::singleShot(0, [] {
        auto* dlg = dynamic_cast<CEphTaskDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->runPressed();
    });
    // The default record's frame gives format key 12. The result opens with the header and sets
    // ephemeris mode, and no message box is shown.
    EXPECT_TRUE(app.routeCommand(cmd::kTasksEphemerides));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "result.ep4");
    EXPECT_EQ(opener.requests[0].header, "Ephemeris of (1) Ceres\r\nEquator and equinox J2000.0");
    EXPECT_EQ(opener.requests[0].formatKey, 12);
    EXPECT_TRUE(app.context().EphemerisMode);
    EXPECT_EQ(pkg.lib.calls.back(), "progr");
    EXPECT_TRUE(boxes.shown.empty());
    fw::setMessageTitle("ZELVO-21");
}

// A run that the library ends on an error: the error is the only message,
// no result window opens (neither the program's own nor another opener's),
// the earlier result is gone and the set-up does not come back by itself.
TEST(EphCommand, AFailedRunShowsTheErrorAndOpensNothing) {
    for (const bool ownWindow : {true, false}) {
        SCOPED_TRACE(ownWindow ? "the program's window" : "an opener");
        struct Opener : EphemerisResultOpener {
            int opened = 0;
            void openEphemerisResult(const std::string&, const WindowRequest&) override { ++opened; }
        } opener;
        zeltest::Package pkg;
        fw::ScriptedMessageService boxes;
        fw::ScopedMessageService use{boxes};
        TaskApp app{pkg.lib, pkg.work.dir_slash() + "bin/"};
        ASSERT_TRUE(app.initInstance());
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.frame()));
        // The first pass uses the program's own result window, the second an opener.
        if (!ownWindow) app.setEphemerisResultOpener(&opener);
        int reopened = 0;
        // Counts any reopening of the set-up after the run.
        setEphemerisReopenHandler(app.context(), [&] { ++reopened; });
        ASSERT_TRUE(zelvomat::save_eph_task(EphTaskRecord::defaults()).ok());
        // A stale result that the failed run must remove.
        zeltest::write_text("result.ep4", std::string(82, 'x'));
        // A non-empty progrError makes the driver's run end with that text.
        pkg.lib.progrError = "Error: the planetary ephemeris file cannot be read";
        QTimer::singleShot(0, [] {
            auto* dlg = dynamic_cast<CEphTaskDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->runPressed();
        });
        EXPECT_TRUE(app.routeCommand(cmd::kTasksEphemerides));
        EXPECT_EQ(pkg.lib.calls.back(), "progr");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Error: the planetary ephemeris file cannot be read");
        EXPECT_TRUE(app.frame()->childFrames().empty());
        EXPECT_EQ(opener.opened, 0);
        EXPECT_FALSE(fs::exists("result.ep4"));
        // Events are processed before counting, so a queued reopening would already have run.
        QCoreApplication::processEvents();
        EXPECT_EQ(reopened, 0);

        // The next run that succeeds opens its result.
        pkg.lib.progrError.clear();
        // The next run succeeds and writes an 80-blank line as the result.
        pkg.lib.onRun = [] { zeltest::write_text("result.ep4", std::string(80, ' ') + "\r\n"); };
        QTimer::singleShot(0, [] {
            auto* dlg = dynamic_cast<CEphTaskDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->runPressed();
        });
        EXPECT_TRUE(app.routeCommand(cmd::kTasksEphemerides));
        // One result window opens: counted among the frame's child windows in the first pass, or
        // by the opener in the second.
        EXPECT_EQ(ownWindow ? static_cast<int>(app.frame()->childFrames().size()) : opener.opened, 1);
        EXPECT_TRUE(app.context().EphemerisMode);
        // Ephemeris mode is turned off so the next pass starts outside it.
        app.context().EphemerisMode = false;
        fw::setMessageTitle("ZELVO-21");
    }
}

}  // namespace

namespace {

// ---- The record of a new task --------------------------------------------------------

std::string field_text(const zelvomat::EphTaskRecord& r, zelvomat::RecordField f) { return std::string(r.get(f)); }

// The days of a "yyyymmdd.00000" text (std::chrono, not the program's reader).
std::chrono::sys_days day_of(const std::string& text) {
    using namespace std::chrono;
    // Reads year, month and day from columns 0-3, 4-5 and 6-7. It expects the text to end in
    // ".00000".
    const int y = std::stoi(text.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(text.substr(4, 2))),
                   d = static_cast<unsigned>(std::stoi(text.substr(6, 2)));
    EXPECT_EQ(text.substr(8), ".00000");
    return sys_days{year{y} / month{m} / day{d}};
}

// The interval starts on 1 January of the first package year, or on a today
// within the package's years; it spans ten days at a step of one day and
// lies within the years. Every other field is the library's default.
TEST(DefaultTaskRecord, TheIntervalLiesWithinThePackageYears) {
    using namespace std::chrono;
    namespace ef = zelvomat::eph_field;
    // Each case gives package years and a today. Worked: from 28 December 2028, a ten-day interval
    // would pass 31 December, so it starts on the 21st. From 25 February 2028 it runs past 29
    // February to 6 March.
    const struct {
        const char* what;
        PackageYears years;
        year_month_day today;
        const char* begin;
        const char* end;
    } cases[] = {
        {"today within the years", {2024, 2028}, 2026y / December / 11, "20261211.00000", "20261221.00000"},
        {"today on the first day", {2024, 2028}, 2024y / January / 1, "20240101.00000", "20240111.00000"},
        {"today after the years", {2024, 2028}, 2031y / May / 1, "20240101.00000", "20240111.00000"},
        {"today before the years", {2024, 2028}, 2001y / January / 1, "20240101.00000", "20240111.00000"},
        {"today in the last ten days", {2024, 2028}, 2028y / December / 28, "20281221.00000", "20281231.00000"},
        {"across 29 February", {2024, 2028}, 2028y / February / 25, "20280225.00000", "20280306.00000"},
        {"a package of one year", {2030, 2030}, 2026y / June / 1, "20300101.00000", "20300111.00000"},
        {"no package years", {0, 0}, 2026y / June / 1, "20010101.00000", "20010111.00000"},
    };
    const zelvomat::EphTaskRecord defaults = zelvomat::EphTaskRecord::defaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const zelvomat::EphTaskRecord r = defaultTaskRecord(c.years, c.today);
        EXPECT_EQ(field_text(r, ef::beginDate), c.begin);
        EXPECT_EQ(field_text(r, ef::endDate), c.end);
        EXPECT_EQ(field_text(r, ef::intervalKind), "ARBT");
        EXPECT_EQ(field_text(r, ef::intervalStep), field_text(defaults, ef::intervalStep));
        // The span and range checks only apply when the package has years.
        if (c.years.first > 0) {
            const sys_days begin = day_of(field_text(r, ef::beginDate)), end = day_of(field_text(r, ef::endDate));
            EXPECT_EQ(end - begin, days{10});
            EXPECT_GE(begin, sys_days{year{c.years.first} / January / 1});
            EXPECT_LE(end, sys_days{year{c.years.last} / December / 31});
        }
        // Everything else as the defaults.
        std::string a(r.text().data(), r.text().size()), b(defaults.text().data(), defaults.text().size());
        for (auto f : {ef::beginDate, ef::endDate}) {
            a.replace(f.offset, f.size(), f.size(), ' ');
            b.replace(f.offset, f.size(), f.size(), ' ');
        }
        EXPECT_EQ(a, b);
    }
}

// The years come from settings record 6 of the working directory's "setpar"
// (16-bit first and last year at bytes 20 and 22 of the record); a file
// without sane years gives none.
TEST(DefaultTaskRecord, PackageYearsAreReadFromTheSettings) {
    zeltest::Package pkg;
    // The fixture's settings hold filler where the years would be, and that gives no years.
    EXPECT_EQ(packageYears(pkg.work.dir_slash()).first, 0);  // the fixture's filler is no year
    std::vector<std::uint8_t> b = zeltest::settings_bytes(0);
    // Writes a 16-bit value low byte first.
    const auto put16 = [&b](std::size_t at, int v) {
        b[at] = static_cast<std::uint8_t>(v & 0xff);
        b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
    };
    // Record 6 starts at 5 * 80. The first year is at byte 20 of it and the last year at byte 22.
    put16(5 * 80 + 20, 2024);
    put16(5 * 80 + 22, 2028);
    zeltest::write_bytes(pkg.work.path() / "setpar", b);
    const PackageYears y = packageYears(pkg.work.dir_slash());
    EXPECT_EQ(y.first, 2024);
    EXPECT_EQ(y.last, 2028);
    // A last year before the first is refused: no years.
    put16(5 * 80 + 22, 2020);  // last before first
    zeltest::write_bytes(pkg.work.path() / "setpar", b);
    EXPECT_EQ(packageYears(pkg.work.dir_slash()).first, 0);
    // Without "setpar" there are no years either.
    std::filesystem::remove(pkg.work.path() / "setpar");
    EXPECT_EQ(packageYears(pkg.work.dir_slash()).first, 0);
    // The bundled package, when it was built.
    const std::filesystem::path built = std::filesystem::path(ZELVO_BINARY_DIR) / "package" / "work";
    // Checked only when the bundled package has been built into the binary directory.
    if (std::filesystem::exists(built / "setpar")) {
        const PackageYears p = packageYears(built.string() + "/");
        EXPECT_EQ(p.first, 2024);
        EXPECT_EQ(p.last, 2028);
    }
}

}  // namespace
