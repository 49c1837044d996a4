// Test databases from a short text form (see fixture.h).
#include "tests/support/fixture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"

namespace qelfix {

using textdb::freeSlot0;
using textdb::setNameBuffer;

// Makes the database current in slot 0 for the functions below, which reach it through shared
// globals. wskop1 keeps the access as given, while wskop2 and the letters passed to OTWbaz0 turn
// anything but 'w' into 'r', so 'c' opens the files with 'r'.
int open(const std::string& name, char access, int journal) {
  freeSlot0();
  buffers();
  if (!setNameBuffer(name)) return -1;
  wskop1 = access;
  wskop2 = access == 'w' ? 'w' : 'r';
  wskop4 = journal;
  char letter = access == 'w' ? 'w' : 'r';
  if (OTWbaz0(0, 'r', letter, letter) != 0) return -1;
  // The database is already open here, so a description that cannot be read closes it again before
  // -1 is returned.
  if (CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return -1;
  }
  return 0;
}

void close() { ZAMbaz(0); }

// Walks each index from its first key to its last. The symbols come from the description now
// loaded in OPIind, not from the slot, so that description must belong to the database in the
// slot.
std::vector<Key> dumpIndexes(int slot) {
  std::vector<Key> out;
  // "00" is added by hand because the loop below starts at entry 1.
  std::vector<std::string> symbols = {"00"};
  for (int i = 1; i < OPIind.count; ++i)
    if (OPIind.e[i].keyLen != 0) symbols.emplace_back(OPIind.e[i].symbol, 2);
  for (const std::string& sym : symbols) {
    int32_t elements = 0, count = 0, dataLen = 0;
    char type[4] = {};
    char dups = 0;
    if (INFORMd(id[slot][1], sym.c_str(), &elements, type, &dups, &count, &dataLen) != 0) continue;
    const int32_t kb = DLKLU(type[0], elements);
    uint8_t key[kMaxKey] = {};
    int32_t ref = 0;
    char mode = 'A';
    // Mode 'A' starts the walk and 'N' continues it; key and ref carry the position from one call
    // to the next, so they must stay untouched in between.
    while (GETKEY(id[slot][1], sym.c_str(), key, &ref, mode, nullptr, 0, nullptr) == 0) {
      out.emplace_back(sym, std::string(reinterpret_cast<char*>(key), static_cast<size_t>(kb)), ref);
      mode = 'N';
    }
  }
  // Sorted so that two dumps can be compared with ==.
  std::sort(out.begin(), out.end());
  return out;
}

bool keylessCopy(const std::string& name, const std::string& scratch) {
  namespace fs = std::filesystem;
  if (open(name, 'r') != 0) return false;
  struct Def {
    std::string sym;
    int32_t elements;
    char type[4];
    char dups;
  };
  // The definitions are gathered while the source is open, since OPIind and id[0] describe it only
  // until slot 0 is reused for the scratch database.
  std::vector<Def> defs;
  std::vector<std::string> symbols = {"00"};
  for (int i = 1; i < OPIind.count; ++i)
    if (OPIind.e[i].keyLen != 0) symbols.emplace_back(OPIind.e[i].symbol, 2);
  for (const std::string& sym : symbols) {
    Def d{sym, 0, {}, 0};
    int32_t count = 0, dataLen = 0;
    if (INFORMd(id[0][1], sym.c_str(), &d.elements, d.type, &d.dups, &count, &dataLen) == 0) defs.push_back(d);
  }
  close();
  // The files of a database are named in upper case.
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string from = upper(name), to = upper(scratch);
  std::error_code ec;
  fs::copy_file(from + ".BAZ", to + ".BAZ", fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  fs::copy_file(from + ".ORG", to + ".ORG", fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  fs::remove(to + ".IND", ec);
  if (MAKEX((to + ".IND").c_str(), 2048) != 0) return false;
  if (open(scratch, 'w') != 0) return false;
  // Slot 0 stays open on success, and the caller closes it; after any false return nothing is left
  // open.
  for (const Def& d : defs) CREATXa(id[0][1], d.sym.c_str(), d.elements, d.type, d.dups, 0);
  return true;
}

std::string keysAgainstDocuments(const std::string& name, const std::string& scratch) {
  if (open(name, 'r') != 0) return "the database does not open";
  const std::vector<Key> stored = dumpIndexes();
  // rebuiltKeys needs slot 0 for itself, so the dump is taken and the slot closed first.
  close();
  const std::vector<Key> rebuilt = rebuiltKeys(name, scratch);
  if (stored == rebuilt) return "";
  // The two counts go by membership, not by number of copies: stored A, A against rebuilt A gives
  // 0 extra and 0 missing, and only the totals 2 and 1 show the difference.
  size_t extra = 0, missing = 0;
  for (const Key& k : stored)
    if (std::find(rebuilt.begin(), rebuilt.end(), k) == rebuilt.end()) ++extra;
  for (const Key& k : rebuilt)
    if (std::find(stored.begin(), stored.end(), k) == stored.end()) ++missing;
  return "the index holds " + std::to_string(stored.size()) + " keys, the documents give " +
         std::to_string(rebuilt.size()) + " (" + std::to_string(extra) + " not theirs, " + std::to_string(missing) +
         " missing)";
}

std::vector<Key> rebuiltKeys(const std::string& name, const std::string& scratch) {
  if (!keylessCopy(name, scratch)) return {};
  for (int32_t n = 1;; ++n) {
    int rc = CZYTbaz(0, n);
    // -1 ends the numbering; any other nonzero result skips that number alone.
    if (rc == -1) break;
    if (rc != 0) continue;
    // KLbaz is not passed the document number, so the global is set first.
    nrdok = n;
    KLbaz(1, -1, -1);
    if (OPIdok1.h.superior > 0) KLUhie(0, n, OPIdok1.h.superior, 1);
  }
  std::vector<Key> keys = dumpIndexes(0);
  close();
  return keys;
}

std::string loopIndex(const std::string& file, const std::string& symbol, bool forward) {
  int32_t h = 0;
  if (OPENX(file.c_str(), 'W', &h) != ST_OK) return "cannot open " + file;
  std::string err;
  int idx = 0, desc = 0;
  int b = 0;
  if (btIndexOf(h, symbol.c_str(), true, &idx, &desc) != ST_OK) {
    err = "no index " + symbol;
  } else if (metbpo[desc].root == 0 || CZYTBL(idx, metbpo[desc].root, &b) != ST_OK) {
    err = "no root page";
  } else {
    const PageShape s = shapeOf(metbpo[desc]);
    uint8_t* p = bufBT[b].page;
    const int32_t n = pgCount(p);
    // A left child of 0 marks a leaf, which has no children to redirect.
    if (n < 1 || pgLeft(p, s, 0) == 0) {
      err = "the root is a leaf";
    } else {
      // Entry 0's right child becomes its left one, or the last entry's
      // left child its right one: the page written back through the page
      // layout's own accessors.
      if (forward) pgSetRight(p, s, 0, pgLeft(p, s, 0));
      else pgSetLeft(p, s, n - 1, pgRight(p, s, n - 1));
      btTouch(b);
    }
  }
  const int rc = CLOSEX(h);
  // An earlier error is kept in preference to a failed close.
  if (err.empty() && rc != ST_OK) err = "close failed: " + std::to_string(rc);
  return err;
}

}  // namespace qelfix
