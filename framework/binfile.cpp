#include "binfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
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

WriteStepHook step_hook = nullptr;

void step(WriteStep s) {
    if (step_hook != nullptr) step_hook(s);
}

// Makes a new file named path + suffix (+ a number when that name is
// taken) with the given mode; its descriptor, or -1 (errno set, EEXIST when
// every name was taken).
int make_beside(const std::string& path, const char* suffix, mode_t mode, std::string& name) {
    for (int k = 0; k < 1000; ++k) {
        name = path + suffix + (k == 0 ? std::string() : std::to_string(k));
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) name.clear();
            return fd;
        }
    }
    name.clear();
    return -1;
}

// The mark of the files a save makes beside the old one (see binfile.h).
constexpr const char* kMark = "user.zelvo.save";
constexpr std::string_view kNewMark = "new";
constexpr std::string_view kCopyMark = "copy";

enum class Marked { Yes, Unsupported, Failed };

// Marks the file fd with value; Unsupported where the file system keeps no
// such attributes, Failed (errno set) when it keeps them and this one
// could not be set.
Marked set_mark(int fd, std::string_view value) {
    if (::fsetxattr(fd, kMark, value.data(), value.size(), 0) == 0) return Marked::Yes;
    return errno == ENOTSUP ? Marked::Unsupported : Marked::Failed;
}

enum class MarkRead { None, Unsupported, Has };

MarkRead read_mark(int fd, std::string& value) {
    char buf[64];
    const ssize_t n = ::fgetxattr(fd, kMark, buf, sizeof buf);
    if (n >= 0) {
        value.assign(buf, static_cast<std::size_t>(n));
        return MarkRead::Has;
    }
    // No mark, or one longer than any a save writes: not a save's.
    return errno == ENOTSUP ? MarkRead::Unsupported : MarkRead::None;
}

// The names of a file's extended attributes (its access control list among
// them); nothing when the file system keeps none. False when they cannot
// be read.
bool attribute_names(const std::string& path, int fd, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t n = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.c_str(), nullptr, 0);
        if (n < 0) return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(n));
        const ssize_t got =
            fd >= 0 ? ::flistxattr(fd, list.data(), list.size()) : ::listxattr(path.c_str(), list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return false;  // grown meanwhile: asked again
    }
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end =
            std::find(list.begin() + static_cast<std::ptrdiff_t>(at), list.end(), '\0') - list.begin();
        if (end > at) names.emplace_back(list.data() + at, end - at);
        at = end + 1;
    }
    return true;
}

