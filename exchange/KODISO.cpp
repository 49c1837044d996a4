// The four character-set tables of ISO 2709 records and their look-ups.
#include "exchange/KODISO.h"
#include "exchange/MARC8.h"
#include "platform/number.h"
#include "storage/ascii.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

// Internal texts are Mazovia bytes: ą 0x86, ć 0x8D, ę 0x91, ł 0x92, ń 0xA4,
// ó 0xA2, ś 0x9E, ź 0xA6, ż 0xA7; Ą 0x8F, Ć 0x95, Ę 0x90, Ł 0x9C, Ń 0xA5,
// Ó 0xA3, Ś 0x98, Ź 0xA0, Ż 0xA1.

// UTF-8: the letters with a diacritic by escape ("~" + mark + letter), the
// Greek letters ("~^"), superscripts, sharp s, single signs, the Polish
// letters, the acute O and o (after the Polish O and o with the acute, which reading them
// gives, and before the bare acute, which would take their escapes), the
// bare combining diacritics, and the literal tilde.
const ZnakISO TABunik[] = {
    {"\xC3\x80", "~0A"}, {"\xC3\x88", "~0E"}, {"\xC3\x8C", "~0I"}, {"\xC3\x92", "~0O"},
    {"\xC3\x99", "~0U"}, {"\xC3\xA0", "~0a"}, {"\xC3\xA8", "~0e"}, {"\xC3\xAC", "~0i"},
    {"\xC3\xB2", "~0o"}, {"\xC3\xB9", "~0u"}, {"\xC3\x81", "~'A"}, {"\xC3\x89", "~'E"},
    {"\xC3\x8D", "~'I"}, {"\xC3\x9A", "~'U"}, {"\xC3\x9D", "~'Y"}, {"\xC3\xA1", "~'a"},
    {"\xC3\xA9", "~'e"}, {"\xC3\xAD", "~'i"}, {"\xC3\xBA", "~'u"}, {"\xC3\xBD", "~'y"},
    {"\xC4\xB9", "~'L"}, {"\xC4\xBA", "~'l"}, {"\xC5\x94", "~'R"}, {"\xC5\x95", "~'r"},
    {"\xC3\x82", "~1A"}, {"\xC3\x8A", "~1E"},
    {"\xC3\x8E", "~1I"}, {"\xC3\x94", "~1O"}, {"\xC3\x9B", "~1U"}, {"\xC3\xA2", "~1a"},
    {"\xC3\xAA", "~1e"}, {"\xC3\xAE", "~1i"}, {"\xC3\xB4", "~1o"}, {"\xC3\xBB", "~1u"},
    {"\xC4\x88", "~1C"}, {"\xC4\x89", "~1c"}, {"\xC4\x9C", "~1G"}, {"\xC4\x9D", "~1g"},
    {"\xC4\xA4", "~1H"}, {"\xC4\xA5", "~1h"}, {"\xC4\xB4", "~1J"}, {"\xC4\xB5", "~1j"},
    {"\xC5\x9C", "~1S"}, {"\xC5\x9D", "~1s"}, {"\xC5\xB4", "~1W"}, {"\xC5\xB5", "~1w"},
    {"\xC5\xB6", "~1Y"}, {"\xC5\xB7", "~1y"}, {"\xC3\x83", "~2A"}, {"\xC3\x91", "~2N"},
    {"\xC3\x95", "~2O"}, {"\xC3\xA3", "~2a"}, {"\xC3\xB1", "~2n"}, {"\xC3\xB5", "~2o"},
    {"\xC4\xA8", "~2I"}, {"\xC4\xA9", "~2i"}, {"\xC5\xA8", "~2U"}, {"\xC5\xA9", "~2u"},
    {"\xC3\x84", "~:A"}, {"\xC3\x8B", "~:E"}, {"\xC3\x8F", "~:I"}, {"\xC3\x96", "~:O"},
    {"\xC3\x9C", "~:U"}, {"\xC3\xA4", "~:a"}, {"\xC3\xAB", "~:e"}, {"\xC3\xAF", "~:i"},
    {"\xC3\xB6", "~:o"}, {"\xC3\xBC", "~:u"}, {"\xC3\xBF", "~:y"}, {"\xC5\xB8", "~:Y"},
    {"\xC3\x85", "~6A"}, {"\xC3\xA5", "~6a"}, {"\xC5\xAE", "~6U"}, {"\xC5\xAF", "~6u"},
    {"\xC3\x86", "~/A"}, {"\xC3\x90", "~/D"}, {"\xC3\x98", "~/O"}, {"\xC3\xA6", "~/a"},
    {"\xC3\xB0", "~/d"}, {"\xC3\xB8", "~/o"}, {"\xC5\x92", "~/E"}, {"\xC5\x93", "~/e"},
    {"\xC3\x87", "~9C"}, {"\xC3\xA7", "~9c"}, {"\xC4\xB6", "~9K"}, {"\xC4\xB7", "~9k"},
    {"\xC4\xBB", "~9L"}, {"\xC4\xBC", "~9l"}, {"\xC5\x85", "~9N"}, {"\xC5\x86", "~9n"},
    {"\xC5\x96", "~9R"}, {"\xC5\x97", "~9r"}, {"\xC5\x9E", "~9S"}, {"\xC5\x9F", "~9s"},
    {"\xC5\xA2", "~9T"}, {"\xC5\xA3", "~9t"}, {"\xC4\xAE", "~9I"}, {"\xC4\xAF", "~9i"},
    {"\xC5\xB2", "~9U"}, {"\xC5\xB3", "~9u"}, {"\xC4\x80", "~3A"}, {"\xC4\x81", "~3a"},
    {"\xC4\x92", "~3E"}, {"\xC4\x93", "~3e"}, {"\xC4\xAA", "~3I"}, {"\xC4\xAB", "~3i"},
    {"\xC5\x8C", "~3O"}, {"\xC5\x8D", "~3o"}, {"\xC5\xAA", "~3U"}, {"\xC5\xAB", "~3u"},
    {"\xC4\x82", "~4A"}, {"\xC4\x83", "~4a"}, {"\xC4\x94", "~4E"}, {"\xC4\x95", "~4e"},
    {"\xC4\x9E", "~4G"}, {"\xC4\x9F", "~4g"}, {"\xC4\xAC", "~4I"}, {"\xC4\xAD", "~4i"},
    {"\xC5\x8E", "~4O"}, {"\xC5\x8F", "~4o"}, {"\xC5\xAC", "~4U"}, {"\xC5\xAD", "~4u"},
    {"\xC4\x8A", "~.C"}, {"\xC4\x8B", "~.c"}, {"\xC4\x96", "~.E"}, {"\xC4\x97", "~.e"},
    {"\xC4\xA0", "~.G"}, {"\xC4\xA1", "~.g"}, {"\xC4\xB0", "~.I"}, {"\xE1\xBA\x86", "~.W"},
    {"\xE1\xBA\x87", "~.w"}, {"\xC4\xB1", "~.i"}, {"\xC4\x8C", "~5C"}, {"\xC4\x8D", "~5c"},
    {"\xC4\x8E", "~5D"}, {"\xC4\x9A", "~5E"}, {"\xC4\x9B", "~5e"}, {"\xC7\x8D", "~5A"},
    {"\xC7\x8E", "~5a"}, {"\xC5\x87", "~5N"}, {"\xC5\x88", "~5n"}, {"\xC5\x98", "~5R"},
    {"\xC5\x99", "~5r"}, {"\xC5\xA0", "~5S"}, {"\xC5\xA1", "~5s"}, {"\xC5\xA4", "~5T"},
    {"\xC5\xBD", "~5Z"}, {"\xC5\xBE", "~5z"}, {"\xC7\xA6", "~5G"}, {"\xC7\x93", "~5U"},
    {"\xC7\x8F", "~5I"}, {"\xC7\xA7", "~5g"}, {"\xC7\x94", "~5u"}, {"\xC7\x90", "~5i"},
    {"\xC4\x8F", "~7d"}, {"\xC4\xBD", "~7L"}, {"\xC4\xBE", "~7l"}, {"\xC5\xA5", "~7t"},
    {"\xC4\x90", "~\\D"}, {"\xC4\x91", "~\\d"}, {"\xC4\xA2", "~,G"}, {"\xC4\xAE", "~,I"},
    {"\xC4\xAF", "~,i"}, {"\xC5\xB2", "~,U"}, {"\xC5\xB3", "~,u"}, {"\xC4\xA3", "~*g"},
    {"\xC5\x90", "~\"O"}, {"\xC5\x91", "~\"o"}, {"\xC5\xB0", "~\"U"}, {"\xC5\xB1", "~\"u"},
    {"\xE1\xB8\xA4", "~8H"}, {"\xE1\xB8\xA5", "~8h"}, {"\xE1\xB9\xA2", "~8S"},
    {"\xE1\xB9\xA3", "~8s"}, {"\xE1\xB9\xAC", "~8T"}, {"\xE1\xB9\xAD", "~8t"},
    {"\xCE\x91", "~^A"}, {"\xCE\x92", "~^B"}, {"\xCE\x93", "~^G"}, {"\xCE\x94", "~^D"},
    {"\xCE\x95", "~^E"}, {"\xCE\x96", "~^Z"}, {"\xCE\x97", "~^I"}, {"\xCE\x98", "~^T"},
    {"\xCE\x99", "~^J"}, {"\xCE\x9A", "~^K"}, {"\xCE\x9B", "~^L"}, {"\xCE\x9C", "~^M"},
    {"\xCE\x9D", "~^N"}, {"\xCE\x9E", "~^X"}, {"\xCE\x9F", "~^O"}, {"\xCE\xA0", "~^P"},
    {"\xCE\xA1", "~^R"}, {"\xCE\xA3", "~^S"}, {"\xCE\xA4", "~^U"}, {"\xCE\xA5", "~^Y"},
    {"\xCE\xA6", "~^F"}, {"\xCE\xA7", "~^H"}, {"\xCE\xA8", "~^Q"}, {"\xCE\xA9", "~^W"},
    {"\xCE\xB1", "~^a"}, {"\xCE\xB2", "~^b"}, {"\xCE\xB3", "~^g"}, {"\xCE\xB4", "~^d"},
    {"\xCE\xB5", "~^e"}, {"\xCE\xB6", "~^z"}, {"\xCE\xB7", "~^i"}, {"\xCE\xB8", "~^t"},
    {"\xCE\xB9", "~^j"}, {"\xCE\xBA", "~^k"}, {"\xCE\xBB", "~^l"}, {"\xCE\xBC", "~^m"},
    {"\xCE\xBD", "~^n"}, {"\xCE\xBE", "~^x"}, {"\xCE\xBF", "~^o"}, {"\xCF\x80", "~^p"},
    {"\xCF\x81", "~^r"}, {"\xCF\x83", "~^s"}, {"\xCF\x84", "~^u"}, {"\xCF\x85", "~^y"},
    {"\xCF\x86", "~^f"}, {"\xCF\x87", "~^h"}, {"\xCF\x88", "~^q"}, {"\xCF\x89", "~^w"},
    {"\xC2\xB5", "~{181}x"}, {"\xE2\x88\x8F", "~^v"}, {"\xE2\x88\x91", "~^V"}, {"\xC2\xB9", "~)1"},
    {"\xC2\xB2", "~)2"}, {"\xC2\xB3", "~)3"}, {"\xC3\x9F", "~ss"}, {"\xC3\x9F", "~Ss"},
    {"\xC3\x9F", "~SS"}, {"\xC3\x9F", "~sS"}, {"\xC2\xA1", "~!"}, {"\xC2\xA3", "~$"},
    {"\xC2\xA7", "~&"}, {"\xC2\xB0", "~C"}, {"\xC2\xBA", "~o"}, {"\xE2\x82\xAC", "~e"},
    {"\xE2\x80\xA6", "~i"}, {"\xC2\xBF", "~?"}, {"\xC3\x97", "~x"}, {"\xC4\xA6", "~H"},
    {"\xC4\xA7", "~h"}, {"\xE2\x80\x9E", "~D"}, {"\xE2\x80\x9D", "~{8221}x"}, {"\xE2\x80\x9D", "~G"}, {"\xE2\x80\x99", "~y"},
    {"\xE2\x80\x98", "~z"}, {"\xE2\x86\x92", "~P"}, {"\xD0\xAA", "~T"}, {"\xD1\x8A", "~t"},
    {"\xD0\xAC", "~M"}, {"\xD1\x8C", "~m"}, {"s\xCC\x84", "~3s"},
    {"\xC4\x85", "\x86"}, {"\xC4\x87", "\x8D"}, {"\xC4\x99", "\x91"},
    {"\xC5\x82", "\x92"}, {"\xC5\x84", "\xA4"}, {"\xC3\xB3", "\xA2"}, {"\xC5\x9B", "\x9E"},
    {"\xC5\xBA", "\xA6"}, {"\xC5\xBC", "\xA7"}, {"\xC4\x84", "\x8F"}, {"\xC4\x86", "\x95"},
    {"\xC4\x98", "\x90"}, {"\xC5\x81", "\x9C"}, {"\xC5\x83", "\xA5"}, {"\xC3\x93", "\xA3"},
    {"\xC5\x9A", "\x98"}, {"\xC5\xB9", "\xA0"}, {"\xC5\xBB", "\xA1"},
    {"\xC3\x93", "~'O"}, {"\xC3\xB3", "~'o"},
    {"\xCC\x80", "~0"},
    {"\xCC\x81", "~'"}, {"\xCC\x82", "~1"}, {"\xCC\x83", "~2"}, {"\xCC\x84", "~3"},
    {"\xCC\x86", "~4"}, {"\xCC\x8C", "~5"}, {"\xCC\x8A", "~6"}, {"\xCC\x95", "~7"},
    {"\xCC\xA3", "~8"}, {"\xCC\xA7", "~9"}, {"\xCC\x88", "~:"}, {"\xCC\x87", "~."},
    {"\xCC\xA8", "~,"}, {"\xCC\xB8", "~/"}, {"\xCC\x8B", "~\""}, {"\xCC\xB1", "~#"},
    {"\xCC\x91", "~-"},
    {"~", "~~"},
    {"q", ""},
};

