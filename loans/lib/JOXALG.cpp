/*
 * Sorts a text from a document into a numbered class for one row of a table, and gives that class
 * a label. ALGOR drives a row: position -2 prepares the classifier, -1 checks its parameter and
 * returns the number of classes, and a position from 0 up classifies the text there, mostly
 * through ALGORt; ROGAL later turns the row's current class into a label. Class 0 means the text
 * fits no class. The settings come from LAXopis, and classifiers 8 and 12 build their classes in
 * ALGtab while running, so the -2 call, which resets that table, has to come before the first
 * text. Classifier 12 counts single texts, pairs and triples itself through LAXdod, and Rogal12
 * prints them.
 */
#include "loans/lib/JOXALG.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/KODUJ.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXDAT.h"
#include "loans/lib/JOXKOD.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXROZ.h"
#include "loans/lib/JOXSTA.h"
#include "platform/number.h"
#include "storage/DOKUM.h"

namespace loans {

// Texts met so far, in order of first appearance: at most 12 characters and a closing zero, which
// the strcmp searches need. For classifier 8 the index plus 1 is the class; for classifier 12 the
// index itself goes into the counter numbers. Reordering entries during a run would therefore
// relabel what is already counted.
char ALGtab[kTabTekMax][13];
int ALGtabN = 0;
// Base to which ALGOR adds the position of a text; while it is null every position gives class 0.
const uint8_t* ALGbuf = nullptr;

namespace {

constexpr uint8_t kEnd = 0xFD;

// Either byte ends a text. The scans below carry no length, so each text handed in must contain
// one of the two.
bool atEnd(uint8_t c) { return c == kEnd || c == 0; }

int textLength(const uint8_t* t) {
  int n = 0;
  while (!atEnd(t[n])) ++n;
  return n;
}

// The text upper-cased in the database's code page.
std::string upper(const uint8_t* t) {
  std::string s;
  for (int i = 0; !atEnd(t[i]); ++i) s.push_back(static_cast<char>(TOUP(t[i])));
  return s;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// ---- label lists

const char* const kAge[6][10] = {
    {"do 15 lat", "16 - 19 lat", "20 - 29 lat", "od 30 lat"},
    {"do  9 lat", "10 - 14 lat", "15 - 19 lat", "20 - 29 lat", "30 - 39 lat", "40 - 49 lat", "50 - 59 lat",
     "60 - 69 lat", "70 - 79 lat", "od 80 lat"},
    {"do 14 lat", "15 - 19 lat", "20 - 29 lat", "od 30 lat"},
    {"do 15 lat", "16 - 19 lat", "20 - 24 lat", "25 - 44 lat", "45 - 60 lat", "od 61 lat"},
    {"do 15 lat", "od 16 lat"},
    {"do  5 lat", " 6 - 12 lat", "13 - 15 lat", "16 - 19 lat", "20 - 24 lat", "25 - 44 lat", "45 - 60 lat",
     "od 61 lat"},
};
// Upper bounds of the age bands (the last band is open).
const int kAgeTop[6][10] = {
    {15, 19, 29, 99}, {9, 14, 19, 29, 39, 49, 59, 69, 79, 99}, {14, 19, 29, 99},
    {15, 19, 24, 44, 60, 99}, {15, 99}, {5, 12, 15, 19, 24, 44, 60, 99},
};
// One more than the number of bands in the same row of kAge, because class 0 is counted too: the
// first row has 4 bands and the count 5.
const int kAgeCount[6] = {5, 11, 5, 7, 3, 9};

const char* const kJob[13] = {MZ("robotnicy"), MZ("chłopi"),     MZ("umysłowi"),  MZ("naukowi"),   MZ("artyści"),
                              MZ("bibliot."),  MZ("młodzież"),   MZ("studenci"),  MZ("stud.zaocz."), MZ("inni zatr."),
                              MZ("bezrobotni"), MZ("emeryci"),   MZ("niezatr.")};
// The place of a letter here, counted from 1, is its class and picks the name in kJob, so the two
// lists must keep the same order: P is 1, N is 13.
const char kJobLetters[] = "PRUKALMSZIBEN";
const char* const kJob10[4] = {MZ("pracujący"), MZ("młodzież"), MZ("emeryci"), MZ("inni")};
// Parameters 10 and 11 of classifier 4 give the same four classes; just the labels differ, words
// from kJob10 or these letters.
const char* const kJob11[4] = {"P", "M", "E", "I"};

// Classifier 6: code lists (class = position + 1).
const char* const kList1[] = {"0",  "1",      "2",     "3",              "5",         "6", "7",
                              "8",  "80",     "82",    "82-1/-9",        "82-93",     "821.162.1-1/-9",
                              "884-1/-9", "91", "929", "93/99", "I", "II", "III", "IV"};
const char* const kList2[] = {
    "0/9(03)", "00+05/08", "002+01/02+09", "1", "159.9", "2", "30", "31", "316", "32", "33",
    "34+351/354+36", "355/359", "37", "389", "39", "502/504", "51", "52", "53", "54", "548/549+55",
    "56/59", "61", "619", "62", "63", "64", "65", "655+659", "66/69", "681.3", "7.01/.09", "71/72",
    "73/76", "77", "78", "791/792", "793/794", "796/799", "80", "82/89(091)+82.0", "82/89-1/-9", "82-93",
    "902/904", "908+91", "912", "914.38", "929", "93/99", "943.8"};
const char* const kList3[] = {"P", "N", "D", "DD", "KM", "F"};
const char* const kList4[] = {"I/N",    "II/B",   "II/OP",  "II/Z",   "II/H",   "II/PF",  "II/PO",  "II/PT",  "III/B",
                              "III/F",  "III/PO", "III/PT", "III/PB", "III/PRZ", "III/H", "III/Z",  "III/SF", "I/K",
                              "I/R",    "II/K",   "II/R",   "III/R",  "IV/PO",  "IV/PP",  "IV/PB",  "IV/PRZ", "IV/HW",
                              "IV/H",   "IV/B",   "IV/F",   "IV/Z",   "IV/SF",  "IV/PD",  "82-93",  "8"};
const char* const kList5[] = {"P", "N", "DP", "DN", "CZ", "MA", "ME", "PR", "I"};
const char* const kList6[] = {"0", "159.9", "1", "2", "316", "37", "3", "5", "6", "7", "82-1", "8", "9"};
const char* const kList7[] = {"WP", "WN", "DP", "DN", "RO", "R",  "GO", "G",  "MA", "ME", "KM",
                              "KE", "CP", "CN", "IP", "IN", "LP", "LN", "OP", "ON", "ZA", "ZB"};
// Marks: for parameter 12 the first five, for 13 every one but "*".
const char* const kList8[] = {"I", "II", "III", "IV", "PD", "*", "N", "B", "OP", "PF", "Z",
                              "H", "HW", "F", "P", "PB", "PRZ", "K", "R", "PD", "A"};
// Weighted list: five class digits, a blank, the code (a prefix).
const char* const kListW[] = {
    "21111 82-1/-2", "21115 82-1",   "21115 82-2",           "21111 82-3",          "31111 82-4/-6",
    "31115 82-4",    "31115 82-5",   "31115 82-6",           "31111 82-7",          "31111 82-82",
    "31111 82-84",   "34141 82-8",   "31111 82-91",          "31111 82-92",         "31111 884-3",
    "34141 K 884-3", "34141 F 884-3", "34141 821.162.1-3",   "34141 K 821.162.1-3", "34141 F 821.162.1-3",
    "31111 K 82-3",  "31111 F 82-3", "12245 82-93",          "33333 A 82-3",        "34343 N 82-3",
    "34524 I",       "34524 II",     "34524 III",            "34524 IV",            "34442 AB"};
// One pool of labels for several parameters of classifier 6; label() reaches each parameter's
// stretch by a fixed offset. Inserting or removing an entry shifts the labels of all later
// stretches. The highest index used is 45 + 22 = 67, the last entry.
const char* const kListL[68] = {
    MZ("lit.piękna mł."), MZ("lit.piękna d."),  MZ("inna lit."),      MZ("czasopisma"),     MZ("lit. piękna"),
    MZ("inna lit."),      MZ("lit. piękna"),    MZ("lit. pop.nauk."), MZ("lit. dziecięca"), MZ("lit. dziec. IV"),
    MZ("książka mówiona"), MZ("filmy"),         "p",                  "n",                  "d",
    "dd",                 "km",                 "f",                  MZ("lit.piękna dz."), MZ("inna lit."),
    MZ("lit. piękna d."), MZ("lit. piękna mł"), MZ("l. piękna ang"),  MZ("inna lit."),      MZ("lit. piękna mł"),
    MZ("lit. piękna d."), MZ("lit. pop.nauk."), MZ("lit. piękna d."), MZ("lit. piękna mł"), MZ("l. piękna obc."),
    MZ("książka mówiona"), MZ("inna lit."),     MZ("lit. piękna"),    MZ("lit. pop.nauk."), MZ("piękna dz."),
    MZ("pop.nauk. dz. "), MZ("czasopisma"),     MZ("multi.-audio."),  MZ("multi.-elektr."), MZ("prasa"),
    MZ("inne"),           MZ("lit. piękna d."), MZ("książ. mówiona"), MZ("l. piękna obc."), MZ("lit. piękna mł"),
    MZ("inna lit."),      MZ("lit.piękna (w)"), MZ("lit.popnauk(w)"), MZ("lit.piękna (d)"), MZ("lit.popnauk(d)"),
    MZ("r. czas obcoj."), MZ("r. czasopism  "), MZ("prasa obcoj.  "), MZ("prasa         "), MZ("multim. audio."),
    MZ("multim.elektr."), MZ("książka mów.  "), MZ("książka elektr"), MZ("lit.piękna (c)"), MZ("lit.popnauk(c)"),
    MZ("lit.piękna(IB)"), MZ("lit.popnau(IB)"), MZ("lit.pięk.(CLD)"), MZ("lit.popna(CLD)"), MZ("lit.piękna obc"),
    MZ("lit.popna(obc)"), MZ("inne 1        "), MZ("inne 2        ")};
// Parameter 17 has labels for classes 1-5 only; its class 6 (no entry of
// the weighted list matched) is labelled as the other "no match" classes.
const char* const kNoMatch17 = MZ("inne");

// Takes an array by reference, so the length is known at compile time for the static_asserts, and
// a plain pointer is refused.
template <std::size_t N>
constexpr int len(const char* const (&)[N]) {
  return static_cast<int>(N);
}

// Class counts of classifier 6 by parameter.
const int kCount6[20] = {4, 3, 22, 52, 7, 7, 5, 36, 3, 5, 4, 4, 5, 5, 6, 5, 10, 7, 14, 23};
// The + 1 stands for class 0. A code added to a list without raising its count in kCount6 stops
// the build here.
static_assert(len(kList1) + 1 == 22 && len(kList2) + 1 == 52 && len(kList3) + 1 == 7 && len(kList4) + 1 == 36 &&
              len(kList5) + 1 == 10 && len(kList6) + 1 == 14 && len(kList7) + 1 == 23 && len(kListW) == 30);

// Classifier 7: three code lists (Mazovia), one label list.
const char* const kLang1[] = {"ANG", "FR", "HISZ", MZ("ŁAC"), "NIEM", "POL", "ROS", MZ("WŁ")};
// A language holds the same position in all three lists and in kLangName: ANG, ENG and EN are each
// class 1, angielski. A new language must keep that alignment, simplest by going at the end of
// kLang3 and kLangName.
const char* const kLang2[] = {"ENG", "FRE", "SPA", "LAT", "GER", "POL", "RUS", "ITA", "GRE"};
const char* const kLang3[] = {"EN", "FR", "ES", "LA", "DE", "PL", "RU", "IT", "EL", "BE", "BG", "ZH", "HR", "CS",
                              "DA", "EO", "ET", "FI", "KA", "HE", "NL", "GA", "IS", "JA", "YI", "KK", "KY", "LT",
                              "LV", "NO", "PT", "RO", "SR", "SH", "SK", "SL", "GD", "SV", "TT", "TR", "UK", "HU"};
const char* const kLangName[] = {
    "angielski",      "francuski",     MZ("hiszpański"), MZ("łacina"),     "niemiecki",     "polski",
    "rosyjski",       MZ("włoski"),    "grecki",         MZ("białoruski"), MZ("bułgarski"), MZ("chiński"),
    "chorwacki",      "czeski",        MZ("duński"),     "esperanto",      MZ("estoński"),  MZ("fiński"),
    MZ("gruziński"),  "hebrajski",     "holenderski",    "irlandzki",      "islandzki",     MZ("japoński"),
    "jidysz",         "kazachski",     "kirgiski",       "litewski",       MZ("łotewski"),  "norweski",
    "portugalski",    MZ("rumuński"),  "serbski",        "serbsko-ch.",    MZ("słowacki"),  MZ("słoweński"),
    "szkocki",        "szwedzki",      "tatarski",       "turecki",        MZ("ukraiński"), MZ("węgierski")};
static_assert(len(kLang3) == 42 && len(kLangName) == 42);

const char* const kPeriod[10] = {MZ("bież. rok"),    MZ("bież.kwartał"), MZ("bież.miesiąc"), MZ("dziś"),
                                 MZ("bież. rok"),    "ub. rok",          MZ("ub. kwartał"),   MZ("ub. miesiąc"),
                                 "wczoraj",          "ub. rok"};

// ---- helpers

// The index-key code of a program text's byte (Mazovia), whatever the
// database's code page.
int kodMazovia(int c) {
  // Below 128 the code does not depend on the code page, so KODz serves; above, the byte is looked
  // up in rows 4 and 5 of TK and the code taken from row 0 of the same column.
  if (c < 128) return KODz(c, 0);
  for (int j = 0; j < 9; ++j)
    if (TK(4, j) == c || TK(5, j) == c) return TK(0, j);
  return 0;
}

// The number a text begins with (after blanks, with a sign), its digits
// read whole: false for a run past 8 digits' worth, which is no year or
// count of the classes (never its first digits).
bool readInt(const uint8_t* t, int32_t* value) {
  int i = 0;
  while (t[i] == ' ') ++i;
  bool negative = false;
  if (t[i] == '-' || t[i] == '+') negative = t[i++] == '-';
  plat::DigitRun run(99999999);
  while (isDigit(t[i])) run.add(static_cast<char>(t[i++]));
  int32_t v = 0;
  // Just an overlong run is refused. A text without digits still returns true, with v starting
  // from 0; as a birth year that makes alg3 find an age over 99 and answer class 0.
  if (run.result(&v) == plat::kNumberRefused) return false;
  *value = negative ? -v : v;
  return true;
}

// The number of n digits at t (checked to be digits).
int32_t fixedDigits(const char* t, size_t n) {
  int32_t v = 0;
  plat::number_digits(std::string_view(t, n), INT32_MAX, &v);
  return v;
}

int currentYear() {
  // Eight characters without a closing zero, so the year is read by length, never as a C string.
  char d[8];
  ALGdzis(d);
  return fixedDigits(d, 4);
}

// ---- classifiers

int alg1(int n, const uint8_t* t) {
  if (n == 0) {
    // Parameter 0 takes a leading number of one or two digits up to 15 and ignores what follows:
    // "7a" gives 7, "12" gives 12, "16" gives 0.
    if (!isDigit(t[0])) return 0;
    if (!isDigit(t[1])) return t[0] - '0';
    const int v = fixedDigits(reinterpret_cast<const char*>(t), 2);
    return v <= 15 ? v : 0;
  }
  // The other parameters take the letter at place n, A being 1 and Z 26; with parameter 3 "12b"
  // gives 2. The length test keeps t[n - 1] inside the text.
  if (textLength(t) < n) return 0;
  const int c = TOUP(t[n - 1]);
  return c >= 'A' && c <= 'Z' ? c - 'A' + 1 : 0;
}

int alg2(int n, const uint8_t* t) {
  const int c = TOUP(t[0]);
  if (n == 0) return c == '1' ? 1 : c == '2' ? 2 : 0;
  // m is the class of M and 3 - m that of K, so the parameter decides which comes first: parameter
  // 1 gives M 1 and K 2, parameter 2 the reverse. label() relies on M's class being equal to n.
  const int m = n == 1 ? 1 : 2;
  return c == 'M' ? m : c == 'K' ? 3 - m : 0;
}

int alg3(int n, const uint8_t* t) {
  int32_t born = 0;
  if (!readInt(t, &born)) return 0;
  // A difference of years; the day of birth plays no part. Born 2005 and asked in 2024 gives 19,
  // class 2 under parameter 0.
  const int age = currentYear() - born;
  if (age < 0 || age > 99) return 0;
  // The loop has no limit of its own. It ends because ages over 99 were turned away above and each
  // row of kAgeTop closes its last band with 99.
  for (int k = 0;; ++k)
    if (age <= kAgeTop[n][k]) return k + 1;
}

// The letter after skipping n characters, upper-cased; 0 when the text
// ends first.
int letterAfter(int n, const uint8_t* t) {
  // Each skipped character is tested, so a text shorter than n is never read past its end.
  for (int i = 0; i < n; ++i)
    if (atEnd(t[i])) return 0;
  return atEnd(t[n]) ? 0 : TOUP(t[n]);
}

int alg4(int n, const uint8_t* t) {
  if (n <= 9) {
    const int c = letterAfter(n, t);
    // The test of c matters: strchr given 0 finds the closing zero of the string, which would come
    // out as class 14, outside the list.
    const char* p = c ? std::strchr(kJobLetters, c) : nullptr;
    return p ? static_cast<int>(p - kJobLetters) + 1 : 0;
  }
  const int c = TOUP(t[0]);
  const char* p = atEnd(t[0]) ? nullptr : std::strchr("PMEI", c);
  return p && c ? static_cast<int>(p - "PMEI") + 1 : 0;
}

int alg5(int n, const uint8_t* t) {
  const int c = letterAfter(n, t);
  return c == 'W' ? 1 : c == 'M' ? 2 : 0;
}

template <std::size_t N>
int exact(const std::string& s, const char* const (&list)[N]) {
  // The whole text must equal the code, so a blank or suffix after it gives class 0.
  for (std::size_t i = 0; i < N; ++i)
    if (s == list[i]) return static_cast<int>(i) + 1;
  return 0;
}

template <std::size_t N>
int prefix(const std::string& s, const char* const (&list)[N]) {
  // The first match wins, so a longer code has to stand before its own beginning: in kList6
  // "159.9" precedes "1" and "82-1" precedes "8", in kList7 "RO" precedes "R".
  for (std::size_t i = 0; i < N; ++i)
    if (startsWith(s, list[i])) return static_cast<int>(i) + 1;
  return 0;
}

// The weighted list: the digit (1-5) of the first entry whose code begins
// the text; none when no entry matches.
int weighted(const std::string& s, int digit, int none) {
  // The code starts at offset 6, after five digits and a blank. The first match decides: "82-1/-2"
  // stands before "82-1", so under parameter 17 the text "82-1/-2" gives 1, while "82-1" alone
  // goes on to the next entry and gives 5.
  for (const char* e : kListW)
    if (startsWith(s, e + 6)) return e[digit - 1] - '0';
  return none;
}

// Parameters 10 and 11: the form class after the first '-'.
int form6(const std::string& s, bool inner) {
  std::size_t i = 0;
  int depth = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')' && depth > 0) --depth;
    // With inner set, a '-' inside parentheses is passed over and the search goes on to the first
    // one outside them.
    if (s[i] == '-' && (!inner || depth == 0)) break;
  }
  if (i >= s.size()) return 3;
  ++i;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i >= s.size()) return 3;
  const char c = s[i];
  // For inner, "(091)" anywhere in the text overrides the digit after the '-' and gives class 3.
  if (c >= '1' && c <= '8') return inner && s.find("(091)") != std::string::npos ? 3 : 1;
  if (c == '9') {
    // After a 9 the next digit decides: "82-91" and "82-92" give 1, "82-93" gives 2, anything
    // else, or no digit, gives 3.
    const char d = i + 1 < s.size() ? s[i + 1] : 0;
    return d == '1' || d == '2' ? 1 : d == '3' ? 2 : 3;
  }
  return 3;
}

