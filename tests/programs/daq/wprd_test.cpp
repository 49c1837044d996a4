// The ISO 2709 reader of the import in-process: one record of an input
// file laid out in the edit form, over a fixture database.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRd.h"
#include "programs/daq/WPZ.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "laidform.h"
#include "tests/programs/qel/isorecord.h"

namespace wprd_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

// An ISO 2709 record of the fields given as tag and data (a data field's
// indicators and subfields written with 31 before each code).
std::string record(const isotest::Fields& fields) { return isotest::record(fields, "am", ' ', "   "); }

class IsoReader : public ::testing::Test {
 protected:
  void SetUp() override {
    textdb::buffers();
    ASSERT_EQ(qelfix::build("kat",
                            "field LDR\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\n"
                            "field 001\nsub a\nfield 008\nsub a\n"
                            "field 245\nsub \\xFC\nsub a\nsub b\n"
                            "doc\n245 $a x\n"),
              "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    USTLDR();
    RDwe = 4;
    BLwe = 0;
    TABjak = 8;
  }
  void TearDown() override {
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = -1;
    qelfix::close();
    TABjak = 0;
  }
  // Makes the bytes the input file.
  void input(const std::string& bytes) {
    std::ofstream("in.mrc", std::ios::binary) << bytes;
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = ::open("in.mrc", O_RDONLY);
    ASSERT_GE(FDwe, 0);
    WPRdpoc();
  }
  // The laid-out form (laidform.h).
  static std::string laid() { return daqform::laid(); }
  qeltest::ScratchDir dir_;
};

// The ISO reader's byte steps: n bytes as read (line feeds and NUL bytes
// passed over, "#" and "^" the terminators of a text file, bytes 30 and 31
// as they are) and n digits as a number (a non-digit 0); -1 at the end.
TEST_F(IsoReader, BytesAndDigitsAsTheReaderSeesThem) {
  const struct {
    std::string input;
    std::vector<std::pair<char, int>> steps;  // 't' bytes or 'l' digits, n
    std::vector<std::string> results;        // the bytes, or the number
  } cases[] = {
      {"0123456789", {{'t', 4}, {'l', 3}, {'l', 3}, {'l', 1}}, {"0123", "456", "789", "-1"}},
      {std::string("12\n3a4\0" "5", 8), {{'l', 4}, {'t', 1}, {'t', 1}, {'t', 1}}, {"1230", "4", "5", "-1"}},
      {"a#b^c", {{'t', 5}}, {std::string("a\x1E" "b\x1F" "c")}},
      {"a#b\x1E" "c", {{'t', 5}}, {"a#b\x1E" "c"}},
      {"12", {{'t', 3}}, {"-1"}},
  };
  for (const auto& c : cases) {
    input(c.input);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      const auto [kind, n] = c.steps[k];
      std::string got;
      if (kind == 't') {
        std::vector<uint8_t> b(static_cast<size_t>(n));
        got = isczt(b.data(), n) == 0 ? std::string(b.begin(), b.end()) : "-1";
      } else {
        got = std::to_string(isczlI(n));
      }
      EXPECT_EQ(got, c.results[k]) << c.input << " step " << k;
    }
  }
}

// The leader into LDR b-g (blank as "+"), a control field's blanks as "#",
// indicators ("." for a blank), the subfields, an unknown tag and code
// left out.
TEST_F(IsoReader, ARecordIsLaidOutAsTheEditorHoldsIt) {
  input(record({{"001", "k 1"}, {"008", "24 03"}, {"500", "  \x1F" "ax"}, {"245", "1 \x1F" "aTytu\x1F" "zq\x1F" "bdalszy"}}));
  ASSERT_EQ(WPRd(), 0);
  EXPECT_EQ(laid(),
            "LDR/b=n\nLDR/c=a\nLDR/d=m\nLDR/e=+\nLDR/f=+\nLDR/g=+\n"
            "001/a=k#1\n008/a=24#03\n245/_=1.\n245/a=Tytu\n245/b=dalszy\n");
  EXPECT_EQ(WPRd(), -1);
}

// A data field written with indicators whose structure has none: blank
// indicators are the usual form and are dropped; a value of a 00x field
// given as a subfield keeps its blanks as "+".
TEST_F(IsoReader, IndicatorsWithoutPlaceAndBlanksOfControlSubfields) {
  input(record({{"008", "  \x1F" "a1834    pl "}}));
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("008/a=1834++++pl+\n"), std::string::npos) << laid();
  EXPECT_EQ(laid().find("008/a=##"), std::string::npos) << laid();
}

