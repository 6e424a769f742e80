// Writing a whole file safely. Every file the main program and the editor
// write (documents, exports, settings, work files) goes through write_file.
// A failed write never leaves half a file, and a save keeps what the file
// was besides its text: its owner, group, permissions, access control list
// and other extended attributes, and its other names (hard links).
//
// There are two ways to save:
// - beside and rename: the bytes go into a new file beside the old one (the
//   name followed by ".new"), which takes the old file's owner, group, mode
//   and extended attributes, is synced to the disk and renamed into its
//   place. Used for a new file, and for a file of one name whose owner,
//   group and attributes the new file can all take (the user owns the file,
//   or is the superuser).
// - in place: a copy of the old file is made beside it (the name followed by
//   ".old"), synced, then the file itself is overwritten, cut to its new
//   length and synced, and the copy removed. Used for a file with other
//   links, or one whose owner, group or attributes a new file cannot take
//   (a file of the group that another user owns, or one an access control
//   list lets the user write). A failure puts the copy's bytes back into the
//   file; should that fail too, the copy stays beside it and the message
//   names it.
// What a stop at any moment (the program killed, the machine down) leaves:
// the old file whole, or the new one whole, with at most a ".new" file
// beside it; or, in place, the old text whole in the ".old" copy beside the
// file, which may then hold the new text's start and the old text's end.
//
// The files a save makes beside the old one carry a mark, the extended
// attribute "user.zelvo.save", that says what they hold:
// - the new file: "new" while it is written, "new M C" once its M bytes
//   are all written (C: their check sum, text_sum, in 16 hexadecimal
//   digits);
// - the copy: "copy" while it is written, "copy N" once its N bytes are
//   whole on the disk, and "copy N new M C" once the file has been written
//   and is about to be cut to the M bytes of check sum C that the finished
//   save leaves in it.
// So what a stopped save left is told from a file of the user's of the same
// name (a copy made by hand, "cp list.oc list.oc.old"), a copy cut short is
// never taken for a whole one, a new file is whole only when its bytes give
// the sum its mark holds (a mark that reached the disk before the bytes is
// caught), and a file that holds what its copy's mark says is known for the
// finished save's text, not a mix of old and new (files_left_beside). While
// a save runs, it holds a lock (flock) on the files it made, so that another
// program does not take them for leftovers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "memlimit.h"

