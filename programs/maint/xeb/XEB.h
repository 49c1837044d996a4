// XEB, the structure copy program: creates a new, empty database with the
// structure of an existing one.
//
// The life of one run:
//   start-up (record buffers, screen, help file, input history)
//   -> "XEB src dst": one copy without a question, its outcome the exit
//      code; "XEB src": one copy, the new name and record length asked;
//      "XEB": copies until the source prompt is left with Enter
//   -> end (help closed, input history written, screen cleared).
//
// One copy (ZB0): the source opened read-only into slot 0, the new
// database made (MAKbaz) and opened into slot 1, the description copied
// record by record through the core's readers (CZYTopi*) and writers
// (ZAPopi*): the OrgRecord first, then the stored questions, the sort key
// sets, the macros (each text a new record, the directory renumbered), the
// structure, the index table, the loan standards, the duplicate-search
// record and the masks, and the OrgRecord again with the new record
// numbers.  An optional part that cannot be read is dropped: the new
// OrgRecord never names a record that was not written.  A part that cannot
// be written (said by the writer's message) fails the copy.  The indexes are defined
// empty; the automatic numbering symbols are carried over, their counts
// restarted at 1 with the same number of digits; the database's help
// file is copied by plat::copy_input (an outside input, bounded by
// kHelpFileMax).
//
// A copy that fails removes exactly the files it created (MadeFiles, and
// the help file), so that no half-made database is left and a retry does
// not find the new name taken: the copy is whole, help included, or not
// there at all.
//
// Exit codes with two names: 0 done, 1 no source, 2 the new name is
// taken, 3 the data could not be copied, 4 the record length is unknown.
#pragma once

// The program: start-up, the copies and the end; the exit code.
int XEBmain(int argc, char** argv);
// One copy: 0 done or given up, -1 end (Enter at the source prompt, or no
// source named on the command line), -2 to -4 the failures of a copy with
// two names.
int ZB0();

// The parts of the description copied from the source (slot 0) to the new
// database (slot 1), each into the OrgRecord copy's number: a part that
// cannot be read is dropped (its number 0); 0, or -1 when it could not be
// written (said by its writer).
// The stored questions.
int ZBwy01();
// The sort key sets.
int ZBwy02();
// The macros: each named entry's text a new record, its number text
// renumbered, an entry whose text cannot be read cleared; none left drops
// the directory.
int ZBwy03();
// The loan standards.
int ZBwy04();
// The masks named (mask 0 unreadable fails the copy) and the list of their
// names.
int ZBwy05();
// The indexes of the new database, empty: the hierarchy index when the
// source's table has it, then every entry in use with the duplicates
// letter of the source's index; a failed definition printed, the copy
// goes on.
void ZBwy07();
