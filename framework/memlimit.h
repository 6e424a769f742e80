// Files as large as the memory lets.
//
// A window that holds a whole file (the editor, a list window, a document
// of lines) takes a file as large as the memory the program may fill can
// hold, at what the window costs for the file: so many bytes of memory for
// each byte of the file, and so many for each line it holds (a line held
// on its own costs the same whether it is empty or not, and a list pads
// every line to its record). A real catalogue of hundreds of megabytes
// opens; a damaged file of gigabytes, or a file of millions of empty lines
// that would fill the memory, is refused before it is built, with a
// message that says why and what set the limit.
//
// The memory is the computer's, or less where the process is held to less:
// a limit of its address space or data (setrlimit), or the memory limit of
// its control group or of any group that encloses it (systemd slices, a
// container), in either version of control groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

struct ReadResult;  // binfile.h

// ---- The memory the program may fill -------------------------------------------

// The memory limit of a control group: its bytes and the group that set
// it, named by its path in its hierarchy ("/user.slice/user-1000.slice").
struct GroupLimit {
    std::uint64_t bytes = 0;
    std::string group;
    // What the group holds now: its charge (memory.current,
    // memory.usage_in_bytes) less the cache of files that the kernel takes
    // back before it runs out (active_file and inactive_file of its
    // memory.stat); 0 when the group does not say.
    std::uint64_t taken = 0;
};

// The memory limit of least room of the control groups that hold the
// process: its own group's and each enclosing group's up to the root of
// the mount (memory.max of the unified hierarchy, memory.limit_in_bytes of
// the memory controller's), each less what that group holds, as
// /proc/self/cgroup, /proc/self/mountinfo and the group files under root
// show them ("/" for this system; a test gives a tree of its own). "max",
// a file that is missing or does not read as a number sets no limit.
// Nothing when no group sets one.
std::optional<GroupLimit> control_group_limit(const std::string& root = "/");

// What the program takes besides the files its windows hold (its code, the
// libraries, the windows: 35 to 90 MB of resident memory was measured on a
// display): this much of the memory is never a file's where what the
// process holds is not known, and at most this much is kept for the
// program where it is.
inline constexpr std::uint64_t kProgramMemory = std::uint64_t{192} << 20;

// What the program takes once it has started besides what it holds at a
// file's open: the windows it shows yet and their pictures (a window of a
// whole screen of 3840 x 2160 pixels takes 33 MB), fonts and the boxes it
// asks with. The editor held 28 MB when it read a file and 31 MB once it
// showed it.
inline constexpr std::uint64_t kProgramGrowth = std::uint64_t{48} << 20;

// The memory the program may fill and what set it.
struct Memory {
    enum class Source {
        Computer,      // the computer's physical memory
        ProcessLimit,  // a limit of the process's address space or data
        ControlGroup,  // the memory limit of a control group
    };
    std::uint64_t bytes = 0;
    // What of it is held already: of a limit of the process, what the
    // process has taken of it (a limit of its address space counts every
    // mapping it has, used or not); of a control group, what the group
    // holds (the process and any other in it); of the computer, the
    // process's resident memory. 0: not known.
    std::uint64_t taken = 0;
    Source source = Source::Computer;
    std::string group{};  // ControlGroup: the group's path

    // What a file may fill: bytes less what the program keeps besides:
    // what is held and what the program takes yet once it has started
    // (kProgramGrowth), together at most kProgramMemory unless more is
    // held already; kProgramMemory where what is held is not known.
    std::uint64_t room() const;
    // What set it, to name in a message: "this computer's memory (8.0 GB)",
    // "the process's memory limit (1.1 GB)" or "the memory limit of the
    // control group /zelvo.slice (210 MB)" (below a gigabyte, megabytes).
    std::string name() const;
};

// A limit of the process (setrlimit) and what the process has taken of it.
struct ProcessLimit {
    std::uint64_t bytes = 0;
    std::uint64_t taken = 0;
};

// A memory's size as messages give it: whole megabytes below a gigabyte
// ("210 MB"), else tenths of a gigabyte ("1.1 GB"), with a decimal point
// whatever the locale.
std::string memory_size(std::uint64_t bytes);
// A count with a comma between each three digits: "20,971,520".
std::string with_commas(std::uint64_t n);

// The memory of the least room of the computer's (0 when it is not
// known), the process's limit and a control group's limit; on a tie the
// first of these. resident: what the process holds (0: not known), taken
// as what is held of the computer's memory, and of a group's that does not
// say what it holds.
Memory smallest_memory(std::uint64_t computer, const std::optional<ProcessLimit>& process,
                       const std::optional<GroupLimit>& group, std::uint64_t resident = 0);

