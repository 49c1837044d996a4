// GOZ end to end: the real binary on the headless console over fixture
// databases damaged in one way each (the corruption harness), the options,
// the warning screen and the protocol in goz.log.  After every repair the
// test process checks what a user relies on: every file is a sound block
// file, the database opens, and every document written before the damage
// reads back byte for byte or has its blocks in the salvage file kat.goz.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <regex>
#include <csignal>
#include <functional>
#include <ostream>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/storetest.h"
#include "support/fixture.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "gozhelp.h"

namespace goz_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";
constexpr int kL = 502;          // the fixture's block data length
constexpr int kBlock = kL + 10;  // a block on the disk

// A text of n bytes that shows where each part of it came from.
std::string longText(size_t n, char seed) {
  std::string s;
  while (s.size() < n) s += std::string("tekst ") + seed + std::to_string(s.size()) + " ";
  s.resize(n);
  return s;
}

// The fixture: short documents, documents of three or four blocks, and one
// of about 40000 bytes (longer than the 32000 bytes an old reader took).
std::string fixtureText() {
  std::string t =
      "index TW tytul 30 flags 0A\n"
      "index AU autor 40 flags 02 unique\n"
      "field 245\n"
      "sub a index TW\n"
      "field 100\n"
      "sub a index AU\n"
      "field 500\n"
      "sub a\n"
      "doc\n245 $a Lalka\n100 $a Prus, Bolesław\n"
      "doc\n245 $a Przedwiośnie\n100 $a Żeromski, Stefan\n";
  for (char c : std::string("ABCD")) {
    t += "doc\n245 $a Tom ";
    t += c;
    t += "\n500 $a " + longText(1400, c) + "\n";
  }
  t += "doc\n245 $a Wielka\n500 $a " + longText(40000, 'W') + "\n";
  t += "doc\n245 $a Ostatni\n100 $a Reymont, Władysław\n";
  return t;
}

// Document numbers of the fixture, by position in the text.
enum Doc { kLalka, kPrzedwiosnie, kTomA, kTomB, kTomC, kTomD, kWielka, kOstatni, kDocs };

struct Catalogue {
  std::vector<int32_t> numbers;            // by Doc
  std::map<int32_t, Bytes> records;        // every document's record
};

Catalogue makeCatalogue(const Sandbox& box) {
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  Catalogue c;
  inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", fixtureText()), "");
    c.numbers = qelfix::built();
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    std::vector<uint8_t> buf(70000);
    for (int32_t n : c.numbers) {
      int32_t len = static_cast<int32_t>(buf.size());
      EXPECT_EQ(GETREC(id[0][0], n, buf.data(), &len), 0) << n;
      c.records[n] = Bytes(buf.begin(), buf.begin() + len);
    }
    qelfix::close();
    return 0;
  });
  EXPECT_EQ(c.numbers.size(), static_cast<size_t>(kDocs));
  return c;
}

// The blocks of a record, following its chain in the file's bytes.
std::vector<int32_t> chainOf(const Bytes& f, int32_t first) {
  std::vector<int32_t> out;
  for (int32_t n = first; n != 0 && out.size() < 1000;) {
    out.push_back(n);
    n = storetest::rawBlock(f, n, kL).next;
  }
  return out;
}

void setHead(Bytes& f, int32_t n, int32_t nextFree, int32_t next, int16_t length) {
  const size_t off = 128 + static_cast<size_t>(n - 1) * kBlock;
  storetest::setLe32(f, off, nextFree);
  storetest::setLe32(f, off + 4, next);
  storetest::setLe16(f, off + 8, length);
}

// One record of the salvage file: the file's name, the block and its image.
struct Salvaged {
  std::string file;
  int32_t block;
  Bytes image;
};

// Decodes the salvage file by its documented layout.
std::vector<Salvaged> readSalvage(const Bytes& s) {
  std::vector<Salvaged> out;
  size_t p = 0;
  while (p + 12 <= s.size()) {
    EXPECT_EQ(std::string(s.begin() + p, s.begin() + p + 4), std::string("GOZ\x1A"));
    const int32_t block = storetest::le32(s, p + 4);
    const int L = storetest::le16(s, p + 8);
    const int n = storetest::le16(s, p + 10);
    if (p + 12 + n + L + 10 > s.size()) {
      ADD_FAILURE() << "salvage record cut short at " << p;
      break;
    }
    Salvaged r;
    r.file.assign(s.begin() + p + 12, s.begin() + p + 12 + n);
    r.block = block;
    r.image.assign(s.begin() + p + 12 + n, s.begin() + p + 12 + n + L + 10);
    out.push_back(r);
    p += 12 + n + L + 10;
  }
  EXPECT_EQ(p, s.size());
  return out;
}

