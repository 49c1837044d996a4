// The fixture of the document-model tests: a fresh working directory on
// the headless console, a small structure and mask in memory, and helpers
// that put a document into the record buffer and read the edit buffer.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/globals.h"

namespace doctest {

// Bytes of the edit form: the filler after a field's name, the end of a
// subfield's text, the soft line break of a wrapped text.
inline const std::string F3 = "\xFC\xFC\xFC";
inline const std::string E = "\xFD";
inline const std::string Soft = "~{} ";

class DocTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir;

 private:
  std::string oldCwd_;
  // The globals the document tests set, as SetUp leaves them; put back at
  // TearDown.
  std::optional<qeltest::SavedGlobals> saved_;
};

// Element definitions: a field name followed by its subfield names.
struct FieldDef {
  std::string name;
  std::vector<std::string> subs;
};
// Puts a structure and mask 0 into OPIstr and OPInaz (every element shown,
// order numbers 1, 2, ... per field), with display flags `flags`.
void structure(const std::vector<FieldDef>& fields, unsigned flags = 0);
// The element number of a field, or of a subfield of that field.
int element(const std::string& field, const std::string& sub = "");

// One stored entry: element and text (a field's text is ignored).
struct Stored {
  int element;
  std::string text;
};
// Puts a document into the record buffer and OPIdok1: a field entry takes
// the offset of the text that follows it.
void store(const std::vector<Stored>& entries);

// Line n of the edit buffer, trailing blanks removed.
std::string line(int n);
// Bytes [from, to) of the record buffer.
std::string record(int from, int to);

// Entries of the editor's table OPIdok as {element, position} pairs.
using Entries = std::vector<std::pair<int, int>>;
// OPIdok's entries from entry `first` on.
Entries entries(int first = 0);
// OPIdok's positions alone.
std::vector<int> positions();
// Makes OPIdok hold exactly these entries.
void setEntries(const Entries& es);

// Lines of the edit buffer from line 0 (the rest blank); BUFmy covers them.
void setLines(const std::vector<std::string>& ls);

// A fixture for work on the edit buffer itself: the buffer blank, the
// cursor and OPIdok empty; a test may shrink the buffer (DLBUF), which is
// put back afterwards with the line counts that follow from it.
class EditTest : public DocTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  int savedDLBUF_ = 65520;
};

// The number of the message shown last, 0 none, -1 a text of no message.
int lastMessage();
void clearMessage();

}  // namespace doctest
