#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "framework/binfile.h"
#include "framework/cp1252.h"

namespace zpad {

namespace {

bool is_line_break(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

// The lines of an editor text; one (empty) line for an empty text.
std::vector<QStringView> split_lines(QStringView text) {
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (is_line_break(text[i])) {
            lines.push_back(text.sliced(start, i - start));
            start = i + 1;
        }
    lines.push_back(text.sliced(start));
    return lines;
}

constexpr std::string_view line_end_bytes(LineEnd e) {
    switch (e) {
        case LineEnd::Lf:
            return "\n";
        case LineEnd::Cr:
            return "\r";
        case LineEnd::CrLf:
            break;
    }
    return "\r\n";
}

constexpr std::size_t line_end_size(LineEnd e) { return e == LineEnd::CrLf ? 2 : 1; }

// A line of the file and one of the editor are the same text.
bool same_line(std::string_view bytes, QStringView text) {
    if (bytes.size() != static_cast<std::size_t>(text.size())) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (fw::cp1252Char(static_cast<unsigned char>(bytes[i])) != text[static_cast<qsizetype>(i)].unicode())
            return false;
    return true;
}

}  // namespace

TextFile::TextFile(std::string bytes) : bytes_(std::move(bytes)) {
    const std::string_view b = bytes_;
    const std::size_t n = b.size();
    std::array<std::size_t, 3> counts{};
    starts_.reserve(static_cast<std::size_t>(std::count(b.begin(), b.end(), '\n')) + 1);
    starts_.push_back(0);
    for (std::size_t r = 0; r < n; ++r) {
        const char c = b[r];
        if (c != '\r' && c != '\n') continue;
        LineEnd end = LineEnd::Lf;
        if (c == '\r') {
            end = LineEnd::Cr;
            if (r + 1 < n && b[r + 1] == '\n') {
                end = LineEnd::CrLf;
                ++r;
            }
        }
        ends_.push_back(end);
        ++counts[static_cast<std::size_t>(end)];
        starts_.push_back(r + 1);
    }
    // The most frequent end; on a tie the first of CR LF, LF, CR.
    const auto most = std::max_element(counts.begin(), counts.end());
    if (*most > 0) usual_ = static_cast<LineEnd>(most - counts.begin());
}

std::string_view TextFile::line(std::size_t i) const {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - line_end_size(ends_[i]) : bytes_.size();
    return std::string_view(bytes_).substr(starts_[i], end - starts_[i]);
}

QString TextFile::text(std::size_t first, std::size_t count) const {
    const std::size_t last = std::min(first + count, lines());
    if (first >= last) return {};
    const std::size_t from = starts_[first];
    const std::size_t to = last < lines() ? starts_[last] : bytes_.size();
    QString s(static_cast<qsizetype>(to - from), Qt::Uninitialized);
    QChar* d = s.data();
    qsizetype w = 0;
    for (std::size_t i = first; i < last; ++i) {
        for (const char c : line(i)) d[w++] = QChar(fw::cp1252Char(static_cast<unsigned char>(c)));
        if (i + 1 < lines()) d[w++] = u'\n';
    }
    s.truncate(w);
    return s;
}

namespace {

// A hash of a line's characters, the same for a line of the file (bytes in
// the code page) and one of the editor (characters) that hold one text.
std::uint64_t line_hash(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) h = (h ^ fw::cp1252Char(static_cast<unsigned char>(c))) * 1099511628211ull;
    return h;
}
std::uint64_t line_hash(QStringView text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const QChar c : text) h = (h ^ c.unicode()) * 1099511628211ull;
    return h;
}

// Regions no larger than this (old lines times new lines) are compared line
// by line when no line of them is unique.
constexpr std::size_t kSmallRegion = std::size_t{1} << 16;

}  // namespace

