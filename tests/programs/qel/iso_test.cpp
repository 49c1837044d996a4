// The ISO 2709 reader of the editor in-process: what a record leaves in
// the edit form (leader, control fields, indicators, tag rules, unknown
// tags, character conversion), the records it refuses with the edit form
// untouched, fields 008 and 007 cut into their position groups, and the
// reader fuzzed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/OPISTR.h"
#include "isorecord.h"
#include "programs/qel/ISO.h"
#include "programs/qel/POL008.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"
#include "console/KODUJ.h"
#include "exchange/KODWAR.h"
#include "tests/exchange/randommarks.h"
#include "tests/exchange/storedforms.h"

namespace iso_test {

namespace {

using isotest::field;
using isotest::record;

const char* const kStructure =
    "field LDR\n"
    "sub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\nsub k\nsub l\nsub m\n"
    "field 001\nsub a\n"
    "field 007\n"
    "sub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\nsub k\nsub l\nsub m\nsub n\n"
    "field 008\n"
    "sub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\nsub k\n"
    "sub l\nsub m\nsub n\nsub o\nsub p\nsub q\nsub r\nsub s\nsub t\nsub u\n"
    "field 245\nsub \\xFC\\xFC\nsub a\nsub b\n"
    "field 500\nsub x\nsub y\n"
    "field 999\nsub a\n";

const char* const k008 = "850101s1890    pl|           000 1 pol |";

class IsoReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qelfix::build("iso", kStructure), "");
    ASSERT_EQ(qelfix::open("iso", 'r'), 0);
    WskKod3 = 3;
    WskKod1a = 0;
    WskBlaI = 1;
    WskLDR = 0;
    YPisoN1 = 0;
    emptyForm();
  }
  void TearDown() override {
    qelfix::close();
    qeltest::drop_script();
  }
  static void emptyForm() {
    OPIdok.h.count = 0;
    BUFmy = 0;
    std::memset(BUFOR, ' ', static_cast<size_t>(DLBUF));
  }
  // Reads one record; its result.
  int read(const std::string& bytes, int32_t* used = nullptr) {
    int32_t u = 0;
    const int r = IsoWPRd(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &u);
    if (used) *used = u;
    return r;
  }
  // The edit form as "field/sub=text" lines (a field entry as its name).
  static std::vector<std::string> form() {
    std::vector<std::string> out;
    std::string fieldName;
    for (int i = 0; i < OPIdok.h.count; ++i) {
      const int e = OPIdok.e[i].element;
      const std::string name(OPInaz1.el[e].name, OPInaz1.el[e].nameLen);
      if (!CZYpole(e)) {
        fieldName = name;
        out.push_back(name);
        continue;
      }
      std::string text;
      for (int p = ADRtre(i); p < DLBUF && BUFOR[p] != kTextEnd; ++p) text += static_cast<char>(BUFOR[p]);
      out.push_back(fieldName + "/" + name + "=" + text);
    }
    return out;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }

  qeltest::ScratchDir dir_;
  qeltest::SavedGlobals saved_{WskKod3, WskKod1a, WskBlaI, WskLDR, YPisoN1, YPisoN2, MENwskI2, DLBUF, TypDok, llind};
};

// ------------------------------------------------------------- contents

TEST_F(IsoReader, LeaderControlFieldsAndIndicators) {
  ASSERT_EQ(read(record({{"001", "ab c|"}, {"008", k008}, {"245", field(" 0", "$aT")}, {"500", field("  ", "$xN")}})),
            kIsoRead);
  const auto f = form();
  EXPECT_TRUE(has(f, "LDR/a=+++++")) << ::testing::PrintToString(f);
  EXPECT_TRUE(has(f, "LDR/c=a"));
  EXPECT_TRUE(has(f, "LDR/m=4500"));
  EXPECT_TRUE(has(f, "001/a=ab#c!"));  // other control fields: blank "#", "|" "!"
  EXPECT_TRUE(has(f, "008/a=850101s1890++++pl!+++++++++++000+1+pol+!"));
  EXPECT_TRUE(has(f, "245/\xFC\xFC=.0"));  // an indicator blank as "."
  EXPECT_TRUE(has(f, "245/a=T"));
  // No indicator subfield: the indicators go into the first subfield.
  EXPECT_TRUE(has(f, "500/x=  "));
  EXPECT_TRUE(has(f, "500/x=N"));
}

TEST_F(IsoReader, BothIndicatorsBlank) {
  ASSERT_EQ(read(record({{"245", field("  ", "$aT")}})), kIsoRead);
  EXPECT_TRUE(has(form(), "245/\xFC\xFC=  "));
}

