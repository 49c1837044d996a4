// DAQ's GORVEX reader (kind 11) end to end: records scripted from the
// form's layout imported into a fixture catalogue give the golden
// documents; the index audited after the import.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "readers.h"

namespace wprh_e2e_test {

namespace {

using daqread::importKeys;
using daqread::mzLines;
using qeltest::RunResult;

const char* const kCatalogue =
    "index TY tytul 40\n"
    "field 100\nsub a\n"
    "field 245\nsub a index TY\nsub b\n"
    "doc\n245 $a Zasiew\n";

std::string le(uint32_t v, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
  return s;
}

struct Field {
  int tag;
  std::vector<std::pair<char, std::string>> subs;
};

// A GORVEX record of the fields: the head (byte 1 the fall-back size,
// 5-6 the length, 7-8 the field count), the field list from byte 11, the
// values, filler to the size (the smallest multiple of 16 above length +
// 7).  The length is what the record holds less 7, unless given.
std::string record(const std::vector<Field>& fields, int length = -1, int fallback = 0) {
  std::string list, data;
  for (const Field& f : fields) {
    list += le(static_cast<uint32_t>(f.tag), 2) + le(static_cast<uint32_t>(f.subs.size()), 2);
    for (const auto& [code, value] : f.subs) {
      list += code + le(static_cast<uint32_t>(value.size()), 2);
      data += value;
    }
  }
  std::string r = std::string(1, '\0') + static_cast<char>(fallback) + std::string(3, '\0');
  const int content = 11 + static_cast<int>(list.size() + data.size());
  if (length < 0) length = content - 7;
  r += le(static_cast<uint32_t>(length), 2) + le(static_cast<uint32_t>(fields.size()), 2) + std::string(2, '\0');
  r += list + data;
  int size = (length + 7) / 16 * 16 + 16;
  if (size < 20) size = (fallback + 1) * 16;
  r.resize(static_cast<size_t>(size), '\0');
  return r;
}

class GorvexReader : public daqread::ReaderTest {
 protected:
  void SetUp() override { make(kCatalogue); }
};

// The letters of the form's own coding as Polish letters; a subfield the
// field lacks (x) reported and stepped over (b after it still right); an
// unknown field reported; a record of length 25 taking 48 bytes; a record
// whose size comes out below 20 reported and read with its fall-back size;
// a record whose values pass its size reported and skipped, the next one
// read.
TEST_F(GorvexReader, ScriptedRecords) {
  std::string in;
  in += record({{245, {{'a', "Ksi\x92ga \x80la i \x93\x94" "d\x9B"}, {'x', "pomini\x92te"}, {'b', "dalej"}}},
                {100, {{'a', "Nowak"}}}});
  const std::string r25 = record({{100, {{'a', "Kot"}}}}, 25);
  EXPECT_EQ(r25.size(), 48u);
  in += r25;
  in += record({{999, {{'a', "obce"}}}, {100, {{'a', "Z\x98o"}}}});
  // Computed size 16: the fall-back of 3 units.
  in += record({{100, {{'a', "Mini"}}}}, 1, 2);
  // A value of 200 bytes listed in a record of 32: skipped whole.
  std::string bad = record({{100, {{'a', "x"}}}});
  bad[11 + 4 + 1] = static_cast<char>(200);
  in += bad;
  in += record({{245, {{'a', "Ostatni"}}}});
  box_.write("g.dat", in);
  box_.write("qel.log", "");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'T', "", "g.dat", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  // 0x92 ę, 0x80 Ą, 0x93 ł, 0x94 ń, 0x98 ż; 0x9B is no letter of the form.
  EXPECT_EQ(added(), mzLines({"245/a=Księga Ąla i łńd\\x9B", "245/b=dalej", "100/a=Nowak", "--",
                              "100/a=Kot", "--",
                              "100/a=Zżo", "--",
                              "100/a=Mini", "--",
                              "245/a=Ostatni", "--"}));
  const std::string log = box_.read("qel.log");
  EXPECT_NE(log.find("podpole:  245 / x"), std::string::npos) << log;
  EXPECT_NE(log.find("pole:  999"), std::string::npos) << log;
  // Each named by its record's place in the file.
  EXPECT_NE(log.find(qelfix::mz("nietypowej strukturze (być może skreślony): rekord nr 4")), std::string::npos) << log;
  EXPECT_NE(log.find(qelfix::mz("Niepoprawna postać danych: rekord nr 5")), std::string::npos) << log;
  audit();
}

// Every byte of the form's letter coding, and the bytes next to its two
// runs, which are no letters and stay as they are.
TEST_F(GorvexReader, EveryLetterOfTheFormsCoding) {
  box_.write("g.dat", record({{245, {{'a', "\x80\x81\x82\x83\x84\x85\x86\x87\x88-"
                                             "\x90\x91\x92\x93\x94\x95\x96\x97\x98"},
                                      {'b', "\x7F\x89\x8F\x99"}}}}));
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'T', "", "g.dat", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), mzLines({"245/a=ĄĆĘŁŃÓŚŹŻ-ąćęłńóśźż", "245/b=\\x7F\\x89\\x8F\\x99", "--"}));
}

// A record cut short by the end of the file, and one larger than 4000
// bytes, end the input: the records before them are imported, none after.
TEST_F(GorvexReader, ShortOrHugeRecordEndsTheInput) {
  const std::string good = record({{100, {{'a', "Jeden"}}}});
  for (const std::string& tail : {record({{100, {{'a', "Dwa"}}}}).substr(0, 20), record({{100, {{'a', "Trzy"}}}}, 5000)}) {
    box_.write("g.dat", good + tail + (tail.size() < 32 ? "" : good));
    RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'T', "", "g.dat", ""));
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  }
  EXPECT_EQ(added(), (std::vector<std::string>{"100/a=Jeden", "--", "100/a=Jeden", "--"}));
  audit();
}

}  // namespace

}  // namespace wprh_e2e_test