// ISO 6937: the Polish letters with the acute, then every other character
// of the coding as the database stores it (the letter of an escape, or the
// "~{n}" escape of its code point: reading a character gives what the
// UTF-8 table gives for it), then the older rows: single signs, the ogonek
// and dot-above letters, signs, bare diacritics and letters of the upper
// half; "~M" and "~T" (the Cyrillic soft and hard signs) are written as
// apostrophes.  The older rows stand after the rows that read their
// bytes, so that they still write what databases hold ("~G", "~*" and
// Mazovia bytes of the same codes).  The low double quote "~D" has no
// row: ISO 6937 has no such character (0xBA is the closing quote), and a
// writer writes it as a substitute.
const ZnakISO TAB6937[] = {
    {"\xC2" "c", "\x8D"}, {"\xC2" "C", "\x95"}, {"\xC2n", "\xA4"}, {"\xC2N", "\xA5"},
    {"\xC2o", "\xA2"}, {"\xC2O", "\xA3"}, {"\xC2s", "\x9E"}, {"\xC2S", "\x98"},
    {"\xC2z", "\xA6"}, {"\xC2Z", "\xA0"},
    // Signs of 0xA0-0xBF and 0xD0-0xDF.
    {"\xA0", "~{160}x"}, {"\xA2", "~{162}x"}, {"\xA5", "~{165}x"}, {"\xA8", "~{164}x"},
    {"\xA9", "~z"}, {"\xAA", "~{8220}x"}, {"\xAB", "~<"}, {"\xAC", "~{8592}x"},
    {"\xAD", "~{8593}x"}, {"\xAF", "~{8595}x"}, {"\xB1", "~{177}x"}, {"\xB2", "~)2"},
    {"\xB3", "~)3"}, {"\xB4", "~x"}, {"\xB5", "~{181}x"}, {"\xB6", "~{182}x"},
    {"\xB7", "~{183}x"}, {"\xB8", "~{247}x"}, {"\xB9", "~y"}, {"\xBA", "~{8221}x"},
    {"\xBB", "~>"}, {"\xBC", "~{188}x"}, {"\xBD", "~{189}x"}, {"\xBE", "~{190}x"},
    {"\xD0", "~{8212}x"}, {"\xD1", "~)1"}, {"\xD2", "~{174}x"}, {"\xD3", "~{169}x"},
    {"\xD4", "~{8482}x"}, {"\xD5", "~{9834}x"}, {"\xD6", "~{172}x"}, {"\xD7", "~{166}x"},
    {"\xDC", "~{8539}x"}, {"\xDD", "~{8540}x"}, {"\xDE", "~{8541}x"}, {"\xDF", "~{8542}x"},
    // Letters of 0xE0-0xFF and the soft hyphen.
    {"\xE0", "~{8486}x"}, {"\xE3", "~{170}x"}, {"\xE4", "~H"}, {"\xE6", "~{306}x"},
    {"\xE7", "~{319}x"}, {"\xEB", "~o"}, {"\xEC", "~{222}x"}, {"\xED", "~{358}x"},
    {"\xEE", "~{330}x"}, {"\xEF", "~{329}x"}, {"\xF0", "~{312}x"}, {"\xF4", "~h"},
    {"\xF5", "~.i"}, {"\xF6", "~{307}x"}, {"\xF7", "~{320}x"}, {"\xFC", "~{254}x"},
    {"\xFD", "~{359}x"}, {"\xFE", "~{331}x"}, {"\xFF", "~{173}x"},
    // The diacritics over a blank: the spacing accents.
    {"\xC2 ", "~{180}x"}, {"\xC5 ", "~{175}x"}, {"\xC6 ", "~{728}x"}, {"\xC7 ", "~{729}x"},
    {"\xC8 ", "~{168}x"}, {"\xCA ", "~{730}x"}, {"\xCB ", "~{184}x"}, {"\xCD ", "~{733}x"},
    {"\xCE ", "~{731}x"}, {"\xCF ", "~{711}x"},
    // Letters whose escape is not their diacritic's: "~9" with I and U is
    // the ogonek, "~7" the caron, "~," with G and "~*" the cedilla.
    {"\xCEI", "~9I"}, {"\xCEi", "~9i"}, {"\xCEU", "~9U"}, {"\xCEu", "~9u"},
    {"\xCF" "d", "~7d"}, {"\xCFL", "~7L"}, {"\xCFl", "~7l"}, {"\xCFt", "~7t"},
    {"\xCBG", "~,G"}, {"\xCBg", "~*g"},
    {"\xA1", "~!"}, {"\xA3", "~$"}, {"\xA7", "~&"},
    {"\xAA", "~G"}, {"\xAB", "~)"}, {"\xBF", "~?"}, {"\xCE" "a", "\x86"},
    {"\xCE" "A", "\x8F"}, {"\xCE" "e", "\x91"}, {"\xCE" "E", "\x90"}, {"\xC7z", "\xA7"},
    {"\xC7Z", "\xA1"}, {"\xA8", "~*"}, {"\xAC", "~L"}, {"\xAE", "~P"},
    {"\xB0", "~C"}, {"\xB0", "~C"}, {"\xB3", "\xB3"}, {"\xB5", "\xB5"}, {"\xB7", "\xB7"},
    {"\xB8", "\xB8"}, {"\xB9", "~;"}, {"\xBB", "~G"}, {"\xC1", "~0"}, {"\xC2", "~'"},
    {"\xC3", "~1"}, {"\xC4", "~2"}, {"\xC5", "~3"}, {"\xC6", "~4"}, {"\xC7", "~."},
    {"\xC8", "~:"}, {"\xCA", "~6"}, {"\xCB", "~9"}, {"\xCC", "\xCC"}, {"\xCD", "~\""},
    {"\xCD", "\xCD"}, {"\xCE", "~,"}, {"\xCF", "~5"}, {"\xD0", "\xD0"}, {"\xE1", "~/A"},
    {"\xE2", "~/D"}, {"\xE8", "\x9C"}, {"\xE9", "~/O"}, {"\xEA", "~/E"}, {"\xF0", "\xF0"},
    {"\xF1", "~/a"}, {"\xF3", "~/d"}, {"\xF2", "~\\d"}, {"\xF5", "\xF5"}, {"\xF8", "\x92"},
    {"\xF9", "~/o"}, {"\xFA", "~/e"}, {"\xFB", "~ss"}, {"\xFC", " "}, {"\xFD", " "},
    {"\xFE", " "}, {"\xFF", " "}, {"''", "~T"}, {"'", "~M"},
    // Other spellings of the letters and signs above: sharp s, and the
    // Greek capital omega as the ohm sign (Unicode's same character).  The
    // Greek small mu ("~^m") is not the micro sign: the coding lacks it.
    {"\xFB", "~Ss"}, {"\xFB", "~SS"}, {"\xFB", "~sS"}, {"\xE0", "~^W"},
    {"~", "~~"},
    {"q", ""},
};