// The non-filing count of the indicator table (table 2 lists 245 $a for
// the second indicator): "|" after the fourth character.
TEST_F(IsoReader, NonFilingMarkFromTheIndicatorTable) {
  TABjak = 2;
  input(record({{"245", "14\x1F" "aThe Book\x1F" "bThe rest"}}));
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("245/a=The |Book\n245/b=The rest\n"), std::string::npos) << laid();
}

// The data before a field's first delimiter: indicators ("." for a blank,
// two blanks none, digits as the non-filing values, "|" as "!"), a field
// without delimiters whole into its first subfield (a control field's
// blanks as "#"); the result says whether anything was laid out.
TEST_F(IsoReader, DataBeforeTheFirstDelimiter) {
  const int f245 = SZSTRP(reinterpret_cast<const unsigned char*>("245"), 3);
  const int f008 = SZSTRP(reinterpret_cast<const unsigned char*>("008"), 3);
  ASSERT_GE(f245, 0);
  ASSERT_GE(f008, 0);
  const struct {
    int field;
    std::string data;  // the field's data
    int laid;
    std::string value;  // of the subfield laid out
    int wsk1, wsk2;
  } cases[] = {
      {f245, "14\x1F" "aX", 1, "14", 1, 4},  {f245, "1 \x1F" "aX", 1, "1.", 1, -1},
      {f245, " 2\x1F" "aX", 1, ".2", -1, 2}, {f245, "  \x1F" "aX", 1, "  ", -1, -1},
      {f245, "0|\x1F" "aX", 1, "0!", -1, -1}, {f245, "\x1F" "aX", 0, "", -1, -1},
      {f008, "24 03", 1, "24#03", -1, -1},     {f008, "", 0, "", -1, -1},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> r(c.data.begin(), c.data.end());
    const int32_t to = static_cast<int32_t>(r.size());
    int32_t first = 0;
    while (first < to && r[first] != 31) ++first;
    yyy = 0;
    iii = 0;
    ISOwsk1 = ISOwsk2 = -1;
    EXPECT_EQ(WPRdI3(r, c.field, 0, first, to, c.field == f008), c.laid) << c.data;
    EXPECT_EQ(ISOwsk1, c.wsk1) << c.data;
    EXPECT_EQ(ISOwsk2, c.wsk2) << c.data;
    if (c.laid == 0) continue;
    const int32_t at = OPIdok.e[0].position + DLNstr(OPIdok.e[0].element);
    std::string v;
    for (int32_t k = at; k < yyy && BUFOR[k] != kTextEnd; ++k) v += static_cast<char>(BUFOR[k]);
    EXPECT_EQ(v, c.value) << c.data;
  }
}

// "#" and "^" are the terminators of a file without the bytes 30 and 31,
// which may be broken into lines; in a binary file they are characters.
TEST_F(IsoReader, HashAndCaretOnlyInAFileWithoutTheBytes) {
  const std::string bin = record({{"001", "k1"}, {"245", "00\x1F" "aA#B^C"}});
  input(bin);
  ASSERT_EQ(WPRd(), 0);
  const std::string binary = laid();
  EXPECT_NE(binary.find("245/a=A#B^C\n"), std::string::npos) << binary;

  std::string text = record({{"001", "k1"}, {"245", "00\x1F" "aABC"}});
  for (char& c : text) c = c == '\x1E' ? '#' : c == '\x1F' ? '^' : c;
  std::string lines;
  for (size_t at = 0; at < text.size(); at += 20) lines += text.substr(at, 20) + "\r\n";
  input(lines + lines);
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("001/a=k1\n245/_=00\n245/a=ABC\n"), std::string::npos) << laid();
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("245/a=ABC\n"), std::string::npos) << laid();
  EXPECT_EQ(WPRd(), -1);
}

