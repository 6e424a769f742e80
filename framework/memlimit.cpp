#include "memlimit.h"

#include <sys/resource.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "binfile.h"

namespace fw {
namespace {

// ---- Control groups ----------------------------------------------------------------

// A file of the group tree or of /proc under root.
std::string under_root(const std::string& root, std::string_view path) {
    std::string s = root;
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s.append(path);
}

std::vector<std::string_view> split_at(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(by, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// A limit as a group file states it: a number of bytes, or "max" (none).
// Anything else (a file that is missing, empty or holds no number) sets
// none either.
std::optional<std::uint64_t> group_limit_in(const std::string& path) {
    const ReadResult r = read_file(path, 4096);
    if (!r) return std::nullopt;
    std::string_view text = r.bytes;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A size that a group's memory.stat states ("inactive_file 1234"), in
// bytes; 0 when it does not.
std::uint64_t stat_size(const std::string& stat, std::string_view key) {
    for (const std::string_view line : split_at(stat, '\n')) {
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != ' ') continue;
        std::uint64_t value = 0;
        for (const char c : line.substr(key.size() + 1)) {
            if (c < '0' || c > '9' || value > UINT64_MAX / 10 - 9) return 0;
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return value;
    }
    return 0;
}

// What a group holds: its charge less the cache of files it keeps, active
// or not, which the kernel takes back before the group runs out (pages of
// files read or written, clean or written back first; shared memory and
// tmpfs are not on these lists), which counts all its processes and the
// groups below it; 0 when the group does not say. What the process itself
// maps of files (its code and libraries) is on them too: the process's own
// resident memory stands for it (smallest_memory).
std::uint64_t group_taken(const std::string& dir, bool unified) {
    const std::optional<std::uint64_t> charge =
        group_limit_in(dir + (unified ? "/memory.current" : "/memory.usage_in_bytes"));
    if (!charge) return 0;
    const ReadResult stat = read_file(dir + "/memory.stat", std::size_t{1} << 16);
    std::uint64_t cache = 0;
    if (stat) {
        cache = unified ? stat_size(stat.bytes, "active_file") + stat_size(stat.bytes, "inactive_file")
                        : stat_size(stat.bytes, "total_active_file") + stat_size(stat.bytes, "total_inactive_file");
    }
    return *charge > cache ? *charge - cache : 0;
}

// A field of /proc/self/mountinfo, whose spaces, tabs, newlines and
// backslashes are written as octal escapes ("\040").
std::string unescape(std::string_view field) {
    std::string s;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                s += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        s += field[i];
    }
    return s;
}

// A mount of a group hierarchy: the group at its root (a container's may
// be one below the hierarchy's root), and where it is mounted.
struct GroupMount {
    bool unified = false;  // the unified hierarchy (version 2); else the memory controller's (version 1)
    std::string root;      // "/" or "/a/b"
    std::string point;     // "/sys/fs/cgroup/memory"
};

std::vector<GroupMount> group_mounts(const std::string& root) {
    std::vector<GroupMount> mounts;
    const ReadResult info = read_file(under_root(root, "/proc/self/mountinfo"), std::size_t{16} << 20);
    if (info) {
        for (const std::string_view line : split_at(info.bytes, '\n')) {
            // "36 25 0:31 /a /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory"
            const std::vector<std::string_view> f = split_at(line, ' ');
            const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
            if (f.size() < 5 || dash == f.end() || f.end() - dash < 4) continue;
            const std::string_view type = dash[1];
            const std::vector<std::string_view> options = split_at(dash[3], ',');
            GroupMount m;
            if (type == "cgroup2") {
                m.unified = true;
            } else if (type != "cgroup" ||
                       std::find(options.begin(), options.end(), std::string_view("memory")) == options.end()) {
                continue;
            }
            m.root = unescape(f[3]);
            m.point = unescape(f[4]);
            mounts.push_back(std::move(m));
        }
    }
    // Without the table, where the groups are usually mounted.
    if (!info)
        mounts = {{true, "/", "/sys/fs/cgroup"},
                  {true, "/", "/sys/fs/cgroup/unified"},
                  {false, "/", "/sys/fs/cgroup/memory"}};
    return mounts;
}

// What of a group path lies below the mount's root ("/c" of "/a/b/c" on a
// mount of "/a/b"; "" of the root itself); nothing when the group lies
// outside the mount.
std::optional<std::string> below(const std::string& group, const std::string& mountRoot) {
    // "/../x": a group above the namespace the paths are written in.
    const std::vector<std::string_view> names = split_at(group, '/');
    if (std::find(names.begin(), names.end(), std::string_view("..")) != names.end()) return std::nullopt;
    if (mountRoot == "/") return group == "/" ? std::string() : group;
    if (group == mountRoot) return std::string();
    if (group.size() > mountRoot.size() && group.compare(0, mountRoot.size(), mountRoot) == 0 &&
        group[mountRoot.size()] == '/')
        return group.substr(mountRoot.size());
    return std::nullopt;
}

}  // namespace

std::optional<GroupLimit> control_group_limit(const std::string& root) {
    const ReadResult groups = read_file(under_root(root, "/proc/self/cgroup"), std::size_t{1} << 20);
    if (!groups) return std::nullopt;
    const std::vector<GroupMount> mounts = group_mounts(root);
    std::optional<GroupLimit> limit;
    // The group of least room: its limit less what it holds.
    const auto free = [](const GroupLimit& g) { return g.bytes - std::min(g.bytes, g.taken); };
    const auto take = [&limit, &free](const std::string& dir, bool unified, const std::string& group) {
        const std::optional<std::uint64_t> l =
            group_limit_in(dir + (unified ? "/memory.max" : "/memory.limit_in_bytes"));
        if (!l) return;
        const GroupLimit g{*l, group.empty() ? "/" : group, group_taken(dir, unified)};
        if (!limit || free(g) < free(*limit)) limit = g;
    };
    for (const std::string_view line : split_at(groups.bytes, '\n')) {
        // "0::/path" (the unified hierarchy) or "N:memory,...:/path".
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::vector<std::string_view> names = split_at(controllers, ',');
        const bool unified = line.substr(0, first) == "0" && controllers.empty();
        if (!unified && std::find(names.begin(), names.end(), std::string_view("memory")) == names.end()) continue;
        std::string group(line.substr(second + 1));
        if (group.empty() || group.front() != '/') continue;
        while (group.size() > 1 && group.back() == '/') group.pop_back();
        for (const GroupMount& m : mounts) {
            if (m.unified != unified) continue;
            const std::optional<std::string> rest = below(group, m.root);
            const std::string base = m.root == "/" ? std::string() : m.root;
            if (!rest) {
                // A group outside what is mounted (another namespace's):
                // the mount's own group still holds the process.
                take(under_root(root, m.point), unified, m.root);
                continue;
            }
            // The group, then each group that encloses it, up to the mount.
            std::string path = *rest;
            for (;;) {
                take(under_root(root, m.point) + path, unified, base + path);
                if (path.empty()) break;
                path.erase(path.rfind('/'));
            }
        }
    }
    return limit;
}

std::string memory_size(std::uint64_t bytes) {
    if (bytes < 999500000) return std::to_string((bytes + 500000) / 1000000) + " MB";
    const std::uint64_t tenths = (bytes + 50000000) / 100000000;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB";
}

std::string with_commas(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

std::string Memory::name() const {
    switch (source) {
        case Source::ProcessLimit:
            return "the process's memory limit (" + memory_size(bytes) + ")";
        case Source::ControlGroup:
            return "the memory limit of the control group " + group + " (" + memory_size(bytes) + ")";
        case Source::Computer:
            break;
    }
    return "this computer's memory (" + memory_size(bytes) + ")";
}

std::uint64_t Memory::room() const {
    const std::uint64_t keep =
        taken == 0 ? kProgramMemory : std::max(taken, std::min(kProgramMemory, taken + kProgramGrowth));
    return bytes > keep ? bytes - keep : 0;
}

Memory smallest_memory(std::uint64_t computer, const std::optional<ProcessLimit>& process,
                       const std::optional<GroupLimit>& group, std::uint64_t resident) {
    Memory m;
    m.bytes = computer;
    m.taken = resident;
    const auto less_room = [&m](const Memory& other) { return m.bytes == 0 || other.room() < m.room(); };
    if (process) {
        Memory p;
        p.bytes = process->bytes;
        p.taken = process->taken;
        p.source = Memory::Source::ProcessLimit;
        if (less_room(p)) m = p;
    }
    if (group) {
        Memory g;
        g.bytes = group->bytes;
        // A group holds at least the process.
        g.taken = std::max(group->taken, resident);
        g.source = Memory::Source::ControlGroup;
        g.group = group->group;
        if (less_room(g)) m = g;
    }
    return m;
}

namespace {

// A size that /proc/self/status states ("VmSize:   247688 kB"), in bytes.
std::uint64_t status_size(const std::string& status, std::string_view key) {
    const std::size_t at = status.find("\n" + std::string(key) + ":");
    if (at == std::string::npos) return 0;
    std::uint64_t kb = 0;
    for (std::size_t i = at + key.size() + 2; i < status.size() && status[i] != '\n'; ++i)
        if (status[i] >= '0' && status[i] <= '9') kb = kb * 10 + static_cast<std::uint64_t>(status[i] - '0');
    return kb * 1024;
}

}  // namespace

Memory usable_memory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t computer =
        pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
    // A limit of the address space counts every mapping the process has
    // (its libraries, the stacks and the allocator's reserves of its
    // threads), one of its data what it has allocated: the one of less
    // room binds.
    std::optional<ProcessLimit> process;
    const ReadResult status = read_file("/proc/self/status", std::size_t{1} << 16);
    const std::uint64_t resident = status ? status_size(status.bytes, "VmRSS") : 0;
    for (const auto& [resource, key] : {std::pair{RLIMIT_AS, "VmSize"}, std::pair{RLIMIT_DATA, "VmData"}}) {
        rlimit r{};
        if (::getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) continue;
        const ProcessLimit l{r.rlim_cur, status ? status_size(status.bytes, key) : 0};
        const auto room = [](const ProcessLimit& p) {
            Memory m;
            m.bytes = p.bytes;
            m.taken = p.taken;
            return m.room();
        };
        if (!process || room(l) < room(*process)) process = l;
    }
    return smallest_memory(computer, process, control_group_limit(), resident);
}

// ---- Counting lines ------------------------------------------------------------------

namespace {

using Bytes = unsigned char __attribute__((vector_size(16)));

// A bit for each lane of all ones.
unsigned lane_bits(Bytes lanes) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
#else
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(lanes[i] >> 7) << i;
    return bits;
#endif
}

// The lines, and with longest the longest line: the bytes between two
// line ends, or the start or the end of the text.
template <bool kLongest>
LineMeasure scan_lines(std::string_view bytes, LineEnds ends) {
    if (ends == LineEnds::None || bytes.empty()) return {0, kLongest ? bytes.size() : 0};
    const bool any = ends == LineEnds::Any;
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    // Line ends: every LF, and (Any) every CR not followed by LF, that is
    // LF + CR - (CR LF). Sixteen bytes at a time: a comparison gives a lane
    // of all ones (255, or -1) for a match, which taken off a lane of a
    // counter adds one; the lanes count up to 255 blocks, then are summed.
    const auto load = [](const char* at) {
        Bytes v;
        std::memcpy(&v, at, sizeof v);
        return v;
    };
    const auto sum = [](Bytes lanes) {
        std::uint64_t s = 0;
        for (int i = 0; i < 16; ++i) s += lanes[i];
        return s;
    };
    // The longest line: each LF and each CR ends the bytes of a line (a CR
    // before an LF, of LF alone too, as its reader drops it), so the
    // longest is the most bytes between two of these. A block of sixteen
    // holds none longer than 14 between its own, so once one of 16 is
    // found only the first and the last of each block count.
    std::uint64_t longest = 0;
    std::size_t start = 0;  // the first byte of the line
    const auto endAt = [&](std::size_t at) {
        longest = std::max<std::uint64_t>(longest, at - start);
        start = at + 1;
    };
    std::uint64_t lf = 0, cr = 0, crlf = 0;
    std::size_t at = 0;
    // The CR LF pairs are counted from a second load one byte further on,
    // so the blocks end one byte before the end.
    while (at + 17 <= n) {
        Bytes lfs = {}, crs = {}, pairs = {};
        for (int round = 0; round < 255 && at + 17 <= n; ++round, at += 16) {
            const Bytes here = load(p + at);
            const auto isLf = (Bytes)(here == '\n');
            lfs -= isLf;
            Bytes isCr = {}, isPair = {};
            if (any || kLongest) {
                isCr = (Bytes)(here == '\r');
                isPair = isCr & (Bytes)(load(p + at + 1) == '\n');
            }
            if (any) {
                crs -= isCr;
                pairs -= isPair;
            }
            if constexpr (kLongest) {
                unsigned bits = lane_bits(isLf | (any ? isCr : isPair));
                if (bits == 0) continue;
                if (longest < 16) {
                    for (; bits != 0; bits &= bits - 1) endAt(at + static_cast<std::size_t>(__builtin_ctz(bits)));
                    continue;
                }
                endAt(at + static_cast<std::size_t>(__builtin_ctz(bits)));
                start = at + static_cast<std::size_t>(31 - __builtin_clz(bits)) + 1;
            }
        }
        lf += sum(lfs);
        cr += sum(crs);
        crlf += sum(pairs);
    }
    for (; at < n; ++at) {
        const bool isLf = p[at] == '\n', isCr = p[at] == '\r';
        const bool pair = isCr && at + 1 < n && p[at + 1] == '\n';
        lf += isLf;
        if (any && isCr) {
            ++cr;
            crlf += pair;
        }
        if (kLongest && (isLf || (isCr && (any || pair)))) endAt(at);
    }
    if (kLongest) longest = std::max<std::uint64_t>(longest, n - start);
    const std::uint64_t lineEnds = any ? lf + cr - crlf : lf;
    const char last = bytes.back();
    const bool ended = last == '\n' || (any && last == '\r');
    return {lineEnds + (ended ? 0 : 1), longest};
}

}  // namespace

std::uint64_t count_lines(std::string_view bytes, LineEnds ends) { return scan_lines<false>(bytes, ends).lines; }

LineMeasure measure_lines(std::string_view bytes, LineEnds ends) { return scan_lines<true>(bytes, ends); }

// ---- Limits --------------------------------------------------------------------------

namespace {

// What is left of share once a file's bytes are taken; nothing when they
// take more.
std::optional<std::uint64_t> left_of(std::uint64_t share, std::uint64_t items, std::uint64_t each) {
    if (each != 0 && items > share / each) return std::nullopt;
    return share - items * each;
}

}  // namespace

std::optional<std::uint64_t> FileCost::layoutBytes(std::uint64_t lines, std::uint64_t longest) const {
    const std::uint64_t each = perLongestByte * std::max<std::uint64_t>(1, std::min(laidOutLines, lines));
    if (perLongestByte != 0 && longest > UINT64_MAX / each) return std::nullopt;
    return longest * each;
}

bool FileLimit::fits(std::uint64_t fileBytes, std::uint64_t lines, std::uint64_t longest) const {
    if (fileBytes > bytes || (cost.longestLine != 0 && longest > cost.longestLine)) return false;
    std::optional<std::uint64_t> left = left_of(share, fileBytes, cost.perByte);
    const std::optional<std::uint64_t> layout = cost.layoutBytes(lines, longest);
    if (left && layout) left = *left >= *layout ? std::optional(*left - *layout) : std::nullopt;
    return left && layout && left_of(*left, lines, cost.perLine);
}

std::string FileLimit::refusal() const {
    // A limit that leaves nothing for a file at all says so, not that the
    // file holds more than nothing.
    if (bytes == 0 && !floored && !ceilinged) {
        std::string name = memory.name();
        name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
        return name + " leaves no room here for a file of any size.";
    }
    std::string s = "It holds more than " +
                    (bytes < 1000000 ? with_commas(bytes) + " bytes" : std::to_string(bytes / 1000000) + " MB") +
                    ", the largest file that ";
    if (floored || ceilinged) return s + "is opened here.";
    return s + memory.name() + " can hold here.";
}

std::string FileLimit::refusal(std::uint64_t fileBytes, std::uint64_t lines, std::uint64_t longest) const {
    if (fileBytes > bytes) return refusal();
    const std::string line = "It holds a line of " + with_commas(longest) + " bytes";
    if (cost.longestLine != 0 && longest > cost.longestLine)
        return line + "; the longest line opened here has " + with_commas(cost.longestLine) + " bytes.";
    const std::string where = floored ? std::string("are opened here") : memory.name() + " can hold here";
    const std::uint64_t left = left_of(share, fileBytes, cost.perByte).value_or(0);
    const std::optional<std::uint64_t> layout = cost.layoutBytes(lines, longest);
    if (cost.perLongestByte != 0 && (!layout || *layout > left)) {
        // The longest line that would fit: what is left shared by the lines
        // laid out at once.
        const std::uint64_t each = *cost.layoutBytes(lines, 1);
        return line + ", more than the " + with_commas(left / each) + " that " + where + " in a file of its size.";
    }
    if (cost.perLine == 0) return refusal();
    const std::uint64_t most = (left - layout.value_or(0)) / cost.perLine;
    return "It holds " + with_commas(lines) + " lines, more than the " + with_commas(most) + " that " + where +
           " in a file of its size.";
}

FileLimit memory_file_limit(const Memory& memory, const FileCost& cost, std::uint64_t floor, std::size_t ceiling) {
    FileLimit l;
    l.memory = memory;
    l.cost = cost;
    l.cost.perByte = std::max<std::uint64_t>(cost.perByte, 1);
    // A known memory is never granted more than it leaves, however little
    // that is: the floor stands for a memory that is not known.
    l.floored = memory.bytes == 0;
    l.share = l.floored ? floor : memory.room();
    const std::uint64_t largest = l.share / l.cost.perByte;
    l.ceilinged = largest > ceiling;
    l.bytes = l.ceilinged ? ceiling : static_cast<std::size_t>(largest);
    return l;
}

ReadResult read_file(const std::string& path, const FileLimit& limit) {
    ReadResult r = read_file(path, limit.bytes);
    std::string why;
    if (r.fault == ReadFault::TooLarge) {
        why = limit.refusal();
    } else if (r) {
        // The longest line measured only where it costs: the count alone is
        // faster.
        const LineMeasure m = limit.cost.perLongestByte != 0 || limit.cost.longestLine != 0
                                  ? measure_lines(r.bytes, limit.cost.ends)
                                  : LineMeasure{count_lines(r.bytes, limit.cost.ends), 0};
        if (!limit.fits(r.bytes.size(), m.lines, m.longest)) why = limit.refusal(r.bytes.size(), m.lines, m.longest);
    }
    if (!why.empty()) {
        r = ReadResult{};
        r.fault = ReadFault::TooLarge;
        r.error = "Cannot read the file " + path + ".\n" + why;
        r.reason = std::move(why);
    }
    return r;
}

}  // namespace fw
