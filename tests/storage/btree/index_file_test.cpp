// Index files, their directory and index definitions; the tree shapes that
// single operations leave; the tree check.

#include "platform/dosfile.h"
#include "storage/btree.h"
#include "storage/lebytes.h"
#include "storage/btree/btsupport.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace btree_index_file_test {

using namespace bttest;

namespace {

class IndexFile : public BtTest {
 protected:
  // Creates an index file and opens it for writing.
  int32_t create(const std::string& name, int32_t L, char letter = 'W') {
    EXPECT_EQ(MAKEX(name.c_str(), L), 0);
    int32_t h = 0;
    EXPECT_EQ(OPENX(name.c_str(), letter, &h), 0);
    return h;
  }
  int32_t open(const std::string& name, char letter) {
    int32_t h = 0;
    EXPECT_EQ(OPENX(name.c_str(), letter, &h), 0);
    return h;
  }
};

Bytes key8(const std::string& s) {
  Bytes k(8, 0);
  for (size_t i = 0; i < s.size() && i < 8; ++i) k[i] = static_cast<uint8_t>(s[i]);
  return k;
}

bool anyEntryInUse() {
  for (const OpenFileEntry& e : metrpo)
    if (e.handle != 0) return true;
  return false;
}

// Keys of an 8-byte index in order, from GETKEY A and N.
std::vector<std::pair<std::string, int32_t>> walk(int32_t h, const char* sym) {
  std::vector<std::pair<std::string, int32_t>> out;
  Bytes k(8, 0);
  int32_t ref = 0;
  int rc = GETKEY(h, sym, k.data(), &ref, 'A', nullptr, 0, nullptr);
  while (rc == 0 && out.size() < 100000) {
    out.emplace_back(std::string(k.begin(), k.end()), ref);
    rc = GETKEY(h, sym, k.data(), &ref, 'N', nullptr, 0, nullptr);
  }
  EXPECT_TRUE(rc == ST_NOKEY || rc == ST_EMPTYINDEX) << rc;
  return out;
}

}  // namespace

TEST_F(IndexFile, NewFileHasNoDirectoryAndOpensEmpty) {
  ASSERT_EQ(MAKEX("ix.ind", 2048), 0);
  RawFile r = rawFile("ix.ind");
  EXPECT_EQ(r.type, 'B');
  EXPECT_EQ(r.firstDir, 0);
  int32_t h = open("ix.ind", 'R');
  EXPECT_NE(h, 0);
  EXPECT_EQ(CLOSEX(h), 0);
  EXPECT_FALSE(anyEntryInUse());
}

TEST_F(IndexFile, FileLevelRefusals) {
  EXPECT_EQ(MAKEX("ix.ind", 0), ST_MAKEXLEN);
  EXPECT_EQ(MAKEX("ix.ind", 4097), ST_MAKEXLEN);
  // A directory record could not hold a single descriptor.
  EXPECT_EQ(MAKEX("ix.ind", 99), ST_MAKEXLEN);
  EXPECT_EQ(MAKEX("ix.ind", 100), 0);
  // A data file is not an index file: refused and closed again.
  ASSERT_EQ(MAKEF("data.baz", 512), 0);
  int32_t h = 0;
  EXPECT_EQ(OPENX("data.baz", 'R', &h), ST_NOTINDEX);
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(anyEntryInUse());
  // Index calls on a handle that is not open.
  EXPECT_EQ(CLOSEX(77), ST_NOTOPEN);
  EXPECT_EQ(CREATXa(77, "AB", 1, "L ", 'D', 0), ST_NOTOPEN);
}

TEST_F(IndexFile, SecondOpenSharesTheHandle) {
  int32_t w = create("ix.ind", 1024);
  ASSERT_EQ(CREATXa(w, "AB", 8, "A ", 'D', 0), 0);
  int32_t again = 0;
  ASSERT_EQ(OPENX("ix.ind", 'W', &again), 0);
  EXPECT_EQ(again, w);
  EXPECT_EQ(CLOSEX(again), 0);  // only the count drops
  int32_t keys = -1;
  EXPECT_EQ(INFORB(w, "AB", &keys), 'D');
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(CLOSEX(w), 0);
  EXPECT_EQ(rawFile("ix.ind").indexes.size(), 1u);
}

// CREATXa: sizes that follow from a definition, and the refusals.
struct CreateCase {
  int32_t L;
  const char* type;
  int32_t elements;
  char dups;
  int32_t dl;
  int rc;
  int kb, e, m;  // expected when rc is 0
};

class CreateIndex : public IndexFile, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateIndex, SizesOrRefusal) {
  const CreateCase& c = GetParam();
  int32_t h = create("ix.ind", c.L);
  ASSERT_EQ(CREATXa(h, "xy", c.elements, c.type, c.dups, c.dl), c.rc);
  ASSERT_EQ(CLOSEX(h), 0);
  RawFile r = rawFile("ix.ind");
  if (c.rc != 0) {
    EXPECT_TRUE(r.indexes.empty());
    return;
  }
  ASSERT_EQ(r.indexes.size(), 1u);
  const RawIndex& x = r.indexes[0];
  EXPECT_EQ(x.symbol, "XY");
  EXPECT_EQ(x.kb, c.kb);
  EXPECT_EQ(x.e, c.e);
  EXPECT_EQ(x.m, c.m);
  EXPECT_EQ(x.elements, c.elements);
  EXPECT_EQ(x.type, c.type[0] & ~0x20);
  EXPECT_EQ(x.type2, c.type[1]);
  EXPECT_EQ(x.dl, c.dl);
  EXPECT_EQ(x.dups, c.dups & ~0x20);
  EXPECT_EQ(x.root, 0);
  EXPECT_EQ(r.indexCount, 1);