// The raw next byte (nothing passed over, -1 at the end and after it) and
// the reading interface by kind: ISO passes over line feeds and NUL bytes
// and reads "#" as the field terminator of a text file; MELVAN's bytes
// come as they are.
TEST_F(IsoReader, NextByteByKind) {
  input(std::string("a\n\0#", 4));
  std::string raw;
  for (int c; (c = WEczytR1()) >= 0;) raw += static_cast<char>(c);
  EXPECT_EQ(raw, std::string("a\n\0#", 4));
  EXPECT_EQ(WEczytR1(), -1);
  const struct {
    int kind;
    std::string in, out;
  } kinds[] = {
      {4, std::string("a\n\0#b", 5), "a\x1E" "b"},
      {8, std::string(64, 'H') + std::string("a\n\0#b", 5), std::string("a\n\0#b", 5)},
  };
  for (const auto& c : kinds) {
    RDwe = c.kind;
    input(c.in);
    std::string got;
    int count = 0;
    for (int b; (b = iscz(0, &count)) >= 0;) {
      got += static_cast<char>(b);
      EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(got, c.out) << c.kind;
  }
  RDwe = 4;
}

// A record is read whole whatever its length up to the 99,999 bytes its
// five digits can say (one of 17,000 bytes laid out whole, one of 99,999
// read and found too large for the form), and the next one read; a
// record that does not fit the edit form is skipped.
TEST_F(IsoReader, LongRecordsAreReadWholeAndOnesPastTheFormSkipped) {
  const std::string good = record({{"001", "k2"}});
  std::vector<std::pair<std::string, std::string>> many;
  for (int k = 0; k < 1500; ++k) many.push_back({"245", "00\x1F" "a" + std::string(9, 'x')});
  const std::string full = record(many);
  ASSERT_LE(full.size(), 99999u);
  // A field holds at most 9,999 bytes (its length's four digits): the
  // long records are of several.
  std::vector<std::pair<std::string, std::string>> twelve(12, {"245", "00\x1F" "a" + std::string(9000, 'y')});
  const size_t over = record(twelve).size() - 99999;
  twelve.back().second.resize(twelve.back().second.size() - over);
  const std::string longest = record(twelve);
  ASSERT_EQ(longest.size(), 99999u);
  const std::string half = "00\x1F" "a" + std::string(8500, 'x');
  input(record({{"245", half}, {"245", half}}) + good + full + good + longest + good);
  EXPECT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("245/a=" + std::string(8500, 'x') + "\n245/_=00\n245/a=" + std::string(8500, 'x') + "\n"),
            std::string::npos);
  EXPECT_EQ(WPRd(), 0);
  EXPECT_EQ(laid().find("001/a=k2\n") != std::string::npos, true) << laid();
  DLBUF = 8000;
  EXPECT_EQ(WPRd(), 1);
  DLBUF = 65520;
  EXPECT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("001/a=k2\n"), std::string::npos) << laid();
  EXPECT_EQ(WPRd(), 1) << "longer than the edit form";
  EXPECT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("001/a=k2\n"), std::string::npos) << laid();
  EXPECT_EQ(WPRd(), -1);
}

// Line breaks as every reader takes them: those a record's length counts
// are its data, each in a value a control character (a blank, noted for
// the record's report, 1486); those it does not count (a record broken
// into lines, line ends between records) are taken out, unsaid.
TEST_F(IsoReader, LineBreaksTheLengthCountsAreDataOthersTakenOut) {
  const std::string counted = record({{"001", "k1"}, {"245", "00\x1F" "aA\nB\r\nC"}});
  std::string split = record({{"001", "k2"}, {"245", "00\x1F" "aDEF"}});
  split = split.substr(0, 30) + "\r\n" + split.substr(30, 10) + "\n" + split.substr(40);
  input(counted + "\r\n" + split + "\n" + counted);
  WPRsterTekst("");
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("245/a=A B  C\n"), std::string::npos) << laid();
  EXPECT_NE(WPRsterTekst(": rekord nr 1").find(": rekord nr 1, bajty 0A"), std::string::npos);
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("001/a=k2\n"), std::string::npos) << laid();
  EXPECT_NE(laid().find("245/a=DEF\n"), std::string::npos) << laid();
  EXPECT_EQ(WPRsterTekst(": rekord nr 2"), "");
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("245/a=A B  C\n"), std::string::npos) << laid();
  EXPECT_NE(WPRsterTekst(": rekord nr 3"), "");
  EXPECT_EQ(WPRd(), -1);
}

// A record length of 0 ends the input of the file; so does a record cut
// off by the end of the file (it is not laid out).
TEST_F(IsoReader, ZeroLengthAndACutRecordEndTheInput) {
  const std::string good = record({{"001", "k3"}});
  input(std::string("00000") + std::string(40, ' ') + good);
  EXPECT_EQ(WPRd(), -1);
  input(good + good.substr(0, good.size() - 5));
  EXPECT_EQ(WPRd(), 0);
  EXPECT_EQ(WPRd(), -1);
}

