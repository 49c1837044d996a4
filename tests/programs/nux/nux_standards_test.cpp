// NUX in-process, the standards: the numbering-symbol answers, the printer
// settings word, the condition record, the sort key words and sets, the
// question entries and their renumbering, the description kept around
// another database; and the macro editor's texts, keys, display and list.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MAKRO.h"
#include "console/keys.h"
#include "platform/dosfile.h"
#include "programs/nux/NUXmac.h"
#include "programs/nux/NUXstnd.h"
#include "programs/nux/NUXszu.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "support/globals.h"
#include "support/harness.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "storage/BLADY.h"

namespace nux_standards_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

TEST(NuxStandards, NumberingSymbolAnswers) {
  struct Case {
    const char* answer;
    int message;
    int32_t counter;
    const char* prefix;
  };
  const Case cases[] = {
      {"AB^12", 0, 12 * 16 + 2, "AB "},
      {"7", 0, 7 * 16 + 1, ""},
      {"^^^000000001", 0, 1 * 16 + 9, "   "},
      {"X0100", 0, 100 * 16 + 4, "X"},
      {"ABC", 625, 0, ""},
      {"12A", 625, 0, ""},
      {"ABCD1", 627, 0, ""},
      {"A1234567890", 627, 0, ""},
      // 134217728 x 16 does not fit the 32-bit counter word.
      {"A134217728", 627, 0, ""},
      {"A134217727", 0, 134217727 * 16 + 9, "A"},
  };
  for (const Case& c : cases) {
    int32_t counter = -1;
    std::string prefix = "?";
    EXPECT_EQ(NUXsymbol(c.answer, &counter, &prefix), c.message) << c.answer;
    if (c.message != 0) continue;
    EXPECT_EQ(counter, c.counter) << c.answer;
    EXPECT_EQ(prefix, c.prefix) << c.answer;
  }
}

TEST(NuxStandards, PrinterWord) {
  EXPECT_EQ(NUXdruWord(60, 2, false, true), 154114);
  EXPECT_EQ(NUXdruWord(100, 0, false, false), 800 * 256);
  EXPECT_EQ(NUXdruWord(12, 0, false, false), 300 * 256);
  EXPECT_EQ(NUXdruWord(40, 7, true, false), 401 * 256 + 4);
  EXPECT_EQ(NUXdruWord(80, 5, true, true), 805 * 256 + 6);
}