TEST_F(IsoReader, WholeLeader) {
  WskLDR = 1;
  ASSERT_EQ(read(record({{"245", field("00", "$aT")}})), kIsoRead);
  const auto f = form();
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[0], "LDR");
  EXPECT_EQ(f[1], "LDR/a=#####nam+a22#####+4+4500");
}

TEST_F(IsoReader, Characters) {
  // UTF-8 letters of the table, a Cyrillic letter outside it, a lead byte
  // with no sequence behind it.
  ASSERT_EQ(read(record({{"245", field("00", "$a\xC5\xBC\xC3\xA9|\xD0\x91|\xC0" "A")}})), kIsoRead);
  EXPECT_TRUE(has(form(), "245/a=\xA7~'e|~{1041}B|~N\xC0" "A")) << ::testing::PrintToString(form());
}

TEST_F(IsoReader, LeaderSwitchesToUtf8) {
  WskKod3 = 2;  // ANSEL asked; the leader says UTF-8
  ASSERT_EQ(read(record({{"245", field("00", "$a\xC5\xBC")}})), kIsoRead);
  EXPECT_TRUE(has(form(), "245/a=\xA7"));
  EXPECT_EQ(WskKod3, 3);
}

TEST_F(IsoReader, Iso6937WithoutTheLeaderSwitch) {
  WskKod3 = 1;
  std::string r = record({{"245", field("00", "$a\xC2z\xC2x")}});
  r[9] = ' ';
  ASSERT_EQ(read(r), kIsoRead);
  EXPECT_TRUE(has(form(), "245/a=\xA6~'x")) << ::testing::PrintToString(form());
  // List option J=Z: the acute letters are kept as escapes.
  emptyForm();
  MENwskI2 |= kMenI2Iso6937Acute;
  ASSERT_EQ(read(r), kIsoRead);
  EXPECT_TRUE(has(form(), "245/a=~'z~'x")) << ::testing::PrintToString(form());
}

// The single-byte codings through their tables: in Windows 1250 byte 128
// (the euro sign) is a character too, the right quote an apostrophe and
// 254 the t with cedilla.  ANSEL is read as MARC-8, as the import reads
// it: the hook above composes with a into one character (U+1EA3), the high
// comma (whose escape "~7" would make a caron d) composes with nothing and
// stands after its letter as the escape of the combining mark U+0315.
TEST_F(IsoReader, SingleByteCodings) {
  struct Case {
    int coding;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {4, "5\x80 O\x92" "C \xFE", "5~e O~yC ~9t"},
      {2, "\xE0" "a \xED" "d \xC7", "~{7843}x d~{789}x ~ss"},
  };
  for (const Case& c : cases) {
    WskKod3 = c.coding;
    emptyForm();
    std::string r = record({{"245", field("00", std::string("$a") + c.in)}});
    r[9] = ' ';
    ASSERT_EQ(read(r), kIsoRead);
    EXPECT_TRUE(has(form(), std::string("245/a=") + c.out)) << ::testing::PrintToString(form());
  }
}

// Each coding's bytes of a text, composed or decomposed, stored in the one
// form that the exchange program's import stores them in (the same table
// runs through the import in wprg_test.cpp): a text is stored one way
// whichever program read it.
TEST_F(IsoReader, OneStoredFormAsTheImportStoresIt) {
  for (const storedforms::Text& t : storedforms::texts()) {
    // The record's own bytes are no data: the separators.  (Its length
    // counts a line end and a Ctrl+Z: those are data, control characters.)
    if (t.control >= 29) continue;
    for (const storedforms::Arrival& a : t.arrivals) {
      WskKod3 = a.coding;
      emptyForm();
      const std::string r = record({{"245", field("00", "$a" + a.bytes)}}, "am", a.coding == storedforms::kUtf8 ? 'a' : ' ');
      ASSERT_EQ(read(r), kIsoRead) << t.what;
      EXPECT_TRUE(has(form(), "245/a=" + t.stored))
          << t.what << ", coding " << a.coding << ": " << ::testing::PrintToString(form());
    }
  }
}