  h = open("ix.ind", 'R');
  int32_t elements = 0, count = -1, dl = -1;
  char type[2];
  char dups = 0;
  ASSERT_EQ(INFORMd(h, "XY", &elements, type, &dups, &count, &dl), 0);
  EXPECT_EQ(elements, c.elements);
  EXPECT_EQ(type[0], c.type[0] & ~0x20);
  EXPECT_EQ(dups, c.dups & ~0x20);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dl, c.dl);
  EXPECT_EQ(INFORB(h, "xy", &count), c.dups & ~0x20);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CreateIndex,
    ::testing::Values(CreateCase{2048, "a ", 10, 'd', 6, 0, 10, 24, 42},
                      CreateCase{2048, "b ", 3, 'N', 0, 0, 12, 20, 50},
                      CreateCase{2048, "L ", 1, 'D', 0, 0, 4, 12, 84},
                      CreateCase{2048, "U*", 2, 'N', 5, 0, 8, 24, 42},
                      CreateCase{2048, "A ", 240, 'D', 127, 0, 240, 376, 2},
                      CreateCase{112, "A ", 32, 'D', 0, 0, 32, 40, 1},
                      CreateCase{2048, "A ", 241, 'D', 0, ST_KEYTOOLONG, 0, 0, 0},
                      CreateCase{2048, "B ", 61, 'D', 0, ST_KEYTOOLONG, 0, 0, 0},
                      CreateCase{2048, "A ", 8, 'D', 128, ST_BADLENGTH, 0, 0, 0},
                      CreateCase{2048, "A ", 8, 'D', -1, ST_BADLENGTH, 0, 0, 0},
                      CreateCase{256, "A ", 120, 'D', 0, ST_KEYTOOLONG, 0, 0, 0},
                      CreateCase{2048, "Q ", 8, 'D', 0, ST_BADKIND, 0, 0, 0},
                      CreateCase{2048, "A ", -1, 'D', 0, ST_BADKIND, 0, 0, 0},
                      CreateCase{2048, "A ", 8, 'X', 0, ST_BADKIND, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CreateCase>& i) {
      const CreateCase& c = i.param;
      std::string t(1, static_cast<char>(c.type[0] == '*' ? 'x' : c.type[0]));
      return "L" + std::to_string(c.L) + "_" + t + std::to_string(c.elements < 0 ? 0 : c.elements) + "_data" +
             std::to_string(c.dl < 0 ? 0 : c.dl) + "_" + std::string(1, c.dups) + "_" + std::to_string(i.index);
    });

TEST_F(IndexFile, CreateRefusedOnReadOnlyOrDuplicateSymbol) {
  int32_t h = create("ix.ind", 2048);
  ASSERT_EQ(CREATXa(h, "Ab", 8, "A ", 'D', 0), 0);
  EXPECT_EQ(CREATXa(h, "aB", 4, "L ", 'N', 0), ST_SYMBOLEXISTS);
  ASSERT_EQ(CLOSEX(h), 0);
  h = open("ix.ind", 'R');
  EXPECT_EQ(CREATXa(h, "CD", 8, "A ", 'D', 0), ST_READONLY);
  int32_t keys = 0;
  EXPECT_EQ(INFORB(h, "ZZ", &keys), ST_NOINDEX);
}

