// FALM end to end: print files in, sorted and transformed print files out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace falm_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const std::string S1 = "\xE8", S2 = "\xBA", S3 = "\xBB", S4 = "\xBC", LEAD = "\xB8", PH = "\xB9";

using Records = std::vector<std::pair<std::string, std::string>>;

std::string Prn(const Records& records, const std::string& head = "HEAD\r\n", const std::string& tail = "TAIL\r\n") {
  std::string s = head + S1;
  for (const auto& [key, text] : records) s += key + S2 + text + S3;
  return s + S1 + tail;
}

RunResult Falm(const Sandbox& box, std::vector<std::string> args, const std::string& stdin_data = "",
               const std::string& read_fault = "") {
  qeltest::RunOptions o;
  o.headless = false;
  o.stdin_data = stdin_data;
  o.read_fault = read_fault;
  return box.run("FALM", args, "", o);
}

// Sorted with keys used as given (coding 0) and transformation p.
std::string SortWith(const Records& records, const std::string& transformation, const std::string& number = "",
                     const std::string& head = "HEAD\r\n" + S4 + "INS" + S4) {
  Sandbox box;
  box.write("IN.PRN", Prn(records, head));
  std::vector<std::string> args = {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "0", transformation};
  if (!number.empty()) args.insert(args.end(), {"188", "124", number});
  RunResult r = Falm(box, args);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  return box.read("OUT.PRN");
}

TEST(Falm, SortsRecordsAndKeepsHeadAndTail) {
  Sandbox box;
  box.write("IN.PRN", Prn({{"pear", "3\r\n"}, {"Apple", "1\r\n"}, {"banana", "2\r\n"}}));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("OUT.PRN"), "HEAD\r\n1\r\n2\r\n3\r\nTAIL\r\n");
  EXPECT_NE(r.out.find("Sortowanie WIN - Wer.19"), std::string::npos);
  EXPECT_NE(r.out.find("Obszar sortowania:8090000 bajtów"), std::string::npos);
  std::string log = box.read("QELD.LOG");
  EXPECT_EQ(log.rfind("**** DATA: ", 0), 0u);
  EXPECT_NE(log.find("\r\nSortowanie WIN - Wer.19\r\n"), std::string::npos);
  EXPECT_NE(log.find("Czas konca: "), std::string::npos);
  // The work file holds each record with its coded key.
  EXPECT_EQ(box.read("W.PSO").substr(0, 5), "\x30\x19\x12\x34" + S2);
}

// The coded key of a single record, as written to the work file.
std::string CodedKey(const std::string& key, const std::string& coding) {
  Sandbox box;
  box.write("IN.PRN", Prn({{key, "t"}}));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", coding});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::string work = box.read("W.PSO");
  return work.substr(0, work.find(S2));
}

std::string Codes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

TEST(Falm, KeyCodings) {
  struct Case {
    const char* name;
    std::string key, coding, coded;
  };
  const std::vector<Case> cases = {
      {"Mazovia, coding 1", "\x9C\xA2\x64\xA6, 1999", "1", Codes({41, 47, 24, 69, 16, 81, 89, 89, 89})},
      {"IBM Latin 2", "\x9D\xA2\x64\xAB", "33", Codes({41, 47, 24, 69})},
      {"Windows 1250", "\xA3\xF3\x64\x9F", "49", Codes({41, 47, 24, 69})},
      {"dropped brackets", "(Kot)", "1", Codes({38, 46, 56})},
      {"escape", "a\\xb", "1", Codes({18, 20})},
      {"Unicode escape", "~{261}$c", "1", Codes({22})},
      {"byte 1", "a\x01", "1", Codes({18, 1})},
      {"coding 2", "^The |Cat", "2", Codes({22, 18, 56, 16})},
      {"coding 3", "A\x86z", "3", Codes({64, 67, 129})},
      {"coding 3, Windows 1250", "\xB9\xAF", "51", Codes({67, 132})},
      {"no coding", "Ab c", "0", "Ab c"},
  };
  for (const Case& c : cases) EXPECT_EQ(CodedKey(c.key, c.coding), c.coded) << c.name;
}