// Parameters 12 and 13: marks, then the classification digits.
int marks6(const std::string& s, bool all) {
  for (int i = 0; i < len(kList8); ++i) {
    if (!all && i >= 5) break;
    if (all && i == 5) continue;
    // A mark counts only as the entire text; "II" is class 1, but "II 5" goes on to the digit
    // tests.
    if (s == kList8[i]) return 1;
  }
  if (s.empty()) return 0;
  const char c = s[0];
  if ((c >= '0' && c <= '3') || (c >= '5' && c <= '7') || c == '9') return 3;
  if (startsWith(s, "81")) return 3;
  if (all && startsWith(s, "821-")) return 2;
  if (startsWith(s, "82.0")) return 3;
  // Has to come before the "821." test: "821.162.1(091)" is class 3 here and would otherwise be
  // taken as class 2. The "82.0" and "81" cases need no such order.
  if (startsWith(s, "82") && s.find("(091)") != std::string::npos) return 3;
  if (startsWith(s, "821.") || startsWith(s, "820")) return 2;
  return 0;
}

int alg6(int n, const uint8_t* t) {
  const std::string s = upper(t);
  switch (n) {
    // The second argument of weighted picks the digit of the matching entry, the third is the
    // class when none matches. "82-93" has the digits 12245, so parameter 0 gives 1, parameter 9
    // gives 2 and parameter 17 gives 5.
    case 0: return weighted(s, 1, 3);
    case 1: return t[0] == '8' ? 1 : 2;
    case 2: return exact(s, kList1);
    case 3: return exact(s, kList2);
    case 4:
    case 5: return exact(s, kList3);
    case 6: return !s.empty() && s[0] == 'C' ? 4 : weighted(s, 1, 3);
    case 7: return exact(s, kList4);
    // The size is tested first because size() - 3 is unsigned and would wrap for a shorter text.
    case 8: return s.size() >= 3 && s.compare(s.size() - 3, 3, "-93") == 0 ? 1 : 2;
    case 9: return weighted(s, 2, 4);
    case 10: return form6(s, false);
    case 11: return form6(s, true);
    case 12: return marks6(s, false);
    case 13: return marks6(s, true);
    case 14: return weighted(s, 3, 5);
    case 15: return weighted(s, 4, 4);
    case 16: return exact(s, kList5);
    case 17: return weighted(s, 5, 6);
    case 18: return prefix(s, kList6);
    default: return prefix(s, kList7);
  }
}

