// GOZ over a catalogue of the shape libraries keep (many one-block
// documents, some of two or three blocks, a few longer; five indexes, one
// without duplicates) whose documents' later blocks are damaged: a link to
// the next block pointed at another document's first block or at one of
// its continuations, or changed by a byte, a bit or to zero; the last
// block's length off in either direction; a middle block's length; a
// continuation's sign; the element table; the next-free field; any byte of
// a block's head.  1 to 30 % of the documents at once, answered T, N,
// Enter and without a terminal, each row run twice.  The oracle, apart
// from the program:
//   - every document none of whose blocks was touched reads back as built;
//   - a document whose only damage is a length or a sign (what the layout
//     fixes), and whose blocks no damaged link points at, reads back as
//     built: never with fewer elements than its blocks hold;
//   - the exit code is 0 only when the catalogue is whole (every file
//     sound, every document read back, the keys of every index those the
//     documents give, every tree sound);
//   - every document some of whose keys went is named in the protocol;
//   - answered N, no byte of any file changed;
//   - the second run changes no byte and ends as the first.
// The single cases of each kind are here too: a damaged link that points
// at an intact document, a length off by one or more either way, two
// documents that give one key to an index without duplicates, a header's
// record count answered N, and a hole at the document file's end.
// The catalogue has 400 documents in every run and 20,000 under the label
// long (QEL_GOZ_LATER_BLOCKS=long).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "gozhelp.h"

namespace later_blocks_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";

bool longScale() {
  const char* v = std::getenv("QEL_GOZ_LATER_BLOCKS");
  return v != nullptr && std::string(v) == "long";
}

size_t documentCount() { return longScale() ? 20000 : 400; }

// The catalogue: titles, subjects and publishers repeat, authors and ISBNs
// do not (the ISBN index takes no duplicates); one document in seven has a
// note of two blocks more, one in fifty a note of five.
std::string fixtureText(size_t n) {
  std::string t =
      "index TW tytul 40\n"
      "index AU autor 30\n"
      "index IS isbn 20 unique\n"
      "index HS haslo 30\n"
      "index WY wydawca 20\n"
      "field 245\nsub a index TW\n"
      "field 100\nsub a index AU\n"
      "field 020\nsub a index IS\n"
      "field 650\nsub a index HS\n"
      "field 260\nsub b index WY\n"
      "field 500\nsub a\n";
  char line[240];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line,
                  "doc\n245 $a Tytul %03zu\n100 $a Autor%05zu\n020 $a ISBN-%06zu\n650 $a Haslo %02zu\n260 $b Wydawca %zu\n",
                  i % 97, i, i, i % 23, i % 7);
    t += line;
    if (i % 7 == 3) t += "500 $a " + gozhelp::longText(700, static_cast<char>('a' + i % 26)) + "\n";
    if (i % 50 == 11) t += "500 $a " + gozhelp::longText(2300, 'z') + "\n";
  }
  return t;
}

Bytes rd(const char* f) { return storetest::readFile(f); }
void wr(const char* f, const Bytes& b) { storetest::writeFile(f, b); }

using gozhelp::Built;
using gozhelp::Files;
using gozhelp::differences;
using gozhelp::documentIn;
using gozhelp::snapshot;

const Built& pristine() {
  static std::unique_ptr<Sandbox> box;
  static Built b;
  if (box) return b;
  box = std::make_unique<Sandbox>();
  qeltest::inDir(*box, [&] {
    b = gozhelp::buildAndCapture(fixtureText(documentCount()));
    return 0;
  });
  return b;
}

void lay(const Sandbox& box) {
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  const char* const upper[] = {"KAT.BAZ", "KAT.IND", "KAT.ORG"};
  qeltest::inDir(box, [&] {
    for (int i = 0; i < 3; ++i) wr(upper[i], pristine().files.bytes[i]);
    return 0;
  });
}

int blockLength() { return storetest::rawHeader(pristine().files.bytes[0]).L; }