TEST(Falm, Coding3OrdersCaseAndPolishLetters) {
  Sandbox box;
  // a after A and before the Mazovia A with ogonek.
  box.write("IN.PRN", Prn({{"\x8F", "4"}, {"a", "2"}, {"A", "1"}, {"\x86", "5"}, {"b", "7"}}));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "3"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("OUT.PRN"), "HEAD\r\n12457TAIL\r\n");
}

TEST(Falm, CodeTableFileSetsValuesAndCoding) {
  Sandbox box;
  box.write("my.knf", "table for B:\r\nk3 66 1\r\nk3,200,200\r\n");
  box.write("IN.PRN", Prn({{"A", "a"}, {"B", "b"}}));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "my"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("OUT.PRN"), "HEAD\r\nbaTAIL\r\n");

  box.write("bad.knf", "no entries here");
  r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "bad"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("błędny zbiór .KNF"), std::string::npos);
  r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "none"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Bląd fatalny - 33"), std::string::npos);
}

// Every number argument is read whole: a byte's code from 0 to 255, the
// others in a signed 32-bit range.  One past its range, 10 and 20 digits,
// a negative byte stop the run with fatal 76 before the input is read,
// never taken for the low bits or cut to the bound; the largest value is
// taken; text that is not a number is 0 as before.
TEST(Falm, ANumberArgumentPastItsRangeIsRefused) {
  struct Case {
    const char* name;
    int at;  // the argument's index (0 the input)
    std::string value;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"sep1 255", 3, "255", false},
      {"sep1 256", 3, "256", true},
      {"sep1 2^32 + 232", 3, "4294967528", true},
      {"sep1 20 digits", 3, "99999999999999999999", true},
      {"sep1 negative", 3, "-24", true},
      {"sep2 2^32 + 186", 4, "4294967482", true},
      {"sep3 256", 5, "256", true},
      {"verification 2^32", 6, "4294967296", true},
      {"verification 2^32 + 1 (1 in 32 bits)", 6, "4294967297", true},
      {"verification 20 digits", 6, "99999999999999999999", true},
      {"coding 2^32 + 1", 7, "4294967297", true},
      {"transformation 2^32", 8, "4294967296", true},
      {"comparison 20 digits", 8, "0.99999999999999999999", true},
      {"charA 444 (188 in a byte)", 9, "444", true},
      {"charB 2^32 + 124", 10, "4294967420", true},
      {"placeholder 441 (185 in a byte)", 11, "441.10", true},
      {"group limit 2^32 + 10", 11, "185.4294967306", true},
      {"group limit the largest", 11, "185.2147483647", false},
      {"charC 2^32 + 184", 12, "4294967480", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("IN.PRN", Prn({{"b", "2"}, {"a", "1"}}));
    std::vector<std::string> args = {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0",
                                     "0",      "0",     "188",     "124", "185", "184"};
    args[static_cast<size_t>(c.at)] = c.value;
    RunResult r = Falm(box, args);
    if (c.refused) {
      EXPECT_EQ(r.exit_code, 1) << r.out;
      EXPECT_NE(r.out.find("niepoprawny numer w argumencie"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("Bląd fatalny - 76,"), std::string::npos) << r.out;
      EXPECT_FALSE(box.exists("OUT.PRN"));
    } else {
      EXPECT_EQ(r.out.find("Bląd fatalny - 76,"), std::string::npos) << r.out;
    }
  }
}

// A code table's byte and value are bytes: one past 255, or a run of 20
// digits, is a faulty table (fatal 36 and 38), never the run's low bits;
// a coding past what a number holds is one too (fatal 34).
TEST(Falm, ACodeTableNumberPastItsRangeIsRefused) {
  const struct {
    const char* table;
    int fatal;
  } cases[] = {
      {"k3 256 1\r\n", 36},
      {"k3 4294967362 1\r\n", 36},  // 2^32 + 66
      {"k3 66 4294967297\r\n", 38},
      {"k3 66 99999999999999999999\r\n", 38},
      {"k99999999999999999999 66 1\r\n", 34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    Sandbox box;
    box.write("my.knf", c.table);
    box.write("IN.PRN", Prn({{"A", "a"}, {"B", "b"}}));
    RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "my"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find("Bląd fatalny - " + std::to_string(c.fatal) + ","), std::string::npos) << r.out;
  }
}

TEST(Falm, InventoryNumberVerification) {
  Sandbox box;
  box.write("IN.PRN", Prn({{"A 123/b", "kept"}, {"B 5", "dropped"}}));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "1", "0"}, "A");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("W.PSO"), "A.0000000123b00" + S2 + "kept" + S3);
  EXPECT_EQ(box.read("OUT.PRN"), "HEAD\r\nkeptTAIL\r\n");

  box.write("IN.PRN", Prn({{"12/1", "x"}, {"Q1", "y"}}));
  r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "1", "0"}, "?*");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Prefiks musi być literą lub *"), std::string::npos);
  EXPECT_EQ(box.read("W.PSO"), "000000000012100" + S2 + "x" + S3);

  // A digit, or no answer at all, is refused.
  for (const std::string answer : {"7", ""}) {
    r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "1", "0"}, answer);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Bląd fatalny - 25"), std::string::npos) << answer;
  }
}

