// What the GOZ tests share: a protocol text as goz.log holds it (IBM
// Latin 2), where the records of a journal start, the records of the
// salvage file and of a block file, a long text for documents of several
// blocks, a save of one document stopped before its closes, a document
// read from the bytes of the document file, work done in a child process,
// the keys of the catalogue by document, and every file of a folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"

namespace gozhelp {

// A UTF-8 text in IBM Latin 2, as the protocol and goz.log hold it.
using qeltest::latin2;

// The offset of each record of a journal, up to its end (a zero length).
inline std::vector<size_t> journalRecords(const storetest::Bytes& j) {
  std::vector<size_t> out;
  for (size_t p = 128; p + 6 <= j.size();) {
    const int16_t len = storetest::le16(j, p);
    if (len <= 0) break;
    out.push_back(p);
    p += static_cast<size_t>(len) + 2;
  }
  return out;
}

// The records of the salvage file "kat.goz" in the current directory: the
// block and its image (none when there is no such file).
inline std::vector<std::pair<int32_t, storetest::Bytes>> salvaged() {
  using storetest::Bytes;
  std::vector<std::pair<int32_t, Bytes>> out;
  if (!plat::exists("kat.goz")) return out;
  const Bytes s = storetest::readFile("kat.goz");
  for (size_t p = 0; p + 12 <= s.size();) {
    const int32_t block = storetest::le32(s, p + 4);
    const size_t L = static_cast<size_t>(storetest::le16(s, p + 8));
    const size_t n = static_cast<size_t>(storetest::le16(s, p + 10));
    if (p + 12 + n + L + 10 > s.size()) {
      ADD_FAILURE() << "salvage record cut short at " << p;
      break;
    }
    out.emplace_back(block, Bytes(s.begin() + static_cast<long>(p + 12 + n), s.begin() + static_cast<long>(p + 22 + n + L)));
    p += 12 + n + L + 10;
  }
  return out;
}

// Every record of a block file's bytes (documents of the .baz, the
// description of the .org), by number: the first blocks of records, each
// followed through its chain.  Sound files only are read so.
inline std::map<int32_t, storetest::Bytes> recordsOf(const storetest::Bytes& f) {
  std::map<int32_t, storetest::Bytes> out;
  const storetest::RawHeader h = storetest::rawHeader(f);
  for (int32_t n = 1; n <= h.blocks; ++n) {
    const storetest::RawBlock first = storetest::rawBlock(f, n, h.L);
    if (first.nextFree != 0 || first.length <= 0) continue;
    storetest::Bytes rec;
    int steps = 0;
    for (int32_t b = n; b != 0 && steps <= h.blocks; ++steps) {
      const storetest::RawBlock blk = storetest::rawBlock(f, b, h.L);
      const int len = blk.length < 0 ? -blk.length : blk.length;
      rec.insert(rec.end(), blk.data.begin(), blk.data.begin() + len);
      b = blk.next;
    }
    out[n] = rec;
  }
  return out;
}

// The description of the test catalogues: a title index (TW) and an author
// index (AU) fed by 245 $a and 100 $a, and a note field 500 $a that feeds
// none.
inline constexpr const char* kDescription =
    "index TW tytul 40\n"
    "index AU autor 30\n"
    "field 245\n"
    "sub a index TW\n"
    "field 100\n"
    "sub a index AU\n"
    "field 500\n"
    "sub a\n";

// Every document of the closed database "kat" in the current directory that
// reads, by number.
inline std::map<int32_t, storetest::Bytes> documents() {
  std::map<int32_t, storetest::Bytes> out;
  if (qelfix::open("kat", 'r') != 0) return out;
  std::vector<uint8_t> buf(70000);
  const int32_t blocks = storetest::rawHeader(storetest::readFile("kat.baz")).blocks;
  for (int32_t n = 1; n <= blocks; ++n) {
    int32_t len = static_cast<int32_t>(buf.size());
    if (GETREC(id[0][0], n, buf.data(), &len) == 0) out[n] = storetest::Bytes(buf.begin(), buf.begin() + len);
  }
  qelfix::close();
  return out;
}

// Every key the indexes of the closed database "kat" hold, and the keys its
// documents give (rebuilt in a scratch database, removed after).
inline std::vector<qelfix::Key> heldKeys() {
  if (qelfix::open("kat", 'r') != 0) return {};
  std::vector<qelfix::Key> k = qelfix::dumpIndexes();
  qelfix::close();
  return k;
}
inline std::vector<qelfix::Key> givenKeys() {
  std::vector<qelfix::Key> k = qelfix::rebuiltKeys("kat", "scr");
  for (const char* f : {"scr.baz", "scr.ind", "scr.org"}) plat::remove(f);
  return k;
}

// A text of n characters in words made from seed.
inline std::string longText(size_t n, char seed) {
  std::string s;
  while (s.size() < n) s += std::string("tekst ") + seed + std::to_string(s.size()) + " ";
  s.resize(n);
  return s;
}

// In a child: document n of the database "kat" in the current directory
// saved as "Tom nowy" with a text of textLength characters (its keys out,
// the document, its keys in) in one write open, with journal (1, each file
// under its own) or without (0).  With stop the blocks are written and the
// child stopped before any close (the files open, beside their journals),
// else the database is closed.  The child's exit code: 0 done, else the
// step that failed.
inline int saveStoppedOrClosed(int32_t n, size_t textLength, int journal, bool stop) {
  const int status = storetest::runChild([&] {
    if (qelfix::open("kat", 'w', journal) != 0) ::_exit(1);
    if (CZYTbaz(0, n) != 0) ::_exit(2);
    nrdok = n;
    if (KLbaz(0, -1, -1) != 0) ::_exit(3);
    qelfix::Document d;
    qelfix::parseDocument("245 $a Tom nowy\n100 $a Nowak, Jan\n500 $a " + longText(textLength, 'N') + "\n", d);
    qelfix::load(d);
    nrdok = n;
    if (PISZbaz(0, n) != 0 || KLbaz(1, -1, -1) != 0) ::_exit(4);
    if (stop && btFlushAllHeld() != 0) ::_exit(5);
    if (!stop) qelfix::close();
    ::_exit(0);
  });
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every index of the closed index file of the database name is a sound
// tree: its pages pass the tree check, and its key count, the keys of its
// pages and the keys a walk in key order meets are one number.  "" or what
// is wrong.
inline std::string treesSound(const std::string& name) {
  std::string out;
  if (qelfix::open(name, 'r') != 0) return "the database does not open";
  std::vector<std::string> symbols = {"00"};
  for (int i = 1; i < OPIind.count; ++i) symbols.emplace_back(OPIind.e[i].symbol, 2);
  for (const std::string& sym : symbols) {
    int32_t keys = 0, pages = 0, count = -1;
    const int rc = INFORi2(0, id[0][1], sym.c_str(), &keys, &pages, 0, 0, 0);
    INFORB(id[0][1], sym.c_str(), &count);
    int32_t walked = 0;
    uint8_t key[kMaxKey] = {};
    int32_t ref = 0;
    for (char mode = 'A'; GETKEY(id[0][1], sym.c_str(), key, &ref, mode, nullptr, 0, nullptr) == 0; mode = 'N')
      ++walked;
    if (rc != 0 || keys != count || walked != count)
      out += sym + ": check " + std::to_string(rc) + ", pages hold " + std::to_string(keys) + ", counted " +
             std::to_string(count) + ", walked " + std::to_string(walked) + "; ";
  }
  qelfix::close();
  return out;
}

// The three files of the catalogue "kat" of the repair tests (documents,
// index, description), as their bytes: whether a run changed any, and where.
inline const char* const kKatFiles[] = {"kat.baz", "kat.ind", "kat.org"};

struct Files {
  storetest::Bytes bytes[3];
  bool operator==(const Files&) const = default;
};

// The three files as they stand in the current folder.
inline Files snapshot() {
  Files s;
  for (int i = 0; i < 3; ++i) s.bytes[i] = storetest::readFile(kKatFiles[i]);
  return s;
}

// Every file of the folder (its TMP folder too) but GOZ's log and the
// input history every program keeps (qel.ini), by name: a run answered N
// leaves each byte of each, journals included, and makes none.
inline std::map<std::string, storetest::Bytes> folder() {
  std::map<std::string, storetest::Bytes> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().lexically_relative(".").string();
    if (name != "goz.log" && name != "qel.ini") out[name] = storetest::readFile(name.c_str());
  }
  return out;
}

// The files added, gone or changed between two looks at the folder.
inline std::string changedFiles(const std::map<std::string, storetest::Bytes>& a,
                                const std::map<std::string, storetest::Bytes>& b) {
  std::string out;
  for (const auto& [name, bytes] : a)
    if (b.count(name) == 0) out += name + " gone; ";
    else if (b.at(name) != bytes) out += name + " changed; ";
  for (const auto& [name, bytes] : b)
    if (a.count(name) == 0) out += name + " made; ";
  return out;
}

// A catalogue as it was built: its files, every document by number and every
// key its indexes hold.
struct Built {
  Files files;
  std::map<int32_t, storetest::Bytes> records;
  std::vector<qelfix::Key> keys;
};

// Builds the catalogue "kat" from a fixture text in the current folder and
// captures it; the indexes must hold exactly the keys its documents give.
inline Built buildAndCapture(const std::string& text) {
  Built b;
  EXPECT_EQ(qelfix::build("kat", text), "");
  EXPECT_EQ(qelfix::open("kat", 'r'), 0);
  std::vector<uint8_t> buf(70000);
  for (int32_t n : qelfix::built()) {
    int32_t len = static_cast<int32_t>(buf.size());
    EXPECT_EQ(GETREC(id[0][0], n, buf.data(), &len), 0) << n;
    b.records[n] = storetest::Bytes(buf.begin(), buf.begin() + len);
  }
  b.keys = qelfix::dumpIndexes();
  qelfix::close();
  EXPECT_EQ(b.keys, qelfix::rebuiltKeys("kat", "scr"));
  b.files = snapshot();
  return b;
}

// Which files differ, and where ("" when none does).
inline std::string differences(const Files& a, const Files& b) {
  std::string out;
  for (int i = 0; i < 3; ++i) {
    const std::string d = storetest::diff(a.bytes[i], b.bytes[i]);
    if (!d.empty()) out += std::string(kKatFiles[i]) + ": " + d + "; ";
  }
  return out;
}


// A document as the engine reads it from the bytes of the document file:
// its chain followed, each block's own length, at most L a block; none
// when a block of it is free or outside the file, or its first block is no
// record's.
inline std::optional<storetest::Bytes> documentIn(const storetest::Bytes& f, int32_t n) {
  const storetest::RawHeader h = storetest::rawHeader(f);
  if (h.L < 1 || h.L > kMaxBlockLen) return std::nullopt;
  storetest::Bytes out;
  for (int32_t b = n, k = 0; b != 0; ++k) {
    if (b < 1 || b > h.blocks || k > 200 || 128 + static_cast<size_t>(b) * (h.L + 10) > f.size()) return std::nullopt;
    const storetest::RawBlock blk = storetest::rawBlock(f, b, h.L);
    if (blk.nextFree != 0 || (k == 0 ? blk.length <= 0 : blk.length >= 0)) return std::nullopt;
    const int len = std::min<int>(blk.length < 0 ? -blk.length : blk.length, h.L);
    out.insert(out.end(), blk.data.begin(), blk.data.begin() + len);
    b = blk.next;
  }
  return out;
}

// The keys the documents of "kat" (the records the check of its document
// file found) give: when every one is a document of the catalogue as built,
// byte for byte, those it gave then (a document's keys are its own texts');
// else rebuilt from them.
inline std::vector<qelfix::Key> keysGiven(const Built& built, const std::vector<int32_t>& records) {
  const storetest::Bytes baz = storetest::readFile("kat.baz");
  const std::set<int32_t> present(records.begin(), records.end());
  for (int32_t n : present) {
    const auto it = built.records.find(n);
    if (it == built.records.end() || documentIn(baz, n) != it->second) return givenKeys();
  }
  std::vector<qelfix::Key> given;
  for (const qelfix::Key& k : built.keys)
    if (present.count(std::get<2>(k)) != 0) given.push_back(k);
  return given;
}

// What fn gives, worked out in a child process: the engine may stop a
// process over a damaged file (its fatal stop), and this one must go on.
// nullopt when the child did not end with a result.
inline std::optional<std::string> inChild(const std::function<std::string()>& fn) {
  // Through a file, not a pipe: the parent reads only once the child has
  // ended, and a result larger than a pipe holds would stop the child.
  char path[] = "/tmp/gozchild-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return std::nullopt;
  ::unlink(path);
  const int status = storetest::runChild([&] {
    const std::string out = fn();
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  });
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(out.size()))) > 0;)
    out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// The keys of the closed catalogue by document (none when it does not
// open, or the engine stops over it).
inline std::optional<std::map<int32_t, int>> keysByDocument() {
  const std::optional<std::string> r = inChild([] {
    std::string out;
    if (qelfix::open("kat", 'r') != 0) return std::string("-");
    for (const qelfix::Key& k : qelfix::dumpIndexes()) out += std::to_string(std::get<2>(k)) + " ";
    qelfix::close();
    return out;
  });
  if (!r || *r == "-") return std::nullopt;
  std::map<int32_t, int> out;
  std::istringstream in(*r);
  for (int32_t n; in >> n;) ++out[n];
  return out;
}

}  // namespace gozhelp