// ANSEL: the Polish letters (acute, ogonek, dot above; the l with stroke
// single bytes), letters of the upper half, bare diacritics and signs, then
// every other character of the coding as the database stores it.  A
// diacritic with no escape of its own (the hook above, the marks below,
// the halves of the double marks) is stored after its letter as the
// "~{n}" escape of its combining mark, in the order of Unicode (PtrKpoT);
// the right half of a double mark (0xEC, 0xFB) belongs to its left half's
// escape and is read as nothing.
const ZnakISO TABansel[] = {
    {"\xE2" "c", "\x8D"}, {"\xE2" "C", "\x95"}, {"\xE2n", "\xA4"}, {"\xE2N", "\xA5"},
    {"\xE2o", "\xA2"}, {"\xE2O", "\xA3"}, {"\xE2s", "\x9E"}, {"\xE2S", "\x98"},
    {"\xE2z", "\xA6"}, {"\xE2Z", "\xA0"},
    // Letters whose escape would not be their diacritic's ("~9" with I and
    // U is the ogonek, "~,G" the cedilla, "~.i" the dotless i, "~7" with d,
    // L, l and t the caron): the letter, then its mark.
    {"\xF0I", "I~{807}x"}, {"\xF0i", "i~{807}x"}, {"\xF0U", "U~{807}x"}, {"\xF0u", "u~{807}x"},
    {"\xF1G", "G~{808}x"}, {"\xE7i", "i~{775}x"}, {"\xED" "d", "d~{789}x"}, {"\xEDL", "L~{789}x"},
    {"\xEDl", "l~{789}x"}, {"\xEDt", "t~{789}x"},
    // The letters those escapes stand for.
    {"\xF1I", "~9I"}, {"\xF1i", "~9i"}, {"\xF1U", "~9U"}, {"\xF1u", "~9u"},
    {"\xE9" "d", "~7d"}, {"\xE9L", "~7L"}, {"\xE9l", "~7l"}, {"\xE9t", "~7t"},
    {"\xF0G", "~,G"}, {"\xF0g", "~*g"}, {"\xB8", "~.i"}, {"\xBA", "~/d"},
    {"\xF1" "a", "\x86"}, {"\xF1" "e", "\x91"},
    {"\xF1" "A", "\x8F"}, {"\xF1" "E", "\x90"}, {"\xF1", "~,"}, {"\xE2", "~'"},
    {"\xB1", "\x92"}, {"\xA1", "\x9C"}, {"\xE7z", "\xA7"}, {"\xE7Z", "\xA1"}, {"\xE7", "~."},
    {"\xB2", "~/o"}, {"\xB5", "~/a"}, {"\xB6", "~/e"}, {"\xA2", "~/O"}, {"\xA5", "~/A"},
    {"\xA6", "~/E"}, {"/", "~/"}, {"\xA3", "~\\D"}, {"\xB3", "~\\d"}, {"\xE1", "~0"},
    {"\xE3", "~1"}, {"\xE4", "~2"}, {"\xE5", "~3"}, {"\xE6", "~4"}, {"\xE9", "~5"},
    {"\xEA", "~6"}, {"\xF2", "~8"}, {"\xF0", "~9"}, {"\xE8", "~:"},
    // 0xED is the high comma of "~7", which older texts wrote "~;".
    {"\xED", "~7"}, {"\xED", "~;"}, {"\xEE", "~\""},
    // 0xF6 is the underline; "~#" (the macron below) is written as it.
    {"\xF6", "~{818}x"}, {"\xF6", "~#"}, {"\xB9", "~$"}, {"\xC0", "~C"}, {"\xC5", "~?"},
    {"\xC6", "~!"},
    // Signs and letters of 0xA0-0xC8; the controls of non-sorting and of
    // joining.
    {"\xA4", "~{222}x"}, {"\xA7", "~{697}x"}, {"\xA8", "~{183}x"}, {"\xA9", "~{9837}x"},
    {"\xAA", "~{174}x"}, {"\xAB", "~{177}x"}, {"\xAC", "~{416}x"}, {"\xAD", "~{431}x"},
    {"\xAE", "~{700}x"}, {"\xB0", "~{699}x"}, {"\xB4", "~{254}x"}, {"\xB7", "~{698}x"},
    {"\xBC", "~{417}x"}, {"\xBD", "~{432}x"},
    {"\xC1", "~{8467}x"}, {"\xC2", "~{8471}x"}, {"\xC3", "~{169}x"}, {"\xC4", "~{9839}x"},
    {"\xC7", "~ss"}, {"\xC7", "~Ss"}, {"\xC7", "~SS"}, {"\xC7", "~sS"}, {"\xC8", "~e"},
    {"\x88", "~{152}x"}, {"\x89", "~{156}x"}, {"\x8D", "~{8205}x"}, {"\x8E", "~{8204}x"},
    // Diacritics stored after their letter: those without an escape, and
    // (for writing) every other one as its combining mark's escape.
    {"\xE0", "~{777}x"}, {"\xEB", "~{865}x"}, {"\xEC", ""}, {"\xEF", "~{784}x"},
    {"\xF3", "~{804}x"}, {"\xF4", "~{805}x"}, {"\xF5", "~{819}x"}, {"\xF7", "~{806}x"},
    {"\xF8", "~{796}x"}, {"\xF9", "~{814}x"}, {"\xFA", "~{864}x"}, {"\xFB", ""},
    {"\xFE", "~{787}x"},
    {"\xE1", "~{768}x"}, {"\xE2", "~{769}x"}, {"\xE3", "~{770}x"}, {"\xE4", "~{771}x"},
    {"\xE5", "~{772}x"}, {"\xE6", "~{774}x"}, {"\xE7", "~{775}x"}, {"\xE8", "~{776}x"},
    {"\xE9", "~{780}x"}, {"\xEA", "~{778}x"}, {"\xED", "~{789}x"}, {"\xEE", "~{779}x"},
    {"\xF0", "~{807}x"}, {"\xF1", "~{808}x"}, {"\xF2", "~{803}x"},
    {"~", "~~"},
    {"q", ""},
};