size_t headAt(int32_t n, int L) { return 128 + static_cast<size_t>(n - 1) * static_cast<size_t>(L + 10); }

// The blocks of document n as built, in chain order.
std::vector<int32_t> chainOf(int32_t n) {
  const Bytes& f = pristine().files.bytes[0];
  const int L = blockLength();
  std::vector<int32_t> out;
  for (int32_t b = n; b != 0 && out.size() < 200; b = storetest::rawBlock(f, b, L).next) out.push_back(b);
  return out;
}

// The documents as built with blocks blocks (0: more than one).
std::vector<int32_t> documentsOf(size_t blocks) {
  std::vector<int32_t> out;
  for (const auto& [n, rec] : pristine().records) {
    const size_t k = chainOf(n).size();
    if (blocks == 0 ? k > 1 : k == blocks) out.push_back(n);
  }
  return out;
}

// ------------------------------------------------------------ the audit

// "" when the catalogue is whole: every file sound, every document the
// document file holds read back, the keys of every index those its
// documents give, every tree sound.
std::string whole() {
  BLAbezEsc = 1;
  std::vector<int32_t> records;
  for (const char* f : gozhelp::kKatFiles) {
    const std::string s = storetest::checkSound(f, f == gozhelp::kKatFiles[0] ? &records : nullptr);
    if (!s.empty()) return std::string(f) + " unsound: " + s;
  }
  if (qelfix::open("kat", 'r') != 0) return "the catalogue does not open";
  std::string out;
  for (int32_t n : records)
    if (CZYTbaz(0, n) != 0) out += "document " + std::to_string(n) + " unreadable; ";
  const std::vector<qelfix::Key> held = qelfix::dumpIndexes();
  qelfix::close();
  const std::vector<qelfix::Key> given = gozhelp::keysGiven(pristine(), records);
  if (held != given) out += "keys held " + std::to_string(held.size()) + ", given " + std::to_string(given.size()) + "; ";
  const std::string trees = gozhelp::treesSound("kat");
  if (!trees.empty()) out += "trees: " + trees;
  return out;
}

std::string wholeAudit() {
  const std::optional<std::string> r = gozhelp::inChild([] { return whole(); });
  return r ? *r : std::string("the engine stopped over the catalogue");
}

// Whether the protocol names document n.
bool named(const std::string& log, int32_t n) {
  std::string d = std::to_string(n);
  d.insert(0, 7 - std::min<size_t>(7, d.size()), ' ');
  return log.find("okument nr " + d) != std::string::npos;
}

std::string number(int32_t n, size_t w) {
  std::string d = std::to_string(n);
  return std::string(w > d.size() ? w - d.size() : 0, ' ') + d;
}

// ------------------------------------------------------------ the damage

enum class Kind {
  kLinkToDocument,      // a later block's link to another document's first block
  kLinkToContinuation,  // ... to one of another document's continuations
  kLinkChanged,         // a byte, a bit or all of a link changed
  kLastLength,          // the last block's length off by 1 to 3, either way
  kMiddleLength,        // a middle block's length off by one
  kSign,                // a later block's sign (a one-block document's own)
  kElementTable,        // a byte of the element table
  kNextFree,            // the next-free field of a later block
  kHeadByte,            // any byte of a later block's head
};
constexpr int kKinds = 9;
const char* const kKindNames[] = {"link to a document", "link to a continuation", "link changed",
                                  "last length",        "middle length",          "sign",
                                  "element table",      "next-free field",        "head byte"};

// What the layout fixes: such a document is mended whole.
bool fixable(Kind k) { return k == Kind::kLastLength || k == Kind::kMiddleLength || k == Kind::kSign; }

enum class Answer { kT, kN, kEnter, kNoTerminal };
const char* const kAnswerNames[] = {"T", "N", "Enter", "no terminal"};

struct Row {
  int percent;
  Answer answer;
  uint32_t seed;
};

