// Index keys of a document: plain keys and their cutting, composite keys,
// the choice of entries and indexes, refused keys and failed index writes,
// and the hierarchy index.
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>

#include "console/MENU.h"
#include "console/KODUJ.h"
#include "docstest.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"

namespace docs_key_test {

using docstest::DocsTest;

namespace {

// Every write to the index file of database slot 0 fails with EIO (until
// storetest::removeFaults).
void failIndexWrites() {
  storetest::FaultPlan plan;
  plan.op = static_cast<int>(plat::FileOp::Write);
  plan.handle = metrpo[SZUFD(id[0][1])].handle;
  plan.err = EIO;
  storetest::installFaults(plan);
}

// Index 1 plain, 2 composite, 3 composite with the separator flag, 4 one
// key per word, 5 unique, 6 right-aligned numbers.
const char* kBase =
    "index PL plain 40\n"
    "index CO compo 40 flags 04\n"
    "index CS compsep 40 flags 44\n"
    "index WO words 20 flags 08\n"
    "index UN unique 20 unique\n"
    "index NU numer 8 flags 01\n"
    "field 100\n"
    "sub a index PL\n"
    "sub w index WO\n"
    "sub u index UN\n"
    "sub n index NU\n"
    "field 245 index CO\n"
    "sub a key 0/1\n"
    "sub b key 0/2\n"
    "sub c key 1/1\n"
    "sub d\n"
    "field 246 index CS\n"
    "sub a key 0/1\n"
    "sub b key 1/1\n"
    "sub c key 1/2\n";

std::string codes(std::initializer_list<int> c) {
  std::string s;
  for (int v : c) s += static_cast<char>(v);
  return s;
}

// The keys of one index as (key bytes without trailing zeros, reference).
std::vector<std::pair<std::string, int32_t>> keysOf(const char* symbol) {
  std::vector<std::pair<std::string, int32_t>> out;
  for (const auto& [sym, key, ref] : qelfix::dumpIndexes()) {
    if (sym != symbol) continue;
    std::string k = key;
    while (!k.empty() && k.back() == 0) k.pop_back();
    out.emplace_back(k, ref);
  }
  return out;
}

// The key of a text as the coder gives it for index `index`.
std::string coded(const std::string& text, int index) {
  std::string t = qelfix::mz(text) + '\xFD';
  uint8_t key[72];
  int start = 0;
  const int flags = OPIind.e[index].flags;
  int n = KODt0(reinterpret_cast<const uint8_t*>(t.data()), &start, static_cast<int>(t.size()) - 1, key, 72,
                (flags & 0x7F) * 256 + 1, flags & 2 ? 1 : 0);
  return std::string(reinterpret_cast<char*>(key), static_cast<size_t>(n));
}

class Keys : public DocsTest {
 protected:
  void SetUp() override {
    DocsTest::SetUp();
    ASSERT_EQ(qelfix::build("kat", kBase), "");
    ASSERT_EQ(qelfix::open("kat", 'w'), 0);
  }
  // Writes a new document and adds its keys; KLbaz's result.
  int add(const std::string& lines) {
    qelfix::Document d;
    qelfix::parseDocument(lines, d);
    EXPECT_TRUE(qelfix::load(d));
    EXPECT_EQ(PISZbaz(0, 0), 0);
    return KLbaz(1, -1, -1);
  }
  void loadDoc(const std::string& lines) {
    qelfix::Document d;
    qelfix::parseDocument(lines, d);
    ASSERT_TRUE(qelfix::load(d));
  }
};

TEST_F(Keys, TextIsCutIntoKeysAtBarsAndEndsAtTheDoubleBar) {
  struct Case {
    const char* text;
    std::vector<std::string> keys;  // in key order
  };
  const Case cases[] = {
      {"The |Great", {codes({14, 36, 10, 2, 40}), codes({40, 16, 10, 0, 14, 36, 10, 2, 40})}},
      {"Alfa\\xBA beta|Gamma", {coded("alfa", 1), coded("gamma", 1)}},
      {"Alfa\\xBA beta", {coded("alfa", 1)}},
      {"Zbędne||Ważne", {coded("ważne", 1)}},
  };
  int32_t doc = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(add(std::string("100 $a ") + c.text + "\n"), 0);
    doc = nrdok;
    std::vector<std::pair<std::string, int32_t>> want;
    for (const std::string& k : c.keys) want.emplace_back(k, doc);
    std::vector<std::pair<std::string, int32_t>> got;
    for (const auto& k : keysOf("PL"))
      if (k.second == doc) got.push_back(k);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    ASSERT_EQ(KLbaz(0, -1, -1), 0);  // deleting leaves none of them
    for (const auto& k : keysOf("PL")) EXPECT_NE(k.second, doc);
  }
}

TEST_F(Keys, OneKeyPerWordAndRightAlignedNumbers) {
  ASSERT_EQ(add("100 $w Ala ma kota $n 23\n"), 0);
  const int32_t n = nrdok;
  std::vector<std::pair<std::string, int32_t>> want = {
      {coded("ala", 4), n}, {coded("kota", 4), n}, {coded("ma", 4), n}};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(keysOf("WO"), want);
  // Eight bytes: six zeros, then the digits.
  auto nu = qelfix::dumpIndexes();
  std::string key;
  for (const auto& [sym, k, ref] : nu)
    if (sym == "NU") key = k;
  EXPECT_EQ(key, std::string(6, '\0') + coded("23", 6));
}

struct CompositeCase {
  const char* what;
  const char* field;  // the document's one field occurrence
  int k;
  int result;          // KLba3's result; 1: the text's length with its end mark
  const char* text;    // robind before its end mark (result > 0)
};

const CompositeCase kComposite[] = {
    {"positions in order", "245 $b B-text $a A-text $c C-text", 0, 1, "A-text B-text"},
    {"second key", "245 $b B-text $a A-text $c C-text", 1, 1, "C-text"},
    {"no higher key", "245 $b B-text $a A-text $c C-text", 2, -1, ""},
    {"repeated first position", "245 $a a1 $a a2 $b b", 0, 1, "a1 |a2 b"},
    {"repeated later position", "245 $a a $b b1 $b b2", 0, 1, "a b1 b2"},
    {"key 0 missing, key 1 there", "245 $c c", 0, 0, ""},
    {"key 0 missing, key 1 built", "245 $c c", 1, 1, "c"},
    {"no key subfields", "245 $d d", 0, -1, ""},
    {"separator flag, one subfield of the key", "246 $a a1 $a a2", 0, 1, "a1 \xBA||a2"},
    {"separator flag, two subfields of the key", "246 $b b1 $b b2 $c c", 1, 1, "b1 |b2 c"},
};

TEST_F(Keys, CompositeKeyTexts) {
  for (const CompositeCase& c : kComposite) {
    SCOPED_TRACE(c.what);
    loadDoc(std::string(c.field) + "\n");
    int r = KLba3(0, c.k);
    ASSERT_EQ(r, c.result > 0 ? static_cast<int>(std::strlen(c.text)) + 1 : c.result);
    if (r > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(robind), static_cast<size_t>(r - 1)), c.text);
      EXPECT_EQ(robind[r - 1], kTextEnd);
    }
  }
}