// File names are matched without regard to case.
bool sameName(std::string a, std::string b) {
  for (char& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (char& ch : b) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return a == b;
}

using qeltest::latin2;

// What must hold after every repair: each file sound, the database opens,
// each document whole or salvaged.  lost: documents that must not read back
// (they must be in the salvage file).
void expectRepaired(const Sandbox& box, const Catalogue& c, const std::vector<int32_t>& lost = {}) {
  inDir(box, [&] {
    for (const char* f : {"kat.baz", "kat.org", "kat.ind"}) EXPECT_EQ(storetest::checkSound(f), "") << f;
    EXPECT_FALSE(plat::exists("kat.ba~"));
    const Bytes s = plat::exists("kat.goz") ? storetest::readFile("kat.goz") : Bytes();
    const std::vector<Salvaged> saved = readSalvage(s);
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    std::vector<uint8_t> buf(70000);
    for (const auto& [n, rec] : c.records) {
      int32_t len = static_cast<int32_t>(buf.size());
      const bool whole = GETREC(id[0][0], n, buf.data(), &len) == 0 && Bytes(buf.begin(), buf.begin() + len) == rec;
      const bool mustBeLost = std::find(lost.begin(), lost.end(), n) != lost.end();
      if (whole && !mustBeLost) continue;
      EXPECT_FALSE(whole) << "document " << n << " still reads back";
      // Its first block is in the salvage file, with the record's first bytes.
      bool found = false;
      for (const Salvaged& r : saved) {
        if (!sameName(r.file, "kat.baz") || r.block != n) continue;
        const size_t k = std::min<size_t>(rec.size(), kL);
        found = found || Bytes(r.image.begin() + 10, r.image.begin() + 10 + static_cast<long>(k)) ==
                             Bytes(rec.begin(), rec.begin() + static_cast<long>(k));
      }
      EXPECT_TRUE(found) << "document " << n << " neither whole nor salvaged";
    }
    qelfix::close();
    return 0;
  });
}

// Every index holds exactly the keys its documents give (the keys of the
// documents GOZ freed gone with them); in the sandbox's directory.
void expectKeysOfTheDocuments() {
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  const std::vector<qelfix::Key> held = qelfix::dumpIndexes();
  qelfix::close();
  EXPECT_EQ(held, qelfix::rebuiltKeys("kat", "scr"));
}

RunResult runGoz(const Sandbox& box, std::vector<std::string> args, const std::string& keys = "") {
  RunResult r = box.run("GOZ", args, keys);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  return r;
}

// ----------------------------------------------------------- the harness

Bytes rd(const char* f) { return storetest::readFile(f); }
void wr(const char* f, const Bytes& b) { storetest::writeFile(f, b); }

constexpr std::initializer_list<Doc> kAll = {kLalka, kPrzedwiosnie, kTomA, kTomB, kTomC, kTomD, kWielka, kOstatni};

// What a case leaves for its own checks: bytes taken before the run and
// a handle the test process holds during it.
struct Before {
  Bytes baz;
  int held = -1;
  std::vector<qelfix::Key> keys;  // every index key before the damage
};

struct Case {
  const char* name;
  // Damages the closed database (in the sandbox's directory).
  std::function<void(const Catalogue&, Before&)> damage;
  std::vector<Doc> lost;  // documents the repair must free
  std::vector<Doc> kept;  // documents that must read back whole
  // The case's own checks after the run (in the sandbox's directory).
  std::function<void(const Catalogue&, Before&, const RunResult&)> check;
  // The run's exit code: 1 when a file is left unrepaired.
  int exitCode = 0;
};

// In a child process: record n rewritten under a journal, its first 600
// bytes "X", the blocks written to the file and the process ended before
// any close (the file stays in state M with its journal).  0, or where the
// child stopped.
int rewriteUnderJournal(const Catalogue& c, int32_t n) {
  return storetest::runChild([&] {
    if (qelfix::open("kat", 'w', 1) != 0) _exit(1);
    Bytes other = c.records.at(n);
    for (size_t i = 0; i < 600; ++i) other[i] = 'X';
    if (PUTREC(id[0][0], n, other.data(), static_cast<int32_t>(other.size())) != 0) _exit(2);
    if (btFlushAllHeld() != 0) _exit(3);
    _exit(0);
  });
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A number as the protocol shows it in a field of width characters.
std::string number(int32_t n, size_t width) {
  std::string d = std::to_string(n);
  return std::string(width > d.size() ? width - d.size() : 0, ' ') + d;
}

// Whether goz.log holds the protocol text (UTF-8).
bool logged(const std::string& utf8) {
  const Bytes log = rd("goz.log");
  return std::string(log.begin(), log.end()).find(latin2(utf8)) != std::string::npos;
}

// Every index key of the closed database.
std::vector<qelfix::Key> indexKeys() {
  std::vector<qelfix::Key> k;
  if (qelfix::open("kat", 'r') == 0) {
    k = qelfix::dumpIndexes();
    qelfix::close();
  }
  return k;
}

// One field of a file's header changed: i16 or i32 at an offset, or a byte.
void setField16(const char* file, size_t at, int16_t v) {
  Bytes f = rd(file);
  storetest::setLe16(f, at, v);
  wr(file, f);
}
void setField32(const char* file, size_t at, int32_t v) {
  Bytes f = rd(file);
  storetest::setLe32(f, at, v);
  wr(file, f);
}
void setByte(const char* file, size_t at, uint8_t v) {
  Bytes f = rd(file);
  f.at(at) = v;
  wr(file, f);
}

// The first record of the index file's directory: its offset in the file.
size_t directoryAt(const Bytes& ind) {
  const auto h = storetest::rawHeader(ind);
  return 128 + static_cast<size_t>(h.firstDir - 1) * static_cast<size_t>(h.L + 10) + 10;
}

// After a block length was mended: the header's length is the true one,
// nothing was freed, and the protocol says what was mended.
void expectLengthMended(const char* was) {
  const auto h = storetest::rawHeader(rd("kat.baz"));
  EXPECT_EQ(h.L, kL);
  EXPECT_EQ(h.type, 'D');
  EXPECT_FALSE(plat::exists("kat.goz"));
  EXPECT_TRUE(logged(std::string("Błędna długość bloku w nagłówku zbioru: jest ") + was + ", poprawiono na  502"));
}

// The keys of each index in a dump.
std::map<std::string, int32_t> keysPerIndex(const std::vector<qelfix::Key>& keys) {
  std::map<std::string, int32_t> out;
  for (const qelfix::Key& k : keys) ++out[std::get<0>(k)];
  return out;
}

// The indexes of the closed database, by symbol: each defined, its key
// count the keys it holds, and its duplicates letter (in the sandbox's
// directory).
void expectIndexes(const std::map<std::string, char>& dups) {
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  std::map<std::string, int32_t> held = keysPerIndex(qelfix::dumpIndexes());
  for (const auto& [sym, letter] : dups) {
    int32_t elements = 0, count = -1, dataLen = 0;
    char type[4] = {};
    char d = 0;
    EXPECT_EQ(INFORMd(id[0][1], sym.c_str(), &elements, type, &d, &count, &dataLen), 0) << sym;
    EXPECT_EQ(count, held[sym]) << sym;
    EXPECT_EQ(d, letter) << sym;
  }
  qelfix::close();
}

// The indexes of an index file found damaged, defined again and filled
// from the documents in the same run.
void expectIndexesDefinedAgain() {
  EXPECT_TRUE(logged("Katalog indeksów jest uszkodzony; indeksy zostaną zdefiniowane"));
  EXPECT_TRUE(logged("Indeksy zostały usunięte, teraz zostaną ponownie zdefiniowane"));
  expectKeysOfTheDocuments();
  expectIndexes({{"00", 'D'}, {"TW", 'D'}});
}

const Case kCases[] = {
    {"TornBlockJournalReplayed",
     [](const Catalogue& c, Before&) {
       // A write open under a journal rewrote Tom A and stopped; the block
       // it was writing is torn.  The journal's before-image puts it back.
       const int32_t n = c.numbers[kTomA];
       const int status = rewriteUnderJournal(c, n);
       ASSERT_EQ(status, 0);
       Bytes f = rd("kat.baz");
       ASSERT_EQ(storetest::rawHeader(f).state, 'M');
       ASSERT_TRUE(plat::exists("kat.ba~"));
       const size_t off = 128 + static_cast<size_t>(n - 1) * kBlock + 10 + 200;
       for (size_t i = 0; i < 200; ++i) f[off + i] = 0xEE;  // torn
       wr("kat.baz", f);
     },
     {},
     kAll,
     {}},
    {"LongJournalReplayed",
     [](const Catalogue& c, Before& b) {
       // A write open under a journal appended more blocks than the record
       // buffer could list (16380), then rewrote Tom A, and stopped with
       // Tom A's block torn: the whole journal must be replayed.
       b.baz = rd("kat.baz");
       const int32_t n = c.numbers[kTomA];
       const int status = storetest::runChild([&] {
         if (qelfix::open("kat", 'w', 1) != 0) _exit(1);
         const Bytes filler(300, 'f');
         for (int i = 0; i < 16500; ++i) {
           int32_t r = 0;
           if (ADDREC(id[0][0], &r, filler.data(), 300, 1) > ST_FEWFREE) _exit(2);
         }
         Bytes other = c.records.at(n);
         for (size_t i = 0; i < 600; ++i) other[i] = 'X';
         if (PUTREC(id[0][0], n, other.data(), static_cast<int32_t>(other.size())) != 0) _exit(3);
         if (btFlushAllHeld() != 0) _exit(4);
         _exit(0);
       });
       ASSERT_EQ(status, 0);
       Bytes f = rd("kat.baz");
       ASSERT_EQ(storetest::rawHeader(f).state, 'M');
       const size_t off = 128 + static_cast<size_t>(n - 1) * kBlock + 10 + 200;
       for (size_t i = 0; i < 200; ++i) f[off + i] = 0xEE;  // torn
       wr("kat.baz", f);
     },
     {},
     kAll,
     [](const Catalogue&, Before& b, const RunResult&) {
       // The appended blocks are free again, none salvaged as a record:
       // only blocks the file had at the open were copied before the
       // replay overwrote them.
       const int32_t blocks = storetest::rawHeader(b.baz).blocks;
       if (!plat::exists("kat.goz")) return;
       for (const Salvaged& r : readSalvage(rd("kat.goz"))) EXPECT_LE(r.block, blocks);
       EXPECT_FALSE(logged("usuwany rekord:"));
     }},
    {"TruncatedTailPadded",
     [](const Catalogue&, Before& b) {
       Bytes f = rd("kat.baz");
       f.resize(f.size() - kBlock / 2);
       wr("kat.baz", f);
       b.baz = f;
     },
     {},
     kAll,
     [](const Catalogue&, Before& b, const RunResult&) {
       // Padded with blanks to a whole block; the count is that block's.
       const Bytes f = rd("kat.baz");
       ASSERT_EQ(f.size(), b.baz.size() + kBlock / 2);
       EXPECT_EQ(storetest::rawHeader(f).blocks, static_cast<int32_t>((f.size() - 128) / kBlock));
       EXPECT_EQ(Bytes(f.begin() + static_cast<long>(b.baz.size()), f.end()), Bytes(kBlock / 2, ' '));
     }},
    {"WrongBlockCount",
     [](const Catalogue&, Before&) {
       Bytes f = rd("kat.baz");
       storetest::setLe32(f, 0, storetest::le32(f, 0) + 5);
       wr("kat.baz", f);
     },
     {},
     kAll,
     [](const Catalogue&, Before&, const RunResult&) {
       const Bytes f = rd("kat.baz");
       const auto h = storetest::rawHeader(f);
       EXPECT_EQ(h.blocks, static_cast<int32_t>((f.size() - 128) / kBlock));
       EXPECT_EQ(h.state, 'Z');
       EXPECT_EQ(h.type, 'D');
       EXPECT_EQ(h.L, kL);
     }},
    {"CrossedChainsSecondFreed",
     [](const Catalogue& c, Before&) {
       // Tom C's second block leads into Tom B's third.
       Bytes f = rd("kat.baz");
       const auto b = chainOf(f, c.numbers[kTomB]);
       const auto cc = chainOf(f, c.numbers[kTomC]);
       ASSERT_GE(b.size(), 3u);
       ASSERT_GE(cc.size(), 3u);
       ASSERT_LT(b[0], cc[0]);
       const size_t off = 128 + static_cast<size_t>(cc[1] - 1) * kBlock;
       storetest::setLe32(f, off + 4, b[2]);
       wr("kat.baz", f);
     },
     {kTomC},
     {kLalka, kPrzedwiosnie, kTomA, kTomB, kTomD, kWielka, kOstatni},
     [](const Catalogue& c, Before&, const RunResult&) {
       // Tom C freed whole: each of its blocks is in the salvage file.
       const auto saved = readSalvage(rd("kat.goz"));
       for (int32_t n : chainOf(rd("kat.baz"), c.numbers[kTomC])) {
         bool found = false;
         for (const Salvaged& r : saved) found = found || r.block == n;
         EXPECT_TRUE(found) << n;
       }
       // Its keys left the indexes with it.
       expectKeysOfTheDocuments();
     }},
    {"OrphanContinuationFreed",
     [](const Catalogue& c, Before&) {
       // Tom D's first block is lost (its head all zeros, in use): its
       // continuation blocks belong to nothing, and no piece of it is
       // taken for a document.
       Bytes f = rd("kat.baz");
       const int32_t n = c.numbers[kTomD];
       setHead(f, n, 0, 0, 0);
       wr("kat.baz", f);
     },
     {kTomD},
     {kLalka, kPrzedwiosnie, kTomA, kTomB, kTomC, kWielka, kOstatni},
     [](const Catalogue&, Before&, const RunResult&) { expectKeysOfTheDocuments(); }},
    {"FirstBlockLengthZeroMendedAndKept",
     [](const Catalogue& c, Before&) {
       // Only the length of Tom D's first block is lost: the layout gives
       // it (every block but the last carries the block's length), and the
       // document is kept.
       Bytes f = rd("kat.baz");
       const int32_t n = c.numbers[kTomD];
       setHead(f, n, 0, storetest::rawBlock(f, n, kL).next, 0);
       wr("kat.baz", f);
     },
     {},
     kAll,
     [](const Catalogue& c, Before&, const RunResult&) {
       const std::string n = number(c.numbers[kTomD], 7);
       EXPECT_TRUE(logged("Dokument nr " + n + ": blok " + n + ", długość     0 poprawiono na   502"));
       EXPECT_FALSE(plat::exists("kat.goz"));
       expectKeysOfTheDocuments();
     }},
    {"DirtyFreeBlockFreedAgain",
     [](const Catalogue&, Before& before) {
       Bytes f = rd("kat.baz");
       const auto h = storetest::rawHeader(f);
       ASSERT_GE(h.freeHead, 1);
       const auto b = storetest::rawBlock(f, h.freeHead, kL);
       setHead(f, h.freeHead, b.nextFree, 0, 7);
       wr("kat.baz", f);
       before.baz = f;
     },
     {},
     kAll,
     [](const Catalogue&, Before& b, const RunResult&) {
       // The freeing report: the block's number, its first 60 data bytes as
       // text (control bytes as dots) and its first 39 as numbers.
       const auto h = storetest::rawHeader(b.baz);
       const auto blk = storetest::rawBlock(b.baz, h.freeHead, kL);
       char head[64];
       std::snprintf(head, sizeof head, "usuwany rekord:  %7d;   jego początek:", h.freeHead);
       std::string text;
       for (int i = 0; i < 60; ++i) text += blk.data[i] < 0x20 ? '.' : static_cast<char>(blk.data[i]);
       std::string want = latin2(head) + "\r\n" + text + "\r\n";
       for (int i = 0; i < 39; i += 16) {
         for (int k = i; k < 39 && k < i + 16; ++k) {
           char f[8];
           std::snprintf(f, sizeof f, "%4d", blk.data[k]);
           want += f;
         }
         want += "\r\n";
       }
       const Bytes log = rd("goz.log");
       EXPECT_NE(std::string(log.begin(), log.end()).find(want), std::string::npos);
       // The block is in the salvage file as it stood.
       const auto saved = readSalvage(rd("kat.goz"));
       ASSERT_EQ(saved.size(), 1u);
       EXPECT_EQ(saved[0].block, h.freeHead);
       const size_t off = 128 + static_cast<size_t>(h.freeHead - 1) * kBlock;
       EXPECT_EQ(saved[0].image, Bytes(b.baz.begin() + static_cast<long>(off), b.baz.begin() + static_cast<long>(off + kBlock)));
     }},
    {"BadIndexPageEmptiesIndexes",
     [](const Catalogue&, Before&) {
       // A page of the index file becomes a continuation block of nothing.
       Bytes f = rd("kat.ind");
       const auto h = storetest::rawHeader(f);
       int32_t page = 0;
       for (int32_t n = 1; n <= h.blocks && page == 0; ++n) {
         const auto b = storetest::rawBlock(f, n, h.L);
         if (b.nextFree == 0 && b.length > 0 && n != h.firstDir) page = n;
       }
       ASSERT_NE(page, 0);
       const size_t off = 128 + static_cast<size_t>(page - 1) * (h.L + 10);
       storetest::setLe16(f, off + 8, -5);
       wr("kat.ind", f);
     },
     {},
     kAll,
     [](const Catalogue&, Before&, const RunResult&) {
       // Every index defined again, the hierarchy index among them, each
       // with the duplicates letter it had, and filled from the documents.
       expectKeysOfTheDocuments();
       expectIndexes({{"00", 'D'}, {"TW", 'D'}, {"AU", 'N'}});
     }},
    // One header field damaged: the true value is certain, the field is
    // mended and no document is lost.
    {"BlockLengthUpMended",
     [](const Catalogue&, Before&) { setField16("kat.baz", 20, kL + 2); },
     {},
     kAll,
     [](const Catalogue&, Before&, const RunResult&) { expectLengthMended("  504"); }},
    {"BlockLengthDownMended",
     // Four bytes a block less: the small file still holds its block count,
     // but every block but the first lies elsewhere.
     [](const Catalogue&, Before&) { setField16("kat.baz", 20, kL - 4); },
     {},
     kAll,
     [](const Catalogue&, Before&, const RunResult&) { expectLengthMended("  498"); }},
    {"BlockLengthZeroMended",
     [](const Catalogue&, Before&) { setField16("kat.baz", 20, 0); },
     {},
     kAll,
     [](const Catalogue&, Before&, const RunResult&) { expectLengthMended("    0"); }},
    {"DocumentFileTypedAsIndexMended",
     [](const Catalogue&, Before&) { setByte("kat.baz", 29, 'B'); },
     {},
     kAll,
     [](const Catalogue&, Before&, const RunResult&) {
       EXPECT_EQ(storetest::rawHeader(rd("kat.baz")).type, 'D');
       EXPECT_TRUE(logged("Błędny typ zbioru w nagłówku: jest 'B', poprawiono na 'D'"));
       EXPECT_FALSE(plat::exists("kat.goz"));
     }},
    {"DocumentFileTypedAsIndexWithABrokenChain",
     // The letter and a broken chain: the document file is still checked as
     // one, and only the broken record is freed.
     [](const Catalogue& c, Before&) {
       setByte("kat.baz", 29, 'B');
       Bytes f = rd("kat.baz");
       const auto b = chainOf(f, c.numbers[kTomB]);
       const auto cc = chainOf(f, c.numbers[kTomC]);
       ASSERT_GE(b.size(), 3u);
       ASSERT_GE(cc.size(), 3u);
       storetest::setLe32(f, 128 + static_cast<size_t>(cc[1] - 1) * kBlock + 4, b[2]);
       wr("kat.baz", f);
     },
     {kTomC},
     {kLalka, kPrzedwiosnie, kTomA, kTomB, kTomD, kWielka, kOstatni},
     [](const Catalogue&, Before&, const RunResult&) {
       EXPECT_EQ(storetest::rawHeader(rd("kat.baz")).type, 'D');
       EXPECT_FALSE(logged("Zbiór indeksów jest błędny"));
     }},
    {"IndexFileTypedAsDataMended",
     [](const Catalogue&, Before& b) {
       b.keys = indexKeys();
       ASSERT_FALSE(b.keys.empty());
       setByte("kat.ind", 29, 'D');
     },
     {},
     kAll,
     [](const Catalogue&, Before& b, const RunResult&) {
       EXPECT_EQ(storetest::rawHeader(rd("kat.ind")).type, 'B');
       EXPECT_TRUE(logged("Błędny typ zbioru w nagłówku: jest 'D', poprawiono na 'B'"));
       EXPECT_EQ(indexKeys(), b.keys);  // not emptied
     }},
    {"RecordCountMended",
     [](const Catalogue&, Before&) { setField32("kat.baz", 4, storetest::le32(rd("kat.baz"), 4) + 3); },
     {},
     kAll,
     [](const Catalogue& c, Before&, const RunResult&) {
       EXPECT_EQ(storetest::rawHeader(rd("kat.baz")).records, static_cast<int32_t>(c.numbers.size()));
     }},
    {"FreeCountMended",
     [](const Catalogue&, Before& b) {
       b.baz = rd("kat.baz");
       setField32("kat.baz", 12, storetest::le32(b.baz, 12) + 2);
     },
     {},
     kAll,
     [](const Catalogue&, Before& b, const RunResult&) {
       EXPECT_EQ(storetest::rawHeader(rd("kat.baz")).freeCount, storetest::rawHeader(b.baz).freeCount);
     }},
    {"IndexCountMended",
     [](const Catalogue&, Before& b) {
       b.keys = indexKeys();
       setField16("kat.ind", 22, 7);
     },
     {},
     kAll,
     [](const Catalogue&, Before& b, const RunResult&) {
       // The hierarchy index and the two of the description.
       EXPECT_EQ(storetest::rawHeader(rd("kat.ind")).indexCount, 3);
       EXPECT_TRUE(logged("Niepoprawna liczba indeksów w nagłówku: "));
       EXPECT_EQ(indexKeys(), b.keys);
     }},
    {"DirectoryMarkBrokenDefinedAgain",
     [](const Catalogue&, Before&) { setByte("kat.ind", directoryAt(rd("kat.ind")) + 8, 'X'); },
     {},
     kAll,
     [](const Catalogue&, Before&, const RunResult&) { expectIndexesDefinedAgain(); }},
    {"DirectoryInACycleDefinedAgain",
     [](const Catalogue&, Before&) {
       const Bytes f = rd("kat.ind");
       setField32("kat.ind", directoryAt(f), storetest::rawHeader(f).firstDir);
     },
     {},
     kAll,
     [](const Catalogue&, Before&, const RunResult&) {
       expectIndexesDefinedAgain();
       // The directory could be read: each index keeps its duplicates letter.
       ASSERT_EQ(qelfix::open("kat", 'r'), 0);
       int32_t elements = 0, count = -1, dataLen = 0;
       char type[4] = {};
       char d = 0;
       EXPECT_EQ(INFORMd(id[0][1], "AU", &elements, type, &d, &count, &dataLen), 0);
       EXPECT_EQ(d, 'N');
       qelfix::close();
     }},
    {"ZeroTailFreedWithoutCopies",
     // The system left three blocks of zeros past the file's blocks: they
     // are freed and counted, neither copied nor reported one by one.
     [](const Catalogue&, Before& b) {
       Bytes f = rd("kat.baz");
       f.resize(f.size() + 3 * kBlock, 0);
       wr("kat.baz", f);
       b.baz = f;
     },
     {},
     kAll,
     [](const Catalogue&, Before& b, const RunResult&) {
       const Bytes f = rd("kat.baz");
       EXPECT_EQ(f.size(), b.baz.size());
       EXPECT_EQ(storetest::rawHeader(f).blocks, static_cast<int32_t>((f.size() - 128) / kBlock));
       EXPECT_FALSE(plat::exists("kat.goz"));
       EXPECT_TRUE(logged("Zwolniono pustych bloków (same zera, bez kopii):       3"));
       EXPECT_FALSE(logged("usuwany rekord:"));
     }},
    {"LiveWriterLeftAlone",
     [](const Catalogue&, Before& b) {
       // Another process writes the document file: it holds the writer's
       // lock, and the header shows the state M.
       storetest::setState("kat.baz", 'M');
       b.held = plat::open("kat.baz", O_RDWR);
       ASSERT_GE(b.held, 0);
       ASSERT_EQ(btTakeWriteLock(b.held), 0);
       b.baz = rd("kat.baz");
     },
     {},
     kAll,
     [](const Catalogue&, Before& b, const RunResult& r) {
       const Bytes log = rd("goz.log");
       EXPECT_NE(std::string(log.begin(), log.end()).find(latin2("Zbiór jest zapisywany przez inny program - pominięto")),
                 std::string::npos)
           << r.screen_text();
       EXPECT_EQ(storetest::diff(rd("kat.baz"), b.baz), "");
       EXPECT_NE(std::string(log.begin(), log.end()).find(latin2("gdy program, który go zapisuje, zakończy pracę")),
                 std::string::npos);
       // The writer ends: its close leaves the file as it was.
       storetest::setState("kat.baz", 'Z');
       plat::close_settled(b.held);
       b.held = -1;
     },
     1},
};

class GozHarness : public ::testing::TestWithParam<Case> {};

TEST_P(GozHarness, RepairsAndKeepsEveryDocument) {
  Sandbox box;
  const Catalogue c = makeCatalogue(box);
  Before before;
  inDir(box, [&] {
    GetParam().damage(c, before);
    return 0;
  });
  if (HasFatalFailure()) return;
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"});
  EXPECT_EQ(r.exit_code, GetParam().exitCode) << r.screen_text();
  if (GetParam().check) {
    inDir(box, [&] {
      GetParam().check(c, before, r);
      return 0;
    });
  }
  if (before.held >= 0) plat::close_settled(before.held);
  std::vector<int32_t> lost;
  for (Doc d : GetParam().lost) lost.push_back(c.numbers[d]);
  expectRepaired(box, c, lost);
  inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    std::vector<uint8_t> buf(70000);
    for (Doc d : GetParam().kept) {
      const int32_t n = c.numbers[d];
      int32_t len = static_cast<int32_t>(buf.size());
      EXPECT_EQ(GETREC(id[0][0], n, buf.data(), &len), 0) << n;
      EXPECT_EQ(Bytes(buf.begin(), buf.begin() + len), c.records.at(n)) << n;
    }
    qelfix::close();
    return 0;
  });
}

