// The start-up check: every branch, its message and the exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "framework/binfile.h"
#include "framework/filedialogs.h"
#include "framework/messages.h"
#include "framework/workdir.h"
#include "shell_support.h"
#include "zelvo/app/library.h"
#include "zelvo/shell/app.h"
#include "zelvo/shell/startup.h"
#include "zelvomat/core/setpar.h"
#include "zelvomat/faults.h"
#include "zelvomat/sample_settings.h"

namespace {

namespace fs = std::filesystem;
using zeltest::Package;

// A settings file as a package delivers it, every record sound; mark tells
// one from another.
std::vector<std::uint8_t> sound_settings(std::int32_t mark) {
    zelvomat::PackageSettings s = zeltest::sample_settings("/pkg/el/");
    s.empeph_list[1] = mark;
    s.comet_edition = 0;
    return *zelvomat::encode_settings(s);
}

struct Check {
    fw::ScriptedMessageService boxes;
    zelvo::AppContext ctx;
    bool ok = false;
    void check(Package& p, const std::string& programDir = "/opt/zelvo/bin/") {
        fw::ScopedMessageService use(boxes);
        ok = zelvo::runStartupCheck(ctx, p.lib, programDir);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& s : boxes.shown) t.push_back(s.text);
        return t;
    }
};

TEST(StartupCheck, FailuresShowTheirMessageAndStopTheStart) {
    // The messages send the user to the notes beside the program and say
    // what was tried.
    const std::string doc = "/opt/zelvo/bin/ZelvoDoc/Zelvo.txt";
    struct Case {
        const char* what;
        void (*prepare)(Package&);
        std::string (*message)(Package&, const std::string& doc);
    } cases[] = {
        {"no path file", [](Package&) { fs::remove("setpath"); },
         [](Package& p, const std::string& d) {
             return "Setpath. file is not found; \nlook " + d +
                    " for possible solution.\n(Tried: " + p.work.dir_slash() + "setpath)";
         }},
        {"data directory missing", [](Package& p) { zeltest::write_text("setpath", p.work.dir_slash() + "none/\r\n"); },
         [](Package& p, const std::string& d) {
             return "Wrong Setpath. file. \nlook " + d + " for possible solution.\n(Tried: the data directory \"" +
                    p.work.dir_slash() + "none/\" named in " + p.work.dir_slash() + "setpath)";
         }},
        {"empty path file", [](Package&) { zeltest::write_text("setpath", ""); },
         [](Package& p, const std::string& d) {
             return "Wrong Setpath. file. \nlook " + d +
                    " for possible solution.\n(Tried: the data directory \"\" named in " + p.work.dir_slash() +
                    "setpath)";
         }},
        {"no settings file anywhere", [](Package&) { fs::remove("setpar"); },
         [](Package& p, const std::string& d) {
             return "Setpar file is not found; \nlook " + d +
                    " about possible solution.\n(Tried: " + p.work.dir_slash() + "setpar and " + p.dataDir + "setpar)";
         }},
        {"library refuses the paths", [](Package& p) { p.lib.setpatError = "The data directory is too long."; },
         [](Package&, const std::string&) { return std::string("The data directory is too long."); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Package p;
        c.prepare(p);
        Check r;
        r.check(p);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.texts(), std::vector<std::string>{c.message(p, doc)});
        EXPECT_EQ(r.boxes.shown[0].title, "ZELVO-21");
    }
}

TEST(StartupCheck, OverlongDirectoriesAreReportedNotCut) {
    {
        Package p;
        // A data directory of 68 characters: with "observa1.dat" and its zero
        // byte it no longer fits the 80-character record.
        std::string dir = p.work.dir_slash();
        dir += std::string(67 - dir.size(), 'd') + "/";
        ASSERT_EQ(dir.size(), 68u);
        fs::create_directories(dir);
        zeltest::write_text("setpath", dir + "\r\n");
        Check r;
        r.check(p);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.texts(),
                  std::vector<std::string>{zelvo::msgDataDirTooLong(dir, zelvo::startupDoc("/opt/zelvo/bin/"))});
        EXPECT_TRUE(p.lib.calls.empty());
        // 67 characters are accepted.
        dir = p.work.dir_slash() + std::string(66 - p.work.dir_slash().size(), 'e') + "/";
        fs::create_directories(dir);
        zeltest::write_text("setpath", dir + "\r\n");
        Check r2;
        r2.check(p);
        EXPECT_TRUE(r2.ok);
        EXPECT_EQ(r2.ctx.DataDir, dir);
    }
    {
        Package p;
        const fs::path deep = p.work.path() / std::string(100, 'w');
        fs::create_directories(deep);
        fs::copy_file("setpath", deep / "setpath");
        fs::copy_file("setpar", deep / "setpar");
        fs::current_path(deep);
        Check r;
        r.check(p);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.texts(), std::vector<std::string>{zelvo::msgWorkDirTooLong(deep.string())});
    }
}

TEST(StartupCheck, SettingsOfTheWorkingDirectoryAreUsedUnchanged) {
    Package p;
    zeltest::write_bytes(p.dataDir + "setpar", zeltest::settings_bytes(0, 'd'));
    Check r;
    r.check(p, "/opt/zelvo/bin/");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.boxes.shown.empty());
    EXPECT_EQ(zeltest::read_bytes("setpar"), zeltest::settings_bytes(0));
    EXPECT_EQ(p.lib.calls, (std::vector<std::string>{"setpat", "obspat"}));
    EXPECT_EQ(r.ctx.WorkDir, p.work.dir_slash());
    EXPECT_EQ(r.ctx.DataDir, p.dataDir);
    EXPECT_EQ(r.ctx.ProgramDir, "/opt/zelvo/bin/");
    EXPECT_EQ(r.ctx.ObservatoryDir, p.dataDir);
    EXPECT_FALSE(r.ctx.CometMode);
    EXPECT_EQ(r.ctx.AppTitle, "ZELVO-21");
    EXPECT_EQ(r.ctx.EpochText, "Ecliptic and equinox 2000.0, epoch 2007 October 27.0 TT");
}

