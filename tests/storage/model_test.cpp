// Random record operations checked against a model held in memory, across
// closes and reopens with every write letter.

#include "storage/blockfile.h"
#include "storage/storetest.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

namespace model_test {

using namespace storetest;

namespace {

// Drives one file per block length through a seeded random mix of adds, rewrites, deletes and
// reads, and mirrors each accepted change in a map from record number to expected bytes. After
// every operation the file's record count must equal the map's size. At every 150th operation the
// file is closed, checked on disk, read back in full through an 'R' open and reopened for writing,
// so the handle changes while the map carries on.
class Model : public StoreTest {};

struct Shape {
  int L;
  int maxLength;
  int operations;
};

// The map must not be empty: size() - 1 would wrap around to a huge upper bound.
int32_t pick(std::mt19937& rng, const std::map<int32_t, Bytes>& m) {
  std::uniform_int_distribution<size_t> d(0, m.size() - 1);
  auto it = m.begin();
  std::advance(it, static_cast<long>(d(rng)));
  return it->first;
}

void checkAll(int32_t h, const std::map<int32_t, Bytes>& model) {
  for (const auto& [n, want] : model) {
    // The 16 spare bytes let a record that comes back too long show up in len instead of being cut
    // to the expected size.
    Bytes b(want.size() + 16, 0xCD);
    int32_t len = static_cast<int32_t>(b.size());
    ASSERT_EQ(GETREC(h, n, b.data(), &len), 0) << n;
    ASSERT_EQ(len, static_cast<int32_t>(want.size())) << n;
    ASSERT_TRUE(std::equal(want.begin(), want.end(), b.begin())) << n;
  }
}

TEST_F(Model, RandomOperationsAgreeWithTheModel) {
  const Shape shapes[] = {{1, 120, 700}, {13, 2500, 1500}, {246, 6000, 2000}, {1014, 7000, 1500}, {4096, 9000, 800}};
  const char letters[] = {'W', 'V', 'X'};
  for (const Shape& s : shapes) {
    SCOPED_TRACE("block length " + std::to_string(s.L));
    std::string name = "M" + std::to_string(s.L) + ".DAT";
    ASSERT_EQ(MAKEF(name.c_str(), s.L), 0);
    // A fixed seed per block length makes a failing run repeatable; length 1 gives 7936.
    std::mt19937 rng(static_cast<uint32_t>(s.L) * 7919u + 17u);
    std::uniform_int_distribution<int> pct(0, 99);
    std::uniform_int_distribution<int> lenDist(0, s.maxLength);
    std::map<int32_t, Bytes> model;
    char letter = 'W';
    int32_t h = openOk(name, letter);
    uint32_t seed = 1;

    for (int op = 0; op < s.operations; ++op) {
      int r = pct(rng);
      if (op > 0 && op % 150 == 0) {
        // Close, check the whole file on the disk, reopen with another letter.
        ASSERT_EQ(CLOSEF(h), 0);
        std::vector<int32_t> recs;
        ASSERT_EQ(checkSound(name, &recs), "");
        std::vector<int32_t> keys;
        for (const auto& kv : model) keys.push_back(kv.first);
        // The map iterates in ascending order, so this compares the order of the record numbers as
        // well as the set.
        ASSERT_EQ(recs, keys);
        ASSERT_EQ(btREST(name.c_str(), 0, nullptr), 0);
        int32_t ro = openOk(name, 'R');
        checkAll(ro, model);
        ASSERT_EQ(CLOSEF(ro), 0);
        letter = letters[pct(rng) % 3];
        h = openOk(name, letter);
      }
      // An empty model forces an add, which is what lets the other branches call pick.
      if (model.empty() || r < 35) {
        int32_t len = lenDist(rng);
        if (pct(rng) < 5) len = 0;
        if (pct(rng) < 5) len = s.L * (1 + pct(rng) % 3);
        // At least one block of data is needed even for length 0, because the model then expects
        // s.L bytes: with s.L 13, length 0 stores 13 bytes.
        Bytes d = pattern(std::max(len, s.L), seed++);
        int32_t n = 0;
        int append = pct(rng) < 10;
        int rc = ADDREC(h, &n, d.data(), len, append);
        // 258 counts as success too: the record is entered in the model just as for 0.
        ASSERT_TRUE(rc == 0 || rc == 258) << rc;
        ASSERT_EQ(model.count(n), 0u) << "number given twice: " << n;
        if (append) {
          // The first block is the last one of the file: above every number.
          int32_t blocks = 0;
          INFORMr(h, &blocks);
          ASSERT_EQ(n, blocks);
          ASSERT_TRUE(model.empty() || model.rbegin()->first < n);
        }
        model[n] = Bytes(d.begin(), d.begin() + (len == 0 ? s.L : len));
      } else if (r < 60) {
        int32_t n = pick(rng, model);
        int32_t len = lenDist(rng);
        if (pct(rng) < 5) len = 0;
        Bytes d = pattern(std::max(len, s.L), seed++);
        int rc = PUTREC(h, n, d.data(), len);
        ASSERT_TRUE(rc == 0 || rc == 258) << rc;
        model[n] = Bytes(d.begin(), d.begin() + (len == 0 ? s.L : len));
      } else if (r < 80) {
        int32_t n = pick(rng, model);
        ASSERT_EQ(DELREC(h, n), 0);
        model.erase(n);
        Bytes b(8);
        int32_t len = 8;
        ASSERT_EQ(GETREC(h, n, b.data(), &len), 517);
      } else {
        int32_t n = pick(rng, model);
        const Bytes& want = model[n];
        std::uniform_int_distribution<int32_t> capDist(0, static_cast<int32_t>(want.size()) + 10);
        int32_t cap = capDist(rng);
        // One byte beyond the capacity passed to GETREC shows an overrun. For a 120-byte record
        // and cap 50, len must be 50 and b[50] still 0xCD.
        Bytes b(static_cast<size_t>(cap) + 1, 0xCD);
        int32_t len = cap;
        ASSERT_EQ(GETREC(h, n, b.data(), &len), 0);
        int32_t expect = std::min<int32_t>(cap, static_cast<int32_t>(want.size()));
        ASSERT_EQ(len, expect);
        ASSERT_TRUE(std::equal(want.begin(), want.begin() + expect, b.begin()));
        ASSERT_EQ(b[static_cast<size_t>(expect)], 0xCD);
      }
      char path[64], type;
      int32_t L = 0, records = 0, freeCount = 0, ix = 0;
      ASSERT_EQ(INFORD(h, path, &type, &L, &records, &freeCount, &ix), 0);
      ASSERT_EQ(records, static_cast<int32_t>(model.size()));
      ASSERT_GE(freeCount, 4);
    }
    ASSERT_EQ(CLOSEF(h), 0);
    ASSERT_EQ(checkSound(name), "");
    h = openOk(name, 'R');
    checkAll(h, model);
    ASSERT_EQ(CLOSEF(h), 0);
  }
}

}  // namespace

}  // namespace model_test
