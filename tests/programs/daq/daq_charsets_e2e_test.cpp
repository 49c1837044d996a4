// Characters of every coding come back as themselves, end to end: control
// fields imported and exported in each coding (bytes and length kept) and
// in UTF-8, a character the output coding lacks written as one substitute
// and counted, Cyrillic through UTF-8 and ANSEL (the blank after ы, the
// capitals Ь and Ъ), MARC-8 escape sequences (Cyrillic and Greek read, a
// set not read kept as its bytes and reported), and the fill character as
// an indicator.  The inputs are written by YAZ (yaz-marcdump converts a
// UTF-8 record into each coding), the outputs read back by yaz-marcdump.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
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
    const std::string said = "Znaki spoza kodowania zast\xC4\x85pione w 1 dok.: 2 znak\xC3\xB3w, nr " + std::to_string(next);
    EXPECT_TRUE(r.screen_contains(said)) << r.screen_text();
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

// The fields of an ISO 2709 file as charsets/marc8.py gives them ("tag",
// a tab and the text, NFC): of UTF-8 records (`how` "--utf8"), or of
// MARC-8 records as MARC::Charset reads them ("--read").
std::string marc8Fields(Sandbox& box, const std::string& how, const std::string& file) {
  Command r = sh(box, "python3 " + qeltest::source_path("tests/programs/daq/charsets/marc8.py") + " " + how + " " + file);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

// The text of marc8Fields as the database keeps it, by the rules of the
// stored form: packing drops a data field's leading and
// trailing blanks and makes every run of blanks one.
std::string asStored(const std::string& fields) {
  std::string out;
  std::istringstream in(fields);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (line.compare(0, 2, "00") == 0) {
      out += line + "\n";
      continue;
    }
    std::string text = line.substr(tab + 1), packed;
    for (char c : text)
      if (c != ' ' || (!packed.empty() && packed.back() != ' ')) packed += c;
    while (!packed.empty() && packed.back() == ' ') packed.pop_back();
    out += line.substr(0, tab + 1) + packed + "\n";
  }
  return out;
}

// Every code of every MARC-8 set as LC writes the sets (blanks and
// punctuation inside a set, ESC s, extended sets as G1), LC's Cyrillic
// texts, diacritics before and after escape sequences, MARC::Charset's
// MARC-8 of several scripts and a control field with a Cyrillic run
// (charsets/marc8.py writes them with the text the LC tables give):
// imported as ANSEL, exported in UTF-8 every field is that text, nothing
// kept unread (but for the rules of the stored form: asStored); exported in
// ANSEL (DAQ's MARC-8), MARC::Charset reads the same text, and imported
// again it comes back the same.
TEST_F(DaqCharsets, EveryCodeOfEveryMarc8SetIsRead) {
  Command g = sh(box_, "python3 " + qeltest::source_path("tests/programs/daq/charsets/marc8.py") + " sets 2>/dev/null");
  ASSERT_EQ(g.status, 0) << g.out;
  const std::string want = asStored(box_.read("sets.txt"));
  ASSERT_NE(want.find("500\tСудьбы разведчиков.\n"), std::string::npos);
  ASSERT_NE(want.find("500\tобЪект\n"), std::string::npos);
  // Documents are numbered by their first block: long ones far apart.
  constexpr int32_t kAll = 99999;
  const std::string structure = "field 001\nsub a\nfield 008\nsub a\nfield 500\nsub \\xFC\nsub a\n";
  int32_t next = catalogue(structure);
  RunResult r = import("sets.mrc", kAnsel, "R", true);
  EXPECT_FALSE(r.screen_contains("bez znaku")) << r.screen_text();
  std::string stored;
  for (const std::string& d : documents(box_.path("kat"), next)) stored += d + "\n";
  const size_t unread = stored.find("~N");
  EXPECT_EQ(unread, std::string::npos) << stored.substr(unread < 200 ? 0 : unread - 200, 400);
  EXPECT_EQ(stored.find("~{#"), std::string::npos);
  r = exportIso("u.mrc", kUtf8, next, next + kAll);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(marc8Fields(box_, "--utf8", "u.mrc"), want);
  // DAQ's own MARC-8.
  r = exportIso("a.mrc", kAnsel, next, next + kAll, true);
  EXPECT_FALSE(r.screen_contains("zast")) << r.screen_text();
  EXPECT_EQ(marc8Fields(box_, "--read", "a.mrc"), want);
  next = catalogue(structure);
  r = import("a.mrc", kAnsel);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  r = exportIso("u2.mrc", kUtf8, next, next + kAll);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(marc8Fields(box_, "--utf8", "u2.mrc"), want);
}