// The memory of this process: the whole of it, not what is free at the
// moment, so that a file that opens once opens again.
Memory usable_memory();

// ---- What a file costs ----------------------------------------------------------

// Which bytes end a line for a reader.
enum class LineEnds : std::uint8_t {
    Any,     // CR LF, LF or a lone CR (the editor, the list windows)
    LfOnly,  // LF (CR LF counts as LF; a lone CR is text)
    None,    // records or a text not held by lines: lines cost nothing
};

// The lines a reader makes of bytes: each line end is one, and a last line
// without an end one more; an empty text has none.
std::uint64_t count_lines(std::string_view bytes, LineEnds ends);

// The lines a reader makes of bytes and, in the same pass, the bytes of
// the longest of them without its line end (LineEnds::None: the whole
// text).
struct LineMeasure {
    std::uint64_t lines = 0;
    std::uint64_t longest = 0;
};
LineMeasure measure_lines(std::string_view bytes, LineEnds ends);

// What a reader holds in memory for a file, at the peak of its open and of
// its save: bytes of memory for each byte of the file and for each line.
struct FileCost {
    std::uint64_t perByte = 1;
    std::uint64_t perLine = 0;
    LineEnds ends = LineEnds::None;
    // A reader that lays a line out whole at once: bytes for each byte of
    // the longest line, and the longest line it takes at all (0: any). It
    // may hold so many lines laid out at once (each reckoned as long as the
    // longest), never more than the file has.
    std::uint64_t perLongestByte = 0;
    std::uint64_t longestLine = 0;
    std::uint64_t laidOutLines = 1;
    // What the lines laid out at once cost, in a file of lines the longest
    // of longest bytes; nothing where that passes any number.
    std::optional<std::uint64_t> layoutBytes(std::uint64_t lines, std::uint64_t longest) const;
};

// The largest file a reader takes.
struct FileLimit {
    // The memory the share follows from.
    Memory memory;
    // The memory a file may fill: the memory's room; the reader's floor
    // where the memory is not known.
    std::uint64_t share = 0;
    // The floor set the share (an unknown memory).
    bool floored = false;
    FileCost cost;
    // The largest file of any lines: the share at the cost per byte, but at
    // most the reader's ceiling.
    std::size_t bytes = 0;
    // The ceiling set bytes.
    bool ceilinged = false;

    // Whether a file of bytes and lines, the longest of longest bytes,
    // fits: at most bytes, its longest line at most the reader's longest,
    // and what it costs at most the share.
    bool fits(std::uint64_t fileBytes, std::uint64_t lines, std::uint64_t longest = 0) const;
    // Why a file larger than bytes is refused: "It holds more than N MB,
    // the largest file that this computer's memory (M GB) can hold here."
    // or "..., the largest file that is opened here." when the floor or the
    // ceiling set it; where the memory leaves nothing for a file at all,
    // "The memory limit of the control group /a (73 MB) leaves no room here
    // for a file of any size."
    std::string refusal() const;
    // Why a file of fileBytes and lines (the longest of longest bytes) that
    // does not fit is refused: the refusal above when it is larger than
    // bytes; "It holds a line of L bytes; the longest line opened here has
    // N bytes." when the line is longer than the reader takes; "It holds a
    // line of L bytes, more than the N that this computer's memory (M GB)
    // can hold here in a file of its size." when that line's layout is what
    // does not fit; else "It holds L lines, more than the K that this
    // computer's memory (M GB) can hold here in a file of its size." (or
    // "... that are opened here ..." when the floor set the share).
    std::string refusal(std::uint64_t fileBytes, std::uint64_t lines, std::uint64_t longest = 0) const;
};

// The limit of a reader of this cost in this memory: the share is the
// memory's room where the memory is known (never more than it leaves), and
// floor bytes where it is not; the largest file is at most ceiling bytes.
FileLimit memory_file_limit(const Memory& memory, const FileCost& cost, std::uint64_t floor, std::size_t ceiling);

// The whole of the regular file at path (read_file), when it fits the
// limit: a file larger than the limit's bytes is refused before it is
// read, and one whose lines would take more than the share once it is read
// (its lines counted as the reader counts them, and its longest line
// measured for a reader that lays lines out whole). Either is refused as
// ReadFault::TooLarge with the limit's refusal.
ReadResult read_file(const std::string& path, const FileLimit& limit);

}  // namespace fw
