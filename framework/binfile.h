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
// attribute "user.zelvo.save": "new" on the new file, "copy" on the copy
// while it is written, and "copy N" once its N bytes are whole on the disk.
// So what a stopped save left is told from a file of the user's of the same
// name (a copy made by hand, "cp list.oc list.oc.old"), and a copy cut
// short is never taken for a whole one (files_left_beside). While a save
// runs, it holds a lock (flock) on the files it made, so that another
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
    std::uint64_t written_ = 0;
    WriteStatus status_;
};

// The steps of a save, in order, for tests that stop a save between two of
// them: the hook (none unless set) is called after each.
enum class WriteStep {
    NewFileMade,     // beside: the new file exists, empty
    NewFileWritten,  // beside: its bytes written
    NewFileSynced,   // beside: synced
    Renamed,         // beside: in the old one's place
    CopyMade,        // in place: the copy beside exists, empty
    CopyWritten,     // in place: the old bytes in the copy
    CopySynced,      // in place: the copy synced, still marked as being written
    CopyWhole,       // in place: the copy marked whole (its length) and synced
    FileWritten,     // in place: bytes written into the file
    FileCut,         // in place: the file cut to its new length
    FileSynced,      // in place: synced
    CopyRemoved,     // in place: the copy removed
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
        NewFile,      // the new file of a save beside stopped before its rename: the file is whole
        PartialCopy,  // the copy of a save in place stopped before it was whole: the file was not yet written
        WholeCopy,    // the whole text the file had before a save in place that did not end
        DamagedCopy,  // a copy that was whole and now holds another number of bytes
        Unmarked,     // NAME.old on a file system that keeps no marks: such a copy, or a file of the user's
    };
    Kind kind = Kind::NewFile;
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t length = 0;  // a copy: its bytes when it was whole
    std::int64_t seconds = 0;  // when it was last written
    std::uint64_t device = 0, inode = 0;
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
// or copy cut short, or a whole copy (whose text the caller knows is no
// longer wanted). A damaged copy or an unmarked NAME.old is never removed.
// False when it was not removed.
bool remove_left_file(const LeftFile& left);

// Puts a whole copy's text back into the file at path, in place, so that
// the file keeps its owner, group, attributes and links, then removes the
// copy: the user's choice of the copy over what the file holds now. Until
// the file is written and synced the copy stays as it was, so a failure or
// a stop leaves it to be put back again; the message of a failure names it.
// The steps FileWritten, FileSynced and CopyRemoved are reported.
WriteStatus put_back(const std::string& path, const LeftFile& copy);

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