std::string rowName(const Row& r) {
  return std::to_string(r.percent) + " %, answer " + kAnswerNames[static_cast<int>(r.answer)] + ", seed " +
         std::to_string(r.seed);
}

// What a row did: the documents damaged (by kind), and the blocks a
// damaged link points at.
struct Damage {
  std::map<int32_t, Kind> documents;
  std::set<int32_t> pointedAt;
};

// A later block of chain ch (the first when it is alone).
int32_t laterBlock(const std::vector<int32_t>& ch, std::mt19937& rng) {
  return ch.size() == 1 ? ch[0] : ch[1 + rng() % (ch.size() - 1)];
}

// The damage of a row, made in the document file as built.
Damage damage(const Row& r) {
  std::mt19937 rng(r.seed);
  Bytes baz = rd("kat.baz");
  const int L = blockLength();
  std::vector<int32_t> all;
  for (const auto& [n, rec] : pristine().records) all.push_back(n);
  std::shuffle(all.begin(), all.end(), rng);
  const size_t count = std::max<size_t>(1, all.size() * static_cast<size_t>(r.percent) / 100);
  Damage d;
  for (size_t i = 0; i < count; ++i) d.documents[all[i]] = static_cast<Kind>(rng() % kKinds);
  // The targets of links: documents no damage touches.
  std::vector<int32_t> intact(all.begin() + static_cast<long>(count), all.end());
  std::vector<int32_t> longer;
  for (int32_t n : intact)
    if (chainOf(n).size() > 1) longer.push_back(n);
  for (auto& [n, kind] : d.documents) {
    const std::vector<int32_t> ch = chainOf(n);
    const int32_t b = laterBlock(ch, rng);
    const size_t head = headAt(b, L);
    const int16_t len = storetest::le16(baz, head + 8);
    switch (kind) {
      case Kind::kLinkToDocument:
      case Kind::kLinkToContinuation: {
        if (kind == Kind::kLinkToContinuation && longer.empty()) kind = Kind::kLinkToDocument;
        int32_t to;
        if (kind == Kind::kLinkToContinuation) {
          const std::vector<int32_t> other = chainOf(longer[rng() % longer.size()]);
          to = other[1 + rng() % (other.size() - 1)];
        } else {
          to = intact[rng() % intact.size()];
        }
        storetest::setLe32(baz, head + 4, to);
        break;
      }
      case Kind::kLinkChanged: {
        const unsigned how = rng() % 3;
        if (how == 0) storetest::setLe32(baz, head + 4, 0);
        else if (how == 1) baz[head + 4 + rng() % 4] ^= static_cast<uint8_t>(1u << (rng() % 8));
        else baz[head + 4 + rng() % 2] = static_cast<uint8_t>(rng());
        break;
      }
      case Kind::kLastLength: {
        const int32_t last = ch.back();
        const int16_t own = storetest::le16(baz, headAt(last, L) + 8);
        const int mag = own < 0 ? -own : own;
        int off = static_cast<int>(1 + rng() % 3);
        if ((rng() & 1) != 0 || mag + off > L) off = -off;
        if (mag + off < 1) off = -off;
        const int now = mag + off;
        storetest::setLe16(baz, headAt(last, L) + 8, static_cast<int16_t>(own < 0 ? -now : now));
        break;
      }
      case Kind::kMiddleLength: {
        if (ch.size() < 3) {
          kind = Kind::kLastLength;
          const int16_t own = storetest::le16(baz, headAt(ch.back(), L) + 8);
          const int mag = own < 0 ? -own : own;
          const int now = mag > 1 ? mag - 1 : mag + 1;
          storetest::setLe16(baz, headAt(ch.back(), L) + 8, static_cast<int16_t>(own < 0 ? -now : now));
          break;
        }
        const int32_t mid = ch[1 + rng() % (ch.size() - 2)];
        storetest::setLe16(baz, headAt(mid, L) + 8, static_cast<int16_t>((rng() & 1) != 0 ? -(L + 1) : -(L - 1)));
        break;
      }
      case Kind::kSign: storetest::setLe16(baz, head + 8, static_cast<int16_t>(-len)); break;
      case Kind::kElementTable: {
        const Bytes& rec = pristine().records.at(n);
        DocumentHeader h;
        unpackDocHeader(rec.data() + rec.size() - kDocHeaderSize, h);
        const size_t entries = rec.size() - kDocHeaderSize - kDocEntrySize * static_cast<size_t>(h.count);
        const size_t pos = entries + rng() % (kDocEntrySize * static_cast<size_t>(h.count));
        const size_t at = headAt(ch[pos / static_cast<size_t>(L)], L) + 10 + pos % static_cast<size_t>(L);
        baz[at] = static_cast<uint8_t>(baz[at] ^ (1 + rng() % 255));
        break;
      }
      case Kind::kNextFree: storetest::setLe32(baz, head, static_cast<int32_t>(1 + rng() % 5000)); break;
      case Kind::kHeadByte: {
        const size_t at = head + rng() % 10;
        baz[at] = static_cast<uint8_t>(baz[at] ^ (1 + rng() % 255));
        break;
      }
    }
  }
  // Where every damaged link points now.
  for (const auto& [n, kind] : d.documents)
    for (int32_t b : chainOf(n)) {
      const int32_t next = storetest::le32(baz, headAt(b, L) + 4);
      if (next != storetest::rawBlock(pristine().files.bytes[0], b, L).next) d.pointedAt.insert(next);
    }
  wr("kat.baz", baz);
  return d;
}

