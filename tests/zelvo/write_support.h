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

}  // namespace writetest
