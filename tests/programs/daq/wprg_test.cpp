// The USMARC readers (kinds 6, 9, 10) and the CD ROM text reader (kind 9)
// of the import in-process: records of an input file laid out in the edit
// form, over a fixture database.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "exchange/KODISO.h"
#include "platform/codepage.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRf.h"
#include "programs/daq/WPRg.h"
#include "programs/daq/WPZ.h"
#include "programs/daq/WYP4.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "laidform.h"
#include "sweepletters.h"
#include "sweeptexts.h"
#include "tests/exchange/storedforms.h"
#include "tests/programs/qel/isorecord.h"

namespace wprg_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

// An ISO 2709 record of the fields given as tag and data, with the leader
// type and level given.
std::string record(const isotest::Fields& fields, const char* typeLevel = "am", char coding = ' ') {
  return isotest::record(fields, typeLevel, coding, " 1 ");
}

class UsmarcReader : public ::testing::Test {
 protected:
  void SetUp() override {
    textdb::buffers();
    std::string ldr = "field LDR\n";
    for (char c = 'a'; c <= 'm'; ++c) ldr += std::string("sub ") + c + "\n";
    std::string f008 = "field 008\n";
    for (char c = 'a'; c <= 'u'; ++c) f008 += std::string("sub ") + c + "\n";
    ASSERT_EQ(qelfix::build("kat", ldr + "field 001\nsub a\n" + "field 007\nsub a\nsub b\nsub c\nsub d\nsub e\nsub f\n" +
                                       f008 + "field 245\nsub \\xFC\nsub a\nsub b\n" + "field 500\nsub a\n" +
                                       "doc\n245 $a x\n"),
              "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    USTLDR();
    ASSERT_EQ(UST008(), 0);
    RDwe = 6;
    RDwe3 = RDwe4 = RDwe1 = 0;
    WskKod1 = 1;
    WskKod1a = 1;
    MENwskI2 = 0;
    BLwe = 0;
    TABjak = 8;
  }
  void TearDown() override {
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = -1;
    qelfix::close();
    TABjak = 0;
    DLBUF = 65520;
  }
  // Makes the bytes the input file.
  void input(const std::string& bytes) {
    std::ofstream("in.mrc", std::ios::binary) << bytes;
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = ::open("in.mrc", O_RDONLY);
    ASSERT_GE(FDwe, 0);
    if (RDwe == 9) WPRfpocz();
    else WPRgpoc();
  }
  // The laid-out form (laidform.h).
  static std::string laid() { return daqform::laid(); }
  // The laid-out lines of one field.
  static std::string of(const std::string& tag) {
    std::string out, all = laid();
    for (size_t at = 0, nl; at < all.size(); at = nl + 1) {
      nl = all.find('\n', at);
      if (all.compare(at, 3, tag) == 0) out += all.substr(at, nl + 1 - at);
    }
    return out;
  }
  qeltest::ScratchDir dir_;

  // The lines of a file, as bytes.
  static std::vector<std::string> lines(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    std::vector<std::string> v;
    for (std::string l; std::getline(f, l);) v.push_back(l);
    return v;
  }
  // Each NFC text in ISO 6937 by glibc's iconv, in at most room bytes ("":
  // the coding lacks the text).
  static std::vector<std::string> isoByIconv(const std::vector<std::string>& nfc, size_t room) {
    std::vector<std::string> iso;
    iconv_t cd = iconv_open("ISO_6937", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    if (cd == reinterpret_cast<iconv_t>(-1)) return iso;
    for (const std::string& t : nfc) {
      std::string in = t, out(room, '\0');
      char* ip = in.data();
      char* op = out.data();
      size_t il = in.size(), ol = out.size();
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool whole = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
      iso.push_back(whole ? out.substr(0, out.size() - ol) : "");
    }
    iconv_close(cd);
    return iso;
  }
  // The stored forms of texts arriving in one coding, read in records of
  // per 500 fields each (an empty arrival stands as "-").
  std::vector<std::string> storedForms(int coding, const std::vector<std::string>& arrivals, size_t per) {
    WskKod1 = coding;
    std::vector<std::string> forms;
    for (size_t at = 0; at < arrivals.size(); at += per) {
      isotest::Fields fields;
      for (size_t k = at; k < arrivals.size() && k < at + per; ++k)
        fields.push_back({"500", std::string("\x1F" "a") + (arrivals[k].empty() ? "-" : arrivals[k])});
      input(record(fields));
      EXPECT_EQ(WPRg(), 0);
      const std::string all = of("500");
      for (size_t b = 0, nl; b < all.size(); b = nl + 1) {
        nl = all.find('\n', b);
        forms.push_back(all.substr(b + 6, nl - b - 6));
      }
    }
    return forms;
  }
};

// Kind 6: the leader into LDR b-e, f-g and h (blank as "+"), a control
// field whole into its first subfield (blanks as "+"), indicators ("." for
// a blank), subfields; an unknown tag and code left out; bytes above 127
// as they are.  Line feeds between records are passed over.
TEST_F(UsmarcReader, Kind6RecordsAsTheyCome) {
  const std::string r1 = record({{"001", "k 1"}, {"650", " 4\x1F" "ax"}, {"245", "1 \x1F" "aTytu\xB3\x1F" "zq\x1F" "bdalszy"}});
  const std::string r2 = record({{"001", "k2"}});
  input(r1 + "\r\n" + r2 + "\n");
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(laid(),
            "LDR/b=n\nLDR/c=a\nLDR/d=m\nLDR/e=+\nLDR/f=+\nLDR/g=1\nLDR/h=+4500\n"
            "001/a=k+1\n245/_=1.\n245/a=Tytu\xB3\n245/b=dalszy\n");
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("001"), "001/a=k2\n");
  EXPECT_EQ(WPRg(), -1);
}

// A record whose leader says Unicode is skipped by kinds 6 and 9 (they
// take the bytes as they are) and read by kind 10.
TEST_F(UsmarcReader, AUnicodeLeaderOnlyForKind10) {
  const std::string u = record({{"001", "u1"}, {"500", "\x1F" "aWroc\xC5\x82" "aw"}}, "am", 'a');
  for (int kind : {6, 9}) {
    RDwe = kind;
    RDwe1 = 1;
    input(u + record({{"001", "k2"}}));
    EXPECT_EQ(WPRjedc(), 1) << kind;
    ASSERT_EQ(WPRjedc(), 0) << kind;
    EXPECT_EQ(of("001"), "001/a=k2\n") << kind;
  }
  RDwe = 10;
  WskKod1 = 3;
  input(u);
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("500"), "500/a=Wroc\x92" "aw\n");
}

