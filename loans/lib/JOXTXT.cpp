/*
 * Turns a text template into a short byte code and later fills that code with a loan's data to
 * make texts such as receipts. TXTczyt reads the source from TXTfd and compiles it into TXTszab;
 * TXTwypi walks the compiled text, and what it produces goes through PRIchZ into REWwyn, with line
 * and column counted in kan::DRUnrw and kan::DRUnrk. PRIrew and PRIrew2 then set the copies side
 * by side and send them to PRIch or to a file. For receipts, REWlad has to load the template
 * before REWwyk can fill it.
 */
#include "loans/lib/JOXTXT.h"

#include <fcntl.h>

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOGR.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXPRI.h"
#include "loans/lib/JOXREW.h"
#include "loans/lib/JOXSPR.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "platform/process.h"
#include "storage/ascii.h"

namespace loans {

// Entry 1 is the receipt template, entry 0 the other kind. A length below zero means none is
// loaded, and TXTwypi then returns -1.
TextTemplate TXTszab[2];
// DRUszer is the column width of one copy, DRUwilu the number of copies side by side. DRUlam makes
// a value that reaches its cut width go on in a new line instead of ending in "...". "$T" codes
// set all three, so they belong to the template compiled last.
int DRUszer = 1000, DRUwilu = 1, DRUlam = 0, REWsep = 0;
// The receipt's loan period in days, or kOpenEnded. At -1 a receipt's "$DZ" and any "$Z" print
// nothing.
int REWokr = -1;
char REWkom[33] = {};
// JAKtxt picks the template and where dates come from; JAKtxt1 non-zero lets document characters
// through without KodZnak.
int JAKtxt = 0, JAKtxt1 = 0;
int TXTfd = -1;
// The count from which section 3 of a template starts its "$P" padding, see TXTwypi.
int TXTlic = 0;

namespace {

// Either byte ends a value in a document's text.
constexpr uint8_t kEnd = 0xFD;
constexpr uint8_t kSep = 0xFB;

bool g_full = false;  // REWwyn reached its bound during this fill

bool digit(int c) { return c >= '0' && c <= '9'; }
int hex(int c) {
  if (digit(c)) return c - '0';
  c = asciiUpper(c);
  return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

// A DRUwsk outside 0 to 2 counts as channel 0, so the per-channel settings are read only at 0 to
// 2.
int channel() { return DRUwsk >= 0 && DRUwsk < 3 ? DRUwsk : 0; }
bool fileFlag() { return opcje.DRUpfi[channel()] != 0; }
int lineWidth() {
  const int w = kan::DRUdlw[channel()];
  return w > 0 ? w : 1000;
}

// ---------------------------------------------------------------- compile

// A name in quotes at s[i] (the opening quote): its text and the position
// after the closing quote; false when a quote is missing or the name is
// longer than 12 characters.
bool quoted(const uint8_t* s, int n, int* i, const char** name, int* len) {
  if (*i >= n || s[*i] != '"') return false;
  int j = *i + 1;
  int k = j;
  while (k < n && s[k] != '"' && s[k] != '\r' && s[k] != '\n') ++k;
  // The closing quote must stand on the same line, and an empty name fails too. On failure *i has
  // not moved, which the callers rely on.
  if (k >= n || s[k] != '"' || k - j > 12 || k == j) return false;
  *name = reinterpret_cast<const char*>(s + j);
  *len = k - j;
  *i = k;  // the closing quote, which may open the next name
  return true;
}

// Compiles "$C"/"$K" after its letter at s[*i]: true with the six bytes.
bool compileSubfield(const uint8_t* s, int n, int* i, int letter, std::vector<uint8_t>& out) {
  const int d = letter == 'C' ? 1 : 0;
  // p is a working copy: *i moves only on success. After a failure compile has dropped just the
  // "$" and the letter, and the rest prints as plain text.
  int p = *i;
  const char *fname, *sname;
  int fl, sl;
  if (!quoted(s, n, &p, &fname, &fl)) return false;
  if (!quoted(s, n, &p, &sname, &sl)) return false;
  ++p;  // after the last quote
  const int e = SZSTRPQ(fname, fl, sname, sl, d);
  if (e < 0) return false;
  uint8_t sel = '1';
  if (p + 1 < n && s[p] == '/') {
    const int c = asciiUpper(s[p + 1]);
    if (c >= '1' && c <= '9') {
      sel = static_cast<uint8_t>(c);
      p += 2;
    } else if (c == 'N') {
      sel = 'N';
      p += 2;
      REWsep = 0;
      if (p < n && s[p] >= '0' && s[p] <= '3') REWsep = s[p++] - '0';
    } else if (c == 'I') {
      sel = 'I';
      p += 2;
    }
  }
  uint8_t width = 0;
  if (p < n && s[p] == '(') {
    int q = p + 1;
    const bool cut = q < n && s[q] == '<';
    if (cut) ++q;
    plat::DigitRun run(999);
    while (q < n && digit(s[q]) && run.digits() < 3) run.add(static_cast<char>(s[q++]));
    int32_t v = 0;
    if (run.result(&v) == plat::kNumberRead && q < n && s[q] == ')') {
      if (v > 120) v = 120;
      // One byte holds two kinds of width, kept apart by the limit of 120. "(20)" is stored as 20,
      // an indent for wrapped lines; "(<20)" is stored as 235, a cut at column 20. Indents thus
      // fill 0 to 120 and cuts 135 to 255, the ranges value() tests.
      width = static_cast<uint8_t>(cut ? 255 - v : v);
      p = q + 1;
    }
  }
  out.push_back('$');
  out.push_back(static_cast<uint8_t>(letter));
  // The element number is split in base 128: 300 becomes 2 and 44, and fill joins them as 2 * 128
  // + 44. Either byte may equal "$", so compiled text must be stepped through with codeLen.
  out.push_back(static_cast<uint8_t>(e / 128));
  out.push_back(static_cast<uint8_t>(e % 128));
  out.push_back(sel);
  out.push_back(width);
  *i = p;
  return true;
}

// "$?I"/"$?B" after the I or B at s[*i - 1]: the database letter and a
// field name.
bool compileCondition(const uint8_t* s, int n, int* i, int kind, std::vector<uint8_t>& out) {
  int p = *i;
  if (p >= n) return false;
  const int db = asciiUpper(s[p]);
  if (db != 'C' && db != 'K') return false;
  ++p;
  const char* name;
  int len;
  if (!quoted(s, n, &p, &name, &len)) return false;
  const int d = db == 'C' ? 1 : 0;
  const int keep = EKRllpp;
  // SZSTRP gets no database argument, so EKRllpp is pointed at d for the call and put back before
  // any return.
  EKRllpp = d;
  const int e = SZSTRP(name, len);
  EKRllpp = keep;
  if (e < 0) return false;
  out.push_back('$');
  out.push_back('?');
  out.push_back(static_cast<uint8_t>(kind));
  out.push_back(static_cast<uint8_t>(db));
  out.push_back(static_cast<uint8_t>(e / 128));
  out.push_back(static_cast<uint8_t>(e % 128));
  *i = p + 1;
  return true;
}

// "$T" settings: the letter at s[*i] and two or three digits.
bool compileSetting(const uint8_t* s, int n, int* i) {
  int p = *i;
  if (p >= n) return false;
  const int c = asciiUpper(s[p]);
  // strchr also finds the zero that closes the string, so a zero byte has to be refused
  // separately.
  if (!std::strchr("WZMSKL", c) || c == 0) return false;
  int q = p + 1;
  plat::DigitRun run(999);
  while (q < n && digit(s[q]) && run.digits() < 3) run.add(static_cast<char>(s[q++]));
  int32_t v = 0;
  // "$TS30" is a setting, but "$TS5" has too few digits: it is refused and "S5" stays as text. The
  // L setting needs its digits as well, though their value is not used.
  if (run.digits() < 2 || run.result(&v) != plat::kNumberRead) return false;
  const int ch = channel();
  switch (c) {
    case 'W': kan::DRUdlt[ch] = v; break;
    case 'Z': kan::DRUdlw[ch] = v; break;
    case 'M': kan::DRUmar[ch] = v; break;
    case 'S': DRUszer = v; break;
    case 'K': DRUwilu = v > 0 ? v : 1; break;
    case 'L': DRUlam = 1; break;
    default: break;
  }
  *i = q;
  return true;
}

// Line ends of the source are dropped, so the layout comes from the codes and not from how the
// template is typed. Settings, "$:" remarks and "$_" with its blanks leave nothing in the output;
// other codes keep a "$", a capital letter and operands whose length codeLen must know.
void compile(const uint8_t* s, int n, std::vector<uint8_t>& out) {
  int i = 0;
  while (i < n) {
    const int c = s[i];
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '$') {
      out.push_back(static_cast<uint8_t>(c));
      ++i;
      continue;
    }
    if (i + 1 >= n) break;  // a "$" at the very end
    const int raw = s[i + 1];
    const int l = asciiUpper(raw);
    i += 2;
    switch (l) {
      case '$':
      case '*':
      case 'F':
      case 'I':
      case 'N':
      case 'P':
      case 'Z':
      case 'W':
      case 'L':
      case 'S':
        // A count or rate after "$L", "$S" or "$W" is not compiled. It follows as plain text, and
        // fill reads it when it reaches the code.
        out.push_back('$');
        out.push_back(static_cast<uint8_t>(l));
        break;
      case 'R':
        if (i < n && (asciiUpper(s[i]) == 'C' || asciiUpper(s[i]) == 'K')) {
          out.push_back('$');
          out.push_back('R');
          out.push_back(static_cast<uint8_t>(asciiUpper(s[i])));
          ++i;
        }
        break;
      case 'D':
        if (i < n && std::strchr("BWZM", asciiUpper(s[i])) && s[i] != 0) {
          out.push_back('$');
          out.push_back('D');
          // The letter keeps its case because dateCode reads the format from it: "$DB" prints the
          // year first, "$Db" the day first.
          out.push_back(s[i]);
          ++i;
        }
        break;
      case 'T':
        compileSetting(s, n, &i);
        break;
      case '/':
      case '\\':
        if (i + 1 < n && hex(s[i]) >= 0 && hex(s[i + 1]) >= 0) {
          const int b = hex(s[i]) * 16 + hex(s[i + 1]);
          // "$/24" gives the character "$" itself. It is doubled so that fill prints it instead of
          // taking it for the start of a code.
          if (b == '$') out.push_back('$');
          out.push_back(static_cast<uint8_t>(b));
          i += 2;
        }
        break;
      case ':':
        while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
        break;
      case '_':
        while (i < n && s[i] == ' ') ++i;
        break;
      case 'C':
      case 'K':
        compileSubfield(s, n, &i, l, out);
        break;
      case '?': {
        const int k = i < n ? asciiUpper(s[i]) : 0;
        if (k == 'K') {
          out.push_back('$');
          out.push_back('?');
          out.push_back('K');
          ++i;
        } else if (k == 'I' || k == 'B') {
          ++i;
          compileCondition(s, n, &i, k, out);
        } else {
          --i;  // the "?" stays as text
        }
        break;
      }
      default:
        --i;  // the "$" is dropped, the character stays
        break;
    }
  }
}

// ---------------------------------------------------------------- documents

struct Doc {
  bool ok = false;
  // The two run in parallel: entry i has its element number in one and the offset of its value in
  // text in the other.
  std::vector<int32_t> element, position;
  std::vector<uint8_t> text;
  // The identifier it was found by, and that identifier as a printout
  // shows it (OGRpokaz: "P-201" where the key holds "P 201").
  uint8_t id[kIdLen] = {};
  std::string shown;
};
Doc g_doc[2];

void loadDoc(int d) {
  Doc& doc = g_doc[d];
  doc.ok = false;
  const uint8_t* id = d == 0 ? PTRsygWL : PTRideWP;
  if (OGRdok(d, id) != 0) return;
  std::memcpy(doc.id, id, kIdLen);
  char shown[kIdLen];
  OGRpokaz(d, id, shown, kIdLen);
  int m = kIdLen;
  while (m > 0 && shown[m - 1] == ' ') --m;
  doc.shown.assign(shown, static_cast<size_t>(m));
  // Both documents are read through the same OPIdokD and PTRB2, so this one is copied out before
  // the next loadDoc replaces it.
  doc.element.assign(OPIdokD.element, OPIdokD.element + OPIdokD.count);
  doc.position.assign(OPIdokD.position, OPIdokD.position + OPIdokD.count);
  doc.text.assign(reinterpret_cast<const uint8_t*>(PTRB2), reinterpret_cast<const uint8_t*>(PTRB2) + OPIdokD.textEnd);
  doc.text.push_back(kEnd);
  doc.ok = true;
}

const uint8_t* docText(const Doc& doc, size_t i, int* len) {
  const uint8_t* t = doc.text.data() + doc.position[i];
  const uint8_t* end = doc.text.data() + doc.text.size();
  int n = 0;
  while (t + n < end && t[n] != kEnd && t[n] != kSep) ++n;
  *len = n;
  return t;
}

bool isSubfield(int d, int e) { return CZYpole(e, d) != 0; }

// ---------------------------------------------------------------- filling

int32_t g_today = 0;
bool g_todayOk = false;

void decimal(int64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
  PRItek3Z(b);
}

// A day number as a date: YYYY.MM.DD (upper) or DD.MM.YYYY, its year the
// day's own (DatBi8).
void date(int32_t day, bool upper) {
  char d[8];
  if (DatBi8(day, d) != 0) return;
  // A date takes 10 columns and is not split: with a width of 80 it still fits at column 69, while
  // at column 70 it starts a new line.
  if (kan::DRUnrk + 10 >= lineWidth()) PRIfnl();
  char b[16];
  if (upper) std::snprintf(b, sizeof b, "%.4s.%.2s.%.2s", d, d + 4, d + 6);
  else std::snprintf(b, sizeof b, "%.2s.%.2s.%.4s", d + 6, d + 4, d);
  PRItek3Z(b);
}

void openEnded() {
  if (kan::DRUnrk + 12 >= lineWidth()) PRIfnl();
  PRItek3Z("bezterminowo");
}

void dateCode(int letter) {
  const bool upper = letter >= 'A' && letter <= 'Z';
  const int l = asciiUpper(letter);
  // A receipt takes its dates from today and REWokr and does not look at a loan block; "$DM"
  // prints nothing there.
  if (JAKtxt == 1) {
    if (!g_todayOk) return;
    if (l == 'B' || l == 'W') date(g_today, upper);
    if (l == 'Z' && REWokr != -1) {
      if (REWokr == kOpenEnded) openEnded();
      else date(g_today + REWokr, upper);
    }
    return;
  }
  const LoanBlock b = blokWL();
  switch (l) {
    case 'B':
      if (g_todayOk) date(g_today, upper);
      break;
    case 'W': date(b.day, upper); break;
    case 'Z':
      if (b.period == kOpenEnded) openEnded();
      else date(b.day + b.period, upper);
      break;
    case 'M':
      if (b.reminders > 0) date(b.day + b.latest, upper);
      else PRItek3Z("---");
      break;
    default: break;
  }
}

// "$W": the rate as text at t[*p]; the fine printed.
void fineCode(const uint8_t* t, int n, int* p) {
  // The rate is gathered as a whole number with its decimal places counted in after. "0.50" gives
  // rate 50 and after 2; at 3 days overdue the amount is 150, passed to KARkwota with 2 places.
  // The decimal mark counts among the 8 characters. Without a valid today the days stay 0 and so
  // does the fine.
  plat::DigitRun digits(99999999);  // at most 8 places
  int after = -1;
  int used = 0;
  while (*p < n && used < 8) {
    const int c = t[*p];
    if (digit(c)) {
      digits.add(static_cast<char>(c));
      if (after >= 0) ++after;
    } else if ((c == '.' || c == ',') && after < 0) {
      after = 0;
    } else {
      break;
    }
    ++*p;
    ++used;
  }
  int64_t rate = 0;
  digits.result(&rate);
  int32_t days = 0;
  if (g_todayOk) {
    const LoanBlock b = blokWL();
    days = DniPrzetrz(b.day, b.period, g_today);
  }
  const int64_t amount = days > 0 ? rate * days : 0;
  PRItek3Z((after <= 0 ? std::to_string(amount) : KARkwota(amount, after)).c_str());
}

// "$L" or "$S" with its count as text at t[*p].
void linesOrBlanks(bool lines, const uint8_t* t, int n, int* p) {
  int count = 1;
  bool to = false;
  if (*p < n && digit(t[*p])) {
    count = t[(*p)++] - '0';
  } else if (*p + 1 < n && t[*p] == ':' && digit(t[*p + 1])) {
    plat::DigitRun run(99);
    run.add(static_cast<char>(t[*p + 1]));
    *p += 2;
    if (*p < n && digit(t[*p])) run.add(static_cast<char>(t[(*p)++]));
    run.result(&count);
    to = true;
  }
  if (lines) {
    if (to) count = count - kan::DRUnrw;
    if (to && count < 1) count = 1;
    const int pageLines = kan::DRUdlt[channel()];
    if (!fileFlag() && pageLines > 0) {
      // Stops short of the page end so that the lines asked for do not run over to the next page:
      // with 60 lines a page and 50 used, "$L20" ends only 9. At least one line is ended, and on
      // the last line that one turns the page.
      const int left = pageLines - 1 - kan::DRUnrw;
      if (count > left) count = left > 1 ? left : 1;
    }
    for (int k = 0; k < count && !g_full; ++k) PRIfnl();
  } else {
    if (to) count = count - kan::DRUnrk;
    if (to && count < 1) count = 1;
    const int left = lineWidth() - kan::DRUnrk;
    if (count > left) count = left > 0 ? left : 0;
    for (int k = 0; k < count && !g_full; ++k) PRIchZ(' ');
  }
}

// One subfield value, word by word.  Returns false when a cut width ended
// the value ("...").
bool value(const uint8_t* s, int n, int width) {
  std::string v;
  for (int k = 0; k < n; ++k) {
    int c = s[k];
    if (c == '|' || c == 0xBA) continue;
    // "~" and the character after it are left out, except in a text with JAKtxt 0 when
    // kOpt1RemindersRaw is set.
    if (c == '~' && !(JAKtxt == 0 && (opcje.NIEdru1 & kOpt1RemindersRaw))) {
      ++k;
      continue;
    }
    if (!JAKtxt1) c = KodZnak(c, 2);
    v.push_back(static_cast<char>(c));
  }
  const int cut = width >= 135 ? 255 - width : 0;
  const int indent = width > 0 && width <= 120 ? width : 0;
  size_t i = 0;
  while (i < v.size() && !g_full) {
    if (v[i] == ' ') {
      PRIchZ(' ');
      ++i;
      continue;
    }
    size_t j = i;
    while (j < v.size() && v[j] != ' ') ++j;
    const int len = static_cast<int>(j - i);
    if (cut > 0 && kan::DRUnrk + len >= cut) {
      if (!DRUlam) {
        PRItek3Z("...");
        return false;
      }
      PRIfnl();
    }
    // Wraps before the word, not inside it. At column 0 nothing is done, as a word longer than the
    // line would only leave an empty line above it.
    if (kan::DRUnrk > 0 && kan::DRUnrk + len >= lineWidth()) TXTwypiY(len, indent);
    for (; i < j; ++i) PRIchZ(static_cast<uint8_t>(v[i]));
  }
  return true;
}

const char* separator() {
  switch (REWsep) {
    case 1: return "; ";
    case 2: return " ; ";
    case 3: return " * ";
    default: return " ";
  }
}

// Whether the copy with this identifier text is lent now.
bool lent(const uint8_t* idText) {
  uint8_t key[32];
  if (KLUbud(idText, key, 0) != 0) return false;
  // OPIindWL is saved around SPRwyp and put back, so that the look-up leaves it unchanged for the
  // rest of the fill.
  uint8_t keep[sizeof OPIindWL];
  std::memcpy(keep, OPIindWL, sizeof keep);
  const bool yes = SPRwyp(key) == 0;
  std::memcpy(OPIindWL, keep, sizeof keep);
  return yes;
}

void subfieldCode(int d, int e, int sel, int width) {
  const Doc& doc = g_doc[d];
  if (!doc.ok) {
    PRItek3Z(" ??? ");
    return;
  }
  // Goes back from a subfield to the field that owns it. An occurrence of that field is its own
  // entry and the subfield entries after it, up to the next entry that is no subfield.
  int f = e;
  while (f > 0 && isSubfield(d, f)) --f;
  const int ide = nrjox[0];
  int idField = ide;
  while (idField > 0 && isSubfield(0, idField)) --idField;
  // N means "copies not lent" and needs the identifier in the same field of the book's document;
  // anywhere else it falls back to the first occurrence.
  if (sel == 'N' && !(d == 0 && (e == ide || f == idField))) sel = '1';
  // The occurrences of F: [start, end) in the directory.
  std::vector<std::pair<size_t, size_t>> occ;
  for (size_t i = 0; i < doc.element.size(); ++i) {
    if (doc.element[i] != f) continue;
    size_t j = i + 1;
    while (j < doc.element.size() && isSubfield(d, doc.element[j])) ++j;
    occ.emplace_back(i, j);
  }
  auto idOf = [&](std::pair<size_t, size_t> o, const uint8_t** t) {
    for (size_t k = o.first; k < o.second; ++k) {
      if (doc.element[k] != ide) continue;
      int len;
      *t = docText(doc, k, &len);
      return true;
    }
    return false;
  };
  auto print = [&](std::pair<size_t, size_t> o, bool* first, const char* sep) {
    for (size_t k = o.first; k < o.second && !g_full; ++k) {
      if (doc.element[k] != e) continue;
      if (!*first) PRItek3Z(sep);
      *first = false;
      int len;
      const uint8_t* t = docText(doc, k, &len);
      if (!value(t, len, width)) return false;
    }
    return true;
  };
  bool first = true;
  if (sel == 'N') {
    for (auto o : occ) {
      const uint8_t* t = nullptr;
      // An occurrence without an identifier cannot be looked up and is printed as if it were not
      // lent.
      if (idOf(o, &t) && lent(t)) continue;
      if (!print(o, &first, separator())) return;
    }
    return;
  }
  if (sel == 'I') {
    for (auto o : occ) {
      const uint8_t* t = nullptr;
      uint8_t key[32];
      if (!idOf(o, &t) || KLUbud(t, key, 0) != 0 || std::memcmp(key, PTRsygWL, 32) != 0) continue;
      print(o, &first, " ");
      return;
    }
    return;
  }
  const size_t nth = static_cast<size_t>(sel - '0');
  if (nth >= 1 && nth <= occ.size()) print(occ[nth - 1], &first, " ");
}

bool hasField(int d, int e) {
  const Doc& doc = g_doc[d];
  if (!doc.ok) return false;
  for (int32_t el : doc.element)
    if (el == e) return true;
  return false;
}

// The compiled length of the code at t[p].
int codeLen(const uint8_t* t, int n, int p) {
  if (t[p] != '$' || p + 1 >= n) return 1;
  // These lengths must agree with the bytes compile writes. A new code with operands needs its
  // length here, or fill and findCode would read the operands as text or codes.
  switch (t[p + 1]) {
    case 'R':
    case 'D': return 3;
    case 'C':
    case 'K': return 6;
    case '?': return p + 2 < n && t[p + 2] == 'K' ? 3 : 6;
    default: return 2;
  }
}

// The next "$" code of kind `what` (second byte) at or after p.
int findCode(const uint8_t* t, int n, int p, int what) {
  while (p < n) {
    // Returns n when there is none, so callers can use the result as the end of a range.
    if (t[p] == '$' && p + 1 < n && t[p + 1] == what) return p;
    p += codeLen(t, n, p);
  }
  return n;
}

// Fills t[from, to).
void fill(const uint8_t* t, int to, int from) {
  // The end comes before the start in the parameters: fill(t, q, p) fills from p up to q.
  int p = from;
  while (p < to && !g_full) {
    const int c = t[p];
    if (c != '$' || p + 1 >= to) {
      PRIchZ(c);
      ++p;
      continue;
    }
    const int k = t[p + 1];
    const int len = codeLen(t, to, p);
    switch (k) {
      case '$': PRIchZ('$'); break;
      case '*':
      case 'P': break;
      case 'F': PRIfff(); break;
      case 'I': {
        // The book's identifier as its document shows it; decoded from
        // the key when the document was not read.
        const Doc& book = g_doc[0];
        char b[40];
        int m = 0;
        if (book.ok && std::memcmp(book.id, PTRsygWL, kIdLen) == 0) {
          m = static_cast<int>(book.shown.size());
          std::memcpy(b, book.shown.data(), static_cast<size_t>(m));
        } else {
          m = 32;
          while (m > 0 && PTRsygWL[m - 1] == 0) --m;
          KLUdek(PTRsygWL, b, m);
        }
        for (int i = 0; i < m; ++i) {
          const int ch = static_cast<uint8_t>(b[i]);
          PRIchZ(JAKtxt1 ? ch : KodZnak(ch, 2));
        }
        break;
      }
      case 'N': decimal(blokWL().reminders); break;
      case 'R': decimal(t[p + 2] == 'C' ? nrdok[1] : nrdok[0]); break;
      case 'Z': {
        if (REWokr == -1) break;
        int m = 0;
        while (m < 32 && REWkom[m] != 0) ++m;
        // With all 32 places taken the remark may end inside a word, so it is cut back to just
        // after its last blank. Without a blank nothing of it prints.
        if (m == 32) {
          while (m > 0 && REWkom[m - 1] != ' ') --m;
        }
        for (int i = 0; i < m; ++i) PRIchZ(static_cast<uint8_t>(REWkom[i]));
        break;
      }
      case 'D': dateCode(t[p + 2]); break;
      case 'W': {
        int q = p + 2;
        fineCode(t, to, &q);
        p = q;
        // fineCode has already moved past the rate text, so the usual step by len is left out
        // here, as it is for "$L" and "$S".
        continue;
      }
      case 'L':
      case 'S': {
        int q = p + 2;
        linesOrBlanks(k == 'L', t, to, &q);
        p = q;
        continue;
      }
      case 'C':
      case 'K':
        subfieldCode(k == 'C' ? 1 : 0, t[p + 2] * 128 + t[p + 3], t[p + 4], t[p + 5]);
        break;
      case '?': {
        if (t[p + 2] == 'K') break;
        const int d = t[p + 3] == 'C' ? 1 : 0;
        const bool has = hasField(d, t[p + 4] * 128 + t[p + 5]);
        if (has != (t[p + 2] == 'I')) {
          p = findCode(t, to, p + len, '?');
          continue;
        }
        break;
      }
      default: break;
    }
    p += len;
  }
}

}  // namespace

// ---------------------------------------------------------------- REWwyn

void PRIchZ(int c) {
  // At the bound further characters are dropped and g_full is set, which the filling loops test to
  // stop. The column counts on for any character, control ones too, so PRIfnl and PRIfff set it
  // back to 0 at their end.
  if (REWlic < kTxtMax) REWwyn[REWlic++] = static_cast<uint8_t>(c);
  else g_full = true;
  ++kan::DRUnrk;
}

void PRItek2Z(const char* text, int flag) {
  PRItek2a(text, flag, PRIchZ);
}

void PRItek3Z(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) PRIchZ(*p);
}

