// The output channels and their parameter dialog: see JOXPRI.h.
#include "loans/lib/JOXPRI.h"

#include <fcntl.h>

#include <cerrno>

#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXLOG.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXROZ.h"
#include "platform/dosfile.h"
#include "storage/ascii.h"
#include "retrieval/WEWY1.h"

namespace loans {

namespace kan {
int DRUdlt[3] = {};
int DRUdlw[3] = {};
int DRUmar[3] = {};
int DRUkom[3] = {};
int DRUnrw = 0;
int DRUnrk = 0;
}  // namespace kan

using kan::DRUnrk;
using kan::DRUnrw;

int DRUwsk = 0;
int FDmon = -1;
int PRIerrno = 0;

namespace {

// What is written to a channel waits here and goes to its file in one
// write at a line's end past 4 KiB, at a page end and at PRIflush: a
// reminder run writes one byte at a time.
std::string pending[3];
int failed[3] = {};  // the errno of the first failed write since the last flush

int chan() { return DRUwsk < 0 || DRUwsk > 2 ? 0 : DRUwsk; }

void put(int c) { pending[chan()].push_back(static_cast<char>(c)); }

void drain(int ch) {
  std::string& p = pending[ch];
  if (p.empty()) return;
  const int h = FDmowy[ch];
  // Whole or not at all: a receipt or reminder cut short by a full disk is
  // taken off the file again.
  if (failed[ch] == 0 && (h <= 0 || !plat::write_whole(h, p.data(), static_cast<uint32_t>(p.size()))))
    failed[ch] = h <= 0 ? EBADF : errno;
  p.clear();
}

// Under option I letter U reminders keep the database's letters.
bool keepCodePage() { return chan() == 0 && (opcje.NIEdru1 & kOpt1RemindersRaw) != 0; }

void closeTemplate() {
  if (FDmon > 0) plat::close_settled(FDmon);
  FDmon = -1;
}

}  // namespace

int PRIflush() {
  drain(chan());
  return PRIblad();
}

int PRIblad() {
  const int ch = chan();
  const int bad = failed[ch];
  failed[ch] = 0;
  if (bad == 0) return 0;
  PRIerrno = bad;
  return -1;
}

void PRIch(int c) {
  const int ch = chan();
  c &= 0xFF;
  if (c == '\r') {
    put(c);
    return;
  }
  if (c == '\n') {
    // A line end written as a byte counts as one: line and page go on.
    put(c);
    ++DRUnrw;
    DRUnrk = 0;
    if (!opcje.DRUpfi[ch] && kan::DRUdlt[ch] > 0 && DRUnrw >= kan::DRUdlt[ch]) {
      put('\f');
      DRUnrw = 0;
    }
    if (pending[ch].size() >= 4096) drain(ch);
    return;
  }
  if (!opcje.DRUpfi[ch] && DRUnrk == 0)
    for (int i = 0; i < kan::DRUmar[ch]; ++i) put(' ');
  put(c);
  ++DRUnrk;
}

void PRInl() {
  if (!opcje.DRUpfi[chan()]) PRIch('\r');
  PRIch('\n');
}

void PRIff() {
  const int ch = chan();
  // A page holds something when a line was ended on it or the current
  // line has characters.
  if (DRUnrw > 0 || DRUnrk > 0) put('\f');
  if (!opcje.DRUpfi[ch]) put('\r');
  put('\n');
  DRUnrw = 0;
  DRUnrk = 0;
  drain(ch);
}

int PRIKznak(int c, int kind) {
  c &= 0xFF;
  if (kind == 0 || kind == 3) return c;
  if (keepCodePage()) {
    if (kind == 2) return c;
    const int to = WGtab(c, 4, TKwiersz(wsklitM), 2);
    return to < 0 ? c : to;
  }
  return KodZnak(c, kind);
}

void PRIKch(int c, int kind) { PRIch(PRIKznak(c, kind)); }

void PRIKtek1(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) PRIKch(*p, 1);
}

void PRItek2a(const char* text, int flag, void (*put)(int c)) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (; *p; ++p) {
    if (*p == '|' || *p == 0xBA) continue;
    if ((flag & 1) && *p == '~') {
      if (p[1]) ++p;
      continue;
    }
    put(*p);
  }
}

void PRItek2(const char* text, int flag) { PRItek2a(text, flag, PRIch); }

void PRIKtek2(const char* text, int flag) {
  PRItek2a(text, flag, [](int c) { PRIKch(c, 2); });
}

void PRIKtek3(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) PRIch(*p);
}

int PRIodp(int pos, const char* letters, bool esc) {
  GOTOXY2(0x1000 + pos);
  for (;;) {
    const int k = asciiUpper(getzn("*", "*", 2));
    if (k == kKeyEnter) return k;
    if (esc && k == kKeyEsc) return k;
    if (k > 0 && std::strchr(letters, k)) return k;
  }
}

