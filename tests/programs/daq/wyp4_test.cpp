// The ISO 2709 record writer in-process: records of documents of a
// MARC 21 structure checked byte by byte against the record's rules
// (leader, directory, terminators, indicators, 008, the leader from LDR,
// ISIS, fixed blocks), the value conversion in every coding, and the
// guards: lengths that do not fit their digits, writes that fail.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "exchange/KODISO.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WYP4.h"
#include "retrieval/WEWY1.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"

namespace wyp4_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

constexpr char FT = 30, RT = 29, SF = 31;

// A MARC 21 structure: the leader field LDR with its subfields a to m,
// 001, 008 with a to u, and data fields with the indicator subfield (its
// name the filler, read as blank).
const char* const kMarc =
    "field LDR\n"
    "sub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\nsub k\nsub l\nsub m\n"
    "field 001\nsub a\n"
    "field 008\n"
    "sub a\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\nsub i\nsub j\nsub k\n"
    "sub l\nsub m\nsub n\nsub o\nsub p\nsub q\nsub r\nsub s\nsub t\nsub u\n"
    "field 100\nsub \\xFC\nsub a\n"
    "field 245\nsub \\xFC\nsub a\nsub b\n"
    "field 650\nsub \\xFC\nsub a\n"
    "doc\n"
    "001 $a x\n";

// One record's parts, cut by the record's own numbers.
struct Parsed {
  std::string leader, directory, data;
  bool ok = false;
};
Parsed parse(const std::string& r) {
  Parsed p;
  if (r.size() < 25) return p;
  const int length = std::stoi(r.substr(0, 5));
  const int base = std::stoi(r.substr(12, 5));
  if (length != static_cast<int>(r.size()) || base < 25 || base > length) return p;
  p.leader = r.substr(0, 24);
  p.directory = r.substr(24, static_cast<size_t>(base - 24));
  p.data = r.substr(static_cast<size_t>(base));
  p.ok = true;
  return p;
}

// The data of the field with the tag (its terminator dropped), by the
// directory's length and start.
std::string field(const std::string& record, const std::string& tag) {
  const Parsed p = parse(record);
  if (!p.ok) return "<bad record>";
  for (size_t at = 0; at + 12 <= p.directory.size(); at += 12) {
    if (p.directory.compare(at, 3, tag) != 0) continue;
    const int len = std::stoi(p.directory.substr(at + 3, 4));
    const int start = std::stoi(p.directory.substr(at + 7, 5));
    return p.data.substr(static_cast<size_t>(start), static_cast<size_t>(len - 1));
  }
  return "<no " + tag + ">";
}

class IsoWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    textdb::buffers();
    ASSERT_EQ(qelfix::build("marc", kMarc), "");
    ASSERT_EQ(qelfix::open("marc", 'r'), 0);
    USTLDR();
    RDwy = 4;
    WskKod2 = REKdlu4 = REKplu = REK008 = REKkre = 0;
    MENwskIm = MENwskI1 = 0;
    wsklitM = 0;
    SEPfldX = FT, SEPrecX = RT, SEPsubX = SF;
    WYP4pre2();
  }
  void TearDown() override {
    qelfix::close();
    RDwy = 0;
    WskKod2 = 0;
    wsklitM = 0;
    UstPtrK(3);
    plat::set_fault_injector(nullptr);
  }

  // The document (text form lines) as one record of the current kind.
  std::string record(const std::string& lines) {
    textdb::Document d;
    EXPECT_TRUE(textdb::parseDocument(lines, d)) << lines;
    EXPECT_TRUE(textdb::load(d)) << lines;
    std::string out;
    EXPECT_EQ(WYP4rec(out), 0) << lines;
    return out;
  }
  void coding(int c) {
    WskKod2 = c;
    if (c) UstPtrK(c);
    WYP4pre2();
  }

  qeltest::ScratchDir dir_;
};

// The smallest record: one field 245 with one subfield a "x", kind 4, no
// coding: 24 + 12 + 1 + 6 + 1 = 44 bytes, written out by hand.
TEST_F(IsoWriter, TheFortyFourByteRecord) {
  const std::string want = std::string("00044nas  2200037   450 ") + "245000600000" + FT + "  " + SF + "ax" + FT + RT;
  EXPECT_EQ(record("245 $a x"), want);
}

