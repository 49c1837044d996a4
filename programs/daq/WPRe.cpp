// The dBASE reader of the import (see WPRe.h).
#include "programs/daq/WPRe.h"

#include <fcntl.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRc.h"
#include "programs/daq/WPZ.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/description.h"

int FDmem = -1;

namespace {

constexpr int kMemoTaken = 1024;  // bytes of a memo taken at most
constexpr int kMemoBlock = 512;

struct Column {
  int element;      // the subfield, or -1 for a field entry
  int32_t offset;   // in the record
  int32_t length;
  bool memo;
};

// The layout template: field and subfield entries in order.
std::vector<Column> g_map;
int32_t g_records = 0;     // ILwe
int32_t g_length = 0;      // DLwe
std::vector<uint8_t> g_record;
bool g_anyMemo = false;
bool g_showUnmatched = true;

int32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// An unmatched column shown on row 21; Esc awaited.
void WPRepbl(const std::string& name) {
  CLREKRi(21);
  EKRpri1(2100, name.c_str());
  BLAD(MZ("W strukturze dokumentu brak w/wym podpola"));
  CLREKRi(21);
}

// The subfield named as the column among the fields in structure order.
int findSub(const std::string& name) {
  const unsigned char* n = reinterpret_cast<const unsigned char*>(name.data());
  for (int f = DAJNPS(-1); f >= 0; f = DAJNPS(f)) {
    const int q = SZSTRQ(n, static_cast<int>(name.size()), f);
    if (q >= 0) return q;
  }
  return -1;
}

// Maps the descriptors: the number of unmatched columns; -1 when a
// descriptor could not be read.
int WPRep3(int form, int32_t headerLength) {
  const int size = form == 2 ? 16 : 32;
  int32_t at = form == 2 ? 8 : 32;
  int32_t offset = 1;
  int lastField = -1;
  int unmatched = 0;
  uint8_t d[32];
  for (;;) {
    if (form != 2 && at + size > headerLength) break;
    if (form == 2 && at + size > 520) break;
    // The first byte of the descriptor: CR ends the list.
    if (WPRrawN(d, 1) != 1) return -1;
    at += 1;
    if (d[0] == 0x0D) break;
    if (WPRrawN(d + 1, size - 1) != size - 1) return -1;
    at += size - 1;
    std::string name;
    for (int k = 0; k < 11 && d[k] != 0 && name.size() < 10; ++k) name += static_cast<char>(d[k]);
    int32_t length;
    char type = 'C';
    if (form == 2) {
      type = static_cast<char>(d[11]);
      length = d[12];
    } else {
      type = static_cast<char>(d[11]);
      length = d[16];
      if (type != 'N') length |= d[17] << 8;
    }
    const int q = findSub(name);
    if (q < 0) {
      if (g_showUnmatched) WPRepbl(name);
      ++unmatched;
    } else {
      const int f = DAJPPS(q);
      if (f != lastField) g_map.push_back({f, 0, 0, false});
      lastField = f;
      g_map.push_back({q, offset, length, type == 'M'});
      if (type == 'M') g_anyMemo = true;
    }
    offset += length;
  }
  // The rest of the header up to the data.
  const int32_t data = form == 2 ? 521 : headerLength;
  for (; at < data; ++at)
    if (WPRraw() < 0) break;
  return unmatched;
}

// The memo question: 0 go on, -1 skip the file.
int WPRepoc1() {
  for (;;) {
    CLREKRi(16);
    EKRpriN2(1600, MZ("Czy rozwijać pozycje memo; (T - tak, N - nie, #B)"), 28, 37);
    GOTOXY2(0x1000 + 1670);
    KURSOR(1);
    const int k = getznA("TNtn\n", 0);
    KURSOR(0);
    if (k == kKeyEnter || k == '\n') return -1;
    if (k == 'N' || k == 'n') {
      for (Column& c : g_map) c.memo = false;
      return 0;
    }
    for (;;) {
      CLREKRi(17);
      EKRpri1(1700, MZ("Podaj nazwę zbioru memo:"));
      GOTOXY2(0x1000 + 1725);
      char name[100];
      KURSOR(1);
      const int n = scanjw(name, 54);
      KURSOR(0);
      if (n <= 0) return -1;
      if (std::strchr(name, ' ')) {
        BLAN(250);
        continue;
      }
      const int h = plat::open_plain(name);
      if (h < 0) {
        BLAwejN(45, name);
        continue;
      }
      FDmem = h;
      return 0;
    }
  }
}

// The memo at the block number written in [v, v + n) into the edit form:
// false when the number stays the value.
bool WPRe1a(const uint8_t* v, int32_t n) {
  plat::DigitRun run(0x7FFFFFFF);
  for (int32_t k = 0; k < n; ++k) {
    if (v[k] >= '0' && v[k] <= '9') run.add(static_cast<char>(v[k]));
    else if (v[k] != ' ' && v[k] != 0) return false;
  }
  int64_t block = 0;
  if (run.result(&block) != plat::kNumberRead || block == 0 || FDmem < 0) return false;
  uint8_t buf[kMemoTaken];
  const int32_t got = plat::pread_input(FDmem, buf, kMemoTaken, block * kMemoBlock);
  if (got <= 0) return false;
  int32_t from = 0, to = got;
  bool cut = false;
  if (buf[0] == 255 && got >= 8) {
    // The dBASE IV form: its head gives the text's offset and length.
    from = le16(buf + 2);
    int64_t length = static_cast<int64_t>(le32(buf + 4));
    if (from < 8 || from > got) from = 8;
    if (length > got) {
      cut = true;
      length = got;
    }
    to = static_cast<int32_t>(length);
    if (to < from) to = from;
  } else {
    const void* z = std::memchr(buf, 26, static_cast<size_t>(got));
    if (z) to = static_cast<int32_t>(static_cast<const uint8_t*>(z) - buf);
    else cut = got == kMemoTaken;
  }
  if (cut) BlaWej((MZ("Tekst memo dłuższy niż 1024 znaki, ucięty") + WPRgdzie()).c_str());
  for (int32_t k = from; k < to; ++k) {
    const int c = buf[k];
    WPRput(c == 0 ? ' ' : WPRzn(c));
  }
  return true;
}

// Lays the record held in g_record out by the template.
void WPRe1() {
  for (const Column& c : g_map) {
    if (c.offset == 0) {
      wzcdo(c.element);
      continue;
    }
    wzcdo(c.element);
    const uint8_t* v = g_record.data() + c.offset;
    const int32_t n = c.offset + c.length <= g_length ? c.length : (g_length > c.offset ? g_length - c.offset : 0);
    if (!(c.memo && WPRe1a(v, n)))
      for (int32_t k = 0; k < n; ++k) WPRput(v[k] == 0 ? ' ' : WPRzn(v[k]));
    WPRend();
  }
}

}  // namespace

