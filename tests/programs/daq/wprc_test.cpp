// The TUVO and TRESVIN readers in-process: inputs laid out in the edit
// form over a fixture database, one case a row.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRc.h"
#include "programs/daq/WPRe.h"
#include "programs/daq/WPRf.h"
#include "programs/daq/WPRg.h"
#include "programs/daq/WPRh.h"
#include "programs/daq/WPZ.h"
#include "console/mazovia.h"
#include "retrieval/WEWY2.h"
#include "retrieval/WEWY3.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"

namespace wprc_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

// The text of message 1486 (control characters stored as blanks).
const char* BLAtxt1486() {
  BLAN1(1486);
  static std::string t;
  t = BLAtek;
  return t.c_str();
}

class TextReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    textdb::buffers();
    ASSERT_EQ(qelfix::build("kat",
                            "field 001\nsub a\nsub r\nsub n\nfield NR\nsub a\nfield TY\nsub a\n"
                            "field AU\nsub a\nfield KL\nsub a\nfield TI\nsub a\n"
                            "doc\nTI $a x\n"),
              "");
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    BLwe = 0;
  }
  void TearDown() override {
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = -1;
    qelfix::close();
  }
  void input(int kind, const std::string& bytes) {
    RDwe = kind;
    std::ofstream("in.txt", std::ios::binary) << bytes;
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = plat::open("in.txt", O_RDONLY);
    ASSERT_GE(FDwe, 0);
    WPRcpoc();
  }
  // Every record of the input: per subfield entry "field/code=value", one
  // record a line ("|" between the values).
  static std::vector<std::string> records() {
    std::vector<std::string> out;
    for (int guard = 0; guard < 100; ++guard) {
      const int r = WPRc();
      if (r < 0) break;
      if (r != 0) continue;
      std::string line;
      int field = -1;
      for (int i = 0; i < OPIdok.h.count; ++i) {
        const int e = OPIdok.e[i].element;
        if (!CZYpole(e)) {
          field = e;
          continue;
        }
        if (!line.empty()) line += "|";
        line += std::string(OPInaz.el[field].name, OPInaz.el[field].nameLen) + "=";
        for (int p = OPIdok.e[i].position + DLNstr(e); BUFOR[p] != kTextEnd; ++p) line += static_cast<char>(BUFOR[p]);
      }
      out.push_back(line);
    }
    return out;
  }
  qeltest::ScratchDir dir_;
};

// The TUVO answers as the preparation would leave them.
void answers(const char* n) {
  qeltest::feed_keys(std::string("a b c d \\ENTE 1 2 \\ENTE ") + n[0] + " " + n[1] + " " + n[2] + " " + n[3] + " " +
                     n[4] + " " + n[5] + " \\ENTE ");
  ASSERT_EQ(WPR3preA(), 0);
}

