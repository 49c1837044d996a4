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

}  // namespace

}  // namespace start_test
