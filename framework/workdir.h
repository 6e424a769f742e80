// The current directory by the name the user gave it.
//
// The system keeps the current directory as a place (a directory's inode),
// and getcwd() names it by its physical path: a directory reached through a
// symbolic link is named by the link's target. A data package stands behind
// such links ("work" -> ".current/work" -> ".package.XXXXXX/work"), and a
// rebuild puts a new package behind them and removes the old directory. The
// program therefore names its working directory by the path the user went
// through, as a shell does: the files it names from there and the file
// dialogs that open there follow the package in place.
#pragma once

#include <string>

namespace fw {

// The current directory's name, without a final "/": the name given to the
// last change_directory, or else the shell's $PWD, that is an absolute path
// without "." or ".." parts and names the same directory as "."; else the
// physical path. When "." has been removed (its package rebuilt) and the
// system cannot name it, the name last given (or $PWD) stays: it names the
// directory now in its place. Empty only when nothing names it.
std::string current_directory();

// Makes dir the current directory and keeps the name it was given; false
// (nothing changed) when the system refuses.
bool change_directory(const std::string& dir);

// A file name taken from the current directory: a relative name gets
// current_directory() in front; an absolute one stays as it is.
std::string from_current_directory(const std::string& name);

}  // namespace fw
