// A small program over the batch dialogs and the batch driver, run by the
// tests on the headless console (the screen is dumped when the keys run
// out while it waits):
//
//   lisprobe ROW LAST TABLE [EXCLUDED]
//       The option menu of a table of strings.  TABLE "masW" (the
//       conditional-field table), "warm" (a table whose keys row has the
//       line end inside), "prze" (the restructuring menu) or "two" (a row
//       with two keys); prints "key K row R".
//   lisprobe run CODE
//       Builds the database "kat" of six documents in the working directory,
//       puts them all into the document list, turns the change log on and
//       runs the batch operation CODE over the list (code 1 deletes, the
//       third document refusing; code 55 sorts the subfields 245 b); prints
//       "rc R" and the numbers left in the list, each as its place among
//       the six (1-6).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD2.h"
#include "console/DOS-EKR.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"

namespace {

const char* const kTwo[] = {
    "Co robic:", "\nPBX@", "\x03Zmienic nazwe pol (P lub @) - zob. help", "\x3C" "Bez pierwszego (B)", "q",
};

const char* kKat =
    "index AU autor 40\n"
    "index TY tytul 60 flags 04\n"
    "field 100\nsub a index AU\n"
    "field 245 index TY\nsub a key 0/1\nsub b key 0/2\n"
    "doc\n100 $a Nowak\n245 $a Pierwszy $b zeta $b alfa\n"
    "doc\n100 $a Kowal\n245 $a Drugi $b alfa $b beta\n"
    "doc\n100 $a Wolny\n245 $a Trzeci $b y $b x\n"
    "doc\n100 $a Adam\n245 $a Czwarty\n"
    "doc\n100 $a Ewa\n245 $a Piaty $b b $b a\n"
    "doc\n100 $a Jan\n245 $a Szosty\n";

constexpr int kSub245b = 4;

int table(int argc, char** argv) {
  const int row = std::atoi(argv[1]);
  const int last = std::atoi(argv[2]);
  const std::string name = argv[3];
  const char* excluded = argc > 4 ? argv[4] : "";
  const char* const* t = name == "warm" ? TABwarm : name == "two" ? kTwo : name == "prze" ? TABprze : TABmasW;
  int chosen = -1;
  const int key = LIStabE(row, last, t, &chosen, "grm", excluded);
  std::printf("key %d row %d\n", key, chosen);
  return 0;
}

int run(int code) {
  if (!qelfix::build("kat", kKat).empty() || qelfix::open("kat", 'w') != 0) return 3;
  DAJAREB(1, 1);
  LISPOL = 0;
  for (int32_t n : qelfix::built()) LISTA[LISPOL++] = n;
  wsklog = 1;
  ZMrob[1] = kSub245b;
  ZMrob[2] = -1;
  const int rc = LISpro(code);
  qelfix::close();
  std::printf("rc %d", rc);
  for (int i = 0; i < LISPOL; ++i) {
    const auto& b = qelfix::built();
    for (size_t k = 0; k < b.size(); ++k)
      if (b[k] == LISTA[i]) std::printf(" %zu", k + 1);
  }
  std::printf("\n");
  return 0;
}

}  // namespace

// Deletes the current document as the cataloguing program does (its keys,
// its record, its place in the list); the third document is refused.
int SKR() {
  if (nrdok == qelfix::built()[2] || CZYTbaz(0, nrdok) != 0) return -1;
  KLbaz(0, -1, -1);
  if (USUZbaz(0, nrdok) != 0) return -1;
  USUlis();
  return 0;
}

int main(int argc, char** argv) {
  EKRust();
  CLREKR();
  if (argc == 3 && std::string(argv[1]) == "run") return run(std::atoi(argv[2]));
  if (argc < 4) return 2;
  return table(argc, argv);
}
