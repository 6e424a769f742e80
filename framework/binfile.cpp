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

std::string hex_of(std::uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
    return s;
}

// "M C": a text of M bytes whose sum is C.
std::string length_and_sum(std::uint64_t length, std::uint64_t sum) {
    return std::to_string(length) + " " + hex_of(sum);
}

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
    char buf[128];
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
        copyLength_ = static_cast<std::uint64_t>(st.st_size);
        const std::string whole = std::string(kCopyMark) + " " + std::to_string(copyLength_);
        if (set_mark(copy_, whole) != Marked::Yes || ::fsync(copy_) != 0) return refuse(reason());
        copyMarked_ = true;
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
    sum_.add(bytes);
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
        // The file holds the new text to its end: the copy's mark says what
        // the finished file holds, so that a stop from here on leaves a
        // copy that tells the finished file from one that holds part of
        // the new text and part of the old. Should the mark not be set, the
        // copy stays "copy N", which says the less.
        if (copyMarked_)
            (void)set_mark(copy_, std::string(kCopyMark) + " " + std::to_string(copyLength_) + " " +
                                      std::string(kNewMark) + " " + length_and_sum(written_, sum_.value()));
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
    // All its bytes are written: its mark says so, with their length and
    // sum (a mark that reaches the disk before the bytes does not add up).
    (void)set_mark(fd_, std::string(kNewMark) + " " + length_and_sum(written_, sum_.value()));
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

void TextSum::add(std::string_view bytes) {
    std::uint64_t h = sum_;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3u;
    }
    sum_ = h;
}

std::uint64_t text_sum(std::string_view bytes) {
    TextSum s;
    s.add(bytes);
    return s.value();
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

// ---- What a stopped save left beside a file ------------------------------------

namespace {

bool is_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A length in a mark: 1 to 19 digits.
std::optional<std::uint64_t> mark_length(std::string_view s) {
    if (s.empty() || s.size() > 19 || !is_digits(s)) return std::nullopt;
    return std::stoull(std::string(s));
}

// A sum in a mark: 16 hexadecimal digits.
std::optional<std::uint64_t> mark_sum(std::string_view s) {
    if (s.size() != 16) return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : s) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    return v;
}

// The words of a mark, split at single blanks.
std::vector<std::string_view> words_of(std::string_view mark) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0;;) {
        const std::size_t blank = mark.find(' ', at);
        out.push_back(mark.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at));
        if (blank == std::string_view::npos) return out;
        at = blank + 1;
    }
}

// The sum of the bytes of fd from its start, and their number; nothing
// when it cannot be read.
std::optional<std::pair<std::uint64_t, std::uint64_t>> length_and_sum_of(int fd) {
    std::vector<char> buf(std::size_t{1} << 20);
    TextSum sum;
    std::uint64_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buf.data(), buf.size(), static_cast<off_t>(at));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) return std::make_pair(at, sum.value());
        sum.add(std::string_view(buf.data(), static_cast<std::size_t>(got)));
        at += static_cast<std::uint64_t>(got);
    }
}