TEST(Falm, InputNamedByQeldPar) {
  Sandbox box;
  box.write("QELD.PAR", "C:\\BAZY\\KAT#1#LISTA#");
  box.write("kat.tex", Prn({{"b", "2"}, {"a", "1"}}));
  RunResult r = Falm(box, {"*.TEX", "W.PSO", "OUT.TEX"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("OUT.TEX"), "HEAD\r\n12TAIL\r\n");

  Sandbox empty;
  r = Falm(empty, {"*", "W.PSO", "OUT.PRN"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Brak zbioru QELD.PAR"), std::string::npos);
  EXPECT_NE(empty.read("QELD.LOG").find("Brak zbioru QELD.PAR\r\n"), std::string::npos);
}

TEST(Falm, FatalErrorsOfTheInput) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> args;
    int fatal;
  };
  const std::vector<std::string> io = {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = io;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"no sep1", "only a head", io, 7},
      {"no end of a text", "H" + S1 + "k" + S2 + "text", io, 11},
      {"key of 2000 bytes", "H" + S1 + std::string(2000, 'k') + S2 + "t" + S3 + S1, with({"0", "0"}), 12},
      {"unknown verification", Prn({{"k", "t"}}), with({"5"}), 18},
      {"unknown coding", Prn({{"k", "t"}}), with({"0", "7"}), 19},
      {"unknown transformation", Prn({{"k", "t"}}), with({"0", "1", "9"}), 20},
      {"fifth insert text", "H" + S4 + "1" + S4 + S4 + "2" + S4 + S4 + "3" + S4 + S4 + "4" + S4 + S4 + "5" + S4 + S1 + S1,
       io, 41},
      {"no output name", Prn({{"k", "t"}}), {"IN.PRN", "W.PSO"}, 5},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("IN.PRN", c.input);
    RunResult r = Falm(box, c.args);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.out.find("Bląd fatalny - " + std::to_string(c.fatal) + ","), std::string::npos) << c.name << r.out;
  }
  // A key of 1999 bytes is still read.
  Sandbox box;
  box.write("IN.PRN", "H" + S1 + std::string(1999, 'k') + S2 + "t" + S3 + S1);
  EXPECT_EQ(Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "0"}).exit_code, 0);
}

TEST(Falm, EmptyInputGivesHeadAndTail) {
  Sandbox box;
  box.write("IN.PRN", "HEAD" + S4 + "INS" + S4 + "\r\n" + S1 + S1 + "TAIL");
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("OUT.PRN"), "HEAD\r\nTAIL");
  EXPECT_TRUE(box.exists("XVXA0.MER"));
  EXPECT_EQ(box.read("XVXA0.MER"), "");
  EXPECT_FALSE(box.exists("XVXB0.MER"));
}

TEST(Falm, TailFollowsTheRecordsEvenWhenATextHoldsSep1) {
  Sandbox box;
  box.write("IN.PRN", Prn({{"b", "two" + S1 + "\r\n"}, {"a", "one\r\n"}}));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("OUT.PRN"), "HEAD\r\none\r\ntwo" + S1 + "\r\nTAIL\r\n");
}

