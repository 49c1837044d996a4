// Characters of every coding come back as themselves, end to end: control
// fields imported and exported in each coding (bytes and length kept) and
// in UTF-8, a character the output coding lacks written as one substitute
// and counted, Cyrillic through UTF-8 and ANSEL (the blank after ы, the
// capitals Ь and Ъ), MARC-8 escape sequences (Cyrillic and Greek read, a
// set not read kept as its bytes and reported), and the fill character as
// an indicator.  The inputs are written by YAZ (yaz-marcdump converts a
// UTF-8 record into each coding), the outputs read back by yaz-marcdump.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "readers.h"
#include "tests/programs/qel/isorecord.h"

namespace daq_charsets_e2e_test {

namespace {

using daqread::documents;
using daqread::field;
using daqread::records;
using qeltest::Command;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::sh;
using qeltest::typed;

// A record of the fields, its leader saying no coding (a blank at 9).
std::string isoRecord(const isotest::Fields& fields) { return isotest::record(fields, "am", ' ', "   "); }

// Characters (code points) of UTF-8 text.
size_t characters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// The leader's field, control fields, the indicator subfield and codes of
// the data fields.
const char* const kStructure =
    "field LDR\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\n"
    "field 001\nsub a\nfield 005\nsub a\nfield 008\nsub a\n"
    "field 041\nsub \\xFC\nsub a\n"
    "field 100\nsub \\xFC\nsub a\n"
    "field 245\nsub \\xFC\nsub a\nsub b\nsub c\n";

// yaz-marcdump's name of each coding by the letter DAQ asks it by.
struct Coding {
  const char* letter;
  const char* yaz;
};
const Coding kUtf8{"U", "UTF-8"}, kIso6937{"I", "ISO6937"}, kAnsel{"A", "MARC-8"}, kCp1250{"W", "CP1250"};

class DaqCharsets : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write("daqv.hlp", qeltest::kOperatorHelp);
    box_.mkdir("TMP");
  }
  // A new catalogue of the structure; the number its imports start from.
  int32_t catalogue(const std::string& structure = kStructure) {
    sh(box_, "rm -f KAT.* kat.* qel.log");
    box_.write("bazospis", "SYS\nKatalog R {I=?} kat\n");
    EXPECT_EQ(qelfix::build(box_.path("kat"), structure + "doc\n001 $a k0\n"), "");
    return qelfix::built().back() + 1;
  }
  // The UTF-8 file in the coding, as yaz-marcdump writes it (for MARC-8
  // from the decomposed text, the only form its MARC-8 writer takes).
  // decompose: false for text that its MARC-8 writer takes only composed
  // (Korean: NFD splits the syllables into their letters).
  void convert(const std::string& from, const Coding& c, const std::string& to, bool decompose = true) {
    std::string line = std::string("yaz-marcdump -f UTF-8 -t ") + c.yaz + " -o marc " + from + " > " + to;
    if (std::string(c.yaz) == "MARC-8" && decompose)
      line = "yaz-marcdump -o marcxml " + from + " | python3 -c 'import sys, unicodedata; "
             "sys.stdout.write(unicodedata.normalize(\"NFD\", sys.stdin.read()))' > nfd.xml && "
             "yaz-marcdump -i marcxml -f UTF-8 -t MARC-8 -o marc nfd.xml > " + to;
    // The leader says MARC-8 (a blank at 9), as DAQ writes ANSEL.
    if (std::string(c.yaz) == "MARC-8")
      line += " && python3 -c 'import sys; p = sys.argv[1]; r = open(p, \"rb\").read().split(b\"\\x1d\"); "
              "open(p, \"wb\").write(b\"\\x1d\".join(x[:9] + b\" \" + x[10:] if len(x) > 9 else x for x in r))' " + to;
    Command r = sh(box_, line);
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // An import of the file as kind 10 in the coding, 008 whole; errors
  // (N nowhere, E screen, R the log).  `stop`: the key script ends after
  // the file (the end messages left on the screen).
  RunResult import(const std::string& file, const Coding& c, const std::string& errors = "N", bool stop = false) {
    std::string keys = "\\ENTE \\F3 P " + errors + " Z \\ENTE " + c.letter + " N " + typed(file) + "\\ENTE ";
    keys += stop ? "\\ESC " : "\\ESC \\ESC \\ESC \\ESC \\F0 \\F0 \\F0";
    return box_.run("DAQ", {"bazospis"}, keys);
  }
  // Kind 6 of documents first..last in the coding: 00x "+" as blanks, 008
  // whole, "|" kept.  `stop`: the key script ends at the second message
  // after the selection (it stays on the screen).
  RunResult exportIso(const std::string& file, const Coding& c, int32_t first, int32_t last, bool stop = false) {
    sh(box_, "rm -f " + file);
    return box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 U \\ENTE T N " + std::string(c.letter) + " N " + typed(file) +
                                             "\\ENTE T \\F7 " + std::to_string(first) + " \\ENTE " +
                                             std::to_string(last) + " \\ENTE \\ESC " +
                                             (stop ? "" : "\\F0 \\ENTE \\F0 \\F0"));
  }
  // yaz-marcdump's lines of a file read in the coding, in UTF-8 NFC,
  // leaders left out.
  std::string lines(const std::string& file, const Coding& c) {
    Command r = sh(box_, std::string("yaz-marcdump -f ") + c.yaz + " -t UTF-8 -o line " + file +
                             " | grep -v '^[0-9][0-9][0-9][0-9][0-9]' | python3 -c "
                             "'import sys, unicodedata; sys.stdout.write(unicodedata.normalize(\"NFC\", sys.stdin.read()))'");
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  Sandbox box_;
};

// Control fields holding letters of each coding, imported from it and
// exported to it, are the same bytes (so the same length); exported in
// UTF-8 they are the original text.
TEST_F(DaqCharsets, ControlFieldsComeBackInEveryCoding) {
  const std::string f008 = "240305s1834    pl ó          000 0 pol d";
  ASSERT_EQ(characters(f008), 40u);
  box_.write("base.mrc", isoRecord({{"001", "é1ąŁ"}, {"005", "żółć Ö ~"}, {"008", f008},
                                    {"245", isotest::field("10", "$aTytuł")}}));
  const std::string want = lines("base.mrc", kUtf8);
  ASSERT_NE(want.find("001 é1ąŁ"), std::string::npos) << want;
  for (const Coding& c : {kUtf8, kIso6937, kAnsel, kCp1250}) {
    SCOPED_TRACE(c.yaz);
    const int32_t next = catalogue();
    convert("base.mrc", c, "in.mrc");
    RunResult r = import("in.mrc", c);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    r = exportIso("same.mrc", c, next, next + 40);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    const std::vector<std::string> in = records(box_.read("in.mrc")), out = records(box_.read("same.mrc"));
    ASSERT_EQ(out.size(), 1u);
    for (const char* tag : {"001", "005", "008"}) EXPECT_EQ(field(out[0], tag), field(in[0], tag)) << tag;
    r = exportIso("u.mrc", kUtf8, next, next + 40);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(lines("u.mrc", kUtf8), want);
  }
}

// The characters no single-byte coding has: 001 é1 and an 008 with a
// non-breaking space come back from UTF-8 to UTF-8 byte for byte, the 008
// 40 characters long.
TEST_F(DaqCharsets, Utf8ControlFieldsKeepEveryCharacter) {
  const std::string f008 = "240305s1834    pl \xC2\xA0          000 0 rus d";
  ASSERT_EQ(characters(f008), 40u);
  box_.write("in.mrc", isoRecord({{"001", "é1"}, {"005", "Жż ß€"}, {"008", f008}}));
  const int32_t next = catalogue();
  RunResult r = import("in.mrc", kUtf8);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  r = exportIso("out.mrc", kUtf8, next, next + 40);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> out = records(box_.read("out.mrc"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(field(out[0], "001"), "é1");
  EXPECT_EQ(field(out[0], "005"), "Жż ß€");
  EXPECT_EQ(field(out[0], "008"), f008);
}

// A character that the output coding lacks is one "?" in a control field:
// the field keeps its length, and the export says in how many documents.
// Neither Windows 1250 nor ISO 6937 has Cyrillic letters.
TEST_F(DaqCharsets, ALackingCharacterIsOneSubstituteAndCounted) {
  const std::string f008 = "240305s1834    pl \xD1\x8B          000 0 rus d";
  box_.write("in.mrc", isoRecord({{"001", "Жé1"}, {"008", f008}}) + isoRecord({{"001", "k2"}}));
  const int32_t next = catalogue();
  RunResult r = import("in.mrc", kUtf8);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  struct Case {
    Coding coding;
    const char* e001;  // é in the coding
  };
  for (const Case& c : {Case{kCp1250, "?\xE9" "1"}, Case{kIso6937, "?\xC2" "e1"}}) {
    SCOPED_TRACE(c.coding.yaz);
    // The key script ends at the report, so that it stays on the screen.
    r = exportIso("out.mrc", c.coding, next, next + 40, true);
    EXPECT_TRUE(r.screen_contains("W      1 dok. znaki spoza kodowania w polach 00x")) << r.screen_text();
    const std::vector<std::string> out = records(box_.read("out.mrc"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(field(out[0], "001"), c.e001);
    EXPECT_EQ(field(out[0], "008"), "240305s1834    pl ?          000 0 rus d");
  }
}

// Cyrillic in UTF-8: the blank after ы is kept, Ь and Ъ are themselves;
// exported in UTF-8 the same bytes, in ANSEL the MARC-8 that YAZ writes.
TEST_F(DaqCharsets, CyrillicRoundTripsThroughUtf8AndAnsel) {
  const std::string a = "Судьбы разведчиков.", b = "СУДЬБЫ, ОБЪЕКТ ъь ы Ы.";
  box_.write("in.mrc", isoRecord({{"001", "c1"}, {"245", isotest::field("10", "$a" + a + "$b" + b)}}));
  const int32_t next = catalogue();
  RunResult r = import("in.mrc", kUtf8);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  // Stored: every letter an escape, the blank after ы not merged into it.
  std::string stored;
  for (const std::string& d : documents(box_.path("kat"), next)) stored += d + "\n";
  EXPECT_NE(stored.find("245/a=~{1057}S~{1091}u~{1076}d~{1100}'~{1073}b~{1099}y ~{1088}r"), std::string::npos) << stored;
  EXPECT_NE(stored.find("~{1068}'~{1041}B~{1067}Y, ~{1054}O~{1041}B~{1066}\""), std::string::npos) << stored;
  r = exportIso("u.mrc", kUtf8, next, next + 40);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> out = records(box_.read("u.mrc"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(field(out[0], "245"), isotest::field("10", "$a" + a + "$b" + b));
  r = exportIso("m.mrc", kAnsel, next, next + 40);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  convert("in.mrc", kAnsel, "yaz.mrc");
  EXPECT_EQ(field(records(box_.read("m.mrc"))[0], "245"), field(records(box_.read("yaz.mrc"))[0], "245"));
  EXPECT_EQ(lines("m.mrc", kAnsel), "001 c1\n245 10 $a " + a + " $b " + b + "\n\n");
}

// MARC-8 records (written by YAZ) read as ANSEL: Cyrillic and Greek into
// the database's escapes, Korean (the CJK set) kept as its bytes and
// reported with the record's number and the set; exported in ANSEL the
// file is the input byte for byte, in UTF-8 the text YAZ reads from it.
TEST_F(DaqCharsets, Marc8EscapeSequences) {
  box_.write("r1.mrc", isoRecord({{"001", "r1"}, {"100", isotest::field("1 ", "$aЗабара, Олена")},
                                  {"245", isotest::field("10", "$aΑθήνα :$bκαι Ελλάς")}}));
  box_.write("r2.mrc", isoRecord({{"001", "r2"}, {"245", isotest::field("10", "$a조선 ;$b문학")}}));
  box_.write("r3.mrc", isoRecord({{"001", "r3"}, {"245", isotest::field("00", "$aŻółw")}}));
  convert("r1.mrc", kAnsel, "m1.mrc");
  convert("r2.mrc", kAnsel, "m2.mrc", false);
  convert("r3.mrc", kAnsel, "m3.mrc");
  ASSERT_EQ(sh(box_, "cat m1.mrc m2.mrc m3.mrc > in.mrc").status, 0);
  ASSERT_NE(box_.read("in.mrc").find("\x1B(NzABARA\x1B(B, \x1B(NoLENA\x1B(B"), std::string::npos);
  ASSERT_NE(box_.read("in.mrc").find("\x1B$1"), std::string::npos);
  const int32_t next = catalogue();
  RunResult r = import("in.mrc", kAnsel, "R", true);
  EXPECT_TRUE(r.screen_contains("Rekordów ze znakami MARC-8 zachowanymi bez odczytu:      1")) << r.screen_text();
  const std::string log = box_.read("qel.log");
  EXPECT_NE(log.find("Znaki MARC-8 zachowane bez odczytu: rekord nr 2, ESC $1 CJK (EACC)"), std::string::npos) << log;
  EXPECT_EQ(log.find("rekord nr 1,"), std::string::npos) << log;
  // Stored: the Cyrillic as escapes, the Greek as the Greek escapes.
  const std::vector<std::string> docs = documents(box_.path("kat"), next);
  std::string all;
  for (const std::string& d : docs) all += d + "\n";
  EXPECT_NE(all.find("100/a=~{1047}Z~{1072}a~{1073}b~{1072}a~{1088}r~{1072}a, ~{1054}O"), std::string::npos) << all;
  EXPECT_NE(all.find("245/a=~^A~^t~'~^i~^n~^a"), std::string::npos) << all;
  EXPECT_NE(all.find("245/a=~{#"), std::string::npos) << all;
  // Back to ANSEL: the input's bytes.
  r = exportIso("m.mrc", kAnsel, next, next + 40);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("m.mrc"), box_.read("in.mrc"));
  // In UTF-8: the text of the records read; the Korean one a substitute.
  r = exportIso("u.mrc", kUtf8, next, next + 40);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string got = lines("u.mrc", kUtf8);
  EXPECT_NE(got.find("100 1  $a Забара, Олена\n245 10 $a Αθήνα : $b και Ελλάς\n"), std::string::npos) << got;
  EXPECT_NE(got.find("245 00 $a Żółw\n"), std::string::npos) << got;
  EXPECT_NE(got.find("245 10 $a \xEF\xBF\xBD"), std::string::npos) << got;
}

// The fill character "|" as an indicator is kept by the USMARC readers
// (kinds 6 and 10) and the ISO 2709 reader (kind 4).
TEST_F(DaqCharsets, FillIndicatorIsKept) {
  box_.write("in.mrc", isoRecord({{"001", "f1"}, {"041", isotest::field("| ", "$apol")},
                                  {"245", isotest::field("1|", "$aTytul")}, {"100", isotest::field("||", "$aX")}}));
  const std::pair<const char*, const char*> kinds[] = {{"U", ""}, {"Z", "U N "}, {"I", ""}};
  for (const auto& [kind, answers] : kinds) {
    SCOPED_TRACE(kind);
    const int32_t next = catalogue();
    RunResult r = box_.run("DAQ", {"bazospis"}, std::string("\\ENTE \\F3 P N ") + kind + " \\ENTE " + answers +
                                                    typed("in.mrc") + "\\ENTE \\ESC \\ESC \\ESC \\F0 \\F0 \\F0");
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    r = exportIso("out.mrc", kUtf8, next, next + 40);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string got = lines("out.mrc", kUtf8);
    EXPECT_NE(got.find("041 |  $a pol\n"), std::string::npos) << got;
    EXPECT_NE(got.find("245 1| $a Tytul\n"), std::string::npos) << got;
    EXPECT_NE(got.find("100 || $a X\n"), std::string::npos) << got;
  }
}

}  // namespace

}  // namespace daq_charsets_e2e_test
