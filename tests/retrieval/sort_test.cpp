// Sorting the document list: orders checked against a reference computed
// here from the model of the big database (the collation order for letter
// keys, integers for digit keys), every list entry kept (unreadable
// documents follow the sorted ones), the work file removed, the typed key
// dialog, and the refusal when no work-file name is free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "retfix.h"
#include "retrieval/SOR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "tests/support/inproc.h"

namespace sort_test {

namespace {

using namespace rettest;

// One part of the reference key: the collation of a text, or missing.
using Part = std::optional<std::vector<int>>;

Part letters(const Doc& d, int element) {
  const std::vector<std::string> t = texts(d, element);
  if (t.empty()) return std::nullopt;
  std::vector<int> c = coll(t[0], false);
  if (c.empty()) return std::nullopt;
  return c;
}

Part digits(const Doc& d, int element) {
  const std::vector<std::string> t = texts(d, element);
  if (t.empty()) return std::nullopt;
  long long v = 0;
  bool any = false;
  for (char c : t[0])
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      any = true;
    }
  if (!any) return std::nullopt;
  return std::vector<int>{static_cast<int>(v)};
}

// The list: the numbers of the model (deleted ones included), in a mixed
// order, one of them twice.
std::vector<int32_t> mixedList(size_t n) {
  std::vector<int32_t> list;
  const std::vector<Doc>& docs = big();
  for (size_t i = 0; i < docs.size() && list.size() < n; i += 3) list.push_back(docs[(i * 7919) % docs.size()].number);
  list.push_back(list[5]);
  return list;
}

std::vector<int32_t> sortList(const std::vector<int32_t>& list, const std::vector<int>& keys, const std::string& answers) {
  if (LISTA == nullptr) DAJAREB(1, 1);
  LISPOL = 0;
  for (int32_t n : list) LISTA[LISPOL++] = n;
  LIklu = static_cast<int>(keys.size());
  for (size_t j = 0; j < keys.size(); ++j) NRsor[j] = keys[j];
  NRsorZ = 0;
  rettest::keys(answers);
  EXPECT_EQ(LISsor(), 0);
  return std::vector<int32_t>(LISTA, LISTA + LISPOL);
}

// The expected order: readable documents by their key parts (a missing
// part after every present one, as the byte 127 orders), then by number;
// the deleted ones after them in list order; each number once.
std::vector<int32_t> expected(const std::vector<int32_t>& list, const std::function<Part(const Doc&)>& key,
                              bool descending) {
  std::vector<int32_t> readable, unreadable;
  for (int32_t n : list) {
    std::vector<int32_t>& to = modelDoc(n)->deleted ? unreadable : readable;
    if (std::find(to.begin(), to.end(), n) == to.end()) to.push_back(n);
  }
  auto less = [&](int32_t a, int32_t b) {
    const Part pa = key(*modelDoc(a)), pb = key(*modelDoc(b));
    if (pa != pb) {
      if (!pa) return false;
      if (!pb) return true;
      return *pa < *pb;
    }
    return a < b;
  };
  std::sort(readable.begin(), readable.end(), less);
  if (descending) std::reverse(readable.begin(), readable.end());
  readable.insert(readable.end(), unreadable.begin(), unreadable.end());
  return readable;
}

bool workFilesLeft() {
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().extension() == ".SOR" || e.path().extension() == ".sor") return true;
  return false;
}

// Key screen accepted, missing subfields omitted, then the direction.
const char* kAscending = "\\ENTE \\ENTE \\ENTE";
const char* kDescending = "\\ENTE \\ENTE M";

TEST(ListSort, LetterKeyOrdersByCollationAndKeepsEveryEntry) {
  big();
  const std::vector<int32_t> list = mixedList(1500);
  const std::vector<int32_t> got = sortList(list, {A100}, kAscending);
  EXPECT_EQ(got, expected(list, [](const Doc& d) { return letters(d, A100); }, false));
  EXPECT_FALSE(workFilesLeft());
  EXPECT_EQ(LISwsk, 1);
}

TEST(ListSort, DigitKeyOrdersNumericallyDescending) {
  big();
  const std::vector<int32_t> list = mixedList(800);
  const std::vector<int32_t> got = sortList(list, {C260 | 0x2000}, kDescending);
  // Descending: the missing values (byte 127) first, then from the largest.
  std::vector<int32_t> want = expected(list, [](const Doc& d) { return digits(d, C260); }, true);
  EXPECT_EQ(got, want);
}

TEST(ListSort, RightAdjustedKeySortsNumbersByValue) {
  big();
  const std::vector<int32_t> list = mixedList(600);
  const std::vector<int32_t> got = sortList(list, {C260 | 0x1000}, kAscending);
  EXPECT_EQ(got, expected(list, [](const Doc& d) { return digits(d, C260); }, false));
}