// Gives the new file (fd) what the old one (path, old) is besides its text:
// owner and group, extended attributes (the access control list too) and
// mode. False when any of it cannot be given, or the old file has other
// names that a new file would not have.
bool takes_over(int fd, const std::string& path, const struct stat& old) {
    if (old.st_nlink != 1) return false;
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    std::vector<std::string> theirs, ours;
    if (!attribute_names(path, -1, theirs) || !attribute_names(path, fd, ours)) return false;
    // Attributes the new file has of its own (an access control list from
    // the directory's default one) go, except the save's mark; a mark the
    // old file bears (a leftover renamed by hand) is not taken over.
    for (const std::string& name : ours)
        if (name != kMark && std::find(theirs.begin(), theirs.end(), name) == theirs.end() &&
            ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    std::vector<char> value;
    for (const std::string& name : theirs) {
        if (name == kMark) continue;
        const ssize_t n = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (n < 0) return false;
        value.resize(static_cast<std::size_t>(n));
        const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0 || ::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
    }
    // Last, as a change of owner takes away the set-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Copies the whole of from into to, from their beginnings: false (errno
// set) when that failed. Putting a copy back (back) goes through the
// kernel's own copy where it can, which overwrites the blocks the file
// already has, and cuts the file to the copy's length.
bool copy_bytes(int from, int to, bool back) {
    off_t at = 0;
    if (back) {
        loff_t in = 0, out = 0;
        for (;;) {
            const ssize_t n = ::copy_file_range(from, &in, to, &out, std::size_t{1} << 30, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) return ::ftruncate(to, out) == 0;
                break;  // not between these files: byte by byte below
            }
        }
    }
    std::vector<char> buf(std::size_t{1} << 20);
    for (;;) {
        const ssize_t got = ::pread(from, buf.data(), buf.size(), at);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t w = ::pwrite(to, buf.data() + done, static_cast<std::size_t>(got - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = EIO;
                return false;
            }
            done += w;
        }
        at += got;
    }
    return !back || ::ftruncate(to, at) == 0;
}

// Syncs the directory of path, so that a rename or a removal in it reaches
// the disk.
void sync_directory(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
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
    // A new file beside the old one, under a name no file has yet; only its
    // owner may read it until it has the old file's permissions. It is
    // locked and marked as this save's own until it takes the old one's
    // place (where the file system keeps no marks it goes without).
    fd_ = make_beside(target_, ".new", existed_ ? 0600 : 0644, temp_);
    if (fd_ < 0) {
        const std::string why = errno == EEXIST ? std::string("too many files beside it") : reason();
        fail("No file can be made beside it (" + why + "); the file was left as it was.");
        return;
    }
    (void)::flock(fd_, LOCK_EX);
    (void)set_mark(fd_, kNewMark);
    step(WriteStep::NewFileMade);
    if (existed_ && !takes_over(fd_, target_, old)) {
        // The new file cannot be all the old one was: the old one is
        // written in place.
        ::close(std::exchange(fd_, -1));
        ::unlink(temp_.c_str());
        temp_.clear();
        startInPlace();
    }
}

void FileWriter::startInPlace() {
    fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        fail(reason());
        return;
    }
    (void)makeCopy();
}

// The copy beside the file, locked while this save runs, marked "copy"
// while it is written and "copy N" once its N bytes are synced: a copy cut
// short by a stop never passes for a whole one.
bool FileWriter::makeCopy() {
    const auto refuse = [this](const std::string& why) {
        if (copy_ >= 0) {
            ::unlink(backup_.c_str());
            ::close(std::exchange(copy_, -1));
        }
        backup_.clear();
        fail("No copy of it can be made beside it (" + why + "); the file was left as it was.");
        return false;
    };
    copy_ = make_beside(target_, ".old", 0600, backup_);
    if (copy_ < 0) return refuse(errno == EEXIST ? std::string("too many files beside it") : reason());
    (void)::flock(copy_, LOCK_EX);
    const Marked marked = set_mark(copy_, kCopyMark);
    if (marked == Marked::Failed) return refuse(reason());
    step(WriteStep::CopyMade);
    if (!copy_bytes(fd_, copy_, false)) return refuse(reason());
    step(WriteStep::CopyWritten);
    if (::fsync(copy_) != 0) return refuse(reason());
    step(WriteStep::CopySynced);
    if (marked == Marked::Yes) {
        struct stat st {};
        if (::fstat(copy_, &st) != 0) return refuse(reason());
        const std::string whole = std::string(kCopyMark) + " " + std::to_string(st.st_size);
        if (set_mark(copy_, whole) != Marked::Yes || ::fsync(copy_) != 0) return refuse(reason());
    }
    step(WriteStep::CopyWhole);
    return true;
}

