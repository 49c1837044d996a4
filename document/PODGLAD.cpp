// The index-neighbour preview and the barcode labels.
#include "document/PODGLAD.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "platform/checkedfile.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "platform/process.h"
#include "retrieval/IND.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

std::FILE* FDkre1 = nullptr;
plat::CheckedFile FDkre2;

namespace {

// The window: a double frame over columns 18-79 and rows 5-18; 12 rows of
// 60 characters from row 6, column 19.
constexpr int kTop = 5, kBottom = 18, kLeftCol = 18, kRightCol = 79;
constexpr int kRows = 12;
constexpr int kWidth = 60;
constexpr int kTextCol = 19;

// The reference beyond every document of a key.
constexpr int32_t kPastLast = 10000000;

// Rows of the choice list: 40 bytes each, up to 35 characters of a value.
constexpr int kChoiceRow = 40;
constexpr int kChoiceChars = 35;

constexpr int kLabelCap = 1000;  // characters of a placeholder without a limit

bool isField(int e) { return e >= 0 && e < OPIstr.count && !(OPIstr.el[e].flags & kElemSubfield); }

// Database text on the screen from a cell on: the bytes as they are, or as
// plain Latin letters when the user asked for them.
void showText(int cell, const uint8_t* text, int n) {
  char buf[kWidth + 1];
  if (n > kWidth) n = kWidth;
  for (int i = 0; i < n; ++i) buf[i] = static_cast<char>(KODnala(text[i], 0));
  if (n > 0) EKRdisT(cell, buf, n);
}

// The frame of both windows, its inside cleared.
void frame() {
  CLREKR1O(kLeftCol, kRightCol + 1, kTop, kBottom + 1);
  Ramka(kTop, kLeftCol, kBottom, kRightCol);
}

// ---- the flat text

int flatEnd() { return BUFmy1 + 1; }
int flatPos(int j) { return OPIdok1.e[j].position; }
// A kept entry without a text of its own (a field): the next entry starts
// at the same offset.
bool flatField(int j) { return j + 1 < OPIdok1.h.count && flatPos(j + 1) == flatPos(j); }

// Line starts from the text's beginning, up to (not including) offset p.
std::vector<int> startsBefore(int p) {
  std::vector<int> starts;
  int q = 0;
  const int end = flatEnd();
  for (;;) {
    while (q < end && BUFOR1[q] == ' ') ++q;
    if (q >= end || q >= p) break;
    starts.push_back(q);
    int len = OPRBi1yy(q);
    q += len > 0 ? len : 1;
  }
  return starts;
}

// n window lines back from p, not before the text's start.
int linesBack(int p, int n) {
  std::vector<int> s = startsBefore(p);
  int i = static_cast<int>(s.size()) - n;
  if (i <= 0) return 0;
  return s[static_cast<size_t>(i)];
}

// The display position of the preview index (list option A=: slot and the
// index's number in that database), -1 when it is not offered.
int previewPosition() {
  const int slot = TABaut[1] > 0 && TABaut[1] < kSlots ? TABaut[1] : 0;
  const int k = TABaut[2];
  const int n = std::min<int>(OPIindI.count, kMaxIndexes);
  if (slot == 0) {
    for (int p = 0; p < n; ++p)
      if (OPIindI.slot[p] == 0 && OPIindI.index[p] == k) return p;
    return -1;
  }
  // Another database's indexes follow in the working table in the order
  // they were appended: its first one is number 1.
  int first = -1;
  for (int p = 0; p < n; ++p)
    if (OPIindI.slot[p] == slot && (first < 0 || OPIindI.index[p] < first)) first = OPIindI.index[p];
  if (first < 0) return -1;
  for (int p = 0; p < n; ++p)
    if (OPIindI.slot[p] == slot && OPIindI.index[p] - first + 1 == k) return p;
  return -1;
}

int currentSlot() {
  if (nrind < 0 || nrind >= OPIindI.count || nrind >= kMaxIndexes) return 0;
  return OPIindI.slot[nrind];
}

// The name of element e, followed by a blank, from a cell on; nothing for
// a name that begins with the filler byte.  The cell after it.
int showName(int cell, int e) {
  if (e < 0 || e >= OPInaz.count) return cell;
  const MaskElement& m = OPInaz.el[e];
  int n = std::min<int>(m.nameLen, kElementNameSize);
  if (n == 0 || static_cast<uint8_t>(m.name[0]) == kNameFiller) return cell;
  uint8_t buf[kElementNameSize + 1];
  for (int i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(TOSP(static_cast<uint8_t>(m.name[i])));
  buf[n++] = ' ';
  showText(cell, buf, n);
  return cell + n;
}

// ---- labels

// Entry at or before i holding a field, -1 when none.
int fieldEntryOf(int i) {
  for (int j = i; j >= 0; --j)
    if (isField(OPIdok1.e[j].element)) return j;
  return -1;
}

// Whether stored entry i gets a label.  A value chosen from the list of a
// field's values is labelled too (its field holds the label element).
bool labelled(int i, bool chosen) {
  const int e = OPIdok1.e[i].element;
  if (e == KODkreQ) return true;
  if (!chosen) return false;
  const int f = fieldEntryOf(i);
  return f >= 0 && OPIdok1.e[f].element == KODkreQ;
}

// The current document read again and laid out for display with its texts
// as stored: no Latin letters, separators and escapes as written, no code
// explanations.  The entries are those of the display layout.  false when
// the document cannot be read (the layout on screen stays).
bool storedLayout(int slot) {
  if (CZYTbaz(slot, nrdok) != 0) return false;
  const uint8_t keptLatin = pollit;
  const uint16_t keptFlags = wsknaz;
  const int keptOptions = MENwskI;
  pollit = 0;
  wsknaz = static_cast<uint16_t>(wsknaz & ~(kDispHideSeparators | kDispEscapesAsLetters));
  MENwskI &= ~kMenICodeHelp;
  BUFDPR(0);
  pollit = keptLatin;
  wsknaz = keptFlags;
  MENwskI = keptOptions;
  return true;
}

// The label output the disk did not take: said once (counted, so that the
// program does not end as done) and given up.  A "kody.tmp" left with part
// of its labels goes, so that no partial file is shown or kept; "kody.kre"
// keeps the labels of the documents before, each written whole.
void labelsFailed() {
  errno = FDkre2.error();
  BLAwewy();
  FDkre2.abandon();
  if (FDkre1) std::fclose(FDkre1);
  FDkre1 = nullptr;
  if (!KODkreF) plat::remove("kody.tmp");
}

// Closes the template and the output; shows "kody.tmp" when asked and all
// of it was written.  false when the output's close failed (said).
bool closeLabels(bool show) {
  if (FDkre1) std::fclose(FDkre1);
  FDkre1 = nullptr;
  if (!FDkre2.is_open()) return true;
  if (!FDkre2.close()) {
    labelsFailed();
    return false;
  }
  if (show && !KODkreF) plat::view_text("kody.tmp");
  return true;
}

}  // namespace

// ------------------------------------------------------------ preview

int OPRBi1y() {
  if (PTRppB == nullptr) return 0;
  uint8_t keptKey[kIndKeyRoom];
  std::memcpy(keptKey, IND0.key, sizeof keptKey);
  const int32_t keptRef = IND0.reference;
  const int keptSlot = NRbazy;
  bool relaid = false;

  if (OPRBi1yg(-1, 0) == 0) {
    const int e = OPRBi1yf(0);
    const int pos = previewPosition();
    if (e >= 0 && pos < 0) {
      BLAN(200);
    } else if (e >= 0) {
      const int k = OPIindI.index[pos];
      // The window may show the value otherwise than it is stored (plain
      // Latin letters, separators left out, escapes resolved, codes
      // explained), while the keys are coded from the stored text: the
      // document is laid out once more with its texts as stored, which
      // gives the same entries.
      if (pollit || (wsknaz & (kDispHideSeparators | kDispEscapesAsLetters)) || CZYkodW == 0) relaid = storedLayout(keptSlot);
      const int start = e < OPIdok.h.count ? PTRppB[e] : BUFmy;
      int n = 0;
      while (start + n < BUFmy && BUFOR[start + n] != kTextEnd) ++n;
      std::memset(IND0.key, 0, sizeof IND0.key);
      int from = 0;
      // Coded as the index's keys are coded when documents are written,
      // so that the value finds itself.
      const int len = KLkod(k, BUFOR + start, &from, n, IND0.key, kIndKeyRoom);
      if (len > 0) KODadj(IND0.key, len, k);
      IND0.reference = 0;

      const int keptInd = nrind, keptBaz = NRbazy, keptMode = wskdop5;
      nrind = pos;
      if (!(MENwskI1 & kMenI1PreviewSwitch)) wskdop5 = 1;
      OPRBi1ya(1);
      nrind = keptInd;
      NRbazy = keptBaz;
      wskdop5 = keptMode;
    }
  }

  // The record buffer served the list and the preview: the current
  // document comes back.
  CZYTbaz(keptSlot, nrdok);
  if (relaid) BUFDPR(0);
  DISPBpe();
  std::memcpy(IND0.key, keptKey, sizeof keptKey);
  IND0.reference = keptRef;
  return 0;
}

int OPRBi1ya(int mode) {
  uint8_t key[kIndKeyRoom];
  std::memcpy(key, IND0.key, sizeof key);
  auto search = [&](int32_t reference, char m) {
    std::memcpy(IND0.key, key, sizeof key);
    IND0.reference = reference;
    return KLUdaj(m);
  };
  // The ends of the key are looked up again before each document, so that
  // the hints follow documents added or removed meanwhile.
  auto ends = [&](int32_t& first, int32_t& last) {
    const int32_t here = IND0.reference;
    first = search(0, 'M') == 0 ? IND0.reference : -1;
    last = search(kPastLast, 'R') == 0 ? IND0.reference : -1;
    std::memcpy(IND0.key, key, sizeof key);
    IND0.reference = here;
  };

  if (search(0, 'E') != 0) return -2;
  for (;;) {
    int32_t first, last;
    ends(first, last);
    int flags = 0;
    if (IND0.reference != first) flags |= 1;
    if (IND0.reference != last) flags |= 2;
    if (wskdop5 == 0) return 0;
    if (OPRBi1yb(mode) != 0) return -1;
    const int answer = mode == 1 ? OPRBi1yc(flags) : OPRBi1yd(flags);
    if (answer == 3) return -3;
    if (answer != 77 && answer != 82) return 0;
    const char step = answer == 77 ? 'M' : 'R';
    if (search(IND0.reference, step) != 0) {
      BLAN(230);
      // The end reached is shown again.
      const int rc = step == 'M' ? search(kPastLast, 'R') : search(0, 'M');
      if (rc != 0) return -2;
    }
  }
}

int OPRBi1yb(int mode) {
  if (BUFOR1 == nullptr) return -1;
  if (CZYTbaz2(currentSlot(), IND0.reference, wskdop5 - 1) != 0) return -1;
  const int n = OPIdok1.h.count;
  const int textEnd = BUFmy1;
  const bool range = mode == 1 && TABaut[3] != -1;
  int w = 0, k = 0;
  bool malformed = false;
  for (int i = 0; i < n; ++i) {
    const ElementEntry e = OPIdok1.e[i];
    bool keep;
    if (range) {
      keep = e.element >= TABaut[3] && e.element <= TABaut[4];
    } else {
      keep = e.element != -1;
      if (keep && wskdop5 == 1 && e.element >= 0 && e.element < OPInaz.count &&
          (OPInaz.el[e.element].flags & kMaskHidden))
        keep = false;
    }
    if (!keep) continue;
    // Entries before i are rewritten only at indexes <= i: the next
    // entry still holds its stored position.
    const bool field = i + 1 < n && OPIdok1.e[i + 1].position == e.position;
    if (field) {
      OPIdok1.e[k++] = ElementEntry{e.element, static_cast<uint16_t>(w)};
      continue;
    }
    const int src = e.position;
    if (src < w || src > textEnd) {
      malformed = true;
      continue;
    }
    int len = 0;
    while (src + len < textEnd && BUFOR1[src + len] != kTextEnd) ++len;
    std::memmove(BUFOR1 + w, BUFOR1 + src, static_cast<size_t>(len));
    OPIdok1.e[k++] = ElementEntry{e.element, static_cast<uint16_t>(w)};
    w += len;
    BUFOR1[w++] = ' ';
  }
  if (malformed) BLAN(1260);
  OPIdok1.h.count = static_cast<int16_t>(k);
  BUFmy1 = w - 1;
  return 0;
}

int OPRBi1yy(int p) {
  const int endText = flatEnd();
  if (p < 0 || p >= endText) return 0;
  int end = std::min(p + kWidth, endText);
  bool cut = false;
  for (int j = 0; j < OPIdok1.h.count; ++j) {
    if (!flatField(j)) continue;
    const int s = flatPos(j);
    if (s > p && s <= end && s < endText) {
      end = s;
      cut = true;
    }
  }
  if (!cut && end - p == kWidth) {
    for (int q = end - 1; q >= p; --q)
      if (BUFOR1[q] == ' ') {
        end = q + 1;
        break;
      }
  }
  if (!cut && end < endText && BUFOR1[end] == ' ') ++end;
  return end - p;
}

int OPRBi1ye(int p, int flags) {
  frame();
  if (flags & 0x10) {
    EKRpri1(535, MZ(" Wyświetlane od: "));
    int j = -1;
    for (int i = 0; i < OPIdok1.h.count; ++i)
      if (flatPos(i) <= p) j = i;
    if (j >= 0) {
      const int e = OPIdok1.e[j].element;
      int cell = 5 * 80 + 52;
      if (flatField(j) || isField(e)) {
        showName(cell, e);
      } else {
        cell = showName(cell, DAJPPS(e));
        showName(cell, e);
      }
    }
  }
  int q = p;
  const int end = flatEnd();
  for (int r = 0; r < kRows; ++r) {
    while (q >= 0 && q < end && BUFOR1[q] == ' ') ++q;
    if (q < 0 || q >= end) {
      ZMrob[r] = -1;
      continue;
    }
    int len = OPRBi1yy(q);
    if (len <= 0) len = 1;
    showText((kTop + 1 + r) * 80 + kTextCol, BUFOR1 + q, std::min(len, kWidth));
    ZMrob[r] = q;
    q += len;
  }
  ZMrob[kRows] = q;
  if (flags & 0x01) EKRpriNR(1820, "F4", MZ(" POPRZ."), 1);
  if (flags & 0x02) EKRpriNR(1845, "F5", MZ(" NAST. "), 1);
  if (flags & 0x04) EKRpriNR(1832, "F6", MZ(" KOPIUJ "), 1);
  if (flags & 0x08) EKRpriNR(1857, "INS", MZ(" TEKST"), 1);
  EKRpriNR(1869, "F10", MZ(" KOŃCZ"), 1);
  return 0;
}

int OPRBi1yc(int flags) {
  int p = 0;
  for (;;) {
    OPRBi1ye(p, flags & 0x03);
    KURSOR(0);
    const int k = getzn("*", "*", 2);
    if (k == '+' || k == 'N' || k == kKeyF5) {
      if (flags & 2) return 77;
    } else if (k == '-' || k == 'P' || k == kKeyF4) {
      if (flags & 1) return 82;
    } else if (k == kKeyHome || k == kKeyCtrlHome) {
      p = 0;
    } else if (k == kKeyDown) {
      if (ZMrob[1] != -1) p = ZMrob[1];
    } else if (k == kKeyPgDn) {
      for (int r = 10; r >= 1; --r)
        if (ZMrob[r] != -1) {
          p = ZMrob[r];
          break;
        }
    } else if (k == kKeyUp) {
      p = linesBack(p, 1);
    } else if (k == kKeyPgUp) {
      p = linesBack(p, 10);
    } else if (k == kKeyF10) {
      return 3;
    } else if (k == kKeyF1) {
      HLPszu("sz4", scanOf(kKeyF1));
    }
  }
}

int OPRBi1yd(int flags) {
  flags |= 0x1c;
  int p = 0, r = 0, c = 0;
  int mark = -1;
  auto rowLen = [&](int row) {
    if (ZMrob[row] == -1) return 0;
    return std::min(OPRBi1yy(ZMrob[row]), kWidth);
  };
  for (;;) {
    OPRBi1ye(p, flags);
    if (mark >= 0)
      for (int row = 0; row < kRows; ++row)
        if (ZMrob[row] != -1 && mark >= ZMrob[row] && mark < ZMrob[row] + rowLen(row))
          DISPpod1(kTop + 1 + row, kTextCol + mark - ZMrob[row], 1);
    GOTOXY2((kTop + 1 + r) * 100 + kTextCol + c);
    KURSOR(1);
    const int k = getzn("*", "*", 2);
    if (k == '+' || k == 'N' || k == kKeyF5) {
      if (flags & 2) {
        KURSOR(0);
        return 77;
      }
    } else if (k == '-' || k == 'P' || k == kKeyF4) {
      if (flags & 1) {
        KURSOR(0);
        return 82;
      }
    } else if (k == kKeyF10) {
      KURSOR(0);
      return 3;
    } else if (k == kKeyF1) {
      HLPszu("sz4", scanOf(kKeyF1));
    } else if ((k == kKeyEnter && !(MENwskI & kMenIEnterStays)) || k == kKeyF6) {
      KURSOR(0);
      return 0;
    } else if (k == kKeyLeft) {
      if (c > 0) {
        --c;
      } else if (r > 0) {
        --r;
        c = kWidth - 1;
      }
    } else if (k == kKeyRight) {
      if (c < kWidth - 1) {
        ++c;
      } else if (r < kRows - 1) {
        ++r;
        c = 0;
      }
    } else if (k == kKeyHome) {
      c = 0;
    } else if (k == kKeyEnd) {
      c = kWidth - 1;
    } else if (k == kKeyUp) {
      if (r > 0) --r;
      else p = linesBack(p, 1);
    } else if (k == kKeyDown) {
      if (r < kRows - 1) ++r;
      else if (ZMrob[1] != -1) p = ZMrob[1];
    } else if (k == kKeyCtrlUp) {
      p = linesBack(p, 1);
    } else if (k == kKeyCtrlDown) {
      if (ZMrob[1] != -1) p = ZMrob[1];
    } else if (k == kKeyCtrlHome || k == kKeyPgUp) {
      p = 0;
    } else if (k == kKeyIns) {
      const int len = rowLen(r);
      if (len == 0) continue;
      const int under = ZMrob[r] + std::min(c, len - 1);
      if (mark < 0) {
        if (c >= len) continue;
        mark = under;
        if (c < kWidth - 1) {
          ++c;
        } else if (r < kRows - 1) {
          ++r;
          c = 0;
        }
      } else if (under == mark && c < len) {
        mark = -1;
      } else {
        const int a = std::min(mark, under), b = std::max(mark, under);
        const int n = b - a + 1;
        std::memcpy(rob, BUFOR1 + a, static_cast<size_t>(n));
        rob[n] = 0;
        NRDind = -1;
        KURSOR(0);
        return 3;
      }
    } else if (k == kKeyF8) {
      OPRBUFi1a(currentSlot());
      MENU6e();
    }
  }
}

int OPRBi1yg(int n, int which) {
  const int el = which ? KODkreQ : TABaut[0];
  if (el < 0 || el >= OPIstr.count || (which && el == 0)) return -1;
  const bool build = n < 0;
  const int room = DLBUF / kChoiceRow;
  int rows = 0;
  bool stretch = false;
  for (int i = 0; i < OPIdok.h.count; ++i) {
    const int e = OPIdok.e[i].element;
    if (!CZYpole(e)) {
      stretch = e == el;
      continue;
    }
    if (!stretch && e != el) continue;
    if (build) {
      if (rows >= room) break;
      uint8_t* row = BUFOR1 + rows * kChoiceRow;
      std::memset(row, 0, kChoiceRow);
      const int start = PTRppB != nullptr ? PTRppB[i] : 0;
      int j = 0;
      while (j < kChoiceChars && start + j < BUFmy && BUFOR[start + j] != kTextEnd) {
        row[j] = static_cast<uint8_t>(TOUP(BUFOR[start + j]));
        ++j;
      }
      if (j == kChoiceChars && start + j < BUFmy && BUFOR[start + j] != kTextEnd) std::memcpy(row + j, " ...", 4);
    }
    ++rows;
    if (!build && rows == n) return i;
  }
  if (!build) return -1;
  OPIdok1.h.count = static_cast<int16_t>(rows);
  return rows > 0 ? 0 : -1;
}

int OPRBi1yf(int which) {
  const int n = OPIdok1.h.count;
  if (n <= 0) return -1;
  if (n == 1) return OPRBi1yg(1, which);
  frame();
  int cur = 0, top = 0;
  for (;;) {
    if (cur < top) top = cur;
    if (cur >= top + kRows) top = cur - kRows + 1;
    CLREKR1O(kLeftCol + 1, kRightCol, kTop + 1, kBottom);
    for (int r = 0; r < kRows && top + r < n; ++r) {
      const uint8_t* row = BUFOR1 + (top + r) * kChoiceRow;
      int len = 0;
      while (len < kChoiceRow && row[len] != 0) ++len;
      showText((kTop + 1 + r) * 80 + 27, row, len);
    }
    EKRpri1((kTop + 1 + cur - top) * 100 + kTextCol, "====>");
    KURSOR(0);
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter) return OPRBi1yg(cur + 1, which);
    if (k == kKeyHome || k == kKeyCtrlHome) cur = 0;
    else if (k == kKeyDown) cur = std::min(cur + 1, n - 1);
    else if (k == kKeyUp) cur = std::max(cur - 1, 0);
    else if (k == kKeyPgDn) cur = std::min(cur + 10, n - 1);
    else if (k == kKeyPgUp) cur = std::max(cur - 10, 0);
    else if (k == kKeyF10) return -1;
    else if (k == '*' && which == 1) return -2;
  }
}