TEST_F(IndexFile, TwentyFourIndexesSurviveReopenInTwoDirectoryRecords) {
  int32_t h = create("ix.ind", 2048);
  std::vector<std::string> syms;
  for (int i = 0; i < 24; ++i) {
    std::string s = {static_cast<char>('A' + i / 10), static_cast<char>('0' + i % 10)};
    syms.push_back(s);
    ASSERT_EQ(CREATXa(h, s.c_str(), 1 + i, i % 2 ? "A " : "L ", i % 3 ? 'D' : 'N', i % 7), 0) << s;
    Bytes k(static_cast<size_t>(DLKLU(i % 2 ? 'A' : 'L', 1 + i)), static_cast<uint8_t>(i));
    Bytes d(static_cast<size_t>(i % 7), 0x5A);
    ASSERT_EQ(ADDKEY(h, s.c_str(), k.data(), 100 + i, d.data()), 0);
  }
  // Symbols are compared without regard to letter case.
  EXPECT_EQ(CREATXa(h, "a0", 4, "A ", 'D', 0), ST_SYMBOLEXISTS);
  ASSERT_EQ(CLOSEX(h), 0);
  RawFile r = rawFile("ix.ind");
  EXPECT_EQ(r.indexCount, 24);
  ASSERT_EQ(r.dirRecords.size(), 2u);
  EXPECT_EQ(r.dirCounts[0] + r.dirCounts[1], 24);
  EXPECT_EQ(std::max(r.dirCounts[0], r.dirCounts[1]), 23);

  h = open("ix.ind", 'R');
  for (int i = 0; i < 24; ++i) {
    int32_t elements = 0, count = 0, dl = 0;
    char type[2];
    char dups;
    ASSERT_EQ(INFORMd(h, syms[static_cast<size_t>(i)].c_str(), &elements, type, &dups, &count, &dl), 0);
    EXPECT_EQ(elements, 1 + i);
    EXPECT_EQ(type[0], i % 2 ? 'A' : 'L');
    EXPECT_EQ(dups, i % 3 ? 'D' : 'N');
    EXPECT_EQ(count, 1);
    EXPECT_EQ(dl, i % 7);
    Bytes k(static_cast<size_t>(DLKLU(type[0], elements)), 0);
    int32_t ref = 0;
    Bytes d(8, 0);
    ASSERT_EQ(GETKEY(h, syms[static_cast<size_t>(i)].c_str(), k.data(), &ref, 'A', nullptr, 8, d.data()), 0);
    EXPECT_EQ(ref, 100 + i);
    EXPECT_EQ(k[0], static_cast<uint8_t>(i));
  }
  ASSERT_EQ(CLOSEX(h), 0);

  // Two indexes fewer: the surplus directory record goes at the next close.
  h = open("ix.ind", 'W');
  EXPECT_EQ(DELETX(h, "A0", 1), 0);
  EXPECT_EQ(DELETX(h, "b5", 1), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  r = rawFile("ix.ind");
  EXPECT_EQ(r.indexCount, 22);
  ASSERT_EQ(r.dirRecords.size(), 1u);
  EXPECT_EQ(r.dirCounts[0], 22);
}

TEST_F(IndexFile, DamagedDirectoryIsRefusedAndTheFileClosed) {
  int32_t h = create("ix.ind", 512);
  ASSERT_EQ(CREATXa(h, "AB", 8, "A ", 'D', 0), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  RawFile r = rawFile("ix.ind");
  Bytes f = readFile("ix.ind");
  size_t rec = 128 + static_cast<size_t>(r.firstDir - 1) * (512 + 10) + 10;

  struct Damage {
    size_t offset;
    uint8_t value;
  };
  // The mark, then an entry size that does not follow from the key length.
  for (Damage dmg : {Damage{rec + 8, 'X'}, Damage{rec + 12 + 10, 200}}) {
    Bytes g = f;
    g[dmg.offset] = dmg.value;
    writeFile("ix.ind", g);
    for (char letter : {'R', 'W'}) {
      int32_t hh = 0;
      EXPECT_EQ(OPENX("ix.ind", letter, &hh), ST_DIRMARK) << letter;
      EXPECT_FALSE(anyEntryInUse());
      // Nothing of the directory was rewritten by the failed open.
      EXPECT_EQ(readFile("ix.ind")[dmg.offset], dmg.value);
    }
  }
}

// An index file whose header counts are impossible is refused by every
// open and left as it was: no appending "until 15 are free" from a huge
// negative free count, no arithmetic past 2^31 in the top-up or in the
// directory written at the close, no state M left behind.
TEST_F(IndexFile, ImpossibleHeaderCountsRefuseTheFileUntouched) {
  int32_t h = create("ix.ind", 512);
  ASSERT_EQ(CREATXa(h, "AB", 8, "A ", 'D', 0), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ADDKEY(h, "AB", key8("k" + std::to_string(i)).data(), i + 1, nullptr), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  const Bytes sound = readFile("ix.ind");

  struct Field {
    size_t offset;
    int32_t value;
  };
  struct Case {
    const char* what;
    std::vector<Field> fields;
    int rc;
  };
  const Case cases[] = {
      {"free count 0x80000004", {{12, static_cast<int32_t>(0x80000004u)}}, 768},
      {"block count 2^31 - 1, three free", {{0, 0x7FFFFFFF}, {12, 3}}, 531},
      {"block count 2^31 - 1", {{0, 0x7FFFFFFF}}, 531},
  };
  for (const Case& c : cases) {
    Bytes bad = sound;
    for (const Field& f : c.fields) storetest::setLe32(bad, f.offset, f.value);
    writeFile("ix.ind", bad);
    for (char letter : {'R', 'W', 'V', 'X'}) {
      SCOPED_TRACE(std::string(c.what) + ", " + letter);
      int32_t hh = 0;
      EXPECT_EQ(OPENX("ix.ind", letter, &hh), c.rc);
      EXPECT_FALSE(anyEntryInUse());
      CLOSEG();  // an open that wrongly succeeded does not spoil the next case
      EXPECT_EQ(storetest::diff(readFile("ix.ind"), bad), "");
    }
  }
}

TEST_F(IndexFile, TypeAComparesSignedBytes) {
  int32_t h = create("ix.ind", 512);
  ASSERT_EQ(CREATXa(h, "AB", 1, "A ", 'D', 0), 0);
  for (uint8_t b : {0x10, 0x90, 0x00, 0xFF, 0x7F}) {
    uint8_t k = b;
    ASSERT_EQ(ADDKEY(h, "AB", &k, 1, nullptr), 0);
  }
  std::vector<int> order;
  uint8_t k = 0;
  int32_t ref = 0;
  int rc = GETKEY(h, "AB", &k, &ref, 'A', nullptr, 0, nullptr);
  while (rc == 0 && order.size() < 10) {
    order.push_back(k);
    rc = GETKEY(h, "AB", &k, &ref, 'N', nullptr, 0, nullptr);
  }
  EXPECT_EQ(order, (std::vector<int>{0x90, 0xFF, 0x00, 0x10, 0x7F}));
}

TEST_F(IndexFile, WordKeysCompareSignedOrUnsigned) {
  int32_t h = create("ix.ind", 512);
  ASSERT_EQ(CREATXa(h, "LL", 1, "L ", 'D', 0), 0);
  ASSERT_EQ(CREATXa(h, "UU", 1, "U ", 'D', 0), 0);
  for (int32_t v : {5, -3, 256, -70000}) {
    Bytes k = wordKey(v);
    ASSERT_EQ(ADDKEY(h, "LL", k.data(), 1, nullptr), 0);
    ASSERT_EQ(ADDKEY(h, "UU", k.data(), 1, nullptr), 0);
  }
  auto order = [&](const char* sym) {
    std::vector<int32_t> out;
    Bytes k(4);
    int32_t ref = 0;
    int rc = GETKEY(h, sym, k.data(), &ref, 'A', nullptr, 0, nullptr);
    while (rc == 0 && out.size() < 10) {
      out.push_back(le32(k, 0));
      rc = GETKEY(h, sym, k.data(), &ref, 'N', nullptr, 0, nullptr);
    }
    return out;
  };
  EXPECT_EQ(order("LL"), (std::vector<int32_t>{-70000, -3, 5, 256}));
  EXPECT_EQ(order("UU"), (std::vector<int32_t>{5, 256, -70000, -3}));
}

// ADDKEY and the duplicates rule: the duplicates test comes first.
struct DupCase {
  char dups;
  int32_t firstRef, secondRef;
  int rc;
};

class Duplicates : public IndexFile, public ::testing::WithParamInterface<DupCase> {};

TEST_P(Duplicates, SecondAdd) {
  const DupCase& c = GetParam();
  int32_t h = create("ix.ind", 512);
  ASSERT_EQ(CREATXa(h, "DU", 8, "A ", c.dups, 0), 0);
  Bytes k = key8("same");
  ASSERT_EQ(ADDKEY(h, "DU", k.data(), c.firstRef, nullptr), 0);
  EXPECT_EQ(ADDKEY(h, "DU", k.data(), c.secondRef, nullptr), c.rc);
  int32_t count = 0;
  INFORB(h, "DU", &count);
  EXPECT_EQ(count, c.rc == 0 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, Duplicates,
                         ::testing::Values(DupCase{'D', 5, 6, 0}, DupCase{'D', 5, 5, ST_PAIREXISTS},
                                           DupCase{'N', 5, 6, ST_KEYEXISTS}, DupCase{'N', 5, 5, ST_KEYEXISTS},
                                           // A key held under a negative reference is a key too.
                                           DupCase{'N', -5, 6, ST_KEYEXISTS}),
                         [](const ::testing::TestParamInfo<DupCase>& i) {
                           const DupCase& c = i.param;
                           return std::string(1, c.dups) + "_" + (c.firstRef < 0 ? "neg" : "") +
                                  std::to_string(c.firstRef < 0 ? -c.firstRef : c.firstRef) + "_then_" +
                                  std::to_string(c.secondRef);
                         });

TEST_F(IndexFile, ShapesOfSingleOperations) {
  // L = 160 and an 8-byte key give e = 16 and m = 4.
  int32_t h = create("ix.ind", 160);
  ASSERT_EQ(CREATXa(h, "SH", 8, "A ", 'D', 0), 0);
  ASSERT_EQ(CREATXa(h, "SX", 8, "A ", 'D', 0), 0);
  const int m = 4;
  // The first key makes a one-entry root.
  Bytes k = key8("k05");
  ASSERT_EQ(ADDKEY(h, "SH", k.data(), 1, nullptr), 0);
  EXPECT_EQ(INFORi1(0, h, "SH"), 1);
  // 2m + 1 keys in mixed order: two leaves of m, a root of one.
  for (const char* s : {"k09", "k01", "k07", "k03", "k08", "k02", "k06", "k04"}) {
    Bytes kk = key8(s);
    ASSERT_EQ(ADDKEY(h, "SH", kk.data(), 1, nullptr), 0);
  }
  // 2m + 1 ascending appends: a full leaf, a root with the last key and an
  // empty right leaf.
  for (int i = 1; i <= 2 * m + 1; ++i) {
    Bytes kk = key8("a" + std::to_string(i));
    ASSERT_EQ(ADDKEYx(h, "SX", kk.data(), 1, nullptr), 0);
  }
  ASSERT_EQ(CLOSEX(h), 0);
  std::vector<Entry> es;
  int pages = 0;
  EXPECT_EQ(walkTree("ix.ind", "SH", true, &es, &pages), "");
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(es.size(), 9u);
  EXPECT_EQ(walkTree("ix.ind", "SX", false, &es, &pages), "");
  EXPECT_EQ(pages, 3);
  Bytes f = readFile("ix.ind");
  RawFile r = rawFile("ix.ind");
  for (const RawIndex& x : r.indexes) {
    size_t root = 128 + static_cast<size_t>(x.root - 1) * 170 + 10;
    EXPECT_EQ(le16(f, root + 4), 1) << x.symbol;
    size_t left = 128 + static_cast<size_t>(le32(f, root + 12) - 1) * 170 + 10;
    size_t right = 128 + static_cast<size_t>(le32(f, root + 12 + 16) - 1) * 170 + 10;
    if (x.symbol == "SH") {
      EXPECT_EQ(le16(f, left + 4), m);
      EXPECT_EQ(le16(f, right + 4), m);
    } else {
      EXPECT_EQ(le16(f, left + 4), 2 * m);
      EXPECT_EQ(le16(f, right + 4), 0);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[root + 12 + 8]), 2), "a9");
    }
  }
}

// A deletion that fails part way, on a page that cannot be read, gives back
// every page it pinned: none stays pinned, whichever read fails.
TEST_F(IndexFile, AFailedDeletionLeavesNoPagePinned) {
  int32_t h = create("pn.ind", 160);
  ASSERT_EQ(CREATXa(h, "PN", 8, "A ", 'D', 0), 0);
  for (int i = 0; i < 100; ++i) {
    Bytes k = key8("k" + std::to_string(100 + i));
    ASSERT_EQ(ADDKEY(h, "PN", k.data(), i, nullptr), 0);
  }
  ASSERT_GE(INFORi1(0, h, "PN"), 3);
  ASSERT_EQ(CLOSEX(h), 0);
  const Bytes sound = readFile("PN.IND");
  int failed = 0;
  for (int nth = 1; nth <= 40; ++nth) {
    SCOPED_TRACE(nth);
    writeFile("PN.IND", sound);
    h = open("pn.ind", 'W');
    storetest::FaultPlan plan;
    plan.op = static_cast<int>(plat::FileOp::Read);
    plan.nth = nth;
    plan.err = EIO;
    storetest::installFaults(plan);
    // Deletions from the left end borrow, join and shrink the tree.
    int rc = 0;
    for (int i = 0; i < 60 && rc == 0; ++i) {
      Bytes k = key8("k" + std::to_string(100 + i));
      rc = DELKEY(h, "PN", k.data(), i);
    }
    storetest::removeFaults();
    if (rc != 0) ++failed;
    for (int b = 0; b < kPageBuffers; ++b) ASSERT_NE(bufBT[b].state, PB_PINNED) << "buffer " << b;
    if (CLOSEX(h) != 0) CLOSEG();
  }
  EXPECT_GT(failed, 0);
}

TEST_F(IndexFile, DeletionShapes) {
  int32_t h = create("ix.ind", 160);
  ASSERT_EQ(CREATXa(h, "SH", 8, "A ", 'D', 0), 0);
  const int32_t recordsBefore = metrpo[SZUFD(h)].records;
  for (int i = 0; i < 100; ++i) {
    Bytes k = key8("k" + std::to_string(100 + i));
    ASSERT_EQ(ADDKEY(h, "SH", k.data(), i, nullptr), 0);
  }
  ASSERT_GE(INFORi1(0, h, "SH"), 3);
  // An inner entry: the root's first key is replaced by the next in order.
  Bytes rootKey(8);
  {
    const IndexDescriptor& d = metbpo[SZUFI(h, "SH")];
    int b;
    ASSERT_EQ(CZYTBL(SZUFD(h), d.root, &b), 0);
    ASSERT_EQ(USTODS(SZUFI(h, "SH"), b, 0), 0);
    std::memcpy(rootKey.data(), PTRK, 8);
    ASSERT_EQ(DELKEY(h, "SH", rootKey.data(), le_i32(PTRD)), 0);
  }
  int32_t ref = 0;
  Bytes probe = rootKey;
  EXPECT_EQ(GETKEY(h, "SH", probe.data(), &ref, 'E', nullptr, 0, nullptr), ST_NOKEY);
  // Down to one key: a one-entry root; the last key empties the index.
  auto all = walk(h, "SH");
  ASSERT_EQ(all.size(), 99u);
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    Bytes k(all[i].first.begin(), all[i].first.end());
    ASSERT_EQ(DELKEY(h, "SH", k.data(), all[i].second), 0) << i;
    int32_t keys = 0, pages = 0;
    ASSERT_EQ(INFORi2(0, h, "SH", &keys, &pages, 0, 0, 0), 0) << i;
    ASSERT_EQ(keys, static_cast<int32_t>(all.size() - i - 1));
  }
  EXPECT_EQ(INFORi1(0, h, "SH"), 1);
  Bytes last(all.back().first.begin(), all.back().first.end());
  EXPECT_EQ(DELKEY(h, "SH", last.data(), all.back().second + 1), ST_NOKEY);
  ASSERT_EQ(DELKEY(h, "SH", last.data(), all.back().second), 0);
  EXPECT_EQ(metbpo[SZUFI(h, "SH")].root, 0);
  EXPECT_EQ(metrpo[SZUFD(h)].records, recordsBefore);
  EXPECT_EQ(GETKEY(h, "SH", last.data(), &ref, 'A', nullptr, 0, nullptr), ST_EMPTYINDEX);
  ASSERT_EQ(CLOSEX(h), 0);
  EXPECT_EQ(rawFile("ix.ind").indexes.at(0).root, 0);
}

