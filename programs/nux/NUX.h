// NUX, the structure program: creates databases and edits their structure.
//
// The life of one run:
//   start-up (record buffers, screen, help file, input history)
//   -> per database: the choice (the database-list menu, or the name
//      dialog ZB0, which offers to create a database that does not exist:
//      ZB1), then its main menu ZB2 until F10
//   -> end (help closed, input history written, screen cleared, exit 0).
// The help file not found ends the run with exit code 2 before anything
// else; "NUX ?" shows the substituted keys and ends with 0.
//
// No database stays open while the main menu waits for a key: every
// operation opens slot 0 itself, in the mode it needs, and the menu closes
// slot 0 after it.  An operation that returns non-zero ends the menu, and
// the database choice follows.
//
// Creation (ZB1) makes the three files, opens them, asks the code page,
// starts an empty description with the hierarchy index as its only index,
// asks the first structure by the field dialogue (NUXdop.h) and writes the
// description.  It succeeds whole or leaves nothing: every file it made is
// removed when any step fails, and when the program ends in the middle of
// it.
//
// Modules:
//   NUX.cpp      the start-up, the database loop, the name dialog, creation,
//                the main menu and the NUXW notice
//   NUXdop.cpp   adding fields and subfields (the first-structure dialogue,
//                F4 and F5 of the document-structure menu)
//   NUXusu.cpp   the document-structure menu (F2) and deleting fields and
//                subfields
//   NUXrun.cpp   the whole-database rewrite of a structure change, with its
//                lock and run file, finished after a crash
//   NUXzam.cpp   renumbering the masks and references; reordering
//   MODst.cpp    the masks menu (F8): deleting, adding, copying from another
//                database, renumbering and modifying masks (MODst.h)
//   MODst4.cpp   a mask's display settings: name rules, ~ and |, the order
//                of its fields and subfields (MODst4.h)
//   MODst5.cpp   a mask's shown fields and subfields, extra lines and name
//                exceptions (MODst5.h)
//   MODpar.cpp, INDpar.cpp, OPRind.cpp, DOPppi.cpp, WYPind.cpp, SPRind.cpp,
//   OPRindD.cpp  subfield parameters (F3) and the index screens (F4), see
//                NUXind.h
//   PRZstr.cpp   the structure viewing menu (F1): the structure on screen,
//                its listing and the document template to the standard
//                output, the element-number lookup, the index descriptions
//                and the sample document in qel.log (PRZstr.h)
//   PORbaz.cpp   the comparisons of the viewing menu: with mask 0, and
//                with another database (PORbaz.h)
//   ZmiKol.cpp   F6 and F7 of the document-structure menu: reordering fields
//                and subfields by those order screens
//   NUX9S.cpp, NUXlic.cpp, NUXlic7.cpp, NUXzmk.cpp   the system actions of
//                Shift+F9: statistics, distinct keys, code-page conversion,
//                numbers by index, removal of never-filled elements (NUX9S.h)
//   hooks.cpp    its title hook (the other hooks: programs/hooks)
//   main.cpp     the entry
#pragma once

#include <cstdint>

// The number of documents and of indexes of the chosen database, set on
// entry to its main menu and 0 at creation.  Ildok decides throughout the
// structure editor whether the database has documents.
extern int32_t Ildok;
extern int32_t lind;

// The program: start-up, the database loop and the end; the exit code.
int NUXmain(int argc, char** argv);

// The database-name dialog: 0 a database is ready (run its main menu), 2
// ask again, -1 end the program.
int ZB0();
// Creates the database whose file names the name dialog set: 0 done, -1
// failed (the files it made are removed).
int ZB1();
// Asks the code page of the new database into slot 0, the memory code page
// and the OrgRecord.  0.
int ZB1a();
// The main menu of the chosen database: 0 when it ends (F10 or an
// operation that returned non-zero), -1 when its entry steps fail.
int ZB2();
// Draws the main menu.  0.
int ZB4a();
// Reads one key of the main menu and runs its operation: 0 redraw and read
// again, -1 leave the menu.
int ZB4b();
// The notice that the loans settings moved to the program NUXW.  0.
int NUXW();
