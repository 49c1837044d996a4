// The text console: 80 columns by 25 rows of (byte, attribute) cells, in the
// style of the classic conio calls.
//
// Two back ends, chosen when the console is first used:
//   terminal  (default) ncursesw on the controlling terminal: raw keys, UTF-8
//             output through the screen code page's glyph table;
//   headless  QEL_CONSOLE=headless: the cells live in memory, keys come from
//             the key file named by QEL_KEYS (see keyfile.h), time from a
//             virtual clock, and the screen is dumped to the file named by
//             QEL_SCREEN when the program ends or runs out of keys.
// A program started without a terminal (from cron, its input a file or
// /dev/null) and without QEL_CONSOLE gets the closed console: the cells in
// memory, the real clock, no keys at all, and no screen dump unless
// QEL_SCREEN names where it goes ("-": standard output).  A key asked there
// cannot be answered (see console_input_closed).
//
// Bytes are put on the screen as they are; the glyph each byte shows is the
// one of the current screen code page (set_screen_codepage).  The last cell
// (row 25, column 80) is never drawn, and nothing ever scrolls.
#pragma once

#include <cstdint>
#include <ctime>

namespace plat {

// The exit code of a headless program whose key file ran out while it was
// waiting for a key.
constexpr int kExitKeysExhausted = 86;

// The exit code of a program that ended at a key asked on the closed
// console (no terminal, no key file) unless it sets its own: the question
// was left unanswered, and the program did not do what it was asked.
constexpr int kExitNoInput = 1;
void set_no_input_exit_code(int code);
int no_input_exit_code();

// What a wait for a key gets once no key can come any more: a headless
// console whose key file is used up, or the closed console of a program
// started without a terminal.  0 (the default): the program ends with
// kExitKeysExhausted (the closed console: with no_input_exit_code(), the
// question left unanswered said on standard error).  A byte (a batch program sets Esc): every such read
// returns it and an idle poll sees it waiting, so the program goes on as if
// the operator had pressed it; after kClosedInputReads of them the program
// ends as with 0 all the same, so a loop that ignores the byte cannot hang.
// Either way the program ends through its stop handler (stop.h), which
// closes its files.
constexpr int kClosedInputReads = 1000;
void set_closed_input_key(int byte);
int closed_input_key();

// Start the console (done by the first call of any function below; explicit
// calls are harmless).  Registers the end-of-program clean-up.
void console_init();
// Put the terminal back (endwin) or write the headless dump.  Idempotent;
// also run at exit.
void console_end();
bool console_is_headless();
// Whether console_end has run: nobody sees the screen any more (a stop's
// end work, done after the terminal is put back, shows its messages there).
bool console_ended();
// Whether the console is the closed one: no terminal and no key file, so
// that no key can ever be read.  A program answers its questions there by
// their safe defaults instead of reading a key, and says so; a key read all
// the same ends it (kStopNoInput).  Starts the console.
bool console_input_closed();
// A program that stops with a failure it has shown on the screen: on the
// closed console the screen is said on standard error (once, as a question
// left unanswered is), so that a night job's failure is never silent.
// Nothing happens on the other consoles or before the console is started.
void console_say_failure();
// Rows first to last (0-based) of the screen as they stand, on standard
// error, each without its leading and trailing blanks and an empty one
// left out, in UTF-8 through the screen code page, after the program's
// name and ": ": a failure of a run that nobody watches, said where its
// output is kept.  Usable after console_end (the cells stay).
void console_say_rows(int first, int last);
// Lend the terminal to a program run in the foreground (a print script and
// its pager): the terminal back end leaves its screen mode, and takes the
// terminal back afterwards with the whole screen drawn again.  Nothing
// happens on the headless console or before the console is started.
void console_release();
void console_reclaim();

// Cursor position, 1-based column and row.
void gotoxy(int column, int row);
int wherex();
int wherey();
// Attribute of later output: PC text attribute (low nibble foreground, bits
// 4-6 background, bit 7 blink).
void textattr(uint8_t attribute);
// Clear the whole screen in the current attribute; cursor to (1,1).
void clrscr();
// Write one byte at the cursor in the current attribute and advance; past
// column 80 the cursor goes to column 1 of the next row.  Cell (80, 25) and
// anything below row 25 are never drawn.
void putch(uint8_t c);
// Cursor size: 0 hidden, otherwise percent of the cell (20 normal, 99 block).
void setcursorsize(int percent);
int cursorsize();
// Make what was written visible (the terminal back end batches output).
void flush();

// Is a key waiting?  Once a stop is asked (stop.h) the poll ends the
// program as a read does.  The terminal says whether bytes are pending; the
// headless console answers yes for keys marked as type-ahead in the key file
// (and for the second byte of an extended key), so a long operation that
// polls never swallows the script's keys; a program that waits idle for a
// key (polling with sleep_ms between the polls) sees the next key once it
// has slept 30 seconds of virtual time, and ends as below when none is left.
bool kbhit();
// Read one key byte: a character byte, or 0 followed by the extended key
// code on the next call.  Waits.  Only 0 is a prefix: the back ends tell
// keys and letters apart, so a letter (224 is one in IBM Latin 2) stays a
// letter whatever arrives with it in one read, as a paste does.  A
// headless console with no keys left ends the program with
// kExitKeysExhausted, through the program's stop handler (stop.h); the
// closed console ends it with no_input_exit_code(), the question said on
// standard error (the screen, the cursor's row marked); a stop asked by a
// signal ends it with its own exit code.  A terminal found gone by a read
// or a poll (end of input, EIO), its hang-up signal not delivered, ends
// the program as that signal (SIGHUP) does.
int getch();

// Sound the bell.
void bell();

// Local date and time (virtual on the headless console, real on the
// closed one).
std::tm local_time();
// Let time pass (virtual on the headless console).  Wait loops that poll
// kbhit() sleep between the polls; on the closed console a poll of such a
// loop that has slept 30 seconds since the program last read a key ends
// the program as a read does, so that no wait for a key goes on forever.
void sleep_ms(int ms);

// The screen code page the glyph tables use: 0 Mazovia, 1 IBM Latin 2
// (CP852), 2 ISO 8859-2, 3 Windows 1250.  Default 1.
void set_screen_codepage(int id);
int screen_codepage();
// The code page that typed (UTF-8) letters are converted to.  Default 1.
void set_keyboard_codepage(int id);
int keyboard_codepage();

// The shadow of what is on the console, for the back ends' own use and the
// tests: the byte and the attribute of a cell (0-based row and column).
uint8_t cell_char(int row, int column);
uint8_t cell_attr(int row, int column);

}  // namespace plat