// Texts that older exports wrote as escape text in ANSEL (Greek with
// accents, Vietnamese letters, ALA-LC letters with a dot below, sub- and
// superscripts, Hebrew, Arabic, CJK), imported from UTF-8 and exported in
// ANSEL: YAZ and MARC::Charset read the text; nothing is replaced; the
// ANSEL imported again is stored as the UTF-8 was, byte for byte (one
// stored form whichever coding brought a character).
TEST_F(DaqCharsets, AnselWritesEveryMarc8Character) {
  const std::vector<std::string> texts = {
      "Αθήνα, Παπαδόπουλος",
      "ả ạ ẹ ọ ẻ ỏ ẽ ẑ ȧ ȯ ǒ ǫ ȩ ḁ Ả Ạ Ẹ Ọ Ẻ Ỏ Ẽ Ẑ Ȧ Ȯ Ǒ Ǫ Ȩ Ḁ",
      "Daṿid ḳ ḍ ṛ ṇ ṃ ḷ ẓ",
      "H₂O m² x³",
      "שָׁלוֹם",
      "العربية",
      "中文 日本語",
  };
  isotest::Fields fields = {{"001", "t1"}};
  std::string want;
  for (const std::string& t : texts) {
    fields.push_back({"245", isotest::field("00", "$a" + t)});
    want += "245\t" + t + "\n";
  }
  box_.write("in.mrc", isoRecord(fields));
  const int32_t first = catalogue();
  RunResult r = import("in.mrc", kUtf8);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  r = exportIso("a.mrc", kAnsel, first, first + 40, true);
  EXPECT_FALSE(r.screen_contains("zast")) << r.screen_text();
  EXPECT_EQ(box_.read("a.mrc").find("~{"), std::string::npos);
  const std::string got = marc8Fields(box_, "--read", "a.mrc");
  EXPECT_EQ(got, "001\tt1\n" + want);
  // YAZ reads the same.
  const std::string yaz = lines("a.mrc", kAnsel);
  for (const std::string& t : texts) EXPECT_NE(yaz.find("$a " + t + "\n"), std::string::npos) << t << "\n" << yaz;
  const std::vector<std::string> fromUtf8 = documents(box_.path("kat"), first);
  const int32_t second = catalogue();
  r = import("a.mrc", kAnsel);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(documents(box_.path("kat"), second), fromUtf8);
  // The letter with the dot below is stored as its escape and letter (an
  // index key then holds the letter), from either coding.
  std::string stored;
  for (const std::string& d : fromUtf8) stored += d + "\n";
  EXPECT_NE(stored.find("245/a=Da~8vid ~8k ~8d ~8r ~8n ~8m ~8l ~8z"), std::string::npos) << stored;
}

