// A text file as the editor holds it. The file's bytes are Windows-1252
// text; the editor shows its lines joined by '\n'. Writing the edited text
// back gives the file's own bytes wherever the user changed nothing: every
// byte value survives (also the five the code page leaves undefined), each
// line keeps the line end it had (CR LF, LF or a lone CR), and a file that
// did not end with a line end still does not. A line the user adds gets the
// line end of the line before it (the file's usual one at the top, or after
// a last line that had none); a new file gets CR LF.
//
// The file is held once, as its bytes with an index of where each line
// begins; the text to show is made from them a piece at a time, so a large
// file is not held again as a second text beside the editor's own.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/binfile.h"

namespace zpad {

enum class LineEnd : std::uint8_t { CrLf, Lf, Cr };

// An edited text as the editor holds it, given one line at a time, so that
// it is never gathered whole.
class EditedText {
public:
    virtual ~EditedText() = default;
    // Calls line with each of its lines in order.
    virtual void forEachLine(const std::function<void(QStringView)>& line) const = 0;
};

// How far a long piece of work is, in thousandths.
using ProgressSink = std::function<void(int permille)>;

class TextFile {
public:
    // An empty new file.
    TextFile() : TextFile(std::string()) {}
    // The file of these bytes.
    explicit TextFile(std::string bytes);

    // The text to show: the lines joined by '\n', no line end after the last.
    QString text() const { return text(0, lines()); }
    // The number of lines (one for an empty file).
    std::size_t lines() const { return starts_.size(); }
    // The lines first to first + count - 1 of that text, each followed by
    // '\n' except the file's last line.
    QString text(std::size_t first, std::size_t count) const;
    // The line end most lines of the file have (CR LF for a file of one line).
    LineEnd usualLineEnd() const { return usual_; }
    // The bytes of its longest line, without the line end.
    std::size_t longest() const { return longest_; }
    // The file's bytes, as given.
    const std::string& bytes() const { return bytes_; }

    struct Bytes {
        std::string bytes;
        // Characters that Windows-1252 cannot hold; each was written as '?'.
        qsizetype unwritable = 0;
    };
    // The bytes of the edited text: its lines are separated by '\n', U+2029
    // (paragraph) or U+2028 (line break). The lines are followed through the
    // edit (a line diff, linediff.h): every unchanged line keeps its own line
    // end, a line changed in place keeps the end of the line it was, and a
    // line added gets that of the line before it.
    Bytes bytesOf(QStringView edited) const;
    // The same of a text given a line at a time (lines holding U+2028 are
    // split there), reporting how far it is now and then.
    Bytes bytesOf(const EditedText& edited, const ProgressSink& progress = {}) const;

private:
    // The bytes of line i without its line end.
    std::string_view line(std::size_t i) const;

    std::string bytes_;
    std::vector<std::size_t> starts_;  // starts_[i]: the first byte of line i
    std::vector<LineEnd> ends_;        // ends_[i] follows line i; one fewer than the lines
    LineEnd usual_ = LineEnd::CrLf;
    std::size_t longest_ = 0;
};

// What a file on disk is now, to notice another program's change: its size,
// modification time, change time (which every write and every change of
// the file's other properties sets, also where the modification time is
// set back) and identity. Nothing when there is no such file.
struct FileStamp {
    std::uint64_t size = 0, device = 0, inode = 0;
    std::int64_t seconds = 0, nanoseconds = 0;
    std::int64_t changeSeconds = 0, changeNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> file_stamp(const QString& path);

// The largest file the editor opens: as much as the memory holds at what
// the editor costs for a file at the peak of an open and a save, reckoned
// at 5 bytes for each byte of the file (the text widget holds each
// character in two bytes, the file's bytes are held beside it, and a save
// makes them again) and 170 for each line (the widget's block of the line,
// and where each line starts and ends), a little above what was measured
// (4.1 to 4.7 bytes a byte, 143 to 164 a line). The widget lays a line out
// whole to show it or to move the cursor in it: 40 bytes for each
// character of a line of letters, up to 120 for one of tabs, or of tabs and
// letters by turns (each tab is a piece of its own), were measured. It
// keeps laid out the line of the cursor, the line the cursor has just left
// while it is still shown, and the line it is drawing, so 128 bytes are
// reckoned for each character of three lines as long as the longest (as
// many as the file has, when it has fewer). A line of
// 256 KiB of tabs took a second to lay out and draw, so no longer line is
// taken. The share is the memory's room (384 MiB where the memory is
// not known), and a file at most 1 GiB: the widget counts the characters
// of its text in a 32-bit number, and an edited text grows.
fw::FileLimit text_file_limit(const fw::Memory& memory);
// The longest line the editor takes, in bytes (characters).
inline constexpr std::uint64_t kLongestLine = std::uint64_t{256} << 10;
inline fw::FileLimit text_file_limit() { return text_file_limit(fw::usable_memory()); }
// Why a new window of the editor in this memory would not open a file of
// these bytes (a line longer than it takes, more than the memory holds):
// the refusal it would give; empty when it would open it.
std::string reopen_refusal(std::string_view bytes, fw::Memory memory);

// What a copy to the clipboard takes for each character of the selection:
// its text (two bytes) and, while another program pastes it, the UTF-8
// form that goes to it (up to three bytes for a character of Windows-1252).
inline constexpr std::uint64_t kCopyBytesPerCharacter = 5;
// Why what takes bytes of memory does not fit in the room the memory leaves
// now: what (which says what it is and ends before the size) followed by
// "128 MB, more than the 96 MB that the memory limit of the control group
// /zt (315 MB) leaves here."; sizes below a megabyte in bytes. Empty when it
// fits, and where the memory is not known.
std::string room_refusal(const std::string& what, std::uint64_t bytes, const fw::Memory& memory);
// Why a copy of the selection's characters would not fit in the memory as
// it is now: "The selection of 25,600,099 characters cannot be copied: its
// copy takes 128 MB, more than the 96 MB that the memory limit of the
// control group /zt (315 MB) leaves here."; empty when it fits, and where
// the memory is not known.
std::string copy_refusal(std::uint64_t characters, const fw::Memory& memory);

// Reads the whole file (fw::read_file, within text_file_limit());
// nothing, and error set to the reason, when it cannot be read, is larger
// or holds more lines than the memory holds, or is no regular file: a
// directory, a FIFO (which is not waited for) or a device such as
// /dev/zero is refused before anything is read.
std::optional<std::string> read_file(const QString& path, QString* error);
// Writes the whole file through fw::write_file: a failed write leaves the
// old file as it was, and a save keeps the file's owner, group, access
// control list and links. False, with error set to the reason, when the
// file could not be written. A large file is written in pieces, reporting
// how far it is after each.
bool write_file(const QString& path, std::string_view bytes, QString* error, const ProgressSink& progress = {});

}  // namespace zpad