TEST(StartupCheck, DeliveredSettingsAreInstalledEverywhere) {
    Package p;
    // The program lies in <install>/bin/; the installation keeps a copy in
    // <install>/SetPar/.
    const fs::path install = p.work.path() / "install";
    fs::create_directories(install / "bin");
    fs::create_directories(install / "SetPar");
    const auto fresh = sound_settings(2);
    zeltest::write_bytes(p.dataDir + "Setpar.NEW", fresh);  // found whatever its case
    zeltest::write_bytes(p.dataDir + "setpar", zeltest::settings_bytes(0, 'o'));
    zeltest::write_text(p.dataDir + "_elemdat", "cache");
    zeltest::write_text(p.dataDir + "_elemtxt", "cache");
    Check r;
    r.check(p, (install / "bin").string() + "/");
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(fs::exists(p.dataDir + "Setpar.NEW"));
    EXPECT_EQ(zeltest::read_bytes(p.dataDir + "setpar"), fresh);
    EXPECT_EQ(zeltest::read_bytes("setpar"), fresh);
    EXPECT_EQ(zeltest::read_bytes(install / "SetPar" / "setpar"), fresh);
    EXPECT_FALSE(fs::exists(p.dataDir + "_elemdat"));
    EXPECT_FALSE(fs::exists(p.dataDir + "_elemtxt"));
}

// A delivered settings file that cannot be put in every place stops the
// start with the reason and stays for the next start; no settings file is
// left cut short, and the start after it installs the file.
TEST(StartupCheck, DeliveredSettingsStayWhenTheyCannotBeInstalled) {
    const auto fresh = sound_settings(2);
    const auto old = zeltest::settings_bytes(0, 'o');
    const std::size_t size = fresh.size();
    struct Case {
        const char* what;
        std::int64_t room;  // bytes the disk takes for files named "setpar"
        const char* failing;
    } cases[] = {
        {"the copy of the settings in use", 100, "setpar.previous"},
        {"the data directory's copy", static_cast<std::int64_t>(size) + 100, "el/setpar"},
        {"the working directory's copy", 2 * static_cast<std::int64_t>(size) + 100, "setpar"},
        {"the installation's copy", 3 * static_cast<std::int64_t>(size) + 100, "install/SetPar/setpar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Package p;
        const fs::path install = p.work.path() / "install";
        fs::create_directories(install / "bin");
        fs::create_directories(install / "SetPar");
        zeltest::write_bytes(p.dataDir + "setpar.new", fresh);
        zeltest::write_bytes(p.dataDir + "setpar", old);
        zeltest::write_bytes("setpar", old);
        zeltest::write_bytes(install / "SetPar" / "setpar", old);
        zeltest::write_text(p.dataDir + "_elemdat", "cache");
        Check r;
        {
            zeltest::FullDisk full("setpar", c.room);
            r.check(p, (install / "bin").string() + "/");
            EXPECT_TRUE(full.hit());
        }
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(p.lib.calls.empty());
        EXPECT_EQ(r.texts(), std::vector<std::string>{"Cannot write the file " + p.work.dir_slash() + c.failing +
                                                      ".\nNo space left on device\nThe new settings file " + p.dataDir +
                                                      "setpar.new is kept for the next start."});
        EXPECT_EQ(zeltest::read_bytes(p.dataDir + "setpar.new"), fresh);
        EXPECT_TRUE(fs::exists(p.dataDir + "_elemdat"));
        // Every copy is whole: the new settings or the old ones.
        for (const fs::path& copy :
             {fs::path(p.dataDir + "setpar"), fs::path("setpar"), install / "SetPar" / "setpar"}) {
            const auto b = zeltest::read_bytes(copy);
            EXPECT_TRUE(b == fresh || b == old) << copy;
        }
        // The file that failed is as it was (the copy of the settings in use
        // was not there).
        if (c.failing == std::string("setpar.previous"))
            EXPECT_FALSE(fs::exists(p.work.dir_slash() + c.failing));
        else
            EXPECT_EQ(zeltest::read_bytes(p.work.dir_slash() + c.failing), old);

        Check again;
        again.check(p, (install / "bin").string() + "/");
        EXPECT_TRUE(again.ok);
        EXPECT_FALSE(fs::exists(p.dataDir + "setpar.new"));
        EXPECT_FALSE(fs::exists(p.dataDir + "_elemdat"));
        for (const fs::path& copy : {fs::path(p.dataDir + "setpar"), fs::path("setpar"), install / "SetPar" / "setpar"})
            EXPECT_EQ(zeltest::read_bytes(copy), fresh) << copy;
        EXPECT_EQ(zeltest::read_bytes("setpar.previous"), old);
    }
    // A directory in the way of the data directory's copy, or of the copy
    // of the settings in use.
    for (const bool ofThePrevious : {false, true}) {
        SCOPED_TRACE(ofThePrevious ? "setpar.previous" : "el/setpar");
        Package p;
        zeltest::write_bytes(p.dataDir + "setpar.new", fresh);
        const std::string inTheWay = ofThePrevious ? p.work.dir_slash() + "setpar.previous" : p.dataDir + "setpar";
        fs::create_directories(inTheWay);
        Check r;
        r.check(p);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.texts(), std::vector<std::string>{"Cannot write the file " + inTheWay +
                                                      ".\nIt is a directory.\nThe new settings file " + p.dataDir +
                                                      "setpar.new is kept for the next start."});
        EXPECT_EQ(zeltest::read_bytes(p.dataDir + "setpar.new"), fresh);
        EXPECT_EQ(zeltest::read_bytes("setpar"), zeltest::settings_bytes(0));
        EXPECT_TRUE(fs::is_directory(inTheWay));
    }
}