template <std::size_t N>
int langList(const std::string& codes, const char* const (&list)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    std::string e;
    // The list entry is turned into key codes like the text in alg7, so the Mazovia literals can
    // be compared with bytes of another code page.
    for (const char* p = list[i]; *p; ++p) e.push_back(static_cast<char>(kodMazovia(static_cast<uint8_t>(*p))));
    if (startsWith(codes, e.c_str())) return static_cast<int>(i) + 1;
  }
  return 0;
}

int alg7(const uint8_t* t) {
  // The text's index-key codes, characters without one left out.
  std::string codes;
  for (int i = 0; !atEnd(t[i]); ++i) {
    const int k = KODz(t[i], 0);
    if (k) codes.push_back(static_cast<char>(k));
  }
  if (codes.empty()) return 0;
  // The longer codes go first because a two-letter one may begin them: "ROS" is class 7 here, but
  // "RO" in kLang3 would make it 32. Whatever follows the code in the text is ignored.
  if (int c = langList(codes, kLang1)) return c;
  if (int c = langList(codes, kLang2)) return c;
  return langList(codes, kLang3);
}

int alg8(int n, const uint8_t* t) {
  // Parameter 0 means the full 12 characters that an entry of ALGtab holds; a smaller n merges
  // texts that agree in their first n characters.
  if (n == 0) n = 12;
  char key[13] = {};
  int k = 0;
  while (k < n && !atEnd(t[k])) {
    key[k] = static_cast<char>(TOUP(t[k]));
    ++k;
  }
  for (int i = 0; i < ALGtabN; ++i)
    if (std::strcmp(ALGtab[i], key) == 0) return i + 1;
  // Once the table is full, texts already in it keep their classes and new ones get 0.
  if (ALGtabN >= kTabTekMax) return 0;
  std::memcpy(ALGtab[ALGtabN], key, 13);
  return ++ALGtabN;
}

