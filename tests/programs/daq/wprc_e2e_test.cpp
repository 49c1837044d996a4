// DAQ's TUVO (kind 3) and TRESVIN (kind 7) readers end to end: inputs
// scripted from the two forms imported into a fixture catalogue, the
// stored documents read back, the index audited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers.h"

namespace wprc_e2e_test {

namespace {

using daqread::importKeys;
using daqread::mzLines;
using qeltest::RunResult;
using qeltest::typed;
using qeltest::Sandbox;

const char* const kCatalogue =
    "index AU autor 40 flags 02\n"
    "index TI tytul 60\n"
    "field 001\nsub a\nsub r\nsub n\n"
    "field NR\nsub a\n"
    "field TY\nsub a index TI\n"
    "field TY1\nsub a\n"
    "field AU\nsub a index AU\n"
    "field KL\nsub a\n"
    "field TI\nsub a index TI\n"
    "doc\nTI $a Zasiew\n";

// The answers of the TUVO preparation: a, r and n of field 001.
std::string tuvoAnswers(const std::string& a, const std::string& r, const std::string& n) {
  return typed(a) + "\\ENTE " + typed(r) + "\\ENTE " + typed(n) + "\\ENTE ";
}

class TuvoTresvin : public daqread::ReaderTest {
 protected:
  void SetUp() override { make(kCatalogue); }
};

// The TUVO form: "TY" starts a record, 001 gets the answers with n
// counting up (000099 then 000100), the lists cut at "," with the "/"
// prefix, TY1 the title up to ";", line breaks and runs of blanks one
// blank, the escapes of "*" and of line breaks read back (other "~"
// sequences kept), an unknown field reported and skipped.
TEST_F(TuvoTresvin, TuvoRecords) {
  box_.write("a.txt",
             "TY: Atlas; mapy*AU: Kowalski/Jan, Adam*KL: 821/1, 2*\r\n"
             "TI: Pierwszy\r\n   tytu\xC5\x82*"
             "TY Second*AU Nowak*XX: obcy*TI: a~{42}b~{13}~{10}c ~{7}~{4}*");
  // The input is UTF-8 only where the test says so: the value keeps its
  // bytes.
  box_.write("qel.log", "");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'A', tuvoAnswers("abcd", "12", "000099"), "a.txt", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), (std::vector<std::string>{
                         "001/a=abcd", "001/r=12", "001/n=000099", "TY/a=Atlas; mapy", "TY1/a=Atlas",
                         "AU/a=Kowalski Jan", "AU/a=Kowalski Adam", "KL/a=821 1", "KL/a=821 2",
                         "TI/a=Pierwszy tytu\xC5\x82", "--",
                         "001/a=abcd", "001/r=12", "001/n=000100", "TY/a=Second", "TY1/a=Second", "AU/a=Nowak",
                         "TI/a=a*b\r\nc ~{7}~{4}", "--"}));
  EXPECT_NE(box_.read("qel.log").find("pole:  XX"), std::string::npos) << box_.read("qel.log");
  audit();
}

// The TUVO preparation refuses a short or non-alphanumeric a, a short r,
// a non-digit n, and asks again; an empty answer abandons the import with
// nothing written.
TEST_F(TuvoTresvin, TuvoPreparation) {
  box_.write("a.txt", "TY: Jeden*");
  RunResult r = box_.run("DAQ", {"bazospis"},
                         "\\ENTE \\F3 P E A \\ENTE " + typed("ab") + "\\ENTE \\ESC " + typed("a-cd") + "\\ENTE \\ESC " +
                             typed("abcd") + "\\ENTE " + typed("1") + "\\ENTE \\ESC " + typed("abcd") + "\\ENTE " +
                             typed("12") + "\\ENTE " + typed("00001x") + "\\ENTE \\ESC " +
                             tuvoAnswers("abcd", "12", "000001") + typed("a.txt") + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), (std::vector<std::string>{"001/a=abcd", "001/r=12", "001/n=000001", "TY/a=Jeden", "TY1/a=Jeden",
                                               "--"}));
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P N A \\ENTE \\ENTE \\ESC \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added().size(), 6u);
  audit();
}

