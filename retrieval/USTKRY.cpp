// Questions: the image of the current question, stored questions, the
// standard question and question files.
#include "retrieval/USTKRY.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/description.h"

uint8_t OPIpyt[kOPIpytSize];

int wskbaz = 0;

// ------------------------------------------------------- question file lines

namespace {

// A decimal number and its NUL at offset at.
void putNumber(char* line, int at, int32_t v) {
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", v);
  std::memcpy(line + at, digits, static_cast<size_t>(n));
  line[at + n] = 0;
}

// The decimal digits at offset at, up to `limit` (exclusive) or the first
// other byte: the number, or -1 when there is no digit.
int32_t getNumber(const char* line, int at, int limit) {
  if (limit <= at) return -1;
  int32_t v = 0;
  // The fields are a few places wide: no run of them passes the bound.
  return plat::number_digits(std::string_view(line + at, static_cast<size_t>(limit - at)), INT32_MAX, &v) ==
                 plat::kNumberRead
             ? v
             : -1;
}

constexpr int kValueAt = 15;

}  // namespace

void packPytHead(const PytHead& h, char out[kPytHead]) {
  std::memset(out, ' ', kPytHead);
  std::memcpy(out, "PYT", 3);
  putNumber(out, 10, h.mode);
  putNumber(out, 14, h.action == 10 ? 0 : h.action);
  putNumber(out, 18, h.count);
  out[kPytHead - 1] = '\n';
}

void packPytRow(const PytRow& r, char out[kPytRow]) {
  std::memset(out, ' ', kPytRow);
  putNumber(out, 0, r.element);
  putNumber(out, 5, r.kind);  // after the element: a fifth digit's NUL gives way
  putNumber(out, 8, r.state);
  out[12] = static_cast<char>(r.op);
  out[13] = static_cast<char>(r.op2);
  for (int j = 0; j < 40; ++j) putNumber(out, kValueAt + 4 * j, r.value[j]);
  out[kPytRow - 1] = '\n';
}

bool unpackPytHead(const char in[kPytHead], PytHead& h) {
  if (std::memcmp(in, "PYT", 3) != 0) return false;
  h.mode = getNumber(in, 10, 14);
  h.action = getNumber(in, 14, 18);  // not read when the caller fixes it
  h.count = getNumber(in, 18, kPytHead);
  return h.mode >= 0 && h.count >= 0;
}

bool unpackPytRow(const char in[kPytRow], PytRow& r) {
  r.element = getNumber(in, 0, 5);
  r.kind = getNumber(in, 5, 8);
  r.state = getNumber(in, 8, 12);
  r.op = static_cast<uint8_t>(in[12]);
  r.op2 = static_cast<uint8_t>(in[13]);
  bool ok = r.element >= 0 && r.kind >= 0 && r.state >= 0;
  for (int j = 0; j < 40; ++j) {
    r.value[j] = getNumber(in, kValueAt + 4 * j, kValueAt + 4 * j + 4);
    ok = ok && r.value[j] >= 0;
  }
  return ok;
}

// ---------------------------------------------------------------- the image

namespace {

uint8_t* imageRow(int r) { return OPIpyt + 1 + 5 * r; }

bool pattern(int op) { return op == '@' || op == '^'; }

constexpr uint8_t kEmptyCell = 176;

// An element the open database knows for a row of this kind.
bool knownElement(int kind, int e) {
  switch (kind) {
    case 0: return e >= 0 && e < OPIindI.count;
    case 1: return e == kAnyElement || (e >= 0 && e < OPIstr.count);
    case 2: return e >= kSysFirst && e <= kSysLast;
    default: return false;
  }
}

}  // namespace

int USTkry8() {
  const int n = KRYTile() > kKrytCriteria ? kKrytCriteria : KRYTile();
  OPIpyt[0] = static_cast<uint8_t>(n < 0 ? 0 : n);
  std::memset(OPIpyt + 1, 0, 5 * kKrytCriteria);
  for (int r = 0; r < n; ++r) {
    uint8_t* m = imageRow(r);
    m[0] = static_cast<uint8_t>(KRYel(r) & 0xFF);
    m[1] = static_cast<uint8_t>((KRYel(r) >> 8) & 0xFF);
    m[2] = static_cast<uint8_t>(KRYkind(r));
    m[3] = static_cast<uint8_t>(KRYop(r));
    m[4] = static_cast<uint8_t>(KRYop2(r));
    // The marker that keeps a pattern's leading star.
    if (pattern(KRYop(r)) && KRYval(r)[0] == '*') m[4] = m[3];
  }
  return 0;
}

