#pragma once
// What the program asks of the file system beyond one open file: paths
// between UTF-8 and the system's form, presence, the user's temporary folder,
// private folders, a flush of a folder's entries, and files put in place of
// others by rename.

#include <filesystem>
#include <string>

namespace eleve::platform {

// A UTF-8 path as the system's path, and back. Every path in the program is
// UTF-8; only these two meet the system's own form (wide on Windows).
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// True when the path names a regular file (links followed).
bool IsRegularFile(const std::string& path);

// Makes a new folder that only this user can enter, named prefix plus a
// unique tail, in the user's temporary folder; its UTF-8 path, or empty with
// `error` set.
std::string MakePrivateTempFolder(const std::string& prefix, std::string& error);

// True when the path is a real folder (no link) of this user that nobody
// else may change.
bool IsOwnPrivateFolder(const std::string& path);

// Writes to the disk what any open file of this process wrote to the file
// at path; false with `error` set when it cannot.
bool FlushFile(const std::string& path, std::string& error);

// Writes a folder's entries (names made, removed or renamed in it) to the
// disk. Where the system keeps them with the files (Windows), nothing to do.
bool FlushFolder(const std::string& path);

// Puts the file at from in place of the file at to (made when missing) in
// one step: POSIX renames (FlushFolder then puts the new names on the disk,
// once for all the renames of a folder), Windows moves with write-through.
// Both must be in one folder. False with `error` set when it cannot.
bool RenameOver(const std::string& from, const std::string& to, std::string& error);

// Removes the file at path; false with `error` set when it cannot (a file
// already gone is no failure).
bool RemoveFile(const std::string& path, std::string& error);

// Gives the file at to the permissions, and where the system lets this user,
// the owner and group of the file at from. On Windows a file keeps the
// security its folder gave it when made: nothing to do.
bool CopyOwnerAndMode(const std::string& from, const std::string& to, std::string& error);

}  // namespace eleve::platform