std::vector<std::ptrdiff_t> TextFile::followLines(const std::vector<QStringView>& now) const {
    const std::size_t n = lines();
    const std::size_t m = now.size();
    std::vector<std::ptrdiff_t> from(m, -1);
    const auto same = [&](std::size_t i, std::size_t j) { return same_line(line(i), now[j]); };
    // The hashes of the lines, each computed once: when the first region
    // (the whole text less the lines it begins and ends with unchanged)
    // needs them. Every later region lies within that one.
    std::vector<std::uint64_t> oldHash, newHash;

    // Regions of old lines [o0, o1) and new lines [n0, n1) still to follow.
    struct Region {
        std::size_t o0, o1, n0, n1;
    };
    std::vector<Region> work{{0, n, 0, m}};
    while (!work.empty()) {
        Region r = work.back();
        work.pop_back();
        // The lines the region begins and ends with unchanged.
        while (r.o0 < r.o1 && r.n0 < r.n1 && same(r.o0, r.n0)) from[r.n0++] = static_cast<std::ptrdiff_t>(r.o0++);
        while (r.o0 < r.o1 && r.n0 < r.n1 && same(r.o1 - 1, r.n1 - 1))
            from[--r.n1] = static_cast<std::ptrdiff_t>(--r.o1);
        if (r.o0 == r.o1 || r.n0 == r.n1) continue;  // lines only added or only removed
        if (oldHash.empty()) {
            oldHash.resize(n);
            newHash.resize(m);
            for (std::size_t i = r.o0; i < r.o1; ++i) oldHash[i] = line_hash(line(i));
            for (std::size_t j = r.n0; j < r.n1; ++j) newHash[j] = line_hash(now[j]);
        }

        // Anchors: the lines that occur once in the old region and once in
        // the new one, the longest run of them in the same order in both.
        struct Count {
            std::size_t inOld = 0, inNew = 0, oldAt = 0, newAt = 0;
        };
        std::unordered_map<std::uint64_t, Count> counts;
        counts.reserve((r.o1 - r.o0) + (r.n1 - r.n0));
        for (std::size_t i = r.o0; i < r.o1; ++i) {
            Count& c = counts[oldHash[i]];
            ++c.inOld;
            c.oldAt = i;
        }
        for (std::size_t j = r.n0; j < r.n1; ++j) {
            const auto it = counts.find(newHash[j]);
            if (it == counts.end()) continue;
            ++it->second.inNew;
            it->second.newAt = j;
        }
        std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (new, old), by new line
        for (std::size_t j = r.n0; j < r.n1; ++j) {
            const auto it = counts.find(newHash[j]);
            if (it == counts.end()) continue;
            const Count& c = it->second;
            if (c.inOld == 1 && c.inNew == 1 && same(c.oldAt, j)) pairs.emplace_back(j, c.oldAt);
        }
        std::vector<std::pair<std::size_t, std::size_t>> anchors;
        if (!pairs.empty()) {
            // Longest increasing run of old lines (patience sorting).
            std::vector<std::size_t> tails;  // index into pairs of the last of each run length
            std::vector<std::ptrdiff_t> before(pairs.size(), -1);
            for (std::size_t k = 0; k < pairs.size(); ++k) {
                const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[k].second,
                                                 [&](std::size_t t, std::size_t old) { return pairs[t].second < old; });
                if (at != tails.begin()) before[k] = static_cast<std::ptrdiff_t>(*(at - 1));
                if (at == tails.end())
                    tails.push_back(k);
                else
                    *at = k;
            }
            for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(tails.back()); k >= 0;
                 k = before[static_cast<std::size_t>(k)])
                anchors.push_back(pairs[static_cast<std::size_t>(k)]);
            std::reverse(anchors.begin(), anchors.end());
        } else if ((r.o1 - r.o0) * (r.n1 - r.n0) <= kSmallRegion) {
            // No unique line: the longest common run of lines, line by line.
            const std::size_t rows = r.o1 - r.o0, cols = r.n1 - r.n0;
            std::vector<std::uint32_t> len((rows + 1) * (cols + 1), 0);
            const auto at = [&](std::size_t a, std::size_t b) -> std::uint32_t& { return len[a * (cols + 1) + b]; };
            for (std::size_t a = rows; a-- > 0;)
                for (std::size_t b = cols; b-- > 0;)
                    at(a, b) = same(r.o0 + a, r.n0 + b) ? at(a + 1, b + 1) + 1 : std::max(at(a + 1, b), at(a, b + 1));
            for (std::size_t a = 0, b = 0; a < rows && b < cols;) {
                if (same(r.o0 + a, r.n0 + b)) {
                    anchors.emplace_back(r.n0 + b, r.o0 + a);
                    ++a, ++b;
                } else if (at(a + 1, b) >= at(a, b + 1)) {
                    ++a;
                } else {
                    ++b;
                }
            }
        }
        if (pairs.empty()) {
            // The lines between the matched ones were changed in place: each
            // changed line stands for the old line at its place, in order.
            std::size_t o = r.o0, j = r.n0;
            anchors.emplace_back(r.n1, r.o1);
            for (const auto& [an, ao] : anchors) {
                for (std::size_t t = 0; o + t < ao && j + t < an; ++t) from[j + t] = static_cast<std::ptrdiff_t>(o + t);
                if (an < r.n1) from[an] = static_cast<std::ptrdiff_t>(ao);
                o = ao + 1;
                j = an + 1;
            }
            continue;
        }
        // The anchors are unchanged lines; the regions between them are
        // followed in turn.
        std::size_t o = r.o0, j = r.n0;
        for (const auto& [an, ao] : anchors) {
            from[an] = static_cast<std::ptrdiff_t>(ao);
            work.push_back({o, ao, j, an});
            o = ao + 1;
            j = an + 1;
        }
        work.push_back({o, r.o1, j, r.n1});
    }
    return from;
}

TextFile::Bytes TextFile::bytesOf(QStringView edited) const {
    const std::vector<QStringView> now = split_lines(edited);
    const std::size_t n = lines();
    const std::size_t m = now.size();
    // Each line of the edited text is followed by the end of the old line it
    // stands for (itself unchanged, or the line it was changed from), as long
    // as that line had one; an added line takes the end of the line before
    // it, and the usual end at the top or after a line that had none.
    const std::vector<std::ptrdiff_t> from = followLines(now);
    Bytes out;
    out.bytes.reserve(static_cast<std::size_t>(edited.size()) + m);
    LineEnd before = usual_;
    for (std::size_t j = 0; j < m; ++j) {
        out.unwritable += static_cast<qsizetype>(fw::appendCp1252(out.bytes, now[j]));
        if (j + 1 == m) break;
        const std::ptrdiff_t i = from[j];
        LineEnd end = before;
        if (i >= 0) end = static_cast<std::size_t>(i) + 1 < n ? ends_[static_cast<std::size_t>(i)] : usual_;
        out.bytes += line_end_bytes(end);
        before = end;
    }
    return out;
}

std::optional<std::string> read_file(const QString& path, QString* error) {
    fw::ReadResult r = fw::read_file(QFile::encodeName(path).toStdString(), fw::kMaxTextFileBytes);
    if (!r) {
        *error = QString::fromStdString(r.reason);
        return std::nullopt;
    }
    return std::move(r.bytes);
}

bool write_file(const QString& path, std::string_view bytes, QString* error) {
    const fw::WriteStatus s = fw::write_file(QFile::encodeName(path).toStdString(), bytes);
    if (!s) *error = QString::fromStdString(s.reason);
    return static_cast<bool>(s);
}

}  // namespace zpad
