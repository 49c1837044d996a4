// The pair of databases opened in process as the desk opens them: the
// books "kat" as database 0 and the readers "czyt" as database 1, each with
// the loans file "kat.jox" and its description for loan views, over the
// desk's work buffers.
#pragma once

namespace loanstest {

// The work buffers (taken once per run: the program keeps them to its
// end), the menus cleared and no open receipt file.
void prepareDesk();

// Opens database d under name as the desk does: 0, or -1 when it failed.
int openPairDb(int d, const char* name);

// Gives back the blocks the work buffers took from the allocation (those
// outside the static area) at the end of a suite.
void freeDeskBuffers();

// The pair opened for a test with the readers' panel on the left, the
// screen cleared and no message pending; close() puts the switches back
// and closes both databases, when open() got as far as opening them.
class DeskPair {
 public:
  // Saves NIEczyt and LewPra, sets LewPra to 1 (and NIEczyt to 0 with
  // clearNie), then opens the books and the readers: 0, or -1.
  int open(bool clearNie);
  void close();

 private:
  bool opened_ = false;
  int keepNie_ = 0, keepLewPra_ = 0;
};

}  // namespace loanstest
