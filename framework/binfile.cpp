#include "binfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "messages.h"

namespace fw {
namespace {

std::string reason() { return std::strerror(errno); }

// The file a name stands for: a symbolic link's target, so that the link
// stays a link.
std::string link_target(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : real.string();
}

// Every byte into fd, or false (errno set): a write the system cuts short is
// carried on, one that writes nothing is a failure.
bool write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n < SSIZE_MAX ? n : SSIZE_MAX);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) {
            errno = EIO;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Why the user may not replace the file, or nothing when he may. A file
// that nobody may write (no write bit in its mode) was made read-only on
// purpose and is never replaced, also for the superuser, whom the system
// lets write anything; a file that the system does not let this user write
// (another owner's, a read-only file system) is refused with its reason.
std::string not_writable(const std::string& path, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return "It is read-only.";
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return reason();
    return {};
}

}  // namespace

FileWriter::FileWriter(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        fail("No file name was given.");
        return;
    }
    target_ = link_target(path_);
    struct stat old {};
    existed_ = ::stat(target_.c_str(), &old) == 0;
    if (existed_ && !S_ISREG(old.st_mode)) {
        fail(S_ISDIR(old.st_mode) ? "It is a directory." : "It is not a regular file.");
        return;
    }
    if (existed_) {
        if (const std::string why = not_writable(target_, old); !why.empty()) {
            fail(why);
            return;
        }
    }
    mode_ = old.st_mode & 07777;
    // A new file beside the old one, under a name no file has yet.
    for (int k = 0; k < 1000 && fd_ < 0; ++k) {
        temp_ = target_ + ".new" + (k == 0 ? std::string() : std::to_string(k));
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const std::string why = errno == EEXIST ? std::string("too many files beside it") : reason();
        temp_.clear();
        fail("No file can be made beside it (" + why + "); the file was left as it was.");
    }
}

FileWriter::~FileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void FileWriter::fail(const std::string& why) {
    if (!status_) return;  // the first failure is the one to show
    status_ = WriteStatus{"Cannot write the file " + path_ + ".\n" + why, why};
}

bool FileWriter::append(std::string_view bytes) {
    if (!status_) return false;
    if (!write_all(fd_, bytes.data(), bytes.size())) fail(reason());
    return static_cast<bool>(status_);
}

bool FileWriter::append(std::span<const std::uint8_t> bytes) {
    return append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

WriteStatus FileWriter::commit() {
    if (!status_) return status_;
    if (existed_) (void)::fchmod(fd_, mode_);
    if (::fsync(fd_) != 0) {
        fail(reason());
        return status_;
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail(reason());
        return status_;
    }
    temp_.clear();
    // The rename itself reaches the disk with the directory.
    const std::size_t slash = target_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return status_;
}

WriteStatus write_file(const std::string& path, std::string_view bytes) {
    FileWriter w(path);
    w.append(bytes);
    return w.commit();
}

WriteStatus write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    return write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool write_file_or_warn(const std::string& path, std::string_view bytes) {
    const WriteStatus s = write_file(path, bytes);
    if (!s) message(s.error, Buttons::Ok, Icon::Warning);
    return static_cast<bool>(s);
}

bool write_file_replacing(const std::string& path, std::span<const std::uint8_t> bytes) {
    return static_cast<bool>(write_file(path, bytes));
}

}  // namespace fw

namespace fw {
namespace {

ReadResult read_fault(const std::string& path, ReadFault fault, std::string why) {
    ReadResult r;
    r.fault = fault;
    r.error = "Cannot read the file " + path + ".\n" + why;
    r.reason = std::move(why);
    return r;
}

ReadResult too_large(const std::string& path, std::size_t limit) {
    return read_fault(path, ReadFault::TooLarge, "It holds more than " + std::to_string(limit) + " bytes.");
}

}  // namespace

ReadResult read_file(const std::string& path, std::size_t limit) {
    if (path.empty()) return read_fault(path, ReadFault::NotFound, "No file name was given.");
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and
    // is refused below; on a regular file the flag changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const bool missing = errno == ENOENT;
        return read_fault(path, missing ? ReadFault::NotFound : ReadFault::ReadError,
                          missing ? std::string("It does not exist.") : reason());
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return read_fault(path, ReadFault::ReadError, reason());
    if (!S_ISREG(st.st_mode))
        return read_fault(path, ReadFault::NotRegular,
                          S_ISDIR(st.st_mode) ? "It is a directory." : "It is not a regular file.");
    // A file that says it is larger is refused before anything is read; one
    // that says less is read on to its end, a step at a time past its
    // stated size (a file under /proc may refuse a read of a few bytes),
    // and refused once it passes the limit.
    const auto stated = static_cast<std::uintmax_t>(std::max<off_t>(st.st_size, 0));
    if (stated > limit) return too_large(path, limit);
    ReadResult r;
    r.bytes.resize(static_cast<std::size_t>(stated));
    std::size_t have = 0;
    std::vector<char> step;
    for (;;) {
        const bool within = have < r.bytes.size();
        if (!within && step.empty()) step.resize(std::size_t{1} << 16);
        char* into = within ? r.bytes.data() + have : step.data();
        const std::size_t room = within ? r.bytes.size() - have : step.size();
        const ssize_t got = ::read(fd, into, room < SSIZE_MAX ? room : SSIZE_MAX);
        if (got < 0) {
            if (errno == EINTR) continue;
            return read_fault(path, ReadFault::ReadError, reason());
        }
        if (got == 0) break;
        if (have + static_cast<std::size_t>(got) > limit) return too_large(path, limit);
        if (!within) {
            r.bytes.append(step.data(), static_cast<std::size_t>(got));
        }
        have += static_cast<std::size_t>(got);
    }
    r.bytes.resize(have);
    return r;
}

}  // namespace fw