INSTANTIATE_TEST_SUITE_P(Corruption, GozHarness, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A block length that cannot be known for certain: no length divides the
// file and gives sound blocks (one block is damaged as well).  The file is
// refused with a message and left byte for byte as it was; its documents
// are not freed.
TEST(GozHeader, RefusedWhenNoBlockLengthIsCertain) {
  struct Row {
    const char* what;
    int16_t blockLen;
  };
  for (const Row& row : {Row{"one block length up", kL + 2}, Row{"one block length down", kL - 4},
                         Row{"zero", 0}}) {
    SCOPED_TRACE(row.what);
    Sandbox box;
    const Catalogue c = makeCatalogue(box);
    Bytes damaged;
    inDir(box, [&] {
      Bytes f = rd("kat.baz");
      storetest::setLe16(f, 20, row.blockLen);
      // Lalka's first block claims more data than a block holds.
      storetest::setLe16(f, 128 + static_cast<size_t>(c.numbers[kLalka] - 1) * kBlock + 8, 0x7000);
      wr("kat.baz", f);
      damaged = f;
      return 0;
    });
    // The refusal names the file, says what to do, and ends the run with 1.
    EXPECT_EQ(box.run("GOZ", {"kat", "/N", "/P", "/D"}).exit_code, 1);
    inDir(box, [&] {
      EXPECT_EQ(storetest::diff(rd("kat.baz"), damaged), "");
      EXPECT_FALSE(plat::exists("kat.goz"));
      EXPECT_TRUE(logged("nie można ustalić właściwej długości bloku - zbioru nie zmieniono"));
      EXPECT_TRUE(logged(" nie został naprawiony: jego nagłówka nie można poprawić"));
      EXPECT_TRUE(logged("Odtwórz ten zbiór z kopii i uruchom program GOZ ponownie"));
      return 0;
    });
  }
}

// ----------------------------------------------------------- the options

// The lines of goz.log; a new entry starts with the date and the time.
std::vector<std::string> logLines(const Sandbox& box) {
  std::vector<std::string> out;
  std::string all = box.exists("goz.log") ? box.read("goz.log") : "";
  size_t p = 0;
  while (p < all.size()) {
    size_t e = all.find("\r\n", p);
    if (e == std::string::npos) e = all.size();
    out.push_back(all.substr(p, e - p));
    p = e + 2;
  }
  return out;
}

// A new log entry: "YYYY.MM.DD  HH:MM:SS  text"; its text, or "?" when the
// line has not that form.
std::string entryText(const std::string& line) {
  static const std::regex form(R"(^\d{4}\.\d\d\.\d\d  \d\d:\d\d:\d\d  (.*)$)");
  std::smatch m;
  return std::regex_match(line, m, form) ? m[1].str() : "?";
}

TEST(GozLog, LinesOfASoundDatabaseUnderR) {
  Sandbox box;
  makeCatalogue(box);
  runGoz(box, {"/d", "kat", "/n", "/r"});
  const std::vector<std::string> lines = logLines(box);
  const std::vector<std::pair<bool, std::string>> want = {
      {true, "Otwarcie logu"},
      {true, "Sprawdzanie bazy"},
      {true, "Poprawianie zbioru kat.baz"},
      {false, "Zbiór jest odtworzony, czy sprawdzać [T/N, Enter = T]  N"},
      {false, "Zakończono sprawdzanie tego zbioru"},
      {true, "Poprawianie zbioru kat.org"},
      {false, "Zbiór jest odtworzony, czy sprawdzać [T/N, Enter = T]  N"},
      {false, "Zakończono sprawdzanie tego zbioru"},
      {true, "Poprawianie zbioru kat.ind"},
      {false, "Zbiór jest odtworzony, czy sprawdzać [T/N, Enter = T]  N"},
      {false, "Zbiór indeksów jest poprawny"},
      {false, "Zakończono sprawdzanie tego zbioru"},
      {false, "Czy sprawdzić indeksy bardziej szczegółowo"},
      {false, "       (T = TAK, N = NIE, ? = wyrywkowo, Enter = T)  N"},
      // N checks and changes nothing: the keys are compared all the same,
      // so that the exit code says whether the catalogue is whole.
      {false, "Porównywanie indeksów z dokumentami"},
      {true, "Porównywanie indeksów z dokumentami"},
      {false, "   hier.0         zgodny z dokumentami"},
      {false, "   tytul          zgodny z dokumentami"},
      {false, "   autor          zgodny z dokumentami"},
      {false, "Zakończono porównywanie indeksów z dokumentami"},
      {true, "Zamknięcie logu"},
  };
  ASSERT_EQ(lines.size(), want.size()) << box.read("goz.log");
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i].first) EXPECT_EQ(entryText(lines[i]), latin2(want[i].second)) << i;
    else EXPECT_EQ(lines[i], latin2(want[i].second)) << i;
  }
}