// Windows 1250: the Polish letters, the acute O and o (after the Polish
// letters, which reading their bytes gives), every other character of the
// coding as the database stores it (the letter of an escape, or the "~{n}"
// escape of its code point), then the older rows: the signs of 0x80-0xBF
// (0x8B, 0x9B and 0xA6 once read as "<", ">" and "|", 0x93 and 0x94 as a
// plain double quote, 0x92 as the caron "~7", which stands after the
// letters written with it) and the accented letters of the upper half.
// "~,T" and "~,t" are T and t with the ogonek, which the coding lacks (a
// counted substitute), not its cedilla T and t ("~9T", "~9t").
const ZnakISO TAB1250[] = {
    {"\xB9", "\x86"}, {"\xE6", "\x8D"}, {"\xEA", "\x91"}, {"\xB3", "\x92"}, {"\xF1", "\xA4"},
    {"\xF3", "\xA2"}, {"\x9C", "\x9E"}, {"\x9F", "\xA6"}, {"\xBF", "\xA7"}, {"\xA5", "\x8F"},
    {"\xC6", "\x95"}, {"\xCA", "\x90"}, {"\xA3", "\x9C"}, {"\xD1", "\xA5"}, {"\xD3", "\xA3"},
    {"\x8C", "\x98"}, {"\x8F", "\xA0"}, {"\xAF", "\xA1"},
    {"\xD3", "~'O"}, {"\xF3", "~'o"},
    {"\x80", "~e"}, {"\x82", "~{8218}x"}, {"\x84", "~D"}, {"\x85", "~i"}, {"\x86", "~{8224}x"},
    {"\x87", "~{8225}x"}, {"\x89", "~{8240}x"}, {"\x8B", "~{8249}x"}, {"\x91", "~z"}, {"\x92", "~y"},
    {"\x93", "~{8220}x"}, {"\x94", "~{8221}x"}, {"\x95", "~{8226}x"}, {"\x96", "~{8211}x"},
    {"\x97", "~{8212}x"}, {"\x99", "~{8482}x"}, {"\x9B", "~{8250}x"}, {"\xA0", "~{160}x"},
    {"\xA1", "~{711}x"}, {"\xA2", "~{728}x"}, {"\xA4", "~{164}x"}, {"\xA6", "~{166}x"},
    {"\xA8", "~{168}x"}, {"\xA9", "~{169}x"}, {"\xAB", "~<"}, {"\xAC", "~{172}x"},
    {"\xAD", "~{173}x"}, {"\xAE", "~{174}x"}, {"\xB1", "~{177}x"}, {"\xB2", "~{731}x"},
    {"\xB4", "~{180}x"}, {"\xB5", "~{181}x"}, {"\xB6", "~{182}x"}, {"\xB7", "~{183}x"},
    {"\xB8", "~{184}x"}, {"\xBB", "~>"}, {"\xBD", "~{733}x"}, {"\xD7", "~x"},
    {"\xF7", "~{247}x"}, {"\xFF", "~{729}x"}, {"\xDE", "~9T"}, {"\xFE", "~9t"},
    {"\x89", "~%"}, {"\x8A", "~5S"}, {"\x8B", "<"}, {"\x8D", "~5T"}, {"\x8E", "~5Z"},
    {"\x91", "~;"}, {"\x93", "\""}, {"\x94", "\""}, {"\x9A", "~5s"}, {"\x9B", ">"},
    {"\x9D", "~7t"}, {"\x9E", "~5z"}, {"\xA6", "|"}, {"\xA7", "~&"}, {"\xAA", "~9S"},
    {"\xB0", "~C"}, {"\xBA", "~9s"}, {"\xBC", "~7L"}, {"\xBE", "~7l"},
    {"\xC0", "~'R"}, {"\xC1", "~'A"}, {"\xC2", "~1A"}, {"\xC3", "~4A"}, {"\xC4", "~:A"},
    {"\xC5", "~'L"}, {"\xC7", "~9C"}, {"\xC8", "~5C"}, {"\xC9", "~'E"}, {"\xCB", "~:E"},
    {"\xCC", "~5E"}, {"\xCD", "~'I"}, {"\xCE", "~1I"}, {"\xCF", "~5D"}, {"\xD0", "~\\D"},
    {"\xD2", "~5N"}, {"\xD4", "~1O"}, {"\xD5", "~\"O"}, {"\xD6", "~:O"}, {"\xD8", "~5R"},
    {"\xD9", "~6U"}, {"\xDA", "~'U"}, {"\xDB", "~\"U"}, {"\xDC", "~:U"}, {"\xDD", "~'Y"},
    {"\xDF", "~ss"}, {"\xE0", "~'r"}, {"\xE1", "~'a"}, {"\xE2", "~1a"},
    {"\xE3", "~4a"}, {"\xE4", "~:a"}, {"\xE5", "~'l"}, {"\xE7", "~9c"}, {"\xE8", "~5c"},
    {"\xE9", "~'e"}, {"\xEB", "~:e"}, {"\xEC", "~5e"}, {"\xED", "~'i"}, {"\xEE", "~1i"},
    {"\xEF", "~7d"}, {"\xF0", "~\\d"}, {"\xF2", "~5n"}, {"\xF4", "~1o"}, {"\xF5", "~\"o"},
    {"\xF6", "~:o"}, {"\xF8", "~5r"}, {"\xF9", "~6u"}, {"\xFA", "~'u"}, {"\xFB", "~\"u"},
    {"\xFC", "~:u"}, {"\xFD", "~'y"}, {"\x92", "~7"},
    // Other spellings of sharp s.  The Greek small mu ("~^m") is not the
    // micro sign: the coding lacks it.
    {"\xDF", "~Ss"}, {"\xDF", "~SS"}, {"\xDF", "~sS"},
    {"~", "~~"},
    {"q", ""},
};

