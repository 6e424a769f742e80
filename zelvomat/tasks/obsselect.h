// Observatory codes, and the choice of lines of the observatory text list by
// code or by a fragment of the name: routines that keep no state. The
// library's selection from the saved list (obssearch.h) and the main
// program's selection from a list open for editing both call
// select_observatory_records, so that the two choose alike. The list layouts
// are described in obsfiles.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "io/status.h"

namespace zelvomat {

// Number of an observatory code (the first three characters of code; a shorter
// text counts as blank-padded). Returns -1 for the blank code and for a letter
// followed by fewer than two characters ("A5 ", "A  "). A code of neither form
// ("#12", "-12", "A 5", "A5x") is an error whose message names the code.
// Blanks inside a numeric code are skipped: "005", " 5 " and "  5" give 5.
Result<std::int16_t> obs_n(std::string_view code);

// Code of an observatory number: "000" .. "999", "A00" .. "Z99" (capital
// letters); three blanks for a number below 0 or above 3599.
std::string n_obs(int number);

inline constexpr int kMaxObservatoryNumber = 3599;  // Z99

// One record of "result.ob4": 79 bytes, the first 70 characters of an
// ObservatoryLine (code, longitude, the two parallax constants and the first
// 40 characters of the name) followed by 9 zero bytes.
inline constexpr std::size_t kSelectionRecordLength = 79;
inline constexpr std::size_t kSelectionTextLength = 70;

// Fragments are taken as 50 characters (longer ones are cut, shorter ones
// blank-padded).
inline constexpr std::size_t kFragmentLength = 50;

// The significant part of a fragment, in lower case: its first 50
// characters from the first non-blank one to the last one; empty when the
// fragment is blank. Zero bytes count as blanks.
std::string significant_fragment(std::string_view fragment);
// Whether a name holds part (a significant fragment), the letters A-Z of the
// name taken in lower case.
bool name_contains(std::string_view name, std::string_view part);

enum class SelectionMode : int { Code = 1, NameFragment = 2 };

// The records of "result.ob4" (kSelectionRecordLength bytes each, in list
// order) for the lines of an observatory text list chosen by mode. Line k
// of lines is that of observatory number k; a line shorter than an
// ObservatoryLine counts as blank-padded, a longer one as cut.
//  Code          the line of the observatory whose code is the first three
//                characters of text; none for a blank code, a letter
//                followed by fewer than two characters or a code past the
//                end of the list, an error for a code of neither form
//                (see obs_n);
//  NameFragment  the lines whose name (columns 31-79) contains the
//                significant part of the fragment text, whatever the case
//                of the letters A-Z; a blank fragment chooses the lines
//                without a name, that is the free codes.
// Any other mode chooses nothing.
Result<std::string> select_observatory_records(std::span<const std::string> lines, SelectionMode mode,
                                               std::string_view text);

}  // namespace zelvomat