// goz.log is appended to run after run: the first run's lines begin with
// its dated "Otwarcie logu"; every later run marks where its own begin,
// with a blank line and the mark before its "Otwarcie logu".
TEST(GozLog, EachLaterRunMarksWhereItBegins) {
  Sandbox box;
  makeCatalogue(box);
  const std::string mark = "==================== nowe uruchomienie programu GOZ ====================";
  for (int run = 1; run <= 3; ++run) {
    runGoz(box, {"/d", "kat", "/n", "/r"});
    const std::vector<std::string> lines = logLines(box);
    std::vector<size_t> opened, marks;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (entryText(lines[i]) == "Otwarcie logu") opened.push_back(i);
      if (lines[i] == latin2(mark)) marks.push_back(i);
    }
    ASSERT_EQ(opened.size(), static_cast<size_t>(run)) << box.read("goz.log");
    ASSERT_EQ(marks.size(), static_cast<size_t>(run - 1)) << box.read("goz.log");
    EXPECT_EQ(opened[0], 0u);
    for (size_t k = 0; k < marks.size(); ++k) {
      EXPECT_EQ(marks[k] + 1, opened[k + 1]) << box.read("goz.log");
      EXPECT_EQ(lines[marks[k] - 1], "") << box.read("goz.log");
      EXPECT_EQ(entryText(lines[marks[k] - 2]), latin2("Zamknięcie logu")) << box.read("goz.log");
    }
  }
}