// A delivered settings file is checked as the readers of the settings check
// them before it takes the place of any copy. A damaged one, or one that
// cannot be read, is refused with its reason; the settings in use and the
// delivered file stay, and the start goes on with the settings in use.
TEST(StartupCheck, ADeliveredSettingsFileIsCheckedBeforeItIsInstalled) {
    const auto old = zeltest::settings_bytes(0, 'o');
    const auto fresh = sound_settings(2);
    auto with = [&fresh](std::size_t offset, std::vector<std::uint8_t> bytes) {
        auto b = fresh;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
        return b;
    };
    auto f64 = [](double v) {
        std::vector<std::uint8_t> b(8);
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    constexpr std::size_t kRec = 80;
    auto zeros_from = [&fresh](std::size_t offset) {
        auto b = fresh;
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(offset), b.end(), 0);
        return b;
    };
    const std::string garbage = "garbage!!\n";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;           // the delivered file
        void (*replace)(const std::string& path);  // puts what cannot be read in its place (or null)
        std::string reason;                        // the damage; empty: installed
    } cases[] = {
        {"sound", fresh, nullptr, ""},
        {"a text line", std::vector<std::uint8_t>(garbage.begin(), garbage.end()), nullptr,
         "is damaged: it has fewer than 14 records"},
        {"13 records", std::vector<std::uint8_t>(fresh.begin(), fresh.begin() + 13 * kRec), nullptr,
         "is damaged: it has fewer than 14 records"},
        {"a zero byte inside the data directory's record", with(3 * kRec + 4, {0}), nullptr,
         "is damaged: record 4 holds no path: column 5 holds the control character 0"},
        {"a line end in the temporary directory's record", with(4 * kRec + 2, {'\n'}), nullptr,
         "is damaged: record 5 holds no path: column 3 holds the control character 10"},
        {"a catalogue epoch that is no number", with(5 * kRec, f64(NAN)), nullptr,
         "is damaged: record 6 gives the catalogue epoch JD NaN"},
        {"a negative opposition count", with(6 * kRec + 8, {0xFF, 0xFF, 0xFF, 0xFF}), nullptr,
         "is damaged: record 7 gives the opposition file of package year 3 -1 records"},
        {"a perturbing minor planet's elements no numbers", with(11 * kRec + 16, f64(INFINITY)), nullptr,
         "is damaged: record 12 holds elements of a perturbing minor planet that are not numbers"},
        // What a crash can leave of a delivered file: zeros, or its start
        // followed by zeros, or its start alone.
        {"1120 zero bytes", std::vector<std::uint8_t>(14 * kRec, 0), nullptr, "is damaged: record 3 holds no path"},
        {"400 bytes followed by zeros", zeros_from(400), nullptr, "is damaged: record 6 gives no catalogue epoch"},
        {"800 bytes followed by zeros", zeros_from(800), nullptr,
         "is damaged: record 11 holds no elements of a perturbing minor planet: its mean motion is 0 radians per day"},
        {"the first 800 bytes", std::vector<std::uint8_t>(fresh.begin(), fresh.begin() + 800), nullptr,
         "is damaged: it has fewer than 14 records"},
        {"no package years", with(5 * kRec + 20, {0, 0, 0, 0}), nullptr, "is damaged: record 6 gives no package years"},
        {"no objects", with(5 * kRec + 8, {0, 0, 0, 0, 0, 0, 0, 0}), nullptr, "is damaged: record 6 counts no objects"},
        {"a FIFO", {}, [](const std::string& path) { zeltest::replace_by_fifo(path); }, "It is not a regular file."},
        {"a directory",
         {},
         [](const std::string& path) {
             fs::remove(path);
             fs::create_directory(path);
         },
         "It is a directory."},
        {"a link to nothing",
         {},
         [](const std::string& path) {
             fs::remove(path);
             fs::create_symlink("gone", path);
         },
         "It does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Package p;
        const std::string delivered = p.dataDir + "setpar.new";
        zeltest::write_bytes(delivered, c.bytes);
        if (c.replace != nullptr) c.replace(delivered);
        zeltest::write_bytes(p.dataDir + "setpar", old);
        zeltest::write_bytes("setpar", old);
        zeltest::write_text(p.dataDir + "_elemdat", "cache");
        Check r;
        r.check(p);
        // The start goes on either way.
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(p.lib.calls, (std::vector<std::string>{"setpat", "obspat"}));
        if (c.reason.empty()) {
            EXPECT_TRUE(r.texts().empty());
            EXPECT_FALSE(fs::exists(delivered));
            EXPECT_FALSE(fs::exists(p.dataDir + "_elemdat"));
            EXPECT_EQ(zeltest::read_bytes(p.dataDir + "setpar"), fresh);
            EXPECT_EQ(zeltest::read_bytes("setpar"), fresh);
            EXPECT_EQ(zeltest::read_bytes("setpar.previous"), old);
            continue;
        }
        const std::string tail =
            "\nThe settings in use are kept, and so is the new file: replace it with a sound copy or delete it.";
        ASSERT_EQ(r.texts().size(), 1u);
        const std::string text = r.texts()[0];
        if (c.replace == nullptr) {
            EXPECT_EQ(text, "The settings file \"" + delivered + "\" " + c.reason + "." + tail);
            EXPECT_EQ(zeltest::read_bytes(delivered), c.bytes);
        } else {
            const std::string head = "Cannot read the file " + delivered + ".\n" + c.reason;
            EXPECT_EQ(text.substr(0, head.size()), head) << text;
            EXPECT_GE(text.size(), tail.size());
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail) << text;
            EXPECT_TRUE(fs::symlink_status(delivered).type() != fs::file_type::not_found);
        }
        EXPECT_EQ(zeltest::read_bytes(p.dataDir + "setpar"), old);
        EXPECT_EQ(zeltest::read_bytes("setpar"), old);
        EXPECT_FALSE(fs::exists("setpar.previous"));
        EXPECT_TRUE(fs::exists(p.dataDir + "_elemdat"));
    }
    {
        // With no settings in the working directory, the data directory's
        // are brought there as at any start without a delivered file.
        Package p(false);
        zeltest::write_text(p.dataDir + "setpar.new", garbage);
        zeltest::write_bytes(p.dataDir + "setpar", old);
        Check r;
        r.check(p);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.texts().size(), 1u);
        EXPECT_EQ(zeltest::read_bytes("setpar"), old);
        EXPECT_TRUE(fs::exists(p.dataDir + "setpar.new"));
    }
}

