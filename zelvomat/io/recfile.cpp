/*
 * Opens files of fixed-length records and reaches record n (1-based) at byte offset (n-1)·L
 * through positioned reads and writes. The RecordFile methods never rely on the file position.
 * Each object keeps its descriptor, the record length and the byte size it last saw or wrote. A
 * failed write uses that size to cut the file back. The whole-file helpers either read a file into
 * memory under a byte limit, or replace it by writing a temporary file beside it, syncing that
 * file and renaming it over the target.
 */
#include "io/recfile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "io/sysfile.h"

namespace zelvomat::io {
namespace {

using sys::error_text;

}  // namespace

RecordFile::~RecordFile() { close(); }

// The moved-from object is left with descriptor -1, so its destructor closes nothing.
RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      reclen_(other.reclen_),
      known_size_(other.known_size_),
      path_(std::move(other.path_)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    // Without this check, close() would shut the very descriptor that is then taken back from
    // other.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        reclen_ = other.reclen_;
        known_size_ = other.known_size_;
        path_ = std::move(other.path_);
    }
    return *this;
}

void RecordFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Result<RecordFile> RecordFile::open(const std::string& path, std::size_t record_length, OpenMode mode) {
    // Every offset, count and range check multiplies or divides by the record length, so zero is
    // refused before anything is opened.
    if (record_length == 0) return error_status("record length 0 for file " + path);
    int flags = 0;
    switch (mode) {
        case OpenMode::Read:
            flags = O_RDONLY;
            break;
        case OpenMode::ReadWrite:
            flags = O_RDWR;
            break;
        case OpenMode::Update:
            flags = O_RDWR | O_CREAT;
            break;
        case OpenMode::Create:
            flags = O_RDWR | O_CREAT | O_TRUNC;
            break;
    }
    auto fd = sys::open_regular(path, flags);
    if (!fd) return fd.status();
    // This initial size becomes known_size_, the length a failed write cuts the file back to.
    auto size = sys::size_of(fd->get(), path);
    if (!size) return size.status();
    RecordFile f;
    // release() hands the descriptor to the RecordFile, so the Fd's destructor no longer closes
    // it.
    f.fd_ = fd->release();
    f.reclen_ = record_length;
    f.known_size_ = *size;
    f.path_ = path;
    return f;
}

Result<std::int64_t> RecordFile::record_count() const {
    if (fd_ < 0) return error_status("cannot examine file " + path_);
    auto size = sys::size_of(fd_, path_);
    if (!size) return size.status();
    // The size is asked of the file on each call, so growth from anywhere counts; a trailing
    // partial record is dropped: 250 bytes with L = 80 gives 3.
    return *size / static_cast<std::int64_t>(reclen_);
}

Status RecordFile::read(std::int64_t n, std::span<std::uint8_t> out) const {
    // A larger buffer is accepted; only its first record_length bytes are filled.
    if (out.size() < reclen_) return error_status("record buffer too small for file " + path_);
    return read_run(n, out.first(reclen_));
}

Status RecordFile::read_run(std::int64_t n, std::span<std::uint8_t> out) const {
    if (fd_ < 0) return error_status("file not open");
    if (out.empty() || out.size() % reclen_ != 0) return error_status("record buffer of wrong size for file " + path_);
    const std::int64_t count = static_cast<std::int64_t>(out.size() / reclen_);
    // The number of the last record wanted: n = 5 with a buffer of 3 records gives 7.
    const std::int64_t last = n + count - 1;
    // The end of the last record, last·L, must fit in 64 bits; the test divides instead of
    // multiplying, so the check itself cannot overflow.
    if (n < 1 || last > LLONG_MAX / static_cast<std::int64_t>(reclen_))
        return error_status("record " + std::to_string(n < 1 ? n : last) + " of file " + path_ + " does not exist");
    std::size_t got = 0;
    const off_t off = static_cast<off_t>(n - 1) * static_cast<off_t>(reclen_);
    if (!sys::read_all(fd_, out.data(), out.size(), off, got))
        return error_status("cannot read record " + std::to_string(n) + " of file " + path_ + ": " + error_text());
    // A short read names the first record that is not whole: with L = 80, n = 5 and 200 bytes got,
    // 200/80 = 2 whole records, so record 7 is reported.
    if (got != out.size())
        return error_status("record " + std::to_string(n + static_cast<std::int64_t>(got / reclen_)) + " of file " +
                            path_ + " is beyond the end of the file");
    return ok_status();
}

Result<std::vector<std::uint8_t>> RecordFile::read(std::int64_t n) const {
    std::vector<std::uint8_t> buf(reclen_);
    ZEL_TRY(read(n, buf));
    return buf;
}

