// Loan dates.  Loan data keep a date as a day number (DayNumber: days from
// 1992-01-01 = 0 to 2099-12-31 = 39446), so that due days and overdue days
// are sums and differences; keys of the loans file keep dates as six
// characters YYMMDD.  The conversions work on the core's date record Daty
// (console/ROZNE.h: CCYYMMDD in bytes 0-7, the day number as an i32 at 8),
// whose day number to characters direction (DatyBiZn) is the core's own.
//
// Six-character dates.  The century is always 20: YY 00 to 99 is 2000 to
// 2099.  Today's date is taken from the clock's whole year (BDATj), not
// from the core's date forms, which read a year 9x as 199x: in 2096 those
// would give 1996, a loan of that day overdue at once.
//
// The period 30000 marks an open-ended loan: it has no due day, is never
// overdue, and is never turned into a date.
#pragma once

#include <cstdint>
#include <ctime>

namespace loans {

// The desk's window of days: every date condition, reminder, statement and
// statistic takes the days from the first to the last.
constexpr int32_t kFirstDay = 0;           // 1992-01-01
constexpr int32_t kLastDay = 39446;        // 2099-12-31
constexpr int16_t kOpenEnded = 30000;      // loan period of an open-ended loan

// The 8 characters of Daty to its day number (at Daty + 8): 0, or -1 when
// they are not a date of 1992-2099 (Daty unchanged).
int DatyZnBi();
// Today into Daty (CCYYMMDD and its day number); message 275 and -1 when
// today lies outside 1992-2099.
int USTdat();
// The date of t as CCYYMMDD (no terminator) with its own century: 0, or -1
// when its year lies outside 1992-2099 (the text is written all the same).
int DatDzis(const std::tm& t, char* ccyymmdd);
// Today in the core's date form 1 (YYMMDD), 2 (CCYY.MM.DD) or 6 (CCYYMMDD),
// the year the clock's own: the number of characters written (0 for
// another form).
int BDATj(char* out, int form);
// Characters 2-7 of a CCYYMMDD date: YYMMDD.
int MovDat86(const char* src, char* dst);
// The value of a 2- or 4-digit decimal text of n characters; -1 at a
// non-digit.
int OblDat(const char* text, int n);

// A day number as six characters YYMMDD (no terminator): 0, or -1 outside
// 0-39446 (nothing written).
int DatBi6(int32_t day, char* yymmdd);
// A day number as eight characters CCYYMMDD (no terminator), the day's
// own year: 0, or -1 outside 0-39446 (nothing written).
int DatBi8(int32_t day, char* ccyymmdd);
// The desk's window.  A six-character date of a key (YYMMDD) is read in
// the window 1992-2099: YY is 20YY, unless YY is 92-99 and 20YY lies after
// this year (the keys record what has happened: a loan, a return, a visit,
// a reservation), then 19YY.  Every comparison, sort and display of such
// a date goes through this reading (Dat6Bi, Dat6Zn, Dat6Por, and the walks
// in the order of the days, INDgetDni): as texts, 99 (1999) would come
// after every year 2000-2091 and show as 2099.
//
// The century of a key's two-digit year yy (0-99) when this year is rok:
// 19 or 20.  Inline, so that the recovery program, which links no loans
// library, reads the keys by the same rule.
inline int Dat6Wiek(int yy, int rok) { return yy >= 92 && 2000 + yy > rok ? 19 : 20; }
// A key's date as a day number of the window; -1 when it is no date.
int32_t Dat6Bi(const char* yymmdd);
// A key's date as the eight characters CCYYMMDD (no terminator), its
// century that of the window: 0, or -1 when it is no date (the eight
// characters are then "20" and the six as they are).
int Dat6Zn(const char* yymmdd, char* ccyymmdd);
// Two keys' dates compared as days of the window: below 0, 0 or above 0.
// A text that is no date comes before every date; two such compare as
// texts.
int Dat6Por(const char* a, const char* b);
// Whether a key's date (or a walk's position "yy0000") lies in a year of
// the 1900s: one that the index's text order puts after every key of the
// years 2000 on.
bool Dat6Wczesny(const uint8_t* yymmdd);
// The six characters before the first day of the 1900s part of an index
// keyed by dates ("yy0000" of the first year 92-99 read as of the 1900s;
// all zeros when none is, the clock past 2091).
void Dat6Start(uint8_t* six);
// A typed date rrrr.mm.dd (exactly 10 characters, '.' at 4 and 7) into
// Daty with its day number: 0, or -1 (the caller shows message 270).
int DatTyp(const char* text, int n);

// The due day of a loan: false for an open-ended loan (period 30000).
bool DniZwrot(int32_t loanDay, int16_t period, int32_t* due);
// Days a loan is overdue today (positive: overdue); 0 for an open-ended
// loan.
int32_t DniPrzetrz(int32_t loanDay, int16_t period, int32_t today);

}  // namespace loans
