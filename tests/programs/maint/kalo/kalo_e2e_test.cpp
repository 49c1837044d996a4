// KALO end to end: the start-up, the index choice's refusals and its
// confirmation of emptying a target, and the two operations: the target
// index equal to what the rules give from the fixture's own indexes, and
// its tree sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/writesweep.h"

namespace kalo_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::inDir;

// The catalogue: 100 $a feeds the heading index AU.
const char* const kCatalogue =
    "index AU autor 40\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245\n"
    "sub a\n"
    "doc\n100 $a Kowalski Jan\n245 $a Pierwsza\n"
    "doc\n100 $a Nowak Piotr\n245 $a Druga\n"
    "doc\n100 $a Inny Autor\n245 $a Trzecia\n";

// The authority database: the headings (100 $a) and their see-from
// references (400 $a) both feed HO; AK is a target of HO's length, KR one
// of another length.  Elements: 100 0, a 1, 400 2, a 3.  Kowalski and
// Nowak are used by the catalogue, Brzechwa is not.
const char* const kAuthority =
    "index HO hasla 40\n"
    "index AK aktywne 40\n"
    "index KR krotki 20\n"
    "field 100\n"
    "sub a index HO\n"
    "field 400\n"
    "sub a index HO\n"
    "doc\n100 $a Kowalski Jan\n400 $a Kowalsky J\n400 $a Kowal Jan\n"
    "doc\n100 $a Brzechwa Jan\n400 $a Lesman Jan\n"
    "doc\n100 $a Nowak Piotr\n400 $a Nowacki P\n";

// The relation row: 100/a of the authority database (slot 2) is a
// reference value (kind 2) named "hw".
const char* const kList = "SYS\nKatalog R {S1=2hw1} kat khw\n";

void build(const Sandbox& box, const char* list = kList, const char* catalogue = kCatalogue,
           const char* authority = kAuthority) {
  box.write("khwv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", list);
  ASSERT_EQ(inDir(box, [&] { return qelfix::build("kat", catalogue); }), "");
  ASSERT_EQ(inDir(box, [&] { return qelfix::build("khw", authority); }), "");
}

using Keys = std::set<std::pair<std::string, int32_t>>;

Keys keysOf(const Sandbox& box, const std::string& base, const std::string& symbol) {
  return inDir(box, [&] {
    Keys out;
    if (qelfix::open(base, 'r') != 0) return out;
    for (const auto& [sym, key, ref] : qelfix::dumpIndexes())
      if (sym == symbol) out.insert({key, ref});
    qelfix::close();
    return out;
  });
}

// The tree of the target index walks clean (INFORi2) with the count given.
void expectSound(const Sandbox& box, const std::string& symbol, size_t count) {
  inDir(box, [&] {
    EXPECT_EQ(qelfix::open("khw", 'r'), 0);
    int32_t keys = 0, pages = 0;
    EXPECT_EQ(INFORi2(0, id[0][1], symbol.c_str(), &keys, &pages, 0, 0, 0), 0);
    EXPECT_EQ(keys, static_cast<int32_t>(count));
    qelfix::close();
    return 0;
  });
}

// The references by the rules: the authority documents one of whose HO
// keys is a catalogue heading are active; F7 copies every HO entry of an
// active document, F8 every one but the heading that found it.
struct Reference {
  Keys active;
  Keys others;
};
Reference reference(const Sandbox& box) {
  const Keys headings = keysOf(box, "kat", "AU"), source = keysOf(box, "khw", "HO");
  std::set<std::string> used;
  for (const auto& [key, ref] : headings) used.insert(key);
  std::set<int32_t> docs;
  Keys found;
  for (const auto& e : source)
    if (used.count(e.first)) {
      docs.insert(e.second);
      found.insert(e);
    }
  Reference r;
  for (const auto& e : source)
    if (docs.count(e.second)) {
      r.active.insert(e);
      if (!found.count(e)) r.others.insert(e);
    }
  return r;
}

// Keys of the index choice: the heading index AU, the source HO (first of
// the authority list), the target by its place (AK second, KR third), yes.
std::string choice(int target) {
  std::string keys = " \\ENTE \\ENTE ";
  for (int i = 0; i < target; ++i) keys += "\\STD ";
  return keys + "\\ENTE ";
}

TEST(KaloE2E, StartUpExits) {
  Sandbox box;
  box.write("khwv.hlp", qeltest::kOperatorHelp);
  RunResult usage = box.run("KALO", {}, "");
  EXPECT_EQ(usage.exit_code, 0);
  EXPECT_TRUE(usage.screen_contains("Poprawne wywołanie programu: kalo  bazospis")) << usage.screen_text();
  Sandbox bare;
  bare.write("bazospis", kList);
  EXPECT_EQ(bare.run(qeltest::programAlone(bare, "KALO"), {"bazospis"}, "\\ESC \\ESC \\ESC").exit_code, 2);
  // No authority database in the entry: 1360.
  Sandbox lone;
  build(lone, "SYS\nKatalog R kat\n");
  RunResult none = lone.run("KALO", {"bazospis"}, "\\ENTE");
  EXPECT_TRUE(none.screen_contains("Nie podano bazy KHW")) << none.screen_text();
  // The catalogue named as its own authority database: 0090.
  Sandbox self;
  build(self, "SYS\nKatalog R {S1=2hw1} kat kat\n");
  RunResult same = self.run("KALO", {"bazospis"}, "\\ENTE");
  EXPECT_TRUE(same.screen_contains("Baza główna i pomocnicze muszą być różne")) << same.screen_text();
}