// Random texts of letters with marks of every class in every order, and
// their NFC and NFD (Python's), taken by Ctrl+F9's reader: one stored
// form, which the UTF-8 writer writes as the NFC.
TEST_F(IsoReader, RandomMarksOneStoredFormWrittenAsTheirNfc) {
  const std::vector<randommarks::Text>& texts = randommarks::texts();
  ASSERT_FALSE(texts.empty()) << "python3 with unicodedata is needed";
  WskKod3 = 3;
  auto stored = [&](const std::string& utf8) {
    emptyForm();
    EXPECT_EQ(read(record({{"245", field("00", "$a" + utf8)}})), kIsoRead);
    for (const std::string& l : form())
      if (l.compare(0, 6, "245/a=") == 0) return l.substr(6);
    return std::string("(none)");
  };
  for (size_t k = 0; k < texts.size(); k += 5) {
    const randommarks::Text& t = texts[k];
    const std::string s = stored(t.utf8);
    EXPECT_EQ(stored(t.nfc), s) << randommarks::hex(t.utf8);
    EXPECT_EQ(stored(t.nfd), s) << randommarks::hex(t.utf8);
    kodwar::Options o;
    o.coding = kodwar::Coding::kUtf8;
    o.codePage = wsklitM;
    kodwar::Counts counts;
    std::string out;
    kodwar::write(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()), false, o, counts, out);
    EXPECT_EQ(out, t.nfc) << randommarks::hex(t.utf8) << " stored " << s;
  }
}

// Control characters of a record's values: each a blank (a control
// field's "+"), and the record said in qel.log with the bytes and where it
// began in the file, whatever the error reporting; nothing said of a
// record without them.
TEST_F(IsoReader, ControlCharactersAreBlanksAndSaid) {
  for (int coding : {1, 2, 3, 4}) {
    SCOPED_TRACE(coding);
    WskKod3 = coding;
    emptyForm();
    std::remove("qel.log");
    ASSERT_EQ(read(record({{"008", "850101s1890\x01\x1B  pl|           000 1 pol |"},
                           {"245", field("10", "$aTy\ttu\x07" "l")}})),
              kIsoRead);
    EXPECT_TRUE(has(form(), "245/a=Ty tu l")) << ::testing::PrintToString(form());
    EXPECT_TRUE(has(form(), "008/a=850101s1890++++pl!+++++++++++000+1+pol+!")) << ::testing::PrintToString(form());
    IsoSter(1234);
    std::ifstream in("qel.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord od bajtu 1234, bajty 01 1B 09 07")),
              std::string::npos)
        << log;
  }
  emptyForm();
  std::remove("qel.log");
  ASSERT_EQ(read(record({{"245", field("10", "$aTytul")}})), kIsoRead);
  IsoSter(0);
  EXPECT_FALSE(std::ifstream("qel.log").good());
}

// Control characters in the leader's places that go into field LDR are
// blanks there ("+") and said with the record, as in a value, in every
// coding.
TEST_F(IsoReader, ControlCharactersInTheLeaderAreBlanksAndSaid) {
  for (int coding : {1, 2, 3, 4}) {
    SCOPED_TRACE(coding);
    WskKod3 = coding;
    emptyForm();
    std::remove("qel.log");
    std::string r = record({{"245", field("10", "$aTytul")}}, "am", ' ', "   ");
    r[5] = '\x01';
    r[8] = '\x02';
    r[17] = '\x03';
    r[19] = '\x04';
    ASSERT_EQ(read(r), kIsoRead);
    const auto f = form();
    for (const char* line : {"LDR/b=+", "LDR/c=a", "LDR/e=+", "LDR/j=+", "LDR/l=+", "LDR/m=4500"})
      EXPECT_TRUE(has(f, line)) << line << ": " << ::testing::PrintToString(f);
    IsoSter(7);
    std::ifstream in("qel.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord od bajtu 7, bajty 01 02 03 04\r\n")),
              std::string::npos)
        << log;
  }
}

// The edit form's own marks in the leader are bytes not read, "~N?", said
// with the record, as in a value.
TEST_F(IsoReader, TheFormsOwnMarksInTheLeaderAreBytesNotRead) {
  std::remove("qel.log");
  std::string r = record({{"245", field("10", "$aTytul")}}, "am", ' ', "   ");
  r[5] = '\xFD';
  r[18] = '\xFF';
  r[19] = '\xFC';
  ASSERT_EQ(read(r), kIsoRead);
  const auto f = form();
  for (const char* line : {"LDR/b=~N?", "LDR/c=a", "LDR/k=~N?", "LDR/l=~N?", "LDR/m=4500"})
    EXPECT_TRUE(has(f, line)) << line << ": " << ::testing::PrintToString(f);
  IsoSter(9);
  std::ifstream in("qel.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find(qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord od bajtu 9, bajty FD FF FC\r\n")),
            std::string::npos)
      << log;
}

