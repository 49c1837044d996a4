// DAQ end to end: the start-up and its exit codes, the main menu, search
// by number with marking, and the export of a MARC 21 catalogue as ISO
// 2709 records in every kind and coding, read back by independent readers
// (YAZ's yaz-marcdump and yaz-iconv, Perl's MARC::Record and MARC::Lint,
// iconv), and against golden files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/fixture.h"
#include "support/e2ehelp.h"
#include "support/harness.h"

namespace daq_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Command;
using qeltest::sh;
using qeltest::typed;
using qeltest::Sandbox;

using qeltest::kKeysUsedUp;

const char* const kHelp = qeltest::kOperatorHelp;

// A MARC 21 catalogue: the leader field LDR with its subfields a to m,
// 001, 008 with a to u, data fields with the indicator subfield (named by
// the filler, a blank name).  A superior document with two subordinates,
// Polish letters and "~" escapes; the fourth document holds numeric
// escapes, which only UTF-8 encodes.
const char* const kCatalogue =
    "index TW tytul 30 flags 0A\n"
    "field LDR\n"
    "sub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\nsub k\nsub l\nsub m\n"
    "field 001\nsub a\n"
    "field 008\n"
    "sub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\nsub k\n"
    "sub l\nsub m\nsub n\nsub o\nsub p\nsub q\nsub r\nsub s\nsub t\nsub u\n"
    "field 100\nsub \\xFC\nsub a\n"
    "field 245\nsub \\xFC\nsub a index TW\nsub b\nsub c\n"
    "field 650\nsub \\xFC\nsub a\n"
    "doc\n"
    "LDR $b n $c a $d m $e + $f + $g i $h +4500\n"
    "001 $a k1\n"
    "008 $a 240305 $b s $c 1834 $d ++++ $e pl+ $f ++++ $g + $h + $i ++++ $j 0 $l 0 $n 0 $o + $p 1 $q + $r + $s pol $t + $u d\n"
    "100 $\xFC 1 $a Mickiewicz, Adam.\n"
    "245 $\xFC 10 $a Pan Tadeusz, czyli ostatni zajazd na Litwie / $c Adam Mickiewicz.\n"
    "650 $\xFC .4 $a Poezja polska.\n"
    "doc sup 1\n"
    "LDR $b n $c a $d a $e + $f + $g i $h +4500\n"
    "001 $a k2\n"
    "245 $\xFC 00 $a Księga pierwsza : $b Gospodarstwo.\n"
    "doc sup 1\n"
    "LDR $b n $c a $d a $e + $f + $g i $h +4500\n"
    "001 $a k3\n"
    "245 $\xFC 00 $a Dvo~5r~'ak ~Mżółć~M i ~(Ślęża~) w ~:Odrze.\n"
    "doc\n"
    "LDR $b n $c a $d m $e + $f + $g i $h +4500\n"
    "001 $a k4\n"
    "245 $\xFC 00 $a Euro ~{8364}E, ~{65}A, ~{x1F600}?.\n";

struct Catalogue {
  std::vector<int32_t> numbers;
};

// The catalogue "kat" under a list entry that asks the coding (I=?).
Catalogue makeCatalogue(const Sandbox& box) {
  box.write("bazospis", "SYS\nKatalog R {I=?} kat\n");
  box.write("daqv.hlp", kHelp);
  box.mkdir("TMP");
  EXPECT_EQ(qelfix::build(box.path("kat"), kCatalogue), "");
  return {qelfix::built()};
}

// One export run: the list entry, F4, the kind's letter, mask 0, the
// kind's dialog, a new output file, the range first..last (the hierarchy
// rule: the superior walked with its subordinates), the count, the end.
std::string exportKeys(char kind, const std::string& dialog, const std::string& file, int32_t first, int32_t last,
                       const std::string& hierarchy = "T T ") {
  return "\\ENTE \\F4 " + std::string(1, kind) + " \\ENTE " + dialog + " " + typed(file) + "\\ENTE T \\F7 " +
         std::to_string(first) + " \\ENTE " + std::to_string(last) + " \\ENTE " + hierarchy +
         "\\ESC \\F0 \\ENTE \\F0 \\F0";
}

// A golden file of the tests' folder.
std::string golden(const std::string& file) { return qeltest::hexGolden("tests/programs/daq/golden/" + file); }

// The records of a kind-7 file: each taken by its own length from the
// start of a block, the fill after it dropped.
std::string unblock(const std::string& file, size_t block) {
  std::string out;
  for (size_t at = 0; at + 5 <= file.size(); at += block) {
    if (file[at] < '0' || file[at] > '9') continue;  // an empty block
    const size_t len = std::stoul(file.substr(at, 5));
    out += file.substr(at, len);
    at += (len - 1) / block * block;
  }
  return out;
}

