/*
 * Turns a layout declared field by field into a list of fields. Each field holds its byte size,
 * whether it is taken only when whole, a name for warnings, and two closures over the caller's
 * variable: store writes the variable as little-endian bytes, and load checks bytes and takes them
 * only when they are a value of it. parse(), bytes() and write() all walk the fields in the order
 * they were declared, so that order is the file's order. read() reads through read_file with
 * size() as the limit, then parses and warns about refused fields. The closures hold references,
 * so the variables must outlive the SettingsFile while it reads or writes.
 */
#include "plotsettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "binfile.h"
#include "messages.h"

namespace fw {

namespace {
// Least significant byte first: 0x00FF8040 is stored as 40 80 FF 00, so a file reads the same on
// any host byte order.
void put_u32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The inverse of put_u32: byte i goes to bits 8i to 8i+7.
std::uint32_t get_u32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}
// A font that a damaged file gives (a height of INT_MIN, a width of
// INT_MAX, random bytes) would overflow the arithmetic of every drawing: it
// is not taken, the font keeps its default.
bool usable_font(const LogFont& f) {
    constexpr std::int32_t kMaxSize = 1000;   // pixels or logical units, both ways
    constexpr std::int32_t kMaxAngle = 3600;  // tenths of a degree
    const auto within = [](std::int32_t v, std::int32_t limit) { return v >= -limit && v <= limit; };
    return within(f.height, kMaxSize) && within(f.width, kMaxSize) && within(f.escapement, kMaxAngle) &&
           within(f.orientation, kMaxAngle) && f.weight >= 0 && f.weight <= 1000;
}
}  // namespace

// Each colour is declared as a field of its own, so a span of three adds three 4-byte fields.
SettingsFile& SettingsFile::colors(std::span<Colorref> colors) {
    for (Colorref& c : colors) color(c);
    return *this;
}

SettingsFile& SettingsFile::color(Colorref& c) {
    // colorCount_ counts across every colors() and color() call, so the warnings number colours in
    // the order they were declared ("colour 1", "colour 2", ...).
    fields_.push_back({4, false, "colour " + std::to_string(++colorCount_), [&c](std::uint8_t* p) { put_u32(p, c); },
                       [&c](const std::uint8_t* p) {
                           const Colorref read = get_u32(p);
                           // Only the low three bytes may be set: 0x01000000 is refused and the
                           // variable is left as it is.
                           if ((read & 0xFF000000u) != 0) return false;
                           c = read;
                           return true;
                       }});
    return *this;
}

SettingsFile& SettingsFile::font(LogFont& f) {
    fields_.push_back({LogFont::kBytes, false, "font " + std::to_string(++fontCount_),
                       [&f](std::uint8_t* p) {
                           const auto b = f.toBytes();
                           std::memcpy(p, b.data(), b.size());
                       },
                       [&f](const std::uint8_t* p) {
                           // p holds at least LogFont::kBytes bytes: parse passes either the
                           // file's bytes where the whole field is there, or a padded buffer of
                           // the field's size.
                           const LogFont read =
                               LogFont::fromBytes(std::span<const std::uint8_t, LogFont::kBytes>(p, LogFont::kBytes));
                           if (!usable_font(read)) return false;
                           f = read;
                           return true;
                       }});
    return *this;
}

SettingsFile& SettingsFile::int32(std::int32_t& v, const char* what, std::int32_t lowest, std::int32_t highest) {
    fields_.push_back({4, false, what, [&v](std::uint8_t* p) { put_u32(p, static_cast<std::uint32_t>(v)); },
                       [&v, lowest, highest](const std::uint8_t* p) {
                           // An int32 travels as its two's-complement bits: -1 is written FF FF FF
                           // FF and read back as -1.
                           const auto read = static_cast<std::int32_t>(get_u32(p));
                           if (read < lowest || read > highest) return false;
                           v = read;
                           return true;
                       }});
    return *this;
}

SettingsFile& SettingsFile::float64(double& v, const char* what, double lowest, double highest) {
    fields_.push_back({8, false, what,
                       [&v](std::uint8_t* p) {
                           std::uint64_t u = 0;
                           std::memcpy(&u, &v, 8);
                           for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
                       },
                       [&v, lowest, highest](const std::uint8_t* p) {
                           std::uint64_t u = 0;
                           for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
                           double read = 0.0;
                           std::memcpy(&read, &u, 8);
                           // isfinite is needed even with the default bounds: a NaN compares false
                           // against both bounds and would otherwise be taken.
                           if (!std::isfinite(read) || read < lowest || read > highest) return false;
                           v = read;
                           return true;
                       }});
    return *this;
}