// Whether a and b hold the same bytes, or (prefix) a the same as b's start.
bool same_content(int a, int b, bool prefix) {
    struct stat sa {
    }, sb{};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode)) return false;
    if (prefix ? sa.st_size > sb.st_size : sa.st_size != sb.st_size) return false;
    std::vector<char> pa(std::size_t{1} << 20), pb(pa.size());
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(a, pa.data(), pa.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) {
            // a ended: b too, unless only its start counts.
            char one = 0;
            return prefix || ::pread(b, &one, 1, at) == 0;
        }
        for (ssize_t have = 0; have < got;) {
            const ssize_t n = ::pread(b, pb.data() + have, static_cast<std::size_t>(got - have), at + have);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            have += n;
        }
        if (std::memcmp(pa.data(), pb.data(), static_cast<std::size_t>(got)) != 0) return false;
        at += got;
    }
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
    const std::vector<std::string_view> words = words_of(mark);
    if (isNew) {
        // "new", or "new M C" once all its bytes were written: whole when
        // it holds M bytes of sum C.
        if (words[0] != kNewMark || (words.size() != 1 && words.size() != 3)) return std::nullopt;
        f.kind = LeftFile::Kind::NewFile;
        if (words.size() == 1) return f;
        const std::optional<std::uint64_t> length = mark_length(words[1]);
        const std::optional<std::uint64_t> sum = mark_sum(words[2]);
        if (!length || !sum) return std::nullopt;
        if (*length == f.size) {
            const auto has = length_and_sum_of(fd);
            if (has && has->first == *length && has->second == *sum) {
                f.kind = LeftFile::Kind::WholeNewFile;
                f.length = *length;
            }
        }
        return f;
    }
    // "copy", "copy N" once whole, "copy N new M C" once the file is written.
    if (words[0] != kCopyMark) return std::nullopt;
    if (words.size() == 1) {
        f.kind = LeftFile::Kind::PartialCopy;
        return f;
    }
    const std::optional<std::uint64_t> length = mark_length(words[1]);
    if (!length) return std::nullopt;
    if (words.size() == 5) {
        const std::optional<std::uint64_t> finished = mark_length(words[3]);
        const std::optional<std::uint64_t> sum = mark_sum(words[4]);
        if (words[2] != kNewMark || !finished || !sum) return std::nullopt;
        f.saysFinished = true;
        f.finishedLength = *finished;
        f.finishedSum = *sum;
    } else if (words.size() != 2) {
        return std::nullopt;
    }
    f.length = *length;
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
    const bool isNew = left.kind == LeftFile::Kind::NewFile || left.kind == LeftFile::Kind::WholeNewFile;
    const std::optional<LeftFile> now = examine(fd, left.path, isNew, left.kind == LeftFile::Kind::Unmarked);
    struct stat named {};
    return now && now->kind == left.kind && now->device == left.device && now->inode == left.inode &&
           now->size == left.size && ::lstat(left.path.c_str(), &named) == 0 &&
           static_cast<std::uint64_t>(named.st_ino) == left.inode &&
           static_cast<std::uint64_t>(named.st_dev) == left.device;
}

// Writes the whole of from into a new file beside target, synced, under a
// free name (target.replaced, or the same followed by a number). Where the
// file system lets a file be named after it is written, it takes its name
// only once it is whole: a stop leaves no part of it. Its descriptor, or -1
// (errno set).
int keep_beside(int from, const std::string& target, mode_t mode, std::string& name) {
    const std::size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    for (const bool unnamed : {true, false}) {
        name.clear();
        const int fd = unnamed ? ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode)
                               : make_beside(target, ".replaced", mode, name);
        if (fd < 0) {
            if (unnamed) continue;
            return -1;
        }
        const auto give_up = [&] {
            const int e = errno;
            if (!name.empty()) ::unlink(name.c_str());
            name.clear();
            ::close(fd);
            errno = e;
            return -1;
        };
        if (!copy_bytes(from, fd, false)) return give_up();
        step(WriteStep::KeptWritten);
        if (::fsync(fd) != 0) return give_up();
        if (unnamed) {
            // Named through /proc, or where it is not mounted through the
            // descriptor itself (which the system lets the superuser do);
            // where neither can be done, written again under its name.
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            std::string free;
            for (int k = 0; k < 1000 && free.empty(); ++k) {
                const std::string n = target + ".replaced" + (k == 0 ? std::string() : std::to_string(k));
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, n.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                    (errno != EEXIST && ::linkat(fd, "", AT_FDCWD, n.c_str(), AT_EMPTY_PATH) == 0))
                    free = n;
                else if (errno != EEXIST)
                    break;
            }
            if (free.empty()) {
                ::close(fd);
                continue;
            }
            name = free;
        }
        sync_directory(target);
        step(WriteStep::KeptSynced);
        return fd;
    }
    return -1;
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

