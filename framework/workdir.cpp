#include "workdir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fw {
namespace {

// The name the program last gave its current directory; empty until it
// changes directory.
std::string& given_name() {
    static std::string name;
    return name;
}

// Whether name is a plain absolute path (no "." or ".." parts, which could
// name another directory once a link on the way changes) of the directory
// "." is.
bool names_here(const std::string& name) {
    if (name.empty() || name.front() != '/') return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "." || part == "..") return false;
    struct stat here {
    }, there{};
    return ::stat(".", &here) == 0 && ::stat(name.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
           here.st_ino == there.st_ino;
}

std::string without_final_slash(std::string name) {
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

}  // namespace

std::string current_directory() {
    const char* pwd = std::getenv("PWD");
    const std::string shell = pwd != nullptr ? without_final_slash(pwd) : std::string();
    const std::string& given = given_name();
    for (const std::string* name : {&given, &shell})
        if (names_here(*name)) return *name;
    std::error_code ec;
    const std::filesystem::path physical = std::filesystem::current_path(ec);
    if (!ec) return physical.string();
    // "." has been removed (its package rebuilt): the name it was given
    // names the directory now in its place.
    return given.empty() ? shell : given;
}

bool change_directory(const std::string& dir) {
    if (dir.empty()) return false;
    const std::string name = std::filesystem::path(from_current_directory(dir)).lexically_normal().string();
    if (::chdir(dir.c_str()) != 0) return false;
    given_name() = without_final_slash(name);
    return true;
}

std::string from_current_directory(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    const std::string dir = current_directory();
    if (dir.empty()) return name;
    return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace fw