TEST(NuxStandards, ConditionRecordEndsInZeros) {
  uint8_t out[24];
  for (uint8_t& b : out) b = 0xEE;
  NUXwarRecord(0x01020304, 7, "ABCDEFGHIJKLMNOPQ", out);
  const uint8_t expected[24] = {4, 3, 2, 1, 7, 0, 0, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
                                'I', 'J', 'K', 'L', 'M', 'N', 0, 0};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(NuxStandards, SortKeyWords) {
  EXPECT_EQ(NUXsortKey(5, false), 5);
  EXPECT_EQ(NUXsortKey(5, true), 16379);
  EXPECT_EQ(NUXsortKey(8191, true), 0x4000 - 8191);
  // 16384 - 8192 = 8192 reads back as a left key on 8192.
  EXPECT_EQ(NUXsortKey(8192, true), -1);
  EXPECT_EQ(NUXsortKey(9000, true), -1);
  EXPECT_EQ(NUXsortKey(9000, false), 9000);
}

TEST(NuxStandards, QuestionRowsMappedByName) {
  NameTables from, to;
  from.indexes = {"", "tytul", "autor", "isbn"};
  to.indexes = {"", "autor", "tytul"};
  from.elements = {"245", "245\x1F" "a", "100", "100\x1F" "a", "650", "650\x1F" "a"};
  to.elements = {"100", "100\x1F" "a", "245", "245\x1F" "a", "245\x1F" "b"};
  auto row = [](int number, int kind) {
    return std::string{static_cast<char>(number & 0xFF), static_cast<char>(number >> 8), static_cast<char>(kind), '=', ' '};
  };
  // Rows: index autor, index isbn (none here), 245/a, 650/a (none here),
  // field 100, the whole document, the entry date; combined by LUB.
  std::string entry(116, '\0');
  entry[0] = static_cast<char>(7 + 32);
  const std::string rows = row(2, 0) + row(3, 0) + row(1, 1) + row(5, 1) + row(2, 1) + row(8192, 1) + row(10002, 2);
  entry.replace(1, rows.size(), rows);
  entry.replace(76, 5, "Nazwa");
  uint8_t* e = reinterpret_cast<uint8_t*>(entry.data());
  EXPECT_EQ(NUXszMap(e, from, to), 2);
  const std::string mapped = row(1, 0) + row(3, 1) + row(0, 1) + row(8192, 1) + row(10002, 2);
  EXPECT_EQ(entry[0], static_cast<char>(5 + 32));
  EXPECT_EQ(entry.substr(1, 75), mapped + std::string(75 - mapped.size(), '\0'));
  EXPECT_EQ(entry.substr(76, 5), "Nazwa");

  // Nothing left: the entry is empty.
  std::string lone(116, '\0');
  lone[0] = 1;
  lone.replace(1, 5, row(4, 1));
  EXPECT_EQ(NUXszMap(reinterpret_cast<uint8_t*>(lone.data()), from, to), 1);
  EXPECT_EQ(lone[0], 0);
}

// ---------------------------------------------------------------- macros

std::string goldenBytes(const std::string& file) {
  std::ifstream in(qeltest::source_path("tests/programs/nux/golden/" + file), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first empty question entry by the headers.
TEST(NuxStandards, FirstFreeQuestionEntry) {
  struct Case {
    std::vector<int> used;  // entries with a header
    int free;
  };
  std::vector<int> all(32);
  for (int i = 0; i < 32; ++i) all[static_cast<size_t>(i)] = i;
  std::vector<int> but31(all.begin(), all.end() - 1);
  for (const Case& c : {Case{{}, 0}, Case{{0, 1, 3}, 2}, Case{but31, 31}, Case{all, -1}}) {
    uint8_t headers[kQuestions] = {};
    for (int n : c.used) headers[n] = 0x21;
    EXPECT_EQ(NUXnrP(headers), c.free) << c.used.size();
  }
}

// Renumbering a question set or a sort key set: the checks of the set and
// of its new number, and the move.
TEST(NuxStandards, SetRenumbered) {
  qeltest::SavedGlobals saved{PYTmas};
  struct Case {
    int sortSets, from, to;
    int result;
  };
  // Questions 1 and 3 defined, sort key sets 2 and 16.
  const Case cases[] = {
      {0, 1, 2, 0},      {0, 1, 0, 0},     {0, 1, 3, 1280},  {0, 1, 1, 1280}, {0, 2, 5, 290},
      {0, 0, 5, 935},    {0, 33, 5, 935},  {0, 1, 33, 935},  {0, 3, 32, 0},   {0, 1, -1, 935},
      {1, 2, 1, 0},      {1, 16, 2, 1280}, {1, 2, 17, 935},  {1, 17, 1, 935}, {1, 1, 3, 290},
      {1, 16, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sortSets << ": " << c.from << " to " << c.to);
    const int size = c.sortSets ? 72 : 116;
    std::memset(BUFOR, 0, kQuestionsSize);
    std::memset(PYTmas, 0, kQuestions);
    for (int n : c.sortSets ? std::vector<int>{2, 16} : std::vector<int>{1, 3}) {
      uint8_t* set = BUFOR + (n - 1) * size;
      std::memset(set, 'a' + n, static_cast<size_t>(size));
      if (!c.sortSets) set[0] = PYTmas[n - 1] = static_cast<uint8_t>(n);
    }
    std::vector<uint8_t> before(BUFOR, BUFOR + kQuestionsSize);
    EXPECT_EQ(NUXszXXa(c.sortSets, c.from, c.to), c.result);
    if (c.result != 0 || c.to == 0) {
      EXPECT_EQ(std::vector<uint8_t>(BUFOR, BUFOR + kQuestionsSize), before) << "nothing moved";
      continue;
    }
    EXPECT_EQ(std::memcmp(BUFOR + (c.to - 1) * size, before.data() + (c.from - 1) * size, static_cast<size_t>(size)), 0);
    EXPECT_EQ(std::vector<uint8_t>(BUFOR + (c.from - 1) * size, BUFOR + c.from * size),
              std::vector<uint8_t>(static_cast<size_t>(size), 0));
    if (!c.sortSets) {
      EXPECT_EQ(PYTmas[c.to - 1], c.from);
      EXPECT_EQ(PYTmas[c.from - 1], 0);
    }
  }
}

// A sort key set stored: the name blank-padded, the key words
// little-endian; the words after the keys given stay as they were.
TEST(NuxStandards, SortKeySetStored) {
  std::memset(BUFOR, 0x77, kSortKeysSize);
  const uint16_t keys[16] = {5, 16379, 0x1234};
  EXPECT_EQ(NUXsr3b(1, "Autor", 5, keys, 3), 0);
  const uint8_t* set = BUFOR + 72;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(set), 40), "Autor" + std::string(35, ' '));
  const uint8_t words[] = {5, 0, 0xFB, 0x3F, 0x34, 0x12, 0x77, 0x77};
  EXPECT_EQ(std::vector<uint8_t>(set + 40, set + 48), std::vector<uint8_t>(words, words + 8));
  EXPECT_EQ(set[71], 0x77);
  EXPECT_EQ(BUFOR[71], 0x77) << "the set before it untouched";
  EXPECT_EQ(BUFOR[144], 0x77) << "the set after it untouched";
  // Sixteen keys fill every word; a name of 40 stays whole.
  uint16_t full[16];
  for (int k = 0; k < 16; ++k) full[k] = static_cast<uint16_t>(k + 1);
  const std::string name40(40, 'n');
  EXPECT_EQ(NUXsr3b(15, name40.c_str(), 40, full, 16), 0);
  EXPECT_EQ(BUFOR[15 * 72 + 39], 'n');
  EXPECT_EQ(BUFOR[15 * 72 + 70], 16);
  EXPECT_EQ(BUFOR[15 * 72 + 71], 0);
  EXPECT_EQ(NUXsr3b(16, "x", 1, full, 1), -1);
  EXPECT_EQ(NUXsr3b(-1, "x", 1, full, 1), -1);
}

// The copy of questions from another database keeps this database's
// description and table, and puts them back: the description alone while
// sets are chosen, with the table at the end.
TEST(NuxStandards, DescriptionKeptAroundTheOtherDatabase) {
  qeltest::SavedGlobals saved{OPIorg, OPIstr, PYTmas, NAZbaz, NAZbazDL};
  OPIorg.questionRec = 7;
  OPIstr.count = 3;
  std::memcpy(NAZbaz, "tu", 3);
  NAZbazDL = 2;
  std::memset(BUFOR, 'q', kQuestionsSize);
  std::memset(PYTmas, 1, kQuestions);
  EXPECT_EQ(NUXsz5a(), 0);
  // The other database read over it.
  OPIorg.questionRec = 99;
  OPIstr.count = 50;
  std::memcpy(NAZbaz, "tam", 4);
  NAZbazDL = 3;
  std::memset(BUFOR, 'o', kQuestionsSize);
  std::memset(PYTmas, 2, kQuestions);
  EXPECT_EQ(NUXsz5b(0), 0);
  EXPECT_EQ(OPIorg.questionRec, 7);
  EXPECT_EQ(OPIstr.count, 3);
  EXPECT_STREQ(NAZbaz, "tu");
  EXPECT_EQ(NAZbazDL, 2);
  EXPECT_EQ(BUFOR[0], 'o') << "the other's questions stay to choose from";
  EXPECT_EQ(PYTmas[0], 2);
  EXPECT_EQ(NUXsz5b(1), 0);
  EXPECT_EQ(BUFOR[0], 'q');
  EXPECT_EQ(BUFOR[kQuestionsSize - 1], 'q');
  EXPECT_EQ(PYTmas[31], 1);
}

TEST(NuxMacros, KeyScriptTokens) {
  // a, Enter, F2, Shift+F3, the date (nothing).
  EXPECT_EQ(NUXmacSkr({1, 'a', 1, 13, 2, 60, 2, 86, 1, 250}), goldenBytes("macro.skr"));
  struct Case {
    Text text;
    const char* script;
  };
  const Case cases[] = {
      {{1, ' ', 1, ';', 1, '\\', 1, 27, 1, 9, 1, 8, 1, 10}, "\\Spac \\; \\\\ \\Esc \\Tbl \\Cof \\Enter \r\n"},
      {{2, 68, 2, 93, 2, 103, 2, 113, 2, 1, 2, 15}, "\\F0 \\Fs0 \\Fc0 \\Fa0 \\Esca \\Tab \r\n"},
      {{2, 71, 2, 72, 2, 73, 2, 75, 2, 77, 2, 79, 2, 80, 2, 81, 2, 82, 2, 83},
       "\\Hom \\Stg \\PgU \\Stl \\Stp \\End \\Std \\PgD \\Ins \\Del \r\n"},
      {{2, 115, 2, 116, 2, 117, 2, 118, 2, 119, 2, 132, 2, 133}, "\\Stlc \\Stpc \\Endc \\PgDc \\Homc \\PgUc \r\n"},
      // A repetition written out; a variable's name typed as nothing.
      {{1, 'x', 1, 'y', 3, 2, 2, 2}, "xyxyxy\r\n"},
      {{1, 'a', 1, 244, 1, 'P', 1, 'S', 1, 244, 1, 'b'}, "ab\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(NUXmacSkr(c.text), c.script) << c.script;
}

TEST(NuxMacros, RepetitionBytesAndDisplay) {
  Text t = {1, 'a', 1, 'b'};
  NUXmacRepeat(t, 2, 3);
  EXPECT_EQ(t, (Text{1, 'a', 1, 'b', 3, 2, 2, 2}));
  EXPECT_EQ(NUXmacItem(t, 4), "<-02/*003>");
  // More pairs than there are, or fewer than 2 times: nothing added.
  NUXmacRepeat(t, 3, 2);
  NUXmacRepeat(t, 1, 1);
  EXPECT_EQ(t.size(), 8u);
  EXPECT_EQ(NUXmacItem(Text{2, 60}, 0), "<F2>");
  EXPECT_EQ(NUXmacItem(Text{2, 86}, 0), "<F3s>");
  EXPECT_EQ(NUXmacItem(Text{2, 68}, 0), "<F10>");
  EXPECT_EQ(NUXmacItem(Text{2, 135}, 0), "<F11s>");
  EXPECT_EQ(NUXmacItem(Text{1, 13}, 0), "<Enter>");
  EXPECT_EQ(NUXmacItem(Text{1, 244}, 0), "<%>");
}

TEST(NuxMacros, UndoTakesAWholeGroup) {
  Text t = {1, 'a', 1, 244, 1, 'P', 1, 'S', 1, 244};
  NUXmac3u(t);
  EXPECT_EQ(t, (Text{1, 'a'}));
  Text r = {1, 'a', 1, 'b', 3, 2, 2, 2};
  NUXmac3u(r);
  EXPECT_EQ(r, (Text{1, 'a', 1, 'b'}));
}

TEST(NuxMacros, MacroFileLength) {
  auto pairs = [](int n) {
    std::vector<unsigned char> b;
    for (int i = 0; i < n; ++i) b.insert(b.end(), {1, 'x'});
    return b;
  };
  struct Case {
    std::vector<unsigned char> bytes;
    int taken;
  };
  std::vector<Case> cases = {
      {{}, -1},
      {{1, 'a', 1}, -1},
      {{1, 'a', 2, 60}, 4},
      {pairs(999), 1998},
      // 1999 bytes: the first 1998.
      {[&] { auto b = pairs(999); b.push_back(1); return b; }(), 1998},
      // Longer, with a repetition cut by byte 1998: it is left out.
      {[&] { auto b = pairs(998); b.insert(b.end(), {3, 1, 1, 1, 1, 'y'}); return b; }(), 1996},
      // An environment group open at the end is left out.
      {[&] { auto b = pairs(990); b.insert(b.end(), {1, 244}); auto r = pairs(20); b.insert(b.end(), r.begin(), r.end()); return b; }(), 1980},
      // A kind 0 ends the text.
      {{1, 'a', 0, 0, 1, 'b'}, 2},
      {{0, 0, 1, 'b'}, -1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<unsigned char> buffer(kMACplik + 1, 0xEE);
    const int n = static_cast<int>(std::min(cases[i].bytes.size(), buffer.size()));
    std::copy(cases[i].bytes.begin(), cases[i].bytes.begin() + n, buffer.begin());
    EXPECT_EQ(MACplik(buffer.data(), n), cases[i].taken) << i;
  }
}

// The keys a macro plays, and those its key-script file gives the key
// reader, are the same.
TEST(NuxMacros, KeyScriptReplaysTheMacro) {
  const Text macro = {1, 'a', 1, 13, 2, 60, 2, 86, 1, ';', 1, '\\', 1, ' ', 2, 115, 2, 68,
                      1, 'x', 2, 72, 3, 2, 2, 2, 2, 93, 2, 15};
  std::vector<int> played;
  std::memset(HLPbuf, 0, sizeof HLPbuf);
  std::memcpy(HLPbuf, macro.data(), macro.size());
  MAClic = 0;
  MAClicD = -1;
  MACsta = 3;
  for (int k = MACgra(true); k != -1; k = MACgra(true)) played.push_back(k == 13 ? kKeyEnter : k);
  const std::string path = std::string(::testing::TempDir()) + "nux_macro.skr";
  {
    std::ofstream out(path, std::ios::binary);
    out << NUXmacSkr(macro);
  }
  FDskr = std::fopen(path.c_str(), "rb");
  ASSERT_NE(FDskr, nullptr);
  std::vector<int> scripted;
  while (FDskr) {
    const int k = getskr();
    if (FDskr == nullptr) break;
    scripted.push_back(k);
  }
  EXPECT_EQ(scripted, played);
  EXPECT_EQ(played.size(), 17u);
  std::remove(path.c_str());
}

// The whole screen as text, one line a row.
std::string screenText() {
  std::string all;
  for (int r = 0; r < 25; ++r) all += qeltest::screen_row(r) + "\n";
  return all;
}

// The keyboard definition: each option adds its item (TABmakr2's codes),
// U, C and P offered only once the text has something, K ends with the
// text's length.
TEST(NuxMacros, KeyboardDefinitionOptions) {
  struct Case {
    Text before;
    const char* keys;
    Text after;
  };
  const Case cases[] = {
      {{}, "E K", {1, 27}},
      {{}, "W J H Z K", {1, 252, 1, 253, 1, 251, 1, 249}},
      {{}, "T R S G K", {1, 250, 1, 248, 1, 247, 1, 245}},
      {{}, "e k", {1, 27}},                   // keys upper-cased
      {{}, "U C P K", {}},                    // not offered on an empty text
      {{1, 'a', 1, 'b'}, "U K", {1, 'a'}},
      {{1, 'a', 1, 'b'}, "C 2 \\ENTE K", {1, 'a', 1, 'b', 1, 'a', 1, 'b'}},
      {{1, 'a', 1, 'b'}, "C 3 \\ENTE K", {1, 'a', 1, 'b'}},  // more than there are
      {{1, 'a', 1, 'b'}, "P 2 \\ENTE 3 \\ENTE K", {1, 'a', 1, 'b', 3, 2, 2, 2}},
      {{}, "L X \\ENTE K", {1, 244, 1, 'X', 1, 244}},
      {{}, "D q \\ESC K", {1, 'q'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Text t = c.before;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(NUXmac3d(t), static_cast<int>(c.after.size()));
    EXPECT_EQ(t, c.after);
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
  // The options shown: U, C and P only with a text.
  for (bool empty : {true, false}) {
    Text t = empty ? Text{} : Text{1, 'a'};
    qeltest::feed_keys("K");
    NUXmac3d(t);
    const std::string screen = screenText();
    for (const MacroOption& o : TABmakr1) {
      const bool shown = screen.find(std::string("        ") + o.key + " - ") != std::string::npos;
      EXPECT_EQ(shown, !(o.needsText && empty)) << o.key << "\n" << screen;
    }
    qeltest::drop_script();
  }
  // A full text takes no more items.
  Text full;
  for (int i = 0; i < 999; ++i) full.insert(full.end(), {1, 'x'});
  qeltest::feed_keys("E W L K");
  EXPECT_EQ(NUXmac3d(full), 1998);
  EXPECT_TRUE(qeltest::script_used());
  qeltest::drop_script();
}

// Direct keys: characters, keys by their scan code, Enter as 13; Esc ends.
TEST(NuxMacros, DirectKeys) {
  Text t = {1, 'z'};
  qeltest::feed_keys("a \\F2 \\ENTE \\TBL \\HOM \\TAB \\FS3 \\ESC");
  EXPECT_EQ(NUXmac3e(t), 0);
  EXPECT_EQ(t, (Text{1, 'z', 1, 'a', 2, 60, 1, 13, 1, 9, 2, 71, 2, 15, 2, 86}));
  EXPECT_TRUE(qeltest::script_used());
  qeltest::drop_script();
}

// An environment value: its name between two markers; Enter adds nothing;
// a full text is not asked.
TEST(NuxMacros, EnvironmentValue) {
  struct Case {
    Text before;
    const char* keys;
    Text after;
  };
  Text full;
  for (int i = 0; i < 999; ++i) full.insert(full.end(), {1, 'x'});
  const Case cases[] = {
      {{}, "PATH \\ENTE", {1, 244, 1, 'P', 1, 'A', 1, 'T', 1, 'H', 1, 244}},
      {{1, 'a'}, "\\ENTE", {1, 'a'}},
      {full, "", full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Text t = c.before;
    if (*c.keys) qeltest::feed_keys(c.keys);
    CLREKR();
    EXPECT_EQ(NUXmac3l(t), 0);
    EXPECT_EQ(t, c.after);
    EXPECT_EQ(qeltest::screen_row(12).find("zmiennej") != std::string::npos, *c.keys != 0);
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
  // Undone as a whole group.
  Text t = cases[0].after;
  NUXmac3u(t);
  EXPECT_TRUE(t.empty());
}

// A number after its prompt; nothing typed is -1.
TEST(NuxMacros, NumberPrompt) {
  struct Case {
    const char* keys;
    int value;
  };
  for (const Case& c : {Case{"12 \\ENTE", 12}, Case{"\\ENTE", -1}, Case{"0 \\ENTE", 0}}) {
    SCOPED_TRACE(c.keys);
    CLREKR();
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(NUXmac3f(1600, "ile znakow kopiowac:"), c.value);
    EXPECT_EQ(qeltest::screen_row(16).substr(0, 20), "ile znakow kopiowac:");
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
}

// The display of one item and the cursor's place: an item that would pass
// column 80 goes to the next row; from row 24, column 69 on "<...>".
TEST(NuxMacros, ItemsPlacedOnTheScreen) {
  struct Case {
    Text text;
    int rrcc;
    int next;          // after the first item
    const char* shown;  // at the item's place
    int shownAt;
  };
  const Case cases[] = {
      {{1, 'a'}, 200, 201, "a", 200},
      {{2, 60}, 276, 276 + 4, "<F2>", 276},
      {{2, 60}, 277, 304, "<F2>", 300},     // 77 + 4 passes 80
      {{1, 13}, 2368, 2468 - 100 + 7, "<Enter>", 2368},
      {{1, 'a'}, 2468, 2469, "a", 2468},
      {{1, 'a'}, 2469, 2500, "<...>", 2469},
      {{2, 60}, 2478, 2500, "", 0},          // below the screen: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rrcc);
    CLREKR();
    EXPECT_EQ(NUXmacD2(c.text, 0, c.rrcc), c.next);
    if (*c.shown) {
      const std::string row = qeltest::screen_row(c.shownAt / 100);
      EXPECT_EQ(row.substr(static_cast<size_t>(c.shownAt % 100), std::strlen(c.shown)), c.shown) << row;
    } else {
      EXPECT_EQ(qeltest::screen_row(24), "");
    }
  }
  // The cursor on each item of a text shown from row 2.
  Text t;
  for (int i = 0; i < 20; ++i) t.insert(t.end(), {2, 60});  // "<F2>" 4 wide: 20 a row
  t.insert(t.end(), {1, 'x'});
  struct Cursor {
    size_t at;
    int pos;
  };
  for (const Cursor& c : {Cursor{0, 200}, Cursor{2, 204}, Cursor{38, 276}, Cursor{40, 300}, Cursor{42, 301}}) {
    EXPECT_EQ(NUXmac6a(t, c.at, 200), c.pos) << c.at;
  }
  // Shown from row 24, column 66 the third item is past the display: the
  // cursor on it and on the items after it stands on "<...>".
  const Text late = {1, 'a', 2, 60, 2, 60, 2, 60};
  EXPECT_EQ(NUXmac6a(late, 2, 2466), 2467);
  EXPECT_EQ(NUXmac6a(late, 4, 2466), 2471);
  EXPECT_EQ(NUXmac6a(late, 6, 2466), 2471);
  EXPECT_EQ(NUXmacD1(late, 2466), 2500);
  EXPECT_EQ(qeltest::screen_row(24).substr(66), "a<F2><...>");
}

// A macro chosen by its number: 1 to 40 and defined, else its message and
// the question again; Enter gives up.
TEST(NuxMacros, MacroChosenByNumber) {
  qeltest::SavedGlobals saved{HLPbuf};
  std::memset(HLPbuf, 0, sizeof HLPbuf);
  std::memcpy(HLPbuf + 2 * 50, "00007Trzecia", 12);
  struct Case {
    const char* keys;
    int result;
    int message;
  };
  for (const Case& c : {Case{"3 \\ENTE", 3, 0}, Case{"\\ENTE", -1, 0}, Case{"41 \\ENTE \\ESC 3 \\ENTE", 3, 935},
                        Case{"2 \\ENTE \\ESC \\ENTE", -1, 1130}, Case{"0 \\ENTE \\ESC \\ENTE", -1, 935}}) {
    SCOPED_TRACE(c.keys);
    BLAtek[0] = 0;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(NUXmc3b(), c.result);
    EXPECT_EQ(qeltest::last_message(), c.message);
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
}

// A new macro typed at the keyboard: its name, then the definition; an
// empty name gives up.
TEST(NuxMacros, NewMacroFromTheKeyboard) {
  struct Case {
    const char* keys;
    int result;
    const char* name;
    Text text;
  };
  for (const Case& c : {Case{"Nazwa \\ENTE E K", 0, "Nazwa", {1, 27}}, Case{"\\ENTE", -1, "", {}},
                        Case{"Pusta \\ENTE K", 0, "Pusta", {}}}) {
    SCOPED_TRACE(c.keys);
    Text t;
    char name[48] = {};
    int len = -5;
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(NUXmac3a('K', t, name, &len), c.result);
    EXPECT_EQ(std::string(name, static_cast<size_t>(std::max(len, 0))), c.name);
    EXPECT_EQ(t, c.text);
    EXPECT_TRUE(qeltest::script_used());
    qeltest::drop_script();
  }
}

// The list's key bar by the number of macros: F3 while fewer than 40, F5
// for 1 to 39, the keys of a macro while there is one.
TEST(NuxMacros, KeyBarByTheNumberOfMacros) {
  struct Case {
    int count;
    bool f1, f3, f5;
  };
  for (const Case& c : {Case{0, false, true, false}, Case{1, true, true, true}, Case{39, true, true, true},
                        Case{40, true, false, false}}) {
    SCOPED_TRACE(c.count);
    CLREKR();
    EXPECT_EQ(NUXmacM(c.count), 0);
    // Every key on the screen's 80 columns, F1 to F5 after the title.
    const std::string bar = qeltest::screen_row(21) + "|" + qeltest::screen_row(22);
    EXPECT_LE(qeltest::screen_row(21).size(), 80u);
    EXPECT_EQ(bar.find("F1 WY") != std::string::npos, c.f1) << bar;
    EXPECT_EQ(bar.find("F6 MODYF") != std::string::npos, c.f1) << bar;
    EXPECT_EQ(bar.find("F3 DOPISZ") != std::string::npos, c.f3) << bar;
    EXPECT_EQ(bar.find("F5 ZM.NUMER") != std::string::npos, c.f5) << bar;
    EXPECT_NE(bar.find("F10 KO"), std::string::npos) << bar;
    EXPECT_EQ(bar.find("SKRYPT") != std::string::npos, c.f1) << bar;
    EXPECT_EQ(qeltest::screen_row(21).find("MAKROOPERACJE"), 2u);
    if (c.f3) {
      EXPECT_LT(bar.find("F3 DOPISZ"), bar.find("|")) << bar;
    }
  }
}

// A macro whose entry has no text record cannot be read: message 330,
// nothing shown.
TEST(NuxMacros, MacroWithoutItsTextRecord) {
  qeltest::SavedGlobals saved{HLPbuf};
  std::memset(HLPbuf, 0, sizeof HLPbuf);
  std::memcpy(HLPbuf, "00000Pusta", 10);
  for (int rrcc : {400, -1}) {
    BLAtek[0] = 0;
    CLREKR();
    qeltest::feed_keys("\\ESC");
    EXPECT_EQ(NUXmacD(1, rrcc), -1);
    EXPECT_EQ(qeltest::last_message(), 330);
    EXPECT_EQ(qeltest::screen_row(4), "");
    qeltest::drop_script();
  }
}

}  // namespace

}  // namespace nux_standards_test