int USTkry9() {
  const int n = OPIpyt[0] > kKrytCriteria ? kKrytCriteria : OPIpyt[0];
  KRYTileU(n);
  for (int r = 0; r < n; ++r) {
    const uint8_t* m = imageRow(r);
    KRYnew(r, m[2], static_cast<int16_t>(m[0] | (m[1] << 8)), m[3], m[4]);
    if (pattern(m[3])) {
      std::memset(KRYval(r), kEmptyCell, kKrytTyped);
      if (m[4] == m[3]) {
        KRYval(r)[0] = '*';
        KRYop2U(r, ' ');
      }
    }
  }
  return 0;
}

int USTkry3(int reload) {
  if (reload && CZYTopip(0) != 0) {
    OPIorg.questionRec = 0;
    NRszu = -1;
    return -1;
  }
  if (NRszu < 1 || NRszu > kQuestions) return -1;
  static StoredQuestion q[kQuestions];
  unpackQuestions(BUFOR, q);
  const StoredQuestion& s = q[NRszu - 1];
  const int count = s.header & 0x1F;
  wsklub = (s.header >> 5) & 3;
  if (wsklub > 2) wsklub = 0;
  int n = 0;
  std::memset(OPIpyt, 0, sizeof OPIpyt);
  for (int r = 0; r < count && r < kKrytCriteria; ++r) {
    QuestionRow row = s.rows[r];
    int e = row.elementLow | (row.elementHigh << 8);
    if (row.kind == 0) {
      // Stored by IndexTable number, held by position in the list.
      e = DAJopiI(e);
      if (e < 0) continue;
    }
    uint8_t* m = imageRow(n++);
    m[0] = static_cast<uint8_t>(e & 0xFF);
    m[1] = static_cast<uint8_t>((e >> 8) & 0xFF);
    m[2] = row.kind;
    m[3] = row.op;
    m[4] = row.op2;
  }
  OPIpyt[0] = static_cast<uint8_t>(n);
  std::memcpy(OPIpyt + kOPIpytName, s.name, sizeof s.name);
  KRYTileU(0);
  return 0;
}

int USTkry4() {
  int n = 0;
  for (int p = 0; p < OPIindI.count && p < kMaxIndexes && n < kKrytCriteria; ++p) {
    if (OPIindI.slot[p] != 0) break;
    KRYnew(n++, 0, p, ' ', ' ');
  }
  KRYTileU(n);
  std::memset(OPIpyt + kOPIpytName, ' ', kOPIpytSize - kOPIpytName);
  return USTkry8();
}

// ------------------------------------------------------------ question files

namespace {

// The name of a question file (default extension "pyt") on row 21: an
// input must exist (message 285), an output must not (message 590).  True
// with the name in ROBtmp; false for an empty answer.
bool askFile(bool output) {
  char saved[sizeof ROZdom];
  std::memcpy(saved, ROZdom, sizeof saved);
  std::memcpy(ROZdom, "pyt", 4);
  int rc;
  for (;;) {
    rc = CZYTnaz1(21, output ? 7 : 6, 0);
    if (rc == -1 || rc == (output ? 0 : 1)) break;
    if (rc == (output ? 1 : 0)) BLAN(output ? 590 : 285);
  }
  std::memcpy(ROZdom, saved, sizeof saved);
  return rc != -1;
}

bool writeQuestion(std::FILE* f) {
  PytHead h{wsklub, szulic, KRYTile()};
  char line[kPytRow];
  packPytHead(h, line);
  bool ok = std::fwrite(line, 1, kPytHead, f) == static_cast<size_t>(kPytHead);
  for (int r = 0; r < KRYTile() && ok; ++r) {
    PytRow row{KRYel(r), KRYkind(r), KRYstate(r), static_cast<uint8_t>(KRYop(r)),
               static_cast<uint8_t>(KRYop2(r)), {}};
    for (int j = 0; j < 40; ++j) row.value[j] = KRYval(r)[j];
    packPytRow(row, line);
    ok = std::fwrite(line, 1, kPytRow, f) == static_cast<size_t>(kPytRow);
  }
  return ok;
}

// The whole file read and checked: head, then every row.
bool readQuestion(std::FILE* f, PytHead& h, PytRow rows[kKrytCriteria]) {
  char line[kPytRow];
  if (std::fread(line, 1, kPytHead, f) != static_cast<size_t>(kPytHead) || !unpackPytHead(line, h)) return false;
  if (h.mode > 2 || (szulic != 10 && (h.action < 0 || h.action > 3))) return false;
  if (h.count < 1 || h.count > kKrytCriteria) return false;
  for (int r = 0; r < h.count; ++r) {
    PytRow& row = rows[r];
    if (std::fread(line, 1, kPytRow, f) != static_cast<size_t>(kPytRow) || !unpackPytRow(line, row)) return false;
    if (row.kind > 2 || row.state > 3 || !knownElement(row.kind, row.element)) return false;
    for (int j = 0; j < 40; ++j)
      if (row.value[j] > 255) return false;
  }
  return true;
}

}  // namespace

