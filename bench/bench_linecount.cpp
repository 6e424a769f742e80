// Counting the lines of a file before a window builds them: the pass over
// the bytes that decides whether a file fits the memory (fw::count_lines),
// and the same pass that also finds the longest line (fw::measure_lines,
// for the editor), over 64 MiB of catalogue lines, short lines, empty ones
// and one line without an end, beside a count of LF alone through memchr,
// the speed such a pass is held to.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "framework/memlimit.h"

namespace {

std::string text_of(const std::string& line) {
    constexpr std::size_t kBytes = std::size_t{64} << 20;
    std::string s;
    s.reserve(kBytes);
    while (s.size() + line.size() <= kBytes) s += line;
    return s;
}

const std::string& text(int shape) {
    static const std::string catalogue = text_of(std::string(202, 'c') + "\n");
    static const std::string observations = text_of(std::string(80, 'o') + "\r\n");
    static const std::string shortLines = text_of("123456789\n");
    static const std::string empty = text_of("\n");
    static const std::string oneLine = text_of("x");
    switch (shape) {
        case 0:
            return catalogue;
        case 1:
            return observations;
        case 2:
            return shortLines;
        case 3:
            return empty;
        default:
            return oneLine;
    }
}

const char* const kShapes[] = {"catalogue lines", "observations (CR LF)", "lines of 10 bytes", "empty lines",
                               "one line"};

// The count of a window of the editor or a list (CR LF, LF, a lone CR:
// second argument 0), or of the platform's line document (LF alone: 1).
void BM_CountLines(benchmark::State& state) {
    const std::string& t = text(static_cast<int>(state.range(0)));
    const fw::LineEnds ends = state.range(1) == 0 ? fw::LineEnds::Any : fw::LineEnds::LfOnly;
    for (auto _ : state) benchmark::DoNotOptimize(fw::count_lines(t, ends));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(t.size()));
    state.SetLabel(std::string(kShapes[state.range(0)]) + (state.range(1) == 0 ? "" : ", LF alone"));
}
BENCHMARK(BM_CountLines)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

// The count and the longest line of a window of the editor.
void BM_MeasureLines(benchmark::State& state) {
    const std::string& t = text(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fw::measure_lines(t, fw::LineEnds::Any));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(t.size()));
    state.SetLabel(kShapes[state.range(0)]);
}
BENCHMARK(BM_MeasureLines)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// LF counted by memchr, one call for each line.
void BM_MemchrLf(benchmark::State& state) {
    const std::string& t = text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t n = 0;
        const char* p = t.data();
        const char* end = p + t.size();
        while (const void* at = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++n;
            p = static_cast<const char*>(at) + 1;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(t.size()));
    state.SetLabel(kShapes[state.range(0)]);
}
BENCHMARK(BM_MemchrLf)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
