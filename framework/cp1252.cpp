/*
 * Converts between Windows-1252 bytes and Qt's UTF-16 text. Bytes below 0x80 and from 0xA0 up keep
 * their value as code points, while 0x80-0x9F go through kHigh. The reverse direction searches
 * that table, writes '?' for characters it lacks and counts them. toCp1252 is appendCp1252 into an
 * empty string.
 */
#include "cp1252.h"

#include <array>

namespace fw {

namespace {
// Code points of the bytes 0x80-0x9F; the undefined ones keep their own
// value (C1 controls).
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

// Example: byte 0x41 gives U+0041, and byte 0x80 gives kHigh[0].
char16_t cp1252Char(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t{b}; }

QString fromCp1252(std::string_view bytes) {
    // One UTF-16 unit per byte, so the string is sized once and filled in place.
    QString s(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = s.data();
    for (const char c : bytes) *d++ = QChar(cp1252Char(static_cast<unsigned char>(c)));
    return s;
}

std::string toCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    appendCp1252(out, text);
    return out;
}

std::size_t appendCp1252(std::string& out, QStringView text) {
    std::size_t unwritable = 0;
    const std::size_t start = out.size();
    // Each UTF-16 unit yields exactly one byte, so a surrogate pair becomes two counted '?' bytes.
    out.resize(start + static_cast<std::size_t>(text.size()));
    char* d = out.data() + start;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *d++ = static_cast<char>(u);
            continue;
        }
        // A found byte is 0x80 or above and never equals '?', so '?' here means not found; a typed
        // '?' takes the first branch and is not counted.
        char b = '?';
        for (std::size_t i = 0; i < kHigh.size(); ++i)
            if (kHigh[i] == u) {
                b = static_cast<char>(0x80 + i);
                break;
            }
        if (b == '?') ++unwritable;
        *d++ = b;
    }
    return unwritable;
}

}  // namespace fw