Status RecordFile::write(std::int64_t n, std::span<const std::uint8_t> rec) {
    if (fd_ < 0) return error_status("file not open");
    if (n < 1 || n > LLONG_MAX / static_cast<std::int64_t>(reclen_))
        return error_status("record " + std::to_string(n) + " of file " + path_ + " does not exist");
    if (rec.size() != reclen_) return error_status("record of wrong length for file " + path_);
    // A write past the end leaves a gap, which POSIX reads back as zero bytes.
    const off_t off = static_cast<off_t>(n - 1) * static_cast<off_t>(reclen_);
    if (!sys::write_all(fd_, rec.data(), reclen_, off)) {
        // The error text is taken first, because size_of and ftruncate below may change errno.
        const std::string why = error_text();
        // No part of a record past what the file held: a reader of whole
        // records and a later write of this record find the file as before.
        auto now = sys::size_of(fd_, path_);
        // The file is cut only when it grew past the known size. For example, a 160-byte file that
        // took 40 bytes of record 5 (offset 320) stands at 360 bytes and goes back to 160. The
        // result of ftruncate is ignored, and the original error is reported.
        if (now && *now > known_size_) (void)::ftruncate(fd_, static_cast<off_t>(known_size_));
        return error_status("cannot write record " + std::to_string(n) + " of file " + path_ + ": " + why);
    }
    // The known size only grows here: rewriting record 1 of a 400-byte file keeps 400.
    known_size_ = std::max<std::int64_t>(known_size_, off + static_cast<std::int64_t>(reclen_));
    return ok_status();
}

Status RecordFile::truncate(std::int64_t n) {
    if (fd_ < 0) return error_status("file not open");
    // n = 0 empties the file; the same overflow bound as for reads keeps n·L within 64 bits.
    if (n < 0 || n > LLONG_MAX / static_cast<std::int64_t>(reclen_))
        return error_status("cannot truncate file " + path_ + " after record " + std::to_string(n));
    if (::ftruncate(fd_, static_cast<off_t>(n) * static_cast<off_t>(reclen_)) != 0)
        return error_status("cannot truncate file " + path_ + ": " + error_text());
    known_size_ = n * static_cast<std::int64_t>(reclen_);
    return ok_status();
}

Result<std::vector<std::uint8_t>> read_file_bytes(const std::string& path, std::int64_t max_bytes) {
    auto fd = sys::open_regular(path, O_RDONLY);
    if (!fd) return fd.status();
    std::vector<std::uint8_t> out;
    if (!sys::read_to_end(fd->get(), max_bytes, out)) {
        // read_to_end sets EFBIG only when the byte limit is passed.
        if (errno == EFBIG)
            return error_status("the file " + path + " is too large: it holds more than " + std::to_string(max_bytes) +
                                " bytes");
        return error_status("cannot read file " + path + ": " + error_text());
    }
    return out;
}

namespace {

// The file a name stands for: a symbolic link's target.
std::string link_target(const std::string& path) {
    struct stat st {};
    // A name that is not a symbolic link, or cannot be examined, is used as given.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    // When the link cannot be resolved, for example when its target does not exist, the name is
    // kept and the link itself will be replaced.
    if (real == nullptr) return path;
    std::string r(real);
    ::free(real);
    return r;
}

// Opens a new temporary file beside target: target followed by ".new" and a
// number that no file has yet.
Result<std::pair<sys::Fd, std::string>> temporary_beside(const std::string& target) {
    for (int k = 0; k < 1000; ++k) {
        std::string tmp = target + ".new" + (k == 0 ? std::string() : std::to_string(k));
        // O_EXCL makes creation fail on any existing name, so no file is reused; EEXIST moves on
        // to the next number, while any other error ends the search.
        sys::Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd) return std::pair<sys::Fd, std::string>(std::move(fd), std::move(tmp));
        if (errno != EEXIST) return error_status("cannot create file " + tmp + ": " + error_text());
    }
    return error_status("cannot create a temporary file beside " + target);
}

}  // namespace

Status write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::span<const std::uint8_t> parts[] = {bytes};
    return write_file_parts(path, parts);
}

Status write_file_parts(const std::string& path, std::span<const std::span<const std::uint8_t>> parts) {
    // Renaming onto the resolved target replaces the file the link points to and leaves the link
    // in place.
    const std::string target = link_target(path);
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // A missing target is allowed and becomes a new file; an existing one must be regular.
    if (existed && !S_ISREG(old.st_mode)) return error_status("the file " + path + " is not a regular file");
    auto tmp = temporary_beside(target);
    if (!tmp) return tmp.status();
    sys::Fd& fd = tmp->first;
    const std::string& tmp_path = tmp->second;
    // Each failure removes the temporary file, so only the old file remains.
    auto fail = [&](const std::string& why) {
        ::unlink(tmp_path.c_str());
        return error_status("cannot write file " + path + ": " + why);
    };
    for (const auto& bytes : parts)
        if (!sys::write_all(fd.get(), bytes.data(), bytes.size(), -1)) return fail(error_text());
    // The old permission bits are carried over; otherwise the file keeps the 0644 it was created
    // with, less the umask.
    if (existed) (void)::fchmod(fd.get(), old.st_mode & 07777);
    // The data reach the disk before the rename makes them the file's content.
    if (::fdatasync(fd.get()) != 0) return fail(error_text());
    // release() keeps Fd from closing the descriptor a second time, and an error from close is
    // still reported.
    if (::close(fd.release()) != 0) return fail(error_text());
    if (::rename(tmp_path.c_str(), target.c_str()) != 0) return fail(error_text());
    return ok_status();
}

}  // namespace zelvomat::io
