// The fixture of the document and key tests: a fresh working directory on
// the headless console, the database layer's state reset around each test,
// and small helpers over the change log and the messages.
#pragma once

#include <string>
#include <vector>

#include "storage/storetest.h"

namespace docstest {

// A database description with two indexes: authors (a subfield of field
// 100) and titles (field 245, a key of two subfields).
extern const char* const kAuthorTitleBase;

class DocsTest : public storetest::StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  // The settings and the current document the tests set, as they were
  // before the test; put back at TearDown.
  std::optional<qeltest::SavedGlobals> saved_;
};

// The lines of a file (without their line ends); none when it is missing.
std::vector<std::string> lines(const std::string& name);
// The letter and the number of a change-log line (number 0 when blank).
char logLetter(const std::string& line);
int logNumber(const std::string& line);
// The number of the message shown last, 0 none, -1 a text of no message.
int lastMessage();
void clearMessage();

}  // namespace docstest