TEST_F(IndexFile, ModkeyChangesOnlyTheData) {
  int32_t h = create("ix.ind", 512);
  ASSERT_EQ(CREATXa(h, "MD", 8, "A ", 'D', 3), 0);
  Bytes k = key8("key");
  ASSERT_EQ(ADDKEY(h, "MD", k.data(), 7, "abc"), 0);
  EXPECT_EQ(MODKEY(h, "MD", k.data(), 8, "xyz"), ST_NOKEY);
  ASSERT_EQ(MODKEY(h, "MD", k.data(), 7, "xyz"), 0);
  Bytes got = k;
  int32_t ref = 7;
  char data[4] = {};
  ASSERT_EQ(GETKEY(h, "MD", got.data(), &ref, 'G', nullptr, 3, data), 0);
  EXPECT_EQ(std::string(data), "xyz");
  EXPECT_EQ(ref, 7);
  EXPECT_EQ(got, k);
}

// DELETX by mode, on an index whose tree has several pages.
struct DeleteCase {
  int mode;
  char letter;   // how the file is open
  int rc;
  bool defined;  // the index is still defined afterwards
  bool freed;    // its pages went to the free list
};

class DeleteIndex : public IndexFile, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteIndex, ByMode) {
  const DeleteCase& c = GetParam();
  int32_t h = create("ix.ind", 160);
  ASSERT_EQ(CREATXa(h, "DX", 8, "A ", 'D', 0), 0);
  ASSERT_EQ(CREATXa(h, "KP", 8, "A ", 'D', 0), 0);
  for (int i = 0; i < 60; ++i) {
    Bytes k = key8("d" + std::to_string(1000 + i * 7 % 60));
    ASSERT_EQ(ADDKEY(h, "DX", k.data(), i, nullptr), 0);
    ASSERT_EQ(ADDKEY(h, "KP", k.data(), i, nullptr), 0);
  }
  ASSERT_EQ(CLOSEX(h), 0);
  int pages = 0;
  ASSERT_EQ(walkTree("ix.ind", "DX", true, nullptr, &pages), "");
  const RawFile before = rawFile("ix.ind");
  ASSERT_EQ(before.dirRecords.size(), 2u);  // one descriptor a record at L = 160
  const int32_t recordsBefore = le32(readFile("ix.ind"), 4);

