// DAQ's exchange files read back exactly, end to end: the literal "~" and
// text that looks like an escape in every coding, the acute letters of
// both ANSEL variants read by yaz-marcdump's MARC-8 reader, the line breaks
// of values in the delimited and the one-line text exports read by Python's
// csv, control fields in every coding decoded by yaz, an input that gives no
// record, an export mask of ordinary names, and a Unicode leader offered to
// the kinds that do not convert.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "readers.h"
#include "tests/programs/qel/isorecord.h"

namespace daq_exact_e2e_test {

namespace {

using daqread::documents;
using daqread::field;
using daqread::records;
using qeltest::Command;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::sh;
using qeltest::typed;

// An ISO 2709 record of the fields given as tag and data, the leader's
// position 9 (coding) as given.
std::string isoRecord(const isotest::Fields& fields, char coding = ' ') {
  return isotest::record(fields, "am", coding, "   ");
}

class DaqExact : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write("daqv.hlp", qeltest::kOperatorHelp);
    box_.mkdir("TMP");
  }
  // A new catalogue of the structure with one document; the next number.
  int32_t catalogue(const std::string& structure, const std::string& options = "{I=?} ") {
    sh(box_, "rm -f KAT.* kat.*");
    box_.write("bazospis", "SYS\nKatalog R " + options + "kat\n");
    EXPECT_EQ(qelfix::build(box_.path("kat"), structure + "doc\n001 $a k0\n"), "");
    return qelfix::built().back() + 1;
  }
  // An import of one file of the kind (letter) with the kind's answers;
  // `then`: the keys of the messages at the end of the file and import.
  RunResult import(const std::string& file, const std::string& kind, const std::string& answers,
                   const std::string& options = "P N", const std::string& then = "\\ESC \\ESC ") {
    return box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 " + options + " " + kind + " \\ENTE " + answers + typed(file) +
                                             "\\ENTE " + then + "\\F0 \\F0 \\F0");
  }
  // Kind 6 of documents first..last in the coding (letter): 00x "+" as
  // blanks, 008 from its subfields, "|" removed.
  RunResult exportIso(const std::string& file, const std::string& coding, int32_t first, int32_t last) {
    return box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 U \\ENTE T N " + coding + " T " + typed(file) + "\\ENTE T \\F7 " +
                                             std::to_string(first) + " \\ENTE " + std::to_string(last) +
                                             " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
  }
  Sandbox box_;
};

const char* const kMarc = "field 001\nsub a\nfield 245\nsub \\xFC\nsub a\n";

// A literal "~" (stored "~~"), two of them, and texts that are escapes once
// stored ("~M", "~{261}") come back from a kind 10 import and a kind 6
// export in the same coding as the bytes they were, in every coding.
TEST_F(DaqExact, TildeAndEscapeLikeTextsRoundTripInEveryCoding) {
  const std::string value = "http://x.pl/~smith/ a ~ b ~~ c ~M d ~{261}x e ~'o";
  const std::string in = isoRecord({{"001", "t1"}, {"245", "10\x1F" "a" + value}});
  box_.write("in.mrc", in);
  for (const char* coding : {"U", "I", "A", "W"}) {
    SCOPED_TRACE(coding);
    const int32_t next = catalogue(kMarc);
    RunResult r = import("in.mrc", "Z", std::string(coding) + " N ");
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    r = exportIso("out.mrc", coding, next, next + 20);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    const std::vector<std::string> out = records(box_.read("out.mrc"));
    ASSERT_EQ(out.size(), 1u) << box_.read("out.mrc");
    // Directory and data byte for byte (the leader is the export's own).
    EXPECT_EQ(out[0].substr(24), in.substr(24)) << out[0];
    sh(box_, "rm -f out.mrc");
  }
}

