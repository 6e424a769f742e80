// The one read routine of the platform layer (framework/binfile.h): regular
// files only, whatever their name leads to, and a limit kept while the bytes
// come in, never taken from the size a file states.
#include <gtest/gtest.h>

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

}  // namespace
