// DAQ's USMARC and CD ROM imports end to end: records written by YAZ
// (the MARC 21 samples of Debian's idzebra-2.0-examples, and Polish records
// in four codings) imported as kinds 6, 9 and 10 and compared with what
// yaz-marcdump prints of the originals; DAQ's own kind 6 export read back
// byte for byte; CD ROM text into golden documents; the database's indexes
// checked after each import.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "tests/batch/audit.h"
#include "tests/programs/qel/isorecord.h"

namespace daq_usmarc_e2e_test {

namespace {

using qeltest::Command;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::sh;
using qeltest::typed;

const char* const kSamples = "/usr/share/doc/idzebra-2.0/examples/marc21/sample-marc.gz";

// Kind 6 in the coding asked (letter), 00x "+" back to blanks, 008 from
// its subfields one after another, "|" removed; the range first..last.
std::string exportKeys(const std::string& file, const char* coding, int32_t first, int32_t last) {
  return std::string("\\ENTE \\F4 U \\ENTE T N ") + coding + " T " + typed(file) + "\\ENTE T \\F7 " +
         std::to_string(first) + " \\ENTE " + std::to_string(last) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0";
}

// An import of one file of the kind (letter) with the kind's answers.
std::string importKeys(const std::string& file, const std::string& kind, const std::string& answers = "") {
  return "\\ENTE \\F3 P N " + kind + " \\ENTE " + answers + typed(file) + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0";
}

// What yaz-marcdump prints of a file, per line the tag and indicators as
// they stand and the rest with its blanks collapsed and trimmed (the
// database keeps no leading, trailing or repeated blanks); leaders left
// out.
std::vector<std::string> dump(Sandbox& box, const std::string& file) {
  Command c = sh(box, "yaz-marcdump -o line " + file);
  EXPECT_EQ(c.status, 0) << c.out;
  std::vector<std::string> out;
  std::istringstream in(c.out);
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 4 || line[3] != ' ') continue;
    std::string head = line.substr(0, 7 < line.size() ? 7 : line.size()), rest;
    std::istringstream words(line.size() > 7 ? line.substr(7) : "");
    for (std::string w; words >> w;) rest += (rest.empty() ? "" : " ") + w;
    out.push_back(head + rest);
  }
  return out;
}

// An ISO 2709 record of the fields given as tag and data (MARC-8 by its
// leader: kind 6 refuses a record that says Unicode).
std::string isoRecord(const isotest::Fields& fields) { return isotest::record(fields, "am", ' ', "   "); }

// The sample whose control fields carry subfields (001 00 $a ...): the
// exchange record writes a 00x field as bare text, so its control fields
// are left out of the comparison (its data fields, with the samples'
// combining marks, stay in).
const char* const kSubfieldedControl = "D000015937";

// The lines without the control fields of the record whose 001 line holds
// the id.
std::vector<std::string> withoutRecord(const std::vector<std::string>& lines, const std::string& id) {
  std::vector<std::string> out;
  bool skip = false;
  for (const std::string& l : lines) {
    if (l.compare(0, 3, "001") == 0) skip = l.find(id) != std::string::npos;
    if (!skip || l.compare(0, 2, "00") != 0) out.push_back(l);
  }
  return out;
}

// A structure holding every tag and subfield code that the file's records
// use: LDR b-h, control fields with one subfield, data fields with the
// indicator subfield and their codes.
std::string structureOf(Sandbox& box, const std::string& file) {
  Command c = sh(box, "yaz-marcdump -o line " + file);
  std::map<std::string, std::set<char>> tags;
  std::istringstream in(c.out);
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 4 || line[3] != ' ') continue;
    std::set<char>& codes = tags[line.substr(0, 3)];
    for (size_t at = 0; (at = line.find(" $", at)) != std::string::npos; ++at)
      if (at + 2 < line.size()) codes.insert(line[at + 2]);
  }
  std::string s = "field LDR\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\n";
  for (const auto& [tag, codes] : tags) {
    s += "field " + tag + "\n";
    if (tag.compare(0, 2, "00") == 0) {
      s += "sub a\n";
      continue;
    }
    s += "sub \\xFC\n";
    for (char code : codes) s += std::string("sub ") + code + "\n";
  }
  return s;
}

