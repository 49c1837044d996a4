// The GORVEX reader of the import (see WPRh.h).
#include "programs/daq/WPRh.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRc.h"
#include "programs/daq/WPZ.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"

const char* const TABkodU = MZ("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");

namespace {

constexpr int kHead = 10;
constexpr int32_t kLargest = 4000;

struct Entry {
  int element;
  int32_t offset;  // in the data block; -1 for a field
  int32_t length;
};

int le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// A GORVEX byte as a byte of the database's code page: a letter of
// TABkodU converted from Mazovia, any other byte as it is.
int letter(int c) {
  int m;
  if (c >= 0x90 && c <= 0x98) m = static_cast<uint8_t>(TABkodU[c - 0x90]);
  else if (c >= 0x80 && c <= 0x88) m = static_cast<uint8_t>(TABkodU[9 + c - 0x80]);
  else return c;
  return wsklitM <= 0 ? m : WGtab(m, 3, 2 * wsklitM + 3, 4);
}

// The field list of the record r (size bytes): the entries, false when the
// list or a value passes the record.
bool WPRh2(const std::vector<uint8_t>& r, int fields, std::vector<Entry>& out, int32_t& data) {
  const int32_t size = static_cast<int32_t>(r.size());
  int32_t p = 11;
  struct Sub {
    int field;  // the known field, or -1
    int code;
    int32_t length;
  };
  std::vector<Sub> subs;
  std::vector<std::pair<int, int>> heads;  // field element and subfield count
  for (int f = 0; f < fields; ++f) {
    if (p + 4 > size) return false;
    const int tag = le16(&r[p]);
    const int count = le16(&r[p + 2]);
    p += 4;
    if (p + 3 * count > size) return false;
    char name[8];
    std::snprintf(name, sizeof name, "%03d", tag % 1000);
    const int e = SZSTRP(reinterpret_cast<const unsigned char*>(name), 3);
    if (e < 0) blawej3(3, name);
    heads.push_back({e, count});
    for (int s = 0; s < count; ++s) {
      subs.push_back({e, r[p], le16(&r[p + 1])});
      p += 3;
    }
  }
  data = p;
  int32_t offset = 0;
  size_t at = 0;
  for (const auto& [e, count] : heads) {
    if (e >= 0) out.push_back({e, -1, 0});
    for (int s = 0; s < count; ++s, ++at) {
      const Sub& sub = subs[at];
      if (data + offset + sub.length > size) return false;
      if (e >= 0) {
        const unsigned char code[1] = {static_cast<unsigned char>(sub.code)};
        const int q = SZSTRQ(code, 1, e);
        if (q < 0) {
          const char c[2] = {static_cast<char>(sub.code), 0};
          blawej4(e, 1, c);
        } else {
          out.push_back({q, offset, sub.length});
        }
      }
      offset += sub.length;
    }
  }
  return true;
}

// The values into the edit form.
void WPRh3(const std::vector<uint8_t>& r, const std::vector<Entry>& entries, int32_t data) {
  for (const Entry& e : entries) {
    WPRent(e.element, false);
    if (e.offset < 0) continue;
    for (int32_t k = 0; k < e.length; ++k) WPRput(letter(WPRzn(r[data + e.offset + k])));
    WPRend();
  }
}

}  // namespace

int WPRhpoc() {
  WPRrawpoc();
  return 0;
}

int WPRh1(std::vector<uint8_t>& record) {
  uint8_t head[kHead];
  if (WPRrawN(head, kHead) != kHead) return -1;
  const int32_t length = le16(head + 5);
  int32_t size = (length + 7) / 16 * 16 + 16;
  if (size < 20) {
    BlaWej((MZ("Dokument o nietypowej strukturze (być może skreślony)") + WPRgdzie()).c_str());
    size = (head[1] + 1) * 16;
  }
  if (size > kLargest) return -1;
  record.assign(static_cast<size_t>(size), 0);
  std::copy(head, head + kHead, record.begin());
  if (WPRrawN(record.data() + kHead, size - kHead) != size - kHead) return -1;
  return 0;
}

int WPRh() {
  WPRclr();
  std::vector<uint8_t> r;
  if (WPRh1(r) != 0) return -1;
  std::vector<Entry> entries;
  int32_t data = 0;
  if (!WPRh2(r, le16(r.data() + 7), entries, data)) {
    BlaWej((MZ("Niepoprawna postać danych") + WPRgdzie()).c_str());
    return 1;
  }
  WPRh3(r, entries, data);
  return WPRfin(true);
}
