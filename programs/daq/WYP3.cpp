// The TUVO writer (see WYP3.h).
#include "programs/daq/WYP3.h"

#include "document/OPISTR.h"
#include "programs/daq/WYPtxt.h"
#include "retrieval/WEWY1.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"

// Turns the current document into text, one line per subfield occurrence, and passes it on in a
// single write. WYP3pre must succeed first, because WYP3txt finds the two special fields by the
// elements it stores. WYP3txt sets TUVOnr before building lines, since WYP3wpr2 copies it into
// each.
int NrSep1 = -1;
int NrSep2 = -1;
std::string wyp::TUVOnr;

namespace {

constexpr int kLineWidth = 70;  // value characters on one output line

std::string g_text;

}  // namespace

void WYP3wpr2(int f, int i, std::string& out) {
  out += '\n';
  out += wyp::TUVOnr;
  out += " ,*";
  const std::string name = wyp::maskName(f);
  // A shorter name is padded, so "A" gives "A " and the column keeps its width.
  for (size_t k = 0; k < 2; ++k) out += k < name.size() ? name[k] : ' ';
  out += "*,*";
  const uint8_t* t = wyp::textAt(i);
  int onLine = 0;
  for (int p = 0; t[p] != kTextEnd;) {
    // One word with the blank that ends it, in its written (escaped) form.
    int q = p;
    int width = 0;
    while (t[q] != kTextEnd && t[q] != ' ') {
      const char* e = WYP3esc(t[q]);
      // Counts the escaped length: "a*" with its blank is 1 + 5 + 1 = 7.
      width += e ? 5 : 1;
      ++q;
    }
    if (t[q] == ' ') {
      ++q;
      ++width;
    }
    // 65 + 5 = 70 still fits, 66 + 5 breaks; an empty line never breaks, however long the word.
    if (onLine > 0 && onLine + width > kLineWidth) {
      out += '\n';
      onLine = 0;
    }
    for (; p < q; ++p) {
      if (const char* e = WYP3esc(t[p])) out += e;
      else out += static_cast<char>(t[p]);
    }
    onLine += width;
  }
  out += '*';
}

void WYP3wpr1(int i, std::string& out) {
  const int f = wyp::elementAt(i);
  for (int k = i + 1; wyp::isSubfieldEntry(k); ++k) WYP3wpr2(f, k, out);
}

const char* WYP3esc(uint8_t c) {
  switch (c) {
    case '*': return "~{42}";
    case '\r': return "~{13}";
    case '\n': return "~{10}";
    default: return nullptr;
  }
}

int WYP3pre() {
  static const unsigned char kHa[] = "HA", kNr[] = "NR";
  NrSep1 = SZSTRP(kHa, 2);
  if (NrSep1 < 0) {
    BLAD("Brak pola \"HA\"");
    return -1;
  }
  NrSep2 = SZSTRP(kNr, 2);
  if (NrSep2 < 0) {
    BLAD("Brak pola \"NR\"");
    return -1;
  }
  return 0;
}

void WYP3txt(std::string& out) {
  out.clear();
  int ha = -1, nr = -1;
  for (int i = 0; i < wyp::entries(); ++i) {
    const int e = wyp::elementAt(i);
    // Only the first HA is moved ahead; later ones stay in document order.
    if (ha < 0 && e == NrSep1) ha = i;
    if (nr < 0 && e == NrSep2) nr = i;
  }
  wyp::TUVOnr.clear();
  if (nr >= 0 && wyp::isSubfieldEntry(nr + 1))
    for (const uint8_t* t = wyp::textAt(nr + 1); *t != kTextEnd && wyp::TUVOnr.size() < 5; ++t)
      wyp::TUVOnr += static_cast<char>(*t);
  if (ha >= 0) WYP3wpr1(ha, out);
  for (int i = 0; i < wyp::entries(); ++i) {
    // Subfield entries are skipped because WYP3wpr1 reaches them from their field's entry.
    if (wyp::isSubfieldEntry(i) || i == ha || i == nr) continue;
    // The NR field is never written as lines (also a second occurrence).
    if (wyp::elementAt(i) == NrSep2) continue;
    WYP3wpr1(i, out);
  }
}

int WYP3wpr() {
  WYP3txt(g_text);
  return wyp::writeWhole(g_text);
}