// A Ctrl+Z ends the input only as the file's last bytes (the DOS end mark,
// one or a run): one with more of the file behind it is a byte of the
// record, in a value a control character (a blank, said with the record,
// 1486), and the records after it are read.  Also where it lies across
// the end of one read of the file (a read used to drop a Ctrl+Z it ended
// with and take the file for ended there).
TEST_F(IsoReader, ACtrlZEndsTheInputOnlyAsTheFilesLastBytes) {
  const std::string next = record({{"001", "k2"}});
  WPRsterTekst("");
  input(record({{"001", "k1"}, {"245", "00\x1F" "aA\x1A" "B"}}) + next + "\x1A\x1A");
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("245/a=A B\n"), std::string::npos) << laid();
  EXPECT_NE(WPRsterTekst(": rekord nr 1").find(": rekord nr 1, bajty 1A"), std::string::npos);
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("001/a=k2\n"), std::string::npos) << laid();
  EXPECT_EQ(WPRd(), -1);
  EXPECT_EQ(WPRsterTekst(": rekord nr 2"), "");

  // A record too long for the edit form, then one whose value holds a run
  // of Ctrl+Z around the 150,000th byte of the file (where the first read
  // ends, whatever the buffer held before it), then a third.
  const std::vector<std::pair<std::string, std::string>> big(11, {"245", "00\x1F" "a" + std::string(9000, 'x')});
  const std::vector<std::pair<std::string, std::string>> wide(6, {"245", "00\x1F" "a" + std::string(9000, 'y')});
  std::string file = record(big) + record(wide) + next;
  const size_t at = static_cast<size_t>(kRobSize) - 12;
  ASSERT_EQ(file.substr(at, 16), std::string(16, 'y'));
  file.replace(at, 16, std::string(16, '\x1A'));
  input(file);
  EXPECT_EQ(WPRd(), 1) << "longer than the edit form";
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("y" + std::string(16, ' ') + "y"), std::string::npos);
  EXPECT_NE(WPRsterTekst(": rekord nr 2").find(": rekord nr 2, bajty 1A"), std::string::npos);
  ASSERT_EQ(WPRd(), 0);
  EXPECT_NE(laid().find("001/a=k2\n"), std::string::npos) << laid();
  EXPECT_EQ(WPRd(), -1);
}

// The record hook of a kind without a reader ends the input: no empty
// document is stored.
TEST_F(IsoReader, AKindWithoutAReaderGivesTheEndOfInput) {
  for (int kind : {3, 5, 7, 11, 12, 0, 13}) {
    RDwe = kind;
    EXPECT_EQ(WPRjedc(), -1) << kind;
  }
}

// ---- MELVAN

// v as n little-endian bytes.
std::string le(uint32_t v, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
  return s;
}

// A MELVAN record of the fields given as tag number and data.
std::string melvan(const std::vector<std::pair<int, std::string>>& fields) {
  std::string dir, data;
  for (const auto& [tag, d] : fields) {
    dir += le(static_cast<uint32_t>(tag), 2) + le(0, 2) + le(static_cast<uint32_t>(d.size()), 2);
    data += d;
  }
  const uint32_t offset = 18 + static_cast<uint32_t>(dir.size());
  return le(1, 2) + le(0, 2) + le(offset + static_cast<uint32_t>(data.size()), 4) + le(0, 4) + le(offset, 2) +
         le(static_cast<uint32_t>(fields.size()), 2) + le(0, 2) + dir + data;
}

class MelvanReader : public IsoReader {
 protected:
  void SetUp() override {
    IsoReader::SetUp();
    RDwe = 8;
  }
};

// The 64-byte file header skipped; zero words between records; codes,
// the single-byte letters, the "<"/">" mark; indicators before the first
// "^"; a field without subfields whole in its first subfield; an unknown
// tag and code left out; the end word.
TEST_F(MelvanReader, RecordsOfTheFile) {
  const std::string r1 = melvan({{1, "k1"},
                                 {245, "14^aZa@8a@/l@8e ^b@d!e @q \x82t\x86^x?"},
                                 {500, "^anote"},
                                 {245, "^a<Der >Titel"}});
  const std::string r2 = melvan({{1, "k2"}});
  input(std::string(64, 'H') + r1 + std::string(4, '\0') + r2 + "\xFF\xFF");
  ASSERT_EQ(WPRd(), 0);
  EXPECT_EQ(laid(),
            "001/a=k1\n"
            "245/_=14\n245/a=Za\x86\x92\x91 \n245/b=~$e @q ~'et\x86\n"
            "245/a=<Der >|Titel\n");
  ASSERT_EQ(WPRd(), 0);
  EXPECT_EQ(laid(), "001/a=k2\n");
  EXPECT_EQ(WPRd(), -1);
}

