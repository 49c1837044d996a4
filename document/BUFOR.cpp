// The work buffers.
#include "document/BUFOR.h"

unsigned char BUFOR[65600];
unsigned char* BUFOR1 = nullptr;
int DLBUF = 65520;
int nrdok = 0;
int BUFxy = 0;
