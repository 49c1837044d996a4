// The duplicate check of an edited document: the values of up to three
// elements named by the list entry (SprDupl0) are coded into the keys of
// each element's index, as key upkeep codes them, and looked up exactly in
// the open database; every key found is reported ("W bazie jest już
// podpole ...") on the screen and, under option I=G or the description's
// change-log switch, appended to the database's change log.  The
// document's own stored keys count too: a saved document reports its own
// values.
#pragma once

// Hook: the check of the document in the stored form; report 1 packs the
// edit form first and ends with "Błędów nie wykryto" when something was
// checked and nothing found.  0.
int SprDupl(int report);
// One occurrence (stored entry i): 1 when some key of it was found, else 0.
int SprDupl1(int i);
// Reports the value of stored entry i.  0.
int SprDupl2(int i);
