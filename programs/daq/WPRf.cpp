// The CD ROM reader of the import (see WPRf.h).
#include "programs/daq/WPRf.h"

#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "programs/daq/DAQ.h"
#include "programs/daq/WPRg.h"
#include "programs/daq/WPZ.h"
#include "retrieval/WEWY2.h"
#include "storage/BLADY.h"
#include "storage/ascii.h"
#include "storage/description.h"

int32_t WPRf4b(int32_t n) {
  if (rob3 - rob1 < n && !WEkon) WEczytR();
  return rob3 - rob1;
}

int WPRf4a(int32_t off) { return WPRf4b(off + 1) > off ? rob[rob1 + off] : -1; }

namespace {

// The reader's state in the file: 0 before its first record, 1 reading, 2
// the input exhausted.
int wzwskc = 0;
// The field line that began the next record, already read up to its colon
// (-1 none).
int g_pending = -1;

// Whether the Ctrl+Z at rob1 ends the file: only Ctrl+Z behind it (the DOS
// end mark).  One with more of the file behind it is a character of the
// text, a control character its value says.
bool endMark() { return WEkoniecZ(rob1 + 1); }

// The next character of the text: -1 at the end (or its closing Ctrl+Z).
// A run of line breaks followed by a blank is one blank (the line goes
// on); carriage returns and form feeds are passed over; a tab is a blank.
int WPRf4() {
  for (;;) {
    const int c = WPRf4a(0);
    if (c < 0) return -1;
    if (c == '\r' || c == '\f') {
      ++rob1;
      continue;
    }
    if (c == 26 && endMark()) return -1;
    if (c == '\n') {
      int32_t off = 1;
      for (;;) {
        const int d = WPRf4a(off);
        if (d < 0 || (d != '\n' && d != '\r' && d != '\f')) break;
        ++off;
      }
      if (WPRf4a(off) == ' ') {
        rob1 += off;
        return ' ';
      }
      ++rob1;
      return '\n';
    }
    ++rob1;
    return c == '\t' ? ' ' : c;
  }
}

// The next character without taking it (a line break as '\n').
int peek() {
  for (;;) {
    const int c = WPRf4a(0);
    if (c < 0) return -1;
    if (c != '\r' && c != '\f') return c == 26 && endMark() ? -1 : c;
    ++rob1;
  }
}

// Passes over the rest of the line.
void skipLine() {
  int c;
  while ((c = WPRf4()) >= 0 && c != '\n') {
  }
}

// The next field line, read up to its colon: the field's element; -2 when
// it is the field that starts a document and notFirst; -1 at the end.
int WPRf1(bool notFirst) {
  for (;;) {
    int c = peek();
    if (c < 0) return -1;
    if (c == '\n') {
      WPRf4();
      continue;
    }
    // WPRf5: the name, at most 11 characters before the colon.
    char name[13] = {};
    int n = 0;
    bool colon = false;
    while (n < 12) {
      c = WPRf4();
      if (c < 0 || c == '\n') break;
      if (c == ':') {
        colon = true;
        break;
      }
      name[n++] = static_cast<char>(c);
    }
    if (!colon) {
      blawej5(name);
      if (c >= 0 && c != '\n') skipLine();
      continue;
    }
    while (n > 0 && name[n - 1] == ' ') --n;
    // WPRf6: the field of that name.
    const int e = n > 0 ? SZSTRP(reinterpret_cast<const unsigned char*>(name), n) : -1;
    if (e < 0) {
      blawej3(n, name);
      skipLine();
      continue;
    }
    if (notFirst && e == NRsep) return -2;
    return e;
  }
}

// The values of the line of field e, each an occurrence of its first
// subfield; the line is read to its end even when the form is full.
void WPRf3(int e) {
  const int q = CZYpole(e + 1) ? e + 1 : -1;
  for (;;) {
    const bool entry = q >= 0 && WPRf2(q) == 0;
    int c;
    while ((c = WPRf4()) >= 0 && c != '\n' && c != ';')
      if (entry) WPRgputByte(c);
    if (entry) WPRgput(kTextEnd);
    if (c != ';') return;
  }
}

}  // namespace

int WPRfpocz() {
  WPRgnew();
  rob1 = rob3 = 0;
  WEkon = 0;
  wzwskc = 0;
  g_pending = -1;
  return 0;
}

int WPRf() {
  if (RDwe1 == 1) return WPRg();
  WPRgclr();
  if (wzwskc == 2) return -1;
  if (wzwskc == 0) {
    while (peek() == '\n') WPRf4();
    wzwskc = 1;
  }
  bool any = false;
  for (;;) {
    int e;
    if (!any && g_pending >= 0) {
      e = g_pending;
      g_pending = -1;
    } else {
      e = WPRf1(any);
    }
    if (e == -2) {
      g_pending = NRsep;
      break;
    }
    if (e == -1) {
      wzwskc = 2;
      break;
    }
    any = true;
    yyy = (yyy + 79) / 80 * 80;
    if (WPRf2(e) != 0) {
      skipLine();
      continue;
    }
    WPRf3(e);
  }
  if (!any) return -1;
  return WPRgend();
}

int WPR9pre() {
  RDwe1 = 0;
  NRsep = -1;
  const char* kinds = MZ("Dane tekstowe (T), USMARC - stała lub zmienna długość (Z), Enter = rezygnacja");
  const int t = static_cast<int>(std::strstr(kinds, "(T)") - kinds) + 1;
  const int z = static_cast<int>(std::strstr(kinds, "(Z)") - kinds) + 1;
  const int w = EKRpriN2(1200, kinds, t, z);
  int k;
  for (;;) {
    GOTOXY2(0x1000 + 1200 + w + 1);
    k = getzn("TZStzs\n", "*", 2);
    if (k == kKeyEnter || k == kKeyF10 || k == kKeyCtrlF10) return -1;
    k = k > 0 && k < 128 ? asciiUpper(k) : 0;
    if (k == 'T' || k == 'Z' || k == 'S') break;
  }
  pric0(k);
  if (k != 'T') {
    RDwe1 = 1;
    return 0;
  }
  for (;;) {
    CLREKRi(13);
    EKRpri1(1300, MZ("Podaj nazwę pola rozpoczynającego nowy dokument"));
    EKRpri1(1348, "(\"?\" - help):");
    GOTOXY2(0x1000 + 1363);
    KURSOR(1);
    char name[16] = {};
    const int n = scanjwh(name, 12, 0);
    KURSOR(0);
    if (n <= 0) return -1;
    const int e = SZSTRP(reinterpret_cast<const unsigned char*>(name), n);
    if (e >= 0) {
      NRsep = e;
      return 0;
    }
    BLAD(MZ("Takiego pola nie ma"));
  }
}
