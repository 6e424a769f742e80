// Which lines of an edited text are the lines of the file it was, found by
// a line diff over the lines' hashes: Myers' O(ND) difference algorithm in
// its linear-space form (the middle snake of each part, found from both
// ends, splits it in two, as Hirschberg's longest common subsequence does),
// after the lines the two begin and end with in common are taken off.
//
// The result is a longest common subsequence of the two lists of lines, so
// every line that was left as it was keeps its place in the file, however
// large the file and however often its lines repeat. A part whose
// difference would cost more than about the square root of its size in
// steps (a file rewritten from top to bottom) is split where the search got
// furthest instead, as GNU diff does: the result is then a common
// subsequence, no longer always a longest one, found in O(N^1.5) time.
//
// References: E. W. Myers, "An O(ND) Difference Algorithm and Its
// Variations", Algorithmica 1 (1986) 251-266, section 4b; D. S. Hirschberg,
// "A linear space algorithm for computing maximal common subsequences",
// CACM 18 (1975) 341-343.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zpad {

// For each line of now, the line of old it stands for, or -1: a line in
// common (equal hashes) is paired with its own old line; between two of
// them the changed lines are paired in order with the old lines they took
// the place of (the first changed line with the first removed one, and so
// on), and the lines beyond those are -1 (added).
std::vector<std::ptrdiff_t> follow_lines(std::span<const std::uint64_t> old, std::span<const std::uint64_t> now);

}  // namespace zpad