class DaqUsmarc : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write("daqv.hlp", qeltest::kOperatorHelp);
    box_.mkdir("TMP");
  }
  // The catalogue of the structure with one document; the next number.
  int32_t catalogue(const std::string& structure, const std::string& listOptions = "{I=?} ") {
    box_.write("bazospis", "SYS\nKatalog R " + listOptions + "kat\n");
    EXPECT_EQ(qelfix::build(box_.path("kat"), structure + "doc\n001 $a k0\n"), "");
    return qelfix::built().back() + 1;
  }
  // The database's indexes hold exactly the keys of its documents.
  void audit() {
    // The audit reads the database in this process: its console headless,
    // its screen dropped (the programs' runs set their own).
    setenv("QEL_CONSOLE", "headless", 0);
    setenv("QEL_SCREEN", "/dev/null", 0);
    setenv("QEL_KEYS", "/dev/null", 0);
    qeltest::inDir(box_, [] {
      batchtest::expectAudit("kat", "scratch", true);
      return 0;
    });
  }
  Sandbox box_;
};

// The samples in UTF-8 (yaz-marcdump from MARC-8) imported as kind 10
// UTF-8 and written again in UTF-8 give every line yaz-marcdump prints of
// the originals; the MARC-8 originals imported as ANSEL give the same.
TEST_F(DaqUsmarc, SamplesInUtf8AndAnsel) {
  if (std::FILE* f = std::fopen(kSamples, "rb")) std::fclose(f);
  else GTEST_SKIP() << "no " << kSamples;
  Command c = sh(box_, std::string("zcat ") + kSamples + " > m8.mrc && yaz-marcdump -f MARC-8 -t UTF-8 -o marc m8.mrc > u.mrc");
  ASSERT_EQ(c.status, 0) << c.out;
  const std::vector<std::string> want = dump(box_, "u.mrc");
  ASSERT_GT(want.size(), 200u);
  const std::string structure = structureOf(box_, "u.mrc");
  const std::pair<const char*, const char*> inputs[] = {{"u.mrc", "U N "}, {"m8.mrc", "A N "}};
  for (const auto& [file, answers] : inputs) {
    SCOPED_TRACE(file);
    sh(box_, "rm -f KAT.* kat.* o.mrc");
    const int32_t next = catalogue(structure);
    RunResult r = box_.run("DAQ", {"bazospis"}, importKeys(file, "Z", answers));
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    // New documents take the numbers the document file gives them, not
    // always one after another: the range runs well past them.
    r = box_.run("DAQ", {"bazospis"}, exportKeys("o.mrc", "U", next, next + 200));
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    std::vector<std::string> got = withoutRecord(dump(box_, "o.mrc"), kSubfieldedControl);
    const std::vector<std::string> expected = withoutRecord(want, kSubfieldedControl);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], expected[k]);
  }
}

// A diacritic stored before a letter that the UTF-8 table has no
// precomposed entry for ("~'w") is written in UTF-8 as the letter followed
// by the combining mark, the order Unicode gives it: NFC of the exported
// value is the precomposed letter; a letter of the table ("~:~/o") and an
// escape ("~{x6E}n") carry the mark too.
TEST_F(DaqUsmarc, CombiningMarkFollowsItsLetterInUtf8) {
  box_.write("bazospis", "SYS\nKatalog R {I=?} kat\n");
  ASSERT_EQ(qelfix::build(box_.path("kat"), "field 245\nsub \\xFC\nsub a\n"
                                            "doc\n245 $\xFC 10 $a ~'w ~0n ~'g ~'k~:~/o ~0~{x6E}n\n"), "");
  const int32_t n = qelfix::built().back();
  RunResult r = box_.run("DAQ", {"bazospis"}, exportKeys("o.mrc", "U", n, n));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  Command c = sh(box_, "yaz-marcdump -o line o.mrc | grep '^245' | python3 -c "
                       "'import sys, unicodedata; sys.stdout.write(unicodedata.normalize(\"NFC\", sys.stdin.read()))'");
  ASSERT_EQ(c.status, 0) << c.out;
  // U+1E83 w acute, U+01F9 n grave, U+01F5 g acute, U+1E31 k acute, o
  // stroke with a diaeresis (no precomposed form: U+00F8 U+0308), n grave.
  EXPECT_EQ(c.out, "245 10 $a \xE1\xBA\x83 \xC7\xB9 \xC7\xB5 \xE1\xB8\xB1\xC3\xB8\xCC\x88 \xC7\xB9\n") << c.out;
}

// A catalogue with indexes: the leader field, control fields, 008 with
// subfields, Polish letters and "~" escapes.
const char* const kIndexed =
    "index AU autor 40\n"
    "index TY tytul 60\n"
    "field LDR\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\n"
    "field 001\nsub a\n"
    "field 008\nsub a\n"
    "field 100\nsub \\xFC\nsub a index AU\n"
    "field 245\nsub \\xFC\nsub a index TY\nsub b\nsub c\n";