// Tom D's first block lost, so that only the record-chain check can see
// the damage.
void loseTomD(const Catalogue& c) {
  Bytes f = rd("kat.baz");
  const int32_t n = c.numbers[kTomD];
  setHead(f, n, 0, 0, 0);
  storetest::setLe32(f, 0, storetest::le32(f, 0) + 2);  // and a wrong block count
  wr("kat.baz", f);
}

// /R answers every question N: a damaged file is looked at, what is wrong
// said, and nothing changed (the wrong block count, the lost block and the
// free chain stay as they are, nothing is copied); the run ends with 1 and
// says why on standard error too.
TEST(GozOptions, RChangesNothingAndSaysWhatIsWrong) {
  Sandbox box;
  const Catalogue c = makeCatalogue(box);
  const Bytes damaged = inDir(box, [&] {
    loseTomD(c);
    return rd("kat.baz");
  });
  const RunResult r = box.run("GOZ", {"kat", "/N", "/R", "/D"});
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  inDir(box, [&] {
    EXPECT_EQ(rd("kat.baz"), damaged);
    EXPECT_FALSE(plat::exists("kat.goz"));
    EXPECT_TRUE(logged("Niepoprawna liczba rekordów w zbiorze: jest     101, powinna być      99"));
    EXPECT_TRUE(logged("Zbiór jest uszkodzony, czy go naprawić [T/N, Enter = T]  N"));
    EXPECT_TRUE(logged("Zbiór KAT.BAZ nie został naprawiony: odpowiedź N, nic nie zmieniono"));
    return 0;
  });
  EXPECT_NE(r.err.find("GOZ: kat: Zbiór KAT.BAZ nie został naprawiony: odpowiedź N, nic nie zmieniono"), std::string::npos)
      << r.err;
  // Answered T, the file is repaired.
  runGoz(box, {"kat", "/N", "/P"});
  expectRepaired(box, c, {c.numbers[kTomD]});
}

// A file left open without a journal: /R (every question answered N)
// says so and leaves every file as it lies, the run ending with 1; T
// (here /P) checks its chains.
TEST(GozOptions, StateMWithoutJournalIsLeftUnderRAndCheckedOnT) {
  Sandbox box;
  const Catalogue c = makeCatalogue(box);
  std::map<std::string, Bytes> before;
  inDir(box, [&] {
    loseTomD(c);
    storetest::setState("kat.baz", 'M');
    before = gozhelp::folder();
    return 0;
  });
  const RunResult r = box.run("GOZ", {"kat", "/N", "/R", "/D"});
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  inDir(box, [&] {
    EXPECT_EQ(gozhelp::changedFiles(before, gozhelp::folder()), "");
    EXPECT_TRUE(logged("Zbiór nie był zamknięty, brak kroniki; zostanie sprawdzony"));
    EXPECT_TRUE(logged("Zbiór jest uszkodzony, czy go naprawić [T/N, Enter = T]  N"));
    EXPECT_TRUE(logged("Zbiór KAT.BAZ nie został naprawiony: odpowiedź N, nic nie zmieniono"));
    return 0;
  });
  runGoz(box, {"kat", "/N", "/P"});
  expectRepaired(box, c, {c.numbers[kTomD]});
}

TEST(GozOptions, WarningAnsweredNOpensNothing) {
  Sandbox box;
  makeCatalogue(box);
  const std::string baz = box.read("KAT.BAZ"), ind = box.read("KAT.IND"), org = box.read("KAT.ORG");
  // The screen waits for the answer (the keys run out there).
  const RunResult w = box.run("GOZ", {"kat", "/D"}, "");
  EXPECT_EQ(w.row(2), "Przed wykonaniem programu GOZ należy zrobić kopię bazy!");
  EXPECT_EQ(w.row(18), "Naciśnij T aby kontynuować program, N lub inny klawisz aby go przerwać");
  runGoz(box, {"kat", "/D"}, "N");
  EXPECT_EQ(box.read("KAT.BAZ"), baz);
  EXPECT_EQ(box.read("KAT.IND"), ind);
  EXPECT_EQ(box.read("KAT.ORG"), org);
  EXPECT_FALSE(box.exists("goz.log"));
}

TEST(GozOptions, WarningAnsweredTGoesOn) {
  Sandbox box;
  makeCatalogue(box);
  const RunResult r = runGoz(box, {"kat", "/P"}, "T");
  EXPECT_TRUE(r.screen_contains("Koniec programu")) << r.screen_text();
}

// F1 on the warning screen shows GOZ's page of the help file it ships (the
// one beside the program: none lies in the directory) and the screen waits
// again: T then goes on and the database is checked.  Shift+F1 the same.
TEST(GozOptions, F1OnTheWarningShowsHelpAndGozGoesOn) {
  for (const char* key : {"\\F1", "\\FS1"}) {
    SCOPED_TRACE(key);
    Sandbox box;
    const Catalogue c = makeCatalogue(box);
    inDir(box, [&] { return plat::remove("qelv.hlp"); });
    const RunResult help = box.run("GOZ", {"kat", "/P", "/D"}, key);
    EXPECT_EQ(help.exit_code, qeltest::kKeysUsedUp) << help.screen_text();
    EXPECT_TRUE(help.screen_contains("PROGRAM GOZ - NAPRAWA BAZY PO AWARII")) << help.screen_text();
    EXPECT_TRUE(help.screen_contains("/N - bez ekranu ostrzeżenia")) << help.screen_text();
    const RunResult back = box.run("GOZ", {"kat", "/P", "/D"}, std::string(key) + " \\ESC");
    EXPECT_EQ(back.row(18), "Naciśnij T aby kontynuować program, N lub inny klawisz aby go przerwać");
    EXPECT_FALSE(box.exists("goz.log"));
    const RunResult on = runGoz(box, {"kat", "/P", "/D"}, std::string(key) + " \\ESC T");
    EXPECT_TRUE(on.screen_contains("Koniec programu")) << on.screen_text();
    EXPECT_NE(box.read("goz.log").find(latin2("Poprawianie zbioru kat.ind")), std::string::npos);
    expectRepaired(box, c);
  }
}