TEST(KaloE2E, ActiveReferences) {
  Sandbox box;
  build(box);
  const Reference want = reference(box);
  ASSERT_EQ(want.active.size(), 5u);
  RunResult r = box.run("KALO", {"bazospis"}, "\\ENTE \\F7" + choice(1) + "T \\ESC C \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(keysOf(box, "khw", "AK"), want.active);
  expectSound(box, "AK", want.active.size());
}

TEST(KaloE2E, IndexByTheCatalogue) {
  Sandbox box;
  build(box);
  const Reference want = reference(box);
  ASSERT_EQ(want.others.size(), 3u);
  RunResult r = box.run("KALO", {"bazospis"}, "\\ENTE \\F8" + choice(1) + "T \\ESC C \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(keysOf(box, "khw", "AK"), want.others);
  expectSound(box, "AK", want.others.size());
}

// The target equal to the source (1370) or of another key length (1375)
// is refused and asked again.
TEST(KaloE2E, TargetRefusals) {
  struct Case {
    int target;
    const char* message;
  };
  const Case cases[] = {{0, "Indeksy muszą być różne"}, {2, "Indeksy muszą być tej samej długości"}};
  for (const Case& c : cases) {
    Sandbox box;
    build(box);
    RunResult r = box.run("KALO", {"bazospis"}, "\\ENTE \\F7" + choice(c.target));
    EXPECT_TRUE(r.screen_contains(c.message)) << r.screen_text();
    RunResult again = box.run("KALO", {"bazospis"}, "\\ENTE \\F7" + choice(c.target) + "\\ESC");
    EXPECT_TRUE(again.screen_contains("Do którego indeksu (w KHW) wpisywać aktywne odsyłacze")) << again.screen_text();
  }
}

// A target that holds keys is emptied only after T, A, K; a lone T asks
// for the target again and leaves the keys.
TEST(KaloE2E, NonEmptyTargetNeedsTak) {
  Sandbox box;
  build(box);
  const Reference want = reference(box);
  box.run("KALO", {"bazospis"}, "\\ENTE \\F7" + choice(1) + "T \\ESC C \\F0");
  ASSERT_EQ(keysOf(box, "khw", "AK"), want.active);
  RunResult lone = box.run("KALO", {"bazospis"}, "\\ENTE \\F8" + choice(1) + "T x");
  EXPECT_TRUE(lone.screen_contains("Do którego indeksu (w KHW) wpisywać aktywne odsyłacze")) << lone.screen_text();
  EXPECT_EQ(keysOf(box, "khw", "AK"), want.active);
  RunResult tak = box.run("KALO", {"bazospis"}, "\\ENTE \\F8" + choice(1) + "T A K T \\ESC C \\F0");
  EXPECT_EQ(tak.exit_code, 0) << tak.screen_text();
  EXPECT_EQ(keysOf(box, "khw", "AK"), want.others);
  expectSound(box, "AK", want.others.size());
}


// Composite indexes (keys of a field's subfields): the headings "name
// dates" in both databases; F8 builds the other keys of the authority
// documents as key upkeep builds them.
TEST(KaloE2E, IndexByTheCatalogueWithCompositeKeys) {
  const char* catalogue =
      "index AU autor 40 flags 04\n"
      "field 100 index AU\n"
      "sub a key 0/1\n"
      "sub d key 0/2\n"
      "doc\n100 $a Kowalski Jan $d 1900-1980\n"
      "doc\n100 $a Nowak Piotr\n";
  const char* authority =
      "index HO hasla 40 flags 04\n"
      "index AK aktywne 40\n"
      "field 100 index HO\n"
      "sub a key 0/1\n"
      "sub d key 0/2\n"
      "field 400 index HO\n"
      "sub a key 0/1\n"
      "sub d key 0/2\n"
      "doc\n100 $a Kowalski Jan $d 1900-1980\n400 $a Kowalsky J $d 1900-1980\n400 $a Kowal\n"
      "doc\n100 $a Nowak Piotr\n400 $a Nowacki P\n"
      "doc\n100 $a Kowalski Jan\n400 $a Inny\n";
  Sandbox box;
  build(box, kList, catalogue, authority);
  const Reference want = reference(box);
  ASSERT_EQ(want.others.size(), 3u);
  RunResult r = box.run("KALO", {"bazospis"}, "\\ENTE \\F8" + choice(1) + "T \\ESC C \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(keysOf(box, "khw", "AK"), want.others);
  expectSound(box, "AK", want.others.size());
}

// ------------------------------------------------- every write in turn

// The active references (F7 into AK) with each write of the run failing
// in turn (support/writesweep.h).  After each row: the target holds only
// active references, all of them when nothing failed, and its tree walks
// clean with the count it holds; the catalogue and the authority database
// are left closed.
class KaloWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

TEST_P(KaloWrites, ActiveReferences) {
  qeltest::SweptRun run;
  run.program = "KALO";
  run.make = qeltest::madeOnce([](const Sandbox& box) { build(box); });
  run.label = "Katalog";
  run.entry = "R {S1=2hw1} kat khw";
  run.work = "\\F7" + choice(1) + "T";
  run.leave = "\\ESC C \\F0 \\F0";
  run.blockFiles = {"kat.baz", "kat.ind", "kat.org", "khw.baz", "khw.ind", "khw.org"};
  qeltest::sweepWrites(run, GetParam(), [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
    const Reference want = reference(box);
    const Keys held = keysOf(box, "khw", "AK");
    for (const auto& k : held) EXPECT_TRUE(want.active.count(k)) << said;
    if (!o.failed) {
      EXPECT_EQ(held, want.active) << said;
    }
    expectSound(box, "AK", held.size());
  });
}

INSTANTIATE_TEST_SUITE_P(Writes, KaloWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace kalo_e2e_test
