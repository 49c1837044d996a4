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
// "/" makes it a path, and so does a file or folder of that name.
TEST(StartOptions, APathIsNeverAnOption) {
  char dir[] = "/tmp/qelopcjaXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const struct {
    std::string word;
    bool option;
  } cases[] = {
      {"/N", true},
      {"/p", true},
      {"/D", true},
      {"/ZPodaj^kod#KOD#ustaw#", true},
      {"/?", true},
      {"/srv/bazy/katalog", false},       // a second "/", whether it exists or not
      {"/home/jan.kowalski/bazy/kat", false},
      {"/N/", false},
      {dir, false},                       // an existing folder under the root
      {"/tmp", false},                    // an existing folder, one "/"
      {"katalog", false},                 // no "/" first: a name
      {"../bazy/katalog", false},
      {"-N", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(STARTopcja(c.word.c_str()), c.option) << c.word;
  rmdir(dir);
}

// An option whose argument is free text (RIXV's /Z) is that option with
// any "/" in its argument; other letters keep the path rule, and an
// existing file or folder stays a path.
TEST(StartOptions, AFreeTextArgumentIsKeptWhole) {
  char dir[] = "/tmp/qelopcjaXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const struct {
    std::string word;
    bool option;
  } cases[] = {
      {"/ZData^(dd/mm/rr)#DATA#ustaw#", true},
      {"/ZPodaj#KOD#wyniki/ustaw#", true},
      {"/zPodaj#KOD#/tmp/ustaw#", true},        // either case
      {"/Z/", true},
      {"/S/x", false},                          // not the free-text letter
      {"/srv/bazy/katalog", false},
      {dir, false},                             // an existing folder
      {"/Z", true},
      {"Z/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(STARTopcja(c.word.c_str(), "Z"), c.option) << c.word;
  // Without a free-text letter a second "/" makes a path.
  EXPECT_FALSE(STARTopcja("/ZPodaj#KOD#wyniki/ustaw#"));
  rmdir(dir);
}

}  // namespace

}  // namespace start_test
