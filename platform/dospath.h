// DOS-style paths on Linux.
//
// The programs think in DOS paths: a drive letter, backslashes, names in
// upper case.  Here a drive letter stands for a Linux directory:
//   C:  the Linux root "/", so every Linux path has a DOS form;
//   D:  the directory the program was started in (the current drive), so the
//       current directory the programs see is short ("D:\") however deep the
//       Linux directory is.
// QEL_DRIVES="E=/srv/bazy;F=/mnt/x" adds or replaces drives.
//
// Names are resolved without regard to case, one component at a time: an
// exact match wins, else the first entry of the directory that matches when
// both are upper-cased (ASCII letters only).  A component that matches
// nothing is kept as written, so new files are created under that name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The Linux directory a drive letter stands for ("" when none).
std::string drive_dir(char letter);
char current_drive();

// The current directory in DOS form, e.g. "D:\" or "D:\DANE"; "" when the
// system cannot tell its path (the folder removed under the program).
std::string dos_getcwd();
// Whether the working folder was removed under the program: a name
// relative to it then takes no file (ENOENT), and a write by such a name
// is lost.
bool working_folder_gone();

// A DOS or Linux path as the Linux path of the file it names.  A name
// relative to the working folder (or to the start folder, D:) whose path
// the system cannot tell - the folder removed under the program - is
// given as a path relative to the folder itself ("./name"): the system
// resolves it there, and a removed folder takes no file (ENOENT), where a
// name is never resolved against another folder (the root).
std::string to_linux(const std::string& path);
// A Linux path in DOS form (upper-cased, backslashes, drive letter).
std::string to_dos(const std::string& linux_path);

// Resolve a Linux path component by component without regard to case (the
// components that do not exist are kept as written); a relative one is
// walked from the working folder and stays relative.
std::string resolve_ci(const std::string& linux_path);

// What one file on the disk is, whatever name reaches it: its device and
// its number there.  While a handle of the file is open the pair names no
// other file.
struct FileId {
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool operator==(const FileId&) const = default;
};
// The file the last resolution (resolve_ci, to_linux) found at linux_path
// exactly as written, no link, when that was its last look: what an open
// of the name made right after it would reach, without looking again.
bool found_as_written(const std::string& linux_path, FileId* id);

// The Linux path of the file a DOS or Linux path reaches once every symbolic
// link on the way is followed, the last one too, and also a link whose target
// does not exist yet (a file made through the link is made there); the
// name's own ".." parts are taken first, as to_linux (and so every file
// call here) takes them, those of a link's target where they stand; names
// matched without regard to case; a part that does not exist is kept as
// written.  Two names of one file (a hard link aside) give the same path.
std::string real_path(const std::string& path);

// The last component of a DOS or Linux path ("" when it ends in a separator).
std::string base_name(const std::string& path);
// The length of the directory part of the first n bytes of a DOS or Linux
// path: up to and including its last "\", "/" or ":" (0 when it has none).
// Every split of a path into its directory and its name goes through here,
// so that "/" is taken as "\" is.
size_t dir_length(const char* path, size_t n);
// The directory part of a DOS or Linux path ("" when it has none).
std::string dir_part(const std::string& path);
// The position of the extension dot in the first n bytes of a DOS or Linux
// path: the last dot of its name (the part after its last "\\", "/" or
// ":") that has no dot beside it, so that ".." stays a name; n when the
// name has none.  The extension is what follows it ("wynik.baz.txt" has
// ".txt", "a.b.c" has ".c"); the directories above the name are the
// system's and are taken as they are, dots and all:
// "/home/jan.kowalski/kat" has no extension, "/srv/bazy.2026/kat.baz" has
// ".baz".
size_t ext_dot(const char* path, size_t n);
// The directory of a program's path: an absolute Linux path in its DOS form,
// any other path as it is; ending in its separator (a drive alone, "C:",
// gives its root "C:\"); "" when the path names no directory.
std::string dos_dir(const std::string& path);

// Whether a file name matches a DOS wildcard pattern, letters compared
// without regard to case (ASCII): the name and the pattern are each split
// at their last "." into name and extension, matched part by part, "*"
// standing for any run of characters and "?" for one.  A pattern without
// "." takes any extension, as the DOS "dir" command reads it.
bool dos_match(const std::string& name, const std::string& pattern);

// One entry of a directory listing: the name as it is on the disk.
struct DosDirEntry {
  std::string name;
  bool directory = false;
};

// The entries of a directory that match a DOS pattern: path is a DOS or
// Linux path whose last component is the pattern (a path ending in a
// separator, or an empty one, lists everything); the directory part is
// resolved as every other name here.  "." and ".." are left out; the list
// is sorted by name without regard to case.  Empty when the directory
// cannot be read.  Nothing but the directory is read: no name is ever
// given to a shell or a program.
std::vector<DosDirEntry> dos_list(const std::string& path);

}  // namespace plat
