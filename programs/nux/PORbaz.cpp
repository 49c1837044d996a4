// The comparisons of masks and databases (see PORbaz.h).
#include "programs/nux/PORbaz.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "programs/nux/NUXdop.h"
#include "programs/nux/PRZstr.h"
#include "retrieval/NUXF.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"

namespace {

constexpr int kMsgNotADatabase = 595;  // "Takie zbiory nie tworzą bazy"
constexpr int kMsgNoDatabase = 600;    // "Takiej bazy nie ma"
constexpr int kMsgMaskZero = 1185;     // "Porównanie maski 0 z maską 0 nie ma sensu"

constexpr int kPageLines = 17;

// Per element of the chosen mask: hidden in it (read before its flags
// become kinds).
std::vector<bool> g_hidden;

// The database choice's paths, kept while the two-database menu runs: the
// auxiliary name is built in the same buffer.
char g_paths[kNameListAt];

// The flags byte of each element made its kind, from the structure read
// last.
void markKinds(MaskRecord& m) {
  for (int e = 0; e < m.count; ++e) m.el[e].flags = e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield) ? 1 : 0;
}

bool isSub(const MaskRecord& m, int e) { return m.el[e].flags == 1; }

// A name as compared and shown: its stored length, fillers as blanks.
std::string nameOf(const MaskRecord& m, int e) {
  const MaskElement& x = m.el[e];
  std::string s(x.name, std::min<size_t>(x.nameLen, kElementNameSize));
  for (char& c : s)
    if (static_cast<uint8_t>(c) == kNameFiller || static_cast<uint8_t>(c) == kNameFiller + 1) c = ' ';
  return s;
}

std::string padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// A line of text at a row, shown as it is (no escapes).
void showAt(int row, int column, const std::string& s) {
  EKRdisT(row * 80 + column, s.data(), static_cast<int>(std::min<size_t>(s.size(), 80 - column)));
}

void waitKey(int position) {
  GOTOXY2(position);
  getzn("*", "*", 0);
}

// Lines an element takes on a page: a field with n subfields (n + 2) / 3,
// at least 1; a subfield none (its field counted it).
int linesOf(int field, int options) {
  int n = 0;
  for (int e = field + 1; e < OPInaz.count && isSub(OPInaz, e); ++e)
    if (!(options & 1) || !g_hidden[static_cast<size_t>(e)]) ++n;
  return std::max(1, (n + 2) / 3);
}

bool shown(int e, int options) { return !(options & 1) || !g_hidden[static_cast<size_t>(e)]; }

}  // namespace

// ------------------------------------------------- comparison with mask 0

int PORekr1(int from, int to, int options) {
  CLREKR();
  showAt(0, 0, "Struktura dokumentu:");
  int fieldNo = 0;
  for (int e = 0; e < from; ++e)
    if (!isSub(OPInaz, e) && shown(e, options)) ++fieldNo;
  int row = 0, items = 0, column = 0;
  for (int e = from; e < to; ++e) {
    if (!shown(e, options)) continue;
    std::string item;
    if (!isSub(OPInaz, e)) {
      ++row;
      char n[16];
      std::snprintf(n, sizeof n, "%3d. ", ++fieldNo);
      showAt(row, 0, n);
      column = 5;
      items = 0;
      item = padded(nameOf(IOPInaz, e), 3);
    } else {
      if (items == 4) {
        // The indentation stands for the field's item.
        ++row;
        column = 25;
        items = 1;
      }
      item = padded(nameOf(IOPInaz, e), 1);
    }
    item += ": " + padded(nameOf(OPInaz, e), 15);
    if (row < 24) showAt(row, column, item);
    column += static_cast<int>(item.size());
    ++items;
  }
  return 0;
}

int PORekr(int options) {
  // The pages: runs of whole fields of at most 17 lines.
  std::vector<int> starts;
  int lines = kPageLines;
  for (int e = 0; e < OPInaz.count; ++e) {
    if (isSub(OPInaz, e) || !shown(e, options)) continue;
    const int n = linesOf(e, options);
    if (lines + n > kPageLines) {
      starts.push_back(e);
      lines = 0;
    }
    lines += n;
  }
  if (starts.empty()) starts.push_back(0);
  starts.push_back(OPInaz.count);
  const int last = static_cast<int>(starts.size()) - 2;
  int page = 0;
  for (;;) {
    PORekr1(starts[static_cast<size_t>(page)], starts[static_cast<size_t>(page) + 1], options);
    const int k = HLPcdd(page > 0, page < last, 0, page);
    if (k == 127) return 0;
    page = std::clamp(page + k, 0, last);
  }
}

