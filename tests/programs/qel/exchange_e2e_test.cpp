// QEL end to end: import into the open database from STANDARD and MARC
// text files, export from a read-only database to a MARC text file and
// into a new database, and the refusal of the open database itself as the
// other database of an exchange.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/description.h"
#include "support/fixture.h"
#include "platform/console.h"
#include "support/e2ehelp.h"
#include "support/harness.h"

namespace exchange_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

using qeltest::kKeysUsedUp;

const char* const kHelp = qeltest::kOperatorHelp;

// A MARC-like catalogue: field 245 has the indicator subfield (its name
// the filler byte) besides a and b.
const char* const kCatalogue =
    "index TW tytul 30 flags 0A\n"
    "index SU haslo 40 flags 02\n"
    "field 001\n"
    "sub a\n"
    "field 245\n"
    "sub \\xFC\n"
    "sub a index TW\n"
    "sub b\n"
    "field 650\n"
    "sub a index SU\n"
    "doc\n"
    "001 $a k1\n"
    "245 $a Lalka $b powieść\n"
    "650 $a Powieść polska\n"
    "doc\n"
    "001 $a k2\n"
    "245 $a Chłopi\n";

// The catalogue "kat" in the sandbox under one database-list entry with
// the access letters given.
std::vector<int32_t> makeCatalogue(const Sandbox& box, const std::string& access) {
  box.write("bazospis", "SYS\nKatalog " + access + " kat\n");
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  EXPECT_EQ(qelfix::build(box.path("kat"), kCatalogue), "");
  return qelfix::built();
}

// The documents of a database as lines "field/subfield=text" (the
// indicator subfield's name as "_"), one document after another, each
// ended by "--"; the element names are the database's own.
std::vector<std::string> documents(const std::string& path) {
  std::vector<std::string> out;
  if (qelfix::open(path, 'r') != 0) return {"not opened"};
  int32_t field = -1;
  for (int32_t n = 1; n < 200; ++n) {
    if (CZYTbaz(0, n) != 0) continue;
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      const int e = OPIdok1.e[i].element;
      std::string name(OPInaz.el[e].name, OPInaz.el[e].nameLen);
      if (!(OPIstr.el[e].flags & kElemSubfield)) {
        field = e;
        continue;
      }
      if (name == "\xFC") name = "_";
      const unsigned char* t = BUFOR1 + OPIdok1.e[i].position;
      int k = 0;
      while (t[k] != kTextEnd) ++k;
      std::string f(OPInaz.el[field].name, OPInaz.el[field].nameLen);
      out.push_back(f + "/" + name + "=" + std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(k)));
    }
    out.push_back("--");
  }
  qelfix::close();
  return out;
}

// Per document of a database: its number, superior link and count of
// subordinates.
struct Links {
  int32_t number, superior, subordinates;
};
std::vector<Links> links(const std::string& path) {
  std::vector<Links> out;
  if (qelfix::open(path, 'r') != 0) return out;
  for (int32_t n = 1; n < 200; ++n)
    if (CZYTbaz(0, n) == 0) out.push_back({n, OPIdok1.h.superior, OPIdok1.h.subordinates});
  qelfix::close();
  return out;
}

std::vector<std::string> mzLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(qelfix::mz(l));
  return out;
}

// The catalogue's own two documents.
const std::vector<std::string> kBuilt = {"001/a=k1", "245/a=Lalka", "245/b=powieść", "650/a=Powieść polska", "--",
                                         "001/a=k2", "245/a=Chłopi", "--"};

std::vector<std::string> builtAnd(const std::vector<std::string>& more) {
  std::vector<std::string> all = kBuilt;
  all.insert(all.end(), more.begin(), more.end());
  return mzLines(all);
}

// The first and last number of a range as typed at the range questions.
std::string rangeKeys(int32_t first, int32_t last) {
  return std::to_string(first) + " \\ENTE " + std::to_string(last) + " \\ENTE";
}

// QEL over a fresh read-only catalogue: the keys before the range, the
// range of the catalogue's two documents, the keys after it.
RunResult exportBoth(const Sandbox& box, const std::string& before, const std::string& after) {
  const auto built = makeCatalogue(box, "R");
  return box.run("QEL", {"bazospis"}, before + rangeKeys(built[0], built[1]) + after);
}

