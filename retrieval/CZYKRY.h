// The criteria table and the document test.
#pragma once

// How the criteria rows combine: 0 AND, 1 OR, 2 AND within one field
// occurrence.
extern int wsklub;