// The readers' own reports: -1 each, their text in the log when errors go
// there (one error of the record each), nothing when they go nowhere.
TEST_F(TextReaders, ReadersReportsByRouting) {
  // What a reader skips (an item, a line) is named by its record; the
  // preparation's answers are not.
  const struct {
    int (*report)();
    std::string text;
  } reports[] = {
      {blawej1, MZ("Za długa wartość pola (powyżej 5000 znaków)") + WPRgdzie()},
      {blawej6, MZ("Zła długość podpola")},
      {blawej7, MZ("Niepoprawne dane")},
      {blawej8, MZ("Zła liczba gwiazdek") + WPRgdzie()},
      {blawej9a, MZ("Zła długość nazwy") + WPRgdzie()},
      {blawej11, MZ("W dok. wyst. znaki nowej linii (zastąpione gwiazdką)")},
  };
  for (int we : {0, 2}) {
    ZAMlog();
    std::remove("qel.log");
    BLwe = we;
    if (we == 2) { ASSERT_EQ(OTWlog(), 0); }
    BLwe1 = 0;
    std::string want;
    for (const auto& r : reports) {
      EXPECT_EQ(r.report(), -1) << r.text;
      if (we == 2) want += std::string(r.text) + "\n";
    }
    EXPECT_EQ(BLwe1, we == 2 ? static_cast<int>(std::size(reports)) : 0);
    ZAMlog();
    std::ifstream in("qel.log", std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
    // Each line after its date and time (22 characters).
    std::string texts;
    for (size_t at = 0, end; at < log.size(); at = end + 1) {
      end = log.find('\n', at);
      if (end == std::string::npos) end = log.size();
      if (end - at > 22) texts += log.substr(at + 22, end - at - 22) + "\n";
    }
    EXPECT_NE(texts.find(want), std::string::npos) << we << ": " << log;
    if (we == 0) { EXPECT_EQ(log, ""); }
  }
  BLwe = 0;
}

// The readers' steps one by one: TUVO items up to the next record's "TY";
// TRESVIN lines as read and as used, the stars of a line, the record
// number of a line, the field of a two-character name.
TEST_F(TextReaders, ReaderSteps) {
  input(3, "TY a*AU b*  ty c*KL d");
  const struct {
    bool first;
    int result;
    const char* item;
  } items[] = {{true, 0, "TY a"}, {false, 0, "AU b"}, {false, 0, ""}, {true, 0, "ty c"}, {false, 0, "KL d"},
               {false, -1, ""}};
  for (const auto& c : items) {
    std::string item = "x";
    EXPECT_EQ(wzccz1A(item, c.first), c.result) << c.item;
    EXPECT_EQ(item, c.item);
  }
  const std::string tresvin = "1*TI**a*\r\n   \r\n2*TI***\r\n 3*TI*x*b\r\nc*";
  input(7, tresvin);
  for (const char* want : {"1*TI**a*", "     2*TI***", " 3*TI*x*b  c*"}) {
    std::string line;
    EXPECT_EQ(wzccz3P(line), 0) << want;
    EXPECT_EQ(line, want);
  }
  std::string line;
  EXPECT_EQ(wzccz3P(line), -1);
  input(7, tresvin);
  for (const char* want : {"1*TI**a*", "3*TI*x*b  c*"}) {
    EXPECT_EQ(wzccz2P(line), 0) << want;
    EXPECT_EQ(line, want);
  }
  EXPECT_EQ(wzccz2P(line), -1);
  const struct {
    const char* line;
    int stars;
    size_t marks[4];
  } lines[] = {
      {"12*TI**abc*", 4, {2, 5, 6, 10}}, {"bez gwiazdek", 0, {}},  {"***", 3, {0, 1, 2}},
      {"*a*b*c*d*e*", 6, {0, 2, 4, 6}},
  };
  for (const auto& c : lines) {
    size_t marks[4] = {};
    EXPECT_EQ(wzcszgwP(c.line, marks), c.stars) << c.line;
    for (int k = 0; k < (c.stars < 4 ? c.stars : 4); ++k) EXPECT_EQ(marks[k], c.marks[k]) << c.line << " " << k;
  }
  const struct {
    const char* number;  // nullptr: the record's first line
    const char* line;
    int result;
    const char* after;
  } numbers[] = {
      {nullptr, "00123*TI**a*", 0, "00123"}, {nullptr, "1234567*TI**a*", 0, "12345"}, {nullptr, "*TI**a*", 0, ""},
      {"00123", "00123*TI**b*", 0, "00123"}, {"00123", "001234*TI**b*", 1, "00123"}, {"00123", "00124*TI**b*", 1, "00123"},
      {"", "*TI**b*", 0, ""},                 {"", "5*TI**b*", 1, ""},
  };
  for (const auto& c : numbers) {
    std::string number = c.number ? c.number : "x";
    EXPECT_EQ(wzccz1P(c.line, number, c.number == nullptr), c.result) << c.line;
    EXPECT_EQ(number, c.after) << c.line;
  }
  const int ti = SZSTRP(reinterpret_cast<const unsigned char*>("TI"), 2);
  ASSERT_GE(ti, 0);
  EXPECT_EQ(wzcszop("TI*x"), ti);
  EXPECT_EQ(wzcszop("XX"), -1);
  EXPECT_EQ(wzcszop("T", 1), -1);
}

// A dBASE table's header in both forms: the columns matched to
// subfields by their names (a, r and n of field 001 here) and the count
// of those that match none; a header cut short is refused.
TEST_F(TextReaders, DbaseHeaderForms) {
  struct Col {
    const char* name;
    char type;
    int length;
  };
  // The later form: 32 bytes, then 32 per column and CR.
  auto later = [](const std::vector<Col>& cols) {
    std::string h(32, '\0');
    h[0] = 3;
    h[4] = 1;  // one record
    const int header = 32 + 32 * static_cast<int>(cols.size()) + 1;
    h[8] = static_cast<char>(header & 0xFF);
    h[9] = static_cast<char>(header >> 8);
    int length = 1;
    for (const Col& c : cols) length += c.length;
    h[10] = static_cast<char>(length);
    for (const Col& c : cols) {
      std::string d(32, '\0');
      d.replace(0, std::strlen(c.name), c.name);
      d[11] = c.type;
      d[16] = static_cast<char>(c.length);
      h += d;
    }
    return h + "\r" + std::string(static_cast<size_t>(length), ' ');
  };
  // dBASE II: 8 bytes, 16 per column, CR, the header up to byte 521.
  auto second = [](const std::vector<Col>& cols) {
    std::string h(8, '\0');
    h[0] = 2;
    int length = 1;
    for (const Col& c : cols) length += c.length;
    h[6] = static_cast<char>(length);
    for (const Col& c : cols) {
      std::string d(16, '\0');
      d.replace(0, std::strlen(c.name), c.name);
      d[11] = c.type;
      d[12] = static_cast<char>(c.length);
      h += d;
    }
    h += "\r";
    h.resize(521, '\0');
    return h + std::string(static_cast<size_t>(length), ' ');
  };
  const struct {
    const char* name;
    std::string bytes;
    int unmatched;
  } cases[] = {
      {"later, all matched", later({{"a", 'C', 4}, {"n", 'C', 6}}), 0},
      {"later, one unmatched", later({{"a", 'C', 4}, {"zz", 'C', 3}, {"r", 'N', 2}}), 1},
      {"dBASE II, one unmatched", second({{"a", 'C', 4}, {"qq", 'C', 1}}), 1},
      {"dBASE II, none matched", second({{"xx", 'C', 4}, {"yy", 'C', 1}}), 2},
      {"later, cut", std::string("\x03\0\0\0\1\0\0\0", 8), -1},
      {"dBASE II, cut", std::string("\x02\0\0", 3), -1},
  };
  for (const auto& c : cases) {
    std::ofstream("in.dbf", std::ios::binary) << c.bytes;
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = plat::open("in.dbf", O_RDONLY);
    ASSERT_GE(FDwe, 0);
    WPRrawpoc();
    uint8_t first = 0;
    ASSERT_EQ(WPRrawN(&first, 1), 1);
    // An unmatched column may be shown, waiting for Esc.
    qeltest::feed_keys("\\ESC \\ESC \\ESC");
    const int got = first == 2 ? WPRepoc2() : WPRepoc3();
    EXPECT_EQ(got, c.unmatched) << c.name;
    qeltest::drop_script();
  }
}

// A GORVEX record read whole: its size from the head's length, a size
// below 20 reported and taken from byte 1, a size past 4000 and a record
// cut short ending the input.
TEST_F(TextReaders, GorvexRecordRead) {
  // A head of 10 bytes: byte 1, the length at 5-6, then the rest.
  auto record = [](int b1, int length, size_t rest) {
    std::string h(10, '\0');
    h[1] = static_cast<char>(b1);
    h[5] = static_cast<char>(length & 0xFF);
    h[6] = static_cast<char>(length >> 8);
    std::string body(rest, '\0');
    for (size_t k = 0; k < rest; ++k) body[k] = static_cast<char>('a' + k % 26);
    return h + body;
  };
  const struct {
    const char* name;
    std::string bytes;
    int result;
    int size;  // of the record read
  } cases[] = {
      {"length 100: 112 bytes", record(0, 100, 102), 0, 112},
      {"length 8: 16 is below 20, byte 1 gives 48", record(2, 8, 38), 0, 48},
      {"length 3984: 4000", record(0, 3984, 3990), 0, 4000},
      {"length 3993: 4016, past 4000", record(0, 3993, 4006), -1, 0},
      {"cut short", record(0, 100, 50), -1, 0},
      {"head cut short", std::string(7, '\0'), -1, 0},
  };
  for (const auto& c : cases) {
    std::ofstream("in.gvx", std::ios::binary) << c.bytes;
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = plat::open("in.gvx", O_RDONLY);
    ASSERT_GE(FDwe, 0);
    WPRrawpoc();
    std::vector<uint8_t> r;
    EXPECT_EQ(WPRh1(r), c.result) << c.name;
    if (c.result == 0) {
      ASSERT_EQ(static_cast<int>(r.size()), c.size) << c.name;
      EXPECT_TRUE(std::string(r.begin(), r.end()) == c.bytes.substr(0, r.size())) << c.name;
    }
  }
}

// The CD ROM text reader's buffer: the bytes unread after a refill
// (carriage returns as line feeds, tabs as blanks) and the byte at an
// offset, -1 past the end of the input.
TEST_F(TextReaders, CdRomBufferBytes) {
  const struct {
    std::string input;
    int32_t held;      // WPRf4b(1) at the start
    std::string bytes; // WPRf4a(0), WPRf4a(1), ... up to its -1
  } cases[] = {
      {"abc", 3, "abc"},
      {"a\tb", 3, "a b"},
      {"x\ry", 3, "x\ny"},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    std::ofstream("in.txt", std::ios::binary) << c.input;
    if (FDwe >= 0) plat::close_settled(FDwe);
    FDwe = plat::open("in.txt", O_RDONLY);
    ASSERT_GE(FDwe, 0);
    RDwe = 9;
    WPRfpocz();
    EXPECT_EQ(WPRf4b(1), c.held) << c.input;
    std::string got;
    for (int32_t off = 0; off < 10; ++off) {
      const int b = WPRf4a(off);
      if (b < 0) break;
      got += static_cast<char>(b);
    }
    EXPECT_EQ(got, c.bytes) << c.input;
  }
}

TEST_F(TextReaders, TuvoCases) {
  struct Case {
    const char* name;
    const char* n;
    std::string in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {"n counts up, 999999 is followed by 000000", "999999", "TY: A*TY: B*",
       {"001=abcd|001=12|001=999999|TY=A", "001=abcd|001=12|001=000000|TY=B"}},
      {"000099 is followed by 000100", "000099", "TY A*TY B*",
       {"001=abcd|001=12|001=000099|TY=A", "001=abcd|001=12|001=000100|TY=B"}},
      {"a second slash makes its own prefix", "000001", "AU: a/b/c, d*",
       {"001=abcd|001=12|001=000001|AU=b c|AU=b d"}},
      {"a list without a slash", "000001", "KL: 1, 2,3*",
       {"001=abcd|001=12|001=000001|KL=1|KL= 2|KL=3"}},
      {"the first record begins with whatever item comes first", "000001", "AU: x*TY: y*",
       {"001=abcd|001=12|001=000001|AU=x", "001=abcd|001=12|001=000002|TY=y"}},
      // A stored value that held the text "~{42}" itself comes back as "*":
      // the escape has no escape of its own.
      {"the escapes and what is not one", "000001", "TI: ~{42}~{13}~{10}~{43}~{4*",
       {"001=abcd|001=12|001=000001|TI=*\r\n~{43}~{4"}},
      {"runs of blanks and line breaks are one blank", "000001", "TI:  a \n\n  b  *\n  TY x",
       {"001=abcd|001=12|001=000001|TI=a b ", "001=abcd|001=12|001=000002|TY=x"}},
      {"an input of blanks only has no record", "000001", " \r\n ", {}},
  };
  for (const Case& c : cases) {
    answers(c.n);
    input(3, c.in);
    EXPECT_EQ(records(), c.out) << c.name;
  }
}

// TRESVIN's refill: what the buffer holds after each read (CR a blank, a
// LF kept only two bytes after a "*", the end mark behind), the count
// read, and a line feed at the start of a read looking back into what the
// read before held.
TEST_F(TextReaders, TresvinRefill) {
  const std::string big(kRobSize - 3, 'a');
  struct Read {
    int32_t take;          // bytes taken from the buffer before the read (-1 all)
    int32_t got;           // what the read returns
    int32_t held;          // the bytes held after it
    std::string tail;      // their last bytes
  };
  const struct {
    const char* name;
    std::string in;
    std::vector<Read> reads;
  } cases[] = {
      {"a line end", "1*TI*x*a*\r\n2", {{-1, 12, 12, "1*TI*x*a* \n2"}, {-1, 0, 0, ""}}},
      {"bare breaks", "a\nb\rc*\r\r\n", {{-1, 9, 9, "a b c*   "}, {-1, 0, 0, ""}}},
      {"a LF first in the file", "\n*", {{-1, 2, 2, " *"}, {-1, 0, 0, ""}}},
      {"a LF two bytes into a read after *", big + "*\r\nX\nY",
       {{-1, kRobSize - 1, kRobSize - 1, "aa* "}, {-1, 4, 4, "\nX Y"}, {-1, 0, 0, ""}}},
      {"a LF one byte into a read after * and CR", big + "a*\r\n",
       {{-1, kRobSize - 1, kRobSize - 1, "aa*"}, {-1, 2, 2, " \n"}, {-1, 0, 0, ""}}},
      {"held bytes move to the front and look back", big + "12*\r\n",
       {{-1, kRobSize - 1, kRobSize - 1, "a12"}, {kRobSize - 4, 3, 6, "a12* \n"}, {-1, 0, 0, ""}}},
  };
  for (const auto& c : cases) {
    input(7, c.in);
    for (size_t k = 0; k < c.reads.size(); ++k) {
      const Read& r = c.reads[k];
      rob1 = r.take < 0 ? rob3 : rob1 + r.take;
      EXPECT_EQ(wzccz4P(), r.got) << c.name << " read " << k;
      EXPECT_EQ(rob1, 0) << c.name;
      ASSERT_EQ(rob3, r.held) << c.name << " read " << k;
      const size_t n = r.tail.size();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(rob) + rob3 - n, n), r.tail) << c.name << " read " << k;
      EXPECT_EQ(rob[rob3], 255) << c.name << " read " << k;
    }
  }
}