FileWriter::~FileWriter() {
    if (inPlace() && fd_ >= 0) {
        (void)restore();
    } else {
        if (fd_ >= 0) ::close(fd_);
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    if (copy_ >= 0) ::close(copy_);
}

// Puts the copy's bytes back into the file and removes the copy; false (the
// copy kept) when that failed.
bool FileWriter::restore() {
    const bool back = copy_bytes(copy_, fd_, true) && ::fsync(fd_) == 0;
    ::close(std::exchange(fd_, -1));
    if (back) ::unlink(backup_.c_str());
    ::close(std::exchange(copy_, -1));
    return back;
}

void FileWriter::fail(const std::string& why) {
    if (!status_) return;  // the first failure is the one to show
    status_ = WriteStatus{"Cannot write the file " + path_ + ".\n" + why, why};
}

bool FileWriter::append(std::string_view bytes) {
    if (!status_) return false;
    if (!write_all(fd_, bytes.data(), bytes.size())) {
        fail(reason());
        return false;
    }
    written_ += bytes.size();
    if (inPlace() && !bytes.empty()) step(WriteStep::FileWritten);
    return true;
}

bool FileWriter::append(std::span<const std::uint8_t> bytes) {
    return append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void FileWriter::giveBack() {
    if (!restore()) {
        const std::string why = status_.reason + "\nThe old text is kept in " + backup_ + ".";
        status_ = WriteStatus{"Cannot write the file " + path_ + ".\n" + why, why};
    }
    backup_.clear();
}

WriteStatus FileWriter::commit() {
    if (!status_) {
        if (inPlace() && fd_ >= 0) giveBack();
        return status_;
    }
    if (inPlace()) {
        if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
            fail(reason());
        } else {
            step(WriteStep::FileCut);
            if (::fsync(fd_) != 0) fail(reason());
        }
        if (!status_) {
            giveBack();
            return status_;
        }
        step(WriteStep::FileSynced);
        ::close(std::exchange(fd_, -1));
        ::unlink(backup_.c_str());
        backup_.clear();
        ::close(std::exchange(copy_, -1));
        step(WriteStep::CopyRemoved);
        sync_directory(target_);
        return status_;
    }
    step(WriteStep::NewFileWritten);
    if (::fsync(fd_) != 0) {
        fail(reason());
        return status_;
    }
    step(WriteStep::NewFileSynced);
    // The file in the old one's place bears no mark.
    if (::fremovexattr(fd_, kMark) != 0 && errno != ENODATA && errno != ENOTSUP) {
        fail(reason());
        return status_;
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail(reason());
        return status_;
    }
    temp_.clear();
    step(WriteStep::Renamed);
    // The rename itself reaches the disk with the directory.
    sync_directory(target_);
    return status_;
}

void set_write_step_hook(WriteStepHook hook) { step_hook = hook; }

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

// ---- What a stopped save left beside a file ------------------------------------

namespace {

bool is_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The file fd (at path), as a save's leftover: isNew for a name of the new
// file's (NAME.new...), else a copy's (NAME.old...); plainOld for NAME.old
// itself, the one name looked at where no marks are kept. Nothing when it
// is none: another kind of file, a file of more than one name, no mark or
// another one.
std::optional<LeftFile> examine(int fd, const std::string& path, bool isNew, bool plainOld) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return std::nullopt;
    LeftFile f;
    f.path = path;
    f.size = static_cast<std::uint64_t>(st.st_size);
    f.seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    f.device = static_cast<std::uint64_t>(st.st_dev);
    f.inode = static_cast<std::uint64_t>(st.st_ino);
    std::string mark;
    switch (read_mark(fd, mark)) {
        case MarkRead::None:
            return std::nullopt;
        case MarkRead::Unsupported:
            if (!plainOld) return std::nullopt;
            f.kind = LeftFile::Kind::Unmarked;
            return f;
        case MarkRead::Has:
            break;
    }
    if (isNew) {
        if (mark != kNewMark) return std::nullopt;
        f.kind = LeftFile::Kind::NewFile;
        return f;
    }
    if (mark == kCopyMark) {
        f.kind = LeftFile::Kind::PartialCopy;
        return f;
    }
    const std::string_view whole = std::string_view(mark).substr(std::min(mark.size(), kCopyMark.size() + 1));
    if (mark.rfind(std::string(kCopyMark) + " ", 0) != 0 || whole.empty() || whole.size() > 19 || !is_digits(whole))
        return std::nullopt;
    f.length = std::stoull(std::string(whole));
    f.kind = f.size == f.length ? LeftFile::Kind::WholeCopy : LeftFile::Kind::DamagedCopy;
    return f;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

int open_left(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }

// True when fd (locked by the caller) is still the leftover found before,
// under its name.
bool still_there(int fd, const LeftFile& left) {
    const std::optional<LeftFile> now =
        examine(fd, left.path, left.kind == LeftFile::Kind::NewFile, left.kind == LeftFile::Kind::Unmarked);
    struct stat named {};
    return now && now->kind == left.kind && now->device == left.device && now->inode == left.inode &&
           now->size == left.size && ::lstat(left.path.c_str(), &named) == 0 &&
           static_cast<std::uint64_t>(named.st_ino) == left.inode &&
           static_cast<std::uint64_t>(named.st_dev) == left.device;
}

}  // namespace

std::vector<LeftFile> files_left_beside(const std::string& path) {
    std::vector<LeftFile> out;
    if (path.empty()) return out;
    const std::string target = link_target(path);
    const std::size_t slash = target.find_last_of('/');
    const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = target.substr(prefix.size());
    if (base.empty()) return out;
    DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
    if (dir == nullptr) return out;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.size() < base.size() + 4 || name.substr(0, base.size()) != base) continue;
        const std::string_view suffix = name.substr(base.size(), 4);
        const bool isNew = suffix == ".new";
        if ((!isNew && suffix != ".old") || !is_digits(name.substr(base.size() + 4))) continue;
        const std::string full = prefix + std::string(name);
        const Fd fd{open_left(full)};
        // A save running now holds its files locked.
        if (fd.fd < 0 || ::flock(fd.fd, LOCK_SH | LOCK_NB) != 0) continue;
        if (std::optional<LeftFile> f = examine(fd.fd, full, isNew, name.size() == base.size() + 4))
            out.push_back(std::move(*f));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const LeftFile& a, const LeftFile& b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.path < b.path;
    });
    return out;
}

