// Helpers of the tests of what files cost in memory: the process's
// resident memory and its peak as the kernel counts them
// (/proc/self/status), to hold what a window takes against what its limit
// reckons; texts of many lines; and work done in a child process held to
// a limit of its address space.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace zeltest {

// A size /proc/self/status states ("VmHWM:   41008 kB"), in bytes; 0 when
// it states none.
inline std::uint64_t status_bytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// The peak from here on, above the memory the process holds now.
class PeakMemory {
public:
    // Blocks of 128 KiB and more are mapped of their own from here on, as
    // when the program starts: the allocator raises that threshold to the
    // size of each large block freed (up to 32 MiB), and below it blocks
    // grow by a copy in the heap, which would make what one test takes
    // depend on the tests before it (tens of megabytes at most, which the
    // program's own share covers, but most of what a small file costs).
    PeakMemory() {
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    }

    // False where the kernel does not let the process set its peak back
    // (then nothing can be measured).
    bool start() {
        // What was freed goes back to the system, so that what is taken
        // from here on counts even where it takes the same places.
        ::malloc_trim(0);
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
            reset.flush();
            if (!reset) return false;
        }
        base_ = status_bytes("VmRSS");
        return status_bytes("VmHWM") <= base_ + (std::uint64_t{1} << 20);
    }
    std::uint64_t grown() const {
        const std::uint64_t peak = status_bytes("VmHWM");
        return peak > base_ ? peak - base_ : 0;
    }
    // Ends a process of its own that measured (a death test's): with 0 when
    // the peak grew by at most estimate and by at least 40 % of it (or of
    // least, where what is measured may take less than its estimate by far),
    // else 1, saying both.
    [[noreturn]] void endHeldTo(std::uint64_t estimate, std::uint64_t least) const {
        const std::uint64_t took = grown();
        std::fprintf(stderr, "took %llu bytes, reckoned %llu\n", static_cast<unsigned long long>(took),
                     static_cast<unsigned long long>(estimate));
        ::_exit(took <= estimate && took >= least * 2 / 5 ? 0 : 1);
    }
    [[noreturn]] void endHeldTo(std::uint64_t estimate) const { endHeldTo(estimate, estimate); }

private:
    std::uint64_t base_ = 0;
};

// As many whole lines as bytes holds.
inline std::string repeated(const std::string& line, std::uint64_t bytes) {
    std::string s = line;
    const std::size_t whole = bytes / line.size() * line.size();
    s.reserve(whole);
    while (s.size() * 2 <= whole) s += s;
    s.append(s, 0, whole - s.size());
    return s;
}

// What work gives, done in a child process whose address space is held to
// room bytes more than the process has mapped (the test's own memory stays
// as it is); "child failed" when the child did not end well (an exception
// out of work, such as the limit's std::bad_alloc, ends the child there:
// it never goes on as the test).
inline std::string under_address_limit(std::uint64_t room, const std::function<std::string()>& work) {
    int pipe[2];
    if (::pipe(pipe) != 0) return "child failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const rlimit held{status_bytes("VmSize") + room, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &held) != 0) ::_exit(2);
        std::string out;
        try {
            out = work();
        } catch (...) {
            ::_exit(4);
        }
        const bool written = ::write(pipe[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipe[1]);
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : "child failed";
}

}  // namespace zeltest