namespace {

constexpr int kPrintedPageLines = 55;
constexpr char kFormFeed = 12;

// Lines a field takes on a printed page: one with option 2 (fields only),
// else (n + 3) / 4 for its n subfields shown, at least 1.
int printedLinesOf(int field, int options) {
  if (options & 2) return 1;
  int n = 0;
  for (int e = field + 1; e < OPInaz.count && isSub(OPInaz, e); ++e)
    if (shown(e, options)) ++n;
  return std::max(1, (n + 3) / 4);
}

}  // namespace

int PORmas4(int mask, int options) {
  if (pris("Baza: ") || pris(NAZbaz) || pris("\t\tMaska: ") || prin(mask)) return -1;
  // Pages of at most 55 lines, a field never split over two.
  int from = 0, lines = 0;
  for (int e = 0; e < OPInaz.count; ++e) {
    if (isSub(OPInaz, e) || !shown(e, options)) continue;
    const int n = printedLinesOf(e, options);
    if (lines > 0 && lines + n > kPrintedPageLines) {
      if (PORmas5(from, e, options) || pricc(kFormFeed)) return -1;
      from = e;
      lines = 0;
    }
    lines += n;
  }
  if (PORmas5(from, OPInaz.count, options) || pricc(kFormFeed)) return -1;
  return 0;
}

int PORmas5(int from, int to, int options) {
  int fieldNo = 0;
  for (int e = 0; e < from && e < OPInaz.count; ++e)
    if (!isSub(OPInaz, e) && shown(e, options)) ++fieldNo;
  int items = 0;
  for (int e = std::max(from, 0); e < to && e < OPInaz.count; ++e) {
    if (!shown(e, options) || ((options & 2) && isSub(OPInaz, e))) continue;
    std::string item;
    if (!isSub(OPInaz, e)) {
      if (pricc('\n') || prin(++fieldNo) || pris(". ")) return -1;
      items = 0;
      item = padded(nameOf(IOPInaz, e), 3);
    } else {
      if (items == 4) {
        if (pricc('\n') || pris(std::string(26, ' ').c_str())) return -1;
        items = 1;
      }
      item = padded(nameOf(IOPInaz, e), 1);
    }
    item += ": " + padded(nameOf(OPInaz, e), 15);
    if (pris(item.c_str())) return -1;
    ++items;
  }
  return 0;
}

int PORmas3(int kind, int options) {
  if (NUXotw1(1) != 0) return -1;
  IOPInaz = OPInaz;
  markKinds(IOPInaz);
  for (;;) {
    CLREKR();
    GOTOXY(7, 0);
    KURSOR(1);
    const int mask = NUXmas(0);
    KURSOR(0);
    if (mask == -2) continue;
    if (mask == -1) break;
    if (mask == 0) {
      BLAN(kMsgMaskZero);
      continue;
    }
    if (CZYTopin(0, mask) != 0) {
      ZAMbaz(0);
      return -1;
    }
    g_hidden.assign(static_cast<size_t>(OPInaz.count), false);
    for (int e = 0; e < OPInaz.count; ++e) g_hidden[static_cast<size_t>(e)] = OPInaz.el[e].flags & kMaskHidden;
    markKinds(OPInaz);
    if (kind == 69) PORekr(options);
    else PORmas4(mask, options);
  }
  ZAMbaz(0);
  return 0;
}

namespace {

void drawMaskMenu() {
  CLREKR();
  EKRpri2(528, MZ(" PORÓWNANIE Z MASKĄ 0 "));
  EKRpri1(913, MZ("F2: porównanie   wszystkich pól i podpól"));
  EKRpri1(1013, MZ("F3: porównanie   wybranych (w masce) pól i podpól"));
  EKRpri1(1113, MZ("F4: wydrukowanie wszystkich pól i podpól"));
  EKRpri1(1213, MZ("F5: wydrukowanie wybranych (w masce) pól i podpól"));
  EKRpri1(1313, MZ("F6: wydrukowanie wszystkich pól (bez podpól)"));
  EKRpri1(1413, MZ("F7: wydrukowanie wybranych (w masce) pól (bez podpól)"));
  EKRpri1(1513, "F10:koniec");
}

}  // namespace

int PORmas2() {
  KURSOR(0);
  for (;;) {
    const int k = getzn("*", "*", 0);
    switch (k) {
      case kKeyF2: return PORmas3(69, 0), 0;
      case kKeyF3: return PORmas3(69, 1), 0;
      case kKeyF4: return PORmas3(68, 0), 0;
      case kKeyF5: return PORmas3(68, 1), 0;
      case kKeyF6: return PORmas3(68, 2), 0;
      case kKeyF7: return PORmas3(68, 3), 0;
      case kKeyF10: return -1;
      default: break;
    }
  }
}

int PORmas() {
  do {
    drawMaskMenu();
  } while (PORmas2() == 0);
  return 0;
}

