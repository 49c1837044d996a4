// A model of one index for the randomised tests: the entries in a std::map
// ordered as the index orders them, the answer every GETKEY mode should give,
// and comparisons of the real index with the model.
#pragma once

#include "storage/btree.h"
#include "storage/btree/btsupport.h"

#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bttest {

// The type travels with the comparator because comparePairs needs it to order keys. A map of this
// kind must therefore be built from a PairLess that already holds its type, as the IndexModel
// constructor does.
struct PairLess {
  char type;
  bool operator()(const std::pair<Bytes, int32_t>& a, const std::pair<Bytes, int32_t>& b) const {
    return comparePairs(type, a.first, a.second, b.first, b.second) < 0;
  }
};

// When rc is not 0 the other fields stay empty, and probe does not compare them.
struct Answer {
  int rc;
  Bytes key;
  int32_t ref;
  Bytes data;
};

// The test makes each change twice, once in the index and once in entries, and then calls the
// comparisons. These only read the model and return "" on agreement or a text naming the first
// difference.
class IndexModel {
 public:
  using Map = std::map<std::pair<Bytes, int32_t>, Bytes, PairLess>;

  IndexModel(std::string symbol, char type, int kb, int dl, char dups)
      : symbol(std::move(symbol)), type(type), kb(kb), dl(dl), dups(dups), entries(PairLess{type}) {}

  std::string symbol;
  char type;
  int kb, dl;
  char dups;
  // Must be changed only after the index call has succeeded, or the two drift apart.
  Map entries;

  // No reference sorts below INT32_MIN, so the search lands on the first entry of k if there is
  // one, and otherwise on a later key or the end.
  bool hasKey(const Bytes& k) const {
    auto it = entries.lower_bound({k, INT32_MIN});
    return it != entries.end() && it->first.first == k;
  }

  // The answer of GETKEY for (key, ref, mode), as the modes are defined.
  Answer expect(const Bytes& key, int32_t ref, char mode) const {
    // This has to come first: mode Z steps back from end(), which needs at least one entry.
    if (entries.empty()) return {ST_EMPTYINDEX, {}, 0, {}};
    auto lb = [&](int32_t r) { return entries.lower_bound({key, r}); };
    auto ub = [&](int32_t r) { return entries.upper_bound({key, r}); };
    auto none = entries.end();
    Map::const_iterator it = none;
    bool same = false;
    // The first entry has no predecessor, so none stands for it; from end() the step gives the
    // last entry.
    auto before = [&](Map::const_iterator x) { return x == entries.begin() ? none : std::prev(x); };
    switch (mode) {
      case 'A': it = entries.begin(); break;
      case 'Z': it = std::prev(entries.end()); break;
      // The caller's ref plays no part here; the search starts at reference 0.
      case 'E': it = lb(0); same = true; break;
      case 'F': it = lb(ref); break;
      case 'G': it = lb(ref); same = true; break;
      case 'N':
      // The first pair above (key, ref). With references 4 and 6 stored and ref 4, lb(5) finds 6.
      // At INT32_MAX, ref + 1 would overflow, so ub does the same job.
      case 'M': it = ref == INT32_MAX ? ub(ref) : lb(ref + 1); same = mode == 'M'; break;
      case '>': it = lb(INT32_MAX); break;
      case 'D': it = before(ub(ref)); break;
      case 'C': it = before(ub(ref)); same = true; break;
      case 'P':
      // The last pair below (key, ref). With references 4 and 6 stored and ref 6, ub(5) points at
      // 6 and the step back gives 4. INT32_MIN gets its own branch because ref - 1 would overflow.
      case 'R': it = ref == INT32_MIN ? before(lb(ref)) : before(ub(ref - 1)); same = mode == 'R'; break;
      case '<': it = before(ub(0)); break;
      default: return {ST_BADKIND, {}, 0, {}};
    }
    // The neighbour found may belong to another key; the modes that set same take that as no
    // match.
    if (it == none || (same && it->first.first != key)) return {ST_NOKEY, {}, 0, {}};
    return {0, it->first.first, it->first.second, it->second};
  }