// Three chunks: runs A0 to A2, A0 and A1 merged into B0, A2 copied into B1,
// and B0 and B1 merged into C0.  Among equal keys the record of the later
// chunk comes first.
TEST(Falm, ChunksAndMergeLevels) {
  const int kChunk = 100491;
  const int n = 2 * kChunk + 1;
  Records records;
  records.reserve(n);
  for (int i = 0; i < n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%07d", (i * 7919) % n);
    records.emplace_back(key, "");
  }
  records[5] = {"SAME", "c0"};
  records[kChunk + 5] = {"SAME", "c1"};
  records[n - 1] = {"SAME", "c2"};
  Sandbox box;
  box.write("IN.PRN", Prn(records, "", ""));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "0"});
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000);
  EXPECT_EQ(box.read("OUT.PRN"), "c2c1c0");

  const std::vector<std::pair<std::string, size_t>> runs = {
      {"XVXA0.MER", kChunk}, {"XVXA1.MER", kChunk}, {"XVXA2.MER", 1},
      {"XVXB0.MER", 2 * kChunk}, {"XVXB1.MER", 1}, {"XVXC0.MER", n}};
  for (const auto& [name, count] : runs) EXPECT_EQ(box.read(name).size(), 4 * count) << name;
  EXPECT_EQ(box.files().size(), 3 + 6 + 1u);  // input, work, output, runs, log
  EXPECT_NE(r.out.find(" Część 1"), std::string::npos);
  EXPECT_NE(r.out.find("Łączenie, wejscie: 0,1; wyjscie: 0"), std::string::npos);
  EXPECT_NE(r.out.find("Kopiowanie uzupełniające, wejscie: 2; wyjscie: 1"), std::string::npos);

  // The final run lists work-file offsets in key order: the first record of
  // the output is key 0000000.
  std::string c0 = box.read("XVXC0.MER");
  uint32_t first = static_cast<uint8_t>(c0[0]) | static_cast<uint8_t>(c0[1]) << 8 |
                   static_cast<uint8_t>(c0[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(c0[3])) << 24;
  EXPECT_EQ(box.read("W.PSO").substr(first, 8), "0000000" + S2);
}

// Five chunks: level 0 holds A0 to A4; level 1 merges A0+A1 into B0 and
// A2+A3 into B1 and copies A4 into B2; level 2 merges B0+B1 into C0 and
// copies B2 into C1; level 3 merges C0+C1 into D0.  Every run holds the
// work-file offsets of the records of its chunks in key order, and among
// equal keys the record of the later chunk comes first.
TEST(Falm, EveryLevelGetsItsRuns) {
  const int kChunk = 100491;
  const int n = 4 * kChunk + 1;
  Records records;
  records.reserve(n);
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%07d", static_cast<int>(int64_t{i} * 7919 % n));
    keys.push_back(key);
  }
  // The first record of each chunk gets the same key.
  for (int c = 0; c < 5; ++c) keys[c * kChunk] = "0000100";
  for (int i = 0; i < n; ++i) records.emplace_back(keys[i], "");
  Sandbox box;
  box.write("IN.PRN", Prn(records, "", ""));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "0"});
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000);

  // Each record is 7 key bytes, sep2 and sep3: record i is at 9 * i.
  auto expected = [&](int first_chunk, int chunks) {
    std::vector<int> order;
    for (int i = first_chunk * kChunk; i < std::min(n, (first_chunk + chunks) * kChunk); ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      if (keys[a] != keys[b]) return keys[a] < keys[b];
      return a / kChunk > b / kChunk;
    });
    std::string bytes;
    for (int i : order) {
      uint32_t offset = 9u * static_cast<uint32_t>(i);
      for (int k = 0; k < 4; ++k) bytes += static_cast<char>(offset >> (8 * k));
    }
    return bytes;
  };
  struct Run {
    const char* name;
    int first_chunk, chunks;
  };
  const std::vector<Run> runs = {{"XVXA0.MER", 0, 1}, {"XVXA4.MER", 4, 1}, {"XVXB0.MER", 0, 2},
                                 {"XVXB1.MER", 2, 2}, {"XVXB2.MER", 4, 1}, {"XVXC0.MER", 0, 4},
                                 {"XVXC1.MER", 4, 1}, {"XVXD0.MER", 0, 5}};
  for (const Run& run : runs) EXPECT_TRUE(box.read(run.name) == expected(run.first_chunk, run.chunks)) << run.name;
  EXPECT_FALSE(box.exists("XVXE0.MER"));
  EXPECT_EQ(box.files().size(), 3 + 11 + 1u);  // input, work, output, runs, log
  EXPECT_NE(r.out.find("Poziom: 2"), std::string::npos);
  EXPECT_NE(r.out.find("Kopiowanie uzupełniające, wejscie: 4; wyjscie: 2"), std::string::npos);
  EXPECT_NE(r.out.find("Kopiowanie uzupełniające, wejscie: 2; wyjscie: 1"), std::string::npos);
}

