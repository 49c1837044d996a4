// GOZ over a damaged index directory: a table of byte changes of every
// field of every index descriptor, of the directory record's head and of
// the index file header's directory fields, on a catalogue of 320
// documents with six indexes (the hierarchy index among them, one index
// without duplicates).  Each row is run answering T, answering N and
// without a terminal (`GOZ kat /N /P /D`; the keys answer the questions
// that change an index).  The oracle, apart from the program:
//   - exit 0: every file sound, every document read back byte for byte,
//     the keys of every index exactly those the documents give, every
//     index a sound tree; and a second run changes no byte and ends 0;
//   - exit 1: the files as the damage left them, or the protocol says to
//     run GOZ again; a run at a terminal answering T then makes the
//     catalogue whole as above, and the run after it changes no byte.
// The rows are drawn from a seeded generator: a bounded table in every
// run, every field by every kind of change under the label long
// (QEL_GOZ_DIRECTORY_SWEEP=all).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "gozhelp.h"

namespace directory_damage_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";
const char* const kFiles[] = {"kat.baz", "kat.ind", "kat.org"};

// ------------------------------------------------------------ the fixture

// Five indexes of the description (the author index without duplicates)
// and the hierarchy index; titles, subjects and publishers repeat, a
// document in fifteen stands under another, one in forty has several
// blocks.
std::string fixtureText() {
  std::string t =
      "index TW tytul 40\n"
      "index AU autor 30 unique\n"
      "index HS haslo 30\n"
      "index WY wydawca 20\n"
      "index SY sygnatura 12\n"
      "field 245\nsub a index TW\n"
      "field 100\nsub a index AU\n"
      "field 650\nsub a index HS\n"
      "field 260\nsub b index WY\n"
      "field 090\nsub a index SY\n"
      "field 500\nsub a\n";
  char line[240];
  for (int i = 0; i < 320; ++i) {
    std::string sup;
    if (i % 15 == 14) sup = " sup " + std::to_string(i - 13);
    std::snprintf(line, sizeof line,
                  "doc%s\n245 $a Tytul %03d\n100 $a Autor%03d\n650 $a Haslo %02d\n260 $b Wydawca %d\n090 $a SYG-%04d\n",
                  sup.c_str(), i % 97, i, i % 23, i % 7, i);
    t += line;
    if (i % 40 == 7) t += "500 $a " + gozhelp::longText(1500, static_cast<char>('a' + i % 26)) + "\n";
  }
  return t;
}

Bytes rd(const char* f) { return storetest::readFile(f); }
void wr(const char* f, const Bytes& b) { storetest::writeFile(f, b); }

using gozhelp::Built;
using gozhelp::Files;
using gozhelp::differences;
using gozhelp::snapshot;

// The catalogue as built, once for the process, in a sandbox of its own.
const Built& pristine() {
  static std::unique_ptr<Sandbox> box;
  static Built b;
  if (box) return b;
  box = std::make_unique<Sandbox>();
  qeltest::inDir(*box, [&] {
    b = gozhelp::buildAndCapture(fixtureText());
    return 0;
  });
  return b;
}

// The sandbox of a row: the pristine files, the help file.
void lay(const Sandbox& box) {
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  qeltest::inDir(box, [&] {
    for (int i = 0; i < 3; ++i) wr(kFiles[i], pristine().files.bytes[i]);
    return 0;
  });
}

// "" when the catalogue is whole: every file sound, every document as
// built, the keys as the documents give them, every tree sound.
std::string whole() {
  for (const char* f : kFiles) {
    const std::string s = storetest::checkSound(f);
    if (!s.empty()) return std::string(f) + " unsound: " + s;
  }
  if (qelfix::open("kat", 'r') != 0) return "the catalogue does not open";
  std::string out;
  std::vector<uint8_t> buf(70000);
  for (const auto& [n, rec] : pristine().records) {
    int32_t len = static_cast<int32_t>(buf.size());
    if (GETREC(id[0][0], n, buf.data(), &len) != 0 || Bytes(buf.begin(), buf.begin() + len) != rec)
      out += "document " + std::to_string(n) + " lost; ";
  }
  const std::vector<qelfix::Key> held = qelfix::dumpIndexes();
  qelfix::close();
  if (held != pristine().keys)
    out += "keys held " + std::to_string(held.size()) + ", given " + std::to_string(pristine().keys.size()) + "; ";
  const std::string trees = gozhelp::treesSound("kat");
  if (!trees.empty()) out += "trees: " + trees;
  return out;
}

