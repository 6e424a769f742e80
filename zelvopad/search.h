// Find and Replace over the editor's text. Positions count the characters
// of the text (a line break counts one), as the editor's cursor does.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

#include "editprice.h"

class QTextCursor;
class QTextDocument;

namespace zpad {

struct FindOptions {
    bool matchCase = false;
    // The match must not continue a word on either side (letters, digits
    // and '_' make words).
    bool wholeWord = false;
    bool down = true;
};

struct Found {
    qsizetype pos = -1;
    qsizetype length = 0;
    bool found() const { return pos >= 0; }
    friend bool operator==(const Found&, const Found&) = default;
};

// True when what stands at pos of text under the options.
bool matches_at(QStringView text, qsizetype pos, QStringView what, const FindOptions& options);

// The next match from position from: searching down, the first one that
// starts at or after from; searching up, the last one that ends at or before
// from. When there is none on that side the search goes on from the other
// end of the text. Nothing for an empty what.
Found find_next(QStringView text, QStringView what, qsizetype from, const FindOptions& options);

// Every match from the start of the text, left to right, none overlapping
// the one before.
std::vector<Found> find_all(QStringView text, QStringView what, const FindOptions& options);

// Whether what holds a line break, which the search of a document cannot
// find a line at a time (it searches the whole text for it).
bool spans_lines(QStringView what);

// The same over a document, a line at a time, so that its text is never
// gathered whole; positions count as in the document's whole text, a line
// break one. What holds no line break is found within a line, as in the
// whole text.
bool matches_at(const QTextDocument& doc, qsizetype pos, QStringView what, const FindOptions& options);
Found find_next(const QTextDocument& doc, QStringView what, qsizetype from, const FindOptions& options);
std::vector<Found> find_all(const QTextDocument& doc, QStringView what, const FindOptions& options);

// text with each of the matches (as find_all gives them) replaced by with.
QString replace_matches(QStringView text, const std::vector<Found>& matches, QStringView with);

// Calls match with the start of each match in text, left to right, none
// overlapping the one before (as find_all finds them, without a list).
void for_each_match(QStringView text, QStringView what, const FindOptions& options,
                    const std::function<void(qsizetype pos)>& match);

// What Replace All of what by with does to a document, counted a line at a
// time before anything changes (for a what that holds no line break): the
// matches, the lines they change, the lines that with makes there, the
// longest line left, and what it takes. A line of few matches has each
// replaced on its own; a line of many is replaced whole, where that takes
// less (kMatchReplacedBytes against kLineReplacedBytes and the line's new
// characters).
struct ReplaceAllCount {
    std::uint64_t matches = 0;
    std::uint64_t lines = 0;
    std::uint64_t linesMade = 0;
    std::uint64_t longest = 0;
    std::uint64_t bytes = 0;
};
ReplaceAllCount count_replace_all(const QTextDocument& doc, QStringView what, QStringView with,
                                  const FindOptions& options);
// Replaces every match as count_replace_all counted it, through cursor (in
// one step to undo, which the caller begins and ends), a line at a time.
void replace_all(QTextCursor& cursor, QStringView what, QStringView with, const FindOptions& options);

}  // namespace zpad