// Hand-written MARC-8 (ANSEL) bytes of every letter with the acute that the
// tables know, read as variant A and as variant B: the Polish ones are
// stored as Polish letters, and both the UTF-8 and the ANSEL export give
// the acute letters (the ANSEL one as yaz-marcdump's MARC-8 reader sees it).
TEST_F(DaqExact, AcuteLettersOfBothAnselVariants) {
  const std::string letters = "aeiouycnszlrAEIOUYCNSZLR";
  std::string marc8;
  for (char c : letters) marc8 += std::string(marc8.empty() ? "" : " ") + "\xE2" + c;
  const std::string want = "á é í ó ú ý ć ń ś ź ĺ ŕ Á É Í Ó Ú Ý Ć Ń Ś Ź Ĺ Ŕ";
  box_.write("m8.mrc", isoRecord({{"001", "a1"}, {"245", "10\x1F" "a" + marc8}}));
  for (const char* variant : {"A", "B"}) {
    SCOPED_TRACE(variant);
    const int32_t next = catalogue(kMarc);
    RunResult r = import("m8.mrc", "Z", std::string(variant) + " N ");
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    const std::vector<std::string> docs = documents(box_.path("kat"), next);
    ASSERT_EQ(docs.size(), 4u);
    // Stored: the Polish letters as the database's letters (Mazovia).
    EXPECT_NE(docs[2].find(qelfix::mz("ć ń ś ź")), std::string::npos) << docs[2];
    EXPECT_NE(docs[2].find(qelfix::mz("Ć Ń Ś Ź")), std::string::npos) << docs[2];
    EXPECT_NE(docs[2].find(qelfix::mz("ó")), std::string::npos) << docs[2];
    r = exportIso("u.mrc", "U", next, next + 20);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    const std::vector<std::string> u = records(box_.read("u.mrc"));
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(field(u[0], "245"), "10\x1F" "a" + want);
    r = exportIso("a.mrc", "A", next, next + 20);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    Command c = sh(box_, "yaz-marcdump -f marc8 -t utf8 -o line a.mrc | grep '^245' | python3 -c "
                         "'import sys, unicodedata; sys.stdout.write(unicodedata.normalize(\"NFC\", sys.stdin.read()))'");
    ASSERT_EQ(c.status, 0) << c.out;
    EXPECT_EQ(c.out, "245 10 $a " + want + "\n");
    sh(box_, "rm -f u.mrc a.mrc");
  }
}

// Polish letters of control fields are written in the output coding as
// those of the data fields: yaz-marcdump decodes every coding's export into
// the same UTF-8.
TEST_F(DaqExact, ControlFieldsInEveryCoding) {
  const std::string structure = "field 001\nsub a\nfield 005\nsub a\nfield 245\nsub \\xFC\nsub a\n";
  sh(box_, "rm -f KAT.* kat.*");
  box_.write("bazospis", "SYS\nKatalog R kat\n");
  ASSERT_EQ(qelfix::build(box_.path("kat"), structure + "doc\n001 $a Łódź-żółć\n005 $a Ślęża ~~ ąę\n"
                                                        "245 $\xFC 10 $a Źdźbło\n"),
            "");
  const int32_t n = qelfix::built().back();
  const std::pair<const char*, const char*> codings[] = {
      {"U", "utf8"}, {"I", "ISO6937"}, {"A", "marc8"}, {"W", "CP1250"}};
  for (const auto& [letter, name] : codings) {
    SCOPED_TRACE(letter);
    RunResult r = exportIso("c.mrc", letter, n, n);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    Command c = sh(box_, std::string("yaz-marcdump -f ") + name + " -t utf8 -o line c.mrc | grep '^00[0-9] ' | python3 -c "
                         "'import sys, unicodedata; sys.stdout.write(unicodedata.normalize(\"NFC\", sys.stdin.read()))'");
    ASSERT_EQ(c.status, 0) << c.out;
    EXPECT_EQ(c.out, "001 Łódź-żółć\n005 Ślęża ~ ąę\n");
    sh(box_, "rm -f c.mrc");
  }
}

// Values holding CR LF, a bare LF and a bare CR: the delimited export (kind
// 8) gives them back exactly in its quoted cells, one row per document; the
// one-line export (kind 11) keeps one line per document.
TEST_F(DaqExact, LineBreaksOfValuesInKinds8And11) {
  sh(box_, "rm -f KAT.* kat.*");
  box_.write("bazospis", "SYS\nKatalog R kat\n");
  ASSERT_EQ(qelfix::build(box_.path("kat"), "field 245\nsub a\nsub b\n"
                                            "doc\n245 $a jeden\\x0D\\x0Adwa $b trzy\\x0Acztery\n"
                                            "doc\n245 $a pi\\x0Dsze $b x\n"),
            "");
  const std::vector<int32_t> n = qelfix::built();
  auto exportText = [&](char kind, const std::string& dialog, const std::string& file) {
    RunResult r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 " + std::string(1, kind) + " \\ENTE " + dialog + " " +
                                                    typed(file) + "\\ENTE T \\F7 " + std::to_string(n[0]) + " \\ENTE " +
                                                    std::to_string(n[1]) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  };
  exportText('R', "\\; \\ENTE 1 N", "r.csv");
  Command c = sh(box_, "python3 -c 'import csv,sys\n"
                       "with open(sys.argv[1], newline=\"\", encoding=\"latin-1\") as f:\n"
                       "  for row in csv.reader(f, delimiter=\";\"):\n"
                       "    print(repr(row))' r.csv");
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(c.out, "['jeden\\r\\ndwa', 'trzy\\ncztery', '']\n['pi\\rsze', 'x', '']\n") << box_.read("r.csv");
  exportText('T', "N N N N", "t.txt");
  c = sh(box_, "python3 -c 'import csv,sys\n"
               "with open(sys.argv[1], newline=\"\", encoding=\"latin-1\") as f:\n"
               "  for row in csv.reader(f, delimiter=\" \"):\n"
               "    print(repr(row))' t.txt");
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(c.out, "['jeden', 'dwa', 'trzy', 'cztery', '']\n['pi', 'sze', 'x', '']\n") << box_.read("t.txt");
}

