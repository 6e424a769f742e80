// The one read routine of the platform layer (framework/binfile.h): regular
// files only, whatever their name leads to, and a limit kept while the bytes
// come in, never taken from the size a file states.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/binfile.h"
#include "zelvomat/faults.h"
#include "zelvomat/support.h"

namespace {

namespace fs = std::filesystem;
using fw::ReadFault;

TEST(ReadFile, RegularFilesOnlyWithTheLimitKeptWhileReading) {
    zeltest::ScopedWorkDir dir;
    const auto at = [&dir](const char* name) { return (dir.path() / name).string(); };
    constexpr std::size_t kLimit = 100;
    zeltest::write_text(at("plain"), "two\r\nlines");
    zeltest::write_text(at("empty"), "");
    zeltest::write_text(at("full"), std::string(kLimit, 'f'));
    zeltest::write_text(at("over"), std::string(kLimit + 1, 'o'));
    // A file that states far more than the limit (sparse: nothing to read).
    zeltest::write_text(at("sparse"), "s");
    fs::resize_file(at("sparse"), std::uintmax_t{1} << 30);
    zeltest::write_text(at("fifo"), "");
    zeltest::replace_by_fifo(at("fifo"));  // nobody writes into it: the read must not wait
    zeltest::write_text(at("zero"), "");
    zeltest::replace_by_device(at("zero"), "/dev/zero");
    fs::create_directory(at("folder"));
    fs::create_symlink(at("plain"), at("link"));

    struct Case {
        std::string path;
        std::size_t limit;
        ReadFault fault;
        std::string bytesOrReason;  // the bytes read, or the reason of the fault
    };
    const std::string over = "It holds more than " + std::to_string(kLimit) + " bytes.";
    const Case cases[] = {
        {at("plain"), kLimit, ReadFault::None, "two\r\nlines"},
        {at("link"), kLimit, ReadFault::None, "two\r\nlines"},
        {at("empty"), kLimit, ReadFault::None, ""},
        {at("full"), kLimit, ReadFault::None, std::string(kLimit, 'f')},
        {at("over"), kLimit, ReadFault::TooLarge, over},
        {at("sparse"), kLimit, ReadFault::TooLarge, over},
        // States 0 bytes and never ends: stopped one byte past the limit.
        {"/proc/self/pagemap", kLimit, ReadFault::TooLarge, over},
        {"/proc/self/pagemap", std::size_t{1} << 20, ReadFault::TooLarge, "It holds more than 1048576 bytes."},
        {at("fifo"), kLimit, ReadFault::NotRegular, "It is not a regular file."},
        {at("zero"), kLimit, ReadFault::NotRegular, "It is not a regular file."},
        {"/dev/zero", kLimit, ReadFault::NotRegular, "It is not a regular file."},
        {"/dev/null", kLimit, ReadFault::NotRegular, "It is not a regular file."},
        {at("folder"), kLimit, ReadFault::NotRegular, "It is a directory."},
        {at("missing"), kLimit, ReadFault::NotFound, "It does not exist."},
        {at("folder") + "/missing", kLimit, ReadFault::NotFound, "It does not exist."},
        {at("plain") + "/below", kLimit, ReadFault::ReadError, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        const fw::ReadResult r = fw::read_file(c.path, c.limit);
        EXPECT_EQ(r.fault, c.fault);
        EXPECT_EQ(static_cast<bool>(r), c.fault == ReadFault::None);
        if (c.fault == ReadFault::None) {
            EXPECT_EQ(r.bytes, c.bytesOrReason);
            EXPECT_EQ(r.error, "");
        } else {
            EXPECT_EQ(r.reason, c.bytesOrReason);
            EXPECT_EQ(r.error, "Cannot read the file " + c.path + ".\n" + c.bytesOrReason);
            EXPECT_EQ(r.bytes, "");
        }
    }
    EXPECT_TRUE(fs::is_fifo(at("fifo")));
}

// A file under /proc states 0 bytes and still has text: it is read to its
// end, not taken as empty.
TEST(ReadFile, AFileThatStatesNoSizeIsReadToItsEnd) {
    ASSERT_EQ(fs::file_size("/proc/self/status"), 0u);
    const fw::ReadResult r = fw::read_file("/proc/self/status", fw::kMaxSettingsFileBytes);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.bytes.rfind("Name:", 0), 0u);
}

// The limit of a window that holds a whole file follows the memory: the
// memory less what the program takes besides (192 MiB), at the window's
// cost per byte, with a ceiling of bytes, and a floor of memory only where
// the memory is not known; the refusal says the limit, and the memory when
// it set it.
TEST(FileLimits, FollowTheMemoryBetweenAFloorAndACeiling) {
    constexpr std::uint64_t GB = 1000000000;
    constexpr std::size_t MiB = std::size_t{1} << 20;
    struct Case {
        std::uint64_t memory;
        std::size_t bytes;
        const char* refusal;
    };
    // bytes: (memory - 201,326,592) / 6; 384 MiB / 6 = 64 MiB where the
    // memory is not known.
    const Case cases[] = {
        {8 * GB, 1299778901,
         "It holds more than 1299 MB, the largest file that this computer's memory (8.0 GB) can "
         "hold here."},
        {2 * GB, 299778901,
         "It holds more than 299 MB, the largest file that this computer's memory (2.0 GB) can "
         "hold here."},
        {1234567890, 172206883,
         "It holds more than 172 MB, the largest file that this computer's memory (1.2 GB) "
         "can hold here."},
        {256 * MiB, 11184810,
         "It holds more than 11 MB, the largest file that this computer's memory (268 MB) can hold here."},
        {0, 64 * MiB, "It holds more than 67 MB, the largest file that is opened here."},
        {64 * GB, 4096 * MiB, "It holds more than 4294 MB, the largest file that is opened here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory);
        const fw::FileLimit l =
            fw::memory_file_limit({.bytes = c.memory}, {6, 0, fw::LineEnds::None}, 384 * MiB, 4096 * MiB);
        EXPECT_EQ(l.bytes, c.bytes);
        EXPECT_EQ(l.refusal(), c.refusal);
    }

    // A file over the limit is refused with it, before it is read (sparse:
    // nothing to read); one at the limit is read.
    zeltest::ScopedWorkDir dir;
    const std::string path = (dir.path() / "big.txt").string();
    zeltest::write_text(path, "x");
    const fw::FileLimit small = fw::memory_file_limit({}, {6, 0, fw::LineEnds::None}, 6000, 100000);
    ASSERT_EQ(small.bytes, 1000u);
    fs::resize_file(path, small.bytes + 1);
    fw::ReadResult r = fw::read_file(path, small);
    EXPECT_EQ(r.fault, ReadFault::TooLarge);
    EXPECT_EQ(r.error, "Cannot read the file " + path + ".\n" + small.refusal());
    fs::resize_file(path, small.bytes);
    r = fw::read_file(path, small);
    EXPECT_TRUE(r) << r.error;
    EXPECT_EQ(r.bytes.size(), small.bytes);
}

// The memory the program may fill is the computer's, or less where the
// process is held to less.
TEST(FileLimits, TheMemoryIsThatOfTheComputerOrOfTheProcesssLimit) {
    const std::uint64_t machine =
        static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t memory = fw::usable_memory().bytes;
    EXPECT_GT(memory, 0u);
    EXPECT_LE(memory, machine);
    // Held to 3 GiB of address space (a limit the test's own process can
    // live with): that is the memory. Not under the address sanitizer, whose
    // runtime maps terabytes of address space and fails under such a limit.
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime cannot live under a limit of address space";
#endif
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit held{std::uint64_t{3} << 30, std::uint64_t{3} << 30};
        if (::setrlimit(RLIMIT_AS, &held) != 0) ::_exit(2);
        ::_exit(fw::usable_memory().bytes <= (std::uint64_t{3} << 30) ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
