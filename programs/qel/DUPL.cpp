// The duplicate check of an edited document (DUPL.h).
#include "programs/qel/DUPL.h"

#include <cstring>
#include <string>

#include "console/MENU.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"

namespace {

constexpr int kLineRoom = 60;  // the report line's characters at most
constexpr uint8_t kIdxComposite = 0x04;

std::string maskName(int e) {
  if (e < 0 || e >= OPInaz.count || e >= kMaxElements) return std::string();
  const int n = std::min<int>(OPInaz.el[e].nameLen, kElementNameSize);
  return std::string(OPInaz.el[e].name, static_cast<size_t>(n));
}

std::string textOf(int i) {
  const uint8_t* t = BUFOR1 + OPIdok1.e[i].position;
  int n = 0;
  while (OPIdok1.e[i].position + n < DLBUF && t[n] != kTextEnd) ++n;
  return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n));
}

// The text whose keys are checked for entry i: a composite key's text
// (robind) for an index built from a field's subfields, the first key
// number that has any; else the entry's own text.  nullptr when none.
const uint8_t* checkedText(int i, int index) {
  if (!(OPIind.e[index].flags & kIdxComposite)) return BUFOR1 + OPIdok1.e[i].position;
  const int field = CZYpoleN(i, 1) ? DAJppd(i, 1) : i;
  for (int k = 0; k < 16; ++k) {
    const int r = KLba3(field, k);
    if (r > 0) return robind;
    if (r < 0) break;
  }
  return nullptr;
}

struct Lookup {
  int entry;
  bool found;
};

// A key in KLUCZ looked up exactly in the main database's index.
int lookUp(int index, void* ctx) {
  auto* l = static_cast<Lookup*>(ctx);
  uint8_t key[kKeyRoom];
  std::memcpy(key, KLUCZ, sizeof key);
  int32_t reference = 0;
  if (DAJods(0, OPIind.e[index].symbol, key, &reference, 'E') == 0) {
    l->found = true;
    SprDupl2(l->entry);
  }
  return 0;
}

}  // namespace

int SprDupl1(int i) {
  const int e = OPIdok1.e[i].element;
  if (e < 0 || e >= OPIstr.count || e >= kMaxElements) return 0;
  const int index = OPIstr.el[e].index;
  if (index <= 0 || index >= OPIind.count || index >= kMaxIndexes || OPIind.e[index].keyLen == 0) return 0;
  const uint8_t* text = checkedText(i, index);
  if (text == nullptr) return 0;
  Lookup l{i, false};
  KLkeys(index, text, lookUp, &l);
  return l.found ? 1 : 0;
}

int SprDupl2(int i) {
  const int e = OPIdok1.e[i].element;
  const int field = CZYpole(e) ? DAJPPS(e) : e;
  std::string line = std::string(MZ("W bazie jest już podpole ")) + maskName(field) + "/" + maskName(e) +
                     MZ(" z wartością: ");
  const std::string value = textOf(i);
  if (line.size() + value.size() <= kLineRoom) {
    line += value;
  } else {
    const size_t room = line.size() + 3 < kLineRoom ? kLineRoom - 3 - line.size() : 0;
    line += value.substr(0, room) + "...";
  }
  BLAD(line.c_str());
  // The change log beside the database; one that cannot be opened is
  // passed over, one that does not take the line is said, and the check
  // goes on.
  if ((MENwskI & kMenIChangeLog) || wsklog) LOGdop("\n" + line + "\n");
  return 0;
}

int SprDupl(int report) {
  if (report && BUFCPR() != 0) return 0;
  bool checked = false;
  bool found = false;
  for (int i = 0; i < OPIdok1.h.count && i < kDocEntryRoom; ++i) {
    const int e = OPIdok1.e[i].element;
    if (e < 0 || (e != SprDupl0[0] && e != SprDupl0[1] && e != SprDupl0[2])) continue;
    checked = true;
    if (SprDupl1(i)) found = true;
  }
  if (report && checked && !found) BLAD(MZ("Błędów nie wykryto"));
  return 0;
}