int WPRepoc2() {
  uint8_t head[8];
  if (WPRrawN(head + 1, 7) != 7) return -1;
  g_records = le16(head + 1);
  if (g_records == 0) g_records = 32767;
  g_length = le16(head + 6);
  return WPRep3(2, 0);
}

int WPRepoc3() {
  uint8_t head[32];
  if (WPRrawN(head + 1, 31) != 31) return -1;
  // The count is the whole 32-bit word: tables of more than 65535 rows.
  const uint32_t count = le32(head + 4);
  g_records = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(count);
  const int32_t headerLength = le16(head + 8);
  g_length = le16(head + 10);
  return WPRep3(3, headerLength);
}

int WPRepoc0(bool show) {
  WPRrawpoc();
  g_map.clear();
  g_anyMemo = false;
  g_showUnmatched = show;
  uint8_t head[32];
  if (WPRrawN(head, 1) != 1) {
    BLAD(MZ("Baza jest niezgodna z danymi, import niemożliwy"));
    return -1;
  }
  const int unmatched = head[0] == 2 ? WPRepoc2() : WPRepoc3();
  if (unmatched < 0 || g_map.empty() || g_length <= 0) {
    BLAD(MZ("Baza jest niezgodna z danymi, import niemożliwy"));
    return -1;
  }
  // The template must fit the edit form: each subfield its label, its
  // column (1024 cells for a memo) and the value's end.
  int64_t need = 0;
  for (const Column& c : g_map) need += DLNstr(c.element) + (c.offset == 0 ? 0 : (c.memo ? kMemoTaken : c.length) + 1);
  if (need > DLBUF - 1 || static_cast<int64_t>(g_map.size()) >= kDocEntryRoom) {
    BLAD(MZ("Kolumny tabeli nie mieszczą się w dokumencie, import niemożliwy"));
    return -1;
  }
  g_record.assign(static_cast<size_t>(g_length), 0);
  return unmatched;
}

int WPRepoc() {
  FDmem = -1;
  const int unmatched = WPRepoc0(true);
  if (unmatched < 0) return -1;
  if (unmatched > 0) {
    CLREKRi(18);
    GOTOXY2(0x1000 + 1800 + EKRpri1(1800, MZ("Były błędy, czy pomimo tego importować dane (N/T, Enter = N)")) + 1);
    if (CZYtak() != 0) return -1;
  }
  if (g_anyMemo && WPRepoc1() != 0) {
    WPRekon();
    return -1;
  }
  return 0;
}

int WPRe() {
  for (;;) {
    if (g_records <= 0) return -1;
    if (WPRrawN(g_record.data(), g_length) != g_length) return -1;
    --g_records;
    if (g_record[0] == '*') continue;
    WPRclr();
    WPRe1();
    return WPRfin(true);
  }
}

int WPRekon() {
  if (FDmem >= 0) plat::close_settled(FDmem);
  FDmem = -1;
  return 0;
}
