// DAQ's single-byte codings end to end: every character of ISO 6937,
// ANSEL and Windows 1250, as independent decoders read them (the fixture
// files of charsets/, written by charsets/generate.py with iconv,
// yaz-iconv and Python's codecs), each in a subfield of records imported
// as kind 10 in its coding; exported in the same coding every value is its
// bytes again, exported in UTF-8 the decoder's text.  Windows 1250's
// apostrophe, caron and cedilla letters, and stored escapes written in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/KODISO.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "tests/programs/qel/isorecord.h"

namespace daq_tables_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

// One character of a coding: its bytes, the decoder's UTF-8 and that in
// normalization form C (a letter with a diacritic may be written either
// way: composed, or the letter followed by the combining mark).
struct Character {
  std::string bytes, utf8, nfc;
};

std::string unhex(const std::string& h) {
  std::string out;
  for (size_t k = 0; k + 1 < h.size(); k += 2) out += static_cast<char>(std::stoi(h.substr(k, 2), nullptr, 16));
  return out;
}

std::string hex(const std::string& bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += std::string{kDigits[c >> 4], kDigits[c & 15], ' '};
  return out;
}

std::vector<Character> fixture(const std::string& file) {
  std::ifstream in(qeltest::source_path("tests/programs/daq/charsets/" + file));
  std::vector<Character> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    std::string b, u, n;
    cols >> b >> u >> n;
    out.push_back({unhex(b), unhex(u), unhex(n)});
  }
  return out;
}

// The values of the fields of the tag in the ISO 2709 records of the
// file, in order: a data field's after its indicators and the code of
// subfield a, a control field's whole.
std::vector<std::string> valuesOf(const std::string& file, const char* tag) {
  const bool control = tag[0] == '0' && tag[1] == '0';
  std::vector<std::string> out;
  for (size_t at = 0; at + 24 < file.size();) {
    const size_t length = std::stoul(file.substr(at, 5));
    const size_t base = std::stoul(file.substr(at + 12, 5));
    const std::string r = file.substr(at, length);
    for (size_t d = 24; d + 12 <= base && r[d] != isotest::kFT; d += 12) {
      const size_t n = std::stoul(r.substr(d + 3, 4)), start = std::stoul(r.substr(d + 7, 5));
      if (r.compare(d, 3, tag) != 0) continue;
      const std::string f = r.substr(base + start, n);
      if (control)
        out.push_back(f.empty() ? "?" : f.substr(0, f.size() - 1));
      else
        out.push_back(f.size() >= 5 ? f.substr(4, f.size() - 5) : "?" + f);
    }
    at += length;
  }
  return out;
}

// Kind 6 written in the coding (letter) with blanks for "+" in 00x, 008
// from consecutive subfields and "|" removed; the range first..last.
std::string exportKeys(const std::string& file, const std::string& coding, int32_t first, int32_t last) {
  return "\\ENTE \\F4 U \\ENTE T N " + coding + " T " + typed(file) + "\\ENTE T \\F7 " + std::to_string(first) +
         " \\ENTE " + std::to_string(last) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0";
}

// Kind 10 (USMARC in a coding) of the file with full import, no error
// report, the coding's letter and 008 whole.
std::string importKeys(const std::string& file, const std::string& coding) {
  return "\\ENTE \\F3 P N Z \\ENTE " + coding + " N " + typed(file) + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0";
}

// ISO 6937's pairs of a non-spacing diacritic and a letter, as the writer
// tells them (ISO6937para), are the pairs iconv reads as one character.
TEST(Iso6937Pairs, AsIconvReadsThem) {
  std::vector<std::string> pairs;
  for (const Character& c : fixture("iso6937.tsv"))
    if (c.bytes.size() == 2 && c.bytes[1] != ' ') pairs.push_back(c.bytes);
  ASSERT_GT(pairs.size(), 100u);
  for (int mark = 0xC1; mark <= 0xCF; ++mark)
    for (int letter = 'A'; letter <= 'z'; ++letter) {
      if (letter > 'Z' && letter < 'a') continue;
      const std::string pair{static_cast<char>(mark), static_cast<char>(letter)};
      const bool iconv = std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
      EXPECT_EQ(ISO6937para(static_cast<uint8_t>(mark), static_cast<uint8_t>(letter)), iconv) << hex(pair);
    }
}

const char* const kStructure = "field 001\nsub a\nfield 007\nsub a\nfield 500\nsub \\xFC\nsub a\n";

