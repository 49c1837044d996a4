// HUV end to end: the real binary on the headless console and biru between
// its stages, over fixture databases built in the test process.  The keys an
// index ends up with are read back here (qelfix::dumpIndexes) and compared
// with keys worked out independently: the core's own filling (F7, DOPindw)
// on a copy of the same database, or the union of the source indexes; every
// filled tree passes the index check INFORi2.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/fixture.h"
#include "support/e2ehelp.h"
#include "support/fullsweep.h"
#include "support/harness.h"

namespace huv_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using Keys = std::vector<qelfix::Key>;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";

// ------------------------------------------------------------- fixtures

// A few documents: a key ending in zeros (every key shorter than 40 is),
// a Polish letter, a key twice in one document.
const char* const kSmall =
    "index AU autor 40 flags 02\n"
    "index UN numer 20 flags 02 unique\n"
    "index KR krotki 8 flags 02\n"
    "field 100\nsub a index AU\n"
    "field 020\nsub a index UN\n"
    "field 090\nsub a index KR\n"
    "doc\n100 $a Abc\n020 $a 12\n090 $a K\n"
    "doc\n100 $a Zz\n100 $a Zz\n020 $a 13\n"
    "doc\n100 $a Ąb\n020 $a 3\n";

// A few thousand documents, one index of each kind: plain (AU), a key per
// word (TW, SL), composite (KO), unique (UN), a short one
// (KR) and a derived index linked to no subfield (DE).  SL gets exactly
// five keys per document.
constexpr int kDocs = 2000;
std::string bigText() {
  std::string t =
      "index AU autor 40 flags 02\n"
      "index TW tytul 30 flags 0A\n"
      "index KO temat 40 flags 44\n"
      "index UN numer 20 flags 02 unique\n"
      "index SL slowa 20 flags 08\n"
      "index KR krotki 8 flags 02\n"
      "index DE pochodny 40\n"
      "field 100\nsub a index AU\n"
      "field 245\nsub a index TW\n"
      "field 650 index KO\nsub a key 0/1\nsub x key 0/2\n"
      "field 020\nsub a index UN\n"
      "field 500\nsub a index SL\n"
      "field 090\nsub a index KR\n";
  for (int i = 0; i < kDocs; ++i) {
    const std::string n = std::to_string(i);
    t += "doc\n";
    t += "100 $a " + std::string(i % 53 == 0 ? "Żeromski " : "Kowalski ") + std::to_string(i % 53) + "\n";
    t += "245 $a Tytuł " + std::to_string(i % 37) + " tom " + std::to_string(i % 11) + "\n";
    t += "650 $a Temat " + std::to_string(i % 23) + " $x Podtemat " + std::to_string(i % 7) + "\n";
    t += "020 $a " + std::to_string(100000 + i) + "\n";
    t += "500 $a w" + n + "a w" + n + "b w" + n + "c w" + n + "d w" + n + "e\n";
    t += "090 $a K" + std::to_string(i % 13) + "\n";
  }
  return t;
}

void prepare(const Sandbox& box) {
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
}

// Builds `name` from the text, and `empty` as its copy without keys.
void build(const Sandbox& box, const std::string& text, const std::string& name,
           const std::vector<std::string>& empties) {
  prepare(box);
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::build(name, text), "");
    for (const std::string& e : empties) {
      EXPECT_TRUE(qelfix::keylessCopy(name, e)) << e;
      qelfix::close();
    }
    return 0;
  });
}

// The keys of one index of a database, with the index check passed.
Keys keysOf(const Sandbox& box, const std::string& db, const std::string& symbol) {
  return qeltest::inDir(box, [&] {
    Keys out;
    if (qelfix::open(db, 'r') != 0) {
      ADD_FAILURE() << "cannot open " << db;
      return out;
    }
    for (const qelfix::Key& k : qelfix::dumpIndexes()) {
      if (std::get<0>(k) == symbol) out.push_back(k);
    }
    int32_t keys = 0, pages = 0;
    EXPECT_EQ(INFORi2(0, id[0][1], symbol.c_str(), &keys, &pages, 0, 0, 0), 0) << db << " " << symbol;
    EXPECT_EQ(keys, static_cast<int32_t>(out.size())) << db << " " << symbol;
    qelfix::close();
    return out;
  });
}