const char* const kIndexedDocs =
    "doc\nLDR $b n $c a $d m $h +4500\n001 $a k1\n008 $a 240305s1834++++pl+\n"
    "100 $\xFC 1. $a Mickiewicz, Adam.\n245 $\xFC 10 $a Pan Tadeusz / $c Adam Mickiewicz.\n"
    "doc\nLDR $b c $c a $d m\n001 $a k2\n245 $\xFC 00 $a Księga pierwsza : $b Gospodarstwo.\n"
    "doc\n001 $a k3\n245 $\xFC 00 $a Dvo~5r~'ak ~Mżółć~M w ~:Odrze.\n";

// DAQ's own kind 6 export in no coding, imported as kind 6 (or as kind 9
// with USMARC input) and exported again, is the same file byte for byte;
// the indexes hold the new documents' keys.
TEST_F(DaqUsmarc, Kind6ExportReadBackIsByteIdentical) {
  box_.write("bazospis", "SYS\nKatalog R kat\n");
  ASSERT_EQ(qelfix::build(box_.path("kat"), std::string(kIndexed) + kIndexedDocs), "");
  const std::vector<int32_t> n = qelfix::built();
  const std::string noCoding = "\\ENTE \\F4 U \\ENTE N N N N ";
  auto exportRange = [&](const std::string& file, int32_t first, int32_t last) {
    return noCoding + typed(file) + "\\ENTE T \\F7 " + std::to_string(first) + " \\ENTE " + std::to_string(last) +
           " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0";
  };
  RunResult r = box_.run("DAQ", {"bazospis"}, exportRange("a.mrc", n[0], n[2]));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string a = box_.read("a.mrc");
  ASSERT_GT(a.size(), 150u);
  // As kind 6, and as kind 9 answered with USMARC (Z), each into the
  // catalogue as it was.
  const std::pair<const char*, const char*> kinds[] = {{"U", ""}, {"C", "Z "}};
  for (const auto& [kind, answers] : kinds) {
    SCOPED_TRACE(kind);
    sh(box_, "rm -f KAT.* kat.* b.mrc");
    ASSERT_EQ(qelfix::build(box_.path("kat"), std::string(kIndexed) + kIndexedDocs), "");
    r = box_.run("DAQ", {"bazospis"}, importKeys("a.mrc", kind, answers));
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    audit();
    r = box_.run("DAQ", {"bazospis"}, exportRange("b.mrc", n[2] + 1, n[2] + 40));
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(box_.read("b.mrc"), a);
  }
}

// CD ROM text (kind 9, T, documents started by 001) into documents that
// DAQ exports as these golden records.
TEST_F(DaqUsmarc, CdromText) {
  box_.write("bazospis", "SYS\nKatalog R kat\n");
  ASSERT_EQ(qelfix::build(box_.path("kat"), std::string(kIndexed) + kIndexedDocs), "");
  const int32_t next = qelfix::built().back() + 1;
  box_.write("t.txt",
             "\r\n001: c1\r\n008: Lalka;\r\n  tom 1\r\nXYZ: dropped\r\n"
             "001: c2\r\n008: Faraon\r\n");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("t.txt", "C", "T " + typed("001") + "\\ENTE "));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  audit();
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 U \\ENTE N N N N " + typed("c.mrc") + "\\ENTE T \\F7 " +
                                        std::to_string(next) + " \\ENTE " + std::to_string(next + 40) +
                                        " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  Command c = sh(box_, "yaz-marcdump -o line c.mrc");
  EXPECT_EQ(c.status, 0) << c.out;
  // Each value an occurrence of the field's first subfield; 008 is
  // written from its subfields one after another.
  for (const char* line : {"001 c1\n008 Lalkatom 1\n", "001 c2\n008 Faraon\n"})
    EXPECT_NE(c.out.find(line), std::string::npos) << line << "\n" << c.out;
  EXPECT_EQ(c.out.find("dropped"), std::string::npos) << c.out;
}