TEST(GozOptions, MissingDescriptionFile) {
  Sandbox box;
  makeCatalogue(box);
  inDir(box, [&] { return plat::remove("kat.org"); });
  // The database named was not repaired: the run ends with 1.
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.screen_contains("Taka baza nie istnieje")) << r.screen_text();
}

// A dot in a directory's name is that directory's: "kat.2024/nowa" names
// the database "nowa" there (none here), never "kat", which would be
// repaired in its place.
TEST(GozOptions, ADottedDirectoryIsNeverCutIntoAnotherName) {
  Sandbox box;
  makeCatalogue(box);
  box.mkdir("kat.2024");
  const std::string baz = box.read("KAT.BAZ");
  // The database named is not there: the run ends with 1.
  EXPECT_EQ(box.run("GOZ", {"kat.2024/nowa", "/N", "/P", "/D"}, "\\ESC \\ESC \\ESC").exit_code, 1);
  const std::string log = box.read("goz.log");
  EXPECT_NE(log.find(latin2("Taka baza nie istnieje")), std::string::npos) << log;
  EXPECT_EQ(log.find(latin2("Poprawianie zbioru")), std::string::npos) << log;
  EXPECT_EQ(box.read("KAT.BAZ"), baz);
}

// The unattended repair of a database in a folder with a dot in its name,
// named by its absolute path (or a relative one) among the options in any
// order: the path is the database, never an option, and its files are
// repaired there (the document file, left open by a failure, closed).
TEST(GozOptions, APathAmongTheOptionsInAnyOrderIsTheDatabase) {
  const char* const kDir = "j.kowalski/b.2026";
  struct Case {
    const char* what;
    std::vector<std::string> args;  // "@" stands for the database's path
    bool absolute;
  };
  const Case cases[] = {
      {"the path first", {"@", "/N", "/P", "/D"}, true},
      {"the path among the options", {"/N", "@", "/P", "/D"}, true},
      {"the path last", {"/D", "/P", "/N", "@"}, true},
      {"a relative path last", {"/n", "/p", "/d", "@"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    makeCatalogue(box);
    std::filesystem::create_directories(box.path(kDir));
    for (const char* f : {"KAT.BAZ", "KAT.IND", "KAT.ORG"})
      std::filesystem::rename(box.path(f), box.path(std::string(kDir) + "/" + f));
    const std::string baz = std::string(kDir) + "/KAT.BAZ";
    Bytes b = storetest::readFile(box.path(baz).c_str());
    b[28] = 'M';  // left open by a failure
    storetest::writeFile(box.path(baz).c_str(), b);
    const std::string path = c.absolute ? box.path(std::string(kDir) + "/kat") : std::string(kDir) + "/kat";
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "@") a = path;
    const RunResult r = runGoz(box, args);
    EXPECT_TRUE(r.screen_contains("Koniec programu")) << r.screen_text();
    const std::string log = box.read("goz.log");
    for (const char* ext : {".baz", ".org", ".ind"})
      EXPECT_NE(log.find("Poprawianie zbioru " + path + ext), std::string::npos) << ext << "\n" << log;
    EXPECT_EQ(storetest::readFile(box.path(baz).c_str())[28], 'Z');
  }
}

TEST(GozOptions, WithoutHelpFileExitCode2) {
  Sandbox box;
  makeCatalogue(box);
  inDir(box, [&] { return plat::remove("qelv.hlp"); });
  EXPECT_EQ(box.run(qeltest::programAlone(box, "GOZ"), {"kat", "/N", "/P"}, "\\ESC \\ESC \\ESC").exit_code, 2);
}

TEST(GozOptions, TypedNamesUntilAnEmptyOne) {
  Sandbox box;
  makeCatalogue(box);
  runGoz(box, {"/N", "/P", "/D"}, "nic \\Enter kat \\Enter \\Enter");
  std::string log = box.read("goz.log");
  EXPECT_NE(log.find(latin2("Taka baza nie istnieje")), std::string::npos) << log;
  EXPECT_NE(log.find(latin2("Poprawianie zbioru kat.baz")), std::string::npos) << log;
}

TEST(GozOptions, WithoutPTheProtocolWaitsForKeys) {
  Sandbox box;
  makeCatalogue(box);
  // A key after the first line, then the question of the check, where the
  // keys run out.
  const RunResult r = box.run("GOZ", {"kat", "/N"}, "x");
  EXPECT_EQ(r.exit_code, plat::kExitKeysExhausted);
  EXPECT_EQ(r.row(5), "Poprawianie zbioru kat.baz");
  EXPECT_EQ(r.row(6), "Po każdym wypisanym komunikacie naciśnij jakiś klawisz");
  EXPECT_EQ(r.row(7), "Zbiór jest odtworzony, czy sprawdzać [T/N, Enter = T]");
}

TEST(GozOptions, NameGivenWithItsExtension) {
  Sandbox box;
  makeCatalogue(box);
  runGoz(box, {"KAT.BAZ", "/N", "/P", "/D"});
  const std::string log = box.read("goz.log");
  for (const char* f : {"Poprawianie zbioru KAT.baz", "Poprawianie zbioru KAT.org", "Poprawianie zbioru KAT.ind"})
    EXPECT_NE(log.find(f), std::string::npos) << f << "\n" << log;
}

// A database whose name has Polish letters, in a folder whose name has
// them too, given on the command line in any case: the folder is the
// system's (UTF-8), the name is in Mazovia in capitals whole (as every
// program puts it, the bytes of its files); both are shown and logged in
// the protocol's IBM Latin 2, letter for letter, in that one spelling.
TEST(GozOptions, ANameWithPolishLettersIsShownAsItsFilesAreNamed) {
  Sandbox box;
  makeCatalogue(box);
  // The files as the name rule names them: Ę 0x90 and Ó 0xA3 in Mazovia.
  box.mkdir("Łódź");
  int moved = 0;
  for (const std::string& f : box.files()) {
    if (f.size() < 4 || f.compare(0, 4, "KAT.") != 0) continue;
    EXPECT_EQ(std::rename(box.path(f).c_str(), box.path("Łódź/KSI\x90GOZBI\xA3R" + f.substr(3)).c_str()), 0) << f;
    ++moved;
  }
  ASSERT_EQ(moved, 3);
  for (const char* name : {"Łódź/Księgozbiór", "Łódź/księgozbiór", "Łódź/KSIĘGOZBIÓR", "Łódź/kSIęgOzbiór"}) {
    SCOPED_TRACE(name);
    const RunResult r = box.run("GOZ", {name, "/N"}, "x");
    EXPECT_EQ(r.row(5), "Poprawianie zbioru Łódź/KSIĘGOZBIÓR.baz") << r.screen_text();
    box.write("goz.log", "");
    runGoz(box, {name, "/N", "/P", "/D"});
    const std::string log = box.read("goz.log");
    for (const char* f : {"Poprawianie zbioru Łódź/KSIĘGOZBIÓR.baz", "Poprawianie zbioru Łódź/KSIĘGOZBIÓR.ind"})
      EXPECT_NE(log.find(latin2(f)), std::string::npos) << f << "\n" << log;
  }
}

TEST(GozJournal, OneThatCannotBeReplayedIsKeptAndTheFileChecked) {
  Sandbox box;
  const Catalogue c = makeCatalogue(box);
  inDir(box, [&] {
    const int32_t n = c.numbers[kTomA];
    const int status = rewriteUnderJournal(c, n);
    EXPECT_EQ(status, 0);
    // The journal's header image loses its mark: it cannot be trusted.
    Bytes j = rd("kat.ba~");
    storetest::setLe16(j, 126, 0);
    wr("kat.ba~", j);
    return 0;
  });
  const Bytes journal = inDir(box, [] { return rd("kat.ba~"); });
  // Under /R the files left open and their journals are said and left as
  // they lie.
  const std::map<std::string, Bytes> left = inDir(box, [] { return gozhelp::folder(); });
  const RunResult n = box.run("GOZ", {"kat", "/N", "/R", "/D"});
  EXPECT_EQ(n.exit_code, 1) << n.screen_text();
  inDir(box, [&] {
    EXPECT_EQ(gozhelp::changedFiles(left, gozhelp::folder()), "");
    EXPECT_TRUE(logged("Zbiór nie był zamknięty; zostanie odtworzony wg kroniki"));
    ::unlink("goz.log");
    return 0;
  });
  runGoz(box, {"kat", "/N", "/P", "/D"});
  inDir(box, [&] {
    EXPECT_FALSE(plat::exists("kat.ba~"));
    EXPECT_EQ(rd("kat.ba~.goz"), journal);
    for (const char* f : {"kat.baz", "kat.org", "kat.ind"}) EXPECT_EQ(storetest::checkSound(f), "") << f;
    return 0;
  });
  // The document file's record chains were checked without the question,
  // and so were the index file's, replayed by its own journal: the
  // question is asked for the description file only.
  const std::string log = box.read("goz.log");
  EXPECT_NE(log.find(latin2("Kronikę, której nie można zastosować, zachowano w zbiorze")), std::string::npos) << log;
  const std::string q = latin2("Zbiór jest odtworzony, czy sprawdzać [T/N, Enter = T]  T");
  int asked = 0;
  for (size_t p = log.find(q); p != std::string::npos; p = log.find(q, p + 1)) ++asked;
  EXPECT_EQ(asked, 1) << log;
}

// Nothing freed: the salvage file holds only the copies made before a
// replay, of blocks the journal names (in the sandbox's directory).
void expectOnlyReplayCopies(const Bytes& journal) {
  EXPECT_FALSE(logged("usuwany rekord:"));
  if (!plat::exists("kat.goz")) return;
  std::vector<int32_t> named;
  for (size_t p : gozhelp::journalRecords(journal)) named.push_back(storetest::le32(journal, p + 2));
  for (const Salvaged& r : readSalvage(rd("kat.goz")))
    EXPECT_NE(std::find(named.begin(), named.end(), r.block), named.end()) << r.block;
}

// A full disk at each write of the replay of a document file left open
// under a journal: a replay that cannot write stops that file's repair
// with the file marked and its journal in place, and frees nothing; a run
// once there is room restores every document.  The sweep ends at the
// first write past the replay (the replay then went through).
TEST(GozJournal, AReplayOnAFullDiskKeepsTheJournalAndFreesNothing) {
  Sandbox box;
  const Catalogue c = makeCatalogue(box);
  const int32_t n = c.numbers[kTomA];
  Bytes left, journal;
  inDir(box, [&] {
    EXPECT_EQ(rewriteUnderJournal(c, n), 0);
    left = rd("kat.baz");
    journal = rd("kat.ba~");
    return 0;
  });
  ASSERT_EQ(storetest::rawHeader(left).state, 'M');
  int stopped = 0;
  bool pastReplay = false;
  for (int nth = 1; nth <= 10 && !pastReplay; ++nth) {
    SCOPED_TRACE("the disk full at write " + std::to_string(nth) + " of kat.baz");
    inDir(box, [&] {
      wr("kat.baz", left);
      wr("kat.ba~", journal);
      ::unlink("goz.log");
      return 0;
    });
    qeltest::RunOptions full;
    full.write_fault = "kat.baz:" + std::to_string(ENOSPC) + ":" + std::to_string(nth);
    const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "", full);
    const std::string said = box.read("goz.log");
    pastReplay = said.find(latin2("Nie można odtworzyć zbioru wg kroniki")) == std::string::npos;
    // A replay the disk stopped ends the run with exit code 1, as does a
    // header the disk refused after it.
    const bool header = said.find(latin2("Błąd przy zapisie nagłówka zbioru")) != std::string::npos;
    EXPECT_EQ(r.exit_code, pastReplay && !header ? 0 : 1);
    if (pastReplay) break;
    inDir(box, [&] {
      expectOnlyReplayCopies(journal);
      EXPECT_FALSE(plat::exists("kat.ba~.goz"));
      if (storetest::rawHeader(rd("kat.baz")).state == 'M') {
        ++stopped;
        EXPECT_EQ(rd("kat.ba~"), journal);
        const std::string log = box.read("goz.log");
        EXPECT_NE(log.find(latin2("Nie można odtworzyć zbioru wg kroniki: brak miejsca na dysku")), std::string::npos)
            << log;
        EXPECT_NE(log.find(latin2("Zwolnij miejsce na dysku i uruchom program GOZ ponownie")), std::string::npos);
      }
      return 0;
    });
    runGoz(box, {"kat", "/N", "/P", "/D"});
    expectRepaired(box, c);
    inDir(box, [&] {
      expectOnlyReplayCopies(journal);
      ::unlink("kat.goz");
      return 0;
    });
  }
  // The replay's writes: the block images and the restored header.
  EXPECT_TRUE(pastReplay);
  EXPECT_GE(stopped, 3);
}

