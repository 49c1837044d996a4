/*
 * Reads text, numbers and single keys at the cursor, and builds database file names, boxes and
 * number texts for the screen. The text prompts hand the shared line editor a key reader and a
 * display choice, while the number prompts run their own key loops, keeping the typed digits and
 * recomputing the value after each change. A database name passes from CZYTnazB through the
 * catalogue's checks into the three 100-byte slots of the name buffer, which USTnazB reads as
 * input and then overwrites with full paths.
 */
#include "loans/lib/JOXROZ.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXGET.h"
#include "loans/lib/JOXHLP.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXOPI.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"

namespace loans {

namespace {

int anyKey() { return getzn("*", "*", 0); }

constexpr LineEditing kText{anyKey, true, true};
constexpr LineEditing kRaw{anyKey, true, false};

// The help topic of the prompt scanjwH is reading.
const char* g_helpTopic = nullptr;
int helpedKey() { return HLPkey(g_helpTopic); }

// The cursor's RRCC position.
int cursorPos() { return (ekranY - 1) * 100 + ekranX - 1; }

// Echo of a digit at the cursor and its removal.
void echo(int c) { pric0(c); }
// Steps back, blanks the digit, and steps back again because printing the blank moved the cursor
// on.
void unecho() {
  pric0(8);
  pric0(' ');
  pric0(8);
}

constexpr int kPlace = 100;  // bytes of each name in the name buffer

}  // namespace

int scanjw(char* buffer, int n) { return scanjwE(buffer, n, kText); }
int scanjwk(char* buffer, int n) { return scanjwE(buffer, n, kRaw); }

int scanjwH(char* buffer, int n, const char* topic, bool textPrint) {
  // The key reader takes no argument, so the topic travels in g_helpTopic; the old one is put back
  // for an outer prompt that may still be reading.
  const char* const keep = g_helpTopic;
  g_helpTopic = topic;
  const int r = scanjwE(buffer, n, LineEditing{helpedKey, true, textPrint});
  g_helpTopic = keep;
  return r;
}

int scanjwX(char* buffer, int n) {
  const int want = n < 0 ? -n : n;
  int count = 0;
  for (;;) {
    const int k = getzn("*", "", 0);
    // Enter ends only the masked form; with a negative n it is stored like another key.
    if (n > 0 && k == kKeyEnter) break;
    if (count < want) {
      buffer[count++] = static_cast<char>(k);
      echo(n > 0 ? '*' : k);
      if (n < 0 && count == want) break;
    }
  }
  buffer[count] = 0;
  return count;
}

// The digits typed so far as their number, read by the one number reader:
// false when they pass max.
bool typedNumber(const char* typed, int digits, int32_t max, int* value) {
  // A refused number leaves *value as it was, so the caller keeps its last good value.
  int32_t v = 0;
  if (plat::number_digits(std::string_view(typed, static_cast<size_t>(digits)), max, &v) == plat::kNumberRefused)
    return false;
  *value = v;
  return true;
}

int scanjwn(int* value) {
  char typed[5] = {};
  int v = 0, digits = 0;
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter || k == kKeyF10) break;
    if (k == kKeyBackspace && digits > 0) {
      typedNumber(typed, --digits, 32767, &v);
      unecho();
    } else if (k >= '0' && k <= '9' && digits < 5) {
      // A digit that would pass 32767 is not taken.
      typed[digits] = static_cast<char>(k);
      // After 3276 the key 8 would make 32768: digits stays 4, nothing is echoed, and the next
      // digit overwrites the rejected one.
      if (!typedNumber(typed, digits + 1, 32767, &v)) continue;
      ++digits;
      echo(k);
    }
  }
  *value = v;
  return digits;
}

