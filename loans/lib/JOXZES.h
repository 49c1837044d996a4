// The statements menu of the loans desk and its quick reports over the
// loans file, shown on the screen only: the current loans under the
// selection conditions, the reader visits of a period (with groups by the
// letters of the reader identifiers), the readers who borrowed in a period
// (through the work file "jox.sor"), and the loans or returns of a period
// one by one.  The statistics of the menu are JOXTYS's.
#pragma once

#include <cstdint>

namespace loans {

// The menu: 0.
int ZEStaw();
// Current loans statement (the readers panel made current): 0.
int ZSTjox();
// The statement's screen: all loans, and the loans and readers meeting the
// selection conditions counted over pw; waits for a key.  0.
int ZSTjox1();
// Visits of a period: 0.
int LAXlic();
// Readers who borrowed in a period: 0.
int LAXczy();
// Creates "jox.sor" with its index "aa": 0, or -1 (message 530).
int LAXczy1();
// Closes "jox.sor" and removes it when this run made it (message 55 when
// it stays); a file found there is another count's and is left alone.
int LAXczy2();
// Loans or returns of a period one by one: 0.
int JoxZwr();
// The list's questions: loans (W) or returns (Z), "?" or F1 the help,
// Enter or F10 give up; then the period (LAXokr).  The st image is put at
// the start of the walk (loans from the period's first day, returns from
// the first loan); *any when there is an entry to walk.  0, or -1 given
// up.
int JoxZwr1(bool* returns, bool* any);
// One listed loan, number a: 0, or -1 after F10.
int JoxZwr2(int32_t a);

// One group of visits: the letters of reader identifiers (at most 7,
// NUL-ended) and the count, which stops at 32 511.
struct VisitGroup {
  char label[8];
  int16_t count;
};
constexpr int kVisitGroups = 30;
constexpr int16_t kVisitTop = 32511;
// Gives the visit of the reader identifier id32 (coded) to its group:
// found, new (while fewer than 30), or none.  n the groups so far.
void LAXlic1(VisitGroup* groups, int* n, const uint8_t* id32);
// Shows the groups from row 14.
void LAXlic2(const VisitGroup* groups, int n);

}  // namespace loans
