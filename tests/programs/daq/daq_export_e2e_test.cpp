// DAQ's text exports end to end: TUVO, relational, HTML and text files of
// a catalogue whose values hold Polish letters, "~" escapes, "*", the
// separator, quotes, "&", "<" and long texts, written by the real program
// and checked against golden files and by independent readers (Python's
// csv module, xmllint's HTML parser, iconv).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace daq_export_e2e_test {

namespace {

using qeltest::Command;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::sh;
using qeltest::typed;

const char* const kLong =
    "Opowieść o tym, jak pewien bardzo długi tytuł książki nie mieści się w jednym wierszu i musi zostać "
    "przeniesiony do następnego wiersza pliku wynikowego";

// Three documents (no hierarchy); the third holds a numeric escape.
std::string catalogue() {
  return std::string(
             "field NR\nsub a\n"
             "field HA\nsub a\n"
             "field 008\nsub a\n"
             "field 100\nsub a\n"
             "field 245\nsub a\nsub b\n"
             "doc\n"
             "NR $a 00017\n"
             "HA $a Mickiewicz, Adam\n"
             "008 $a ++!a\n"
             "245 $a Pan Tadeusz; czyli \"ostatni\" zajazd & <Litwa> * gwiazdka $b żółć ~'e ~:o\n"
             "doc\n"
             "NR $a 00018\n"
             "HA $a Ślęża\n"
             "100 $a Kowalski, Jan\n"
             "100 $a Nowak, Anna\n"
             "245 $a ") +
         kLong +
         " $b a|b\n"
         "doc\n"
         "NR $a 00019\n"
         "HA $a Euro\n"
         "245 $a Cena ~{8364}E 5\n";
}

class DaqTextExport : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write("bazospis", "SYS\nKatalog R kat\n");
    box_.write("daqv.hlp", qeltest::kOperatorHelp);
    box_.mkdir("TMP");
    ASSERT_EQ(qelfix::build(box_.path("kat"), catalogue()), "");
    numbers_ = qelfix::built();
  }
  // One export: F4, the kind's letter, mask 0 (not asked for HTML), the
  // kind's dialog, a new output file, documents first..last, the count,
  // the end.
  // messages: the keys that the messages of the writing take.
  std::string run(char kind, const std::string& dialog, const std::string& file, int first = 0, int last = 2,
                  const std::string& messages = "") {
    const std::string mask = kind == 'H' ? "" : "\\ENTE ";
    const std::string keys = "\\ENTE \\F4 " + std::string(1, kind) + " " + mask + dialog + " " + typed(file) +
                             "\\ENTE T \\F7 " + std::to_string(numbers_[static_cast<size_t>(first)]) + " \\ENTE " +
                             std::to_string(numbers_[static_cast<size_t>(last)]) + " \\ENTE " + messages +
                             "\\ESC \\F0 \\ENTE \\F0 \\F0";
    const RunResult r = box_.run("DAQ", {"bazospis"}, keys);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_TRUE(box_.exists(file)) << r.screen_text();
    return box_.read(file);
  }
  std::string golden(const std::string& file) { return qeltest::hexGolden("tests/programs/daq/golden/" + file); }
  // The fixture's stored bytes (Mazovia) of a UTF-8 text.
  static std::string mz(const std::string& s) { return qelfix::mz(s); }
  Sandbox box_;
  std::vector<int32_t> numbers_;
};

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Hex text back to bytes.
std::string unhex(const std::string& h) {
  std::string out;
  for (size_t k = 0; k + 1 < h.size(); k += 2) out += static_cast<char>(std::stoi(h.substr(k, 2), nullptr, 16));
  return out;
}

// ---------------------------------------------------------------- TUVO

