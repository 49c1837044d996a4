// The text functions of "Ofun" (0-24) on the working text, and the dates
// of "Odata".  Most functions cut the working text into lines and words,
// output a part of it through the output path and remove what they output,
// so that a format can lay a long field out over several lines or columns.
#pragma once

#include <string>

// The long date of today: the day without a leading zero, the month's
// name in the genitive, the four-digit year, in the format's code page.
std::string Datapol();

// The text functions by their numbers; each works on the working text
// DBbuf (length DBtb) and outputs through the output path.
namespace exf {
// 0: up to a bytes cut back to the last blank, padded to a; removed.
void DMtrf0(int a);
// 1: the first a words (an initial not counted), each with its blank;
// removed.
void DMtrf1(int a);
// 2: lines of width a broken at blanks (column counter counted), the rest
// output.
void DMtrf2(int a);
// 3: the text without its leading "0" bytes.
void DMtrf3();
// 4: the text with "\g" written "\c" and "\l" written "\L".
void DMtrf4();
// 5: the number of copies of the current document = the text's value.
void DMtrf5();
// 6: the text cut or padded with blanks to a bytes; the text stays.
void DMtrf6(int a);
// 7: the text upper-cased, Mazovia 0x87 0x81 0x84 0x94 as 0x80 0x9A 0x8E
// 0x99.
void DMtrf7();
// 8: integer register a = the text's value (fatal 32 for a register
// outside 0-127).
void DMtrf8(int a);
// 9: the first a bytes removed (all when a is not below the length).
void DMtrf9(int a);
// 10: removed up to and including the first byte a (and one more a).
void DMtrfa(int a);
// 11: output up to the first byte a; removed with the run of a after it.
void DMtrfb(int a);
// 12: text register a (up to 11) or the text coded as an index key.
void DMtrfc(int a);
// 13: the bytes a at the end removed.
void DMtrfd(int a);
// 14: the records of text buffer a by their keys read as numbers (bytes
// not digits ignored, at most 10 digits), equal keys in buffer order; the
// text after the separator output, each output record marked 255; keys of
// 2147000000 and more never output; fatal 61 for a record without its
// separator.
void DMtrfe(int a);
// 15: a groups of 3 digits from the numbers separated by ".".
void DMtrff(int a);
// 16: as 14 with the keys compared as texts in byte order; fatal 70 for a
// key of 30 bytes or more, 67 for a missing separator.
void DMtrfg(int a);
// 17: a "c" removes the leading bytes that are not digits, "i" the leading
// digits; another a nothing.
void DMtrfh(int a);
// 18: as 17, outputting what it removes.
void DMtrfi(int a);
// 19: the first byte and, lower-cased, the bytes up to the first a;
// removed with the run of a after them.
void DMtrfj(int a);
// 20: the text reversed.
void DMtrfk();
// 23: 8 bytes as the bar-code letters "+", 4, "-", 4, "+".
void DMtrfn();
// 24: the GS1 check digit appended to an odd number of digits.
void DMtrfo();
}  // namespace exf

