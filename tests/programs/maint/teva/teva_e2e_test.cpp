// TEVA end to end: the start-up, the link table's refusals, the list menu,
// the field exchange over a catalogue and its authority database (the
// documents, khw.log, tmp.zaz and the indexes afterwards), a stop, and a
// document held by QEL passed over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/fullsweep.h"
#include "support/harness.h"
#include "support/manual.h"
#include "support/terminals.h"
#include "support/writesweep.h"

namespace teva_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::inDir;
using qeltest::Terminals;

// The authority database: 001 $a the authority number; 100 $a $b $c the
// heading.  Elements: 001 0, a 1, 100 2, a 3, b 4, c 5.
const char* const kAuthorityStructure =
    "index NR numer 20 unique\n"
    "field 001\n"
    "sub a index NR\n"
    "field 100\n"
    "sub a\n"
    "sub b\n"
    "sub c\n";

// The catalogue: 100 $a $b $c (the heading), $x (not mapped), $9 (the
// copied authority number, index NK); 245 $a.  Elements: 100 0, a 1, b 2,
// c 3, x 4, 9 5, 245 6, a 7.
const char* const kCatalogueStructure =
    "index AU autor 40 flags 02\n"
    "index NK khw 20 flags 02\n"
    "index TY tytul 40\n"
    "field 100\n"
    "sub a index AU\n"
    "sub b\n"
    "sub c\n"
    "sub x\n"
    "sub 9 index NK\n"
    "field 245\n"
    "sub a index TY\n";

// The number row (authority 001/a into catalogue 100/9) and the field row
// (authority 100/a-c onto catalogue 100/a-c); an empty YYN keeps the
// warning screen away.
const std::string kLinks = "HW=1:1:5:0:1:3:1:3,YYN=";

std::string entry(const std::string& options) { return "SYS\nKatalog CWMU {" + options + "} kat khw\n"; }

struct Fixture {
  std::vector<int32_t> authority;
  std::vector<int32_t> catalogue;
};

Fixture build(const Sandbox& box, const std::string& authorityDocs, const std::string& catalogueDocs,
              const std::string& options = kLinks) {
  Fixture f;
  box.write("khwv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", entry(options));
  box.mkdir("TMP");
  EXPECT_EQ(inDir(box, [&] { return qelfix::build("khw", std::string(kAuthorityStructure) + authorityDocs); }), "");
  f.authority = qelfix::built();
  EXPECT_EQ(inDir(box, [&] { return qelfix::build("kat", std::string(kCatalogueStructure) + catalogueDocs); }), "");
  f.catalogue = qelfix::built();
  return f;
}

// A document read back as "field $s text $s text | field ..." (Mazovia
// texts turned into UTF-8 by the reader below).
std::string shown(const Sandbox& box, int32_t n) {
  return inDir(box, [&] {
    std::string out;
    if (qelfix::open("kat", 'r') != 0) return std::string("(not opened)");
    if (CZYTbaz(0, n) == 0) {
      for (int i = 0; i < OPIdok1.h.count; ++i) {
        const int32_t e = OPIdok1.e[i].element;
        const MaskElement& m = OPInaz.el[e];
        const std::string name(m.name, m.nameLen);
        if (!(OPIstr.el[e].flags & kElemSubfield)) {
          out += (out.empty() ? "" : " | ") + name.substr(0, 3);
          continue;
        }
        out += " $" + name.substr(0, 1) + " ";
        for (int32_t p = OPIdok1.e[i].position; p < BUFmy1 && BUFOR1[p] != kTextEnd; ++p)
          out += static_cast<char>(BUFOR1[p]);
      }
    }
    qelfix::close();
    return out;
  });
}

// Keys rebuilt from the documents equal the index file.
void expectIndexesWhole(const Sandbox& box) {
  auto stored = inDir(box, [&] {
    std::vector<qelfix::Key> k;
    if (qelfix::open("kat", 'r') == 0) {
      k = qelfix::dumpIndexes();
      qelfix::close();
    }
    return k;
  });
  auto rebuilt = inDir(box, [&] { return qelfix::rebuiltKeys("kat", "audit"); });
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored, rebuilt);
}

// khw.log without the date and time of its dated lines, its line ends
// as "\n".
std::string logBody(const Sandbox& box) {
  const std::string log = box.exists("khw.log") ? box.read("khw.log") : "";
  std::string out;
  size_t p = 0;
  while (p < log.size()) {
    size_t e = log.find('\n', p);
    if (e == std::string::npos) e = log.size();
    std::string line = log.substr(p, e - p);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 22 && line[4] == '.' && line[7] == '.' && line[10] == ' ' && line[14] == ':') line = line.substr(22);
    out += line;
    if (e < log.size()) out += "\n";
    p = e + 1;
  }
  return out;
}

// The whole authority database marked, the exchange run, the run ended.
const std::string kExchangeAll = "\\ENTE \\F8 \\F6 \\F0 \\F2 \\ESC C";

TEST(TevaE2E, StartUpExits) {
  Sandbox box;
  box.write("khwv.hlp", qeltest::kOperatorHelp);
  RunResult usage = box.run("TEVA", {}, "");
  EXPECT_EQ(usage.exit_code, 0);
  EXPECT_TRUE(usage.screen_contains("Poprawne wywołanie programu: TEVA bazospis")) << usage.screen_text();

  Sandbox bare;
  bare.write("bazospis", entry(kLinks));
  RunResult noHelp = bare.run(qeltest::programAlone(bare, "TEVA"), {"bazospis"}, "\\ESC \\ESC \\ESC");
  EXPECT_EQ(noHelp.exit_code, 2);
}

// The authority documents and the catalogue documents of the exchange
// table: each catalogue document carries one authority number (two
// occurrences for the repeated field).
const char* const kAuthorities =
    "doc\n001 $a A1\n100 $a Kowalski, Jan\n"
    "doc\n001 $a A2\n100 $a Nowak, Piotr\n"
    "doc\n001 $a A3\n100 $a Zieliński, Adam $b 1950-\n";
