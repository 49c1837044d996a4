// The database list, the start screen, the name prompt and the main menu
// of a program (the test program menprobe), end to end on the headless
// console.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/harness.h"

namespace menu_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;  // the headless console ran out of keys

void database(const qeltest::Sandbox& box, const std::string& name) {
  box.write(name + ".baz", "");
  box.write(name + ".ind", "");
  box.write(name + ".org", "");
}

qeltest::Sandbox& withHelp(qeltest::Sandbox& box) {
  box.write("qelv.hlp", "$Hqel1\nopis\n");
  return box;
}

TEST(StartScreen, QuestionMarkShowsTheSubstitutedKeysAndEndsWithZero) {
  for (const char* arg : {"?", "/?", "-?"}) {
    qeltest::Sandbox box;
    auto shown = box.run("menprobe", {arg});
    EXPECT_EQ(shown.exit_code, kKeysUsedUp);
    EXPECT_EQ(shown.row(2), "W programie QELV niektore klawisze (ze wzgledow technicznych) zastapiono innymi");
    EXPECT_EQ(shown.row(6), "powtorzenie makro       Ctrl + szara gwiazdka      Ctrl + R");
    EXPECT_EQ(shown.row(16), "                              Nacisnij jakis klawisz");
    EXPECT_EQ(shown.attr(4, 0), 0x0A);
    auto ended = box.run("menprobe", {arg}, "x");
    EXPECT_EQ(ended.exit_code, 0);
  }
}

TEST(DatabaseListRun, OneDatabaseListOpensItsFirstEntry) {
  qeltest::Sandbox box;
  withHelp(box);
  database(box, "kat");
  box.write("bazospis", "SYS 1\nKatalog T kat\nInna T inna\n");
  auto r = box.run("menprobe", {"bazospis"}, "x");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "chosen 0 [Katalog] kat\n");
}

