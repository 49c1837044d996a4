// Database names and paths, and the small operations on element names.

#include "storage/NAZWY.h"
#include "storage/ascii.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/codepage.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/blockfile.h"

namespace {

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

char* nameBuffer() { return reinterpret_cast<char*>(BUFOR); }

// The end of the path field that starts at an offset.
int fieldEnd(int where) { return where == kNameOrg ? kNameListAt : where + 100; }

// Position of the extension dot of a path: the last lone dot of its
// name; -1 when there is none.  Dots in the directories above the name
// are theirs.
int extensionDot(const char* p, int limit) {
  const size_t dot = plat::ext_dot(p, static_cast<size_t>(limit));
  return dot < static_cast<size_t>(limit) ? static_cast<int>(dot) : -1;
}

// The message of a name no database can have.
constexpr int kMsgNameTooLong = 1415;  // "Nazwa bazy dłuższa niż 45 znaków (liczą się też katalogi)"

// True when the block files could hold the path: its full form (current
// directory included) fits their 64-character path field.
bool fitsBlockPath(const char* path) {
  CONNAZ(path);
  return !btPathTooLong();
}

}  // namespace

// ------------------------------------------------------- reading a name

int CLRbuf() {
  // Both counts are kept within the buffers they describe.
  const int bytes = DLBUF > 0 && DLBUF <= static_cast<int>(sizeof BUFOR) ? DLBUF : static_cast<int>(sizeof BUFOR);
  std::memset(BUFOR, ' ', static_cast<size_t>(bytes));
  const int lines = BUFWY > 0 && BUFWY <= static_cast<int>(sizeof BUFCNT) ? BUFWY : static_cast<int>(sizeof BUFCNT);
  std::memset(BUFCNT, 0, static_cast<size_t>(lines));
  return 0;
}

int CZYTnazB(int row, int col) {
  CLRbuf();
  GOTOXY2(0x1000 + row * 100 + col);
  char* nb = nameBuffer();
  int n = scanjw(nb, 160);
  if (n == 1 && nb[0] == '?') return -3;
  if (n > 0 && nb[0] == '\\') {
    BLAD(MZ("Nazwa nie może się zaczynać od znaku \"\\\""));
    return -2;
  }
  if (n <= 0) return -1;
  if (nb[n - 1] == '?') return 0;
  // Typed in the memory code page: the name as every program writes it.
  if (const int refused = NAZbazKod(nb, kNameInd, wsklitM); refused != 0) {
    BLAN(refused);
    return -2;
  }
  return USTnazB(wskmen);
}

// ------------------------------------------------------ building paths

int NAZbazKod(char* path, int cap, int from) {
  constexpr int kMsgNotMazovia = 1425;  // "W nazwie bazy jest znak spoza kodu Mazovia"
  constexpr int kMazovia = 0;
  const size_t n = strnlen(path, static_cast<size_t>(cap));
  const size_t start = plat::dir_length(path, n);
  const auto* p = reinterpret_cast<const uint8_t*>(path);
  std::string name;
  for (size_t i = start; i < n;) {
    char32_t ch = p[i];
    int len = 1;
    if (from == kNameUtf8) {
      len = plat::decode_utf8(p + i, n - i, &ch);
      if (len <= 0) return kMsgNotMazovia;
    } else if (p[i] >= 0x80) {
      ch = plat::glyph(from, p[i]);
    }
    const int b = plat::byte_for(kMazovia, ch);
    if (b < 0) return kMsgNotMazovia;
    // The Polish letters by the table (Mazovia lower to upper).
    name += static_cast<char>(b < 0x80 ? b : WGtab(b, 3, 4, 0));
    i += static_cast<size_t>(len);
  }
  // A name with a letter outside ASCII in capitals whole: the bytes of its
  // block files, for the screen and for every file named from it (kept
  // copies, logs, locks).
  const bool outsideAscii =
      std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (outsideAscii) name = asciiUpper(name);
  std::memcpy(path + start, name.data(), name.size());
  path[start + name.size()] = 0;
  return 0;
}

int SPRnazB(const char* name, int n, int* length) {
  const int dot = extensionDot(name, n);
  const int stem = dot < 0 ? n : dot;
  if (stem > kNazBazMax) return kMsgNameTooLong;
  *length = stem;
  return 0;
}

int USTnazB(int keep) {
  char* nb = nameBuffer();
  // The name's field ends where the index path's begins.
  int i = 0;
  if (const int refused = SPRnazB(nb, static_cast<int>(strnlen(nb, kNameInd)), &i); refused != 0) {
    BLAN(refused);
    return -2;
  }
  if (!keep) {
    std::memcpy(NAZbaz, nb, static_cast<size_t>(i));
    NAZbaz[i] = 0;
    NAZbazDL = i;
  }
  std::memcpy(nb + i, ".baz", 5);

  int dot = USTnazB2(kNameInd);
  if (dot >= 0) std::memcpy(nb + dot + 1, "ind", 4);
  int dot2 = dot >= 0 ? USTnazB2(kNameOrg) : -1;
  if (dot2 >= 0) std::memcpy(nb + dot2 + 1, "org", 4);
  if (dot < 0 || dot2 < 0) {
    BLAN(1390);
    return -2;
  }
  if (!fitsBlockPath(nb + kNameBaz) || !fitsBlockPath(nb + kNameInd) || !fitsBlockPath(nb + kNameOrg)) {
    // Said with its limit: the name itself may be short, the folder it is
    // opened from makes the path too long.
    std::snprintf(BLAtek, sizeof BLAtek, "%s", MZ("Ścieżka zbioru bazy z bieżącym katalogiem dłuższa niż 64 znaki"));
    BLAD(BLAtek);
    return -2;
  }

  int mask = 0;
  if (CZYzb(nb + kNameBaz)) mask += 1;
  if (CZYzb(nb + kNameInd)) mask += 2;
  if (CZYzb(nb + kNameOrg)) mask += 4;
  return mask;
}

