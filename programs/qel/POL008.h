// MARC 21 fields 008 and 007 split into their position groups.
//
// An ISO 2709 record brings 008 and 007 as one fixed-length text in the
// field's first subfield.  When the structure gives such a field one
// subfield per position group (008: 21 subfields named a to u; 007: 14
// named a to n, in that order right behind the field), the text is cut
// into those subfields in the stored form of the document (record buffer
// BUFOR1, OPIdok1): each cut is an end byte 0xFD inserted into the text and
// a new entry behind the ones already made.
//
// 008 is cut by the widths of the document type TypDok (1-12, from the
// leader's type of record and bibliographic level; 0 is not cut) and only
// when it is exactly 40 characters long; 007 by the widths of its category
// (its first character) and only when it is exactly as long as they add up.
#pragma once

// The widths of the 21 subfields of 008 per document type, Tab008L, and of
// the subfields of 007 per category, Tab007L, are the core's MARC 21 tables
// (batch/GRUMOD4.h), shared with the batch split and the exchange program.
#include "batch/GRUMOD4.h"

// The element of field 008 / 007 when the structure can take its split
// (the field's name in mask 0 begins with "008" / "007" and the 21 / 14
// elements behind it are named a, b, ... in order); -1 otherwise.
int Szuk008();
int Szuk007();
// Split every occurrence of the field in the stored form.  0.  An
// occurrence that does not fit the record buffer stays unsplit.
int Dziel008(int field);
int Dziel007(int field);
