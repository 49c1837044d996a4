// The HTML writer of the export kind 10, driven by an export-description
// file (HTMLopis.h) whose names are looked up in mask 0, the export mask of
// this kind.
//
// One document's text (assembled in memory, at most DLBUF bytes: a longer
// one is reported and counted as not written):
//   the walk     for each entry in document order: a subfield occurrence
//                makes a subfield transition to its element and writes its
//                value; a field makes a subfield transition to none and a
//                field transition to the field; at the end both
//                transitions to none and the document's closing text
//   transition   from key a to key b (texts of the first definition of
//                each key): none to none the document's opening text (at
//                the document's start only), none to the end its closing
//                text, a to a the between text of a, else a's closing and
//                b's opening text
//   value        by the kind of the element's first definition (and again
//                for each further definition of the key, between their
//                closing and opening texts): "|" and 0xBA dropped, a Polish
//                letter in Windows 1250, "&" "<" ">" and '"' as entities,
//                "~#x" underlined, an escape of the entity
//                table (T5a) as its entity, any other escape "**"; every
//                other character (a byte beyond ASCII, "~{n}", "~7x", a letter
//                with the marks stored after it, the character after "**")
//                as the UTF-8 export writes it (kodwar::utf8Character), its
//                characters beyond ASCII as references; "~{" without "}"
//                and a last "~" end the value
// Output: the text goes to the driver's output file, or (a prefix given)
// into a new file prefix + number + ".htm" that must not exist yet
// (message 0355 otherwise: the document is not written), and then the
// driver's file receives the cross-reference lines of the chosen subfields:
//   plain        the value's first 60 characters with blanks as "^", a
//                blank, the file name; with Polish letters three times (IBM
//                Latin 2, ISO 8859-2, Windows 1250), else once
//   key form     the chosen values so far joined with blanks as an index
//                key (KODt0, 72 codes) in display characters (DEKODspc,
//                "^" for a gap, a last "^" dropped), three blanks, the file
//                name
// Every file is text: each "\n" lands as CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "programs/daq/HTMLopis.h"

// The definitions of the description (HTLIPOL of them).
extern std::vector<HtmlDef> OPIhtm;
// The prefix of the result files ("" : every document into FDwy).
extern std::string tt1;
// The cross-reference subfields (elements; at most 6, ended by -1).
extern int nrq[7];
// 1: the cross-reference text in index-key form.
extern int HTMLwsk;

// The entity table: escape characters after "~" ("?" as the second takes
// any character, which is not consumed) and the HTML text.
struct HtmlEntity {
  const char* esc;
  const char* html;
};
extern const HtmlEntity T5a[];
extern const int kT5aCount;

// Keys of a transition besides the elements: none (also the document's
// key) and the document's end.
constexpr int kHtmlNone = kHtmlDocument;
constexpr int kHtmlEnd = -3;

// One document's text being written: the text (its length ilp2) and the
// count of texts and values written to it (ilp1).
struct HtmlWalk {
  std::string* out;
  int ilp1 = 0;
  bool opened = false;  // the document's opening text was written
  size_t ilp2() const { return out->size(); }
};

// The transition from key current to next: its texts into w; current becomes next.
void HTMLwy1(HtmlWalk& w, int& current, int next);
// The value of entry i by each definition of its element in turn.
void HTMLwy3(HtmlWalk& w, int i);
// The value t[0..n) by one kind (1 whole, 2 first word, 3 from the first blank) as HTML.
void HTMLwy3b(const uint8_t* t, int n, int kind, std::string& out);
// The cross-reference lines of the current document for file `name`.
void HTMLwy5(const std::string& name, std::string& out);
// The index-key cross-reference line of value joined to the values before it (joined).
void HTMLwy5a(const uint8_t* value, int n, std::string& joined, const std::string& file, std::string& out);
// Writes text as the new file `name` (CR LF): 0, kWySkipped (0355) or kWyWriteFailed.
int HTMLwy6(const std::string& name, const std::string& text);
// The cross-reference dialog: 1 one file, 0 the list given, -1 abandoned.
int HTMLpr1();
// Reads the description text into OPIhtm: 0, or -1 after its message.
int HTMLpr3(const std::string& text);

// The element that a description's reference names in mask 0 (see
// HtmlLookup).
int HTMLnaz(const uint8_t* tag, uint8_t sub);
// Reads the description file `path` into OPIhtm (HTMLpr3): 0, or -1
// after its message (350 it cannot be read, too long, too many
// definitions, a name the mask lacks, no definition at all).
int HTMLpr2(const std::string& path);
// The dialog: the description, the cross references, the prefix.  0 go
// on, -1 abandoned.
int HTMLpre();
// The current document's text into out (empty: nothing to write): 0, or
// kWyTooLong.
int HTMLtxt(std::string& out);
// Writes the current document: 0, kWyTooLong, kWyWriteFailed, or
// kWySkipped (its file could not be created; reported).
int HTMLwyp();
