// Builds the record list "observat.dat" of a data directory from its text list
// "observa1.dat" through the library's export obswri.
//
//   obswrite DATA_DIR
//
// obswri finds the data directory in the settings file "setpar" of the
// working directory, which a package being built does not have yet; the tool
// therefore runs it in a scratch working directory whose "setpar" names
// DATA_DIR, and removes that directory afterwards.
//
// Exit status: 0 the record list written; 1 the text list refused for what it
// holds (a line that does not read); 2 a wrong call, or a DATA_DIR the
// settings cannot name; 3 a file that could not be read or written (a full
// disk, a directory without permission): the list itself may be sound. The
// package builder sets a user's list aside on 1 only.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/setpar.h"
#include "io/files.h"
#include "io/recfile.h"
#include "tasks/obsfiles.h"
#include "zelvomat/zelvomat.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWritten = 0, kListRefused = 1, kBadCall = 2, kFileFailed = 3;

// After obswri failed: whether the text list of data_dir holds a line that
// does not make a record (the list's content), rather than failing to be read
// or its records to be written.
bool list_refused(const std::string& data_dir) {
    auto list = zelvomat::io::RecordFile::open(zelvomat::io::find_file(data_dir, zelvomat::files::kObservatoryList),
                                               zelvomat::ObservatoryLine::kLength, zelvomat::io::OpenMode::Read);
    if (!list) return false;
    auto count = list->record_count();
    if (!count) return false;
    std::array<std::uint8_t, zelvomat::ObservatoryLine::kLength> buf{};
    for (std::int64_t k = 1; k <= *count; ++k) {
        if (!list->read(k, buf)) return false;
        auto line =
            zelvomat::ObservatoryLine::decode(std::string_view(reinterpret_cast<const char*>(buf.data()), buf.size()));
        if (!line || !zelvomat::to_record(*line)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: obswrite DATA_DIR\n");
        return kBadCall;
    }
    std::error_code ec;
    zelvomat::PackageSettings settings;
    settings.data_dir = fs::absolute(argv[1], ec).string();
    if (settings.data_dir.empty() || settings.data_dir.back() != '/') settings.data_dir += '/';
    auto bytes = zelvomat::encode_settings(settings);
    if (!bytes) {
        std::fprintf(stderr, "obswrite: %s\n", bytes.message().c_str());
        return kBadCall;
    }

    std::string scratch = (fs::temp_directory_path() / "obswrite-XXXXXX").string();
    if (::mkdtemp(scratch.data()) == nullptr) {
        std::perror("obswrite: scratch directory");
        return kFileFailed;
    }
    const fs::path home = fs::current_path();
    fs::current_path(scratch);
    int rc = kWritten;
    if (auto s = zelvomat::io::write_file_bytes("setpar", *bytes); !s) {
        std::fprintf(stderr, "obswrite: %s\n", s.message().c_str());
        rc = kFileFailed;
    } else {
        obswri();
        std::string m(static_cast<std::size_t>(errmsg(nullptr, 0)), ' ');
        if (!m.empty()) {
            errmsg(m.data(), static_cast<int>(m.size()));
            std::fprintf(stderr, "obswrite: %s\n", m.c_str());
            rc = list_refused(settings.data_dir) ? kListRefused : kFileFailed;
        }
    }
    fs::current_path(home);
    fs::remove_all(scratch, ec);
    if (rc == kWritten) std::printf("%sobservat.dat written\n", settings.data_dir.c_str());
    return rc;
}