int two(const uint8_t* t) {
  // The second byte is read only after the first proves to be a digit, so a text ending here is
  // not overrun; alg9 orders its two calls for the same reason.
  if (!isDigit(t[0]) || !isDigit(t[1])) return -1;
  return fixedDigits(reinterpret_cast<const char*>(t), 2);
}

// Days in a month.
int monthDays(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

int alg9(int n, const uint8_t* t) {
  const int c1 = two(t), c2 = c1 < 0 ? -1 : two(t + 2);
  if (c1 < 0 || c2 < 0) return 0;
  const int year = c1 * 100 + c2;
  int month = 0, day = 0;
  // These parameters compare the year alone. Of them 4 and 9 accept a text with just four leading
  // digits, while 0 and 5, like the rest, want the form YYYY.MM.DD.
  const bool yearOnly = n == 0 || n == 4 || n == 5 || n == 9;
  if (n != 4 && n != 9) {
    if (t[4] != '.' || t[7] != '.') return 0;
    month = two(t + 5);
    day = two(t + 8);
    if (month < 0 || day < 0) return 0;
  }
  char d[8];
  ALGdzis(d);
  const uint8_t* u = reinterpret_cast<const uint8_t*>(d);
  int ty = two(u) * 100 + two(u + 2), tm = two(u + 4), td = two(u + 6);
  // Yesterday, with the borrow carried through month and year: from 2024.03.01 the day falls to 0,
  // the month to 2, and monthDays gives 29; from 1 January it becomes 31 December of the year
  // before.
  if (n == 8) {
    if (--td == 0) {
      if (--tm == 0) {
        tm = 12;
        --ty;
      }
      td = monthDays(ty, tm);
    }
  }
  if (n == 5 || n == 9) --ty;
  if (n == 6 || n == 7) {
    // One quarter or one month back. In February 2025 parameter 6 gives month -1, corrected to 11
    // of 2024, which lies in the fourth quarter.
    tm -= n == 6 ? 3 : 1;
    if (tm <= 0) {
      tm += 12;
      --ty;
    }
  }
  // Compared after the shift above, so in January the previous month is looked for in the previous
  // year.
  if (year != ty) return 0;
  if (yearOnly) return 1;
  // (month + 2) / 3 numbers the quarters: months 1 to 3 give 1, month 4 gives 2.
  if (n == 1 || n == 6) return (month + 2) / 3 == (tm + 2) / 3 ? 1 : 0;
  if (n == 2 || n == 7) return month == tm ? 1 : 0;
  return month == tm && day == td ? 1 : 0;
}

int alg10(int n, const uint8_t* t) {
  // More digits than any range needs: the top class (never wrapped).
  plat::DigitRun run(999999999999LL);
  // Digits are gathered from the whole text and other characters dropped, so "1 200" reads as
  // 1200.
  for (int i = 0; !atEnd(t[i]); ++i)
    if (isDigit(t[i])) run.add(static_cast<char>(t[i]));
  int64_t read = 0;
  const int r = run.result(&read);
  if (r == plat::kNumberNone) return 1;
  if (r == plat::kNumberRefused) return 22;
  const uint64_t v = static_cast<uint64_t>(read);
  uint64_t w = 5;
  for (int i = 0; i < n; ++i) w *= 10;
  // Classes from 2 up are ranges of width w = 5 * 10^n. With parameter 2 w is 500, so 1200 / 500 +
  // 2 = 4, the range 1000-1499. Class 22 collects everything from 20 * w, here 10000.
  const uint64_t c = v / w + 2;
  return c > 22 ? 22 : static_cast<int>(c);
}

int markValue(int c) {
  switch (c) {
    case '+': return 0;
    case '-': return 1;
    case '?': return 2;
    case '!': return 3;
    default: return -1;
  }
}

int alg11(const uint8_t* t) {
  const int n = textLength(t);
  // The marks count just as the last two characters after a blank; any other ending is class 1.
  if (n < 3 || t[n - 3] != ' ') return 1;
  const int a = markValue(t[n - 2]), b = markValue(t[n - 1]);
  // Two marks of four values make classes 2 to 17: "+-" is 2 + 0 + 1 = 3, "!!" is 2 + 12 + 3 = 17.
  // label() undoes this with / 4 and % 4.
  return a < 0 || b < 0 ? 1 : 2 + 4 * a + b;
}

// The parameter ranges (largest allowed) and whether it is asked.
const int kParMax[kAlgMax + 1] = {0, 9, 2, 5, 11, 9, 19, 0, 12, 9, 7, 0, 0};
const bool kParAsked[kAlgMax + 1] = {false, true, true, true, true, true, true, false, true, true, true, false, false};

// Counts class 0 as well, so valid classes are below the result: 27 is class 0 and 26 letters.
// Both parameters must have been checked already.
int classCount(int alg, int n) {
  switch (alg) {
    case 1: return n == 0 ? 16 : 27;
    case 2: return 3;
    case 3: return kAgeCount[n];
    case 4: return n <= 9 ? 14 : 5;
    case 5: return 3;
    case 6: return kCount6[n];
    case 7: return len(kLang3) + 1;
    case 8: return kTabTekMax + 1;
    case 9: return 2;
    case 10: return 23;
    case 11: return 18;
    default: return kTab12Max + 1;
  }
}

// The label of classifier 10 for class c (2-22) and parameter n.
std::string label10(int n, int c) {
  static const char* const kTop[8] = {"od 100", "od 1K", "od 10K", "od 100K", "od 1M", "od 10M", "od 100M", "od 1000M"};
  if (c == 22) return kTop[n];
  char b[96];
  int64_t w = 5;
  for (int i = 0; i < n; ++i) w *= 10;
  // The reverse of the division in alg10: class c covers lo up to, but not including, hi.
  const int64_t lo = (c - 2) * w, hi = (c - 1) * w;
  if (n <= 2) {
    const int d = n == 2 ? 4 : 3;
    std::snprintf(b, sizeof b, "%*lld-%*lld", d, static_cast<long long>(lo), d, static_cast<long long>(hi - 1));
    return b;
  }
  if (n == 5) {  // half millions with a decimal comma
    // Tenths keep the half millions in whole numbers: class 3 runs from 5 to 10 tenths and prints
    // "0,5M-1,0M". The branch for h >= 100 serves class 21 alone and drops the last decimal,
    // "9,5M-10M".
    const int64_t l = lo / 100000, h = hi / 100000;  // tenths of a million
    if (l == 0) std::snprintf(b, sizeof b, " 0 - %lld,%lldM", static_cast<long long>(h / 10), static_cast<long long>(h % 10));
    else if (h >= 100)
      std::snprintf(b, sizeof b, "%lld,%lldM-%lldM", static_cast<long long>(l / 10), static_cast<long long>(l % 10),
                    static_cast<long long>(h / 10));
    else
      std::snprintf(b, sizeof b, "%lld,%lldM-%lld,%lldM", static_cast<long long>(l / 10), static_cast<long long>(l % 10),
                    static_cast<long long>(h / 10), static_cast<long long>(h % 10));
    return b;
  }
  const char unit = n <= 4 ? 'K' : 'M';
  const int64_t scale = n <= 4 ? 1000 : 1000000;
  // Pads both limits to the widest number of the scale, two digits for 5K or 5M steps and three
  // for 50K or 50M: parameter 3, class 3 prints " 5K-10K".
  const int d = n == 3 || n == 6 ? 2 : 3;
  if (lo == 0)
    std::snprintf(b, sizeof b, "%*d - %lld%c", d, 0, static_cast<long long>(hi / scale), unit);
  else
    std::snprintf(b, sizeof b, "%*lld%c-%*lld%c", d, static_cast<long long>(lo / scale), unit, d,
                  static_cast<long long>(hi / scale), unit);
  return b;
}

// The label of a class (never class 0).
std::string label(int alg, int n, int c) {
  // Indexes the lists unchecked; ROGAL makes sure beforehand that the parameter is in range and
  // the class between 1 and classCount - 1.
  switch (alg) {
    case 1: return n == 0 ? std::to_string(c) : std::string(1, static_cast<char>('A' + c - 1));
    case 2:
      if (n == 0) return std::to_string(c);
      return c == n ? "M" : "K";
    case 3: return kAge[n][c - 1];
    case 4:
      if (n <= 9) return kJob[c - 1];
      return n == 10 ? kJob10[c - 1] : kJob11[c - 1];
    case 5: return c == 1 ? MZ("wieś") : "miasto";
    case 6:
      switch (n) {
        case 0: return kListL[c - 1];
        case 1: return kListL[3 + c];
        case 2: return kList1[c - 1];
        case 3: return kList2[c - 1];
        case 4: return kListL[5 + c];
        case 5: return kListL[11 + c];
        case 6: return kListL[c - 1];
        case 7: return kList4[c - 1];
        case 8: return kListL[17 + c];
        case 9:
        case 15: return kListL[19 + c];
        case 10:
        // Class 3 shares entry 23 with class 4 of parameters 9 and 15; entry 22 between them
        // belongs to their class 3 and is skipped.
        case 11: return kListL[c == 3 ? 23 : 19 + c];
        case 12:
        case 13: return kListL[23 + c];
        case 14: return kListL[26 + c];
        case 16: return kListL[31 + c];
        case 17: return c <= 5 ? kListL[40 + c] : kNoMatch17;
        case 18: return kList6[c - 1];
        default: return kListL[45 + c];
      }
    case 7: return kLangName[c - 1];
    // The class count covers the whole table, so a class beyond the entries filled so far gets an
    // empty label.
    case 8: return c <= ALGtabN ? ALGtab[c - 1] : "";
    case 9: return kPeriod[n];
    case 10:
      if (c == 1) return "Brak liczby";
      return label10(n, c);
    case 11:
      if (c == 1) return MZ("Brak znacz.");
      if (c == 5) return MZ("Wypożycz.");
      return std::string{"+-?!"[(c - 2) / 4], "+-?!"[(c - 2) % 4]};
    default: return "";
  }
}

// ALG12 numbers its counters from the table indexes alone, leaving no room for another row's
// class, hence the first row only.
bool checkRow12(int row) {
  if (row == 0) return true;
  BLAD(MZ("Algorytm 12 może być tylko w 1. wierszu"));
  return false;
}

}  // namespace