// Polish records written by YAZ from MARCXML in UTF-8 (composed and
// decomposed), ISO 6937 and Windows 1250, imported as kind 10 in their
// coding, are the same documents: exported in no coding they are the same
// records, with the letters in the database's code page (Mazovia).
TEST_F(DaqUsmarc, PolishRecordsInEveryCodingImportAlike) {
  const std::string text = "Zażółć gęślą jaźń ĄĘŁŃÓŚŹŻĆ";
  // The same text with every Polish letter but ł and Ł decomposed.
  const std::string nfd = "Zaz\xCC\x87o\xCC\x81\xC5\x82" "c\xCC\x81 ge\xCC\xA8s\xCC\x81la\xCC\xA8 jaz\xCC\x81n\xCC\x81 "
                          "A\xCC\xA8" "E\xCC\xA8\xC5\x81N\xCC\x81O\xCC\x81S\xCC\x81Z\xCC\x81Z\xCC\x87" "C\xCC\x81";
  auto xml = [](const std::string& t) {
    return "<collection xmlns=\"http://www.loc.gov/MARC21/slim\"><record><leader>00000nam a2200000 a 4500</leader>"
           "<controlfield tag=\"001\">p1</controlfield><datafield tag=\"245\" ind1=\"1\" ind2=\"0\">"
           "<subfield code=\"a\">" + t + "</subfield></datafield></record></collection>";
  };
  box_.write("p.xml", xml(text));
  box_.write("n.xml", xml(nfd));
  Command c = sh(box_, "yaz-marcdump -i marcxml -o marc p.xml > u.mrc && yaz-marcdump -i marcxml -o marc n.xml > n.mrc && "
                       "yaz-marcdump -i marcxml -o marc -f UTF-8 -t ISO6937 p.xml > i.mrc && "
                       "yaz-marcdump -i marcxml -o marc -f UTF-8 -t CP1250 p.xml > w.mrc");
  ASSERT_EQ(c.status, 0) << c.out;
  const int32_t next = catalogue(kIndexed);
  const std::pair<const char*, const char*> inputs[] = {{"u.mrc", "U"}, {"n.mrc", "U"}, {"i.mrc", "I"}, {"w.mrc", "W"}};
  for (const auto& [file, coding] : inputs) {
    const std::string keys = importKeys(file, "Z", std::string(coding) + " N ");
    RunResult r = box_.run("DAQ", {"bazospis"}, keys.substr(0, keys.find("\\ESC")));
    EXPECT_TRUE(r.screen_contains("Wprowadzono      1  dokument")) << file << "\n" << r.screen_text();
  }
  audit();
  RunResult r = box_.run("DAQ", {"bazospis"}, exportKeys("o.mrc", "N", next, next + 40));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string out = box_.read("o.mrc");
  std::vector<std::string> recs;
  for (size_t from = 0, at; (at = out.find('\x1D', from)) != std::string::npos; from = at + 1)
    recs.push_back(out.substr(from, at + 1 - from));
  ASSERT_EQ(recs.size(), 4u) << out;
  // Mazovia: ż ó ł ć, ę ś ą, ź ń, Ą Ę Ł Ń Ó Ś Ź Ż Ć.
  const std::string mazovia = "Za\xA7\xA2\x92\x8D g\x91\x9El\x86 ja\xA6\xA4 \x8F\x90\x9C\xA5\xA3\x98\xA0\xA1\x95";
  EXPECT_NE(recs[0].find("\x1F" "a" + mazovia + "\x1E"), std::string::npos) << recs[0];
  for (size_t k = 1; k < recs.size(); ++k) EXPECT_EQ(recs[k], recs[0]) << inputs[k].first;
}