// A record broken into lines (its length does not count its line breaks)
// takes a tab and a 0xFF as a record whose length counts every byte takes
// them: one stored form, said alike.
TEST_F(IsoReader, ARecordBrokenIntoLinesTakesItsBytesAsAWholeOne) {
  const std::string whole = record({{"245", field("10", "$aTy\ttu\xFFl")}});
  const std::string lines = whole.substr(0, 30) + "\r\n" + whole.substr(30);
  for (const std::string& r : {whole, lines}) {
    SCOPED_TRACE(r.size());
    emptyForm();
    std::remove("qel.log");
    ASSERT_EQ(read(r), kIsoRead);
    EXPECT_TRUE(has(form(), "245/a=Ty tu~N?l")) << ::testing::PrintToString(form());
    IsoSter(0);
    std::ifstream in("qel.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord od bajtu 0, bajty 09\r\n")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord od bajtu 0, bajty FF\r\n")),
              std::string::npos)
        << log;
  }
}

// Indicators byte by byte in their one place, in every coding: "." and
// "!" (the stored forms of a blank and of "|") and a byte beyond ASCII are
// blanks, said with the record (1510) as the import says them; a blank, a
// "|" and a digit as ever, unsaid.
TEST_F(IsoReader, WhatNoIndicatorCanBeIsABlankAndSaid) {
  struct Row {
    std::string given, stored, said;
  };
  const Row rows[] = {
      {"1.", "1.", " 2E"}, {"!2", ".2", " 21"}, {"1\xA9", "1.", " A9"}, {"|1", "!1", ""}, {"1 ", "1.", ""},
  };
  for (int coding : {1, 2, 3, 4}) {
    for (const char leader : {' ', 'a'}) {
      for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(coding) + leader + r.given);
        WskKod3 = coding;
        emptyForm();
        std::remove("qel.log");
        ASSERT_EQ(read(record({{"245", field(r.given, "$aTytul")}}, "am", leader)), kIsoRead);
        EXPECT_TRUE(has(form(), "245/\xFC\xFC=" + r.stored)) << ::testing::PrintToString(form());
        EXPECT_TRUE(has(form(), "245/a=Tytul")) << ::testing::PrintToString(form());
        IsoSter(5);
        std::ifstream in("qel.log", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string line = qelfix::mz("Znaki niedozwolone we wskaźnikach zapisane jako spacja: rekord od bajtu 5, bajty");
        if (r.said.empty()) {
          EXPECT_EQ(log.find(line), std::string::npos) << log;
        } else {
          EXPECT_NE(log.find(line + r.said), std::string::npos) << log;
        }
      }
    }
  }
}

// The bytes before the first subfield are converted as a subfield's are:
// a control field's blanks and "|" as the field keeps them, its letters
// and marks in their one form, a tilde doubled.
TEST_F(IsoReader, ControlFieldsConvertedAsSubfields) {
  struct Case {
    int coding;
    const char* tag;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {3, "001", "a e\xCC\x81|~", "001/a=a#~'e!~~"},
      {1, "001", "a \xC2" "e|~", "001/a=a#~'e!~~"},
      {2, "001", "a \xE2" "e|~", "001/a=a#~'e!~~"},
      {4, "001", "a \xE9|~", "001/a=a#~'e!~~"},
      {3, "008", "a e\xCC\x81|", "008/a=a+~'e!"},
  };
  for (const Case& c : cases) {
    WskKod3 = c.coding;
    emptyForm();
    const std::string r = record({{c.tag, c.in}}, "am", c.coding == 3 ? 'a' : ' ');
    ASSERT_EQ(read(r), kIsoRead) << c.in;
    EXPECT_TRUE(has(form(), c.out)) << c.coding << ": " << ::testing::PrintToString(form());
  }
}

TEST_F(IsoReader, TagRules) {
  // 245ab:500xy renames the tag and the codes; 245:500 the tag only.
  const unsigned char rule[] = {5, '2', '4', '5', 'a', 'b', '5', '0', '0', 'x', 'y'};
  std::memcpy(YPisoN2, rule, sizeof rule);
  YPisoN1 = sizeof rule;
  ASSERT_EQ(read(record({{"245", field("00", "$aT$bS")}})), kIsoRead);
  auto f = form();
  EXPECT_TRUE(has(f, "500/x=T")) << ::testing::PrintToString(f);
  EXPECT_TRUE(has(f, "500/y=S"));
  EXPECT_FALSE(has(f, "245"));
}

TEST_F(IsoReader, UnknownTagsAndCodes) {
  // Errors off: dropped.
  ASSERT_EQ(read(record({{"650", field("00", "$aX")}, {"245", field("00", "$zQ$aT")}})), kIsoRead);
  auto f = form();
  EXPECT_TRUE(has(f, "245/a=T"));
  EXPECT_FALSE(has(f, "999/a=650: 00\x1F" "aX"));
  // Errors on: reported and kept as text.
  emptyForm();
  WskBlaI = 0;
  qeltest::feed_keys("\\ESC \\ESC");
  ASSERT_EQ(read(record({{"650", field("00", "$aX")}, {"245", field("00", "$zQ$aT")}})), kIsoRead);
  f = form();
  EXPECT_TRUE(has(f, "999/a=650: 00\x1F" "aX")) << ::testing::PrintToString(f);
  EXPECT_TRUE(has(f, "245/\xFC\xFC=z: Q")) << ::testing::PrintToString(f);
  EXPECT_TRUE(has(f, "245/a=T"));
  EXPECT_TRUE(qeltest::script_used());
}