// A header that the disk refuses (an I/O error at the first write of each
// file of a sound database, which is its header) is said, the run ends
// with exit code 1 and says to run GOZ again; that run finds every
// document and ends with 0.
TEST(GozHeaders, AHeaderNotWrittenEndsTheRunWithOne) {
  for (const char* file : {"kat.baz", "kat.ind"}) {
    SCOPED_TRACE(file);
    Sandbox box;
    const Catalogue c = makeCatalogue(box);
    qeltest::RunOptions failing;
    failing.write_fault = std::string(file) + ":" + std::to_string(EIO) + ":1";
    const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "", failing);
    const std::string log = box.read("goz.log");
    EXPECT_NE(log.find(latin2("Błąd przy zapisie nagłówka zbioru")), std::string::npos) << log;
    EXPECT_NE(log.find(latin2("Uruchom program GOZ ponownie")), std::string::npos) << log;
    EXPECT_EQ(r.exit_code, 1) << r.screen_text();
    runGoz(box, {"kat", "/N", "/P", "/D"});
    expectRepaired(box, c);
  }
}

// ------------------------------------------------------------ hot keys

// Alt+W, at any key wait, asks for a key script's name in the programs that
// have key scripts; GOZ asks for none: the key does nothing and the keys
// after it go on with the run.  (GOZ's other dialogs of the kind, the mask,
// list and keystroke-buffer files, no key of GOZ reaches.)
TEST(GozKeys, AltWAsksForNoScriptName) {
  struct Row {
    const char* where;
    std::vector<std::string> args;
    std::string keys;
  };
  const Row rows[] = {
      {"at the warning screen", {"kat", "/P", "/D"}, "\\<A-W> T"},
      // A sound database, no option answering: a key after the first line
      // of each file, N to its check, a key after its end; N to the detailed
      // check, a key after the database.
      {"at a protocol wait", {"kat", "/N", "/D"}, "\\<A-W> x N x x N x x N x N x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    Sandbox box;
    const Catalogue c = makeCatalogue(box);
    const RunResult r = box.run("GOZ", row.args, row.keys);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_TRUE(r.screen_contains("Koniec programu")) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("Nazwa zbioru")) << r.screen_text();
    const std::string log = box.read("goz.log");
    EXPECT_NE(log.find(latin2("Poprawianie zbioru kat.ind")), std::string::npos) << log;
    EXPECT_NE(log.find(latin2("Zamknięcie logu")), std::string::npos) << log;
    expectRepaired(box, c);
  }
}

// ------------------------------------------------------------ a stop

// A page of the index file made a continuation block of nothing: the check
// empties the index file and defines its indexes again.
void breakIndexPage() {
  Bytes f = rd("kat.ind");
  const auto h = storetest::rawHeader(f);
  int32_t page = 0;
  for (int32_t n = 1; n <= h.blocks && page == 0; ++n) {
    const auto b = storetest::rawBlock(f, n, h.L);
    if (b.nextFree == 0 && b.length > 0 && n != h.firstDir) page = n;
  }
  ASSERT_NE(page, 0);
  // A continuation block of nothing whose page mark is lost too: no field
  // of the layout gives it back, and the index file is damaged.
  const size_t at = 128 + static_cast<size_t>(page - 1) * (h.L + 10);
  storetest::setLe16(f, at + 8, -5);
  f[at + 10 + 8] = ' ';
  wr("kat.ind", f);
}

// Tom D's first block lost (in use, its head all zeros): its blocks are
// freed.
void orphanTomD(const Catalogue& c) {
  Bytes f = rd("kat.baz");
  const int32_t n = c.numbers[kTomD];
  setHead(f, n, 0, 0, 0);
  wr("kat.baz", f);
}

