// Menus and title screen of the loans programs: the title by the program
// code, the JOX main menu with barred items, the LAX main menu, a sub-menu
// box and the key-bar separators.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXMEN.h"
#include "console/keys.h"
#include "loans/lib/JOXSTA.h"
#include "loans/lib/JOXPRZ.h"
#include "loans/lib/JOXPRO.h"
#include "loans/lib/JOXSZU.h"
#include "loans/lib/optionbits.h"
#include "storage/VER.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace menus_test {

namespace {

class LoansMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loans programs keep their texts in Mazovia after start-up.
    wsklitM = 0;
    std::snprintf(NazwaP, sizeof NazwaP, "%s", "6JOX");
    std::snprintf(NAZzew, sizeof NAZzew, "%s", "Wypozyczalnia");
  }
  qeltest::SavedGlobals saved_{wsklitM, NazwaP, NAZzew, loans::wskmen0, loans::LewPra, loans::NIEczyt, loans::EKRllpp};
};

std::string row(int r) { return qeltest::screen_row(r); }
std::string from(int r, int c) { return row(r).size() > static_cast<size_t>(c) ? row(r).substr(c) : ""; }

TEST_F(LoansMenus, TitleByProgramCode) {
  const struct {
    const char* ident;
    int column;
    const char* title;
  } cases[] = {
      {"6JOX", 26, MZ(" PROGRAM OBSŁUGI WYPOŻYCZEŃ")},
      {"BJOXADM", 19, MZ(" PROGRAM DLA ADMINISTRATORA WYPOŻYCZALNI")},
      {"ALAX", 29, " PROGRAM STATYSTYKI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ident);
    std::snprintf(NazwaP, sizeof NazwaP, "%s", c.ident);
    loans::MENUn();
    EXPECT_EQ(row(1).substr(0, c.column), std::string(c.column, ' '));
    EXPECT_EQ(from(1, c.column), c.title);
    EXPECT_EQ(ekranS[80 + c.column], EreviZ);
    EXPECT_EQ(row(0).substr(18, 7), "System ");
  }
}

TEST_F(LoansMenus, MainMenuLeavesOutBarredItems) {
  const struct {
    int barred;
    bool shown[5];
  } cases[] = {
      {0, {true, true, true, true, true}},
      {3, {false, false, true, true, true}},  // list option O=DP
      {12, {true, true, false, false, true}},
  };
  const char* const items[5] = {"HELP operatora", MZ("HELP użytkownika"), MZ("Udostępnianie"),
                                MZ("Przeglądanie, monity"), "KONIEC PRACY"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.barred);
    loans::wskmen0 = c.barred;
    loans::MENU1();
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(from(10 + 2 * i, 16).rfind(items[i], 0) == 0, c.shown[i]) << i;
    EXPECT_EQ(from(6, 16), MZ("wybierz operację, którą chcesz wykonywać"));
    EXPECT_EQ(from(1, 63), "Wypozyczalnia");
    EXPECT_EQ(ekranZ[80 + 60], 16) << "the arrow's head";
    EXPECT_EQ(ekranZ[8 * 80 + 15], 201);
    EXPECT_EQ(ekranZ[21 * 80 + 60], 188);
  }
  EXPECT_EQ(ekranS[14 * 80 + 16], EnoriZ) << "nothing marked where the item is left out";
}

TEST_F(LoansMenus, LaxMainMenuMarksItsKeys) {
  loans::MENU1lax();
  EXPECT_EQ(from(12, 16).rfind(MZ("OBSŁUGA listy zaznaczonych dokumentów "), 0), 0u);
  EXPECT_EQ(ekranS[12 * 80 + 30], EinsiZ);
  EXPECT_EQ(ekranS[16 * 80 + 16], EinsiZ);
  EXPECT_EQ(from(20, 16).substr(0, 12), "KONIEC PRACY");
  EXPECT_EQ(ekranS[20 * 80 + 21], EinsiZ);
  EXPECT_EQ(ekranS[20 * 80 + 16], EnoriZ);
}

