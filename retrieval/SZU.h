// The search engine.
#pragma once

// What the search command does: 0 browse, 1 count, 2 mark, 3 statistics,
// 10 selection into an export file.
extern int szulic;
// 0: a criteria search counts its hits before browsing.
extern int czylicS;
// Count mode 0-2 of searches from the index browser.
extern int czylicI;
