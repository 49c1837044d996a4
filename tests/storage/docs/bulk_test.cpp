// 10,000 documents written in the search-with-modification access with the
// journal on, then 1,000 modifications and 1,000 deletions: every document
// reads back as written, every key is found, the indexes equal the keys
// rebuilt from the documents, and the change log has one line per
// operation.
#include <cstring>
#include <map>
#include <string>

#include "console/KODUJ.h"
#include "console/MENU.h"
#include "docstest.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/btree.h"
#include "tests/support/fixture.h"
#include "tests/support/harness.h"

namespace docs_bulk_test {

using docstest::DocsTest;

namespace {

const char* kBase =
    "index AU autor 40 flags 02\n"
    "index TY tytul 60 flags 44\n"
    "index HA hasla 30 flags 08\n"
    "index NR numer 10 flags 01\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245 index TY\n"
    "sub a key 0/1\n"
    "sub b key 0/2\n"
    "sub c key 1/1\n"
    "field 650\n"
    "sub x index HA\n"
    "field 001\n"
    "sub n index NR\n";

// The text form of document n in version v (0 as first written).
std::string docText(int n, int v) {
  std::string s = "100 $a Autor " + std::to_string(n % 97) + ", Żaneta\n";
  s += "245 $a Tytuł " + std::to_string(n) + (v ? " zmieniony " + std::to_string(v) : std::string()) +
       " $b część " + std::to_string(n % 13) + " $c seria " + std::to_string(n % 7) + "\n";
  s += "650 $x hasło" + std::to_string(n % 31) + " słowo" + std::to_string(n % 17) + "\n";
  s += "001 $n " + std::to_string(n * 3 + v) + "\n";
  return s;
}

int32_t superiorOf(int n) { return n % 10 == 0 ? n - 9 : 0; }

// The stored texts and directory of the document in the record buffer.
std::string image() {
  std::string s(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1));
  for (int i = 0; i < OPIdok1.h.count; ++i)
    s += std::to_string(OPIdok1.e[i].element) + ":" + std::to_string(OPIdok1.e[i].position) + ";";
  return s + std::to_string(OPIdok1.h.superior);
}

std::string expectedImage(int n, int v, int32_t superior) {
  qelfix::Document d;
  qelfix::parseDocument(docText(n, v), d);
  d.superior = superior;
  qelfix::load(d);
  return image();
}

class Bulk : public DocsTest {};

// (2,000 documents in the sanitizer build's run: twenty groups still.)
TEST_F(Bulk, TenThousandDocumentsModifiedAndDeleted) {
  const int kDocs = qeltest::scaled(10000, 2000), kMods = kDocs / 10, kDels = kDocs / 10;
  ASSERT_EQ(qelfix::build("kat", kBase, 1014), "");
  ASSERT_EQ(qelfix::open("kat", 'c', 1), 0);
  MENwskI = kMenIChangeLog;
  std::map<int, int> version;  // live documents and their versions
  std::vector<int32_t> num(kDocs + 1, 0);  // the number of the n-th document
  for (int n = 1; n <= kDocs; ++n) {
    qelfix::Document d;
    qelfix::parseDocument(docText(n, 0), d);
    d.superior = superiorOf(n) ? num[static_cast<size_t>(superiorOf(n))] : 0;
    ASSERT_TRUE(qelfix::load(d));
    ASSERT_EQ(PISZbaz(0, 0), 0);
    ASSERT_GT(nrdok, num[static_cast<size_t>(n - 1)]);
    num[static_cast<size_t>(n)] = nrdok;
    ASSERT_EQ(KLbaz(1, -1, -1), 0);
    if (d.superior) {
      ASSERT_EQ(KLUhie(0, nrdok, d.superior, 1), 0);
    }
    version[n] = 0;
  }
  // Modifications of every 10th document from 7 on, deletions of every
  // 10th from 3 on.
  std::vector<std::pair<char, int>> ops;
  for (int i = 0; i < kMods; ++i) {
    const int n = 7 + 10 * i;
    const int32_t r = num[static_cast<size_t>(n)];
    ASSERT_EQ(CZYTbaz(0, r), 0);
    nrdok = r;
    ASSERT_EQ(KLbaz(0, -1, -1), 0);
    qelfix::Document d;
    qelfix::parseDocument(docText(n, 1), d);
    d.superior = OPIdok1.h.superior;
    ASSERT_TRUE(qelfix::load(d));
    ASSERT_EQ(PISZbaz(0, r), 0);
    ASSERT_EQ(KLbaz(1, -1, -1), 0);
    version[n] = 1;
    ops.emplace_back('M', r);
  }
  for (int i = 0; i < kDels; ++i) {
    const int n = 3 + 10 * i;
    const int32_t r = num[static_cast<size_t>(n)];
    ASSERT_EQ(CZYTbaz(0, r), 0);
    nrdok = r;
    ASSERT_EQ(KLbaz(0, -1, -1), 0);
    ASSERT_EQ(USUZbaz(0, r), 0);
    version.erase(n);
    ops.emplace_back('U', r);
  }

  // Every document reads back as written; its title key is found.
  EXPECT_EQ(CZYTbaz(0, num[kDocs] + 1), -1);
  for (int n = 1; n <= kDocs; ++n) {
    auto it = version.find(n);
    const int32_t r = num[static_cast<size_t>(n)];
    int rc = CZYTbaz(0, r);
    if (it == version.end()) {
      ASSERT_EQ(rc, 1) << n;
      continue;
    }
    ASSERT_EQ(rc, 0) << n;
    const std::string got = image();
    const int32_t sup = superiorOf(n) ? num[static_cast<size_t>(superiorOf(n))] : 0;
    ASSERT_EQ(got, expectedImage(n, it->second, sup)) << n;
    std::string title = qelfix::mz("Tytuł " + std::to_string(n) +
                                   (it->second ? " zmieniony 1" : std::string()) + " część " +
                                   std::to_string(n % 13)) + '\xFD';
    uint8_t key[72];
    int start = 0;
    int len = KODt0(reinterpret_cast<const uint8_t*>(title.data()), &start, static_cast<int>(title.size()) - 1, key,
                    72, 0x44 * 256 + 1, 0);
    ASSERT_GT(len, 0);
    int32_t ref = r;
    ASSERT_EQ(GETKEY(id[0][1], "TY", key, &ref, 'G', nullptr, 0, nullptr), 0) << n;
    EXPECT_EQ(ref, r);
  }
  std::vector<qelfix::Key> stored = qelfix::dumpIndexes();
  qelfix::close();
  std::vector<qelfix::Key> rebuilt = qelfix::rebuiltKeys("kat", "odbud");
  EXPECT_EQ(stored.size(), rebuilt.size());
  EXPECT_TRUE(stored == rebuilt);

  std::vector<std::string> log = docstest::lines("kat.log");
  ASSERT_EQ(log.size(), static_cast<size_t>(kDocs + kMods + kDels));
  for (int n = 1; n <= kDocs; ++n) {
    ASSERT_EQ(docstest::logLetter(log[static_cast<size_t>(n - 1)]), 'W');
    ASSERT_EQ(docstest::logNumber(log[static_cast<size_t>(n - 1)]), num[static_cast<size_t>(n)]);
  }
  for (size_t i = 0; i < ops.size(); ++i) {
    ASSERT_EQ(docstest::logLetter(log[kDocs + i]), ops[i].first);
    ASSERT_EQ(docstest::logNumber(log[kDocs + i]), ops[i].second);
  }
}

}  // namespace

}  // namespace docs_bulk_test
