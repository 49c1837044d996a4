/*
 * Turns a loans file into text by walking six indexes in a fixed order. For each, dumpJox prints a
 * heading with the sizes and count the engine reports, then steps through the keys, and entry cuts
 * key and data at offsets chosen by the index's name.
 */
#include "joxdump.h"

#include <cstdio>
#include <cstring>

#include "loans/lib/JOXPLIK.h"
#include "platform/codepage.h"
#include "storage/btree.h"

namespace loanstest {

namespace {

// Mazovia bytes in UTF-8, trailing blanks dropped.
std::string utf8(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) plat::append_utf8(out, plat::glyph(0, static_cast<uint8_t>(s[i])));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string id(const uint8_t* key) {
  char t[32];
  loans::KLUdek(key, t, 32);
  return "\"" + utf8(t, 32) + "\"";
}

// A comment up to its zero byte.
std::string text(const uint8_t* p, int n) {
  int k = 0;
  while (k < n && p[k] != 0) ++k;
  return "\"" + utf8(reinterpret_cast<const char*>(p), k) + "\"";
}

std::string raw(const uint8_t* p, int n) {
  std::string s;
  // One character per byte, so a field keeps its width and shows ? where a byte is not printable
  // ASCII.
  for (int i = 0; i < n; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
  return s;
}

std::string block(const uint8_t* p) {
  loans::LoanBlock b;
  loans::unpackLoanBlock(p, b);
  // The labels, the mark and six ints of at most 11 characters come to 129, so 200 bytes hold the
  // line.
  char t[200];
  std::snprintf(t, sizeof t, " mark=%c day=%d period=%d reminders=%d latest=%d before=%d third=%d comment=",
                b.mark, b.day, b.period, b.reminders, b.latest, b.before, b.third);
  return t + text(b.comment, 32);
}

// Identifiers take 32 bytes, dates and times 6 each. In st two dates, book and reader fill bytes 0
// to 75, so the sequence byte is k[76]. The last branch serves so.
std::string entry(const char* sym, const uint8_t* k, int32_t ref, const uint8_t* d) {
  std::string s;
  if (std::strcmp(sym, "lw") == 0) s = "book=" + id(k) + " ref=" + std::to_string(ref) + " reader=" + id(d) + block(d + 32);
  else if (std::strcmp(sym, "pw") == 0) s = "reader=" + id(k) + " book=" + id(k + 32) + " ref=" + std::to_string(ref) + block(d);
  else if (std::strcmp(sym, "lr") == 0)
    s = "book=" + id(k) + " date=" + raw(k + 32, 6) + " time=" + raw(k + 38, 6) + " ref=" + std::to_string(ref) +
        " reader=" + id(d) + " comment=" + text(d + 32, 32);
  else if (std::strcmp(sym, "pr") == 0)
    s = "reader=" + id(k) + " book=" + id(k + 32) + " ref=" + std::to_string(ref) + " date=" + raw(d, 6) +
        " time=" + raw(d + 6, 6) + " comment=" + text(d + 12, 32);
  else if (std::strcmp(sym, "st") == 0)
    s = "loan=" + raw(k, 6) + " return=" + raw(k + 6, 6) + " book=" + id(k + 12) + " reader=" + id(k + 44) +
        " seq=" + std::to_string(k[76]) + " ref=" + std::to_string(ref);
  else s = "date=" + raw(k, 6) + " reader=" + id(k + 6) + " ref=" + std::to_string(ref);
  return s;
}

}  // namespace

std::string dumpJox(const std::string& path) {
  int32_t h = 0;
  // An opened file gives at least six lines, so an empty result means the open failed.
  if (OPENX(path.c_str(), 'R', &h) != ST_OK) return "";
  std::string out;
  for (const char* sym : {"lw", "pw", "lr", "pr", "st", "so"}) {
    int32_t kl = 0, count = 0, dl = 0;
    char type[3] = {}, dups = 0;
    if (INFORMd(h, sym, &kl, type, &dups, &count, &dl) != ST_OK) {
      out += std::string(sym) + " missing\n";
      continue;
    }
    char head[80];
    std::snprintf(head, sizeof head, "%s key=%d data=%d dups=%c keys=%d\n", sym, kl, dl, dups, count);
    out += head;
    uint8_t key[kMaxKey] = {}, data[kMaxData] = {};
    int32_t ref = 0;
    // N goes on from the key and ref the previous call left, so neither may be changed inside the
    // loop.
    for (char mode = 'A'; GETKEY(h, sym, key, &ref, mode, nullptr, dl, data) == ST_OK; mode = 'N')
      out += "  " + entry(sym, key, ref, data) + "\n";
  }
  CLOSEX(h);
  return out;
}

}  // namespace loanstest
