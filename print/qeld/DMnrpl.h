// The number file of selection mode 3: document numbers in a text, any
// byte that is not a digit separating them ("12, 7;30" gives 12, 7 and
// 30).  A number outside the document numbers (0, above the most a
// database can hold, however many digits it has) makes the whole file
// unusable: it is refused, never cut to 32 bits nor taken as the list's end.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kNrCzyt = 0;     // a number read
constexpr int kNrKoniec = 1;   // the end of the file
constexpr int kNrOdmowa = 2;   // a number outside the document numbers, or a failed read

// Reads the next number of the file into *number (the byte that ends it is
// read too): kNrCzyt, kNrKoniec or kNrOdmowa (*number then unchanged).
int WCZYTnrP(std::FILE* f, int32_t* number);
