// A small program over the option menu of a table of strings, run by the
// tests on the headless console (the screen is dumped when the keys run
// out while it waits):
//
//   lisprobe ROW LAST TABLE [EXCLUDED]
//       TABLE "masW" (the conditional-field table), "warm" (a table whose
//       keys row has the line end inside) or "two" (a row with two keys);
//       prints "key K row R".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch/GRUMOD1.h"
#include "console/DOS-EKR.h"
#include "document/MAS.h"
#include "tests/batch/warmtable.h"

namespace {

const char* const kTwo[] = {
    "Co robic:", "\nPBX@", "\x03Zmienic nazwe pol (P lub @) - zob. help", "\x3C" "Bez pierwszego (B)", "q",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const int row = std::atoi(argv[1]);
  const int last = std::atoi(argv[2]);
  const std::string table = argv[3];
  const char* excluded = argc > 4 ? argv[4] : "";
  const char* const* t = table == "warm" ? batchtest::kWarm : table == "two" ? kTwo : TABmasW;
  EKRust();
  CLREKR();
  int chosen = -1;
  const int key = LIStabE(row, last, t, &chosen, "grm", excluded);
  std::printf("key %d row %d\n", key, chosen);
  return 0;
}
