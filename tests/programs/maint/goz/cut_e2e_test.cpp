// GOZ over files cut short on the demo catalogue: the description file cut
// inside each of its blocks, and the document or description file cut to
// its header or inside it.  What a cut takes from these files nothing else
// holds: a cut that took a record the database needs (or every block) is
// refused as the file lies, the run says which file and to restore it
// from a copy, ends with 1, and a second run says the same again; no run
// changes a byte of any file.  A description cut inside its free blocks at
// the end loses nothing the database needs: it is mended, the run ends
// with 0, and QEL opens the database afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "storage/blockfile.h"
#include "storage/description.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "gozhelp.h"

namespace cut_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kFiles[] = {"KATALOG.BAZ", "KATALOG.IND", "KATALOG.ORG"};
const char* const kRestore = "Odtwórz ten zbiór z kopii i uruchom program GOZ ponownie";

Bytes rd(const Sandbox& box, const std::string& f) { return storetest::readFile(box.path(f)); }

std::map<std::string, Bytes> everyFile(const Sandbox& box) {
  std::map<std::string, Bytes> out;
  for (const char* f : kFiles) out[f] = rd(box, f);
  return out;
}

bool logHas(const std::string& log, const std::string& utf8) {
  return log.find(gozhelp::latin2(utf8)) != std::string::npos;
}

// A refused file: the first run and a second one each end with 1, name the
// file with why and say to restore it from a copy, never to run GOZ again
// as if that would mend it, nor an error number, nor anything mended;
// every file of the database stays byte for byte as it was, and nothing
// is salvaged.
void expectRefusedTwice(const Sandbox& box, const std::string& file, const std::string& why) {
  const std::map<std::string, Bytes> before = everyFile(box);
  for (int run = 1; run <= 2; ++run) {
    box.write("goz.log", "");
    const RunResult r = box.run("GOZ", {"katalog", "/N", "/P", "/D"});
    const std::string log = box.read("goz.log");
    EXPECT_EQ(r.exit_code, 1) << "run " << run << "\n" << log;
    EXPECT_TRUE(logHas(log, "Zbiór " + file + " nie został naprawiony: " + why)) << "run " << run << "\n" << log;
    EXPECT_TRUE(logHas(log, kRestore)) << "run " << run;
    EXPECT_FALSE(logHas(log, "Uruchom program GOZ ponownie")) << "run " << run << "\n" << log;
    EXPECT_FALSE(logHas(log, "errno")) << "run " << run << "\n" << log;
    // Nothing written, so nothing said to be mended.
    EXPECT_FALSE(logHas(log, "poprawiono")) << "run " << run << "\n" << log;
    for (const auto& [name, bytes] : before)
      EXPECT_EQ(storetest::diff(rd(box, name), bytes), "") << "run " << run << ": " << name;
    EXPECT_FALSE(box.exists("KATALOG.GOZ")) << "run " << run;
  }
}

// ------------------------------------------------- the description cut

// The demo's description as its builder makes it (50 blocks of 256 bytes):
// four free blocks, then records up to its last block, the macro
// directory (blocks 50 down to 42) and the sort keys (41 down to 37)
// last.  Without its macros: the directory deleted, blocks 42 to 50 free.
enum class Base { kDemo, kWithoutMacros };
enum class Outcome { kRefused, kMended };

struct Cut {
  Base base;
  int32_t block;  // cut half-way through this block
  Outcome outcome;
};

void PrintTo(const Cut& c, std::ostream* os) { *os << (c.base == Base::kDemo ? "Demo" : "WithoutMacros") << c.block; }

std::vector<Cut> cuts() {
  std::vector<Cut> out;
  // Every cut takes the macro directory's last block at least.
  for (int32_t k = 1; k <= 50; ++k) out.push_back({Base::kDemo, k, Outcome::kRefused});
  // Cuts inside the sort keys take them; past them, free blocks only.
  for (int32_t k = 37; k <= 50; ++k) out.push_back({Base::kWithoutMacros, k, k <= 41 ? Outcome::kRefused : Outcome::kMended});
  return out;
}

