// Pick-lists of indexes, fields and subfields: the layout, the keys, and
// the chosen name handed back in ROBtmp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/harness.h"

namespace pick_e2e_test {

namespace {

// A run ends with this code when its key script runs out. The layout runs type no key, so the list
// is still open when they stop.
constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// Names each item after its position, so the name handed back tells which position was chosen.
std::vector<std::string> numbered(int n) {
  std::vector<std::string> names{"-pick", "1"};
  for (int i = 1; i <= n; ++i) names.push_back("P" + std::to_string(i));
  return names;
}

TEST(PickList, ItemsInFourColumnsWithHints) {
  qeltest::Sandbox box;
  // Seven names make five items here: those with a leading dot are left out and take no number, so
  // "Autor" is item 2.
  auto r = box.run("menprobe", {"-pick", "1", "Tytul", ".a", ".b", "Autor", "Seria", "Uwagi", "Nr"});
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(0), "Pola:");
  EXPECT_EQ(r.row(1), "   1. Tytul            2. Autor            3. Seria            4. Uwagi");
  EXPECT_EQ(r.row(2), "   5. Nr");
  // The first item is the current one on opening: its bar covers columns 1 to 17 and ends before
  // 18.
  EXPECT_EQ(r.attr(1, 1), 0x71);
  EXPECT_EQ(r.attr(1, 17), 0x71);
  EXPECT_EQ(r.attr(1, 18), 0x0F);
  EXPECT_NE(r.row(23).find("Wybranie nazwy przez strzałki"), std::string::npos);
  EXPECT_NE(r.row(24).find("Naciśnij \"Esc\" lub wybierz nazwę i naciśnij \"Enter\""), std::string::npos);

  // With "2" and "0" the list holds the subfields of the name at position 0, without their dots,
  // and stops at the next field.
  auto sub = box.run("menprobe", {"-pick", "2", "0", "Tytul", ".a", ".b", "Autor"});
  EXPECT_EQ(sub.row(1), "Pole:");
  EXPECT_EQ(sub.row(2), "      Tytul");
  EXPECT_EQ(sub.row(3), "podpola:");
  EXPECT_EQ(sub.row(4), "   1. a                2. b");

  auto idx = box.run("menprobe", {"-pick", "0", "Autorzy", "Tytuly"});
  EXPECT_EQ(idx.row(10), "Indeksy:");
  EXPECT_EQ(idx.row(11), "   1. Autorzy          2. Tytuly");

  // At four in a row 93 items need 24 rows, 1 to 24, so both hint rows are given up.
  auto many = box.run("menprobe", numbered(93));
  EXPECT_EQ(many.row(23).find("Wybranie"), std::string::npos);
  EXPECT_EQ(many.row(24).find("Naciśnij"), std::string::npos);
}

TEST(PickList, KeysChooseTheItem) {
  // Digits build a number while it stays within the items: "2 5" is 25, but 37 exceeds 25, so the
  // 7 starts afresh. The left arrow on the first item wraps to the last; two downs and a right go
  // 1, 5, 9, 10. Esc hands back an empty name, still with exit code 0.
  struct Case {
    int items;
    const char* keys;
    const char* picked;
  } cases[] = {
      {25, "2 5 \\Ente", "P25"},
      {25, "3 7 \\Ente", "P7"},
      {25, "2 5 1 \\Ente", "P1"},
      {25, "3 \\Tbl \\Ente", "P4"},
      {25, "\\End \\Ente", "P25"},
      {25, "\\Stl \\Ente", "P25"},
      {25, "\\Std \\Std \\Stp \\Ente", "P10"},
      {25, "0 \\Ente", "P1"},
      {25, "\\Esc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    qeltest::Sandbox box;
    auto r = box.run("menprobe", numbered(c.items), c.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, std::string("picked [") + c.picked + "]\n");
  }
  // A first letter jumps to the next name that begins with it.
  qeltest::Sandbox box;
  // The search starts after the current item: "Tytul" is current at first, so "t" finds "Tom", and
  // a second "a" goes on from "Autor" to "Adres".
  auto r = box.run("menprobe", {"-pick", "1", "Tytul", "Autor", "Adres", "Tom"}, "t \\Ente");
  EXPECT_EQ(r.out, "picked [Tom]\n");
  r = box.run("menprobe", {"-pick", "1", "Tytul", "Autor", "Adres", "Tom"}, "a a \\Ente");
  EXPECT_EQ(r.out, "picked [Adres]\n");
}

}  // namespace

}  // namespace pick_e2e_test
