// The shared start-up's routine that tells an option of a program whose
// options begin with "/" (GOZ, HUV, RIXV) from a path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/START.h"

namespace start_test {

namespace {

// A word is an option when it begins with "/" and is not a path: a second
// "/" makes it a path, and so does a file or folder of that name.  An
// option whose argument is free text (RIXV's /Z, its letter given) is
// that option with any "/" in its argument; other letters keep the path
// rule, and an existing file or folder stays a path.
TEST(StartOptions, APathIsNeverAnOption) {
  char dir[] = "/tmp/qelopcjaXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const struct {
    std::string word;
    const char* wholeArg;
    bool option;
  } cases[] = {
      {"/N", "", true},
      {"/p", "", true},
      {"/D", "", true},
      {"/ZPodaj^kod#KOD#ustaw#", "", true},
      {"/?", "", true},
      {"/srv/bazy/katalog", "", false},       // a second "/", whether it exists or not
      {"/home/jan.kowalski/bazy/kat", "", false},
      {"/N/", "", false},
      {dir, "", false},                       // an existing folder under the root
      {"/tmp", "", false},                    // an existing folder, one "/"
      {"katalog", "", false},                 // no "/" first: a name
      {"../bazy/katalog", "", false},
      {"-N", "", false},
      {"", "", false},
      {"/ZPodaj#KOD#wyniki/ustaw#", "", false},  // no free-text letter: a path
      {"/ZData^(dd/mm/rr)#DATA#ustaw#", "Z", true},
      {"/ZPodaj#KOD#wyniki/ustaw#", "Z", true},
      {"/zPodaj#KOD#/tmp/ustaw#", "Z", true},    // either case
      {"/Z/", "Z", true},
      {"/Z", "Z", true},
      {"/S/x", "Z", false},                      // not the free-text letter
      {"/srv/bazy/katalog", "Z", false},
      {dir, "Z", false},                         // an existing folder
      {"Z/x", "Z", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(STARTopcja(c.word.c_str(), c.wholeArg), c.option) << c.word << " with \"" << c.wholeArg << "\"";
  rmdir(dir);
}

}  // namespace

}  // namespace start_test
