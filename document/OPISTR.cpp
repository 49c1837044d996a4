// Structure and document accessors.
#include "document/OPISTR.h"

#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace {

const DocumentDescriptor& formOf(int form) { return form ? OPIdok1 : OPIdok; }

}  // namespace

int CZYpole(int e) {
  if (e < 0 || e >= OPIstr.count) return 0;
  return (OPIstr.el[e].flags & kElemSubfield) ? 1 : 0;
}

int DLNstr(int e) {
  if (e < 0 || e >= OPIstr.count || e >= OPInaz.count) return 0;
  int n = OPInaz.el[e].nameLen;
  if (n > kElementNameSize) n = kElementNameSize;
  return CZYpole(e) ? n : n + 3;
}

int CZYpoleN(int i, int form) {
  const DocumentDescriptor& d = formOf(form);
  if (i < 0 || i >= d.h.count || i >= kDocEntryRoom) return 0;
  return CZYpole(d.e[i].element);
}

int JAKnaz1(int i, int form) {
  const DocumentDescriptor& d = formOf(form);
  if (i < 0 || i >= d.h.count || i >= kDocEntryRoom) return 0;
  const int e = d.e[i].element;
  int kase = 0x100;  // a field
  if (CZYpole(e)) kase = CZYpoleN(i - 1, form) ? 0x01 : 0x02;
  int shown = (wsknaz & kase) ? 0 : 1;
  if ((wsknaz & 0x80) && e >= 0 && e < OPInaz.count && (OPInaz.el[e].flags & 0x04)) shown = 1 - shown;
  if (shown && (wsknaz & 0x2000)) return 2;
  return shown;
}

int ADRtre(int i) {
  if (i < 0 || i >= OPIdok.h.count || i >= kDocEntryRoom) return 0;
  return OPIdok.e[i].position + DLNstr(OPIdok.e[i].element);
}