TEST_F(TextReaders, TresvinCases) {
  ASSERT_EQ(WPR3preP(), 0);
  struct Case {
    const char* name;
    std::string in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {"records by their numbers", "12*TI*x*a*\r\n12*AU*x*b*\r\n13*TI*x*c*\r\n", {"NR=12|TI=a|AU=b", "NR=13|TI=c"}},
      {"a number of six digits: each line a record of its own", "123456*TI*x*a*\r\n123456*TI*x*b*\r\n",
       {"NR=12345|TI=a", "NR=12345|TI=b"}},
      {"12 and 123 are two records", "12*TI*x*a*\r\n123*TI*x*b*\r\n", {"NR=12|TI=a", "NR=123|TI=b"}},
      {"lines of one field in a row share its entry, a field again starts another",
       "1*AU*x*a*\r\n1*AU*x*b*\r\n1*TI*x*c*\r\n1*AU*x*d*\r\n", {"NR=1|AU=a|AU=b|TI=c|AU=d"}},
      {"a line without a number", "*TI*x*a*\r\n", {"NR=|TI=a"}},
      {"a line cut off by the end without its last star is lost", "1*TI*x*a*\r\n1*AU*x*b", {"NR=1|TI=a"}},
      {"a bare CR does not end a line", "1*TI*x*a*\r1*AU*x*b*\r\n", {}},
      {"a bare LF does not end a line", "1*TI*x*a*\n1*AU*x*b*\r\n", {}},
      {"a LF two bytes after a star ends the line", "1*TI*x*a*.\n1*AU*x*b*\r\n", {"NR=1|TI=a|AU=b"}},
  };
  for (const Case& c : cases) {
    input(7, c.in);
    EXPECT_EQ(records(), c.out) << c.name;
  }
}