void ALGdzis(char ccyymmdd[8]) {
  // BDATj writes into a larger buffer and just the 8 date characters are handed on, without a
  // closing zero.
  char d[16];
  BDATj(d, 6);
  std::memcpy(ccyymmdd, d, 8);
}

int ALGOR(int row, int32_t position) {
  const int alg = LAXopis.classifier[row];
  const int n = LAXopis.parameter[row];
  if (alg < 1 || alg > kAlgMax) {
    BLADa(MZ("Brak algorytmu "), alg);
    return -1;
  }
  if (position == -2) {
    if (alg == 12 && !checkRow12(row)) return -1;
    if (alg == 8) ALGtabN = 0;
    if (alg == 12) {
      // Entry 0 is set aside as "?" for texts that no longer fit; ALG12 falls back on index 0 when
      // the table is full.
      std::memset(ALGtab[0], 0, 13);
      ALGtab[0][0] = '?';
      ALGtabN = 1;
    }
    // 1 tells the caller that the classifier takes a parameter, 0 that it has none.
    return kParAsked[alg] ? 1 : 0;
  }
  if (position == -1) {
    if (alg == 12 && !checkRow12(row)) return -1;
    if (n < 0 || n > kParMax[alg]) {
      BLADa(MZ("Niepoprawny parametr dla algorytmu "), alg);
      return -1;
    }
    return classCount(alg, n);
  }
  if (position < 0 || ALGbuf == nullptr) return 0;
  if (alg == 12) {
    // Every occurrence of the row's subfield in the current document.
    std::vector<const uint8_t*> texts;
    int32_t e = 0, p = 0;
    for (int i = 0; DOKentry1(i, &e, &p); ++i)
      if (e == LAXopis.element[row]) texts.push_back(ALGbuf + p);
    // When the entries list no occurrence of the element, the text at the given position is still
    // counted.
    if (texts.empty()) texts.push_back(ALGbuf + position);
    return ALG12(texts.data(), static_cast<int>(texts.size()));
  }
  return ALGORt(row, ALGbuf + position);
}