std::vector<int32_t> builtNumbers(const Sandbox& box, const std::string& text) {
  std::vector<int32_t> n;
  qeltest::inDir(box, [&] {
    n = qelfix::built();
    (void)text;
    return 0;
  });
  return n;
}

// ------------------------------------------------------------- the runs

// HUV with /N on database db: the keys after the name, then F10 and an
// empty name end the run.
RunResult huv(const Sandbox& box, const std::string& db, const std::string& keys) {
  return box.run("HUV", {"/N"}, db + "\\ENTE " + keys + " \\F0 \\ENTE");
}
std::string stage1(const std::string& index) { return "\\FA7 1 " + index + "\\ENTE"; }
const char* const kStage3 = "\\FA7 3";

RunResult biru(const Sandbox& box, const std::string& in, const std::string& out) {
  return box.run("biru", {in, "rob.rob", out, "232", "186", "187", "0", "0", "0"});
}

size_t count(const std::string& s, char c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }

// One key record of huv.rob by the documented layout: key bytes + 16, 0x0F,
// ten digits, 0xBA, the same again, 0x0A, 0xBB.
std::string record(const std::string& shifted, int32_t document) {
  char digits[11];
  std::snprintf(digits, sizeof digits, "%010d", document);
  const std::string part = shifted + "\x0F" + digits;
  return part + "\xBA" + part + "\x0A\xBB";
}
// One line of a sorted file.
std::string line(const std::string& shifted, int32_t document) {
  char digits[11];
  std::snprintf(digits, sizeof digits, "%010d", document);
  return shifted + "\x0F" + digits + "\x0A";
}
// The 40-byte control text of a sorted file.
std::string controlText(int index, int position, int keyLen, long long records, long long keyRecords) {
  char t[41];
  std::snprintf(t, sizeof t, "%05d\x0E%05d\x0E%05d\x0E%010lld\x0E%010lld\x0E", index, position, keyLen, records,
                keyRecords);
  return std::string(t, 40);
}

// A key of the dump as a key of keyLen bytes (cut or zero-padded).
qelfix::Key as(const qelfix::Key& k, const std::string& symbol, size_t keyLen) {
  std::string key = std::get<1>(k);
  key.resize(keyLen, '\0');
  return {symbol, key, std::get<2>(k)};
}

// ------------------------------------------------------------- golden

TEST(HuvStage1, WritesTheWorkFileByteForByte) {
  Sandbox box;
  build(box, kSmall, "kat", {"pus"});
  const std::vector<int32_t> doc = builtNumbers(box, kSmall);
  ASSERT_EQ(doc.size(), 3u);
  const RunResult r = huv(box, "pus", stage1("autor"));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  // Codes: A 2, B 4, C 6, Z 52, Ą 3 (after A); each plus 16.  "Zz" twice in
  // the second document gives one record.
  const std::string expected = std::string("\xE8") + record("\x12\x14\x16", doc[0]) + record("\x44\x44", doc[1]) +
                               record("\x13\x14", doc[2]) +
                               std::string("\x0E\x0E\xBA" "00001\x0E" "00000\x0E" "00040\x0E" "0000000003\x0E"
                                           "0000000003\x0E\xBB\xE8", 45);
  EXPECT_EQ(box.read("huv.rob"), expected);
  EXPECT_TRUE(keysOf(box, "pus", "AU").empty());
  EXPECT_NE(box.read("qel.log").find("Ostatni opracowany dokument: " + std::to_string(doc[2]) + "\r\n"),
            std::string::npos);
}

// ------------------------------------------------------------- stage 3

