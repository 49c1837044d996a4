// The macro player of the programs: the core's player with every code.
// Alone in its file: a program whose macros know fewer codes (QELD) defines
// getznM itself, and this member is then never linked.
#include "console/MAKRO.h"

int getznM() { return MACgra(true); }
