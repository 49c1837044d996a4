// Random ADDKEY, DELKEY and MODKEY against a model, with a GETKEY probe in a
// random mode after every operation, full walks and tree checks at
// checkpoints, and the files closed and reopened between them.

#include "storage/btree/btmodel.h"

#include <memory>

#include "support/harness.h"

namespace btree_model_test {

using namespace bttest;

namespace {

struct IndexSetup {
  const char* file;
  int32_t L;
  const char* symbol;
  const char* type;
  int elements;
  char dups;
  int dl;
  size_t target;  // the model grows to about this many entries
};

// Type A 72-byte keys with duplicates (m = 2), a long-integer key, a 32-byte
// key without duplicates, an unsigned-word key of order 1 and a two-word
// signed key.
const IndexSetup kSetups[] = {
    {"ma.ind", 512, "TA", "A ", 72, 'D', 6, 1500}, {"ma.ind", 512, "LI", "L ", 1, 'D', 4, 2500},
    {"ma.ind", 512, "NK", "A ", 32, 'N', 0, 2000}, {"mb.ind", 112, "O1", "U ", 8, 'D', 0, 600},
    {"mb.ind", 112, "BW", "B ", 2, 'N', 3, 800},
};

class BtreeModel : public BtTest {
 protected:
  std::mt19937 rng{20240611};
  std::vector<std::unique_ptr<IndexModel>> models;
  std::vector<int> modelFile;  // which file: 0 ma, 1 mb
  int32_t handles[2] = {0, 0};
  std::vector<std::vector<Bytes>> pools;