TEST(HuvStage3, LoadsAHandMadeSortedFile) {
  Sandbox box;
  build(box, kSmall, "kat", {"pus"});
  // The unique index UN (entry 2, key length 20): "12" for documents 5 and
  // 6 (the second refused and logged), "3" for document 7.
  box.write("huv1.rob", controlText(2, 1, 20, 3, 3) + line("\x51\x52", 5) + line("\x51\x52", 6) + line("\x53", 7));
  RunResult r = huv(box, "pus", std::string(kStage3) + " \\ESC");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Keys un = keysOf(box, "pus", "UN");
  const Keys expectedUn = {{"UN", std::string("\x41\x42") + std::string(18, '\0'), 5},
                           {"UN", std::string("\x43") + std::string(19, '\0'), 7}};
  EXPECT_EQ(un, expectedUn);
  const std::string log = box.read("qel.log");
  EXPECT_NE(log.find("; dokument: 6"), std::string::npos) << log;
  EXPECT_NE(log.find("12   ; dokument: 6"), std::string::npos) << log;

  // The plain index AU (entry 1, key length 40): an all-zero key, an
  // identical pair added once, the same key for another document added.
  box.write("huv1.rob", controlText(1, 0, 40, 3, 4) + line("", 7) + line("\x12", 5) + line("\x12", 5) +
                            line("\x12", 6));
  r = huv(box, "pus", kStage3);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string zero(40, '\0');
  const Keys expectedAu = {{"AU", zero, 7}, {"AU", "\x02" + zero.substr(1), 5}, {"AU", "\x02" + zero.substr(1), 6}};
  EXPECT_EQ(keysOf(box, "pus", "AU"), expectedAu);
}


// ------------------------------------------------------------- refusals