  h = open("ix.ind", c.letter);
  EXPECT_EQ(DELETX(h, "dx", c.mode), c.rc);
  int32_t count = -1;
  int defined = INFORB(h, "DX", &count);
  EXPECT_EQ(defined != ST_NOINDEX, c.defined);
  if (c.rc == 0 && c.defined) {
    EXPECT_EQ(count, 0);
  }
  ASSERT_EQ(CLOSEX(h), 0);
  RawFile after = rawFile("ix.ind");
  const int32_t recordsAfter = le32(readFile("ix.ind"), 4);
  const int32_t dirGone = static_cast<int32_t>(before.dirRecords.size() - after.dirRecords.size());
  EXPECT_EQ(dirGone, c.letter == 'W' && c.rc == 0 && !c.defined ? 1 : 0);
  EXPECT_EQ(recordsAfter, (c.freed ? recordsBefore - pages : recordsBefore) - dirGone);
  // The other index is untouched.
  EXPECT_EQ(walkTree("ix.ind", "KP", true), "");
  if (c.letter == 'R') {
    EXPECT_EQ(after.indexes.size(), before.indexes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DeleteIndex,
                         ::testing::Values(DeleteCase{0, 'W', ST_NOTEMPTY, true, false},
                                           DeleteCase{1, 'W', 0, false, true},
                                           DeleteCase{2, 'W', 0, true, true},
                                           DeleteCase{3, 'W', 0, true, false},
                                           DeleteCase{4, 'W', ST_READONLY, true, false},
                                           DeleteCase{4, 'R', 0, false, false},
                                           DeleteCase{2, 'R', ST_READONLY, true, false}),
                         [](const ::testing::TestParamInfo<DeleteCase>& i) {
                           return "mode" + std::to_string(i.param.mode) + "_open" + std::string(1, i.param.letter);
                         });

TEST_F(IndexFile, EmptyIndexDeletedInModeZero) {
  int32_t h = create("ix.ind", 512);
  ASSERT_EQ(CREATXa(h, "E0", 8, "A ", 'D', 0), 0);
  EXPECT_EQ(DELETX(h, "E0", 0), 0);
  int32_t keys = 0;
  EXPECT_EQ(INFORB(h, "E0", &keys), ST_NOINDEX);
  EXPECT_EQ(DELETX(h, "E0", 0), ST_NOINDEX);
}

TEST_F(IndexFile, RootRemovedByModeThreeLeavesNoStalePageInTheCache) {
  int32_t h = create("ix.ind", 160);
  ASSERT_EQ(CREATXa(h, "R3", 8, "A ", 'D', 0), 0);
  for (int i = 0; i < 60; ++i) {
    Bytes k = key8("r" + std::to_string(1000 + i));
    ASSERT_EQ(ADDKEY(h, "R3", k.data(), 1, nullptr), 0);
  }
  // The pages around r1030 are in the cache now.
  Bytes k = key8("r1030");
  int32_t ref = 0;
  ASSERT_EQ(GETKEY(h, "R3", k.data(), &ref, 'E', nullptr, 0, nullptr), 0);
  ASSERT_EQ(DELETX(h, "R3", 3), 0);
  for (const char* s : {"r1000", "r1059"}) {
    Bytes kk = key8(s);
    ASSERT_EQ(ADDKEY(h, "R3", kk.data(), 2, nullptr), 0);
  }
  // The old tree's r1030 is gone with its root; only the new keys remain.
  EXPECT_EQ(GETKEY(h, "R3", k.data(), &ref, 'E', nullptr, 0, nullptr), ST_NOKEY);
  auto all = walk(h, "R3");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].second, 2);
  ASSERT_EQ(CLOSEX(h), 0);
  EXPECT_EQ(walkTree("ix.ind", "R3", true), "");
}

