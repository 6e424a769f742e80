// The editor's reading and writing of a large observation file: 100 000
// lines of 80 columns with CR LF ends (8.2 MB), decoded for the editor and
// encoded back unchanged and after one line was added in the middle; the
// check sum a save marks its new file with, and the save to the disk.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <cstdio>
#include <string>

#include "framework/binfile.h"
#include "textfile.h"

namespace {

std::string observation_file() {
    const std::string line =
        "     K05L03X  C2006 01 01.12345 01 23 45.67 +12 34 56.7          17.8 V\xA0\x80    568\r\n";
    std::string bytes;
    bytes.reserve(line.size() * 100000);
    for (int i = 0; i < 100000; ++i) bytes += line;
    return bytes;
}

void BM_Read(benchmark::State& state) {
    const std::string bytes = observation_file();
    for (auto _ : state) benchmark::DoNotOptimize(zpad::TextFile(bytes).text().size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

void BM_WriteUnchanged(benchmark::State& state) {
    const std::string bytes = observation_file();
    const zpad::TextFile file(bytes);
    for (auto _ : state) benchmark::DoNotOptimize(file.bytesOf(file.text()).bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_WriteUnchanged)->Unit(benchmark::kMillisecond);

void BM_WriteLineAdded(benchmark::State& state) {
    const std::string bytes = observation_file();
    const zpad::TextFile file(bytes);
    QString edited = file.text();
    edited.insert(edited.size() / 2 / 81 * 81, QStringLiteral("a new line\n"));
    for (auto _ : state) benchmark::DoNotOptimize(file.bytesOf(edited).bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_WriteLineAdded)->Unit(benchmark::kMillisecond);

// Lines followed through edits all over the file: 100 000 observations of
// different objects, every hundredth changed, one added at the top and one
// removed at the end.
void BM_WriteScatteredEdits(benchmark::State& state) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "%05d         C2006 01 01.12345 01 23 45.67 +12 34 56.7          17.8 V      568\r\n", i);
        bytes += line;
    }
    const zpad::TextFile file(bytes);
    QStringList lines = file.text().split(u'\n');
    for (qsizetype i = 50; i < lines.size(); i += 100) lines[i].replace(70, 4, QStringLiteral("18.9"));
    lines.prepend(QStringLiteral("a new line"));
    lines.removeAt(lines.size() - 2);
    const QString edited = lines.join(u'\n');
    for (auto _ : state) benchmark::DoNotOptimize(file.bytesOf(edited).bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_WriteScatteredEdits)->Unit(benchmark::kMillisecond);

// The check sum of the save's marks over the file's bytes.
void BM_TextSum(benchmark::State& state) {
    const std::string bytes = observation_file();
    for (auto _ : state) benchmark::DoNotOptimize(fw::text_sum(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_TextSum)->Unit(benchmark::kMillisecond);

// The whole save of the file beside its old one (written, summed, marked,
// synced and renamed), in the folder the benchmark runs in.
void BM_SaveToDisk(benchmark::State& state) {
    const std::string bytes = observation_file();
    const QString path = QStringLiteral("bench_textfile_save.txt");
    QString error;
    for (auto _ : state) benchmark::DoNotOptimize(zpad::write_file(path, bytes, &error));
    std::remove("bench_textfile_save.txt");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMillisecond);

}  // namespace
