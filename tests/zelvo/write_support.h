// Helpers of the tests of the write routine (framework/binfile.h): a file's
// text and the names a folder holds (a failed or stopped write leaves
// nothing beside the file but what it says), and a save stopped after one
// of its steps, as a stop of the program leaves it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/binfile.h"
#include "zelvomat/support.h"

namespace writetest {

inline std::string read_text(const std::filesystem::path& p) {
    const std::vector<std::uint8_t> b = zeltest::read_bytes(p);
    return std::string(b.begin(), b.end());
}

inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

inline fw::WriteStep stopAt;
inline void stop_here(fw::WriteStep s) {
    if (s == stopAt) ::_exit(0);
}

// Runs work (a save, a copy put back) in a child process that ends at once
// after step, as if the program were killed there. False when the child
// did not reach the step.
inline bool stopped_after(fw::WriteStep step, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        stopAt = step;
        fw::set_write_step_hook(stop_here);
        work();
        ::_exit(1);  // not stopped: the step was never reached
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What the next open of a file asks after a save of it stopped after a
// step: nothing (what the save left holds nothing that is not elsewhere),
// or to put in place the whole text it was saving, or to put back the old
// text beside a file it wrote whole, or beside one that may be mixed.
enum class Asked { Nothing, Saved, Finished, Mixed };
struct StopCase {
    fw::WriteStep step;
    bool inPlace;  // the file has a second name: the save writes it in place
    Asked asked;
};
inline constexpr StopCase kStops[] = {
    {fw::WriteStep::NewFileMade, false, Asked::Nothing}, {fw::WriteStep::NewFileWritten, false, Asked::Saved},
    {fw::WriteStep::NewFileSynced, false, Asked::Saved}, {fw::WriteStep::Renamed, false, Asked::Nothing},
    {fw::WriteStep::CopyMade, true, Asked::Nothing},     {fw::WriteStep::CopyWritten, true, Asked::Nothing},
    {fw::WriteStep::CopySynced, true, Asked::Nothing},   {fw::WriteStep::CopyWhole, true, Asked::Nothing},
    {fw::WriteStep::FileWritten, true, Asked::Mixed},    {fw::WriteStep::FileCut, true, Asked::Finished},
    {fw::WriteStep::FileSynced, true, Asked::Finished},  {fw::WriteStep::CopyRemoved, true, Asked::Nothing},
};

}  // namespace writetest
