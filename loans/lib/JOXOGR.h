// The selection conditions' view of the open database pair (OGRbaz of
// JAKwyb.h) and the identifier look-ups the loan lists and exports share:
// a document found by its coded identifier through the database's
// identifier index and read into the record buffer (CZYTbaz), the first
// occurrence of an element in it, and the text of the identifier
// occurrence that codes to a given identifier.
#pragma once

#include <cstdint>

namespace loans {

// The length of a text of the record buffer ended by one of the
// document's end marks (0xFD, 0xFB, 0xFE), at most room bytes.
int textLength(const uint8_t* t, int32_t room);

// Binds OGRbaz to the open pair (the browsing menu does it on entry).
void OGRwiaz();
// The document of database db (0 books, 1 readers) with this 32-byte coded
// identifier, read into the record buffer: 0, -1 no such identifier, -2
// unreadable.
int OGRdok(int db, const uint8_t* id32);
// The first occurrence of element in the document read last: 0 with its
// text (ended by 0xFD) and length, -1 none.
int OGRwys(int element, const uint8_t** text, int* length);
// The text of the identifier subfield of the document read last (database
// db) whose coding is id32, at most n bytes into out (blank-filled): 0, or
// -1 when no occurrence codes to it (out untouched).
int OGRide(int db, const uint8_t* id32, char* out, int n);
// The identifier id32 of database db as a printout shows it, n bytes into
// out (blank-filled): the text of its occurrence in the document read
// last (OGRide, "P-201" where the key holds "P 201") without the copy's
// status mark the coding leaves out ("(P)", "(R)", "(W)", "( )"); the key
// decoded (KLUdek) when no occurrence codes to it.
void OGRpokaz(int db, const uint8_t* id32, char* out, int n);

}  // namespace loans