TEST(ListSort, TwoKeysPlainAndElementByElement) {
  const std::vector<int32_t> n = fresh("sx", std::string(kStructure) +
                                                  "doc\n100 $a AB CD\n245 $a X\n"
                                                  "doc\n100 $a AB\n245 $a Z\n"
                                                  "doc\n245 $a A\n");
  const std::vector<int32_t> list = {n[0], n[1], n[2]};
  struct Case {
    const char* answers;
    std::vector<int32_t> order;
  };
  const Case cases[] = {
      // Omitted: the title alone ("A") orders first.
      {"\\ENTE \\ENTE \\ENTE", {n[2], n[0], n[1]}},
      {"\\ENTE \\ENTE K", {n[2], n[1], n[0]}},
      // The missing author at the start or at the end.
      {"\\ENTE P \\ENTE", {n[2], n[0], n[1]}},
      {"\\ENTE K K", {n[1], n[0], n[2]}},
      {"\\ENTE P N", {n[0], n[1], n[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    EXPECT_EQ(sortList(list, {A100, A245}, c.answers), c.order);
  }
}

TEST(ListSort, KeysTypedInTheDialog) {
  const std::vector<int32_t> n = fresh("st", std::string(kStructure) +
                                                  "doc\n260 $c 1999\n"
                                                  "doc\n260 $c rok 12a3\n"
                                                  "doc\n260 $c 7\n");
  LIklu = 0;
  // Field 260, subfield c, digits only; no second key; accepted; ascending.
  const std::vector<int32_t> got = sortList({n[0], n[1], n[2]}, {}, "260 \\ENTE c \\ENTE C \\ENTE \\ENTE \\ENTE \\ENTE");
  EXPECT_EQ(got, (std::vector<int32_t>{n[2], n[1], n[0]}));
  EXPECT_EQ(LIklu, 1);
  EXPECT_EQ(NRsor[0], C260 | 0x2000);
}

TEST(ListSort, NoFreeWorkFileNameLeavesTheListUnchanged) {
  big();
  for (char c = 'a'; c <= 'y'; ++c) {
    std::FILE* f = std::fopen((std::string("QEL") + static_cast<char>(c - 32) + ".SOR").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  const std::vector<int32_t> list = mixedList(50);
  const std::vector<int32_t> got = sortList(list, {A100}, kAscending);
  EXPECT_EQ(got, list);
  for (char c = 'a'; c <= 'y'; ++c) std::remove((std::string("QEL") + static_cast<char>(c - 32) + ".SOR").c_str());
}

// The key screen's list: each key's number, field, subfield and
// adjustment in their columns, the current set at row 21.
TEST(ListSort, KeyScreenListsTheKeys) {
  big();
  struct Shown {
    const char* field;
    const char* sub;
    const char* adjust;  // columns 60-62
  };
  struct Case {
    std::vector<int> keys;
    std::vector<Shown> rows;
    int set;
    const char* setName;
  } cases[] = {
      {{A100 | 0x2000, C260 | 0x1000, X650}, {{"100", "a", "(C)"}, {"260", "c", "(P)"}, {"650", "x", "   "}}, 3,
       "Moje klucze"},
      {{B245}, {{"245", "b", "   "}}, 0, ""},
  };
  for (const Case& c : cases) {
    LIklu = static_cast<int>(c.keys.size());
    for (size_t j = 0; j < c.keys.size(); ++j) NRsor[j] = c.keys[j];
    NRsorZ = c.set;
    std::memset(NRsorN, ' ', 40);
    std::memcpy(NRsorN, c.setName, std::strlen(c.setName));
    EXPECT_EQ(LISsor4e(), 0);
    for (size_t j = 0; j < c.rows.size(); ++j) {
      std::string row = screen(4 + static_cast<int>(j));
      row.resize(80, ' ');
      EXPECT_EQ(row.substr(10, 9), "Klucz  " + std::to_string(j + 1) + ":") << j;
      EXPECT_EQ(row.substr(30, 3), c.rows[j].field) << j;
      EXPECT_EQ(row[43], '/') << j;
      EXPECT_EQ(row.substr(46, 1), c.rows[j].sub) << j;
      EXPECT_EQ(row.substr(60, 3), c.rows[j].adjust) << j;
    }
    std::string row21 = screen(21);
    row21.resize(80, ' ');
    if (c.set != 0) {
      EXPECT_EQ(row21.substr(0, 18), "zestaw kluczy  3: ");
      EXPECT_EQ(row21.substr(18, 11), c.setName);
    } else {
      EXPECT_EQ(row21.find("zestaw kluczy"), std::string::npos);
    }
  }
}

// Keys typed in the dialog, one at a time: a field, its subfield and the
// adjustment; an unknown field (275) or subfield (270) asks again, an
// empty subfield asks the field again, an empty field ends the keys.
TEST(ListSort, OneTypedKey) {
  big();
  struct Case {
    const char* keys;
    int result;
    int message;  // the last one shown, 0 none
  } cases[] = {
      {"260 \\ENTE c \\ENTE C", C260 | 0x2000, 0},
      {"100 \\ENTE d \\ENTE P", D100 | 0x1000, 0},
      {"245 \\ENTE a \\ENTE L", A245, 0},
      {"999 \\ENTE \\ESC 245 \\ENTE b \\ENTE L", B245, 275},
      {"100 \\ENTE x \\ENTE \\ESC 100 \\ENTE a \\ENTE C", A100 | 0x2000, 270},
      {"100 \\ENTE \\ENTE 650 \\ENTE y \\ENTE P", Y650 | 0x1000, 0},  // empty subfield: the field again
      {"\\ENTE", -1, 0},
  };
  for (const Case& c : cases) {
    BLAtek[0] = 0;
    rettest::keys(c.keys);
    EXPECT_EQ(LISsor4h(2), c.result) << c.keys;
    EXPECT_EQ(qeltest::last_message(), c.message) << c.keys;
  }
  // The whole dialog: keys until an empty field, the current set cleared.
  NRsorZ = 5;
  rettest::keys("260 \\ENTE c \\ENTE L 100 \\ENTE a \\ENTE P \\ENTE");
  EXPECT_EQ(LISsor4g(), 0);
  EXPECT_EQ(LIklu, 2);
  EXPECT_EQ(NRsor[0], C260);
  EXPECT_EQ(NRsor[1], A100 | 0x1000);
  EXPECT_EQ(NRsorZ, 0);
  rettest::keys("\\ENTE");
  EXPECT_EQ(LISsor4g(), -1);
  EXPECT_EQ(LIklu, 0);
}

}  // namespace

}  // namespace sort_test