void PRIfnl() {
  const int pageLines = kan::DRUdlt[channel()];
  ++kan::DRUnrw;
  // Pages apply only when the channel does not go to a file. With 60 lines a page the 60th line
  // end first calls PRIfff, which starts the line count again.
  if (!fileFlag() && pageLines > 0 && kan::DRUnrw >= pageLines) PRIfff();
  PRIchZ('\n');
  if (!fileFlag()) {
    PRIchZ('\r');
    for (int i = 0; i < kan::DRUmar[channel()]; ++i) PRIchZ(' ');
  }
  // Reset after the margin is written, so margin blanks do not count towards the line width.
  kan::DRUnrk = 0;
}

void PRIfff() {
  // With no line counted yet the page is still at its top, and a form feed would give an empty
  // page.
  if (kan::DRUnrw > 0) PRIchZ('\f');
  kan::DRUnrw = 0;
  if (fileFlag()) {
    PRIchZ('\n');
  } else {
    PRIchZ('\r');
    for (int i = 0; i < kan::DRUmar[channel()]; ++i) PRIchZ(' ');
  }
  kan::DRUnrk = 0;
}

void TXTwypiY(int width, int indent) {
  if (kan::DRUnrk + width < lineWidth()) return;
  PRIfnl();
  for (int i = 0; i < indent; ++i) PRIchZ(' ');
}