// With errors on, an unknown tag and an unknown code are kept as text: as
// the record's text, a control character a blank and a byte the coding
// does not read "~N" (the edit form's own 253 as "~N?", never itself),
// said with the record.
TEST_F(IsoReader, AnUnknownTagOrCodeKeptAsTextIsTheRecordsText) {
  WskBlaI = 0;
  qeltest::feed_keys("\\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC \\ESC");
  std::remove("qel.log");
  ASSERT_EQ(read(record({{"6\x01" "0", field("00", "$aX")}, {"245", field("00", "$\x07Q$\xFDR$aT")}})), kIsoRead);
  const auto f = form();
  EXPECT_TRUE(has(f, "999/a=6 0: 00\x1F" "aX")) << ::testing::PrintToString(f);
  EXPECT_TRUE(has(f, "245/\xFC\xFC= : Q")) << ::testing::PrintToString(f);
  EXPECT_TRUE(has(f, "245/\xFC\xFC=~N?: R")) << ::testing::PrintToString(f);
  EXPECT_TRUE(has(f, "245/a=T"));
  IsoSter(3);
  std::ifstream in("qel.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord od bajtu 3, bajty 01 07\r\n")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord od bajtu 3, bajty FD\r\n")),
            std::string::npos)
      << log;
}

TEST_F(IsoReader, RecordsOneAfterAnother) {
  const std::string a = record({{"245", field("00", "$aA")}});
  const std::string b = record({{"245", field("00", "$aB")}});
  const std::string text = "&nbsp;" + a + "\n" + b;
  int32_t used = 0;
  ASSERT_EQ(read(text, &used), kIsoRead);
  EXPECT_EQ(used, static_cast<int32_t>(6 + a.size()));
  ASSERT_EQ(read(text.substr(static_cast<size_t>(used)), &used), kIsoRead);
  const auto f = form();
  EXPECT_TRUE(has(f, "245/a=A"));
  EXPECT_TRUE(has(f, "245/a=B"));
  EXPECT_EQ(BUFmy % 80, 0);
  EXPECT_EQ(read(""), kIsoEnd);
  EXPECT_EQ(read("00100nam"), kIsoEnd);
}

// ------------------------------------------------------ refused records

struct Refusal {
  const char* what;
  int at;             // offset changed
  const char* bytes;  // the new characters
  int result;
};

class RefusedRecord : public IsoReader, public ::testing::WithParamInterface<Refusal> {};

// The edit form holds a document already; a refused record leaves every
// entry and byte of it as it was.
TEST_P(RefusedRecord, LeavesTheEditFormAsItWas) {
  const Refusal& c = GetParam();
  ASSERT_EQ(read(record({{"245", field("00", "$aFirst")}})), kIsoRead);
  const int count = OPIdok.h.count;
  const int used = BUFmy;
  const std::vector<unsigned char> bytes(BUFOR, BUFOR + DLBUF);
  std::string r = record({{"245", field("00", "$aSecond")}, {"500", field("  ", "$xN")}});
  r.replace(static_cast<size_t>(c.at), std::strlen(c.bytes), c.bytes);
  EXPECT_EQ(read(r), c.result) << c.what;
  EXPECT_EQ(OPIdok.h.count, count) << c.what;
  EXPECT_EQ(BUFmy, used) << c.what;
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), BUFOR)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Leaders, RefusedRecord,
    ::testing::Values(Refusal{"length 0", 0, "00000", kIsoBadForm},
                      Refusal{"length past the record", 0, "16001", kIsoBadForm},
                      Refusal{"base address inside the leader", 12, "00010", kIsoBadForm},
                      Refusal{"base address 24", 12, "00024", kIsoBadForm},
                      Refusal{"directory past the record", 12, "00900", kIsoBadForm},
                      Refusal{"length not a number", 0, "abcde", kIsoBadForm},
                      // The directory (entries at 24 and 36, its terminator
                      // at 48) checked against the record.
                      Refusal{"entry length past the data", 39, "0099", kIsoBadForm},
                      Refusal{"field start past the data", 43, "00090", kIsoBadForm},
                      Refusal{"entry length not digits", 27, "00x1", kIsoBadForm},
                      Refusal{"directory terminator missing", 48, "x", kIsoBadForm},
                      Refusal{"field terminator missing", 59, "x", kIsoBadForm}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::to_string(i.index); });