// ------------------------------------------------ two databases compared

namespace {

// Whether two elements' names are equal.
bool sameName(const MaskRecord& a, int i, const MaskRecord& b, int j) { return nameOf(a, i) == nameOf(b, j); }

// Reads slot s's description with mask 0 into the globals, its kinds
// marked.  0 or -1.
int readWithKinds(int slot) {
  if (CZYTopi(slot, 0) != 0) return -1;
  markKinds(OPInaz);
  return 0;
}

}  // namespace

int PORbaz1() {
  std::memcpy(BUFOR, g_paths, sizeof g_paths);
  if (NUXotw1(1) != 0) return -1;
  IOPInaz = OPInaz;
  markKinds(IOPInaz);
  CLREKR();
  GOTOXY(16, 0);
  const int found = CZYTnazW(5);
  if (found < 0) return -1;
  if (found == 0) return BLAN(kMsgNoDatabase);
  if (found != 7) return BLAN(kMsgNotADatabase);
  if (OTWbaz0(1, 'r', 0, 0) != 0) return -1;
  return readWithKinds(1);
}

int ZGObaz1() {
  const MaskRecord& act = IOPInaz;
  const MaskRecord& aux = OPInaz;
  int n = aux.count;
  const bool tooMany = aux.count > act.count;
  if (tooMany) {
    EKRpri1(1700, MZ("Baza do podglądania ma za dużo pól (podpól)"));
    n = act.count;
  }
  bool differ = false;
  int lastField = -1;
  for (int i = 0; i < n; ++i) {
    if (!isSub(act, i)) lastField = i;
    if (act.el[i].flags != aux.el[i].flags) {
      EKRpri1(1800, MZ("Niezgodna liczba podpól w polu: "));
      if (lastField >= 0) showAt(18, 32, nameOf(act, lastField));
      differ = true;
      break;
    }
  }
  EKRpri1(1900, differ || tooMany ? MZ("Z podglądanej bazy nie można kopiować dokumentów")
                                  : MZ("Z podglądanej bazy można kopiować dokumenty"));
  waitKey(2428);
  return 0;
}

int ZGOmas() {
  for (int which = 0; which < 2; ++which) {
    if (CZYTopi(which, 0) != 0) return -1;
    const int row = 14 + which;
    int mask = -2;
    while (mask == -2) {
      CLREKRi(row);
      EKRpri1(row * 100, "Podaj nr maski w bazie#m(#H, #C");
      EKRpri1(row * 100 + 23, which == 0 ? "aktywnej" : "pomocniczej");
      KURSOR(1);
      mask = NUXmasY(row * 100 + 70);
      KURSOR(0);
    }
    if (mask < 0) return -1;
    if (CZYTopin(which, mask) != 0) return -1;
    markKinds(OPInaz);
    if (which == 0) IOPInaz = OPInaz;
  }
  return 0;
}

namespace {

// The two buffers of the exchange check, by its direction: the source is
// the active mask (IOPInaz) for direction 0 and the auxiliary one
// (OPInaz) for 1, the target the other.
const MaskRecord& sourceOf(int direction) { return direction == 0 ? IOPInaz : OPInaz; }
const MaskRecord& targetOf(int direction) { return direction == 0 ? OPInaz : IOPInaz; }

// The direction of the check running (ZGObaz2a compares in its terms).
int g_direction = 0;

}  // namespace

int ZGObaz2a(int target, int source) {
  const MaskRecord& t = targetOf(g_direction);
  const MaskRecord& s = sourceOf(g_direction);
  if (target < 0 || target >= t.count || source < 0 || source >= s.count) return 1;
  return sameName(t, target, s, source) ? 0 : 1;
}

int ZGObla(int element, int subfield, int direction, int state) {
  const MaskRecord& source = sourceOf(direction);
  const MaskRecord& target = targetOf(direction);
  if (state < 0) {
    EKRpri1(1700, direction == 1 ? MZ("W bazie aktywnej są wszystkie #N bazy pomocniczej")
                                 : MZ("W bazie pomocniczej są wszystkie #N bazy aktywnej"));
    waitKey(1800);
    return 0;
  }
  if (state == 0) {
    EKRpri1(1700, MZ("UWAGA: po każdym komunikacie naciśnij dowolny klawisz, Esc - żeby przerwać"));
    EKRpri1(1800, MZ("W bazie#mbrak następujących pól / podpól:"));
    EKRpri1(1808, direction == 1 ? "aktywnej" : "pomocniczej");
  }
  const std::string text = subfield < 0 ? nameOf(source, element) : nameOf(target, element) + "   " + nameOf(source, subfield);
  // The output area, rows 19 to 23, moves on one line each time.
  const int row = 19 + state % 5;
  CLREKRi(row);
  showAt(row, 0, text);
  GOTOXY2(row * 100 + static_cast<int>(text.size()) + 1);
  return getzn("*", "*", 0) != kKeyEsc ? 1 : 0;
}