// Line breaks inside a record whose length counts them are its data: in a
// value a control character as any other, a blank; a record broken into
// lines that its length does not count reads as the whole one.
TEST_F(UsmarcReader, LineBreaksInsideARecord) {
  const std::string r = record({{"001", "k1"}, {"500", "\x1F" "aone\ntwo"}});
  std::string broken = record({{"001", "k2"}, {"500", "\x1F" "athree"}});
  broken.insert(30, "\r\n");
  broken.insert(60, "\n");
  input(r + broken);
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("500"), "500/a=one two\n");
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(laid(), "LDR/b=n\nLDR/c=a\nLDR/d=m\nLDR/e=+\nLDR/f=+\nLDR/g=1\nLDR/h=+4500\n001/a=k2\n500/a=three\n");
  EXPECT_EQ(WPRg(), -1);
}

// A control byte in the leader is a blank ("+" in LDR) as in the data,
// noted for the record's report with its byte.
TEST_F(UsmarcReader, AControlByteOfTheLeaderIsABlankAndSaid) {
  std::string r = record({{"001", "k1"}});
  r[6] = '\x01';
  input(r);
  WPRsterTekst("");
  ASSERT_EQ(WPRg(), 0);
  EXPECT_NE(laid().find("LDR/c=+\n"), std::string::npos) << laid();
  const std::string said = WPRsterTekst("rekord nr 1");
  EXPECT_NE(said.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord nr 1, bajty 01")), std::string::npos)
      << said;
}

// The reading steps: n digits as a number (-1 at a non-digit); a record's
// bytes with its line breaks, kept when its length counts them (the
// last byte taken is the terminator), else taken out and made up from the
// bytes after them, never past what is held.
TEST_F(UsmarcReader, ReadingSteps) {
  const struct {
    const char* digits;
    int n;
    int value;
  } numbers[] = {{"00123", 5, 123},
                 {"99999", 5, 99999},
                 {"12a45", 5, -1},
                 {"7", 1, 7},
                 {" 1234", 5, -1},
                 // A run read whole: past what a number holds it is no
                 // number, never its low bits (2^32 + 40 is not 40).
                 {"2147483647", 10, 2147483647},
                 {"2147483648", 10, -1},
                 {"4294967336", 10, -1},
                 {"99999999999999999999", 20, -1},
                 {"-1234", 5, -1},
                 {"1234x", 5, -1}};
  for (const auto& c : numbers)
    EXPECT_EQ(WPRgL(reinterpret_cast<const uint8_t*>(c.digits), c.n), c.value) << c.digits;
  const struct {
    const char* name;
    std::string held;
    int32_t size;
    int flag;
    std::string got;
    bool replaced;
    int32_t left;  // bytes held after
  } reads[] = {
      {"counted breaks stay as the record's data", "ab\ncd\r\x1D" "next", 7, 1, "ab\ncd\r\x1D", true, 4},
      {"uncounted breaks made up from what follows", "ab\ncd\r\x1D" "next", 5, 1, "abcd\x1D", false, 4},
      {"without the flag breaks are taken out", "ab\ncd\r\x1D" "next", 7, 0, "abcd\x1Dne", false, 2},
      {"the flag but no terminator last", "ab\ncd\r\x1D" "next", 6, 1, "abcd\x1Dn", false, 3},
      {"short at the end of what is held", "ab\n\rc", 5, 1, "abc", false, 0},
  };
  for (const auto& c : reads) {
    input(c.held);
    ASSERT_GE(WPRghave(1), 1);
    std::vector<uint8_t> b(static_cast<size_t>(c.size) + 1, 0);
    bool replaced = !c.replaced;
    const int32_t n = RDFDwe1(b.data(), c.size, c.flag, replaced);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), static_cast<size_t>(n)), c.got) << c.name;
    EXPECT_EQ(replaced, c.replaced) << c.name;
    EXPECT_EQ(rob3 - rob1, c.left) << c.name;
  }
}

