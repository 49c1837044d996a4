// Control characters (U+0001-U+001F) in the data of every reader of DAQ's
// import: each is stored as one blank, in the form a blank takes where it
// stands (a control field's "+", its "#" in an ISO text record), and said:
// the record with its bytes in the import's report, the count of such
// records at the end of the file on the screen and in qel.log.  A control
// field that held them keeps its 40 places through every ISO writer and
// coding.  (A format's own bytes are not data: the separators 29-31 of ISO
// 2709, line ends, and the tabs of the text forms, which are their white
// space.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "tests/programs/daq/readers.h"
#include "tests/programs/qel/isorecord.h"

namespace control_e2e_test {

namespace {

using daqread::importKeys;
using daqread::mzLines;
using qeltest::RunResult;
using qeltest::typed;

const char* const kCatalogue =
    "field 001\nsub a\nsub r\nsub n\n"
    "field NR\nsub a\n"
    "field 008\nsub a\n"
    "field 245\nsub a\n"
    "field TI\nsub a\n"
    "field TYT\nsub ti\n"
    "field DB\nsub TYTUL\n"
    "doc\n245 $a Zasiew\n";

// The control characters a format carries as data: all but those given.
std::vector<int> carried(const std::vector<int>& own) {
  std::vector<int> out;
  for (int c = 1; c < 32; ++c)
    if (std::find(own.begin(), own.end(), c) == own.end()) out.push_back(c);
  return out;
}

// "x", each character, "x" after each: stored as "x x x ... x".
std::string among(const std::vector<int>& cs) {
  std::string s = "x";
  for (int c : cs) s += std::string(1, static_cast<char>(c)) + "x";
  return s;
}
std::string stored(const std::vector<int>& cs) {
  std::string s = "x";
  for (size_t k = 0; k < cs.size(); ++k) s += " x";
  return s;
}
// The bytes as the report names them, each once in the order met:
// " 09 01 02 ...".
std::string named(const std::vector<int>& cs) {
  std::string s;
  for (int c : cs) {
    char t[8];
    std::snprintf(t, sizeof t, " %02X", c);
    if (s.find(t) == std::string::npos) s += t;
  }
  return s;
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A control field of 40 places with a tab and a 0x01 among them, and its
// stored form where a blank is stored as `blank`.
const std::string k008 = std::string("240305s1999\t\x01   pl a") + std::string(20, ' ');
std::string stored008(char blank, const std::string& given = k008) {
  std::string s = given;
  for (char& c : s)
    if (c == ' ' || (c > 0 && c < 32)) c = blank;
  return s;
}

std::string le(uint32_t v, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
  return s;
}

// A MELVAN file: the 64-byte header, one record of field 245 for each
// field data given (indicators, then "^" and code before each value), the
// end word.
std::string melvanFile(const std::vector<std::string>& fields) {
  std::string out(64, 'H');
  for (const std::string& mdata : fields) {
    const std::string mdir = le(245, 2) + le(0, 2) + le(static_cast<uint32_t>(mdata.size()), 2);
    const uint32_t moff = 18 + static_cast<uint32_t>(mdir.size());
    out += le(1, 2) + le(0, 2) + le(moff + static_cast<uint32_t>(mdata.size()), 4) + le(0, 4) + le(moff, 2) +
           le(1, 2) + le(0, 2) + mdir + mdata;
  }
  return out + "\xFF\xFF";
}

class ControlCharacters : public daqread::ReaderTest {
 protected:
  void SetUp() override { make(kCatalogue); }

  // A leader's row: a reader of ISO 2709 records, the stored LDR it
  // gives and the bytes its message names.
  struct LeaderRow {
    const char* name;
    char kind;
    const char* before;
    std::vector<std::string> ldr;
    std::string bytes;
  };

  // Each row's reader imports the one record: the stored document is the
  // row's LDR and the title, and the log names record 1 with the row's
  // bytes after `said` and holds the count line `counted` (if one).
  void leaderRows(const std::string& rec, const std::vector<LeaderRow>& rows, const char* said, const char* counted) {
    const char* const catalogue =
        "field LDR\nsub b\nsub c\nsub d\nsub e\nsub f\nsub g\nsub h\n"
        "field 245\nsub \\xFC\\xFC\nsub a\ndoc\n245 $a Zasiew\n";
    const std::vector<std::string> rest = {"245/\xFC\xFC=10", "245/a=Tytul", "--"};
    for (const LeaderRow& r : rows) {
      SCOPED_TRACE(r.name);
      remake(catalogue, rec);
      const RunResult run = box_.run("DAQ", {"bazospis"}, importKeys("P R", r.kind, r.before, "in.dat", "\\ESC "));
      EXPECT_EQ(run.exit_code, 0) << run.screen_text();
      std::vector<std::string> want = r.ldr;
      want.insert(want.end(), rest.begin(), rest.end());
      EXPECT_EQ(added(), want);
      const std::string log = box_.read("qel.log");
      EXPECT_NE(log.find(qelfix::mz(said) + r.bytes + "\r\n"), std::string::npos) << log;
      if (counted) EXPECT_NE(log.find(qelfix::mz(counted)), std::string::npos) << log;
    }
  }
};

struct Reader {
  const char* name;
  char kind;
  const char* before;  // the kind's answers before the file
  std::string file;
  std::string after;   // the answers after it
  std::vector<std::string> documents;
  std::string bytes;   // as the report names them
};

// One record of each reader, its values holding every control character
// the format carries as data; errors to the report in qel.log.
TEST_F(ControlCharacters, EveryReaderStoresABlankAndSaysSo) {
  const std::vector<int> iso = carried({10, 13, 29, 30, 31});
  // A Ctrl+Z ends a text file only as its last bytes: inside it is data.
  const std::vector<int> isoText = carried({9, 10, 13, 29, 30, 31});
  const std::vector<int> xml = carried({9, 10, 13});
  const std::vector<int> cdrom = carried({9, 10, 12, 13});
  const std::vector<int> dbase = carried({26});
  const std::vector<int> all = carried({});
  const std::string isoRecord =
      isotest::record({{"008", k008}, {"245", "  \x1F" "a" + among(iso)}}, "am", ' ', "   ");
  const std::string text008 = "240305s1999\x01\x02   pl a" + std::string(20, ' ');
  const std::string isoTextRecord =
      isotest::record({{"008", text008}, {"245", "  \x1F" "a" + among(isoText)}}, "am", ' ', "   ");
  // A dBASE II table of one column TYTUL of 64 characters.
  std::string dbf = std::string(1, '\x02') + le(1, 2) + "\x18\x0c\x01" + le(1 + 64, 2);
  dbf += std::string("TYTUL") + std::string(6, '\0') + 'C' + static_cast<char>(64) + std::string(3, '\0') + '\r';
  dbf.resize(521, '\0');
  const std::string dvalue = among(dbase);
  dbf += " " + dvalue + std::string(64 - dvalue.size(), ' ') + "\x1A";
  const std::string melvan = melvanFile({"^a" + among(all)});
  // A GORVEX record of field 245, subfield a.
  const std::string gvalue = among(all);
  std::string gorvex = std::string(1, '\0') + std::string(1, '\0') + std::string(3, '\0');
  const std::string list = le(245, 2) + le(1, 2) + "a" + le(static_cast<uint32_t>(gvalue.size()), 2);
  const int glength = 11 + static_cast<int>(list.size() + gvalue.size()) - 7;
  gorvex += le(static_cast<uint32_t>(glength), 2) + le(1, 2) + std::string(2, '\0') + list + gvalue;
  gorvex.resize(static_cast<size_t>((glength + 7) / 16 * 16 + 16), '\0');

  const std::string isoDoc008 = "008/a=" + stored008('+');
  const std::vector<Reader> readers = {
      {"USMARC", 'U', "", isoRecord, "", {isoDoc008, "245/a=" + stored(iso), "--"}, named(std::vector<int>{9, 1} + iso)},
      {"USMARC in UTF-8", 'Z', "U N ", isoRecord, "", {isoDoc008, "245/a=" + stored(iso), "--"},
       named(std::vector<int>{9, 1} + iso)},
      {"USMARC in ISO 6937", 'Z', "I N ", isoRecord, "", {isoDoc008, "245/a=" + stored(iso), "--"},
       named(std::vector<int>{9, 1} + iso)},
      {"USMARC in MARC-8", 'Z', "A N ", isoRecord, "", {isoDoc008, "245/a=" + stored(iso), "--"},
       named(std::vector<int>{9, 1} + iso)},
      {"USMARC in Windows 1250", 'Z', "W N ", isoRecord, "", {isoDoc008, "245/a=" + stored(iso), "--"},
       named(std::vector<int>{9, 1} + iso)},
      {"ISO 2709", 'I', "", isoTextRecord, "",
       {"008/a=" + stored008('#', text008), "245/a=" + stored(isoText), "--"}, named(isoText)},
      {"XML", 'X', "", "<katalog><rec><ti>" + among(xml) + "&#7;x</ti></rec></katalog>\n", typed("rec") + "\\ENTE ",
       {"TYT/ti=" + stored(xml) + " x", "--"}, named(xml)},
      {"CD ROM text", 'C', "T", "TI: " + among(cdrom) + "\r\n", "", {"TI/a=" + stored(cdrom), "--"}, named(cdrom)},
      {"dBASE", 'D', "", dbf, "", {"DB/TYTUL=" + stored(dbase), "--"}, named(dbase)},
      {"MELVAN", 'O', "", melvan, "", {"245/a=" + stored(all), "--"}, named(all)},
      {"GORVEX", 'T', "", gorvex, "", {"245/a=" + stored(all), "--"}, named(all)},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    remake(kCatalogue, r.file);
    std::string before = r.before;
    if (r.kind == 'C') before = "T " + typed("TI") + "\\ENTE ";
    const RunResult run = box_.run("DAQ", {"bazospis"}, importKeys("P R", r.kind, before, "in.dat", r.after + "\\ESC "));
    EXPECT_EQ(run.exit_code, 0) << run.screen_text();
    EXPECT_EQ(added(), r.documents);
    const std::string log = box_.read("qel.log");
    EXPECT_NE(log.find(qelfix::mz("Znaki sterujące zapisane jako spacja: rekord nr 1, bajty") + r.bytes),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(qelfix::mz("Rekordów ze znakami sterującymi (zapisanymi jako spacja): 1")), std::string::npos)
        << log;
  }
}

// Control characters in the leader's places that go into field LDR (the
// status, type and level, the coding's place, the encoding level and what
// follows): each a blank there ("+", as a leader's blank is kept), said
// with the record as one in a value is, by every reader of ISO 2709
// records, in every coding.  Kind 4 takes positions 5-8 and 17-18 into
// LDR, the USMARC readers 19-23 as well (subfield h); a place no reader
// stores is not data.
TEST_F(ControlCharacters, InTheLeaderEveryReaderStoresABlankAndSaysSo) {
  std::string rec = isotest::record({{"245", "10\x1F" "aTytul"}}, "am", ' ', "   ");
  rec[5] = '\x01';
  rec[8] = '\x02';
  rec[17] = '\x03';
  rec[19] = '\x04';
  const std::vector<std::string> kind4 = {"LDR/b=+", "LDR/c=a", "LDR/d=m", "LDR/e=+", "LDR/f=+", "LDR/g=+"};
  std::vector<std::string> usmarc = kind4;
  usmarc.push_back("LDR/h=+4500");
  leaderRows(rec,
             {
                 {"USMARC", 'U', "", usmarc, " 01 02 03 04"},
                 {"USMARC in UTF-8", 'Z', "U N ", usmarc, " 01 02 03 04"},
                 {"USMARC in ISO 6937", 'Z', "I N ", usmarc, " 01 02 03 04"},
                 {"USMARC in MARC-8", 'Z', "A N ", usmarc, " 01 02 03 04"},
                 {"USMARC in Windows 1250", 'Z', "W N ", usmarc, " 01 02 03 04"},
                 {"ISO 2709", 'I', "", kind4, " 01 02 03"},
             },
             "Znaki sterujące zapisane jako spacja: rekord nr 1, bajty",
             "Rekordów ze znakami sterującymi (zapisanymi jako spacja): 1");
}

// The edit form's own marks (252, 253, 255) in the leader's places that go
// into field LDR: none can stand as itself, so each is a byte not read,
// "~N?", said with the record (1481) as in a value, by every ISO reader.
TEST_F(ControlCharacters, TheFormsOwnMarksInTheLeaderAreBytesNotRead) {
  std::string rec = isotest::record({{"245", "10\x1F" "aTytul"}}, "am", ' ', "   ");
  rec[5] = '\xFD';
  rec[18] = '\xFF';
  rec[22] = '\xFC';
  const std::vector<std::string> kind4 = {"LDR/b=~N?", "LDR/c=a", "LDR/d=m", "LDR/e=+", "LDR/f=+", "LDR/g=~N?"};
  std::vector<std::string> usmarc = kind4;
  usmarc.push_back("LDR/h=+45~N?0");
  leaderRows(rec,
             {
                 {"USMARC", 'U', "", usmarc, " FD FF FC"},
                 {"USMARC in UTF-8", 'Z', "U N ", usmarc, " FD FF FC"},
                 {"USMARC in Windows 1250", 'Z', "W N ", usmarc, " FD FF FC"},
                 {"ISO 2709", 'I', "", kind4, " FD FF"},
             },
             "Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord nr 1, bajty", nullptr);
}

// The edit form's own marks (252, 253, 255) in a value of every reader
// that takes a file's bytes as they are: none can stand as itself, so
// each is a byte not read, "~N?", said with the record (1481) as the
// readers of a coding say one, and counted at the file's end (1482); 254
// and the other bytes are kept as they came.  (In MELVAN 255 is the
// format's own byte, ending a value, as 29-31 are ISO 2709's.)
TEST_F(ControlCharacters, TheFormsOwnMarksAreBytesNotReadInEveryReader) {
  const std::string value = "a\xFC" "b\xFD" "c\xFE" "d\xFF" "e";
  const std::string mvalue = "a\xFC" "b\xFD" "c\xFE" "d";
  const std::string isoRecord = isotest::record({{"245", "  \x1F" "a" + value}}, "am", ' ', "   ");
  std::string dbf = std::string(1, '\x02') + le(1, 2) + "\x18\x0c\x01" + le(1 + 64, 2);
  dbf += std::string("TYTUL") + std::string(6, '\0') + 'C' + static_cast<char>(64) + std::string(3, '\0') + '\r';
  dbf.resize(521, '\0');
  dbf += " " + value + std::string(64 - value.size(), ' ') + "\x1A";
  const std::string melvan = melvanFile({"^a" + mvalue});
  std::string gorvex = std::string(1, '\0') + std::string(1, '\0') + std::string(3, '\0');
  const std::string list = le(245, 2) + le(1, 2) + "a" + le(static_cast<uint32_t>(value.size()), 2);
  const int glength = 11 + static_cast<int>(list.size() + value.size()) - 7;
  gorvex += le(static_cast<uint32_t>(glength), 2) + le(1, 2) + std::string(2, '\0') + list + value;
  gorvex.resize(static_cast<size_t>((glength + 7) / 16 * 16 + 16), '\0');
  struct Reader {
    const char* name;
    char kind;
    std::string file;
    std::string line;
    std::string stored = "a~N?b~N?c\xFE" "d~N?e";
    std::string bytes = " FC FD FF";
    std::vector<std::string> head = {};  // the fields a kind adds before the value's
  };
  // TUVO's and TRESVIN's own end of the data (255 behind what was read)
  // is no byte of the file: a 255 in an item or a value is a byte as the
  // others, the record read on after it; at a TUVO file's very end too.
  const std::vector<std::string> tuvoHead = {"001/a=abcd", "001/r=12", "001/n=000001"};
  const std::vector<Reader> readers = {
      {"USMARC", 'U', isoRecord, "245/a="},
      {"ISO 2709", 'I', isoRecord, "245/a="},
      {"CD ROM text", 'C', "TI: " + value + "\r\n", "TI/a="},
      {"dBASE", 'D', dbf, "DB/TYTUL="},
      {"MELVAN", 'O', melvan, "245/a=", "a~N?b~N?c\xFE" "d", " FC FD"},
      {"GORVEX", 'T', gorvex, "245/a="},
      {"TUVO", 'A', "TI: " + value + "*", "TI/a=", "a~N?b~N?c\xFE" "d~N?e", " FC FD FF", tuvoHead},
      {"TUVO, 255 the file's last byte", 'A', "TI: " + value + "\xFF", "TI/a=", "a~N?b~N?c\xFE" "d~N?e~N?",
       " FC FD FF", tuvoHead},
      {"TRESVIN", 'P', "1*TI*x*" + value + "*\r\n", "TI/a=", "a~N?b~N?c\xFE" "d~N?e", " FC FD FF", {"NR/a=1"}},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    remake(kCatalogue, r.file);
    std::string before = r.kind == 'C' ? "T " + typed("TI") + "\\ENTE " : "";
    if (r.kind == 'A') before = "a b c d \\ENTE 1 2 \\ENTE 0 0 0 0 0 1 \\ENTE ";
    const RunResult run = box_.run("DAQ", {"bazospis"}, importKeys("P R", r.kind, before, "in.dat", "\\ESC "));
    EXPECT_EQ(run.exit_code, 0) << run.screen_text();
    std::vector<std::string> want = r.head;
    want.push_back(r.line + r.stored);
    want.push_back("--");
    EXPECT_EQ(added(), want) << run.screen_text();
    const std::string log = box_.read("qel.log");
    EXPECT_NE(log.find(qelfix::mz("Bajty bez znaku w kodowaniu pliku (zapisane ~N): rekord nr 1, bajty") + r.bytes),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(qelfix::mz("Rekordów z bajtami bez znaku w kodowaniu: 1")), std::string::npos) << log;
  }
}

// A record whose control field 008 held a tab and a 0x01, imported: the
// field keeps its 40 places in every ISO writer and coding (kinds 6 and 7
// write it bare, kind 4 with its indicators and subfield code).
TEST_F(ControlCharacters, AControlFieldKeepsItsLengthThroughEveryWriter) {
  box_.write("in.mrc", isotest::record({{"008", k008}, {"245", "  \x1F" "aTytu\x01l"}}, "am", ' ', "   "));
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'Z', "U N ", "in.mrc", "\\ESC "));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  ASSERT_EQ(added(), (std::vector<std::string>{"008/a=" + stored008('+'), "245/a=Tytu l", "--"}));
  const int32_t n = next_;
  struct Writer {
    const char* name;
    char kind;
    std::string dialog;
    std::string field;  // 008 as the record holds it
  };
  const std::vector<Writer> writers = {
      {"ISO 2709", 'I', "T ", "  \x1F" "a" + stored008('+')},
      {"with a leader, no coding", 'U', "T N N N N ", stored008('+')},
      {"with a leader, UTF-8", 'U', "T N N U N ", stored008('+')},
      {"with a leader, ISO 6937", 'U', "T N N I N ", stored008('+')},
      {"with a leader, ANSEL", 'U', "T N N A N ", stored008('+')},
      {"with a leader, Windows 1250", 'U', "T N N W N ", stored008('+')},
      {"with a leader, signs as blanks", 'U', "T T N U N ", stored008(' ')},
      {"fixed length", 'D', "T 1 S N N N U N ", stored008('+')},
  };
  int k = 0;
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    const std::string file = "out" + std::to_string(++k) + ".mrc";
    r = box_.run("DAQ", {"bazospis"},
                 "\\ENTE \\F4 " + std::string(1, w.kind) + " \\ENTE " + w.dialog + typed(file) + "\\ENTE T \\F7 " +
                     std::to_string(n) + " \\ENTE " + std::to_string(n) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    std::string out = box_.read(file);
    const size_t start = out.find_first_of("0123456789");
    ASSERT_NE(start, std::string::npos) << r.screen_text();
    out = out.substr(start, std::stoul(out.substr(start, 5)));
    const std::string f = daqread::field(out, "008");
    EXPECT_EQ(f, w.field) << r.screen_text();
    EXPECT_EQ(f.size() - (w.kind == 'I' ? 4 : 0), 40u);
  }
}

// Indicators: each byte in its one place.  "." and "!" are the stored
// forms of a blank and of "|", and a byte beyond ASCII is no indicator in
// any coding: each is stored as a blank (".") and said, the record with
// its bytes (1510) and the count of such records at the end of the file;
// a blank, "|" and a digit are taken as ever, unsaid.  The same by every
// reader that takes indicators, in every coding.
class Indicators : public daqread::ReaderTest {
 protected:
  void SetUp() override { make(kIndicatorCatalogue); }
  static constexpr const char* kIndicatorCatalogue = "field 245\nsub \\xFC\\xFC\nsub a\ndoc\n245 $a Zasiew\n";
};

TEST_F(Indicators, WhatNoIndicatorCanBeIsABlankAndSaid) {
  struct Row {
    std::string given, stored, said;
  };
  const std::vector<Row> rows = {
      {"1.", "1.", " 2E"}, {"!2", ".2", " 21"}, {"1\xA9", "1.", " A9"}, {"|1", "!1", ""}, {"1 ", "1.", ""},
  };
  std::string iso;
  std::vector<std::string> mfields;
  for (const Row& r : rows) {
    iso += isotest::record({{"245", r.given + "\x1F" "aTytul"}}, "am", ' ', "   ");
    mfields.push_back(r.given + "^aTytul");
  }
  const std::string melvan = melvanFile(mfields);
  struct Reader {
    const char* name;
    char kind;
    const char* before;
    std::string file;
  };
  const std::vector<Reader> readers = {
      {"USMARC", 'U', "", iso},
      {"USMARC in UTF-8", 'Z', "U N ", iso},
      {"USMARC in ISO 6937", 'Z', "I N ", iso},
      {"USMARC in MARC-8", 'Z', "A N ", iso},
      {"USMARC in Windows 1250", 'Z', "W N ", iso},
      {"ISO 2709", 'I', "", iso},
      {"MELVAN", 'O', "", melvan},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    remake(kIndicatorCatalogue, r.file);
    const RunResult run = box_.run("DAQ", {"bazospis"}, importKeys("P R", r.kind, r.before, "in.dat", "\\ESC "));
    EXPECT_EQ(run.exit_code, 0) << run.screen_text();
    const std::vector<std::string> docs = added();
    ASSERT_EQ(docs.size(), 3 * rows.size()) << run.screen_text();
    const std::string log = box_.read("qel.log");
    int said = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
      SCOPED_TRACE(rows[k].given);
      EXPECT_EQ(docs[3 * k], "245/\xFC\xFC=" + rows[k].stored);
      EXPECT_EQ(docs[3 * k + 1], "245/a=Tytul");
      const std::string line = qelfix::mz("Znaki niedozwolone we wskaźnikach zapisane jako spacja: rekord nr ") +
                               std::to_string(k + 1) + ", bajty";
      if (rows[k].said.empty()) {
        EXPECT_EQ(log.find(line), std::string::npos) << log;
      } else {
        ++said;
        EXPECT_NE(log.find(line + rows[k].said), std::string::npos) << log;
      }
    }
    EXPECT_NE(log.find(qelfix::mz("Rekordów ze wskaźnikami zapisanymi jako spacja: ") + std::to_string(said)),
              std::string::npos)
        << log;
  }
}