int scanjwn2(int* value, const char* topic) {
  char typed[2] = {};
  int v = 0, digits = 0;
  for (;;) {
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter) break;
    if (k == '?' && topic && topic[0]) {
      HLPszu(topic, 0);
    } else if (k == kKeyBackspace && digits > 0) {
      typedNumber(typed, --digits, 99, &v);
      unecho();
    } else if (k >= '0' && k <= '9' && digits < 2) {
      typed[digits++] = static_cast<char>(k);
      // Two digits cannot pass 99, so the result needs no check.
      typedNumber(typed, digits, 99, &v);
      echo(k);
    }
  }
  *value = v;
  return digits;
}

int scanjwl2(int flag) {
  char typed[2] = {};
  int v = 0, digits = 0;
  for (;;) {
    const int k = getzn("*", "*", 2);
    if (k == kKeyEnter) return digits ? v : -1;
    if (k == kKeyEsc) {
      if (digits == 0) return -2;
      // The added 100 tells Esc from Enter: 7 then Esc gives 107, 7 then Enter gives 7.
      if (flag != 1) return v + 100;
      continue;
    }
    if (k >= '0' && k <= '9') {
      if (digits < 2) {
        typed[digits++] = static_cast<char>(k);
        typedNumber(typed, digits, 99, &v);
        echo(k);
      }
      continue;
    }
    if (k == kKeyBackspace) {
      if (digits > 0) {
        typedNumber(typed, --digits, 99, &v);
        unecho();
      }
      continue;
    }
    // Once a digit stands, letters and arrows are ignored. Letter results run from -65 to -90,
    // clear of the codes -1 to -5.
    if (digits > 0) continue;
    if (k >= 'A' && k <= 'Z') return -k;
    switch (k) {
      case kKeyDown: case kKeyRight: return -4;
      case kKeyUp: case kKeyLeft: return -3;
      case kKeyF10: return -5;
      default: break;
    }
  }
}

void NAZodmowa(int message) {
  const char* text = BLAszu(::TabBla, -1, message);
  BLAD(text != nullptr ? text : "");
}

int USTnazB(char* names) {
  if (!names) names = PTRB0;
  // The database path up to its extension dot, checked as the catalogue
  // programs check it: a name no database can have (over 45 characters,
  // a dot inside a directory's name) is refused, never cut into another.
  const int given = static_cast<int>(strnlen(names, kPlace - 1));
  int end = 0;
  if (const int refused = ::SPRnazB(names, given, &end); refused != 0) {
    NAZodmowa(refused);
    return -1;
  }
  const std::string base(names, static_cast<size_t>(end));
  const std::string file = plat::base_name(base);
  // A path without a drive letter counts its shifts from the current drive.
  const char drive = base.size() > 1 && base[1] == ':' ? base[0] : plat::current_drive();
  std::string made[3];
  made[0] = base + ".baz";
  static const char* const kExt[3] = {".baz", ".ind", ".org"};
  for (int k = 1; k < 3; ++k) {
    std::string dir(names + k * kPlace, strnlen(names + k * kPlace, kPlace - 1));
    if (dir.empty()) {
      made[k] = base + kExt[k];
      continue;
    }
    if ((dir[0] == '+' || dir[0] == '-') && dir.size() > 1 && dir[1] >= '0' && dir[1] <= '9') {
      // With the database C:\BOOKS\MAIN, an index directory "+1\IND" becomes D:\IND, and the file
      // D:\IND\MAIN.ind.
      const int shift = (dir[0] == '+' ? 1 : -1) * (dir[1] - '0');
      dir = std::string(1, static_cast<char>(drive + shift)) + ":" + dir.substr(2);
    }
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    made[k] = dir + file + kExt[k];
  }
  // All three lengths are checked before anything is written, so a refusal leaves the buffer
  // intact. 99 characters is the limit, as the slot also holds the closing zero.
  for (const std::string& m : made)
    if (m.size() >= kPlace) return BLAN(665);
  int bits = 0;
  for (int k = 0; k < 3; ++k) {
    std::memset(names + k * kPlace, 0, kPlace);
    std::memcpy(names + k * kPlace, made[k].data(), made[k].size());
    // Bit k stands for file k: .baz and .org present without .ind gives 5.
    if (plat::exists(made[k])) bits |= 1 << k;
  }
  return bits;
}