TEST_F(IndexFile, DepthAndOutline) {
  int32_t h = create("ix.ind", 160);
  ASSERT_EQ(CREATXa(h, "OU", 8, "A ", 'D', 0), 0);
  EXPECT_EQ(INFORi1(0, h, "OU"), 0);
  EXPECT_EQ(INFORi1(0, h, "NO"), -1);
  int32_t keys = 0, pages = 0;
  EXPECT_EQ(INFORi2(0, h, "OU", &keys, &pages, 0, 0, 0), 0);
  EXPECT_EQ(keys + pages, 0);
  EXPECT_EQ(INFORi2(0, h, "NO", &keys, &pages, 0, 0, 0), -2);
  EXPECT_EQ(INFORi2(0, 99, "OU", &keys, &pages, 0, 0, 0), -1);
  for (int i = 0; i < 12; ++i) {
    Bytes k = key8("o" + std::to_string(10 + i));
    ASSERT_EQ(ADDKEY(h, "OU", k.data(), 1, nullptr), 0);
  }
  EXPECT_EQ(INFORi1(0, h, "OU"), 2);
  int out = plat::open("outline.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out, 3);
  ASSERT_EQ(INFORi2(0, h, "OU", &keys, &pages, 0, out, 0), 0);
  plat::close_settled(out);
  EXPECT_EQ(keys, 12);
  const IndexDescriptor& d = metbpo[SZUFI(h, "OU")];
  int b;
  ASSERT_EQ(CZYTBL(SZUFD(h), d.root, &b), 0);
  PageShape s = shapeOf(d);
  std::string want;
  char line[32];
  std::snprintf(line, sizeof line, "\r\n*%7d", d.root);
  want += line;
  for (int j = 0; j <= pgCount(bufBT[b].page); ++j) {
    std::snprintf(line, sizeof line, "\r\n**%7d", pgLeft(bufBT[b].page, s, j));
    want += line;
  }
  EXPECT_EQ(pages, pgCount(bufBT[b].page) + 2);
  Bytes got = readFile("outline.txt");
  EXPECT_EQ(std::string(got.begin(), got.end()), want);
}

// An outline the output does not take (/dev/full): the walk stops with -11
// and errno ENOSPC, never a check that looks complete.
TEST_F(IndexFile, AnOutlineThatCannotBeWrittenIsSaid) {
  int32_t h = create("ix.ind", 160);
  ASSERT_EQ(CREATXa(h, "OU", 8, "A ", 'D', 0), 0);
  // Twelve keys: a root and its leaves, a line of outline each.
  for (int i = 10; i < 22; ++i) ASSERT_EQ(ADDKEY(h, "OU", key8("o" + std::to_string(i)).data(), 1, nullptr), 0);
  const int full = plat::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 3);
  int32_t keys = 0, pages = 0;
  EXPECT_EQ(INFORi2(0, h, "OU", &keys, &pages, 0, full, 0), -11);
  EXPECT_EQ(errno, ENOSPC);
  plat::close_settled(full);
  // Without the outline the same tree is sound.
  keys = pages = 0;
  EXPECT_EQ(INFORi2(0, h, "OU", &keys, &pages, 0, 0, 0), 0);
  EXPECT_EQ(keys, 12);
}

