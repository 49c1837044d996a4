// The fixture of the database-layer tests: a fresh working directory per
// test on the headless console, and the layer's state reset around it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/globals.h"

namespace dbtest {

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir;

 private:
  std::string oldCwd_;
  // The layer's settings and tables the tests set, as they were before the
  // test; put back at TearDown.
  std::optional<qeltest::SavedGlobals> saved_;
};

bool fileExists(const std::string& name);
std::string readFile(const std::string& name);
void writeFile(const std::string& name, const std::string& content);
// Names in a directory, sorted.
std::vector<std::string> listDir(const std::string& name);
// The text of the message shown last (BLAtek) as a string.
std::string lastMessage();

}  // namespace dbtest