// A MARCXML collection and a single MARCXML record through the XML reader
// with the record tag "rec": no document, and the file's name with the tag
// looked for is said; a file with no record tag at all the same.
TEST_F(DaqExact, AnInputThatGivesNoRecordIsSaid) {
  const std::string record =
      "<record xmlns=\"http://www.loc.gov/MARC21/slim\"><leader>00000nam a2200000 a 4500</leader>"
      "<controlfield tag=\"001\">p1</controlfield><datafield tag=\"245\" ind1=\"1\" ind2=\"0\">"
      "<subfield code=\"a\">Tytul</subfield></datafield></record>";
  box_.write("coll.xml", "<?xml version=\"1.0\"?>\n<collection>" + record + record + "</collection>\n");
  box_.write("one.xml", "<?xml version=\"1.0\"?>\n" + record + "\n");
  for (const char* file : {"coll.xml", "one.xml"}) {
    SCOPED_TRACE(file);
    const int32_t next = catalogue(kMarc);
    // The key script ends at the message (after the file's count).
    RunResult r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P N X \\ENTE " + typed(file) + "\\ENTE " + typed("rec") +
                                                    "\\ENTE \\ESC ");
    EXPECT_TRUE(r.screen_contains(std::string("Nie wczytano żadnego dokumentu z pliku ") + file + " (szukano: <REC>)"))
        << r.screen_text();
    EXPECT_EQ(documents(box_.path("kat"), next).size(), 0u);
  }
}

