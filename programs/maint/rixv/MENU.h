// RIXV, the menu launcher: shows a menu read from a text file (the menu
// file) and ends with the chosen line's number + 1 as its exit code, for
// the batch file that started it to branch on; 0 after F10.
//
// The life of one run:
//   the arguments: no menu file, "/?" or "-?": the help pages; "0": the
//   state file menu.tmp reset; "/Z...": the value prompt (below); else the
//   menu file, an optional call identifier 1-9 and options
//   -> the menu file read (MenuFile below) -> the choice -> menu.tmp
//   written for the call identifier -> the exit code.
//
// MenuFile: line 1 the end password (its first word; "SYS..." none) and
// option letters; header lines beginning with "$"; then one entry line per
// menu line (";" hides a line but keeps its number, "|" separates a line's
// password).  A name given as "*name" is a batch file whose "REM" lines
// carry the menu.  Polish letters are taken from the file's code page
// (Windows 1250 unless line 1 names another) into Mazovia.
//
// menu.tmp: 20 decimal digits, two per call identifier 0-9, the position
// in the shown list chosen last; a choice under identifier n sets n's pair
// and "00" for every later identifier.
//
// /Zprompt#VAR#file#: asks one value and writes file.bat holding
// "set VAR=value" (no line end) and, beside it, file.sh holding
// "export VAR='value'" and a line end, for a POSIX shell.  A value that
// holds a control character or a character a command interpreter acts on
// (& | < > ^ % ; $ " ' \ `) is refused with message 0510, and an empty
// value too: exit code 1; written, 0.  The two files are written both or
// neither: a file that cannot be made is said with message 0355, one the
// disk does not take with 0105 (0660 for another failed write), and
// neither file is left: exit code 1.
//
// The menu file is read to its end or to its limit (149999 bytes), and
// menu.tmp to its 20 characters, so that a name that is a device never
// reads without end.
#pragma once

#include <string>

// The program: the exit code.
int RIXVmain(int argc, char** argv);

// Whether a /Z value may be written into a batch file and a shell file:
// printable, with none of the characters the command interpreters act on.
bool valueAllowed(const std::string& value);