// Diacritics stay with their letters: before and after an escape
// sequence, beside a Cyrillic part, and a diacritic that ends a value
// standing on no letter.  Imported from MARC-8, exported in ANSEL and
// imported again (twice), and through UTF-8, the stored documents are the
// same; exported in UTF-8 the text is MARC::Charset's (the dangling mark
// on a no-break space, where MARC::Charset and YAZ drop it).
TEST_F(DaqCharsets, DiacriticsStayWithTheirLetters) {
  const std::string esc = "\x1B";
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Lo\xE2", "Lo\xC2\xA0\xCC\x81"},
      {esc + "(NA" + esc + "s\xEF" "a", "аa\xCC\x90"},
      {esc + "(NA\xF2" "B" + esc + "s", "аб\xCC\xA3"},
      {"a\xE2" + esc + "(NB" + esc + "s", "aб\xCC\x81"},
      {"Da\xF2vid, Lo \xE2", "Daṿid, Lo \xC2\xA0\xCC\x81"},
      {"x\xF2 y", "x \xCC\xA3y"},
  };
  isotest::Fields fields = {{"001", "d1"}};
  std::string want = "001\td1\n";
  for (const auto& [marc8, text] : values) {
    fields.push_back({"245", isotest::field("00", "$a" + marc8)});
    want += "245\t" + text + "\n";
  }
  box_.write("in.mrc", isoRecord(fields));
  int32_t next = catalogue();
  RunResult r = import("in.mrc", kAnsel);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> first = documents(box_.path("kat"), next);
  r = exportIso("u.mrc", kUtf8, next, next + 40);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  box_.write("want.txt", want);
  const std::string nfcWant =
      sh(box_, "python3 -c 'import unicodedata; print(unicodedata.normalize(\"NFC\", open(\"want.txt\").read()), end=\"\")'").out;
  EXPECT_EQ(marc8Fields(box_, "--utf8", "u.mrc"), nfcWant);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    r = exportIso("a.mrc", kAnsel, next, next + 40);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    next = catalogue();
    r = import("a.mrc", kAnsel);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(documents(box_.path("kat"), next), first);
  }
  next = catalogue();
  r = import("u.mrc", kUtf8);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(documents(box_.path("kat"), next), first);
}