SettingsFile& SettingsFile::text(std::string& s, std::size_t width) {
    fields_.push_back({width, true, "a name",
                       [&s, width](std::uint8_t* p) {
                           std::memset(p, 0, width);
                           std::memcpy(p, s.data(), std::min(width, s.size()));
                       },
                       [&s, width](const std::uint8_t* p) {
                           const auto* end = std::find(p, p + width, std::uint8_t{0});
                           // A name is never refused: an empty field reads as an empty string, and
                           // a field with no zero byte reads all width bytes.
                           s.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
                           return true;
                       }});
    return *this;
}

std::size_t SettingsFile::size() const {
    std::size_t n = 0;
    for (const Field& f : fields_) n += f.size;
    return n;
}

SettingsFile::Outcome SettingsFile::parse(std::span<const std::uint8_t> bytes) {
    refused_.clear();
    // An empty input changes no variable and reports nothing.
    if (bytes.empty()) return Outcome::Empty;
    std::size_t at = 0;
    for (const Field& f : fields_) {
        // left cannot wrap: at only grows by a field's size when at least that many bytes are
        // left.
        const std::size_t left = bytes.size() - at;
        if (left >= f.size) {
            if (!f.load(bytes.data() + at)) refused_.push_back(f.what);
            at += f.size;
            continue;
        }
        // Cut short: the bytes that are there over the default's first bytes.
        if (!f.wholeOnly && left > 0) {
            // The default goes in first, and then the file's bytes cover its start. For a 60-byte
            // font with 10 bytes left, the first 10 come from the file and the last 50 from the
            // current font.
            std::vector<std::uint8_t> buf(f.size);
            f.store(buf.data());
            std::memcpy(buf.data(), bytes.data() + at, left);
            if (!f.load(buf.data())) refused_.push_back(f.what);
        }
        // Short is returned also when the input ends exactly on a field's boundary (left is 0),
        // and when a whole-only field is skipped.
        return Outcome::Short;
    }
    // Every field was read; any bytes past the layout are ignored.
    return Outcome::Whole;
}

SettingsFile::Outcome SettingsFile::read(const std::string& path) {
    // Cleared here as well, so that a TooLarge or Missing outcome leaves no refusals from an
    // earlier call.
    refused_.clear();
    // A file larger than the layout is refused before anything is taken.
    const ReadResult read = read_file(path, size());
    if (read.fault == ReadFault::TooLarge) {
        message(read.error + "\nThe window keeps its defaults and leaves the file as it is.", Buttons::Ok,
                Icon::Warning);
        return Outcome::TooLarge;
    }
    // Any other failure to read gives Missing, with no warning from this method.
    if (!read) return Outcome::Missing;
    const Outcome outcome =
        parse(std::span(reinterpret_cast<const std::uint8_t*>(read.bytes.data()), read.bytes.size()));
    if (!refused_.empty()) {
        std::string fields;
        // Joins the names with ", ": "colour 2, font 1".
        for (const std::string& f : refused_) fields += (fields.empty() ? "" : ", ") + f;
        message("The file " + path + " holds values out of range (" + fields + "); they keep their defaults.",
                Buttons::Ok, Icon::Warning);
    }
    return outcome;
}

std::vector<std::uint8_t> SettingsFile::bytes() const {
    std::vector<std::uint8_t> out(size());
    std::size_t at = 0;
    for (const Field& f : fields_) {
        f.store(out.data() + at);
        at += f.size;
    }
    return out;
}

// When file_size fails, as it does for a missing file, ec is set and the file is written. A file
// no larger than the layout is written over.
bool SettingsFile::write(const std::string& path) const {
    // A file larger than the layout, which read() refused, is the user's and
    // not this window's: it is not written over.
    std::error_code ec;
    if (const std::uintmax_t length = std::filesystem::file_size(path, ec); !ec && length > size()) return false;
    const std::vector<std::uint8_t> b = bytes();
    return write_file_or_warn(path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

}  // namespace fw