int PISZkry(int check) {
  if (MOVkry(check) != 0) return -1;
  if (KRYTile() <= 0) {
    BLAN(240);
    return -1;
  }
  if (askFile(true)) {
    std::FILE* f = plat::fopen(ROBtmp, "w");
    bool ok = f != nullptr && writeQuestion(f);
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (!ok) {
      // The file was new: one not written whole is not left.
      const int err = errno;
      if (f != nullptr) plat::remove(ROBtmp);
      errno = err;
      BLAwewyN(75);
    }
  }
  USTdisp();
  return 0;
}

int USTkry6() {
  KRYTileU(0);
  if (!askFile(false)) return -1;
  // A plain file only (read to the rows a question holds, no further), in
  // text mode as it was written.
  std::FILE* f = plat::fopen_input(ROBtmp, INT64_MAX, true);
  if (f == nullptr) {
    BLAwejN(500, ROBtmp);
    return -1;
  }
  PytHead h{};
  static PytRow rows[kKrytCriteria];
  const bool ok = readQuestion(f, h, rows);
  std::fclose(f);
  if (!ok) {
    BLAN(500);
    return -1;
  }
  // Only a file found sound is taken.
  wsklub = h.mode;
  if (szulic != 10) szulic = h.action;
  for (int r = 0; r < h.count; ++r) {
    KRYnew(r, rows[r].kind, rows[r].element, rows[r].op, rows[r].op2);
    KRYstateU(r, rows[r].state);
    for (int j = 0; j < 40; ++j) KRYval(r)[j] = static_cast<uint8_t>(rows[r].value[j]);
  }
  KRYTileU(h.count);
  return 0;
}

// ------------------------------------------------------- choosing a question