TEST_F(Keys, CompositeKeyIsCutAt500Bytes) {
  loadDoc("245 $a " + std::string(300, 'x') + " $b " + std::string(300, 'y') + "\n");
  int r = KLba3(0, 0);
  ASSERT_EQ(r, 501);
  EXPECT_EQ(robind[500], kTextEnd);
  EXPECT_EQ(robind[301], 'y');
}

TEST_F(Keys, CompositeKeysGoToTheFieldsIndex) {
  ASSERT_EQ(add("245 $a Pan $b Tadeusz $c Mickiewicz\n246 $a a1 $a a2\n"), 0);
  const int32_t n = nrdok;
  std::vector<std::pair<std::string, int32_t>> co = {{coded("pan tadeusz", 2), n}, {coded("mickiewicz", 2), n}};
  std::sort(co.begin(), co.end());
  EXPECT_EQ(keysOf("CO"), co);
  std::vector<std::pair<std::string, int32_t>> cs = {{coded("a1", 3), n}, {coded("a2", 3), n}};
  EXPECT_EQ(keysOf("CS"), cs);
}

TEST_F(Keys, ChoosingIndexesAndEntries) {
  loadDoc("100 $a pierwszy $w slowo $a drugi\n");
  ASSERT_EQ(PISZbaz(0, 0), 0);
  // Entry 3 feeds index 1: only its key.
  ASSERT_EQ(KLbaz(1, 1, 3), 0);
  EXPECT_EQ(keysOf("PL"), (std::vector<std::pair<std::string, int32_t>>{{coded("drugi", 1), nrdok}}));
  EXPECT_TRUE(keysOf("WO").empty());
  // Entry 2 does not feed index 1: nothing.
  ASSERT_EQ(KLbaz(1, 1, 2), 0);
  EXPECT_EQ(keysOf("PL").size(), 1u);
  // Only indexes marked out of date.
  OPIind.e[4].flags |= kIdxOutdated;
  ASSERT_EQ(KLbaz(1, -2, -1), 0);
  EXPECT_EQ(keysOf("PL").size(), 1u);
  EXPECT_EQ(keysOf("WO").size(), 1u);
  // Index 1 whole.
  ASSERT_EQ(KLbaz(1, 1, -1), 0);
  EXPECT_EQ(keysOf("PL").size(), 2u);
  // Adding again changes nothing; deleting twice is quiet.
  ASSERT_EQ(KLbaz(1, -1, -1), 0);
  EXPECT_EQ(keysOf("PL").size(), 2u);
  ASSERT_EQ(KLbaz(0, -1, -1), 0);
  ASSERT_EQ(KLbaz(0, -1, -1), 0);
  EXPECT_TRUE(keysOf("PL").empty());
  EXPECT_TRUE(keysOf("WO").empty());
}

