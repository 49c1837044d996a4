// Masks: choosing the current mask, stepping through masks, the +/- view
// of a mask's elements and the condition of the conditional field.
#pragma once

#include <cstdint>

#include "storage/dbstandins.h"  // WARpp, WARqq

// The condition of the conditional field (WARpp field, WARqq subfield, -1
// none): its kind 1-6, its text (capitals, NUL-ended) and whether only the
// subfields that meet it are shown.
extern int WARtt0;
extern char WARtt[16];
extern int WARws;
