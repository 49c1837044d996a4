// QEL end to end: ISO 2709 records taken into the editor with Ctrl+F9 (the
// leader into LDR, field 008 cut into its position groups, UTF-8 letters
// through the table or as "~{n}" escapes, the end of the file), and the
// duplicate check of the loaded record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "platform/console.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "isorecord.h"

namespace iso_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

using qeltest::kKeysUsedUp;

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n$Hmod1\r\nedycja\r\n";

// LDR with its subfields a to m, 008 with a to u, ISBN and title indexed;
// one document that holds the ISBN of the first record below.
const char* const kFixture =
    "index IS isbn 30 flags 02\n"
    "index TW tytul 30 flags 0A\n"
    "field LDR\n"
    "sub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\nsub k\nsub l\nsub m\n"
    "field 008\n"
    "sub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\nsub k\n"
    "sub l\nsub m\nsub n\nsub o\nsub p\nsub q\nsub r\nsub s\nsub t\nsub u\n"
    "field 020\n"
    "sub a index IS\n"
    "field 245\n"
    "sub \\xFC\\xFC\n"
    "sub a index TW\n"
    "sub b\n"
    "doc\n"
    "020 $a 83-01-00001-1\n"
    "245 $a Lalka\n";

using isotest::field;
using isotest::record;

// The 008 of a book: 40 characters, a "|" at its end.
const char* const k008 = "850101s1890    pl            000 1 pol |";

std::string firstRecord() {
  return record({{"008", k008}, {"020", field("  ", "$a83-01-00001-1")}, {"245", field("10", "$aLalka$bpowie\xC5\x9B\xC4\x87")}});
}

// A Cyrillic title (not in the table: escapes) and a Polish letter in UTF-8
// (in the table: the Mazovia letter); the records separated by a line end.
std::string secondRecord() {
  return record({{"245", field("00", "$a\xD0\x91\xD0\xBE\xD0\xB3$b\xC5\x81\xC3\xB3" "d\xC5\xBA")}});
}

// The catalogue with a list entry reading many records per file, checking
// ISBN duplicates and logging them (I=G).
void makeCatalogue(const Sandbox& box, const std::string& records) {
  box.write("bazospis", "SYS\nKatalog TWMU {Y1=0,YS=\"020/a\",I=G} kat\n");
  box.write("qelv.hlp", kHelp);
  box.write("record.mrc", records);
  box.mkdir("TMP");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(box.dir().c_str()), 0);
  EXPECT_EQ(qelfix::build("kat", kFixture), "");
  ASSERT_EQ(chdir(old), 0);
}

// The documents after the fixture's, each as "field/sub=text" lines in
// stored order (mask 0 names).
std::vector<std::vector<std::string>> newDocuments(const Sandbox& box) {
  std::vector<std::vector<std::string>> docs;
  char old[4096];
  if (!getcwd(old, sizeof old) || chdir(box.dir().c_str()) != 0) return docs;
  if (qelfix::open("kat", 'r') == 0) {
    const int32_t first = qelfix::built().back() + 1;
    for (int32_t n = first; n < first + 40; ++n) {
      if (CZYTbaz(0, n) != 0) continue;
      std::vector<std::string> d;
      std::string field;
      for (int i = 0; i < OPIdok1.h.count; ++i) {
        const int e = OPIdok1.e[i].element;
        const std::string name(OPInaz1.el[e].name, OPInaz1.el[e].nameLen);
        if (!(OPIstr.el[e].flags & 0x01)) {
          field = name;
          continue;
        }
        std::string text;
        for (int p = OPIdok1.e[i].position; BUFOR1[p] != kTextEnd; ++p) text += static_cast<char>(BUFOR1[p]);
        d.push_back(field + "/" + name + "=" + text);
      }
      docs.push_back(d);
    }
    qelfix::close();
  }
  if (chdir(old) != 0) ADD_FAILURE() << "chdir back";
  return docs;
}

std::vector<std::string> linesOf(const std::vector<std::string>& doc, const std::string& field) {
  std::vector<std::string> out;
  for (const std::string& l : doc)
    if (l.compare(0, field.size() + 1, field + "/") == 0) out.push_back(l);
  return out;
}