// The record texts in UTF-8 as yaz-marcdump shows them (line format).
const char* const kUtf8Lines[] = {
    "001 k1",
    "008 240305s1834    pl           000 1  pol d",
    "100 1  $a Mickiewicz, Adam.",
    "245 10 $a Pan Tadeusz, czyli ostatni zajazd na Litwie / $c Adam Mickiewicz.",
    "650  4 $a Poezja polska.",
    "001 k2",
    "245 00 $a Księga pierwsza : $b Gospodarstwo.",
    "001 k3",
    "245 00 $a Dvořák 'żółć' i Ślęża w Ödrze.",
};

class DaqExport : public ::testing::Test {
 protected:
  void SetUp() override { cat_ = makeCatalogue(box_); }
  // Runs one export; the file's bytes.
  std::string run(char kind, const std::string& dialog, const std::string& file, int last = 2) {
    const RunResult r =
        box_.run("DAQ", {"bazospis"}, exportKeys(kind, dialog, file, cat_.numbers[0], cat_.numbers[last]));
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_TRUE(box_.exists(file)) << r.screen_text();
    return box_.read(file);
  }
  Sandbox box_;
  Catalogue cat_;
};

// yaz-marcdump reads every record without a warning; its text holds the
// expected values.
void expectYaz(const Sandbox& box, const std::string& file, int records) {
  const Command c = sh(box, "yaz-marcdump -i marc -o line " + file);
  EXPECT_EQ(c.status, 0) << c.out;
  for (const char* w : {"Warning", "warning", "Bad", "Separator", "bad", "error"})
    EXPECT_EQ(c.out.find(w), std::string::npos) << w << "\n" << c.out;
  int leaders = 0;
  for (size_t at = 0; (at = c.out.find("nam  22", at)) != std::string::npos || (at = c.out.find("naa  22", at)) != std::string::npos; ++at)
    ++leaders;
  (void)leaders;
  for (const char* line : kUtf8Lines) EXPECT_NE(c.out.find(line), std::string::npos) << line << "\n" << c.out;
  int n = 0;
  for (size_t at = 0; (at = c.out.find("\n001 ", at)) != std::string::npos; ++at) ++n;
  if (c.out.rfind("001 ", 0) == 0) ++n;
  EXPECT_EQ(n, records) << c.out;
}

// Kind 6 in UTF-8: the leader from LDR ("a" at position 9), 00x bare,
// read by yaz-marcdump, by MARC::Record with MARC::Lint's approval, and
// valid for iconv.
TEST_F(DaqExport, Kind6Utf8ReadByYazAndPerlAndValid) {
  const std::string out = run('U', "T N U N", "kat6.mrc", 3);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.substr(5, 5), "nam a");
  EXPECT_EQ(out.substr(20, 4), "4500");
  expectYaz(box_, "kat6.mrc", 4);
  const Command u = sh(box_, "iconv -f UTF-8 -t UTF-8 kat6.mrc > /dev/null");
  EXPECT_EQ(u.status, 0) << u.out;
  // The numeric escapes: U+20AC, the ASCII letter, U+1F600.
  EXPECT_NE(out.find("Euro \xE2\x82\xAC, A, \xF0\x9F\x98\x80."), std::string::npos);
  const Command p = sh(box_,
                       "perl -MMARC::File::USMARC -MMARC::Lint -e '"
                       "my $f = MARC::File::USMARC->in(shift) or die; my $l = MARC::Lint->new; my $n = 0;"
                       "while (my $r = $f->next) { $n++; print \"W: $_\\n\" for $r->warnings;"
                       " $l->check_record($r); print \"L: $_\\n\" for $l->warnings;"
                       " print \"T: \", $r->title, \"\\n\"; } print \"N: $n\\n\";' kat6.mrc");
  EXPECT_EQ(p.status, 0) << p.out;
  EXPECT_EQ(p.out.find("W: "), std::string::npos) << p.out;
  EXPECT_EQ(p.out.find("L: "), std::string::npos) << p.out;
  EXPECT_NE(p.out.find("N: 4"), std::string::npos) << p.out;
  EXPECT_NE(p.out.find("T: Pan Tadeusz, czyli ostatni zajazd na Litwie / Adam Mickiewicz."), std::string::npos) << p.out;
}