// From the database list into the import dialog: full import (P), errors
// to the session log (R).
const std::string kToImport = "\\ENTE \\F4 P R ";
// After the import's count message: no further input, out of the format
// dialog, out of the database and of the list.
const std::string kImportEnd = " \\ESC \\ENTE \\F0 \\F0 \\F0";

// ------------------------------------------------------------- import

// Two MARC records separated by their 001 lines: indicators, the non-filing
// bar of indicator 2 of 245 under indicator table 2, an unknown field.
const char* const kMarc =
    "\r\n001  %am1\r\n24504%aThe title %bsub\r\n650  %aX\r\n999  %azzz\r\n"
    "\r\n001  %am2\r\n24500%aPlain ~R and ~~R\r\n     continued\r\n";
// The format dialog: F3, table 2, MARC; mask 0; separator "001"; the file.
const std::string kMarcImport = kToImport + "\\F3 2 M \\ENTE \\ENTE i n . t x t \\ENTE";

TEST(QelImport, MarcTextFileCountsAndStoresItsRecords) {
  Sandbox box;
  makeCatalogue(box, "T");
  box.write("in.txt", kMarc);
  RunResult r = box.run("QEL", {"bazospis"}, kMarcImport + kImportEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  // The field 999 is unknown: its subfields are passed over.
  EXPECT_EQ(documents(box.path("kat")),
            builtAnd({"001/a=m1", "245/_=04", "245/a=The |title", "245/b=sub", "650/a=X", "--", "001/a=m2",
                      "245/_=00", "245/a=Plain % and ~R continued", "--"}));
  const std::string log = box.read("qel.log");
  EXPECT_NE(log.find(qelfix::mz("W danych występuje niedozwolone pole:  999")), std::string::npos) << log;
  EXPECT_NE(log.find(qelfix::mz("Liczba wprowadzonych dokumentów: 2")), std::string::npos) << log;
}

TEST(QelImport, MarcTextFileShowsTheCount) {
  Sandbox box;
  makeCatalogue(box, "T");
  box.write("in.txt", kMarc);
  RunResult r = box.run("QEL", {"bazospis"}, kMarcImport);
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("Wprowadzono      2  dokumentów")) << r.screen_text();
}