// Enter a new document (F2), load a record (Ctrl+F9), Esc past the
// duplicate report, save (F8); the next record the same way; then leave.
TEST(QelIsoInput, TwoRecordsSaved) {
  Sandbox box;
  makeCatalogue(box, firstRecord() + "\r\n" + secondRecord() + "\r\n");
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 \\<C-F9> \\ESC \\F8 \\<C-F9> \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();

  const auto docs = newDocuments(box);
  ASSERT_EQ(docs.size(), 2u);
  // The leader split by the widths 5111111151114, blanks as "+".
  EXPECT_EQ(linesOf(docs[0], "LDR"),
            (std::vector<std::string>{"LDR/a=+++++", "LDR/b=n", "LDR/c=a", "LDR/d=m", "LDR/e=+", "LDR/f=a",
                                      "LDR/g=2", "LDR/h=2", "LDR/i=+++++", "LDR/j=+", "LDR/k=4", "LDR/l=+",
                                      "LDR/m=4500"}));
  // A book's 008: the groups 6 1 4 4 3 4 1 1 4 1 0 1 0 1 1 1 1 1 3 1 1, the
  // blanks as "+", "|" as "!"; the two empty groups (k, m) are not stored.
  EXPECT_EQ(linesOf(docs[0], "008"),
            (std::vector<std::string>{"008/a=850101", "008/b=s", "008/c=1890", "008/d=++++", "008/e=pl+",
                                      "008/f=++++", "008/g=+", "008/h=+", "008/i=++++", "008/j=+", "008/l=0",
                                      "008/n=0", "008/o=0", "008/p=+", "008/q=1", "008/r=+", "008/s=pol",
                                      "008/t=+", "008/u=!"}));
  EXPECT_EQ(linesOf(docs[0], "020"), (std::vector<std::string>{"020/a=83-01-00001-1"}));
  EXPECT_EQ(linesOf(docs[0], "245"),
            (std::vector<std::string>{"245/\xFC\xFC=10", "245/a=Lalka", "245/b=powie\x9E\x8D"}));
  // Cyrillic letters as "~{code point}" and a plain letter; Ł, ó and ź in
  // Mazovia; indicators "00" kept.
  EXPECT_EQ(linesOf(docs[1], "245"),
            (std::vector<std::string>{"245/\xFC\xFC=00", "245/a=~{1041}B~{1086}o~{1075}g",
                                      "245/b=\x9C\xA2" "d\xA6"}));
}

// Records whose lengths count their line end and Ctrl+Z: each is data (a
// blank, said), the file read on after them; a malformed UTF-8 sequence
// (an overlong "/") is its bytes not read, "~N" and each byte, said with
// the record in qel.log.
TEST(QelIsoInput, LineEndsCtrlZAndMalformedBytesOfARecordSaid) {
  Sandbox box;
  const std::string r1 = record({{"245", field("10", "$aLal\nka\xC0\xAF")}});
  const std::string r2 = record({{"245", field("00", "$aDru\x1Agi")}});
  makeCatalogue(box, r1 + "\r\n" + r2 + "\r\n");
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 \\<C-F9> \\F8 \\<C-F9> \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto docs = newDocuments(box);
  ASSERT_EQ(docs.size(), 2u) << r.screen_text();
  EXPECT_EQ(linesOf(docs[0], "245"), (std::vector<std::string>{"245/\xFC\xFC=10", "245/a=Lal ka~N\xC0~N\xAF"}));
  EXPECT_EQ(linesOf(docs[1], "245"), (std::vector<std::string>{"245/\xFC\xFC=00", "245/a=Dru gi"}));
  const std::string log = box.read("qel.log");
  EXPECT_NE(log.find(qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord od bajtu 0, bajty C0 AF")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord od bajtu 0, bajty 0A")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord od bajtu ") +
                     std::to_string(r1.size()) + ", bajty 1A"),
            std::string::npos)
      << log;
}

// Many records per file: two loads take both records, a third meets the
// end of the file.
TEST(QelIsoInput, ThirdReadEndsTheFile) {
  Sandbox box;
  makeCatalogue(box, firstRecord() + "\r\n" + secondRecord() + "\r\n");
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 \\<C-F9> \\ESC \\<C-F9> \\ESC \\<C-F9>");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("Koniec zbioru")) << r.screen_text();
}

