// Questions asked of the open database's structure, of the current mask
// and of the current document's two entry tables (form 0: the edit form
// OPIdok, form 1: the stored form OPIdok1), and the insertion and removal
// of elements and entries.
#pragma once

// ---- structure (element numbers)

// 1 when e is an element of the structure and a subfield, else 0.
int CZYpole(int e);
// The first field after e; -1 when none.
int DAJNPS(int e);
// The nearest field before e (for a subfield: its field); -1 when none.
int DAJPPS(int e);
// Elements of field f: 1 + its subfields.
int DAJLPS(int f);
// Name width of element e in the edit form: its name length in the current
// mask, + 3 for a field; 0 for a number outside the structure.
int DLNstr(int e);
// The first field whose name equals the text; -1 when none.
int SZSTRP(const unsigned char* name, int len);
// The first subfield of field f whose name equals the text; -1 when none.
int SZSTRQ(const unsigned char* name, int len, int f);
// SZSTRQ(sname, slen, SZSTRP(fname, flen)).
int SZSTRPQ(const unsigned char* fname, int flen, const unsigned char* sname, int slen);
// sub 0: among fields, 1: among the subfields of f; an exact name first,
// else the first name the text is a proper prefix of; -1 when neither.
int SZSTRPQx(int sub, const unsigned char* text, int len, int f);
// Next / previous element of the criterion stepping cycle (indexed
// subfields first, then every other element, then -1).
int DAJnqq(int e);
int DAJpqq(int e);
// Position of index k in the index display-order list; -1 when absent.
int DAJopiI(int k);
// Display-order position of the defined index whose name has exactly len
// characters equal to the text; -1 when none.
int SZUind(const unsigned char* name, int len);
// Removes the elements to .. from-1 from the structure and current mask.
int USSTRQ(int from, int to);
// Inserts a new element at `at` in the structure and the current mask;
// -1 when the structure is full (10000 elements), else 0.
int WPSTRQ(int flags, const char* name, int at, int order);

// ---- document entries (form 0 edit form, 1 stored form)

// 1 when entry i of the form exists and holds a subfield, else 0.
int CZYpoleN(int i, int form);
// How entry i of the form has its name written: 0 not at all, 1 in full,
// 2 as its short name.
int JAKnaz1(int i, int form);
// The next field entry after i (mode odd: stored form, even: edit form);
// none: the entry count for modes 2 and 3, -1 for modes 0 and 1.
int DAJnpd(int i, int mode);
// The nearest field entry before i; -1 when none.
int DAJppd(int i, int form);
// The previous (back != 0) or next field entry from BUFip, edit form.
int DAJxpd(int back);
// Entries of the field occurrence at edit-form entry i.
int DAJLPD(int i);
// Position in the edit buffer where the text of edit-form entry i begins.
int ADRtre(int i);
// The first edit-form entry holding the field of that name; -1 when none.
int SZDOKP(const unsigned char* name, int len);
// The entry of the subfield of that name within the occurrence at field
// entry i; -1 when none.
int SZDOKQ(const unsigned char* name, int len, int i);
// The last edit-form entry whose position is <= p; -1 when none.
int USTNRQ(int p);
// Adds d to the position of every edit-form entry at or after p.
int MODMAP(int p, int d);
// Removes entry i of the edit form / of the stored form.
int USDOKQ(int i);
int USDOKQ1(int i);
// Inserts {e, pos} at index `at` of the stored form, or with pos -1
// {e, 0} into the edit form; -1 when the form holds 20000 entries.
int WPDOKQ1(int at, int e, int pos);
// Inserts edit-form entries for field f and each of its subfields from
// index `at`; -1 (nothing inserted) when the count would pass 20000.
int WPDOKP(int f, int at);
