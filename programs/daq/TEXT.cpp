// The text writer (see TEXT.h).
#include "programs/daq/TEXT.h"

#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "platform/codepage.h"
#include "programs/daq/WYP4.h"
#include "programs/daq/WYPtxt.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/description.h"

namespace {

// Kept between documents so that its storage can be reused; TEXTtxt empties it first.
std::string g_line;

int orderOf(int e) { return OPInaz.el[e].order; }

}  // namespace

// Appends the value, then compacts only what lies from at on: put never passes k, so this works in
// place and earlier text stays. The value "a", CR, LF, "b" ends as "a b".
void TEXTwyp3(const uint8_t* t, int n, bool control, std::string& out) {
  const size_t at = out.size();
  WYP4val(t, n, control, out);
  // One line per document: a line break of the value (CR LF, LF or CR) is
  // a blank.  No coding has these bytes inside another character.
  size_t put = at;
  for (size_t k = at; k < out.size(); ++k) {
    const char c = out[k];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && k + 1 < out.size() && out[k + 1] == '\n') ++k;
      out[put++] = ' ';
    } else {
      out[put++] = c;
    }
  }
  out.resize(put);
}

void TEXTwyp2(int i, bool control, std::string& out) {
  const int e = wyp::elementAt(i);
  if (CzyNazIm) {
    // The name in the line's coding as the values are: a Polish letter of
    // it is that letter of the coding, never the database's byte.
    const std::string name = wyp::maskName(e);
    WYP4val(reinterpret_cast<const uint8_t*>(name.data()), static_cast<int>(name.size()), false, out);
    out += ' ';
  }
  const uint8_t* t = wyp::textAt(i);
  TEXTwyp3(t, wyp::textLength(t), control, out);
}

void TEXTwyp1a(int f, int end, int pass, bool control, std::string& out) {
  const bool ordered = (wsknaz & kDispByOrder) != 0;
  for (int i = f + 1; i < end; ++i) {
    const int e = wyp::elementAt(i);
    if ((!ordered || orderOf(e) == pass) && !wyp::hidden(e)) TEXTwyp2(i, control, out);
    // Written for skipped subfields too: two subfields with orders 1 and 3 get passes 1, 2 and 3,
    // which give six blanks in all.
    out += ' ';
  }
}

void TEXTwyp1(int f, std::string& out) {
  const std::string name = wyp::maskName(wyp::elementAt(f));
  const bool control = name.size() >= 2 && name[0] == '0' && name[1] == '0';
  int end = f + 1;
  while (wyp::isSubfieldEntry(end)) ++end;
  if (!(wsknaz & kDispByOrder)) return TEXTwyp1a(f, end, 0, control, out);
  // Without subfields there is no order to start lo and hi from, and entry f + 1 is not a subfield
  // of this field.
  if (end == f + 1) return;
  int lo = orderOf(wyp::elementAt(f + 1)), hi = lo;
  for (int i = f + 2; i < end; ++i) {
    const int o = orderOf(wyp::elementAt(i));
    if (o < lo) lo = o;
    if (o > hi) hi = o;
  }
  for (int pass = lo; pass <= hi; ++pass) {
    TEXTwyp1a(f, end, pass, control, out);
    // Ends the remaining passes once the line is too long; TEXTtxt repeats the test on return and
    // gives kWyTooLong.
    if (!wyp::fits(out.size() + 1)) return;
  }
}

int TEXTpre() {
  REKplu = REKkre = WskKod2 = 0;
  if (WYP4plu(8) != 0) return -1;
  if (WYP4kod(10, true) != 0) return -1;
  const int bars = WYP4ask(12, MZ("Czy usuwać kreski pionowe (T lub N, Enter = rezygnacja)"), "TN");
  if (bars < 0) return -1;
  REKkre = bars == 'T';
  const int names = WYP4ask(13, MZ("Czy treść podpól poprzedzać nazwą podpola [T/N, Enter = N]?"), "TN");
  // Unlike the bars question, a negative answer does not abandon here: anything but T means no
  // names.
  CzyNazIm = names == 'T';
  wyp::prepareColumns();
  return 0;
}

int TEXTtxt(std::string& out) {
  out.clear();
  wyp::occurrences();
  for (const wyp::Column& col : wyp::columns()) {
    for (int i : wyp::occurrencesOf(col.field)) {
      TEXTwyp1(i, out);
      // The + 1 counts the line feed that is added after the last column.
      if (!wyp::fits(out.size() + 1)) return kWyTooLong;
    }
  }
  out += '\n';
  return 0;
}

int TEXTwyp() {
  const int r = TEXTtxt(g_line);
  // Returns before writeWhole, so a line cut short by the length test is not written in part.
  if (r != 0) return r;
  return wyp::writeWhole(g_line);
}
