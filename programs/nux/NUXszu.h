// The parts of the stored-questions editor that the tests call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/description.h"

// The operator typed for a question row (one or two characters; one gets a
// blank as its second): 0 with the two bytes stored ("@*" and "^*" as
// "@@" and "^^"), or 1160 when the kind or number does not take it.
int NUXszOp(int kind, int number, const char* typed, uint8_t out[2]);

// A database's names by number: its indexes (by IndexTable entry, "" for
// an entry not in use) and its elements (a field's name, a subfield's as
// its field's name, 0x1F and its own).
struct NameTables {
  std::vector<std::string> indexes;
  std::vector<std::string> elements;
};
// The names of the description in memory (OPIstr, mask 0 in OPInaz) with
// the given index table.
NameTables NUXszNames(const IndexTable& indexes);

// A question entry (116 bytes) of the database `from` made to name the
// same indexes and elements in the database `to`: each index and element
// row takes the number of its namesake; a row without one is dropped (an
// entry left without rows becomes empty).  The number of rows dropped.
int NUXszMap(uint8_t* entry, const NameTables& from, const NameTables& to);

// The first empty entry of a question table by its headers (32, 0 =
// empty), -1 when every entry is used.
int NUXnrP(const uint8_t* headers);
// One row of a new question at screen row `row`: index (I), field (P) or
// system variable (S) and the operator, stored as the row's 5 bytes (the
// number low and high, the kind, the two operator bytes).  0 stored, 1 the
// rows end (K).
int NUXsz3a(uint8_t* row, int screenRow);
// The header of a new question of `rows` rows: with two or more rows asks
// the combination ("I" 0, "LUB" 1, "I*" 2); rows + 32 x the combination.
int NUXsz3h(int rows);
// Keeps this database's description and its question table with the
// headers while another database is read.  0.
int NUXsz5a();
// Puts the kept description back, with withTable also the kept table (and
// the sets copied into it) into the edit buffer and PYTmas.  0.
int NUXsz5b(int withTable);
// Moves question set (sortSets 0) or sort key set (1) number from to number
// to: 0 done, or the message that refuses it: 935 a number outside the
// sets, 290 no set from, 1280 a set to already.  With to 0 only from is
// checked and nothing moves.
int NUXszXXa(int sortSets, int from, int to);
// Adds new question sets into the first empty entries until a name or the
// rows are left empty (0985 when none is empty).  0.
int NUXsz3();
// Lists the question sets (number and name) and waits for a key.  0.
int NUXsz1();
// Copies question sets from another database into the empty entries,
// their indexes and elements made this database's by name.  0.
int NUXsz5();
// Draws the questions menu (F1, F2, F4 and F5 only when the record
// exists).  0.
int NUXszu1(bool exists);
// Reads keys of the questions menu until one it takes (its step run: 0)
// or F10 (-1).
int NUXszu2(bool exists);