// The core's import kinds over kind 6 input: a catalogue holding k1, the
// input k1 (a new title and note) and k2, the identifier 001/a and, for D
// and T, the fields 500 to 500 appended.
TEST_F(DaqUsmarc, ImportKinds) {
  const char* const structure =
      "index NR numery 16\nindex TY tytul 60\n"
      "field 001\nsub a index NR\nfield 245\nsub \\xFC\nsub a index TY\nfield 500\nsub a\n";
  const std::string input = isoRecord({{"001", "k1"}, {"245", "00\x1F" "aNowy"}, {"500", "\x1F" "anowa"}}) +
                            isoRecord({{"001", "k2"}, {"245", "00\x1F" "aDrugi"}});
  struct Case {
    const char* kind;
    const char* answers;  // after the kind and the error reporting
    std::vector<const char*> present, absent;
    int documents;
    const char* endReport;  // Esc for each message of the end report
  };
  const std::string ranges = "0 0 1 / a \\ENTE 5 0 0 \\ENTE 5 0 0 \\ENTE \\ENTE ";
  const Case cases[] = {
      {"P", "", {"$a Stary", "$a Nowy", "$a Drugi"}, {}, 3, ""},
      {"S", "", {"$a Stary", "$a Nowy", "$a Drugi"}, {}, 3, "\\ESC \\ESC "},
      {"W", "0 0 1 / a \\ENTE \\ENTE ", {"$a Nowy", "$a nowa", "$a Drugi"}, {"Stary", "stara"}, 2, "\\ESC "},
      {"D", "", {"$a Stary", "$a stara", "$a nowa", "$a Drugi"}, {"Nowy"}, 2, "\\ESC "},
      {"F", "0 0 1 / a \\ENTE \\ENTE ", {"$a Nowy", "$a nowa"}, {"Stary", "Drugi"}, 1, ""},
      {"T", "", {"$a Stary", "$a stara", "$a nowa"}, {"Nowy", "Drugi"}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    box_.write("bazospis", "SYS\nKatalog R kat\n");
    sh(box_, "rm -f KAT.* kat.*");
    ASSERT_EQ(qelfix::build(box_.path("kat"), std::string(structure) + "doc\n001 $a k1\n245 $\xFC 00 $a Stary\n500 $a stara\n"), "");
    const int32_t first = qelfix::built().back();
    box_.write("in.mrc", input);
    const std::string answers = std::string(c.answers).empty() && (c.kind[0] == 'D' || c.kind[0] == 'T') ? ranges : c.answers;
    RunResult r = box_.run("DAQ", {"bazospis"}, std::string("\\ENTE \\F3 ") + c.kind + " N " + answers + "U \\ENTE " +
                                                  typed("in.mrc") + "\\ENTE \\ESC \\ESC \\F0 " +
                                                  c.endReport + "\\F0 \\F0");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    // The end report of kinds other than P shows the lowest number written,
    // S also reminds of the keys it left out.
    if (c.kind[0] != 'S') audit();
    r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 U \\ENTE N N N N " + typed("o.mrc") + "\\ENTE T \\F7 " +
                                          std::to_string(first) + " \\ENTE " + std::to_string(first + 40) +
                                          " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
    Command d = sh(box_, "yaz-marcdump -o line o.mrc; rm -f o.mrc");
    for (const char* v : c.present) EXPECT_NE(d.out.find(v), std::string::npos) << v << "\n" << d.out;
    for (const char* v : c.absent) EXPECT_EQ(d.out.find(v), std::string::npos) << v << "\n" << d.out;
    size_t docs = 0;
    for (size_t at = 0; (at = d.out.find("\n001 ", at)) != std::string::npos; ++at) ++docs;
    EXPECT_EQ(static_cast<int>(docs), c.documents) << d.out;
  }
}

// The same records written as text, "#" for the field terminator and "^"
// for the subfield delimiter, broken into lines of 80 characters, import
// as kind 4 into the same documents as the binary ones.
TEST_F(DaqUsmarc, TextRecordsImportAsTheBinaryOnes) {
  box_.write("bazospis", "SYS\nKatalog R kat\n");
  ASSERT_EQ(qelfix::build(box_.path("kat"), std::string(kIndexed) + kIndexedDocs), "");
  const std::vector<int32_t> n = qelfix::built();
  auto exportKind4 = [&](const std::string& file, int32_t first, int32_t last) {
    return "\\ENTE \\F4 I \\ENTE " + typed(file) + "\\ENTE T \\F7 " + std::to_string(first) + " \\ENTE " +
           std::to_string(last) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0";
  };
  RunResult r = box_.run("DAQ", {"bazospis"}, exportKind4("a.mrc", n[0], n[2]));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  std::string text = box_.read("a.mrc");
  ASSERT_EQ(text.find_first_of("#^"), std::string::npos);
  for (char& c : text) c = c == '\x1E' ? '#' : c == '\x1F' ? '^' : c;
  std::string lines;
  for (size_t at = 0; at < text.size(); at += 80) lines += text.substr(at, 80) + "\r\n";
  box_.write("t.txt", lines);
  for (const char* file : {"a.mrc", "t.txt"}) {
    SCOPED_TRACE(file);
    sh(box_, "rm -f KAT.* kat.* b.mrc");
    ASSERT_EQ(qelfix::build(box_.path("kat"), std::string(kIndexed) + kIndexedDocs), "");
    r = box_.run("DAQ", {"bazospis"}, importKeys(file, "I"));
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    audit();
    r = box_.run("DAQ", {"bazospis"}, exportKind4("b.mrc", n[2] + 1, n[2] + 40));
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(box_.read("b.mrc"), box_.read("a.mrc"));
  }
}

}  // namespace

}  // namespace daq_usmarc_e2e_test
