/*
 * Finds and replaces text, either in a plain string or in a QTextDocument. The document versions
 * work one block at a time so the whole text is never gathered. The exception is a what that holds
 * a line break: it is looked for in doc.toRawText() instead. Searching down uses first_from and
 * then wraps to the top. Searching up uses last_until and then wraps from the last place what
 * fits. Replace All is priced by count_replace_all before anything changes, and replace_all then
 * makes the same choice for each line: replace the whole line, or replace each match on its own.
 */
#include "search.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace zpad {

namespace {

// Letters, digits and '_' make up words; any other character, a line break included, separates
// them.
bool is_word_char(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A word ends or begins between pos - 1 and pos.
bool word_break_at(QStringView text, qsizetype pos) {
    // Both ends of the text count as breaks, so a match at the very start or end of a line passes
    // the whole-word test.
    if (pos <= 0 || pos >= text.size()) return true;
    return !(is_word_char(text[pos - 1]) && is_word_char(text[pos]));
}

Qt::CaseSensitivity sensitivity(const FindOptions& o) { return o.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive; }

bool whole_word_ok(QStringView text, qsizetype pos, qsizetype length, const FindOptions& o) {
    return !o.wholeWord || (word_break_at(text, pos) && word_break_at(text, pos + length));
}

// First match starting in [from, text.size()).
qsizetype first_from(QStringView text, QStringView what, qsizetype from, const FindOptions& o) {
    // The next try starts one past the last candidate, not past its end, so a candidate rejected
    // by the whole-word test cannot hide an overlapping one after it.
    for (qsizetype pos = text.indexOf(what, from, sensitivity(o)); pos >= 0;
         pos = text.indexOf(what, pos + 1, sensitivity(o)))
        if (whole_word_ok(text, pos, what.size(), o)) return pos;
    return -1;
}

// Last match starting at or before last.
qsizetype last_until(QStringView text, QStringView what, qsizetype last, const FindOptions& o) {
    // lastIndexOf gives the last start at or before pos. When that start fails the word test, the
    // loop's --pos continues the search just below it.
    for (qsizetype pos = last; pos >= 0; --pos) {
        // A negative start would count from the end of the text.
        pos = text.lastIndexOf(what, pos, sensitivity(o));
        if (pos < 0) return -1;
        if (whole_word_ok(text, pos, what.size(), o)) return pos;
    }
    return -1;
}

}  // namespace

bool matches_at(QStringView text, qsizetype pos, QStringView what, const FindOptions& options) {
    // The match must fit wholly inside the text, and an empty what matches nowhere.
    if (what.isEmpty() || pos < 0 || pos + what.size() > text.size()) return false;
    return text.sliced(pos, what.size()).compare(what, sensitivity(options)) == 0 &&
           whole_word_ok(text, pos, what.size(), options);
}

Found find_next(QStringView text, QStringView what, qsizetype from, const FindOptions& options) {
    if (what.isEmpty() || what.size() > text.size()) return {};
    from = std::clamp<qsizetype>(from, 0, text.size());
    const qsizetype lastStart = text.size() - what.size();
    qsizetype pos = -1;
    if (options.down) {
        pos = first_from(text, what, from, options);
        if (pos < 0) pos = first_from(text, what, 0, options);
    } else {
        // Searching up, a match must end at or before from, so it can start at most at from -
        // what.size(). For "bc" in "abcabc" from 4, the last start at or before 2 is 1, which
        // gives the match 1 to 3. When from is closer to the top than what is long, only the wrap
        // from lastStart is tried.
        if (from - what.size() >= 0) pos = last_until(text, what, from - what.size(), options);
        if (pos < 0) pos = last_until(text, what, lastStart, options);
    }
    if (pos < 0) return {};
    return {pos, what.size()};
}

void for_each_match(QStringView text, QStringView what, const FindOptions& options,
                    const std::function<void(qsizetype pos)>& match) {
    if (what.isEmpty()) return;
    // Going on from pos + what.size() keeps matches from overlapping: "aa" in "aaaa" gives 0 and
    // 2, not 1.
    for (qsizetype pos = first_from(text, what, 0, options); pos >= 0;
         pos = first_from(text, what, pos + what.size(), options))
        match(pos);
}

std::vector<Found> find_all(QStringView text, QStringView what, const FindOptions& options) {
    std::vector<Found> all;
    for_each_match(text, what, options, [&](qsizetype pos) { all.push_back({pos, what.size()}); });
    return all;
}

bool spans_lines(QStringView what) {
    return what.contains(QChar::ParagraphSeparator) || what.contains(u'\n') || what.contains(u'\r');
}

namespace {

// The document's text: its lines, a line break between them.
qsizetype text_size(const QTextDocument& doc) { return doc.characterCount() - 1; }

// The first match starting at or after from, a line at a time; -1 for none.
qsizetype first_in_lines(const QTextDocument& doc, QStringView what, qsizetype from, const FindOptions& o) {
    // findBlock gives the line that holds from. Only that line is searched from a point inside it;
    // each later line is searched from 0, because from - b.position() is negative there. A what
    // without a line break cannot cross a line end, so the lines are searched apart.
    for (QTextBlock b = doc.findBlock(static_cast<int>(from)); b.isValid(); b = b.next()) {
        const QString line = b.text();
        const qsizetype pos = first_from(line, what, std::max<qsizetype>(0, from - b.position()), o);
        if (pos >= 0) return b.position() + pos;
    }
    return -1;
}

// The last match starting at or before last, a line at a time; -1 for none.
qsizetype last_in_lines(const QTextDocument& doc, QStringView what, qsizetype last, const FindOptions& o) {
    if (last < 0) return -1;
    for (QTextBlock b = doc.findBlock(static_cast<int>(last)); b.isValid(); b = b.previous()) {
        const QString line = b.text();
        // The start is capped at the last place what fits in the line. With last 10, a line at 3
        // holding "hello" and what "lo", at is min(7, 3) = 3. A line shorter than what gives a
        // negative at and is skipped.
        const qsizetype at = std::min(last - b.position(), line.size() - what.size());
        if (at < 0) continue;
        const qsizetype pos = last_until(line, what, at, o);
        if (pos >= 0) return b.position() + pos;
    }
    return -1;
}

}  // namespace

bool matches_at(const QTextDocument& doc, qsizetype pos, QStringView what, const FindOptions& options) {
    // A what holding a line break is matched against the whole raw text, which is gathered only in
    // this case.
    if (spans_lines(what)) return matches_at(doc.toRawText(), pos, what, options);
    if (what.isEmpty() || pos < 0 || pos + what.size() > text_size(doc)) return false;
    const QTextBlock b = doc.findBlock(static_cast<int>(pos));
    // The check runs on the one line that holds pos, so a what running past that line's end fails
    // the bounds test of the string matches_at.
    return matches_at(b.text(), pos - b.position(), what, options);
}

Found find_next(const QTextDocument& doc, QStringView what, qsizetype from, const FindOptions& options) {
    if (spans_lines(what)) return find_next(doc.toRawText(), what, from, options);
    const qsizetype size = text_size(doc);
    if (what.isEmpty() || what.size() > size) return {};
    from = std::clamp<qsizetype>(from, 0, size);
    qsizetype pos = -1;
    if (options.down) {
        pos = first_in_lines(doc, what, from, options);
        if (pos < 0) pos = first_in_lines(doc, what, 0, options);
    } else {
        // If from is within what.size() of the top, the start is negative: last_in_lines returns
        // -1 and the search wraps to the last place in the text.
        pos = last_in_lines(doc, what, from - what.size(), options);
        if (pos < 0) pos = last_in_lines(doc, what, size - what.size(), options);
    }
    if (pos < 0) return {};
    return {pos, what.size()};
}

std::vector<Found> find_all(const QTextDocument& doc, QStringView what, const FindOptions& options) {
    if (spans_lines(what)) return find_all(doc.toRawText(), what, options);
    std::vector<Found> all;
    if (what.isEmpty()) return all;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString line = b.text();
        // Offsets within a line become document positions by adding the line's start.
        for (const Found& f : find_all(line, what, options)) all.push_back({b.position() + f.pos, f.length});
    }
    return all;
}