// Directory lengths and starts follow the fields; indicators from the
// blank-named subfield ("." and a missing one are blanks); the LDR field is
// never a field, and kinds 4 and 5 write 001 with indicators and a code.
TEST_F(IsoWriter, DirectoryIndicatorsAndControlFieldsOfKind4) {
  const std::string r = record(
      "LDR $b c $c a $d m\n"
      "001 $a k1\n"
      "100 $\xFC 1 $a Mickiewicz, Adam\n"
      "245 $\xFC .0 $a Pan Tadeusz $b czyli ostatni zajazd\n");
  const Parsed p = parse(r);
  ASSERT_TRUE(p.ok) << r;
  EXPECT_EQ(p.directory, std::string("001000700000100002100007245003800028") + FT);
  EXPECT_EQ(field(r, "001"), std::string("  ") + SF + "ak1");
  EXPECT_EQ(field(r, "100"), std::string("1 ") + SF + "aMickiewicz, Adam");
  EXPECT_EQ(field(r, "245"), std::string(" 0") + SF + "aPan Tadeusz" + SF + "bczyli ostatni zajazd");
  EXPECT_EQ(r.back(), RT);
  EXPECT_EQ(r.find("LDR"), std::string::npos);
  // Kind 4 keeps the initial leader whatever LDR holds.
  EXPECT_EQ(p.leader.substr(5, 5), "nas  ");
}

// Kind 5: "#", "#", "^"; blank indicators are left out, a blank second
// one too; "#" and "^" of values become blanks and are counted.
TEST_F(IsoWriter, IsisSeparatorsIndicatorsAndReplacements) {
  RDwy = 5;
  SEPfldX = '#', SEPrecX = '#', SEPsubX = '^';
  const std::string r = record("100 $a a#b^c\n245 $\xFC 1 $a T\n650 $\xFC 12 $a S\n");
  EXPECT_EQ(r.substr(24), "100000800000245000500008650000600013#^aa b c#1^aT#12^aS##");
  EXPECT_EQ(Lbla, 2);
}

// Kinds 6 and 7: 00x fields bare; the leader from LDR in mode N (b to g,
// h into 19-23, "+" a blank, 20 and 21 always "4" and "5"); 008 in mode N
// the subfields one after another.
TEST_F(IsoWriter, LeaderFromLdrAndBareControlFieldsInModeN) {
  RDwy = 6;
  const std::string r = record(
      "LDR $b c $c a $d m $e + $f + $g i $h +4500\n"
      "001 $a k1\n"
      "008 $a 240305 $b s $c 1834\n"
      "245 $\xFC 10 $a Pan Tadeusz\n");
  const Parsed p = parse(r);
  ASSERT_TRUE(p.ok) << r;
  EXPECT_EQ(p.leader.substr(5), "cam  22" + p.leader.substr(12, 5) + " i 4500");
  EXPECT_EQ(field(r, "001"), "k1");
  EXPECT_EQ(field(r, "008"), "240305s1834");
}

// 008 in mode T: the TAB008a layout by subfield names, blanks for what is
// missing (no m: a blank at position 22); REKplu makes "+" a blank and
// "!" "|" there.
TEST_F(IsoWriter, Field008ByGivenSubfields) {
  RDwy = 6;
  REK008 = 1;
  REKplu = 1;
  const std::string r = record(
      "008 $a 240305 $b s $c 1834 $d ++++ $e pl+ $f ! $g ab $h c $n d $o 123456789 $i e $p f $j pol $k +d\n");
  //            a      b c    d    e   f g  h m n o         i p j   k
  EXPECT_EQ(field(r, "008"), "240305s1834    pl |abc d123456789efpol d");
  EXPECT_EQ(field(r, "008").size(), 40u);
  // A letter with the marks stored after it is one character of its
  // place, in every coding: written whole, or one substitute.
  const std::pair<int, const char*> codings[] = {{1, "\xC2" "e\xC8" "e?"}, {4, "\xE9\xEB?"}, {2, "\xE2" "e\xE8" "e\xE2\xE2" "e"}};
  for (const auto& [coding, written] : codings) {
    RDwy = 6;
    REK008 = 1;
    REKplu = 1;
    WskKod2 = coding;
    UstPtrK(coding);
    EXPECT_EQ(field(record("008 $a 240305 $b s $c 1834 $d ++++ $e e~{769}xe~{776}xe~{769}x~{769}x\n"), "008"),
              std::string("240305s1834    ") + written + std::string(22, ' '))
        << coding;
  }
}