TEST(DatabaseListRun, GridShowsLabelsAndTheChoiceOpensTheEntry) {
  qeltest::Sandbox box;
  withHelp(box);
  database(box, "b");
  box.write("bazospis", "SYS\n$(3)<  Biblioteka  \nA^1 T a\nB T b\n$ pomijany\nC T c\n");
  auto grid = box.run("menprobe", {"bazospis"}, "\\Stp");
  EXPECT_EQ(grid.exit_code, kKeysUsedUp);
  EXPECT_EQ(grid.row(3), "                                  Biblioteka");
  EXPECT_EQ(grid.attr(3, 34), 0x71);
  EXPECT_EQ(grid.row(7), "Wybierz bazę i naciśnij \"Enter\" (F10 - koniec)");
  EXPECT_EQ(grid.row(9), "A 1                 B                   C");
  EXPECT_EQ(grid.attr(9, 20), 0x71);
  EXPECT_EQ(grid.attr(9, 0), 0x0F);
  EXPECT_TRUE(grid.row(20).rfind("F1 - informacje o podświetlonej bazie", 0) == 0);
  EXPECT_FALSE(grid.screen_contains("pomijany"));

  // B is chosen, its session ends with a key, the list comes back and F10
  // leaves it (the list has no access word).
  auto r = box.run("menprobe", {"bazospis"}, "\\Stp \\Ente x \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "chosen 1 [B] b\n");
  // A letter jumps to the next label that begins with it.
  r = box.run("menprobe", {"bazospis"}, "b \\Ente x \\F0");
  EXPECT_EQ(r.out, "chosen 1 [B] b\n");
}

TEST(DatabaseListRun, ErrorsAreReportedWithTheListMessages) {
  struct Case {
    const char* list;
    const char* keys;
    const char* message;
  } cases[] = {
      {"SYS\nA T brak\n", "\\Ente", "Nie ma takiej bazy"},
      {"SYS\nA T\n", "\\Ente", "Niepoprawny opis bazy"},
      {"SYS\n", "", "Niepoprawny zbiór"},
      {"SYS\nA T {P=1,P=2,P=3,P=4} a\n", "\\Ente", "Niepoprawny opis bazy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    qeltest::Sandbox box;
    withHelp(box);
    database(box, "a");
    box.write("bazospis", c.list);
    auto r = box.run("menprobe", {"bazospis"}, c.keys);
    EXPECT_EQ(r.exit_code, kKeysUsedUp);
    EXPECT_NE(r.row(24).find(c.message), std::string::npos) << r.row(24);
  }
  // A list longer than the grid is refused.
  qeltest::Sandbox box;
  withHelp(box);
  std::string list = "SYS\n";
  for (int i = 0; i < 45; ++i) list += "E" + std::to_string(i) + " T a\n";
  box.write("bazospis", list);
  auto r = box.run("menprobe", {"bazospis"});
  EXPECT_NE(r.row(24).find("Niepoprawny zbiór"), std::string::npos);
  // A list file that is not there.
  auto missing = box.run("menprobe", {"brak"});
  EXPECT_NE(missing.row(24).find("Nie można otworzyć zbioru z nazwami"), std::string::npos);
}

// The list and the key script its entry names, as inputs: a list at its
// bound (149,998 bytes, the last line without a line end) and one and two
// bytes past it is read to the bound, its entry taken (the sanitizer build
// tells a byte written past the list buffer); an empty list is refused as
// a list with no entry; a pipe nobody writes, a device or a folder in the
// list's place is refused at once as a list that cannot be opened, and in
// the key script's place refused as no plain file, naming it (1491, after
// Esc the entry is taken, no keys from the script): never read without end
// nor waited for.
TEST(DatabaseListRun, TheListAndItsKeyScriptAsInputs) {
  enum Form { kPlain, kPipe, kDevice, kFolder };
  struct Case {
    const char* name;
    std::string list;  // the list's text (for a plain list)
    Form listForm;
    Form scriptForm;
    const char* said;  // on row 24, or "" for the entry chosen
  };
  // A list of n bytes: its entry, then a screen-text line (kept byte for
  // byte by the normalisation) that fills it to n, with no line end.
  auto sized = [](size_t n, const std::string& entry) {
    std::string t = "SYS 1\n" + entry + "\n$ ";
    return t + std::string(n - t.size(), 'x');
  };
  const std::string entry = "Katalog T {WS=skrypt} kat";
  const char* const kScriptRefused = "To nie jest zwykły zbiór (potok, urządzenie lub katalog): skrypt";
  const std::vector<Case> cases = {
      {"at the bound", sized(149998, entry), kPlain, kPlain, ""},
      {"one past", sized(149999, entry), kPlain, kPlain, ""},
      {"two past", sized(150000, entry), kPlain, kPlain, ""},
      {"empty", "", kPlain, kPlain, "Niepoprawny zbiór"},
      {"a pipe", "", kPipe, kPlain, "Nie można otworzyć zbioru z nazwami"},
      {"a device", "", kDevice, kPlain, "Nie można otworzyć zbioru z nazwami"},
      {"a folder", "", kFolder, kPlain, "Nie można otworzyć zbioru z nazwami"},
      {"the key script a pipe", "SYS 1\n" + entry + "\n", kPlain, kPipe, kScriptRefused},
      {"the key script a device", "SYS 1\n" + entry + "\n", kPlain, kDevice, kScriptRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeltest::Sandbox box;
    withHelp(box);
    database(box, "kat");
    auto make = [&](const std::string& name, Form form, const std::string& text) {
      const std::string path = box.path(name);
      switch (form) {
        case kPlain: box.write(name, text); break;
        case kPipe: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
        case kDevice: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
        case kFolder: box.mkdir(name); break;
      }
    };
    make("bazospis", c.listForm, c.list);
    make("skrypt", c.scriptForm, "");
    qeltest::RunOptions o;
    o.timeout_seconds = 60;
    auto r = box.run("menprobe", {"bazospis"}, "x", o);
    EXPECT_FALSE(r.timed_out);
    if (c.said[0] == 0) {
      EXPECT_EQ(r.exit_code, 0) << r.screen_text() << r.err;
      EXPECT_EQ(r.out, "chosen 0 [Katalog] kat\n");
    } else {
      EXPECT_NE(r.message_row().find(c.said), std::string::npos) << r.screen_text();
    }
    if (c.said == kScriptRefused) {
      // Past the message the entry is taken, its keys the keyboard's.
      r = box.run("menprobe", {"bazospis"}, "\\ESC x", o);
      EXPECT_EQ(r.exit_code, 0) << r.screen_text() << r.err;
      EXPECT_EQ(r.out, "chosen 0 [Katalog] kat\n");
    }
  }
}

TEST(DatabaseListRun, PasswordAndAccessWordMustBeTypedWhole) {
  qeltest::Sandbox box;
  withHelp(box);
  database(box, "a");
  box.write("bazospis", "haslo\nA|tajne T a\n");
  // A prefix of the password is not enough; the whole password opens.
  auto r = box.run("menprobe", {"bazospis"}, "\\Ente t a j \\Ente \\Ente t a j n e \\Ente");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.out, "chosen 0 [A] a\n");
  // Longer than the password is wrong too.
  r = box.run("menprobe", {"bazospis"}, "\\Ente t a j n e x \\Ente");
  EXPECT_EQ(r.out, "");
  // F10 asks for the access word: a wrong one returns to the grid, the
  // right one ends the program.
  r = box.run("menprobe", {"bazospis"}, "\\F0 h a s \\Ente \\F0 h a s l o \\Ente");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  // J=Q from the command line does not lift the access word.
  r = box.run("menprobe", {"bazospis", "{J=Q}"}, "\\F0");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  // A word beginning with "#" is asked in a frame.
  box.write("bazospis", "#klucz\nA T a\n");
  r = box.run("menprobe", {"bazospis"}, "\\F0");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_NE(r.row(8).find("PODAJ  HASŁO"), std::string::npos);
  r = box.run("menprobe", {"bazospis"}, "\\F0 k l u c z \\Ente");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(MainMenu, ItemsFollowTheMaskAndTheOpenMode) {
  struct Case {
    const char* entry;
    std::vector<int> rows;  // item rows drawn
    const char* row17;
  } cases[] = {
      {"A T {O=HK} a", {10, 13, 20}, ""},
      {"A R a", {10, 11, 12, 13, 14, 15, 16, 17, 20}, "EKSPORT danych"},
      {"A T a", {10, 11, 12, 13, 14, 15, 16, 17, 18, 20}, "IMPORT danych"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    qeltest::Sandbox box;
    withHelp(box);
    database(box, "a");
    box.write("bazospis", std::string("SYS 1\n") + c.entry + "\n");
    auto r = box.run("menprobe", {"bazospis"});
    EXPECT_EQ(r.exit_code, kKeysUsedUp);
    EXPECT_EQ(r.row(7), "                wybierz operację, którą chcesz wykonywać");
    // The arrow and the database's name follow the title.
    EXPECT_EQ(r.row(1).find(" PROGRAM OBSŁUGI BAZY "), 29u);
    EXPECT_NE(r.row(1).find("════►", 51), std::string::npos);
    EXPECT_EQ(r.attr(1, 63), 0x0F);
    for (int row = 10; row <= 20; ++row) {
      bool drawn = false;
      for (const char* item : {"HELP", "PRZEG", "SZUKANIE", "OBSŁUGA", "MASKOWANIE", "PORT danych", "WPROWADZANIE", "ROZSZERZENIE", "KONIEC"})
        drawn = drawn || r.row(row).find(item) != std::string::npos;
      bool want = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
      EXPECT_EQ(drawn, want) << "row " << row << ": " << r.row(row);
    }
    if (c.row17[0]) {
      EXPECT_NE(r.row(17).find(c.row17), std::string::npos);
    }
    EXPECT_NE(r.row(20).find("KONIEC PRACY"), std::string::npos);
    EXPECT_EQ(r.attr(20, 19), 0x0A);  // the lit "C"
  }
}

TEST(Bars, KeysAndTitlesOnRowsTwentyAndTwentyTwo) {
  struct Case {
    const char* bar;
    const char* title;
    const char* keys;
  } cases[] = {
      {"2a", "   WPROWADZANIE   ", "F1 HELP    F2 IND.F4 POPRZ.F5 NAST.F6 KOPIUJ F8 WPROWADŹ F9 REZYGN.   F10 KOŃCZ"},
      {"2b0", " USTAW KRYTERIUM  ", "F1 HELP     F2 PYT-   F3 PYT+   F4 POPRZ.   F5 NAST.    F9 REZYGNUJ   F10 KOŃCZ"},
      {"8b", "    SORTOWANIE    ", " F2 KLU-      F3 KLU+      \"Enter\" akceptacja      \"Esc\" zmiana       F10 KOŃCZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    qeltest::Sandbox box;
    auto r = box.run("menprobe", {"-bar", c.bar});
    EXPECT_EQ(r.exit_code, kKeysUsedUp);
    EXPECT_EQ(r.row(20).substr(31, 18), c.title);
    EXPECT_EQ(r.row(20).substr(0, 28), std::string(28, '='));
    EXPECT_EQ(r.row(22), c.keys);
  }
  qeltest::Sandbox box;
  auto r = box.run("menprobe", {"-bar", "6"});
  EXPECT_EQ(r.row(23), "WARUNKI: F5 - dodaj, F4 - usuń, F9 - kasuj, F8 - podgląd");
  EXPECT_EQ(r.row(22).find("relacje KHW"), std::string::npos);
  r = box.run("menprobe", {"-bar", "6e"});
  EXPECT_EQ(r.row(22).substr(58, 8), "F8 TEKST");
  EXPECT_EQ(r.attr(22, 60), 0x71);
}

TEST(NamePrompt, NameIsAskedWithoutAListAndTheOpenModeFollows) {
  qeltest::Sandbox box;
  withHelp(box);
  database(box, "kat");
  auto prompt = box.run("menprobe", {});
  EXPECT_EQ(prompt.exit_code, kKeysUsedUp);
  EXPECT_EQ(prompt.row(6), "podaj nazwę bazy (\"Enter\" - kończyć):");
  auto r = box.run("menprobe", {}, "brak \\Ente");
  EXPECT_NE(r.row(24).find("Nie ma takiej bazy"), std::string::npos);
  r = box.run("menprobe", {}, "kat \\Ente T");
  EXPECT_NE(r.row(15).find("Czy prowadzić kronikę?"), std::string::npos);
  r = box.run("menprobe", {}, "kat \\Ente T N x \\Ente");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "chosen 0 [] kat\n");
}

}  // namespace

namespace {

TEST(DatabaseListRun, F1ShowsTheHighlightedDatabasesOwnHelp) {
  qeltest::Sandbox box;
  withHelp(box);
  database(box, "kat");
  box.write("kat.hlp", "$Hqel1\nopis bazy kat\n");
  box.write("bazospis", "SYS\nInna T inna\nKatalog T kat\n");
  auto r = box.run("menprobe", {"bazospis"}, "\\Stp \\F1");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(0), "opis bazy kat");
  // Closing it returns to the grid; nothing happens for an entry without
  // a help file.
  r = box.run("menprobe", {"bazospis"}, "\\Stp \\F1 \\Esc \\Stl \\F1");
  EXPECT_NE(r.row(9).find("Katalog"), std::string::npos);
}

}  // namespace

}  // namespace menu_e2e_test
