// The editor's window on a large file: a file of 2.5 million observation
// lines (190 MB, CR LF ends with one line in a hundred ending in LF) is
// opened, edited in three places (a line changed near the top, one added in
// the middle, one removed near the end) and saved. Reported beside the
// times: the save's time as a share of the open's, and the memory at its
// peak (the process's resident set) during the open and during the save, in
// MB and as a multiple of the file's size above what the open left.
//
// The file is made in TMPDIR (or /tmp) and removed afterwards. Run with
// --benchmark_filter and ZELVO_PAD_BENCH_LINES=N for a smaller file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "framework/messages.h"
#include "padwindow.h"
#include "search.h"
#include "textfile.h"
#include "textview.h"

namespace {

// Memory of the process in MB, as the kernel counts it.
double status_mb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024.0;
    return 0;
}
// Starts the peak of the resident set afresh from what is resident now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::size_t line_count() {
    const char* n = std::getenv("ZELVO_PAD_BENCH_LINES");
    return n != nullptr ? std::strtoul(n, nullptr, 10) : 2500000;
}

// Writes the file a piece at a time; its size in bytes.
std::size_t make_file(const std::string& path, std::size_t lines) {
    std::ofstream out(path, std::ios::binary);
    char line[128];
    std::size_t size = 0;
    std::string piece;
    for (std::size_t i = 0; i < lines; ++i) {
        const int n =
            std::snprintf(line, sizeof line,
                          "%07zu  C20%02zu %02zu %02zu.%05zu %02zu %02zu %02zu.%02zu +%02zu %02zu %02zu.%01zu  "
                          "%4.1f V %03zu  ref%06zu  %s",
                          i, i % 100, 1 + i % 12, 1 + i % 28, i % 100000, i % 24, i % 60, i % 59, i % 100, i % 90,
                          i % 60, i % 57, i % 10, 10.0 + static_cast<double>(i % 100) / 10.0, i % 1000,
                          (i * 7919) % 1000000, i % 100 == 99 ? "\n" : "\r\n");
        piece.append(line, static_cast<std::size_t>(n));
        if (piece.size() > (1 << 20)) {
            out << piece;
            size += piece.size();
            piece.clear();
        }
    }
    out << piece;
    return size + piece.size();
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The processor time of the process in seconds: on a busy machine, what the
// work itself took.
double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_OpenEditSaveLargeFile(benchmark::State& state) {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelvopad-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("large.obs"));
    const std::size_t lines = line_count();
    const double fileMb = static_cast<double>(make_file(path.toStdString(), lines)) / (1024.0 * 1024.0);
    QSettings settings(dir.filePath(QStringLiteral("zelvopad.ini")), QSettings::IniFormat);
    fw::ScriptedMessageService boxes;  // a message would be a failure
    fw::ScopedMessageService useBoxes(boxes);
    double open = 0, save = 0, read = 0, openPeak = 0, savePeak = 0, afterOpen = 0, openCpu = 0, saveCpu = 0;
    for (auto _ : state) {
        {
            // Reading the bytes alone, for scale.
            const auto t0 = std::chrono::steady_clock::now();
            QString error;
            benchmark::DoNotOptimize(zpad::read_file(path, &error)->size());
            read = seconds_since(t0);
        }
        zpad::PadWindow window(settings);
        window.show();
        reset_peak();
        auto t0 = std::chrono::steady_clock::now();
        double c0 = cpu_seconds();
        if (!window.loadFile(path)) state.SkipWithError("the file cannot be opened");
        QCoreApplication::processEvents();
        open = seconds_since(t0);
        openCpu = cpu_seconds() - c0;
        openPeak = status_mb("VmHWM:");
        afterOpen = status_mb("VmRSS:");
        QTextDocument* doc = window.editor()->document();
        QTextCursor c(doc->findBlockByNumber(static_cast<int>(lines / 100)));
        c.insertText(QStringLiteral("X"));
        QTextCursor(doc->findBlockByNumber(static_cast<int>(lines / 2))).insertText(QStringLiteral("a new line\n"));
        QTextCursor end(doc->findBlockByNumber(static_cast<int>(lines - lines / 100)));
        end.select(QTextCursor::BlockUnderCursor);
        end.removeSelectedText();
        reset_peak();
        t0 = std::chrono::steady_clock::now();
        c0 = cpu_seconds();
        if (!window.save() || !boxes.shown.empty()) state.SkipWithError("the file cannot be saved");
        save = seconds_since(t0);
        saveCpu = cpu_seconds() - c0;
        savePeak = status_mb("VmHWM:");
        window.editor()->document()->setModified(false);
    }
    state.counters["file_MB"] = fileMb;
    state.counters["read_s"] = read;
    state.counters["open_s"] = open;
    state.counters["save_s"] = save;
    state.counters["save_per_open"] = save / open;
    state.counters["open_cpu_s"] = openCpu;
    state.counters["save_cpu_s"] = saveCpu;
    state.counters["save_per_open_cpu"] = saveCpu / openCpu;
    state.counters["open_peak_MB"] = openPeak;
    state.counters["save_peak_MB"] = savePeak;
    state.counters["save_extra_per_file"] = (savePeak - afterOpen) / fileMb;
}
BENCHMARK(BM_OpenEditSaveLargeFile)->Unit(benchmark::kSecond)->Iterations(1);

