// Databases from a short text form: the demo catalogue of `make run`
// (programs/qel/demo/katalog.txt) and the test fixtures.
//
// textdb::build(name, text) creates the database `name` (.baz, .ind, .org)
// in the current directory through the real storage calls (MAKbaz, the
// description writers, PISZbaz, KLbaz, KLUhie) and closes it again.
//
// The text form, one statement per line; blank lines and lines starting
// with '#' are ignored; words are separated by blanks:
//
//   index SYM name keylen [flags HEX] [unique]
//       The next entry of the index table (entries 1, 2, ...; entry 0 is
//       the hierarchy index "00", always made).  flags is the flag byte in
//       hexadecimal (01 right-aligned numbers, 02 punctuation, 04 composite
//       keys of the field's subfields, 08 a key per word, 10 skip (..),
//       20 ";" ends a key, 40 composite separator); unique: the index takes
//       each key once (otherwise duplicates are allowed).  The name is UTF-8,
//       stored in Mazovia as the other names.
//   field NAME [index SYM]
//       The next structure element, a field.
//   sub NAME [index SYM] [key K/P]
//       The next structure element, a subfield of the last field; key K/P
//       makes it part of composite key K (0-15) at position P (1-15).
//   sub NAME ... sorted
//       (also a field) the element's occurrences are kept in order (0x80).
//   sub NAME ... loans HEX
//       (also a field) the element's loans flags: 04 the identifier of a
//       copy or a reader, 40 its loan status.
//   loanstd ROW V1 ... V8
//       Row ROW (0-99) of the loan standards: its eight words (loan
//       periods, limits, fine) as NUXW keeps them; written with ZAPstdw.
//   loanstatus N NAME
//       Status name N (0-19) of the loan standards (one word).
//   loanpass WORD
//       The loans password in the OrgRecord (up to 4 characters).
//   settings HEX
//       The settings word of the description (bit 13 the change log).
//   question N TITLE elem:FIELD/SUB:OP ...
//       Stored question N (1-32) with a row per element and its operator.
//   sortset N TITLE [-]FIELD/SUB ...
//       Sort key set N (1-16); "-" asks for right adjustment.
//   macro N TITLE TEXT...
//       Macro N (1-40): the rest of the line, typed as characters.
//   dup FIELD/SUB:CHARS ...
//       The duplicate index record: the subfields and the characters each
//       gives the duplicate-search key.
//   number SYMBOL WIDTH NEXT
//       An automatic numbering entry (up to 4): symbol of up to 3
//       characters, width 1-9, the next number to issue.
//   mask N TITLE [hide ELEMENT ...]
//       Mask N (1-31) besides mask 0, named TITLE (one word, "_" standing
//       for a blank), with mask 0's names and orders; each ELEMENT (a field
//       name, or FIELD/SUB for a subfield) is hidden in it (flag 0x02).
//       The list of mask names is written too.
//   doc [sup N] [date YYMMDD] [deleted]
//       Starts the next document; sup N makes the N-th document of the text
//       (counted from 1, an earlier one) its superior: the hierarchy key is
//       added and that document's count of subordinates raised.  The
//       default entry date is 240305.  Documents are numbered by their
//       records as the file gives them (a new file's first four blocks are
//       free, so the first number is 5 or more); built() tells the numbers.
//       deleted: the document is written and deleted again, leaving its
//       number freed.
//   FIELD $SUB text $SUB text ...
//       Inside a document: one field occurrence with its subfields, in the
//       order given.  Texts are UTF-8 (Polish letters become Mazovia bytes)
//       and may hold \xHH for any byte (for example \xBA); a blank before a
//       '$' ends the text.
//
// Example:
//   index AU autor 40 flags 02
//   index TY tytul 60 flags 44
//   field 100
//   sub a index AU
//   field 245 index TY
//   sub a key 0/1
//   sub b key 0/2
//   doc
//   100 $a Mickiewicz, Adam
//   245 $a Pan Tadeusz $b czyli ostatni zajazd na Litwie
//   doc sup 1
//   245 $a Księga pierwsza
// gives two documents; built() holds their numbers, the second names the
// first as its superior.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace textdb {

// One field occurrence of a document: the field's name and its subfields
// (name, text in the database's bytes).
struct Occurrence {
  std::string field;
  std::vector<std::pair<std::string, std::string>> subs;
};
struct Document {
  std::vector<Occurrence> fields;
  int32_t superior = 0;
  std::string date = "240305";
  bool deleted = false;
};

// Builds the database; "" when done, else what went wrong.
std::string build(const std::string& name, const std::string& text, int32_t blockLen = 502);
// The document numbers of the last build, in the order of the text.
const std::vector<int32_t>& built();

// Allocates the work buffers once (the record buffer).
void buffers();

// Puts a document into the record buffer and OPIdok1 (slot 0's structure,
// element names of mask 0); false when an element name is unknown.
bool load(const Document& d);
// Parses document lines of the text form (without "doc") into a Document.
bool parseDocument(const std::string& lines, Document& d);

// UTF-8 text with \xHH escapes to Mazovia bytes.
std::string mz(const std::string& utf8);
// The whole of a file ("" when it cannot be read).
std::string readFile(const std::string& path);
// Whether a file or directory of that name exists.
bool exists(const std::string& name);
// UTF-8 text written as Mazovia bytes with CR LF line ends; false when the
// file could not be written whole.
bool writeMazovia(const std::string& name, const std::string& utf8);

// The database name for the storage calls (USTnazB); false when refused.
bool setNameBuffer(const std::string& name);
// Closes a database another caller left open in slot 0.
void freeSlot0();

}  // namespace textdb