RunResult runGoz(const Sandbox& box, Answer a, size_t damaged) {
  RunOptions o;
  o.timeout_seconds = longScale() ? 3600 : 300;
  switch (a) {
    case Answer::kT: return box.run("GOZ", {"kat", "/N", "/P", "/D"}, std::string(40, 'T'), o);
    case Answer::kN: return box.run("GOZ", {"kat", "/N", "/R", "/D"}, std::string(40, 'N'), o);
    case Answer::kEnter: {
      std::string keys;
      for (size_t i = 0; i < 40 * damaged + 2000; ++i) keys += "\\ENTE ";
      return box.run("GOZ", {"kat", "/N", "/D"}, keys, o);
    }
    case Answer::kNoTerminal: {
      o.headless = false;
      return box.run("GOZ", {"kat", "/N", "/D"}, "", o);
    }
  }
  return {};
}

void runRow(const Row& row) {
  SCOPED_TRACE(rowName(row));
  Sandbox box;
  lay(box);
  Damage d;
  std::optional<std::map<int32_t, int>> keysBefore;
  const Files damaged = qeltest::inDir(box, [&] {
    d = damage(row);
    if (row.answer != Answer::kN) keysBefore = gozhelp::keysByDocument();
    return snapshot();
  });
  if (::testing::Test::HasFatalFailure()) return;
  const RunResult r = runGoz(box, row.answer, d.documents.size());
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.signal, 0) << r.err;
  ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << "\n" << r.screen_text();
  const std::string log = box.exists("goz.log") ? box.read("goz.log") : "";
  const Files first = qeltest::inDir(box, [&] {
    const std::string audit = wholeAudit();
    if (r.exit_code == 0) { EXPECT_EQ(audit, "") << "exit 0 on a catalogue not whole\n" << log; }
    if (row.answer == Answer::kN) {
      EXPECT_EQ(differences(snapshot(), damaged), "") << "answered N, yet changed";
      EXPECT_EQ(r.exit_code, 1) << "answered N over damage, yet exit 0";
    }
    const Bytes baz = rd("kat.baz");
    const int L = blockLength();
    (void)L;
    int lost = 0, unmended = 0;
    for (const auto& [n, rec] : pristine().records) {
      const auto hit = d.documents.find(n);
      if (row.answer == Answer::kN) break;
      if (hit == d.documents.end()) {
        // Untouched: there, as built.
        if (documentIn(baz, n) != rec && ++lost <= 5) ADD_FAILURE() << "untouched document " << n << " lost or changed\n" << log;
        continue;
      }
      if (!fixable(hit->second)) continue;
      const std::vector<int32_t> ch = chainOf(n);
      const bool pointed = std::any_of(ch.begin(), ch.end(), [&](int32_t b) { return d.pointedAt.count(b) != 0; });
      if (!pointed && documentIn(baz, n) != rec && ++unmended <= 5)
        ADD_FAILURE() << "document " << n << " (" << kKindNames[static_cast<int>(hit->second)]
                      << ") not mended whole\n" << log;
    }
    EXPECT_EQ(lost, 0) << "untouched documents lost";
    EXPECT_EQ(unmended, 0) << "documents the layout mends, not mended";
    if (keysBefore) {
      const std::optional<std::map<int32_t, int>> after = gozhelp::keysByDocument();
      if (after) {
        int unnamed = 0;
        for (const auto& [n, count] : *keysBefore) {
          const auto it = after->find(n);
          const int now = it == after->end() ? 0 : it->second;
          if (now < count && !named(log, n) && ++unnamed <= 5) ADD_FAILURE() << "document " << n << " lost keys unnamed";
        }
        EXPECT_EQ(unnamed, 0);
      }
    }
    return snapshot();
  });
  ::unlink(box.path("goz.log").c_str());
  const RunResult again = runGoz(box, row.answer, d.documents.size());
  EXPECT_EQ(again.exit_code, r.exit_code) << box.read("goz.log");
  qeltest::inDir(box, [&] {
    EXPECT_EQ(differences(snapshot(), first), "") << "the second run changed the catalogue\n" << box.read("goz.log");
    return 0;
  });
}