// The steps of one field: the data before the first delimiter (WPRg4: a
// blank indicator as ".", two blanks none, "|" as "!", digits as the
// non-filing values; a field without delimiters whole into its first
// subfield; indicators with no place dropped), whether 008 and 007 are
// cut (WPRgDb) and the non-filing count of the indicator table (WPRgDa).
TEST_F(UsmarcReader, FieldSteps) {
  const struct {
    const char* tag;
    std::string data;
    int result;
    std::string laid;
    int wsk1, wsk2;
  } fields[] = {
      {"245", "14\x1F" "aX", 1, "245/_=14\n", 1, 4},
      {"245", " 2\x1F" "aX", 1, "245/_=.2\n", -1, 2},
      {"245", "1 \x1F" "aX", 1, "245/_=1.\n", 1, -1},
      {"245", "  \x1F" "aX", 0, "", -1, -1},
      {"245", "0|\x1F" "aX", 1, "245/_=0!\n", -1, -1},
      {"245", "\x1F" "aX", 0, "", -1, -1},
      {"500", "  \x1F" "aX", 0, "", -1, -1},
      {"500", "12\x1F" "aX", 0, "", -1, -1},
      {"001", "k 1|", 1, "001/a=k+1!\n", -1, -1},
  };
  for (const auto& c : fields) {
    WPRgclr();
    const int e = SZSTRP(reinterpret_cast<const unsigned char*>(c.tag), 3);
    ASSERT_GE(e, 0) << c.tag;
    ASSERT_EQ(WPRf2(e), 0);
    const auto* p = reinterpret_cast<const uint8_t*>(c.data.data());
    const uint8_t* end = p + c.data.size();
    const uint8_t* first = p;
    while (first < end && *first != 31) ++first;
    int wsk1 = -1, wsk2 = -1;
    const bool control = c.tag[0] == '0' && c.tag[1] == '0';
    EXPECT_EQ(WPRg4(e, p, first, end, control, wsk1, wsk2), c.result) << c.tag << " " << c.data;
    ASSERT_EQ(WPRgend(), 0);
    EXPECT_EQ(laid(), c.laid) << c.tag << " " << c.data;
    EXPECT_EQ(wsk1, c.wsk1) << c.data;
    EXPECT_EQ(wsk2, c.wsk2) << c.data;
  }
  const int e008 = SZSTRP(reinterpret_cast<const unsigned char*>("008"), 3);
  const int e007 = SZSTRP(reinterpret_cast<const unsigned char*>("007"), 3);
  const int e245 = SZSTRP(reinterpret_cast<const unsigned char*>("245"), 3);
  const struct {
    int e;
    const char* tag;
    int rdwe4;
    bool cut;
  } cuts[] = {
      {e008, "008", 0, false}, {e008, "008", 1, true},  {e008, "008", 2, true},  {e007, "007", 0, false},
      {e007, "007", 1, false}, {e007, "007", 2, true},  {e245, "245", 1, false}, {e245, "245", 2, false},
  };
  const uint8_t data[] = "240305s";
  for (const auto& c : cuts) {
    WPRgclr();
    RDwe4 = c.rdwe4;
    EXPECT_EQ(WPRgDb(c.e, c.tag, data, data + 7), c.cut) << c.tag << " " << c.rdwe4;
  }
  RDwe4 = 0;
  const struct {
    int table;
    const char* tag;
    int code;
    int wsk1, wsk2;
    int count;
  } counts[] = {
      {2, "245", 'a', 1, 4, 4},   {2, "245", 'b', 1, 4, -1}, {2, "245", 'a', -1, -1, -1}, {2, "130", 'a', 3, 5, 3},
      {2, "500", 'a', 1, 4, -1},  {0, "500", 'a', 1, 4, 1},  {8, "245", 'a', 1, 4, -1},   {2, "245", 0, 1, 4, -1},
  };
  for (const auto& c : counts) {
    TABjak = c.table;
    EXPECT_EQ(WPRgDa(c.tag, c.code, c.wsk1, c.wsk2), c.count) << c.table << " " << c.tag << " " << c.code;
  }
  TABjak = 8;
}

// A record longer than the input buffer, so longer than any leader's
// length, is reported once and passed over up to its terminator; the
// record after it is read.
TEST_F(UsmarcReader, ARecordLongerThanTheBufferIsPassedOver) {
  const std::string good = record({{"001", "k1"}});
  input("00100" + std::string(kRobSize + 5000, 'x') + "\x1D" + good);
  EXPECT_EQ(WPRg(), 1);
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("001"), "001/a=k1\n");
  EXPECT_EQ(WPRg(), -1);
}

// A damaged record between two good ones is skipped (1) and the next one
// read; a record cut off by the end of the file ends the input.
TEST_F(UsmarcReader, DamagedRecordsAreSkipped) {
  const std::string good = record({{"001", "k1"}, {"245", "10\x1F" "aTitle"}});
  const std::string mid = record({{"001", "k9"}, {"245", "10\x1F" "aOther"}});
  const int base = std::stoi(mid.substr(12, 5));
  auto with = [&](size_t at, const std::string& bytes) {
    std::string d = mid;
    d.replace(at, bytes.size(), bytes);
    return d;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"length too long", with(0, "00099")},
      {"length too short", with(0, "00040")},
      {"length not a number", with(0, "0x0")},
      {"base address past the end", with(12, "99999")},
      {"base address inside the leader", with(12, "00010")},
      {"entry length past the end", with(base - 1 - 12 + 3, "9999")},
      {"entry start past the end", with(base - 1 - 5, "99999")},
      {"directory terminator missing", with(base - 1, "x")},
      {"field terminator missing", with(mid.size() - 2, "x")},
      {"entry digits not digits", with(24 + 3, "00x2")},
      {"no directory", mid.substr(0, 24) + "\x1D"},
  };
  for (const Case& c : cases) {
    input(good + c.bytes + good);
    EXPECT_EQ(WPRg(), 0) << c.name;
    EXPECT_EQ(WPRg(), 1) << c.name;
    ASSERT_EQ(WPRg(), 0) << c.name;
    EXPECT_EQ(of("001"), "001/a=k1\n") << c.name;
    EXPECT_EQ(WPRg(), -1) << c.name;
  }
  input(good + good.substr(0, good.size() - 3));
  EXPECT_EQ(WPRg(), 0);
  EXPECT_EQ(WPRg(), -1);
}

