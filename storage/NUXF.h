// Writers of the description records: each takes the slot whose .org file
// is written (open for writing), writes from the global areas and keeps
// the record numbers of new records in OPIorg; the caller rewrites the
// OrgRecord afterwards to store them.  Operation 0 adds, 1 rewrites, 2
// deletes.  A write that leaves 3 or fewer free blocks shows message 245 and
// counts as done.
#pragma once

#include <cstdint>

// Status of the last mask-name list write.
extern int rcini;

int ZAPbla(int status);
int ZAPopio(int slot, int rewrite);
int ZAPopis(int slot, int rewrite);
int ZAPopin(int slot, int op, int mask);
int ZAPopii(int slot, int rewrite);
int ZAPopir(int slot, int op);
int ZAPopip(int slot, int op);
int ZAPopim(int slot, int op);
int ZAPopjm(int slot, int32_t* record, int op);
int ZAPopit(int slot);
int ZAPdup(int slot, int op);
int ZAPstdw(int slot, int op);
int ZAPopiY(int rewrite);
int ZAPopiX();