// Each answer at 1, 10 and 30 % (the long scale: 1 and 30 %), two seeds
// each.
std::vector<Row> rows(Answer a) {
  std::vector<Row> out;
  // One row again, by its percent and seed (QEL_GOZ_LATER_ROW=30:20261420).
  if (const char* one = std::getenv("QEL_GOZ_LATER_ROW")) {
    const std::string v = one;
    const size_t colon = v.find(':');
    if (colon != std::string::npos) {
      out.push_back({std::atoi(v.c_str()), a, static_cast<uint32_t>(std::stoul(v.substr(colon + 1)))});
      return out;
    }
  }
  const std::vector<int> percents = longScale() ? std::vector<int>{1, 30} : std::vector<int>{1, 10, 30};
  uint32_t seed = 20261217u + 100u * static_cast<uint32_t>(a);
  for (int p : percents)
    for (int k = 0; k < 2; ++k) out.push_back({p, a, seed++});
  return out;
}

TEST(GozLaterBlocks, AnsweredT) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : rows(Answer::kT)) runRow(r);
}

TEST(GozLaterBlocks, AnsweredN) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : rows(Answer::kN)) runRow(r);
}

TEST(GozLaterBlocks, AnsweredEnter) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : rows(Answer::kEnter)) runRow(r);
}

TEST(GozLaterBlocks, WithoutATerminal) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : rows(Answer::kNoTerminal)) runRow(r);
}

// ------------------------------------------------------- the single cases

