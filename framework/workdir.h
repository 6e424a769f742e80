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
// last change_directory, an absolute path without "." or ".." parts, while
// it names "." or, the process still standing where that call took it,
// names a directory at all: a rebuild that leaves the old package beside
// the new one puts another directory behind the name than "." is, and the
// name (the one the user sees) is what counts, not the old package's path.
// Else the shell's $PWD while such a path names the same directory as ".";
// else the physical path. When "." has been removed (its package rebuilt)
// and the system cannot name it, the name last given (or $PWD) stays. Empty
// only when nothing names it.
//
// The package builder's own names behind the links (".package.XXXXXX",
// ".current") are never handed out while the links reach ".": a physical
// path or $PWD "DIR/.package.XXXXXX/work/..." is named "DIR/work/..." when
// that names the same directory, and change_directory keeps the name so
// written, so that a program started without $PWD (or with a stale one)
// follows the package in place as one started through the links does.
//
// The name is only reported: "." stays where it is until the next
// change_directory, which the program makes before the work that opens
// files by relative names.
std::string current_directory();

// Makes dir the current directory and keeps the name it was given; false
// (nothing changed) when the system refuses.
bool change_directory(const std::string& dir);

// A file name taken from the current directory: a relative name gets
// current_directory() in front; an absolute one stays as it is.
std::string from_current_directory(const std::string& name);

}  // namespace fw
