// QEL's list menu and the hand-off of the marked list.
#pragma once

// The list menu loop (main menu F8).  0.
int LIS();
// Saves or hands over the list: type 0 asks a file name and saves, 1 writes
// tmp.zaz, 2 no list; then qeld.par when the list asks for it.  -1 when no
// name was given, else 0.
int LIS1(int row, int type);
// Reads a list file asked on `row` (type 0 replaces the list, 1 adds to it,
// 2 opens it as the list).  0, or -1 on failure.
int LIS2(int type, int row);