int USTnazBn(const std::string& name, int keep, int from) {
  std::string given = name;
  given.push_back(0);
  int refused = from == kNameAsIs ? 0 : NAZbazKod(given.data(), static_cast<int>(given.size()), from);
  int length = 0;
  if (refused == 0) refused = SPRnazB(given.data(), static_cast<int>(std::strlen(given.data())), &length);
  if (refused != 0) {
    BLAN(refused);
    return -2;
  }
  char* nb = nameBuffer();
  std::memset(nb, 0, kNameGroup);
  std::snprintf(nb, kNameInd, "%s", given.c_str());
  return USTnazB(keep);
}

int USTnazB2(int where) {
  char* nb = nameBuffer();
  const char* baz = nb + kNameBaz;
  int dot = extensionDot(baz, 100);
  if (dot < 0) return -1;
  const int nameStart = static_cast<int>(plat::dir_length(baz, static_cast<size_t>(dot)));

  const int end = fieldEnd(where);
  std::string out;
  char* field = nb + where;
  if (field[0] == ' ' || field[0] == 0) {
    out.assign(baz, static_cast<size_t>(dot + 1));
  } else {
    // The directory text ends at its terminator, within its field.
    const void* z = std::memchr(field, 0, static_cast<size_t>(end - where));
    if (z == nullptr) return -1;
    std::string dir(field);
    if ((dir[0] == '+' || dir[0] == '-') && dir.size() >= 2 && dir[1] >= '0' && dir[1] <= '9') {
      char drive = (baz[0] != 0 && baz[1] == ':') ? asciiUpper(baz[0]) : plat::current_drive();
      int d = dir[1] - '0';
      int moved = drive + (dir[0] == '+' ? d : -d);
      if (drive < 'A' || drive > 'Z' || moved < 'A' || moved > 'Z') return -1;
      dir[0] = static_cast<char>(moved);
      dir[1] = ':';
    }
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    out = dir;
    out.append(baz + nameStart, static_cast<size_t>(dot + 1 - nameStart));
  }
  // Room for the extension (3 characters) and the terminator.
  if (where + static_cast<int>(out.size()) + 4 > end) return -1;
  std::memcpy(field, out.data(), out.size());
  field[out.size()] = 0;
  return where + static_cast<int>(out.size()) - 1;
}

int CZYzbB(const std::string& member, const std::string& path) {
  if (member.empty() || path.empty()) return 0;
  // The member's path as written: the journals and the change log are made
  // beside it, the locks in TMP in its directory, wherever links lead.
  std::string base = plat::to_linux(member);
  base.resize(plat::ext_dot(base.c_str(), base.size()));
  const std::string target = lowerAscii(plat::real_path(path));
  static const char* const kExt[] = {".baz", ".ind", ".org", ".ba~", ".in~", ".or~", ".jox", ".jo~", ".log"};
  for (const char* e : kExt) {
    const std::string f = base + e;
    if (lowerAscii(plat::real_path(f)) == target || plat::same_file(f, path)) return 1;
  }
  // The lock files: TMP\<name>.tmp, TMP\<document number>.
  const std::string dir = plat::dir_part(target), name = plat::base_name(target);
  const std::string tmp = lowerAscii(plat::real_path(plat::dir_part(base) + "TMP"));
  if (dir != tmp + "/" || name.empty()) return 0;
  if (name == lowerAscii(plat::base_name(base)) + ".tmp") return 1;
  return name.find_first_not_of("0123456789") == std::string::npos ? 1 : 0;
}

int CZYzb(const char* path) {
  // Looked at without waiting: a pipe under the name is there (and is
  // refused by the open that reads it).
  int h = plat::open_plain(path);
  if (h < 0 && plat::not_plain(errno)) return 1;
  if (h < 0) return errno == ENOENT ? 0 : 1;
  plat::close_settled(h);
  return 1;
}

// -------------------------------------------------------- element names

int DAJDNP(const char* name) {
  int n = 12;
  while (n > 0 && TOSP(static_cast<unsigned char>(name[n - 1])) == ' ') --n;
  return n;
}

int MOVNAZ(int element, int position, int pad) {
  if (element < 0 || element >= OPInaz.count) return 0;
  const MaskElement& e = OPInaz.el[element];
  int at = BUFxy + position;
  int len = e.nameLen > kElementNameSize ? kElementNameSize : e.nameLen;
  int area = pad ? DLNstr(element) : len;
  if (area < len) area = len;
  if (at < 0 || at + area > static_cast<int>(sizeof BUFOR)) return 0;
  std::memcpy(BUFOR + at, e.name, static_cast<size_t>(len));
  for (int k = len; k < area; ++k) BUFOR[at + k] = kNameFiller;
  return 0;
}

int PORNAZ(const char* a, const char* b, int la, int lb) {
  int n = la < lb ? la : lb;
  for (int i = 0; i < n; ++i) {
    int ca = TOSP(static_cast<unsigned char>(a[i]));
    int cb = TOSP(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? 2 : 1;
  }
  if (lb > la) {
    for (int i = la; i < lb; ++i)
      if (TOSP(static_cast<unsigned char>(b[i])) != ' ') return 3;
  } else {
    for (int i = lb; i < la; ++i)
      if (TOSP(static_cast<unsigned char>(a[i])) != ' ') return 4;
  }
  return 0;
}

int prinaz(int n, const char* name) {
  for (int i = 0; i < n; ++i) pric0(TOSP(static_cast<unsigned char>(name[i])));
  return 0;
}
