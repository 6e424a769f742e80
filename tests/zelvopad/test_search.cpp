// Find and Replace on tables of cases: direction, wrapping at the ends,
// case, whole words, and replacements that contain what they replace; the
// search of a document a line at a time against the search of its whole
// text.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <random>

#include "search.h"

namespace {

using zpad::FindOptions;
using zpad::Found;

// The three flags go into the aggregate in the order FindOptions declares its fields, so the
// tables read opts(true, false, true) as matching case, not whole words, searching down.
FindOptions opts(bool matchCase, bool wholeWord, bool down) { return {matchCase, wholeWord, down}; }

// The table shows the rules of direction. Down takes the first match starting at or after from. Up
// takes the last match ending at or before from. So in "abc abc", up from 7 gives 4, because that
// match ends at 7. Up from 6 gives 0, because the match at 4 ends after 6. With no match on that
// side, the search wraps to the other end, and a start of 99 in "ab" still finds the "b" at 1.
TEST(Find, NextMatchFromAPosition) {
    const FindOptions down = opts(false, false, true);
    const FindOptions up = opts(false, false, false);
    const struct {
        const char* name;
        QString text;
        QString what;
        qsizetype from;
        FindOptions options;
        qsizetype pos;  // -1: not found
    } cases[] = {
        {"down from the start", QStringLiteral("abc abc"), QStringLiteral("abc"), 0, down, 0},
        {"down after the first", QStringLiteral("abc abc"), QStringLiteral("abc"), 1, down, 4},
        {"down past the last wraps to the first", QStringLiteral("abc abc"), QStringLiteral("abc"), 5, down, 0},
        {"down from the end wraps", QStringLiteral("xx abc"), QStringLiteral("abc"), 6, down, 3},
        {"up finds the match ending before", QStringLiteral("abc abc"), QStringLiteral("abc"), 7, up, 4},
        {"up skips a match that ends after", QStringLiteral("abc abc"), QStringLiteral("abc"), 6, up, 0},
        {"up before the first wraps to the last", QStringLiteral("abc abc"), QStringLiteral("abc"), 2, up, 4},
        {"up from the start wraps", QStringLiteral("abc x"), QStringLiteral("abc"), 0, up, 0},
        {"case ignored", QStringLiteral("Vesta VESTA"), QStringLiteral("vesta"), 1, down, 6},
        {"case ignored in Windows-1252 letters", QStringLiteral("\u0160koda"), QStringLiteral("\u0161KODA"), 0, down,
         0},
        {"case matched", QStringLiteral("Vesta VESTA vesta"), QStringLiteral("vesta"), 0, opts(true, false, true), 12},
        {"case matched, none", QStringLiteral("Vesta"), QStringLiteral("vesta"), 0, opts(true, false, true), -1},
        {"whole word skips a part of a word", QStringLiteral("Ceres1 Ceres"), QStringLiteral("Ceres"), 0,
         opts(false, true, true), 7},
        {"whole word: underscore joins words", QStringLiteral("a_b b"), QStringLiteral("b"), 0, opts(false, true, true),
         4},
        {"whole word: punctuation breaks words", QStringLiteral("(12)"), QStringLiteral("12"), 0,
         opts(false, true, true), 1},
        {"whole word: a text that begins with a blank", QStringLiteral("x1 22"), QStringLiteral(" 22"), 0,
         opts(false, true, true), 2},
        {"whole word up", QStringLiteral("ab ab abc"), QStringLiteral("ab"), 9, opts(false, true, false), 3},
        {"whole word, none", QStringLiteral("abc"), QStringLiteral("ab"), 0, opts(false, true, true), -1},
        {"across a line break", QStringLiteral("12\u2029 34"), QStringLiteral("34"), 0, down, 4},
        {"no match at all", QStringLiteral("abc"), QStringLiteral("x"), 0, down, -1},
        {"nothing to find", QStringLiteral("abc"), QString(), 0, down, -1},
        {"longer than the text", QStringLiteral("ab"), QStringLiteral("abc"), 0, up, -1},
        {"a start beyond the text", QStringLiteral("ab"), QStringLiteral("b"), 99, up, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Found f = zpad::find_next(c.text, c.what, c.from, c.options);
        EXPECT_EQ(f.pos, c.pos);
        // The length is checked only for a match. It must be the length of what, including when
        // case is ignored.
        if (f.found()) {
            EXPECT_EQ(f.length, c.what.size());
        }
    }
}

// matches_at tests only the given position. "ceres" at 6 matches with case but fails as a whole
// word, since the X after it continues the word. "sX?" at 10 would need a twelfth unit that the
// text lacks. A negative position never matches.
TEST(Find, MatchAtAPosition) {
    const QString text = QStringLiteral("Ceres ceresX");
    EXPECT_TRUE(zpad::matches_at(text, 0, QStringLiteral("CERES"), opts(false, false, true)));
    EXPECT_FALSE(zpad::matches_at(text, 0, QStringLiteral("CERES"), opts(true, false, true)));
    EXPECT_TRUE(zpad::matches_at(text, 6, QStringLiteral("ceres"), opts(true, false, true)));
    EXPECT_FALSE(zpad::matches_at(text, 6, QStringLiteral("ceres"), opts(true, true, true)));
    EXPECT_FALSE(zpad::matches_at(text, 10, QStringLiteral("sX?"), opts(false, false, true)));
    EXPECT_FALSE(zpad::matches_at(text, -1, QStringLiteral("C"), opts(false, false, true)));
}

// All matches are found first and then replaced, so they never overlap. In "aaaaa", "aa" is found
// at 0 and 2, and the last "a" is left, giving "bba". A replacement that contains the text is not
// searched again.
TEST(Replace, AllMatchesReplaced) {
    const struct {
        const char* name;
        QString text;
        QString what;
        QString with;
        FindOptions options;
        QString result;
        // The count is size_t so that it compares with the vector's size without a sign mismatch.
        std::size_t count;
    } cases[] = {
        {"every one",
         QStringLiteral("a-b-c"),
         QStringLiteral("-"),
         QStringLiteral("+"),
         {},
         QStringLiteral("a+b+c"),
         2},
        {"no overlapping matches",
         QStringLiteral("aaaaa"),
         QStringLiteral("aa"),
         QStringLiteral("b"),
         {},
         QStringLiteral("bba"),
         2},
        {"a replacement containing the text",
         QStringLiteral("a a"),
         QStringLiteral("a"),
         QStringLiteral("aa"),
         {},
         QStringLiteral("aa aa"),
         2},
        {"deleting", QStringLiteral("1 2  3"), QStringLiteral(" "), QString(), {}, QStringLiteral("123"), 3},
        {"whole words only", QStringLiteral("an ant an"), QStringLiteral("an"), QStringLiteral("a"),
         opts(false, true, true), QStringLiteral("a ant a"), 2},
        {"case matched", QStringLiteral("Obs obs OBS"), QStringLiteral("obs"), QStringLiteral("568"),
         opts(true, false, true), QStringLiteral("Obs 568 OBS"), 1},
        {"case ignored",
         QStringLiteral("Obs obs OBS"),
         QStringLiteral("obs"),
         QStringLiteral("568"),
         {},
         QStringLiteral("568 568 568"),
         3},
        {"none", QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("y"), {}, QStringLiteral("abc"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The matches come from the unchanged text, and replace_matches rebuilds it from them.
        // This is why the count and the result are checked from one search.
        const std::vector<Found> all = zpad::find_all(c.text, c.what, c.options);
        EXPECT_EQ(all.size(), c.count);
        EXPECT_EQ(zpad::replace_matches(c.text, all, c.with), c.result);
    }
}

// A document is searched a line at a time and finds what the search of its
// whole text finds (lines joined by U+2029, as the document holds them),
// from every position, in both directions, with and without case and whole
// words: over random texts of words, blanks, underscores, line breaks
// within lines (U+2028) and empty lines.
TEST(Find, ADocumentFindsWhatItsWholeTextFinds) {
    // The fixed seed makes every run build the same texts, so a failure shown by its trace can be
    // reproduced.
    std::mt19937 random(66);
    // setPlainText turns "\n" into a new block, while the line separator stays inside its block.
    // "_" and "b1" join words, so whole-word boundaries fall both inside and across lines.
    const QString pieces[] = {QStringLiteral("ab"),          QStringLiteral("Ab"), QStringLiteral("a"),
                              QStringLiteral(" "),           QStringLiteral("_"),  QStringLiteral("\n"),
                              QString(QChar::LineSeparator), QStringLiteral("b1")};
    const QString whats[] = {QStringLiteral("ab"), QStringLiteral("a"),  QStringLiteral("b a"),
                             QStringLiteral("AB"), QStringLiteral("_a"), QStringLiteral("b1 ")};
    int compared = 0;
    for (int t = 0; t < 60; ++t) {
        QString text;
        const int n = static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
        QTextDocument doc;
        doc.setPlainText(text);
        // toRawText keeps the separators as the document stores them, unlike toPlainText, so each
        // position in whole is the same position in doc.
        const QString whole = doc.toRawText();
        SCOPED_TRACE(whole.toStdString());
        for (const QString& what : whats) {
            // Bit 1 matches case, bit 2 asks for whole words and bit 4 searches down. The eight
            // values cover every combination.
            for (int flags = 0; flags < 8; ++flags) {
                const FindOptions o = opts(flags & 1, flags & 2, flags & 4);
                const std::vector<Found> all = zpad::find_all(whole, what, o);
                ASSERT_EQ(zpad::find_all(doc, what, o), all) << what.toStdString() << " " << flags;
                // Positions run from one before the text to one past its end, so clamping and
                // wrapping at both ends must agree too.
                for (qsizetype from = -1; from <= whole.size() + 1; ++from) {
                    ASSERT_EQ(zpad::find_next(doc, what, from, o), zpad::find_next(whole, what, from, o))
                        << what.toStdString() << " from " << from << " " << flags;
                    ASSERT_EQ(zpad::matches_at(doc, from, what, o), zpad::matches_at(whole, from, what, o))
                        << what.toStdString() << " at " << from << " " << flags;
                    ++compared;
                }
            }
        }
    }
    // The floor shows that the texts had length. Empty texts alone would give 60 × 6 × 8 × 3
    // positions = 8640 comparisons.
    EXPECT_GT(compared, 10000);
}

}  // namespace
