// The tests of the mask in OPInaz (F5 of the mask modification menu): the
// data the editor's document test checks when a document is entered or
// changed under the mask, in the flag byte of each mask element: 0x08 the
// element is obligatory, 0x10 it may occur only once, and for subfields
// the character class in the bits 0xE0 (0x20 no digits, 0x40 no letters,
// 0x80 nothing but letters, digits and blanks).  Set element by element,
// or copied from another mask of the database or from another database
// (elements matched by their mask-0 names, see MODnaz.h).  In memory, but
// for the copy from another database, which writes the edited mask and the
// OrgRecord before it opens the other one and reads the mask again after.
#pragma once

#include <cstdint>
#include <vector>

// The tests menu.  0, or -1 when a description could not be read or
// written.
int MODtst();
// Draws the tests menu (obligatory, single and character-class bits, each set
// or copied from another mask or database).
int MODtst1();
// Reads the tests menu's key and runs its choice: 1 on F10, -1 when the
// operation failed, else 0.
int MODtst2();
// Runs the tests-menu operation of function key key.
int MODtst3(int key);
// Obligatory (0) or single-occurrence (1) elements.  0.
int MODtstO(int single);
// Draws the title and key bar of the obligatory-elements walk.
int MENUobp0();
// Draws the title and key bar of the single-occurrence walk.
int MENUobp1();
// Character classes of the subfields.  0.
int MODtstR();
// Draws the title, explanation and letter bar of the character-class walk.
int MENUrep();
// Keeps the low five bits of element e's flag byte and puts the class bits
// in the high three.  0.
int MODtstR1(int e, unsigned bits);
// The bits of a class letter (A B C D I J X Y), -1 for another key.
int MODtstK(int letter);
// Copies the bits of kind 0 (0x08), 1 (0x10) or 2 (0xE0) from another mask
// of this database.  0 or -1.
int MODtstV(int kind);
// The same bits copied from a mask of another database, elements matched by
// name; the edited mask is written first and read again after.  0 or -1.
int MODtstB(int kind);
// From the other database's mask in OPInaz: the bits of kind (0 0x08, 1
// 0x10, 2 0xE0) of every element's counterpart (a counterpart past that
// mask's or structure's elements becomes none, -1).  0.
int MODtstB1(int kind, std::vector<int>& counterpart, std::vector<uint8_t>& taken);
// Puts the taken bits of kind into the elements of the edited mask in
// OPInaz that have a counterpart, keeping their other bits.  0.
int MODtstB3(int kind, const std::vector<int>& counterpart, const std::vector<uint8_t>& taken);
