// Loan selection stepping: the walks of reminders, loan lists, exports and
// statements through the loans file, keeping only the loans that meet the
// selection conditions (JAKwyb.h).  Each call finds the next loan from the
// entry in the index's image (JOXPLIK.h) with a positioned search (INDget)
// and leaves it there; F10 during a walk asks whether to stop.
//
// Modes are the positioned search's: 'A' the first entry, 'F' the first
// from the key in the image, 'N' the entry after the key in the image and
// 'P' the one before it (whatever the document numbers, the walk moves to
// the next or previous key), 'Z' the last entry, 'E' the key in the image
// itself.  A walk goes on in its direction until a loan passes: after 'A',
// 'F' or 'N' with 'N', after 'Z' or 'P' with 'P'.
//
// Document numbers go where the store operations take them (nrdok, 0 the
// book, 1 the reader): a step over lw or lr leaves the reader's document
// number in nrdok[1], a step over pw the book's in nrdok[0].
#pragma once

namespace loans {

// The next loan of lw meeting the conditions (tested on the lw image):
// 0 found, -1 at the end, on a read error in mode 'E', or when the
// operator stopped the walk.  Mode 'E' finds the book's loan without the
// test.
int CzytJoxL(char mode);
// The same over pw (tested on the pw image; 'E' tested like the others).
int CzytJoxP(char mode);
// The same over lr.  A reservation carries no loan block, so no loan test:
// it must meet the reader's and book's document conditions and its comment
// the comment pattern (CzySpeRez).
int CzytRezL(char mode);
// Copies both identifiers and the loan block between the images: from_pw
// 1 pw to lw, 0 lw to pw.  0.
int MovJoxLP(int from_pw);

}  // namespace loans
