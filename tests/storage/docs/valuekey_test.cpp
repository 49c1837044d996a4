// The key a value is looked up by (KLwar, and KLsyg for a copy's
// identifier in the loans file) against the keys key upkeep gives the
// record's text (KLkeys), on indexes with every combination of the
// punctuation, word and right-alignment flags: a value typed or pasted as
// the record holds it (its typographic dashes and quotes as the keyboard
// delivers them, its case and its blanks as they come) is a key the index
// holds, and the identifier's loans key is the one its index holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "platform/codepage.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "tests/support/fixture.h"

namespace docs_valuekey_test {

namespace {

using Key = std::vector<uint8_t>;

constexpr int kIndex = 1;
constexpr int kKeyLen = 20;

// A text as the keyboard delivers it in Mazovia: every character as the
// console takes it (a dash or quote the code page lacks as its nearest).
std::string asTyped(const std::string& utf8) {
  std::string out;
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t ch = 0;
    const int n = plat::decode_utf8(p + i, utf8.size() - i, &ch);
    if (n <= 0) break;
    out += plat::typed_bytes(0, ch);
    i += static_cast<size_t>(n);
  }
  return out;
}

// The significant bytes of a key: up to its last non-zero byte.
Key trimmed(const uint8_t* k, int room) {
  int n = room;
  while (n > 0 && k[n - 1] == 0) --n;
  return Key(k, k + n);
}

class ValueKey : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    savedIndexes_ = OPIind;
    savedPage_ = wsklitM;
    wsklitM = 0;  // the texts in Mazovia
    OPIind.count = 2;
    IndexEntry& e = OPIind.e[kIndex];
    e = IndexEntry{};
    e.nameLen = 2;
    std::memcpy(e.name, "ID", 2);
    std::memcpy(e.symbol, "ID", 2);
    e.keyLen = kKeyLen;
    e.flags = static_cast<uint8_t>(GetParam());
  }
  void TearDown() override {
    OPIind = savedIndexes_;
    wsklitM = savedPage_;
  }

  // The keys key upkeep gives a stored text (Mazovia) in the index.
  static std::vector<Key> held(const std::string& stored) {
    std::string t = stored;
    t += static_cast<char>(kTextEnd);
    std::vector<Key> keys;
    KLkeys(
        kIndex, reinterpret_cast<const uint8_t*>(t.data()),
        [](int, void* ctx) {
          static_cast<std::vector<Key>*>(ctx)->push_back(trimmed(KLUCZ, kKeyLen));
          return 0;
        },
        &keys);
    return keys;
  }

  // The key a value is looked up by.
  static Key lookedUp(const std::string& value) {
    uint8_t out[kKeyRoom];
    KLwar(kIndex, reinterpret_cast<const uint8_t*>(value.data()), static_cast<int>(value.size()), out, kKeyRoom,
          true);
    return trimmed(out, kKeyLen);
  }

 private:
  IndexTable savedIndexes_{};
  int8_t savedPage_ = 0;
};

struct Case {
  const char* stored;                // as the record holds it (UTF-8)
  std::vector<const char*> typed;    // as typed or pasted (UTF-8)
  bool apartByPunctuation = false;   // typed forms kept only where the index drops punctuation
};

// Identifiers and titles with a dash, an apostrophe, typographic quotes and
// dashes, blanks, Polish letters and case.
const std::vector<Case> kCases = {
    {"P-201", {"P-201", "p-201", "P–201", "P—201"}},
    {"P-201", {"P 201", "P  201", "P.201", "P'201"}, true},
    {"Ż-107", {"Ż-107", "ż-107", "Ż–107"}},
    {"Ż-107", {"Ż 107"}, true},
    {"A123(P)", {"A123(P)", "a123(p)"}},
    {"O'Neill", {"O'Neill", "O’Neill", "o‘neill", "O'NEILL"}},
    {"O'Neill", {"O Neill", "O-Neill"}, true},
    {"Quo-vadis", {"Quo-vadis", "Quo–vadis", "quo—vadis"}},
    {"\"Quo vadis\"", {"„Quo vadis”", "“Quo vadis”", "\"quo vadis\"", "\"Quo  vadis\""}},
    {"\"Quo vadis\"", {"Quo vadis", "'Quo vadis'"}, true},
    {"Łódź  Żółć", {"łódź żółć", "ŁÓDŹ   ŻÓŁĆ", " Łódź Żółć "}},
    {"Lalka...", {"Lalka…", "lalka..."}},
    {"Lalka...", {"Lalka", "Lalka!"}, true},
};