// A damaged link that points at an intact document (its first block, one
// block or several, or a continuation of it): the intact document is kept
// whole, the damaged one is cut there and named, and the run says what it
// freed.
TEST(GozLaterBlocks, ALinkToAnIntactDocumentKeepsIt) {
  if (longScale()) GTEST_SKIP() << "the single cases run at the small scale";
  pristine();
  if (HasFatalFailure()) return;
  const int L = blockLength();
  const std::vector<int32_t> ones = documentsOf(1);
  const std::vector<int32_t> longer = documentsOf(0);
  ASSERT_GE(ones.size(), 2u);
  ASSERT_GE(longer.size(), 3u);
  struct Case {
    const char* what;
    int32_t damaged;  // the document whose later block's link is changed
    int32_t target;   // the block it is made to point at
    int32_t owner;    // the intact document that block is of
  };
  const std::vector<int32_t> l0 = chainOf(longer[0]), l1 = chainOf(longer[1]), l2 = chainOf(longer[2]);
  const Case cases[] = {
      // The issue's shape: the intact one-block document stands after the
      // damaged one.
      {"at a one-block document after it", longer[0], ones.back(), ones.back()},
      {"at a one-block document before it", longer[1], ones.front(), ones.front()},
      {"at the first block of a longer document", longer[0], longer[2], longer[2]},
      {"at a continuation of a longer document", longer[1], l2.back(), longer[2]},
  };
  (void)l0;
  (void)l1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Answer a : {Answer::kNoTerminal, Answer::kT}) {
      SCOPED_TRACE(kAnswerNames[static_cast<int>(a)]);
      Sandbox box;
      lay(box);
      const std::vector<int32_t> ch = chainOf(c.damaged);
      qeltest::inDir(box, [&] {
        Bytes f = rd("kat.baz");
        storetest::setLe32(f, headAt(ch[ch.size() - 2], L) + 4, c.target);
        wr("kat.baz", f);
        return 0;
      });
      const RunResult r = runGoz(box, a, 1);
      const std::string log = box.read("goz.log");
      EXPECT_EQ(r.exit_code, 0) << log;
      EXPECT_TRUE(named(log, c.damaged)) << log;
      qeltest::inDir(box, [&] {
        EXPECT_EQ(wholeAudit(), "") << log;
        const Bytes baz = rd("kat.baz");
        for (const auto& [n, rec] : pristine().records)
          if (n != c.damaged) { EXPECT_TRUE(documentIn(baz, n) == rec) << "document " << n << " lost\n" << log; }
        return 0;
      });
    }
  }
}

// A last block's length off by one or more, either way, in a one-block
// document and in a longer one: mended to the length that makes the record
// the document it was, said, and the document kept with every element.
TEST(GozLaterBlocks, ALastLengthOffEitherWayIsMended) {
  if (longScale()) GTEST_SKIP() << "the single cases run at the small scale";
  pristine();
  if (HasFatalFailure()) return;
  const int L = blockLength();
  const int32_t one = documentsOf(1).front();
  const int32_t two = documentsOf(0).front();
  for (int32_t doc : {one, two}) {
    for (int off : {1, 2, 5, -1, -3}) {
      SCOPED_TRACE("document " + std::to_string(doc) + " off by " + std::to_string(off));
      const std::vector<int32_t> ch = chainOf(doc);
      const int16_t own = storetest::rawBlock(pristine().files.bytes[0], ch.back(), L).length;
      const int mag = (own < 0 ? -own : own) + off;
      if (mag < 1 || mag > L) continue;
      const int16_t now = static_cast<int16_t>(own < 0 ? -mag : mag);
      Sandbox box;
      lay(box);
      qeltest::inDir(box, [&] {
        Bytes f = rd("kat.baz");
        storetest::setLe16(f, headAt(ch.back(), L) + 8, now);
        wr("kat.baz", f);
        return 0;
      });
      const RunResult r = runGoz(box, Answer::kNoTerminal, 1);
      const std::string log = box.read("goz.log");
      EXPECT_EQ(r.exit_code, 0) << log;
      const std::string said = "Dokument nr " + number(doc, 7) + ": blok " + number(ch.back(), 7) + ", długość " +
                               number(now, 5) + " poprawiono na " + number(own, 5);
      EXPECT_NE(log.find(qeltest::latin2(said)), std::string::npos) << said << "\n" << log;
      EXPECT_EQ(log.find(qeltest::latin2("usunięto klucze")), std::string::npos) << log;
      qeltest::inDir(box, [&] {
        EXPECT_TRUE(documentIn(rd("kat.baz"), doc) == pristine().records.at(doc)) << log;
        EXPECT_EQ(wholeAudit(), "") << log;
        return 0;
      });
      // Answered N: said, nothing changed, exit 1.
      Sandbox nbox;
      lay(nbox);
      const Files before = qeltest::inDir(nbox, [&] {
        Bytes f = rd("kat.baz");
        storetest::setLe16(f, headAt(ch.back(), L) + 8, now);
        wr("kat.baz", f);
        return snapshot();
      });
      EXPECT_EQ(runGoz(nbox, Answer::kN, 1).exit_code, 1);
      qeltest::inDir(nbox, [&] {
        EXPECT_EQ(differences(snapshot(), before), "");
        return 0;
      });
    }
  }
}