struct StopCase {
  const char* name;
  int signal;  // 0: the keys end
  bool indexFile;  // the index file is damaged, else Tom D's chain
  std::string keys;  // up to the wait where the stop comes
  const char* waiting;  // the protocol line shown at that wait
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The keys of a run without /P up to the wait: a key after the first line
// of a file, T or N to its check; a key after each freeing report and
// after the end of a file.
const std::string kToTomD = "x T";
const std::string kToIndexes = "x N x x N x x T x x";

const StopCase kStops[] = {
    {"TermAtAFreeingReport", SIGTERM, false, kToTomD, "usuwany rekord:"},
    {"KeysEndAtAFreeingReport", 0, false, kToTomD, "usuwany rekord:"},
    // The index file emptied: the stop comes at the first wait after it,
    // which must find the indexes defined again.
    {"TermAfterTheIndexFileWasEmptied", SIGTERM, true, kToIndexes, "Pamiętaj, żeby je później uzupełnić!"},
    {"KeysEndAfterTheIndexFileWasEmptied", 0, true, kToIndexes, "Pamiętaj, żeby je później uzupełnić!"},
};

class GozStop : public ::testing::TestWithParam<StopCase> {};

// GOZ stopped from outside at a key wait in the middle of a repair ends as
// at its end (the log closed with whole lines, the input history saved)
// with the stop's exit code; a second run repairs the database.
TEST_P(GozStop, EndsCleanlyAndASecondRunRepairs) {
  const StopCase& sc = GetParam();
  Sandbox box;
  const Catalogue c = makeCatalogue(box);
  inDir(box, [&] {
    if (sc.indexFile) breakIndexPage();
    else orphanTomD(c);
    return 0;
  });
  if (HasFatalFailure()) return;
  qeltest::RunOptions o;
  std::string keys = sc.keys;
  if (sc.signal != 0) {
    o.signal_at_pause = sc.signal;
    // Keys that would go on with the run if the stop were not taken.
    keys += " \\<pause> x x x x x x x x x x x x x x x x";
  }
  const RunResult r = box.run("GOZ", {"kat", "/N", "/D"}, keys, o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, sc.signal != 0 ? 128 + sc.signal : plat::kExitKeysExhausted) << r.screen_text();
  if (sc.signal != 0) {
    EXPECT_TRUE(r.signal_sent);
  }
  EXPECT_TRUE(r.screen_contains(sc.waiting)) << r.screen_text();
  // The log: the line shown at the wait, then its closing entry; every line
  // whole.
  const std::string log = box.read("goz.log");
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  const std::vector<std::string> lines = logLines(box);
  ASSERT_GE(lines.size(), 2u) << log;
  EXPECT_EQ(entryText(lines.back()), latin2("Zamknięcie logu")) << log;
  EXPECT_NE(log.find(latin2(sc.waiting)), std::string::npos) << log;
  EXPECT_EQ(box.read("qel.ini").size(), 7200u);

  const RunResult again = runGoz(box, {"kat", "/N", "/P"});
  EXPECT_TRUE(again.screen_contains("Koniec programu")) << again.screen_text();
  expectRepaired(box, c, sc.indexFile ? std::vector<int32_t>{} : std::vector<int32_t>{c.numbers[kTomD]});
  // The index file holds every index of the database, the unique author
  // index still unique.
  inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    for (const auto& [sym, dups] : std::map<std::string, char>{{"00", 'D'}, {"TW", 'D'}, {"AU", 'N'}}) {
      int32_t elements = 0, count = -1, dataLen = 0;
      char type[4] = {};
      char d = 0;
      EXPECT_EQ(INFORMd(id[0][1], sym.c_str(), &elements, type, &d, &count, &dataLen), 0) << sym;
      EXPECT_EQ(d, dups) << sym;
    }
    qelfix::close();
    return 0;
  });
}

INSTANTIATE_TEST_SUITE_P(AtAKeyWait, GozStop, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop asked while GOZ reads a large file (the document file grown by
// 12000 free blocks, 6 MB, so that its heads are read in two steps): the
// signal comes as the first step is read, and GOZ ends at the next look
// at a stop inside the scan, with the stop's exit code and its log closed;
// nothing of the file was written, and a second run finds it sound.
TEST(GozStopInAScan, TermOrHangUpEndsTheScanAndTheNextRunFinishes) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
    Sandbox box;
    const Catalogue c = makeCatalogue(box);
    const Bytes grown = inDir(box, [&] {
      Bytes f = rd("kat.baz");
      const storetest::RawHeader h = storetest::rawHeader(f);
      const int32_t added = 12000;
      const size_t bb = static_cast<size_t>(h.L) + 10;
      Bytes block(bb, 0);
      for (int32_t k = 0; k < added; ++k) {
        const int32_t n = h.blocks + 1 + k;
        storetest::setLe32(block, 0, k + 1 < added ? n + 1 : h.freeHead);
        f.insert(f.end(), block.begin(), block.end());
      }
      storetest::setLe32(f, 0, h.blocks + added);
      storetest::setLe32(f, 12, h.freeCount + added);
      storetest::setLe32(f, 16, h.blocks + 1);
      wr("kat.baz", f);
      EXPECT_EQ(storetest::checkSound("kat.baz"), "");
      return f;
    });
    qeltest::RunOptions stop;
    stop.read_signal = "kat.baz:" + std::to_string(sig) + ":@128";
    const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "", stop);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 128 + sig) << r.screen_text();
    const std::string log = box.read("goz.log");
    // Ended inside the document file's check, the log closed.
    EXPECT_EQ(log.find(latin2("Zakończono poprawianie (sprawdzanie) tego zbioru")), std::string::npos) << log;
    EXPECT_NE(log.find(latin2("Zamknięcie logu")), std::string::npos) << log;
    inDir(box, [&] {
      EXPECT_EQ(storetest::diff(rd("kat.baz"), grown), "");
      return 0;
    });
    runGoz(box, {"kat", "/N", "/P", "/D"});
    expectRepaired(box, c);
  }
}

// An index file without any index, as a run killed between emptying it and
// defining its indexes again leaves it: the indexes are defined again.
TEST(GozIndexFile, WithoutAnyIndexItsIndexesAreDefinedAgain) {
  Sandbox box;
  const Catalogue c = makeCatalogue(box);
  inDir(box, [&] {
    int32_t h = 0;
    EXPECT_EQ(OPENX("kat.ind", 'W', &h), 0);
    for (const char* sym : {"AU", "TW", "00"}) EXPECT_EQ(DELETX(h, sym, 1), 0) << sym;
    EXPECT_EQ(CLOSEX(h), 0);
    EXPECT_EQ(storetest::rawHeader(rd("kat.ind")).firstDir, 0);
    return 0;
  });
  // Answered N (/R): said, and left as it is.
  const Bytes before = inDir(box, [] { return rd("kat.ind"); });
  EXPECT_EQ(box.run("GOZ", {"kat", "/N", "/R", "/D"}).exit_code, 1);
  EXPECT_EQ(inDir(box, [] { return rd("kat.ind"); }), before);
  EXPECT_NE(box.read("goz.log").find(latin2("Zbiór indeksów nie zawiera żadnego indeksu")), std::string::npos);
  runGoz(box, {"kat", "/N", "/P", "/D"});
  const std::string log = box.read("goz.log");
  EXPECT_NE(log.find(latin2("Indeksy zostały usunięte, teraz zostaną ponownie zdefiniowane")), std::string::npos)
      << log;
  expectRepaired(box, c);
  inDir(box, [&] {
    // Filled from the documents; the directory that held the duplicates
    // letters is gone, so each takes the default, duplicates allowed.
    expectKeysOfTheDocuments();
    expectIndexes({{"00", 'D'}, {"TW", 'D'}, {"AU", 'D'}});
    return 0;
  });
}

// ------------------------------------------------------ the salvage file

TEST(GozSalvage, CopyThatCannotBeWrittenStopsBeforeFreeing) {
  Sandbox box;
  const Catalogue c = makeCatalogue(box);
  Bytes damaged;
  inDir(box, [&] {
    loseTomD(c);
    damaged = rd("kat.baz");
    return 0;
  });
  box.mkdir("kat.goz");  // no salvage file can be written
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"});
  const std::string log = box.read("goz.log");
  EXPECT_NE(log.find(latin2("Sprawdzanie zbioru przerwane, nic nie zwolniono")), std::string::npos) << log;
  // The check was not finished: the run says so and ends with exit code 1.
  EXPECT_NE(log.find(latin2("Uruchom program GOZ ponownie")), std::string::npos) << log;
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  inDir(box, [&] {
    // Length and count mended before the check; no block freed.
    const Bytes f = rd("kat.baz");
    EXPECT_EQ(f.size(), damaged.size());
    if (f.size() != damaged.size()) return 0;
    EXPECT_EQ(storetest::rawHeader(f).blocks, static_cast<int32_t>((f.size() - 128) / kBlock));
    EXPECT_EQ(storetest::rawHeader(f).state, 'Z');
    EXPECT_EQ(Bytes(f.begin() + 128, f.end()), Bytes(damaged.begin() + 128, damaged.end()));
    return 0;
  });
}

}  // namespace

}  // namespace goz_e2e_test
