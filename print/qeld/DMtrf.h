// The text functions of "Ofun" (0-24) on the working text, and the dates
// of "Odata".  Most functions cut the working text into lines and words,
// output a part of it through the output path and remove what they output,
// so that a format can lay a long field out over several lines or columns.
#pragma once

#include <string>

// The long date of today: the day without a leading zero, the month's
// name in the genitive, the four-digit year, in the format's code page.
std::string Datapol();