TEST_F(IsoReader, RecordOutgrowingTheEditBufferRefused) {
  ASSERT_EQ(read(record({{"245", field("00", "$aFirst")}})), kIsoRead);
  const int count = OPIdok.h.count;
  const int used = BUFmy;
  DLBUF = 800;  // a small edit buffer: ten lines
  EXPECT_EQ(read(record({{"245", field("00", "$a" + std::string(900, 'x'))}})), kIsoNoRoom);
  EXPECT_EQ(OPIdok.h.count, count);
  EXPECT_EQ(BUFmy, used);
}

TEST_F(IsoReader, RecordOutgrowingTheEntriesRefused) {
  // More than the 20000 entries of a document, behind a leader that claims
  // 9999 bytes: the record does not match its leader and directory (its
  // field runs past the length), so it is refused as damaged before any
  // entry is laid out.  (A record within the 16000 bytes a leader may
  // give cannot hold 20000 subfields.)
  std::string many;
  for (int k = 0; k < 21000; ++k) many += "$a";
  std::string r = record({{"245", field("00", many)}});
  r.replace(0, 5, "09999");
  EXPECT_EQ(read(r), kIsoBadForm);
  EXPECT_EQ(OPIdok.h.count, 0);
  EXPECT_EQ(BUFmy, 0);
}

// A record the editor's buffer and entries hold, longer than 16000 bytes
// (a leader's five digits allow 99999): read whole; one of 21000
// subfields is refused for the entries, the edit form untouched.
TEST_F(IsoReader, RecordsUpToTheLeadersFiveDigits) {
  // Three fields of 7000 bytes (a field's length has four digits).
  const std::string text(7000, 'x');
  isotest::Fields big;
  for (int k = 0; k < 3; ++k) big.push_back({"500", field("", "$x" + text)});
  ASSERT_EQ(read(record(big)), kIsoRead);
  int taken = 0;
  for (const std::string& l : form()) taken += l == "500/x=" + text;
  EXPECT_EQ(taken, 3);
  emptyForm();
  isotest::Fields many;
  for (int f = 0; f < 8; ++f) {
    std::string subfields;
    for (int k = 0; k < 2700; ++k) subfields += "$bx";
    many.push_back({"245", field("00", subfields)});
  }
  EXPECT_EQ(read(record(many)), kIsoNoRoom);
  EXPECT_EQ(OPIdok.h.count, 0);
  EXPECT_EQ(BUFmy, 0);
}

// A record whose length counts its LF, CR, Ctrl+Z and tab bytes holds them
// as data: in a value each is a control character (a blank, said with the
// record), and the record after it is read too; a control byte of the
// leader is a blank ("+") and said the same way.
TEST_F(IsoReader, LineEndsAndCtrlZOfACountedRecordAreItsData) {
  const std::string r1 = record({{"245", field("00", "$aone\ntwo\r\nthree\x1A" "four")}});
  std::string r2 = record({{"245", field("00", "$anext")}});
  r2[6] = '\x01';
  const std::string text = r1 + r2;
  std::remove("qel.log");
  int32_t used = 0;
  ASSERT_EQ(read(text, &used), kIsoRead);
  EXPECT_EQ(used, static_cast<int32_t>(r1.size()));
  EXPECT_TRUE(has(form(), "245/a=one two  three four")) << ::testing::PrintToString(form());
  IsoSter(0);
  emptyForm();
  ASSERT_EQ(read(text.substr(static_cast<size_t>(used))), kIsoRead);
  EXPECT_TRUE(has(form(), "245/a=next")) << ::testing::PrintToString(form());
  EXPECT_TRUE(has(form(), "LDR/c=+")) << ::testing::PrintToString(form());
  IsoSter(used);
  std::ifstream in("qel.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord od bajtu 0, bajty 0A 0D 1A")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord od bajtu ") + std::to_string(used) +
                         ", bajty 01"),
            std::string::npos)
      << log;
}

// Each malformed UTF-8 sequence of a value: its bytes "~N" and the byte,
// none taken for another character, and said with the record (1481).
TEST_F(IsoReader, MalformedUtf8SaidWithTheRecord) {
  for (const storedforms::Text& t : storedforms::texts()) {
    if (t.said.empty()) continue;
    emptyForm();
    std::remove("qel.log");
    ASSERT_EQ(read(record({{"245", field("00", "$a" + t.arrivals[0].bytes)}}, "am", 'a')), kIsoRead) << t.what;
    EXPECT_TRUE(has(form(), "245/a=" + t.stored)) << t.what << ": " << ::testing::PrintToString(form());
    IsoSter(77);
    std::ifstream in("qel.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord od bajtu 77, bajty") + t.said),
              std::string::npos)
        << t.what << ": " << log;
  }
}

