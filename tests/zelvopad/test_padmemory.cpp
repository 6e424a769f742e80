// What a file costs the editor: files of long, short and empty lines held
// or refused by their bytes and lines before the text is built, against
// what the window really takes when it opens, shows and saves a file, and
// under a limit of the process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>

#include "framework/binfile.h"
#include "framework/memlimit.h"
#include "pad_support.h"
#include "textfile.h"
#include "zelvo/memory_support.h"

namespace {

using Source = fw::Memory::Source;
using padtest::Pad;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// A line of the catalogue of minor planets (MPCORB.DAT), 202 bytes and LF.
const std::string kCatalogueLine =
    "00001    3.33  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0789252  0.21429254   2.7656157  0 "
    "E2024-V47  7330 125 1801-2024 0.65 M-v 30k MPCLINUX   4000      (1) Ceres              20241104\n";

// The editor costs 5 bytes for each byte of a file and 170 for each line,
// with a share of the memory less 192 MiB, at least 384 MiB, for a file of
// at most 1 GiB. Under a group's limit of 1 GiB (room 872,415,232 bytes) a
// file of B bytes holds at most (872,415,232 - 5 B) / 170 lines.
TEST(PadMemory, FilesOfLongShortAndEmptyLinesAreHeldOrRefusedBeforeTheTextIsBuilt) {
    const fw::Memory parent{.bytes = GiB, .source = Source::ControlGroup, .group = "/user.slice/app.slice"};
    const fw::Memory computer{.bytes = 24 * GiB};
    const fw::Memory desktop{.bytes = 8000000000};
    const fw::Memory small{.bytes = 100 * MiB};
    struct Case {
        const char* what;
        fw::Memory memory;
        std::string line;
        std::uint64_t bytes;
        bool written;
        const char* refusal;  // nullptr: held
    };
    const Case cases[] = {
        {"20 MiB of empty lines, a group of 1 GiB around the program's", parent, "\n", 20 * MiB, true,
         "It holds 20,971,520 lines, more than the 4,515,044 that the memory limit of the control group "
         "/user.slice/app.slice (1.1 GB) can hold here in a file of its size."},
        {"20 MiB of empty CR LF lines, a group of 1 GiB", parent, "\r\n", 20 * MiB, true,
         "It holds 10,485,760 lines, more than the 4,515,044 that the memory limit of the control group "
         "/user.slice/app.slice (1.1 GB) can hold here in a file of its size."},
        {"20 MiB of lines of 10 bytes, a group of 1 GiB", parent, "123456789\n", 20 * MiB, true, nullptr},
        {"20 MiB of catalogue lines, a group of 1 GiB", parent, kCatalogueLine, 20 * MiB, true, nullptr},
        {"20 MiB of empty lines, a computer of 24 GiB", computer, "\n", 20 * MiB, true, nullptr},
        {"the catalogue of 303 MB, a computer of 24 GiB", computer, kCatalogueLine, 303043568, false, nullptr},
        {"the catalogue of 303 MB, a group of 1 GiB: more bytes than it holds at all", parent, kCatalogueLine,
         303043568, false,
         "It holds more than 174 MB, the largest file that the memory limit of the control group "
         "/user.slice/app.slice (1.1 GB) can hold here."},
        {"100 MB of empty lines, a computer of 8 GB", desktop, "\n", 100000000, false,
         "It holds 100,000,000 lines, more than the 42,933,372 that this computer's memory (8.0 GB) can hold here "
         "in a file of its size."},
        {"64 MiB of empty lines in a small memory: at most the floor's share", small, "\n", 64 * MiB, false,
         "It holds 67,108,864 lines, more than the 394,758 that are opened here in a file of its size."},
    };
    Pad pad;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fw::FileLimit limit = zpad::text_file_limit(c.memory);
        const std::uint64_t lines = c.bytes / c.line.size();
        const std::uint64_t whole = lines * c.line.size();
        EXPECT_EQ(limit.fits(whole, lines), c.refusal == nullptr);
        if (c.refusal != nullptr) {
            EXPECT_EQ(limit.refusal(whole, lines), c.refusal);
        }
        if (!c.written) continue;
        const QString path = pad.file(QStringLiteral("lines.txt"), zeltest::repeated(c.line, c.bytes));
        const fw::ReadResult r = fw::read_file(path.toStdString(), limit);
        EXPECT_EQ(static_cast<bool>(r), c.refusal == nullptr) << r.error;
        if (c.refusal != nullptr) {
            EXPECT_EQ(r.reason, c.refusal);
        }
    }
}

