// The import of DAQ (main menu F3): the core's import options, the kind of
// input, the mask whose names the input uses, the document and index files
// reopened for writing, one input file after another through the core's
// import engine (WPRall, which asks WPRjedc for each record), the files
// read-only again and the end report.
//
// Kinds (RDwe, letter): 3 TUVO (A), 4 ISO 2709 (I), 5 dBASE (D), 6 USMARC
// (U), 7 TRESVIN (P), 8 MELVAN (O), 9 CD ROM (C), 10 USMARC (ISO 6937)
// (Z), 11 GORVEX (T), 12 XML (X).  Kinds 4 and 8 are read by WPRd.h, 3 and 7
// by WPRc.h, 5 by WPRe.h, 6 and 10 by WPRg.h, 9 by WPRf.h, 11 by WPRh.h and
// 12 by WPRx.h.
#pragma once

#include <string>

// The menu item "IMPORT danych".  0.
int DAQwpz();
// The preparations: 0 to go on; -1 abandoned before the files were
// reopened, -2 after (the caller reopens them read-only).
int DAQwpz0();
// The kind menu: 0 with RDwe set, -1 cancelled.
int WPRjakI();
// Reopens slot 0's document and index files with mode 'w' or 'r': the sum
// of the two results (non-zero failed).
int WPZ1(char mode);
// One input file: 0 ask for the next, -1 the prompt was cancelled or the
// database could not be reopened for writing.
int WPRzb();

// The import's shared reports (through BlaWej; nothing is built when
// errors go nowhere).  -1.  blawej3 and blawej4 report what the mask does
// not know: a field, a subfield or a field's indicators, dropped from the
// record; each is counted whatever the error reporting, and the count of
// the input file stands on screen row 16 during and after its import
// ("Pominięto pól, podpól i wskaźników spoza maski: n") with where their
// list is: qel.log (R), the screen (E) or none (N).
int blawej2();
int blawej3(int length, const char* name);
// The readers' own reports, -1: blawej1 "Za długa wartość pola (powyżej
// 5000 znaków)" (a TUVO item that fills the buffer), blawej6 "Zła długość
// podpola" and blawej7 "Niepoprawne dane" (the TUVO preparation), blawej8
// "Zła liczba gwiazdek" and blawej9a "Zła długość nazwy" (a TRESVIN line).
// What they skip (an item, a line) is named by its record (WPRgdzie), as
// the other skips are.
int blawej1();
int blawej6();
int blawej7();
int blawej8();
int blawej9a();
int blawej4(int field, int length, const char* code);
int blawej10();
// A record whose leader says Unicode (position 09 "a") read by a kind that
// does not convert (4, 6, 9): its bytes would be stored as letters of the
// code page, their index keys cut and the export's output no longer UTF-8.
// Noted for the end of the input file (message 0753: choose USMARC (Z) with
// UNICODE); 1, the record is skipped.
int blawejU();
// An element dropped because the mask does not know its name (the report's
// text): counted with the fields dropped, and noted for the end of the
// input file, each text once with how often it came.
void WPRnieznana(const std::string& text);
// The names noted, at the end of each input file (after its count), and
// the Unicode records skipped: one box (errors on the screen; the XML
// reader's always), the skipped records on a line of their own above the
// heading of the names, or a line each in the log.
void WPRnieznane();

// The hook of the core's import engine: one record of the kind RDwe into the
// edit form; 0 ready, -1 the end of the input, another value skips it.
// Every reader stores a control character as a blank and notes it with the
// engine (WPRster, WPRzn: retrieval/WEWY2.h), which says it.
int WPRjedc();
// WPRjedc without the count of records read from the current file.
int WPRjedc1();
