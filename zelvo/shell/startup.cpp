#include "zelvo/shell/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "framework/binfile.h"
#include "framework/leftovers.h"
#include "framework/messages.h"
#include "framework/workdir.h"
#include "zelvomat/core/setpar.h"
#include "zelvomat/io/files.h"
#include "zelvomat/io/recfile.h"
#include "zelvomat/io/textfile.h"

namespace zelvo {

namespace fs = std::filesystem;
namespace files = zelvomat::files;

std::string startupDoc(const std::string& programDir) { return programDir + std::string(kStartupDoc); }

std::string msgNoPathFile(const std::string& tried, const std::string& doc) {
    return "Setpath. file is not found; \nlook " + doc + " for possible solution.\n(Tried: " + tried + ")";
}
std::string msgBadPathFile(const std::string& tried, const std::string& pathFile, const std::string& doc) {
    return "Wrong Setpath. file. \nlook " + doc + " for possible solution.\n(Tried: the data directory \"" + tried +
           "\" named in " + pathFile + ")";
}
std::string msgNoSettings(const std::string& tried, const std::string& doc) {
    return "Setpar file is not found; \nlook " + doc + " about possible solution.\n(Tried: " + tried + ")";
}
std::string msgWorkDirTooLong(const std::string& dir) {
    return "The working directory name is too long (at most " + std::to_string(kMaxWorkDir) + " characters):\n" + dir;
}
std::string msgDataDirTooLong(const std::string& dir, const std::string& doc) {
    return "The data directory named in Setpath. is too long (at most " + std::to_string(kMaxDataDir) +
           " characters):\n" + dir + "\nlook " + doc + " for possible solution.";
}

std::string findFileAnyCase(const std::string& dir, const std::string& name) {
    const std::string exact = dir + name;
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact;
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    const std::string want = lower(name);
    for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == want) return dir + it->path().filename().string();
    return exact;
}