// A control character in a TUVO item or a TRESVIN value (the forms' line
// ends and tabs are their white space) is a blank, noted for the record's
// report; the escapes of CR and LF give those back as they were written.
TEST_F(TextReaders, ControlCharactersAreBlanksAndNoted) {
  WPRsterTekst("");
  answers("000001");
  input(3, "TI: a\x01" "b\x0B" "c~{13}d*");
  EXPECT_EQ(records(), (std::vector<std::string>{"001=abcd|001=12|001=000001|TI=a b c\rd"}));
  EXPECT_EQ(WPRsterTekst("r"), std::string(BLAtxt1486()) + "r, bajty 01 0B");
  ASSERT_EQ(WPR3preP(), 0);
  input(7, "1*TI*x*a\x1F" "b\x07" "c*\r\n");
  EXPECT_EQ(records(), (std::vector<std::string>{"NR=1|TI=a b c"}));
  EXPECT_EQ(WPRsterTekst("r"), std::string(BLAtxt1486()) + "r, bajty 1F 07");
  EXPECT_EQ(WPRsterTekst("r"), "") << "the notes go with their report";
}

// The 255 behind what a read brought in is the readers' own end of the
// data, never a byte of the file: a 255 of the file is a byte as the
// others, also where a read ends with it (the last place of a full TUVO
// read, the last before TRESVIN's refill), stored as a byte not read
// ("~N?", noted for the record's report) and the record read on after it.
// The records before are longer than the edit form: reported and skipped.
TEST_F(TextReaders, A255OfTheFileIsAByteWhereverAReadEnds) {
  WPRbznTekst("");
  answers("000001");
  // "TI: ", the value, "*", "TY: ", then the 255 at the last place of the
  // first read.
  input(3, "TI: " + std::string(kRobSize - 9 - 1, 'a') + "*TY: \xFF" "b*TY: c*");
  EXPECT_EQ(records(), (std::vector<std::string>{"001=abcd|001=12|001=000002|TY=~N?b",
                                                 "001=abcd|001=12|001=000003|TY=c"}));
  const std::string said = WPRbznTekst("r");
  EXPECT_EQ(said.substr(said.size() < 11 ? 0 : said.size() - 11), "r, bajty FF") << said;
  ASSERT_EQ(WPR3preP(), 0);
  // TRESVIN reads kRobSize - 1 bytes at most: the 255 is the last of them.
  const std::string first = "1*TI*x*" + std::string(kRobSize - 2 - 7 - 3 - 7, 'a') + "*\r\n";
  input(7, first + "2*TI*x*\xFF" "b*\r\n3*TI*x*c*\r\n");
  EXPECT_EQ(records(), (std::vector<std::string>{"NR=2|TI=~N?b", "NR=3|TI=c"}));
}

