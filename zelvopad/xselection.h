// The text of an X selection (CLIPBOARD, PRIMARY, XdndSelection) that
// another program owns, read over a connection of its own to the X server,
// so that what it costs is known before it is taken: the owner puts the
// text in a property of a window of ours, whose size the server tells
// before any of it is read; a large text comes incrementally (INCR), where
// the owner first tells a lower bound of its size and then hands it over a
// piece at a time. The caller hears the size first and then each piece as
// it comes, and may give up at any point; nothing of the text is held here
// beyond one piece. Every wait for the owner is bounded: an owner that does
// not answer, or stops in the middle of a transfer, ends the read.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zpad {

enum class SelectionEncoding : std::uint8_t {
    Utf8,    // UTF8_STRING
    Latin1,  // STRING (ISO 8859-1)
};

// What the reader is told, and what it answers: false gives the read up. An
// empty function goes on.
struct SelectionSink {
    // The size of the text in bytes before any of it comes: the whole size,
    // or (lowerBound) at least that much, where the owner hands it over
    // incrementally (xclip, for one, tells 0 then: the pieces tell the rest).
    std::function<bool(std::uint64_t bytes, bool lowerBound, SelectionEncoding encoding)> size;
    // Each piece of the text in order, as it comes; at most kSelectionChunk
    // bytes, valid during the call only.
    std::function<bool(std::string_view piece)> piece;
};

enum class SelectionOutcome : std::uint8_t {
    Text,      // every piece was handed over (possibly none: an empty text)
    NoText,    // no owner, or the owner has no text to give
    GivenUp,   // the sink gave the read up
    NoAnswer,  // the owner did not answer within the wait, or stopped
    Failed,    // no connection to the X server, or it broke
};

// The most of the text read from the X server at once: no piece handed to
// the sink is longer, whatever the owner puts in the property at a time.
inline constexpr std::size_t kSelectionChunk = std::size_t{1} << 20;

struct SelectionRead {
    SelectionOutcome outcome = SelectionOutcome::Failed;
    // What went wrong, for Failed and NoAnswer ("no answer from the owner
    // of CLIPBOARD within 2 s").
    std::string reason;
};

// Reads the text of the selection named (an atom's name: "CLIPBOARD",
// "PRIMARY", "XdndSelection") from its owner on display (empty: $DISPLAY),
// as of time (an X timestamp; 0 for the current time). Each wait for the
// owner (its first answer, each piece of an incremental transfer) lasts at
// most wait.
SelectionRead read_selection(const std::string& display, const std::string& selection, std::uint32_t time,
                             const SelectionSink& sink,
                             std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

}  // namespace zpad
