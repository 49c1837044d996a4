// GOZ over damaged files, one table for every kind of damage: byte changes
// of every field of every index descriptor, of the directory record's head
// and of the index file header's directory fields; and of the blocks and
// pages past them: a document's later blocks (a block's length, off by one
// or zeroed, its sign, the last block's length, the chain's link, the
// element table), one-block documents, pages of an index, the root of an
// empty index, the free chain, two fields at once, and a journal beside a
// damaged file.  The catalogue has 320 documents (one of six blocks, some
// of four), seven indexes (the hierarchy index among them, one without
// duplicates, one no document feeds, empty).  Each row is run answering T
// (/P, T to every question that changes an index), N (/R, N to every
// question), Enter (no option: Enter to every question and message) and
// without a terminal (no option: every question takes Enter's answer).
// The oracle, apart from the program, after the first run:
//   - the exit code is 0 exactly when the catalogue is whole: every file
//     sound, the index directory as the engine writes it, every document
//     read back, the keys of every index those the documents give, every
//     index a sound tree;
//   - answered N, no byte of any file changed (but where a write was left
//     open: its repair asks nothing);
//   - every document that read back whole before the run reads back the
//     same after it;
//   - every document some of whose keys the run removed is named in the
//     protocol with its number;
//   - a second run with the same answers changes no byte and ends as the
//     first.
// The rows are drawn from a seeded generator: a bounded table in every
// run, the directory's every field by every kind of change under the label
// long (QEL_GOZ_DIRECTORY_SWEEP=all).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <optional>
#include <cstdlib>
#include <map>
#include <memory>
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
#include "indexpages.h"

namespace directory_damage_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";
const char* const kFiles[] = {"kat.baz", "kat.ind", "kat.org"};

// ------------------------------------------------------------ the fixture

// Six indexes of the description (the author index without duplicates, the
// PU index fed by a field no document has, so empty) and the hierarchy
// index; titles, subjects and publishers repeat, a document in fifteen
// stands under another, one in forty has four blocks, one has six.
std::string fixtureText() {
  std::string t =
      "index TW tytul 40\n"
      "index AU autor 30 unique\n"
      "index HS haslo 30\n"
      "index WY wydawca 20\n"
      "index SY sygnatura 12\n"
      "index PU pusty 20\n"
      "field 245\nsub a index TW\n"
      "field 100\nsub a index AU\n"
      "field 650\nsub a index HS\n"
      "field 260\nsub b index WY\n"
      "field 090\nsub a index SY\n"
      "field 700\nsub a index PU\n"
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
    if (i == 101) t += "500 $a " + gozhelp::longText(2700, 'z') + "\n";
  }
  return t;
}

Bytes rd(const char* f) { return storetest::readFile(f); }
void wr(const char* f, const Bytes& b) { storetest::writeFile(f, b); }

using gozhelp::Built;
using gozhelp::Files;
using gozhelp::differences;
using gozhelp::snapshot;
using gozhelp::documentIn;
using gozhelp::inChild;
using gozhelp::keysByDocument;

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
  // Named in upper case, as the engine names a database's files.
  const char* const upper[] = {"KAT.BAZ", "KAT.IND", "KAT.ORG"};
  qeltest::inDir(box, [&] {
    for (int i = 0; i < 3; ++i) wr(upper[i], pristine().files.bytes[i]);
    return 0;
  });
}

// ------------------------------------------------------------ the audit

// The index directory of the closed index file as the engine writes it:
// every record marked, its entry count the entries it holds (zeros past
// them), every descriptor with handle 0 and sizes that agree with each
// other and with the block length, the header's count the entries.  ""
// or what is not.
std::string directoryAsWritten(const Bytes& f) {
  const storetest::RawHeader h = storetest::rawHeader(f);
  int total = 0;
  std::vector<int32_t> seen;
  for (int32_t r = h.firstDir; r != 0;) {
    if (r < 1 || r > h.blocks || std::find(seen.begin(), seen.end(), r) != seen.end()) return "a directory link";
    seen.push_back(r);
    const storetest::RawBlock b = storetest::rawBlock(f, r, h.L);
    const DirRecordHead d = unpackDirHead(b.data.data());
    if (b.nextFree != 0 || b.length != h.L || !d.marked) return "a directory record's head";
    const int cap = (h.L - kDirHead) / kDirEntrySize;
    for (int i = 0; i < cap; ++i) {
      const uint8_t* e = b.data.data() + dirEntryOffset(i);
      const bool zero = std::all_of(e, e + kDirEntrySize, [](uint8_t c) { return c == 0; });
      if (i >= d.count) {
        if (!zero) return "an entry past the record's count";
        continue;
      }
      IndexDescriptor desc;
      unpackDescriptor(e, desc);
      if (zero || desc.handle != 0 || !btDescriptorSound(desc, h.L) || (desc.dups != 'D' && desc.dups != 'N') ||
          desc.keyType2 != ' ' || desc.dataLen != 0 || DLKLU(desc.keyType, desc.elements) != desc.keyBytes ||
          desc.order != (h.L - 16) / (2 * desc.entrySize))
        return "descriptor " + std::to_string(i) + " of record " + std::to_string(r);
      ++total;
    }
    r = d.next;
  }
  if (total != h.indexCount) return "the header counts " + std::to_string(h.indexCount) + " indexes";
  return "";
}