// 008 in mode L by the document type from LDR c and d: type 11 (c "m")
// leaves out the parts whose digit is 0 (g, h; o); the leader in mode L
// takes every position from its subfield and "#" where one is missing (k).
TEST_F(IsoWriter, Field008AndLeaderByDocumentType) {
  RDwy = 6;
  REK008 = 2;
  ASSERT_EQ(UST008(), 0);
  std::string subs;
  const char* kParts[21] = {"aaaaaa", "b", "cccc", "dddd", "eee", "f", "g", "h", "i", "j", "k",
                            "l", "m", "n", "o", "p", "q", "r", "s", "t", "u"};
  for (int k = 0; k < 21; ++k) subs += std::string(" $") + static_cast<char>('a' + k) + " " + kParts[k];
  const std::string r = record("LDR $b c $c m $d m $e ! $f a $g 2 $h 2 $j + $l x $m 4500\n008" + subs + "\n");
  // Row 11: 6 1 4 4 3 4 0 0 1 3 0 1 1 1 0 6 0 0 3 1 1.
  EXPECT_EQ(field(r, "008"), "aaaaaabccccddddeeef   ij  lmnp     s  tu");
  EXPECT_EQ(TypDok, 11);
  const Parsed p = parse(r);
  EXPECT_EQ(p.leader.substr(5, 7), "cmm|a22");
  EXPECT_EQ(p.leader.substr(17, 3), " #x");
  EXPECT_EQ(p.leader.substr(20, 4), "4500");
}

// Kind 7: each record padded to the block with the fill byte; the leader
// set again for every record (a position the second document lacks is the
// initial one, not the first document's).
TEST_F(IsoWriter, FixedBlocksAndTheLeaderOfEveryRecord) {
  RDwy = 7;
  REKdlu4 = 8 + 4 + 1;  // 256, blanks
  const std::string first = record("LDR $b c $c a $d m $f 1\n245 $a x\n");
  ASSERT_EQ(first.size(), 256u);
  EXPECT_EQ(first.substr(0, 5), "00044");
  EXPECT_EQ(first.substr(44), std::string(212, ' '));
  EXPECT_EQ(first[17], '1');
  const std::string second = record("LDR $b c $c a $d m\n245 $a y\n");
  EXPECT_EQ(second[17], ' ');
  REKdlu4 = 1;  // 2048, zero bytes
  const std::string third = record("245 $a " + std::string(300, 'z') + "\n");
  ASSERT_EQ(third.size(), 2048u);
  EXPECT_EQ(third.substr(third.find(RT) + 1), std::string(2048 - third.find(RT) - 1, '\0'));
}

// The value conversion, steps 1 to 7, in UTF-8.
TEST_F(IsoWriter, ValueConversionInUtf8) {
  struct Case {
    const char* what;
    const char* stored;  // text form (UTF-8 letters become Mazovia)
    const char* written;
    int jOptions;
  };
  const Case cases[] = {
      {"apostrophe and quotes", "~Ma~Tb~Gc", "'a\"b\"c", 0},
      {"J=X leaves ~M and ~T to the table", "~Ma~Tb~Gc", "\xD0\xAC" "a\xD0\xAA" "b\"c", 0x04},
      {"brackets dropped, superscript kept", "~(x~)y~)2", "xy\xC2\xB2", 0},
      {"~; moves the mark behind", "~;ab", "a`b", 0},
      {"0xBA dropped", "a\\xBAb", "ab", 0},
      {"Polish letters", "Żółć łąki", "Żółć łąki", 0},
      {"escapes of the table", "Dvo~5r~'ak", "Dvořák", 0},
      {"numeric escape, fallback letter passed over", "~{261}ax", "ąx", 0},
      {"numeric escape below 128 is ASCII", "~{65}Ab", "Ab", 0},
      {"beyond U+10FFFF", "~{x110000}?", "\xEF\xBF\xBD", 0},
      {"surrogate", "~{xD800}?", "\xEF\xBF\xBD", 0},
      {"an unmatched byte is the code page's letter", "\\x80\\x87", "Çç", 0},
      {"a lone tilde stays", "a~", "a~", 0},
      // A bare diacritic stored before its letter: Unicode puts the
      // combining mark after the letter it belongs to, composed with it
      // where Unicode composes the two (NFC).
      {"a bare mark follows its letter", "~'w ~4k", "\xE1\xBA\x83 k\xCC\x86", 0},
      {"after a Polish letter", "~'ł", "\xC5\x82\xCC\x81", 0},
      {"after a letter of the table and a numeric escape", "~:~/o~0~{x6E}n", "\xC3\xB8\xCC\x88\xC7\xB9", 0},
  };
  RDwy = 4;
  coding(3);
  for (const Case& c : cases) {
    MENwskIm = c.jOptions;
    EXPECT_EQ(field(record(std::string("245 $a ") + c.stored + "\n"), "245"), std::string("  ") + SF + "a" + c.written)
        << c.what;
  }
}

