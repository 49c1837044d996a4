// A macro played from a ".mac" file, chosen with F3 in the macro list, and
// the file dialog that chooses it (its output side too).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/MAKRO.h"
#include "platform/dosfile.h"
#include "platform/console.h"
#include "retrieval/WEWY1.h"
#include "console/MENU.h"
#include "support/inproc.h"
#include "support/globals.h"

namespace makro_file_test {

namespace {

using qeltest::feed_keys;
using qeltest::last_message;
using qeltest::screen_row;
using qeltest::script_used;

class MacroFile : public ::testing::Test {
 protected:
  void SetUp() override {
    directory();
    MACsta = 0;
    MACnr = 1;
    BLAtek[0] = 0;
    std::memcpy(ROZdom, "buf", 4);
  }
  void TearDown() override { qeltest::drop_script(); }
  // The player's state and directory the tests set, put back after each.
  qeltest::SavedGlobals saved_{MACsta, MACnr, ROZdom, BLAtek, HLPbuf};
  // Two macros in the directory: 1 "Alfa" and 2 "Beta".
  static void directory() {
    std::memset(HLPbuf, ' ', 2100);
    std::memcpy(HLPbuf, "00001Alfa", 9);
    std::memcpy(HLPbuf + 50, "00002Beta", 9);
  }
  static void file(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The keys the macro types until it pauses or ends.
  static std::string typed() {
    std::string out;
    for (int i = 0; i < 100; ++i) {
      const int k = getznM();
      if (k == -1) break;
      out += k > 0 ? std::string(1, static_cast<char>(k)) : "<" + std::to_string(-k) + ">";
    }
    return out;
  }

 private:
  qeltest::ScratchDir dir_;
};

TEST_F(MacroFile, F3PlaysTheFileWithTheMacExtension) {
  file("nowe.mac", {1, 'a', 2, 68, 1, 'b', 3, 1, 1, 1, 1, 'c'});
  feed_keys("\\F3 nowe \\Ente");
  EXPECT_EQ(MACwybC(), 68);  // nothing of the list chosen
  EXPECT_TRUE(script_used());
  EXPECT_EQ(MACsta, 3);
  EXPECT_EQ(typed(), "a<68>bbc");
  EXPECT_EQ(MACsta, 0);
  // The prompt's default extension is the caller's again.
  EXPECT_EQ(std::string(ROZdom), "buf");
  EXPECT_EQ(last_message(), 0);
}

TEST_F(MacroFile, BadFilesAreRefusedAndTheListGoesOn) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"pusty.mac", {}},
      {"nieparz.mac", {1, 'a', 1}},
      // Longer than the 1998 bytes a macro file may hold: it would be
      // played cut.
      {"dlugi.mac", std::vector<unsigned char>(2000, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file(c.name, c.bytes);
    BLAtek[0] = 0;
    // The message waits for Esc; then Enter chooses from the list as ever.
    feed_keys(std::string("\\F3 ") + c.name + " \\Ente \\Esc \\Std \\Ente");
    EXPECT_EQ(MACwybC(), 0);
    EXPECT_TRUE(script_used());
    EXPECT_EQ(last_message(), 505);
    EXPECT_EQ(MACnr, 2);
    EXPECT_EQ(MACsta, 0);
    // The directory is untouched.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(HLPbuf) + 50, 9), "00002Beta");
    MACnr = 1;
  }
}

TEST_F(MacroFile, AMissingFileIsAskedAgain) {
  file("jest.mac", {1, 'x'});
  feed_keys("\\F3 brak \\Ente \\Esc jest \\Ente");
  EXPECT_EQ(MACwybC(), 68);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(last_message(), 285);
  EXPECT_EQ(typed(), "x");

  // An empty name leaves the prompt: back in the list.
  // The directory is read anew for every choice.
  directory();
  feed_keys("\\F3 \\Ente \\Esc");
  EXPECT_EQ(MACwybC(), 68);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(MACsta, 0);
}

TEST_F(MacroFile, TheListNamesTheKey) {
  feed_keys("\\Esc");
  EXPECT_EQ(MACwyb1(), 0);
  EXPECT_EQ(screen_row(24), "F3 makro ze zbioru");
  EXPECT_EQ(plat::cell_attr(24, 0), EreviZ);
  EXPECT_EQ(plat::cell_attr(24, 2), EnoriZ);
}

TEST_F(MacroFile, OutputFileMustBeNewAndIsCreated) {
  file("stary.txt", {'x'});
  feed_keys("stary.txt \\Ente \\Esc nowy.txt \\Ente");
  ASSERT_EQ(WEWYotw(21, 1), 0);
  EXPECT_TRUE(script_used());
  EXPECT_EQ(last_message(), 590);
  ASSERT_GE(FDwy, 0);
  EXPECT_EQ(plat::write(FDwy, "ab\n", 3), 3);
  EXPECT_EQ(plat::close(FDwy), 0);
  FDwy = -1;
  std::string data;
  ASSERT_TRUE(plat::read_file("nowy.txt", data));
  EXPECT_EQ(data, "ab\n");  // binary: no CR added
  ASSERT_TRUE(plat::read_file("stary.txt", data));
  EXPECT_EQ(data, "x");
  // The prompt's rows are cleared afterwards.
  EXPECT_EQ(screen_row(21), "");
  EXPECT_EQ(screen_row(22), "");
}

}  // namespace

}  // namespace makro_file_test
