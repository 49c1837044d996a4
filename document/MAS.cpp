// Masks: choice, stepping, the +/- view and the conditional field.
#include "document/MAS.h"

int WARtt0 = 0;
char WARtt[16] = {};
int WARws = 0;
