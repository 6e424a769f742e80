/*
 * Gathers the POSIX calls that the record and whole-file code make: opening a path and refusing
 * anything but a regular file, asking the size with fstat, and loops that write or read a whole
 * span while retrying EINTR. Fd owns one descriptor and closes it on reset or destruction.
 * Failures come back either as Status values or as false with errno set, and errno must be read
 * through error_text before another call changes it.
 */
#include "io/sysfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace zelvomat::io::sys {

std::string error_text() { return std::strerror(errno); }

void Fd::reset() {
    if (fd_ >= 0) ::close(fd_);
    // Setting -1 makes a second reset, or the destructor after one, close nothing.
    fd_ = -1;
}

Result<Fd> open_regular(const std::string& path, int flags, mode_t mode) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer (and
    // is refused below); on a regular file the flag changes nothing.
    Fd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode));
    // When the open fails, the Fd is never taken back by the caller.
    if (!fd) return error_status("cannot open file " + path + ": " + error_text());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return error_status("cannot examine file " + path + ": " + error_text());
    if (!S_ISREG(st.st_mode)) return error_status("the file " + path + " is not a regular file");
    const int fl = ::fcntl(fd.get(), F_GETFL);
    // O_NONBLOCK is cleared again so later reads and writes on the file block as usual; if fcntl
    // fails, the flag is left set.
    if (fl >= 0) (void)::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

Result<std::int64_t> size_of(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return error_status("cannot examine file " + path + ": " + error_text());
    return static_cast<std::int64_t>(st.st_size);
}

bool write_all(int fd, const void* data, std::size_t n, off_t off) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < n) {
        // A partial write continues at off + done, or at the advanced file position when off < 0,
        // until all n bytes are out.
        const ssize_t r = off < 0 ? ::write(fd, p + done, n - done)
                                  : ::pwrite(fd, p + done, n - done, off + static_cast<off_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) {  // nothing written and no reason given: the device is full
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(r);
    }
    return true;
}

bool read_all(int fd, void* data, std::size_t n, off_t off, std::size_t& got) {
    auto* p = static_cast<std::uint8_t*>(data);
    got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, p + got, n - got, off + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Zero bytes read means end of file: the loop stops with got < n and still returns true,
        // and only a read error returns false.
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool read_to_end(int fd, std::int64_t max_bytes, std::vector<std::uint8_t>& out) {
    out.clear();
    const auto too_large = [&out] {
        out.clear();
        errno = EFBIG;
        return false;
    };
    // Past its stated size a file is read a step at a time (a file under
    // /proc may refuse a read of a few bytes).
    struct stat st {};
    // A failed fstat or a size of zero gives a stated size of 0, so the whole file is read through
    // the 64 KiB step buffer.
    const std::uint64_t stated = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    // A negative max_bytes acts as 0, so any file holding a byte is refused.
    const auto limit = static_cast<std::uint64_t>(std::max<std::int64_t>(max_bytes, 0));
    if (stated > limit) return too_large();
    // Up to the stated size, bytes go straight into out; past it they arrive in the step buffer
    // and are appended.
    out.resize(static_cast<std::size_t>(stated));
    std::size_t have = 0;
    std::vector<std::uint8_t> step;
    for (;;) {
        const bool within = have < out.size();
        if (!within && step.empty()) step.resize(std::size_t{1} << 16);
        std::uint8_t* into = within ? out.data() + have : step.data();
        // read takes at most SSIZE_MAX bytes, since its result is an ssize_t.
        const std::size_t room = std::min<std::size_t>(within ? out.size() - have : step.size(), SSIZE_MAX);
        const ssize_t r = ::read(fd, into, room);
        if (r < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return false;
        }
        if (r == 0) break;
        // The limit is checked after every read: with a limit of 100, a file stating 0 bytes whose
        // first read returns 150 is refused.
        if (have + static_cast<std::uint64_t>(r) > limit) return too_large();
        if (!within) {
            out.insert(out.end(), step.begin(), step.begin() + r);
        }
        have += static_cast<std::size_t>(r);
    }
    // A file that yields fewer bytes than it stated leaves out holding only the bytes read.
    out.resize(have);
    return true;
}

}  // namespace zelvomat::io::sys
