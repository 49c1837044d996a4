// Database names and paths: reading a database name, building the paths of
// its three files in the name buffer (the edit buffer BUFOR: the .baz path
// at offset 0, the .ind path at 100, the .org path at 200, each
// NUL-terminated; before they are built, the texts at 100 and 200 may name a
// directory for the index and the description file), testing which files
// exist, and the small name operations on element names (bytes 252 and 253
// count as blanks).
#pragma once

#include <cstdint>
#include <string>

// The name buffer's layout.  A database-list entry leaves its groups in it
// (the database, then up to four auxiliary databases; of a loans pair the
// books and then the readers database), group k at k * kNameGroup; each
// group holds the three paths at kNameBaz, kNameInd and kNameOrg and from
// kNameListAt the preferred-index list, so the description path must end
// before it.  Every reader and writer of the groups takes these.
constexpr int kNameGroup = 1000;
constexpr int kNameGroups = 5;
constexpr int kNameBaz = 0;
constexpr int kNameInd = 100;
constexpr int kNameOrg = 200;
constexpr int kNameListAt = 280;

// Clears the edit buffer for a name to be read into it: its DLBUF bytes
// become blanks and the first BUFWY entries of its line-count table BUFCNT
// 0 (BUFmy is left as it is).  0.
int CLRbuf();
// Reads a database name at the screen position: -3 only "?" was typed, -2
// the name began with a backslash or was refused, -1 empty input, 0 the
// name ends with "?", else the existence mask of USTnazB.  The name typed
// (in the memory code page) is put in the form of NAZbazKod.
int CZYTnazB(int row, int col);
// Builds the three paths from the name in the name buffer (keep: leave
// NAZbaz as it is).  1 + 2 + 4 for the .baz, .ind and .org that exist;
// -2 after a message when the name is refused by SPRnazB, (1390) when a
// path would not fit its field, or (said with its limit) when a full path,
// current directory included, would not fit the block files' 64 characters;
// the refusal's text is then in BLAtek.
int USTnazB(int keep);
// The paths of the database name given, whatever entry point takes it:
// put in the form of every database name when from is a code page
// (NAZbazKod; kNameAsIs: already in it), taken whole (SPRnazB: a name no
// database can have is refused, never cut into the name of another), then
// written into the name buffer's first group (its kNameGroup bytes: the
// three name slots and the preferred-index list of a database-list entry,
// cleared: no directories of its own, no preferred indexes) and the paths
// built from it (USTnazB with keep).  USTnazB's result, or -2 after the
// message that refuses the name.
constexpr int kNameAsIs = -2;
int USTnazBn(const std::string& name, int keep, int from = kNameAsIs);
// Checks a database name of n characters as typed against what a stored
// database name can be: the path up to its extension dot (the first dot of
// the name after its last "\\", "/" or ":" not paired with a neighbouring
// dot; the directories above it are taken as they are, dots and all) of
// at most 45 characters.  0 with that length in *length, or the message
// that refuses the name, 1415 a path longer than 45 characters: such a
// name is never cut into the name of another database in another place.
int SPRnazB(const char* name, int n, int* length);
// The one rule for the name of a database, whatever program takes it and
// wherever it comes from (typed, the command line, a database list): the
// name (the path's part after its last "\\", "/" or ":") is put in Mazovia,
// the code page of the programs' own texts, and its letters outside ASCII
// are upper-cased by the code-page table, so that one name always finds
// the same files.  Those letters are matched byte for byte, the ASCII
// letters without regard to case, and the block files are named in
// capitals: a name with a character outside ASCII is written in capitals
// whole, so that it is shown, and every file named from it is named, in
// the bytes of the database's own files; a name of ASCII letters alone
// stays as written.  The directory part is left as it is.
//
// from: the code page the name is written in (0-3, as CodePageId), or
// kNameUtf8 for the command line.  Converts the NUL-terminated path in
// place within cap bytes: 0, or the message that refuses the name, 1425
// when a character of it has no place in Mazovia (or is not UTF-8); the
// path is then left as it was.
constexpr int kNameUtf8 = -1;
int NAZbazKod(char* path, int cap, int from);
// Builds the path at offset 100 or 200; the offset of its extension dot,
// where the caller writes the extension, or -1 when it would not fit.
int USTnazB2(int where);
// 1 when the file exists (even when it cannot be opened), else 0.
int CZYzb(const char* path);
// 1 when path names a file that belongs to the database one of whose three
// files (.baz, .ind or .org) has the path member, else 0: its data files,
// their journals (".ba~", ".in~", ".or~"), the loans file ".jox" and its
// journal, the change log ".log", and the lock files in TMP beside it (the
// database's "<name>.tmp" and a document's, named by its number).  No
// output may replace them and no copy read them while the database is
// open.  Both paths are compared after every symbolic link is followed and
// without regard to case, an existing file also by its identity (a second
// hard link is the same file).
int CZYzbB(const std::string& member, const std::string& path);
// Length of a 12-character name without its trailing blanks (bytes 252 and
// 253 count as blanks): 0 to 12.
int DAJDNP(const char* name);
// Copies an element's name from the current mask into the edit buffer at
// BUFxy + position; pad: fill with 252 up to its name area.
int MOVNAZ(int element, int position, int pad);
// Compares two names: 2 a < b, 1 a > b, 0 equal, 3 b longer (non-blank
// excess), 4 a longer.
int PORNAZ(const char* a, const char* b, int la, int lb);
// Prints n characters of a name at the cursor, bytes 252 and 253 as
// blanks.  0.
int prinaz(int n, const char* name);
