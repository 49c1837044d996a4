// Questions asked of the open database's structure, of the current mask
// and of the current document's two entry tables (form 0: the edit form
// OPIdok, form 1: the stored form OPIdok1).
#pragma once

// 1 when e is an element of the structure and a subfield, else 0.
int CZYpole(int e);
// Name width of element e in the edit form: its name length in the current
// mask, + 3 for a field; 0 for a number outside the structure.
int DLNstr(int e);
// 1 when entry i of the form exists and holds a subfield, else 0.
int CZYpoleN(int i, int form);
// How entry i of the form has its name written: 0 not at all, 1 in full,
// 2 as its short name.
int JAKnaz1(int i, int form);
// Position in the edit buffer where the text of edit-form entry i begins.
int ADRtre(int i);