// The same indicators give the same stored bytes whichever reader took
// them: USMARC in every coding, ISO 2709 (kind 4), MELVAN and QEL's
// Ctrl+F9.  Two
// blank indicators are no indicator subfield at all (a subfield of blanks
// only is no value); a blank beside another indicator is "." in its place,
// "|" is "!".
TEST_F(Indicators, TheSameIndicatorsAreStoredAlikeByEveryReader) {
  struct Row {
    std::string given;
    std::vector<std::string> stored;
  };
  const std::vector<Row> rows = {
      {"  ", {"245/a=Tytul", "--"}},
      {" 1", {"245/\xFC\xFC=.1", "245/a=Tytul", "--"}},
      {"1 ", {"245/\xFC\xFC=1.", "245/a=Tytul", "--"}},
      {"10", {"245/\xFC\xFC=10", "245/a=Tytul", "--"}},
      {" |", {"245/\xFC\xFC=.!", "245/a=Tytul", "--"}},
      {"||", {"245/\xFC\xFC=!!", "245/a=Tytul", "--"}},
  };
  std::string iso;
  std::vector<std::string> want, mfields;
  for (const Row& r : rows) {
    iso += isotest::record({{"245", r.given + "\x1F" "aTytul"}}, "am", ' ', "   ");
    mfields.push_back(r.given + "^aTytul");
    want.insert(want.end(), r.stored.begin(), r.stored.end());
  }
  const std::string melvan = melvanFile(mfields);
  struct Reader {
    const char* name;
    char kind;  // DAQ's kind; 0 for QEL's Ctrl+F9
    const char* before;
  };
  const std::vector<Reader> readers = {
      {"USMARC", 'U', ""},
      {"USMARC in UTF-8", 'Z', "U N "},
      {"USMARC in ISO 6937", 'Z', "I N "},
      {"USMARC in MARC-8", 'Z', "A N "},
      {"USMARC in Windows 1250", 'Z', "W N "},
      {"ISO 2709", 'I', ""},
      {"MELVAN", 'O', ""},
      {"QEL's Ctrl+F9", 0, ""},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    remake(kIndicatorCatalogue, r.kind == 'O' ? melvan : iso);
    RunResult run;
    if (r.kind != 0) {
      run = box_.run("DAQ", {"bazospis"}, importKeys("P R", r.kind, r.before, "in.dat", "\\ESC "));
    } else {
      // Many records a file (Y1=0): each Ctrl+F9 takes the next, F8 saves it.
      box_.write("bazospis", "SYS\nKatalog TWMU {Y1=0} kat\n");
      box_.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n$Hmod1\r\nedycja\r\n");
      box_.write("record.mrc", iso);
      std::string keys = "\\Ente \\F2 ";
      for (size_t k = 0; k < rows.size(); ++k) keys += "\\<C-F9> \\F8 ";
      run = box_.run("QEL", {"bazospis"}, keys + "\\F0 \\F0 \\F0");
    }
    EXPECT_EQ(run.exit_code, 0) << run.screen_text();
    EXPECT_EQ(added(), want) << run.screen_text();
  }
}

}  // namespace

}  // namespace control_e2e_test