// The macro directory deleted by the block library, and the description
// record that named it rewritten without it.
void dropMacros(const Sandbox& box) {
  qeltest::inDir(box, [&] {
    int32_t h = 0, L = 0;
    EXPECT_EQ(OPENF("KATALOG.ORG", 'W', &h, &L), 0);
    uint8_t rec[kOrgSize];
    int32_t len = kOrgSize;
    EXPECT_EQ(GETREC(h, kOrgRecordNo, rec, &len), 0);
    OrgRecord org;
    EXPECT_TRUE(unpackOrgRecord(rec, org));
    EXPECT_EQ(DELREC(h, org.macroRec), 0);
    org.macroRec = 0;
    packOrgRecord(org, rec);
    EXPECT_EQ(PUTREC(h, kOrgRecordNo, rec, kOrgSize), 0);
    EXPECT_EQ(CLOSEF(h), 0);
    return 0;
  });
}

// The premises of the table, from the file before the cut.
void expectLayout(const Bytes& org, Base base) {
  const storetest::RawHeader h = storetest::rawHeader(org);
  ASSERT_EQ(h.blocks, 50);
  ASSERT_EQ(h.L, 256);
  const std::map<int32_t, Bytes> recs = gozhelp::recordsOf(org);
  ASSERT_EQ(recs.count(41), 1u);
  ASSERT_EQ(recs.at(41).size(), static_cast<size_t>(kSortKeysSize));  // blocks 41 to 37
  if (base == Base::kDemo) {
    ASSERT_EQ(recs.count(50), 1u);
    ASSERT_EQ(recs.at(50).size(), static_cast<size_t>(kMacroDirSize));  // blocks 50 to 42
  } else {
    for (int32_t n = 42; n <= 50; ++n) ASSERT_NE(storetest::rawBlock(org, n, h.L).nextFree, 0) << n;
  }
}

class GozDescriptionCut : public ::testing::TestWithParam<Cut> {};

TEST_P(GozDescriptionCut, RefusedAsItLiesOrMendedForQel) {
  const Cut& c = GetParam();
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  if (c.base == Base::kWithoutMacros) dropMacros(box);
  const Bytes whole = rd(box, "KATALOG.ORG");
  expectLayout(whole, c.base);
  if (HasFatalFailure()) return;
  Bytes cut = whole;
  cut.resize(128 + static_cast<size_t>(c.block - 1) * 266 + 133);
  storetest::writeFile(box.path("KATALOG.ORG"), cut);

  if (c.outcome == Outcome::kRefused) {
    expectRefusedTwice(box, "KATALOG.ORG", "brak w nim rekordów, których baza potrzebuje");
    return;
  }
  const RunResult r = box.run("GOZ", {"katalog", "/N", "/P", "/D"});
  EXPECT_EQ(r.exit_code, 0) << box.read("goz.log");
  const Bytes mended = rd(box, "KATALOG.ORG");
  EXPECT_EQ(storetest::checkSound(box.path("KATALOG.ORG").c_str()), "");
  // Only free blocks were lost: every record reads back as it was.
  EXPECT_EQ(gozhelp::recordsOf(mended), gozhelp::recordsOf(whole));
  // QEL opens the database: its main menu after the entry is chosen.
  const RunResult q = box.run("QEL", {"bazospis"}, "\\Ente");
  EXPECT_EQ(q.exit_code, qeltest::kKeysUsedUp) << q.screen_text();
  EXPECT_TRUE(q.screen_contains("wybierz operację, którą chcesz wykonywać")) << q.screen_text();
  // A second run changes nothing.
  const std::map<std::string, Bytes> first = everyFile(box);
  const RunResult again = box.run("GOZ", {"katalog", "/N", "/P", "/D"});
  EXPECT_EQ(again.exit_code, 0);
  for (const auto& [name, bytes] : first) EXPECT_EQ(storetest::diff(rd(box, name), bytes), "") << name;
}

INSTANTIATE_TEST_SUITE_P(Blocks, GozDescriptionCut, ::testing::ValuesIn(cuts()), [](const auto& info) {
  return std::string(info.param.base == Base::kDemo ? "Demo" : "WithoutMacros") + "Block" +
         std::to_string(info.param.block);
});

// ------------------------------------------------------ the header cut

// A file cut to its header holds no block; one cut inside its header not
// even a header.  Neither can be mended by any run.
struct HeaderCut {
  const char* name;
  const char* file;
  size_t length;
  const char* why;
};

void PrintTo(const HeaderCut& c, std::ostream* os) { *os << c.name; }