int ALGORt(int row, const uint8_t* t) {
  const int alg = LAXopis.classifier[row];
  const int n = LAXopis.parameter[row];
  // Bad settings give class 0 without a message here; ALGOR reports them in its -2 and -1 calls.
  if (alg < 1 || alg > kAlgMax || n < 0 || n > kParMax[alg]) return 0;
  switch (alg) {
    case 1: return alg1(n, t);
    case 2: return alg2(n, t);
    case 3: return alg3(n, t);
    case 4: return alg4(n, t);
    case 5: return alg5(n, t);
    case 6: return alg6(n, t);
    case 7: return alg7(t);
    case 8: return alg8(n, t);
    case 9: return alg9(n, t);
    case 10: return alg10(n, t);
    case 11: return alg11(t);
    default: return ALG12(&t, 1);
  }
}

int ROGAL(int row, char* line) {
  const int alg = LAXopis.classifier[row];
  const int n = LAXopis.parameter[row];
  const int c = LAXopis.currentClass[row];
  if (alg == 12) return 0;
  std::string s = "?";
  if (c > 0 && alg >= 1 && alg < kAlgMax && n >= 0 && n <= kParMax[alg] && c < classCount(alg, n))
    s = label(alg, n, c);
  // Cuts the label to kLabelMax and writes no closing zero; the caller must use the returned
  // length.
  const int k = std::min<int>(static_cast<int>(s.size()), kLabelMax);
  std::memcpy(line, s.data(), k);
  return k;
}