namespace {

constexpr int kLast = 0, kStandard = 33, kOwn = 34, kFromFile = 35;

bool stored(int n) { return n >= 1 && n <= kQuestions && PYTmas[n - 1] != 0; }

// The stored question after (step 1) or before (step -1) n, 0 none.
int storedNext(int n, int step) {
  for (int m = n + step; m >= 1 && m <= kQuestions; m += step)
    if (stored(m)) return m;
  return 0;
}

// Down and Right: 33, 34, 35, the stored questions, 33 again.
int nextChoice(int c) {
  if (c == kStandard) return kOwn;
  if (c == kOwn) return kFromFile;
  const int n = storedNext(c == kFromFile || c == kLast ? 0 : c, 1);
  return n ? n : kStandard;
}

// Up and Left: the other way round; from the first stored question to 35.
int prevChoice(int c) {
  if (c == kFromFile) return kOwn;
  if (c == kOwn) return kStandard;
  if (c == kLast) return kFromFile;
  const int n = storedNext(c == kStandard ? kQuestions + 1 : c, -1);
  return n ? n : kFromFile;
}

// The choices from line 4 with a bar on the current one; the prompt on
// line 2.  The column after the prompt.
int showChoices() {
  CLREKR();
  static StoredQuestion q[kQuestions];
  unpackQuestions(BUFOR, q);
  int line = 4;
  auto choice = [&](int c, const char* text) {
    const int at = line * 100 + 5;
    if (c >= 1 && c <= kQuestions) {
      EKRpri1a(at, "pytanie $$:", c);
      char name[41] = {};
      for (int k = 0; k < 40 && q[c - 1].name[k]; ++k) name[k] = q[c - 1].name[k];
      EKRpri0(line * 100 + 19, name, 40);
    } else {
      EKRpri1(at, text);
    }
    if (c == NRszu) DISPonof(line, 5, 54);
    ++line;
  };
  if (NRszu != -1) choice(kLast, "P      ( 0):  ostatnio ustawione pytanie");
  // Room is kept for the three choices that follow the stored questions.
  for (int n = 1; n <= kQuestions && line < 21; ++n)
    if (stored(n)) choice(n, "");
  choice(kStandard, MZ("I      (33):  standardowe (wg indeksów)"));
  choice(kOwn, MZ("W      (34):  własne - wspomagane przez QEL"));
  choice(kFromFile, MZ("C      (35):  czytane ze zbioru zewnętrznego"));
  int w = EKRpri1(200, "Podaj nr pytania (");
  if (NRszu != -1) w += EKRpri1(200 + w, "#A");
  w += EKRpri1(200 + w, MZ("\"Esc\" lub F10 - rezygnować)   "));
  return w;
}

// One answer of the choice: the question chosen, -1 to ask again, -2 left.
int answer(int a) {
  const bool known = NRszu != -1;
  if (a >= 0) {
    if (a >= 1 && a <= kQuestions) {
      if (stored(a)) return a;
      BLAN(280);
      return -1;
    }
    if (a == kLast) return known ? kLast : -1;
    if (a >= kStandard && a <= kFromFile) return a;
    BLAN(460);
    return -1;
  }
  switch (a) {
    case -'P': return known ? kLast : -1;
    case -'I': return kStandard;
    case -'W': return kOwn;
    case -'C': return kFromFile;
    case -1: return known ? NRszu : -1;  // Enter
    case -4:
      if (known) NRszu = nextChoice(NRszu);
      return -1;
    case -3:
      if (known) NRszu = prevChoice(NRszu);
      return -1;
    case -6: HLPszu("usu", 0); return -1;
    case -2:
    case -5: return -2;  // Esc, F10
    default: return -1;
  }
}

// Appends a row of an own question and shows it.
void ownRow(int kind, int element) {
  const int r = KRYTile();
  KRYnew(r, kind, element, ' ', ' ');
  KRYTileU(r + 1);
  DISPkry1(r);
}

// A name of up to 12 characters asked after a prompt on a line ('?' picks
// from the list of that kind): its length, 0 for an empty answer.
int askName(int line, const char* prompt, int list, char* name) {
  CLREKRi(line);
  const int w = EKRpri1(line * 100, prompt);
  GOTOXY2((line * 100 + w + 1) | 0x1000);
  const int n = scanjwh(name, 12, list);
  KURSOR(0);
  return n > 0 ? n : 0;
}

// Asks whether a sequential search goes through the DocumentList or the
// base, and from which document: 0, or 67 declined.
int sequentialScope() {
  CLREKRi(19);
  EKRpri1(1900, "Szukanie sekwencyjne;");
  if (LISPOL > 0 || LISPOL == -1) {
    EKRpri1(1922, MZ("co przeszukiwać (#B):"));
    CLREKRi(23);
    const int w = EKRpri1(2300, MZ("całą bazę (B) czy listę #O (L)"));
    GOTOXY2((2300 + w + 1) | 0x1000);
    const int k = getznA("BL\n", 2);
    KURSOR(0);
    if (k == 'L') {
      nrdok = 0;
      KRYTtestU(-1);
      return 0;
    }
    if (k == kKeyEnter) return 67;
  }
  nrdok = 1;
  if (MENwskI & kMenISearchFromFirst) return 0;
  CLREKRi(23);
  const int w = EKRpri1(2300, MZ("podaj początkowy nr dokumentu (#B)"));
  scanjwnL(2300 + w + 1, 1);
  return nrdok == 0 ? 67 : 0;
}

}  // namespace

int USTkry1() {
  std::memset(PYTmas, 0, sizeof PYTmas);
  if (OPIorg.questionRec != 0 && CZYTopip(0) != 0) std::memset(PYTmas, 0, sizeof PYTmas);
  int chosen;
  do {
    const int w = showChoices();
    GOTOXY2((200 + w) | 0x1000);
    chosen = answer(scanjwl2(1));
    KURSOR(0);
  } while (chosen == -1);
  if (chosen == -2) return -1;
  NRszu = chosen;
  switch (chosen) {
    case kLast: break;
    case kStandard: USTkry4(); break;
    case kOwn: USTkry5(); break;
    case kFromFile: USTkry6(); return KRYTile() > 0 ? 0 : -1;
    default: USTkry3(0); break;
  }
  USTkry9();
  return KRYTile() > 0 ? 0 : -1;
}