  int32_t rnd(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

  Bytes randomKey(size_t i) {
    const IndexModel& m = *models[i];
    Bytes k(static_cast<size_t>(m.kb), 0);
    if (m.type == 'A') {
      // Coded keys: a few significant bytes, zeros after; both halves of
      // the byte range.
      static const uint8_t firsts[] = {0x01, 0x41, 0x7F, 0x80, 0xC0, 0xFF};
      k[0] = firsts[rnd(0, 5)];
      int len = rnd(1, 6);
      for (int j = 1; j < len; ++j) k[static_cast<size_t>(j)] = static_cast<uint8_t>(rnd(0, 255));
    } else {
      for (size_t w = 0; w < k.size(); w += 4) {
        int32_t v = w == 0 ? rnd(INT32_MIN, INT32_MAX) : rnd(-2, 2);
        Bytes wk = wordKey(v);
        std::copy(wk.begin(), wk.end(), k.begin() + static_cast<long>(w));
      }
    }
    return k;
  }

  Bytes randomData(size_t i) {
    Bytes d(static_cast<size_t>(models[i]->dl));
    for (auto& b : d) b = static_cast<uint8_t>(rnd(0, 255));
    return d;
  }

  void openAll(char letter) {
    ASSERT_EQ(OPENX("ma.ind", letter, &handles[0]), 0);
    ASSERT_EQ(OPENX("mb.ind", letter, &handles[1]), 0);
  }
  void closeAll() {
    ASSERT_EQ(CLOSEX(handles[0]), 0);
    ASSERT_EQ(CLOSEX(handles[1]), 0);
  }

  void SetUp() override {
    BtTest::SetUp();
    ASSERT_EQ(MAKEX("ma.ind", 512), 0);
    ASSERT_EQ(MAKEX("mb.ind", 112), 0);
    openAll('W');
    for (const IndexSetup& s : kSetups) {
      int f = std::string(s.file) == "ma.ind" ? 0 : 1;
      ASSERT_EQ(CREATXa(handles[f], s.symbol, s.elements, s.type, s.dups, s.dl), 0) << s.symbol;
      models.push_back(std::make_unique<IndexModel>(s.symbol, s.type[0], DLKLU(s.type[0], s.elements), s.dl, s.dups));
      modelFile.push_back(f);
    }
    for (size_t i = 0; i < models.size(); ++i) {
      pools.emplace_back();
      for (size_t j = 0; j < kSetups[i].target / 3 + 50; ++j) pools.back().push_back(randomKey(i));
    }
  }

  // One random change, with the result the model predicts.
  std::string step(size_t i) {
    IndexModel& m = *models[i];
    const int32_t h = handles[modelFile[i]];
    const char* sym = m.symbol.c_str();
    const auto& pool = pools[i];
    bool grow = m.entries.size() < kSetups[i].target;
    int dice = rnd(0, 99);
    if (dice < (grow ? 60 : 40)) {
      Bytes k = pool[static_cast<size_t>(rnd(0, static_cast<int32_t>(pool.size()) - 1))];
      int32_t ref = rnd(-3, 400);
      Bytes d = randomData(i);
      int want = m.entries.count({k, ref})   ? (m.dups == 'N' ? ST_KEYEXISTS : ST_PAIREXISTS)
                 : m.dups == 'N' && m.hasKey(k) ? ST_KEYEXISTS
                                                : 0;
      int rc = ADDKEY(h, sym, k.data(), ref, d.data());
      if (rc != want) return m.symbol + " ADDKEY " + std::to_string(rc) + ", want " + std::to_string(want);
      if (rc == 0) m.entries[{k, ref}] = d;
    } else if (dice < 90 || m.entries.empty()) {
      std::pair<Bytes, int32_t> p;
      if (!m.entries.empty() && rnd(0, 9) < 8) {
        auto it = m.entries.begin();
        std::advance(it, rnd(0, static_cast<int32_t>(m.entries.size()) - 1));
        p = it->first;
      } else {
        p = {pool[static_cast<size_t>(rnd(0, static_cast<int32_t>(pool.size()) - 1))], rnd(-3, 400)};
      }
      int want = m.entries.count(p) ? 0 : ST_NOKEY;
      int rc = DELKEY(h, sym, p.first.data(), p.second);
      if (rc != want) return m.symbol + " DELKEY " + std::to_string(rc) + ", want " + std::to_string(want);
      if (rc == 0) m.entries.erase(p);
    } else {
      auto it = m.entries.begin();
      std::advance(it, rnd(0, static_cast<int32_t>(m.entries.size()) - 1));
      Bytes d = randomData(i);
      int32_t ref = it->first.second + (rnd(0, 4) == 0 ? 1 : 0);
      bool present = m.entries.count({it->first.first, ref}) != 0;
      int rc = MODKEY(h, sym, it->first.first.data(), ref, d.data());
      if (rc != (present ? 0 : ST_NOKEY)) return m.symbol + " MODKEY " + std::to_string(rc);
      if (rc == 0) m.entries[{it->first.first, ref}] = d;
    }
    return "";
  }

  // A probe in a random mode near an entry, or anywhere.
  std::string probe(size_t i) {
    static const char modes[] = "AZEFGNM>DCPR<";
    const IndexModel& m = *models[i];
    char mode = modes[rnd(0, 12)];
    Bytes k;
    int32_t ref;
    if (!m.entries.empty() && rnd(0, 2) != 0) {
      auto it = m.entries.begin();
      std::advance(it, rnd(0, static_cast<int32_t>(m.entries.size()) - 1));
      k = it->first.first;
      ref = it->first.second + rnd(-1, 1);
    } else {
      k = pools[i][static_cast<size_t>(rnd(0, static_cast<int32_t>(pools[i].size()) - 1))];
      ref = rnd(0, 20) == 0 ? (rnd(0, 1) ? INT32_MAX : INT32_MIN) : rnd(-5, 405);
    }
    return m.probe(handles[modelFile[i]], k, ref, mode);
  }

  void checkpoint(int at) {
    for (auto& m : models) {
      const int32_t h = handles[modelFile[&m - &models[0]]];
      ASSERT_EQ(m->check(h), "") << "at " << at;
    }
    closeAll();
    // The file as written: every page but a root at least half full.
    for (auto& m : models) {
      std::vector<Entry> es;
      const char* file = modelFile[&m - &models[0]] == 0 ? "ma.ind" : "mb.ind";
      ASSERT_EQ(walkTree(file, m->symbol, true, &es), "") << "at " << at;
      ASSERT_EQ(m->sameAs(es), "") << "at " << at;
    }
    // Read back through a read-only open, then go on writing.
    openAll('R');
    for (auto& m : models) ASSERT_EQ(m->walks(handles[modelFile[&m - &models[0]]]), "") << "at " << at;
    closeAll();
    openAll(at % 2 ? 'X' : 'W');
  }
};

// (20,000 in the sanitizer build's run.)
TEST_F(BtreeModel, HundredThousandRandomChanges) {
  const int kSteps = qeltest::scaled(100000, 20000);
  for (int n = 1; n <= kSteps; ++n) {
    size_t i = static_cast<size_t>(rnd(0, static_cast<int32_t>(models.size()) - 1));
    std::string fault = step(i);
    ASSERT_EQ(fault, "") << "step " << n;
    fault = probe(i);
    ASSERT_EQ(fault, "") << "step " << n;
    if (n % 10000 == 0) {
      checkpoint(n);
      if (HasFatalFailure()) return;
    }
  }
  for (auto& m : models) EXPECT_GT(m->entries.size(), 100u) << m->symbol;
}

}  // namespace

}  // namespace btree_model_test