// The leader cut by its widths into a-m (the lengths as "#") under RDwe4
// 2, with 008 cut by the document type (a, m: k and m take nothing) and
// 007 by its category; 008 cut into consecutive subfields under 1; the
// whole leader into LDR's first subfield under RDwe3.
TEST_F(UsmarcReader, LeaderAnd008And007ByTheLayoutTables) {
  const std::string f008 = "240305s1834    pl a    b   000 1 pol d";
  input(record({{"007", "ka"}, {"008", f008}}) + record({{"007", "cr una"}}) + record({{"007", "xyz 1"}, {"008", "123456"}}));
  RDwe4 = 2;
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("LDR"),
            "LDR/a=#####\nLDR/b=n\nLDR/c=a\nLDR/d=m\nLDR/e=+\nLDR/f=+\nLDR/g=2\nLDR/h=2\nLDR/i=#####\n"
            "LDR/j=+\nLDR/k=1\nLDR/l=+\nLDR/m=4500\n");
  EXPECT_EQ(TypDok, 1);
  EXPECT_EQ(of("008"),
            "008/a=240305\n008/b=s\n008/c=1834\n008/d=++++\n008/e=pl+\n008/f=a+++\n008/g=+\n008/h=b\n"
            "008/i=+++0\n008/j=0\n008/l=0\n008/n=+\n008/o=1\n008/p=+\n008/q=p\n008/r=o\n008/s=l+d\n");
  EXPECT_EQ(of("007"), "007/a=k\n007/b=a\n");
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("007"), "007/a=c\n007/b=r\n007/c=+\n007/d=u\n007/e=n\n007/f=a\n");
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("007"), "007/a=xyz+1\n");

  input(record({{"008", f008}}));
  RDwe4 = 1;
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("008").substr(0, 40), "008/a=240305\n008/b=s\n008/c=1834\n008/d=++");
  EXPECT_NE(of("008").find("008/q=l+d\n"), std::string::npos) << of("008");
  EXPECT_EQ(of("008").find("008/r"), std::string::npos) << of("008");

  input(record({{"001", "k1"}}));
  RDwe4 = 0;
  RDwe3 = 1;
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("LDR"), "LDR/a=#####nam++22#####+1+4500\n");
  RDwe3 = 0;
}

// Kind 10: every coding's letters into the database's letters (Mazovia
// here), "~" doubled, what the table lacks as an escape; UTF-8 combining
// marks composed with the letter before them.
TEST_F(UsmarcReader, Kind10Codings) {
  struct Case {
    int coding;
    int variantA;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {3, 0, "Ksi\xC4\x99ga \xC5\x81\xC3\xB3" "d\xC5\xBA", "Ksi\x91ga \x9C\xA2" "d\xA6"},
      // Decomposed: o + acute, z + dot above, e + ogonek, e + acute, a + grave.
      {3, 0, "Lo\xCC\x81" "dz\xCC\x87 e\xCC\xA8 e\xCC\x81 a\xCC\x80", "L\xA2" "d\xA7 \x91 ~'e ~0a"},
      {3, 0, "\xCC\x81x", "~{769}xx"},                 // a mark without a letter before it
      // A modifier letter stays; the Greek numeral sign is the modifier
      // prime, its canonical equivalent.
      {3, 0, "\xCA\xB0 \xCD\xB4", "~{688}x ~{697}x"},
      {3, 0, "\xD0\x96 \xC0 a~b", "~{1046}\xA1 ~N\xC0 a~~b"},
      {4, 0, "\xB9\xE6\x80", "\x86\x8D~e"},           // 0x80 is the euro sign
      {1, 0, "\xC2o\xC2z x", "\xA2\xA6 x"},
      {2, 1, "\xE2o \xF1" "a", "\xA2 \x86"},           // both variants: the Polish letters
      {2, 0, "\xE2o \xF1" "a", "\xA2 \x86"},
  };
  RDwe = 10;
  for (const Case& c : cases) {
    WskKod1 = c.coding;
    WskKod1a = c.variantA;
    input(record({{"500", std::string("\x1F" "a") + c.in}}));
    ASSERT_EQ(WPRg(), 0) << c.in;
    EXPECT_EQ(of("500"), std::string("500/a=") + c.out + "\n") << c.in;
  }
}