// Marks a file as the new file of a write that did not end marks it.
void mark_as_new(const fs::path& p, const std::string& mark = "new") {
    ASSERT_EQ(::setxattr(p.c_str(), "user.zelvo.save", mark.data(), mark.size(), 0), 0);
}

// What lies beside the settings copies in dirs under the names of a
// write's leftovers ("setpar.new", "setpar.previous.new1", "setpar.old").
std::vector<std::string> settings_leftovers(const std::vector<fs::path>& dirs) {
    std::vector<std::string> out;
    for (const fs::path& dir : dirs)
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("setpar", 0) == 0 &&
                (n.find(".new") != std::string::npos || n.find(".old") != std::string::npos))
                out.push_back(e.path().string());
        }
    return out;
}

// The install of a delivered settings file, stopped after each of its steps
// (the copy of the settings in use, the data directory's copy, the working
// directory's, the installation's, the two caches, the delivered file):
// every copy on disk is whole, old or new, and the next start finishes the
// install and keeps the settings that were in use before it, the working
// directory's or, when it had none, the data directory's. A copy kept by an
// earlier install gives way to them. A write stopped halfway leaves its new
// file beside the copy, under a name of its own, which the next start takes
// for nothing.
TEST(StartupCheck, AnInstallStoppedAtAnyStepIsFinishedByTheNextStart) {
    const auto older = zeltest::settings_bytes(0, 'e');
    const auto old = zeltest::settings_bytes(0, 'o');
    const auto fresh = sound_settings(2);
    constexpr int kSteps = 7;
    for (bool workHadSettings : {true, false}) {
        for (bool earlierCopy : {false, true}) {
            for (int done = 0; done <= kSteps; ++done) {
                for (bool halfWritten : {false, true}) {
                    if (halfWritten && done >= 4) continue;  // only the copies are written
                    if (earlierCopy && done >= 1) continue;  // the first step has replaced it
                    SCOPED_TRACE(std::string(workHadSettings ? "" : "no settings in the working directory, ") +
                                 (earlierCopy ? "a copy of an earlier install, " : "") + "steps done: " +
                                 std::to_string(done) + (halfWritten ? ", the next one half written" : ""));
                    Package p(workHadSettings);
                    const fs::path install = p.work.path() / "install";
                    fs::create_directories(install / "bin");
                    fs::create_directories(install / "SetPar");
                    const fs::path previous = p.work.path() / "setpar.previous";
                    const std::vector<fs::path> copies = {p.dataDir + "setpar", p.work.path() / "setpar",
                                                          install / "SetPar" / "setpar"};
                    if (earlierCopy) zeltest::write_bytes(previous, older);
                    if (done >= 1) zeltest::write_bytes(previous, old);
                    for (std::size_t i = 0; i < copies.size(); ++i) {
                        if (static_cast<int>(i) + 2 <= done)
                            zeltest::write_bytes(copies[i], fresh);
                        else if (i != 1 || workHadSettings)
                            zeltest::write_bytes(copies[i], old);
                    }
                    fs::path half;
                    if (halfWritten) {
                        const fs::path next = done == 0 ? previous : copies[static_cast<std::size_t>(done - 1)];
                        const std::vector<std::uint8_t>& text = done == 0 ? old : fresh;
                        half = next.string() + (done == 1 ? ".new1" : ".new");
                        zeltest::write_bytes(half, std::vector<std::uint8_t>(text.begin(), text.begin() + 500));
                        mark_as_new(half);
                    }
                    if (done < 5) zeltest::write_text(p.dataDir + "_elemdat", "cache");
                    if (done < 6) zeltest::write_text(p.dataDir + "_elemtxt", "cache");
                    if (done < 7) zeltest::write_bytes(p.dataDir + "setpar.new", fresh);

                    Check r;
                    r.check(p, (install / "bin").string() + "/");
                    EXPECT_TRUE(r.ok);
                    EXPECT_TRUE(r.texts().empty()) << r.texts()[0];
                    for (const fs::path& copy : copies) EXPECT_EQ(zeltest::read_bytes(copy), fresh) << copy;
                    EXPECT_EQ(zeltest::read_bytes(previous), old);
                    EXPECT_FALSE(fs::exists(p.dataDir + "setpar.new"));
                    EXPECT_FALSE(fs::exists(p.dataDir + "_elemdat"));
                    EXPECT_FALSE(fs::exists(p.dataDir + "_elemtxt"));
                    // The half-written file went with the install's end.
                    if (halfWritten) {
                        EXPECT_FALSE(fs::exists(half)) << half;
                    }
                    EXPECT_EQ(settings_leftovers({p.work.path(), p.dataDir, install / "SetPar"}),
                              std::vector<std::string>{});
                }
            }
        }
    }
}

// Stops where the count of write steps reaches stopAt (the process ends
// there, as when it is killed).
int writeStepsSeen = 0;
int stopAtWriteStep = -1;
void countOrStop(fw::WriteStep) {
    if (writeStepsSeen++ == stopAtWriteStep) ::_exit(0);
}