// "" when the catalogue is whole: every file sound, the index directory
// as written, every document the document file holds read back, the keys
// of every index those the documents there are give (rebuilt in a scratch
// catalogue), every tree sound.  (Which documents the run had to give up
// is the other oracle's: those that read back before it are kept.)
std::string whole() {
  // A document the engine cannot read is reported with a message: it waits
  // for no key in this process.
  BLAbezEsc = 1;
  std::vector<int32_t> records;
  for (const char* f : kFiles) {
    const std::string s = storetest::checkSound(f, f == kFiles[0] ? &records : nullptr);
    if (!s.empty()) return std::string(f) + " unsound: " + s;
  }
  const std::string dir = directoryAsWritten(rd("kat.ind"));
  if (!dir.empty()) return "kat.ind: " + dir;
  if (qelfix::open("kat", 'r') != 0) return "the catalogue does not open";
  std::string out;
  for (int32_t n : records)
    if (CZYTbaz(0, n) != 0) out += "document " + std::to_string(n) + " unreadable; ";
  const std::vector<qelfix::Key> held = qelfix::dumpIndexes();
  qelfix::close();
  const std::vector<qelfix::Key> given = gozhelp::keysGiven(pristine(), records);
  if (held != given)
    out += "keys held " + std::to_string(held.size()) + ", given " + std::to_string(given.size()) + "; ";
  const std::string trees = gozhelp::treesSound("kat");
  if (!trees.empty()) out += "trees: " + trees;
  return out;
}

