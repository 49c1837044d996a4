// The record buffer (OPIdok1 and BUFOR1) as a list of entries, and back:
// what the programs that change documents field by field work on.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "programs/qelshell/SHELL.h"
#include "retrieval/OPRBUF.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

namespace {

bool catalogueSub(int32_t e) { return e >= 0 && e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); }

}  // namespace

std::vector<DocEntry> takeEntries(bool (*sub)(int32_t), bool* disorder) {
  std::vector<DocEntry> d;
  const int n = std::clamp<int>(OPIdok1.h.count, 0, kDocMaxEntries);
  int32_t last = -1;
  if (disorder) *disorder = false;
  for (int i = 0; i < n; ++i) {
    const int32_t el = OPIdok1.e[i].element;
    const int32_t pos = OPIdok1.e[i].position;
    if (disorder && pos < last) *disorder = true;
    last = pos;
    std::string t;
    if (sub(el))
      for (int32_t p = pos; p < BUFmy1 && p < DLBUF && BUFOR1[p] != kTextEnd; ++p) t += static_cast<char>(BUFOR1[p]);
    d.push_back({el, t});
  }
  return d;
}

bool entriesFit(const std::vector<DocEntry>& d) {
  size_t t = 0;
  for (const DocEntry& x : d)
    if (catalogueSub(x.element)) t += x.text.size() + 1;
  return std::max<size_t>(t, 1) + 6 * d.size() + 22 < static_cast<size_t>(DLBUF) &&
         d.size() <= static_cast<size_t>(kDocMaxEntries) && t < 65536;
}

void putEntries(const std::vector<DocEntry>& d) {
  int32_t t = 0;
  int16_t n = 0;
  for (const DocEntry& x : d) {
    OPIdok1.e[n++] = ElementEntry{x.element, static_cast<uint16_t>(t)};
    if (!catalogueSub(x.element)) continue;
    std::memcpy(BUFOR1 + t, x.text.data(), x.text.size());
    t += static_cast<int32_t>(x.text.size());
    BUFOR1[t++] = kTextEnd;
  }
  if (t == 0) BUFOR1[t++] = kTextEnd;
  OPIdok1.h.count = n;
  BUFmy1 = t;
}

EntriesSave PISZent(int32_t n, const std::vector<DocEntry>& after, const std::vector<DocEntry>& before,
                    SaveGroup& save, JOXzapis& guard) {
  // A copy the loans file holds keeps its identifier: changed or removed,
  // its loan would name a copy no document has, and the copy would seem
  // free.  Judged before anything is written, as the save of the editor
  // judges it, under the database's lock the caller took, on the stored
  // version as the disk holds it now (the caller's was read before the
  // lock: another program may have written it since).
  if (CZYTbaz(0, n) != 0) putEntries(before);
  guard.look();
  putEntries(after);
  const bool lost = guard.refusal() != 0;
  putEntries(before);
  if (lost) {
    save.end();
    return EntriesSave::kHeld;
  }
  KLbaz(0, -1, -1);
  putEntries(after);
  char today[16];
  BDAT(today, 1);
  std::memcpy(OPIdok1.h.modDate, today, 6);
  if (PISZbaz(0, n) != 0) {
    putEntries(before);
    KLbaz(1, -1, -1);
    save.end();
    return EntriesSave::kNotWritten;
  }
  KLbaz(1, -1, -1);
  return EntriesSave::kWritten;
}
