// The start-up check: every branch, its message and the exit code.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "framework/messages.h"
#include "shell_support.h"
#include "zelvo/shell/app.h"
#include "zelvo/shell/startup.h"
#include "zelvomat/faults.h"

namespace {

namespace fs = std::filesystem;
using zeltest::Package;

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
    const auto fresh = zeltest::settings_bytes(0, 'n');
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
    const auto fresh = zeltest::settings_bytes(0, 'n');
    const auto old = zeltest::settings_bytes(0, 'o');
    const std::size_t size = fresh.size();
    struct Case {
        const char* what;
        std::int64_t room;  // bytes the disk takes for files named "setpar"
        const char* failing;
    } cases[] = {
        {"the data directory's copy", 100, "el/setpar"},
        {"the working directory's copy", static_cast<std::int64_t>(size) + 100, "setpar"},
        {"the installation's copy", 2 * static_cast<std::int64_t>(size) + 100, "install/SetPar/setpar"},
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
        EXPECT_EQ(zeltest::read_bytes(p.work.dir_slash() + c.failing), old);

        Check again;
        again.check(p, (install / "bin").string() + "/");
        EXPECT_TRUE(again.ok);
        EXPECT_FALSE(fs::exists(p.dataDir + "setpar.new"));
        EXPECT_FALSE(fs::exists(p.dataDir + "_elemdat"));
        for (const fs::path& copy : {fs::path(p.dataDir + "setpar"), fs::path("setpar"), install / "SetPar" / "setpar"})
            EXPECT_EQ(zeltest::read_bytes(copy), fresh) << copy;
    }
    {
        // A directory in the way of the data directory's copy.
        Package p;
        zeltest::write_bytes(p.dataDir + "setpar.new", fresh);
        fs::create_directories(p.dataDir + "setpar");
        Check r;
        r.check(p);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.texts(), std::vector<std::string>{"Cannot write the file " + p.dataDir +
                                                      "setpar.\nIt is a directory.\nThe new settings file " +
                                                      p.dataDir + "setpar.new is kept for the next start."});
        EXPECT_EQ(zeltest::read_bytes(p.dataDir + "setpar.new"), fresh);
        EXPECT_EQ(zeltest::read_bytes("setpar"), zeltest::settings_bytes(0));
    }
    {
        // A delivered name that is no file is not read (a FIFO would hold
        // the start for ever).
        Package p;
        zeltest::write_text(p.dataDir + "setpar.new", "");
        zeltest::replace_by_fifo(p.dataDir + "setpar.new");
        Check r;
        r.check(p);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.texts().size(), 1u);
        EXPECT_NE(r.texts()[0].find("is not a regular file"), std::string::npos) << r.texts()[0];
        EXPECT_TRUE(fs::is_fifo(p.dataDir + "setpar.new"));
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

TEST(StartupCheck, AFailedStartEndsTheProgramWithExitCodeZero) {
    zeltest::ScopedWorkDir empty;
    zeltest::FakeLibrary lib;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService use(boxes);
    zelvo::TaskApp app(lib, "/opt/zelvo/bin/");
    EXPECT_EQ(app.run(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              zelvo::msgNoPathFile(empty.dir_slash() + "setpath", zelvo::startupDoc("/opt/zelvo/bin/")));
    EXPECT_EQ(app.mainFrame(), nullptr);
}

#ifdef ZELVO_PROGRAM
TEST(StartupCheck, TheProgramReportsAndExitsWithZero) {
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
    EXPECT_EQ(p.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("ZELVO-21: Setpath. file is not found; \nlook "))) << err.toStdString();
    // The notes the message names are there, beside the program.
    const QString doc = err.section(QStringLiteral("\nlook "), 1).section(QStringLiteral(" for possible"), 0, 0);
    EXPECT_EQ(doc.toStdString(), zelvo::startupDoc(fs::path(ZELVO_PROGRAM).parent_path().string() + "/"));
    EXPECT_TRUE(fs::is_regular_file(doc.toStdString())) << doc.toStdString();
}
#endif

}  // namespace