// Long texts: a chunk of 130 records of 200,000 bytes is more than the
// program keeps of a chunk in memory; the records past that are read back
// from the work file, and the output is the same.
TEST(Falm, ChunkOfLongTexts) {
  Records records;
  std::string expected;
  for (int i = 0; i < 130; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "%03d", 129 - i);
    records.emplace_back(key, std::string(200000, static_cast<char>('A' + i % 26)) + "\r\n");
  }
  for (int i = 129; i >= 0; --i) expected += records[i].second;
  Sandbox box;
  box.write("IN.PRN", Prn(records, "", ""));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "0"});
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000);
  EXPECT_TRUE(box.read("OUT.PRN") == expected);
}

TEST(Falm, Transformations) {
  struct Case {
    const char* name;
    Records records;
    std::string transformation, number, expected;
  };
  const std::string K = "Kowalski" + S4;
  const std::vector<Case> cases = {
      {"0 with leading texts",
       {{"1", LEAD + "X" + LEAD + "a\r\n"}, {"2", LEAD + "X" + LEAD + "b\r\n"}, {"3", LEAD + "Y" + LEAD + "c\r\n"}},
       "0", "", "INSa\r\nb\r\nINSc\r\n"},
      {"1 joins on one line", {{"1", K + "Book A\r\n"}, {"2", K + "Book B\r\n"}}, "1", "", "Kowalski Book A, Book B\r\n"},
      {"2 joins on new lines", {{"1", K + "Book A\r\n"}, {"2", K + "Book B\r\n"}}, "2", "",
       "Kowalski Book A\r\n Book B\r\n"},
      {"3 joins directly", {{"1", K + "Book A\r\n"}, {"2", K + "Book B\r\n"}}, "3", "", "Kowalski Book ABook B\r\n"},
      {"1 with two groups", {{"1", "A" + S4 + "x\r\n"}, {"2", "B" + S4 + "y\r\n"}, {"3", "B" + S4 + "z\r\n"}}, "1",
       "", "A x\r\nB y, z\r\n"},
      {"1 keeps a text without CR", {{"1", "G" + S4 + "a"}, {"2", "G" + S4 + "b"}}, "1", "", "G a, b"},
      {"placeholder counts the group", {{"1", "G" + S4 + "n=" + PH + "\r\n"}, {"2", "G" + S4 + "y\r\n"}}, "1", "",
       "G n=2, y\r\n"},
      {"placeholder with 0", {{"1", "n=" + PH + "\r\n"}, {"2", "m=" + PH + "\r\n"}}, "0", "", "n=1\r\nm=1\r\n"},
      {"limit of one", {{"1", "G" + S4 + "n=" + PH + "\r\n"}, {"2", "G" + S4 + "b\r\n"}, {"3", "G" + S4 + "c\r\n"}},
       "1", "185.1", "G n=3\r\n"},
      {"3 drops blanks before CR", {{"1", "G" + S4 + "a  \r\n"}}, "3", "", "G a\r\n"},
      {"1 without regard to case", {{"1", "kowalski" + S4 + "A\r\n"}, {"2", "KOWALSKI" + S4 + "B\r\n"}}, "1.1", "",
       "kowalski A, B\r\n"},
      {"1 with blanks squeezed", {{"1", "Ko  walski " + S4 + "A\r\n"}, {"2", "Ko walski" + S4 + "B\r\n"}}, "1.16",
       "", "Ko  walski  A, B\r\n"},
      {"4 headings",
       {{"1", "A" + S4 + "B" + S4 + "C" + S4 + "x"}, {"2", "A" + S4 + "B" + S4 + "D" + S4 + "y"},
        {"3", "A" + S4 + "E" + S4 + "D" + S4 + "z"}},
       "4", "", "ABCxDyEDz"},
      {"5 closing texts",
       {{"1", "G1" + S4 + "A" + S4 + "]\r\n"}, {"2", "G1" + S4 + "B" + S4 + "]\r\n"}, {"3", "G2" + S4 + "C" + S4 + "}"}},
       "5", "", "G1AB]\r\nG2C"},
      {"6 first and last", {{"1", "a"}, {"2", "b"}, {"3", "c"}}, "6", "", "aINSc"},
      {"7 headings", {{"1", "A" + S4 + "B" + S4 + "C" + S4 + "D" + S4 + "x"}, {"2", "A" + S4 + "B" + S4 + "C" + S4 + "E" + S4 + "y"}},
       "7", "", "ABCDxEy"},
      {"8 headings", {{"1", "A" + S4 + "B" + S4 + "x"}, {"2", "A" + S4 + "C" + S4 + "y"}, {"3", "A" + S4 + "C" + S4 + "D" + S4 + "z"}},
       "8", "", "ABxCyDz"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SortWith(c.records, c.transformation, c.number), "HEAD\r\n" + c.expected + "TAIL\r\n") << c.name;
}

// The output is written while the merge runs, but whatever the output
// phase shows or stops at comes after "Wyprowadzanie", and a record whose
// leading text runs past its own bytes is read on into the next record of
// the work file, as the output phase reads it there.
TEST(Falm, OutputPhaseMessagesAndReadsStayInTheirPlace) {
  struct Case {
    const char* name;
    Records records;
    std::string transformation, message;
    int exit_code;
    std::string expected;  // the output when the run ends normally
  };
  const std::vector<Case> cases = {
      {"4 without sep4", {{"1", "A" + S4 + "B" + S4 + "x"}, {"2", "plain"}}, "4", "Brak sep4 w przet4", 0,
       "ABxplain"},
      {"1 without sep4", {{"1", "G" + S4 + "a\r\n"}, {"2", "none\r\n"}}, "1", "Bląd fatalny - 54,", 1, ""},
      {"leading text past its record", {{"b", LEAD + "x"}, {"a", "y" + LEAD + "z"}}, "0", "", 0,
       "y" + LEAD + "zINSz"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.write("IN.PRN", Prn(c.records, "HEAD\r\n" + S4 + "INS" + S4));
    RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "0", c.transformation});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << r.out;
    size_t output_phase = r.out.find("Wyprowadzanie");
    ASSERT_NE(output_phase, std::string::npos) << c.name << r.out;
    if (!c.message.empty()) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << r.out;
      EXPECT_GT(r.out.find(c.message), output_phase) << c.name << r.out;
    }
    if (c.exit_code == 0) {
      EXPECT_EQ(box.read("OUT.PRN"), "HEAD\r\n" + c.expected + "TAIL\r\n") << c.name;
    }
  }
}