int CZYTnazB() {
  char name[61];
  if (scanjw(name, 60) == 0) return -1;
  // Typed in the memory code page: the name as every program writes it.
  if (const int refused = ::NAZbazKod(name, static_cast<int>(sizeof name), wsklitM); refused != 0) {
    NAZodmowa(refused);
    return -1;
  }
  // Clearing all three slots empties the two directories, so the index and description files are
  // named beside the database.
  std::memset(PTRB0, 0, 3 * kPlace);
  std::memcpy(PTRB0, name, std::strlen(name));
  return USTnazB(PTRB0);
}

int RAMA(int width, int height) {
  EKRscaTi();
  // For 46 by 14 the border covers rows 3 to 16 and columns 17 to 62, the inside rows 6 to 13 and
  // columns 20 to 59. Cells off the 25 by 80 screen are skipped.
  for (int r = 10 - height / 2; r <= 10 + height / 2 - 1; ++r)
    for (int c = 40 - width / 2; c <= 40 + width / 2 - 1; ++c)
      if (r >= 0 && r < 25 && c >= 0 && c < 80) EKRdisCi(r * 80 + c, ' ', EreviZ);
  for (int r = 13 - height / 2; r <= 6 + height / 2; ++r)
    for (int c = 43 - width / 2; c <= 36 + width / 2; ++c)
      if (r >= 0 && r < 25 && c >= 0 && c < 80) EKRdisCi(r * 80 + c, ' ', EnoriZ);
  return 0;
}

int itoa0(uint32_t value, char* buffer, int n) {
  // Digits are written from the right: 42 over "0000" gives "0042". Digits beyond n are dropped
  // from the left, so 12345 in 3 places leaves "345".
  for (int i = n - 1; i >= 0 && value != 0; --i) {
    buffer[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return 0;
}

int ltoa0(int32_t value, char* buffer, int n) {
  return itoa0(value < 0 ? 0u : static_cast<uint32_t>(value), buffer, n);
}

int pricp1(int pos, int32_t part, int32_t total) {
  const int at = pos == -1 ? cursorPos() : pos;
  // Widened to 64 bits because part * 1000 can overflow 32. 1 of 3 gives 333, shown as "(33,3%) ";
  // a total of 0 shows 0,0.
  const int64_t permille = total > 0 ? static_cast<int64_t>(part) * 1000 / total : 0;
  char text[48];
  std::snprintf(text, sizeof text, "(%d,%d%%) ", static_cast<int>(permille / 10), static_cast<int>(permille % 10));
  EKRpri1(at, text);
  return 0;
}

int CZYtak() {
  const int mode = wskkur;
  KURSOR(2);
  int k = getzn("*", "", 2);
  // Enter is echoed as a blank, so the cursor does not move to another row; it then counts as
  // "other".
  if (k == kKeyEnter) k = ' ';
  pric0(k);
  KURSOR(mode);
  return k == 'T' ? 0 : (k == 'Q' ? -1 : 1);
}

int MOVtekN(int element, char* buffer) {
  const MaskRecord& m = OPInazD[EKRllpp == 1 ? 1 : 0];
  if (element < 0 || element >= m.count) {
    buffer[0] = 0;
    return 0;
  }
  // The stored length is capped at the field size, so the buffer needs one byte more than
  // kElementNameSize.
  const int n = m.el[element].nameLen < kElementNameSize ? m.el[element].nameLen : kElementNameSize;
  for (int k = 0; k < n; ++k) {
    // Compared unsigned, since the filler 252 would be negative in a signed char and never match.
    const uint8_t c = static_cast<uint8_t>(m.el[element].name[k]);
    buffer[k] = static_cast<char>(c == kNameFiller ? ' ' : c);
  }
  buffer[n] = 0;
  return n;
}

}  // namespace loans