// ------------------------------------------------------------- labels

int OPRBi1p() {
  if (KODkreQ <= 0 || PTRppB == nullptr) return 0;
  if (CZYTbaz0() != 0) return 0;
  const uint16_t keptFlags = wsknaz;
  const int keptWidth = EKRdlw;
  const uint8_t keptLatin = pollit;
  wsknaz = 0;
  EKRdlw = 80;
  pollit = 0;
  BUFDPR(1);
  // Packing leaves out texts of nothing but blanks and separators: the
  // edit form is laid out again from the packed document, so that the
  // entry chosen is the same entry after the packing below.
  const bool packed = BUFCPR() == 0;
  if (packed) BUFDPR(1);
  // Only the layout holds the letters as stored; the list is shown as the
  // screen shows letters.
  pollit = keptLatin;
  if (packed && OPRBi1yg(-1, 1) == 0) {
    const int e = OPRBi1yf(1);
    if (e != -1 && BUFCPR() == 0) OPRBi1p1(e >= 0 ? e : -2);
  }
  wsknaz = keptFlags;
  EKRdlw = keptWidth;
  if (CZYTbaz0() == 0) BUFDPR(0);
  DISPBpe();
  return 0;
}

int OPRBi1p1(int start) {
  if (start == -5) return closeLabels(true) ? 0 : kLabelsNotWritten;
  if (start == -4) {
    if (FDkre1 == nullptr || !FDkre2.is_open()) return -1;
  } else {
    if (!closeLabels(false)) return kLabelsNotWritten;
    const std::string name(KODkreZ, strnlen(KODkreZ, sizeof KODkreZ));
    // The template is an outside input: a plain file within its bound (a
    // pipe, a device or a longer file refused, said naming it).
    FDkre1 = name.empty() ? nullptr : plat::fopen_input(name, kLabelTemplateMax);
    if (FDkre1 == nullptr) {
      if (!name.empty()) BLAwejN(0, name);
      return -1;
    }
    if (!FDkre2.open(KODkreF ? "kody.kre" : "kody.tmp", KODkreF ? "ab" : "w")) {
      std::fclose(FDkre1);
      FDkre1 = nullptr;
      return 0;
    }
  }
  const int n = OPIdok1.h.count;
  int from = 0, to = n;
  if (start >= 0) {
    from = start;
    to = start < n ? start + 1 : start;
  }
  for (int i = from; i < to; ++i) {
    if (!labelled(i, start >= 0)) continue;
    const int field = fieldEntryOf(i);
    std::rewind(FDkre1);
    for (int c = std::fgetc(FDkre1); c != EOF; c = std::fgetc(FDkre1)) {
      if (c == '(') {
        OPRBi1p2(field);
        continue;
      }
      // A template with DOS line ends: "kody.tmp" is written in text mode,
      // which makes every line feed a CR LF already.
      if (c == '\r' && !KODkreF) {
        const int d = std::fgetc(FDkre1);
        if (d != EOF) std::ungetc(d, FDkre1);
        if (d == '\n') continue;
      }
      FDkre2.put(static_cast<char>(c));
    }
  }
  // The document's labels go to the file together: whole, or none of them.
  if (!FDkre2.flush()) {
    labelsFailed();
    return kLabelsNotWritten;
  }
  if (start == -3 || start == -4) return 0;
  return closeLabels(true) ? 0 : kLabelsNotWritten;
}