// A leader field with some of the subfields b to h: those that exist take
// positions 05, 06, 07, 08, 17, 18 and 19-23.
TEST(IsoLeader, SomeSubfields) {
  qeltest::ScratchDir dir;
  qeltest::SavedGlobals saved{WskKod3, WskBlaI, WskLDR, YPisoN1, llind};
  ASSERT_EQ(qelfix::build("ldr", "field LDR\nsub c\nsub d\nsub h\nfield 245\nsub a\n"), "");
  ASSERT_EQ(qelfix::open("ldr", 'r'), 0);
  WskKod3 = 3;
  WskBlaI = 1;
  WskLDR = 0;
  YPisoN1 = 0;
  OPIdok.h.count = 0;
  BUFmy = 0;
  const std::string r = record({{"245", field("", "$aT")}}, "cd");
  int32_t used = 0;
  ASSERT_EQ(IsoWPRd(reinterpret_cast<const uint8_t*>(r.data()), static_cast<int32_t>(r.size()), &used), kIsoRead);
  std::vector<std::string> texts;
  for (int i = 0; i < OPIdok.h.count; ++i) {
    std::string t;
    for (int p = ADRtre(i); CZYpole(OPIdok.e[i].element) && BUFOR[p] != kTextEnd; ++p) t += static_cast<char>(BUFOR[p]);
    texts.push_back(t);
  }
  // LDR, c, d, h, then 245 and its a.
  EXPECT_EQ(texts, (std::vector<std::string>{"", "c", "d", "+4500", "", "T"}));
  qelfix::close();
}

// ---------------------------------------------------- 008 and 007 split

class FieldSplit : public IsoReader {
 protected:
  // The record read and packed into the stored form, then split as the
  // editor's Ctrl+F9 does.
  void loadAndSplit(const isotest::Fields& fields, const char* typeAndLevel = "am") {
    ASSERT_EQ(read(record(fields, typeAndLevel)), kIsoRead);
    ASSERT_EQ(BUFCPR(), 0);
    UstTypD1();
    const int f8 = Szuk008();
    if (TypDok != 0 && f8 >= 0) Dziel008(f8);
    const int f7 = Szuk007();
    if (f7 >= 0) Dziel007(f7);
  }
  // The lengths of the texts of the field's subfields, per occurrence in
  // stored order ("/" between occurrences).
  static std::string lengths(const char* tag) {
    std::string out;
    const int f = SZSTRP(reinterpret_cast<const unsigned char*>(tag), 3);
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      const int e = OPIdok1.e[i].element;
      if (e == f) {
        if (!out.empty()) out += "/";
        continue;
      }
      if (e <= f || DAJPPS(e) != f) continue;
      int n = 0;
      while (BUFOR1[OPIdok1.e[i].position + n] != kTextEnd) ++n;
      if (!out.empty() && out.back() != '/') out += ",";
      out += std::to_string(n);
    }
    return out;
  }
};

TEST_F(FieldSplit, Book008) {
  loadAndSplit({{"008", k008}});
  EXPECT_EQ(TypDok, 1);
  EXPECT_EQ(lengths("008"), "6,1,4,4,3,4,1,1,4,1,0,1,0,1,1,1,1,1,3,1,1");
}

TEST_F(FieldSplit, Serial008) {
  loadAndSplit({{"008", k008}}, "as");
  EXPECT_EQ(TypDok, 2);
  EXPECT_EQ(lengths("008"), "6,1,4,4,3,1,1,1,1,1,1,1,3,1,1,3,1,1,3,1,1");
}

TEST_F(FieldSplit, Wrong008LengthsStayWhole) {
  for (const std::string& text : {std::string(k008).substr(0, 39), std::string(k008) + "x"}) {
    emptyForm();
    loadAndSplit({{"008", text}});
    EXPECT_EQ(lengths("008"), std::to_string(text.size()));
  }
}

TEST_F(FieldSplit, NoTypeNoSplit) {
  loadAndSplit({{"008", k008}}, "zz");
  EXPECT_EQ(TypDok, 0);
  EXPECT_EQ(lengths("008"), "40");
}

TEST_F(FieldSplit, ElectronicResource007TwoOccurrences) {
  loadAndSplit({{"007", "cr+bn---auauaa"}, {"245", field("00", "$aT")}, {"007", "cr+bn---auauab"}});
  EXPECT_EQ(lengths("007"), "1,1,1,1,1,1,3,1,1,1,1,1/1,1,1,1,1,1,3,1,1,1,1,1");
}

