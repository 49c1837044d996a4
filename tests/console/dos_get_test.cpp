// The answer to a question that offers characters only: the Alt keys that
// the key reader hands on for Ctrl+K, G, V, Y and U whatever the caller
// offers are no answer, and the question waits for a key it offers.
#include <gtest/gtest.h>

#include <string>

#include "console/DOS-GET.h"
#include "console/MAKRO.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace dos_get_test {

namespace {

struct CtrlKey {
  const char* name;
  char byte;  // the byte the console gives
  int alt;    // the Alt key the reader hands on
};

void PrintTo(const CtrlKey& c, std::ostream* os) { *os << c.name; }

class Answer : public ::testing::TestWithParam<CtrlKey> {
 protected:
  qeltest::SavedGlobals saved_{MACsta};
  void SetUp() override { MACsta = 0; }
  void TearDown() override { qeltest::drop_script(); }
};

TEST_P(Answer, EditorKeysAreNoAnswer) {
  const CtrlKey& c = GetParam();
  // The reader itself lets the key through a set that does not offer it.
  qeltest::feed_keys(std::string(1, c.byte) + "2");
  EXPECT_EQ(getzn("123", "", 0), c.alt);
  // The question passes over it, and over a refused character.
  qeltest::feed_keys(std::string(1, c.byte) + "x" + std::string(1, c.byte) + "2");
  EXPECT_EQ(getznA("123", 0), '2');
  // Enter and upper-casing as getzn's set and flags give them.
  qeltest::feed_keys(std::string(1, c.byte) + "\\Enter");
  EXPECT_EQ(getznA("12\n", 2), 10);
  qeltest::feed_keys(std::string(1, c.byte) + "t");
  EXPECT_EQ(getznA("TN", 2), 'T');
  EXPECT_TRUE(qeltest::script_used());
}

const CtrlKey kCtrlKeys[] = {
    {"Ctrl+K", 11, -37}, {"Ctrl+G", 7, -34}, {"Ctrl+V", 22, -47}, {"Ctrl+Y", 25, -21}, {"Ctrl+U", 21, -22},
};

INSTANTIATE_TEST_SUITE_P(CtrlKeys, Answer, ::testing::ValuesIn(kCtrlKeys));

}  // namespace

}  // namespace dos_get_test
