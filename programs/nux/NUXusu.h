// The document-structure menu (F2 of the main menu) and deleting fields
// and subfields.
//
// A database without documents may be changed freely: its changes are made
// in memory and in the masks under the description file's journal, and the
// description is written when the menu is left.  A database with documents
// may lose only elements that are empty in every document, after the user
// types "TAK"; the documents, the masks, the references and the
// description are then rewritten as one run (NUXrun.h).  A deletion that
// the documents refuse changes nothing.
#pragma once

#include <cstdint>

// The last result of an operation of the menu.
extern int Irc;

// The menu: 0, or -1 when the database cannot be opened or its description
// cannot be written or closed, or a run failed.
int USUdop();
// Draws the menu.  0.
int UD1();
// Reads one key and runs its operation; -1 ends the menu.
int UD2();
// The long-process confirmation: 1 when the user typed T, A, K.  Also the
// removal of never-filled elements asks it.
int UD3();
// Deletion of fields (subfields 0) or subfields (1); inside 1 for the Alt
// keys.  0 nothing done or done, -2 nothing marked or refused, -1 failed.
int USU(int subfields, int inside);
// Walks the fields marking each to delete (T) or keep (N), a field's
// subfields taking its mark.  0.
int USUopip();
// Walks the subfields marking each to delete (T) or keep (N).  0.
int USUopiq();
// Draws the question and key bar of marking fields.
int MENUusp();
// Draws the question and key bar of marking subfields.
int MENUusq();
// The steps on the documents: the fields left without subfields marked,
// then the run with the emptiness check and the rewrite.  0 done, -2
// refused, -1 failed.
int USUczy();
// The emptiness check over slot 0's documents (its .baz open): 0 when
// every element marked in the work table is empty in every document;
// non-zero when a document has one (message 1190) or F10 stopped the
// check.  The caller holds the database lock, so that no document gains a
// marked element after it.  Also the removal of never-filled elements
// (NUX9S.h) runs it.
int USUczy1();
// The rewrite of every document after a deletion (slot 0 open as the
// menu holds it, the work table marking the elements deleted), as one run
// (NUXrun.h; slot 0 closed): the emptiness check (USUczy1) once the run
// file keeps other programs from the documents, then every document's
// element numbers renumbered, then the masks, the references and the
// description.  0 done, -2 refused by the check (nothing changed), -1
// failed (the run stays pending).
int USUczy2();
// Removes the elements marked in the work table from every mask and
// renumbers the references (ZamNr; dupEmptied as there): for a database
// without documents, and in the removal of never-filled elements.  0 or
// -1.
int USU1(bool* dupEmptied = nullptr);

// The menu's slot 0: the description and the documents open for writing
// under the journal, the description read.  0 or -1.
int USUotw();
// Whether the held description differs from the disk's; set by the
// operations that change it in memory, cleared when it is written.
extern bool USUzmiana;
