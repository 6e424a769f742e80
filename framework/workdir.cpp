#include "workdir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace fw {
namespace {

// The name the program last gave its current directory (empty until it
// changes directory), and the directory it went to by that name.
struct Given {
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
};
Given& given_dir() {
    static Given g;
    return g;
}

// Whether name is a plain absolute path: no "." or ".." parts, which could
// name another directory once a link on the way changes.
bool plain_absolute(const std::string& name) {
    if (name.empty() || name.front() != '/') return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "." || part == "..") return false;
    return true;
}

// Whether name is a plain absolute path of the directory "." is.
bool names_here(const std::string& name) {
    if (!plain_absolute(name)) return false;
    struct stat here {
    }, there{};
    return ::stat(".", &here) == 0 && ::stat(name.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
           here.st_ino == there.st_ino;
}

// Whether name is a plain absolute path of a directory.
bool names_a_directory(const std::string& name) {
    struct stat there {};
    return plain_absolute(name) && ::stat(name.c_str(), &there) == 0 && S_ISDIR(there.st_mode);
}

// Whether "." is still the directory the last change_directory went to
// (also when it has been removed since): nothing else moved the process.
bool still_where_given() {
    struct stat here {};
    const Given& g = given_dir();
    return !g.name.empty() && ::stat(".", &here) == 0 && here.st_dev == g.dev && here.st_ino == g.ino;
}

std::string without_final_slash(std::string name) {
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

// Whether part is a name the package builder keeps behind a package's links:
// a package directory ".package.XXXXXX" (letters and digits) or the link
// ".current" to the one in place.
bool builders_name(std::string_view part) {
    constexpr std::string_view package = ".package.";
    if (part == ".current") return true;
    return part.size() > package.size() && part.substr(0, package.size()) == package &&
           std::all_of(part.begin() + package.size(), part.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Whether part is a directory of a package that the user reaches through a
// link beside the package directories.
bool package_part(std::string_view part) { return part == "work" || part == "el" || part == "TMP"; }

// name, a plain absolute path of ".", with each "DIR/.package.XXXXXX/PART"
// (or "DIR/.current/PART") in it written "DIR/PART" wherever that still
// names ".": the name through the package's links that the user sees, which
// goes on naming the package in place when a rebuild puts another one
// behind the links. The builder's own names are never handed out while the
// links reach the same directory. A path the links do not reach (an old
// package left beside the one in place) stays as it is.
std::string through_package_links(const std::string& name) {
    std::vector<std::string> parts;
    for (const auto& part : std::filesystem::path(name)) parts.push_back(part.string());
    auto joined = [](const std::vector<std::string>& from) {
        std::filesystem::path p;
        for (const std::string& part : from) p /= part;
        return p.string();
    };
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        if (!builders_name(parts[i]) || !package_part(parts[i + 1])) continue;
        std::vector<std::string> shorter = parts;
        shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
        if (!names_here(joined(shorter))) continue;
        parts = std::move(shorter);
    }
    return joined(parts);
}

}  // namespace

std::string current_directory() {
    const std::string& given = given_dir().name;
    // The name the program gave its directory holds while it names a
    // directory, also one other than "." when the process is still where it
    // went by that name (a rebuild put a new package behind the name's links
    // and left the old one, which "." still is, to be removed): what the
    // program names from here goes where the user sees the package.
    if (names_here(given) || (still_where_given() && names_a_directory(given))) return given;
    const char* pwd = std::getenv("PWD");
    const std::string shell = pwd != nullptr ? without_final_slash(pwd) : std::string();
    // $PWD only while it names ".": another value is not the user's name of it.
    if (names_here(shell)) return through_package_links(shell);
    std::error_code ec;
    const std::filesystem::path physical = std::filesystem::current_path(ec);
    if (!ec) return through_package_links(physical.string());
    // "." has been removed (its package rebuilt): the name it was given
    // names the directory now in its place.
    return given.empty() ? shell : given;
}

bool change_directory(const std::string& dir) {
    if (dir.empty()) return false;
    const std::string name = std::filesystem::path(from_current_directory(dir)).lexically_normal().string();
    if (::chdir(dir.c_str()) != 0) return false;
    Given& g = given_dir();
    g.name = without_final_slash(name);
    if (names_here(g.name)) g.name = through_package_links(g.name);
    struct stat here {};
    const bool known = ::stat(".", &here) == 0;
    g.dev = known ? here.st_dev : 0;
    g.ino = known ? here.st_ino : 0;
    return true;
}

std::string from_current_directory(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    const std::string dir = current_directory();
    if (dir.empty()) return name;
    return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace fw