const ZnakISO* PtrK = TABunik;

const ZnakISO* tableOf(int coding) {
  switch (coding) {
    case 1: return TAB6937;
    case 2: return TABansel;
    case 3: return TABunik;
    default: return TAB1250;
  }
}

int UstPtrK(int coding) {
  PtrK = tableOf(coding);
  return 0;
}

namespace {

bool endOfTable(const ZnakISO& z) { return z.ext[0] == 'q' && z.ext[1] == 0; }

// n bytes of pattern equal the start of data (avail bytes long).
bool startsWith(const uint8_t* data, int avail, const char* pattern, int n) {
  return n > 0 && n <= avail && std::memcmp(data, pattern, static_cast<size_t>(n)) == 0;
}

// Per table and side, the rows of each first byte in table order: a
// look-up tries only the few rows that can match instead of every row for
// every byte of a value.  Each row is kept with the length and the second
// byte of its side, so that a look-up measures no pattern.  Most rows of
// the internal side begin with "~", so the rows are also kept per first
// two bytes (with the one-byte rows of the first byte among them, in table
// order).
struct IndexedRow {
  int16_t row;
  int16_t length;
  uint8_t second;
  // The internal text is a "~{n}" escape with its fallback letter: the
  // letter matches any byte (or none at the end), since texts were stored
  // with whatever letter their reader gave.
  bool anyFallback;
};
using Rows = std::vector<IndexedRow>;
struct SideIndex {
  std::array<Rows, 256> first;
  std::unordered_map<uint16_t, Rows> pair;
};
struct FirstByteIndex {
  SideIndex in, ext;
};

// The length of the "~{n}" escape that begins the text, 0 when it does not
// begin with one.
int escapeLength(const char* t) {
  if (t[0] != '~' || t[1] != '{') return 0;
  int k = 2;
  while (t[k] >= '0' && t[k] <= '9') ++k;
  return k > 2 && t[k] == '}' ? k + 1 : 0;
}

void addRow(SideIndex& x, const char* pattern, int i, bool internal) {
  const auto b = static_cast<uint8_t>(pattern[0]);
  const int n = static_cast<int>(std::strlen(pattern));
  const int e = internal ? escapeLength(pattern) : 0;
  x.first[b].push_back({static_cast<int16_t>(i), static_cast<int16_t>(n), static_cast<uint8_t>(b ? pattern[1] : 0),
                        e > 0 && n == e + 1});
}

void pairRows(SideIndex& x) {
  for (int b = 0; b < 256; ++b)
    for (const IndexedRow& r : x.first[b]) {
      if (r.length < 2) continue;
      const auto key = static_cast<uint16_t>(b << 8 | r.second);
      if (x.pair.count(key)) continue;
      Rows& rows = x.pair[key];
      for (const IndexedRow& t : x.first[b])
        if (t.length < 2 || t.second == r.second) rows.push_back(t);
    }
}

// Rows that serve the writers only: in UTF-8 the Cyrillic letters of the
// table ("~T" for the hard sign, "~t", "~M" for the soft sign, "~m": the
// escapes of the transliteration marks, which the writers turn into
// apostrophes) are never read back into those escapes: a Cyrillic letter is
// read as its "~{n}" escape, which means that letter and nothing else.
bool writeOnly(const ZnakISO* table, const ZnakISO& z) {
  const auto lead = static_cast<uint8_t>(z.ext[0]);
  return table == TABunik && lead >= 0xD0 && lead <= 0xD3;
}

FirstByteIndex buildIndex(const ZnakISO* table) {
  FirstByteIndex x;
  for (int i = 0; !endOfTable(table[i]); ++i) {
    addRow(x.in, table[i].in, i, true);
    if (!writeOnly(table, table[i])) addRow(x.ext, table[i].ext, i, false);
  }
  pairRows(x.in);
  pairRows(x.ext);
  return x;
}

const FirstByteIndex& indexOf(const ZnakISO* table) {
  static const FirstByteIndex unik = buildIndex(TABunik), iso = buildIndex(TAB6937), ansel = buildIndex(TABansel),
                              win = buildIndex(TAB1250);
  if (table == TABunik) return unik;
  if (table == TAB6937) return iso;
  if (table == TABansel) return ansel;
  return win;
}

// The first row from row `from` whose side (external or internal) equals
// the start of data, with that side's length.
int firstMatch(const ZnakISO* table, bool internal, const uint8_t* data, int avail, int from, int* length) {
  if (avail <= 0) return -1;
  const FirstByteIndex& x = indexOf(table);
  const SideIndex& side = internal ? x.in : x.ext;
  const Rows* rows = &side.first[data[0]];
  if (avail >= 2) {
    const auto p = side.pair.find(static_cast<uint16_t>(data[0] << 8 | data[1]));
    if (p != side.pair.end()) rows = &p->second;
  }
  for (const IndexedRow& r : *rows) {
    const int i = r.row;
    if (i < from) continue;
    const char* pattern = internal ? table[i].in : table[i].ext;
    const int n = r.length;
    if (n >= 2 && (avail < 2 || data[1] != r.second)) continue;
    if (r.anyFallback && startsWith(data, avail, pattern, n - 1)) {
      *length = avail >= n ? n : n - 1;
      return i;
    }
    if (startsWith(data, avail, pattern, n)) {
      *length = n;
      return i;
    }
  }
  return -1;
}

}  // namespace