// The same with the process stopped for real at each step of each write of
// the install: the delivered file under a name in other letters, as a user
// may name it, and no file but it that the next start could take for a
// delivered file (the new files the writes make beside the copies go by
// names of their own); every copy whole, old or new; the next start finishes
// the install and keeps the settings in use before it.
TEST(StartupCheck, AnInstallKilledAtAnyWriteStepIsFinishedByTheNextStart) {
    const auto old = zeltest::settings_bytes(0, 'o');
    const auto fresh = sound_settings(2);
    auto deliveredNames = [](const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
            if (n == "setpar.new") names.push_back(e.path().filename().string());
        }
        return names;
    };
    for (int stop = 0;; ++stop) {
        SCOPED_TRACE("stopped at write step " + std::to_string(stop));
        Package p;
        const fs::path install = p.work.path() / "install";
        fs::create_directories(install / "bin");
        fs::create_directories(install / "SetPar");
        const std::vector<fs::path> copies = {p.dataDir + "setpar", p.work.path() / "setpar",
                                              install / "SetPar" / "setpar"};
        for (const fs::path& copy : copies) zeltest::write_bytes(copy, old);
        zeltest::write_bytes(p.dataDir + "Setpar.NEW", fresh);
        zeltest::write_text(p.dataDir + "_elemdat", "cache");
        const pid_t child = ::fork();
        if (child == 0) {
            writeStepsSeen = 0;
            stopAtWriteStep = stop;
            fw::set_write_step_hook(countOrStop);
            Check r;
            r.check(p, (install / "bin").string() + "/");
            ::_exit(r.ok ? 1 : 2);  // not stopped: every step was done
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const bool stopped = WEXITSTATUS(status) == 0;
        ASSERT_TRUE(stopped || WEXITSTATUS(status) == 1);
        if (stopped) {
            const std::vector<std::string> delivered = deliveredNames(p.dataDir);
            ASSERT_EQ(delivered.size(), 1u);
            EXPECT_EQ(zeltest::read_bytes(p.dataDir + delivered[0]), fresh);
            for (const fs::path& copy : copies) {
                const auto b = zeltest::read_bytes(copy);
                EXPECT_TRUE(b == fresh || b == old) << copy;
            }
            if (fs::exists("setpar.previous")) {
                EXPECT_EQ(zeltest::read_bytes("setpar.previous"), old);
            }
            EXPECT_TRUE(fs::exists(p.dataDir + "_elemdat"));
            Check again;
            again.check(p, (install / "bin").string() + "/");
            EXPECT_TRUE(again.ok);
            EXPECT_TRUE(again.texts().empty()) << again.texts()[0];
        }
        for (const fs::path& copy : copies) EXPECT_EQ(zeltest::read_bytes(copy), fresh) << copy;
        EXPECT_EQ(zeltest::read_bytes("setpar.previous"), old);
        EXPECT_TRUE(deliveredNames(p.dataDir).empty());
        EXPECT_FALSE(fs::exists(p.dataDir + "_elemdat"));
        // Nothing that a write of the install left beside a copy stays.
        EXPECT_EQ(settings_leftovers({p.work.path(), p.dataDir, install / "SetPar"}), std::vector<std::string>{});
        if (!stopped) {
            EXPECT_GE(stop, 4 * 4);  // four writes of four steps each
            break;
        }
    }
}