// whole() in a child: a catalogue the engine stops over is not whole.
std::string wholeAudit() {
  const std::optional<std::string> r = inChild([] { return whole(); });
  return r ? *r : std::string("the engine stopped over the catalogue");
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

enum class Kind { kRandomByte, kZeroed, kBitFlipped, kTwoFields, kOffByOne };
const char* const kKindNames[] = {"random byte", "zeroed", "one bit flipped", "two fields", "off by one"};

enum class Answer { kT, kN, kEnter, kNoTerminal };
const char* const kAnswerNames[] = {"T", "N", "Enter", "no terminal"};

// Where the damage lies.  The directory: place 0..6 the descriptor of the
// directory's entry of that number, 7 the directory record's head, 8 the
// file header, each with a field.  Past it, the blocks (Blok).
enum class Blok {
  kNone,
  kMiddleLength,    // a block's length inside the six-block document
  kOneBlockLength,  // the length of a one-block document
  kSign,            // a continuation's sign (and, turned, a first block's)
  kLastLength,      // the last block's length, one less
  kChain,           // the link of a block to the next of its document
  kElementTable,    // the element table of the six-block document
  kIndexPage,       // a page of the title index, not its root
  kEmptyRoot,       // the root of the empty index PU
  kFreeChain,       // a free block's link, or the header's free count
  kTwoBlocks,       // a middle length and the free chain at once
  kJournal,         // a save stopped under its journal, and a middle length
};
const char* const kBlokNames[] = {"",           "middle block length", "one-block length",  "sign",
                                  "last length", "chain link",          "element table",     "index page",
                                  "empty root",  "free chain",          "length and free chain", "journal beside"};

struct Spot {
  int place;
  int field;
};

const Field& fieldOf(const Spot& s) {
  if (s.place < 7) return kDescriptor[s.field];
  if (s.place == 7) return kRecordHead[s.field];
  return kHeader[s.field];
}

std::string spotName(const Spot& s) {
  const std::string where = s.place < 7 ? "entry " + std::to_string(s.place) : s.place == 7 ? "record head" : "header";
  return where + " " + fieldOf(s).name;
}

// The offset in kat.ind of a field.
size_t offsetOf(const Bytes& f, const Spot& s) {
  const storetest::RawHeader h = storetest::rawHeader(f);
  const size_t rec = 128 + static_cast<size_t>(h.firstDir - 1) * static_cast<size_t>(h.L + 10) + 10;
  const Field& fl = fieldOf(s);
  if (s.place < 7) return rec + 12 + static_cast<size_t>(s.place) * 88 + static_cast<size_t>(fl.at);
  if (s.place == 7) return rec + static_cast<size_t>(fl.at);
  return static_cast<size_t>(fl.at);
}

struct Row {
  Spot spot;
  Kind kind;
  Answer answer;
  uint32_t seed;
  Spot second;  // kTwoFields
  Blok blok = Blok::kNone;
};

std::string rowName(const Row& r) {
  std::string n = r.blok != Blok::kNone ? kBlokNames[static_cast<int>(r.blok)] : spotName(r.spot);
  n += std::string(", ") + kKindNames[static_cast<int>(r.kind)];
  if (r.blok == Blok::kNone && r.kind == Kind::kTwoFields) n += " with " + spotName(r.second);
  return n + ", answer " + kAnswerNames[static_cast<int>(r.answer)] + ", seed " + std::to_string(r.seed);
}

// A write left open (a stopped save): its repair asks nothing, and N
// leaves no file as it was.
bool leftOpen(const Row& r) { return r.blok == Blok::kJournal; }

// One byte of the field at offset base changed to another value.
void randomByte(Bytes& f, size_t base, int size, std::mt19937& rng) {
  const size_t at = base + rng() % static_cast<unsigned>(size);
  const uint8_t old = f[at];
  f[at] = static_cast<uint8_t>(old + 1 + rng() % 255);
}

// A field of size bytes at offset at changed by the row's kind.
void change(Bytes& f, size_t at, int size, Kind kind, std::mt19937& rng) {
  switch (kind) {
    case Kind::kZeroed:
      for (int i = 0; i < size; ++i) f[at + static_cast<size_t>(i)] = 0;
      break;
    case Kind::kBitFlipped: {
      const unsigned bit = rng() % static_cast<unsigned>(8 * size);
      f[at + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      break;
    }
    default: randomByte(f, at, size, rng); break;
  }
}

// ----------------------------------------------- the blocks of the documents

// The offset of block n's head in a file of block length L.
size_t headAt(int32_t n, int L) { return 128 + static_cast<size_t>(n - 1) * static_cast<size_t>(L + 10); }

// The blocks of document n in the pristine document file, in chain order.
std::vector<int32_t> chainOf(int32_t n) {
  const Bytes& f = pristine().files.bytes[0];
  const int L = storetest::rawHeader(f).L;
  std::vector<int32_t> out;
  for (int32_t b = n; b != 0 && out.size() < 200; b = storetest::rawBlock(f, b, L).next) out.push_back(b);
  return out;
}

// The first document of the pristine catalogue with blocks blocks (0: the
// one with the most).
int32_t documentOf(size_t blocks) {
  int32_t best = 0;
  size_t most = 0;
  for (const auto& [n, rec] : pristine().records) {
    const size_t k = chainOf(n).size();
    if (blocks != 0 && k == blocks) return n;
    if (k > most) most = k, best = n;
  }
  return blocks == 0 ? best : 0;
}

// The length field of block n changed: to value, or by the kind.
void blockLength(Bytes& f, int32_t n, Kind kind, int16_t offByOne, std::mt19937& rng) {
  const int L = storetest::rawHeader(f).L;
  const size_t at = headAt(n, L) + 8;
  if (kind == Kind::kOffByOne) storetest::setLe16(f, at, offByOne);
  else change(f, at, 2, kind, rng);
}

// The damage of a row past the directory, made in the files as built.
void damageBlocks(const Row& r, std::mt19937& rng) {
  Bytes baz = rd("kat.baz");
  const int L = storetest::rawHeader(baz).L;
  const std::vector<int32_t> six = chainOf(documentOf(0));
  ASSERT_GE(six.size(), 6u);
  switch (r.blok) {
    case Blok::kMiddleLength:
    case Blok::kTwoBlocks:
    case Blok::kJournal:
      // Every block but the last carries L bytes: -(L + 1) is one too many.
      blockLength(baz, six[2], r.kind, static_cast<int16_t>(-(L + 1)), rng);
      break;
    case Blok::kOneBlockLength: {
      const int32_t one = documentOf(1);
      ASSERT_NE(one, 0);
      blockLength(baz, one, r.kind, static_cast<int16_t>(L + 1), rng);
      break;
    }
    case Blok::kSign: {
      // A continuation turned positive (or, zeroed, lost), or the first
      // block turned negative.
      const int32_t b = r.kind == Kind::kBitFlipped ? six[0] : six[3];
      const int16_t len = storetest::le16(baz, headAt(b, L) + 8);
      if (r.kind == Kind::kZeroed) storetest::setLe16(baz, headAt(b, L) + 8, 0);
      else storetest::setLe16(baz, headAt(b, L) + 8, static_cast<int16_t>(-len));
      break;
    }
    case Blok::kLastLength: {
      const int16_t len = storetest::le16(baz, headAt(six.back(), L) + 8);
      storetest::setLe16(baz, headAt(six.back(), L) + 8, static_cast<int16_t>(len + (len < 0 ? 1 : -1)));
      break;
    }
    case Blok::kChain: change(baz, headAt(six[1], L) + 4, 4, r.kind, rng); break;
    case Blok::kElementTable: {
      // The entries lie before the 22-byte header at the record's end.
      const Bytes& rec = pristine().records.at(six.front());
      DocumentHeader h;
      unpackDocHeader(rec.data() + rec.size() - kDocHeaderSize, h);
      ASSERT_GT(h.count, 2);
      const size_t entries = rec.size() - kDocHeaderSize - kDocEntrySize * static_cast<size_t>(h.count);
      const size_t pos = entries + kDocEntrySize * static_cast<size_t>(rng() % static_cast<unsigned>(h.count));
      const size_t blockOf = pos / static_cast<size_t>(L);
      ASSERT_LT(blockOf, six.size());
      const size_t at = headAt(six[blockOf], L) + 10 + pos % static_cast<size_t>(L);
      if (at + kDocEntrySize <= headAt(six[blockOf], L) + 10 + static_cast<size_t>(L)) {
        change(baz, at, kDocEntrySize, r.kind == Kind::kOffByOne ? Kind::kRandomByte : r.kind, rng);
      } else {
        change(baz, at, 1, r.kind == Kind::kOffByOne ? Kind::kRandomByte : r.kind, rng);
      }
      break;
    }
    case Blok::kFreeChain: {
      const storetest::RawHeader h = storetest::rawHeader(baz);
      ASSERT_GE(h.freeHead, 1);
      if (r.kind == Kind::kOffByOne) {
        storetest::setLe32(baz, 12, h.freeCount + 1);
      } else {
        const int32_t second = storetest::rawBlock(baz, h.freeHead, L).nextFree;
        change(baz, headAt(second > 0 ? second : h.freeHead, L), 4, r.kind, rng);
      }
      break;
    }
    default: break;
  }
  if (r.blok == Blok::kTwoBlocks) {
    const storetest::RawHeader h = storetest::rawHeader(baz);
    change(baz, headAt(h.freeHead, L), 4, Kind::kRandomByte, rng);
  }
  wr("kat.baz", baz);
  if (r.blok == Blok::kIndexPage || r.blok == Blok::kEmptyRoot) {
    Bytes ind = rd("kat.ind");
    if (r.blok == Blok::kIndexPage) {
      const indexpages::Tree t = indexpages::treeOf("kat.ind", "TW");
      const auto [c0, c1] = indexpages::firstChildren(ind, t);
      (void)c0;
      // The page's head (parent, count, symbol, mark) or one of its keys.
      const size_t at = indexpages::pageOffset(c1, t.L, static_cast<int32_t>(rng() % 64));
      change(ind, at, 1, r.kind == Kind::kOffByOne ? Kind::kRandomByte : r.kind, rng);
    } else {
      const storetest::RawHeader h = storetest::rawHeader(ind);
      const size_t rec = headAt(h.firstDir, h.L) + 10;
      const DirRecordHead d = unpackDirHead(ind.data() + rec);
      size_t entry = 0;
      for (int i = 0; i < d.count; ++i)
        if (ind[rec + 12 + 88 * static_cast<size_t>(i) + 18] == 'P') entry = rec + 12 + 88 * static_cast<size_t>(i);
      ASSERT_NE(entry, 0u) << "no index PU";
      ASSERT_EQ(storetest::le32(ind, entry), 0) << "PU is not empty";
      // A block of the file, or one past its end.
      storetest::setLe32(ind, entry, r.kind == Kind::kOffByOne ? h.blocks + 7
                                                               : static_cast<int32_t>(1 + rng() % static_cast<unsigned>(h.blocks)));
    }
    wr("kat.ind", ind);
  }
}

// The damage of a row, made in the files as built (found to be sound).
void damage(const Row& r) {
  std::mt19937 rng(r.seed);
  if (r.blok == Blok::kJournal) {
    // A save of another document stopped before its closes: the document
    // and index files open, beside their journals.
    const int32_t other = documentOf(1);
    ASSERT_EQ(gozhelp::saveStoppedOrClosed(other, 100, 1, true), 0);
  }
  if (r.blok != Blok::kNone) {
    damageBlocks(r, rng);
    return;
  }
  Bytes f = rd("kat.ind");
  ASSERT_EQ(storetest::rawHeader(f).firstDir > 0, true);
  // Both places found before either changes (one may be the header's
  // directory field).
  const size_t at = offsetOf(f, r.spot);
  const size_t second = offsetOf(f, r.second);
  const int size = fieldOf(r.spot).size;
  if (r.kind == Kind::kTwoFields) {
    randomByte(f, at, size, rng);
    randomByte(f, second, fieldOf(r.second).size, rng);
  } else {
    change(f, at, size, r.kind, rng);
  }
  wr("kat.ind", f);
}

RunResult runGoz(const Sandbox& box, Answer a) {
  switch (a) {
    case Answer::kT: return box.run("GOZ", {"kat", "/N", "/P", "/D"}, std::string(40, 'T'));
    case Answer::kN: return box.run("GOZ", {"kat", "/N", "/R", "/D"}, std::string(40, 'N'));
    case Answer::kEnter: {
      // Enter to every question and every message.
      std::string keys;
      for (int i = 0; i < 800; ++i) keys += "\\ENTE ";
      return box.run("GOZ", {"kat", "/N", "/D"}, keys);
    }
    case Answer::kNoTerminal: {
      RunOptions cron;
      cron.headless = false;
      return box.run("GOZ", {"kat", "/N", "/D"}, "", cron);
    }
  }
  return {};
}

// Whether the protocol names document n.
bool named(const std::string& log, int32_t n) {
  std::string d = std::to_string(n);
  d.insert(0, 7 - std::min<size_t>(7, d.size()), ' ');
  return log.find("okument nr " + d) != std::string::npos;
}

// The row run and judged.
void runRow(const Row& row) {
  SCOPED_TRACE(rowName(row));
  Sandbox box;
  lay(box);
  std::set<int32_t> readable;
  std::optional<std::map<int32_t, int>> keysBefore;
  const Files damaged = qeltest::inDir(box, [&] {
    damage(row);
    const Bytes baz = rd("kat.baz");
    for (const auto& [n, rec] : pristine().records)
      if (documentIn(baz, n) == rec) readable.insert(n);
    if (!leftOpen(row) && row.answer != Answer::kN) keysBefore = keysByDocument();
    return snapshot();
  });
  if (::testing::Test::HasFatalFailure()) return;
  const RunResult r = runGoz(box, row.answer);
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.signal, 0) << r.err;
  ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << "\n" << r.screen_text();
  const std::string log = box.exists("goz.log") ? box.read("goz.log") : "";
  const Files first = qeltest::inDir(box, [&] {
    // Exit 0 exactly when the catalogue is whole.
    const std::string audit = wholeAudit();
    if (r.exit_code == 0) {
      EXPECT_EQ(audit, "") << "exit 0 on a catalogue not whole\n" << log;
    } else {
      EXPECT_NE(audit, "") << "exit 1 on a whole catalogue\n" << log;
      EXPECT_NE(r.err.find("GOZ: "), std::string::npos) << "no reason on standard error";
    }
    // N changes no byte.
    if (row.answer == Answer::kN && !leftOpen(row)) {
      EXPECT_EQ(differences(snapshot(), damaged), "") << "answered N, yet changed\n" << log;
    }
    // No document that read back whole is lost or changed.
    const Bytes baz = rd("kat.baz");
    for (int32_t n : readable)
      EXPECT_TRUE(documentIn(baz, n) == pristine().records.at(n)) << "document " << n << " lost or changed\n" << log;
    // A document whose keys went is named.
    if (keysBefore) {
      const std::optional<std::map<int32_t, int>> after = keysByDocument();
      if (after) {
        for (const auto& [n, count] : *keysBefore) {
          const auto it = after->find(n);
          const int now = it == after->end() ? 0 : it->second;
          if (now < count) {
            EXPECT_TRUE(named(log, n)) << "document " << n << " lost keys unnamed\n" << log;
          }
        }
      }
    }
    return snapshot();
  });
  // A second run changes nothing and ends as the first.
  ::unlink(box.path("goz.log").c_str());
  const RunResult again = runGoz(box, row.answer);
  EXPECT_EQ(again.exit_code, r.exit_code) << box.read("goz.log");
  qeltest::inDir(box, [&] {
    EXPECT_EQ(differences(snapshot(), first), "") << "the second run changed the catalogue\n" << box.read("goz.log");
    return 0;
  });
}

// ------------------------------------------------------------ the table

bool fullSweep() {
  const char* v = std::getenv("QEL_GOZ_DIRECTORY_SWEEP");
  return v != nullptr && std::string(v) == "all";
}

// Every spot of the directory (the seven descriptors, the record's head,
// the header).
std::vector<Spot> spots() {
  std::vector<Spot> out;
  for (int p = 0; p < 7; ++p)
    for (int k = 0; k < static_cast<int>(std::size(kDescriptor)); ++k) out.push_back({p, k});
  for (int k = 0; k < static_cast<int>(std::size(kRecordHead)); ++k) out.push_back({7, k});
  for (int k = 0; k < static_cast<int>(std::size(kHeader)); ++k) out.push_back({8, k});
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
    out.push_back({{(k + turn) % 7, k}, static_cast<Kind>((k + turn) % 3), a, pick(), other()});
  for (int k = 0; k < static_cast<int>(std::size(kRecordHead)); ++k)
    out.push_back({{7, k}, static_cast<Kind>((k + turn) % 3), a, pick(), other()});
  for (int k = 0; k < static_cast<int>(std::size(kHeader)); ++k)
    out.push_back({{8, k}, static_cast<Kind>((k + turn) % 3), a, pick(), other()});
  for (int p = 0; p < 7; p += 2)
    out.push_back({{p, static_cast<int>(pick() % std::size(kDescriptor))}, Kind::kTwoFields, a, pick(), other()});
  return out;
}

// The rows past the directory, of one answer: every kind of block damage
// once, by a kind of change that turns with the answer (the full sweep:
// by every kind, two seeds each).
std::vector<Row> blockRows(Answer a) {
  std::vector<Row> out;
  std::mt19937 rng(20270113u + static_cast<unsigned>(a));
  const int turn = static_cast<int>(a);
  const Kind kinds[] = {Kind::kOffByOne, Kind::kZeroed, Kind::kRandomByte, Kind::kBitFlipped};
  for (int b = static_cast<int>(Blok::kMiddleLength); b <= static_cast<int>(Blok::kJournal); ++b) {
    const int many = fullSweep() ? 8 : 1;
    for (int k = 0; k < many; ++k) {
      const Kind kind = kinds[(b + turn + k) % 4];
      out.push_back({{0, 0}, kind, a, static_cast<uint32_t>(rng()), {0, 0}, static_cast<Blok>(b)});
    }
  }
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

TEST(GozDirectoryDamage, AnsweredEnter) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : rows(Answer::kEnter)) runRow(r);
}

