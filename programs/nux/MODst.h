// The masks menu (F8 of the main menu): listing, deleting, adding, copying
// from another database, renumbering and modifying the masks of the
// database, and renaming one mask.
//
// The menu keeps slot 0's description open for writing from its start to
// its end.  A mask is read into OPInaz, changed in memory and written back
// as one record when its modification ends.  The mask-name list and the
// OrgRecord are written when the menu is left, and at once by a copy.
//
// A mask whose element count differs from the structure's (fields or
// subfields were added or removed since it was written) is left out of
// OPIorg by the core's description reader (kept aside in MASodl).  The menu
// reads the description through MODopis, which puts such masks back: they
// are listed and can be modified (and brought in step there).
//
// Every write that adds a mask writes the new record first and the
// references to it (name list, OrgRecord) after it; a write that fails
// leaves the references as they were.  The default mask follows its mask
// when that is renumbered and becomes 0 when it is deleted.
#pragma once

// The masks menu: -1 when the description cannot be opened, read or
// written back, else 0.
int MODstand();
// Draws the menu.  0.
int MDE1();
// Reads one key and runs its operation: -1 on F10 (or when the operation
// failed), else 0.
int MDE2();
// Deleting masks.  0, or -1 when a write failed.
int MODst1();
// Adding masks as copies of existing ones.  0 or -1.
int MODst2();
// Copying masks from another database of the same structure.  0, or -1
// when this database's description cannot be read again.
int MODst2a();
// Compares this database's structure (slot 0) with the other's (slot 1):
// 0 the same, 1 different (message 0955), -1 a read failed.
int MODst2b();
// The lowest free mask number, or -1 after message 0975.
int MODst2x();
// Modifying masks.  0 or -1.
int MODst3();
// Renumbering masks.  0.
int MODst3a();
// Reads a mask number of at most two digits at the prompt: -1 Enter, -2
// refused (message given), else the number.
int MODst3b(const char* prompt);
// Reads slot 0's description with mask `mask` in OPInaz, keeping the
// record numbers of the masks the reader left out for their element count
// (see above).  0, or -1 when it cannot be read.
int MODopis(int mask);
// Asks for another database and opens its description in slot 1; the
// open database itself is refused (message 0655).  0 open, else nothing
// is open.
int MODinna();
// Modifies the mask in OPInaz (number nrmas): brings its element count in
// step with the structure, then, when the counts agree, its modification
// menu until F10.  0, or -1 when an operation failed.
int MODmas();
// Brings the element count in step: 1 when it agrees afterwards, else 0.
int MODmas0();
// Fewer elements than the structure: new names inserted after chosen
// elements.  Too many: chosen elements removed.  Both stop on Q and as soon
// as the counts agree.  0.
int MODmas0a();
// Too many names: asks after each name whether to remove it, until Q or the
// counts agree.  0.
int MODmas0b();
// The loop of the copy menu (Ctrl+F9).  0, or -1 when a copy failed.
int BMODmas();
// Draws the modification menu (copyMenu 0) or the copy menu (1).  0.
int MODmas1(int copyMenu);
// Reads one key of the menu and runs its operation: -1 on F10 or when the
// operation failed, else 0.
int MODmas2(int copyMenu);
// Runs the operation of key in the modification menu (copyMenu 0) or the
// copy menu (1): -1 on F10 or when the operation failed, 0 after it, 1 for
// a key the menu ignores.
int MODmas2a(int copyMenu, int key);
// The lines of the modification menu from row 7: a column digit ("8"
// column 16, "0" column 8) and the text; the list ends with "q".
extern const char* const TABmmas[];
// The header of the mask screens: kind 0 modification, 1 names, 2
// exceptions, 3 tests.  0.
int MODmas2b(int kind);
// Renames the mask in OPInaz (its name and its entry of the name list).  0.
int MODst7();
// Cancels the display order: clears 0x4000, every order number 25.  0.
int MODst6c();
