// Printed pages: tabs, lines longer than the page, page breaks, the end of
// the text; the same pages made a piece of the text at a time, and of a
// document's characters from any place to any other, a block at a time.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <random>

#include "printlayout.h"

namespace {

using Pages = std::vector<zpad::PrintedPage>;

TEST(PrintLayout, LinesCutIntoPages) {
    const struct {
        const char* name;
        QString text;
        int columns;
        int rows;
        Pages pages;
    } cases[] = {
        {"empty text: one empty page", QString(), 10, 3, {{}}},
        {"a final line end adds no line", QStringLiteral("a\nb\n"), 10, 3, {{"a", "b"}}},
        {"empty lines are kept", QStringLiteral("a\n\n\nb"), 10, 5, {{"a", "", "", "b"}}},
        {"page break after rows lines", QStringLiteral("1\n2\n3\n4\n5"), 10, 2, {{"1", "2"}, {"3", "4"}, {"5"}}},
        {"a long line continues", QStringLiteral("abcdefg\nh"), 3, 10, {{"abc", "def", "g", "h"}}},
        {"a continued line across a page", QStringLiteral("abcdef"), 2, 2, {{"ab", "cd"}, {"ef"}}},
        {"tabs to columns of 8",
         QStringLiteral("a\tb\n\tc\nabcdefgh\ti"),
         40,
         5,
         {{"a       b", "        c", "abcdefgh        i"}}},
        {"editor separators", QStringLiteral("a\u2029b\u2028c"), 10, 5, {{"a", "b", "c"}}},
        {"at least one column and row", QStringLiteral("ab"), 0, 0, {{"a"}, {"b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zpad::paginate(c.text, c.columns, c.rows), c.pages);
    }
}

// What pages hold: their number, rows, empty rows and characters.
zpad::PageMaker::Count count_of(const Pages& pages) {
    zpad::PageMaker::Count n;
    n.pages = pages.size();
    for (const zpad::PrintedPage& page : pages)
        for (const QString& row : page) {
            ++n.rows;
            n.emptyRows += row.isEmpty() ? 1 : 0;
            n.characters += static_cast<std::uint64_t>(row.size());
        }
    return n;
}

// The pages a PageMaker hands out for text given in pieces of the lengths
// that piece gives (at least 1), and what it counted of them.
template <class Piece>
std::pair<Pages, zpad::PageMaker::Count> made(QStringView text, int columns, int rows, Piece piece) {
    Pages pages;
    zpad::PageMaker maker(columns, rows, [&pages](const zpad::PrintedPage& page) {
        pages.push_back(page);
        return true;
    });
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype n = std::min(piece(), text.size() - at);
        maker.add(text.sliced(at, n));
        at += n;
    }
    maker.finish();
    return {pages, maker.count()};
}

// The texts the page maker is held to paginate() on: every rule, where
// the rules meet (a tab across the end of a row, a line that fills its
// last row or the page exactly, separators at the end), and random texts
// of letters, blanks, tabs, long lines and empty lines.
std::vector<QString> texts() {
    std::vector<QString> all = {
        QString(),
        QStringLiteral("\n"),
        QStringLiteral("\n\n"),
        QStringLiteral("\u2028"),
        QStringLiteral("a"),
        QStringLiteral("a\nb\n"),
        QStringLiteral("a\n\n\nb\u2029"),
        QStringLiteral("abcdefghij\nklmnopqrstuvwxyz\n"),
        QStringLiteral("\t"),
        QStringLiteral("\t\t\t\n"),
        QStringLiteral("abc\tdefghij\tk\tlmnopqrs\t\tt"),
        QStringLiteral("a\u2028b\u2029c\nd\u2028\u2028"),
        QStringLiteral("x\u2028\t\u2029\t\n"),
        QString(64, u'x'),
        QString(64, u'\t') + QStringLiteral("\n") + QString(63, u'y'),
    };
    std::mt19937 random(20260215);
    const QChar alphabet[] = {u'a', u'b', u' ', u'\t', u'\n', QChar::ParagraphSeparator, QChar::LineSeparator};
    for (int i = 0; i < 300; ++i) {
        QString text;
        const int pieces = std::uniform_int_distribution<int>(0, 12)(random);
        for (int p = 0; p < pieces; ++p) {
            // Now and then a long run of one character.
            const QChar c = alphabet[std::uniform_int_distribution<int>(0, 6)(random)];
            const int run = std::uniform_int_distribution<int>(0, 3)(random) == 0
                                ? std::uniform_int_distribution<int>(1, 200)(random)
                                : 1;
            text += QString(run, c);
            for (int k = std::uniform_int_distribution<int>(0, 10)(random); k > 0; --k)
                text += alphabet[std::uniform_int_distribution<int>(0, 6)(random)];
        }
        all.push_back(text);
    }
    return all;
}

const std::pair<int, int> kGrids[] = {{1, 1}, {2, 3}, {3, 2}, {7, 4}, {8, 5}, {9, 1}, {16, 3}, {89, 69}};

TEST(PrintLayout, PagesMadeAPieceAtATimeAreThoseOfTheWholeText) {
    std::mt19937 random(7);
    for (const QString& text : texts()) {
        for (const auto& [columns, rows] : kGrids) {
            SCOPED_TRACE(testing::Message()
                         << "text \"" << text.toStdString() << "\", " << columns << " columns, " << rows << " rows");
            const Pages expected = zpad::paginate(text, columns, rows);
            const zpad::PageMaker::Count expectedCount = count_of(expected);
            // Whole, a character at a time, in random pieces.
            const auto whole = made(text, columns, rows, [&text] { return std::max<qsizetype>(text.size(), 1); });
            EXPECT_EQ(whole.first, expected);
            EXPECT_EQ(whole.second, expectedCount);
            const auto single = made(text, columns, rows, [] { return qsizetype{1}; });
            EXPECT_EQ(single.first, expected);
            EXPECT_EQ(single.second, expectedCount);
            const auto pieces =
                made(text, columns, rows, [&random] { return std::uniform_int_distribution<qsizetype>(1, 9)(random); });
            EXPECT_EQ(pieces.first, expected);
            // Counted only: the same count, nothing made.
            zpad::PageMaker counter(columns, rows);
            counter.add(text);
            counter.finish();
            EXPECT_EQ(counter.count(), expectedCount);
        }
    }
}

// A line end given on its own is a line end of the text.
TEST(PrintLayout, ALineEndGivenApartEndsTheLine) {
    for (const QString& text : texts()) {
        SCOPED_TRACE(text.toStdString());
        Pages pages;
        zpad::PageMaker maker(3, 2, [&pages](const zpad::PrintedPage& page) {
            pages.push_back(page);
            return true;
        });
        qsizetype from = 0;
        for (qsizetype at = 0; at <= text.size(); ++at) {
            if (at < text.size() && text[at] != u'\n') continue;
            maker.add(QStringView(text).sliced(from, at - from));
            if (at < text.size()) maker.endLine();
            from = at + 1;
        }
        maker.finish();
        EXPECT_EQ(pages, zpad::paginate(text, 3, 2));
    }
}

// A sink that says stop gets no page more, and nothing is laid out after.
TEST(PrintLayout, TheSinkStopsTheWork) {
    const QString text = QString(100, u'x');
    for (int stopAfter = 1; stopAfter <= 4; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        Pages pages;
        zpad::PageMaker maker(5, 2, [&](const zpad::PrintedPage& page) {
            pages.push_back(page);
            return static_cast<int>(pages.size()) < stopAfter;
        });
        maker.add(text);
        EXPECT_TRUE(maker.stopped());
        maker.add(text);
        maker.finish();
        const Pages all = zpad::paginate(text, 5, 2);
        EXPECT_EQ(pages, Pages(all.begin(), all.begin() + stopAfter));
    }
}

// The characters of a document from one place to another, given a block at
// a time, make the pages of the same characters as the cursor's selection
// gives them (U+2029 between blocks, U+2028 kept within a block): from and
// to the middle of lines, the starts and ends of blocks, the whole text.
TEST(PrintLayout, PagesOfADocumentFromAnyPlaceToAnyOther) {
    std::mt19937 random(2029);
    for (const QString& text : texts()) {
        // The editor's blocks hold no '\n' nor U+2029: those end blocks.
        QTextDocument doc;
        doc.setPlainText(text);
        QString raw = text;
        raw.replace(u'\n', QChar::ParagraphSeparator);
        ASSERT_EQ(doc.toRawText(), raw);
        const int end = doc.characterCount() - 1;
        std::vector<std::pair<int, int>> spans = {{0, end}, {0, 0}, {end, end}};
        for (int i = 0; i < 6; ++i) {
            int a = std::uniform_int_distribution<int>(0, end)(random);
            int b = std::uniform_int_distribution<int>(0, end)(random);
            spans.emplace_back(std::min(a, b), std::max(a, b));
        }
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            if (block.next().isValid())
                spans.emplace_back(block.position() + block.length() - 1, block.next().position());
        for (const auto& [from, to] : spans) {
            QTextCursor c(&doc);
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            for (const auto& [columns, rows] : {std::pair{3, 2}, std::pair{8, 5}, std::pair{89, 69}}) {
                SCOPED_TRACE(testing::Message() << "text \"" << text.toStdString() << "\" from " << from << " to " << to
                                                << ", " << columns << " columns, " << rows << " rows");
                Pages pages;
                zpad::PageMaker maker(columns, rows, [&pages](const zpad::PrintedPage& page) {
                    pages.push_back(page);
                    return true;
                });
                zpad::lay_out(doc, from, to, maker);
                EXPECT_EQ(pages, zpad::paginate(c.selectedText(), columns, rows));
            }
        }
    }
}

}  // namespace
