// What an edit of the editor's text costs, known before it runs.
//
// The editor takes a file only where the memory holds it (text_file_limit),
// and no edit may then take more than the memory has room for, nor leave a
// line that the editor would not open: an edit is priced from what it
// brings (its characters and the lines they make, as the text widget makes
// them) and what it removes (the lines that its Undo brings back), and
// refused, with the text as it was, where it does not fit.
//
// What the widget was measured to take (the peak of the resident memory of
// a process of its own, the undo history on):
// - an insert of lines: 2 bytes a character and 474 to 535 bytes a line
//   made (its block, its layout and the steps to undo it), for lines of 0
//   to 30 characters; fewer for longer lines;
// - an Undo that brings back lines removed, or a Redo of lines inserted:
//   336 bytes a line (the characters stay in the document's store, from
//   which nothing is ever taken while the edit can be undone);
// - Replace All: 129 to 185 bytes for each match replaced on its own
//   (with its steps to undo; the most where a match cuts a line in three),
//   or for a line replaced whole, 2 bytes for each of its new characters
//   and 64 for the line; undoing or redoing either takes nothing more.
// The prices are set a little above these.
#pragma once

#include <QStringView>
#include <cstdint>
#include <string>

#include "framework/memlimit.h"

namespace zpad {

inline constexpr std::uint64_t kEditBytesPerCharacter = 2;
inline constexpr std::uint64_t kEditBytesPerLine = 560;
inline constexpr std::uint64_t kRestoredBytesPerLine = 360;
inline constexpr std::uint64_t kMatchReplacedBytes = 200;
inline constexpr std::uint64_t kLineReplacedBytes = 100;
// A text held beside the document while it goes in (the text of a paste):
// two bytes a character.
inline constexpr std::uint64_t kHeldBytesPerCharacter = 2;
// What the widget takes to lay out a character of a line (up to 120 bytes
// for tabs were measured), and how many lines as long as the longest it
// may hold laid out at once (text_file_limit).
inline constexpr std::uint64_t kLayoutBytesPerCharacter = 128;
inline constexpr std::uint64_t kLinesLaidOutAtOnce = 3;
// Edits that take less than this (a key typed, a line parted) are not held
// to the memory's room, which is not even measured for them: the room
// keeps far more for what the program takes besides its file
// (fw::kProgramGrowth).
inline constexpr std::uint64_t kSmallEdit = std::uint64_t{4} << 10;

// The characters of a text and its lines as an insert into the editor
// makes them, counted a piece at a time: a line ends at LF, CR LF, a CR
// alone, U+2029 (a paragraph) and U+2028 (a line break); all but U+2028
// (and the two marks of a frame, U+FDD0 and U+FDD1, which the widget also
// takes as a paragraph) start a new line of the widget, which it lays out
// whole. A CR at the end of one piece and an LF at the start of the next
// are one line end.
class TextShape {
public:
    TextShape() = default;
    explicit TextShape(QStringView text) { add(text); }
    void add(QStringView piece);
    // Characters that stay in the line, and a line end of the widget (one
    // character), where the text is known by its lines' lengths alone.
    void addCharacters(std::uint64_t n) {
        characters_ += n;
        run_ += n;
        cr_ = false;
    }
    void addLineEnd() {
        ++characters_;
        cr_ = false;
        endBlock();
    }

    std::uint64_t characters() const { return characters_; }
    // Every line end.
    std::uint64_t lineEnds() const { return lineEnds_; }
    // The line ends that start a new line of the widget.
    std::uint64_t blockEnds() const { return blockEnds_; }
    // The characters before the first line end of the widget (all of them
    // when there is none), after the last one, and of the longest line
    // between two of them (0 when there are fewer than two).
    std::uint64_t first() const { return blockEnds_ == 0 ? run_ : first_; }
    std::uint64_t last() const { return run_; }
    std::uint64_t longestInner() const { return inner_; }

private:
    void endBlock();

    std::uint64_t characters_ = 0, lineEnds_ = 0, blockEnds_ = 0;
    std::uint64_t first_ = 0, run_ = 0, inner_ = 0;
    bool cr_ = false;  // the last character was a CR
};

// Whether the insert starts a new line of the widget at c (LF, CR, U+2029,
// U+FDD0, U+FDD1; not U+2028), and whether text holds such a character.
constexpr bool parts_line_at(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}
bool parts_lines(QStringView text);

// The longest line that an edit leaves where it puts shape in place of
// what lies between a line's first head characters and the last tail
// characters of the same or a later line.
std::uint64_t longest_line_left(std::uint64_t head, const TextShape& shape, std::uint64_t tail);

// Why an edit named what is refused for the line of longest characters
// that it would leave: "Delete cannot be done: the text would hold a line
// that the editor does not open.\n" and the open's own reason ("It holds a
// line of 511,998 bytes; the longest line opened here has 262,144
// bytes."); empty where the editor opens such a line.
std::string line_refusal(const std::string& what, std::uint64_t longest);

// The first words of the message that refuses a paste of text for the
// memory (what: "The text of the Clipboard", "The text of the selection",
// "The text dropped"), up to what it takes: "The text of the Clipboard
// (10,000 characters) cannot be pasted: it takes " ("(N characters in L
// lines)" where it has more than one).
std::string paste_words(const std::string& what, const TextShape& text);

}  // namespace zpad
