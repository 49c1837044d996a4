// Questions: the image of the current question, stored questions, the
// standard question and question files.
#include "retrieval/USTKRY.h"

#include <cstdio>
#include <cstring>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/DISPLAY.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/description.h"

uint8_t OPIpyt[kOPIpytSize];

// The criteria editor lands with the question dialog; until then its
// screen is the table itself.
__attribute__((weak)) int MOVkry(int check) {
  if (!check) return 0;
  MOVkry1();
  return TSTkry();
}
__attribute__((weak)) int USTdisp() { return DISPkry(); }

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
  int32_t v = 0;
  int k = at;
  for (; k < limit && line[k] >= '0' && line[k] <= '9'; ++k)
    if (v < 1000000) v = v * 10 + (line[k] - '0');
  return k == at ? -1 : v;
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
  int result = -1;
  if (askFile(true)) {
    std::FILE* f = plat::fopen(ROBtmp, "w");
    bool ok = f != nullptr && writeQuestion(f);
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (ok) result = 0;
    else BLAN(75);
  }
  USTdisp();
  return result;
}

int USTkry6() {
  KRYTileU(0);
  if (!askFile(false)) return -1;
  std::FILE* f = plat::fopen(ROBtmp, "r");
  PytHead h{};
  static PytRow rows[kKrytCriteria];
  const bool ok = f != nullptr && readQuestion(f, h, rows);
  if (f != nullptr) std::fclose(f);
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

// Stand-ins, weak until the criteria editor's dialog is built here: the
// editor ends at once.
__attribute__((weak)) int wskbaz = 0;
__attribute__((weak)) int USTkry() { return 68; }
