// The document in the record buffer as a list of entries and its text, for
// the look-ups that gather or reduce authority documents there (REFS.cpp
// and the cataloguing program's synonym browse).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/BUFOR.h"

// A stored entry's text position is 16 bits wide.
constexpr int32_t kPositionRoom = 65536;

struct Gathered {
  std::vector<ElementEntry> entries;
  std::vector<uint8_t> text;
};

// The record buffer's document taken out, and put back.
Gathered takeRecord();
void putRecord(const Gathered& g);

// The rows of the authority-relation table in use (at most 50).
int relationRows();
// The row test of the reference filter: the first row of the
// authority-relation table for the element of the record buffer's entry
// `entry` (OPIdok1) that applies to a look-up of kinds (1 "?", 2 Enter;
// every bit needed) in slot `slot`: the slot's bit (slot + 1) in its flag
// byte, and its position mask 0, vvv1 above 15 or bit vvv1 of the mask
// set.  -1 none.  Alone in REFSrow.cpp: a program that tests rows its own
// way (KALO) defines it itself.
int OPRBsynX2b(int kinds, int slot, int entry);
// The steps of the reference filter (OPRBsynX2).  The entries references
// are chosen from: g's entries but those with the text position of the
// entry before them and a text of one or two characters; their places
// among g's entries go to `at`.
std::vector<ElementEntry> OPRBsynX2a(const Gathered& g, std::vector<int>& at);
// Whether element e is valid for the database in slot s (the structure
// table's row mask).
bool OPRBsynX2c(int32_t e, int s);
// A reference element that is not valid for slot s itself, entry j of e
// (matched by table row r): the texts of the valid entries that follow it
// joined with "-" into out, in the order of the table rows after r that
// name valid elements, else in document order.  The index of the first
// entry after them.
size_t OPRBsynX2d(const Gathered& g, const std::vector<ElementEntry>& e, size_t j, int r, int s, std::string& out);
