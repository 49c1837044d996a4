// Reordering the fields (F6) or the subfields of one field (F7) of the
// document-structure menu, for a database without documents: the order is
// set on mask 0's order numbers through the order screens (MODst4.h),
// accepted with T, and carried out by ZmiKolP1 / ZmiKolQ1 (NUXzam.h).
#pragma once

// 0, or -1 when a mask cannot be read or written (the menu ends).  A
// reorder done marks the description for writing at the menu's end.
int ZmiKol(int subfields);
