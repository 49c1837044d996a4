// The selection conditions' view of the open database pair: see JOXOGR.h.
#include "loans/lib/JOXOGR.h"

#include <cstring>

#include "loans/lib/JAKwyb.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXSZU.h"
#include "loans/lib/JOXPLIK.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"
#include "storage/blockfile.h"

namespace loans {

namespace {

// Adapts SZSTRPQ, which takes the database last, to the form OGRwiaz binds into OGRbaz.
int element(int db, const char* field, const char* subfield) {
  return SZSTRPQ(field, 12, subfield, 12, db);
}

}  // namespace

int textLength(const uint8_t* t, int32_t room) {
  // The room is tested before the byte is read, so a room of 0 or less gives 0 and reads nothing.
  int n = 0;
  while (n < room && t[n] != 0xFD && t[n] != 0xFB && t[n] != 0xFE) ++n;
  return n;
}

int OGRdok(int db, const uint8_t* id32) {
  if (db < 0 || db > 1) return -1;
  int32_t ref = 0;
  if (SZUnr(db, id32, &ref) != 0) return -1;
  // Both failures of CZYTbaz (1 and -1) become -2; OPIdokD may then still describe the earlier
  // document while the buffer has changed, so OGRwys and OGRide need a 0 from here first.
  return CZYTbaz(db, ref) == 0 ? 0 : -2;
}

int OGRwys(int el, const uint8_t** text, int* length) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(PTRB2);
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (OPIdokD.element[i] != el) continue;
    const int32_t p = OPIdokD.position[i];
    // A position outside the texts ends the search here, while OGRide goes on to the next
    // occurrence.
    if (p < 0 || p >= OPIdokD.textEnd) return -1;
    *text = b + p;
    *length = textLength(b + p, OPIdokD.textEnd - p);
    return 0;
  }
  return -1;
}

int OGRide(int db, const uint8_t* id32, char* out, int n) {
  const int el = nrjox[db ? 2 : 0];
  const uint8_t* b = reinterpret_cast<const uint8_t*>(PTRB2);
  for (int i = 0; i < OPIdokD.count; ++i) {
    if (OPIdokD.element[i] != el) continue;
    const int32_t p = OPIdokD.position[i];
    if (p < 0 || p >= OPIdokD.textEnd) continue;
    uint8_t coded[kIdLen];
    // The identifier may occur several times, so each text is coded and compared with the whole
    // key.
    if (KLUbud(b + p, coded, db) != 0 || std::memcmp(coded, id32, kIdLen) != 0) continue;
    const int len = textLength(b + p, OPIdokD.textEnd - p);
    std::memset(out, ' ', static_cast<size_t>(n));
    std::memcpy(out, b + p, static_cast<size_t>(len < n ? len : n));
    return 0;
  }
  return -1;
}

void OGRpokaz(int db, const uint8_t* id32, char* out, int n) {
  if (OGRide(db, id32, out, n) != 0) {
    KLUdek(id32, out, n);
    return;
  }
  // OGRide pads with blanks, so the mark is looked for before them: "P-201 (P)" in 12 bytes gives
  // end 9, and bytes 6 to 8 are blanked.
  int end = n;
  while (end > 0 && out[end - 1] == ' ') --end;
  if (end >= 3 && out[end - 3] == '(' && out[end - 1] == ')' &&
      (out[end - 2] == 'P' || out[end - 2] == 'R' || out[end - 2] == 'W' || out[end - 2] == ' '))
    std::memset(out + end - 3, ' ', 3);
}

void OGRwiaz() {
  OGRbaz.element = element;
  OGRbaz.document = OGRdok;
  OGRbaz.occurrence = OGRwys;
}

}  // namespace loans