// The output left off late in a merge of large chunks, whose copies the
// merge has partly freed by then: the output phase reads the records from
// the work file, and the output is whole.
TEST(Falm, OutputLeftOffLateIsWholeFromTheWorkFile) {
  const int n = 100491 + 1000;
  Records records;
  std::string expected = "AB";
  for (int i = 0; i < n; ++i) {
    char key[16], text[16];
    std::snprintf(key, sizeof key, "%07d", n - 1 - i);
    std::snprintf(text, sizeof text, "x%07d\r\n", n - 1 - i);
    records.emplace_back(key, "A" + S4 + "B" + S4 + text);
  }
  for (int i = 0; i < n; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "x%07d\r\n", i);
    expected += text;
  }
  records.emplace_back("9999999", "plain");
  Sandbox box;
  box.write("IN.PRN", Prn(records));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "0", "4"});
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 2000);
  EXPECT_GT(r.out.find("Brak sep4 w przet4"), r.out.find("Wyprowadzanie"));
  EXPECT_TRUE(box.read("OUT.PRN") == "HEAD\r\n" + expected + "plainTAIL\r\n");
}

// An output named as the final run is written beside it and takes its
// name only when complete: the run is read whole, and the output holds
// every record in order (not the empty run an output created over it
// would leave).
TEST(Falm, OutputNamedAsTheFinalRun) {
  Sandbox box;
  box.write("IN.PRN", Prn({{"b", "two"}, {"a", "one"}}));
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "XVXA0.MER"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("XVXA0.MER"), "HEAD\r\nonetwoTAIL\r\n");
  EXPECT_FALSE(box.exists("AXAXAX.ZZZ"));
}

