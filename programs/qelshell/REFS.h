// The document in the record buffer as a list of entries and its text, for
// the look-ups that gather or reduce authority documents there (REFS.cpp
// and the cataloguing program's synonym browse).
#pragma once

#include <cstdint>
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