// The TRESVIN form: lines grouped by their record number, NR from it; the
// lines of one field under one field entry; bad lines reported and
// skipped (a name of four characters, three "*"), an empty value passed
// over, an unknown field reported; the escapes read back; a complete last
// line without its CR LF taken; the line break before the first line (as
// the TUVO export begins) leaves the first record its number.
TEST_F(TuvoTresvin, TresvinRecords) {
  box_.write("p.txt",
             "\r\n12 ,*TI*,*Pierwszy*\r\n12 ,*AU*,*Nowak*\r\n12 ,*AU*,*Kowal*\r\n"
             "13 ,*TI*,*Drugi~{42}gwiazdka*\r\n13 ,*TITL*,*x*\r\n13 ,*TI*,**\r\n13 ,*XX*,*y*\r\n"
             "14*TI*x*\r\n"
             "15 ,*TI*,*Ostatni\r\n  ci\xC4\x85g*");
  box_.write("qel.log", "");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'P', "", "p.txt", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), (std::vector<std::string>{"NR/a=12", "TI/a=Pierwszy", "AU/a=Nowak", "AU/a=Kowal", "--",
                                               "NR/a=13", "TI/a=Drugi*gwiazdka", "--",
                                               "NR/a=15", "TI/a=Ostatni ci\xC4\x85g", "--"}));
  const std::string log = box_.read("qel.log");
  // Each skipped line named by the record being read (14's line, whose
  // record never formed, in the third).
  EXPECT_NE(log.find(qelfix::mz("Zła długość nazwy: rekord nr 2")), std::string::npos) << log;
  EXPECT_NE(log.find(qelfix::mz("Zła liczba gwiazdek: rekord nr 3")), std::string::npos) << log;
  EXPECT_NE(log.find("pole:  XX"), std::string::npos) << log;
  audit();
}

// Lines ended by a bare line feed have no line ends in this form: their
// lines run together into one line with more than four "*", reported,
// and nothing is imported.
TEST_F(TuvoTresvin, TresvinWithoutCarriageReturns) {
  box_.write("p.txt", "12 ,*TI*,*Pierwszy*\n12 ,*AU*,*Nowak*\n");
  box_.write("qel.log", "");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'P', "", "p.txt", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(added().empty());
  EXPECT_NE(box_.read("qel.log").find("liczba gwiazdek"), std::string::npos);
  audit();
}

// A Ctrl+Z inside a TUVO or TRESVIN file is a byte of the data, a
// control character stored as a blank and said with its record in the
// report; the records after it are imported.  Only the run of them that
// closes the file ends it, unsaid.
TEST_F(TuvoTresvin, ACtrlZInsideTheFileIsDataOnlyItsLastBytesEndIt) {
  struct Row {
    const char* name;
    char kind;
    std::string before;
    std::string file;
    std::vector<std::string> documents;
  };
  const std::vector<Row> rows = {
      {"TUVO", 'A', tuvoAnswers("abcd", "12", "000001"), "TY: Jeden\x1A" "Dwa*AU: Nowak*TY: Trzy*\x1A\x1A",
       {"001/a=abcd", "001/r=12", "001/n=000001", "TY/a=Jeden Dwa", "TY1/a=Jeden Dwa", "AU/a=Nowak", "--",
        "001/a=abcd", "001/r=12", "001/n=000002", "TY/a=Trzy", "TY1/a=Trzy", "--"}},
      {"TRESVIN", 'P', "", "1*TI*x*Jeden\x1A" "Dwa*\r\n1*AU*x*Nowak*\r\n2*TI*x*Trzy*\r\n\x1A",
       {"NR/a=1", "TI/a=Jeden Dwa", "AU/a=Nowak", "--", "NR/a=2", "TI/a=Trzy", "--"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    remake(kCatalogue, row.file);
    const RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P R", row.kind, row.before, "in.dat", ""));
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(added(), row.documents);
    const std::string log = box_.read("qel.log");
    EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord nr 1, bajty 1A\r\n")),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(qelfix::mz("rekord nr 2, bajty")), std::string::npos) << log;
    audit();
  }
}

// A TRESVIN import needs the field NR: without it the import is abandoned.
TEST_F(TuvoTresvin, TresvinNeedsFieldNR) {
  Sandbox& box = box_;
  ASSERT_EQ(qelfix::build(box.path("bez"), "field TI\nsub a\ndoc\nTI $a x\n"), "");
  box.write("bazospis", "SYS\nKatalog R bez\n");
  box.write("p.txt", "12 ,*TI*,*Pierwszy*\r\n");
  RunResult r = box.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P N P \\ENTE \\ESC \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(daqread::documents(box.path("bez"), 1).size(), 2u);
}

// A TUVO item longer than the input buffer, and a TRESVIN line longer
// than it, are reported and dropped; the input goes on after them.
TEST_F(TuvoTresvin, OverlongItemAndLine) {
  const std::string longValue(160000, 'x');
  box_.write("a.txt", "TY: Jeden*TI: " + longValue + "*AU: Nowak*TY: Dwa*");
  box_.write("p.txt", "1 ,*TI*,*" + longValue + "*\r\n2 ,*TI*,*Dwa*\r\n");
  box_.write("qel.log", "");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'A', tuvoAnswers("abcd", "12", "000001"), "a.txt", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'P', "", "p.txt", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), (std::vector<std::string>{"001/a=abcd", "001/r=12", "001/n=000001", "TY/a=Jeden", "TY1/a=Jeden",
                                               "AU/a=Nowak", "--", "001/a=abcd", "001/r=12", "001/n=000002",
                                               "TY/a=Dwa", "TY1/a=Dwa", "--", "NR/a=2", "TI/a=Dwa", "--"}));
  const std::string log = box_.read("qel.log");
  EXPECT_NE(log.find("(powy\xA7" "ej 5000 znak\xA2w)"), std::string::npos) << log;
  EXPECT_NE(log.find("Za d\x92ugi dokument"), std::string::npos) << log;
  audit();
}

