// Subfield statistics over the documents of a search: for one or two
// numeric subfields the documents read, those without the subfield, with
// it once or more, its occurrences, the sum, mean, sum of squares and
// variance of its values, and for two subfields the sum of products and
// the covariance.  A value is the digits of the subfield's text read as one
// number (other characters are skipped).
//
// The counters live in the dialog work record ZMrob (batch/GRUMOD1.h), 14
// of them, cleared at the start of each run; a guarded sum (d, e, p) holds
// -1 once it is unavailable (an addend or the sum passed 1,073,500,000, a
// square of a value above 32766, a product where a document does not hold
// exactly one value of each subfield) and keeps it for the run.
#pragma once

#include <cstdint>

// The chosen subfields, kept from one run to the next: two element
// numbers, the second -1 when only one is chosen, the first -1 when none.
extern int32_t qq[2];

// Where each counter lives in ZMrob: documents read (a), occurrences (c),
// documents without the subfield (b), with one (one) and with two or more
// (many) occurrences, sum (d) and sum of squares (e) of the values, per
// subfield; the sum of products (p).
enum StatCounter {
  kStatA = 0,
  kStatC1, kStatC2, kStatB1, kStatB2, kStatOne1, kStatOne2, kStatMany1, kStatMany2,
  kStatD1, kStatD2, kStatE1, kStatE2, kStatP,
  kStatCount
};
// Sums above this are unavailable.
constexpr int32_t kStatLimit = 1073500000;
// Values above this give no square and no product.
constexpr int32_t kStatSquareMax = 32766;

// The whole dialog over the documents of the planned search (list mode:
// the DocumentList).  0.
int SZUsum();
// Asks whether a missing subfield counts as zero, reads the documents,
// counts them and shows the results.  0.
int SZUsum3();
// Counts the document in the record buffer (zero: a missing subfield
// counts as the value 0).
void SZUsum4(int zero);
// Shows the results of the counters.
void SZUsum5(int zero);
// Shows the column of subfield k (0 or 1) on lines 7 to 15: the counts, and
// the sum, mean, sum of squares and variance where they are available.
void SZUsum6(int k);
// Shows the sum of products and the covariance on lines 16 and 17 when the
// sum of products is available and subfield 1 occurs.
void SZUsum7();
// Adds a value to a guarded sum.
void SZUdod(int64_t value, int* counter);