// Opens, shows and saves text in a window after a first small file, and
// ends the process: with 0 when the peak of its resident memory grew by at
// most estimate and by at least 40 % of it.
[[noreturn]] void open_show_and_save(const std::string& text, const std::string& first, std::uint64_t estimate) {
    zeltest::PeakMemory peak;
    Pad pad;
    pad.window.show();
    // What a first open and save take once (the fonts, the progress box)
    // is taken before the peak is measured.
    const QString path = pad.file(QStringLiteral("lines.txt"), text);
    const auto failed = [&pad] {
        pad.dir.remove();
        ::_exit(3);
    };
    if (!pad.window.loadFile(pad.file(QStringLiteral("first.txt"), first))) failed();
    QCoreApplication::processEvents();
    if (!pad.window.save() || !peak.start() || !pad.window.loadFile(path)) failed();
    QCoreApplication::processEvents();
    if (!pad.window.save()) failed();
    // The process ends here, before the window's folder would be removed.
    pad.dir.remove();
    peak.endHeldTo(estimate);
}

// What the window really takes, measured as the peak of the resident
// memory of a process of its own (a new one for each file, so that what
// the tests before left in the allocator counts for nothing) while it
// opens, shows and saves a file, is at most what its limit reckons, and
// not far below it (at least 40 %).
TEST(PadMemory, TheReckonedCostHoldsWhatTheWindowTakes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes memory of its own";
#endif
    if (!zeltest::PeakMemory().start()) GTEST_SKIP() << "the peak of the resident memory cannot be set back here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        std::string line;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"catalogue lines", kCatalogueLine, 4 * MiB}, {"lines of 30 bytes", std::string(29, 'x') + "\n", 2 * MiB},
        {"lines of 10 bytes", "123456789\n", MiB},    {"empty lines", "\n", MiB / 8},
        {"empty CR LF lines", "\r\n", MiB / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = zeltest::repeated(c.line, c.bytes);
        const fw::FileLimit limit = zpad::text_file_limit();
        const std::uint64_t estimate =
            limit.cost.perByte * text.size() + limit.cost.perLine * fw::count_lines(text, fw::LineEnds::Any);
        EXPECT_EXIT(open_show_and_save(text, zeltest::repeated(c.line, 1000), estimate), ::testing::ExitedWithCode(0),
                    "");
    }
}

// Under a limit of the process's address space (in a child process), 20
// MiB of empty lines is refused with the limit named, and a file of
// catalogue lines is read.
TEST(PadMemory, UnderALimitOfTheProcessEmptyLinesAreRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime cannot live under a limit of address space";
#endif
    Pad pad;
    const QString empty = pad.file(QStringLiteral("empty.txt"), std::string(20 * MiB, '\n'));
    const QString catalogue = pad.file(QStringLiteral("MPCORB.DAT"), zeltest::repeated(kCatalogueLine, 4 * MiB));
    const std::string got = zeltest::under_address_limit(800 * MiB, [&] {
        QString error;
        std::string out = zpad::read_file(empty, &error) ? "read" : error.toStdString();
        out += '|';
        const std::optional<std::string> bytes = zpad::read_file(catalogue, &error);
        out += bytes ? std::to_string(bytes->size()) : error.toStdString();
        return out;
    });
    const std::size_t bar = got.find('|');
    ASSERT_NE(bar, std::string::npos) << got;
    const std::string refused = got.substr(0, bar);
    EXPECT_EQ(refused.rfind("It holds 20,971,520 lines, more than the ", 0), 0u) << refused;
    EXPECT_NE(refused.find(" that the process's memory limit ("), std::string::npos) << refused;
    EXPECT_EQ(got.substr(bar + 1), std::to_string(4 * MiB / kCatalogueLine.size() * kCatalogueLine.size()));
}

}  // namespace
