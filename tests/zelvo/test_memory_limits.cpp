// The memory a window may fill and what a file costs it
// (framework/memlimit.h): the memory limits of the control groups that hold
// the process, read from trees of group files laid out as the kernel shows
// them (both versions, nested, in containers, damaged); the least room of
// the computer, a limit of the process and a group, and how the refusal
// names it; lines counted as the readers count them; and files of long,
// short and empty lines held or refused by what they cost, against what
// the lists really take.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "framework/binfile.h"
#include "framework/document.h"
#include "framework/linelist.h"
#include "framework/memlimit.h"
#include "memory_support.h"
#include "task_support.h"
#include "zelvo/app/context.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephresult.h"
#include "zelvo/graphics/elquery.h"
#include "zelvo/observations/idwindows.h"
#include "zelvo/observations/linedoc.h"
#include "zelvo/observations/ocwindows.h"
#include "zelvo/observations/platedata.h"
#include "zelvo/observations/platelist.h"
#include "zelvo/observations/plateplot.h"
#include "zelvomat/io/files.h"
#include "zelvomat/support.h"

namespace {

namespace fs = std::filesystem;
using Source = fw::Memory::Source;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// ---- Control groups ------------------------------------------------------------------

// The mounts of a system of the unified hierarchy alone, and of one of both
// (the memory controller's hierarchy, another controller's, and the unified
// one without controllers), as /proc/self/mountinfo lists them.
const std::string kUnifiedMounts =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
    "rw,nsdelegate,memory_recursiveprot\n";
const std::string kHybridMounts =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "25 22 0:22 / /sys/fs/cgroup ro,nosuid,nodev,noexec shared:9 - tmpfs tmpfs ro,mode=755\n"
    "31 25 0:27 / /sys/fs/cgroup/unified rw,nosuid,nodev,noexec,relatime shared:10 - cgroup2 cgroup2 "
    "rw,nsdelegate\n"
    "32 25 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid,nodev,noexec,relatime shared:12 - cgroup cgroup "
    "rw,cpu,cpuacct\n"
    "35 25 0:32 / /sys/fs/cgroup/memory rw,nosuid,nodev,noexec,relatime shared:15 - cgroup cgroup rw,memory\n";
// What version 1 states for a group without a limit: the largest multiple
// of the page size, past any memory.
const std::string kNoV1Limit = "9223372036854771712\n";

struct Tree {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // under the root: its text
    std::optional<fw::GroupLimit> limit;
};

TEST(ControlGroupLimits, TheSmallestOfTheOwnGroupAndEveryGroupAroundIt) {
    const std::string scope = "/user.slice/user-1000.slice/app.slice/zelvo.scope";
    const std::string v2 = "sys/fs/cgroup";
    const std::string v1 = "sys/fs/cgroup/memory";
    const Tree trees[] = {
        {"v2: the own group without a limit, its parent's slice limited",
         {{"proc/self/cgroup", "0::" + scope + "\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + scope + "/memory.max", "max\n"},
          {v2 + "/user.slice/user-1000.slice/app.slice/memory.max", "1073741824\n"},
          {v2 + "/user.slice/user-1000.slice/memory.max", "max\n"},
          {v2 + "/user.slice/memory.max", "4294967296\n"}},
         fw::GroupLimit{GiB, "/user.slice/user-1000.slice/app.slice"}},
        {"v2: the own group below its parent",
         {{"proc/self/cgroup", "0::" + scope + "\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + scope + "/memory.max", "536870912\n"},
          {v2 + "/user.slice/user-1000.slice/app.slice/memory.max", "1073741824\n"}},
         fw::GroupLimit{512 * MiB, scope}},
        {"v2: only the slice at the top, three groups up",
         {{"proc/self/cgroup", "0::" + scope + "\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + scope + "/memory.max", "max\n"},
          {v2 + "/user.slice/user-1000.slice/app.slice/memory.max", "max\n"},
          {v2 + "/user.slice/user-1000.slice/memory.max", "max\n"},
          {v2 + "/user.slice/memory.max", "4294967296\n"}},
         fw::GroupLimit{4 * GiB, "/user.slice"}},
        {"v2: no group limited (the root has no memory.max)",
         {{"proc/self/cgroup", "0::" + scope + "\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + scope + "/memory.max", "max\n"},
          {v2 + "/user.slice/memory.max", "max\n"}},
         std::nullopt},
        {"v1: the own group without a limit, its parent limited; another controller's tree is not read",
         {{"proc/self/cgroup", "11:memory:/zelvo/child\n5:cpu,cpuacct:/zelvo/child\n0::/zelvo/child\n"},
          {"proc/self/mountinfo", kHybridMounts},
          {v1 + "/zelvo/child/memory.limit_in_bytes", kNoV1Limit},
          {v1 + "/zelvo/memory.limit_in_bytes", "1073741824\n"},
          {v1 + "/memory.limit_in_bytes", kNoV1Limit},
          {"sys/fs/cgroup/cpu,cpuacct/zelvo/child/memory.limit_in_bytes", "1000\n"}},
         fw::GroupLimit{GiB, "/zelvo"}},
        {"v1: the own group below its parent",
         {{"proc/self/cgroup", "11:memory:/zelvo/child\n0::/zelvo/child\n"},
          {"proc/self/mountinfo", kHybridMounts},
          {v1 + "/zelvo/child/memory.limit_in_bytes", "268435456\n"},
          {v1 + "/zelvo/memory.limit_in_bytes", "1073741824\n"}},
         fw::GroupLimit{256 * MiB, "/zelvo/child"}},
        {"v1: no group limited: the number past any memory is the own group's (the computer's memory wins)",
         {{"proc/self/cgroup", "11:memory:/zelvo/child\n"},
          {"proc/self/mountinfo", kHybridMounts},
          {v1 + "/zelvo/child/memory.limit_in_bytes", kNoV1Limit},
          {v1 + "/zelvo/memory.limit_in_bytes", kNoV1Limit},
          {v1 + "/memory.limit_in_bytes", kNoV1Limit}},
         fw::GroupLimit{9223372036854771712u, "/zelvo/child"}},
        {"v1: the memory controller mounted with another",
         {{"proc/self/cgroup", "4:cpu,memory:/a\n"},
          {"proc/self/mountinfo", "40 25 0:40 / /sys/fs/cgroup/cpu,memory rw,relatime - cgroup cgroup rw,cpu,memory\n"},
          {"sys/fs/cgroup/cpu,memory/a/memory.limit_in_bytes", "2147483648\n"}},
         fw::GroupLimit{2 * GiB, "/a"}},
        {"both versions limit: the smaller",
         {{"proc/self/cgroup", "11:memory:/m\n0::/u\n"},
          {"proc/self/mountinfo", kHybridMounts},
          {v1 + "/m/memory.limit_in_bytes", "3221225472\n"},
          {"sys/fs/cgroup/unified/u/memory.max", "1073741824\n"}},
         fw::GroupLimit{GiB, "/u"}},
        {"a container's own group mounted as the root of the mount (v1)",
         {{"proc/self/cgroup", "4:memory:/docker/0123abcd\n"},
          {"proc/self/mountinfo",
           "35 25 0:32 /docker/0123abcd /sys/fs/cgroup/memory ro,nosuid,nodev,noexec,relatime master:15 - cgroup "
           "cgroup rw,memory\n"},
          {v1 + "/memory.limit_in_bytes", "1073741824\n"}},
         fw::GroupLimit{GiB, "/docker/0123abcd"}},
        {"a container's own group one below the mount's root (v2)",
         {{"proc/self/cgroup", "0::/system.slice/docker-0123abcd.scope/app\n"},
          {"proc/self/mountinfo",
           "30 23 0:26 /system.slice/docker-0123abcd.scope /sys/fs/cgroup ro,relatime - cgroup2 cgroup2 rw\n"},
          {v2 + "/app/memory.max", "max\n"},
          {v2 + "/memory.max", "805306368\n"}},
         fw::GroupLimit{768 * MiB, "/system.slice/docker-0123abcd.scope"}},
        {"a container's namespace: the group is the root of the mount (v2)",
         {{"proc/self/cgroup", "0::/\n"}, {"proc/self/mountinfo", kUnifiedMounts}, {v2 + "/memory.max", "805306368\n"}},
         fw::GroupLimit{768 * MiB, "/"}},
        {"a group outside the mount (another namespace's): the mount's own group, nothing outside it",
         {{"proc/self/cgroup", "0::/../../init.scope\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + "/memory.max", "1073741824\n"},
          {"sys/init.scope/memory.max", "1000\n"}},
         fw::GroupLimit{GiB, "/"}},
        {"a mount point with a blank, written as an escape",
         {{"proc/self/cgroup", "0::/a\n"},
          {"proc/self/mountinfo", "30 23 0:26 / /run/zelvo\\040groups rw,relatime - cgroup2 cgroup2 rw\n"},
          {"run/zelvo groups/a/memory.max", "1073741824\n"}},
         fw::GroupLimit{GiB, "/a"}},
        {"no table of mounts: the groups where they usually are",
         {{"proc/self/cgroup", "4:memory:/b\n0::/a\n"},
          {v2 + "/a/memory.max", "2147483648\n"},
          {v1 + "/b/memory.limit_in_bytes", "1073741824\n"}},
         fw::GroupLimit{GiB, "/b"}},
        {"no table of the process's groups: none", {{v2 + "/memory.max", "1000\n"}}, std::nullopt},
        {"limits that do not read as numbers set none",
         {{"proc/self/cgroup", "0::/a/b/c/d\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + "/a/b/c/d/memory.max", "12abc\n"},
          {v2 + "/a/b/c/memory.max", "\n"},
          {v2 + "/a/b/memory.max", "-1\n"},
          {v2 + "/a/memory.max", "99999999999999999999999\n"}},
         std::nullopt},
        {"a limit that reads beside ones that do not",
         {{"proc/self/cgroup", "0::/a/b/c\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + "/a/b/c/memory.max", "1 073 741 824\n"},
          {v2 + "/a/b/memory.max", "18446744073709551616\n"},
          {v2 + "/a/memory.max", "2147483648\n"}},
         fw::GroupLimit{2 * GiB, "/a"}},
        {"v2: what each group holds (its charge less its file cache): the group of least room is the "
         "parent of the larger limit that holds more",
         {{"proc/self/cgroup", "0::/a/b\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + "/a/b/memory.max", "536870912\n"},
          {v2 + "/a/b/memory.current", "104857600\n"},
          {v2 + "/a/b/memory.stat", "anon 62914560\nfile 41943040\ninactive_file 20971520\n"},
          {v2 + "/a/memory.max", "1073741824\n"},
          {v2 + "/a/memory.current", "996147200\n"},
          {v2 + "/a/memory.stat", "anon 891289600\nactive_file 0\ninactive_file 104857600\n"}},
         fw::GroupLimit{GiB, "/a", 850 * MiB}},
        {"v2: the same parent holding less: the own group, less its cache",
         {{"proc/self/cgroup", "0::/a/b\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + "/a/b/memory.max", "536870912\n"},
          {v2 + "/a/b/memory.current", "104857600\n"},
          {v2 + "/a/b/memory.stat", "file 41943040\ninactive_file 20971520\n"},
          {v2 + "/a/memory.max", "1073741824\n"},
          {v2 + "/a/memory.current", "209715200\n"}},
         fw::GroupLimit{512 * MiB, "/a/b", 80 * MiB}},
        {"v1: the usage less the file cache, active or not, of the group and those below it",
         {{"proc/self/cgroup", "11:memory:/zt\n"},
          {"proc/self/mountinfo", kHybridMounts},
          {v1 + "/zt/memory.limit_in_bytes", "125829120\n"},
          {v1 + "/zt/memory.usage_in_bytes", "52428800\n"},
          {v1 + "/zt/memory.stat",
           "cache 20971520\nactive_file 4194304\ninactive_file 1048576\ntotal_active_file 6291456\n"
           "total_inactive_file 10485760\n"}},
         fw::GroupLimit{120 * MiB, "/zt", 34 * MiB}},
        {"v2: a group of 1 GiB charged 700 MiB of clean cache, most of it active, holds only the rest",
         {{"proc/self/cgroup", "0::/zelvo\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + "/zelvo/memory.max", "1073741824\n"},
          {v2 + "/zelvo/memory.current", "786432000\n"},
          {v2 + "/zelvo/memory.stat",
           "anon 52428800\nfile 734003200\nactive_file 524288000\ninactive_file 209715200\n"}},
         fw::GroupLimit{GiB, "/zelvo", 50 * MiB}},
        {"a charge that is no number, or a cache larger than the charge: nothing known held",
         {{"proc/self/cgroup", "0::/a/b\n"},
          {"proc/self/mountinfo", kUnifiedMounts},
          {v2 + "/a/b/memory.max", "536870912\n"},
          {v2 + "/a/b/memory.current", "lots\n"},
          {v2 + "/a/memory.max", "1073741824\n"},
          {v2 + "/a/memory.current", "1048576\n"},
          {v2 + "/a/memory.stat", "inactive_file 2097152\n"}},
         fw::GroupLimit{512 * MiB, "/a/b", 0}},
        {"lines of the group table that are damaged are passed over",
         {{"proc/self/cgroup", "garbage\n4:memory\n0::relative/path\n0::/a\n"},
          {"proc/self/mountinfo", kUnifiedMounts + "short line\n1 2 3 - cgroup2\n"},
          {v2 + "/a/memory.max", "1073741824\n"}},
         fw::GroupLimit{GiB, "/a"}},
    };
    for (const Tree& t : trees) {
        SCOPED_TRACE(t.what);
        zeltest::ScopedWorkDir root;
        for (const auto& [path, text] : t.files) {
            fs::create_directories((root.path() / path).parent_path());
            zeltest::write_text(root.path() / path, text);
        }
        const std::optional<fw::GroupLimit> limit = fw::control_group_limit(root.path().string());
        ASSERT_EQ(limit.has_value(), t.limit.has_value());
        if (!limit) continue;
        EXPECT_EQ(limit->bytes, t.limit->bytes);
        EXPECT_EQ(limit->group, t.limit->group);
        EXPECT_EQ(limit->taken, t.limit->taken);
    }
}

// ---- The memory and its name ------------------------------------------------------------

TEST(MemoryLimits, TheLeastRoomSetsTheMemoryAndTheRefusalNamesIt) {
    constexpr std::uint64_t GB = 1000000000;
    struct Case {
        const char* what;
        std::uint64_t computer;
        std::optional<fw::ProcessLimit> process;
        std::optional<fw::GroupLimit> group;
        Source source;
        std::uint64_t bytes, room;
        const char* name;
    };
    // room: the memory less what the program takes besides, 192 MiB
    // (201,326,592 bytes), or what it has taken of a limit of its own.
    const Case cases[] = {
        {"the computer alone", 8 * GB, {}, {}, Source::Computer, 8 * GB, 7798673408, "this computer's memory (8.0 GB)"},
        {"a limit of the process below the computer's memory",
         24 * GiB,
         fw::ProcessLimit{3 * GiB, 300 * MiB},
         {},
         Source::ProcessLimit,
         3 * GiB,
         2906652672,
         "the process's memory limit (3.2 GB)"},
        {"a group's limit below both", 24 * GiB, fw::ProcessLimit{3 * GiB, 0}, fw::GroupLimit{GiB, "/user.slice/zelvo"},
         Source::ControlGroup, GiB, 872415232, "the memory limit of the control group /user.slice/zelvo (1.1 GB)"},
        {"a limit of the address space that the process has mostly taken has less room than a smaller group", 24 * GiB,
         fw::ProcessLimit{2 * GiB, 1216 * MiB}, fw::GroupLimit{1536 * MiB, "/a"}, Source::ProcessLimit, 2 * GiB,
         872415232, "the process's memory limit (2.1 GB)"},
        {"a group's number past any memory (version 1's none)",
         24 * GiB,
         {},
         fw::GroupLimit{9223372036854771712u, "/"},
         Source::Computer,
         24 * GiB,
         25568477184,
         "this computer's memory (25.8 GB)"},
        {"a group's limit the same as the memory: the computer's",
         8 * GB,
         {},
         fw::GroupLimit{8 * GB, "/a"},
         Source::Computer,
         8 * GB,
         7798673408,
         "this computer's memory (8.0 GB)"},
        {"the computer's memory unknown: the group's",
         0,
         {},
         fw::GroupLimit{GiB, "/a"},
         Source::ControlGroup,
         GiB,
         872415232,
         "the memory limit of the control group /a (1.1 GB)"},
        {"nothing known", 0, {}, {}, Source::Computer, 0, 0, "this computer's memory (0 MB)"},
        {"a limit below what the program takes besides: no room",
         8 * GB,
         fw::ProcessLimit{100 * MiB, 0},
         {},
         Source::ProcessLimit,
         100 * MiB,
         0,
         "the process's memory limit (105 MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fw::Memory m = fw::smallest_memory(c.computer, c.process, c.group);
        EXPECT_EQ(m.source, c.source);
        EXPECT_EQ(m.bytes, c.bytes);
        EXPECT_EQ(m.room(), c.room);
        EXPECT_EQ(m.name(), c.name);
    }
}

// What the program keeps of a memory besides a file: what is held now and
// 48 MiB it takes yet (its windows), together at most 192 MiB unless more
// is held already; 192 MiB where what is held is not known. A group that
// does not say what it holds holds at least the process; the computer's
// memory holds the process.
TEST(MemoryLimits, TheProgramKeepsWhatIsHeldAndWhatItTakesYet) {
    struct Case {
        const char* what;
        std::uint64_t computer;
        std::optional<fw::ProcessLimit> process;
        std::optional<fw::GroupLimit> group;
        std::uint64_t resident;
        Source source;
        std::uint64_t taken, room;
    };
    const Case cases[] = {
        {"a group of 120 MiB holding 30 MiB: 42 MiB of room",
         24 * GiB,
         {},
         fw::GroupLimit{120 * MiB, "/zt", 30 * MiB},
         20 * MiB,
         Source::ControlGroup,
         30 * MiB,
         42 * MiB},
        {"a group of 120 MiB that does not say what it holds: the process's 28 MiB",
         24 * GiB,
         {},
         fw::GroupLimit{120 * MiB, "/zt"},
         28 * MiB,
         Source::ControlGroup,
         28 * MiB,
         44 * MiB},
        {"a group of 200 MiB holding 150 MiB: kept at most 192 MiB",
         24 * GiB,
         {},
         fw::GroupLimit{200 * MiB, "/zt", 150 * MiB},
         20 * MiB,
         Source::ControlGroup,
         150 * MiB,
         8 * MiB},
        {"a group holding more than 192 MiB: all it holds kept",
         24 * GiB,
         {},
         fw::GroupLimit{GiB, "/zt", 300 * MiB},
         20 * MiB,
         Source::ControlGroup,
         300 * MiB,
         724 * MiB},
        {"a group holding more than its limit leaves: no room",
         24 * GiB,
         {},
         fw::GroupLimit{120 * MiB, "/zt", 100 * MiB},
         20 * MiB,
         Source::ControlGroup,
         100 * MiB,
         0},
        {"a group whose process is not known either: 192 MiB kept",
         24 * GiB,
         {},
         fw::GroupLimit{GiB, "/zt"},
         0,
         Source::ControlGroup,
         0,
         832 * MiB},
        {"the computer's memory: the process's resident memory",
         8 * GiB,
         {},
         {},
         30 * MiB,
         Source::Computer,
         30 * MiB,
         8 * GiB - 78 * MiB},
        {"a limit of the address space of which 250 MiB is taken",
         24 * GiB,
         fw::ProcessLimit{300 * MiB, 250 * MiB},
         {},
         30 * MiB,
         Source::ProcessLimit,
         250 * MiB,
         50 * MiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fw::Memory m = fw::smallest_memory(c.computer, c.process, c.group, c.resident);
        EXPECT_EQ(m.source, c.source);
        EXPECT_EQ(m.taken, c.taken);
        EXPECT_EQ(m.room(), c.room);
    }
}

// ---- Lines --------------------------------------------------------------------------------

// The lines of a text by the plain definition, a byte at a time.
std::uint64_t lines_by_hand(const std::string& text, bool lfOnly) {
    std::uint64_t ends = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++ends;
        if (!lfOnly && text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++ends;
    }
    const bool ended = !text.empty() && (text.back() == '\n' || (!lfOnly && text.back() == '\r'));
    return ends + (!text.empty() && !ended ? 1 : 0);
}

// The longest line the readers make, a byte at a time: Any ends a line at
// CR LF, LF or a lone CR; LF alone at LF, dropping a CR before it.
std::uint64_t longest_by_hand(const std::string& text, bool lfOnly) {
    std::uint64_t longest = 0, length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pair = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        const bool ends = text[i] == '\n' || (text[i] == '\r' && (!lfOnly || pair));
        if (!ends) {
            ++length;
            continue;
        }
        longest = std::max(longest, length);
        length = 0;
        if (pair) ++i;
    }
    return std::max(longest, length);
}

TEST(LineCount, LinesAreCountedAsTheReadersMakeThem) {
    struct Case {
        const char* what;
        std::string text;
        std::uint64_t any, lfOnly;
    };
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"one line without its end", "a", 1, 1},
        {"one empty line", "\n", 1, 1},
        {"two lines, the last without its end", "a\nb", 2, 2},
        {"CR LF is one end", "\r\n", 1, 1},
        {"a lone CR ends a line (but not for LF only)", "a\rb", 2, 1},
        {"a CR at the end", "a\r", 1, 1},
        {"CR CR LF", "\r\r\n", 2, 1},
        {"LF CR", "\n\r", 2, 2},
        {"a pair across the first block", std::string(15, 'x') + "\r\n" + std::string(15, 'y'), 2, 2},
        {"a pair across the last block's end", std::string(16 * 255 - 1, 'x') + "\r\n" + "z", 2, 2},
        {"more empty lines than a lane of a block counts", std::string(100000, '\n'), 100000, 100000},
        {"more lone CRs than a lane of a block counts", std::string(100001, '\r'), 100001, 1},
        {"as many CR LF",
         [] {
             std::string s;
             for (int i = 0; i < 50000; ++i) s += "\r\n";
             return s;
         }(),
         50000, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fw::count_lines(c.text, fw::LineEnds::Any), c.any);
        EXPECT_EQ(fw::count_lines(c.text, fw::LineEnds::LfOnly), c.lfOnly);
        EXPECT_EQ(fw::count_lines(c.text, fw::LineEnds::None), 0u);
        const fw::LineMeasure any = fw::measure_lines(c.text, fw::LineEnds::Any);
        const fw::LineMeasure lf = fw::measure_lines(c.text, fw::LineEnds::LfOnly);
        EXPECT_EQ(any.lines, c.any);
        EXPECT_EQ(lf.lines, c.lfOnly);
        EXPECT_EQ(any.longest, longest_by_hand(c.text, false));
        EXPECT_EQ(lf.longest, longest_by_hand(c.text, true));
    }

    // Texts of every length around the blocks, of line ends and text
    // mixed: the count is the plain one, and the lines the readers make.
    std::mt19937 random(56);
    const char pick[] = {'\r', '\n', 'a', '\r', '\n', 0};
    for (std::size_t length = 0; length < 600; ++length) {
        std::string text(length, ' ');
        for (char& ch : text) ch = pick[random() % sizeof pick];
        SCOPED_TRACE(length);
        const std::uint64_t any = fw::count_lines(text, fw::LineEnds::Any);
        ASSERT_EQ(any, lines_by_hand(text, false));
        ASSERT_EQ(fw::count_lines(text, fw::LineEnds::LfOnly), lines_by_hand(text, true));
        ASSERT_EQ(any, zelvo::readFormatLines(text, 82, false).size());
        ASSERT_EQ(fw::count_lines(text, fw::LineEnds::LfOnly), fw::split_lines(text).size());
        ASSERT_EQ(fw::measure_lines(text, fw::LineEnds::Any).longest, longest_by_hand(text, false));
        ASSERT_EQ(fw::measure_lines(text, fw::LineEnds::LfOnly).longest, longest_by_hand(text, true));
    }
    // Lines of every length around the blocks, with ends of every kind
    // between them: a line of 15, 16 or 17 bytes, and the longest of
    // thousands, starting anywhere in a block.
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const std::size_t lines = 1 + random() % 40;
        for (std::size_t i = 0; i < lines; ++i) {
            const std::size_t length = random() % 4 == 0 ? random() % 5000 : 12 + random() % 8;
            text.append(length, static_cast<char>('a' + random() % 26));
            const char* const ends[] = {"\n", "\r\n", "\r", ""};
            text += ends[random() % (i + 1 == lines ? 4 : 3)];
        }
        SCOPED_TRACE(round);
        for (const bool lfOnly : {false, true}) {
            const fw::LineMeasure m = fw::measure_lines(text, lfOnly ? fw::LineEnds::LfOnly : fw::LineEnds::Any);
            ASSERT_EQ(m.lines, lines_by_hand(text, lfOnly));
            ASSERT_EQ(m.longest, longest_by_hand(text, lfOnly));
        }
    }
    // One line without an end, of no line at all for LineEnds::None.
    EXPECT_EQ(fw::measure_lines(std::string(300000, 'x'), fw::LineEnds::Any).longest, 300000u);
    EXPECT_EQ(fw::measure_lines("a\nbc", fw::LineEnds::None).lines, 0u);
}

// ---- What files cost --------------------------------------------------------------------

const std::string kObservation = "     K10A00A  C2010 01 01.00000 00 00 00.00 +00 00 00.0          20.0 V      500\r\n";

// A list of O-C observations (lines of 82 bytes with their ends) costs 2
// bytes for each byte and 96 + 2 x 82 = 260 for each line; the platform's
// line document 4 and 104. A file of short or empty lines under a limit of
// 1 GiB is refused before its lines are built, with the numbers of its
// lines and of what fits, and what set the memory; the same file is held
// where the memory holds it; the floor of the share lets a file of small
// memory cost no more than the floor.
TEST(FileCosts, FilesOfLongShortAndEmptyLinesAreHeldOrRefusedByWhatTheyCost) {
    const fw::Memory group{.bytes = GiB, .source = Source::ControlGroup, .group = "/user.slice/zelvo"};
    const fw::Memory computer{.bytes = 24 * GiB};
    const fw::Memory process{.bytes = 2 * GiB, .taken = 1216 * MiB, .source = Source::ProcessLimit};
    const fw::Memory small{.bytes = 120 * MiB, .taken = 40 * MiB, .source = Source::ControlGroup, .group = "/zt"};
    const fw::FileLimit list1G = zelvo::list_file_limit(group, 82);
    const fw::FileLimit list24G = zelvo::list_file_limit(computer, 82);
    const fw::FileLimit doc1G = fw::line_document_limit(group);
    const fw::FileLimit docProcess = fw::line_document_limit(process);
    const fw::FileLimit listSmall = zelvo::list_file_limit(small, 82);
    const fw::FileLimit listUnknown = zelvo::list_file_limit(fw::Memory{}, 82);
    // The room: 1 GiB - 192 MiB = 872,415,232 bytes (the process: 2 GiB
    // less the 1,216 MiB it has, the same). What fits beside a file of B
    // bytes: (872,415,232 - 2 B) / 260 lines in the list, (872,415,232 -
    // 4 B) / 104 in the line document. A group of 120 MiB holding 40 MiB
    // keeps 88 MiB for the program: (33,554,432 - 2 B) / 260 lines. Where
    // the memory is not known, the floor of the list: 256 MiB.
    // Files written and read through the limit, or (the largest) reckoned
    // by their bytes and lines alone.
    struct Case {
        const char* what;
        const fw::FileLimit* limit;
        std::string line;
        std::uint64_t bytes;
        bool written;
        const char* refusal;  // nullptr: held
    };
    const Case cases[] = {
        {"20 MiB of empty lines in a list, a group of 1 GiB", &list1G, "\n", 20 * MiB, true,
         "It holds 20,971,520 lines, more than the 3,194,123 that the memory limit of the control group "
         "/user.slice/zelvo (1.1 GB) can hold here in a file of its size."},
        {"20 MiB of empty CR LF lines in a list, a group of 1 GiB", &list1G, "\r\n", 20 * MiB, true,
         "It holds 10,485,760 lines, more than the 3,194,123 that the memory limit of the control group "
         "/user.slice/zelvo (1.1 GB) can hold here in a file of its size."},
        {"64 MiB of empty lines in a list, a group of 1 GiB: the floor does not let it through", &list1G, "\n",
         64 * MiB, false,
         "It holds 67,108,864 lines, more than the 2,839,221 that the memory limit of the control group "
         "/user.slice/zelvo (1.1 GB) can hold here in a file of its size."},
        {"4 MiB of lines of 10 bytes in a list, a group of 1 GiB", &list1G, "123456789\n", 4 * MiB, true, nullptr},
        {"4 MiB of observations in a list, a group of 1 GiB", &list1G, kObservation, 4 * MiB, true, nullptr},
        {"20 MiB of empty lines in a list, a computer of 24 GiB", &list24G, "\n", 20 * MiB, true, nullptr},
        {"5 MiB of empty lines in a line document, a group of 1 GiB", &doc1G, "\n", 5 * MiB, true, nullptr},
        {"64 MiB of empty lines in a line document, a group of 1 GiB", &doc1G, "\n", 64 * MiB, false,
         "It holds 67,108,864 lines, more than the 5,807,497 that the memory limit of the control group "
         "/user.slice/zelvo (1.1 GB) can hold here in a file of its size."},
        {"64 MiB of empty lines in a line document, a limit of the process with 872 MB room", &docProcess, "\n",
         64 * MiB, false,
         "It holds 67,108,864 lines, more than the 5,807,497 that the process's memory limit (2.1 GB) can hold "
         "here in a file of its size."},
        {"64 MiB of observations in a line document, a group of 1 GiB", &doc1G, kObservation, 64 * MiB, false, nullptr},
        {"1 MiB of empty lines in a list under a group of 120 MiB: refused by it, not let through by the floor",
         &listSmall, "\n", MiB, true,
         "It holds 1,048,576 lines, more than the 120,989 that the memory limit of the control group /zt (126 MB) "
         "can hold here in a file of its size."},
        {"4 MiB of observations in a list under a group of 120 MiB", &listSmall, kObservation, 4 * MiB, true, nullptr},
        {"10 observations in a list under a group of 120 MiB", &listSmall, kObservation, 10 * kObservation.size(), true,
         nullptr},
        {"20 MiB of empty lines in a list where the memory is not known: at most the floor's share", &listUnknown, "\n",
         20 * MiB, false,
         "It holds 20,971,520 lines, more than the 871,124 that are opened here in a file of its size."},
    };
    zeltest::ScopedWorkDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t whole = c.bytes / c.line.size() * c.line.size();
        const std::uint64_t lines = c.bytes / c.line.size();
        EXPECT_EQ(c.limit->fits(whole, lines), c.refusal == nullptr);
        if (c.refusal != nullptr) {
            EXPECT_EQ(c.limit->refusal(whole, lines), c.refusal);
        }
        if (!c.written) continue;
        const std::string path = (dir.path() / "lines.txt").string();
        zeltest::write_text(path, zeltest::repeated(c.line, c.bytes));
        const fw::ReadResult r = fw::read_file(path, *c.limit);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(r) << r.error;
            EXPECT_EQ(r.bytes.size(), whole);
            continue;
        }
        EXPECT_EQ(r.fault, fw::ReadFault::TooLarge);
        EXPECT_TRUE(r.bytes.empty());
        EXPECT_EQ(r.reason, c.refusal);
        EXPECT_EQ(r.error, "Cannot read the file " + path + ".\n" + c.refusal);
    }

    // Files not written here, by their bytes and lines: today's catalogue
    // of minor planets (303,043,568 bytes in about 1,492,825 lines of 203 bytes)
    // fits a list on this computer of 24 GiB, and not under the group of
    // 1 GiB (2 x 303,043,568 + 260 x 1,492,825 = 994,221,636 bytes);
    // 100 MB of empty lines does not fit a computer of 8 GB.
    EXPECT_TRUE(list24G.fits(303043568, 1492825));
    EXPECT_FALSE(list1G.fits(303043568, 1492825));
    EXPECT_EQ(list1G.refusal(303043568, 1492825),
              "It holds 1,492,825 lines, more than the 1,024,338 that the memory limit of the control group "
              "/user.slice/zelvo (1.1 GB) can hold here in a file of its size.");
    const fw::FileLimit list8G = zelvo::list_file_limit({.bytes = 8000000000}, 82);
    EXPECT_FALSE(list8G.fits(100000000, 100000000));
    // A file larger than the bytes the share holds at all is refused by
    // its size, whatever its lines.
    EXPECT_EQ(list1G.bytes, 436207616u);
    EXPECT_FALSE(list1G.fits(436207617, 1));
    EXPECT_EQ(list1G.refusal(436207617, 1),
              "It holds more than 436 MB, the largest file that the memory limit of the control group "
              "/user.slice/zelvo (1.1 GB) can hold here.");
    // A list of records costs by its bytes alone: (96 + 2 x 79) / 79 rounded
    // up, and the bytes read, 5 bytes a byte; line ends in it cost nothing.
    const fw::FileLimit records = zelvo::list_file_limit(group, 79, true);
    EXPECT_EQ(records.bytes, 872415232u / 5);
    EXPECT_TRUE(records.fits(records.bytes, records.bytes));
}

// Every reader under limits below its floor (and below the program's 192
// MiB with the floor): a known limit never grants more than its room, the
// largest file costs at most that, and a file one byte larger is refused
// with the limit named; only a memory that is not known is floored.
TEST(FileCosts, LimitsBelowTheFloorsNeverGrantMoreThanTheyAllow) {
    struct Reader {
        const char* what;
        fw::FileLimit (*limit)(const fw::Memory&);
        std::uint64_t floor;
    };
    const Reader readers[] = {
        {"a list of observations", [](const fw::Memory& m) { return zelvo::list_file_limit(m, 82); }, 256 * MiB},
        {"a list of records", [](const fw::Memory& m) { return zelvo::list_file_limit(m, 79, true); }, 256 * MiB},
        {"the line document", [](const fw::Memory& m) { return fw::line_document_limit(m); }, 256 * MiB},
        {"a document", [](const fw::Memory& m) { return fw::document_file_limit(m); }, 256 * MiB},
        {"an object list", [](const fw::Memory& m) { return zelvo::elements::objectListLimit(m); }, 128 * MiB},
        {"an O-C result", [](const fw::Memory& m) { return zelvo::result_file_limit(m, 70); }, 256 * MiB},
        {"an ephemeris result", [](const fw::Memory& m) { return zelvo::result_file_limit(m, 82); }, 256 * MiB},
        {"a plate search's result", [](const fw::Memory& m) { return zelvo::plate_result_limit(m); }, 256 * MiB},
    };
    struct Limit {
        const char* what;
        fw::Memory memory;
        std::uint64_t room;
        const char* name;
    };
    const Limit limits[] = {
        {"a group of 200 MiB holding 30 MiB",
         {.bytes = 200 * MiB, .taken = 30 * MiB, .source = Source::ControlGroup, .group = "/zt1"},
         122 * MiB,
         "the memory limit of the control group /zt1 (210 MB)"},
        {"a group of 120 MiB holding 40 MiB",
         {.bytes = 120 * MiB, .taken = 40 * MiB, .source = Source::ControlGroup, .group = "/zt2"},
         32 * MiB,
         "the memory limit of the control group /zt2 (126 MB)"},
        {"a limit of the process of 300 MiB, 250 MiB of it taken",
         {.bytes = 300 * MiB, .taken = 250 * MiB, .source = Source::ProcessLimit},
         50 * MiB,
         "the process's memory limit (315 MB)"},
        {"a group of 120 MiB holding 100 MiB: no room",
         {.bytes = 120 * MiB, .taken = 100 * MiB, .source = Source::ControlGroup, .group = "/zt3"},
         0,
         "the memory limit of the control group /zt3 (126 MB)"},
    };
    for (const Reader& r : readers) {
        for (const Limit& l : limits) {
            SCOPED_TRACE(std::string(r.what) + ", " + l.what);
            const fw::FileLimit limit = r.limit(l.memory);
            EXPECT_FALSE(limit.floored);
            EXPECT_EQ(limit.share, l.room);
            EXPECT_LE(limit.bytes * limit.cost.perByte, l.room);
            EXPECT_FALSE(limit.fits(limit.bytes + 1, 1));
            const std::string refusal = limit.refusal(limit.bytes + 1, 1);
            EXPECT_EQ(refusal.find("opened here"), std::string::npos) << refusal;
            if (l.room > 0) {
                EXPECT_NE(refusal.find(std::string(l.name) + " can hold here."), std::string::npos) << refusal;
                continue;
            }
            // A limit that leaves nothing says so, of any file that holds a
            // byte, rather than that the file holds more than nothing.
            std::string name = l.name;
            name.front() = 'T';
            EXPECT_EQ(refusal, name + " leaves no room here for a file of any size.");
            EXPECT_EQ(limit.refusal(MiB, 3), refusal);
            EXPECT_TRUE(limit.fits(0, 0));
        }
        SCOPED_TRACE(std::string(r.what) + ", the memory not known");
        const fw::FileLimit unknown = r.limit(fw::Memory{});
        EXPECT_TRUE(unknown.floored);
        EXPECT_EQ(unknown.share, r.floor);
    }
}

// Opens the file at path in a list of observations (or the platform's line
// document), shows it in a list view and saves it, and ends the process:
// with 0 when the peak of its resident memory grew by at most what the
// list's limit reckons for the file and by at least 40 % of it.
[[noreturn]] void open_show_and_save(const std::string& path, bool observations) {
    zeltest::PeakMemory peak;
    zelvo::AppContext ctx;
    const fw::ReadResult file = fw::read_file(path, std::size_t{1} << 30);
    const fw::FileLimit limit = observations ? zelvo::list_file_limit() : fw::line_document_limit();
    const std::uint64_t estimate =
        limit.cost.perByte * file.bytes.size() + limit.cost.perLine * fw::count_lines(file.bytes, limit.cost.ends);
    const std::string out = path + ".saved";
    std::unique_ptr<fw::LineDocument> doc;
    if (observations) {
        doc = std::make_unique<zelvo::LineListDocument>(zelvo::LineDocKind::Observations, 1, ctx);
    } else {
        doc = std::make_unique<fw::LineDocument>();
    }
    fw::LineListView view;
    const std::unique_ptr<QWidget> list(view.createWidget(nullptr));
    list->show();
    QCoreApplication::processEvents();
    bool done = peak.start() && doc->onOpenDocument(path);
    if (done) {
        // The list shows the lines as a window does, an item for each row.
        view.model().setLines(&doc->lines);
        QCoreApplication::processEvents();
        done = doc->onSaveDocument(out);
    }
    // The process ends here, before the test's folder would be removed.
    std::error_code ec;
    fs::remove_all(fs::path(path).parent_path(), ec);
    if (!done) ::_exit(3);
    peak.endHeldTo(estimate);
}

// What a list really takes, measured as the peak of the resident memory of
// a process of its own (a new one for each file, so that what the tests
// before left in the allocator counts for nothing) while it opens, shows
// and saves a file, is at most what its limit reckons, and not far below it (at
// least 40 %): for lines of every length and empty ones, in the lists of
// the observations and of the platform.
TEST(FileCosts, TheReckonedCostHoldsWhatTheListsTake) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes memory of its own";
#endif
    if (!zeltest::PeakMemory().start()) GTEST_SKIP() << "the peak of the resident memory cannot be set back here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    zeltest::ScopedWorkDir dir;
    struct Case {
        const char* what;
        std::string line;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"observations", kObservation, 4 * MiB},   {"lines of 30 bytes", std::string(29, 'x') + "\n", 2 * MiB},
        {"lines of 10 bytes", "123456789\n", MiB}, {"empty lines", "\n", MiB / 4},
        {"empty CR LF lines", "\r\n", MiB / 2},
    };
    for (const Case& c : cases) {
        const std::string path = (dir.path() / "in.oc").string();
        zeltest::write_text(path, zeltest::repeated(c.line, c.bytes));
        for (const bool observations : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (observations ? " in a list of observations" : " in a line document"));
            EXPECT_EXIT(open_show_and_save(path, observations), ::testing::ExitedWithCode(0), "");
        }
    }
}

// Under a limit of the process's address space (set in a child process,
// the test's own memory stays as it is), 20 MiB of empty lines is refused
// by the list and by the line document with the limit named, and a file of
// observations opens.
TEST(FileCosts, UnderALimitOfTheProcessEmptyLinesAreRefusedAndObservationsOpen) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime cannot live under a limit of address space";
#endif
    zeltest::ScopedWorkDir dir;
    const std::string empty = (dir.path() / "empty.oc").string();
    const std::string observations = (dir.path() / "observations.oc").string();
    zeltest::write_text(empty, std::string(20 * MiB, '\n'));
    zeltest::write_text(observations, zeltest::repeated(kObservation, 4 * MiB));
    // The child names the memory as it has it: the limit is what the
    // process has mapped (more beside other tests' threads) and 800 MiB.
    const std::string got = zeltest::under_address_limit(800 * MiB, [&] {
        zelvo::AppContext ctx;
        zelvo::LineListDocument list(zelvo::LineDocKind::Observations, 1, ctx);
        fw::LineDocument doc;
        std::string out = fw::usable_memory().name() + '|';
        out += list.onOpenDocument(empty) ? "opened" : list.loadError();
        out += '|';
        out += doc.onOpenDocument(empty) ? "opened" : doc.loadError();
        out += '|';
        zelvo::LineListDocument good(zelvo::LineDocKind::Observations, 1, ctx);
        out += good.onOpenDocument(observations) ? std::to_string(good.lines.size()) : good.loadError();
        return out;
    });
    const std::size_t bar = got.find('|'), bar2 = got.find('|', bar + 1), bar3 = got.find('|', bar2 + 1);
    ASSERT_NE(bar3, std::string::npos) << got;
    const std::string memory = got.substr(0, bar);
    EXPECT_EQ(memory.rfind("the process's memory limit (", 0), 0u) << memory;
    const std::string refusal = "Cannot read the file " + empty + ".\nIt holds 20,971,520 lines, more than the ";
    for (const std::string& answer : {got.substr(bar + 1, bar2 - bar - 1), got.substr(bar2 + 1, bar3 - bar2 - 1)}) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(answer.rfind(refusal, 0), 0u);
        EXPECT_NE(answer.find(" that " + memory + " can hold here in a file of its size."), std::string::npos);
    }
    EXPECT_EQ(got.substr(bar3 + 1), std::to_string(4 * MiB / kObservation.size()));
}

// ---- The result windows --------------------------------------------------------------

// A record of a task's result file: text, blank-padded to length - 2
// characters, and two zero bytes.
std::string result_record(const std::string& text, std::size_t length) {
    std::string r = text;
    r.resize(length - 2, ' ');
    return r + std::string(2, '\0');
}

const std::string kOcRecord = result_record("     K10A00A  2010 01 01.00000 +0.12 -0.34  500 catalogue orbit", 70);
const std::string kIdRecord = result_record("     K10A00A  C2010 01 01.00000 00 00 00.00 +00 00 00.0   433 Eros", 82);
const std::string kEphRecord = result_record("2010 01 01.0  00 00 00.00 +00 00 00.0  1.2345  2.3456  12.3  45.6", 82);
// The plate of the plate search's result and an object at its centre.
const std::string kResultPlate = [] {
    std::string l(80, ' ');
    l.replace(0, 10, "OPPOS-2025");
    l.replace(15, 16, "2025 09 21.53125");
    l.replace(32, 11, "00 10 00.00");
    l[44] = '+';
    l.replace(45, 10, "01 00 00.0");
    l.replace(58, 5, "040.0");
    l.replace(66, 4, "06.0");
    l.replace(77, 3, "500");
    return l;
}();
const std::string kPlateRecord = zeltest::plate_object_line("    1 Ceres", 0, 10, 0.0, ' ', 1, 0, 0.0, 8.5);

enum class ResultWindow { Oc, Identification, Ephemeris, Plate };

// Opens the result file at path in the document of its window (a plate
// search's run in the object list and the plot, the picture the plot draws
// made of it), shows the records in a list view as the window does and
// exports them as its Save As does, and ends the process: with 0 when the
// peak of its resident memory grew by at most what the reader's limit
// reckons for the file and by at least 40 % of it.
[[noreturn]] void open_show_and_export_result(const std::string& path, ResultWindow window) {
    zeltest::PeakMemory peak;
    const std::uint64_t size = fs::file_size(path);
    const std::string out = path + ".exported";
    std::unique_ptr<fw::LineDocument> doc;
    std::unique_ptr<zelvo::CPlateListDoc> plot;
    std::unique_ptr<zelvo::PlatePicture> picture;
    fw::FileLimit limit;
    switch (window) {
        case ResultWindow::Oc:
            doc = std::make_unique<zelvo::COCResDoc>();
            limit = zelvo::result_file_limit(70);
            break;
        case ResultWindow::Identification:
            doc = std::make_unique<zelvo::CIndentResultDoc>();
            limit = zelvo::result_file_limit(82);
            break;
        case ResultWindow::Ephemeris:
            doc = std::make_unique<zelvo::CEphDoc>(12);
            limit = zelvo::result_file_limit(82);
            break;
        case ResultWindow::Plate:
            limit = zelvo::plate_result_limit();
            break;
    }
    fw::LineListView view;
    const std::unique_ptr<QWidget> list(view.createWidget(nullptr));
    list->show();
    QCoreApplication::processEvents();
    bool done = peak.start();
    if (done && window == ResultWindow::Plate) {
        // As after a search: the run read once, the plot and the object
        // list on it.
        plot = std::make_unique<zelvo::CPlateListDoc>(kResultPlate);
        done = plot->onOpenDocument(path);
        if (done) {
            doc = std::make_unique<zelvo::CPlateResultDoc>(plot->run());
            done = doc->onOpenDocument(path);
            picture = std::make_unique<zelvo::PlatePicture>(kResultPlate, plot->records());
        }
    } else if (done) {
        done = doc->onOpenDocument(path);
    }
    if (done) {
        view.model().setLines(&doc->lines);
        QCoreApplication::processEvents();
        std::string text;
        switch (window) {
            case ResultWindow::Oc:
                text = zelvo::ocExportText({}, "O-C", doc->lines);
                break;
            case ResultWindow::Identification:
                text = zelvo::idExportText({}, doc->lines);
                break;
            case ResultWindow::Ephemeris:
                text = zelvo::ephemerisExportText(std::nullopt, " ", doc->lines);
                break;
            case ResultWindow::Plate:
                text = zelvo::plateObjectExportText(plot->run()->head, doc->lines);
                break;
        }
        done = static_cast<bool>(fw::write_file(out, text));
    }
    std::error_code ec;
    fs::remove_all(fs::path(path).parent_path(), ec);
    if (!done) ::_exit(3);
    peak.endHeldTo(limit.cost.perByte * size);
}

// What the result windows really take, measured as the peak of the
// resident memory of a process of its own while each opens, shows and
// exports a result of 4 MiB, is at most what its limit reckons and at
// least 40 % of it: the O-C, identification and ephemeris results, and a
// plate search's result whose every object lies on the plate.
TEST(FileCosts, TheReckonedCostHoldsWhatTheResultWindowsTake) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes memory of its own";
#endif
    if (!zeltest::PeakMemory().start()) GTEST_SKIP() << "the peak of the resident memory cannot be set back here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    zeltest::ScopedWorkDir dir;
    struct Case {
        const char* what;
        ResultWindow window;
        const std::string& record;
    };
    const Case cases[] = {
        {"the O-C result", ResultWindow::Oc, kOcRecord},
        {"the identification result", ResultWindow::Identification, kIdRecord},
        {"the ephemeris result", ResultWindow::Ephemeris, kEphRecord},
        {"a plate search's result", ResultWindow::Plate, kPlateRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir.path() / "result.rec").string();
        zeltest::write_text(path, zeltest::repeated(c.record, 4 * MiB));
        // The daily motions beside a plate search's result: 16 bytes an
        // object.
        zeltest::write_text(dir.path() / std::string(zelvomat::files::kPlateMotion),
                            std::string(4 * MiB / c.record.size() * 16, '\0'));
        EXPECT_EXIT(open_show_and_export_result(path, c.window), ::testing::ExitedWithCode(0), "");
    }
}

// The readers of the result files, in a child process held to 96 MiB of
// address space more than it has mapped: a file of 256 MiB (sparse: it
// takes no disk) is refused before it is read, whether a window opens it or
// a continued run reads it again past the records it holds (which says so
// in a message), with the refusal of the reader's limit; a plate search's
// run keeps the refusal for its windows. (The limit follows what the
// process has mapped, which its first read may change: the refusal is
// held against the limit as it stands once the reader has run.)
TEST(FileCosts, TheResultReadersRefuseAFileBeyondTheMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime cannot live under a limit of address space";
#endif
    zeltest::ScopedWorkDir dir;
    const std::string path = (dir.path() / "result.rec").string();
    zeltest::write_text(path, std::string());
    fs::resize_file(path, 256 * MiB);
    struct Reader {
        const char* what;
        fw::FileLimit (*limit)();
        // The read's error: empty when it read the file.
        std::string (*read)(const std::string& path);
    };
    const Reader readers[] = {
        {"O-C records", [] { return zelvo::result_file_limit(70); },
         [](const std::string& p) {
             std::string error;
             return zelvo::readOcRecords(p, 70, 0, &error) ? std::string() : error;
         }},
        {"O-C records past those held", [] { return zelvo::result_file_limit(70); },
         [](const std::string& p) {
             std::string error;
             return zelvo::readOcRecords(p, 70, 1000, &error) ? std::string() : error;
         }},
        {"a continued run's records", [] { return zelvo::result_file_limit(82); },
         [](const std::string& p) {
             fw::ScriptedMessageService boxes;
             fw::ScopedMessageService use{boxes};
             std::vector<std::string> lines(10, "held");
             zelvo::appendContinuedRecords(lines, p, 82, 20);
             return lines.size() == 10 && boxes.shown.size() == 1 ? boxes.shown[0].text : std::string("appended");
         }},
        {"ephemeris records", [] { return zelvo::result_file_limit(82); },
         [](const std::string& p) {
             std::string error;
             return zelvo::readEphemerisRecords(p, 82, 0, &error) ? std::string() : error;
         }},
        {"ephemeris records past those held", [] { return zelvo::result_file_limit(82); },
         [](const std::string& p) {
             std::string error;
             return zelvo::readEphemerisRecords(p, 82, 50, &error) ? std::string() : error;
         }},
        {"a plate search's run", [] { return zelvo::plate_result_limit(); },
         [](const std::string& p) {
             const zelvo::PlateSearchRun run = zelvo::readPlateSearchRun(p, kResultPlate);
             return run.result ? std::string() : run.error;
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        const std::string got = zeltest::under_address_limit(96 * MiB, [&] {
            const std::string first = r.read(path);
            const fw::FileLimit limit = r.limit();
            const std::string again = r.read(path);
            const std::string refusal = "Cannot read the file " + path + ".\n" + limit.refusal();
            if (again != refusal) return "refused as \"" + again + "\", not as \"" + refusal + "\"";
            return first.rfind("Cannot read the file " + path + ".\n", 0) == 0 ? std::string("refused") : first;
        });
        EXPECT_EQ(got, "refused");
    }
}

// Every document template that the program registers (one added later
// too) takes a file within a limit of the memory: in a child process held
// to 96 MiB of address space more than it has mapped, a file of 256 MiB
// (sparse: it takes no disk) is refused by the document of each, as File|
// Open makes it and as a task's run makes it, before it is read, with the
// message the windows give: the file and the memory that cannot hold it.
// A small file of each format that File|Open offers opens in its window.
TEST(FileCosts, EveryTemplateRefusesAFileBeyondTheMemoryAndOpensASmallOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime cannot live under a limit of address space";
#endif
    zeltest::Started s;
    const std::string big = s.path("big.file");
    zeltest::write_text(big, std::string());
    fs::resize_file(big, 256 * MiB);
    // The request of a run's result window: an ephemeris's record format,
    // a run's counters.
    zelvo::WindowRequest run;
    run.taskCode = 3;
    run.fromRun = true;
    run.formatKey = 12;
    run.counters = {0, 1, 3};
    const std::pair<const char*, fw::OpenRequest> requests[] = {{"File|Open", fw::OpenRequest{}},
                                                                {"a task's run", fw::OpenRequest(run)}};
    ASSERT_FALSE(s.app.templates().empty());
    for (const auto& t : s.app.templates())
        for (const auto& [what, request] : requests) {
            SCOPED_TRACE(t->docName() + " as " + what + " makes it");
            // The memory as the child has it, and what the document says.
            const std::string got = zeltest::under_address_limit(96 * MiB, [&] {
                std::unique_ptr<fw::Document> doc = t->createDocument(request);
                if (!doc) return std::string("no document");
                doc->setDocTemplate(t.get());
                const bool opened = doc->onOpenDocument(big);
                return fw::usable_memory().name() + '|' + (opened ? "opened" : doc->loadError());
            });
            const std::size_t bar = got.find('|');
            if (bar == std::string::npos) {
                ADD_FAILURE() << got;
                continue;
            }
            const std::string memory = got.substr(0, bar), answer = got.substr(bar + 1);
            EXPECT_EQ(memory.rfind("the process's memory limit (", 0), 0u) << memory;
            EXPECT_EQ(answer.rfind("Cannot read the file " + big + ".\n", 0), 0u) << answer;
            EXPECT_NE(answer.find(memory), std::string::npos) << answer;
        }

    // The samples: a file of each format File|Open offers, by template, and
    // the lines its window holds.
    struct Sample {
        const char* docName;
        const char* file;
        std::string bytes;
        std::size_t lines;
    };
    const std::string observations = zeltest::obs_line("a") + "\r\n" + zeltest::obs_line("b") + "\r\n";
    const Sample samples[] = {
        {"Observ1", "sample.obs", zeltest::obs_records(3), 3},
        {"Eph", "sample.eph", kEphRecord + kEphRecord, 2},
        {"UltPla", "sample.plt", kResultPlate + "\r\n", 1},
        {"OC", "sample.oc", observations, 2},
        {"OCRes", "sample.oc2", kOcRecord + kOcRecord + kOcRecord, 3},
        {"Indent", "sample.idn", observations, 2},
        {"IndRes", "sample.id4", kIdRecord, 1},
    };
    for (const auto& t : s.app.templates()) {
        if (t->docString().filterName.empty()) continue;
        SCOPED_TRACE(t->docName() + " opens " + t->docString().filterName);
        const Sample* sample = nullptr;
        for (const Sample& c : samples)
            if (t->docName() == c.docName) sample = &c;
        ASSERT_NE(sample, nullptr) << "no sample of its format here";
        zeltest::write_text(s.path(sample->file), sample->bytes);
        s.boxes.shown.clear();
        const auto* doc = dynamic_cast<fw::LineDocument*>(s.app.openDocumentFile(*t, s.path(sample->file)));
        ASSERT_NE(doc, nullptr) << (s.texts().empty() ? std::string() : s.texts().back());
        EXPECT_EQ(doc->lines.size(), sample->lines);
        EXPECT_EQ(s.texts(), std::vector<std::string>{});
    }
}

}  // namespace
