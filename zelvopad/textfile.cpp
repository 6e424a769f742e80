#include "textfile.h"

#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <utility>

#include "framework/binfile.h"
#include "framework/cp1252.h"
#include "framework/memlimit.h"
#include "linediff.h"

namespace zpad {

namespace {

bool is_line_break(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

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

}  // namespace

TextFile::TextFile(std::string bytes) : bytes_(std::move(bytes)) {
    const std::string_view b = bytes_;
    const std::size_t n = b.size();
    std::array<std::size_t, 3> counts{};
    // One start for each line and one more, one end for each line.
    const auto lines = static_cast<std::size_t>(fw::count_lines(b, fw::LineEnds::Any));
    starts_.reserve(lines + 1);
    ends_.reserve(lines);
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
        longest_ = std::max(longest_, r + 1 - line_end_size(end) - starts_.back());
        starts_.push_back(r + 1);
    }
    longest_ = std::max(longest_, n - starts_.back());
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
// the code page) and one of the editor (characters) that hold one text
// (64-bit FNV-1a): lines of equal hashes are taken as the same line.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;
constexpr std::uint64_t kHashPrime = 1099511628211ull;
std::uint64_t line_hash(std::string_view bytes) {
    static const std::array<char16_t, 256> chars = [] {
        std::array<char16_t, 256> t{};
        for (std::size_t b = 0; b < t.size(); ++b) t[b] = fw::cp1252Char(static_cast<unsigned char>(b));
        return t;
    }();
    std::uint64_t h = kHashStart;
    for (const char c : bytes) h = (h ^ chars[static_cast<unsigned char>(c)]) * kHashPrime;
    return h;
}
std::uint64_t line_hash(QStringView text) {
    std::uint64_t h = kHashStart;
    for (const QChar c : text) h = (h ^ c.unicode()) * kHashPrime;
    return h;
}

// An editor's text held whole.
class WholeText : public EditedText {
public:
    explicit WholeText(QStringView text) : text_(text) {}
    void forEachLine(const std::function<void(QStringView)>& line) const override {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text_.size(); ++i)
            if (is_line_break(text_[i])) {
                line(text_.sliced(start, i - start));
                start = i + 1;
            }
        line(text_.sliced(start));
    }

private:
    QStringView text_;
};

// Lines between two reports of progress.
constexpr std::size_t kLinesPerReport = 1 << 16;

}  // namespace

TextFile::Bytes TextFile::bytesOf(QStringView edited) const { return bytesOf(WholeText(edited)); }

TextFile::Bytes TextFile::bytesOf(const EditedText& edited, const ProgressSink& progress) const {
    const std::size_t n = lines();
    const auto report = [&](std::size_t done, std::size_t of, int from, int to) {
        if (progress && of > 0 && done % kLinesPerReport == 0)
            progress(from + static_cast<int>(std::min(1.0, static_cast<double>(done) / static_cast<double>(of)) *
                                             (to - from)));
    };
    // The hashes of the lines, old and new: the line diff needs no more.
    std::vector<std::uint64_t> now;
    now.reserve(n + n / 16 + 16);
    edited.forEachLine([&](QStringView l) {
        report(now.size(), n, 0, 300);
        now.push_back(line_hash(l));
    });
    const std::size_t m = now.size();
    std::vector<std::uint64_t> old(n);
    for (std::size_t i = 0; i < n; ++i) {
        report(i, n, 300, 500);
        old[i] = line_hash(line(i));
    }
    const std::vector<std::ptrdiff_t> from = follow_lines(old, now);
    std::vector<std::uint64_t>().swap(old);
    std::vector<std::uint64_t>().swap(now);
    if (progress) progress(550);

    // Each line of the edited text is followed by the end of the old line it
    // stands for (itself unchanged, or the line it was changed from), as long
    // as that line had one; an added line takes the end of the line before
    // it, and the usual end at the top or after a line that had none.
    Bytes out;
    out.bytes.reserve(bytes_.size() + bytes_.size() / 16 + 64);
    LineEnd before = usual_;
    std::size_t j = 0;
    edited.forEachLine([&](QStringView l) {
        report(j, m, 550, 1000);
        out.unwritable += static_cast<qsizetype>(fw::appendCp1252(out.bytes, l));
        if (j + 1 < m) {
            const std::ptrdiff_t i = from[j];
            LineEnd end = before;
            if (i >= 0) end = static_cast<std::size_t>(i) + 1 < n ? ends_[static_cast<std::size_t>(i)] : usual_;
            out.bytes += line_end_bytes(end);
            before = end;
        }
        ++j;
    });
    if (progress) progress(1000);
    return out;
}

