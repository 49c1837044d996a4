// Reading and showing a panel's document: see JOXCZY.h.
#include "loans/lib/JOXCZY.h"
#include "loans/lib/JOXSPR.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXBUF.h"
#include "loans/lib/JOXDOC.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXKLU.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLST.h"
#include "loans/lib/JOXOPI.h"
#include "loans/lib/JOXPAN.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSZU.h"

namespace loans {

namespace {

// Every EKRllpp other than 1 counts as the books panel, so the result is a valid index into the
// arrays of two.
int db() { return EKRllpp == 1 ? 1 : 0; }

}  // namespace

// Reads first and draws last: each -1 comes before CLREKR1O, so a failed read leaves the panel
// area uncleared. EKRllpp chooses the database throughout.
int CZYTdok(int items, int notices) {
  const int d = db();
  if (nrdok[d] <= 0) return -1;
  if (CZYTbaz(d, nrdok[d]) != 0) return -1;
  // Loans go over to the new identifier before DOCZjox adds the reader's loan items, so the items
  // are gathered after the move.
  if ((d == 0 && opcje.IdStK > 0) || (d == 1 && opcje.IdSt > 0)) CZYTdokZ();
  if (d == 1 && items && DOCZjox() != 0) return -1;
  USTpanel(d);
  BUFDPR();
  PanelItems& it = OPIsygD[d];
  // Only the upper end is held: selection 5 of 3 items becomes 2, and with no items at all it
  // becomes -1.
  if (it.selected >= it.count) it.selected = static_cast<int16_t>(it.count - 1);
  CLREKR1O(EKRind.left, EKRind.left + kPanelWidth, EKRind.top - 2, EKRind.bottom + 1);
  BUFpeD[d] = 0;
  DISPB0(0);
  DISPBpe();
  // The reader's reminder and card notices.
  if (d == 1 && notices) INFmon();
  return 0;
}

// Turns the typed text into a search condition of one row, "= key" on the identifier element, and
// shows what SZUide finds through CZYTdok. The focused database's KRYT is overwritten and not put
// back.
int CZYTide(const char* text, int length, int message) {
  const int d = db();
  const int pos = nrjox[d ? 4 : 3];
  KryTable& t = KRYT[d];
  std::memset(&t.row[0], 0, sizeof t.row[0]);
  t.row[0].index = static_cast<int16_t>(pos);
  t.row[0].op[0] = '=';
  t.row[0].op[1] = ' ';
  INDkod(d, pos, reinterpret_cast<const uint8_t*>(text), length, t.row[0].key, 40);
  t.count = 1;
  // CZYTdok refuses a number of 0 or less, so a search that sets no number cannot bring up the
  // document shown before.
  nrdok[d] = 0;
  if (SZUide(message == 1 ? 1 : 0) != 0) return -1;
  if (CZYTdok(1, 1) != 0) {
    BLAN(65);
    return -1;
  }
  // CZYTdok has already drawn the panel with the earlier selection; the item matching the typed
  // text is selected now, which is why the panel is drawn a second time.
  OPIsygD[d].selected = static_cast<int16_t>(USTsyg(text, length));
  if (OPIsygD[d].count == 0) OPIsygD[d].selected = -1;
  DISPBpe();
  return 0;
}

// Meant for a walk over the entries in ascending order with the same field variable: a field entry
// records itself there, and the subfields after it are judged against it. Numbers out of range are
// skipped like hidden entries.
int CZYskr(int database, int entry, int* field, int* column, const uint8_t* copy) {
  const int d = database == 1 ? 1 : 0;
  if (entry < 0 || entry >= OPIdokD.count) return 1;
  const int e = OPIdokD.element[entry];
  if (e < 0 || e >= OPIstrD[d].count) return 1;
  if (!CZYpole(e, d)) {
    if (field) *field = entry;
    if (column) *column = 0;
    return 1;
  }
  if (!(OPIstrD[d].el[e].flags & kElemLoanShown)) return 1;
  // From here on only the copy matters. Without a copy, a field entry before this one or an
  // identifier element, the display flag alone has decided.
  if (d != 0 || !copy || !field || *field < 0 || *field >= entry || nrjox[0] < 0) return 0;
  // The field of the copy identifiers: the field element before it.
  int idField = nrjox[0];
  while (idField > 0 && CZYpole(idField, 0)) --idField;
  // Fields of another kind do not belong to one copy, so their flagged subfields are shown
  // whatever the copy.
  if (OPIdokD.element[*field] != idField) return 0;
  // Coded from the identifier subfield's stored text, as the panel codes
  // its items.
  for (int i = *field + 1; i < OPIdokD.count && CZYpole(OPIdokD.element[i], 0); ++i) {
    // The first identifier subfield in the field settles the answer; a field without one is
    // skipped, as there is nothing to match the copy with.
    if (OPIdokD.element[i] != nrjox[0]) continue;
    const int32_t p = OPIdokD.position[i];
    uint8_t key[kIdLen];
    return p >= 0 && p < OPIdokD.textEnd &&
                   KLUbud(reinterpret_cast<const uint8_t*>(PTRB2) + p, key, 0) == 0 &&
                   std::memcmp(key, copy, kIdLen) == 0
               ? 0
               : 1;
  }
  return 1;
}

// Borrows the focus for the panel drawn and gives it back with its OPIust and USTpanel settings.
// The result of CZYTdok is not passed on, so 0 does not prove that a reader was read.
int DISPllpp(int panel) {
  const int keep = EKRllpp;
  const int d = panel == 1 ? 1 : 0;
  EKRllpp = d;
  OPIust(d);
  USTpanel(d);
  if (d == 1) {
    BUF1baz = 0;
    BUF1nrd = 0;
    CZYTdok(1, 0);
  } else {
    DISPB0(0);
    DISPBpe();
  }
  EKRllpp = keep;
  OPIust(keep);
  USTpanel(keep);
  return 0;
}

// The index browser works on the shared panel state, so the focus, geometry, chosen index, search
// rows and highlight are saved before the loop and put back after it. Both ways out of the loop
// reach that restoring code, which a return inside the loop would miss.
int DajIdt(int side, const char* title, char* answer) {
  const int d = side == 1 ? 0 : 1;
  const int keepPanel = EKRllpp;
  const PanelGeometry keepGeo = EKRind;
  const int keepSz = EKRindSZ, keepDlw = EKRdlw, keepWy = EKRindWY;
  const int keepInd = nrindD[d];
  const KryTable keepKryt = KRYT[d];
  const int keepLub = wsklub[d];
  EKRllpp = d;
  OPIust(d);
  answer[0] = 0;
  int result = 0;
  for (;;) {
    CLREKR();
    if (title) EKRpri(0, 15, title, EnoriZ);
    EKRpri(2, 0, MZ("Podaj identyfikator"), EnoriZ);
    EKRpri(2, 20, side == 1 ? MZ("książki") : MZ("czytelnika"), EnoriZ);
    EKRpri(2, 31, MZ("(\"?\" - wyświetl indeks, \"Enter\" - rezygnować):"), EnoriZ);
    GOTOXY2(3 * 100);
    char typed[kIdLen + 2] = {};
    const int n = scanjw(typed, kIdLen);
    // A lone "?" asks for the index; anything else is the answer itself, and an empty line gives
    // length 0, the cancelled result.
    if (!(n == 1 && typed[0] == '?')) {
      std::memcpy(answer, typed, static_cast<size_t>(n));
      answer[n] = 0;
      result = n;
      break;
    }
    // The identifier index in the full screen.
    EKRind = {0, 79, kPanelTop, kPanelBottom};
    EKRindSZ = 80;
    EKRdlw = 79;
    EKRindWY = kPanelRows;
    nrindD[d] = nrjox[d ? 4 : 3];
    KRYT[d].count = 0;
    CLREKR();
    int rc = WYPind();
    if (rc == 0) rc = CHOind();
    // Only 64 from the browser yields an answer; any other code goes round to the prompt again.
    if (rc == 64) {
      const IndexEntry* e = INDopis(d, nrindD[d]);
      int len = e && e->keyLen < kIdLen ? e->keyLen : kIdLen;
      const uint8_t* key = INDpozD[d].saved;
      int from = 0;
      while (from < len && key[from] == 0) ++from;  // right-aligned keys
      int m = 0;
      // A key of 28 zero bytes and the coded "1234" gives the four characters 1234: the zeros in
      // front are passed over here and blanks at the end are cut afterwards.
      for (int i = from; i < len; ++i) answer[m++] = static_cast<char>(DEKODz(key[i]));
      while (m > 0 && answer[m - 1] == ' ') --m;
      answer[m] = 0;
      // Larger than any typed length, which stops at kIdLen, so the caller can tell a picked
      // identifier from a typed one.
      result = 72;
      break;
    }
  }
  nrindD[d] = keepInd;
  KRYT[d] = keepKryt;
  wsklub[d] = keepLub;
  EKRind = keepGeo;
  EKRindSZ = keepSz;
  EKRdlw = keepDlw;
  EKRindWY = keepWy;
  EKRllpp = keepPanel;
  OPIust(keepPanel);
  return result;
}

// ---- loans moved to a document's new identifier

namespace {

// The coded identifier of the record buffer's entry i: false when it codes
// to nothing.
bool entryIdentifier(int d, int i, uint8_t* id32) {
  return KLUbud(reinterpret_cast<const uint8_t*>(PTRB2) + OPIdokD.position[i], id32, d) == 0;
}

// Compares the coded forms, not the texts: two spellings with the same key need no move, and
// neither does a pair in which one side codes to nothing.
void movePair(int d, int iNew, int iOld) {
  uint8_t oldKey[kIdLen], newId[kIdLen];
  if (!entryIdentifier(d, iOld, oldKey) || !entryIdentifier(d, iNew, newId)) return;
  if (std::memcmp(oldKey, newId, kIdLen) == 0) return;
  EKRpri2((EKRind.top + 6) * 100 + EKRind.left + 12, "              ");
  EKRpri2((EKRind.top + 7) * 100 + EKRind.left + 12, MZ("    zmiana    "));
  EKRpri2((EKRind.top + 8) * 100 + EKRind.left + 12, MZ("identyfikatora"));
  EKRpri2((EKRind.top + 9) * 100 + EKRind.left + 12, "              ");
  CZYTdokZ1(oldKey, newId);
}

}  // namespace

// The option is the number of the element holding the old identifier. It must be a subfield, not
// the identifier itself, and share the identifier's nonzero index.
int CZYTdokZ() {
  const int d = db();
  int& option = d == 0 ? opcje.IdStK : opcje.IdSt;
  const int e = option;
  if (e <= 0) return 0;
  const int ident = nrjox[d ? 2 : 0];
  const int count = d == 1 ? nrjox[1] : OPIstrD[d].count;
  if (e == ident || e >= count || !CZYpole(e, d) || ident < 0 || OPIstrD[d].el[e].index == 0 ||
      OPIstrD[d].el[e].index != OPIstrD[d].el[ident].index) {
    // An unusable option is reported once and set to 0, so later reads do not attempt the move
    // again.
    BLAN(310);
    option = 0;
    return 0;
  }
  if (d == 0) {
    // Every field holding both: its identifier and its old identifier.
    for (int i = 0; i < OPIdokD.count;) {
      // Entries i to j - 1 are one field with its subfields: a field at 0 with subfields at 1 to 3
      // gives j = 4. Pairing inside these bounds keeps one copy's old identifier from meeting
      // another copy's new one.
      int j = i + 1;
      while (j < OPIdokD.count && CZYpole(OPIdokD.element[j], d)) ++j;
      int iNew = -1, iOld = -1;
      for (int k = i; k < j; ++k) {
        if (OPIdokD.element[k] == ident && iNew < 0) iNew = k;
        if (OPIdokD.element[k] == e && iOld < 0) iOld = k;
      }
      if (iNew >= 0 && iOld >= 0) movePair(d, iNew, iOld);
      i = j;
    }
  } else {
    // A reader has one identifier, so the first of each element in the whole document makes the
    // pair.
    int iNew = -1, iOld = -1;
    for (int k = 0; k < OPIdokD.count; ++k) {
      if (OPIdokD.element[k] == ident && iNew < 0) iNew = k;
      if (OPIdokD.element[k] == e && iOld < 0) iOld = k;
    }
    if (iNew >= 0 && iOld >= 0) movePair(d, iNew, iOld);
  }
  return 0;
}

int CZYTdokZ1(const uint8_t* oldKey, const uint8_t* newId) {
  CZYTdokZ2(0, oldKey, newId);
  CZYTdokZ2(1, oldKey, newId);
  return 0;
}

// Searches from the old key anew on each pass, since a moved entry no longer stands under it. With
// three loans, three passes move them, the fourth finds another key or none, and the result is 3.
// The guard bounds the loop should entries stay where they are.
int CZYTdokZ2(int reservation, const uint8_t* oldKey, const uint8_t* newId) {
  const int d = db();
  // The index searched: by book on the books panel, by reader on the
  // readers panel; its image and the one of the other index of the pair.
  const char* symbol = d == 0 ? (reservation ? "lr" : "lw") : (reservation ? "pr" : "pw");
  uint8_t* image = d == 0 ? (reservation ? OPIindRL : OPIindWL) : (reservation ? OPIindRP : OPIindWP);
  uint8_t keepWL[sizeof OPIindWL], keepWP[sizeof OPIindWP], keepRL[sizeof OPIindRL], keepRP[sizeof OPIindRP];
  std::memcpy(keepWL, OPIindWL, sizeof keepWL);
  std::memcpy(keepWP, OPIindWP, sizeof keepWP);
  std::memcpy(keepRL, OPIindRL, sizeof keepRL);
  std::memcpy(keepRP, OPIindRP, sizeof keepRP);
  const int32_t keepDoc[2] = {nrdok[0], nrdok[1]};
  int moved = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    // The rest of the key is zero, so the search begins ahead of the identifier's entries; the
    // comparison below stops it at the next identifier.
    std::memset(image, 0, 64);
    std::memcpy(image, oldKey, kIdLen);
    int32_t ref = 0;
    if (INDget(symbol, &ref, 'N') != 0 || std::memcmp(image, oldKey, kIdLen) != 0) break;
    // The other image of the pair, and the document numbers the entries
    // are stored under: lw and lr under the reader's, pw and pr under the
    // book's.
    if (d == 0) {
      if (reservation) MOVstrRP();
      else MOVstrWP();
      nrdok[0] = keepDoc[0];
      nrdok[1] = ref;
    } else {
      if (reservation) MOVstrRL();
      else MOVstrWL();
      nrdok[0] = ref;
      nrdok[1] = keepDoc[1];
    }
    const int rc = ModIdent(reservation, newId);
    // Put back before rc is tested, so that leaving the loop on a failure also keeps the callers'
    // document numbers. Entries moved earlier stay moved and counted.
    nrdok[0] = keepDoc[0];
    nrdok[1] = keepDoc[1];
    if (rc != 0) break;
    ++moved;
  }
  std::memcpy(OPIindWL, keepWL, sizeof keepWL);
  std::memcpy(OPIindWP, keepWP, sizeof keepWP);
  std::memcpy(OPIindRL, keepRL, sizeof keepRL);
  std::memcpy(OPIindRP, keepRP, sizeof keepRP);
  return moved;
}

}  // namespace loans