// Each typed form of each value is a key the index holds for the record's
// text: its first key, the whole text or its first word in a word index.
// Where the index keeps punctuation, a form that differs from the record
// only in it is another key.
TEST_P(ValueKey, ATypedOrPastedValueIsAKeyTheIndexHolds) {
  const bool punct = GetParam() & kIdxPunct;
  for (const Case& c : kCases) {
    const std::vector<Key> keys = held(qelfix::mz(c.stored));
    ASSERT_FALSE(keys.empty()) << c.stored;
    for (const char* t : c.typed) {
      const Key k = lookedUp(asTyped(t));
      EXPECT_FALSE(k.empty()) << c.stored << " typed " << t;
      if (c.apartByPunctuation && punct)
        EXPECT_EQ(std::find(keys.begin(), keys.end(), k), keys.end()) << c.stored << " typed " << t;
      else
        EXPECT_EQ(k, keys.front()) << c.stored << " typed " << t;
    }
  }
}

// A copy's identifier: the loans key the loans programs write (KLUbud) and
// the lent-copy check and the loans view look up (JOXklu) is the index's
// key of the identifier, and the key its typed forms find.
TEST_P(ValueKey, TheLoansKeyOfAnIdentifierIsItsIndexKey) {
  const bool punct = GetParam() & kIdxPunct;
  for (const Case& c : kCases) {
    if (c.apartByPunctuation && punct) continue;
    std::string stored = qelfix::mz(c.stored);
    uint8_t loan[kLoanIdLen];
    std::string text = stored + static_cast<char>(kTextEnd);
    ASSERT_EQ(KLsyg(KLjak(kIndex), reinterpret_cast<const uint8_t*>(text.data()), loan), 0) << c.stored;
    const Key k = trimmed(loan, kLoanIdLen);
    // A trailing "(P)" is no part of the loans key.
    if (stored.size() > 3 && stored.compare(stored.size() - 3, 3, "(P)") == 0) stored.resize(stored.size() - 3);
    EXPECT_EQ(k, held(stored).front()) << c.stored;
    for (const char* t : c.typed) {
      std::string typed = asTyped(t);
      if (typed.size() > 3 && (typed.compare(typed.size() - 3, 3, "(P)") == 0 || typed.compare(typed.size() - 3, 3, "(p)") == 0))
        typed.resize(typed.size() - 3);
      EXPECT_EQ(lookedUp(typed), k) << c.stored << " typed " << t;
    }
  }
}

// Keys written out from the coding rules for one identifier.
TEST_P(ValueKey, TheKeyOfP201ByTheRules) {
  const int f = GetParam();
  // P 32, separator 0 or "-" 75, 2 66, 0 64, 1 65.
  Key k = {32, static_cast<uint8_t>(f & kIdxPunct ? 75 : 0), 66, 64, 65};
  if ((f & kIdxPerWord) && !(f & kIdxPunct)) k = {32};
  if (f & kIdxRightAlign) k.insert(k.begin(), static_cast<size_t>(kKeyLen) - k.size(), 0);
  EXPECT_EQ(lookedUp("P-201"), k);
  uint8_t loan[kLoanIdLen];
  ASSERT_EQ(KLsyg(KLjak(kIndex), reinterpret_cast<const uint8_t*>("P-201\xFD"), loan), 0);
  EXPECT_EQ(trimmed(loan, kLoanIdLen), k);
}

// Every combination of right alignment (0x01), punctuation (0x02) and a key
// per word (0x08), with parentheses skipped (0x10) as an identifier index
// has it, and without.
std::vector<int> flagSets() {
  std::vector<int> v;
  for (int parens : {0, static_cast<int>(kIdxSkipParens)})
    for (int m = 0; m < 8; ++m)
      v.push_back(parens | ((m & 1) ? kIdxRightAlign : 0) | ((m & 2) ? kIdxPunct : 0) | ((m & 4) ? kIdxPerWord : 0));
  return v;
}

INSTANTIATE_TEST_SUITE_P(Flags, ValueKey, ::testing::ValuesIn(flagSets()),
                         [](const ::testing::TestParamInfo<int>& i) {
                           char name[16];
                           std::snprintf(name, sizeof name, "flags%02X", i.param);
                           return std::string(name);
                         });

// Without an index: plain coding, the whole text, no punctuation, no
// alignment.
TEST(ValueKeyPlain, WithoutAnIndexTheWholeTextPlainly) {
  uint8_t out[kLoanIdLen];
  const auto* t = reinterpret_cast<const uint8_t*>("O'Neill x");
  EXPECT_EQ(KLwar(KeyCoding{}, t, 9, out, kLoanIdLen, true), 9);
  EXPECT_EQ(trimmed(out, kLoanIdLen), (Key{30, 0, 28, 10, 18, 24, 24, 0, 48}));
  EXPECT_EQ(KLsyg(KeyCoding{}, reinterpret_cast<const uint8_t*>("(P)\xFD"), out), -1);
  EXPECT_EQ(trimmed(out, kLoanIdLen), Key{});
}

}  // namespace

}  // namespace docs_valuekey_test