std::optional<FileStamp> file_stamp(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_size),        static_cast<std::uint64_t>(st.st_dev),
                     static_cast<std::uint64_t>(st.st_ino),         static_cast<std::int64_t>(st.st_mtim.tv_sec),
                     static_cast<std::int64_t>(st.st_mtim.tv_nsec), static_cast<std::int64_t>(st.st_ctim.tv_sec),
                     static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

fw::FileLimit text_file_limit(const fw::Memory& memory) {
    constexpr fw::FileCost kCost{5, 170, fw::LineEnds::Any, 128, kLongestLine, 3};
    constexpr std::uint64_t kFloor = std::uint64_t{384} << 20;
    constexpr std::size_t kCeiling = std::size_t{1} << 30;
    return fw::memory_file_limit(memory, kCost, kFloor, kCeiling);
}

std::string reopen_refusal(std::string_view bytes, fw::Memory memory) {
    // A new window holds nothing yet of what this one holds.
    memory.taken = 0;
    const fw::FileLimit limit = text_file_limit(memory);
    if (bytes.size() > limit.bytes) return limit.refusal();
    const fw::LineMeasure m = fw::measure_lines(bytes, limit.cost.ends);
    return limit.fits(bytes.size(), m.lines, m.longest) ? std::string()
                                                        : limit.refusal(bytes.size(), m.lines, m.longest);
}

std::string room_refusal(const std::string& what, std::uint64_t bytes, const fw::Memory& memory) {
    if (memory.bytes == 0) return {};
    const std::uint64_t room = memory.room();
    if (bytes <= room) return {};
    const auto size = [](std::uint64_t b) { return b < 1000000 ? fw::with_commas(b) + " bytes" : fw::memory_size(b); };
    return what + size(bytes) + ", more than the " + size(room) + " that " + memory.name() + " leaves here.";
}

std::string copy_refusal(std::uint64_t characters, const fw::Memory& memory) {
    return room_refusal(
        "The selection of " + fw::with_commas(characters) + " characters cannot be copied: its copy takes ",
        characters * kCopyBytesPerCharacter, memory);
}

std::optional<std::string> read_file(const QString& path, QString* error) {
    fw::ReadResult r = fw::read_file(QFile::encodeName(path).toStdString(), text_file_limit());
    if (!r) {
        *error = QString::fromStdString(r.reason);
        return std::nullopt;
    }
    return std::move(r.bytes);
}

bool write_file(const QString& path, std::string_view bytes, QString* error, const ProgressSink& progress) {
    // In pieces, so that a large file shows how far it is.
    constexpr std::size_t kPiece = std::size_t{1} << 22;
    fw::FileWriter w(QFile::encodeName(path).toStdString());
    for (std::size_t at = 0; at < bytes.size() && w.append(bytes.substr(at, kPiece)); at += kPiece)
        if (progress)
            progress(static_cast<int>(static_cast<double>(at + kPiece) * 1000.0 / static_cast<double>(bytes.size())));
    const fw::WriteStatus s = w.commit();
    if (!s) *error = QString::fromStdString(s.reason);
    return static_cast<bool>(s);
}

}  // namespace zpad