// The "|" removal and the other codings (targets by the standards:
// ISO 6937 and ANSEL a non-spacing diacritic before the letter).
TEST_F(IsoWriter, OtherCodingsAndBars) {
  struct Case {
    int coding;
    int bars;
    const char* written;
  };
  const Case cases[] = {
      {0, 0, "\x92" "a|b"},           // no coding: as stored (Mazovia ł)
      {0, 1, "\x92" "ab"},            // REKkre
      {1, 0, "\xF8" "a|b"},           // ISO 6937 ł
      {2, 0, "\xB1" "a|b"},           // ANSEL ł
      {4, 0, "\xB3" "a|b"},           // Windows 1250 ł
  };
  for (const Case& c : cases) {
    coding(c.coding);
    REKkre = c.bars;
    const std::string want = c.written;
    EXPECT_EQ(field(record("245 $a ła|b\n"), "245"), std::string("  ") + SF + "a" + want) << c.coding;
  }
  // A database in Windows 1250: its letters reach the tables through
  // Mazovia; an unmatched byte in UTF-8 is the code page's character.
  coding(3);
  REKkre = 0;
  wsklitM = 3;
  EXPECT_EQ(field(record("245 $a \\xB3\\xA9\n"), "245"), std::string("  ") + SF + "a\xC5\x82\xC2\xA9");
}

// ISO 6937 and ANSEL write a non-spacing diacritic before its letter; UTF-8
// writes the letter with its mark, here the one character ẃ (NFC).  ISO
// 6937 has no w with the acute (iconv refuses C2 77): there the two are one
// substitute.
TEST_F(IsoWriter, BareDiacriticBeforeItsLetterOnlyOutsideUtf8) {
  const std::pair<int, const char*> cases[] = {{1, "?"}, {2, "\xE2w"}, {3, "\xE1\xBA\x83"}};
  for (const auto& [c, written] : cases) {
    coding(c);
    EXPECT_EQ(field(record("245 $a ~'w\n"), "245"), std::string("  ") + SF + "a" + written) << c;
  }
}

// In UTF-8 a byte beyond ASCII in a place of one byte (an indicator, a
// character of the tag, a subfield code) is no character: it is written as
// a blank and the record stays valid UTF-8, the rest unchanged; the other
// codings keep the byte.
TEST_F(IsoWriter, OneBytePlacesStayAsciiInUtf8) {
  textdb::Document d;
  ASSERT_TRUE(textdb::parseDocument("245 $\xFC \\xA5\\x86 $a \\xA5x\n", d));
  ASSERT_TRUE(textdb::load(d));
  const int f = SZSTRP(reinterpret_cast<const unsigned char*>("245"), 3);
  const int a = SZSTRQ(reinterpret_cast<const unsigned char*>("a"), 1, f);
  ASSERT_GE(a, 0);
  OPInaz.el[f].name[1] = '\xA5';
  OPInaz.el[a].name[0] = '\x86';
  struct Case {
    int coding;
    std::string tag, data;
  };
  const Case cases[] = {
      {3, "2 5", std::string("  ") + SF + " " + "\xC5\x83x"},  // Mazovia 0xA5: Ń
      {0, "2\xA5" "5", std::string("\xA5\x86") + SF + "\x86" "\xA5x"},
  };
  for (const Case& c : cases) {
    coding(c.coding);
    std::string r;
    ASSERT_EQ(WYP4rec(r), 0);
    EXPECT_EQ(r.substr(24, 3), c.tag) << c.coding;
    EXPECT_EQ(r.substr(37, c.data.size()), c.data) << c.coding;
  }
}

