// The relational (delimited-text) writer (see WYP8.h).
#include "programs/daq/WYP8.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "exchange/KODWAR.h"
#include "programs/daq/WYP4.h"
#include "programs/daq/WYPtxt.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

std::string WYP8sep = " * ";
int WYP8jed = 0;
char WYP8occ = ' ';

namespace {

std::string g_line, g_cell;

}  // namespace

void WYP8wpr3(int i, std::string& out) {
  const uint8_t* t = BUFOR1 + OPIdok1.e[i].position;
  // A control field's value (a field named "00..."), its "+" and "!" as the
  // blank and "|" they stand for, as the other exchange writers write it.
  int f = i;
  while (f > 0 && (OPIstr.el[OPIdok1.e[f].element].flags & kElemSubfield)) --f;
  const MaskElement& field = OPInaz.el[OPIdok1.e[f].element];
  const bool control = field.nameLen >= 2 && field.name[0] == '0' && field.name[1] == '0';
  kodwar::Options o;
  o.controlSigns = true;
  o.coding = kodwar::Coding::kCodePage;
  o.codePage = wsklitM;
  o.plainLetters = pollit != 0;
  o.escapesAsLetters = (wsknaz & kDispEscapesAsLetters) != 0;
  o.hideSeparators = (wsknaz & kDispHideSeparators) != 0;
  kodwar::Counts counts;
  kodwar::write(t, wyp::textLength(t), control, o, counts, out);
  Lzast += counts.substitutes;
}

namespace {

// The cell as written: in quotes (doubled inside) when it holds the
// separator, a double quote, CR or LF.
void putCell(const std::string& cell, std::string& out) {
  const bool quote = cell.find_first_of("\"\r\n") != std::string::npos ||
                     (!WYP8sep.empty() && cell.find(WYP8sep) != std::string::npos);
  if (!quote) {
    out += cell;
    return;
  }
  out += '"';
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

int WYP8pre() {
  CLREKRj(6, 12);
  EKRpri1(600, MZ("Podaj tekst oddzielający podpola (\"Enter\" gdy \" * \")"));
  EKRpri1(700, MZ("Uwaga: znak \"^\" zamiast spacji na początku i końcu"));
  GOTOXY2(0x1000 + 800);
  char text[128] = {};
  const int n = scanjwS(text, 8);
  WYP8sep = n > 0 ? std::string(text, static_cast<size_t>(n > 8 ? 8 : n)) : std::string(" * ");
  // The keys on the row below, the answer after them: with Enter's answer
  // beside the question they would pass the screen's 80 columns.  Enter
  // (and F10) takes the first occurrence.
  CLREKRi(9);
  EKRpri1(900, MZ("Uwzględnić tylko 1. wystąpienie pola (1) czy łączyć wszystkie wystąpienia (W)"));
  const int one = WYP4ask(10, MZ("(1 lub W, Enter = 1)"), "1W");
  WYP8jed = one != 'W';
  WYP8occ = ' ';
  if (!WYP8jed) {
    const char* q = MZ("Podaj znak rozdzielający podpola (\"Enter\" gdy spacja)");
    CLREKRi(11);
    EKRpri1(1100, q);
    GOTOXY2(0x1000 + 1100 + static_cast<int>(std::strlen(q)) + 1);
    const int k = getzn("*", "*", 0);
    if (k > ' ' && k < 256) {
      WYP8occ = static_cast<char>(k);
      pric0(k);
    }
  }
  const int names = WYP4ask(12, MZ("Czy treść podpól poprzedzać nazwą podpola [T/N, Enter = N]?"), "TN");
  CzyNazIm = names == 'T';
  wyp::prepareColumns();
  return 0;
}

void WYP8wpr2(int s, std::string& out) {
  int seen = 0;
  for (int i : wyp::occurrencesOf(s)) {
    if (seen == 0 && CzyNazIm) {
      out += wyp::maskName(s);
      out += ' ';
    }
    if (seen > 0) out += WYP8occ;
    WYP8wpr3(i, out);
    ++seen;
    if (WYP8jed) break;
  }
}

void WYP8wpr1(int s, std::string& out) {
  g_cell.clear();
  WYP8wpr2(s, g_cell);
  putCell(g_cell, out);
  out += WYP8sep;
}

int WYP8txt(std::string& out) {
  out.clear();
  wyp::occurrences();
  for (const wyp::Column& col : wyp::columns()) {
    for (int s : col.subs) WYP8wpr1(s, out);
    if (!wyp::fits(out.size() + 1)) return kWyTooLong;
  }
  out += '\n';
  return 0;
}

int WYP8wpr() {
  const int r = WYP8txt(g_line);
  if (r != 0) return r;
  // A value's line breaks stay inside its quoted cell as they are.
  return wyp::writeWhole(g_line, true);
}