int USTkry5() {
  KRYTileU(0);
  CLREKR();
  for (int step = 0; step < 10 && KRYTile() < kKrytCriteria; ++step) {
    CLREKRj(20, 25);
    int w = EKRpri1(2000, MZ("Szukać wg indeksu (I), podpola (P), zm.syst. (S)"));
    w += 1 + EKRpri1(2000 + w + 1, step == 0 ? "(#B)" : "(#C");
    GOTOXY2((2000 + w + 1) | 0x1000);
    const int k = getznA("IPS\n", 2);
    KURSOR(0);
    if (k == kKeyEnter) break;
    if (k == 'I') {
      if (USTkry5b(21) >= 0) {
        KRYTileU(KRYTile() + 1);
        DISPkry1(KRYTile() - 1);
      }
    } else if (k == 'P') {
      USTkry5c();
    } else {
      USTkry5d();
    }
  }
  std::memset(OPIpyt + kOPIpytName, ' ', kOPIpytSize - kOPIpytName);
  return USTkry8();
}

int USTkry5b(int line) {
  char name[16];
  for (;;) {
    const int n = askName(line, "#Kindeksu (#H, #B)", 0, name);
    if (n == 0) return -1;
    const int p = SZUind(reinterpret_cast<const unsigned char*>(name), n);
    if (p >= 0) {
      KRYnew(KRYTile(), 0, p, ' ', ' ');
      return p;
    }
    BLAN(265);
  }
}

int USTkry5c() {
  char name[16];
  int f;
  for (;;) {
    const int n = askName(21, MZ("pole (#H, #B, \"*\" - cały dokument):"), 1, name);
    if (n == 0) return -1;
    if (n == 1 && name[0] == '*') {
      ownRow(1, kAnyElement);
      return 0;
    }
    f = SZSTRP(reinterpret_cast<const unsigned char*>(name), n);
    if (f >= 0) break;
    BLAN(275);
  }
  for (;;) {
    const int n = askName(22, MZ("podpole (#H, #B, \"*\" - całe pole):"), 2 + f, name);
    if (n == 0) return -1;
    const int e = n == 1 && name[0] == '*' ? f : SZSTRQ(reinterpret_cast<const unsigned char*>(name), n, f);
    if (e >= 0) {
      ownRow(1, e);
      return 0;
    }
    BLAN(270);
  }
}

int USTkry5d() {
  const char* const kPick = TABkryS2 + 1;
  CLREKRj(21, 25);
  for (int i = 0; i < 8; ++i) {
    char item[27];
    item[0] = kPick[i];
    item[1] = ':';
    std::memcpy(item + 2, TABkryS1 + i * 26, 24);
    item[26] = 0;
    EKRpri0((21 + i / 3) * 100 + (i % 3) * 26, item, 26);
  }
  GOTOXY2(2400 | 0x1000);
  const int k = getznA(TABkryS2, 2);
  KURSOR(0);
  CLREKRj(21, 25);
  if (k == kKeyEnter) return -1;
  const int i = static_cast<int>(std::strchr(kPick, k) - kPick);
  if (i == 0) ownRow(1, kAnyElement);
  else ownRow(2, 10000 + i);
  return 0;
}

int USTkry() {
  while (KRYTile() == 0)
    if (USTkry1() != 0) return 68;
  // The table searched by last: the form as the user left it, the rows
  // without a condition too, so that another row can be filled in.
  FORModt(0);
  USTdisp();
  int rc;
  for (;;) {
    rc = OPRkry();
    if (rc != 66) break;
    const int line = EKRx, col = EKRy;
    if (MOVkry(1) == 0) break;
    // An invalid combination (message 445): back to the editor, with the
    // form as it was.
    FORModt(1);
    USTdisp();
    EKRx = line;
    EKRy = col;
  }
  USTkry8();
  if (rc == 67) return -1;
  if (rc == 68) return 68;
  USTsyn();
  FORMzap();
  if (KRYTmain() != kKrytNone || KRYTrange() != kKrytNone) return 0;
  if (wskbaz) {
    nrdok = 0;
    KRYTtestU(-1);
    return 0;
  }
  return sequentialScope();
}
