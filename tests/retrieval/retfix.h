// The fixture of the retrieval tests: a catalogue database of a few
// thousand generated documents (Polish words with ą ć ę ł ń ó ś ź ż in both
// cases, held in the database's code page, ISO 8859-2), built once per test
// program and kept open in slot 0, with an in-memory model of every
// document for evaluations written independently of the search engine.
//
// Structure (element numbers in brackets), indexes in display order:
//   100 [0]  a [1] index AU (autor 40)        d [2]
//   245 [3]  a [4] index TY (tytul 40, punctuation kept)   b [5]
//   260 [6]  c [7] index RK (rok 8, right-aligned numbers) b [8]
//   650 [9]  x [10] index HA (hasla 30, a key per word)    y [11]
//   500 [12] a [13]
//   300 [14] a [15]
//   900 [16] a [17] index SY (sygn 20)
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace rettest {

enum Element {
  F100 = 0, A100, D100, F245, A245, B245, F260, C260, B260, F650, X650, Y650,
  F500, A500, F300, A300, F900, A900,
};
// Positions of the indexes in the ordered index list.
enum IndexPos { AU = 0, TY, RK, HA, SY };

// A document of the model: its entries in stored order (a field entry's text
// is that of its first subfield, as the stored form gives it) and header.
struct Entry {
  int element;
  std::string text;  // database bytes
};
struct Doc {
  int32_t number = 0;
  std::vector<Entry> entries;
  std::string entryDate = "240305";
  std::string modDate = "      ";
  int32_t superior = 0;
  int32_t subordinates = 0;
  bool deleted = false;
};

// The big database: built on first use, open in slot 0 (access 'w').
const std::vector<Doc>& big();
// Documents of the model by number.
const Doc* modelDoc(int32_t number);
// The numbers of crafted documents of the big database: the 300a values
// 10, 20, 30 (stat10..30), "12a3", a document without 300, and one with two
// 300a; stat documents also carry 260c 5 each.
// A document with the years 2011 and 2012 (rangeTwice).
struct Crafted {
  int32_t stat10, stat20, stat30, stat12a3, statNone, statTwice, statHuge, rangeTwice;
};
const Crafted& crafted();
// Closes slot 0 (for tests that open databases through other calls); the
// next use of a database opens it again.
void closeAll();
// Opens the big database into slot 0 again (after a test used another).
void openBig();
// A small database of 13 documents (their numbers, in order), opened into
// slot 0: documents 3, 7 and 9 have the author "A", documents 1, 7, 9 and
// 12 the signature "B".
const std::vector<int32_t>& small();
// Opens a database of the working directory into slot 0, its description
// writable.
void openNamed(const std::string& name);
// The structure of the big database in the fixture's text form.
extern const char* const kStructure;
// Builds a database from the fixture's text form (slot 0 closed first) and
// opens it into slot 0: the numbers of its documents.
std::vector<int32_t> fresh(const std::string& name, const std::string& text);

// UTF-8 text to ISO 8859-2 bytes (the database's code page; a byte that
// starts no UTF-8 sequence stays as it is), and back.
std::string pl(const std::string& utf8);
std::string u8(const std::string& bytes);

// Puts a document into the record buffer and OPIdok1 (and nrdok).
void put(const Doc& d);
// A document from (element, UTF-8 text) pairs; a field entry's text is
// taken from the subfield after it.
Doc doc(const std::vector<std::pair<int, std::string>>& entries);

// One criterion row as the editor leaves it: op is the operator and,
// optionally, the second operator.  text is UTF-8; values are coded as the
// editor codes them.
struct Row {
  int kind;
  int element;
  std::string op;
  std::string text;
};
// Sets KRYT from the rows (state 2, position 0) and wsklub.
void table(const std::vector<Row>& rows, int mode = 0);

// Plans the table and collects its hits forward from the start (each
// document once, ascending); forced: read every document in number order.
std::set<int32_t> search(bool forced = false);
// The documents of the model that satisfy a predicate (deleted ones left).
std::set<int32_t> brute(const std::function<bool(const Doc&)>& p);

// Independent evaluation helpers over the model.
// The collation key of a text: letters case-free in Polish order, digits,
// punctuation (when kept) and one separator between words.
std::vector<int> coll(const std::string& bytes, bool punct);
// -1, 0, 1 for a text against a typed value (UTF-8).
int compare(const std::string& bytes, const std::string& utf8, bool punct);
// The texts of one element in a document.
std::vector<std::string> texts(const Doc& d, int element);
// The occurrences of a field: per occurrence its subfield entries.
std::vector<std::vector<Entry>> occurrences(const Doc& d, int field);
// A pattern with '*', '?' and a closing '@' against a text, case-free.
bool like(const std::string& utf8Pattern, const std::string& bytes);
// Upper case of a database byte.
int upper(int c);

// Feeds keys (key-script notation) to the key reader.
void keys(const std::string& script);
// Row r of the shadow screen as UTF-8 (Mazovia program texts decoded),
// trailing blanks removed.
std::string screen(int r);

}  // namespace rettest