int ALG12(const uint8_t* const* texts, int count) {
  // Flags rather than counts, so a text repeated within one document is counted once for it.
  bool seen[kTab12Max] = {};
  for (int o = 0; o < count; ++o) {
    const uint8_t* t = texts[o];
    char key[13] = {};
    for (int k = 0; k < 12 && !atEnd(t[k]); ++k) key[k] = static_cast<char>(TOUP(t[k]));
    int index = -1;
    for (int i = 0; i < ALGtabN && i < kTab12Max; ++i)
      if (std::strcmp(ALGtab[i], key) == 0) index = i;
    if (index < 0) {
      if (ALGtabN < kTab12Max) {
        std::memcpy(ALGtab[ALGtabN], key, 13);
        index = ALGtabN++;
      } else {
        index = 0;
      }
    }
    if (o < kTab12Max) seen[index] = true;
  }
  int ix[kTab12Max];
  int m = 0;
  // Leaves the indexes in ascending order, so a pair or triple has one counter whatever order its
  // texts had in the document. Rogal12 depends on this.
  for (int i = 0; i < kTab12Max; ++i)
    if (seen[i]) ix[m++] = i;
  for (int a = 0; a < m; ++a) {
    LAXdod(ix[a], 1);
    for (int b = a + 1; b < m; ++b) {
      // Singles, pairs and triples occupy separate stretches while indexes stay below 100. Texts
      // 3, 7 and 12 add to 3, 7 and 12, to 407, 412 and 812, and to 10100 + 30000 + 700 + 12 =
      // 40812.
      LAXdod(100 + 100 * ix[a] + ix[b], 1);
      for (int c = b + 1; c < m; ++c) LAXdod(10100 + 10000 * ix[a] + 100 * ix[b] + ix[c], 1);
    }
  }
  return 1;
}

