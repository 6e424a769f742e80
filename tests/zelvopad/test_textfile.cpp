// Files come back byte for byte: the code page, every line's own line end,
// a missing last line end; edits change only what the user changed.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <random>

#include "linediff.h"
#include "pad_support.h"
#include "textfile.h"

namespace {

using zpad::LineEnd;
using zpad::TextFile;

TEST(TextFile, UneditedTextGivesTheFileBack) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR LF lines", "line 1\r\nline 2\r\n"},
        {"LF lines", "line 1\nline 2\n"},
        {"CR lines", "line 1\rline 2\r"},
        {"no line end after the last line", "line 1\r\nline 2"},
        {"mixed line ends, a lone CR inside a CR LF file", "a\r\nb\nc\rd\r\r\ne"},
        {"empty lines and a blank line", "\r\n\r\n   \r\n"},
        {"empty file", ""},
        {"one line end", "\r\n"},
        {"every byte value", padtest::all_byte_values()},
        {"Windows-1252 letters, tab, trailing blanks",
         "K\x8A\x9Aoda \xE9t\xE9\t\x80 1\xA0\x32  \r\n\x81\x8D\x8F\x90\x9D\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextFile file(c.bytes);
        const TextFile::Bytes out = file.bytesOf(file.text());
        EXPECT_EQ(out.bytes, c.bytes);
        EXPECT_EQ(out.unwritable, 0);
    }
}

TEST(TextFile, TextShowsLinesJoinedByNewline) {
    const TextFile file(std::string("A\xE9\r\nB\rC\nD"));
    EXPECT_EQ(file.text(), QStringLiteral("A\u00E9\nB\nC\nD"));
    EXPECT_EQ(TextFile(std::string("x\r\n")).text(), QStringLiteral("x\n"));
}

TEST(TextFile, TheTextInPiecesIsTheWholeText) {
    const std::string bytes = "a\r\nbb\nccc\rdddd\r\n\r\n" + padtest::all_byte_values();
    const TextFile file(bytes);
    ASSERT_EQ(file.lines(), 8u);  // the byte values hold a LF and a CR
    for (const std::size_t step : {1u, 2u, 3u, 7u, 8u, 100u}) {
        SCOPED_TRACE(step);
        QString joined;
        for (std::size_t first = 0; first < file.lines(); first += step) joined += file.text(first, step);
        EXPECT_EQ(joined, file.text());
    }
    EXPECT_EQ(file.text(1, 2), QStringLiteral("bb\nccc\n"));
    EXPECT_EQ(file.text(8, 1), QString());
    EXPECT_EQ(TextFile().lines(), 1u);
    EXPECT_EQ(TextFile().text(), QString());
}