TEST(GozDirectoryDamage, WithoutATerminal) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : rows(Answer::kNoTerminal)) runRow(r);
}

TEST(GozBlockDamage, AnsweredT) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : blockRows(Answer::kT)) runRow(r);
}

TEST(GozBlockDamage, AnsweredN) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : blockRows(Answer::kN)) runRow(r);
}

TEST(GozBlockDamage, AnsweredEnter) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : blockRows(Answer::kEnter)) runRow(r);
}

TEST(GozBlockDamage, WithoutATerminal) {
  pristine();
  if (HasFatalFailure()) return;
  for (const Row& r : blockRows(Answer::kNoTerminal)) runRow(r);
}

// The shapes of damage the layout answers, each in a run without a
// terminal: a block's length off by one inside the six-block document and
// a one-block document's length past the block are mended, said and the
// documents kept; a continuation whose length turned positive is mended
// and no piece of the document becomes one of its own; a document whose
// element table is overwritten is kept or freed, and named either way when
// its keys go.
TEST(GozBlockDamage, TheLayoutGivesBackWhatItFixes) {
  pristine();
  if (HasFatalFailure()) return;
  const int L = storetest::rawHeader(pristine().files.bytes[0]).L;
  const std::vector<int32_t> six = chainOf(documentOf(0));
  const int32_t one = documentOf(1);
  ASSERT_GE(six.size(), 6u);
  auto number = [](int32_t n, size_t w) {
    std::string d = std::to_string(n);
    return std::string(w > d.size() ? w - d.size() : 0, ' ') + d;
  };
  struct Case {
    const char* what;
    int32_t block;
    int16_t length;
    std::string said;
  };
  const Case cases[] = {
      {"a middle block's length one too many", six[2], static_cast<int16_t>(-(L + 1)),
       "Dokument nr " + number(six[0], 7) + ": blok " + number(six[2], 7) + ", długość " + number(-(L + 1), 5) +
           " poprawiono na " + number(-L, 5)},
      {"a one-block document's length one too many", one, static_cast<int16_t>(L + 1),
       "Dokument nr " + number(one, 7) + ": blok " + number(one, 7) + ", długość " + number(L + 1, 5) +
           " poprawiono na "},
      {"a continuation turned positive", six[3], static_cast<int16_t>(L),
       "Dokument nr " + number(six[0], 7) + ": blok " + number(six[3], 7) + ", długość " + number(L, 5) +
           " poprawiono na " + number(-L, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    lay(box);
    qeltest::inDir(box, [&] {
      Bytes f = rd("kat.baz");
      storetest::setLe16(f, headAt(c.block, L) + 8, c.length);
      wr("kat.baz", f);
      return 0;
    });
    const RunResult r = runGoz(box, Answer::kNoTerminal);
    const std::string log = box.read("goz.log");
    EXPECT_EQ(r.exit_code, 0) << log;
    EXPECT_NE(log.find(qeltest::latin2(c.said)), std::string::npos) << log;
    EXPECT_EQ(log.find(qeltest::latin2("zostanie zwolniony")), std::string::npos) << log;
    qeltest::inDir(box, [&] {
      EXPECT_EQ(whole(), "") << log;
      // Every document as built, and no other.
      EXPECT_EQ(gozhelp::recordsOf(rd("kat.baz")), pristine().records);
      EXPECT_FALSE(plat::exists("kat.goz"));
      return 0;
    });
  }
  // The element table overwritten: whatever the run decides, the catalogue
  // is whole after it, and the document is named when its keys go.
  Sandbox box;
  lay(box);
  const int32_t doc = six[0];
  qeltest::inDir(box, [&] {
    Bytes f = rd("kat.baz");
    const Bytes& rec = pristine().records.at(doc);
    DocumentHeader h;
    unpackDocHeader(rec.data() + rec.size() - kDocHeaderSize, h);
    const size_t entries = rec.size() - kDocHeaderSize - kDocEntrySize * static_cast<size_t>(h.count);
    for (size_t k = entries; k < rec.size() - kDocHeaderSize; ++k) {
      const size_t at = headAt(six[k / static_cast<size_t>(L)], L) + 10 + k % static_cast<size_t>(L);
      f[at] = static_cast<uint8_t>(0xA5 ^ k);
    }
    wr("kat.baz", f);
    return 0;
  });
  const RunResult r = runGoz(box, Answer::kNoTerminal);
  const std::string log = box.read("goz.log");
  EXPECT_EQ(r.exit_code, 0) << log;
  EXPECT_TRUE(named(log, doc)) << log;
  qeltest::inDir(box, [&] {
    EXPECT_EQ(whole(), "") << log;
    return 0;
  });
}

// The single cases of the issue's kind, each at the index and field where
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
      {"hierarchy key type", 6, 20, 'A', "indeks 00 - poprawiono wg opisu bazy: typ klucza"},
      {"hierarchy key length", 6, 12, 8, "indeks 00 - poprawiono wg opisu bazy: długość klucza"},
      {"entry count 7 read as 2", -1, 4, 2, "niepoprawna liczba indeksów w rekordzie"},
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
      EXPECT_EQ(storetest::le16(f, rec + 4), 7);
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
      EXPECT_EQ(storetest::rawHeader(rd("kat.ind")).indexCount, 7);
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
