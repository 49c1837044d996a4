// Adding the elements of another document (read into the record buffer)
// to the document being edited, inserting one subfield text of it at the
// cursor, and the short view of a document: no names, the texts of a line
// joined by commas.
#pragma once

// The copy modes (wskdop2 0-4): the key letter, then the name shown.
extern const char* const TABkop[5];

// Adds elements of the document in the record buffer (OPIdok1) to the edit
// form (OPIdok): mode 0 every field occurrence the display rules show,
// mode 1 by the copy mode, kind 1 + wskdop2: 1 every occurrence, 2 those
// of the current field, 3 the current subfield of each occurrence of the
// current field (no field names), 4 the subfield text equal to the current
// index key, 5 the text of the slot's text-copy element (4 and 5 through
// BUFDP1).  Refusals change nothing: 255 nothing to add, 680 too many
// entries, 665 no room.  -1 when nothing was added to an empty edit form,
// else 0.
int BUFDPR0(int mode);

// Bytes, in whole lines, that the elements a layout kind selects take in
// the edit form at the place they would be added (measured by laying them
// out there and taking it back, so soft line breaks of long words and
// every name rule count); count gets the number of edit-form entries they
// add.  DLBUF when they do not fit.
int BUFile(int kind, int& count);
// p rounded up to a whole line: (p + 79) / 80 * 80.
int BUFileL(int p);
// The running size (bytes from a line start) after stored field
// occurrence i as layout kind 0-3 lays it out from there: its name area
// (not for kind 3), its selected subfields with their names and texts,
// soft breaks of long words included; rounded up to a whole line except
// for kind 3.  size itself when the kind selects nothing of it, DLBUF when
// it does not fit the edit buffer.
int BUFile2(int kind, int i, int size);
// The running size after the text at record offset src laid out word by
// word from size on (a word that does not fit the rest of the line starts
// the next; a word longer than a line is cut with its soft breaks "~{} ").
// DLBUF when it does not fit the edit buffer.
int BUFile3(int src, int size);

// Types the text of one subfield of the document in the record buffer at
// the cursor (copy mode "1": the one whose key equals the current index
// entry; mode "X": the first of the slot's text-copy element).  0.
int BUFDP1();

// Lays the document of the record buffer out in the short view for
// database slot s (0-7): a line for every entry whose element lacks the
// slot's bit in its row mask, holding the texts of the entries after it
// that have the bit.  0 (message 145 when the edit buffer overflows).
int BUFSKR(int s);
// The line opened by stored entry i: its entry, then the entries after it
// that have the bit.  Answers the first entry not taken; pos becomes -1
// when the edit buffer overflows.
int BUFSKR1(int i, int& pos, int bit);
// Stored entry i, the k-th (from 0) after the opening entry: its edit-form
// entry, ", " before it unless k is 0, and its text.  The position after
// the text, or -1.
int BUFSKR2(int i, int k, int pos);
// One text from record offset src, word by word, separators dropped.  The
// position after its end mark, or -1.
int BUFSKR3(int src, int pos);