TEST(TextFile, UsualLineEndIsTheMostFrequentOne) {
    const struct {
        std::string bytes;
        LineEnd usual;
    } cases[] = {
        {"a\nb\nc\r\nd", LineEnd::Lf}, {"a\r\nb\r\nc\n", LineEnd::CrLf},
        {"a\rb\rc\n", LineEnd::Cr},    {"a\nb\r\n", LineEnd::CrLf},  // a tie: CR LF
        {"one line", LineEnd::CrLf},   {"", LineEnd::CrLf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(TextFile(c.bytes).usualLineEnd(), c.usual);
    }
}

// The lines are followed through edits anywhere in the file, however many
// lines were added or removed: each unchanged line keeps its own end, a line
// changed in place the end of the line it was, an added line the end of the
// line before it; the usual end goes only where no line had one (at the top,
// after a last line that had none).
TEST(TextFile, EditsKeepTheLineEndsOfTheLinesAroundThem) {
    const struct {
        const char* name;
        std::string before;
        QString edited;
        std::string after;
    } cases[] = {
        {"one character changed", "ab\r\ncd\r\n", QStringLiteral("ab\ncD\n"), "ab\r\ncD\r\n"},
        {"a line added to an LF file gets LF", "a\nb\n", QStringLiteral("a\nnew\nb\n"), "a\nnew\nb\n"},
        {"a line added to a mixed file", "a\r\nb\nc", QStringLiteral("a\nx\nb\nc"), "a\r\nx\r\nb\nc"},
        {"a line removed from a mixed file", "a\r\nb\nc\rd", QStringLiteral("a\nc\nd"), "a\r\nc\rd"},
        {"same number of lines: each keeps its end", "a\nb\r\nc\rd", QStringLiteral("A\nB\nC\nD"), "A\nB\r\nC\rD"},
        {"text added after a last line without end", "a\r\nb", QStringLiteral("a\nb\nc"), "a\r\nb\r\nc"},
        {"the last line end removed", "a\r\nb\r\n", QStringLiteral("a\nb"), "a\r\nb"},
        {"paragraph and line separators of the editor", "a\nb\n", QStringLiteral("a\u2029b\u2028c\u2029"), "a\nb\nc\n"},
        {"a new file ends its lines with CR LF", "", QStringLiteral("x\ny\n"), "x\r\ny\r\n"},
        {"a letter typed on the first line and a new last line (usual end CR)", "a\nb\rc\rd\re\r\nf\ng",
         QStringLiteral("Aa\nb\nc\nd\ne\nf\ng\nNEW"), "Aa\nb\rc\rd\re\r\nf\ng\rNEW"},
        {"a line inserted in the middle", "a\r\nb\nc\rd\ne", QStringLiteral("a\nb\nx\nc\nd\ne"), "a\r\nb\nx\nc\rd\ne"},
        {"two lines inserted after a lone CR (usual end CR LF)", "a\r\nb\r\nc\rd\r\ne",
         QStringLiteral("a\nb\nc\nx\ny\nd\ne"), "a\r\nb\r\nc\rx\ry\rd\r\ne"},
        {"a line removed and another changed", "1\r\n2\n3\r4\r\n5\n6", QStringLiteral("1\n3\n4\nfive\n6"),
         "1\r\n3\r4\r\nfive\n6"},
        {"two lines added at the top, the last line removed (a tie: CR LF)", "a\rb\nc\r\nd",
         QStringLiteral("n1\nn2\na\nb\nc"), "n1\r\nn2\r\na\rb\nc"},
        {"a line added among empty lines of different ends", "x\r\n\n\r\n\ry", QStringLiteral("x\nz\n\n\n\ny"),
         "x\r\nz\r\n\n\r\n\ry"},
        {"no line occurs once: the first line removed, one changed, one added (a tie: LF)", "p\rq\np\r\nq\rZ\nend",
         QStringLiteral("q\np\nq\np\nY\nend"), "q\np\r\nq\rp\nY\nend"},
        {"lines removed at both ends and in the middle", "h\r\na\nb\rc\nd\r\ne\rt\n", QStringLiteral("a\nb\nd\ne"),
         "a\nb\rd\r\ne"},
        {"every line changed, one more at the end (usual LF)", "a\nb\r\nc\n", QStringLiteral("A\nB\nC\nD"),
         "A\nB\r\nC\nD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextFile(c.before).bytesOf(c.edited).bytes, c.after);
    }
}

// A large region of changed lines in which no line occurs once: lines that
// repeat ("a" LF and "b" CR LF in turn), the first and last lines changed
// and one line removed. Each line left as it was keeps its own end, at
// every size.
TEST(TextFile, RepeatedLinesKeepTheirEndsWhereALineWasRemoved) {
    for (const int pairs : {3, 150, 2000}) {
        SCOPED_TRACE(pairs);
        std::string before = "A\r\n";
        for (int i = 0; i < pairs; ++i) before += "a\nb\r\n";
        before += "B";
        // "A" and "B" changed, the "a" of the second pair removed.
        QString edited = QStringLiteral("A2\n");
        std::string after = "A2\r\n";
        for (int i = 0; i < pairs; ++i) {
            if (i != 1) {
                edited += QStringLiteral("a\n");
                after += "a\n";
            }
            edited += QStringLiteral("b\n");
            after += "b\r\n";
        }
        edited += QStringLiteral("B2");
        after += "B2";
        EXPECT_EQ(TextFile(before).bytesOf(edited).bytes, after);
    }
}

// Random edits of files whose lines repeat (six texts, each with a line end
// of its own: CR LF, LF or CR): lines removed, lines added and lines changed
// to texts of their own. Every line left as it was comes back with its own
// end, byte for byte; the lines' texts are those of the editor. (The empty
// line ends in CR LF: after a CR, an LF of its own would join that CR.)
TEST(TextFile, RandomEditsOfMixedEndFilesKeepEveryKeptLinesEnd) {
    const char* texts[] = {"a", "b", "obs 1", "", "a ", "obs 2"};
    const char* ends[] = {"\r\n", "\n", "\r", "\r\n", "\r\n", "\r"};
    std::mt19937 random(46);
    struct Size {
        int lines, edits;
    };
    for (const Size size : {Size{8, 2}, Size{40, 5}, Size{400, 3}, Size{3000, 60}, Size{3000, 400}}) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << size.lines << " lines, " << size.edits << " edits, round " << round);
            std::vector<int> old;  // the text of each line, as its index in texts
            std::string before;
            for (int i = 0; i < size.lines; ++i) {
                old.push_back(static_cast<int>(random() % 6));
                before += std::string(texts[old.back()]) + ends[old.back()];
            }
            // The edited lines: an index into texts for a line kept, -1 - k
            // for the k-th line of a text of its own.
            std::vector<int> now = old;
            for (int e = 0, added = 0; e < size.edits; ++e) {
                const std::size_t at = random() % (now.size() + 1);
                switch (random() % 3) {
                    case 0:
                        if (at < now.size()) now.erase(now.begin() + static_cast<std::ptrdiff_t>(at));
                        break;
                    case 1:
                        now.insert(now.begin() + static_cast<std::ptrdiff_t>(at), -1 - added++);
                        break;
                    default:
                        if (at < now.size()) now[at] = -1 - added++;
                }
            }
            QStringList lines;
            for (const int t : now)
                lines << (t >= 0 ? QString::fromLatin1(texts[t]) : QStringLiteral("new %1").arg(-1 - t));
            lines << QString();  // the file ends with a line end
            const std::string out = TextFile(before).bytesOf(lines.join(u'\n')).bytes;

            // The output read back line by line: a kept line with its own
            // end, any line with the editor's text.
            std::string expected;
            std::size_t at = 0;
            for (const int t : now) {
                const std::string text = t >= 0 ? texts[t] : "new " + std::to_string(-1 - t);
                expected += text;
                at += text.size();
                const std::size_t endSize = out.compare(at, 2, "\r\n") == 0 ? 2 : 1;
                expected += t >= 0 ? std::string(ends[t]) : out.substr(at, endSize);
                at += t >= 0 ? std::string(ends[t]).size() : endSize;
            }
            ASSERT_EQ(out, expected);
        }
    }
}