// ---------------------------------------------------------------- compile

int TXTczyt(int kind) {
  kind = kind ? 1 : 0;
  TextTemplate& tt = TXTszab[kind];
  // The template is compiled with mask 0 in force for both databases; the masks in use before are
  // put back at the end, and failing to do so makes the whole call fail.
  int keepMask[2] = {nrmasD[0], nrmasD[1]};
  for (int d = 0; d < 2; ++d)
    if (CZYTopin(d, 0) != 0) return -1;
  std::vector<uint8_t> src(kTxtRoom);
  plat::lseek(TXTfd, 0, SEEK_SET);
  int32_t got = TXTfd >= 0 ? plat::read_input(TXTfd, src.data(), kTxtRoom) : -1;
  int rc = 0;
  if (got < 0) {
    BLAN(kind ? 30 : 25);
    rc = -1;
  } else {
    if (got >= kTxtRoom) BLAN(735);
    // The defaults must be set before compile, because "$T" codes change them while the template
    // is read.
    DRUszer = 1000;
    DRUwilu = 1;
    DRUlam = 0;
    std::vector<uint8_t> out;
    compile(src.data(), got, out);
    if (out.size() > static_cast<size_t>(kTxtRoom)) out.resize(kTxtRoom);
    // A template that compiles to nothing (empty, or only "$:") leaves an
    // empty text: out.data() may then be null.
    if (!out.empty()) std::memcpy(tt.text, out.data(), out.size());
    // The text may be exactly kTxtRoom long, so tt.text needs one byte more than that for this
    // zero.
    tt.text[out.size()] = 0;
    tt.length = static_cast<int32_t>(out.size());
    // Copies go side by side only when one takes at most 60 columns. Without a "$TS" the width is
    // still 1000, so "$TK" alone has no effect.
    if (DRUszer > 60) DRUwilu = 1;
  }
  for (int d = 0; d < 2; ++d)
    if (CZYTopin(d, keepMask[d]) != 0) rc = -1;
  return rc;
}