int Rogal12() {
  const int m = std::min(ALGtabN, kTab12Max);
  int order[kTab12Max];
  uint8_t keys[kTab12Max][5] = {};
  for (int i = 0; i < m; ++i) {
    order[i] = i;
    // Sort keys are the index-key codes of the first five characters, zero-filled so that a
    // shorter text goes first. Texts with equal keys keep their table order through the stable
    // sort.
    for (int k = 0; k < 5 && ALGtab[i][k]; ++k) keys[i][k] = static_cast<uint8_t>(KODz(static_cast<uint8_t>(ALGtab[i][k]), 0));
  }
  std::stable_sort(order, order + m, [&](int a, int b) { return std::memcmp(keys[a], keys[b], 5) < 0; });
  auto line = [&](const int* idx, int k, int32_t count) {
    std::memset(WYNlin, ' ', 15 * k + 4 + 6);
    for (int j = 0; j < k; ++j) {
      const char* t = ALGtab[idx[j]];
      std::memcpy(WYNlin + 15 * j, t, std::strlen(t));
    }
    // Each text has a column of 15 and the count takes 6 places after a gap: with one text it
    // starts at 19, with two at 34. The blanks set above reach exactly to its end.
    const int at = 15 * (k - 1) + 19;
    ltoa0(count, WYNlin + at, 6);
    WYNlin[at + 6] = 0;
    return PISZwyn1(0, 2);
  };
  for (int a = 0; a < m; ++a) {
    const int i[1] = {order[a]};
    if (LAXlicz[i[0]] != 0 && line(i, 1, LAXlicz[i[0]]) != 0) return -1;
  }
  if (PISZwyn1(-1, 0) != 0) return -1;
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b) {
      // The loops run in sorted order, but counters exist only for a lower index before a higher
      // one. Of indexes 2 and 1 the pair (2, 1) is passed over and (1, 2) printed, so each pair
      // appears once.
      if (order[a] >= order[b]) continue;
      const int i[2] = {order[a], order[b]};
      const int32_t v = LAXlicz[100 + 100 * i[0] + i[1]];
      if (v != 0 && line(i, 2, v) != 0) return -1;
    }
  if (PISZwyn1(-1, 0) != 0) return -1;
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b)
      for (int c = 0; c < m; ++c) {
        // The same rule for triples: of the six orders of three texts just the one with rising
        // indexes has a counter.
        if (order[a] >= order[b] || order[b] >= order[c]) continue;
        const int i[3] = {order[a], order[b], order[c]};
        const int32_t v = LAXlicz[10100 + 10000 * i[0] + 100 * i[1] + i[2]];
        if (v != 0 && line(i, 3, v) != 0) return -1;
      }
  return 0;
}

}  // namespace loans