// The TUVO export as DAQ's export kind 3 writes it: per subfield
// occurrence a line break, the number of field NR, " ,*", the field's
// two-character name, "*,*", the value (its "*", CR and LF escaped, a line
// break before a word that would pass 70 characters) and "*".
std::string tuvoExport(const std::vector<std::vector<std::pair<std::string, std::string>>>& docs) {
  std::string out;
  for (const auto& doc : docs) {
    std::string number;
    for (const auto& [field, value] : doc)
      if (field == "NR") number = value;
    for (const auto& [field, value] : doc) {
      if (field == "NR") continue;
      std::string v;
      for (char c : value) v += c == '*' ? "~{42}" : c == '\r' ? "~{13}" : c == '\n' ? "~{10}" : std::string(1, c);
      out += "\r\n" + number + " ,*" + field.substr(0, 2) + "*,*";
      size_t count = 0;
      for (size_t at = 0; at < v.size();) {
        size_t end = v.find(' ', at);
        end = end == std::string::npos ? v.size() : end + 1;
        if (count + (end - at) > 70) {
          out += "\r\n";
          count = 0;
        }
        out += v.substr(at, end - at);
        count += end - at;
        at = end;
      }
      out += "*";
    }
  }
  return out;
}

class TuvoRoundTrip : public daqread::ReaderTest {};

// The catalogue's documents written in the export's TUVO form (by hand
// here, by its rules) and imported as TRESVIN are the same documents: a
// field's occurrences, values with "*" and line breaks, a value long
// enough to be broken over lines.  (A stored value holding the text
// "~{42}" itself would come back as "*": the escape has no escape of its
// own.)
TEST_F(TuvoRoundTrip, ExportedDocumentsComeBack) {
  const std::string longTitle =
      "Bardzo dlugi tytul ktory nie miesci sie w jednym wierszu eksportu i musi byc "
      "przeniesiony do nastepnego wiersza bez utraty slow";
  make("index AU autor 40 flags 02\nindex TI tytul 60\n"
       "field NR\nsub a\nfield TI\nsub a index TI\nfield AU\nsub a index AU\nfield KL\nsub a\n"
       "doc\nNR $a 101\nTI $a Gwiazdka * w tytule\nAU $a Nowak $a Kowal\nKL $a 821\n"
       "doc\nNR $a 102\nTI $a Linia\\x0Adruga\\x0D\\x0Atrzecia\nKL $a 94(438)\n"
       "doc\nNR $a 103\nTI $a " + longTitle + "\n");
  box_.write("t.txt", tuvoExport({{{"NR", "101"}, {"TI", "Gwiazdka * w tytule"}, {"AU", "Nowak"}, {"AU", "Kowal"},
                                   {"KL", "821"}},
                                  {{"NR", "102"}, {"TI", "Linia\ndruga\r\ntrzecia"}, {"KL", "94(438)"}},
                                  {{"NR", "103"}, {"TI", longTitle}}}));
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'P', "", "t.txt", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  std::vector<std::string> all = daqread::documents(box_.path("kat"), qelfix::built().front());
  const std::vector<std::string> imported = added();
  ASSERT_EQ(imported.size() * 2, all.size());
  all.resize(imported.size());
  EXPECT_EQ(imported, all);
  EXPECT_EQ(imported[1], "TI/a=Gwiazdka * w tytule");
  audit();
}

