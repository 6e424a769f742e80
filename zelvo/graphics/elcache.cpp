/*
 * Turns the catalogue files into the two cache files and maps them for the element list.
 * ReadCatalogueSettings supplies the data directory and the counts. build passes them to
 * writeCaches, which reads the names, magnitudes, slopes and elements of each object. makeRecords
 * turns each object into one binary and one text record, and these are appended in chunks. map
 * accepts a cache pair only when both sizes match the object count exactly. openOrBuild maps, or
 * builds and then maps, and keeps the settings so that reopen can repeat this when a mapped file
 * was cut.
 */
#include "zelvo/graphics/elcache.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "framework/binfile.h"
#include "zelvomat/core/setpar.h"
#include "zelvomat/io/bytes.h"
#include "zelvomat/io/fields.h"
#include "zelvomat/io/files.h"

namespace zelvo::elements {

namespace io = zelvomat::io;
namespace files = zelvomat::files;
namespace setpar = zelvomat::setpar;

// Column 1 and any code above 10 return 0; for example column(10) is a and column(11) is 0.
double ElementRecord::column(int k) const {
    switch (k) {
        case 2:
            return H;
        case 3:
            return G;
        case 4:
            return M;
        case 5:
            return Peri;
        case 6:
            return Node;
        case 7:
            return i;
        case 8:
            return e;
        case 9:
            return n;
        case 10:
            return a;
        default:
            return 0;
    }
}

// The span's fixed size of 72 holds the last double at offset kA = 64 exactly.
void putRecord(const ElementRecord& r, std::span<std::uint8_t, kDataRecord> out) {
    io::put_f64(out, dat::kH, r.H);
    io::put_f64(out, dat::kG, r.G);
    io::put_f64(out, dat::kM, r.M);
    io::put_f64(out, dat::kPeri, r.Peri);
    io::put_f64(out, dat::kNode, r.Node);
    io::put_f64(out, dat::kIncl, r.i);
    io::put_f64(out, dat::kE, r.e);
    io::put_f64(out, dat::kN, r.n);
    io::put_f64(out, dat::kA, r.a);
}

// Reverses putRecord field by field at the same dat offsets.
ElementRecord getRecord(std::span<const std::uint8_t, kDataRecord> in) {
    ElementRecord r;
    r.H = io::get_f64(in, dat::kH);
    r.G = io::get_f64(in, dat::kG);
    r.M = io::get_f64(in, dat::kM);
    r.Peri = io::get_f64(in, dat::kPeri);
    r.Node = io::get_f64(in, dat::kNode);
    r.i = io::get_f64(in, dat::kIncl);
    r.e = io::get_f64(in, dat::kE);
    r.n = io::get_f64(in, dat::kN);
    r.a = io::get_f64(in, dat::kA);
    return r;
}

// The axis gets 119 - 99 - 1 = 19 characters, so the record's last byte stays free for a
// terminator. An unlisted offset gets the rest of the record, and an offset at or past its end
// gets 0.
std::size_t textRoom(std::size_t offset) {
    switch (offset) {
        case txt::kNumber:
            return txt::kNumberRoom;
        case txt::kName:
            return txt::kNameRoom;
        case txt::kH:
        case txt::kG:
            return txt::kPhotRoom;
        case txt::kM:
        case txt::kPeri:
        case txt::kNode:
        case txt::kIncl:
        case txt::kE:
            return txt::kAngleRoom;
        case txt::kN:
            return txt::kMotionRoom;
        case txt::kA:
            return kTextRecord - txt::kA - 1;
        default:
            return offset < kTextRecord ? kTextRecord - offset : 0;
    }
}

std::string_view textField(const char* record, std::size_t offset) {
    const std::size_t room = textRoom(offset);
    // A zero room yields an empty view, so no byte past the record is read.
    if (room == 0) return {};
    const char* p = record + offset;
    return std::string_view(p, ::strnlen(p, room));
}

// Width only pads and never cuts; room alone decides overflow. For example fixedText(12.5, 9, 5,
// 9) gives "12.50000", eight characters, padded to " 12.50000". With 12345.678 the text
// "12345.67800" has 11 characters, more than 9, so the result is nine asterisks. A width below 1
// still gives one asterisk.
std::string fixedText(double value, int width, int decimals, std::size_t room) {
    const std::string stars(static_cast<std::size_t>(std::max(width, 1)), '*');
    if (!std::isfinite(value)) return stars;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return stars;
    const std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    if (n > room) return stars;
    std::string out;
    if (n < static_cast<std::size_t>(width)) out.assign(static_cast<std::size_t>(width) - n, ' ');
    out.append(buf, n);
    return out;
}

// When n equals kGaussK and m is 0, the ratio is 1, so a is 1 AU.
double SemiMajorAxisFromMotion(double n, double m) { return std::pow(kGaussK * std::sqrt(1.0 + m) / n, 2.0 / 3.0); }

namespace {

// Writes no terminator: the record must already be zero-filled and s must fit the field's room.
void put_text(TextRecord& t, std::size_t offset, std::string_view s) {
    std::memcpy(t.data() + offset, s.data(), s.size());
}

// The semi-major axis in the 11 characters that the export and the print
// give it: seven decimals while they fit, fewer from 1000 AU on.
std::string axisText(double a) {
    // For a = 1234.5, seven decimals give "1234.5000000" (12 characters, refused), and six
    // decimals give "1234.500000" (11, kept).
    for (int d = 7; d >= 0; --d) {
        std::string t = fixedText(a, 9, d, txt::kAxisRoom);
        if (t.front() != '*') return t;
        // A non-finite value overflows at every precision, so the loop stops at once.
        if (!std::isfinite(a)) return t;
    }
    // Reached only when even zero decimals overflow 11 characters.
    return fixedText(a, 9, 7, txt::kAxisRoom);
}

}  // namespace

// The test is true only for an H of exactly 0, since NaN != 0 holds. A G of -1000 (missing) is not
// 0 and keeps its value.
ElementRecord givenValues(ElementRecord rec, const char* textRecord) {
    // Only a record that holds 0 (or nothing) can stand for a blank text.
    if (!(rec.H != 0) && io::is_blank(textField(textRecord, txt::kH))) {
        rec.H = std::nan("");
        if (rec.G == 0) rec.G = std::nan("");
    }
    return rec;
}

void makeRecords(const CatalogueObject& o, ElementRecord& rec, TextRecord& text) {
    // Zero-filling ends every text and leaves every byte that no field covers at 0.
    text.fill('\0');
    char num[16];
    // Numbers outside 0..999999 give six asterisks, and the list takes the number from the record
    // index.
    if (o.number >= 0 && o.number <= 999999)
        std::snprintf(num, sizeof num, "%6d", static_cast<int>(o.number));
    else
        std::snprintf(num, sizeof num, "******");
    put_text(text, txt::kNumber, num);

    // The name without its trailing blanks; a blank name keeps one blank.
    std::string_view name = o.name.substr(0, txt::kNameRoom);
    std::size_t len = name.find_last_not_of(' ');
    // A name of only blanks keeps one blank; an empty name writes nothing.
    len = len == std::string_view::npos ? std::min<std::size_t>(1, name.size()) : len + 1;
    put_text(text, txt::kName, name.substr(0, len));

    const std::string_view h = o.hText.substr(0, txt::kPhotRoom);
    put_text(text, txt::kH, h);
    const auto hv = io::read_real(h, 0);
    // An H text that does not read as a number becomes NaN.
    rec.H = hv ? *hv : std::nan("");

    // A G that is absent or unreadable keeps the missing value and the text "  X".
    rec.G = kMissingSlope;
    std::string_view g = "  X";
    if (o.gText) {
        // Two implied decimals when the text has no point, as the library
        // reads it: "   15" is 0.15.
        const auto gv = io::read_real(std::string_view(*o.gText).substr(0, txt::kPhotRoom), 2);
        if (gv) {
            rec.G = *gv;
            g = std::string_view(*o.gText).substr(0, txt::kPhotRoom);
        }
    }
    put_text(text, txt::kG, g);

    const auto& el = o.elements;
    // a is derived from n while it is still in radians per day; rec.n is converted only
    // afterwards.
    rec.a = SemiMajorAxisFromMotion(el[5], 0.0);
    rec.M = el[0] * kDegreesPerRadian;
    rec.Peri = el[1] * kDegreesPerRadian;
    rec.Node = el[2] * kDegreesPerRadian;
    rec.i = el[3] * kDegreesPerRadian;
    // e has no unit and is stored unconverted.
    rec.e = el[4];
    rec.n = el[5] * kDegreesPerRadian;
    put_text(text, txt::kM, fixedText(rec.M, 9, 5, txt::kAngleRoom));
    put_text(text, txt::kPeri, fixedText(rec.Peri, 9, 5, txt::kAngleRoom));
    put_text(text, txt::kNode, fixedText(rec.Node, 9, 5, txt::kAngleRoom));
    put_text(text, txt::kIncl, fixedText(rec.i, 8, 5, txt::kAngleRoom));
    put_text(text, txt::kE, fixedText(rec.e, 9, 7, txt::kAngleRoom));
    put_text(text, txt::kN, fixedText(rec.n, 10, 8, txt::kMotionRoom));
    put_text(text, txt::kA, axisText(rec.a));
}

// ---- Settings ------------------------------------------------------------------

std::optional<CatalogueSettings> ReadCatalogueSettings(const std::string& path) {
    const fw::ReadResult read = fw::read_file(path, fw::kMaxSettingsFileBytes);
    if (!read) return std::nullopt;
    constexpr std::size_t kRec = setpar::kRecordLength;
    // The buffer covers records 1 through kRecSlopeList: a longer file is cut to it, and a shorter
    // one reads as zeros past its end.
    std::vector<std::uint8_t> b(setpar::kRecSlopeList * kRec, 0);
    const std::size_t got = std::min(read.bytes.size(), b.size());
    std::memcpy(b.data(), read.bytes.data(), got);
    const std::size_t params = (setpar::kRecParams - 1) * kRec;
    // The file must reach at least the four bytes of the numbered count in the parameter record.
    if (got < params + setpar::kParNumbered + 4) return std::nullopt;
    const io::Bytes bytes(b);
    const auto record = [&bytes](int n) { return bytes.subspan((n - 1) * kRec, kRec); };
    CatalogueSettings s;
    std::string dir = io::get_text(record(setpar::kRecDataDir), 0, setpar::kPathLength);
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\0')) dir.pop_back();
    s.dataDir = dir;
    // Record 6 through the library's decoder (the bytes past the end of a
    // short file read as zero).
    const zelvomat::PackageParams p = zelvomat::decode_params(record(setpar::kRecParams));
    s.epochJd = p.catalogue_epoch;
    s.objects = p.objects;
    s.numbered = p.numbered;
    // The ephemeris span is kept only when both ends are finite and in order; otherwise it stays 0
    // and 0.
    if (std::isfinite(p.eph_first_jd) && std::isfinite(p.eph_last_jd) && p.eph_first_jd < p.eph_last_jd) {
        s.ephemerisFirstJd = p.eph_first_jd;
        s.ephemerisLastJd = p.eph_last_jd;
    }
    // A file that ends before the whole slope record leaves slopeCount at 0, so every G is then
    // missing.
    if (got >= setpar::kRecSlopeList * kRec)
        s.slopeCount = io::get_i32(record(setpar::kRecSlopeList), setpar::kSlopeCount);
    if (s.objects < 0 || s.numbered < 0 || s.slopeCount < 0) return std::nullopt;
    // A non-finite epoch is stored as 0 instead of rejecting the settings.
    if (!std::isfinite(s.epochJd)) s.epochJd = 0;
    return s;
}

// ---- The caches ------------------------------------------------------------------

namespace {

std::string cachePath(const std::string& dir, std::string_view name) { return dir + std::string(name); }

void removeQuietly(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

bool writeCaches(const CatalogueSettings& s, fw::FileWriter& dat, fw::FileWriter& txt) {
    const std::string& dir = s.dataDir;
    const auto read = [&dir](std::string_view name) {
        return fw::read_file(io::find_file(dir, name), fw::kMaxDataFileBytes);
    };
    const fw::ReadResult names = read(files::kCatNames), mags = read(files::kCatMagnitudes),
                         slopes = read(files::kCatSlopes), elems = read(files::kCatElements);
    if (!names || !mags || !slopes || !elems) return false;
    // Every catalogue file holds the records of all the objects.
    const auto total = static_cast<std::size_t>(s.objects);
    // Records are 18 bytes of name, 5 of H and 48 of elements (six doubles); a file with fewer
    // records than objects stops the build.
    if (names.bytes.size() / 18 < total || mags.bytes.size() / 5 < total || elems.bytes.size() / 48 < total)
        return false;

    // The slope entries of the numbered objects, as the library takes them:
    // the count of the settings, ascending numbers.
    const std::string_view slopeBytes =
        std::string_view(slopes.bytes).substr(0, static_cast<std::size_t>(s.slopeCount) * 9);
    // Each slope entry is 9 bytes: a 4-byte number, then 5 characters of G. substr keeps the count
    // within the file.
    const std::size_t pairs = slopeBytes.size() / 9;

    if (!dat.status() || !txt.status()) return false;

    // Objects are converted 16384 at a time, with one append per chunk and file.
    constexpr std::size_t kChunk = 16384;
    std::vector<std::uint8_t> datBuf(kChunk * kDataRecord);
    std::vector<char> txtBuf(kChunk * kTextRecord);
    std::size_t nextSlope = 0;
    const auto slopeNumber = [&](std::size_t k) {
        return io::get_i32(io::Bytes(reinterpret_cast<const std::uint8_t*>(slopeBytes.data()), slopeBytes.size()),
                           k * 9);
    };
    for (std::size_t first = 0; first < total; first += kChunk) {
        const std::size_t n = std::min(kChunk, total - first);
        const char* nameBuf = names.bytes.data() + first * 18;
        const char* hBuf = mags.bytes.data() + first * 5;
        const char* elBuf = elems.bytes.data() + first * 48;
        for (std::size_t k = 0; k < n; ++k) {
            CatalogueObject o;
            o.number = static_cast<std::int32_t>(first + k + 1);
            o.name = std::string_view(nameBuf + k * 18, 18);
            o.hText = std::string_view(hBuf + k * 5, 5);
            while (nextSlope < pairs && slopeNumber(nextSlope) < o.number) ++nextSlope;
            if (o.number <= s.numbered && nextSlope < pairs && slopeNumber(nextSlope) == o.number)
                o.gText = std::string(slopeBytes.data() + nextSlope * 9 + 4, 5);
            const io::Bytes el(reinterpret_cast<const std::uint8_t*>(elBuf) + k * 48, 48);
            // The six doubles are read from offsets 0, 8, ..., 40 of the 48-byte record.
            for (std::size_t j = 0; j < 6; ++j) o.elements[j] = io::get_f64(el, j * 8);
            ElementRecord rec;
            TextRecord text;
            makeRecords(o, rec, text);
            putRecord(rec, std::span<std::uint8_t, kDataRecord>(datBuf.data() + k * kDataRecord, kDataRecord));
            std::memcpy(txtBuf.data() + k * kTextRecord, text.data(), kTextRecord);
        }
        if (!dat.append(std::span<const std::uint8_t>(datBuf.data(), n * kDataRecord)) ||
            !txt.append(std::string_view(txtBuf.data(), n * kTextRecord)))
            return false;
    }
    return true;
}

}  // namespace

bool CatalogueCache::build(const CatalogueSettings& s) {
    const std::string datFinal = cachePath(s.dataDir, files::kElementCacheData);
    const std::string txtFinal = cachePath(s.dataDir, files::kElementCacheText);
    bool ok = false;
    {
        // The writers are scoped, so they are released before the clean-up below runs.
        fw::FileWriter dat(datFinal), txt(txtFinal);
        if (writeCaches(s, dat, txt)) {
            // The old pair goes first: a build stopped between the two
            // renames leaves one cache missing, which the next list builds
            // again.
            removeQuietly(datFinal);
            removeQuietly(txtFinal);
            // The text cache is committed before the data cache.
            ok = txt.commit() && dat.commit();
        }
    }
    if (!ok) {
        // Any failure removes both final paths, so no half pair is left to map.
        for (const std::string& p : {datFinal, txtFinal}) removeQuietly(p);
    }
    return ok;
}

bool CatalogueCache::map(const std::string& dir, std::int32_t objects) {
    // The cache is closed before anything else, so every failed map leaves it closed.
    close();
    auto dat = io::MappedFile::open(cachePath(dir, files::kElementCacheData));
    auto txt = io::MappedFile::open(cachePath(dir, files::kElementCacheText));
    if (!dat || !txt) return false;
    const auto n = static_cast<std::size_t>(objects);
    // For 1000 objects this needs exactly 72,000 and 119,000 bytes.
    if (dat->bytes().size() != n * kDataRecord || txt->bytes().size() != n * kTextRecord) return false;
    // The members take the mappings only after both checks have passed.
    data_ = std::move(*dat);
    text_ = std::move(*txt);
    count_ = objects;
    open_ = true;
    return true;
}

bool CatalogueCache::openOrBuild(const CatalogueSettings& s) {
    // The settings are stored even when opening fails, so reopen can try again with them.
    settings_ = s;
    if (map(s.dataDir, s.objects)) return true;
    close();
    return build(s) && map(s.dataDir, s.objects);
}

CatalogueCache::Reopened CatalogueCache::reopen() {
    if (whole()) return Reopened::Whole;
    close();
    // Without settings from an earlier openOrBuild there is nothing to rebuild from.
    if (!settings_) return Reopened::Lost;
    const CatalogueSettings s = *settings_;
    if (!openOrBuild(s)) {
        close();
        return Reopened::Lost;
    }
    return Reopened::Rebuilt;
}

// count_ and open_ are reset with the mappings, so whole() and read() refuse from now on.
void CatalogueCache::close() {
    data_.close();
    text_.close();
    count_ = 0;
    open_ = false;
}

}  // namespace zelvo::elements