// What an install stopped by an earlier version left for good (its whole
// new files were marked "new" alone): the next start takes away what holds
// the text of a copy, or the start of one, and names and keeps a whole text
// that no copy holds.
TEST(StartupCheck, TheStartTidiesWhatAStoppedInstallLeft) {
    const auto old = zeltest::settings_bytes(0, 'o');
    const auto fresh = sound_settings(2);
    const auto other = sound_settings(7);
    const auto start_of = [](const std::vector<std::uint8_t>& b) {
        return std::vector<std::uint8_t>(b.begin(), b.begin() + 300);
    };
    struct Case {
        const char* what;
        const char* name;  // in the working directory, or el/
        std::vector<std::uint8_t> bytes;
        bool named;
        bool previous = true;  // the working directory keeps the settings an install replaced
    };
    const Case cases[] = {
        {"the kept settings' new file", "setpar.previous.new", old, false},
        {"the kept settings' new file, where they are no longer kept", "setpar.previous.new", fresh, false, false},
        {"the data directory's new file", "el/setpar.new1", fresh, false},
        {"the working directory's new file", "setpar.new", fresh, false},
        {"a new file cut short", "setpar.new", start_of(fresh), false},
        {"the kept settings' copy cut short", "setpar.previous.new2", start_of(old), false},
        {"a whole text no copy holds", "el/setpar.new1", other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Package p;
        zeltest::write_bytes(p.dataDir + "setpar", fresh);
        zeltest::write_bytes("setpar", fresh);
        if (c.previous) zeltest::write_bytes("setpar.previous", old);
        const fs::path left = p.work.path() / c.name;
        zeltest::write_bytes(left, c.bytes);
        mark_as_new(left);
        Check r;
        r.check(p);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(fs::exists(left), c.named);
        ASSERT_EQ(r.texts().size(), c.named ? 1u : 0u);
        if (c.named) {
            EXPECT_EQ(r.texts()[0], "Beside the program's own file " + p.dataDir + "setpar lies " + left.string() +
                                        ", kept by a save of the file that did not end; it is left as it is.");
            EXPECT_EQ(zeltest::read_bytes(left), c.bytes);
        }
        // Named once.
        Check again;
        again.check(p);
        EXPECT_TRUE(again.texts().empty());
        EXPECT_EQ(zeltest::read_bytes("setpar"), fresh);
        EXPECT_EQ(fs::exists("setpar.previous"), c.previous);
    }
}

// The start tests that the data directory is writable without touching a
// file of the user's: a file named as the test's file was once named
// survives, and the test leaves nothing behind.
TEST(StartupCheck, TheWriteTestOfTheDataDirectoryLeavesTheUsersFiles) {
    Package p;
    zeltest::write_text(p.dataDir + "xxxx", "the user's notes");
    for (int start = 0; start < 2; ++start) {
        Check r;
        r.check(p);
        ASSERT_TRUE(r.ok);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(p.dataDir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"xxxx"});
    const auto b = zeltest::read_bytes(p.dataDir + "xxxx");
    EXPECT_EQ(std::string(b.begin(), b.end()), "the user's notes");
}

// A FIFO in the place of a file the start reads is refused as it is
// opened, never waited for (nobody writes into it: a reader would hold the
// start for ever). It counts as a missing file, and a copy over it is
// refused; the start stops with the message of each, or goes on without an
// optional file.
TEST(StartupCheck, AFifoInThePlaceOfAFileIsNotWaitedFor) {
    const std::string doc = "/opt/zelvo/bin/ZelvoDoc/Zelvo.txt";
    struct Case {
        const char* what;
        bool settingsInWorkDir;
        void (*prepare)(Package&);
        bool started;
        std::string (*message)(Package&, const std::string& doc);  // empty: none
    } cases[] = {
        {"the path file", true, [](Package&) { zeltest::replace_by_fifo("setpath"); }, false,
         [](Package& p, const std::string& d) {
             return "Setpath. file is not found; \nlook " + d +
                    " for possible solution.\n(Tried: " + p.work.dir_slash() + "setpath)";
         }},
        {"the working directory's settings, none in the data directory", true,
         [](Package&) { zeltest::replace_by_fifo("setpar"); }, false,
         [](Package& p, const std::string& d) {
             return "Setpar file is not found; \nlook " + d +
                    " about possible solution.\n(Tried: " + p.work.dir_slash() + "setpar and " + p.dataDir + "setpar)";
         }},
        {"the working directory's settings, the data directory's to copy", true,
         [](Package& p) {
             zeltest::write_bytes(p.dataDir + "setpar", zeltest::settings_bytes(1));
             zeltest::replace_by_fifo("setpar");
         },
         false,
         [](Package& p, const std::string&) {
             return "Cannot write the file " + p.work.dir_slash() + "setpar.\nIt is not a regular file.";
         }},
        {"the data directory's settings, none in the working directory", false,
         [](Package& p) { zeltest::replace_by_fifo(p.dataDir + "setpar"); }, false,
         [](Package& p, const std::string& d) {
             return "Setpar file is not found; \nlook " + d +
                    " about possible solution.\n(Tried: " + p.work.dir_slash() + "setpar and " + p.dataDir + "setpar)";
         }},
        {"the epoch text", true, [](Package& p) { zeltest::replace_by_fifo(p.dataDir + "epoch"); }, true,
         [](Package&, const std::string&) { return std::string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Package p(c.settingsInWorkDir);
        c.prepare(p);
        Check r;
        r.check(p);
        EXPECT_EQ(r.ok, c.started);
        const std::string message = c.message(p, doc);
        EXPECT_EQ(r.texts(), message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
        if (c.started) {
            EXPECT_EQ(r.ctx.EpochText, "Ecliptic and equinox 2000.0, epoch 2007 October 27.0 TT");
            EXPECT_FALSE(r.ctx.CometMode);
        }
    }
}

TEST(StartupCheck, EditionTitleAndEpochText) {
    {
        Package p(true, 1);
        zeltest::write_text(p.dataDir + "EPOCH", "Equinox J2000, epoch 2024 March 31.0 TT   \r\nsecond line\r\n");
        Check r;
        r.check(p);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.ctx.CometMode);
        EXPECT_EQ(r.ctx.AppTitle, "ZELVO-21 for Comets");
        EXPECT_EQ(fw::messageTitle(), "ZELVO-21 for Comets");
        EXPECT_EQ(r.ctx.EpochText, "Equinox J2000, epoch 2024 March 31.0 TT");
    }
    {
        // No settings in the working directory: the installation's file is
        // copied there and its edition byte counts.
        Package p(false);
        zeltest::write_bytes(p.dataDir + "setpar", zeltest::settings_bytes(1, 'c'));
        Check r;
        r.check(p);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(zeltest::read_bytes("setpar"), zeltest::settings_bytes(1, 'c'));
        EXPECT_TRUE(r.ctx.CometMode);
    }
    {
        // A path file line without the final "/" names the directory itself.
        Package p;
        zeltest::write_text("setpath", p.dataDir.substr(0, p.dataDir.size() - 1));
        Check r;
        r.check(p);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.ctx.DataDir, p.dataDir);
        fw::setMessageTitle("ZELVO-21");
    }
}

TEST(StartupCheck, AFailedStartEndsTheProgramWithExitCodeOne) {
    {
        zeltest::ScopedWorkDir empty;
        zeltest::FakeLibrary lib;
        fw::ScriptedMessageService boxes;
        fw::ScopedMessageService use(boxes);
        zelvo::TaskApp app(lib, "/opt/zelvo/bin/");
        EXPECT_EQ(app.run(), 1);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  zelvo::msgNoPathFile(empty.dir_slash() + "setpath", zelvo::startupDoc("/opt/zelvo/bin/")));
        EXPECT_EQ(app.mainFrame(), nullptr);
    }
    {
        // A delivered settings file that cannot be written in place.
        Package p;
        zeltest::write_bytes(p.dataDir + "setpar.new", sound_settings(2));
        fw::ScriptedMessageService boxes;
        fw::ScopedMessageService use(boxes);
        zelvo::TaskApp app(p.lib, "/opt/zelvo/bin/");
        zeltest::FullDisk full("setpar", 100);
        EXPECT_EQ(app.run(), 1);
        EXPECT_TRUE(full.hit());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("No space left on device"), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(app.mainFrame(), nullptr);
    }
}

// $PWD set for the life of the object, as a shell sets it.
class ScopedPwd {
public:
    explicit ScopedPwd(const std::optional<std::string>& value) {
        if (const char* old = std::getenv("PWD")) old_ = old;
        if (value)
            ::setenv("PWD", value->c_str(), 1);
        else
            ::unsetenv("PWD");
    }
    ~ScopedPwd() {
        if (old_)
            ::setenv("PWD", old_->c_str(), 1);
        else
            ::unsetenv("PWD");
    }
    ScopedPwd(const ScopedPwd&) = delete;
    ScopedPwd& operator=(const ScopedPwd&) = delete;

private:
    std::optional<std::string> old_;
};

// The directory a Qt file dialog of the program opens in for a request.
std::string dialogDirectory(const fw::FileDialogRequest& request) {
    std::string seen;
    QTimer::singleShot(0, [&seen] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dlg == nullptr) return;
        seen = dlg->directory().absolutePath().toStdString();
        dlg->reject();
    });
    fw::QtFileDialogService qt;
    EXPECT_FALSE(qt.ask(request));
    return seen;
}