int WYP4wpr4T(const ZnakISO* table, const uint8_t* text, int avail, int* length) {
  return firstMatch(table, true, text, avail, 0, length);
}
int WYP4wpr4(const uint8_t* text, int avail, int* length) { return WYP4wpr4T(PtrK, text, avail, length); }

bool PtrKpoT(const ZnakISO* table, int row) {
  if (table == TABunik || row < 0) return false;
  const char* t = table[row].in;
  const int e = escapeLength(t);
  if (e == 0 || t[e] == 0 || t[e + 1] != 0) return false;
  int32_t cp = 0;
  if (plat::number_digits(t + 2, INT32_MAX, &cp) != plat::kNumberRead) return false;
  return cp >= 0x300 && cp <= 0x36F;
}

const char* PtrKparaT(const ZnakISO* table, int row) {
  if (!PtrKpoT(table, row) || endOfTable(table[row + 1]) || table[row + 1].in[0] != 0) return "";
  return table[row + 1].ext;
}

bool PtrKprzedT(const ZnakISO* table, int row) {
  if (row < 0) return false;
  const auto* e = reinterpret_cast<const uint8_t*>(table[row].ext);
  if (e[0] == 0 || e[1] != 0) return false;
  if (table == TAB6937) return e[0] >= 0xC1 && e[0] <= 0xCF;
  if (table == TABansel) return e[0] >= 0xE0 && e[0] <= 0xFE;
  return false;
}

