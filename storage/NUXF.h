// Writers of the description records: each takes the slot whose .org file
// is written (open for writing), writes from the global areas and keeps
// the record numbers of new records in OPIorg; the caller rewrites the
// OrgRecord afterwards to store them.  Operation 0 adds, 1 rewrites, 2
// deletes.  A write that leaves 3 or fewer free blocks shows message 245 and
// counts as done; one that fails shows the writer's message and is a
// failed write of the run (BLAwewyN: the run does not end with 0).
#pragma once

#include <cstdint>

// Status of the last mask-name list write.
extern int rcini;
// Library status of the structure program's last description write (a
// record of the .org file, or an index created or deleted in the .ind
// file), as the library gave it: reported by nuxblad.
extern int rcnux;

// The status of a .org write, with 258 (few free blocks) shown as message
// 245 and taken as 0.
int ZAPbla(int status);
// Writes the OrgRecord (record 1) from OPIorg: added, or rewritten with
// rewrite 1 (slot 0 keeping the records of masks its reader left out).
int ZAPopio(int slot, int rewrite);
// Adds or rewrites (rewrite 1) the structure record from OPIstr.
int ZAPopis(int slot, int rewrite);
// Adds, rewrites or deletes (op 0, 1, 2) the record of mask number mask,
// written from OPInaz.
int ZAPopin(int slot, int op, int mask);
// Adds or rewrites (rewrite 1) the index table record from OPIind.
int ZAPopii(int slot, int rewrite);
// Adds, rewrites or deletes (op 0, 1, 2) the sort key sets record, written
// from BUFOR.
int ZAPopir(int slot, int op);
// Adds, rewrites or deletes the stored questions record, from BUFOR.
int ZAPopip(int slot, int op);
// Adds, rewrites or deletes the macro directory record, from HLPbuf.
int ZAPopim(int slot, int op);
// Adds, rewrites or deletes the macro text record *record (set by an add),
// written from rob up to its first zero byte pair.
int ZAPopjm(int slot, int32_t* record, int op);
// Writes the mask-name list MASnaz (added or rewritten), its status in rcini.
int ZAPopit(int slot);
// Adds, rewrites or deletes the duplicate-index record from IOPIdup.
int ZAPdup(int slot, int op);
// Adds, rewrites or deletes the loan standards record from OPIstd.
int ZAPstdw(int slot, int op);
// Writes slot 0's new or rewritten description core: the OrgRecord, the
// structure, mask 0 and the index table, then the OrgRecord again.
int ZAPopiY(int rewrite);
// Writes into slot 1's empty .org a description of the structure, mask 0
// and the index table alone (a copy into another database).
int ZAPopiX();