// Digit fields that would be cut: a field of 10000 bytes or more (with
// its terminator) or a record of 100000 or more is not written.
TEST_F(IsoWriter, LengthsThatDoNotFitAreRefused) {
  std::string out;
  // 3 indicators and code bytes + 9995 + terminator = 9999: fits.
  textdb::Document d;
  ASSERT_TRUE(textdb::parseDocument("245 $a " + std::string(9994, 'x') + "\n", d));
  ASSERT_TRUE(textdb::load(d));
  EXPECT_EQ(WYP4rec(out), 0);
  EXPECT_EQ(field(out, "245").size(), 9998u);
  d = {};
  ASSERT_TRUE(textdb::parseDocument("245 $a " + std::string(9995, 'x') + "\n", d));
  ASSERT_TRUE(textdb::load(d));
  EXPECT_EQ(WYP4rec(out), kIsoTooLong);
  // Fields that fit, a record that does not: 13 fields of 4800 Polish
  // letters, two bytes each in UTF-8.
  coding(3);
  std::string lines;
  for (int k = 0; k < 13; ++k) {
    lines += "650 $a ";
    for (int i = 0; i < 4800; ++i) lines += "\\x86";
    lines += "\n";
  }
  d = {};
  ASSERT_TRUE(textdb::parseDocument(lines, d));
  ASSERT_TRUE(textdb::load(d));
  EXPECT_EQ(WYP4rec(out), kIsoTooLong);
  // Nothing of it reaches the file.
  FDwy = ::open("out.mrc", O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(FDwy, 0);
  FDwyTxt = 0;
  EXPECT_EQ(WYP4wpr(), kIsoTooLong);
  EXPECT_EQ(plat::filelength(FDwy), 0);
  ::close(FDwy);
  FDwy = -1;
}

// A write cut short or refused: the file is cut back to the record
// boundary and the writer says so.
TEST_F(IsoWriter, AFailedWriteLeavesWholeRecords) {
  FDwy = ::open("out.mrc", O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(FDwy, 0);
  FDwyTxt = 0;
  textdb::Document d;
  ASSERT_TRUE(textdb::parseDocument("245 $a x\n", d));
  ASSERT_TRUE(textdb::load(d));
  ASSERT_EQ(WYP4wpr(), 0);
  static int mode = 0;
  static int target = -1;
  target = FDwy;
  plat::set_fault_injector([](plat::FileOp op, int handle, uint32_t, uint32_t* short_write) -> int {
    if (op != plat::FileOp::Write || handle != target) return 0;
    if (mode == 0) *short_write = 20;
    return 28;  // ENOSPC
  });
  for (mode = 0; mode < 2; ++mode) {
    EXPECT_EQ(WYP4wpr(), kIsoWriteFailed) << mode;
    EXPECT_EQ(plat::filelength(FDwy), 44) << mode;
  }
  plat::set_fault_injector(nullptr);
  ASSERT_EQ(WYP4wpr(), 0);
  EXPECT_EQ(plat::filelength(FDwy), 88);
  ::close(FDwy);
  FDwy = -1;
}

// The record's steps, each by its own routine over one document: the
// field with its directory entry (WYP4wpr1), the indicators (WYP4wpr2), the
// subfields (WYP4wpr3), the control field (WYP4wpr0), 008 (WYP4wpr8 with
// WYP4wpr8a and WYP4wpr8b), the leader from LDR (WYP4wprL with WYP4wprL1
// and WYP4wprL2) and the padding of kind 7 (WYP4wpr5).
TEST_F(IsoWriter, RecordStepRoutines) {
  enum Step { kField, kIndicators, kSubfields, kControl, k008, k008T, k008L, kLeader, kLeaderNT, kLeaderL };
  struct Row {
    const char* what;
    Step step;
    int kind;
    int mode;  // REK008
    const char* doc;
    const char* tag;  // the field the step is given
    std::string want;  // the bytes the step appends; the leader steps: LEADER
    int result = 0;
  };
  const Row rows[] = {
      {"245 of the smallest record", kField, 4, 0, "245 $a x", "245", std::string("  ") + SF + "ax" + FT},
      {"kind 4 writes 001 with indicators and a code", kField, 4, 0, "001 $a k1", "001",
       std::string("  ") + SF + "ak1" + FT},
      {"kind 6 writes 001 bare", kField, 6, 0, "001 $a k1", "001", std::string("k1") + FT},
      {"kind 7 writes 001 bare", kField, 7, 0, "001 $a k1", "001", std::string("k1") + FT},
      {"ISIS separators", kField, 5, 0, "245 $\xFC 1 $a x", "245", "1^ax#"},
      {"both indicators", kIndicators, 4, 0, "245 $\xFC 10 $a x", "245", "10"},
      {"a dot is a blank", kIndicators, 4, 0, "245 $\xFC .0 $a x", "245", " 0"},
      {"one character: the second a blank", kIndicators, 4, 0, "245 $\xFC 1 $a x", "245", "1 "},
      {"no indicator subfield: two blanks", kIndicators, 4, 0, "245 $a x", "245", "  "},
      {"\"!\" is the fill character", kIndicators, 4, 0, "245 $\xFC !. $a x", "245", "| "},
      {"ISIS: two blanks write nothing", kIndicators, 5, 0, "245 $\xFC .. $a x", "245", ""},
      {"ISIS: a blank second is left out", kIndicators, 5, 0, "245 $\xFC 1. $a x", "245", "1"},
      {"ISIS: a blank first is kept", kIndicators, 5, 0, "245 $\xFC .1 $a x", "245", " 1"},
      {"subfields in document order, indicators left out", kSubfields, 4, 0, "245 $\xFC 10 $b y $a x", "245",
       std::string() + SF + "by" + SF + "ax"},
      {"a field without subfields", kSubfields, 4, 0, "245 $\xFC 10", "245", ""},
      {"control field: values one after another", kControl, 6, 0, "001 $a k1 $a k2", "001", "k1k2"},
      {"008 in mode N is a control field as any other", kControl, 6, 0, "008 $a 240305 $c 1834", "008",
       "2403051834"},
      {"008 in mode T by TAB008a", kControl, 6, 1, "008 $a 240305", "008", "240305" + std::string(34, ' ')},
      {"mode N builds no 008", k008, 6, 0, "008 $a 240305", "008", "", -1},
      {"mode T", k008, 6, 1, "008 $b s", "008", "      s" + std::string(33, ' ')},
      {"mode L, type 0: a to its width", k008, 6, 2, "008 $a 1", "008", "1" + std::string(39, ' ')},
      {"mode T: a missing m is a blank at 22", k008T, 6, 1, "008 $h h $n n", "008",
       std::string(21, ' ') + "h" + " " + "n" + std::string(16, ' ')},
      {"mode T: a value cut to its width", k008T, 6, 1, "008 $a 2403051999", "008", "240305" + std::string(34, ' ')},
      {"mode L: type 1 (a, m)", k008L, 6, 2, "LDR $c a $d m\n008 $n N $u U", "008",
       std::string(30, ' ') + "N" + std::string(8, ' ') + "U"},
      {"mode L: type 0 leaves u out", k008L, 6, 2, "008 $n N $u U", "008",
       std::string(32, ' ') + "N" + std::string(7, ' ')},
      {"kind 6, mode N: b to g, h to 19-23, \"+\" a blank", kLeader, 6, 0,
       "LDR $b c $c a $d m $e + $f 1 $g 2 $h +4500", "", "00000cam  220000012 4500"},
      {"kind 6: positions 20 and 21 are always 4 and 5", kLeader, 6, 0, "LDR $h 12345", "", "00000nas  2200000  14545"},
      {"a short h fills what it has", kLeaderNT, 6, 0, "LDR $h ab", "", "00000nas  2200000  ab50 "},
      {"mode L: \"#\" where a subfield is missing", kLeader, 6, 2, "LDR $b c $c a $d m $e ! $m 4500", "",
       "00000cam|###00000###4500"},
      {"mode L: m's third and fourth characters", kLeaderL, 6, 2, "LDR $m 45!+", "",
       "00000#######00000###45| "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RDwy = r.kind;
    REK008 = r.mode;
    if (r.kind == 5) SEPfldX = '#', SEPrecX = '#', SEPsubX = '^';
    else SEPfldX = FT, SEPrecX = RT, SEPsubX = SF;
    if (r.mode == 2) {
      ASSERT_EQ(UST008(), 0);
    }
    WYP4pre2();
    textdb::Document d;
    ASSERT_TRUE(textdb::parseDocument(r.doc, d));
    ASSERT_TRUE(textdb::load(d));
    TypDok = 0;
    if (r.mode == 2 && std::string(r.doc).find("LDR") != std::string::npos) UstTypD('a', 'm');
    int f = -1;
    if (*r.tag) {
      const int e = SZSTRP(reinterpret_cast<const unsigned char*>(r.tag), 3);
      for (int i = 0; i < OPIdok1.h.count && f < 0; ++i)
        if (OPIdok1.e[i].element == e) f = i;
      ASSERT_GE(f, 0);
    }
    std::string out = "<";  // what stood before stays
    int result = 0;
    DYRseg.clear();
    DYRlip = 0;
    DOKlic = 1;
    switch (r.step) {
      case kField: result = WYP4wpr1(f, out); break;
      case kIndicators: WYP4wpr2(f, out); break;
      case kSubfields: WYP4wpr3(f, out); break;
      case kControl: WYP4wpr0(f, out); break;
      case k008: result = WYP4wpr8(f, out); break;
      case k008T: WYP4wpr8a(f, out); break;
      case k008L: WYP4wpr8b(f, out); break;
      case kLeader: WYP4wprL(); break;
      case kLeaderNT: WYP4wprL1(); break;
      case kLeaderL: WYP4wprL2(); break;
    }
    EXPECT_EQ(result, r.result);
    if (r.step >= kLeader) {
      EXPECT_EQ(std::string(LEADER, 24), r.want);
      continue;
    }
    EXPECT_EQ(out, "<" + r.want);
    if (r.step != kField) continue;
    // The directory entry: the tag, the length with the terminator, the
    // start where the data stood.
    char entry[13];
    std::snprintf(entry, sizeof entry, "%.3s%04zu%05d", r.tag, r.want.size(), 1);
    EXPECT_EQ(DYRseg, entry);
    EXPECT_EQ(DYRlip, 1);
    EXPECT_EQ(DOKlic, static_cast<int32_t>(out.size()));
  }
}

// A field whose length does not fit four digits is not entered: the
// directory, its count and the data length stay.  After a whole record
// they describe it.
TEST_F(IsoWriter, FieldStepRefusesWhatItsDigitsCannotHold) {
  struct Row {
    int value;  // characters of subfield a
    int result;
  };
  const Row rows[] = {{9994, 0}, {9995, kIsoTooLong}};
  for (const Row& r : rows) {
    textdb::Document d;
    ASSERT_TRUE(textdb::parseDocument("245 $a " + std::string(static_cast<size_t>(r.value), 'x'), d));
    ASSERT_TRUE(textdb::load(d));
    DYRseg.clear();
    DYRlip = 0;
    DOKlic = 0;
    std::string data;
    EXPECT_EQ(WYP4wpr1(0, data), r.result) << r.value;
    EXPECT_EQ(DYRlip, r.result == 0 ? 1 : 0) << r.value;
    EXPECT_EQ(DYRseg.size(), r.result == 0 ? 12u : 0u) << r.value;
    EXPECT_EQ(DOKlic, r.result == 0 ? 9999 : 0) << r.value;
  }
  record("100 $a ab\n245 $a x\n");
  EXPECT_EQ(DYRlip, 2);
  EXPECT_EQ(DOKlic, 13);
  EXPECT_EQ(DYRseg, std::string("100000700000245000600007") + FT);
}

// Kind 7's padding: to the next multiple of the block, none at a multiple;
// the block and the fill byte by REKdlu4.
TEST_F(IsoWriter, PaddingOfFixedBlocks) {
  struct Row {
    int rekdlu4;
    size_t length, padded;
    char fill;
  };
  const Row rows[] = {
      {8 + 4 + 1, 300, 512, ' '}, {8 + 4 + 1, 256, 256, ' '}, {8 + 0 + 3, 44, 256, '\0'},
      {4 + 1, 44, 2048, ' '},     {0 + 1, 2049, 4096, '\0'},  {8 + 1, 0, 0, '\0'},
  };
  for (const Row& r : rows) {
    REKdlu4 = r.rekdlu4;
    std::string out(r.length, 'r');
    WYP4wpr5(out);
    EXPECT_EQ(out, std::string(r.length, 'r') + std::string(r.padded - r.length, r.fill)) << r.rekdlu4 << " " << r.length;
  }
}

}  // namespace

}  // namespace wyp4_test