// One character is stored in one form whichever coding brought it and in
// whichever order its marks came: the marks in Unicode's canonical order,
// composed with their letter as far as Unicode composes them; the micro
// sign as the micro sign, a character whose canonical equivalent is
// another single one as that one, the right double quote as itself.  So
// canonically equal texts get one index key.
TEST_F(UsmarcReader, OneStoredFormWhateverTheCodingAndTheOrderOfMarks) {
  struct Arrival {
    int coding;
    std::string bytes;
  };
  const std::vector<std::vector<Arrival>> texts = {
      // a with the dot below and the acute (no one character has both).
      {{3, "a\xCC\xA3\xCC\x81"}, {3, "a\xCC\x81\xCC\xA3"}, {3, "\xE1\xBA\xA1\xCC\x81"},
       {3, "\xC3\xA1\xCC\xA3"}, {2, "\xE2\xF2" "a"}, {2, "\xF2\xE2" "a"}},
      // The micro sign.
      {{3, "\xC2\xB5"}, {1, "\xB5"}, {4, "\xB5"}},
      // o with the horn and the acute (Vietnamese).
      {{3, "\xE1\xBB\x9B"}, {3, "o\xCC\x9B\xCC\x81"}, {3, "o\xCC\x81\xCC\x9B"}, {3, "\xC6\xA1\xCC\x81"},
       {2, "\xE2\xBC"}},
      // a with the macron and the acute, which Unicode keeps in that order.
      {{3, "\xC4\x81\xCC\x81"}, {3, "a\xCC\x84\xCC\x81"}, {2, "\xE5\xE2" "a"}},
      // e with the acute.
      {{3, "\xC3\xA9"}, {3, "e\xCC\x81"}, {1, "\xC2" "e"}, {2, "\xE2" "e"}, {4, "\xE9"}},
      // The right double quote.
      {{3, "\xE2\x80\x9D"}, {1, "\xBA"}, {4, "\x94"}},
      // The Greek question mark is the semicolon, the ano teleia the middle
      // dot, the numeral sign the modifier prime (singletons).
      {{3, ";"}, {3, "\xCD\xBE"}, {1, ";"}, {4, ";"}, {2, ";"}},
      {{3, "\xC2\xB7"}, {3, "\xCE\x87"}, {1, "\xB7"}, {4, "\xB7"}},
      {{3, "\xCA\xB9"}, {3, "\xCD\xB4"}},
  };
  RDwe = 10;
  WskKod1a = 0;
  for (const std::vector<Arrival>& text : texts) {
    std::string first;
    for (const Arrival& a : text) {
      WskKod1 = a.coding;
      input(record({{"500", std::string("\x1F" "a") + a.bytes}}));
      ASSERT_EQ(WPRg(), 0) << a.bytes;
      const std::string stored = of("500");
      if (first.empty()) first = stored;
      EXPECT_EQ(stored, first) << "coding " << a.coding << ": " << a.bytes;
    }
  }
}

// Each coding's bytes of a text, composed or decomposed, stored in the one
// form that the editor's ISO reader stores them in (the same table runs
// through it in tests/programs/qel/iso_test.cpp): a text is stored one way
// whichever program read it.
TEST_F(UsmarcReader, OneStoredFormAsTheEditorStoresIt) {
  RDwe = 10;
  WskKod1a = 0;
  for (const storedforms::Text& t : storedforms::texts()) {
    // The record's own bytes are no data: the separators.  (Its length
    // counts a line end: that is data, a control character.)
    if (t.control >= 29) continue;
    for (const storedforms::Arrival& a : t.arrivals) {
      WskKod1 = a.coding;
      input(record({{"500", "\x1F" "a" + a.bytes}}));
      ASSERT_EQ(WPRg(), 0) << t.what;
      EXPECT_EQ(of("500"), "500/a=" + t.stored + "\n") << t.what << ", coding " << a.coding;
    }
  }
}

