// QEL's list menu and the hand-off of the marked list.
#pragma once

// The list menu loop (main menu F8).  0.
int LIS();
// Saves or hands over the list: type 0 asks a file name and saves, 1 writes
// tmp.zaz, 2 no list; then qeld.par when the list asks for it.  -1 when no
// name was given, else 0.
int LIS1(int row, int type);