const char* const kCatalogue =
    "doc\n100 $a Kowalski, Jan. $9 A1\n245 $a Równy\n"                 // 0 equal after trimming
    "doc\n100 $a Nowak, P.; $9 A2\n245 $a Inny\n"                      // 1 another body
    "doc\n100 $x uwaga $a Zielinski, A. $9 A3\n245 $a Obcy\n"          // 2 an unmapped subfield
    "doc\n100 $a Nowak $9 A2\n100 $a N. P. $9 A2\n245 $a Dwa\n"        // 3 two occurrences
    "doc\n100 $a Zieliński, Adam $9 A3\n245 $a Krótszy\n"              // 4 lacks the last new one
    "doc\n100 $a Kowalski, Jan $9 A1\n245 $a Kolejność\n";             // 5 texts out of entry order

// Puts the texts of catalogue document n out of entry order: the number's
// text first, the heading's after it, the title's last.
void scramble(const Sandbox& box, int32_t n) {
  inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'w'), 0);
    EXPECT_EQ(CZYTbaz(0, n), 0);
    EXPECT_EQ(OPIdok1.h.count, 5);  // 100 a 9 245 a
    if (OPIdok1.h.count != 5) return 0;
    const std::string heading = qelfix::mz("Kowalski, Jan"), number = "A1", title = qelfix::mz("Kolejność");
    std::string text = number + "\xFD" + heading + "\xFD" + title + "\xFD";
    std::memcpy(BUFOR1, text.data(), text.size());
    BUFmy1 = static_cast<int>(text.size());
    OPIdok1.e[0].position = static_cast<uint16_t>(number.size() + 1);
    OPIdok1.e[1].position = static_cast<uint16_t>(number.size() + 1);
    OPIdok1.e[2].position = 0;
    OPIdok1.e[3].position = static_cast<uint16_t>(number.size() + heading.size() + 2);
    OPIdok1.e[4].position = OPIdok1.e[3].position;
    EXPECT_EQ(PISZbaz(0, n), 0);
    qelfix::close();
    return 0;
  });
}