// Replace All over a file: 100 lines of 255,999 "x", each "x" replaced by
// "y" (25.6 million matches, each line replaced whole), and lines of the
// catalogue's shape (202 bytes, 140,000 of them), the epoch "K2555" in each
// replaced on its own; then Undo of it. Reported: the matches, the time and
// the peak of the resident set above what the open left, beside the price.
void BM_ReplaceAll(benchmark::State& state) {
    const bool whole = state.range(0) == 0;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelvopad-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("replace.txt"));
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        const std::string line =
            whole ? std::string(255999, 'x') + "\n"
                  : "00001    3.33  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0789252  0.21429254   "
                    "2.7656157  0 E2024-V47  7330 125 1801-2024 0.65 M-v 30k MPCLINUX   4000      (1) Ceres        "
                    "      20241104\n";
        for (int i = 0; i < (whole ? 100 : 140000); ++i) out << line;
    }
    const QString what = whole ? QStringLiteral("x") : QStringLiteral("K2555");
    const QString with = whole ? QStringLiteral("y") : QStringLiteral("K2556");
    QSettings settings(dir.filePath(QStringLiteral("zelvopad.ini")), QSettings::IniFormat);
    fw::ScriptedMessageService boxes;  // a message would be a failure
    fw::ScopedMessageService useBoxes(boxes);
    double seconds = 0, undo = 0, peak = 0, price = 0;
    int matches = 0;
    for (auto _ : state) {
        zpad::PadWindow window(settings);
        window.show();
        if (!window.loadFile(path)) state.SkipWithError("the file cannot be opened");
        QCoreApplication::processEvents();
        price = static_cast<double>(zpad::count_replace_all(*window.editor()->document(), what, with, {}).bytes) / 1e6;
        const double before = status_mb("VmRSS:");
        reset_peak();
        auto t0 = std::chrono::steady_clock::now();
        matches = window.replaceAll(what, with, {});
        QCoreApplication::processEvents();
        seconds = seconds_since(t0);
        peak = status_mb("VmHWM:") - before;
        t0 = std::chrono::steady_clock::now();
        static_cast<zpad::TextView*>(window.editor())->undo();
        QCoreApplication::processEvents();
        undo = seconds_since(t0);
        if (!boxes.shown.empty()) state.SkipWithError("Replace All was refused");
        window.editor()->document()->setModified(false);
    }
    state.counters["matches"] = matches;
    state.counters["replace_s"] = seconds;
    state.counters["undo_s"] = undo;
    state.counters["peak_MB"] = peak;
    state.counters["price_MB"] = price;
}
BENCHMARK(BM_ReplaceAll)->Arg(0)->Arg(1)->ArgName("each")->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
