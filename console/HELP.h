// Help files, information pages and pick-lists.
#pragma once

// The pick-list of indexes (0), fields (1) or the subfields of the field
// BUFxy (2); the chosen name in ROBtmp (length byte, then the characters;
// length 0 when nothing was chosen).
int HLPstr(int kind);