// Every export that replaces a character says how many, in which
// documents, on the screen and in the session log: bytes that an older
// import kept as they came, a Cyrillic letter, the low double quote, the
// s with a breve (which ISO 6937 does not combine), the micro sign, the
// Greek capital omega; each coding writes what it has (ISO 6937 and
// Windows 1250 their micro sign, ISO 6937 its ohm sign, ANSEL the Cyrillic
// and Greek sets, which have no micro sign; the right double quote each
// coding's own, ANSEL's in the Arabic set; the delimited export the
// escapes of the micro sign and the quote, outside its code page).
// ISO 6937 writes a substitute that iconv (YAZ) reads, so the subfield is
// read whole.
TEST_F(DaqCharsets, EveryExportSaysWhatItReplaced) {
  // A document with bytes kept as they came (as older imports of MARC-8
  // stored them), then one imported from UTF-8.
  sh(box_, "rm -f KAT.* kat.* qel.log");
  box_.write("bazospis", "SYS\nKatalog R {I=?} kat\n");
  ASSERT_EQ(qelfix::build(box_.path("kat"), std::string(kStructure) + "doc\n001 $a s2\n245 $a k~{#E0E1}?t\n"), "");
  const int32_t kept = qelfix::built().back(), next = kept + 1;
  box_.write("in.mrc", isoRecord({{"001", "s1"}, {"245", isotest::field("00", "$aЖ „x” µΩ res\xCC\x86" "enja")}}));
  RunResult r = import("in.mrc", kUtf8);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  struct Case {
    char kind;
    std::string dialog;
    int documents, characters;
    std::string written;  // the first document's text (after "$a" in ISO kinds)
  };
  const std::string n1 = std::to_string(next), n2 = std::to_string(kept);
  const Case cases[] = {
      {'U', "T N I N", 2, 4, "? ?x\xBA \xB5\xE0 re?enja"},
      {'U', "T N W N", 2, 4, "? \x84x\x94 \xB5? re?enja"},
      // ANSEL: Ж 0x76 of basic Cyrillic, Ω 0x5D of basic Greek (the LC
      // tables), the breve 0xE6 before its letter.
      {'U', "T N A N", 1, 2, "\x1B(Nv\x1B(B ?x\x1B(3y\x1B(B ?\x1B(S]\x1B(B re\xE6senja"},
      {'U', "T N U N", 1, 1, "Ж „x” µΩ res\xCC\x86" "enja"},
      {'R', "\\; \\ENTE W / N", 2, 4, ""},
      {'T', "N U N N", 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + c.dialog);
    sh(box_, "rm -f out.txt qel.log");
    r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 " + std::string(1, c.kind) + " \\ENTE " + c.dialog + " " +
                                          typed("out.txt") + "\\ENTE T \\F7 " + n2 + " \\ENTE " + n1 + " \\ENTE \\ESC ");
    std::string said = "Znaki spoza kodowania zast\xC4\x85pione w " + std::to_string(c.documents) + " dok.: " +
                       std::to_string(c.characters) + " znak\xC3\xB3w, nr ";
    // Which documents: the kept bytes' (n2) where the coding lacks them.
    const bool keptOnly = c.kind == 'T' || (c.kind == 'U' && c.dialog == "T N U N");
    said += c.documents == 2 ? n2 + " " + n1 : keptOnly ? n2 : n1;
    EXPECT_TRUE(r.screen_contains(said)) << said << "\n" << r.screen_text();
    EXPECT_NE(box_.read("qel.log").find(qelfix::mz(said)), std::string::npos) << box_.read("qel.log");
    if (c.written.empty()) continue;
    const std::vector<std::string> out = records(box_.read("out.txt"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(field(out[1], "245"), "00\x1F" "a" + c.written);
  }
  // YAZ reads ISO 6937's substitutes: the subfield whole.
  sh(box_, "rm -f out.txt");
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 U \\ENTE T N I N " + typed("out.txt") + "\\ENTE T \\F7 " + n1 +
                                        " \\ENTE " + n1 + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
  EXPECT_NE(lines("out.txt", kIso6937).find("$a ? ?x” µΩ re?enja"), std::string::npos) << lines("out.txt", kIso6937);
}

// Letters with their combining marks imported from UTF-8 and exported:
// in ISO 6937 each is written whole where the coding has it, else it is
// one counted substitute, and iconv and YAZ read the value whole (no
// diacritic dangling on a substitute, a blank, another diacritic or the
// next letter); in ANSEL the Vietnamese horn letters with a tone mark are
// written and read back by MARC::Charset; in UTF-8 the text comes back
// composed (NFC), the micro sign as the micro sign.
TEST_F(DaqCharsets, LettersWithTheirMarksAreWrittenWholeOrSaid) {
  const int32_t first = catalogue();
  const std::string lc = "\xD0\xB7\xD0\xB0\xCC\x81\xD0\xBC\xD0\xBE\xD0\xBA e\xCC\x81\xCC\x81 Lo \xCC\x81x "
                         "s'ouvre a\xCC\x81\xCC\x81 ta voix \xCE\xB7\xCC\x81 \xC2\xB5";
  const std::string vietnamese = "\xE1\xBB\x9B \xE1\xBB\x9D \xE1\xBB\x9F \xE1\xBB\xA1 \xE1\xBB\xA3 "
                                 "\xE1\xBB\xA9 \xE1\xBB\xAB \xE1\xBB\xAD \xE1\xBB\xAF \xE1\xBB\xB1 "
                                 "\xE1\xBB\x9A \xE1\xBB\xB0";
  box_.write("in.mrc", isoRecord({{"001", "v1"}, {"245", isotest::field("00", "$a" + lc)}}) +
                           isoRecord({{"001", "v2"}, {"245", isotest::field("00", "$a" + vietnamese)}}));
  RunResult r = import("in.mrc", kUtf8);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();

  // ISO 6937: за́мок is five substitutes (а́ one), then one for é with a
  // second acute, for the acute on the blank, for á with a second acute,
  // for η with the acute: 9.
  r = exportIso("out.iso", kIso6937, first, first);
  const std::string said = "Znaki spoza kodowania zast\xC4\x85pione w 1 dok.: 9 znak\xC3\xB3w, nr " + std::to_string(first);
  EXPECT_TRUE(r.screen_contains(said)) << said << "\n" << r.screen_text();
  std::vector<std::string> out = records(box_.read("out.iso"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(field(out[0], "245"), "00\x1F" "a????? ? Lo?x s'ouvre ? ta voix ? \xB5");
  Command iconv = sh(box_, "iconv -f ISO_6937 -t UTF-8 out.iso > /dev/null");
  EXPECT_EQ(iconv.status, 0) << iconv.out;
  EXPECT_NE(lines("out.iso", kIso6937).find("$a ????? ? Lo?x s'ouvre ? ta voix ? µ"), std::string::npos)
      << lines("out.iso", kIso6937);

  // ANSEL: each tone mark before the horn letter, nothing substituted;
  // MARC::Charset reads the text back.
  r = exportIso("out.ans", kAnsel, first + 1, first + 1);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Znaki spoza kodowania")) << r.screen_text();
  out = records(box_.read("out.ans"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(field(out[0], "245"), "00\x1F" "a\xE2\xBC \xE1\xBC \xE0\xBC \xE4\xBC \xF2\xBC \xE2\xBD \xE1\xBD "
                                  "\xE0\xBD \xE4\xBD \xF2\xBD \xE2\xAC \xF2\xAD");
  box_.write("value.m8", field(out[0], "245").substr(4));
  Command perl = sh(box_, "perl -MMARC::Charset=marc8_to_utf8 -MUnicode::Normalize -e 'local $/; binmode STDOUT, "
                          "\":utf8\"; print NFC(marc8_to_utf8(<STDIN>))' < value.m8");
  EXPECT_EQ(perl.out, vietnamese);

  // UTF-8: composed, the micro sign itself.
  r = exportIso("out.utf", kUtf8, first, first);
  out = records(box_.read("out.utf"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(field(out[0], "245"), "00\x1F" "a\xD0\xB7\xD0\xB0\xCC\x81\xD0\xBC\xD0\xBE\xD0\xBA \xC3\xA9\xCC\x81 Lo "
                                  "\xCC\x81x s'ouvre \xC3\xA1\xCC\x81 ta voix \xCE\xAE \xC2\xB5");
}

// A document too long for the record's digits in the chosen coding is
// left out of the export and named, on the screen and in the session
// log; the documents around it are written.
TEST_F(DaqCharsets, ADocumentTooLongIsNamed) {
  // Three subfields of 3400 characters: a field longer than its four
  // digits hold.
  // digits hold; then one value longer than a line of the document's
  // layout.
  const std::string part(3400, 'x');
  catalogue(std::string(kStructure) + "doc\n001 $a d1\n245 $a krotki\n" + "doc\n001 $a d2\n245 $a " + part + " $b " +
            part + " $c " + part + "\n" + "doc\n001 $a d3\n245 $a " + std::string(10000, 'y') + "\n" +
            "doc\n001 $a d4\n245 $a inny\n");
  // Built in that order, the catalogue's own document after them.
  const std::vector<int32_t> built = qelfix::built();
  ASSERT_GE(built.size(), 5u);
  const int32_t first = built[built.size() - 5], last = built[built.size() - 2];
  const int32_t longOnes[] = {built[built.size() - 4], built[built.size() - 3]};
  for (const Coding& c : {kUtf8, kAnsel}) {
    SCOPED_TRACE(c.yaz);
    sh(box_, "rm -f qel.log");
    auto said = [](int32_t n) { return "Za d\xC5\x82ugi dokument, pomini\xC4\x99to dokument nr " + std::to_string(n); };
    // The key script ends at the second message after the selection: the
    // second document's stays on the screen.
    RunResult r = exportIso("out.mrc", c, first, last, true);
    EXPECT_TRUE(r.screen_contains(said(longOnes[1]))) << r.screen_text();
    // Each message taken with Esc, the export ends.
    sh(box_, "rm -f out.mrc qel.log");
    r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 U \\ENTE T N " + std::string(c.letter) + " N " + typed("out.mrc") +
                                          "\\ENTE T \\F7 " + std::to_string(first) + " \\ENTE " + std::to_string(last) +
                                          " \\ENTE \\ESC \\ESC \\ESC \\F0 \\ENTE \\F0 \\F0");
    for (const int32_t n : longOnes)
      EXPECT_NE(box_.read("qel.log").find(qelfix::mz(said(n))), std::string::npos) << box_.read("qel.log");
    const std::vector<std::string> out = records(box_.read("out.mrc"));
    ASSERT_EQ(out.size(), 2u) << r.screen_text();
    EXPECT_EQ(field(out[0], "001"), "d1");
    EXPECT_EQ(field(out[1], "001"), "d4");
  }
}

// A night import under the list entry's key script (WS=), started as cron
// starts it (no terminal, standard input /dev/null, a bare environment).
// Where the coding question is not asked, each record is read in the
// coding its leader's position 9 states ("a" UTF-8, a blank MARC-8),
// named in the session log; the records come in as the same import with
// the coding answered stores them.  A UTF-8 record with bytes that are not
// UTF-8 is counted and said, in the log too.  With I=? on the entry the
// question is asked and the script answers it: each coding the question
// offers (ISO 6937 among them, which no leader states) is read as
// answered, whatever the leader says, and the log names no leader's
// coding.
TEST_F(DaqCharsets, ANightImportTakesEachRecordsCodingFromItsLeader) {
  const std::string text = "Żeromski: Przedwiośnie, Ἀθῆναι, Москва, Nguyễn";
  box_.write("u.mrc", isotest::record({{"001", "n1"}, {"245", isotest::field("00", "$a" + text)}}, "am", 'a', "   "));
  convert("u.mrc", kAnsel, "m.mrc");
  // Both codings in one file, and a record in "UTF-8" with a Latin-2 byte.
  box_.write("mix.mrc", box_.read("m.mrc") + box_.read("u.mrc") +
                            isotest::record({{"001", "n3"}, {"245", isotest::field("00", "$aZ\xAF" "ab")}}, "am", 'a', "   "));
  // Letters every single-byte coding has, in each coding the question
  // offers; the leaders keep what the UTF-8 record says ("a"), so only the
  // answer tells the coding.
  const std::string polish = "Żeromski: Przedwiośnie, Gęślą jaźń, Łódź";
  box_.write("p.mrc", isotest::record({{"001", "p1"}, {"245", isotest::field("00", "$a" + polish)}}, "am", 'a', "   "));
  convert("p.mrc", kIso6937, "pi.mrc");
  convert("p.mrc", kAnsel, "pm.mrc");
  convert("p.mrc", kCp1250, "pw.mrc");
  for (const char* f : {"pi.mrc", "pw.mrc"})
    ASSERT_EQ(box_.read(f).find("\xC5\xBB"), std::string::npos) << f << " holds UTF-8";
  struct Night {
    const char* file;
    const char* answer;                // the coding answered through I=?; "" not asked
    std::vector<const char*> codings;  // what the log names, in order
  };
  // The title lines of the stored documents, one string a document.
  auto titles = [&](int32_t next) {
    std::vector<std::string> out(1);
    for (const std::string& line : documents(box_.path("kat"), next)) {
      if (line == "--") out.emplace_back();
      else if (line.compare(0, 4, "245/") == 0) out.back() += line + "\n";
    }
    out.pop_back();
    return out;
  };
  // What an import with the coding answered at the terminal stores.
  auto askedOf = [&](const std::string& file, const Coding& c) {
    const int32_t next = catalogue();
    RunResult r = import(file, c);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::vector<std::string> t = titles(next);
    return t.empty() ? std::string() : t[0];
  };
  const std::string asked = askedOf("u.mrc", kUtf8);
  ASSERT_EQ(askedOf("m.mrc", kAnsel), asked);
  ASSERT_NE(asked.find(qelfix::mz("Żeromski")), std::string::npos) << asked;
  const std::string askedPolish = askedOf("p.mrc", kUtf8);
  ASSERT_NE(askedPolish.find(qelfix::mz("Gęślą jaźń, Łódź")), std::string::npos) << askedPolish;
  const char* const kLeaderLine = "Kodowanie wg pozycji 9 nagłówka od rekordu nr ";
  for (const Night& n : {Night{"u.mrc", "", {"UTF-8"}}, Night{"m.mrc", "", {"MARC-8 (ANSEL)"}},
                         Night{"mix.mrc", "", {"MARC-8 (ANSEL)", "UTF-8"}}, Night{"pi.mrc", "I", {}},
                         Night{"pw.mrc", "W", {}}, Night{"pm.mrc", "A", {}}, Night{"pm.mrc", "B", {}},
                         Night{"p.mrc", "U", {}}}) {
    SCOPED_TRACE(std::string(n.file) + " " + n.answer);
    const bool answered = n.answer[0] != 0;
    const int32_t next = catalogue();
    box_.write("bazospis", std::string("SYS\nKatalog R {WS=noc.skr") + (answered ? ",I=?" : "") + "} kat\n");
    // Errors reported in the log for the mixed file and the answered
    // codings, nowhere for the others: the leader's coding is logged
    // either way.
    const std::string report = std::string(n.file) == "mix.mrc" || answered ? "R" : "N";
    const std::string answers = answered ? std::string(n.answer) + " N " : "";
    box_.write("noc.skr", "\\F3 P " + report + " Z \\ENTE " + answers + typed(n.file) +
                              "\\ENTE \\ESC \\ESC \\ESC \\F0 \\F0 \\F0\n");
    qeltest::RunOptions cron;
    cron.night = true;
    RunResult r = box_.run("DAQ", {"bazospis", "1"}, "", cron);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string log = box_.read("qel.log");
    const std::vector<std::string> docs = titles(next);
    if (answered) {
      ASSERT_EQ(docs.size(), 1u) << r.err << log;
      EXPECT_EQ(docs[0], askedPolish);
      EXPECT_EQ(log.find(qelfix::mz(kLeaderLine)), std::string::npos) << log;
      EXPECT_NE(log.find(qelfix::mz("Liczba wprowadzonych dokumentów: 1")), std::string::npos) << log;
      EXPECT_EQ(log.find(qelfix::mz("Bajty bez znaku w kodowaniu")), std::string::npos) << log;
      continue;
    }
    ASSERT_GE(docs.size(), n.codings.size()) << r.err << log;
    for (size_t k = 0; k < n.codings.size(); ++k) EXPECT_EQ(docs[k], asked) << k;
    size_t at = 0;
    for (const char* c : n.codings) {
      at = log.find(qelfix::mz(kLeaderLine), at);
      ASSERT_NE(at, std::string::npos) << log;
      const size_t eol = log.find('\n', at);
      EXPECT_NE(log.substr(at, eol - at).find(c), std::string::npos) << log;
      at = eol;
    }
    if (std::string(n.file) == "mix.mrc") {
      EXPECT_NE(log.find(qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord nr 3, bajty AF")),
                std::string::npos) << log;
      EXPECT_NE(log.find(qelfix::mz("Rekordów z bajtami bez znaku w kodowaniu: 1")), std::string::npos) << log;
    }
  }
}

// Bytes that no MARC-8 set in force reads (C1 controls beside ANSEL's
// own) are stored as "~N" and the byte and said: the record's number and
// the bytes (in the session log the whole list, longer than a screen
// row), and the count of such records at the file's end, in the log too.
// Exported in ANSEL they are the bytes again.
TEST_F(DaqCharsets, UnreadMarc8BytesAreSaid) {
  std::string bytes;
  for (int b = 0x80; b <= 0x9F; ++b)
    if (b < 0x88 || b > 0x8E) bytes += static_cast<char>(b);
  box_.write("in.mrc", isoRecord({{"001", "u1"}}) + isoRecord({{"001", "u2"}, {"245", isotest::field("00", "$ax" + bytes + "y")}}));
  const int32_t next = catalogue();
  RunResult r = import("in.mrc", kAnsel, "R", true);
  EXPECT_TRUE(r.screen_contains("Rekord\xC3\xB3w z bajtami bez znaku w kodowaniu:      1")) << r.screen_text();
  const std::string log = box_.read("qel.log");
  std::string list = ", bajty";
  for (char c : bytes) {
    char h[4];
    std::snprintf(h, sizeof h, " %02X", static_cast<unsigned char>(c));
    list += h;
  }
  ASSERT_GT(list.size(), 60u);
  const std::string said = qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord nr 2") + list;
  const size_t at = log.find(said);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_TRUE(log[at + said.size()] == '\r' || log[at + said.size()] == '\n') << log;
  EXPECT_NE(log.find(qelfix::mz("Rekordów z bajtami bez znaku w kodowaniu: 1")), std::string::npos) << log;
  r = exportIso("a.mrc", kAnsel, next, next + 40);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> out = records(box_.read("a.mrc"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(field(out[1], "245"), "00\x1F" "ax" + bytes + "y");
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