// INFORi2 on trees damaged in the file: the code and the page it names.
struct DamageCase {
  const char* what;
  int offset;     // within the data of a leaf (-1: of the root)
  int32_t value;
  int width;      // bytes written, little-endian
  int code;
};

class TreeCheck : public IndexFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(TreeCheck, FindsTheFault) {
  const DamageCase& c = GetParam();
  int32_t h = create("ix.ind", 160);
  ASSERT_EQ(CREATXa(h, "TC", 8, "A ", 'D', 0), 0);
  for (int i = 0; i < 12; ++i) {
    Bytes k = key8("t" + std::to_string(10 + i));
    ASSERT_EQ(ADDKEY(h, "TC", k.data(), 1, nullptr), 0);
  }
  ASSERT_EQ(CLOSEX(h), 0);
  RawFile r = rawFile("ix.ind");
  Bytes f = readFile("ix.ind");
  const int32_t root = r.indexes[0].root;
  const size_t rootAt = 128 + static_cast<size_t>(root - 1) * 170 + 10;
  const int32_t leaf = le32(f, rootAt + 12 + 16);  // the second child
  const size_t leafAt = 128 + static_cast<size_t>(leaf - 1) * 170 + 10;
  size_t at = leafAt + static_cast<size_t>(c.offset);
  for (int i = 0; i < c.width; ++i) f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.value >> (8 * i));
  writeFile("ix.ind", f);
  h = open("ix.ind", 'R');
  int32_t keys = 0, pages = 0;
  EXPECT_EQ(INFORi2(0, h, "TC", &keys, &pages, 0, 0, 0), c.code) << c.what;
  EXPECT_EQ(INFblaL[0], leaf);
  EXPECT_EQ(INFblaL[1], root);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TreeCheck,
    ::testing::Values(DamageCase{"parent field overwritten", 0, 999, 4, -10},
                      DamageCase{"symbol of another index", 6, 'Q', 1, -9},
                      DamageCase{"page mark lost", 8, 'X', 1, -3},
                      // The first key's first byte made larger than the second key's.
                      DamageCase{"entries out of order", 12 + 8, 'z', 1, -6},
                      DamageCase{"leaf entry with a child", 12 + 16, 5, 4, -5},
                      DamageCase{"count beyond 2m", 4, 9, 2, -4}),
    [](const ::testing::TestParamInfo<DamageCase>& i) {
      std::string n;
      for (const char* p = i.param.what; *p; ++p) n += (*p == ' ') ? '_' : *p;
      return n;
    });

}  // namespace btree_index_file_test

