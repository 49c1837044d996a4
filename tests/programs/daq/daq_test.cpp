// DAQ's own steps in-process over a fixture database: the reading by
// number of its browse screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "programs/daq/DAQ.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/headless.h"
#include "support/inproc.h"
#include "laidform.h"

namespace daq_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

// The reading by number from a start in a direction with a skip count,
// over five documents of which the second and the fourth are deleted: the
// result, the number reached, the steps counted in ktory and the document
// laid out.
TEST(SearchByNumber, StepsPastMissingNumbersAndSkipsAsAsked) {
  qeltest::ScratchDir dir;
  textdb::buffers();
  ASSERT_EQ(qelfix::build("kat", "field 100\nsub a\n"
                                 "doc\n100 $a d1\ndoc\n100 $a d2\ndoc\n100 $a d3\ndoc\n100 $a d4\ndoc\n100 $a d5\n"),
            "");
  const std::vector<int32_t> n = qelfix::built();
  ASSERT_EQ(n.size(), 5u);
  ASSERT_EQ(qelfix::open("kat", 'w'), 0);
  ASSERT_EQ(USUZbaz(0, n[1]), 0);
  ASSERT_EQ(USUZbaz(0, n[3]), 0);
  const struct {
    const char* what;
    int32_t start;
    int direction;
    int32_t skip;
    int result;
    int32_t reached;  // -1: not looked at
    int steps;
    const char* laid;
  } rows[] = {
      {"the start itself", n[0], 1, 0, 0, n[0], 1, "100/a=d1\n"},
      {"a deleted start forward", n[1], 1, 0, 0, n[2], 1, "100/a=d3\n"},
      {"a deleted start backward", n[3], -1, 0, 0, n[2], -1, "100/a=d3\n"},
      {"two skipped forward", n[0], 1, 2, 0, n[4], 3, "100/a=d5\n"},
      {"one skipped backward", n[4], -1, 1, 0, n[2], -2, "100/a=d3\n"},
      {"the last one", n[4], 1, 0, 0, n[4], 1, "100/a=d5\n"},
      {"past the end", n[4] + 1, 1, 0, -1, -1, 1, nullptr},
      {"a skip past the end", n[2], 1, 5, -1, -1, 3, nullptr},
  };
  for (const auto& r : rows) {
    nrdok = r.start;
    KIERsz = r.direction;
    ILEop = r.skip;
    ktory = 0;
    EXPECT_EQ(SZUnrDAQ(), r.result) << r.what;
    if (r.reached >= 0) {
      EXPECT_EQ(nrdok, r.reached) << r.what;
    }
    EXPECT_EQ(ktory, r.steps) << r.what;
    if (r.laid) {
      EXPECT_EQ(daqform::laid(), r.laid) << r.what;
    }
  }
  qelfix::close();
}

}  // namespace

}  // namespace daq_test