// An export into a file the disk does not take (a link to /dev/full,
// appended to): the failed record is said, the export ends, and DAQ ends
// with 5 rather than 0.
TEST_F(DaqExact, AnExportOnAFullDiskIsSaidAndTheRunEndsWith5) {
  const int32_t first = catalogue(kMarc);
  box_.write("in.mrc", isoRecord({{"001", "f1"}, {"245", "10\x1F" "aPelny"}}));
  ASSERT_EQ(import("in.mrc", "I", "").exit_code, 0);
  ASSERT_EQ(::symlink("/dev/full", box_.path("full.mrc").c_str()), 0);
  const std::string keys = "\\ENTE \\F4 U \\ENTE T N U T " + typed("full.mrc") + "\\ENTE T \\F7 " +
                           std::to_string(first) + " \\ENTE " + std::to_string(first) + " \\ENTE";
  RunResult r = box_.run("DAQ", {"bazospis"}, keys);
  EXPECT_EQ(r.row(24).rfind("Błąd przy wyprowadzaniu dokumentu", 0), 0u) << r.screen_text();
  r = box_.run("DAQ", {"bazospis"}, keys + " \\ESC \\ESC \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
}

// An export whose close fails once every record went through (the range's
// count is said, F10 ends the output): said with message 0660, and DAQ
// ends with 5 rather than 0.
TEST_F(DaqExact, AnExportWhoseCloseFailsIsSaidAndTheRunEndsWith5) {
  const std::string k0 = std::to_string(catalogue(kMarc) - 1);
  qeltest::RunOptions o;
  o.close_fault = "out.mrc:" + std::to_string(EIO);
  const std::string keys =
      "\\ENTE \\F4 U \\ENTE T N U T " + typed("out.mrc") + "\\ENTE T \\F7 " + k0 + " \\ENTE " + k0 + " \\ENTE \\ESC \\F0";
  RunResult r = box_.run("DAQ", {"bazospis"}, keys, o);
  EXPECT_EQ(r.row(24).rfind("Wystąpił błąd wejścia - wyjścia", 0), 0u) << r.screen_text();
  std::remove(box_.path("out.mrc").c_str());
  r = box_.run("DAQ", {"bazospis"}, keys + " \\ESC \\F0 \\F0", o);
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
}

// The fixed-length MARC text (M) whose writes fail one at a time
// (ENOSPC), each write in turn: the record's write is said with message
// 0060 right after the range, the padding of its last line at the end of
// the output (F10) with message 0105; either way DAQ ends with 5.  A fault
// past the last write leaves the export whole, the run ending with 0.
TEST_F(DaqExact, EachWriteOfAFixedLengthTextThatFailsIsSaid) {
  const std::string k0 = std::to_string(catalogue(kMarc) - 1);
  int recordsFailed = 0, padsFailed = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    ASSERT_LT(nth, 10);
    qeltest::RunOptions o;
    o.write_fault = "out.txt:" + std::to_string(ENOSPC) + ":" + std::to_string(nth);
    auto run = [&](const std::string& more) {
      std::remove(box_.path("out.txt").c_str());
      return box_.run("DAQ", {"bazospis"},
                      "\\ENTE \\F4 M \\ENTE " + typed("out.txt") + "\\ENTE T \\F7 " + k0 + " \\ENTE " + k0 +
                          " \\ENTE" + more,
                      o);
    };
    if (run("").row(24).rfind("Błąd przy wyprowadzaniu dokumentu", 0) == 0) {
      ++recordsFailed;
      EXPECT_EQ(run(" \\ESC \\ESC \\F0 \\F0 \\F0").exit_code, 5);
      continue;
    }
    const RunResult atEnd = run(" \\ESC \\F0");
    if (atEnd.row(24).rfind("Brak pamięci dyskowej", 0) == 0) {
      ++padsFailed;
      EXPECT_EQ(run(" \\ESC \\F0 \\ESC \\F0 \\F0").exit_code, 5);
      continue;
    }
    EXPECT_EQ(run(" \\ESC \\F0 \\ENTE \\F0 \\F0").exit_code, 0) << atEnd.screen_text();
    // Whole: the last line padded to 80 characters.
    const std::string out = box_.read("out.txt");
    EXPECT_EQ(out.size() - out.rfind('\n') - 1, 80u) << out;
    break;
  }
  EXPECT_EQ(recordsFailed, 1);
  EXPECT_EQ(padsFailed, 1);
}

// Reported to the log (R), an input that gives no record is said in the
// log too, with the file's name and what was looked for: the count line of
// an unattended import is not all its log holds.
TEST_F(DaqExact, AnInputThatGivesNoRecordIsLoggedUnderTheReport) {
  const std::string record =
      "<record xmlns=\"http://www.loc.gov/MARC21/slim\"><leader>00000nam a2200000 a 4500</leader>"
      "<controlfield tag=\"001\">p1</controlfield></record>";
  box_.write("coll.xml", "<?xml version=\"1.0\"?>\n<collection>" + record + "</collection>\n");
  const int32_t next = catalogue(kMarc);
  box_.write("qel.log", "");
  const RunResult r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P R X \\ENTE " + typed("coll.xml") + "\\ENTE " +
                                                      typed("rec") + "\\ENTE \\ESC ");
  const std::string log = box_.read("qel.log");
  EXPECT_NE(log.find(qelfix::mz("Liczba wprowadzonych dokumentów: ")), std::string::npos) << log;
  EXPECT_NE(log.find(qelfix::mz("Nie wczytano żadnego dokumentu z pliku coll.xml (szukano: <REC>)")), std::string::npos)
      << log;
  EXPECT_TRUE(r.screen_contains("Nie wczytano żadnego dokumentu z pliku coll.xml")) << r.screen_text();
  EXPECT_EQ(documents(box_.path("kat"), next).size(), 0u);
}