const HeaderCut kHeaderCuts[] = {
    {"DescriptionToItsHeader", "KATALOG.ORG", 128, "obcięty do nagłówka"},
    {"DescriptionToTheHeaderRead", "KATALOG.ORG", 126, "obcięty do nagłówka"},
    {"DescriptionInsideItsHeader", "KATALOG.ORG", 100, "obcięty w nagłówku"},
    {"DocumentsToItsHeader", "KATALOG.BAZ", 128, "obcięty do nagłówka"},
    {"DocumentsInsideItsHeader", "KATALOG.BAZ", 100, "obcięty w nagłówku"},
    {"DocumentsEmpty", "KATALOG.BAZ", 0, "obcięty w nagłówku"},
};

class GozHeaderCut : public ::testing::TestWithParam<HeaderCut> {};

TEST_P(GozHeaderCut, RestoreFromACopyOnEveryRun) {
  const HeaderCut& c = GetParam();
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  Bytes b = rd(box, c.file);
  b.resize(c.length);
  storetest::writeFile(box.path(c.file), b);
  expectRefusedTwice(box, c.file, c.why);
}

INSTANTIATE_TEST_SUITE_P(Files, GozHeaderCut, ::testing::ValuesIn(kHeaderCuts),
                         [](const auto& info) { return std::string(info.param.name); });


// ---------------------------------------- the description cut at any length

// The demo's description cut at a length: every cut takes the macro
// directory's last block at least, so each is refused with every file of
// the database byte for byte as it was, on this run and the next, and the
// protocol says to restore the file from a copy.  Lengths that fit
// another block length (the file then reads as blocks of it) are where a
// header mended before the refusal was written.  The bounded table: those
// that fit a block of 4 or 9 bytes at a stride, the first bytes of every
// fifth block, and a seeded draw; every length under the label long
// (QEL_GOZ_CUT_SWEEP=all), every one that fits a block of 4 or 9 bytes
// with QEL_GOZ_CUT_SWEEP=fit.
std::vector<size_t> descriptionLengths(size_t whole) {
  std::vector<size_t> out;
  const char* v = std::getenv("QEL_GOZ_CUT_SWEEP");
  if (v != nullptr && std::string(v) == "all") {
    for (size_t n = 129; n < whole; ++n) out.push_back(n);
    return out;
  }
  if (v != nullptr && std::string(v) == "fit") {
    for (size_t n = 129; n < whole; ++n)
      if ((n - 128) % 14 == 0 || (n - 128) % 19 == 0) out.push_back(n);
    return out;
  }
  for (size_t body = 14; 128 + body < whole; body += 14 * 47) out.push_back(128 + body);
  for (size_t body = 19; 128 + body < whole; body += 19 * 47) out.push_back(128 + body);
  for (size_t at = 128; at < whole; at += 5 * 266)
    for (size_t k : {1, 11}) out.push_back(at + k);
  // 940: its 812 bytes of blocks read whole as 58 blocks of 4 bytes.
  out.push_back(940);
  std::mt19937 rng(104u);
  for (int k = 0; k < 20; ++k) out.push_back(129 + rng() % (whole - 129));
  return out;
}

TEST(GozDescriptionCutAtAnyLength, RefusedWithEveryFileAsItWas) {
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  const std::map<std::string, Bytes> built = everyFile(box);
  const Bytes whole = built.at("KATALOG.ORG");
  for (size_t n : descriptionLengths(whole.size())) {
    SCOPED_TRACE("cut to " + std::to_string(n) + " bytes");
    for (const auto& [name, bytes] : built) storetest::writeFile(box.path(name), bytes);
    storetest::writeFile(box.path("KATALOG.ORG"), Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
    const std::map<std::string, Bytes> before = everyFile(box);
    for (int run = 1; run <= 2; ++run) {
      box.write("goz.log", "");
      const RunResult r = box.run("GOZ", {"katalog", "/N", "/P", "/D"});
      const std::string log = box.read("goz.log");
      EXPECT_EQ(r.exit_code, 1) << "run " << run << "\n" << log;
      EXPECT_TRUE(logHas(log, kRestore)) << "run " << run << "\n" << log;
      for (const auto& [name, bytes] : before)
        EXPECT_EQ(storetest::diff(rd(box, name), bytes), "") << "run " << run << ": " << name << "\n" << log;
    }
    if (HasFailure()) return;
  }
}

}  // namespace

}  // namespace cut_e2e_test