// The value steps: a code after "@" (the first of the table that matches,
// so d! before d; a dropped code stores nothing; no code: 0 bytes taken)
// and single bytes (the IBM PC letters as escapes, the form's marks as
// blanks, other bytes as they are).
TEST_F(MelvanReader, CodesAndSingleBytes) {
  const struct {
    std::string after;  // the bytes after "@"
    size_t taken;
    std::string stored;
  } codes[] = {
      {"8a", 2, "\x86"}, {"/L", 2, "\x9C"}, {"d!e", 2, "~$"}, {"de", 1, "~."}, {"ss", 2, "~ss"},
      {"b!x", 2, ""},     {"q", 0, ""},       {"8", 1, "~9"},   {"", 0, ""},    {"\xA0", 0, ""},
  };
  for (const auto& c : codes) {
    yyy = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(c.after.data());
    EXPECT_EQ(isczD1(p, p + c.after.size()), c.taken) << c.after;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BUFOR), static_cast<size_t>(yyy)), c.stored) << c.after;
  }
  const struct {
    int byte;
    std::string stored;
  } bytes[] = {{0x82, "~'e"}, {0x9A, "~:U"}, {0x86, "\x86"}, {0xFC, "~N?"}, {0xFD, "~N?"}, {'a', "a"}};
  // The edit form's own marks are bytes not read (said with the record).
  for (const auto& c : bytes) {
    yyy = 0;
    isczD2(c.byte);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(BUFOR), static_cast<size_t>(yyy)), c.stored) << c.byte;
  }
}

// The header (zero words before it passed over; the end word, a short
// header or no length left end the input), a directory entry (the tag
// modulo 1000, 6 bytes of the length left) and a field (an unknown tag's
// data passed over, a known one laid out; its length taken off).
TEST_F(MelvanReader, HeaderDirectoryAndFieldSteps) {
  const struct {
    const char* name;
    std::string bytes;
    int result;
    int64_t rest, offset, entries;
  } heads[] = {
      {"a header", le(1, 2) + le(0, 2) + le(40, 4) + le(0, 4) + le(30, 2) + le(2, 2) + le(0, 2), 0, 22, 30, 2},
      {"zero words first", std::string(6, '\0') + le(7, 2) + le(0, 2) + le(19, 4) + le(0, 4) + le(24, 2) + le(1, 2) +
                               le(0, 2), 0, 1, 24, 1},
      {"the end word", "\xFF\xFF", -1, 0, 0, 0},
      {"no length left", le(1, 2) + le(0, 2) + le(18, 4) + le(0, 4) + le(18, 2) + le(0, 2) + le(0, 2), -1, 0, 0, 0},
      {"a short header", le(1, 2) + le(0, 2) + le(40, 4), -1, 0, 0, 0},
      {"nothing", "", -1, 0, 0, 0},
  };
  for (const auto& c : heads) {
    input(std::string(64, 'H') + c.bytes);
    int64_t rest = 0, offset = 0, entries = 0;
    EXPECT_EQ(WPRdD0(rest, offset, entries), c.result) << c.name;
    if (c.result != 0) continue;
    EXPECT_EQ(rest, c.rest) << c.name;
    EXPECT_EQ(offset, c.offset) << c.name;
    EXPECT_EQ(entries, c.entries) << c.name;
  }
  input(std::string(64, 'H') + le(1245, 2) + le(0, 2) + le(7, 2) + le(3, 2) + le(0, 2));
  int tag = 0;
  int64_t length = 0, rest = 100;
  ASSERT_EQ(WPRdD1(tag, length, rest), 0);
  EXPECT_EQ(tag, 245);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(rest, 94);
  EXPECT_EQ(WPRdD1(tag, length, rest), -1);
  input(std::string(64, 'H') + "dropped" + "^aTytu@/l");
  yyy = 0;
  iii = 0;
  rest = 20;
  EXPECT_EQ(WPRdD2(999, 7, rest), 0);
  EXPECT_EQ(rest, 13);
  EXPECT_EQ(WPRdD2(245, 9, rest), 0);
  EXPECT_EQ(rest, 4);
  OPIdok.h.count = static_cast<int16_t>(iii);
  EXPECT_EQ(laid(), "245/a=Tytu\x92\n");
  EXPECT_EQ(WPRdD2(245, 1, rest), -1);
}

// A record whose fields' lengths pass its own length is reported and
// skipped by its length; the next one is read.
TEST_F(MelvanReader, FieldsPastTheRecordAreSkipped) {
  std::string bad = melvan({{1, "k9"}, {245, "^aTitle"}});
  bad[28] = 50;  // the second field's length passes the record's end
  input(std::string(64, 'H') + bad + melvan({{1, "k2"}}) + "\xFF\xFF");
  EXPECT_EQ(WPRd(), 1);
  ASSERT_EQ(WPRd(), 0);
  EXPECT_EQ(laid(), "001/a=k2\n");
}

}  // namespace

}  // namespace wprd_test