namespace btree_index_file_test {

using namespace bttest;

namespace {

class KeyLayer : public BtTest {};

Bytes words(std::initializer_list<int64_t> ws) {
  Bytes k;
  for (int64_t w : ws) {
    const uint32_t u = static_cast<uint32_t>(w);
    for (int i = 0; i < 4; ++i) k.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  return k;
}

}  // namespace

// The duplicates letter without the key count; the refusals of a handle
// that is not open (515), a data file (518) and a symbol not defined (521).
TEST_F(KeyLayer, InfortGivesTheDuplicatesLetterOrTheRefusal) {
  ASSERT_EQ(MAKEX("ix.ind", 1024), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("ix.ind", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "AD", 8, "A ", 'D', 0), 0);
  ASSERT_EQ(CREATXa(h, "AN", 2, "L ", 'N', 4), 0);
  ASSERT_EQ(MAKEF("data.baz", 512), 0);
  int32_t data = 0, bl = 0;
  ASSERT_EQ(OPENF("data.baz", 'R', &data, &bl), 0);
  struct Case {
    int32_t handle;
    const char* symbol;
    int result;
  };
  const Case cases[] = {
      {h, "AD", 'D'}, {h, "AN", 'N'}, {h, "ad", 'D'}, {h, "ZZ", ST_NOINDEX},
      {77, "AD", ST_NOTOPEN}, {data, "AD", ST_NOTINDEX},
  };
  for (const Case& c : cases) EXPECT_EQ(INFORT(c.handle, c.symbol), c.result) << c.handle << " " << c.symbol;
  EXPECT_EQ(CLOSEF(data), 0);
  EXPECT_EQ(CLOSEX(h), 0);
}

// The order of two entries by the index's key type, then by reference:
// 1 the first orders first, 2 after, 0 equal; -1 for a key type the layer
// does not know or no such descriptor.  A bytes signed (0x80 before 0x01),
// B and L signed words, U unsigned words.
TEST_F(KeyLayer, EntryOrderByKeyTypeThenReference) {
  ASSERT_EQ(MAKEX("ix.ind", 1024), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("ix.ind", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "KA", 3, "A ", 'D', 0), 0);
  ASSERT_EQ(CREATXa(h, "KB", 2, "B ", 'D', 0), 0);
  ASSERT_EQ(CREATXa(h, "KL", 2, "L ", 'D', 0), 0);
  ASSERT_EQ(CREATXa(h, "KU", 2, "U ", 'D', 0), 0);
  const Bytes a1 = {'a', 'b', 'c'}, a2 = {'a', 'b', 'd'}, aHigh = {'a', 0x80, 0}, aLow = {'a', 0x01, 0};
  struct Case {
    const char* symbol;
    Bytes k1, k2;
    int32_t r1, r2;
    int result;
  };
  const Case cases[] = {
      {"KA", a1, a2, 9, 1, 1},
      {"KA", a2, a1, 1, 9, 2},
      {"KA", a1, a1, 1, 2, 1},
      {"KA", a1, a1, 2, 1, 2},
      {"KA", a1, a1, -5, -5, 0},
      {"KA", aHigh, aLow, 1, 1, 1},
      {"KA", a1, a1, -1, 1, 1},
      {"KB", words({-1, 0}), words({1, 0}), 1, 1, 1},
      {"KB", words({7, 2}), words({7, 1}), 1, 1, 2},
      {"KL", words({-1, 0}), words({1, 0}), 1, 1, 1},
      {"KL", words({5, 5}), words({5, 5}), 3, 3, 0},
      {"KU", words({0xFFFFFFFF, 0}), words({1, 0}), 1, 1, 2},
      {"KU", words({1, 0}), words({1, 0}), 4, 3, 2},
  };
  for (const Case& c : cases) {
    const int d = SZUFI(h, c.symbol);
    ASSERT_GE(d, 0) << c.symbol;
    EXPECT_EQ(PORKL(d, c.k1.data(), c.k2.data(), c.r1, c.r2), c.result)
        << c.symbol << " " << c.r1 << " " << c.r2;
  }
  // The word comparisons of their own: -1, 0, 1 as signed words (types B
  // and L alike).
  for (auto* porkl : {PORKLB, PORKLL}) {
    EXPECT_LT(porkl(words({-1}).data(), words({1}).data(), 4), 0);
    EXPECT_GT(porkl(words({2, 1}).data(), words({2, 0}).data(), 8), 0);
    EXPECT_EQ(porkl(words({3}).data(), words({3}).data(), 4), 0);
  }
  // No descriptor, and a key type the layer does not know.
  EXPECT_EQ(PORKL(-1, a1.data(), a2.data(), 1, 1), -1);
  EXPECT_EQ(PORKL(kIndexes, a1.data(), a2.data(), 1, 1), -1);
  const int d = SZUFI(h, "KA");
  const char kept = metbpo[d].keyType;
  metbpo[d].keyType = 'X';
  EXPECT_EQ(PORKL(d, a1.data(), a2.data(), 1, 1), -1);
  metbpo[d].keyType = kept;
  EXPECT_EQ(CLOSEX(h), 0);
}

// Key bytes copied: the length given, overlapping areas as memmove, none
// for a length of 0 or less; always 0.
TEST_F(KeyLayer, KeyCopyMovesTheLengthGiven) {
  struct Case {
    int32_t from, to, length;
    const char* after;
  };
  const Case cases[] = {
      {0, 6, 4, "abcdefabcd"}, {0, 2, 6, "ababcdefij"}, {2, 0, 6, "cdefghghij"},
      {0, 5, 0, "abcdefghij"}, {0, 5, -3, "abcdefghij"}, {0, 0, 10, "abcdefghij"},
  };
  for (const Case& c : cases) {
    char buf[11] = "abcdefghij";
    EXPECT_EQ(MOVKL(buf + c.from, buf + c.to, c.length), 0);
    EXPECT_STREQ(buf, c.after) << c.from << " " << c.to << " " << c.length;
  }
}

}  // namespace btree_index_file_test