namespace fw {

// The outcome of a write: true when the file was written; otherwise error
// holds the text to show ("Cannot write the file <path>.\n<reason>") and
// reason its second line alone, for a caller that names the file its own way.
struct WriteStatus {
    std::string error;
    std::string reason;
    explicit operator bool() const { return error.empty(); }
};

// The check sum of the marks: 64-bit FNV-1a, taken a piece at a time.
class TextSum {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const { return sum_; }

private:
    std::uint64_t sum_ = 0xcbf29ce484222325u;
};
std::uint64_t text_sum(std::string_view bytes);

// Writes bytes as the whole of the file at path. A symbolic link is followed
// (its target is replaced, the link stays); a name that is not a regular file
// (a directory, a FIFO, a device) is refused, and so is a file the user may
// not write ("It is read-only." for a file without a write permission, also
// for the superuser); the old file's owner, group, permissions, attributes
// and links are kept (see above). When no file can be made beside the old
// one (a directory the user may not write into), nothing is written: a file
// is rewritten in place only with a copy of it beside it.
WriteStatus write_file(const std::string& path, std::string_view bytes);
WriteStatus write_file(const std::string& path, std::span<const std::uint8_t> bytes);

// The same in pieces, for a file too large to gather first: the pieces go
// into the new file beside the old one, which commit() syncs and renames into
// place (or, in place, into the file itself, which commit() cuts to length
// and syncs). A writer that goes without commit() (or whose append failed)
// removes its new file, or puts the old bytes back, and leaves the old file
// whole.
class FileWriter {
public:
    explicit FileWriter(std::string path);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // False once anything failed (the status then says why).
    bool append(std::string_view bytes);
    bool append(std::span<const std::uint8_t> bytes);
    // Puts the new file in the place of the old one.
    WriteStatus commit();
    const WriteStatus& status() const { return status_; }
    // True when the file is written in place (after a copy beside it).
    bool inPlace() const { return !backup_.empty(); }

private:
    void fail(const std::string& why);
    void startInPlace();
    bool makeCopy();
    bool restore();
    void giveBack();
    std::string path_;
    std::string target_;
    std::string temp_;    // the new file beside the old one
    std::string backup_;  // in place: the copy of the old file beside it
    int fd_ = -1;
    int copy_ = -1;  // in place: the copy, open and locked until it is removed
    bool existed_ = false;
    bool copyMarked_ = false;       // in place: the copy bears a mark
    std::uint64_t copyLength_ = 0;  // in place: the copy's bytes
    std::uint64_t written_ = 0;
    TextSum sum_;  // of what was written so far
    WriteStatus status_;
};

// The steps of a save, in order, for tests that stop a save between two of
// them: the hook (none unless set) is called after each.
enum class WriteStep {
    NewFileMade,     // beside: the new file exists, empty
    NewFileWritten,  // beside: its bytes written, and marked whole
    NewFileSynced,   // beside: synced
    Renamed,         // beside: in the old one's place
    CopyMade,        // in place: the copy beside exists, empty
    CopyWritten,     // in place: the old bytes in the copy
    CopySynced,      // in place: the copy synced, still marked as being written
    CopyWhole,       // in place: the copy marked whole (its length) and synced
    FileWritten,     // in place: bytes written into the file
    FileCut,         // in place: the file cut to its new length (the copy's mark says what it holds)
    FileSynced,      // in place: synced
    CopyRemoved,     // in place: the copy removed
    // Putting a leftover's text in place (put_back), before FileWritten,
    // FileSynced and CopyRemoved:
    KeptWritten,  // the file's present text written into a file beside it
    KeptSynced,   // that file synced and named
};
using WriteStepHook = void (*)(WriteStep);
void set_write_step_hook(WriteStepHook hook);

// write_file, then its message shown in a warning box when it failed. True
// when the file was written.
bool write_file_or_warn(const std::string& path, std::string_view bytes);

// write_file without the message: false when the file cannot be written.
bool write_file_replacing(const std::string& path, std::span<const std::uint8_t> bytes);

// ---- What a stopped save left beside a file ------------------------------------

// A file a save made beside the file and left there, as found.
struct LeftFile {
    enum class Kind {
        NewFile,       // the new file of a save beside, not known to be whole: the save stopped while writing it
        WholeNewFile,  // the new file of a save beside, all its bytes written (its sum holds): the saved text
        PartialCopy,   // the copy of a save in place stopped before it was whole: the file was not yet written
        WholeCopy,     // the whole text the file had before a save in place that did not end
        DamagedCopy,   // a copy that was whole and now holds another number of bytes
        Unmarked,      // NAME.old on a file system that keeps no marks: such a copy, or a file of the user's
    };
    Kind kind = Kind::NewFile;
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t length = 0;  // a copy: its bytes when it was whole; a whole new file: its bytes
    std::int64_t seconds = 0;  // when it was last written
    std::uint64_t device = 0, inode = 0;
    // A copy whose save wrote the file to its end: what the file holds once
    // that save finished (finishedLength bytes of sum finishedSum).
    bool saysFinished = false;
    std::uint64_t finishedLength = 0, finishedSum = 0;
};

// The files that saves of the file at path (a symbolic link's target) left
// beside it: NAME.new and NAME.old, or the same followed by a number (the
// name a save takes when the plain one is taken), each a regular file of
// one name that bears a save's mark and is not in use by a save running
// now; and, where the file system keeps no marks, NAME.old as Unmarked.
// Oldest first.
std::vector<LeftFile> files_left_beside(const std::string& path);

// Removes a file found by files_left_beside once it is found again as it
// was (the same file, its mark read again on it, not in use): a new file
// or copy cut short, or a whole one (whose text the caller knows is kept
// elsewhere or no longer wanted). A damaged copy or an unmarked NAME.old is
// never removed. False when it was not removed.
bool remove_left_file(const LeftFile& left);

// Makes a file found by files_left_beside a file like any other: its mark
// is removed (once it is found again as it was), so that it is taken for a
// leftover no more, neither asked about nor removed. False when the mark
// could not be removed (it is then still a leftover).
bool keep_left_file(const LeftFile& left);

// Puts the text of a whole leftover (a whole new file, a whole copy, an
// unmarked NAME.old) into the file at path, in place, so that the file
// keeps its owner, group, attributes and links, then removes the leftover:
// the user's choice of that text over what the file holds now. What the
// file holds now is kept first, written whole and synced into a file of a
// free name beside it (NAME.replaced, NAME.replaced1, ...; named in kept),
// unless it is the leftover's own text. Until the file is written and
// synced the leftover stays as it was, so a failure or a stop leaves it to
// be put back again; a failure puts the file's text back and removes the
// kept one where it can, and its message names where each text is. The
// steps KeptWritten, KeptSynced, FileWritten, FileSynced and CopyRemoved
// are reported.
WriteStatus put_back(const std::string& path, const LeftFile& left, std::string* kept = nullptr);

// The name put_back keeps the file's present text under: the first of
// NAME.replaced, NAME.replaced1, ... beside the file at path (a symbolic
// link's target) that no file has now.
std::string free_kept_name(const std::string& path);

// Whether the file at path holds exactly bytes as long as length with the
// sum sum (read a piece at a time).
bool file_holds(const std::string& path, std::uint64_t length, std::uint64_t sum);
// Whether the file at a holds the same bytes as the file at b, or (prefix)
// the same bytes as b's start. False when either cannot be read.
bool same_bytes(const std::string& a, const std::string& b, bool prefix = false);

}  // namespace fw

// ---- Reading a whole file ------------------------------------------------------
//
// Every file the main program and the editor read whole goes through
// read_file. Only a regular file is read: the open does not wait for a
// FIFO's writer, and a directory or a device (an endless one such as
// /dev/zero, a terminal) is refused before anything is read. The size a file
// states is no bound: a file under /proc states 0 bytes and may never end,
// so the limit is kept while the bytes come in, and reading stops one byte
// past it.

namespace fw {

// The largest file of each kind that is read, in bytes (a window that
// holds a whole text follows the memory instead: memlimit.h).
// A settings file, a task record, a window's last state, a head file, a
// short list: none comes near it.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;
// A catalogue file of the data package, or a result file that the library
// writes into the working directory and a window shows.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{1} << 30;

enum class ReadFault { None, NotFound, NotRegular, TooLarge, ReadError };

// The outcome of a read: the bytes, or the fault with the text to show
// ("Cannot read the file <path>.\n<reason>") and its second line alone, for
// a caller that names the file its own way.
struct ReadResult {
    std::string bytes;
    ReadFault fault = ReadFault::None;
    std::string error;
    std::string reason;
    explicit operator bool() const { return fault == ReadFault::None; }
};

// The whole of the regular file at path (a symbolic link is followed), at
// most limit bytes: a file that holds more, or goes on past it while it is
// read, is refused as too large.
ReadResult read_file(const std::string& path, std::size_t limit);

}  // namespace fw