// Two documents that give one key to the index without duplicates (the
// second's ISBN made the first's in its bytes, the keys owed): the index
// keeps it for one, the other is named with the key's holder, and the run
// ends with 1, again in the next run.
TEST(GozLaterBlocks, AKeyTheUniqueIndexCannotTakeIsNamed) {
  if (longScale()) GTEST_SKIP() << "the single cases run at the small scale";
  pristine();
  if (HasFatalFailure()) return;
  const std::vector<int32_t> ones = documentsOf(1);
  ASSERT_GE(ones.size(), 2u);
  const int32_t a = ones[0], b = ones[1];
  // Their ISBNs: "ISBN-" and six digits, the same length.
  auto isbnAt = [](const Bytes& rec) {
    const std::string s(rec.begin(), rec.end());
    return s.find("ISBN-");
  };
  const Bytes& ra = pristine().records.at(a);
  const Bytes& rb = pristine().records.at(b);
  ASSERT_NE(isbnAt(ra), std::string::npos);
  ASSERT_NE(isbnAt(rb), std::string::npos);
  const int L = blockLength();
  for (Answer ans : {Answer::kNoTerminal, Answer::kT, Answer::kN}) {
    SCOPED_TRACE(kAnswerNames[static_cast<int>(ans)]);
    Sandbox box;
    lay(box);
    qeltest::inDir(box, [&] {
      Bytes f = rd("kat.baz");
      const size_t at = headAt(b, L) + 10 + isbnAt(rb);
      std::copy(ra.begin() + static_cast<long>(isbnAt(ra)), ra.begin() + static_cast<long>(isbnAt(ra) + 11),
                f.begin() + static_cast<long>(at));
      wr("kat.baz", f);
      // The mark of a repair whose keys are owed.
      wr("kat.gzk", Bytes{});
      return 0;
    });
    const std::map<std::string, Bytes> before = qeltest::inDir(box, [] { return gozhelp::folder(); });
    const RunResult r = runGoz(box, ans, 1);
    const std::string log = box.read("goz.log");
    EXPECT_EQ(r.exit_code, 1) << log;
    // Answered N, the repair the mark owes is not finished, and nothing
    // changes: what it would mend is said all the same.
    if (ans == Answer::kN) {
      qeltest::inDir(box, [&] {
        EXPECT_EQ(gozhelp::changedFiles(before, gozhelp::folder()), "");
        return 0;
      });
    }
    const std::string said = "dokument nr " + number(b, 7) + ": jego klucza nie ma w indeksie, ma go dokument nr " +
                             number(a, 7);
    EXPECT_NE(log.find(qeltest::latin2(said)), std::string::npos) << said << "\n" << log;
    EXPECT_NE(r.err.find("GOZ: "), std::string::npos);
    if (ans == Answer::kN) continue;
    ::unlink(box.path("goz.log").c_str());
    EXPECT_EQ(runGoz(box, ans, 1).exit_code, 1);
    EXPECT_NE(box.read("goz.log").find(qeltest::latin2(said)), std::string::npos);
  }
}