namespace {

// The frame's bottom row says that Enter gives the parameters up while a
// question that Enter gives up waits, and is blanked after it.
void enterGivesUp(bool shown) { EKRpri2(1530, shown ? " Enter - rezygnacja " : "                    "); }

// The width question: the current value offered, 50 when it is 0; Enter
// keeps it, Esc asks a number, clamped to 20..80.
int askWidth(int current) {
  int v = current == 0 ? 50 : current;
  EKRpri1(1321, "\"Enter\" - akceptacja    \"Esc\" - zmiana");
  EKRpri1(1023, MZ("liczba znaków w wierszu:"));
  prild0(3, 1050, v);
  if (PRIodp(1050, "", true) == kKeyEsc) {
    CLREKRi(13);
    EKRpri1(1123, MZ("podaj liczbę znaków w wierszu:"));
    GOTOXY2(0x1000 + 1156);
    int typed = 0;
    scanjwn(&typed);
    v = typed < 20 ? 20 : typed > 80 ? 80 : typed;
  }
  return v;
}

}  // namespace

int PRIust(int kind) {
  if (kind > 1) return -1;
  // The entry's US= names a reminder template: opened once; when it opens
  // reminders use it without asking.
  if (opcje.NAZmon[0] && FDmon <= 0 && opcje.DRUmonS != 0) {
    const int h = plat::open_plain(opcje.NAZmon);
    if (h < 0 && (plat::not_plain(errno))) BLAwejN(0, opcje.NAZmon);
    if (h >= 0) {
      FDmon = h;
      opcje.DRUmonS = 1;
    }
  }
  RAMA(50, 14);
  int rc = 0;
  if (kind < 0) {
    EKRpri1(829, MZ("Ustawić parametry dla"));
    EKRpriN2(925, MZ("monitów (M) czy wypożyczeń (W)"), 9, -27);
    enterGivesUp(true);
    const int k = PRIodp(850, "MW", false);
    if (k == kKeyEnter) rc = -1;
    else kind = k == 'M' ? 0 : 1;
    EKRpri(8, 29, "                           ", EnoriZ);
    EKRpri(9, 25, "                               ", EnoriZ);
    enterGivesUp(false);
  }
  if (rc == 0) {
    EKRpri1(623, kind == 0 ? "  PARAMETRY DLA WYPISANIA MONITU  " : MZ("PARAMETRY DLA WYPISANIA WYPOŻYCZEŃ"));
    if (kind == 0 && opcje.DRUmonS != 1) {
      closeTemplate();
      if (opcje.DRUmonS == -1) {
        EKRpriN2(720, "Monit standardowy (S) czy wg wzoru (W)", 19, -36);
        enterGivesUp(true);
        const int k = PRIodp(759, "SW", false);
        enterGivesUp(false);
        if (k == kKeyEnter) {
          rc = -1;
        } else if (k == 'W') {
          for (int r = 20; r < 25; ++r) CLREKRi(r);
          EKRscaTi();
          std::strcpy(ROZdom, "mon");
          const int h = WEWYotw(20, 2);
          EKRdisTi();
          for (int r = 20; r < 25; ++r) CLREKRi(r);
          if (h < 0) rc = -1;
          else FDmon = h;
        }
      }
    }
  }
  if (rc == 0) {
    const int ch = kind;
    opcje.DRUpfi[ch] = 1;
    if (OTWlog(ch) != 0) {
      rc = -1;
    } else {
      const bool tpl = ch == 0 && FDmon > 0;
      if (tpl) kan::DRUdlw[ch] = 50;
      else if (opcje.DRUdlwS[ch] >= 0) kan::DRUdlw[ch] = opcje.DRUdlwS[ch];
      else kan::DRUdlw[ch] = askWidth(kan::DRUdlw[ch]);
      kan::DRUdlt[ch] = DRUdlt;
      kan::DRUmar[ch] = DRUmar;
      if (ch == 0) {
        if (tpl) {
          kan::DRUkom[0] = 0;
        } else if (opcje.DRUkomS[0] >= 0) {
          kan::DRUkom[0] = opcje.DRUkomS[0];
        } else {
          EKRpri1(1022, MZ("Czy wypisywać dodatkowy tekst (   )"));
          EKRpri1(1053, kan::DRUkom[0] ? "tak" : "nie");
          if (PRIodp(1053, "", true) == kKeyEsc) kan::DRUkom[0] = !kan::DRUkom[0];
        }
      }
    }
  }
  EKRdisTi();
  return rc;
}

int PRIust5() {
  closeTemplate();
  const int h = plat::open_plain(opcje.OPImon);
  if (h < 0) {
    BLAwejN(425, opcje.OPImon);
    return -1;
  }
  FDmon = h;
  opcje.DRUpfi[0] = 1;
  return OTWlog(0) == 0 ? 0 : -1;
}

}  // namespace loans