// The catalogue of the real round trip: NR and HA first in every document
// (the export writes HA's lines first and the import puts NR first), the
// other fields of one subfield each, so that each line names its value.
const char* const kRoundTripFields =
    "index AU autor 40 flags 02\nindex TI tytul 60\n"
    "field NR\nsub a\nfield HA\nsub a\nfield TI\nsub a index TI\nfield AU\nsub a index AU\n"
    "field KL\nsub a\nfield UW\nsub a\n";

class TuvoRealRoundTrip : public ::testing::Test {
 protected:
  Sandbox box_;
};

// DAQ's own TUVO export of a catalogue imported by DAQ as TRESVIN into an
// empty catalogue of the same structure gives the same documents: values
// with "*" (also first and last), line feeds, CR LF and a lone CR, Polish
// letters, a title long enough for several output lines, a word longer
// than a line, "~" sequences that are not the escape, two occurrences of
// one subfield.
TEST_F(TuvoRealRoundTrip, ExportImportedAsTresvinGivesTheSameDocuments) {
  const std::string longTitle =
      "Opowieść o tym, jak pewien bardzo długi tytuł książki nie mieści się w jednym wierszu i musi zostać "
      "przeniesiony do następnego wiersza pliku wynikowego, a potem jeszcze do kolejnego, bo wciąż "
      "jest za długi nawet na dwa wiersze eksportu";
  const std::string longWord(90, 'x');
  const std::string docs =
      "doc\nNR $a 101\nHA $a Mickiewicz, Adam\nTI $a Gwiazdka * w tytule **\nAU $a Nowak $a Kowal\n"
      "KL $a 821\\x2A\n"
      "doc\nNR $a 102\nHA $a Żółć gęślą jaźń\nTI $a Linia\\x0Adruga\\x0D\\x0Atrzecia\\x0Dczwarta\n"
      "UW $a ~{7}~'e ~{4} ąę\n"
      "doc\nNR $a 103\nHA $a *Ślęża\nTI $a " + longTitle + "\nUW $a krótko " + longWord + " koniec\n";
  box_.write("daqv.hlp", qeltest::kOperatorHelp);
  box_.mkdir("TMP");
  ASSERT_EQ(qelfix::build(box_.path("kat"), std::string(kRoundTripFields) + docs), "");
  const std::vector<int32_t> numbers = qelfix::built();
  ASSERT_EQ(qelfix::build(box_.path("pusty"), kRoundTripFields), "");

  box_.write("bazospis", "SYS\nKatalog R kat\n");
  RunResult r = box_.run("DAQ", {"bazospis"},
                         "\\ENTE \\F4 A \\ENTE " + typed("kat.tuv") + "\\ENTE T \\F7 " +
                             std::to_string(numbers.front()) + " \\ENTE " + std::to_string(numbers.back()) +
                             " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_TRUE(box_.exists("kat.tuv")) << r.screen_text();
  // The long texts went over more lines than there are occurrences (13),
  // and the escaped "*" are in the file.
  const std::string tuv = box_.read("kat.tuv");
  size_t breaks = 0;
  for (size_t at = 0; (at = tuv.find("\r\n", at)) != std::string::npos; at += 2) ++breaks;
  EXPECT_GT(breaks, 13u) << tuv;
  EXPECT_NE(tuv.find("*,*~{42}"), std::string::npos) << tuv;

  box_.write("bazospis", "SYS\nKatalog R pusty\n");
  r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'P', "", "kat.tuv", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();

  const std::vector<std::string> want = daqread::documents(box_.path("kat"), numbers.front());
  const std::vector<std::string> got = daqread::documents(box_.path("pusty"), 1);
  EXPECT_EQ(got, want) << box_.read("kat.tuv");
  ASSERT_EQ(want.size(), 17u);
  EXPECT_EQ(want[2], "TI/a=Gwiazdka * w tytule **");
  qeltest::inDir(box_, [&] {
    EXPECT_EQ(qelfix::open("pusty", 'r'), 0);
    batchtest::expectAudit("pusty", "audit", true);
    return 0;
  });
}

}  // namespace

}  // namespace wprc_e2e_test