// Each refusal on the small fixture: what is set up, the keys (the run is
// stopped by SIGTERM where it waits at the message), the message on the
// screen, and what must hold of the files afterwards.
TEST(HuvRefusals, RefuseWithAMessageAndChangeNothing) {
  using Check = std::function<void(const Sandbox&)>;
  auto none = [](const Sandbox&) {};
  auto emptyIndex = [](const char* symbol) {
    return [symbol](const Sandbox& box) { EXPECT_TRUE(keysOf(box, "pus", symbol).empty()); };
  };
  const std::string au = controlText(1, 0, 40, 3, 2);
  struct Case {
    const char* what;
    const char* db;
    std::function<void(const Sandbox&)> setup;
    std::string keys;
    const char* message;
    Check check;
  };
  const Case cases[] = {
      {"huv.rob exists", "pus", [](const Sandbox& b) { b.write("huv.rob", "xyz"); }, stage1("autor"),
       "Nie można założyć zbioru roboczego \"huv.rob\"",
       [](const Sandbox& b) { EXPECT_EQ(b.read("huv.rob"), "xyz"); }},
      {"the index holds keys", "kat", none, stage1("autor"), "Indeks nie jest pusty",
       [](const Sandbox& b) { EXPECT_FALSE(b.exists("huv.rob")); }},
      {"an index of other keys than text", "pus",
       [](const Sandbox& b) {
         qeltest::inDir(b, [] {
           EXPECT_EQ(qelfix::open("pus", 'w'), 0);
           EXPECT_EQ(DELETX(id[0][1], "AU", 0), 0);
           EXPECT_EQ(CREATXa(id[0][1], "AU", 10, "B ", 'D', 0), 0);
           qelfix::close();
           return 0;
         });
       },
       stage1("autor"), "typ \"a \"", [](const Sandbox& b) { EXPECT_FALSE(b.exists("huv.rob")); }},
      {"a work file of another key length", "pus",
       [](const Sandbox& b) { b.write("huv1.rob", controlText(1, 0, 30, 3, 1) + line("\x12", 5)); }, kStage3,
       "innej długości klucza", emptyIndex("AU")},
      {"a work file of an index the database lacks", "pus",
       [](const Sandbox& b) { b.write("huv1.rob", controlText(9, 0, 40, 3, 1) + line("\x12", 5)); }, kStage3,
       "którego nie ma w tej bazie", emptyIndex("AU")},
      {"a line out of order", "pus",
       [&](const Sandbox& b) { b.write("huv1.rob", au + line("\x14", 5) + line("\x12", 6)); }, kStage3,
       "wiersz 2: wiersz nie po kolei",
       [](const Sandbox& b) {
         // The line before stays, and the tree is sound (rebalanced).
         const Keys expected = {{"AU", "\x04" + std::string(39, '\0'), 5}};
         EXPECT_EQ(keysOf(b, "pus", "AU"), expected);
       }},
      {"a line out of order after a refused duplicate", "pus",
       [](const Sandbox& b) {
         b.write("huv1.rob", controlText(2, 1, 20, 3, 3) + line("\x51\x52", 5) + line("\x51\x52", 7) +
                                 line("\x51\x52", 6));
       },
       std::string(kStage3), "wiersz 3: wiersz nie po kolei",
       [](const Sandbox& b) { EXPECT_EQ(keysOf(b, "pus", "UN").size(), 1u); }},
      {"a key longer than the index's", "pus",
       [](const Sandbox& b) {
         b.write("huv1.rob", controlText(2, 1, 20, 3, 1) + line(std::string(21, '\x41'), 5));
       },
       kStage3, "klucz dłuższy niż w indeksie", emptyIndex("UN")},
      // Ten digits hold counts that fit no int32_t: refused, not wrapped.
      {"a key-record count of 2^31 in huv1.rob", "pus",
       [](const Sandbox& b) { b.write("huv1.rob", controlText(1, 0, 40, 3, 2147483648LL) + line("\x12", 5)); },
       kStage3, "Zbiór \"huv1.rob\": za duża liczba w rekordzie kontrolnym", emptyIndex("AU")},
      {"a key-record count of 2^32 + 1 in huv1.rob", "pus",
       [](const Sandbox& b) { b.write("huv1.rob", controlText(1, 0, 40, 3, 4294967297LL) + line("\x12", 5)); },
       kStage3, "Zbiór \"huv1.rob\": za duża liczba w rekordzie kontrolnym", emptyIndex("AU")},
      {"a record count of 2^31 in huv1.rob", "pus",
       [](const Sandbox& b) { b.write("huv1.rob", controlText(1, 0, 40, 2147483648LL, 1) + line("\x12", 5)); },
       kStage3, "Zbiór \"huv1.rob\": za duża liczba w rekordzie kontrolnym", emptyIndex("AU")},
      {"a key-record count of 2^31 in huv.rob to split", "pus",
       [](const Sandbox& b) {
         b.write("huv.rob", "\xE8" + record("\x12", 5) + "\x0E\x0E\xBA" + controlText(1, 0, 40, 3, 2147483648LL) +
                                "\xBB\xE8");
       },
       "\\FA7 A", "Zbiór huv.rob: za duża liczba w rekordzie kontrolnym",
       [](const Sandbox& b) { EXPECT_FALSE(b.exists("huw.rob")); }},
      {"a document number 0", "pus",
       [&](const Sandbox& b) { b.write("huv1.rob", au + line("\x12", 0)); }, kStage3, "zły numer dokumentu",
       emptyIndex("AU")},
      {"a derived index of other keys than text", "kat",
       [](const Sandbox& b) {
         qeltest::inDir(b, [] {
           EXPECT_EQ(qelfix::open("kat", 'w'), 0);
           EXPECT_EQ(DELETX(id[0][1], "KR", 2), 0);
           EXPECT_EQ(DELETX(id[0][1], "KR", 0), 0);
           EXPECT_EQ(CREATXa(id[0][1], "KR", 2, "B ", 'D', 0), 0);
           qelfix::close();
           return 0;
         });
       },
       "\\F8 \\ENTE krotki\\ENTE", "typ \"a \"", [](const Sandbox& b) { EXPECT_TRUE(keysOf(b, "kat", "KR").empty()); }},
      {"the derived index chosen as its own source", "kat", none, "\\F8 \\ENTE krotki\\ENTE TAK krotki\\ENTE",
       "Indeksy muszą być różne", [](const Sandbox& b) { EXPECT_EQ(keysOf(b, "kat", "KR").size(), 1u); }},
      {"a source with longer keys than the derived index", "kat", none,
       "\\F8 \\ENTE krotki\\ENTE TAK autor\\ENTE", "Indeks ma dłuższe klucze niż indeks wypełniany",
       [](const Sandbox& b) { EXPECT_EQ(keysOf(b, "kat", "KR").size(), 1u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    build(box, kSmall, "kat", {"pus"});
    c.setup(box);
    qeltest::RunOptions stop;
    stop.signal_at_pause = SIGTERM;
    const RunResult r = box.run("HUV", {"/N"}, std::string(c.db) + "\\ENTE " + c.keys + " \\<pause>", stop);
    EXPECT_TRUE(r.signal_sent);
    EXPECT_EQ(r.exit_code, 128 + SIGTERM);
    EXPECT_TRUE(r.screen_contains(c.message)) << r.screen_text();
    c.check(box);
  }
}


TEST(HuvStart, HelpFileKeysScreenAndUnknownName) {
  {
    Sandbox box;  // no qelv.hlp
    EXPECT_EQ(box.run(qeltest::programAlone(box, "HUV"), {}, "\\ESC \\ESC \\ESC").exit_code, 2);
  }
  Sandbox box;
  build(box, kSmall, "kat", {});
  EXPECT_EQ(box.run("HUV", {"?"}, "\\ENTE").exit_code, 0);
  qeltest::RunOptions stop;
  stop.signal_at_pause = SIGTERM;
  const RunResult r = box.run("HUV", {}, "nie\\ENTE \\<pause>", stop);
  EXPECT_TRUE(r.screen_contains("Taka baza nie istnieje")) << r.screen_text();
  // The menu of a database, then F10, an empty name: the end.
  const RunResult m = box.run("HUV", {}, "kat\\ENTE \\<pause>", stop);
  EXPECT_TRUE(m.screen_contains("Alt   + F7:  szybkie wypełnianie jednego indeksu")) << m.screen_text();
  EXPECT_TRUE(m.screen_contains("PROGRAM WYPEŁNIANIA INDEKSÓW")) << m.screen_text();
  EXPECT_EQ(box.run("HUV", {}, "kat\\ENTE \\F0 \\ENTE").exit_code, 0);
}

// ----------------------------------------------- staged fill = core's fill

// The big fixture as `kat`, and `ref` its copy filled by the core's own
// filling (F7: every index linked to a subfield, errors to the log, from
// document 1).
class HuvBig : public ::testing::Test {
 protected:
  void SetUp() override {
    build(box, bigText(), "kat", {"ref"});
    // The derived index DE, linked to no subfield, is not filled.
    const RunResult r = huv(box, "ref", "\\F7 T T T T T T N R 1\\ENTE \\ESC");
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  }
  // A fresh copy of kat without keys.
  void emptyCopy(const std::string& name) {
    qeltest::inDir(box, [&] {
      EXPECT_TRUE(qelfix::keylessCopy("kat", name));
      qelfix::close();
      return 0;
    });
  }
  void remove(const std::string& name) { std::remove(box.path(name).c_str()); }
  Sandbox box;
};

TEST_F(HuvBig, StagedFillEqualsTheCoreFillForEachKind) {
  const struct {
    const char* index;
    const char* symbol;
  } kinds[] = {{"autor", "AU"}, {"tytul", "TW"}, {"temat", "KO"}, {"numer", "UN"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.index);
    const Keys expected = keysOf(box, "ref", k.symbol);
    ASSERT_FALSE(expected.empty());
    emptyCopy("pus");
    remove("huv.rob");
    remove("huv1.rob");
    RunResult r = huv(box, "pus", stage1(k.index));
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    r = biru(box, "huv.rob", "huv1.rob");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    r = huv(box, "pus", kStage3);
    ASSERT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(keysOf(box, "pus", k.symbol), expected);
  }
}

TEST_F(HuvBig, SplitSortAndMergeGiveTheSameIndex) {
  emptyCopy("pus");
  RunResult r = huv(box, "pus", stage1("slowa"));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  // Five words in each document: 10000 key records, so parts of
  // 10000 / 4 + 3 = 2503 records, the control record the last of the fourth.
  r = huv(box, "pus", "\\FA7 A \\ESC");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const char* parts[] = {"huw", "hux", "huy", "huz"};
  const size_t records[] = {2503, 2503, 2503, 2492};
  for (int p = 0; p < 4; ++p) {
    const std::string part = box.read(std::string(parts[p]) + ".rob");
    EXPECT_EQ(count(part, '\xBB'), records[p]) << parts[p];
    EXPECT_EQ(count(part, '\xE8'), 2u) << parts[p];
    EXPECT_EQ(part.front(), '\xE8');
    EXPECT_EQ(part.back(), '\xE8');
    r = biru(box, std::string(parts[p]) + ".rob", std::string(parts[p]) + "1.rob");
    ASSERT_EQ(r.exit_code, 0) << r.out;
  }
  r = huv(box, "pus", "\\FA7 B \\ESC");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  // The merge equals one sort of the whole file.
  r = biru(box, "huv.rob", "whole1.rob");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(box.read("huv1.rob"), box.read("whole1.rob"));
  r = huv(box, "pus", kStage3);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Keys keys = keysOf(box, "pus", "SL");
  EXPECT_EQ(keys.size(), 10000u);
  EXPECT_EQ(keys, keysOf(box, "ref", "SL"));
}

// The split and the merge on a disk with room for about half of what they
// write: the failure is said, the run does not end with 0, none of the
// step's files is left (it would refuse the next run), and with room the
// step is run again and completes.
TEST_F(HuvBig, ASplitOrMergeTheDiskDoesNotTakeLeavesNoPartAndRunsAgain) {
  emptyCopy("pus");
  RunResult r = huv(box, "pus", stage1("slowa"));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const char* parts[] = {"huw", "hux", "huy", "huz"};
  qeltest::TightBox tight(4 << 20);
  if (!tight.ok()) GTEST_SKIP() << tight.why();
  // pus with its work file (not the other databases of the fixture).
  for (const std::string& name : box.files())
    if (name != "TMP" && name.rfind("KAT.", 0) != 0 && name.rfind("REF.", 0) != 0) tight.write(name, box.read(name));
  tight.mkdir("TMP");
  struct Step {
    const char* keys;
    const char* message;
    std::vector<std::string> made;
    bool merge;
  };
  const Step steps[] = {
      {"\\FA7 A", "Błąd zapisu jednego ze zbiorów huw/hux/huy/huz", {"huw.rob", "hux.rob", "huy.rob", "huz.rob"},
       false},
      {"\\FA7 B", "Błąd zapisu zbioru huv1.rob", {"huv1.rob"}, true},
  };
  qeltest::RunOptions stop;
  stop.signal_at_pause = SIGTERM;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    // Room for about half of what the step writes (whole pages).
    size_t bytes = step.merge ? 0 : tight.read("huv.rob").size();
    if (step.merge) {
      // The sorted parts the merge reads, made with room.
      for (const char* part : parts) {
        r = biru(tight, std::string(part) + ".rob", std::string(part) + "1.rob");
        ASSERT_EQ(r.exit_code, 0) << r.out;
        bytes += tight.read(std::string(part) + "1.rob").size();
      }
    }
    const int half = static_cast<int>(bytes / 2048) / 4 * 4;
    // Stopped at the message, then run to the end.
    ASSERT_TRUE(tight.leave(half));
    r = tight.run("HUV", {"/N"}, std::string("pus\\ENTE ") + step.keys + " \\<pause>", stop);
    tight.unfill();
    EXPECT_TRUE(r.screen_contains(step.message)) << r.screen_text();
    ASSERT_TRUE(tight.leave(half));
    r = huv(tight, "pus", std::string(step.keys) + " \\ESC");
    tight.unfill();
    EXPECT_NE(r.exit_code, 0) << r.screen_text();
    for (const std::string& name : step.made) EXPECT_FALSE(tight.exists(name)) << name;
    r = huv(tight, "pus", std::string(step.keys) + " \\ESC");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    for (const std::string& name : step.made) EXPECT_TRUE(tight.exists(name)) << name;
  }
  // The parts made again are those of a split with room from the start.
  r = huv(box, "pus", "\\FA7 A \\ESC");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  for (const char* part : parts) EXPECT_EQ(tight.read(std::string(part) + ".rob"), box.read(std::string(part) + ".rob"));
}

TEST_F(HuvBig, Stage1StoppedWithF10CountsWhatWasWritten) {
  emptyCopy("pus");
  // The keyboard is looked at every 200 documents: F10 (typed ahead) stops
  // the pass at the 200th, "t" confirms, Esc passes the notice.
  const RunResult r = huv(box, "pus", stage1("slowa") + " \\<ahead>\\F0\\</ahead> t \\ESC");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string w = box.read("huv.rob");
  ASSERT_GE(w.size(), 46u);
  // Five keys a document: 1000 records, and the control record counts them.
  EXPECT_EQ(count(w, '\xBB'), 1001u);
  EXPECT_EQ(w.substr(w.size() - 45 + 32, 10), "0000001000");
  const std::vector<int32_t> doc = qelfix::built();
  ASSERT_GE(doc.size(), 201u);
  EXPECT_NE(box.read("qel.log").find("Ostatni opracowany dokument: " + std::to_string(doc[199]) + "\r\n"),
            std::string::npos);
}

TEST_F(HuvBig, DerivedIndexIsTheUnionOfItsSources) {
  // Sources of 40 (AU), 30 (TW) and 8 (KR) bytes into DE (40): the shorter
  // keys padded with zeros.
  std::set<qelfix::Key> expected;
  for (const char* s : {"AU", "TW", "KR"})
    for (const qelfix::Key& k : keysOf(box, "kat", s)) expected.insert(as(k, "DE", 40));
  const std::string choose = "\\F8 \\ENTE pochodny\\ENTE autor\\ENTE tytul\\ENTE krotki\\ENTE \\ENTE T";
  RunResult r = huv(box, "kat", choose);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(keysOf(box, "kat", "DE"), Keys(expected.begin(), expected.end()));
  // Filled again over its keys: emptied only after TAK, then the same.
  const std::string again = "\\F8 \\ENTE pochodny\\ENTE TAK autor\\ENTE tytul\\ENTE krotki\\ENTE \\ENTE T";
  r = huv(box, "kat", again);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(keysOf(box, "kat", "DE"), Keys(expected.begin(), expected.end()));
}

// The question before the sources are joined says what Enter gives, and
// Enter joins nothing.
TEST_F(HuvBig, TheJoinQuestionSaysEnterIsNo) {
  const std::string choose = "\\F8 \\ENTE pochodny\\ENTE autor\\ENTE tytul\\ENTE krotki\\ENTE \\ENTE";
  const RunResult asked = box.run("HUV", {"/N"}, "kat\\ENTE " + choose);
  EXPECT_EQ(asked.exit_code, qeltest::kKeysUsedUp) << asked.screen_text();
  EXPECT_EQ(asked.row(20), "Czy akceptujesz wybrane indeksy [N/T, Enter = N]") << asked.screen_text();
  const RunResult r = huv(box, "kat", choose + " \\ENTE");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(keysOf(box, "kat", "DE").empty());
}

}  // namespace

}  // namespace huv_e2e_test