bool keep_left_file(const LeftFile& left) {
    if (left.kind == LeftFile::Kind::Unmarked) return true;
    const Fd fd{open_left(left.path)};
    if (fd.fd < 0 || ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0 || !still_there(fd.fd, left)) return false;
    if (::fremovexattr(fd.fd, kMark) != 0 && errno != ENODATA) return false;
    (void)::fsync(fd.fd);
    return true;
}

WriteStatus put_back(const std::string& path, const LeftFile& left, std::string* kept) {
    using Kind = LeftFile::Kind;
    if (kept != nullptr) kept->clear();
    const bool saved = left.kind == Kind::NewFile || left.kind == Kind::WholeNewFile;
    std::string keptName;
    const auto failed = [&](const std::string& why) {
        std::string r =
            why + (saved ? "\nThe text that was saved is kept in " : "\nThe old text is kept in ") + left.path + ".";
        if (!keptName.empty()) r += "\nThe text the file held is kept in " + keptName + ".";
        return WriteStatus{"Cannot write the file " + path + ".\n" + r, r};
    };
    const char* what = saved ? "The new file" : "The copy";
    if (left.kind != Kind::WholeNewFile && left.kind != Kind::WholeCopy && left.kind != Kind::Unmarked)
        return failed(std::string(what) + " is not whole.");
    const Fd from{open_left(left.path)};
    if (from.fd < 0) return failed(reason());
    if (::flock(from.fd, LOCK_EX | LOCK_NB) != 0 || !still_there(from.fd, left))
        return failed(std::string(what) + " has changed since it was found.");
    const std::string target = link_target(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return failed(reason());
    if (!S_ISREG(st.st_mode)) return failed("It is not a regular file.");
    if (const std::string why = not_writable(target, st); !why.empty()) return failed(why);
    const Fd to{::open(target.c_str(), O_RDWR | O_CLOEXEC)};
    if (to.fd < 0) return failed(reason());
    // What the file holds now is kept beside it first, unless it is the
    // leftover's own text.
    if (!same_content(from.fd, to.fd, false)) {
        const Fd keep{keep_beside(to.fd, target, (st.st_mode & 0666) | 0600, keptName)};
        if (keep.fd < 0)
            return failed("Its text cannot be kept beside it (" + reason() + "); the file was left as it was.");
        const bool written = copy_bytes(from.fd, to.fd, true);
        if (written) step(WriteStep::FileWritten);
        if (!written || ::fsync(to.fd) != 0) {
            // The file's own text goes back into it, and then is kept once.
            const std::string why = reason();
            if (copy_bytes(keep.fd, to.fd, true) && ::fsync(to.fd) == 0 && ::unlink(keptName.c_str()) == 0) {
                sync_directory(keptName);
                keptName.clear();
            }
            return failed(why);
        }
        step(WriteStep::FileSynced);
    }
    // The file holds the leftover's text: the leftover goes (should it
    // stay, it is the file's text twice).
    struct stat named {};
    if (::lstat(left.path.c_str(), &named) == 0 && static_cast<std::uint64_t>(named.st_ino) == left.inode &&
        ::unlink(left.path.c_str()) == 0)
        sync_directory(left.path);
    step(WriteStep::CopyRemoved);
    if (kept != nullptr) *kept = keptName;
    return {};
}

std::string free_kept_name(const std::string& path) {
    const std::string target = link_target(path);
    for (int k = 0;; ++k) {
        const std::string name = target + ".replaced" + (k == 0 ? std::string() : std::to_string(k));
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || k == 999) return name;
    }
}

bool file_holds(const std::string& path, std::uint64_t length, std::uint64_t sum) {
    const Fd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat st {};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != length)
        return false;
    const auto has = length_and_sum_of(fd.fd);
    return has && has->first == length && has->second == sum;
}

bool same_bytes(const std::string& a, const std::string& b, bool prefix) {
    const Fd fa{::open(a.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    const Fd fb{::open(b.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    return fa.fd >= 0 && fb.fd >= 0 && same_content(fa.fd, fb.fd, prefix);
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
