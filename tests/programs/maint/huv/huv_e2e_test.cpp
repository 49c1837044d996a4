#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/fixture.h"
#include "support/harness.h"

using qeltest::Sandbox;

TEST(HuvDebug, Stage1) {
  Sandbox box;
  box.write("qelv.hlp", "$Hqel1\r\nHELP\r\n");
  box.mkdir("TMP");
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat",
                            "index AU autor 40 flags 02\nindex UN numer 20 flags 02 unique\n"
                            "field 100\nsub a index AU\nfield 020\nsub a index UN\n"
                            "doc\n100 $a Abc\n020 $a 12\n"
                            "doc\n100 $a \\xF5\\x01\n100 $a !!\n"
                            "doc\n100 $a Abc\n100 $a Abc\n100 $a Zz\n"),
              "");
    EXPECT_TRUE(qelfix::keylessCopy("kat", "pus"));
    qelfix::close();
    return 0;
  });
  auto r = box.run("HUV", {"/N"}, "pus\\ENTE \\FA7 1 autor\\ENTE \\ENTE \\F0 \\ENTE");
  printf("exit %d\n%s\n", r.exit_code, r.screen_text().c_str());
  std::string w = box.read("huv.rob");
  for (unsigned char c : w) printf("%02X ", c);
  printf("\n");
}