// A data package as the builder lays it out: work -> .current/work, el ->
// .current/el, .current -> .package.<name>, the settings naming the data
// directory through the links.
struct LinkedPackage {
    zeltest::ScopedWorkDir root;
    std::string work = root.dir_slash() + "work";
    std::string el = root.dir_slash() + "el/";
    fs::path place(const std::string& name) const { return root.path() / (".package." + name); }
    void build(const std::string& name) {
        fs::create_directories(place(name) / "work");
        fs::create_directories(place(name) / "el");
        zeltest::write_text(place(name) / "work" / "setpath", el + "\r\n");
        zeltest::write_bytes(place(name) / "work" / "setpar", zeltest::settings_bytes(0));
        zeltest::write_text(place(name) / "work" / "built", name);
        // The new package in place with one rename of a new link.
        fs::create_symlink(".package." + name, root.path() / ".current.new");
        fs::rename(root.path() / ".current.new", root.path() / ".current");
    }
    LinkedPackage() {
        build("A");
        fs::create_symlink(".current/work", root.path() / "work");
        fs::create_symlink(".current/el", root.path() / "el");
    }
};

// The start-up check of the program started in pkg's work/ through its
// links (the shell's $PWD set by the caller): the context it set up.
zelvo::AppContext startInWork(const LinkedPackage& pkg) {
    fs::current_path(pkg.work);
    zeltest::FakeLibrary lib;
    lib.observatoryList = pkg.el + "observa1.dat";
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use(boxes);
    zelvo::AppContext ctx;
    EXPECT_TRUE(zelvo::runStartupCheck(ctx, lib, "/opt/zelvo/bin/"));
    EXPECT_TRUE(boxes.shown.empty());
    return ctx;
}

// The working directory is named as the user named it: through the
// package's links when the shell's $PWD names the directory the program
// stands in, and also when it does not (no $PWD, a stale one, the physical
// path), as long as the links reach that directory: the builder's own names
// behind them are never handed out. Only a directory the links do not reach
// (an old package left beside the one in place) is named by its physical
// path.
TEST(WorkingDirectory, IsNamedThroughTheLinksTheUserWentThrough) {
    LinkedPackage pkg;
    const std::string physical = fs::canonical(pkg.work).string();
    ASSERT_NE(physical, pkg.work);
    fs::create_directories(pkg.place("A") / "work" / "nights");
    fs::create_directories(pkg.place("Old123") / "work");
    const std::string root = pkg.root.path().string();
    const std::string removed = root + "/gone";
    struct Case {
        const char* what;
        std::string here;
        std::optional<std::string> pwd;
        std::string expected;
    } cases[] = {
        {"through the links", pkg.work, pkg.work, pkg.work},
        {"through the links, with a final slash", pkg.work, pkg.work + "/", pkg.work},
        {"the physical path", pkg.work, physical, pkg.work},
        {"through the builder's link .current", pkg.work, root + "/.current/work", pkg.work},
        {"another directory", pkg.work, root, pkg.work},
        {"a name of no directory", pkg.work, removed, pkg.work},
        {"a relative name", pkg.work, "work", pkg.work},
        {"a name with \"..\" that reaches it", pkg.work, pkg.root.dir_slash() + "el/../work", pkg.work},
        {"no $PWD", pkg.work, std::nullopt, pkg.work},
        {"no $PWD, in el/", pkg.el, std::nullopt, root + "/el"},
        {"no $PWD, in a folder of work/", pkg.work + "/nights", std::nullopt, pkg.work + "/nights"},
        {"no $PWD, in a package the links do not reach", (pkg.place("Old123") / "work").string(), std::nullopt,
         (pkg.place("Old123") / "work").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::current_path(c.here);
        ScopedPwd pwd(c.pwd);
        EXPECT_EQ(fw::current_directory(), c.expected);
    }
}

// Started in a package's working directory through its links, the program
// keeps that name: its working directory, the directory its file dialogs
// open in and the files named from there follow the package in place, also
// when a rebuild replaced the package and removed the directory the
// program started in.
TEST(WorkingDirectory, TheProgramFollowsThePackageInPlace) {
    LinkedPackage pkg;
    ScopedPwd pwd(pkg.work);
    const zelvo::AppContext ctx = startInWork(pkg);
    EXPECT_EQ(ctx.WorkDir, pkg.work + "/");
    EXPECT_EQ(ctx.DataDir, pkg.el);
    fw::FileDialogRequest open;
    EXPECT_EQ(dialogDirectory(open), pkg.work);
    fw::FileDialogRequest saveAs;
    saveAs.open = false;
    saveAs.initialPath = "result.oc4";
    EXPECT_EQ(dialogDirectory(saveAs), pkg.work);

    // A rebuild: a new package in place, the old one removed.
    pkg.build("B");
    fs::remove_all(pkg.place("A"));
    EXPECT_EQ(fw::current_directory(), pkg.work);
    EXPECT_EQ(dialogDirectory(open), pkg.work);
    zelvo::restore_work_dir(ctx.WorkDir);
    EXPECT_EQ(zeltest::read_bytes("built"), (std::vector<std::uint8_t>{'B'}));
    EXPECT_TRUE(fw::write_file("saved.txt", std::string_view("kept")));
    EXPECT_TRUE(fs::exists(pkg.place("B") / "work" / "saved.txt"));
    EXPECT_EQ(fw::current_directory(), pkg.work);
    EXPECT_EQ(fw::from_current_directory("saved.txt"), pkg.work + "/saved.txt");
}

// A document the user saves: File|Save As through the program's Qt file
// dialog, the name typed as a user types it.
struct NotesDocument : fw::LineDocument {
    bool savable() const override { return true; }
};

// Saves doc through the Qt save dialog under a name typed into it; the
// directory the dialog opened in.
std::string saveThroughTheDialog(NotesDocument& doc, const std::string& typed) {
    std::string seen;
    QTimer::singleShot(0, [&seen, typed] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dlg == nullptr) return;
        seen = dlg->directory().absolutePath().toStdString();
        dlg->selectFile(QString::fromStdString(typed));
        static_cast<QDialog*>(dlg)->accept();  // the dialog's Save button
    });
    EXPECT_TRUE(doc.doSaveAs());
    return seen;
}