bool ISO6937para(uint8_t mark, uint8_t letter) {
  if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) return false;
  // The diacritic's combining mark: its bare escape in the UTF-8 table.
  const char* escape = nullptr;
  for (int i = 0; !endOfTable(TAB6937[i]) && !escape; ++i)
    if (static_cast<uint8_t>(TAB6937[i].ext[0]) == mark && TAB6937[i].ext[1] == 0 && TAB6937[i].in[0] == '~' &&
        std::strlen(TAB6937[i].in) == 2)
      escape = TAB6937[i].in;
  if (!escape) return false;
  char32_t cp = 0;
  for (int i = 0; !endOfTable(TABunik[i]) && cp == 0; ++i) {
    if (std::strcmp(TABunik[i].in, escape) != 0) continue;
    const auto* u = reinterpret_cast<const uint8_t*>(TABunik[i].ext);
    if ((u[0] & 0xE0) == 0xC0) cp = static_cast<char32_t>((u[0] & 0x1F) << 6 | (u[1] & 0x3F));
  }
  const char32_t composed = cp != 0 ? marc8::compose(letter, cp) : 0;
  if (composed < 0xC0 || composed > 0x17F) return false;
  const int l = asciiUpper(letter);
  return cp != 0x306 || l == 'A' || l == 'G' || l == 'U';
}