  // Runs GETKEY and compares it with the model; "" when they agree.
  std::string probe(int32_t h, const Bytes& key, int32_t ref, char mode) const {
    Answer want = expect(key, ref, mode);
    Bytes k = key;
    int32_t r = ref;
    // Four bytes beyond the entry's data, filled with 0xEE, show whether GETKEY writes past dl
    // although it is told of the larger buffer.
    Bytes data(static_cast<size_t>(dl) + 4, 0xEE);
    int rc = GETKEY(h, symbol.c_str(), k.data(), &r, mode, nullptr, dl + 4, data.data());
    std::string where = symbol + " mode " + mode + " ref " + std::to_string(ref);
    if (rc != want.rc) return where + ": rc " + std::to_string(rc) + ", want " + std::to_string(want.rc);
    if (rc != 0) return "";
    if (mode == 'E' ? k != key : k != want.key) return where + ": wrong key";
    if (r != want.ref) return where + ": ref " + std::to_string(r) + ", want " + std::to_string(want.ref);
    if (!std::equal(want.data.begin(), want.data.end(), data.begin()) || data[static_cast<size_t>(dl)] != 0xEE)
      return where + ": wrong data";
    return "";
  }

  // Walks the index with A/N and Z/P and compares with the model.
  std::string walks(int32_t h) const {
    for (bool forward : {true, false}) {
      Bytes k(static_cast<size_t>(kb), 0);
      Bytes data(static_cast<size_t>(dl) + 1, 0);
      int32_t r = 0;
      // k and r carry the position: each later call starts from the pair the one before returned.
      int rc = GETKEY(h, symbol.c_str(), k.data(), &r, forward ? 'A' : 'Z', nullptr, dl, data.data());
      size_t seen = 0;
      auto it = entries.begin();
      auto rit = entries.rbegin();
      while (rc == 0) {
        const auto& e = forward ? *it : *rit;
        if (e.first.first != k || e.first.second != r || !std::equal(e.second.begin(), e.second.end(), data.begin()))
          return symbol + (forward ? " forward" : " backward") + " walk differs at " + std::to_string(seen);
        ++seen;
        if (forward) ++it;
        else ++rit;
        if (seen > entries.size()) return symbol + " walk longer than the model";
        rc = GETKEY(h, symbol.c_str(), k.data(), &r, forward ? 'N' : 'P', nullptr, dl, data.data());
      }
      int end = entries.empty() ? ST_EMPTYINDEX : ST_NOKEY;
      if (rc != end) return symbol + " walk ended with " + std::to_string(rc);
      // A walk that stops early also ends with ST_NOKEY, so only the count reveals it.
      if (seen != entries.size())
        return symbol + " walk saw " + std::to_string(seen) + " of " + std::to_string(entries.size());
    }
    return "";
  }

  // INFORi2 and INFORB against the model.
  std::string check(int32_t h) const {
    // Starting at -1, count cannot match a real number of keys unless INFORB has set it.
    int32_t keys = 0, pages = 0, count = -1;
    int rc = INFORi2(0, h, symbol.c_str(), &keys, &pages, 0, 0, 0);
    if (rc != 0) return symbol + " tree check " + std::to_string(rc);
    INFORB(h, symbol.c_str(), &count);
    if (keys != count || static_cast<size_t>(keys) != entries.size())
      return symbol + " holds " + std::to_string(keys) + " keys, counts " + std::to_string(count) + ", model " +
             std::to_string(entries.size());
    return "";
  }

  // The entries of the raw walk of a closed file against the model.
  std::string sameAs(const std::vector<Entry>& es) const {
    // Equal sizes also keep es[i++] below within bounds.
    if (es.size() != entries.size()) return symbol + " file holds " + std::to_string(es.size()) + " entries";
    size_t i = 0;
    for (const auto& [p, d] : entries) {
      const Entry& e = es[i++];
      // i has already moved on, so the position reported counts from 1.
      if (e.key != p.first || e.ref != p.second || e.data != d) return symbol + " file differs at " + std::to_string(i);
    }
    return "";
  }
};

}  // namespace bttest
