// Names of the bits of the switch words MENwskI, MENwskI1 (letters of
// option I= of a database-list entry), MENwskI2 and MENwskIm (letters of
// option J=), console/MENU.h.  The option parser (MENU.cpp) sets them and
// the programs read them; the values are the ones the letters have always
// set, which the list files rely on.  A name says what the set bit
// switches; the comment gives the letter.
#pragma once

// ---- MENwskI (I=)
constexpr int kMenIEnterStays = 0x0001;      // K: Enter does not leave the index-neighbour preview
constexpr int kMenISwapIndexCopy = 0x0002;   // Q: the editor's index copy key swaps its two elements
constexpr int kMenIReplayPauses = 0x0004;    // C: replay of macros and key scripts pauses between keys
constexpr int kMenISearchFromFirst = 0x0008; // 1: search starts at document 1 without asking
constexpr int kMenITypingPrompt = 0x0010;    // M: the index browser shows the prompt for typing a key's start
constexpr int kMenIChangeLog = 0x0020;       // G: the change log is written, duplicate reports of the input too
constexpr int kMenICodeHelp = 0x0040;        // Z: the layout explains codes from the help page "c"+mask or "c99"
constexpr int kMenIListEntered = 0x0080;     // X: an entered document is added to the document list
constexpr int kMenIBarcodes = 0x0100;        // E: barcode labels are made after a document is entered
constexpr int kMenINoNumbering = 0x0200;     // #: automatic numbering is not applied when a document is written
constexpr int kMenIIndexAcrossDbs = 0x0400;  // key EE: the index of E= is numbered over all databases' indexes
// Set by no letter: the exchange program's mask choice for its form 2 says
// that the plus and minus of a mask mean nothing there.
constexpr int kMenIMaskNoPlus = 0x0800;
constexpr int kMenIListImported = 0x1000;    // XX: imported documents are added to the document list

// ---- MENwskI1 (I=)
constexpr int kMenI1DigitD = 0x0003;         // D0-D2: the digit, or-ed in (nothing reads it)
constexpr int kMenI1OfferUnlink = 0x0004;    // U: an unreadable found document offers to unlink it from the index
constexpr int kMenI1IndexLog = 0x0008;       // T: the index browser keeps a log
constexpr int kMenI1NoF10 = 0x0010;          // J: F10 does not end the work from the main menu, nor is shown
constexpr int kMenI1AskAlways = 0x0020;      // ?: the exchange program asks its optional questions without the hint
constexpr int kMenI1NeedLoans = 0x0040;      // B: the loans file must open, else message 1270
constexpr int kMenI1ListModified = 0x0080;   // A: a modified document is added to the document list
constexpr int kMenI1BrowseAtOnce = 0x0100;   // O: index browsing starts without the index choice, ends on Esc
constexpr int kMenI1AuthorityCheck = 0x0200; // F: browsing an index with a synonym link checks the authority database
constexpr int kMenI1AllIndexes = 0x0400;     // N: the indexes offered are not cut to the index token's count
constexpr int kMenI1PreviewSwitch = 0x0800;  // !: index-neighbour preview switch

// ---- MENwskI2 (J=)
constexpr int kMenI2MarkQuiet = 0x0001;      // V: marking by index values shows no "not found" messages
constexpr int kMenI2NoWarunki = 0x0002;      // M: the index browser does not show its WARUNKI line
constexpr int kMenI2NoFollowUp = 0x0004;     // N: after a copy from an index the editor runs no follow-up step
constexpr int kMenI2IndexDisplay = 0x0008;   // I: index browser display switch (follows the typed key)
constexpr int kMenI2AuthorityCopy = 0x0010;  // P (O clears): authority check while copying from an index
constexpr int kMenI2EscTypeAhead = 0x0020;   // F (E clears): an Esc followed at once by keys does not end editing
constexpr int kMenI2ShowNumbers = 0x0040;    // W: the automatic numbers given at a write are shown in a frame
// Set by no letter: ISO 6937 conversion starts at row 10 of its table (the
// acute letters kept as escapes).
constexpr int kMenI2Iso6937Acute = 0x0080;
constexpr int kMenI2MarkNot = 0x0100;        // V-: marking by index values does not mark
constexpr int kMenI2ExchangeZ = 0x0200;      // Z: exchange program switch (its ISO 6937 import with UNICODE)
constexpr int kMenI2NoHelpPages = 0x0400;    // H: batch modification shows no help topics "008" and "009"
constexpr int kMenI2NoComma = 0x1000;        // U: the record layout does not insert ","

// ---- MENwskIm (J= and key YR)
constexpr int kMenImTrialImport = 0x01;      // T: the import does not write the document
constexpr int kMenImNoJournal = 0x02;        // K: exchange program switch: the import writes without the journal
constexpr int kMenImEscapesMT = 0x04;        // X: "~M" and "~T" of the exchange program's exports stay escapes
constexpr int kMenImSkip008 = 0x08;          // key YR=1: the field 008 processing of the ISO 2709 input is skipped
constexpr int kMenImDateLine = 0x10;         // D: the export writes a "000" line with the date
constexpr int kMenImWidePlaceholder = 0x40;  // Y: an automatic number's placeholder is one character wider