TEST_F(LoansMenus, SubMenuBox) {
  CLREKR();
  loans::MENU2f();
  EXPECT_EQ(ekranZ[7 * 80 + 15], 201);
  EXPECT_EQ(ekranZ[19 * 80 + 60], 188);
  EXPECT_EQ(from(8, 16).substr(0, 14), "HELP operatora");
  EXPECT_EQ(from(18, 16).substr(0, 6), "Koniec");
  EXPECT_EQ(from(16, 16).rfind("Historia odwiedzin ", 0), 0u);
  EXPECT_EQ(ekranS[16 * 80 + 25], EinsiZ) << "the o of odwiedzin";
  EXPECT_EQ(ekranS[12 * 80 + 17], EinsiZ);
  EXPECT_EQ(ekranS[12 * 80 + 37], EinsiZ);
}

// The key bars of the administrator's deletions: the forced deletion's
// title with F1 and its three keys; the history deletion's title with, by
// level, nothing more (0), Enter give-up (1) and also F1 (2).
TEST_F(LoansMenus, DeletionKeyBars) {
  struct Case {
    const char* name;
    void (*draw)();
    int row;
    int column;
    const char* text;  // from the column, trailing blanks removed ("" the row empty there)
  };
  const std::string w3 = std::string(30, '=') + MZ("USUWANIE Z INDEKSÓW") + std::string(31, '=');
  const std::string w1 = std::string(30, '=') + "USUWANIE  WYMUSZONE" + std::string(31, '=');
  const Case cases[] = {
      {"W1 title", [] { loans::MENUusW1(); }, 20, 0, w1.c_str()},
      {"W1 F1", [] { loans::MENUusW1(); }, 21, 0, "  F1"},
      {"W1 HELP", [] { loans::MENUusW1(); }, 22, 0, " HELP"},
      {"W2 F4", [] { loans::MENUusW2(); }, 21, 19, "F4"},
      {"W2 POPRZEDNI", [] { loans::MENUusW2(); }, 22, 15, " POPRZEDNI"},
      {"W2 F5", [] { loans::MENUusW2(); }, 21, 39, "F5"},
      {"W2 NASTĘPNY", [] { loans::MENUusW2(); }, 22, 35, MZ(" NASTĘPNY")},
      {"W2 F7", [] { loans::MENUusW2(); }, 21, 59, "F7"},
      {"W2 USUNĄĆ", [] { loans::MENUusW2(); }, 22, 56, MZ(" USUNĄĆ")},
      {"W3(0) title", [] { loans::MENUusW3(0); }, 20, 0, w3.c_str()},
      {"W3(0) no Enter", [] { loans::MENUusW3(0); }, 22, 30, ""},
      {"W3(0) no F1", [] { loans::MENUusW3(0); }, 21, 0, ""},
      {"W3(1) Enter", [] { loans::MENUusW3(1); }, 22, 30, "Enter:  REZYGNACJA"},
      {"W3(1) no F1", [] { loans::MENUusW3(1); }, 21, 0, ""},
      {"W3(2) Enter", [] { loans::MENUusW3(2); }, 22, 30, "Enter:  REZYGNACJA"},
      {"W3(2) F1", [] { loans::MENUusW3(2); }, 21, 0, "  F1"},
      {"W3(2) HELP", [] { loans::MENUusW3(2); }, 22, 0, " HELP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLREKR();
    c.draw();
    // The cells from the column up to the next 20 (the whole title row).
    std::string got = from(c.row, c.column) + std::string(80, ' ');
    got.resize(c.row == 20 ? 80 : 20);
    while (!got.empty() && got.back() == ' ') got.pop_back();
    EXPECT_EQ(got, c.text);
  }
  // Rows 20 to 24 cleared before the history deletion's bar is drawn.
  CLREKR();
  for (int r = 20; r < 25; ++r) loans::EKRpri1(r * 100, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  loans::MENUusW3(0);
  EXPECT_EQ(row(20), w3);
  EXPECT_EQ(row(21), std::string(74, ' ') + " F10");
  EXPECT_EQ(row(22), std::string(73, ' ') + MZ(" KOŃCZ"));
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(24), "");
  // The give-up in the reverse colour.
  CLREKR();
  loans::MENUusW3(1);
  EXPECT_EQ(ekranS[22 * 80 + 37], EreviZ);
  EXPECT_EQ(ekranS[22 * 80 + 30], EnoriZ);
}

// The key of a key-bar item at a, its label: the key at row 21, column
// a / 100, the label at row 22, column a % 100 ("" when the cells are
// blank).
std::string barKey(int a, size_t n) { return from(21, a / 100).substr(0, n); }
std::string barLabel(int a, size_t n) { return from(22, a % 100).substr(0, n); }

// The desk's search bar over the panel side, the short bar, the criteria,
// the other panel's state and the restricted access of option I letter B
// (NIEczyt 1, 3 for B1, 5 for B2, 7 for B3) with list option V.
TEST_F(LoansMenus, DeskSearchBar) {
  qeltest::SavedGlobals more{loans::CzyMen, loans::KRYT, loans::NRop, loans::opcje.NIEdru1};
  struct Case {
    int czyMen, panel, lewPra, criteria, otherState, nieczyt, optV;
    int base;  // -1: not drawn at all beyond the separator
    bool masks, rows, call, order, reserve, actions;
  } cases[] = {
      {0, 0, 1, 0, 7, 0, 0, 3636, true, false, true, false, false, true},
      {0, 0, 1, 2, 7, 0, 0, 3636, true, true, true, false, false, true},
      {0, 1, 1, 0, 0, 0, 0, 3636, true, false, true, false, false, false},
      // The short bar stands under the focused panel on the left.
      {1, 0, 1, 2, 7, 0, 0, 808, false, false, true, false, false, true},
      {1, 1, 0, 0, 7, 0, 0, 808, false, false, true, false, false, true},
      {1, 1, 1, 0, 7, 0, 0, 3636, false, false, true, false, false, true},
      // Restricted access: order and reservation, no call on the readers
      // panel; B1 bars the reservation, B2 the order, B3 both.
      {0, 0, 1, 0, 7, 1, 0, 3636, true, false, true, true, true, false},
      {0, 1, 1, 0, 7, 3, 0, 3636, true, false, false, true, false, false},
      {0, 0, 1, 0, 7, 5, 0, 3636, true, false, true, false, true, false},
      {0, 0, 1, 0, 7, 7, 0, 3636, true, false, true, false, false, false},
      {0, 0, 1, 0, 7, 1, 1, 3636, true, false, true, false, true, false},
      {0, 0, 1, 0, 3, 1, 0, 3636, true, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "CzyMen " << c.czyMen << " panel " << c.panel << " LewPra " << c.lewPra
                                    << " criteria " << c.criteria << " other " << c.otherState << " NIEczyt "
                                    << c.nieczyt << " V " << c.optV);
    CLREKR();
    loans::CzyMen = c.czyMen;
    loans::EKRllpp = c.panel;
    loans::LewPra = c.lewPra;
    loans::KRYT[c.panel].count = static_cast<int16_t>(c.criteria);
    loans::KRYT[1 - c.panel].count = static_cast<int16_t>(3 - c.criteria);
    loans::NRop[1 - c.panel] = c.otherState;
    loans::NRop[c.panel] = 0;
    loans::NIEczyt = c.nieczyt;
    loans::opcje.NIEdru1 = c.optV ? loans::kOpt1IgnoreCodeV : 0;
    EXPECT_EQ(loans::MENU07(), 0);
    EXPECT_EQ(barKey(908, 3) == " F2" && barLabel(908, 6) == " MAS- ", c.masks);
    EXPECT_EQ(barKey(1615, 3) == " F3" && barLabel(1615, 6) == " MAS+ ", c.masks);
    EXPECT_EQ(barKey(2322, 3) == " F4" && barLabel(2322, 6) == " POPRZ", c.rows);
    EXPECT_EQ(barKey(3029, 3) == " F5" && barLabel(3029, 6) == " NAST ", c.rows);
    const int a = c.base;
    EXPECT_EQ(barKey(a + 100, 3), " ? ");
    EXPECT_EQ(barLabel(a + 100, 6), " INFO ");
    EXPECT_EQ(barKey(a + 807, 3) == " * " && barLabel(a + 807, 6) == MZ(" WOŁAJ"), c.call);
    EXPECT_EQ(barKey(a + 2322, 2) == " V" && barLabel(a + 2322, 7) == MZ(" ZAMÓW."), c.order);
    EXPECT_EQ(barKey(a + 1514, 2) == " R" && barLabel(a + 1514, 7) == " REZER.", c.reserve);
    EXPECT_EQ(barKey(a + 1514, 3) == " F6" && barLabel(a + 1514, 7) == " MODYF ", c.actions);
    EXPECT_EQ(barKey(a + 2322, 3) == " F7" && barLabel(a + 2322, 6) == " ZWROT", c.actions);
    EXPECT_EQ(barKey(a + 3029, 3) == " F8" && barLabel(a + 3029, 6) == " WYPO ", c.actions);
  }
}

// The administrator's two menus: frame, items with their keys marked,
// title in the intense colour.
TEST_F(LoansMenus, AdministratorMenus) {
  struct Item {
    int row;
    const char* text;
    int marked;
  };
  struct Case {
    int (*menu)();
    int top, bottom, titleRow, titleColumn;
    const char* title;
    std::vector<Item> items;
  } cases[] = {
      {loans::MENU2d, 4, 22, 2, 26, MZ("Działania administratora"),
       {{5, "HELP operatora", 0}, {7, MZ("HELP użytkownika"), 5},
        {9, MZ("Sprawdzenie poprawności zapisów"), 12}, {11, MZ("Usuwanie błędnych wypożyczeń"), 9},
        {13, MZ("Usuwanie zapisów z indeksów historycznych"), 31},
        {15, MZ("Wpisanie poprawnych numerów dokumentów"), 20}, {17, MZ("Grupowe przedłużenie wypożyczeń"), 0},
        {19, MZ("Monity, rewersy, kompresja ..."), 0}, {21, "Koniec", 5}}},
      {loans::MENU2e, 6, 20, 5, 25, MZ("Monity, rewersy, kompresja"),
       {{7, "HELP operatora", 0}, {9, MZ("HELP użytkownika"), 5},
        {11, MZ("Usuwanie informacji o monitach"), 22}, {13, MZ("Założenie zbioru dla rewersów"), 0},
        {15, MZ("Usuwanie przygotowanych rewersów"), 9}, {17, "Kompresowanie zbioru JOX", 0},
        {19, "Koniec", 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    loans::EKRpri1(0, "left over");
    EXPECT_EQ(c.menu(), 0);
    EXPECT_EQ(row(0), "") << "the screen is cleared first";
    EXPECT_EQ(ekranZ[c.top * 80 + 15], 201);
    EXPECT_EQ(ekranZ[c.bottom * 80 + 60], 188);
    EXPECT_EQ(from(c.titleRow, c.titleColumn), c.title);
    EXPECT_EQ(ekranS[c.titleRow * 80 + c.titleColumn], EinsiZ);
    for (const Item& i : c.items) {
      EXPECT_EQ(from(i.row, 16).rfind(i.text, 0), 0u) << i.row;
      for (int k = 0; k < 42; ++k)
        EXPECT_EQ(ekranS[i.row * 80 + 16 + k] == EinsiZ, k == i.marked) << i.row << " " << k;
    }
  }
}

// The keys of the three report menus: a letter takes its item, the
// function keys take theirs, the cursor keys move the highlight over the
// menu's items (cyclic), anything else is none of them.
TEST_F(LoansMenus, ReportMenuKeys) {
  qeltest::SavedGlobals more{loans::PoId0};
  using Fn = int (*)(int, int*);
  struct Case {
    const char* menu;
    Fn letter, key;
    int k, from;
    int rc, pos;
  } cases[] = {
      // The first menu: items 0-6, X and Ctrl+F10 take 7.
      {"prz", loans::PRZegla, loans::PRZeglb, 'O', 0, 1, 2},
      {"prz", loans::PRZegla, loans::PRZeglb, 'X', 3, 1, 7},
      {"prz", loans::PRZegla, loans::PRZeglb, 'Q', 3, -1, 3},
      {"prz", loans::PRZegla, loans::PRZeglb, kKeyF10, 3, 1, 6},
      {"prz", loans::PRZegla, loans::PRZeglb, kKeyCtrlF10, 3, 1, 7},
      {"prz", loans::PRZegla, loans::PRZeglb, kKeyUp, 0, 0, 6},
      {"prz", loans::PRZegla, loans::PRZeglb, kKeyDown, 6, 0, 0},
      {"prz", loans::PRZegla, loans::PRZeglb, kKeyEnd, 2, 0, 6},
      {"prz", loans::PRZegla, loans::PRZeglb, kKeyEnter, 4, 1, 4},
      {"prz", loans::PRZegla, loans::PRZeglb, kKeyShiftF1, 4, 1, 1},
      {"prz", loans::PRZegla, loans::PRZeglb, kKeyF5, 4, -1, 4},
      // The second menu: items 0-7, Z and W as Y and V.
      {"prw", loans::PRZjoxa, loans::PRZjoxb, 'Z', 0, 1, 5},
      {"prw", loans::PRZjoxa, loans::PRZjoxb, 'W', 0, 1, 6},
      {"prw", loans::PRZjoxa, loans::PRZjoxb, 'X', 0, 1, 8},
      {"prw", loans::PRZjoxa, loans::PRZjoxb, kKeyF10, 0, 1, 7},
      {"prw", loans::PRZjoxa, loans::PRZjoxb, kKeyCtrlF10, 0, 1, 8},
      {"prw", loans::PRZjoxa, loans::PRZjoxb, kKeyUp, 0, 0, 7},
      {"prw", loans::PRZjoxa, loans::PRZjoxb, kKeyDown, 7, 0, 0},
      // The statements menu: items 0-7, no Ctrl+F10.
      {"zes", loans::LAXusta, loans::LAXustb, 'V', 0, 1, 4},
      {"zes", loans::LAXusta, loans::LAXustb, 'O', 0, 1, 6},
      {"zes", loans::LAXusta, loans::LAXustb, 'X', 2, -1, 2},
      {"zes", loans::LAXusta, loans::LAXustb, kKeyF10, 0, 1, 7},
      {"zes", loans::LAXusta, loans::LAXustb, kKeyCtrlF10, 2, -1, 2},
      {"zes", loans::LAXusta, loans::LAXustb, kKeyUp, 0, 0, 7},
      {"zes", loans::LAXusta, loans::LAXustb, kKeyEnd, 0, 0, 7},
      {"zes", loans::LAXusta, loans::LAXustb, kKeyHome, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.menu << " key " << c.k << " from " << c.from);
    int pos = c.from;
    const int rc = c.letter(c.k, &pos) ? 1 : c.key(c.k, &pos);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(pos, c.pos);
  }
  // The reads: a move gives 0, a letter or Enter 1; the statements menu
  // and the second one set the identifier filter mode to 1 first.
  CLREKR();
  int pos = 0, key = 0;
  loans::PoId0 = 2;
  qeltest::feed_keys("\\STD");
  EXPECT_EQ(loans::LAXustcc(&pos, &key), 0);
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(loans::PoId0, 1);
  EXPECT_EQ(ekranS[(2 * 1 + 6) * 80 + 7], EnoriZ) << "the highlight is taken off after the key";
  loans::PoId0 = 2;
  qeltest::feed_keys("q \\STD");
  EXPECT_EQ(loans::PRZeglcc(&pos), 0) << "a key of no item is passed over";
  EXPECT_EQ(pos, 2);
  qeltest::feed_keys("\\ENTE");
  EXPECT_EQ(loans::PRZeglcc(&pos), 1);
  EXPECT_EQ(loans::PoId0, 2) << "the first menu leaves the filter mode";
  qeltest::feed_keys("E");
  EXPECT_EQ(loans::PRZjoxcc(&pos, &key), 1);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(key, 'E');
}

TEST_F(LoansMenus, KeyBarSeparators) {
  CLREKR();
  loans::MENUsep2(MZ("USUWANIE Z INDEKSÓW"));
  EXPECT_EQ(row(20), std::string(30, '=') + MZ("USUWANIE Z INDEKSÓW") + std::string(31, '='));
  EXPECT_EQ(row(21), std::string(74, ' ') + " F10");
  EXPECT_EQ(row(22), std::string(73, ' ') + MZ(" KOŃCZ"));
  EXPECT_EQ(row(23), "");
  // The title over the current panel's half (LewPra 1: books on the left,
  // 0: readers on the left), or the restricted-access hint.
  loans::EKRllpp = 1;
  loans::LewPra = 1;
  loans::MENUsep1("TYTUL");
  EXPECT_EQ(row(20).substr(50, 5), "TYTUL");
  loans::LewPra = 0;
  loans::MENUsep1("TYTUL");
  EXPECT_EQ(row(20).substr(10, 5), "TYTUL");
  EXPECT_EQ(row(20).find("TYTUL", 15), std::string::npos);
  loans::NIEczyt = 1;
  loans::MENUsep1("TYTUL");
  EXPECT_EQ(row(20).find("TYTUL"), std::string::npos);
  EXPECT_EQ(row(24), "Dla wyszukania Czytelnika: wpisz Esc i identyfikator");
}

}  // namespace

}  // namespace menus_test
