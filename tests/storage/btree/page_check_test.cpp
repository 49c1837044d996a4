// The index layer's page check (btCheckPage) on pages broken by hand, the
// check of the pages a key update changed, which aborts in builds that
// check invariants, and appends that are not ascending.

#include "storage/btree/btmodel.h"

#include <cstring>
#include <string>

namespace btree_page_check_test {

using namespace bttest;

namespace {

class PageCheck : public BtTest {
 protected:
  // An index of 8-byte keys (type L, 2 words) in blocks of 160 bytes: m = 4.
  void SetUp() override {
    BtTest::SetUp();
    ASSERT_EQ(MAKEX("pc.ind", 160), 0);
    ASSERT_EQ(OPENX("pc.ind", 'W', &h), 0);
    ASSERT_EQ(CREATXa(h, "PC", 2, "L ", 'D', 0), 0);
    desc = SZUFI(h, "PC");
    ASSERT_GE(desc, 0);
  }
  void TearDown() override {
    if (h != 0) CLOSEX(h);
    BtTest::TearDown();
  }
  static Bytes key(int n) {
    Bytes k = wordKey(n);
    Bytes z = wordKey(0);
    k.insert(k.end(), z.begin(), z.end());
    return k;
  }
  // The buffer of the root page, which the updates left in the cache.
  int rootBuffer() { return btCachedPage(static_cast<int16_t>(h), metbpo[desc].root); }
  int32_t h = 0;
  int desc = -1;
};

struct Breakage {
  const char* what;
  void (*breakIt)(uint8_t* page, const PageShape& s);
  const char* fault;  // start of the fault text
};

TEST_F(PageCheck, BrokenPagesAreNamed) {
  for (int n = 1; n <= 6; ++n) ASSERT_EQ(ADDKEY(h, "PC", key(n).data(), n, nullptr), 0);
  const Breakage cases[] = {
      {"sound", [](uint8_t*, const PageShape&) {}, ""},
      {"two entries swapped",
       [](uint8_t* p, const PageShape& s) {
         CarriedEntry a, b;
         pgGetEntry(p, s, 1, a);
         pgGetEntry(p, s, 2, b);
         pgPutEntry(p, s, 1, b);
         pgPutEntry(p, s, 2, a);
       },
       "entries 1 and 2 out of order"},
      {"a pair twice", [](uint8_t* p, const PageShape& s) { pgCopyEntry(p, 3, p, 2, s); }, "entries 2 and 3 out of order"},
      {"a count past 2m", [](uint8_t* p, const PageShape& s) { pgSetCount(p, 2 * s.m + 1); }, "a count of 9"},
      {"no page mark", [](uint8_t* p, const PageShape&) { p[8] = 'X'; }, "no page mark"},
      {"another index's symbol", [](uint8_t* p, const PageShape&) { p[6] = 'Q'; }, "a page of another index"},
      {"a child in a leaf", [](uint8_t* p, const PageShape& s) { pgSetLeft(p, s, 2, 7); }, "leaf and inner links mixed"},
  };
  const int b = rootBuffer();
  ASSERT_GE(b, 0);
  const PageShape s = shapeOf(metbpo[desc]);
  ASSERT_EQ(pgCount(bufBT[b].page), 6);
  std::vector<uint8_t> sound(bufBT[b].page, bufBT[b].page + 160);
  for (const Breakage& c : cases) {
    std::memcpy(bufBT[b].page, sound.data(), sound.size());
    c.breakIt(bufBT[b].page, s);
    const std::string fault = btCheckPage(metbpo[desc], bufBT[b].page);
    if (*c.fault == 0) EXPECT_EQ(fault, "") << c.what;
    else EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.what << ": " << fault;
  }
  std::memcpy(bufBT[b].page, sound.data(), sound.size());
}

// The pages an update changed are checked: a page broken in the cache and
// marked changed makes the next key update abort, naming the file, the
// page and the operation.
TEST_F(PageCheck, APageBrokenByAnUpdateIsFound) {
  for (int n = 1; n <= 3; ++n) ASSERT_EQ(ADDKEY(h, "PC", key(n).data(), n, nullptr), 0);
  const int b = rootBuffer();
  ASSERT_GE(b, 0);
  const PageShape s = shapeOf(metbpo[desc]);
  auto breakRoot = [&] {
    pgCopyEntry(bufBT[b].page, 2, bufBT[b].page, 0, s);  // entry 2 as entry 0
    btTouch(b);
  };
  // The cache notes the changed pages only in builds that check invariants.
  if (!kCheckInvariants) GTEST_SKIP() << "a build without the invariant checks";
  // The change stands for one made by the update before (DELKEY, MODKEY,
  // SPRbt): the next key update finds it before it starts.
  for (int which = 0; which < 2; ++which)
    EXPECT_DEATH(
        {
          breakRoot();
          if (which == 0) ADDKEY(h, "PC", key(9).data(), 9, nullptr);
          else DELKEY(h, "PC", key(1).data(), 1);
        },
        "invariant broken: .*PC\\.IND after an index update .*: page [0-9]+ of index PC: entries 1 and 2 out of "
        "order")
        << which;
}

// ADDKEYx takes ascending pairs; one that does not follow the last goes
// where a search puts it instead of after the last, so the index stays in
// order whatever the caller gives it.
TEST_F(PageCheck, AppendsOutOfOrderKeepTheIndexInOrder) {
  int count = 0;
  for (int n = 0; n < 300; n += 3, ++count) ASSERT_EQ(ADDKEYx(h, "PC", key(n).data(), 1, nullptr), 0) << n;
  // Back into the middle, then below everything, then on again.
  for (int n : {151, 152, 1, 301, 100, 302, 2, 303}) {
    ASSERT_EQ(ADDKEYx(h, "PC", key(n).data(), 1, nullptr), 0) << n;
    ++count;
  }
  int32_t keys = 0, pages = 0;
  ASSERT_EQ(INFORi2(0, h, "PC", &keys, &pages, 0, 0, 0), 0);
  EXPECT_EQ(keys, count);
  ASSERT_EQ(CLOSEX(h), 0);
  h = 0;
  std::vector<Entry> es;
  ASSERT_EQ(walkTree("pc.ind", "PC", false, &es), "");
  EXPECT_EQ(es.size(), static_cast<size_t>(count));
}

}  // namespace

}  // namespace btree_page_check_test
