// The /Z value check: what a batch file's "set" and a shell's single
// quotes can carry as they are.
#include <gtest/gtest.h>

#include <string>

#include "programs/maint/rixv/MENU.h"

namespace rixv_test {

namespace {

TEST(RixvValue, PlainTextsPass) {
  for (const char* v : {"ABC12", "C:/DANE", "kod 7", "a-b_c.d", "x=y", "(1)", "\x86\x8D"}) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(valueAllowed(v));
  }
}

// Every character a command interpreter acts on, and control characters.
TEST(RixvValue, InterpretersCharactersAndControlsAreRefused) {
  const std::string refused = std::string("&|<>^%;$\"'\\`") + '\x01' + '\t' + '\x1B' + '\x7F';
  for (char c : refused) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_FALSE(valueAllowed(std::string("ab") + c + "cd"));
    EXPECT_FALSE(valueAllowed(std::string(1, c)));
  }
}

}  // namespace

}  // namespace rixv_test
