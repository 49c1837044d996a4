// The loan standards' menu in process, on the standards in memory: the
// keys of its items reach their screens and F10 leaves; what they change
// stays in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "programs/maint/nuxw/NUXW.h"
#include "storage/BAZAD.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace nuxw_menu_test {

namespace {

TEST(NuxwStandardsMenu, ItemsAndLeave) {
  textdb::buffers();
  qeltest::SavedGlobals saved{OPIstd};
  struct Case {
    const char* what;
    std::string keys;
    const char* readerName0;  // status 0 of the readers afterwards
    const char* bookName1;    // status 1 of the books afterwards
    int row;                  // a screen row the last screen shows
    const char* text;
  };
  // Ten names asked, Enter keeps one.
  const std::string keep9 = "\\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE ";
  const std::string readers = "\\F5 S t u d \\ENTE " + keep9;
  const std::string books = "\\F6 \\ENTE K r \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE ";
  const Case cases[] = {
      {"F10 leaves at once", std::string("\\F0 "), "", "", 16, "F10:koniec"},
      {"other keys do nothing", std::string("x \\F9 \\F0 "), "", "", 16, "F10:koniec"},
      {"reader status names", readers + "\\F0 ", "Stud", "", 9, "F1: Przypomnij ustawienia"},
      {"book status names", books + "\\F0 ", "", "Kr", 9, "F1: Przypomnij ustawienia"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(&OPIstd, 0, sizeof OPIstd);
    qeltest::feed_keys(c.keys);
    DOMjox();
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(std::string(OPIstd.statusNames[10]), c.readerName0);
    EXPECT_EQ(std::string(OPIstd.statusNames[1]), c.bookName1);
    EXPECT_NE(qeltest::screen_row(c.row).find(qelfix::mz(c.text)), std::string::npos) << qeltest::screen_row(c.row);
    qeltest::drop_script();
  }
}

}  // namespace

}  // namespace nuxw_menu_test