// A database of ordinary names ("Tytul", "Autor"): its export under such a
// mask says so before writing and names the mask of tags; answered N,
// nothing is written.  Exported all the same, its import reports each
// unknown name once with its count, not once per record.
TEST_F(DaqExact, OrdinaryNamesAreSaidBeforeTheExportAndOnceAtTheImport) {
  const std::string structure = "field Tytul\nsub tytul\nfield Autor\nsub nazwisko\n";
  sh(box_, "rm -f KAT.* kat.*");
  box_.write("bazospis", "SYS\nKatalog R kat\n");
  std::string docs;
  for (int k = 0; k < 5; ++k) docs += "doc\nTytul $tytul T" + std::to_string(k) + "\nAutor $nazwisko A\n";
  ASSERT_EQ(qelfix::build(box_.path("kat"), structure + docs), "");
  const std::vector<int32_t> n = qelfix::built();
  // The question, before the file is asked for.
  RunResult r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 I \\ENTE ");
  EXPECT_TRUE(r.screen_contains("Nazwy maski nie są etykietami pól i kodami podpól: \"Tytul\"")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Żadna maska bazy nie ma takich nazw")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Czy mimo to eksportować (T lub N, Enter = N)")) << r.screen_text();
  // Answered N: nothing written.
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 I \\ENTE N " + typed("x.mrc") + "\\ENTE \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_FALSE(box_.exists("x.mrc"));
  // Answered T: written; its import has nothing the mask knows.
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 I \\ENTE T " + typed("x.mrc") + "\\ENTE T \\F7 " +
                                        std::to_string(n.front()) + " \\ENTE " + std::to_string(n.back()) +
                                        " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_EQ(records(box_.read("x.mrc")).size(), 5u);
  box_.write("qel.log", "");
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P R I \\ENTE " + typed("x.mrc") + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string log = box_.read("qel.log");
  const std::string field = qelfix::mz("W danych występuje niedozwolone pole:  ");
  for (const char* name : {"Tyt", "Aut"}) {
    const std::string line = field + name + " (razy: 5)";
    EXPECT_NE(log.find(line), std::string::npos) << name << "\n" << log;
    EXPECT_EQ(log.find(line), log.rfind(field + name)) << name << "\n" << log;
  }
}

// A record whose leader says Unicode (position 09 "a") offered to the kinds
// that take the bytes as they are (ISO 2709 and USMARC) is not stored, and
// the message (once, in the report) says to read it as USMARC (Z) in
// UNICODE; the record after it, with a blank there, is.
TEST_F(DaqExact, AUnicodeLeaderIsRefusedByTheKindsThatDoNotConvert) {
  const std::string in = isoRecord({{"001", "u1"}, {"245", "10\x1F" "aWroc\xC5\x82" "aw"}}, 'a') +
                         isoRecord({{"001", "u2"}, {"245", "10\x1F" "aPlain"}});
  box_.write("u.mrc", in);
  for (const char* kind : {"I", "U"}) {
    SCOPED_TRACE(kind);
    const int32_t next = catalogue(kMarc);
    box_.write("qel.log", "");
    RunResult r = import("u.mrc", kind, "", "P R");
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string log = box_.read("qel.log");
    EXPECT_NE(log.find(qelfix::mz("Rekord w UNICODE (poz. 09 'a') pominięty: wybierz USMARC (Z), UNICODE (U) (razy: 1)")),
              std::string::npos)
        << log;
    const std::vector<std::string> docs = documents(box_.path("kat"), next);
    ASSERT_EQ(docs.size(), 4u) << docs.size();
    EXPECT_EQ(docs[0], "001/a=u2");
  }
}

// On the screen the skipped Unicode record has a line of its own, above the
// heading of the names the mask does not know (it is not such a name).
TEST_F(DaqExact, ASkippedUnicodeRecordHasItsOwnLineOnTheScreen) {
  box_.write("u.mrc", isoRecord({{"001", "u1"}, {"245", "10\x1F" "aWroc\xC5\x82" "aw"}}, 'a') +
                          isoRecord({{"001", "u2"}, {"999", "10\x1F" "aObce"}, {"245", "10\x1F" "aPlain"}}));
  catalogue(kMarc);
  // Esc passes the count; the key script ends in the box of the file's end.
  const RunResult r = import("u.mrc", "I", "", "P E", "\\ESC ");
  int unicode = -1, heading = -1, unknown = -1;
  for (int row = 0; row < 25; ++row) {
    const std::string line = r.row(row);
    if (line.find("Rekord w UNICODE (poz. 09 'a') pominięty: wybierz USMARC (Z), UNICODE (U)") == 0) unicode = row;
    if (line.find("Pominięto dane o nazwach, których nie zna wybrana maska:") == 0) heading = row;
    if (line.find("W danych występuje niedozwolone pole:  999") == 0) unknown = row;
  }
  ASSERT_GE(unicode, 0) << r.screen_text();
  ASSERT_GE(heading, 0) << r.screen_text();
  EXPECT_LT(unicode, heading) << r.screen_text();
  EXPECT_GT(unknown, heading) << r.screen_text();
  EXPECT_NE(r.row(unicode + 1).find("razy: 1"), std::string::npos) << r.screen_text();
}

}  // namespace

}  // namespace daq_exact_e2e_test
