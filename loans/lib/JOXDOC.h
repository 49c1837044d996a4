// The reader's loans inside the reader document, and the accessors over the
// descriptions and the composed documents of the pair.
//
// DOCZjox adds to the reader document in the record buffer (CZYTbaz of the
// readers database) the three pseudo-elements that the readers description
// got when it was read: the field P ("STAN") once per kind, one subfield S1
// per loan or reservation holding the book's identifier, and with a second
// loans file a subfield S2 "wypożyczeń z innej bazy: n".  The reader item
// list holds at most 700 items: a reader with more shows the first 700 and
// message 0005 once.  A document that already holds P is left as it is, so
// that a reader read twice gets one set.  An open-ended loan is never
// overdue ('W'), and its due day reads "bezterminowo".
#pragma once

#include <cstdint>

namespace loans {

constexpr int kSygMax = 700;
// The readers panel's item list: count, selected item (-2 on entry asks for
// the loan of the book KRYTsyg, when KRYTsygL), and per item a status
// letter ('W' lent, 'P' overdue, 'R' reserved) and the book's identifier
// as its pw or pr key holds it (32 coded bytes).
struct ReaderItems {
  int count;
  int selected;
  char status[kSygMax];
  uint8_t key[kSygMax][32];
};
extern ReaderItems OPIsyg;
extern uint8_t KRYTsyg[32];
extern bool KRYTsygL;
// The reminders of the reader's loans: their sum, or the largest under
// option I letter S.
extern int32_t MONlic;

// Adds the reader's loans and reservations (and with a second loans file
// their count there) to the reader document read, and fills OPIsyg.  0 or
// -1.
int DOCZjox();
// Adds the items of one kind (0 loans from pw, 1 reservations from pr) of
// the reader identifier id (32 coded bytes): for each entry its status
// letter, the selection asked for by -2 and the reminders.  0.
int DOCZjoxX(int kind, const uint8_t* id);
// Reads the entry after *reference of kind's index for id and appends its
// book identifier as an S1 entry, after a P entry when first: 0 added, 67
// an entry with no book (skipped), -1 no more (none left, another reader,
// the item list full with message 0005 once, or no room).
int DOCZjoxI(bool first, int kind, int32_t* reference, const uint8_t* id);
// Appends an entry of element to the record buffer's document, its text
// (n bytes, ended by 0xFD) at the current end of the texts: 0, or -1 when
// the buffer has no room for it.
int DOCZjoxP(int element, const char* text = "", int n = 0);
// The due day of a loan as "CCYY.MM.DD", or "bezterminowo" for an
// open-ended one; out holds 13 bytes.  0, or -1 for a day outside the
// calendar (out empty).
int DATzwr(int32_t loanDay, int16_t period, char* out);

// ---- accessors (the panel's database is EKRllpp)
// The composed document of each panel: per displayed entry its element,
// the position of its text and of its label in the panel's display buffer.
struct PanelDocument {
  int count;
  int32_t element[4000];
  int32_t text[4000];
  int32_t label[4000];
};
extern PanelDocument OPIdokP[2];
extern char* EKRbuf[2];   // display buffer per panel
extern uint8_t* EKRatr[2];  // attribute buffer per panel
extern int32_t EKRdlb[2];   // their length
extern int EKRindSZ;        // panel width (characters per buffer line)
extern int EKRdlw;          // usable line length

// 1 when element e of database db is a subfield, 0 a field or no element.
int CZYpole(int e, int db);
// The field that element e belongs to (e itself for a field).
int DAJpole(int e);
// The characters a label adds to element e's name: 3 for a field, 0 for a
// subfield.
int DLNfil(int e);
// The length of element e's label: its mask-0 name and DLNfil.
int DLNstr(int e);
// The label length of entry i of the panel's composed document (DLNstr of
// its element).
int DLNdok(int i);
// The element of entry i of the panel's composed document.
int NROPS(int i);
// The entry of the panel's composed document whose label starts at or
// before buffer position p (the last such); -1 none.
int USTNRQ(int32_t p);
// Clears the panel's display buffer to blanks and its attributes to 0.
int CLRbuf();
// The start of the buffer line holding position p.
int32_t POCZ(int32_t p);
// The last position of the buffer line holding p.
int32_t KON(int32_t p);
// The last usable position of the buffer line holding p.
int32_t KON1(int32_t p);
// The field named name (n characters) in the panel's database; -1 none.
int SZSTRP(const char* name, int n);
// The subfield named name of field f; -1 none.
int SZSTRQ(const char* name, int n, int f);
// The subfield sname of the field fname in database db; -1 none.
int SZSTRPQ(const char* fname, int fn, const char* sname, int sn, int db);
// 0 equal, 1 a sorts after b, 2 a sorts before b.
int PORNAZ(const char* a, const char* b, int na, int nb);

}  // namespace loans