class DaqTables : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write("daqv.hlp", qeltest::kOperatorHelp);
    box_.mkdir("TMP");
    box_.write("bazospis", "SYS\nKatalog R {I=?} kat\n");
  }
  // The catalogue with the documents given; the number after them.
  int32_t catalogue(const std::string& docs) {
    EXPECT_EQ(qelfix::build(box_.path("kat"), kStructure + docs), "");
    return qelfix::built().back() + 1;
  }
  // The values imported as kind 10 in the coding, each in a subfield of a
  // field 500 and as a control field 007, and exported in the codings
  // asked: each export's file.
  std::vector<std::string> roundTrip(const std::vector<std::string>& values, const std::string& coding,
                                     const std::vector<std::string>& exports) {
    const int32_t next = catalogue("doc\n001 $a k0\n");
    // A hundred characters to a record, each in a field of its own.
    std::string input;
    for (size_t k = 0; k < values.size(); k += 100) {
      isotest::Fields fields = {{"001", "c" + std::to_string(k)}};
      for (size_t j = k; j < values.size() && j < k + 100; ++j) {
        fields.push_back({"007", values[j]});
        fields.push_back({"500", std::string("  \x1F" "a") + values[j]});
      }
      input += isotest::record(fields, "am", ' ');
    }
    box_.write("in.mrc", input);
    RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("in.mrc", coding));
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    std::vector<std::string> out;
    for (const std::string& e : exports) {
      r = box_.run("DAQ", {"bazospis"}, exportKeys("o" + e + ".mrc", e, next, next + 400));
      EXPECT_EQ(r.exit_code, 0) << r.screen_text();
      out.push_back(box_.read("o" + e + ".mrc"));
    }
    return out;
  }
  // Every character of the fixture through the coding (letter), in a
  // subfield and in a control field: the same bytes back, and the
  // decoder's text in UTF-8.
  void everyCharacter(const std::string& file, const std::string& coding) {
    const std::vector<Character> chars = fixture(file);
    ASSERT_GT(chars.size(), 100u) << file;
    std::vector<std::string> values;
    for (const Character& c : chars) values.push_back(c.bytes);
    const std::vector<std::string> files = roundTrip(values, coding, {coding, "U"});
    for (const char* tag : {"500", "007"}) {
      SCOPED_TRACE(tag);
      const std::vector<std::string> same = valuesOf(files[0], tag), utf8 = valuesOf(files[1], tag);
      ASSERT_EQ(same.size(), chars.size());
      ASSERT_EQ(utf8.size(), chars.size());
      int wrong = 0;
      for (size_t k = 0; k < chars.size() && wrong < 40; ++k) {
        const Character& c = chars[k];
        const bool back = same[k] == c.bytes, decoded = utf8[k] == c.utf8 || utf8[k] == c.nfc;
        EXPECT_TRUE(back) << file << " " << hex(c.bytes) << " written back as " << hex(same[k]);
        EXPECT_TRUE(decoded) << file << " " << hex(c.bytes) << " in UTF-8 " << utf8[k] << ", not " << c.utf8;
        wrong += !back || !decoded;
      }
    }
  }
  Sandbox box_;
};

TEST_F(DaqTables, EveryWindows1250Character) { everyCharacter("cp1250.tsv", "W"); }
TEST_F(DaqTables, EveryIso6937Character) { everyCharacter("iso6937.tsv", "I"); }
TEST_F(DaqTables, EveryAnselCharacter) { everyCharacter("ansel.tsv", "A"); }

// Windows 1250 in words: the right single quote is an apostrophe, not a
// mark over the letter after it; d, t, l and L with caron and t and T with
// cedilla (0xFE is a letter, not a byte to drop) come back as themselves.
TEST_F(DaqTables, Windows1250ApostropheCaronAndCedilla) {
  struct Case {
    const char* w1250;
    const char* utf8;
  };
  const Case cases[] = {
      {"O\x92" "Connor", "O\xE2\x80\x99" "Connor"},
      {"Don\x92t", "Don\xE2\x80\x99t"},
      {"\xEF \x9D \xBE \xBC", "\xC4\x8F \xC5\xA5 \xC4\xBE \xC4\xBD"},
      {"\xFE \xDE", "\xC5\xA3 \xC5\xA2"},
  };
  std::vector<std::string> values;
  for (const Case& c : cases) values.push_back(c.w1250);
  const std::vector<std::string> files = roundTrip(values, "W", {"W", "U"});
  const std::vector<std::string> out[] = {valuesOf(files[0], "500"), valuesOf(files[1], "500")};
  ASSERT_EQ(out[0].size(), std::size(cases));
  ASSERT_EQ(out[1].size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(out[0][k], cases[k].w1250) << k;
    EXPECT_EQ(out[1][k], cases[k].utf8) << k;
  }
}

// Escapes that databases hold are written in Windows 1250 as the letters
// they stand for: the acute O and o, the caron letters, the cedilla T and
// t, the right quote; T and t with the ogonek, which the coding lacks, are
// counted substitutes.
TEST_F(DaqTables, StoredEscapesInWindows1250) {
  const int32_t next = catalogue(
      "doc\n001 $a s1\n500 $a ~'O~'o\n500 $a ~7d~7t~7l~7L\n500 $a ~9T~9t~,T~,t\n500 $a O~yConnor\n");
  // The substitutes' message takes an Esc before the keys go on.
  std::string keys = exportKeys("o.mrc", "W", next - 1, next - 1);
  keys.insert(keys.find("\\ESC ") + 5, "\\ESC ");
  RunResult r = box_.run("DAQ", {"bazospis"}, keys);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> want = {"\xD3\xF3", "\xEF\x9D\xBE\xBC", "\xDE\xFE??", "O\x92" "Connor"};
  EXPECT_EQ(valuesOf(box_.read("o.mrc"), "500"), want);
  EXPECT_NE(box_.read("qel.log").find(qelfix::mz("Znaki spoza kodowania zastąpione w 1 dok.: 2 znak")), std::string::npos)
      << box_.read("qel.log");
}

}  // namespace

}  // namespace daq_tables_e2e_test
