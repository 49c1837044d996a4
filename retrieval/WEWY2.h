// Export writer and import driver.
#pragma once

#include <cstdint>

// Write position in the edit buffer while input is laid out.
extern int32_t yyy;
// Document separator of a STANDARD export (three characters).
extern char SEPwe[4];
// Line width of text exports.
extern int EKSdlw;