// ------------------------------------------------------------ the damage

// A field: its offset within its place and its size.
struct Field {
  const char* name;
  int at;
  int size;
};

// The 24 bytes of a descriptor, then the directory record's head, then the
// index file header's directory fields.
const Field kDescriptor[] = {{"root", 0, 4},     {"keys", 4, 4},      {"handle", 8, 2},    {"entrySize", 10, 2},
                             {"keyBytes", 12, 2}, {"elements", 14, 2}, {"order", 16, 2},    {"symbol", 18, 2},
                             {"keyType", 20, 1},  {"keyType2", 21, 1}, {"dataLen", 22, 1},  {"dups", 23, 1}};
const Field kRecordHead[] = {{"next", 0, 4}, {"count", 4, 2}, {"zeros", 6, 2}, {"mark", 8, 1}, {"tail", 9, 3}};
const Field kHeader[] = {{"firstDir", 8, 4}, {"indexCount", 22, 2}};

enum class Kind { kRandomByte, kZeroed, kBitFlipped, kTwoFields };
const char* const kKindNames[] = {"random byte", "zeroed", "one bit flipped", "two fields"};

enum class Answer { kT, kN, kNoTerminal };
const char* const kAnswerNames[] = {"T", "N", "no terminal"};

// Where a field lies: place 0..5 the descriptor of the directory's entry
// of that number, 6 the directory record's head, 7 the file header.
struct Spot {
  int place;
  int field;
};

const Field& fieldOf(const Spot& s) {
  if (s.place < 6) return kDescriptor[s.field];
  if (s.place == 6) return kRecordHead[s.field];
  return kHeader[s.field];
}

std::string spotName(const Spot& s) {
  const std::string where = s.place < 6 ? "entry " + std::to_string(s.place) : s.place == 6 ? "record head" : "header";
  return where + " " + fieldOf(s).name;
}

// The offset in kat.ind of a field.
size_t offsetOf(const Bytes& f, const Spot& s) {
  const storetest::RawHeader h = storetest::rawHeader(f);
  const size_t rec = 128 + static_cast<size_t>(h.firstDir - 1) * static_cast<size_t>(h.L + 10) + 10;
  const Field& fl = fieldOf(s);
  if (s.place < 6) return rec + 12 + static_cast<size_t>(s.place) * 88 + static_cast<size_t>(fl.at);
  if (s.place == 6) return rec + static_cast<size_t>(fl.at);
  return static_cast<size_t>(fl.at);
}

struct Row {
  Spot spot;
  Kind kind;
  Answer answer;
  uint32_t seed;
  Spot second;  // kTwoFields
};

std::string rowName(const Row& r) {
  std::string n = spotName(r.spot) + ", " + kKindNames[static_cast<int>(r.kind)];
  if (r.kind == Kind::kTwoFields) n += " with " + spotName(r.second);
  return n + ", answer " + kAnswerNames[static_cast<int>(r.answer)] + ", seed " + std::to_string(r.seed);
}

// One byte of the field at offset base changed to another value.
void randomByte(Bytes& f, size_t base, const Spot& s, std::mt19937& rng) {
  const size_t at = base + rng() % static_cast<unsigned>(fieldOf(s).size);
  const uint8_t old = f[at];
  f[at] = static_cast<uint8_t>(old + 1 + rng() % 255);
}