// Kind 4 with the coding asked (I=?): every field with indicators and
// codes, the leader as initialised ("a" at 9 for UTF-8).
TEST_F(DaqExport, Kind4Utf8ReadByYaz) {
  const std::string out = run('I', "U", "kat4.mrc");
  ASSERT_GE(out.size(), 24u);
  EXPECT_EQ(out.substr(5, 7), "nas a22");
  const Command c = sh(box_, "yaz-marcdump -i marc -o line kat4.mrc");
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(c.out.find("arning"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("001    $a k1"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("245 00 $a Dvořák 'żółć' i Ślęża w Ödrze."), std::string::npos) << c.out;
}

// Kind 7: 256-byte blocks of blanks after an empty block; cut back into
// records they read as kind 6 does, and the file is the golden one.
TEST_F(DaqExport, Kind7BlocksGoldenAndReadByYaz) {
  const std::string out = run('D', "1 S T T N U N", "kat7.mrc");
  ASSERT_EQ(out.size() % 256, 0u);
  EXPECT_EQ(out.substr(0, 256), std::string(256, ' '));
  EXPECT_EQ(out, golden("kat7.hex"));
  box_.write("kat7cut.mrc", unblock(out, 256));
  expectYaz(box_, "kat7cut.mrc", 3);
}

// ISIS: "#", "#", "^", no coding, the golden file.
TEST_F(DaqExport, IsisGolden) {
  const std::string out = run('S', "", "kat.isis");
  EXPECT_EQ(out, golden("kat.isis.hex"));
}

// The same records in ISO 6937, Windows 1250 (iconv) and ANSEL (yaz-iconv
// from MARC-8) give the UTF-8 output's text.
TEST_F(DaqExport, EveryCodingGivesTheUtf8Text) {
  run('U', "T N U N", "u.mrc");
  run('U', "T N I N", "i.mrc");
  run('U', "T N W N", "w.mrc");
  run('U', "T N A N", "a.mrc");
  // ISO 6937 and ANSEL put a diacritic before its letter, which the
  // decoders give as a combining mark: the texts compare in composed form
  // (NFC, by Perl's Unicode::Normalize, a core module of the Perl that
  // MARC::Record needs).
  const std::string nfc = " | perl -CS -MUnicode::Normalize -pe '$_ = NFC($_)'";
  const std::string dump = "yaz-marcdump -i marc -o line ";
  const Command u = sh(box_, dump + "u.mrc" + nfc);
  const Command i = sh(box_, dump + "i.mrc | iconv -f ISO_6937 -t UTF-8" + nfc);
  const Command w = sh(box_, dump + "w.mrc | iconv -f CP1250 -t UTF-8" + nfc);
  const Command a = sh(box_, dump + "-f marc8 -t utf8 a.mrc" + nfc);
  // The same bytes through yaz-iconv as a whole file: no conversion error.
  const Command ai = sh(box_, "yaz-iconv -f marc8 -t utf8 a.mrc > /dev/null");
  EXPECT_EQ(ai.status, 0) << ai.out;
  auto body = [](const std::string& s) {
    // The leaders differ by their coding position 9.
    std::string out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
      if (line.size() > 4 && line[3] == ' ' && std::isdigit(static_cast<unsigned char>(line[0]))) out += line + "\n";
    return out;
  };
  ASSERT_FALSE(body(u.out).empty()) << u.out;
  for (const char* line : kUtf8Lines) EXPECT_NE(u.out.find(line), std::string::npos) << line << "\n" << u.out;
  EXPECT_EQ(body(i.out), body(u.out)) << "ISO 6937";
  EXPECT_EQ(body(w.out), body(u.out)) << "Windows 1250";
  EXPECT_EQ(body(a.out), body(u.out)) << "ANSEL";
}

// Kind 9: the core's MARC text export in text mode (CR LF), its last line
// filled with blanks to the line width.
TEST_F(DaqExport, Kind9MarcText) {
  const std::string out = run('M', "", "kat.txt", 0);
  EXPECT_NE(out.find("\r\n001  %ak1\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\n1001 %aMickiewicz, Adam.\r\n"), std::string::npos) << out;
  const size_t lastLine = out.rfind("\r\n") + 2;
  EXPECT_EQ(out.size() - lastLine, 80u) << out.substr(lastLine);
}

// ------------------------------------------------------------ the shell

TEST(DaqShell, QuestionMarkShowsTheKeysAndEnds) {
  Sandbox box;
  box.write("daqv.hlp", kHelp);
  const RunResult r = box.run("DAQ", {"?"}, "\\ESC \\ESC \\ESC");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(box.exists("qel.ini"));
}

TEST(DaqShell, WithoutItsHelpFileItEndsAtOnceWithZero) {
  Sandbox box;
  box.write("bazospis", "SYS\nKatalog R kat\n");
  // What the help opening shows waits for Esc.
  const RunResult r = box.run(qeltest::programAlone(box, "DAQ"), {"bazospis"}, "\\ESC");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("daqv.hlp") || r.screen_contains("helpa")) << r.screen_text();
  EXPECT_FALSE(box.exists("qel.ini"));
}

// The menu of the open database: its seven items; Up on the first item
// highlights the last, Down from the second skips to the search; F10
// leaves the database, F10 the list.
TEST(DaqShell, MainMenuAndItsEnd) {
  Sandbox box;
  makeCatalogue(box);
  struct Move {
    const char* keys;
    int row;
  };
  for (const Move m : {Move{"\\STG", 20}, Move{"\\STD \\STD", 14}, Move{"\\STD \\STD \\STG", 11}}) {
    const RunResult r = box.run("DAQ", {"bazospis"}, std::string("\\ENTE ") + m.keys);
    EXPECT_EQ(r.exit_code, kKeysUsedUp);
    EXPECT_EQ(r.row(m.row).substr(7, 2), "->") << m.keys << "\n" << r.screen_text();
  }
  const RunResult r = box.run("DAQ", {"bazospis"}, "\\ENTE");
  EXPECT_TRUE(r.screen_contains("PROGRAM EKSPORTU I IMPORTU DANYCH Z / DO BAZY")) << r.screen_text();
  // The title bar names the chosen database's entry, as QEL's and JOX's
  // do: its label at column 63, after the title.
  EXPECT_EQ(r.row(1).find("DO BAZY Katalog"), 62u - 7u) << r.row(1);
  for (const char* item : {"HELP operatora", "HELP użytkownika (jeśli jest)", "SZUKANIE wg numeru",
                           "WCZYTAJ listę zaznaczonych dokumentów", "IMPORT danych", "EKSPORT danych", "KONIEC PRACY"})
    EXPECT_TRUE(r.screen_contains(item)) << item;
  // Column 48 (the row is UTF-8: two Polish letters before it).
  EXPECT_NE(r.row(11).find("jest)   Shift + F1"), std::string::npos) << r.row(11);
  const RunResult end = box.run("DAQ", {"bazospis"}, "\\ENTE \\F0 \\F0");
  EXPECT_EQ(end.exit_code, 0) << end.screen_text();
  EXPECT_TRUE(box.exists("qel.ini"));
}

// Two documents marked on the browse screen (F6) and exported as the list
// (F8) give those two records.
TEST(DaqShell, MarkedDocumentsExportedAsTheList) {
  Sandbox box;
  const Catalogue cat = makeCatalogue(box);
  const std::string keys = "\\ENTE \\F5 " + std::to_string(cat.numbers[1]) + " \\ENTE \\F6 \\F5 \\F5 \\F6 \\F0 \\ENTE " +
                           "\\F4 I \\ENTE U " + typed("list.mrc") + "\\ENTE T \\F8 T N T \\ESC \\F0 \\ENTE \\F0 \\F0";
  const RunResult r = box.run("DAQ", {"bazospis"}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const Command c = sh(box, "yaz-marcdump -i marc -o line list.mrc");
  EXPECT_EQ(c.status, 0);
  EXPECT_NE(c.out.find("001    $a k2"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("001    $a k4"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("001    $a k1"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("001    $a k3"), std::string::npos) << c.out;
}

// A marked list loaded from a list file (F8, the extension "zaz" added)
// is what F8 of the export takes; a file that does not exist is refused
// with message 0285 and the name asked again.
TEST(DaqShell, ALoadedListIsExported) {
  Sandbox box;
  const Catalogue cat = makeCatalogue(box);
  box.write("lista.zaz", "KAT\r\n" + std::to_string(cat.numbers[3]) + ", " + std::to_string(cat.numbers[0]) + "\r\n");
  const std::string keys = "\\ENTE \\F8 " + typed("brak") + "\\ENTE \\ESC " + typed("lista") + "\\ENTE " +
                           "\\F4 I \\ENTE N " + typed("l.mrc") + "\\ENTE T \\F8 T T \\ESC \\F0 \\ENTE \\F0 \\F0";
  const RunResult r = box.run("DAQ", {"bazospis"}, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const Command c = sh(box, "yaz-marcdump -i marc -o line l.mrc | grep '^001'");
  // The list's order; the superior brings its two subordinates.
  EXPECT_EQ(c.out, "001    $a k4\n001    $a k1\n001    $a k2\n001    $a k3\n") << c.out;
}

}  // namespace

}  // namespace daq_e2e_test