// The end of the file does not end the edit of the loaded records: they
// are saved as one document.
TEST(QelIsoInput, EndOfFileKeepsTheEditedDocument) {
  Sandbox box;
  makeCatalogue(box, firstRecord() + "\r\n" + secondRecord() + "\r\n");
  RunResult r = box.run("QEL", {"bazospis"},
                        "\\Ente \\F2 \\<C-F9> \\ESC \\<C-F9> \\ESC \\<C-F9> \\ESC \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto docs = newDocuments(box);
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(linesOf(docs[0], "245").size(), 6u);  // indicators, a and b of each record
}

// One record per file (the default): every load takes the file's first
// record again.
TEST(QelIsoInput, OneRecordPerFileReadAgain) {
  Sandbox box;
  makeCatalogue(box, secondRecord() + "\r\n" + firstRecord());
  box.write("bazospis", "SYS\nKatalog TWMU kat\n");
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 \\<C-F9> \\<C-F9> \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto docs = newDocuments(box);
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(linesOf(docs[0], "245"),
            (std::vector<std::string>{"245/\xFC\xFC=00", "245/a=~{1041}B~{1086}o~{1075}g", "245/b=\x9C\xA2" "d\xA6",
                                      "245/\xFC\xFC=00", "245/a=~{1041}B~{1086}o~{1075}g", "245/b=\x9C\xA2" "d\xA6"}));
}

// Shift+F9: another file, kept coding, many records, errors reported.
TEST(QelIsoInput, SettingsDialog) {
  Sandbox box;
  makeCatalogue(box, firstRecord());
  box.write("inne.mrc", secondRecord());
  RunResult shown = box.run("QEL", {"bazospis"}, "\\Ente \\F2 \\<S-F9>");
  EXPECT_TRUE(shown.screen_contains("Aktualny zbiór z rekordami ISO:")) << shown.screen_text();
  EXPECT_TRUE(shown.screen_contains("record.mrc")) << shown.screen_text();
  Sandbox box2;
  makeCatalogue(box2, firstRecord());
  box2.write("inne.mrc", secondRecord());
  RunResult r = box2.run("QEL", {"bazospis"},
                         "\\Ente \\F2 \\<S-F9> inne.mrc \\Ente \\Ente J T \\<C-F9> \\F8 \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const auto docs = newDocuments(box2);
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(linesOf(docs[0], "245").size(), 3u);
}

// The coding question fills the frame's row: Enter's answer stands on the
// row below it, the hints under it keep their rows inside the frame, and
// Enter keeps the coding shown (the next question follows).
TEST(QelIsoInput, TheCodingQuestionSaysEnterKeepsTheCoding) {
  Sandbox box;
  makeCatalogue(box, firstRecord());
  const std::string toCoding = "\\Ente \\F2 \\<S-F9> \\Ente";
  RunResult asked = box.run("QEL", {"bazospis"}, toCoding);
  ASSERT_EQ(asked.exit_code, kKeysUsedUp) << asked.screen_text();
  // The frame's inside, columns 13 to 68.
  auto inside = [](const RunResult& r, int row) {
    std::string t = r.row(row).size() > 13 ? r.row(row).substr(13, 56) : "";
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  const std::string shown = inside(asked, 8);
  ASSERT_EQ(shown.rfind("Aktualne kodowanie: ('?' - patrz help): ", 0), 0u) << asked.screen_text();
  const char* const rows[] = {"Podaj kod (UTF8, ISO 6937, ANSEL (A lub B), Win 1250):",
                              "(Enter = bez zmian)",
                              "Prawdopodobnie:",
                              "   UTF8:     Aleph, VOSTEL2, Innopac,",
                              "             QEL (VeTu), QELWWW, Dorel, VIRTUA",
                              "   ANSEL:    Horizon",
                              "   Win 1250: Sowa"};
  for (int row = 9; row <= 15; ++row) EXPECT_EQ(inside(asked, row), rows[row - 9]) << "row " << row << "\n" << asked.screen_text();
  // Enter: the coding shown is kept, the number of records asked.
  RunResult kept = box.run("QEL", {"bazospis"}, toCoding + " \\Ente");
  ASSERT_EQ(kept.exit_code, kKeysUsedUp) << kept.screen_text();
  EXPECT_EQ(inside(kept, 9), "Aktualne kodowanie: " + shown.substr(40)) << kept.screen_text();
  EXPECT_EQ(inside(kept, 11).rfind("Liczba dokumentów w zbiorze:", 0), 0u) << kept.screen_text();
  // The frame's sides stay beside the rows the question used.
  for (int row = 8; row <= 15; ++row)
    for (int column : {9, 70}) EXPECT_EQ(kept.attr(row, column), kept.attr(4, column)) << row << " " << column;
}

// The first record's ISBN is in the database already: the check after the
// load reports it and appends the report to the change log.
TEST(QelIsoInput, DuplicateIsbnReported) {
  Sandbox box;
  makeCatalogue(box, firstRecord());
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 \\<C-F9>");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("W bazie jest już podpole 020/a z wartością: 83-01-00001-1")) << r.screen_text();
  // The log line follows the report's Esc.
  EXPECT_FALSE(box.exists("kat.log"));
  Sandbox box2;
  makeCatalogue(box2, firstRecord());
  box2.run("QEL", {"bazospis"}, "\\Ente \\F2 \\<C-F9> \\ESC");
  ASSERT_TRUE(box2.exists("kat.log"));
  EXPECT_NE(box2.read("kat.log").find("W bazie jest ju\xA7 podpole 020/a z warto\x9E" "ci\x86: 83-01-00001-1"),
            std::string::npos);
}

// Alt+F9 on a document whose ISBN is new: "Błędów nie wykryto".
TEST(QelIsoInput, AltF9WithoutDuplicates) {
  Sandbox box;
  makeCatalogue(box, record({{"020", field("  ", "$a83-99-99999-9")}}));
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 \\<C-F9> \\<A-F9>");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("Błędów nie wykryto")) << r.screen_text();
}

// A leader whose base address lies before the directory could start: the
// record is refused and the edit form stays as it was.
TEST(QelIsoInput, BadLeaderRefused) {
  Sandbox box;
  std::string rec = firstRecord();
  rec.replace(12, 5, "00010");
  makeCatalogue(box, rec);
  RunResult r = box.run("QEL", {"bazospis"}, "\\Ente \\F2 \\<C-F9>");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_TRUE(r.screen_contains("Niepoprawna postać danych")) << r.screen_text();
}

}  // namespace

}  // namespace iso_e2e_test