// Every letter of the Latin, Greek, Cyrillic and Vietnamese blocks, bare
// and with one and two combining marks, arriving in UTF-8 composed (NFC),
// decomposed (NFD) and with its marks of different classes in reverse
// order (the same text), in MARC-8 as MARC::Charset writes it, and in
// ISO 6937 (glibc's iconv) and Windows 1250 (Python's codec) where they
// have it: one stored form.
TEST_F(UsmarcReader, EveryLetterIsStoredOneWayWhateverItCameIn) {
  const std::vector<char32_t> letters = daqtest::sweepLetters();
  {
    std::ofstream f("texts.txt", std::ios::binary);
    for (char32_t l : letters)
      for (const char* m : {"", "\u0301", "\u0308", "\u0323", "\u0323\u0302", "\u0304\u0301"}) {
        std::string t;
        plat::append_utf8(t, l);
        f << t << m << "\n";
      }
  }
  // One file a form, a line a text.
  const std::string py =
      "import unicodedata as u\n"
      "t = open('texts.txt', encoding='utf-8').read().split('\\n')[:-1]\n"
      "def rev(x):\n"
      "    d = u.normalize('NFD', x)\n"
      "    return d[0] + ''.join(sorted(d[1:], key=lambda m: -u.combining(m)))\n"
      "def enc(x, c):\n"
      "    try:\n"
      "        return u.normalize('NFC', x).encode(c).decode('latin-1')\n"
      "    except Exception:\n"
      "        return ''\n"
      "for name, f in (('nfc', lambda x: u.normalize('NFC', x)), ('nfd', lambda x: u.normalize('NFD', x)),\n"
      "                ('rev', rev), ('cp1250', lambda x: enc(x, 'cp1250'))):\n"
      "    enc_ = 'latin-1' if name == 'cp1250' else 'utf-8'\n"
      "    open(name + '.txt', 'w', encoding=enc_).write('\\n'.join(f(x) for x in t) + '\\n')\n";
  std::ofstream("forms.py") << py;
  ASSERT_EQ(std::system("python3 forms.py"), 0);
  ASSERT_EQ(std::system("perl -MMARC::Charset=utf8_to_marc8 -e 'binmode STDIN, \":utf8\"; while (<STDIN>) "
                        "{ chomp; print utf8_to_marc8($_), \"\\n\" }' < nfd.txt > marc8.txt"),
            0);
  // MARC::Charset writes a mark of a letter of another G1 set (the
  // extended Cyrillic) after designating that set as G1, where the mark's
  // byte is no longer ANSEL's: such texts are left out of its arrivals.
  std::vector<std::string> marc8 = lines("marc8.txt");
  for (std::string& m : marc8)
    for (size_t at = m.find("\x1B)"); at != std::string::npos; at = m.find("\x1B)", at + 1))
      if (at + 2 < m.size() && m[at + 2] != 'E') m.clear();
  const std::vector<std::string> nfc = lines("nfc.txt");
  ASSERT_GT(nfc.size(), 3000u);
  // ISO 6937 by glibc's iconv, from NFC.
  const std::vector<std::string> iso = isoByIconv(nfc, 64);
  // The stored forms of the texts arriving in one coding (an empty
  // arrival: the coding lacks the text).
  RDwe = 10;
  WskKod1a = 0;
  auto stored = [&](int coding, const std::vector<std::string>& arrivals) {
    return storedForms(coding, arrivals, 200);
  };
  const std::vector<std::string> one = stored(3, nfc);
  ASSERT_EQ(one.size(), nfc.size());
  struct Arrival {
    const char* name;
    int coding;
    std::vector<std::string> bytes;
  };
  const Arrival arrivals[] = {{"UTF-8 NFD", 3, lines("nfd.txt")},      {"UTF-8 marks out of order", 3, lines("rev.txt")},
                              {"MARC-8", 2, marc8},       {"ISO 6937", 1, iso},
                              {"Windows 1250", 4, lines("cp1250.txt")}};
  for (const Arrival& a : arrivals) {
    ASSERT_EQ(a.bytes.size(), nfc.size()) << a.name;
    const std::vector<std::string> forms = stored(a.coding, a.bytes);
    ASSERT_EQ(forms.size(), nfc.size()) << a.name;
    int compared = 0;
    for (size_t k = 0; k < nfc.size(); ++k) {
      if (a.bytes[k].empty()) continue;
      ++compared;
      EXPECT_EQ(forms[k], one[k]) << a.name << ": " << nfc[k];
    }
    EXPECT_GT(compared, 100) << a.name;
  }
}

// The random texts of the coding sweep (sweeptexts.h) arriving in UTF-8
// composed (NFC), decomposed (NFD), in MARC-8 as MARC::Charset writes them
// (where it reads its own bytes back as the text), in ISO 6937 by glibc's
// iconv and in Windows 1250 by Python's codec (where the coding has the
// whole text), each text and each of its characters alone: one stored
// form.
TEST_F(UsmarcReader, SweepTextsAreStoredOneWayWhateverTheyCameIn) {
  {
    // Each text, then each of its characters (a letter with its marks)
    // alone: the single-byte codings have few whole texts of mixed scripts.
    std::ofstream f("texts.txt", std::ios::binary);
    for (const daqtest::SweepText& t : daqtest::sweepTexts()) {
      std::string u, one;
      for (char32_t c : t.text) plat::append_utf8(u, c);
      f << u << "\n";
      for (size_t k = 0; k < t.text.size(); ++k) {
        if (t.text[k] == U' ') continue;
        plat::append_utf8(one, t.text[k]);
        if (k + 1 == t.text.size() || !daqtest::isMarkChar(t.text[k + 1])) {
          f << one << "\n";
          one.clear();
        }
      }
    }
  }
  const std::string py =
      "import unicodedata as u\n"
      "t = open('texts.txt', encoding='utf-8').read().split('\\n')[:-1]\n"
      "def enc(x, c):\n"
      "    try:\n"
      "        return u.normalize('NFC', x).encode(c).decode('latin-1')\n"
      "    except Exception:\n"
      "        return ''\n"
      "for name, f in (('nfc', lambda x: u.normalize('NFC', x)), ('nfd', lambda x: u.normalize('NFD', x)),\n"
      "                ('cp1250', lambda x: enc(x, 'cp1250'))):\n"
      "    enc_ = 'latin-1' if name == 'cp1250' else 'utf-8'\n"
      "    open(name + '.txt', 'w', encoding=enc_).write('\\n'.join(f(x) for x in t) + '\\n')\n";
  std::ofstream("forms.py") << py;
  ASSERT_EQ(std::system("python3 forms.py"), 0);
  ASSERT_EQ(std::system("perl -MMARC::Charset=utf8_to_marc8,marc8_to_utf8 -MUnicode::Normalize -e 'binmode STDIN, "
                        "\":utf8\"; $SIG{__WARN__} = sub {}; while (<STDIN>) { chomp; my $m = utf8_to_marc8($_); "
                        "print((NFD(marc8_to_utf8($m)) eq NFD($_) ? $m : \"\"), \"\\n\") }' < nfd.txt > marc8.txt"),
            0);
  const std::vector<std::string> nfc = lines("nfc.txt");
  ASSERT_GT(nfc.size(), 500u);
  const std::vector<std::string> iso = isoByIconv(nfc, 256);
  RDwe = 10;
  WskKod1a = 0;
  auto stored = [&](int coding, const std::vector<std::string>& arrivals) {
    return storedForms(coding, arrivals, 100);
  };
  const std::vector<std::string> one = stored(3, nfc);
  ASSERT_EQ(one.size(), nfc.size());
  struct Arrival {
    const char* name;
    int coding;
    std::vector<std::string> bytes;
    size_t least;  // texts the coding has whole, at least
  };
  const Arrival arrivals[] = {{"UTF-8 NFD", 3, lines("nfd.txt"), 500},
                              {"MARC-8", 2, lines("marc8.txt"), 100},
                              {"ISO 6937", 1, iso, 100},
                              {"Windows 1250", 4, lines("cp1250.txt"), 100}};
  for (const Arrival& a : arrivals) {
    ASSERT_EQ(a.bytes.size(), nfc.size()) << a.name;
    const std::vector<std::string> forms = stored(a.coding, a.bytes);
    ASSERT_EQ(forms.size(), nfc.size()) << a.name;
    size_t compared = 0;
    for (size_t k = 0; k < nfc.size(); ++k) {
      if (a.bytes[k].empty()) continue;
      ++compared;
      EXPECT_EQ(forms[k], one[k]) << a.name << ": " << nfc[k];
    }
    EXPECT_GE(compared, a.least) << a.name;
  }
}

