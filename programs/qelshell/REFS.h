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