int ZGObaz2(int direction) {
  if (ZGOmas() != 0) return 0;
  g_direction = direction;
  const MaskRecord& source = sourceOf(direction);
  const MaskRecord& target = targetOf(direction);
  int reports = 0;
  int current = -1;  // the target field of the source field being walked
  bool skipping = false;
  for (int e = 0; e < source.count; ++e) {
    if (!isSub(source, e)) {
      current = -1;
      for (int t = 0; t < target.count && current < 0; ++t)
        if (!isSub(target, t) && ZGObaz2a(t, e) == 0) current = t;
      skipping = current < 0;
      if (skipping && ZGObla(e, -1, direction, reports++) == 0) return 0;
      continue;
    }
    if (skipping || current < 0) continue;
    bool found = false;
    for (int t = current + 1; t < target.count && isSub(target, t) && !found; ++t) found = ZGObaz2a(t, e) == 0;
    if (!found && ZGObla(current, e, direction, reports++) == 0) return 0;
  }
  if (reports == 0) ZGObla(0, -1, direction, -1);
  return 0;
}

int ZGObaz3() {
  if (readWithKinds(0) != 0) return -1;
  IOPInaz = OPInaz;
  if (readWithKinds(1) != 0) return -1;
  const MaskRecord& act = IOPInaz;
  const MaskRecord& aux = OPInaz;
  const int n = std::min<int>(act.count, aux.count);
  int auxField = -1;
  std::string difference;
  for (int i = 0; i < n && difference.empty(); ++i) {
    if (!isSub(aux, i)) auxField = i;
    if (act.el[i].flags != aux.el[i].flags)
      difference = MZ("Niezgodność pole / podpole: ") + nameOf(act, i) + "   " + nameOf(aux, i);
    else if (!sameName(act, i, aux, i))
      difference = isSub(act, i) ? MZ("Niezgodność podpól w polu: ") + (auxField >= 0 ? nameOf(aux, auxField) : "")
                                 : MZ("Niezgodność nazw pól: ") + nameOf(act, i) + "   " + nameOf(aux, i);
  }
  if (!difference.empty()) {
    showAt(17, 0, difference);
    EKRpri1(1800, MZ("Pokazano tylko pierwszą różnicę"));
  } else {
    EKRpri1(1700, act.count == aux.count ? "Struktury identyczne" : MZ("Struktury różnią się końcowymi polami/podpolami"));
  }
  waitKey(1900);
  return 0;
}

namespace {

void drawBaseMenu() {
  CLREKR();
  EKRpri2(528, MZ(" PORÓWNANIE DWÓCH BAZ "));
  EKRpri1(816, MZ("F2: badanie zgodności bazy do podglądania"));
  EKRpri1(908, MZ("Shift + F2: badanie identyczności masek 0"));
  EKRpri1(1016, "F3: badanie eksportu/importu: baza aktywna ---> pomocnicza");
  EKRpri1(1116, "F4: badanie eksportu/importu: baza pomocnicza ---> aktywna");
  EKRpri1(1216, MZ("F5: zmiana porównywanej bazy"));
  EKRpri1(1316, "F10:koniec");
}

// The two-database menu: 1 another auxiliary database, 0 leave.
int baseMenu() {
  for (;;) {
    drawBaseMenu();
    KURSOR(0);
    int k;
    do k = getzn("*", "*", 0);
    while (k != kKeyF2 && k != kKeyShiftF2 && k != kKeyF3 && k != kKeyF4 && k != kKeyF5 && k != kKeyF10);
    if (k == kKeyF10) return 0;
    if (k == kKeyF5) return 1;
    // Each check starts from the active mask 0 and the auxiliary one.
    if (readWithKinds(0) != 0) return 0;
    IOPInaz = OPInaz;
    if (readWithKinds(1) != 0) return 0;
    int rc = 0;
    if (k == kKeyF2) rc = ZGObaz1();
    else if (k == kKeyShiftF2) rc = ZGObaz3();
    else rc = ZGObaz2(k == kKeyF3 ? 0 : 1);
    if (rc != 0) return 0;
  }
}

}  // namespace

int PORbaz() {
  std::memcpy(g_paths, BUFOR, sizeof g_paths);
  int again = 1;
  while (again) {
    again = 0;
    if (PORbaz1() == 0) again = baseMenu();
    CZYTopi(0, 0);
    ZAMbaz(1);
    ZAMbaz(0);
  }
  std::memcpy(BUFOR, g_paths, sizeof g_paths);
  // The active description as the viewing menu had it.
  if (NUXotw1(1) == 0) ZAMbaz(0);
  return 0;
}
