// Function-key bars and menus, and the session switches that the options of
// a database-list entry set.
#pragma once

// Letter switches of option I= (0x0004: replay of macros and key scripts
// pauses between keys).
extern int MENwskI;
// The user's date form 0-9; -1 the database's default.
extern int DATjak;
// The user switch shown in the search bar.
extern int wsklic;
// 1 while a sub-screen asked to return to the main menu.
extern int wskmen2;

// Clears rows 20-24 and draws the separator line with an 18-character title
// on row 20, and the F1 and F10 keys on row 22 when asked.
int MENUsep(const char* title, int with_help, int with_end);