namespace {

// The matches of what in a line, and the shape of the line once they are
// replaced by with.
struct LineReplaced {
    std::uint64_t matches = 0;
    TextShape shape;
};

LineReplaced replaced_line(QStringView line, QStringView what, QStringView with, const FindOptions& options) {
    LineReplaced r;
    if (!parts_lines(with)) {
        // The line stays one line: only its length changes.
        for_each_match(line, what, options, [&r](qsizetype) { ++r.matches; });
        const auto matches = static_cast<qsizetype>(r.matches);
        // For example, a line of 10 characters with 3 matches of "ab" replaced by "xyz" becomes 10
        // + 3 × 1 = 13 characters.
        r.shape.addCharacters(static_cast<std::uint64_t>(line.size() + matches * (with.size() - what.size())));
        return r;
    }
    qsizetype at = 0;
    for_each_match(line, what, options, [&](qsizetype pos) {
        // The shape takes the text between matches and each with in order, so its characters and
        // block ends are those of the line after the replace.
        r.shape.add(line.sliced(at, pos - at));
        r.shape.add(with);
        at = pos + what.size();
        ++r.matches;
    });
    r.shape.add(line.sliced(at));
    return r;
}

// What replacing the matches of a line costs, each on its own and the line
// whole.
std::uint64_t each_replaced_bytes(const LineReplaced& r, QStringView with) {
    // Each match costs its fixed price plus with's characters, so this cost grows with the number
    // of matches.
    return r.matches * (kMatchReplacedBytes + kEditBytesPerCharacter * static_cast<std::uint64_t>(with.size()));
}
std::uint64_t whole_replaced_bytes(const LineReplaced& r) {
    // Replacing the line whole costs one fixed price plus the characters of the new line, however
    // many matches it holds.
    return kLineReplacedBytes + kEditBytesPerCharacter * r.shape.characters();
}

}  // namespace