int OPRBi1p2(int field) {
  int next = 0;
  const int element = OPRBi1p3(&next);
  if (element == -1) {
    FDkre2.put('(');
    return 0;
  }
  int most = 0;
  if (next == '/') {
    most = OPRBi1p3(&next);
    if (most < 0) most = 0;
  }
  if (most == 0) most = kLabelCap;
  if (!CZYpole(element)) return 0;

  // The first entry of the element, passing over the other occurrences of
  // the label's own field.
  const int own = field >= 0 ? OPIdok1.e[field].element : -1;
  bool passing = false;
  int found = -1;
  for (int j = 0; j < OPIdok1.h.count && found < 0; ++j) {
    const int e = OPIdok1.e[j].element;
    if (isField(e)) {
      passing = e == own && j != field;
      continue;
    }
    if (!passing && e == element) found = j;
  }
  if (found < 0) return 0;
  const bool convert = wsklitM >= 0 && wsklitM <= 3;
  int src = OPIdok1.e[found].position;
  for (int k = 0; k < most && src < BUFmy1 && BUFOR1[src] != kTextEnd; ++k, ++src) {
    int c = BUFOR1[src];
    if (c == '"' || c == '\\') FDkre2.put('\\');
    if (convert) c = WGtab(c, 2 * wsklitM + 3, 1, 4);
    FDkre2.put(static_cast<char>(c));
  }
  return 0;
}

int OPRBi1p3(int* next) {
  int c = std::fgetc(FDkre1);
  if (c == '(') {
    *next = c;
    return -1;
  }
  plat::DigitRun run(INT32_MAX);
  while (c >= '0' && c <= '9') {
    run.add(static_cast<char>(c));
    c = std::fgetc(FDkre1);
  }
  *next = c;
  int32_t value = 0;
  return run.result(&value) == plat::kNumberRefused ? -2 : value;
}