// The line diff finds a longest common subsequence of lines: against the
// length that the textbook dynamic programme gives, on random lists over two
// to four distinct lines; the lines in common are paired in order, each
// with a line of its own hash.
TEST(LineDiff, FindsALongestCommonSubsequence) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        const std::size_t alphabet = 2 + round % 3;
        std::vector<std::uint64_t> a(random() % 70), b;
        for (auto& v : a) v = random() % alphabet;
        b = a;
        for (int e = static_cast<int>(random() % 20); e-- > 0;) {
            const std::size_t at = random() % (b.size() + 1);
            if (random() % 2 == 0 && at < b.size())
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
            else
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), random() % alphabet);
        }
        std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
        for (std::size_t i = a.size(); i-- > 0;)
            for (std::size_t j = b.size(); j-- > 0;)
                lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        const std::vector<std::ptrdiff_t> from = zpad::follow_lines(a, b);
        ASSERT_EQ(from.size(), b.size());
        int same = 0;
        std::ptrdiff_t last = -1;
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (from[j] < 0) continue;
            ASSERT_GT(from[j], last) << "round " << round;
            last = from[j];
            if (a[static_cast<std::size_t>(from[j])] == b[j]) ++same;
        }
        EXPECT_EQ(same, lcs[0][0]) << "round " << round;
    }
    // Two long lists that differ everywhere: the search stops at its cost
    // limit and still pairs lines in order, equal ones only where it says
    // they are in common.
    std::vector<std::uint64_t> a(20000), b(20000);
    for (auto& v : a) v = random() % 2;
    for (auto& v : b) v = random() % 2;
    const std::vector<std::ptrdiff_t> from = zpad::follow_lines(a, b);
    std::ptrdiff_t last = -1;
    std::size_t same = 0;
    for (std::size_t j = 0; j < b.size(); ++j)
        if (from[j] >= 0) {
            ASSERT_GT(from[j], last);
            last = from[j];
            same += a[static_cast<std::size_t>(from[j])] == b[j];
        }
    EXPECT_GT(same, b.size() / 2);  // random halves share about 0.8 of their length
}

TEST(TextFile, CharactersOutsideTheCodePageAreCountedAndWrittenAsQuestionMarks) {
    const TextFile::Bytes out = TextFile().bytesOf(QStringLiteral("\u20AC \u2264 ? \u0160 \u4E2D"));
    EXPECT_EQ(out.bytes, "\x80 ? ? \x8A ?");
    EXPECT_EQ(out.unwritable, 2);
}

TEST(TextFileIo, WritesReadsAndReportsFailures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("obs list.oc"));
    QString error;
    const std::string bytes = padtest::all_byte_values();
    ASSERT_TRUE(zpad::write_file(path, bytes, &error)) << error.toStdString();
    EXPECT_EQ(padtest::read_bytes(path), bytes);
    EXPECT_EQ(zpad::read_file(path, &error), bytes);

    // Replacing a file keeps its permissions.
    namespace fs = std::filesystem;
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path.toStdString(), mode);
    ASSERT_TRUE(zpad::write_file(path, "new", &error));
    EXPECT_EQ(padtest::read_bytes(path), "new");
    EXPECT_EQ(fs::status(path.toStdString()).permissions(), mode);

    // A file inside a file, a missing file and a directory fail with a reason.
    error.clear();
    EXPECT_FALSE(zpad::write_file(path + QStringLiteral("/x"), "data", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(padtest::read_bytes(path), "new");
    for (const QString& bad : {dir.filePath(QStringLiteral("missing")), dir.path()}) {
        error.clear();
        EXPECT_FALSE(zpad::read_file(bad, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

}  // namespace