// A rebuild that finds the old package busy (a program writing into its
// work/) puts the new package behind the links and leaves the old one in
// place, for the user to remove. The program started through the links is
// still in the old directory, which still exists: its working directory,
// its file dialogs and what it saves go to the new package, never to the
// old one's hidden path; the next return to its working directory (before
// every task) takes "." there too. The same for a program started there
// without $PWD or with a stale one (as a launcher that only changes
// directory starts it): it goes by the name through the links from its
// start.
TEST(WorkingDirectory, ARebuildThatLeavesTheOldPackageSendsSavesToTheNewOne) {
    struct Case {
        const char* what;
        // $PWD at the start, from the package's root directory (nullopt: none).
        std::optional<std::string> pwd;
    } cases[] = {
        {"$PWD through the links", "/work"},
        {"no $PWD", std::nullopt},
        {"$PWD the launcher's directory", ""},
        {"$PWD a name of no directory", "/gone"},
        {"$PWD the physical path", "/.package.A/work"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedPackage pkg;
        ScopedPwd pwd(c.pwd ? std::optional<std::string>(pkg.root.path().string() + *c.pwd) : std::nullopt);
        const zelvo::AppContext ctx = startInWork(pkg);
        ASSERT_EQ(ctx.WorkDir, pkg.work + "/");

        pkg.build("B");  // the old package stays beside it
        ASSERT_TRUE(fs::is_directory(pkg.place("A") / "work"));
        ASSERT_EQ(fs::canonical("."), fs::canonical(pkg.place("A") / "work"));
        EXPECT_EQ(fw::current_directory(), pkg.work);
        EXPECT_EQ(fw::from_current_directory("notes.txt"), pkg.work + "/notes.txt");
        EXPECT_EQ(dialogDirectory(fw::FileDialogRequest{}), pkg.work);

        NotesDocument doc;
        doc.lines = {"kept"};
        fw::ScriptedMessageService boxes;
        {
            fw::ScopedMessageService use(boxes);
            EXPECT_EQ(saveThroughTheDialog(doc, "notes.txt"), pkg.work);
        }
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(zeltest::read_bytes(pkg.place("B") / "work" / "notes.txt"),
                  (std::vector<std::uint8_t>{'k', 'e', 'p', 't', '\r', '\n'}));
        EXPECT_FALSE(fs::exists(pkg.place("A") / "work" / "notes.txt"));
        EXPECT_EQ(doc.pathName().find(".package."), std::string::npos) << doc.pathName();

        // Back to the working directory: relative names reach the new package.
        zelvo::restore_work_dir(ctx.WorkDir);
        EXPECT_EQ(fs::canonical("."), fs::canonical(pkg.place("B") / "work"));
        EXPECT_TRUE(fw::write_file("result.txt", std::string_view("new")));
        EXPECT_TRUE(fs::exists(pkg.place("B") / "work" / "result.txt"));
        EXPECT_FALSE(fs::exists(pkg.place("A") / "work" / "result.txt"));
        EXPECT_EQ(fw::current_directory(), pkg.work);

        // Moved elsewhere by other means than the program's own change of
        // directory, the process is named where it stands: the old package,
        // which the links no longer reach.
        fs::current_path(pkg.place("A") / "work");
        EXPECT_EQ(fw::current_directory(), fs::canonical(pkg.place("A") / "work").string());
    }
}

#ifdef ZELVO_PROGRAM
TEST(StartupCheck, TheProgramReportsAndExitsWithOne) {
    zeltest::ScopedWorkDir empty;
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELVO_NONINTERACTIVE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(empty.path().string()));
    p.start(QStringLiteral(ZELVO_PROGRAM), {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("ZELVO-21: Setpath. file is not found; \nlook "))) << err.toStdString();
    // The notes the message names are there, beside the program.
    const QString doc = err.section(QStringLiteral("\nlook "), 1).section(QStringLiteral(" for possible"), 0, 0);
    EXPECT_EQ(doc.toStdString(), zelvo::startupDoc(fs::path(ZELVO_PROGRAM).parent_path().string() + "/"));
    EXPECT_TRUE(fs::is_regular_file(doc.toStdString())) << doc.toStdString();
}
#endif

}  // namespace