// The damage of a row, made in kat.ind as built (found to be sound).
void damage(const Row& r) {
  Bytes f = rd("kat.ind");
  ASSERT_EQ(storetest::rawHeader(f).firstDir > 0, true);
  std::mt19937 rng(r.seed);
  // Both places found before either changes (one may be the header's
  // directory field).
  const size_t at = offsetOf(f, r.spot);
  const size_t second = offsetOf(f, r.second);
  const int size = fieldOf(r.spot).size;
  switch (r.kind) {
    case Kind::kRandomByte: randomByte(f, at, r.spot, rng); break;
    case Kind::kZeroed:
      for (int i = 0; i < size; ++i) f[at + static_cast<size_t>(i)] = 0;
      break;
    case Kind::kBitFlipped: {
      const unsigned bit = rng() % static_cast<unsigned>(8 * size);
      f[at + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      break;
    }
    case Kind::kTwoFields:
      randomByte(f, at, r.spot, rng);
      randomByte(f, second, r.second, rng);
      break;
  }
  wr("kat.ind", f);
}

RunResult runGoz(const Sandbox& box, Answer a) {
  if (a == Answer::kNoTerminal) {
    RunOptions cron;
    cron.headless = false;
    return box.run("GOZ", {"kat", "/N", "/P", "/D"}, "", cron);
  }
  const std::string keys = a == Answer::kT ? "T T T T T T T T T T T T T T T T" : "N N N N N N N N N N N N N N N N";
  return box.run("GOZ", {"kat", "/N", "/P", "/D"}, keys);
}

// The row run and judged.
void runRow(const Row& row) {
  SCOPED_TRACE(rowName(row));
  Sandbox box;
  lay(box);
  const Files damaged = qeltest::inDir(box, [&] {
    damage(row);
    return snapshot();
  });
  if (::testing::Test::HasFatalFailure()) return;
  const RunResult r = runGoz(box, row.answer);
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.signal, 0) << r.err;
  const std::string log = box.exists("goz.log") ? box.read("goz.log") : "";
  if (r.exit_code == 0) {
    qeltest::inDir(box, [&] {
      EXPECT_EQ(whole(), "") << "exit 0 on a catalogue not whole\n" << log;
      return 0;
    });
  } else {
    EXPECT_EQ(r.exit_code, 1) << log;
    const bool same = qeltest::inDir(box, [&] { return snapshot() == damaged; });
    EXPECT_TRUE(same || log.find(qeltest::latin2("uruchom program GOZ")) != std::string::npos ||
                log.find(qeltest::latin2("Uruchom program GOZ")) != std::string::npos)
        << "exit 1, the files changed and no word of what to do\n" << log;
    // At a terminal, answered T: whole.
    const RunResult t = runGoz(box, Answer::kT);
    const std::string log2 = box.read("goz.log");
    EXPECT_EQ(t.exit_code, 0) << log2;
    qeltest::inDir(box, [&] {
      EXPECT_EQ(whole(), "") << log2;
      return 0;
    });
  }
  const Files first = qeltest::inDir(box, [] { return snapshot(); });
  const RunResult again = runGoz(box, Answer::kT);
  EXPECT_EQ(again.exit_code, 0) << box.read("goz.log");
  qeltest::inDir(box, [&] {
    EXPECT_EQ(differences(snapshot(), first), "") << "the second run changed the catalogue";
    return 0;
  });
}

// ------------------------------------------------------------ the table

bool fullSweep() {
  const char* v = std::getenv("QEL_GOZ_DIRECTORY_SWEEP");
  return v != nullptr && std::string(v) == "all";
}

// Every spot of the directory.
std::vector<Spot> spots() {
  std::vector<Spot> out;
  for (int p = 0; p < 6; ++p)
    for (int k = 0; k < static_cast<int>(std::size(kDescriptor)); ++k) out.push_back({p, k});
  for (int k = 0; k < static_cast<int>(std::size(kRecordHead)); ++k) out.push_back({6, k});
  for (int k = 0; k < static_cast<int>(std::size(kHeader)); ++k) out.push_back({7, k});
  return out;
}