// MARC-8 read and written again by the export is the same bytes: marks
// stacked on one letter, marks that end a value on no letter, a tone mark
// on a Vietnamese horn letter, each in its order, bytes that no set in
// force reads; marks of different classes come back in Unicode's canonical
// order (the dot below before the acute), which is the same text.
TEST_F(UsmarcReader, AnselMarksComeBackInTheirOrder) {
  const std::pair<std::string, std::string> values[] = {
      {"\xE5\xE2" "a", "\xE5\xE2" "a"},       {"\xE2\xE5" "a", "\xE2\xE5" "a"},
      {"\xE2\xF2" "a", "\xF2\xE2" "a"},       {"ab\xE5\xE2", "ab\xE5\xE2"},
      {"ab\xE1\xE2", "ab\xE1\xE2"},           {"\xE2\xBC", "\xE2\xBC"},
      {"ab\xE0", "ab\xE0"},                     {"ab\xE0\xE2", "ab\xE0\xE2"},
      {"\xF2\xAD", "\xF2\xAD"},               {"x \xE2\xE5" "e y", "x \xE2\xE5" "e y"},
      {"\xE3\xE2" "a\xE3\xE1" "e", "\xE3\xE2" "a\xE3\xE1" "e"},
      // Bytes no set in force reads: with their designation, read again as
      // the same bytes no set reads.
      {"a\x1B" "bO", "a\x1B" "bO"}, {"a\xFF" "b", "a\xFF" "b"}, {"\x1B$1!0", "\x1B$1!\x1B$10"},
      {"\x1B)Q\xA1" "a", "\x1B)Q\xA1\x1B)Ea"},
  };
  RDwe = 10;
  WskKod1 = 2;
  WskKod1a = 0;
  for (const auto& [in, back] : values) {
    input(record({{"500", std::string("\x1F" "a") + in}}));
    ASSERT_EQ(WPRg(), 0) << in;
    const std::string laid = of("500");
    ASSERT_EQ(laid.compare(0, 6, "500/a="), 0) << laid;
    const std::string stored = laid.substr(6, laid.size() - 7);
    WskKod2 = 2;
    UstPtrK(2);
    std::string out;
    WYP4val(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<int>(stored.size()), false, out);
    WskKod2 = 0;
    EXPECT_EQ(out, back) << "stored " << stored;
  }
}

// The non-filing mark of the indicator table counts characters, not
// bytes; 00x blanks become "+".
TEST_F(UsmarcReader, NonFilingCountAfterConversion) {
  TABjak = 2;
  RDwe = 10;
  WskKod1 = 3;
  input(record({{"001", "a b"}, {"245", "03\x1F" "aL\xC3\xA9 Livre"}}));
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("245"), "245/_=03\n245/a=L~'e |Livre\n");
  EXPECT_EQ(of("001"), "001/a=a+b\n");
}

// A record that conversion lengthens past the edit buffer is reported and
// skipped; the next one is read.
TEST_F(UsmarcReader, ConversionBoundedByTheEditBuffer) {
  RDwe = 10;
  WskKod1 = 3;
  std::string wide;
  for (int k = 0; k < 1500; ++k) wide += "\xD0\x96";  // each 2 bytes become 9
  DLBUF = 8000;
  input(record({{"500", "\x1F" "a" + wide}}) + record({{"001", "k2"}}));
  EXPECT_EQ(WPRg(), 1);
  ASSERT_EQ(WPRg(), 0);
  EXPECT_EQ(of("001"), "001/a=k2\n");
}

// The record hook gives kinds 6, 9 and 10 to their readers.
TEST_F(UsmarcReader, TheHookReadsKinds6910) {
  const std::string r = record({{"001", "k7"}});
  for (int kind : {6, 10, 9}) {
    RDwe = kind;
    RDwe1 = 1;
    input(r);
    ASSERT_EQ(WPRjedc(), 0) << kind;
    EXPECT_EQ(of("001"), "001/a=k7\n") << kind;
    EXPECT_EQ(WPRjedc(), -1) << kind;
  }
}