// A header's record count damaged (to one no file of its blocks holds, or
// to another that it could), in the document file and in the index file:
// answered N (/R), no byte of any file changes (bytes 126-127 of every
// header among them) and the run ends with 1; answered T, the count is
// mended, no index is emptied, and the catalogue is whole.
TEST(GozLaterBlocks, ARecordCountAnsweredNChangesNoByte) {
  if (longScale()) GTEST_SKIP() << "the single cases run at the small scale";
  pristine();
  if (HasFatalFailure()) return;
  struct Case {
    const char* file;
    int delta;  // added to the count; 0: past the block count
  };
  const Case cases[] = {{"KAT.BAZ", 0}, {"KAT.BAZ", -3}, {"KAT.IND", 0}, {"KAT.IND", -2}};
  for (const Case& c : cases) {
    for (Answer a : {Answer::kN, Answer::kT}) {
      SCOPED_TRACE(std::string(c.file) + " by " + std::to_string(c.delta) + ", answer " +
                   kAnswerNames[static_cast<int>(a)]);
      Sandbox box;
      lay(box);
      const Files before = qeltest::inDir(box, [&] {
        Bytes f = rd(c.file);
        const storetest::RawHeader h = storetest::rawHeader(f);
        storetest::setLe32(f, 4, c.delta == 0 ? h.blocks + 5 : h.records + c.delta);
        wr(c.file, f);
        return snapshot();
      });
      const RunResult r = runGoz(box, a, 1);
      const std::string log = box.read("goz.log");
      qeltest::inDir(box, [&] {
        if (a == Answer::kN) {
          EXPECT_EQ(r.exit_code, 1) << log;
          EXPECT_EQ(differences(snapshot(), before), "") << log;
        } else {
          EXPECT_EQ(r.exit_code, 0) << log;
          EXPECT_EQ(wholeAudit(), "") << log;
          EXPECT_EQ(log.find(qeltest::latin2("indeksy zostaną usunięte")), std::string::npos) << log;
          EXPECT_EQ(gozhelp::recordsOf(rd("kat.baz")), pristine().records);
        }
        return 0;
      });
    }
  }
}

// A hole appended to the document file (its length set 64 MB and a part of
// a block past its end, nothing written there): GOZ makes the file whole
// again without writing the hole, the file takes no more room on the disk
// than it did, every document is there as built, and a second run changes
// nothing.
TEST(GozLaterBlocks, AHoleAtTheEndStaysAHole) {
  if (longScale()) GTEST_SKIP() << "the single cases run at the small scale";
  pristine();
  if (HasFatalFailure()) return;
  Sandbox box;
  lay(box);
  const int64_t built = static_cast<int64_t>(pristine().files.bytes[0].size());
  ASSERT_EQ(::truncate(box.path("KAT.BAZ").c_str(), built + (64 << 20) + 100), 0);
  struct stat before;
  ASSERT_EQ(::stat(box.path("KAT.BAZ").c_str(), &before), 0);
  const RunResult r = runGoz(box, Answer::kNoTerminal, 1);
  const std::string log = box.read("goz.log");
  EXPECT_EQ(r.exit_code, 0) << log;
  struct stat after;
  ASSERT_EQ(::stat(box.path("KAT.BAZ").c_str(), &after), 0);
  EXPECT_LE(after.st_blocks, before.st_blocks + 64) << "the hole was written";
  EXPECT_NE(log.find(qeltest::latin2("Usunięto z końca zbioru puste bloki, nie zajmujące miejsca na dysku:")),
            std::string::npos)
      << log;
  const Files first = qeltest::inDir(box, [&] {
    EXPECT_EQ(wholeAudit(), "") << log;
    EXPECT_EQ(gozhelp::recordsOf(rd("kat.baz")), pristine().records) << log;
    return snapshot();
  });
  EXPECT_EQ(runGoz(box, Answer::kNoTerminal, 1).exit_code, 0);
  qeltest::inDir(box, [&] {
    EXPECT_EQ(differences(snapshot(), first), "");
    return 0;
  });
}

}  // namespace

}  // namespace later_blocks_e2e_test
