// The loans library's namesakes of the core: the functions and globals of
// namespace loans that carry the name of one of the core's (console/,
// document/, retrieval/, storage/, platform/) and mean something else.
// Where the loans programs need what the core does they call the core's;
// a loans routine keeps a core name only when its own design gives it
// another meaning, and each one is listed here with how it differs.  The
// build refuses a namesake that is not listed, and a listed name that is no
// longer one (cmake/check-namesakes.sh, the test loans_namesakes).
//
// What most of them share: the loans programs hold two databases at once,
// 0 books and 1 readers, and their state is per panel (the database of the
// focused panel, EKRllpp), where the core's works on slot 0; they print
// texts exactly as given (no "$" and "#" mark-up); their numbered messages
// come from their own table; and they read keys through their own reader,
// which has a queue of stored keys in place of keyboard macros.
//
// The list: one line each, the name, then how the loans one differs.
// Nothing is declared here; each lives in the header of its module.
#pragma once

// ---- messages and the fatal stop (JOXBLA.h)
// BLAD: the text as given, on row 24 in the loans colours, then the Esc wait.
// BLADa: text, a blank and the number as given in a work line; no "$" run filled.
// BLAN: looks n up in the loans table (TabBla); "Nieznany błąd ($$$$)" when missing.
// BLANnaz: message n of the loans table (TabBla), ": " and the name.
// BLAN1: takes the value as a parameter and fills every "$" run from the right.
// BLAtek: the message line of the loans table's texts, 96 characters.
// BLAwejN: messages 0765 and 0770 of the loans table (the core's 1491 and 1490).
// BLAwewy: messages 0110 and 0635 of the loans table; no count of failed writes.
// FATAL: the loans fatal stop: closes the pair, "KONIEC PROGRAMU", exit code 0.
// TabBla: the loans programs' own 141 texts (numbers 0005 to 0770).
// ---- screen output (JOXEKR.h)
// EKRpri: prints the text as given in the attribute; only "#?*" is special.
// EKRpri1: normal colour, text as given.
// EKRpri2: reverse colour, text as given.
// EKRpri3: marks cell k of the text intense (the core's takes no cell).
// EKRpriM: fourth colour, text as given.
// EKRpriS: intense colour, text as given.
// DTIM: the date with the clock's own year, never the century guessed from two digits.
// WypDat: redraws the loans DTIM.
// ---- the key reader (JOXGET.h)
// getzn: serves the queue of stored keys first and has no keyboard macros.
// CZYkon: the loans message 0555 "Operację przerwano"; no macro state.
// KONczy: reads the waiting keys through the keyboard reader (getzn2).
// KONusu: discards the waiting keys through the loans getzn.
// ---- line input, names and utilities (JOXROZ.h, JOXDAT.h)
// CZYTnazB: reads a 60-character name into PTRB0; no slot or kind.
// CZYtak: one key: T 0, Q -1, any other 1, echoed, block cursor.
// USTnazB: builds the three names in the given buffer, with directories.
// USTdat: today into Daty as CCYYMMDD and its day number (1992-2099).
// itoa0: writes only the significant digits; 0 writes nothing.
// ltoa0: as itoa0, a negative value as 0; no sign.
// scanjw: the loans line editor (no leading or double blanks, F10 mark).
// scanjwl2: Esc with digits gives value + 100 unless flag 1; no '+', no F1.
// scanjwn: up to 5 digits, at most 32767, through the loans reader.
// ---- key coding and code pages (JOXKOD.h)
// KODbn: the escape at text[*pos] for display; the core's reads its own state.
// TK: a function over the loans numbering of the rows (15 rows, 8 and 9 added).
// TOSP: shows 251 as "," besides 252 and 253 as blanks.
// WGtab: looks up in the loans numbering of the rows; -1 when not found.
// ---- code-page self-test (JOXTST.h)
// TestKod: the loans screen and keyboard test, skipped when asked.
// ---- help files and name lists (JOXHLP.h)
// HLPcdd: the loans footer (no picking, no F, clock at 72); no admin pages.
// HLPdzw: the bell mark the other way round: a blank while the bell sounds, 0x0F while off.
// HLPdsp: reads and shows a page (no "$X", "$P"): the non-blank count.
// HLPotw: joxv.hlp or laxv.hlp by the program, no copy; 3-character keys.
// HLPstr: field or subfield names of the focused panel's database.
// HLPstrN: -1 when none is chosen; the hint names "Enter".
// HLPszu: 3-character keys, no start page, no macro state.
// HLPwyp: names with 251 as ",", stops at row 23 with a notice.
// ---- the list entry and options (JOXLST.h)
// DRUdlw: the number after D W in the list header, kept apart from the print line width.
// MENU0b: the loans list: title screen, grid, choice and the loans entry.
// MENUb8b: the entry password check of the loans entry table.
// MENUb9: parses the loans entry: books and readers, masks, index tokens.
// MENUb9c: the loans option keys and letters (opcje), read by the core's block reader with the loans rules.
// MISTA: barred masks per database, 32 each.
// nrmas0: the mask per database (two).
// ---- menus and title screen (JOXMEN.h)
// MENU1: the JOX main menu.
// MENU2a: the JOX sub-menu of browsing, reminders and statistics.
// MENU2b: the JOX browsing sub-menu.
// MENU2c: the JOX statements sub-menu.
// MENU2x: the box of a JOX sub-menu of height h.
// MENUn: the loans title screen by the program's code.
// MENUsep: the separator of a loans key bar over the focused panel.
// wskmen0: main-menu items barred by option O (bits 1 to 16 of 1023).
// ---- the pair's databases (JOXOPI.h, JOXPLIK.h, JOXIND.h, JOXLOG.h)
// CZYTbaz: reads document n of database d into PTRB2 and splits it.
// CZYTopi: reads the description of database d with its chosen mask.
// CZYTopii: the index table of database d, cut to the entry's choice.
// CZYTopin: the mask of database d, falling back to mask 0.
// CZYTopio: the description record of database d.
// CZYTopis: the structure of database d.
// CZYTopit: the first element of database d with the loans identifier flag (the core's reads the mask names).
// CZYTstdw: the loan standards of the books database.
// FDjox: the pair's loans file as the desk opens it, 0 when not open (the core's -1).
// OPIindWL: the loans store's entry image of wl, 112 bytes (the core's is QEL's).
// OTWbaz0: opens the files of database d, the loans file too.
// OTWbazw: opens a loans file by name for reading or writing.
// OTWlog: opens the loans log of slot 0 or 1.
// Sema: the books database's lock around a loans write.
// ZAMbaz: closes database d of the pair (the loans file with the books).
// ZAMlog: closes the loans logs.
// nrdok: the two panels' current document numbers.
// nrjox: the identifier elements and indexes of both databases.
// ---- panel documents (JOXDOC.h, JOXPAN.h)
// BUFDPR: composes the focused panel's document under its mask.
// BUFnl: a position of the panel buffer at the start of its next line.
// CLRbuf: clears the focused panel's display buffer.
// CZYpole: whether element e of database db is a field.
// DISPB0: shows the focused panel (brief: its head only).
// DISPB1: shows one line of the focused panel.
// DISPBpe: shows the focused panel's window of lines.
// DISPkry: shows the focused panel's criteria from row 4 (the core's the retrieval form's).
// DLNstr: the length of an element's name in the panel's database.
// EKRdlw: the usable line length of the panels.
// EKRind: the geometry of the focused panel.
// KON: the last column of the panel line of p.
// KON1: the last usable column of the panel line of p.
// POCZ: the start of the panel line of p.
// PORNAZ: compares names; 0 equal, 1 after, 2 before.
// SZSTRP: the element of a field name in the panel's database.
// SZSTRPQ: the element of a subfield of a field in database db.
// SZSTRQ: the element of a subfield after field f.
// USTNRQ: the panel document's item at position p.
// ---- index browsing and search (JOXKLU.h, JOXSZU.h, JOXHIS.h)
// INDdisp: key entry and browsing in the focused panel's index window.
// KLUdaj: one lookup of the panel's index by a mode letter.
// KLUlicz: counts the documents of the cursor row's key (F7).
// KLUpod: the cursor row's highlight in the panel's index window.
// KLUust: a code into the panel's key at a position.
// KLUwpi1: takes the key of a window row into the index position.
// KLUwyp: fills the panel's index window from its key.
// KLUwyp1: shows the key of the index position on a window row.
// KRYT: the criteria tables of both panels.
// MAS: the mask change of the focused panel by key.
// ROBszu: the history's search text, length first.
// SZUdajo: one lookup for a criteria row by a mode letter.
// SZUkry: the next hit of the focused panel's criteria.
// SZUkry1: the next hit through the panel's first criterion's index.
// SZUkry2: whether the panel's document meets its criteria.
// SZUkry3: the next document number of the panel's walk.
// SZUlic: counts the focused panel's hits from the start.
// SZUnr: the document of an identifier through the identifier index.
// USTalt: sets and shows the AND/OR mode of the panel's criteria.
// wsklub: the AND/OR mode per panel.
// ---- statistics files (JOXLAX.h)
// CZYTnaz1: the loans file-name prompt ("*", "?", default extension).
// RDFDwe: reads size - 1 bytes and ends them with a zero.
// WEJope: opens ROBtmp read-only and gives the descriptor.
// WEWYotw: asks until a name is usable, by the loans kinds.
// WYPope: opens ROBtmp for writing, created when missing.