// ---- CD ROM text

class CdromReader : public UsmarcReader {
 protected:
  void SetUp() override {
    UsmarcReader::SetUp();
    RDwe = 9;
    RDwe1 = 0;
    NRsep = SZSTRP(reinterpret_cast<const unsigned char*>("001"), 3);
    ASSERT_GE(NRsep, 0);
  }
};

// Values separated by ";" are occurrences of the field's first subfield; a
// line starting with a blank continues the value; a record runs to the
// next line of the field that starts a document.
TEST_F(CdromReader, RecordsOfText) {
  input("\n\n001: k1\r\n500: Pan Tadeusz;\r\n Litwa\r\n500: a; b\n\n001: k2\n500: c");
  ASSERT_EQ(WPRf(), 0);
  EXPECT_EQ(laid(), "001/a= k1\n500/a= Pan Tadeusz\n500/a=  Litwa\n500/a= a\n500/a= b\n");
  ASSERT_EQ(WPRf(), 0);
  EXPECT_EQ(laid(), "001/a= k2\n500/a= c\n");
  EXPECT_EQ(WPRf(), -1);
}

// A line without a colon and an unknown name are skipped (the last line
// without a line feed too); a record too long for the edit form is
// skipped and the next one read.
TEST_F(CdromReader, BadLinesAndLongRecords) {
  input("001: k1\nno colon here at all\nXYZ: q\n500: a\n001: k2\n500: " + std::string(9000, 'x') + "\n001: k3\nXYZ: end");
  DLBUF = 8000;
  ASSERT_EQ(WPRf(), 0);
  EXPECT_EQ(laid(), "001/a= k1\n500/a= a\n");
  EXPECT_EQ(WPRf(), 1);
  ASSERT_EQ(WPRf(), 0);
  EXPECT_EQ(laid(), "001/a= k3\n");
  EXPECT_EQ(WPRf(), -1);
}

// A Ctrl+Z ends the text only as the file's last bytes (the DOS end mark,
// one or a run): one with more of the file behind it is a character of
// the value, a control character (a blank, said with the record, 1486),
// and the lines and records after it are read.  Also at the end of the
// first read of the file (150,000 bytes), alone or as a run across it.
TEST_F(CdromReader, ACtrlZEndsTheFileOnlyAsItsLastBytes) {
  const std::string two = "001: k1\r\n500: " + std::string(60000, 'x') + "\r\n001: k2\r\n500: " +
                          std::string(60000, 'x') + "\r\n001: k3\r\n500: ";
  // The third record's value filled up to the read's end but `less` places.
  auto upTo = [&](size_t less) { return two + std::string(static_cast<size_t>(kRobSize) - 1 - two.size() - less, 'y'); };
  const struct {
    const char* name;
    std::string in;
    std::vector<std::string> third;  // the third record and after, laid out
    bool said;
  } cases[] = {
      {"the last place of the read, the file going on", upTo(0) + "\x1A" "b\r\n001: k4\r\n500: c\r\n",
       {"001/a= k3\n500/a= " + std::string(upTo(0).size() - two.size(), 'y') + " b\n", "001/a= k4\n500/a= c\n"}, true},
      {"a run over the end of the read, the file going on", upTo(1) + "\x1A\x1A\x1A" "b\r\n001: k4\r\n500: c\r\n",
       {"001/a= k3\n500/a= " + std::string(upTo(1).size() - two.size(), 'y') + "   b\n", "001/a= k4\n500/a= c\n"},
       true},
      {"a closing run over the end of the read", upTo(1) + "\x1A\x1A\x1A",
       {"001/a= k3\n500/a= " + std::string(upTo(1).size() - two.size(), 'y') + "\n"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    input(c.in);
    ASSERT_EQ(WPRf(), 0);
    ASSERT_EQ(WPRf(), 0);
    WPRsterTekst("");
    for (const std::string& r : c.third) {
      ASSERT_EQ(WPRf(), 0);
      EXPECT_EQ(laid(), r);
      if (&r == &c.third.front()) {
        EXPECT_EQ(WPRsterTekst(": rekord nr 3").find(": rekord nr 3, bajty 1A") != std::string::npos, c.said);
      }
    }
    EXPECT_EQ(WPRf(), -1);
  }
  // A short file: inside a value, and the closing mark after the last
  // line with or without its line end.
  input("001: k1\r\n500: a\x1A" "b\r\n001: k2\r\n500: c\r\n\x1A");
  WPRsterTekst("");
  ASSERT_EQ(WPRf(), 0);
  EXPECT_EQ(laid(), "001/a= k1\n500/a= a b\n");
  EXPECT_NE(WPRsterTekst(": rekord nr 1").find(", bajty 1A"), std::string::npos);
  ASSERT_EQ(WPRf(), 0);
  EXPECT_EQ(laid(), "001/a= k2\n500/a= c\n");
  EXPECT_EQ(WPRf(), -1);
  input("001: k1\r\n500: a\x1A\x1A");
  ASSERT_EQ(WPRf(), 0);
  EXPECT_EQ(laid(), "001/a= k1\n500/a= a\n");
  EXPECT_EQ(WPRf(), -1);
}

}  // namespace

}  // namespace wprg_test