// The walk-through of docs/TEVA.md ("Building an authority database and
// linking the catalogue to it"), played as it is written: the authority
// database with the authority number (001 $a, index NR), the heading
// (100 $a, index HO) and KALO's target index AK; the catalogue with the
// heading (100 $a, index AU) and the copied number (100 $9, index NK);
// the entries the page gives, TEVA's keys in its order and KALO's F7.
// What the page promises: the marked headings rewrite the linked subfield
// of every catalogue document carrying their numbers, khw.log and tmp.zaz
// name the changed documents, and KALO fills the target with the headings
// the catalogue uses.
TEST(AuthorityWalkThrough, TheManualsStepsGiveWhatItPromises) {
  const std::string manual = qeltest::manualText("TEVA");
  const std::string tevaEntry = "Katalog TWMU {HW=1:1:2:0:1:3:1:1,YYN=} kat khw";
  const std::string kaloEntry = "Katalog R {S1=2hw3} kat khw";
  ASSERT_NE(manual.find("`" + tevaEntry + "`"), std::string::npos);
  ASSERT_NE(manual.find(kaloEntry), std::string::npos);

  Sandbox box;
  box.write("khwv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  // Step 1: the authority database and the catalogue's fields.
  ASSERT_EQ(inDir(box, [] {
              return qelfix::build("khw",
                                   "index NR numer 20 unique\n"
                                   "index HO hasla 40\n"
                                   "index AK aktywne 40\n"
                                   "field 001\nsub a index NR\n"
                                   "field 100\nsub a index HO\n"
                                   "doc\n001 $a A1\n100 $a Żeromski, Stefan\n"
                                   "doc\n001 $a A2\n100 $a Prus, Bolesław\n"
                                   "doc\n001 $a A3\n100 $a Orzeszkowa, Eliza\n");
            }),
            "");
  ASSERT_EQ(inDir(box, [] {
              return qelfix::build("kat",
                                   "index AU autor 40\n"
                                   "index NK khw 20\n"
                                   "field 100\nsub a index AU\nsub 9 index NK\n"
                                   "field 245\nsub a\n"
                                   "doc\n100 $a Zeromski S. $9 A1\n245 $a Przedwiośnie\n"
                                   "doc\n100 $a Prus, Bolesław $9 A2\n245 $a Lalka\n"
                                   "doc\n100 $a Zeromski $9 A1\n245 $a Ludzie bezdomni\n");
            }),
            "");
  const std::vector<int32_t> docs = qelfix::built();
  ASSERT_EQ(docs.size(), 3u);

  // Steps 2 to 4: the entry with the link, F8, F6 (all), F10, F2.
  box.write("bazospis", "SYS\n" + tevaEntry + "\n");
  const RunResult teva = box.run("TEVA", {"bazospis"}, "\\ENTE \\F8 \\F6 \\F0 \\F2 \\ESC C \\F0");
  EXPECT_EQ(teva.exit_code, 0) << teva.screen_text();
  // The heading as the authority database keeps it, the catalogue's
  // closing punctuation kept.
  EXPECT_EQ(shown(box, docs[0]), qelfix::mz("100 $a Żeromski, Stefan. $9 A1 | 245 $a Przedwiośnie"));
  EXPECT_EQ(shown(box, docs[1]), qelfix::mz("100 $a Prus, Bolesław $9 A2 | 245 $a Lalka"));
  EXPECT_EQ(shown(box, docs[2]), qelfix::mz("100 $a Żeromski, Stefan $9 A1 | 245 $a Ludzie bezdomni"));
  const std::string changed = std::to_string(docs[0]) + "  " + std::to_string(docs[2]) + "  ";
  EXPECT_NE(logBody(box).find(changed), std::string::npos) << logBody(box);
  EXPECT_EQ(box.read("tmp.zaz"), changed + "\n");

  // Step 5: KALO's entry, F7 with the heading index AU, the source HO and
  // the target AK (the third of the authority database's indexes).
  box.write("bazospis", "SYS\n" + kaloEntry + "\n");
  const RunResult kalo = box.run("KALO", {"bazospis"}, "\\ENTE \\F7 \\ENTE \\STD \\ENTE \\STD \\STD \\ENTE T \\ESC C \\F0");
  EXPECT_EQ(kalo.exit_code, 0) << kalo.screen_text();
  const std::vector<std::string> target = inDir(box, [] {
    std::vector<std::string> keys;
    if (qelfix::open("khw", 'r') != 0) return keys;
    for (const auto& [sym, key, ref] : qelfix::dumpIndexes())
      if (sym == "AK") keys.push_back(key);
    qelfix::close();
    return keys;
  });
  // Żeromski and Prus are the catalogue's headings, Orzeszkowa is not.
  EXPECT_EQ(target.size(), 2u) << kalo.screen_text();
}

TEST(TevaE2E, FieldExchangeTable) {
  Sandbox box;
  const Fixture f = build(box, kAuthorities, kCatalogue);
  ASSERT_EQ(f.catalogue.size(), 6u);
  scramble(box, f.catalogue[5]);
  RunResult r = box.run("TEVA", {"bazospis"}, kExchangeAll + " \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  struct Case {
    const char* what;
    int doc;
    const char* expected;
  };
  const Case cases[] = {
      {"equal after trimming: left alone", 0, "100 $a Kowalski, Jan. $9 A1 | 245 $a Równy"},
      {"another body: the authority's body, the catalogue's closing punctuation", 1,
       "100 $a Nowak, Piotr.; $9 A2 | 245 $a Inny"},
      {"an unmapped subfield kept after the number", 2,
       "100 $a Zieliński, Adam. $b 1950- $9 A3 $x uwaga | 245 $a Obcy"},
      {"each occurrence of the number", 3, "100 $a Nowak, Piotr $9 A2 | 100 $a Nowak, Piotr. $9 A2 | 245 $a Dwa"},
      {"the first new subfields equal, the last missing: left alone", 4,
       "100 $a Zieliński, Adam $9 A3 | 245 $a Krótszy"},
      {"texts out of order: rewritten in entry order", 5, "100 $a Kowalski, Jan $9 A1 | 245 $a Kolejność"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(box, f.catalogue[c.doc]), qelfix::mz(c.expected)) << c.what;

  // The changed documents in the order the authority documents found
  // them, ten a line; the order repair named; the last authority number.
  auto n = [&](int k) { return std::to_string(f.catalogue[k]); };
  const std::string log = "Otwarcie logu (baza kat)\n"
                          "\n"
                          "Aktualizacja wg KHW \n"
                          "Liczby są numerami zmodyfikowanych dokumentów \n"
                          "\n"
                          "\n"
                          "Poprawiono niepoprawną kolejność podpól w dokumencie: " + n(5) + "\n"
                          "\n" + n(5) + "  " + n(1) + "  " + n(3) + "  " + n(2) + "  "
                          "\n"
                          "\n"
                          "Ostatnio opracowywany dokument wg KHW: " + std::to_string(f.authority[2]) + "\n"
                          "Zamknięcie logu\n"
                          "\n";
  EXPECT_EQ(logBody(box), qelfix::mz(log));
  EXPECT_EQ(box.read("tmp.zaz"), n(5) + "  " + n(1) + "  " + n(3) + "  " + n(2) + "  \n");
  expectIndexesWhole(box);
}

// A second run finds nothing to change: no number in the log, an empty
// tmp.zaz, and the first run's list of changed documents kept beside it.
TEST(TevaE2E, SecondRunKeepsThePendingList) {
  Sandbox box;
  const Fixture f = build(box, kAuthorities, kCatalogue);
  box.run("TEVA", {"bazospis"}, kExchangeAll + " \\F0");
  const std::string first = box.read("tmp.zaz");
  EXPECT_NE(first.find(std::to_string(f.catalogue[1])), std::string::npos);
  box.run("TEVA", {"bazospis"}, kExchangeAll + " \\F0");
  EXPECT_EQ(box.read("tmp.zaz"), "\n");
  EXPECT_EQ(box.read("tmp1.zaz"), first);
}

// The link table's refusals, each with its message centred on row 6 over
// the help: rows of another authority database are dropped.
TEST(TevaE2E, LinkTableRefusals) {
  struct Case {
    const char* links;
    const char* message;
  };
  const Case cases[] = {
      {"HW=1:1:5:0:1:3:5:0,YYN=", "Deklaracje kopiowania numeru z KHW nie są takie same"},
      {"HW=1:1:5:0:1:1:1:0,YYN=", "Kopiowane numery z KHW nie należą do tego samego indeksu"},
      {"HW=1:3:1:3,YYN=", "Brak deklaracji kopiowania numerów z KHW"},
      {"HW=2:1:5:0:2:3:1:3,YYN=", "Brak deklaracji kopiowania numerów z KHW"},
      {"HW=1:1:2:0,YYN=", "Brak indeksu dla kopiowanych numerów z KHW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.links);
    Sandbox box;
    build(box, kAuthorities, kCatalogue, c.links);
    RunResult r = box.run("TEVA", {"bazospis"}, "\\ENTE");
    EXPECT_NE(r.row(6).find(c.message), std::string::npos) << r.screen_text();
    EXPECT_TRUE(r.screen_contains("Krótki opis bazospisu znajduje się w helpie,")) << r.screen_text();
    EXPECT_FALSE(box.exists("khw.log"));
  }
}

// A field row running past its field is shortened to the field's end and
// still takes part.
TEST(TevaE2E, LongFieldRowShortened) {
  Sandbox box;
  const Fixture f = build(box, kAuthorities, kCatalogue, "HW=1:1:5:0:1:3:1:9,YYN=");
  box.run("TEVA", {"bazospis"}, kExchangeAll + " \\F0");
  EXPECT_EQ(shown(box, f.catalogue[1]), qelfix::mz("100 $a Nowak, Piotr.; $9 A2 | 245 $a Inny"));
}

// With two authority databases the one to work with is asked; the rows of
// the other are dropped (here every row: 1340).
TEST(TevaE2E, TwoAuthorityDatabases) {
  Sandbox box;
  build(box, kAuthorities, kCatalogue);
  ASSERT_EQ(inDir(box, [&] { return qelfix::build("khw2", std::string(kAuthorityStructure) + kAuthorities); }), "");
  box.write("bazospis", "SYS\nKatalog CWMU {" + kLinks + "} kat khw khw2\n");
  RunResult asked = box.run("TEVA", {"bazospis"}, "\\ENTE");
  EXPECT_TRUE(asked.screen_contains("Dla której bazy KHW wykonywać operację")) << asked.screen_text();
  EXPECT_EQ(asked.row(6).substr(5, 1), "2") << asked.screen_text();
  RunResult second = box.run("TEVA", {"bazospis"}, "\\ENTE 2");
  EXPECT_NE(second.row(6).find("Brak deklaracji kopiowania numerów z KHW"), std::string::npos) << second.screen_text();
  RunResult first = box.run("TEVA", {"bazospis"}, "\\ENTE 1");
  EXPECT_TRUE(first.screen_contains("Obsługa listy zaznaczonych dokumentów")) << first.screen_text();
}

// A catalogue document that the exchange would grow past its record is
// passed over and named in khw.log, left as it was; the others change.
TEST(TevaE2E, DocumentBeyondTheRecordPassedOver) {
  Sandbox box;
  inDir(box, [] {
    qelfix::buffers();
    return 0;
  });
  // Texts with their end bytes ("Nowak, P.;", "A2", the title), 6 bytes
  // an entry (100 a 9 245 a), the header: one byte below the buffer.
  const int title = DLBUF - 1 - 1 - 22 - 6 * 5 - (11 + 3) - 1;
  const std::string big = "doc\n100 $a Nowak, P.; $9 A2\n245 $a " + std::string(static_cast<size_t>(title), 'x') + "\n";
  const Fixture f = build(box, kAuthorities, std::string(kCatalogue) + big);
  ASSERT_EQ(f.catalogue.size(), 7u);
  RunResult r = box.run("TEVA", {"bazospis"}, kExchangeAll + " \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(shown(box, f.catalogue[6]).substr(0, 27), qelfix::mz("100 $a Nowak, P.; $9 A2 | 2"));
  EXPECT_EQ(shown(box, f.catalogue[1]), qelfix::mz("100 $a Nowak, Piotr.; $9 A2 | 245 $a Inny"));
  EXPECT_NE(logBody(box).find(qelfix::mz("Dokument po wymianie nie mieści się w rekordzie, pominięto: ") +
                              std::to_string(f.catalogue[6])),
            std::string::npos)
      << logBody(box);
  expectIndexesWhole(box);
}

// Under I=J F10 does not leave the main menu (and is not shown); C does.
TEST(TevaE2E, OptionIJKeepsTheMenu) {
  Sandbox box;
  build(box, kAuthorities, kCatalogue, kLinks + ",I=J");
  RunResult stays = box.run("TEVA", {"bazospis"}, "\\ENTE \\F0");
  EXPECT_TRUE(stays.screen_contains("KONIEC PRACY")) << stays.screen_text();
  EXPECT_EQ(stays.row(16).find("F10"), std::string::npos) << stays.screen_text();
  RunResult left = box.run("TEVA", {"bazospis"}, "\\ENTE \\F0 C \\F0");
  EXPECT_EQ(left.exit_code, 0) << left.screen_text();
}

// An external list file: only its authority documents are taken, read
// from the file during the exchange.
TEST(TevaE2E, ExternalListFile) {
  Sandbox box;
  const Fixture f = build(box, kAuthorities, kCatalogue);
  box.write("lista.zaz", "kat\n" + std::to_string(f.authority[1]) + "\n");
  RunResult r = box.run("TEVA", {"bazospis"}, "\\ENTE \\F8 \\F5 " + qeltest::typed("lista") + "\\ENTE \\F0 \\F2 \\ESC C \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.read("tmp.zaz"), std::to_string(f.catalogue[1]) + "  " + std::to_string(f.catalogue[3]) + "  \n");
  EXPECT_EQ(shown(box, f.catalogue[2]), qelfix::mz("100 $x uwaga $a Zielinski, A. $9 A3 | 245 $a Obcy"));
  expectIndexesWhole(box);
}

TEST(TevaE2E, ListMenu) {
  Sandbox box;
  const Fixture f = build(box, kAuthorities, kCatalogue);
  // A reversed range: 0450, no list (the exchange item stays away).
  RunResult reversed = box.run("TEVA", {"bazospis"}, "\\ENTE \\F8 \\F8 2 0 \\ENTE 1 0 \\ENTE");
  EXPECT_TRUE(reversed.screen_contains("Niepoprawnie zaznaczone dokumenty")) << reversed.screen_text();
  RunResult none = box.run("TEVA", {"bazospis"}, "\\ENTE \\F8 \\F8 2 0 \\ENTE 1 0 \\ENTE \\ESC \\F0");
  EXPECT_FALSE(none.screen_contains("Wymiana pól w dokumentach")) << none.screen_text();
  EXPECT_TRUE(none.screen_contains("zaznaczeniu dokumentów w KHW")) << none.screen_text();

  // A list loaded and added to is unsaved when the menu is left; a name
  // that exists is refused (0590).
  box.write("lista.zaz", "kat\n" + std::to_string(f.authority[0]) + "\n");
  box.write("druga.zaz", "kat\n" + std::to_string(f.authority[1]) + "\n");
  RunResult exists = box.run("TEVA", {"bazospis"},
                             "\\ENTE \\F8 \\F3 " + qeltest::typed("lista") + "\\ENTE \\F4 " + qeltest::typed("druga") +
                                 "\\ENTE \\F0 C \\ENTE " + qeltest::typed("lista") + "\\ENTE");
  EXPECT_TRUE(exists.screen_contains("Taki zbiór istnieje")) << exists.screen_text();
  RunResult saved = box.run("TEVA", {"bazospis"},
                            "\\ENTE \\F8 \\F3 " + qeltest::typed("lista") + "\\ENTE \\F4 " + qeltest::typed("druga") +
                                "\\ENTE \\F0 C \\ENTE " + qeltest::typed("nowa") + "\\ENTE \\F0");
  EXPECT_EQ(saved.exit_code, 0) << saved.screen_text();
  ASSERT_TRUE(box.exists("nowa.zaz"));
  const std::string written = box.read("nowa.zaz");
  EXPECT_NE(written.find(std::to_string(f.authority[0]) + ", " + std::to_string(f.authority[1])), std::string::npos)
      << written;
}

// F10 and yes at the first authority document: nothing changed, the stop
// lines in the log.
TEST(TevaE2E, StopWithF10) {
  Sandbox box;
  const Fixture f = build(box, kAuthorities, kCatalogue);
  RunResult r = box.run("TEVA", {"bazospis"}, "\\ENTE \\F8 \\F6 \\F0 \\F2 \\<ahead> \\F0 t \\</ahead> \\ESC \\ESC C \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string log = logBody(box);
  EXPECT_NE(log.find(qelfix::mz("Przetwarzanie przerwano, być może ten dokument nie był do końca")), std::string::npos)
      << log;
  EXPECT_EQ(shown(box, f.catalogue[1]), qelfix::mz("100 $a Nowak, P.; $9 A2 | 245 $a Inny"));
}

// khw.log or tmp.zaz that the disk does not take (a link to /dev/full):
// said with message 0105 at the first write that fails (khw.log's opening
// line, tmp.zaz's first changed document), not again at each later one,
// and TEVA ends with 5.
TEST(TevaE2E, ALogOnAFullDiskIsSaidAndTheRunEndsWith5) {
  struct Case {
    const char* file;
    std::string toMessage;  // the keys up to the message
    std::string after;      // on from it to the end of the run
  };
  const std::string exchange = "\\F8 \\F6 \\F0 \\F2";
  for (const Case& c : {Case{"khw.log", "\\ENTE", " \\ESC " + exchange + " \\ESC C \\F0"},
                        Case{"tmp.zaz", "\\ENTE " + exchange, " \\ESC \\ESC C \\F0"}}) {
    SCOPED_TRACE(c.file);
    for (const bool whole : {false, true}) {
      Sandbox box;
      build(box, kAuthorities, kCatalogue);
      ASSERT_EQ(::symlink("/dev/full", box.path(c.file).c_str()), 0);
      const RunResult r = box.run("TEVA", {"bazospis"}, c.toMessage + (whole ? c.after : ""));
      if (whole) {
        EXPECT_EQ(r.exit_code, 5) << r.screen_text();
      } else {
        EXPECT_EQ(r.row(24).rfind("Brak pamięci dyskowej", 0), 0u) << r.screen_text();
      }
    }
  }
}

// tmp.zaz on /dev/full: the first changed document's number does not land
// there, so the exchange ends after that document (the documents after it
// would be changed with no record in tmp.zaz); khw.log names it and the
// stop, and "Wymianę haseł zakończono" is not said after the failure.
TEST(TevaE2E, AFailedWriteEndsTheExchangeWithoutTheDoneMessage) {
  Sandbox box;
  const Fixture f = build(box, kAuthorities, kCatalogue);
  ASSERT_TRUE(qeltest::onFullDevice(box, "tmp.zaz"));
  // The keys end once the failure is answered: whatever the exchange says
  // after it stays on the screen.
  const RunResult r = box.run("TEVA", {"bazospis"}, "\\ENTE \\F8 \\F6 \\F0 \\F2 \\ESC");
  EXPECT_EQ(r.row(24).find("Wymianę haseł zakończono"), std::string::npos) << r.screen_text();
  EXPECT_EQ(r.bells, 1) << r.screen_text();
  // The first authority document's catalogue document changed and named,
  // the others as they were.
  EXPECT_EQ(shown(box, f.catalogue[1]), qelfix::mz("100 $a Nowak, Piotr.; $9 A2 | 245 $a Inny"));
  EXPECT_EQ(shown(box, f.catalogue[3]), qelfix::mz("100 $a Nowak $9 A2 | 100 $a N. P. $9 A2 | 245 $a Dwa"));
  EXPECT_EQ(shown(box, f.catalogue[2]), qelfix::mz("100 $x uwaga $a Zielinski, A. $9 A3 | 245 $a Obcy"));
  const std::string log = logBody(box);
  EXPECT_NE(log.find(qelfix::mz("Liczby są numerami zmodyfikowanych dokumentów \n") + std::to_string(f.catalogue[1]) +
                     "  \n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(qelfix::mz("Przetwarzanie przerwano")), std::string::npos) << log;
  expectIndexesWhole(box);
}

// The last run's list of changed documents (tmp.zaz) is kept as tmp1.zaz;
// when the rename fails (tmp1.zaz is a folder here) it is said, tmp.zaz
// stays as it was, the cycle ends before the menu and the run ends with 5
// (tmp.zaz was emptied and written anew, and the run ended with 0).
TEST(TevaE2E, AFailedRenameOfTheLastListKeepsIt) {
  Sandbox box;
  const Fixture f = build(box, kAuthorities, kCatalogue);
  box.write("tmp.zaz", "kat\n12, 13\n");
  box.mkdir("tmp1.zaz");
  box.write("tmp1.zaz/x", "x");
  const RunResult said = box.run("TEVA", {"bazospis"}, "\\ENTE");
  EXPECT_NE(said.message_row().find("Nie można przemianować tmp.zaz na tmp1.zaz: to jest katalog, nie zbiór"),
            std::string::npos)
      << said.screen_text();
  // The message leaves its prompt whole.
  EXPECT_NE(said.row(24).find("naciśnij \"Esc\""), std::string::npos) << said.screen_text();
  // The message answered, the list of databases is left.
  const RunResult r = box.run("TEVA", {"bazospis"}, "\\ENTE \\ESC \\F0");
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
  EXPECT_EQ(box.read("tmp.zaz"), "kat\n12, 13\n");
  EXPECT_EQ(box.read("tmp1.zaz/x"), "x");
  EXPECT_FALSE(box.exists("khw.log"));
  EXPECT_EQ(shown(box, f.catalogue[1]), qelfix::mz("100 $a Nowak, P.; $9 A2 | 245 $a Inny"));
}

// The catalogue documents shown before the exchange and after it.
const char* const kBefore[] = {"100 $a Kowalski, Jan. $9 A1 | 245 $a Równy", "100 $a Nowak, P.; $9 A2 | 245 $a Inny",
                               "100 $x uwaga $a Zielinski, A. $9 A3 | 245 $a Obcy",
                               "100 $a Nowak $9 A2 | 100 $a N. P. $9 A2 | 245 $a Dwa",
                               "100 $a Zieliński, Adam $9 A3 | 245 $a Krótszy",
                               "100 $a Kowalski, Jan $9 A1 | 245 $a Kolejność"};
const char* const kAfter[] = {kBefore[0], "100 $a Nowak, Piotr.; $9 A2 | 245 $a Inny",
                              "100 $a Zieliński, Adam. $b 1950- $9 A3 $x uwaga | 245 $a Obcy",
                              "100 $a Nowak, Piotr $9 A2 | 100 $a Nowak, Piotr. $9 A2 | 245 $a Dwa", kBefore[4],
                              kBefore[5]};

// The exchange on a small disk of its own, 0-24 KB free in 4 KB steps,
// with the last run's list in tmp.zaz.  When all lands: exit code 0, the
// documents changed, tmp.zaz listing them and the last list in tmp1.zaz.
// Otherwise the failure said (a bell) and exit code 5; each document as it
// was or as changed, with its keys; tmp.zaz names changed documents only;
// the last list kept; and khw.log never names a document as held by
// another user or the database as busy, which no one else uses here (a
// lock the disk had no room for was logged as such).
class TevaSmallDisk : public ::testing::TestWithParam<int> {};

TEST_P(TevaSmallDisk, TheExchangeLandsOrIsSaid) {
  qeltest::TightBox box;
  if (!box.ok()) GTEST_SKIP() << box.why();
  const Fixture f = build(box, kAuthorities, kCatalogue);
  ASSERT_EQ(f.catalogue.size(), 6u);
  const std::string last = "kat\n12, 13\n";
  box.write("tmp.zaz", last);
  const char* const* const before = kBefore;
  const char* const* const after = kAfter;
  ASSERT_TRUE(box.leave(GetParam()));
  // Each message waits for Esc (one, or none, per later Esc); F10 after it
  // ends the run where an earlier one was taken by a message.
  const RunResult r = box.run("TEVA", {"bazospis"},
                              "\\ENTE \\F8 \\F6 \\F0 \\F2 \\ESC \\ESC \\ESC \\ESC C \\F0 \\ESC \\F0 \\ESC \\F0");
  box.unfill();
  auto n = [&](int k) { return std::to_string(f.catalogue[static_cast<size_t>(k)]); };
  const std::string log = logBody(box);
  if (r.exit_code == 0) {
    for (int k = 0; k < 6; ++k) EXPECT_EQ(shown(box, f.catalogue[static_cast<size_t>(k)]), qelfix::mz(after[k])) << k;
    EXPECT_EQ(box.read("tmp.zaz"), n(1) + "  " + n(3) + "  " + n(2) + "  \n");
    EXPECT_EQ(box.read("tmp1.zaz"), last);
    EXPECT_NE(log.find(qelfix::mz("Zamknięcie logu")), std::string::npos) << log;
  } else {
    EXPECT_EQ(r.exit_code, 5) << r.screen_text();
    EXPECT_GE(r.bells, 1);
    std::string changed;
    for (int k = 0; k < 6; ++k) {
      const std::string doc = shown(box, f.catalogue[static_cast<size_t>(k)]);
      EXPECT_TRUE(doc == qelfix::mz(before[k]) || doc == qelfix::mz(after[k])) << k << ": " << doc;
      if (doc != qelfix::mz(before[k])) changed += " " + n(k) + " ";
    }
    const std::string list = box.exists("tmp.zaz") ? box.read("tmp.zaz") : "";
    if (list != last) {
      size_t at = 0;
      for (int32_t v; at < list.size(); at += std::to_string(v).size()) {
        at = list.find_first_of("0123456789", at);
        if (at == std::string::npos) break;
        v = std::atoi(list.c_str() + at);
        EXPECT_NE(changed.find(" " + std::to_string(v) + " "), std::string::npos) << list;
      }
      EXPECT_EQ(box.exists("tmp1.zaz") ? box.read("tmp1.zaz") : "", last);
    }
    EXPECT_EQ(log.find(qelfix::mz("Baza zajęta")), std::string::npos) << log;
    EXPECT_EQ(log.find(qelfix::mz("zajęty przez innego użytkownika")), std::string::npos) << log;
  }
  expectIndexesWhole(box);
}

INSTANTIATE_TEST_SUITE_P(FreeSizes, TevaSmallDisk, ::testing::ValuesIn(qeltest::freeSizes(24, 4)),
                         qeltest::freeSizeName);

// Whether the texts of catalogue document n lie in entry order (scramble
// puts them out of it, the exchange writes them back in it).
bool textsInOrder(const Sandbox& box, int32_t n) {
  return inDir(box, [&] {
    bool in = false;
    if (qelfix::open("kat", 'r') != 0) return false;
    if (CZYTbaz(0, n) == 0) {
      in = true;
      for (int i = 1; i < OPIdok1.h.count; ++i) in = in && OPIdok1.e[i].position >= OPIdok1.e[i - 1].position;
    }
    qelfix::close();
    return in;
  });
}

// The numbers of a text, in order.
std::vector<int32_t> numbersIn(const std::string& text) {
  std::vector<int32_t> out;
  for (size_t at = text.find_first_of("0123456789"); at != std::string::npos;) {
    const size_t end = text.find_first_not_of("0123456789", at);
    out.push_back(std::stoi(text.substr(at, end - at)));
    at = end == std::string::npos ? end : text.find_first_of("0123456789", end);
  }
  return out;
}

// The numbers khw.log names as changed, in its order (the lines naming a
// document repaired or passed over left out).
std::vector<int32_t> loggedChanged(const std::string& log) {
  const std::string head = qelfix::mz("Liczby są numerami zmodyfikowanych dokumentów ");
  const size_t from = log.find(head);
  if (from == std::string::npos) return {};
  const size_t to = std::min(log.find("Ostatnio opracowywany", from), log.size());
  std::string numbers;
  size_t p = from + head.size();
  while (p < to) {
    size_t e = log.find('\n', p);
    if (e == std::string::npos || e > to) e = to;
    const std::string line = log.substr(p, e - p);
    if (line.find(':') == std::string::npos) numbers += line + " ";
    p = e + 1;
  }
  return numbersIn(numbers);
}

// The exchange meeting a write that fails otherwise than for want of room:
// past a file-size limit, an I/O error at a write of the document file, of
// the index file or of their journals (also at the closing header that
// commits a document with its keys), a read-only disk.  The failure is
// said plainly (never as a full disk) and TEVA ends with 5; the document
// whose save failed is put back in both files, so that each document is as
// it was or as changed, with its keys; tmp.zaz and khw.log name exactly the
// documents changed on the disk (an order repair only when it is there),
// the last list is kept; the files are closed with no journal or lock left,
// and the next run (no GOZ between) does the rest.
struct FailedWrite {
  std::string name;
  int64_t limit;      // a file-size limit, 0 none
  std::string fault;  // an injected write failure
  bool readOnly;      // the disk read-only for the run
  bool lastList;      // tmp.zaz holds the last run's list
  std::string said;   // the message's beginning; empty: a failed write's
};

std::ostream& operator<<(std::ostream& o, const FailedWrite& c) { return o << c.name; }

class TevaFailedWrite : public ::testing::TestWithParam<FailedWrite> {};

TEST_P(TevaFailedWrite, UndoneSaidAndTheNextRunDoesTheRest) {
  const FailedWrite& c = GetParam();
  qeltest::RunOptions o;
  o.file_limit = c.limit;
  o.write_fault = c.fault;
  const std::string last = "kat\n12, 13\n";
  const std::string exchange = "\\ENTE \\F8 \\F6 \\F0 \\F2";
  Fixture f;
  // A fresh catalogue (document 5's texts out of entry order) on a disk of
  // its own in the case's condition, TEVA run with the keys.
  auto run = [&](qeltest::TightBox& box, const std::string& keys) {
    f = build(box, kAuthorities, kCatalogue);
    scramble(box, f.catalogue[5]);
    if (c.lastList) box.write("tmp.zaz", last);
    if (c.readOnly) {
      EXPECT_TRUE(box.readOnly(true));
    }
    const RunResult r = box.run("TEVA", {"bazospis"}, keys, o);
    box.readOnly(false);
    return r;
  };
  qeltest::TightBox first;
  if (!first.ok()) GTEST_SKIP() << first.why();
  // Up to the first message, and the whole run.
  const RunResult said = run(first, exchange);
  qeltest::TightBox box;
  const RunResult r = run(box, exchange + " \\ESC \\ESC \\ESC \\ESC C \\F0 \\ESC \\F0 \\ESC \\F0");

  // The message; a write open the disk refused names the system's reason,
  // or the journal it could not make.
  const std::string message = said.message_row();
  if (c.said.empty()) {
    const std::string reason = c.limit > 0 ? "zbiór przekroczył dopuszczalną wielkość" : "błąd odczytu lub zapisu dysku";
    EXPECT_TRUE(message.rfind("Wystąpił błąd wejścia - wyjścia", 0) == 0 ||
                message.rfind("NIE MOŻNA OTWORZYĆ BAZY: " + reason, 0) == 0 ||
                message.rfind("NIE MOŻNA OTWORZYĆ BAZY: nie można założyć kroniki", 0) == 0)
        << said.screen_text();
  } else {
    EXPECT_EQ(message.rfind(c.said, 0), 0u) << said.screen_text();
  }
  EXPECT_FALSE(said.screen_contains("Brak pamięci dyskowej")) << said.screen_text();
  // A write open refused is a failed open: the session log keeps its
  // rows, on lines of their own beside the list of changed documents.
  const bool refusedOpen = message.rfind("NIE MOŻNA OTWORZYĆ BAZY", 0) == 0;
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.bells, 1) << r.screen_text();

  bool closed = true;
  for (const char* name : {"kat.baz", "kat.ind", "kat.org"}) {
    const std::string bytes = box.read(qeltest::actual(box, name));
    ASSERT_GT(bytes.size(), 28u) << name;
    EXPECT_EQ(bytes[28], 'Z') << name;
    closed = closed && bytes[28] == 'Z';
  }
  for (const std::string& name : box.files()) EXPECT_NE(name.back(), '~') << "journal left: " << name;
  const std::vector<std::string> locks = qeltest::namesIn(box.path("TMP"));
  EXPECT_TRUE(locks.empty()) << "lock file left: " << locks.front();
  // (A file left open would end the reading below.)
  ASSERT_TRUE(closed);
  std::vector<int32_t> changed;
  for (size_t k = 0; k < 6; ++k) {
    const std::string doc = shown(box, f.catalogue[k]);
    EXPECT_TRUE(doc == qelfix::mz(kBefore[k]) || doc == qelfix::mz(kAfter[k])) << k << ": " << doc;
    if (doc != qelfix::mz(kBefore[k]) || (k == 5 && textsInOrder(box, f.catalogue[k])))
      changed.push_back(f.catalogue[k]);
  }
  const std::string list = box.exists("tmp.zaz") ? box.read("tmp.zaz") : "";
  const std::string log = logBody(box);
  if (refusedOpen) {
    EXPECT_NE(log.find(qelfix::mz("NIE MOŻNA OTWORZYĆ BAZY")), std::string::npos) << log;
  }
  if (list != last) {
    std::vector<int32_t> listed = numbersIn(list);
    EXPECT_EQ(loggedChanged(log), listed) << log;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, changed) << list;
    if (c.lastList) {
      EXPECT_EQ(box.exists("tmp1.zaz") ? box.read("tmp1.zaz") : "", last);
    }
  } else {
    EXPECT_TRUE(changed.empty());
    EXPECT_FALSE(box.exists("khw.log"));
  }
  EXPECT_EQ(log.find(qelfix::mz("Poprawiono")) != std::string::npos, textsInOrder(box, f.catalogue[5])) << log;
  EXPECT_EQ(log.find(qelfix::mz("Baza zajęta")), std::string::npos) << log;
  EXPECT_EQ(log.find(qelfix::mz("zajęty przez innego użytkownika")), std::string::npos) << log;
  expectIndexesWhole(box);

  // The next run, with no failure, does the rest.
  const RunResult next = box.run("TEVA", {"bazospis"}, kExchangeAll + " \\F0");
  EXPECT_EQ(next.exit_code, 0) << next.screen_text();
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(shown(box, f.catalogue[k]), qelfix::mz(kAfter[k])) << k;
  EXPECT_TRUE(textsInOrder(box, f.catalogue[5]));
  expectIndexesWhole(box);
}

std::vector<FailedWrite> failedWrites() {
  const std::string eio = ":" + std::to_string(EIO) + ":";
  std::vector<FailedWrite> out;
  // A limit below the index file, and two over it that its journal or its
  // growth passes.
  for (const int kb : {8, 16, 24}) out.push_back({"Limit" + std::to_string(kb) + "KB", int64_t{kb} * 1024, "", false, true, ""});
  // Write 1 of the document file is the first document's write open, 2
  // its record, 3 its commit; the later ones fall in a later document,
  // after others have committed.
  for (const int nth : {1, 2, 3, 10})
    out.push_back({"DocumentWrite" + std::to_string(nth) + "Eio", 0, "KAT.BAZ" + eio + std::to_string(nth), false, true, ""});
  for (const int nth : {1, 3, 12})
    out.push_back({"IndexWrite" + std::to_string(nth) + "Eio", 0, "KAT.IND" + eio + std::to_string(nth), false, true, ""});
  // The closing headers that commit the first document with its keys.
  out.push_back({"DocumentCommitEio", 0, "KAT.BAZ" + eio + "2@0", false, true, ""});
  out.push_back({"IndexCommitEio", 0, "KAT.IND" + eio + "2@0", false, true, ""});
  out.push_back({"DocumentJournalWrite2Eio", 0, "KAT.BA~" + eio + "2", false, true, ""});
  out.push_back({"IndexJournalWrite2Eio", 0, "KAT.IN~" + eio + "2", false, true, ""});
  out.push_back({"IndexJournalWrite10Eio", 0, "KAT.IN~" + eio + "10", false, true, ""});
  // Read-only: khw.log cannot be made (0370), or before it the last list
  // cannot be kept.
  out.push_back({"ReadOnly", 0, "", true, false, "Nie można otworzyć zbioru"});
  out.push_back({"ReadOnlyLastList", 0, "", true, true,
                 "Nie można przemianować tmp.zaz na tmp1.zaz: dysk tylko do odczytu"});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Failures, TevaFailedWrite, ::testing::ValuesIn(failedWrites()),
                         [](const ::testing::TestParamInfo<FailedWrite>& i) { return i.param.name; });

// While QEL modifies a document, TEVA passes over it and names it in
// khw.log, changing the others; QEL's save afterwards is kept whole.
TEST(TevaShared, ADocumentHeldInQelIsPassedOver) {
  if (!Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  const Fixture f = build(box, kAuthorities, kCatalogue);
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.write("qelspis", "SYS\nKatalog CWMU kat\n");
  Terminals t;
  t.start("q", box.dir(), qeltest::program_path("QEL") + " qelspis");
  qelModification(t, "q", f.catalogue[1]);
  if (HasFatalFailure()) return;

  RunResult r = box.run("TEVA", {"bazospis"}, kExchangeAll + " \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string log = logBody(box);
  EXPECT_NE(log.find(qelfix::mz("Dokument zajęty przez innego użytkownika, pominięto: ") +
                     std::to_string(f.catalogue[1])),
            std::string::npos)
      << log;
  EXPECT_EQ(box.read("tmp.zaz").find(std::to_string(f.catalogue[1]) + "  "), std::string::npos);
  EXPECT_EQ(shown(box, f.catalogue[3]), qelfix::mz("100 $a Nowak, Piotr $9 A2 | 100 $a Nowak, Piotr. $9 A2 | 245 $a Dwa"));

  t.keys("q", {"End"});
  t.type("q", " Aaa");
  ASSERT_TRUE(t.waitFor("q", " Aaa")) << t.screen();
  t.keys("q", {"F8"});
  ASSERT_TRUE(t.waitFor("q", "WYSZUKIWANIE")) << t.screen();
  t.keys("q", {"F10"});
  t.keys("q", {"Enter"});
  t.keys("q", {"F10"});
  t.keys("q", {"F10"});
  EXPECT_TRUE(t.ended("q")) << t.screen();
  const std::string after = shown(box, f.catalogue[1]);
  EXPECT_NE(after.find("Aaa"), std::string::npos) << after;
  EXPECT_NE(after.find("Nowak, P.;"), std::string::npos) << after;
  expectIndexesWhole(box);
}

// ------------------------------------------------- every write in turn

// The exchange over two catalogue documents that change (another body; an
// unmapped subfield kept) with each write of the run failing in turn
// (support/writesweep.h).  After each row: each document is as it was or
// as the exchange makes it, both changed when nothing failed; the indexes
// are those of the documents; tmp.zaz and khw.log name only documents
// that are changed on the disk.
const char* const kTwoChanged =
    "doc\n100 $a Nowak, P.; $9 A2\n245 $a Inny\n"
    "doc\n100 $x uwaga $a Zielinski, A. $9 A3\n245 $a Obcy\n";

void checkExchange(const Sandbox& box, const qeltest::SweepOutcome& o, const std::vector<int32_t>& docs) {
  const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err + "\nkhw.log:\n" + logBody(box);
  EXPECT_EQ(inDir(box, [] { return qelfix::keysAgainstDocuments("kat"); }), "") << said;
  const char* const before[] = {"100 $a Nowak, P.; $9 A2 | 245 $a Inny",
                                "100 $x uwaga $a Zielinski, A. $9 A3 | 245 $a Obcy"};
  const char* const after[] = {"100 $a Nowak, Piotr.; $9 A2 | 245 $a Inny",
                               "100 $a Zieliński, Adam. $b 1950- $9 A3 $x uwaga | 245 $a Obcy"};
  const std::string list = box.exists("tmp.zaz") ? box.read("tmp.zaz") : "";
  const std::string log = logBody(box);
  for (size_t i = 0; i < docs.size(); ++i) {
    const std::string held = shown(box, docs[i]);
    const bool changed = held == qelfix::mz(after[i]);
    EXPECT_TRUE(changed || held == qelfix::mz(before[i])) << held << "\n" << said;
    if (!o.failed) {
      EXPECT_TRUE(changed) << held << "\n" << said;
    }
    if (!changed) {
      const std::string n = std::to_string(docs[i]) + "  ";
      EXPECT_EQ(list.find(n), std::string::npos) << list << said;
      EXPECT_EQ(log.find("\n" + n), std::string::npos) << said;
    }
  }
}

class TevaWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

TEST_P(TevaWrites, FieldExchange) {
  static std::vector<int32_t> docs;
  qeltest::SweptRun run;
  run.program = "TEVA";
  run.make = qeltest::madeOnce([](const Sandbox& box) { docs = build(box, kAuthorities, kTwoChanged).catalogue; });
  run.label = "Katalog";
  run.entry = "{" + kLinks + "} CWMU kat khw";
  run.work = "\\F8 \\F6 \\F0 \\F2";
  run.leave = "\\ESC C \\F0 \\F0";
  run.blockFiles = {"kat.baz", "kat.ind", "kat.org", "khw.baz", "khw.ind", "khw.org"};
  qeltest::sweepWrites(run, GetParam(),
                       [](const Sandbox& box, const qeltest::SweepOutcome& o) { checkExchange(box, o, docs); });
}

INSTANTIATE_TEST_SUITE_P(Writes, TevaWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace teva_e2e_test
