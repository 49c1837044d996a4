// The loan browser of the browsing menu: the loans of index lw (in book
// order) that meet the selection conditions, one at a time, with the
// book's and the reader's documents in their panels and the loan's data
// below them.
//
// After a help page the loan shown stays (the movement is not repeated:
// the operator asked for help, not for another loan).  Under restricted
// access the reader identifier is shown as stars, as on the panels.
#pragma once

namespace loans {

// The browser: 0 back, -1 back and leave the browsing menus.
int OGLekr();
// Shows the loan of the lw image: both documents and the loan's data.  0.
int OGLekr1();
// Shows one side's document (0 books, 1 readers) of the loan in the lw
// image: 0, -1 (message 0065).
int OGLekr2(int side);
// Changes the mask of one side's panel by the key (F2 previous, F3 next).
int OGLekr3(int side, int key);
// One action key: 1 next, 2 previous, 0 end, -1 leave, 3 show again.
int OGLekr4();

}  // namespace loans