TEST_F(FieldSplit, Unknown007CategoryStaysWhole) {
  loadAndSplit({{"007", "zu"}});
  EXPECT_EQ(lengths("007"), "2");
}

// A structure whose 008 has only 20 subfields cannot take the split.
TEST(FieldSplitStructure, TwentySubfieldsNotEnough) {
  qeltest::ScratchDir dir;
  qeltest::SavedGlobals saved{llind};
  ASSERT_EQ(qelfix::build("krotka",
                          "field 008\nsub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\n"
                          "sub k\nsub l\nsub m\nsub n\nsub o\nsub p\nsub q\nsub r\nsub s\nsub t\nfield 245\nsub a\n"),
            "");
  ASSERT_EQ(qelfix::open("krotka", 'r'), 0);
  EXPECT_EQ(Szuk008(), -1);
  EXPECT_EQ(Szuk007(), -1);
  qelfix::close();
}

// ------------------------------------------------------------ the fuzz

// Records mutated with a fixed seed (so a failure repeats), read in every
// coding: the reader must neither crash nor read past its input (the
// input is a buffer of exactly its size, so the sanitizer build sees any
// read beyond it), nor leave the edit form beyond its room; a refused
// record leaves it empty; what it reads packs and splits.
TEST_F(IsoReader, Fuzz) {
  const std::vector<std::string> seeds = {
      record({{"001", "ab c"}, {"008", k008}, {"245", field("10", "$aT\xC5\xBC$b\xD0\x91x")}}),
      record({{"007", "cr+bn---auaua"}, {"650", field("00", "$aX$zY")}, {"500", field("  ", "$x\xE2\x82\xAC$y")}}),
      "&nbsp;" + record({{"245", field("00", "$a\xC2z\xCE" "a\xE8\xF8")}}, "as") + "\r\n",
      std::string(40, '0'),
  };
  const unsigned char rule[] = {5, '2', '4', '5', 'a', 'b', '5', '0', '0', 'x', 'y', 3, '6', '5', '0', '2', '4', '5'};
  std::memcpy(YPisoN2, rule, sizeof rule);
  YPisoN1 = sizeof rule;
  std::mt19937 rng(20261213u);
  const char interesting[] = {0x1D, 0x1E, 0x1F, 0x1A, '\r', '\n', 0, '0', '9', ' ', '|', '~', '{', '&',
                              static_cast<char>(0xC0), static_cast<char>(0xE2), static_cast<char>(0xFF)};
  for (int run = 0; run < 3000; ++run) {
    std::string s = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < edits; ++k) {
      const size_t at = s.empty() ? 0 : rng() % s.size();
      switch (rng() % 5) {
        case 0: if (!s.empty()) s[at] = static_cast<char>(rng()); break;
        case 1: if (!s.empty()) s[at] = interesting[rng() % sizeof interesting]; break;
        case 2: s.insert(at, 1, interesting[rng() % sizeof interesting]); break;
        case 3: if (!s.empty()) s.erase(at, 1 + rng() % 8); break;
        default: s.insert(at, s.substr(at, rng() % 40)); break;
      }
    }
    emptyForm();
    WskKod3 = 1 + static_cast<int>(rng() % 4);
    WskKod1a = static_cast<int>(rng() % 2);
    WskLDR = static_cast<int>(rng() % 2);
    std::vector<uint8_t> input(s.begin(), s.end());  // exactly the input's bytes
    int32_t used = -1;
    const int r = IsoWPRd(input.data(), static_cast<int32_t>(input.size()), &used);
    ASSERT_TRUE(r == kIsoRead || r == kIsoEnd || r == kIsoBadForm || r == kIsoNoRoom) << r;
    ASSERT_GE(used, 0);
    ASSERT_LE(used, static_cast<int32_t>(input.size()));
    ASSERT_LE(BUFmy, DLBUF);
    ASSERT_LE(OPIdok.h.count, kDocEntryRoom);
    if (r != kIsoRead) {
      ASSERT_EQ(OPIdok.h.count, 0);
      ASSERT_EQ(BUFmy, 0);
      continue;
    }
    for (int i = 0; i < OPIdok.h.count; ++i) ASSERT_LT(OPIdok.e[i].position, DLBUF);
    if (BUFCPR() != 0) continue;
    UstTypD1();
    const int f8 = Szuk008();
    if (TypDok != 0 && f8 >= 0) Dziel008(f8);
    const int f7 = Szuk007();
    if (f7 >= 0) Dziel007(f7);
    ASSERT_LE(OPIdok1.h.count, kDocMaxEntries);
  }
}

}  // namespace

}  // namespace iso_test
