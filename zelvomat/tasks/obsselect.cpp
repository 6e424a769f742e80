// Observatory codes and the choice of observatory list lines (obsselect.h).
#include "tasks/obsselect.h"

#include <algorithm>
#include <array>

#include "core/utils.h"
#include "io/fields.h"
#include "tasks/obsfiles.h"

namespace zelvomat {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Result<std::int16_t> obs_n(std::string_view code) {
    std::array<char, 3> c{' ', ' ', ' '};
    for (std::size_t i = 0; i < c.size() && i < code.size(); ++i) {
        const char ch = code[i];
        // Lower-case letters are raised to capitals, so "c12" reads like "C12"; all other
        // characters are kept as they stand for the checks below.
        c[i] = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    const std::string shown(c.data(), c.size());
    auto bad = [&] { return error_status("\"" + shown + "\" is not an observatory code"); };

    if (c[0] == ' ' && c[1] == ' ' && c[2] == ' ') return static_cast<std::int16_t>(-1);
    if (c[0] >= 'A' && c[0] <= 'Z') {
        // Letter form: the letter must be followed by two digits; a code cut
        // short ("A5 ") names no observatory.
        if (c[2] == ' ') return static_cast<std::int16_t>(-1);
        if (!is_digit(c[1]) || !is_digit(c[2])) return bad();
        // For example "C12" gives 1000 + 100 × 2 + 10 × 1 + 2 = 1212, and "Z99" gives 3599.
        return static_cast<std::int16_t>(1000 + 100 * (c[0] - 'A') + 10 * (c[1] - '0') + (c[2] - '0'));
    }
    // Numeric form: digits, blanks skipped.
    int n = 0;
    // Three digits at most give 999, so the number always fits the int16 result. A letter or sign
    // anywhere, as in "1x2" or "-12", is an error.
    for (char ch : c) {
        if (ch == ' ') continue;
        if (!is_digit(ch)) return bad();
        n = 10 * n + (ch - '0');
    }
    return static_cast<std::int16_t>(n);
}

std::string n_obs(int number) {
    static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (number < 0 || number > kMaxObservatoryNumber) return "   ";
    std::string code(3, '0');
    // The hundreds pick the first character from kDigits. 1212 / 100 = 12 gives 'C', so obs_n
    // reads the code back as the same number.
    code[0] = kDigits[static_cast<std::size_t>(number / 100)];
    code[1] = static_cast<char>('0' + number % 100 / 10);
    code[2] = static_cast<char>('0' + number % 10);
    return code;
}

std::string significant_fragment(std::string_view fragment) {
    std::string s(fragment.substr(0, std::min(fragment.size(), kFragmentLength)));
    // Zero bytes become blanks, so a zero-padded buffer from a caller trims to the same fragment
    // as a blank-padded one.
    std::replace(s.begin(), s.end(), '\0', ' ');
    strdown(s);
    return std::string(io::trim(s));
}

bool name_contains(std::string_view name, std::string_view part) {
    // Only the name is lowered. part is expected to be lower case already, as significant_fragment
    // returns it.
    std::string lowered(name);
    strdown(lowered);
    return lowered.find(part) != std::string::npos;
}

Result<std::string> select_observatory_records(std::span<const std::string> lines, SelectionMode mode,
                                               std::string_view text) {
    std::string records;
    // The first 70 characters of the line, then zero bytes.
    const auto take = [&records](std::string_view line) {
        // io::pad cuts a longer line at 70 characters or fills a shorter one with blanks, so each
        // record is exactly 79 bytes with the trailing zeros.
        records += io::pad(line, kSelectionTextLength);
        records.append(kSelectionRecordLength - kSelectionTextLength, '\0');
    };

    if (mode == SelectionMode::NameFragment) {
        const std::string part = significant_fragment(text);
        for (const std::string& line : lines) {
            const std::string name = io::column(line, ObservatoryLine::kNameOff + 1, ObservatoryLine::kNameLen);
            const bool match = part.empty() ? io::is_blank(name) : name_contains(name, part);
            if (match) take(line);
        }
    } else if (mode == SelectionMode::Code) {
        std::string code(text.substr(0, std::min(text.size(), ObservatoryLine::kCodeLen)));
        std::replace(code.begin(), code.end(), '\0', ' ');
        // A blank code returns the empty string early, with no error.
        if (io::is_blank(code)) return records;
        auto number = obs_n(code);
        if (!number) return number.status();
        // A code past the end of the list chooses nothing.
        if (*number >= 0 && static_cast<std::size_t>(*number) < lines.size())
            take(lines[static_cast<std::size_t>(*number)]);
    }
    return records;
}

}  // namespace zelvomat