namespace {

// A character that can carry a diacritic read before it: a printable
// ASCII byte other than "~" (whose stored form readers double).
bool baseByte(uint8_t c) { return c > ' ' && c < '~'; }

int readCharacter(const ZnakISO* table, const uint8_t* input, int avail, int from, std::string* text, int depth);

// The character after a diacritic at input (avail bytes), appended to
// text: the bytes it took, 0 when none follows that could carry it.
int readBase(const ZnakISO* table, const uint8_t* input, int avail, int from, std::string* text, int depth) {
  if (avail <= 0 || depth > 4) return 0;
  if (input[0] < 0x80) {
    if (!baseByte(input[0])) return 0;
    *text += static_cast<char>(input[0]);
    return 1;
  }
  const int n = readCharacter(table, input, avail, from, text, depth + 1);
  return n < 0 ? 0 : n;
}

int readCharacter(const ZnakISO* table, const uint8_t* input, int avail, int from, std::string* text, int depth) {
  int len = 0;
  const int row = PtrKwejT(table, input, avail, from, &len);
  if (row < 0) return -1;
  const char* t = table[row].in;
  if (PtrKpoT(table, row)) {
    // Stored after its letter, as Unicode orders a combining mark.
    const int n = readBase(table, input + len, avail - len, from, text, depth);
    *text += t;
    return len + n;
  }
  *text += t;
  if (PtrKprzedT(table, row)) return len + readBase(table, input + len, avail - len, from, text, depth);
  return len;
}

}  // namespace

int PtrKznakT(const ZnakISO* table, const uint8_t* input, int avail, int from, std::string* text) {
  text->clear();
  return readCharacter(table, input, avail, from, text, 0);
}

int PtrKwejT(const ZnakISO* table, const uint8_t* input, int avail, int from, int* length) {
  return firstMatch(table, false, input, avail, from, length);
}
int PtrKwej(const uint8_t* input, int avail, int from, int* length) { return PtrKwejT(PtrK, input, avail, from, length); }

int WYP4wpr4a(const uint8_t* text, int avail, int* consumed, uint8_t* out) {
  return WYP4wpr4aT(PtrK, text, avail, consumed, out);
}

int WYP4wpr4aT(const ZnakISO* table, const uint8_t* text, int avail, int* consumed, uint8_t* out) {
  if (table != TABunik || avail < 2 || text[0] != '~' || text[1] != '{') return -1;
  // Kept bytes ("~{#", exchange/MARC8.h) carry no character number.
  if (avail > 2 && text[2] == '#') return -1;
  int p = 2;
  int base = 10;
  if (p < avail && (text[p] == 'X' || text[p] == 'x')) {
    base = 16;
    ++p;
  }
  // The bytes up to "}" are the number, read whole by the one number
  // reader: a number past the last code point, or a byte that is no digit
  // of the base, names no character (U+FFFD below), never the character
  // that its cut or wrapped value or a letter taken for a digit would be.
  plat::DigitRun run(0x10FFFF, base);
  bool digits = true;
  for (; p < avail && text[p] != '}'; ++p) {
    if (plat::digit_value(static_cast<char>(text[p]), base) < 0) digits = false;
    else run.add(static_cast<char>(text[p]));
  }
  int64_t number = 0;
  uint32_t cp = digits && run.result(&number) == plat::kNumberRead ? static_cast<uint32_t>(number) : 0xFFFD;
  // The closing brace and the fallback letter after it are passed over.
  int used = p < avail ? p + 1 : p;
  if (p < avail && used < avail) ++used;
  *consumed = used;
  // The output is always valid UTF-8: a number below 128 is that ASCII
  // character (a control character, which could end a field or a record,
  // becomes U+FFFD); a surrogate or a number beyond U+10FFFF is U+FFFD.
  if (cp < 0x20 || cp == 0x7F || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out[0] = static_cast<uint8_t>(cp);
    return 1;
  }
  int n;
  uint8_t lead;
  if (cp <= 0x7FF) n = 2, lead = 0xC0;
  else if (cp <= 0xFFFF) n = 3, lead = 0xE0;
  else n = 4, lead = 0xF0;
  for (int k = n - 1; k > 0; --k) {
    out[k] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    cp >>= 6;
  }
  out[0] = static_cast<uint8_t>(lead | cp);
  return n;
}
