// GOZ in-process: a message naming a file goes to goz.log only, and only
// with /D.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/dosfile.h"
#include "programs/maint/goz/GOZ.h"
#include "storage/BAZAD.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace goz_log_test {

namespace {

std::string readAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The "%s" of the message receives the name; without /D nothing is
// written; a message without "%s" is written as it is, a missing name as
// nothing.
TEST(GozProtocolLog, AMessageWithAFileNameGoesToTheLogOnlyWithD) {
  struct Case {
    const char* name;
    int log;  // CZYlog (/D)
    const char* text;
    const char* file;
    const char* written;  // "" nothing written
  };
  const Case cases[] = {
      {"name filled", 1, "Zbior %s usuniety", "KAT.IND", "Zbior KAT.IND usuniety"},
      {"name at the end", 1, "Nie ma zbioru %s", "a\\b.org", "Nie ma zbioru a\\b.org"},
      {"no place for the name", 1, "Bez nazwy", "KAT.IND", "Bez nazwy"},
      {"no name", 1, "Zbior %s.", nullptr, "Zbior ."},
      {"without /D", 0, "Zbior %s usuniety", "KAT.IND", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeltest::ScratchDir dir;
    qeltest::SavedGlobals saved{CZYlog, FDwl};
    FDwl = plat::open("goz.log", O_WRONLY | O_CREAT | O_TRUNC, 0664);
    ASSERT_GE(FDwl, 0);
    CZYlog = c.log;
    EXPECT_EQ(Sprintf(c.text, c.file), 0);
    ASSERT_EQ(ZAMlogF(), 0);
    const std::string got = readAll("goz.log");
    if (*c.written) {
      EXPECT_NE(got.find(std::string(c.written) + "\r\n"), std::string::npos) << got;
    } else {
      EXPECT_EQ(got, "");
    }
  }
}

}  // namespace

}  // namespace goz_log_test