// A Ctrl+Z ends a TUVO or TRESVIN file only as its last bytes (the DOS end
// mark, one or a run of them): one with more of the file behind it is a
// byte of the data, a control character stored as a blank and said with
// the record (1486), and the records after it are read.  Also where a read
// ends with it, or a run of them spans the end of a read.
TEST_F(TextReaders, ACtrlZEndsTheFileOnlyAsItsLastBytes) {
  struct Case {
    const char* name;
    int kind;
    std::string in;
    std::vector<std::string> out;
    bool said;  // the record's report names the byte 1A
  };
  // TUVO reads kRobSize bytes at a time: "TI: ", the value, "*TY: " fill
  // the first read but `less` places.
  auto tuvo = [](int32_t less) { return "TI: " + std::string(static_cast<size_t>(kRobSize - 10 - less), 'a') + "*TY: "; };
  // TRESVIN reads kRobSize - 1 bytes at most: its first line and "2*TI*x*"
  // fill them but `less` places.
  auto tresvin = [](int32_t less) {
    return "1*TI*x*" + std::string(static_cast<size_t>(kRobSize - 2 - 7 - 3 - 7 - less), 'a') + "*\r\n2*TI*x*";
  };
  const std::string n1 = "001=abcd|001=12|001=000001|", n2 = "001=abcd|001=12|001=000002|",
                    n3 = "001=abcd|001=12|001=000003|";
  const Case cases[] = {
      {"TUVO: inside an item", 3, "TI: a\x1A" "b*TY: c*", {n1 + "TI=a b", n2 + "TY=c"}, true},
      {"TUVO: the last bytes", 3, "TI: a*TY: c*\x1A\x1A\x1A", {n1 + "TI=a", n2 + "TY=c"}, false},
      {"TUVO: the last byte after an item without its star", 3, "TI: a*TY: c\x1A", {n1 + "TI=a", n2 + "TY=c"},
       false},
      {"TUVO: the last place of a read, the file going on", 3, tuvo(0) + "\x1A" "b*TY: c*", {n2 + "TY= b", n3 + "TY=c"},
       true},
      {"TUVO: a run over the end of a read, the file going on", 3, tuvo(1) + "\x1A\x1A\x1A" "b*TY: c*",
       {n2 + "TY=   b", n3 + "TY=c"}, true},
      {"TUVO: a closing run over the end of a read", 3, tuvo(2) + "c*\x1A\x1A\x1A", {n2 + "TY=c"}, false},
      {"TRESVIN: inside a value", 7, "1*TI*x*a\x1A" "b*\r\n2*TI*x*c*\r\n", {"NR=1|TI=a b", "NR=2|TI=c"}, true},
      {"TRESVIN: the last byte", 7, "1*TI*x*a*\r\n2*TI*x*c*\r\n\x1A", {"NR=1|TI=a", "NR=2|TI=c"}, false},
      {"TRESVIN: the last bytes after a line without its end", 7, "1*TI*x*a*\r\n2*TI*x*c*\x1A\x1A",
       {"NR=1|TI=a", "NR=2|TI=c"}, false},
      {"TRESVIN: the last place of a read, the file going on", 7, tresvin(0) + "\x1A" "b*\r\n3*TI*x*c*\r\n",
       {"NR=2|TI= b", "NR=3|TI=c"}, true},
      {"TRESVIN: a run over the end of a read, the file going on", 7,
       tresvin(1) + "\x1A\x1A\x1A" "b*\r\n3*TI*x*c*\r\n", {"NR=2|TI=   b", "NR=3|TI=c"}, true},
      {"TRESVIN: a closing run over the end of a read", 7, tresvin(2) + "c*\x1A\x1A\x1A", {"NR=2|TI=c"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers("000001");
    if (c.kind == 7) {
      ASSERT_EQ(WPR3preP(), 0);
    }
    WPRsterTekst("");
    input(c.kind, c.in);
    EXPECT_EQ(records(), c.out);
    const std::string said = WPRsterTekst("r");
    EXPECT_EQ(said, c.said ? std::string(BLAtxt1486()) + "r, bajty 1A" : std::string());
  }
}

}  // namespace

}  // namespace wprc_test