// Every line ends with CR LF, begins with the number, HA first; "*" of a
// value is escaped; the long title wraps; the file is the golden one.
TEST_F(DaqTextExport, TuvoGolden) {
  const std::string out = run('A', "", "kat.tuv");
  EXPECT_EQ(out, golden("kat.tuv.hex"));
  EXPECT_EQ(out.substr(0, 2), "\r\n");
  EXPECT_NE(out.find("\r\n00017 ,*HA*,*Mickiewicz, Adam*\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("& <Litwa> ~{42} gwiazdka*"), std::string::npos) << out;
  EXPECT_EQ(out.find(" ,*NR*"), std::string::npos) << out;
  for (const std::string& l : lines(out)) EXPECT_LE(l.size(), 100u) << l;
}

// ---------------------------------------------------------- relational

// Python's csv module with the separator gives the fixture's values, one
// row per document (the title holding ";" and quotes comes back whole,
// the two authors joined by "/").
TEST_F(DaqTextExport, RelationalReadByPythonCsv) {
  // The euro sign, outside the code page, is written as its escape: a
  // substitute the export says (a second message).
  const std::string out = run('R', "\\; \\ENTE W / N", "kat.csv", 0, 2, "\\ESC ");
  EXPECT_EQ(out, golden("kat.csv.hex"));
  const Command c = sh(box_,
                       "python3 -c 'import csv,sys\n"
                       "with open(sys.argv[1], newline=\"\", encoding=\"latin-1\") as f:\n"
                       "  for row in csv.reader(f, delimiter=\";\"):\n"
                       "    print(\"|\".join(x.encode(\"latin-1\").hex() for x in row))' kat.csv");
  ASSERT_EQ(c.status, 0) << c.out;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& l : lines(c.out)) {
    rows.emplace_back();
    for (size_t at = 0;;) {
      const size_t bar = l.find('|', at);
      rows.back().push_back(unhex(l.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
  }
  const std::vector<std::vector<std::string>> want = {
      // The control field 008 in its exchanged form: blanks and "|".
      {"00017", mz("Mickiewicz, Adam"), "  |a", "",
       "Pan Tadeusz; czyli \"ostatni\" zajazd & <Litwa> * gwiazdka", mz("żółć ~'e ~:o"), ""},
      {"00018", mz("Ślęża"), "", "Kowalski, Jan/Nowak, Anna", mz(kLong), "a|b", ""},
      {"00019", "Euro", "", "", "Cena ~{8364}E 5", "", ""},
  };
  ASSERT_EQ(rows.size(), want.size()) << c.out;
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(rows[k], want[k]) << k;
}

// ---------------------------------------------------------------- HTML

const char* const kDescription =
    "$D ; the page\r\n"
    "$P<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;; charset=windows-1250\">"
    "<title>kat</title></head><body>\\n\r\n"
    "$K</body></html>\\n\r\n"
    "$\"245/.\"\r\n"
    "$P<h1>\r\n"
    "$K</h1>\\n\r\n"
    "$\"245/a\"\r\n"
    "$Q\r\n"
    "$\"245/b\"\r\n"
    "$P^/^\r\n"
    "$Q\r\n"
    "$\"100/a\"\r\n"
    "$P<p>\r\n"
    "$K</p>\\n\r\n"
    "$T;;^\r\n"
    "$Q\r\n";

// The body's text of a page as xmllint reads it (UTF-8).
std::string bodyText(const Sandbox& box, const std::string& file) {
  const Command c = sh(box, "xmllint --html --xpath 'string(//body)' " + file);
  EXPECT_EQ(c.status, 0) << c.out;
  return c.out;
}

// One file: every page valid for xmllint, its bytes valid Windows 1250,
// its text the document's values; the file is the golden one.
TEST_F(DaqTextExport, HtmlOneFileReadByXmllint) {
  box_.write("opis.txt", kDescription);
  const std::string out = run('H', typed("opis.txt") + "\\ENTE " + typed("*") + "\\ENTE", "kat.htm", 0, 0);
  EXPECT_EQ(out, golden("kat.htm.hex"));
  const Command lint = sh(box_, "xmllint --html --noout kat.htm");
  EXPECT_EQ(lint.status, 0) << lint.out;
  EXPECT_EQ(lint.out, "");
  const Command cp = sh(box_, "iconv -f CP1250 -t UTF-8 kat.htm > /dev/null");
  EXPECT_EQ(cp.status, 0) << cp.out;
  EXPECT_EQ(bodyText(box_, "kat.htm"),
            "\r\nPan Tadeusz; czyli \"ostatni\" zajazd & <Litwa> * gwiazdka / żółć é ö\r\n\n");
}

// A file per document: prefix + number + ".htm", each page valid, the
// driver's file with the cross-reference lines (plain form, Polish
// letters three times); a second export into the same prefix creates
// nothing and writes no line (message 0355 per document).
TEST_F(DaqTextExport, HtmlFilePerDocumentWithCrossReferences) {
  box_.write("opis.txt", kDescription);
  const std::string dialog = typed("opis.txt") + "\\ENTE " + typed("HA") + "\\ENTE a \\ENTE \\ENTE " + typed("str") + "\\ENTE";
  const std::string xref = run('H', dialog, "odsy.txt", 0, 1);
  const std::string n0 = std::to_string(numbers_[0]), n1 = std::to_string(numbers_[1]);
  EXPECT_EQ(xref, "Mickiewicz,^Adam str" + n0 + ".htm\r\n" +
                      "\x97l\xA9\xBE" "a str" + n1 + ".htm\r\n" +
                      "\xA6l\xEA\xBF" "a str" + n1 + ".htm\r\n" +
                      "\x8Cl\xEA\xBF" "a str" + n1 + ".htm\r\n");
  for (const std::string& page : {"str" + n0 + ".htm", "str" + n1 + ".htm"}) {
    ASSERT_TRUE(box_.exists(page)) << page;
    const Command lint = sh(box_, "xmllint --html --noout " + page);
    EXPECT_EQ(lint.status, 0) << lint.out;
    EXPECT_EQ(lint.out, "") << page;
  }
  EXPECT_EQ(bodyText(box_, "str" + n1 + ".htm"),
            "\r\nKowalski, Jan\r\nNowak, Anna\r\n" + std::string(kLong) + " / ab\r\n\n");
  const std::string before = box_.read("str" + n0 + ".htm");
  const std::string again = run('H', dialog, "odsy2.txt", 0, 1, "\\ESC \\ESC ");
  EXPECT_EQ(again, "");
  EXPECT_EQ(box_.read("str" + n0 + ".htm"), before);
}

// "#" before the first subfield's name: the cross-reference text in
// index-key form (capitals, "^" for a gap, Polish capitals in Windows
// 1250), three blanks before the file name.
TEST_F(DaqTextExport, HtmlCrossReferencesInIndexKeyForm) {
  box_.write("opis.txt", kDescription);
  const std::string dialog = typed("opis.txt") + "\\ENTE " + typed("HA") + "\\ENTE " + typed("#a") + "\\ENTE \\ENTE " +
                             typed("k") + "\\ENTE";
  const std::string xref = run('H', dialog, "klucze.txt", 0, 1);
  EXPECT_EQ(xref, "MICKIEWICZ^ADAM   k" + std::to_string(numbers_[0]) + ".htm\r\n" + "\x8CL\xCA\xAF" + "A   k" +
                      std::to_string(numbers_[1]) + ".htm\r\n");
}

// A field name the structure lacks is said and asked again on its row,
// which holds the question alone, neither the name refused nor the
// subfield's question of an earlier try.
TEST_F(DaqTextExport, HtmlCrossReferenceAskedAgainOnAClearRow) {
  box_.write("opis.txt", kDescription);
  for (const std::string& tried : {typed("999") + "\\ENTE \\ESC", typed("100") + "\\ENTE " + typed("9") +
                                                                         "\\ENTE \\ESC"}) {
    SCOPED_TRACE(tried);
    const RunResult r = box_.run("DAQ", {"bazospis"},
                                 "\\ENTE \\F4 H " + typed("opis.txt") + "\\ENTE " + typed("HA") + "\\ENTE " + tried);
    EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
    EXPECT_EQ(r.row(6), "pole:") << r.screen_text();
  }
}

// ---------------------------------------------------------------- text

// UTF-8: the golden file, valid for iconv; ISO 6937 and Windows 1250
// decode to the same text (compared in composed form).
TEST_F(DaqTextExport, TextInEveryCodingGivesTheSameText) {
  const std::string u = run('T', "T U N N", "u.txt");
  EXPECT_EQ(u, golden("kat.txt.hex"));
  const Command valid = sh(box_, "iconv -f UTF-8 -t UTF-8 u.txt > /dev/null");
  EXPECT_EQ(valid.status, 0) << valid.out;
  run('T', "T U N N", "u2.txt", 0, 1);
  run('T', "T I N N", "i.txt", 0, 1);
  run('T', "T W N N", "w.txt", 0, 1);
  const std::string nfc = " | perl -CS -MUnicode::Normalize -pe '$_ = NFC($_)'";
  const Command cu = sh(box_, "cat u2.txt" + nfc);
  const Command ci = sh(box_, "iconv -f ISO_6937 -t UTF-8 i.txt" + nfc);
  const Command cw = sh(box_, "iconv -f CP1250 -t UTF-8 w.txt" + nfc);
  EXPECT_EQ(ci.status, 0) << ci.out;
  EXPECT_EQ(cw.status, 0) << cw.out;
  EXPECT_NE(cu.out.find("żółć é ö"), std::string::npos) << cu.out;
  EXPECT_EQ(ci.out, cu.out);
  EXPECT_EQ(cw.out, cu.out);
}

// ------------------------------------------------------------- the bars

// Stored values with "|" at their start and end, only bars, a run of three
// and a bar before a blank (the fill characters of 008 and 007 among
// them): every export kind writes them as they are stored, with the bars
// kept when asked not to remove them.
TEST(DaqExportBars, EveryKindWritesTheStoredBars) {
  Sandbox box;
  box.write("bazospis", "SYS\nKatalog R kat\n");
  box.write("daqv.hlp", qeltest::kOperatorHelp);
  box.mkdir("TMP");
  ASSERT_EQ(qelfix::build(box.path("kat"),
                          "field NR\nsub a\nfield HA\nsub a\nfield 007\nsub a\nfield 008\nsub a\n"
                          "field 245\nsub a\n"
                          "doc\nNR $a 00017\nHA $a |Ala ma kota|\n007 $a ||||\n008 $a +++|\n"
                          "245 $a Fill a||| b| c\n"),
            "");
  const int32_t n = qelfix::built().front();
  const std::vector<std::string> values = {"|Ala ma kota|", "||||", "+++|", "Fill a||| b| c"};
  struct Kind {
    char letter;
    const char* dialog;
    const char* before;  // what precedes a value in the file
    const char* after;   // what follows it
  };
  const Kind kinds[] = {
      // The ISO kinds first say that NR and HA are not tags (T: all the same).
      {'I', "T", "\x1F" "a", "\x1E"},     // ISO 2709: subfield code, field end
      {'U', "T N N N N", "", "\x1E"},     // with a leader: control fields bare
      {'A', "", "*,*", "*"},              // TUVO
      {'R', "\\; \\ENTE W / N", "", ";"}, // delimited text
      {'T', "N U N N", "", " "},          // text
      {'M', "", "%a", ""},                // MARC text
  };
  for (const Kind& k : kinds) {
    const std::string file = std::string("out_") + k.letter + ".txt";
    const RunResult r = box.run("DAQ", {"bazospis"},
                                "\\ENTE \\F4 " + std::string(1, k.letter) + " \\ENTE " + k.dialog + " " +
                                    typed(file) + "\\ENTE T \\F7 " + std::to_string(n) + " \\ENTE " +
                                    std::to_string(n) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
    EXPECT_EQ(r.exit_code, 0) << k.letter << "\n" << r.screen_text();
    const std::string out = box.read(file);
    for (const std::string& v : values) {
      // The delimited text writes a control field's "+" as the blank it
      // stands for, as the exchange has it; its bars stay.
      const std::string w = k.letter == 'R' && v == "+++|" ? "   |" : v;
      EXPECT_NE(out.find(k.before + w + k.after), std::string::npos) << k.letter << " " << w << "\n" << out;
    }
  }
}

}  // namespace

}  // namespace daq_export_e2e_test