TEST(Falm, WriteErrorsStopTheRun) {
  struct Case {
    const char* target;
    int fatal;
  };
  for (const Case c : {Case{"OUT.PRN", 21}, Case{"W.PSO", 8}}) {
    Sandbox box;
    box.write("IN.PRN", Prn({{"b", std::string(100000, 'x')}, {"a", std::string(100000, 'y')}}));
    ASSERT_EQ(::symlink("/dev/full", box.path(c.target).c_str()), 0);
    RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN"});
    EXPECT_EQ(r.exit_code, 1) << c.target;
    EXPECT_NE(r.out.find("prawdopodobnie brak miejsca na dysku"), std::string::npos) << c.target;
    EXPECT_NE(r.out.find("Bląd fatalny - " + std::to_string(c.fatal)), std::string::npos) << c.target;
  }
}

// A file that cannot be read, from its start or part way, stops the run as
// one that cannot be opened, never taken for a shorter file.
TEST(Falm, UnreadableFilesStopTheRun) {
  struct Case {
    const char* name;
    std::string directory, fault;
    std::vector<std::string> args;
    int fatal;
  };
  const std::vector<std::string> io = {"IN.PRN", "W.PSO", "OUT.PRN"};
  const std::vector<Case> cases = {
      {"input a directory", "IN.PRN", "", io, 1},
      {"input unreadable", "", "IN.PRN:0", io, 1},
      {"input read error part way", "", "IN.PRN:100000", io, 1},
      {"code table a directory", "T.KNF", "", {"IN.PRN", "W.PSO", "OUT.PRN", "232", "186", "187", "0", "t"}, 33},
      {"QELD.PAR a directory", "QELD.PAR", "", {"*", "W.PSO", "OUT.PRN"}, 23},
  };
  Records records;
  for (int i = 0; i < 20000; ++i) records.emplace_back("key" + std::to_string(i), "text\r\n");
  const std::string input = Prn(records);
  for (const Case& c : cases) {
    Sandbox box;
    box.write_or_mkdir("IN.PRN", input, c.directory == "IN.PRN");
    if (c.directory != "IN.PRN" && !c.directory.empty()) box.mkdir(c.directory);
    RunResult r = Falm(box, c.args, "", c.fault);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.out.find("Bląd fatalny - " + std::to_string(c.fatal) + ","), std::string::npos) << c.name << r.out;
    EXPECT_FALSE(box.exists("OUT.PRN")) << c.name;
  }
}

// With sep2 equal to a code of the coding (20 is the code of B in coding
// 1), a coded key holds sep2 before its end.  The sort compares the keys up
// to their first sep2, as the output phase reads them: the key of aB reads
// as the code of a alone and comes before that of a with the Mazovia ogonek
// (codes of a and of the Polish letter), and the output phase finds its
// order right.  The rest of a coded key after its first sep2 is read as the
// start of the text.
TEST(Falm, KeysCompareUpToTheirFirstSep2) {
  Sandbox box;
  const std::string sep2 = "\x14";
  box.write("IN.PRN", "HEAD" + S1 + "a\x86" + sep2 + "second" + S3 + "aB" + sep2 + "first" + S3 + S1 + "TAIL");
  RunResult r = Falm(box, {"IN.PRN", "W.PSO", "OUT.PRN", "232", "20", "187", "0", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("BŁĘDNE UPORZĄDKOWANIE"), std::string::npos) << r.out;
  EXPECT_EQ(box.read("OUT.PRN"), "HEAD" + sep2 + "firstsecondTAIL");
}

}  // namespace

}  // namespace falm_e2e_test
