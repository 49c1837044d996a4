// The search engine.
#pragma once

#include <cstdint>

// What the search command does: 0 browse, 1 count, 2 mark, 3 statistics,
// 10 selection into an export file.
extern int szulic;
// 0: a criteria search counts its hits before browsing.
extern int czylicS;
// Count mode 0-2 of searches from the index browser.
extern int czylicI;
// 1-based position of the current document among the hits, and the number
// of hits (0 unknown; negative: a count that was stopped, negated).
extern int32_t ktory;
extern int32_t zilu;
// Highlight spans of the current document: a count byte, then up to 20
// spans {edit-buffer line, first column, end column (exclusive)}.
extern uint8_t OPIpod[1 + 20 * 3];
// Column offset of the criteria and index-name views.
extern int EKRpoc;
// The text search in a document (found-document display and the editor):
// byte 0 the length of the searched text (0 none), byte 1 line and byte 2
// column after the start of the last match, then the text.
constexpr int kSzuText = 80;
extern uint8_t ROBszu[3 + kSzuText];