bool remove_left_file(const LeftFile& left) {
    if (left.kind == LeftFile::Kind::DamagedCopy || left.kind == LeftFile::Kind::Unmarked) return false;
    const Fd fd{open_left(left.path)};
    if (fd.fd < 0 || ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0 || !still_there(fd.fd, left)) return false;
    if (::unlink(left.path.c_str()) != 0) return false;
    sync_directory(left.path);
    return true;
}

WriteStatus put_back(const std::string& path, const LeftFile& copy) {
    const auto failed = [&](const std::string& why) {
        const std::string r = why + "\nThe old text is kept in " + copy.path + ".";
        return WriteStatus{"Cannot write the file " + path + ".\n" + r, r};
    };
    if (copy.kind != LeftFile::Kind::WholeCopy && copy.kind != LeftFile::Kind::Unmarked)
        return failed("The copy is not whole.");
    const Fd from{open_left(copy.path)};
    if (from.fd < 0) return failed(reason());
    if (::flock(from.fd, LOCK_EX | LOCK_NB) != 0 || !still_there(from.fd, copy))
        return failed("The copy has changed since it was found.");
    const std::string target = link_target(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return failed(reason());
    if (!S_ISREG(st.st_mode)) return failed("It is not a regular file.");
    if (const std::string why = not_writable(target, st); !why.empty()) return failed(why);
    const Fd to{::open(target.c_str(), O_RDWR | O_CLOEXEC)};
    if (to.fd < 0) return failed(reason());
    if (!copy_bytes(from.fd, to.fd, true)) return failed(reason());
    step(WriteStep::FileWritten);
    if (::fsync(to.fd) != 0) return failed(reason());
    step(WriteStep::FileSynced);
    // The file holds the copy's text: the copy goes (should it stay, it is
    // the file's text twice).
    struct stat named {};
    if (::lstat(copy.path.c_str(), &named) == 0 && static_cast<std::uint64_t>(named.st_ino) == copy.inode &&
        ::unlink(copy.path.c_str()) == 0)
        sync_directory(copy.path);
    step(WriteStep::CopyRemoved);
    return {};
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
