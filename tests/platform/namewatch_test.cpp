// A watch of whether a handle is still the file its name reaches: the
// answers of is_open_file, case by case, from one resolution of the name.
#include "platform/namewatch.h"
#include "platform/dosfile.h"
#include "support/harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace namewatch_test {

namespace {

using qeltest::Sandbox;

// After each change to the folder, the watch answers as is_open_file does.
TEST(NameWatch, AnswersAsIsOpenFileAfterEachChange) {
  Sandbox box;
  box.write("kat.jox", "one");
  // The name as the program writes it, in other letters than on the disk.
  const std::string name = box.path("KAT.JOX");
  const int h = plat::open(name, O_RDONLY);
  ASSERT_GE(h, 3);
  plat::NameWatch w;
  ASSERT_TRUE(w.watch(h, name));
  struct Step {
    const char* what;
    void (*change)(const Sandbox& box);
    bool same;
  };
  const Step steps[] = {
      {"untouched", [](const Sandbox&) {}, true},
      {"renamed away", [](const Sandbox& b) { ASSERT_EQ(::rename(b.path("kat.jox").c_str(), b.path("old").c_str()), 0); },
       false},
      {"back in its place",
       [](const Sandbox& b) { ASSERT_EQ(::rename(b.path("old").c_str(), b.path("kat.jox").c_str()), 0); }, true},
      {"under the name in other letters",
       [](const Sandbox& b) { ASSERT_EQ(::rename(b.path("kat.jox").c_str(), b.path("Kat.Jox").c_str()), 0); }, true},
      {"another file put in its place",
       [](const Sandbox& b) {
         b.write("new", "two");
         ASSERT_EQ(::rename(b.path("new").c_str(), b.path("Kat.Jox").c_str()), 0);
       },
       false},
      {"the name gone", [](const Sandbox& b) { ASSERT_EQ(::unlink(b.path("Kat.Jox").c_str()), 0); }, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(box);
    EXPECT_EQ(plat::is_open_file(h, name), s.same);
    EXPECT_EQ(w.still_open_file(h), s.same);
  }
  plat::close_settled(h);
}

// Only the handle watched is answered for; an empty watch answers false.
TEST(NameWatch, OnlyTheHandleWatched) {
  Sandbox box;
  box.write("a", "1");
  const int h = plat::open(box.path("a"), O_RDONLY);
  const int other = plat::open(box.path("a"), O_RDONLY);
  ASSERT_GE(h, 3);
  ASSERT_GE(other, 3);
  plat::NameWatch w;
  EXPECT_FALSE(w.still_open_file(h));
  ASSERT_TRUE(w.watch(h, box.path("a")));
  EXPECT_TRUE(w.still_open_file(h));
  EXPECT_FALSE(w.still_open_file(other));
  w.clear();
  EXPECT_FALSE(w.still_open_file(h));
  EXPECT_FALSE(w.watch(-1, box.path("a")));
  plat::close_settled(h);
  plat::close_settled(other);
}

}  // namespace

}  // namespace namewatch_test