// ---------------------------------------------------------------- fill

int TXTwypi(int section) {
  const TextTemplate& tt = TXTszab[JAKtxt ? 1 : 0];
  if (tt.length < 0) return -1;
  g_full = false;
  g_todayOk = USTdat() == 0;
  if (g_todayOk) std::memcpy(&g_today, Daty + 8, sizeof g_today);
  // Section 1 reads the reader's document and section 2 the book's; section 3 reads neither and
  // uses what the earlier calls left in g_doc.
  if (section == 0 || section == 1) loadDoc(1);
  if (section == 0 || section == 2) loadDoc(0);
  const uint8_t* t = tt.text;
  const int n = tt.length;
  if (section == 0) {
    int p = 0;
    while (p < n && !g_full) {
      const int q = findCode(t, n, p, '*');
      fill(t, q, p);
      p = q + 2;
    }
  } else {
    // "$*" parts the template into sections. In "A$*B$*C" the marks are at 1 and 4, so section 2
    // is the range 3 to 4. Where the mark opening section 2 or 3 is missing, the range stays the
    // whole template.
    const int s1 = findCode(t, n, 0, '*');
    const int s2 = s1 < n ? findCode(t, n, s1 + 2, '*') : n;
    const int s3 = s2 < n ? findCode(t, n, s2 + 2, '*') : n;
    int from = 0, to = n;
    if (section == 1) {
      to = s1;
    } else if (section == 2) {
      if (s1 < n) from = s1 + 2, to = s2;
    } else if (section == 3) {
      if (s2 < n) from = s2 + 2, to = s3;
    }
    // Section 3 may begin with "$P" and a digit: the text up to the next "$P" is repeated for the
    // places TXTlic leaves free. With "$P5" and TXTlic 2 it is filled three times, with TXTlic 5
    // or more not at all.
    if (section == 3 && from + 2 < to && t[from] == '$' && t[from + 1] == 'P' && digit(t[from + 2])) {
      const int d = t[from + 2] - '0';
      const int end = findCode(t, to, from + 3, 'P');
      for (int k = TXTlic; k < d && !g_full; ++k) fill(t, end, from + 3);
      from = end < to ? end + 2 : to;
    }
    fill(t, to, from);
  }
  if (g_full) {
    BLAN(735);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- output

namespace {

// REWwyn's lines with copies side by side, each line ended by eol.
std::string sideBySide(const char* eol) {
  std::string out;
  const int copies = DRUwilu > 1 ? DRUwilu : 1;
  bool dropped = false;
  int32_t p = 0;
  while (p < REWlic) {
    std::string line;
    while (p < REWlic && REWwyn[p] != '\n') {
      const uint8_t c = REWwyn[p++];
      if (c == '\r') continue;
      // A form feed inside a line would be repeated with each copy, so it is taken out and a
      // single one is put after the whole text.
      if (c == '\f' && copies > 1) {
        dropped = true;
        continue;
      }
      line.push_back(static_cast<char>(c));
    }
    const bool ended = p < REWlic;
    if (ended) ++p;
    if (line.empty()) {
      if (ended) out += eol;
      continue;
    }
    for (int k = 0; k < copies; ++k) {
      std::string copy = line;
      // Each copy but the last is padded so that the next starts at a fixed column: with DRUszer
      // 30 and two copies "abc" gives "abc", 27 blanks and "abc". A longer line is not cut.
      if (k + 1 < copies && static_cast<int>(copy.size()) < DRUszer) copy.resize(static_cast<size_t>(DRUszer), ' ');
      out += copy;
    }
    out += eol;
  }
  if (dropped) out += '\f';
  return out;
}

}  // namespace

int PRIrew(int flag) {
  const std::string s = sideBySide(fileFlag() ? "\n" : "\r\n");
  for (char c : s) PRIch(static_cast<uint8_t>(c));
  if (flag == 1 && (opcje.NIEdru3 & kOpt3ReceiptMessage)) BLAN(570);
  return 0;
}

int PRIrew2() {
  // Sema(0) and Sema(1) bracket the writing of the file. There must be no return between them,
  // which is why errors are kept in h and err and reported afterwards.
  if (Sema(0) != 0) return -1;
  const std::string s = sideBySide("\r\n");
  const int flags = O_WRONLY | O_CREAT | (opcje.REWovr ? O_APPEND : O_TRUNC);
  const int h = plat::open("rewersy.txt", flags, 0664);
  int err = 0;
  if (h >= 0) {
    if (!plat::write_whole(h, s.data(), static_cast<uint32_t>(s.size()))) err = errno;
    // The first error is kept: a failing close does not replace the error of a failed write.
    if (plat::close(h) != 0 && err == 0) err = errno;
  }
  Sema(1);
  // The receipt is not lost silently: the operator is told.
  if (h < 0) return BLAN(430);
  if (err != 0) return BLANzapis(err);
  BLAN(565);
  if (!(opcje.NIEdru3 & kOpt3NoEditRewersy)) plat::view_text("rewersy.txt");
  return 0;
}

bool REWjest() { return TXTszab[1].length >= 0 && kan::DRUdlw[2] > 0; }

int REWlad() {
  // Cleared first, so that REWjest says no when no template is named or it cannot be opened.
  TXTszab[1].length = -1;
  if (opcje.REWbuf[0] == 0) return 0;
  // A template is read to its room (TXTczyt: 0735 says a longer one is
  // cut) from a plain file only.
  const int h = plat::open_plain(opcje.REWbuf);
  if (h < 0) {
    BLAwejN(465, opcje.REWbuf);
    return -1;
  }
  // Defaults of the receipt channel, set before compiling because the template's own "$TW", "$TZ"
  // and "$TM" may replace them.
  kan::DRUdlt[2] = 60;
  kan::DRUdlw[2] = 80;
  kan::DRUmar[2] = 0;
  kan::DRUkom[2] = 0;
  const int keep = DRUwsk;
  // compileSetting stores into the current channel, so channel 2 has to be current while the
  // receipt template compiles.
  DRUwsk = 2;
  TXTfd = h;
  const int rc = TXTczyt(1);
  TXTfd = -1;
  DRUwsk = keep;
  plat::close_settled(h);
  if (rc != 0) {
    kan::DRUdlw[2] = 0;
    TXTszab[1].length = -1;
    return -1;
  }
  return 0;
}

int REWwyk() {
  if (!REWjest()) return -1;
  const int keepCh = DRUwsk;
  const int keepWidth = kan::DRUdlw[2];
  DRUwsk = 2;
  REWlic = 0;
  kan::DRUnrk = 0;
  kan::DRUnrw = 0;
  // A line must not be wider than one copy's column, or the copies beside it would be pushed to
  // the right. The template's own width is put back after the fill.
  if (kan::DRUdlw[2] > DRUszer) kan::DRUdlw[2] = DRUszer;
  const int keepKind = JAKtxt;
  JAKtxt = 1;
  const int rc = TXTwypi(0);
  JAKtxt = keepKind;
  kan::DRUdlw[2] = keepWidth;
  DRUwsk = keepCh;
  int out = -1;
  // A receipt cut at the bound (rc 1) still goes out; only a failed fill is held back.
  if (rc >= 0) out = opcje.DRUpfi[2] ? WPIbazZ() : PRIrew2();
  // The period holds for one receipt: the caller must set REWokr again before the next.
  REWokr = -1;
  return out;
}

}  // namespace loans
