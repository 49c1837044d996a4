// The XML reader of the import (kind 12) in-process: a text arriving in an
// XML record is stored as the ISO import (kind 10) stores the same text in
// UTF-8, over a fixture database.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRg.h"
#include "programs/daq/WPRx.h"
#include "programs/daq/WPZ.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "laidform.h"
#include "console/KODUJ.h"
#include "exchange/KODWAR.h"
#include "tests/exchange/randommarks.h"
#include "tests/exchange/storedforms.h"
#include "tests/programs/qel/isorecord.h"

namespace wprx_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

class XmlText : public ::testing::Test {
 protected:
  void SetUp() override {
    textdb::buffers();
    std::string ldr = "field LDR\n";
    for (char c = 'a'; c <= 'm'; ++c) ldr += std::string("sub ") + c + "\n";
    std::string f008 = "field 008\n";
    for (char c = 'a'; c <= 'u'; ++c) f008 += std::string("sub ") + c + "\n";
    ASSERT_EQ(qelfix::build("kat", ldr + "field 001\nsub a\n" + f008 + "field 500\nsub a\n" + "field TYT\nsub ti\n" +
                                       "doc\nTYT $ti x\n"),
              "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    USTLDR();
    ASSERT_EQ(UST008(), 0);
    RDwe3 = RDwe4 = RDwe1 = 0;
    WskKod1 = 3;
    WskKod1a = 0;
    MENwskI2 = 0;
    BLwe = 0;
    TABjak = 8;
  }
  void TearDown() override {
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = -1;
    qelfix::close();
    TABjak = 0;
  }
  void open(const std::string& bytes) {
    std::ofstream("in", std::ios::binary | std::ios::trunc) << bytes;
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = ::open("in", O_RDONLY);
    ASSERT_GE(FDwe, 0);
  }
  // The value stored from the text of a ti element of an XML file (its
  // declaration naming the encoding given, none for UTF-8).
  std::string xml(const std::string& text, const std::string& encoding = "") {
    RDwe = 12;
    const std::string decl = encoding.empty() ? "" : "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
    open(decl + "<katalog><rec><ti>" + text + "</ti></rec></katalog>\n");
    EXPECT_EQ(WPRxpoc1("rec"), 0);
    EXPECT_EQ(WPRx(), 0);
    return value("TYT");
  }
  // The value stored from a 500 $a of an ISO 2709 record in UTF-8 (or
  // the coding given).
  std::string iso(const std::string& bytes, int coding = 3) {
    RDwe = 10;
    WskKod1 = coding;
    open(isotest::record({{"500", "\x1F" "a" + bytes}}, "am", ' ', " 1 "));
    WPRgpoc();
    EXPECT_EQ(WPRg(), 0);
    return value("500");
  }
  static std::string value(const std::string& tag) {
    const std::string all = daqform::laid();
    for (size_t at = 0, nl; at < all.size(); at = nl + 1) {
      nl = all.find('\n', at);
      if (all.compare(at, 3, tag) == 0) return all.substr(at + 6, nl - at - 6);
    }
    return "(none)";
  }
  qeltest::ScratchDir dir_;
};

// Every UTF-8 arrival of the one-stored-form table, in an XML file as in
// an ISO record: the form the table gives, every control character among
// them (a tab and a line end of a value are control characters in both;
// in an ISO record a separator is the record's own byte).
TEST_F(XmlText, TheStoredFormsTable) {
  for (const storedforms::Text& t : storedforms::texts())
    for (const storedforms::Arrival& a : t.arrivals) {
      if (a.coding != storedforms::kUtf8) continue;
      EXPECT_EQ(xml(a.bytes), t.stored) << t.what;
      if (t.control >= 29) continue;
      EXPECT_EQ(iso(a.bytes), t.stored) << t.what;
    }
}

// Random texts of letters with marks of every class in every order, read
// by the XML reader and by the ISO reader in UTF-8, and the same texts in
// NFC and NFD (Python's): one stored form, which the UTF-8 writer writes
// as the NFC; no mark moved across a mark of class 0.
TEST_F(XmlText, RandomMarksOneStoredFormWrittenAsTheirNfc) {
  const std::vector<randommarks::Text>& texts = randommarks::texts();
  ASSERT_FALSE(texts.empty()) << "python3 with unicodedata is needed";
  for (size_t k = 0; k < texts.size(); k += 5) {
    const randommarks::Text& t = texts[k];
    const std::string stored = xml(t.utf8);
    EXPECT_EQ(xml(t.nfd), stored) << randommarks::hex(t.utf8);
    EXPECT_EQ(iso(t.utf8), stored) << randommarks::hex(t.utf8);
    EXPECT_EQ(iso(t.nfc), stored) << randommarks::hex(t.utf8);
    kodwar::Options o;
    o.coding = kodwar::Coding::kUtf8;
    o.codePage = wsklitM;
    kodwar::Counts counts;
    std::string out;
    kodwar::write(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<int>(stored.size()), false, o, counts,
                  out);
    EXPECT_EQ(out, t.nfc) << randommarks::hex(t.utf8) << " stored " << stored;
  }
}

// Texts in UTF-8, and the same texts by character references, stored
// as the ISO import stores their UTF-8 bytes: Polish letters composed and
// decomposed, the modifier letters and combining marks U+02B0-U+037F
// (each outside the table is "~{n}" and the fallback letter; the numeral
// sign is its canonical equivalent, the modifier prime; alpha and the
// perispomeni compose), characters no table holds.  Where the row gives the
// form by hand it is checked too.
TEST_F(XmlText, OneStoredFormAsTheIsoImport) {
  struct Row {
    const char* what;
    std::string utf8;
    std::string references;  // the same text by "&#...;" ("" none)
    std::string stored;      // written out by hand ("" as the ISO import)
  };
  const std::vector<Row> rows = {
      {"Polish letters composed", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85",
       "Za&#380;&#xF3;&#322;&#263; g&#281;&#347;l&#261;", "Za\xA7\xA2\x92\x8D g\x91\x9El\x86"},
      {"Polish letters decomposed", "Z\xCC\x87" "az\xCC\x87" "e\xCC\xA8" "a\xCC\xA8", "Z&#775;az&#775;e&#808;a&#808;",
       "\xA1" "a\xA7\x91\x86"},
      {"e and the combining acute", "e\xCC\x81", "e&#x301;", "~'e"},
      {"a and the combining ogonek, a Polish letter", "a\xCC\xA8", "a&#808;", "\x86"},
      {"the modifier letter small h", "t\xCA\xB0", "t&#688;", "t~{688}x"},
      {"the modifier letter prime", "x\xCA\xB9", "x&#697;", "x~{697}x"},
      {"the modifier letter apostrophe", "\xCA\xBC" "a", "&#700;a", "~{700}xa"},
      {"the modifier vertical line", "\xCB\x88" "ba", "&#712;ba", "~{712}xba"},
      {"the combining double inverted breve", "t\xCD\xA1s", "t&#865;s", "t~{865}xs"},
      {"the Greek perispomeni on alpha", "\xCE\xB1\xCD\x82", "&#945;&#834;", "~{8118}x"},
      {"the combining grapheme joiner", "a\xCD\x8F" "b", "a&#847;b", "a~{847}xb"},
      {"the Greek numeral sign", "\xCD\xB4", "&#884;", "~{697}x"},
      {"the Greek question mark, a semicolon", "a\xCD\xBE", "a&#894;", "a;"},
      {"a Cyrillic letter", "\xD0\x96", "&#1046;", "~{1046}\xA1"},
      {"the snowman", "\xE2\x98\x83", "&#9731;", "~{9731}x"},
      {"a CJK character", "\xE4\xB8\xAD", "&#20013;", ""},
      {"a letter outside the basic plane", "\xF0\x9D\x90\x80", "&#x1D400;", ""},
  };
  for (const Row& r : rows) {
    const std::string byIso = iso(r.utf8);
    if (!r.stored.empty()) {
      EXPECT_EQ(byIso, r.stored) << r.what;
    }
    EXPECT_EQ(xml(r.utf8), byIso) << r.what;
    EXPECT_EQ(xml(r.utf8, "UTF-8"), byIso) << r.what;
    if (!r.references.empty()) {
      EXPECT_EQ(xml(r.references), byIso) << r.what << ", by references";
    }
  }
}

// A character reference's number is read whole: leading zeros of any
// length name the character; a number past U+10FFFF, whatever its length
// and whatever it is cut or wrapped to, is no reference, and its text is
// kept as it stands ("&amp;" writes the same text).
TEST_F(XmlText, ACharacterReferenceIsReadWhole) {
  const struct {
    const char* text;
    const char* same;  // the text stored alike
  } rows[] = {
      {"&#0000000065;", "A"},
      {"&#x00000000000041;", "A"},
      {"&#1114111;x", "&#x10FFFF;x"},
      {"&#1114112;", "&amp;#1114112;"},
      {"&#4294967361;", "&amp;#4294967361;"},  // 2^32 + 65: 65 in 32 bits
      {"&#x100000041;", "&amp;#x100000041;"},
      {"&#18446744073709551681;", "&amp;#18446744073709551681;"},  // 2^64 + 65
      {"&#99999999999999999999999999999999;", "&amp;#99999999999999999999999999999999;"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    const std::string got = xml(r.text);
    EXPECT_EQ(got, xml(r.same));
    EXPECT_NE(got, "(none)");
  }
  EXPECT_NE(xml("&#4294967361;"), xml("A"));
}

// A file in ISO-8859-2 or windows-1250: its Polish letters, and a letter
// of the file's encoding with a combining mark given by reference, stored
// as the same text in UTF-8.
TEST_F(XmlText, SingleByteEncodingsAsUtf8) {
  const std::string polish = "\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xC4\x85\xC5\x9B";
  EXPECT_EQ(xml("\xBF\xF3\xB3\xE6 \xB1\xB6", "ISO-8859-2"), iso(polish));
  EXPECT_EQ(xml("\xBF\xF3\xB3\xE6 \xB9\x9C", "windows-1250"), iso(polish));
  EXPECT_EQ(xml("\xE9&#x323;", "ISO-8859-2"), iso("\xC3\xA9\xCC\xA3"));
}

// Every byte beyond ASCII of a windows-1250 file stored as the ISO import
// of a Windows 1250 record stores it: a character as that character, a
// byte the code page does not have as a byte not read ("~N" and the byte),
// never as a replacement character.
TEST_F(XmlText, EveryWindows1250ByteAsTheIsoImportStoresIt) {
  int differ = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string text = "a" + std::string(1, static_cast<char>(b)) + "b";
    const std::string byXml = xml(text, "windows-1250"), byIso = iso(text, 4);
    if (byXml != byIso) ++differ;
    EXPECT_EQ(byXml, byIso) << "byte " << b;
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace

}  // namespace wprx_test