// Without the table row (table 0) the title is stored as it stands; blank
// indicators make no indicator element.
TEST(QelImport, MarcWithoutATableRowKeepsTheText) {
  Sandbox box;
  makeCatalogue(box, "T");
  box.write("in.txt", "\r\n24504%aThe title\r\n650  %aY\r\n");
  RunResult r = box.run("QEL", {"bazospis"}, kToImport + "M \\ENTE \\ENTE i n . t x t \\ENTE" + kImportEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(documents(box.path("kat")), builtAnd({"245/_=04", "245/a=The title", "650/a=Y", "--"}));
}

// STANDARD: names, '%' codes, text on the field's line for its first
// subfield, "%%" and the 001 line ending documents.
TEST(QelImport, StandardTextFile) {
  Sandbox box;
  makeCatalogue(box, "T");
  box.write("in.txt", qelfix::mz("001 %as1\r\n245 %aPan Tadeusz %bpoemat\r\n650   Epopeja polska\r\n%%"
                                 "245 %aKordian\r\n001 %as3\r\n650 %aDramat\r\n"));
  RunResult r =
      box.run("QEL", {"bazospis"}, kToImport + "S \\ENTE \\ENTE \\ENTE i n . t x t \\ENTE" + kImportEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(documents(box.path("kat")),
            builtAnd({"001/a=s1", "245/a=Pan Tadeusz", "245/b=poemat", "650/a=Epopeja polska", "--", "245/a=Kordian",
                      "--", "001/a=s3", "650/a=Dramat", "--"}));
  EXPECT_NE(box.read("qel.log").find(qelfix::mz("Liczba wprowadzonych dokumentów: 3")), std::string::npos);
}

// A subfield longer than the whole input buffer is dropped with message
// 0801; the import goes on with the data after it.
TEST(QelImport, ASubfieldLongerThanTheBufferIsDropped) {
  Sandbox box;
  makeCatalogue(box, "T");
  box.write("in.txt", "\r\n245  %a" + std::string(160000, 'x') + "\r\n650  %aAfter\r\n");
  RunResult r = box.run("QEL", {"bazospis"}, kToImport + "M \\ENTE \\ENTE i n . t x t \\ENTE" + kImportEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(documents(box.path("kat")), builtAnd({"650/a=After", "--"}));
  EXPECT_NE(box.read("qel.log").find(qelfix::mz("Za długie podpole")), std::string::npos) << box.read("qel.log");
}

// Another database of another structure: its elements are mapped by name
// (700 is not in the catalogue); with document numbers each new document
// names its source document, negated.
TEST(QelImport, FromAnotherDatabaseByARange) {
  Sandbox box;
  makeCatalogue(box, "T");
  ASSERT_EQ(qelfix::build(box.path("inna"),
                          "field 650\nsub a\nfield 700\nsub a\nfield 245\nsub b\nsub a\n"
                          "doc\n245 $a Ferdydurke $b powieść\n700 $a Gombrowicz\n650 $a Groteska\n"
                          "doc\n245 $a Trans-Atlantyk\n"),
            "");
  const auto source = qelfix::built();
  // The range runs past the last document: it ends there, no message.
  const std::string range = rangeKeys(source[0], source[1] + 50);
  RunResult r = box.run("QEL", {"bazospis"},
                        kToImport + "B \\ENTE T i n n a \\ENTE \\ENTE \\F7 " + range +
                            " \\ESC \\F0 \\ENTE \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(documents(box.path("kat")),
            builtAnd({"245/a=Ferdydurke", "245/b=powieść", "650/a=Groteska", "--", "245/a=Trans-Atlantyk", "--"}));
  const auto l = links(box.path("kat"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[2].superior, -source[0]);
  EXPECT_EQ(l[3].superior, -source[1]);
}

// ------------------------------------------------------------- export

// From a read-only entry: the export dialog (F4), MARC, mask 0, the file
// created, the range of the two documents.
TEST(QelExport, MarcTextFileFromAReadOnlyDatabase) {
  Sandbox box;
  RunResult r = exportBoth(box, "\\ENTE \\F4 M \\ENTE o u t . t x t \\ENTE T \\F7 ",
                           " \\ESC \\F0 \\ENTE \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string want = qelfix::mz(
      "\r\n\r\n001  %ak1\r\n245  %aLalka %bpowieść\r\n650  %aPowieść polska"
      "\r\n\r\n001  %ak2\r\n245  %aChłopi\r\n");
  EXPECT_EQ(box.read("out.txt"), want);
}

// A text export into a file the disk does not take (a link to /dev/full,
// appended to): the failed document is said, the export ends, and QEL
// ends with 5.
TEST(QelExport, IntoAFullDiskIsSaidAndTheRunEndsWith5) {
  const std::string before = "\\ENTE \\F4 M \\ENTE o u t . t x t \\ENTE T \\F7 ";
  Sandbox shown;
  ASSERT_EQ(::symlink("/dev/full", shown.path("out.txt").c_str()), 0);
  RunResult r = exportBoth(shown, before, "");
  EXPECT_EQ(r.row(24).rfind("Błąd przy wyprowadzaniu dokumentu", 0), 0u) << r.screen_text();
  Sandbox box;
  ASSERT_EQ(::symlink("/dev/full", box.path("out.txt").c_str()), 0);
  r = exportBoth(box, before, " \\ESC \\ESC \\F0 \\ENTE \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
}

// By criteria: the standard question on the title index, one hit.
TEST(QelExport, ByCriteria) {
  Sandbox box;
  makeCatalogue(box, "R");
  RunResult r = box.run("QEL", {"bazospis"},
                        "\\ENTE \\F4 M \\ENTE o u t . t x t \\ENTE T \\F6 I C h ł o p i \\ENTE \\ESC \\F0 \\ENTE "
                        "\\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.read("out.txt"), qelfix::mz("\r\n\r\n001  %ak2\r\n245  %aChłopi\r\n"));
}

// Into a new database: no numbers, no dates kept, the name, created, mask
// 0 of the target, the range.
const std::string kToNewDatabase = "\\ENTE \\F4 B \\ENTE N N n o w a \\ENTE T \\ENTE \\F7 ";

// The question before a new database is made says what Enter gives, and
// Enter makes nothing.
TEST(QelExport, TheNewDatabaseQuestionSaysEnterIsNo) {
  Sandbox box;
  makeCatalogue(box, "R");
  const std::string toQuestion = "\\ENTE \\F4 B \\ENTE N N n o w a \\ENTE";
  const RunResult asked = box.run("QEL", {"bazospis"}, toQuestion);
  EXPECT_EQ(asked.row(16), "Takiej bazy nie ma, czy założyć (N/T, Enter = N)") << asked.screen_text();
  box.run("QEL", {"bazospis"}, toQuestion + " \\ENTE");
  for (const char* f : {"nowa.baz", "nowa.ind", "nowa.org", "NOWA.BAZ"}) EXPECT_FALSE(box.exists(f)) << f;
}

// The questions of an export into a database say what Enter gives, and
// Enter is taken as N: after the number question the dates are asked (only
// N asks them), after the dates the target's name.
TEST(QelExport, TheTargetQuestionsSayEnterIsNo) {
  struct Case {
    const char* keys;
    int row;
    const char* shown;
  };
  const std::string toExport = "\\ENTE \\F4 B \\ENTE";
  for (const Case& c : {
           Case{"", 12, "Czy eksportować z numerem dokumentu (dla późniejszej wymiany) [T/N, Enter = N]"},
           Case{" \\ENTE", 13, "Czy zachować datę wprowadzenia i modyfikacji [T/N, Enter = N]"},
           Case{" \\ENTE \\ENTE n o w a \\ENTE", 16, "Takiej bazy nie ma, czy założyć (N/T, Enter = N)"},
       }) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    makeCatalogue(box, "R");
    const RunResult r = box.run("QEL", {"bazospis"}, toExport + c.keys);
    EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
    EXPECT_EQ(r.row(c.row), c.shown) << r.screen_text();
  }
}

TEST(QelExport, IntoANewDatabaseReadableWithOnlyTheHierarchyIndex) {
  Sandbox box;
  RunResult r = exportBoth(box, kToNewDatabase, " \\ESC \\F0 \\ESC \\ENTE \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(documents(box.path("nowa")), mzLines(kBuilt));
  ASSERT_EQ(qelfix::open(box.path("nowa"), 'r'), 0);
  EXPECT_EQ(OPIind.count, 1);
  EXPECT_EQ(OPIstr.el[2].index, 0);  // 245 $a fed an index in the source
  EXPECT_TRUE(qelfix::dumpIndexes().empty());
  qelfix::close();
  // The source is as it was.
  ASSERT_EQ(qelfix::open(box.path("kat"), 'r'), 0);
  EXPECT_EQ(OPIind.count, 3);
  qelfix::close();
}

// The catalogue "kat" of a hierarchy, read-only under its list entry: the
// superior (first), a document alone, the superior's two subordinates;
// the keys of its export into the new database "nowa" over the four.
struct Hierarchy {
  Sandbox box;
  std::string range;
  int32_t superior = 0;
  Hierarchy() {
    box.write("bazospis", "SYS\nKatalog R kat\n");
    box.write("qelv.hlp", kHelp);
    box.mkdir("TMP");
    EXPECT_EQ(qelfix::build(box.path("kat"),
                            "field 245\nsub a\ndoc\n245 $a Trylogia\ndoc\n245 $a Inna\n"
                            "doc sup 1\n245 $a Ogniem i mieczem\ndoc sup 1\n245 $a Potop\n"),
              "");
    const auto built = qelfix::built();
    superior = built[0];
    range = rangeKeys(built[0], built[3]);
  }
  RunResult exportWith(const std::string& answers, const std::string& end = "") const {
    return box.run("QEL", {"bazospis"}, kToNewDatabase + range + answers + end);
  }
};

// A superior document with two subordinates, exported with them: the links
// in the target point at the superior's new number.
TEST(QelExport, AHierarchyIntoANewDatabaseIsRelinked) {
  const Hierarchy h;
  // The hierarchy questions: one rule for all (T), superiors with all
  // their subordinates (T).
  RunResult r = h.exportWith(" T T", " \\ESC \\F0 \\ESC \\ENTE \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(documents(h.box.path("nowa")),
            mzLines({"245/a=Trylogia", "--", "245/a=Ogniem i mieczem", "--", "245/a=Potop", "--", "245/a=Inna", "--"}));
  const auto l = links(h.box.path("nowa"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].superior, 0);
  EXPECT_EQ(l[0].subordinates, 2);
  EXPECT_EQ(l[1].superior, l[0].number);
  EXPECT_EQ(l[2].superior, l[0].number);
  EXPECT_EQ(l[3].superior, 0);
  EXPECT_EQ(l[3].subordinates, 0);
}

// The hierarchy questions of an export, on rows 15 to 17: each says its
// keys and what Enter gives, within the 80 columns, and Enter is N.
TEST(QelExportHierarchy, TheQuestionsSayTheirKeysAndEnter) {
  const Hierarchy h;
  struct Case {
    const char* answers;
    std::vector<std::string> rows;  // 15, 16, 17
  };
  char asked[64];
  std::snprintf(asked, sizeof asked, "Dokument %6d ma dok. nadrzędne i/lub podrzędne,", static_cast<int>(h.superior));
  for (const Case& c : {
           Case{"",
                {"Wśród wybieranych dokumentów są dokumenty powiązane hierarchicznie; czy przyjąć",
                 "ogólną zasadę wybierania (T), czy o każdym decydować indywidualnie (N)?", "[T/N, Enter = N]"}},
           Case{" T",
                {"Podaj zasadę generalną: czy pomijać dokumenty podrzędne, a kopiować nadrzędne",
                 "wraz ze wszystkiemi podrzędnymi (T), czy traktować je niezależnie (N)?", "[T/N, Enter = N]"}},
           // Enter to the rule is N: the next question.
           Case{" T \\ENTE",
                {"Podaj zasadę generalną: czy pomijać dokumenty podrzędne, a kopiować nadrzędne",
                 "wraz ze wszystkiemi podrzędnymi (T), czy traktować je niezależnie (N)?",
                 "Czy kopiować te dokumenty (T), czy je pomijać (N)? [T/N, Enter = N]"}},
           // Enter to the first question is N: each document is asked.
           Case{" \\ENTE",
                {asked, "czy go kopiować (T/N, Enter = N)?", ""}},
       }) {
    SCOPED_TRACE(c.answers);
    const RunResult r = h.exportWith(c.answers);
    EXPECT_EQ(r.exit_code, kKeysUsedUp) << r.screen_text();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.row(15 + i), c.rows[i]) << r.screen_text();
  }
}

// Enter skips: to the question whether to copy the linked documents under
// the one rule, and to each document's own question.  The document alone
// is exported either way.
TEST(QelExportHierarchy, EnterSkipsTheLinkedDocuments) {
  for (const char* answers : {" T \\ENTE \\ENTE", " \\ENTE \\ENTE \\ENTE \\ENTE"}) {
    SCOPED_TRACE(answers);
    const Hierarchy h;
    const RunResult r = h.exportWith(answers, " \\ESC \\F0 \\ESC \\ENTE \\F0 \\F0 \\F0");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(documents(h.box.path("nowa")), mzLines({"245/a=Inna", "--"}));
  }
}

// With document numbers each new document names its source, negated, and
// has no subordinates counted.
TEST(QelExport, WithNumbersTheLinksNameTheSources) {
  Sandbox box;
  RunResult r = exportBoth(box, "\\ENTE \\F4 B \\ENTE T n o w a \\ENTE T \\ENTE \\F7 ",
                           " \\ESC \\F0 \\ESC \\ENTE \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto built = qelfix::built();
  const auto l = links(box.path("nowa"));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].superior, -built[0]);
  EXPECT_EQ(l[1].superior, -built[1]);
  EXPECT_EQ(l[0].subordinates, 0);
}

// A document whose link names its source in another database (below 0)
// and that has no subordinates is no part of a hierarchy here: it is
// exported as it is, with no hierarchy question.
TEST(QelExport, ALinkToAnotherDatabaseAsksNoHierarchyQuestion) {
  Sandbox box;
  RunResult r = exportBoth(box, "\\ENTE \\F4 B \\ENTE T n o w a \\ENTE T \\ENTE \\F7 ",
                           " \\ESC \\F0 \\ESC \\ENTE \\F0 \\F0 \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const auto l = links(box.path("nowa"));
  ASSERT_EQ(l.size(), 2u);
  ASSERT_LT(l[0].superior, 0);
  box.write("bazospis", "SYS\nNowa R nowa\n");
  r = box.run("QEL", {"bazospis"},
              "\\ENTE \\F4 M \\ENTE o u t . t x t \\ENTE T \\F7 " + rangeKeys(l[0].number, l[1].number) +
                  " \\ESC \\F0 \\ENTE \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("powiązane hierarchicznie")) << r.screen_text();
  EXPECT_EQ(box.read("out.txt"), qelfix::mz("\r\n\r\n001  %ak1\r\n245  %aLalka %bpowieść\r\n650  %aPowieść polska"
                                            "\r\n\r\n001  %ak2\r\n245  %aChłopi\r\n"));
}

TEST(QelExport, IntoANewDatabaseRemindsOfTheIndexes) {
  Sandbox box;
  RunResult r = exportBoth(box, kToNewDatabase, " \\ESC \\F0");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("Pamiętaj o aktualizacji indeksów w bazie wynikowej")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Minimalny numer dok. wprowadzonego do bazy:")) << r.screen_text();
}

// ------------------------------------------------- refused other databases

struct RefusedCase {
  const char* what;
  const char* access;
  const char* keys;     // up to the message
  const char* end;      // from the message out of the program
  const char* message;  // shown
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class OtherDatabase : public ::testing::TestWithParam<RefusedCase> {
 protected:
  // The catalogue "kat" and another database "inna" of its structure.
  static void make(const Sandbox& box, const char* access) {
    makeCatalogue(box, access);
    EXPECT_EQ(qelfix::build(box.path("inna"), kCatalogue), "");
  }
};

TEST_P(OtherDatabase, IsRefusedAndNothingIsWritten) {
  const RefusedCase& c = GetParam();
  Sandbox shown;
  make(shown, c.access);
  RunResult r = shown.run("QEL", {"bazospis"}, c.keys);
  EXPECT_TRUE(r.screen_contains(c.message)) << c.what << "\n" << r.screen_text();
  Sandbox box;
  make(box, c.access);
  r = box.run("QEL", {"bazospis"}, std::string(c.keys) + c.end);
  EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.screen_text();
  EXPECT_EQ(documents(box.path("kat")), mzLines(kBuilt)) << c.what;
  EXPECT_EQ(documents(box.path("inna")), mzLines(kBuilt)) << c.what;
}

// Access C (search with modification) exports; its option X bars appending
// to an existing database, option Y appending to one that holds documents.
INSTANTIATE_TEST_SUITE_P(
    Exchange, OtherDatabase,
    ::testing::Values(RefusedCase{"import from the open database", "T", "\\ENTE \\F4 P R B \\ENTE N N k a t \\ENTE",
                                  " \\ESC \\F0 \\F0 \\F0", "Wybranie tej samej bazy jest niedozwolone"},
                      RefusedCase{"export into the open database", "R", "\\ENTE \\F4 B \\ENTE N N k a t \\ENTE T",
                                  " \\ESC \\ENTE \\F0 \\F0 \\F0", "Wybranie tej samej bazy jest niedozwolone"},
                      RefusedCase{"appending barred", "CX", "\\ENTE \\F4 B \\ENTE N N i n n a \\ENTE",
                                  " \\ESC \\ENTE \\F0 \\F0 \\F0",
                                  "Dopisywanie do istniejącej bazy jest niedozwolone"},
                      RefusedCase{"appending to a database with documents barred", "CY",
                                  "\\ENTE \\F4 B \\ENTE N N i n n a \\ENTE T", " \\ESC \\ENTE \\F0 \\F0 \\F0",
                                  "Dopisywanie do niepustej bazy jest niedozwolone"}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::to_string(i.index); });

}  // namespace

}  // namespace exchange_e2e_test
