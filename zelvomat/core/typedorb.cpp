// Files of typed orbits (typedorb.h): the single-orbit file, the
// nongravitational parameters and the column order texts.
#include "core/typedorb.h"

#include <algorithm>

#include "core/utils.h"
#include "io/fields.h"
#include "io/files.h"
#include "io/recfile.h"
#include "io/textfile.h"

namespace zelvomat {

// Elements take the "eelm" names and coordinates the "xxyz" names, and the task picks the ".eph"
// or ".omc" form of each.
std::string_view single_orbit_file(bool elements, bool ephemeris_task) {
    if (elements) return ephemeris_task ? files::kElementOrbitEph : files::kElementOrbitOc;
    return ephemeris_task ? files::kCoordinateOrbitEph : files::kCoordinateOrbitOc;
}

std::string_view nongrav_file(bool ephemeris_task) { return ephemeris_task ? files::kNongravEph : files::kNongravOc; }

std::string_view user_orbit_work_file(bool ephemeris_task) {
    return ephemeris_task ? files::kUserOrbitsEph : files::kUserOrbitsOc;
}

// ---- Column orders -----------------------------------------------------------

Result<ColumnOrder> parse_column_order(std::string_view text) {
    ColumnOrder order{};
    // Column i is read from the two characters that start at position 2i+1 of the text, so the ten
    // columns cover characters 1-20 and column 3 is characters 5-6.
    for (int i = 0; i < kOrderColumns; ++i) {
        const std::string pair = io::column(text, static_cast<std::size_t>(2 * i + 1), 2);
        // Only digits and blanks reach read_int; a sign or a letter forces an error, so "-1" or
        // "1a" is refused rather than read as a number.
        const bool digits_or_blanks =
            std::all_of(pair.begin(), pair.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
        const auto v = digits_or_blanks ? io::read_int(pair) : Result<std::int64_t>(error_status(""));
        // Code 0 is allowed and marks an empty column; 1-13 are field codes.
        if (!v.ok() || *v < 0 || *v > kOrbitColumnCodes)
            return error_status("column order \"" + std::string(text) + "\": column " + std::to_string(i + 1) +
                                " is not 00-13");
        order[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(*v);
    }
    return order;
}

std::string column_order_text(const ColumnOrder& order) {
    std::string s;
    for (std::int32_t c : order) {
        // Clamping keeps every code at two digits, e.g. 7 gives "07" and 13 gives "13"; a negative
        // code comes out as "00".
        const int v = std::clamp<int>(c, 0, 99);
        s += static_cast<char>('0' + v / 10);
        s += static_cast<char>('0' + v % 10);
    }
    return s;
}

// Zeros are dropped, but the sequence and any repeats are kept, e.g. {3, 1, 0, 5, 0, ...} gives
// {3, 1, 5}.
std::vector<std::int32_t> order_fields(const ColumnOrder& order) {
    std::vector<std::int32_t> f;
    for (std::int32_t c : order)
        if (c != 0) f.push_back(c);
    return f;
}

// ---- Single-orbit file -------------------------------------------------------

Result<std::string> introduced_orbit_bytes(const OrbitFieldTexts& texts, const ColumnOrder& order) {
    // Marking codes first makes a repeated code take one slot and puts the slots in ascending code
    // order, whatever the column sequence; code 0 marks present[0], which the loop below never
    // visits.
    std::array<bool, kOrbitColumnCodes + 1> present{};
    for (std::int32_t c : order) {
        if (c < 0 || c > kOrbitColumnCodes) return error_status("column code " + std::to_string(c) + " is not 0-13");
        present[static_cast<std::size_t>(c)] = true;
    }
    std::string out;
    for (int c = 1; c <= kOrbitColumnCodes; ++c) {
        if (!present[static_cast<std::size_t>(c)]) continue;
        // Trailing blanks are removed before the length check, so an 18-character text followed by
        // blanks is accepted; a 5-character text then fills its 20-byte slot with 15 blanks.
        const std::string_view t = io::trim_right(texts[static_cast<std::size_t>(c - 1)]);
        if (t.size() > kOrbitFieldWidth)
            return error_status("typed field \"" + std::string(t) + "\" is longer than 18 characters");
        out += io::pad(t, kOrbitSlotWidth);
    }
    return out;
}

Status write_introduced_orbit(const std::string& path, const OrbitFieldTexts& texts, const ColumnOrder& order) {
    auto bytes = introduced_orbit_bytes(texts, order);
    if (!bytes) return bytes.status();
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes->data());
    // The bytes go out exactly as built, with no line end.
    return io::write_file_bytes(path, std::span<const std::uint8_t>(p, bytes->size()));
}

Result<OrbitFieldTexts> read_introduced_orbit(const std::string& path, const ColumnOrder& order) {
    auto bytes = io::read_file_bytes(path);
    if (!bytes) return bytes.status();
    const std::string_view all(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    OrbitFieldTexts texts;
    texts.fill(std::string(kOrbitFieldWidth, ' '));
    std::size_t slot = 0;
    // Slots are taken in the column sequence of order, the k-th non-empty column reading slot k,
    // and a repeated code keeps the text of its last slot.
    for (std::int32_t c : order) {
        if (c == 0) break;
        if (c < 1 || c > kOrbitColumnCodes) return error_status("column code " + std::to_string(c) + " is not 0-13");
        const std::size_t at = slot * kOrbitSlotWidth;
        // A file too short to reach this slot stops the reading, and the texts of the remaining
        // columns stay at 18 blanks.
        if (at >= all.size()) break;
        // A last slot that is cut short is padded back to 18 characters.
        texts[static_cast<std::size_t>(c - 1)] = io::pad(all.substr(at, kOrbitFieldWidth), kOrbitFieldWidth);
        ++slot;
    }
    return texts;
}

// ---- Nongravitational parameters ---------------------------------------------

namespace {

// The line written for the form that is not in use.
constexpr std::string_view kZeroLine = "0.0 0.0 0.0";
// What separates the parameters of a line.
constexpr std::string_view kSeparators = " ,\t";

// A blank text, or one that the drivers read as the number 0.
bool reads_as_zero(std::string_view t) {
    // A text that read_nongrav_text refuses is not zero, so nongrav_bytes writes it as typed.
    if (io::is_blank(t)) return true;
    const auto v = read_nongrav_text(t);
    return v.ok() && *v == 0.0;
}

std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t p = 0;
    while (true) {
        // Runs of blanks, commas and tabs count as one separator, so "1,,2" gives "1" and "2" and
        // no empty token.
        const std::size_t s = line.find_first_not_of(kSeparators, p);
        if (s == std::string_view::npos) break;
        std::size_t e = line.find_first_of(kSeparators, s);
        if (e == std::string_view::npos) e = line.size();
        out.push_back(line.substr(s, e - s));
        p = e;
    }
    return out;
}

}  // namespace

Result<double> read_nongrav_text(std::string_view text) {
    const std::string_view t = io::trim(text);
    // io::read_real skips blanks and would run "1 2" together as 12; the
    // line splits it (and a comma or a tab) into two parameters instead.
    const bool splits = std::any_of(t.begin(), t.end(), [](char c) {
        // Any character below 0x20, including CR and LF, also counts as splitting the text.
        return kSeparators.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20;
    });
    if (splits || holds_no_number(t, true)) return error_status("\"" + std::string(t) + "\" is not one number");
    return io::read_real(t, 0);
}

std::string nongrav_bytes(const NongravTexts& a, bool elements) {
    std::string line;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view t = io::trim(a[i]);
        if (i > 0) line += ' ';
        if (reads_as_zero(t))
            line += i == 2 ? "0.0 " : "0.0";
        else
            line += t;
    }
    const std::string zero(kZeroLine);
    // For elements {"1e-8", "", "0"} the bytes are "1e-8 0.0 0.0 " CR LF "0.0 0.0 0.0"; for
    // coordinates the two lines swap, so the parameter line ends the file.
    return elements ? line + "\r\n" + zero : zero + "\r\n" + line;
}

Status write_nongrav(const std::string& path, const NongravTexts& a, bool elements) {
    const std::string b = nongrav_bytes(a, elements);
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
    return io::write_file_bytes(path, std::span<const std::uint8_t>(p, b.size()));
}

Result<NongravTexts> read_nongrav_texts(const std::string& path, bool elements) {
    auto lines = io::read_lines(path);
    if (!lines) return lines.status();
    const std::size_t k = elements ? 0 : 1;
    NongravTexts a;
    if (k < lines->size()) {
        const auto t = tokens((*lines)[k]);
        // Tokens beyond the third are ignored, and no token is checked as a number here.
        for (std::size_t i = 0; i < 3 && i < t.size(); ++i) a[i] = std::string(t[i]);
    }
    return a;
}

Result<std::array<double, 3>> read_nongrav(const std::string& path, bool elements) {
    auto lines = io::read_lines(path);
    if (!lines) return lines.status();
    std::array<double, 3> a{};
    std::size_t got = 0;
    // Free form: the numbers may run on over the following lines.
    for (std::size_t k = elements ? 0 : 1; k < lines->size() && got < 3; ++k) {
        for (std::string_view t : tokens((*lines)[k])) {
            const auto v = read_nongrav_text(t);
            // One bad token ends the read, even when three numbers could still be found after it.
            if (!v.ok()) return error_status("file " + path + ": \"" + std::string(t) + "\" is not a number");
            a[got++] = *v;
            if (got == 3) break;
        }
    }
    if (got < 3) return error_status("file " + path + ": three nongravitational parameters expected");
    return a;
}

}  // namespace zelvomat