namespace {

// The files the start reads are regular files: a FIFO or a device in the
// place of one is refused as it is opened, never waited for nor read on
// without end, and counts as missing.
bool readable(const std::string& path) {
    return zelvomat::io::RecordFile::open(path, 1, zelvomat::io::OpenMode::Read).ok();
}

// The edition byte: the first byte of settings record 14 (offset 1040).
std::optional<unsigned char> editionByte(const std::string& settings) {
    auto in = zelvomat::io::RecordFile::open(settings, 1, zelvomat::io::OpenMode::Read);
    if (!in) return std::nullopt;
    const auto b = in->read(13 * 80 + 1);
    if (!b) return std::nullopt;
    return b->front();
}

// The first line of a text file (CR LF, LF or none), at most max characters,
// trailing blanks removed; nullopt when the file cannot be read.
std::optional<std::string> first_line(const std::string& path, std::size_t max, bool* tooLong = nullptr) {
    auto read = zelvomat::io::read_first_line(path);
    if (!read) return std::nullopt;
    std::string line = std::move(*read);
    const auto end = line.find_last_not_of(" \t");
    line.erase(end == std::string::npos ? 0 : end + 1);
    if (tooLong != nullptr) *tooLong = line.size() > max;
    if (line.size() > max) line.resize(max);
    return line;
}

// Whether the user may make files in dir: a file of a fresh name is made
// there (never one of the user's: the name is new) and removed again.
bool writableDirectory(const std::string& dir) {
    if (dir.empty()) return false;
    std::string name = dir + std::string(files::kWriteProbe) + "XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

// Writes bytes as the file at path through the platform's write routine
// (beside it, then in its place); false after its message when it fails,
// with what stays for the next start.
bool installCopy(const std::string& path, std::string_view bytes, const std::string& kept) {
    const fw::WriteStatus s = fw::write_file(path, bytes);
    if (s) return true;
    fw::message(s.error + kept);
    return false;
}

void removeQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

enum class Delivery { None, Installed, Refused, Failed };

// The installation's copy of the settings, beside the program
// (<install>/SetPar/setpar for a program in <install>/bin/); empty when it
// has no such folder.
std::string installationCopy(const std::string& programDir) {
    const fs::path parent = fs::path(programDir).parent_path().parent_path();
    if (parent.empty()) return {};
    const fs::path dir = parent / std::string(files::kInstallSettingsDir);
    std::error_code ec;
    return fs::is_directory(dir, ec) ? (dir / std::string(files::kSettings)).string() : std::string();
}

// What an install or a copy of the settings that was stopped left beside
// the copies it writes (the new file of a write, the copy of one in place):
// every text it writes is kept whole on the disk until it ends (the
// delivered file until every copy holds its text, the settings in use
// until they are kept as "setpar.previous"), so what holds one of the
// copies' texts, or the start of one, holds nothing of its own and goes
// without a word (fw::settle_leftovers_of_copies); a whole text of another
// is named once and kept.
void tidySettingsLeftovers(std::vector<std::string> copies) {
    std::erase(copies, std::string());
    fw::settle_leftovers_of_copies(copies);
}

// A delivered file found under a name in other letters ("Setpar.NEW") takes
// the name "setpar.new" before anything is written: the write of the data
// directory's copy makes its new file beside that copy as "setpar.new" while
// no file has that name, and a stop would leave it for the next start to
// take for a delivered file. The name of the file found; it stays when the
// system refuses the rename or a file of the name is there.
std::string deliveredUnderItsName(const std::string& dataDir, const std::string& delivered) {
    const std::string exact = dataDir + std::string(files::kSettingsDelivered);
    if (delivered == exact || ::renameat2(AT_FDCWD, delivered.c_str(), AT_FDCWD, exact.c_str(), RENAME_NOREPLACE) != 0)
        return delivered;
    // The new name reaches the disk before any copy is written.
    const int dir = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return exact;
}

// A settings file delivered into the data directory (delivered) takes the
// place of the settings in use: its bytes, checked as the readers of the
// settings check them and for what every package holds, are written whole
// beside each copy and put in its place. First the settings in use (the
// working directory's, or else the data directory's) are kept as
// "setpar.previous" in the working directory, for the user to go back to,
// until the next install; then come the copies (the data directory's,
// installed; the working directory's; the installation's beside the
// program, when it has that folder); then the element caches of the old
// settings go, and last the delivered file. A stop at any step leaves every
// copy whole, old or new, and the delivered file in place for the next
// start, which installs it again: finding the working directory's settings
// already the new ones, it keeps the copy of the old ones the first attempt
// made. A delivered file that cannot be read or is damaged is refused with
// its reason and kept, and the start goes on with the settings in use; a
// copy that cannot be written stops the start, the delivered file kept.
Delivery installDelivered(const AppContext& ctx, const std::string& programDir, std::string delivered,
                          const std::string& installed) {
    const std::string refused =
        "\nThe settings in use are kept, and so is the new file: replace it with a sound copy or delete it.";
    const fw::ReadResult read = fw::read_file(delivered, fw::kMaxSettingsFileBytes);
    if (!read) {
        fw::message(read.error + refused);
        return Delivery::Refused;
    }
    if (const zelvomat::Status s = zelvomat::check_settings(
            zelvomat::io::Bytes(reinterpret_cast<const unsigned char*>(read.bytes.data()), read.bytes.size()),
            delivered);
        !s) {
        fw::message(s.message() + refused);
        return Delivery::Refused;
    }
    delivered = deliveredUnderItsName(ctx.DataDir, delivered);
    const std::string kept = "\nThe new settings file " + delivered + " is kept for the next start.";
    const std::string inUse = ctx.WorkDir + std::string(files::kSettings);
    const std::string old = readable(inUse) ? inUse : readable(installed) ? installed : std::string();
    if (!old.empty()) {
        const fw::ReadResult oldBytes = fw::read_file(old, fw::kMaxSettingsFileBytes);
        if (!oldBytes) {
            fw::message(oldBytes.error + kept);
            return Delivery::Failed;
        }
        if (oldBytes.bytes != read.bytes &&
            !installCopy(ctx.WorkDir + std::string(files::kSettingsPrevious), oldBytes.bytes, kept))
            return Delivery::Failed;
    }
    const std::string installation = installationCopy(programDir);
    if (!installCopy(installed, read.bytes, kept) || !installCopy(inUse, read.bytes, kept) ||
        (!installation.empty() && !installCopy(installation, read.bytes, kept)))
        return Delivery::Failed;
    // The caches go before the delivered file: a stop between the two leaves
    // the install to be done again, never caches of the old settings beside
    // the new ones.
    removeQuietly(findFileAnyCase(ctx.DataDir, std::string(files::kElementCacheData)));
    removeQuietly(findFileAnyCase(ctx.DataDir, std::string(files::kElementCacheText)));
    removeQuietly(delivered);
    return Delivery::Installed;
}

void setEdition(AppContext& ctx, std::optional<unsigned char> flag) {
    ctx.CometMode = flag && *flag == 1;
    ctx.AppTitle = ctx.CometMode ? "ZELVO-21 for Comets" : "ZELVO-21";
    fw::setMessageTitle(ctx.AppTitle);
}

}  // namespace

bool runStartupCheck(AppContext& ctx, Library& lib, const std::string& programDir) {
    ctx.ElementObjectListChosen = false;
    fw::setMessageTitle(ctx.AppTitle);

    // The working directory, by the path the user started in (through the
    // package's links); task commands return to it.
    const std::string work = fw::current_directory();
    if (work.empty()) {
        fw::message("The working directory cannot be found: it has been removed.");
        return false;
    }
    if (work.size() > kMaxWorkDir) {
        fw::message(msgWorkDirTooLong(work));
        return false;
    }
    ctx.WorkDir = work.back() == '/' ? work : work + "/";
    // The directory goes by that name from here on.
    fw::change_directory(ctx.WorkDir);

    const std::string settings(files::kSettings);
    const std::string pathFile(files::kPathFile);
    std::optional<unsigned char> flag = editionByte(settings);
    const bool haveSettings = readable(settings);

    const std::string doc = startupDoc(programDir);
    if (!readable(pathFile)) {
        fw::message(msgNoPathFile(ctx.WorkDir + pathFile, doc));
        return false;
    }
    ctx.ProgramDir = programDir;

    // The data directory: the first line of the path file, which ends with
    // "/" (added when the line lacks it, as the library does).
    bool tooLong = false;
    std::string dir = first_line(pathFile, 79, &tooLong).value_or(std::string());
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    if (tooLong || dir.size() > kMaxDataDir) {
        fw::message(msgDataDirTooLong(dir, doc));
        return false;
    }
    if (!writableDirectory(dir)) {
        fw::message(msgBadPathFile(dir, ctx.WorkDir + pathFile, doc));
        return false;
    }
    ctx.DataDir = dir;

    setEdition(ctx, flag);

    ctx.EpochText = "Ecliptic and equinox 2000.0, epoch 2007 October 27.0 TT";
    if (auto epoch = first_line(findFileAnyCase(dir, std::string(files::kEpochText)), 79)) ctx.EpochText = *epoch;

    // Settings: install a delivered file, or bring the installation's into an
    // empty working directory.
    const std::string delivered = findFileAnyCase(dir, std::string(files::kSettingsDelivered));
    const std::string installed = findFileAnyCase(dir, settings);
    std::error_code ec;
    Delivery delivery = Delivery::None;
    if (fs::exists(delivered, ec) || fs::is_symlink(delivered, ec))
        delivery = installDelivered(ctx, programDir, delivered, installed);
    if (delivery == Delivery::Failed) return false;
    if (delivery != Delivery::Installed && !haveSettings) {
        if (!readable(installed)) {
            fw::message(msgNoSettings(ctx.WorkDir + settings + " and " + installed, doc));
            return false;
        }
        const fw::ReadResult copy = fw::read_file(installed, fw::kMaxSettingsFileBytes);
        if (!copy) {
            fw::message(copy.error);
            return false;
        }
        if (!installCopy(ctx.WorkDir + settings, copy.bytes, std::string())) return false;
    }
    tidySettingsLeftovers({ctx.WorkDir + settings, ctx.WorkDir + std::string(files::kSettingsPrevious), installed,
                           installationCopy(programDir)});
    // The edition byte could not be read when the working directory had no
    // settings file yet: read it from the file now there.
    if (!flag) setEdition(ctx, editionByte(settings));

    if (std::string err = lib.setpat(); !err.empty()) {
        fw::message(err);
        return false;
    }
    const std::string list = lib.obspat();
    const auto slash = list.find_last_of('/');
    ctx.ObservatoryDir = slash == std::string::npos ? std::string() : list.substr(0, slash + 1);
    return true;
}

}  // namespace zelvo