TEST_F(Keys, RefusedKeyIsReportedAndTheOthersStillAdded) {
  MENwskI = kMenIChangeLog;
  ASSERT_EQ(add("100 $u jedyny\n"), 0);
  const int32_t first = nrdok;
  docstest::clearMessage();
  EXPECT_EQ(add("100 $u jedyny $a inny\n"), -1);
  EXPECT_EQ(docstest::lastMessage(), 605);
  EXPECT_EQ(keysOf("UN"), (std::vector<std::pair<std::string, int32_t>>{{coded("jedyny", 5), first}}));
  EXPECT_EQ(keysOf("PL"), (std::vector<std::pair<std::string, int32_t>>{{coded("inny", 1), nrdok}}));
  std::vector<std::string> log = docstest::lines("kat.log");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(docstest::logLetter(log[1]), 'W');
  EXPECT_EQ(docstest::logLetter(log[2]), 'B');
  EXPECT_EQ(docstest::logNumber(log[2]), 0);

  // Errors routed to the session log without the question: no message.
  BLwe = 2;
  BLwe2 = 0;
  docstest::clearMessage();
  EXPECT_EQ(add("100 $u jedyny\n"), -1);
  EXPECT_EQ(docstest::lastMessage(), 0);
}

// A key that cannot be written is a failure: reported, the document marked
// in the change log, never counted as done, and told apart from a key the
// index refused (-1), so that no caller says of it that its value is in
// the index already.
TEST_F(Keys, FailedIndexWriteIsAFailure) {
  MENwskI = kMenIChangeLog;
  loadDoc("100 $a tekst\n");
  ASSERT_EQ(PISZbaz(0, 0), 0);
  failIndexWrites();
  docstest::clearMessage();
  int rc = KLbaz(1, -1, -1);
  storetest::removeFaults();
  EXPECT_EQ(rc, -2);
  EXPECT_EQ(docstest::lastMessage(), 660);
  std::vector<std::string> log = docstest::lines("kat.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(docstest::logLetter(log.back()), 'B');
}

TEST_F(Keys, HierarchyKeys) {
  // A key that cannot be written is a failure.
  failIndexWrites();
  docstest::clearMessage();
  int rc = KLUhie(0, 7, 2, 1);
  storetest::removeFaults();
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(docstest::lastMessage(), 660);
  EXPECT_EQ(KLUhie(0, 7, 2, 0), 0);

  EXPECT_EQ(KLUhie(0, 5, 2, 1), 0);
  EXPECT_EQ(KLUhie(0, 5, 2, 1), 0);
  EXPECT_EQ(KLUhie(0, 6, 2, 1), 0);
  int n = 0;
  for (const auto& [sym, key, ref] : qelfix::dumpIndexes())
    if (sym == "00") ++n;
  EXPECT_EQ(n, 2);
  int32_t sup = 2, ref = 0;
  ASSERT_EQ(DAJhie(0, &sup, &ref, 'F'), 0);
  EXPECT_EQ(sup, 2);
  EXPECT_EQ(ref, 5);
  ASSERT_EQ(DAJhie(0, &sup, &ref, 'N'), 0);
  EXPECT_EQ(ref, 6);
  EXPECT_EQ(KLUhie(0, 5, 2, 0), 0);
  EXPECT_EQ(KLUhie(0, 5, 2, 0), 0);
  sup = 2;
  ref = 0;
  ASSERT_EQ(DAJhie(0, &sup, &ref, 'F'), 0);
  EXPECT_EQ(ref, 6);
  sup = 3;
  ref = 0;
  EXPECT_EQ(DAJhie(0, &sup, &ref, 'G'), -1);

}

TEST_F(Keys, HierarchyIndexDefinition) {
  // Defined already by the builder: a second definition fails with 390.
  docstest::clearMessage();
  EXPECT_EQ(INDhie0(0), -1);
  EXPECT_EQ(docstest::lastMessage(), 390);
  ASSERT_EQ(DELETX(id[0][1], "00", 0), 0);
  OPIind.e[0] = IndexEntry{};
  EXPECT_EQ(INDhie0(0), 0);
  EXPECT_EQ(std::string(OPIind.e[0].name, 6), "hier.0");
  EXPECT_EQ(std::string(OPIind.e[0].symbol, 2), "00");
  EXPECT_EQ(OPIind.e[0].keyLen, 1);
  EXPECT_EQ(KLUhie(0, 2, 1, 1), 0);
}

TEST_F(Keys, LookUps) {
  ASSERT_EQ(add("100 $a beta\n"), 0);
  ASSERT_EQ(add("100 $a alfa\n"), 0);
  uint8_t key[72] = {};
  int32_t ref = 0;
  ASSERT_EQ(DAJods(0, "PL", key, &ref, 'A'), 0);
  EXPECT_EQ(ref, nrdok);
  std::string k = coded("beta", 1);
  std::memset(key, 0, sizeof key);
  std::memcpy(key, k.data(), k.size());
  EXPECT_EQ(DAJods1(0, "PL", key), 0);
  k = coded("gamma", 1);
  std::memset(key, 0, sizeof key);
  std::memcpy(key, k.data(), k.size());
  EXPECT_EQ(DAJods1(0, "PL", key), ST_NOKEY);
  ref = 0;
  EXPECT_EQ(DAJods(0, "PL", key, &ref, 'E'), -1);
  EXPECT_EQ(DAJods(0, "WO", key, &ref, 'A'), -1);
}

}  // namespace

}  // namespace docs_key_test
