// What the text writers of DAQ's export share (see WYPtxt.h).
#include "programs/daq/WYPtxt.h"

#include <algorithm>
#include <cstdio>

#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/description.h"

int CzyNazIm = 0;

namespace wyp {

namespace {

// Per element its entries; the elements touched, to clear them again.
std::vector<std::vector<int>> g_occ;
std::vector<int> g_touched;
const std::vector<int> kNoEntries;

}  // namespace

void occurrences() {
  for (int e : g_touched) g_occ[static_cast<size_t>(e)].clear();
  g_touched.clear();
  if (g_occ.size() < static_cast<size_t>(OPIstr.count)) g_occ.resize(static_cast<size_t>(OPIstr.count));
  for (int i = 0; i < entries(); ++i) {
    const int e = elementAt(i);
    if (e < 0 || e >= OPIstr.count) continue;
    std::vector<int>& v = g_occ[static_cast<size_t>(e)];
    if (v.empty()) g_touched.push_back(e);
    v.push_back(i);
  }
}

const std::vector<int>& occurrencesOf(int e) {
  return e >= 0 && static_cast<size_t>(e) < g_occ.size() ? g_occ[static_cast<size_t>(e)] : kNoEntries;
}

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
  if (wsknaz & kDispByOrder)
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
  if (wsknaz & kDispByOrder) {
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

int writeWhole(const std::string& text, bool oneLine) {
  if (text.empty()) return 0;
  // CR LF made here, so that the document goes in one write (the text
  // mode's own conversion writes line by line).  A one-line text keeps the
  // line breaks of its values as they are: only its end is the file's.
  static std::string bytes;
  bytes.clear();
  bytes.reserve(text.size() + text.size() / 8 + 16);
  size_t from = oneLine && text.back() == '\n' ? text.size() - 1 : 0;
  if (from > 0) bytes.append(text, 0, from);
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    bytes.append(text, from, at - from);
    bytes += "\r\n";
  }
  bytes.append(text, from, std::string::npos);
  return outputPiece(bytes.data(), static_cast<uint32_t>(bytes.size()), false) == 0 ? 0 : kWyWriteFailed;
}

}  // namespace wyp
