// Questions and the criteria editor.
#pragma once

#include <cstdint>

// The image of the current question: a row-count byte, 15 rows of five
// bytes {element low, element high, kind, operator, second operator} and
// the 40-byte name from offset 76.
constexpr int kOPIpytName = 76;
extern uint8_t OPIpyt[116];
