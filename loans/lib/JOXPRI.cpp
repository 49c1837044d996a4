#include "loans/lib/JOXPRI.h"

namespace loans {

namespace kan {
int DRUdlt[3] = {};
int DRUdlw[3] = {};
int DRUmar[3] = {};
int DRUkom[3] = {};
int DRUnrw = 0;
int DRUnrk = 0;
}  // namespace kan

int DRUwsk = 0;
int FDmon = -1;

void PRIch(int) {}
void PRInl() {}
void PRIff() {}
void PRIKch(int, int) {}
void PRIKtek1(const char*) {}
void PRIKtek2(const char*, int) {}
void PRItek2(const char*, int) {}
void PRIKtek3(const char*) {}
void PRItek3Z(const char*) {}
int PRIust(int) { return -1; }
int PRIust5() { return -1; }

}  // namespace loans
