// NUXW7: the loan flags of the structure elements (OPRjox).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/OPISTR.h"
#include "programs/maint/nuxw/NUXW.h"
#include "retrieval/OPRBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"
#include "storage/btree.h"

namespace {

// The loan flags of byte 0 of a structure element.
constexpr uint8_t kFlagIdentifier = 0x04;
constexpr uint8_t kFlagShort = 0x08;
constexpr uint8_t kFlagReference = 0x10;
constexpr uint8_t kFlagAssociated = 0x20;
constexpr uint8_t kFlagStatus = 0x40;

// Message numbers.
constexpr int kMsgNoSubfield = 270;     // "Nie ma takiego podpola"
constexpr int kMsgNoField = 275;        // "Nie ma takiego pola"
constexpr int kMsgNoIndex = 1175;       // "Podpole nie jest indeksowane"
constexpr int kMsgIndexTooLong = 1040;  // "Indeks dla tego podpola jest za długi"
constexpr int kMsgNotUnique = 965;      // "Brak indeksu dla tego podpola lub indeks nie jest jednoznaczny"

// The longest identifier key the loans file takes.
constexpr int kIdentifierKeyMax = 32;

struct FlagKind {
  int key;
  uint8_t flag;
  bool booksOnly;
  int most;            // subfields that may carry it
  const char* kind;    // "Ustalanie" + this
  const char* already; // shown when some element carries it
};

const FlagKind kKinds[] = {
    {kKeyF2, kFlagIdentifier, false, 1, MZ("identyfikatora"), MZ("Identyfikator był określony;")},
    {kKeyF3, kFlagShort, false, 18, MZ("skróconego opisu"), MZ("Skrócony opis jest określony;")},
    {kKeyF4, kFlagReference, true, 1, MZ("odsyłacza do identyfikatora"), MZ("Odsyłacz był określony;")},
    {kKeyF5, kFlagAssociated, true, 18, MZ("podpól stowarzyszonych z identyfikatorem"), MZ("Podpola były określone;")},
    {kKeyF6, kFlagStatus, false, 1, MZ("podpola statusu"), MZ("Podpole statusu było określone;")},
};

bool books() { return WskKsCz == 0; }

// Element e's name in mask 0, fillers as blanks.
std::string elementName(int e) {
  if (e < 0 || e >= OPInaz.count) return "";
  const MaskElement& m = OPInaz.el[e];
  std::string s(m.name, m.nameLen <= kElementNameSize ? m.nameLen : kElementNameSize);
  for (char& c : s)
    if (static_cast<unsigned char>(c) == kNameFiller) c = ' ';
  return s;
}

// "field / subfield" of subfield e.
std::string subfieldName(int e) { return elementName(DAJPPS(e)) + " / " + elementName(e); }

// Asks a field and one of its subfields on the row: the element, or -1
// when the field name is left empty.
int chooseSubfield(int row) {
  for (;;) {
    CLREKRj(row, row + 1);
    EKRpri1(row * 100 + 10, "pole:");
    GOTOXY2(0x1000 + row * 100 + 16);
    char name[16] = {};
    int n = scanjwh(name, 12, 1);
    if (n == 0) return -1;
    const int field = SZSTRP(reinterpret_cast<const unsigned char*>(name), n);
    if (field < 0) {
      BLAN(kMsgNoField);
      continue;
    }
    EKRpri1(row * 100 + 41, "podpole:");
    GOTOXY2(0x1000 + row * 100 + 51);
    n = scanjwh(name, 12, 2 + field);
    if (n == 0) continue;
    const int sub = SZSTRQ(reinterpret_cast<const unsigned char*>(name), n, field);
    if (sub >= 0) return sub;
    BLAN(kMsgNoSubfield);
  }
}

// Whether subfield e may be the identifier: indexed, by a key of at most
// 32 characters, in an index of the index file that refuses duplicates.
// The refusal's message is shown.
bool identifierAllowed(int e) {
  const int x = OPIstr.el[e].index;
  if (x <= 0 || x >= OPIind.count || OPIind.e[x].keyLen == 0) {
    BLAN(kMsgNoIndex);
    return false;
  }
  if (OPIind.e[x].keyLen > kIdentifierKeyMax) {
    BLAN(kMsgIndexTooLong);
    return false;
  }
  const char symbol[3] = {OPIind.e[x].symbol[0], OPIind.e[x].symbol[1], 0};
  int32_t elements = 0, count = 0, dataLen = 0;
  char keyType[3] = {}, dups = 0;
  if (id[0][1] == 0 || INFORMd(id[0][1], symbol, &elements, keyType, &dups, &count, &dataLen) != ST_OK ||
      dups != 'N') {
    BLAN(kMsgNotUnique);
    return false;
  }
  return true;
}

bool anyCarries(uint8_t flag) {
  for (int e = 0; e < OPIstr.count; ++e)
    if (OPIstr.el[e].flags & flag) return true;
  return false;
}

// F2 to F6: gives the kind's flag to the subfields chosen.
void assign(const FlagKind& k) {
  CLREKR();
  EKRpri1(100, (std::string("Ustalanie ") + k.kind).c_str());
  if (k.flag == kFlagAssociated) {
    EKRpri1(2210, MZ("Podpola stowarzyszone z identyfikatorem"));
    EKRpri1(2310, MZ("są wyświetlane przez program QEL przy podglądaniu wypożyczalni"));
  }
  if (anyCarries(k.flag)) {
    const std::string q = std::string(k.already) + MZ(" czy zmieniać? [N/T, Enter = N]  ");
    EKRpri1(300, q.c_str());
    GOTOXY2(0x1000 + 300 + static_cast<int>(q.size()));
    if (CZYtak() != 0) return;
    // The loans key their copies and readers by the identifier's index:
    // the identifier moves only while no loan or reservation is out in a
    // loans file found for the database (none is found for one still being
    // prepared).
    // (Said here at once; judged again under the desk's lock before the
    // description is written.)  A readers database no list entry pairs
    // with books is taken as one being prepared.
    for (int e = 0; k.flag == kFlagIdentifier && e < OPIstr.count; ++e) {
      if (!(OPIstr.el[e].flags & k.flag)) continue;
      if (const int m = JOXindeksWolny(OPIstr.el[e].index, true); m != 0) {
        BLAN(m);
        return;
      }
      break;
    }
    for (int e = 0; e < OPIstr.count; ++e) OPIstr.el[e].flags &= static_cast<uint8_t>(~k.flag);
    CLREKRi(3);
  }
  for (int i = 0; i < k.most; ++i) {
    int e;
    for (;;) {
      e = chooseSubfield(6 + i);
      if (e < 0 || k.flag != kFlagIdentifier || identifierAllowed(e)) break;
    }
    if (e < 0) return;
    OPIstr.el[e].flags |= k.flag;
    // An identifier given where none was: said here at once too, while a
    // loans file found for the database holds a loan or a reservation.
    if (k.flag == kFlagIdentifier) {
      if (const int m = JOXindeksWolny(OPIstr.el[e].index, true); m != 0) {
        OPIstr.el[e].flags &= static_cast<uint8_t>(~k.flag);
        BLAN(m);
        return;
      }
    }
  }
}

// One group of F1: the first or every element with the flag, or "BRAK".
void showGroup(int& row, const char* title, uint8_t flag, bool every) {
  EKRpri1(row * 100, title);
  int column = 30, shown = 0;
  for (int e = 0; e < OPIstr.count; ++e) {
    if (!(OPIstr.el[e].flags & flag)) continue;
    // The names as stored, in the database's code page, without mark-up.
    const std::string name = subfieldName(e);
    EKRdisT(row * 80 + column, name.data(), static_cast<int>(name.size()) < 80 - column ? static_cast<int>(name.size()) : 80 - column);
    ++shown;
    if (!every) break;
    if (column == 55) {
      ++row;
      column = 5;
    } else {
      column += 25;
    }
  }
  if (shown == 0) EKRpri1(row * 100 + 30, "BRAK");
  if (column != 5) ++row;
  ++row;
}

// F1: the assignment.
void showAssignment() {
  CLREKR();
  int row = 1;
  showGroup(row, MZ("Identyfikator:"), kFlagIdentifier, false);
  showGroup(row, MZ("Skrócony opis:"), kFlagShort, true);
  if (books()) {
    showGroup(row, MZ("Odsyłacz do identyfikatora:"), kFlagReference, false);
    showGroup(row, MZ("Podpola stow. z identyf.:"), kFlagAssociated, true);
  }
  showGroup(row, MZ("Status:"), kFlagStatus, false);
  GETdow(2328);
}

// Whether the identifier changes from the stored one: moved to another
// subfield, taken off, or given to a database that had none.  Every such
// change is judged again under the lock a desk's lend takes (held by loans
// until the description is written): by the flags as stored while they
// name the identifier's index (the loans keyed by its keys), else by the
// flags as chosen (loans naming the database's documents would then be
// looked for by keys of an index they were never keyed by).  Refused, the
// identifier stays as it was stored (the refusal said; a lock not taken,
// said by the lock) and the rest of the assignment is kept.
void keepIdentifier(const std::vector<uint8_t>& stored, JOXindeksZmiana& loans) {
  int was = -1, now = -1;
  for (int e = 0; e < OPIstr.count && e < static_cast<int>(stored.size()); ++e) {
    if (stored[static_cast<size_t>(e)] & kFlagIdentifier) was = e;
    if (OPIstr.el[e].flags & kFlagIdentifier) now = e;
  }
  if (was == now) return;
  std::vector<uint8_t> chosen(static_cast<size_t>(OPIstr.count));
  for (int e = 0; e < OPIstr.count; ++e) chosen[static_cast<size_t>(e)] = OPIstr.el[e].flags;
  const bool byStored = was >= 0 && OPIstr.el[was].index > 0;
  if (byStored)
    for (int e = 0; e < OPIstr.count; ++e) OPIstr.el[e].flags = stored[static_cast<size_t>(e)];
  const int m = loans.sprawdz(OPIstr.el[byStored ? was : now].index, true);
  for (int e = 0; e < OPIstr.count; ++e) {
    uint8_t f = chosen[static_cast<size_t>(e)];
    if (m != 0) f = static_cast<uint8_t>((f & ~kFlagIdentifier) | (stored[static_cast<size_t>(e)] & kFlagIdentifier));
    OPIstr.el[e].flags = f;
  }
  if (m > 0) BLAN(m);
}

void drawFlagsMenu() {
  CLREKR();
  MENUn();
  EKRpri2(622, MZ(" PRZYGOTOWANIE SYSTEMU WYPOŻYCZEŃ "));
  EKRpri1(916, MZ("F1: Przypomnienie podpól dla wypożyczeń"));
  EKRpri1(1016, MZ("F2: Ustalenie identyfikatora"));
  EKRpri1(1116, MZ("F3: Ustalenie podpól skróconego opisu"));
  if (books()) {
    EKRpri1(1216, MZ("F4: Ustalenie odsyłacza do identyfikatora"));
    EKRpri1(1316, MZ("F5: Ustalenie podpól stowarzyszonych z ident."));
  }
  EKRpri1(1416, MZ("F6: Ustalenie podpola statusu"));
  EKRpri1(1616, MZ("F10:koniec"));
}

}  // namespace

int OPRjox() {
  // The description under its journal, the index file to ask the indexes,
  // no document file.
  if (OTWbaz0(0, 'v', 0, 'r') != 0 || CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return -1;
  }
  // The flags as stored: the identifier's move is judged by them.
  std::vector<uint8_t> stored(static_cast<size_t>(OPIstr.count));
  for (int e = 0; e < OPIstr.count; ++e) stored[static_cast<size_t>(e)] = OPIstr.el[e].flags;
  for (;;) {
    drawFlagsMenu();
    KURSOR(0);
    const int key = getzn("*", "*", 0);
    if (key == kKeyF10) break;
    if (key == kKeyF1) showAssignment();
    for (const FlagKind& k : kKinds)
      if (k.key == key && (books() || !k.booksOnly)) assign(k);
  }
  JOXindeksZmiana loans;
  keepIdentifier(stored, loans);
  const int rc = ZAPopiY(1);
  return ZAMbaz(0) == 0 && rc == 0 ? 0 : -1;
}
