// Helpers of the tests of the write routine (framework/binfile.h): a file's
// text and the names a folder holds (a failed or stopped write leaves
// nothing beside the file but what it says).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace writetest