// The rows of one answer.  The full sweep: every spot by every kind, two
// seeds each.  The bounded table: every field of the descriptor, of the
// record head and of the header once, at an entry and by a kind that turn
// with the field and the answer, and a row of two fields per entry.
std::vector<Row> rows(Answer a) {
  std::vector<Row> out;
  const std::vector<Spot> all = spots();
  std::mt19937 rng(20261216u + static_cast<unsigned>(a));
  auto pick = [&] { return static_cast<uint32_t>(rng()); };
  auto other = [&] { return all[pick() % all.size()]; };
  if (fullSweep()) {
    for (uint32_t seed = 1; seed <= 2; ++seed)
      for (const Spot& s : all)
        for (int k = 0; k < 4; ++k) out.push_back({s, static_cast<Kind>(k), a, seed * 7919u + pick() % 1000, other()});
    return out;
  }
  const int turn = static_cast<int>(a);
  for (int k = 0; k < static_cast<int>(std::size(kDescriptor)); ++k)
    out.push_back({{(k + turn) % 6, k}, static_cast<Kind>((k + turn) % 3), a, pick(), other()});
  for (int k = 0; k < static_cast<int>(std::size(kRecordHead)); ++k)
    out.push_back({{6, k}, static_cast<Kind>((k + turn) % 3), a, pick(), other()});
  for (int k = 0; k < static_cast<int>(std::size(kHeader)); ++k)
    out.push_back({{7, k}, static_cast<Kind>((k + turn) % 3), a, pick(), other()});
  for (int p = 0; p < 6; ++p)
    out.push_back({{p, static_cast<int>(pick() % std::size(kDescriptor))}, Kind::kTwoFields, a, pick(), other()});
  return out;
}

TEST(GozDirectoryDamage, AnsweredT) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : rows(Answer::kT)) runRow(r);
}

TEST(GozDirectoryDamage, AnsweredN) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : rows(Answer::kN)) runRow(r);
}

TEST(GozDirectoryDamage, WithoutATerminal) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : rows(Answer::kNoTerminal)) runRow(r);
}

// The single cases of the kind, each at the index and field where
// it was shown: the title index's key type, its symbol, the duplicates
// letter, the hierarchy index's key type, the directory's entry count.
TEST(GozDirectoryDamage, DerivableFieldsAreMendedAndSaid) {
  pristine();
  if (HasFatalFailure()) return;
  struct Case {
    const char* what;
    int entry;
    int at;
    uint8_t value;
    const char* said;
  };
  // The directory's entries: the title index, the author index, ..., the
  // hierarchy index last.
  const Case cases[] = {
      {"title key type", 0, 20, 'x', "indeks TW - poprawiono wg opisu bazy: typ klucza"},
      {"title symbol", 0, 18, 'Q', "indeks TW - poprawiono wg opisu bazy: symbol"},
      {"author duplicates letter", 1, 23, 'Z', "indeks AU - poprawiono wg opisu bazy: znak duplikatów"},
      {"hierarchy key type", 5, 20, 'A', "indeks 00 - poprawiono wg opisu bazy: typ klucza"},
      {"hierarchy key length", 5, 12, 8, "indeks 00 - poprawiono wg opisu bazy: długość klucza"},
      {"entry count 6 read as 2", -1, 4, 2, "niepoprawna liczba indeksów w rekordzie"},
      // The titles repeat: a title index without duplicates cannot hold them.
      {"title duplicates letter D read as N", 0, 23, 'N', "znak duplikatów N, a indeks ma powtórzone klucze"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    lay(box);
    qeltest::inDir(box, [&] {
      Bytes f = rd("kat.ind");
      const storetest::RawHeader h = storetest::rawHeader(f);
      const size_t rec = 128 + static_cast<size_t>(h.firstDir - 1) * static_cast<size_t>(h.L + 10) + 10;
      EXPECT_EQ(storetest::le16(f, rec + 4), 6);
      f[rec + (c.entry < 0 ? 0 : 12 + 88 * static_cast<size_t>(c.entry)) + static_cast<size_t>(c.at)] = c.value;
      wr("kat.ind", f);
      return 0;
    });
    const RunResult r = runGoz(box, Answer::kNoTerminal);
    const std::string log = box.read("goz.log");
    EXPECT_EQ(r.exit_code, 0) << log;
    EXPECT_NE(log.find(qeltest::latin2(c.said)), std::string::npos) << log;
    qeltest::inDir(box, [&] {
      EXPECT_EQ(whole(), "") << log;
      // The header's index count is never cut below the directory's.
      EXPECT_EQ(storetest::rawHeader(rd("kat.ind")).indexCount, 6);
      return 0;
    });
    const Files first = qeltest::inDir(box, [] { return snapshot(); });
    EXPECT_EQ(runGoz(box, Answer::kNoTerminal).exit_code, 0);
    qeltest::inDir(box, [&] {
      EXPECT_EQ(differences(snapshot(), first), "");
      return 0;
    });
  }
}

}  // namespace

}  // namespace directory_damage_e2e_test
