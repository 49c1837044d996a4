// What the text writers of DAQ's export share (see WYPtxt.h).
#include "programs/daq/WYPtxt.h"

#include <algorithm>
#include <cstdio>

#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/description.h"

int CzyNazIm = 0;

namespace wyp {

int entries() { return OPIdok1.h.count; }
int elementAt(int i) { return OPIdok1.e[i].element; }
const uint8_t* textAt(int i) { return BUFOR1 + OPIdok1.e[i].position; }
int textLength(const uint8_t* t) {
  int n = 0;
  while (t[n] != kTextEnd) ++n;
  return n;
}
bool isSubfieldEntry(int i) { return i >= 0 && i < entries() && CZYpole(elementAt(i)); }

std::string maskName(int e) {
  const MaskElement& m = OPInaz.el[e];
  std::string out;
  for (int k = 0; k < m.nameLen && k < kElementNameSize; ++k) {
    const uint8_t c = static_cast<uint8_t>(m.name[k]);
    out += c == kNameFiller ? ' ' : static_cast<char>(c);
  }
  return out;
}

bool hidden(int e) { return (OPInaz.el[e].flags & kMaskHidden) != 0; }

namespace {

std::vector<Column> g_columns;

void addField(int f) {
  Column c{f, {}};
  for (int e = f + 1; e < OPIstr.count && CZYpole(e); ++e)
    if (!hidden(e)) c.subs.push_back(e);
  if (wsknaz & 0x4000)
    std::stable_sort(c.subs.begin(), c.subs.end(),
                     [](int a, int b) { return OPInaz.el[a].order < OPInaz.el[b].order; });
  g_columns.push_back(std::move(c));
}

}  // namespace

void prepareColumns() {
  g_columns.clear();
  std::vector<int> fields;
  for (int e = 0; e < OPIstr.count; ++e)
    if (!CZYpole(e) && !hidden(e)) fields.push_back(e);
  // Ordered: by order number, kmin to kmax; fields of one number in
  // structure order (so a stable sort of those within the range).
  if (wsknaz & 0x4000) {
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [](int f) { return OPInaz.el[f].order < kmin || OPInaz.el[f].order > kmax; }),
                 fields.end());
    std::stable_sort(fields.begin(), fields.end(),
                     [](int a, int b) { return OPInaz.el[a].order < OPInaz.el[b].order; });
  }
  for (int f : fields) addField(f);
}

const std::vector<Column>& columns() { return g_columns; }

bool fits(size_t n) { return n <= static_cast<size_t>(DLBUF > 0 ? DLBUF : 0); }

int writeWhole(int fd, const std::string& text) {
  if (text.empty()) return 0;
  const uint32_t n = static_cast<uint32_t>(text.size());
  const int64_t before = plat::filelength(fd);
  const int32_t put = plat::write_text(fd, text.data(), n);
  if (put == static_cast<int32_t>(n)) return 0;
  if (before >= 0 && plat::truncate(fd, before) == 0) plat::lseek(fd, before, SEEK_SET);
  return kWyWriteFailed;
}

}  // namespace wyp
