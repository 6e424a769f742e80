#include "editprice.h"

#include <algorithm>

#include "textfile.h"

namespace zpad {

void TextShape::endBlock() {
    if (blockEnds_ == 0)
        first_ = run_;
    else
        inner_ = std::max(inner_, run_);
    ++blockEnds_;
    ++lineEnds_;
    run_ = 0;
}

void TextShape::add(QStringView piece) {
    characters_ += static_cast<std::uint64_t>(piece.size());
    for (const QChar c : piece) {
        const char16_t u = c.unicode();
        // The LF of a CR LF: the CR ended the line already.
        if (u == u'\n' && cr_) {
            cr_ = false;
            continue;
        }
        cr_ = u == u'\r';
        if (parts_line_at(u)) {
            endBlock();
        } else {
            // U+2028 breaks the line within the widget's line.
            if (u == 0x2028) ++lineEnds_;
            ++run_;
        }
    }
}

bool parts_lines(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return parts_line_at(c.unicode()); });
}

std::uint64_t longest_line_left(std::uint64_t head, const TextShape& shape, std::uint64_t tail) {
    if (shape.blockEnds() == 0) return head + shape.first() + tail;
    return std::max({head + shape.first(), shape.last() + tail, shape.longestInner()});
}

namespace {

// The editor's limit as a new window would have it: the line's length is
// all that is asked of it here.
fw::FileLimit opening_limit() {
    fw::Memory memory = fw::usable_memory();
    memory.taken = 0;
    return text_file_limit(memory);
}

}  // namespace

std::string line_refusal(const std::string& what, std::uint64_t longest) {
    if (longest <= kLongestLine) return {};
    const fw::FileLimit limit = opening_limit();
    return what + " cannot be done: the text would hold a line that the editor does not open.\n" +
           limit.refusal(0, 1, longest);
}

std::string paste_words(const std::string& what, const TextShape& text) {
    std::string size = fw::with_commas(text.characters()) + " characters";
    if (text.lineEnds() > 0) size += " in " + fw::with_commas(text.lineEnds() + 1) + " lines";
    return what + " (" + size + ") cannot be pasted: it takes ";
}

}  // namespace zpad
