// A small program over the option menu of a table of strings, run by the
// tests on the headless console (the screen is dumped when the keys run
// out while it waits):
//
//   lisprobe ROW LAST TABLE [EXCLUDED]
//       TABLE "masW" (the conditional-field table) or "warm" (a table whose
//       keys row has the line end inside); prints "key K row R".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch/GRUMOD1.h"
#include "console/DOS-EKR.h"
#include "document/MAS.h"
#include "tests/batch/warmtable.h"

int USTLDR() { return 0; }
int MENUpro() { return 0; }
int OPRBsynT() { return -1; }

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const int row = std::atoi(argv[1]);
  const int last = std::atoi(argv[2]);
  const std::string table = argv[3];
  const char* excluded = argc > 4 ? argv[4] : "";
  const char* const* t = table == "warm" ? batchtest::kWarm : TABmasW;
  EKRust();
  CLREKR();
  int chosen = -1;
  const int key = LIStabE(row, last, t, &chosen, "grm", excluded);
  std::printf("key %d row %d\n", key, chosen);
  return 0;
}
