// The manuals of docs/ read by the tests, so that a page that drifts from
// the programs fails: the tables of keys per screen, and the first
// sessions' key lines.
//
// A screen's keys: in a manual's section "## Keys of each screen", a
// heading "### <screen>" followed by a table whose first column names the
// keys ("F4 / F5", "Shift+F8", "Enter").
//
// A first session's steps: paragraphs that begin with "Type:" (the keys
// are carried on to the next steps) or "Try:" (a side look from that
// point, not carried on), optionally "Type in PROGRAM:" where the session
// moves on to another program (its keys start anew, after the runs of the
// programs before it).  The keys come before an em dash, each a
// <kbd>name</kbd> (a key pressed: Enter, Esc, Tab, Shift+Tab, Space,
// Home, End, Up, Down, Left, Right, PgUp, PgDn, Del, Ins, Backspace, F1 to
// F10 with Shift+, Ctrl+ or Alt+) or a `text` (typed as it stands, a
// blank as the space bar); after the dash either "the screen shows "A",
// "B"." (each text on the screen, runs of blanks counted as one) or
// "PROGRAM ends." (the program ends with exit code 0).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "support/harness.h"

namespace qeltest {

// docs/<name>.md as text ("" when it cannot be read).
std::string manualText(const std::string& name);
// The lines of the section "## heading" up to the next "## " (the heading's
// line left out); "" when there is none.
std::string manualSection(const std::string& text, const std::string& heading);
// The titles of the "### " headings of the section "## Keys of each
// screen".
std::vector<std::string> keyTableTitles(const std::string& text);
// The first-column cells of the table under "### title" of that section,
// the header row and the separator left out; empty when there is none.
std::vector<std::string> keyTable(const std::string& text, const std::string& title);
// The function keys a text names ("F1", "Shift+F8", "Ctrl+F10", with
// "Shift + F8" read as "Shift+F8").
std::set<std::string> functionKeys(const std::string& text);
// The text with every run of blanks made one blank.
std::string squeezed(const std::string& text);
// Whether the screen shows the text, runs of blanks counted as one.
bool screenShows(const RunResult& r, const std::string& text);

struct SessionStep {
  std::string program;             // the program the keys go to
  std::string keys;                // in key-file notation
  std::vector<std::string> shows;  // texts on the screen afterwards
  bool aside = false;              // a "Try" line: not carried on
  bool ends = false;               // the program ends with exit code 0
  std::string line;                // the line as the manual writes it
  std::string error;               // what the line breaks of the notation
};
// The key lines of the section "## heading" of a manual; program names the
// program the session starts with.
std::vector<SessionStep> sessionSteps(const std::string& text, const std::string& heading,
                                      const std::string& program);
// The key-file notation of a <kbd> name; "" when the name is none.
std::string keyOfName(const std::string& name);

}  // namespace qeltest