ReplaceAllCount count_replace_all(const QTextDocument& doc, QStringView what, QStringView with,
                                  const FindOptions& options) {
    ReplaceAllCount count;
    if (what.isEmpty()) return count;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString line = b.text();
        const LineReplaced r = replaced_line(line, what, with, options);
        if (r.matches == 0) continue;
        count.matches += r.matches;
        ++count.lines;
        count.linesMade += r.shape.blockEnds();
        count.longest = std::max(count.longest, longest_line_left(0, r.shape, 0));
        // The cheaper of the two ways is counted, the way replace_all picks it. On a tie both ways
        // cost the same, so taking the minimum agrees with replace_all's strict test. Each line
        // end that with makes adds kEditBytesPerLine.
        count.bytes +=
            std::min(each_replaced_bytes(r, with), whole_replaced_bytes(r)) + r.shape.blockEnds() * kEditBytesPerLine;
    }
    return count;
}

void replace_all(QTextCursor& cursor, QStringView what, QStringView with, const FindOptions& options) {
    if (what.isEmpty()) return;
    const QTextDocument& doc = *cursor.document();
    for (QTextBlock b = doc.begin(), next; b.isValid(); b = next) {
        // The line that follows it now: with may part this one.
        next = b.next();
        const QString line = b.text();
        const LineReplaced r = replaced_line(line, what, with, options);
        if (r.matches == 0) continue;
        // start is read after the earlier lines were replaced, so it is the line's current
        // position. Edits within this line do not move it.
        const int start = b.position();
        // The line is replaced whole only when that is strictly cheaper. The selection covers the
        // line's characters but not its line end, which stays in place.
        if (whole_replaced_bytes(r) < each_replaced_bytes(r, with)) {
            QString replaced;
            replaced.reserve(static_cast<qsizetype>(r.shape.characters()));
            qsizetype at = 0;
            for_each_match(line, what, options, [&](qsizetype pos) {
                replaced.append(QStringView(line).sliced(at, pos - at));
                replaced.append(with);
                at = pos + what.size();
            });
            replaced.append(QStringView(line).sliced(at));
            cursor.setPosition(start);
            cursor.setPosition(start + static_cast<int>(line.size()), QTextCursor::KeepAnchor);
            cursor.insertText(replaced);
            continue;
        }
        // Each on its own, from the last, so that the places before stay.
        const QString replacement = with.toString();
        std::vector<qsizetype> places;
        places.reserve(static_cast<std::size_t>(r.matches));
        for_each_match(line, what, options, [&](qsizetype pos) { places.push_back(pos); });
        for (auto it = places.rbegin(); it != places.rend(); ++it) {
            cursor.setPosition(start + static_cast<int>(*it));
            cursor.setPosition(start + static_cast<int>(*it + what.size()), QTextCursor::KeepAnchor);
            cursor.insertText(replacement);
        }
    }
}

// matches must come in ascending order and must not overlap, as find_all gives them. The reserve
// is only the old length, and out grows beyond it when with is longer than the text it replaces.
QString replace_matches(QStringView text, const std::vector<Found>& matches, QStringView with) {
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const Found& f : matches) {
        out.append(text.sliced(at, f.pos - at));
        out.append(with);
        at = f.pos + f.length;
    }
    out.append(text.sliced(at));
    return out;
}

}  // namespace zpad
