// NUX in-process, the named steps of the structure viewing: the
// document-structure template and its one subfield, the printed listing
// and comparison pages (their output primitives write nothing), the index
// lists of the listing and its printed form, and the exchange check's name
// comparison and reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/DOS-EKR.h"
#include "document/BUFOR.h"
#include "programs/nux/NUXdop.h"
#include "programs/nux/PORbaz.h"
#include "programs/nux/PRZstr.h"
#include "storage/description.h"
#include "support/globals.h"
#include "support/headless.h"
#include "support/inproc.h"

#include "nuxunit.h"

namespace nux_view_routines_test {

namespace {

const bool kConsole = (qeltest::start_headless_console(400), true);

using nuxunit::putName;

// The structure and mask 0 from {"F245", "Sa", ...}: F a field, S a
// subfield, then its name.
void structure(const std::vector<std::string>& elements) {
  OPIstr.count = OPInaz.count = static_cast<int16_t>(elements.size());
  for (size_t e = 0; e < elements.size(); ++e) {
    OPIstr.el[e] = StructureElement{};
    OPIstr.el[e].flags = elements[e][0] == 'S' ? kElemSubfield : 0;
    OPInaz.el[e] = MaskElement{};
    putName(OPInaz.el[e], elements[e].substr(1));
  }
}

// What f writes to the standard output.
template <class F>
std::string written(F f, int* result) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  *result = f();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

class ViewRoutines : public ::testing::Test {
 protected:
  void TearDown() override { qeltest::drop_script(); }
  qeltest::SavedGlobals saved_{OPIstr, OPInaz, IOPInaz, OPIind, OPIindI};
};

// The template: per field a new line, its first three characters and
// three blanks; per subfield "  %", its first character, the field's
// three, "/" and its first again; seven subfields a line.
TEST_F(ViewRoutines, DocumentTemplate) {
  struct Case {
    std::vector<std::string> elements;
    std::string text;
  };
  const std::string eight = "  %1X  /1  %2X  /2  %3X  /3  %4X  /4  %5X  /5  %6X  /6  %7X  /7\n        %8X  /8";
  const Case cases[] = {
      {{"F245", "Sa", "Sb"}, "\n245     %a245/a  %b245/b"},
      {{"FTytul glowny", "Sabc"}, "\nTyt     %aTyt/a"},
      // A two-character name and the indicators (a filler name): blanks.
      {{"F10", "S"}, "\n10      % 10 / "},
      {{"Fbez", "F100", "Sa"}, "\nbez   \n100     %a100/a"},
      {{"FX", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"}, "\nX     " + eight},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    structure(c.elements);
    int rc = -2;
    EXPECT_EQ(written(PriDok1, &rc), c.text);
    EXPECT_EQ(rc, 0);
  }
  // One subfield alone; a field is no subfield and writes nothing.
  structure({"F245", "Sa", "F100", "S z"});
  struct One {
    int element;
    int result;
    const char* text;
  };
  for (const One& o : {One{1, 0, "  %a245/a"}, One{3, 0, "  % 100/ "}, One{0, -1, ""}, One{2, -1, ""},
                       One{4, -1, ""}, One{-1, -1, ""}}) {
    int rc = -2;
    EXPECT_EQ(written([&] { return PriDok2(o.element); }, &rc), o.text) << o.element;
    EXPECT_EQ(rc, o.result) << o.element;
  }
}

// The printed forms go through output primitives that write nothing: any
// range of any structure, whatever the options, prints nothing and says
// no failure.
TEST_F(ViewRoutines, PrintedPagesWriteNothing) {
  std::vector<std::string> big = {"F245"};
  for (int i = 0; i < 300; ++i) big.push_back(i % 6 == 0 ? "F" + std::to_string(i) : "S" + std::to_string(i));
  for (const std::vector<std::string>& s : {std::vector<std::string>{"F245", "Sa", "Sb"}, big}) {
    structure(s);
    IOPInaz = OPInaz;
    const int n = OPIstr.count;
    struct Range {
      int from, to;
    };
    for (const Range& r : {Range{0, n}, Range{1, 2}, Range{0, 0}, Range{n, n + 5}, Range{-3, 2}}) {
      SCOPED_TRACE(::testing::Message() << n << " " << r.from << ".." << r.to);
      int rc = -2;
      EXPECT_EQ(written([&] { return STRpri2(r.from, r.to); }, &rc), "");
      EXPECT_EQ(rc, 0);
      for (int options : {0, 2}) {
        EXPECT_EQ(written([&] { return PORmas5(r.from, r.to, options); }, &rc), "");
        EXPECT_EQ(rc, 0);
      }
    }
    int rc = -2;
    EXPECT_EQ(written([] { return STRpri(3); }, &rc), "");
    EXPECT_EQ(rc, 0);
  }
}

// The indexes of the listing and of its printed form: one field's
// subfields in a composite key by their place, "-" inside a group and ", "
// before places 17, 33, ...; a simple index lists field/subfield.  The
// printed form writes nothing and reaches the same column.
TEST_F(ViewRoutines, IndexListsOnScreenAndInPrint) {
  struct Case {
    std::vector<int> places;  // key place of the subfields a, b, c, d
    int column;               // the column before the field
    std::string text;         // written by the listing
    int reached;
  };
  const Case cases[] = {
      {{1, 2, 17, 0}, 20, "F/a-b, c", 36},
      {{2, 1, 0, 0}, 20, "F/b-a", 33},
      {{0, 0, 0, 0}, 20, "F/", 30},
      {{33, 17, 1, 2}, 20, "F/c-d, b, a", 39},
      // Past column 70 the name goes to a new line and the count restarts
      // (a field name counts 9 more).
      {{1, 2, 0, 0}, 70, "\n\tF/a-b", 13},
      {{1, 2, 0, 0}, 69, "F/\n\ta-b", 3},
      {{1, 2, 0, 0}, 60, "F/\n\ta-b", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    structure({"FF", "Sa", "Sb", "Sc", "Sd"});
    for (int i = 0; i < 4; ++i) OPIstr.el[1 + i].composite = static_cast<uint8_t>(c.places[static_cast<size_t>(i)]);
    int rc = -2;
    EXPECT_EQ(written([&] { return vSTRpri1c(1, 0, c.column); }, &rc), c.text);
    EXPECT_EQ(rc, c.reached);
    EXPECT_EQ(written([&] { return STRpri1c(1, 0, c.column); }, &rc), "");
    EXPECT_EQ(rc, c.reached);
  }
  // Index 1 simple over 245/a and 245/b, index 2 composite over 100.
  structure({"F245", "Sa", "Sb", "F100", "Sx", "Sy"});
  OPIstr.el[1].index = OPIstr.el[2].index = 1;
  OPIstr.el[3].index = 2;
  OPIstr.el[4].composite = 2;
  OPIstr.el[5].composite = 1;
  OPIind.e[1] = IndexEntry{};
  OPIind.e[2] = IndexEntry{};
  std::memcpy(OPIind.e[1].name, "TYTUL", 5);
  OPIind.e[1].nameLen = 5;
  std::memcpy(OPIind.e[2].name, "KLUCZ", 5);
  OPIind.e[2].nameLen = 5;
  OPIind.e[2].flags = 0x04;
  OPIindI.count = 2;
  OPIindI.index[0] = 2;
  OPIindI.index[1] = 1;
  struct Index {
    int position;
    const char* text;
  };
  for (const Index& x : {Index{0, "\n   1. KLUCZ        (100/y-x)"}, Index{1, "\n   2. TYTUL        (245/a, b)"},
                         Index{2, ""}, Index{-1, ""}}) {
    SCOPED_TRACE(x.position);
    int rc = -2;
    EXPECT_EQ(written([&] { return vSTRpri1(x.position); }, &rc), x.text);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(written([&] { return STRpri1(x.position); }, &rc), "");
    EXPECT_EQ(rc, 0);
  }
  int rc = -2;
  EXPECT_EQ(written([] { return vSTRpri1a(1); }, &rc), "245/a, b");
  EXPECT_EQ(written([] { return vSTRpri1b(2); }, &rc), "100/y-x");
  for (int index : {1, 2, 3}) {
    EXPECT_EQ(written([&] { return STRpri1a(index); }, &rc), "");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(written([&] { return STRpri1b(index); }, &rc), "");
    EXPECT_EQ(rc, 0);
  }
}

// The exchange check compares names by their stored length and bytes, a
// filler counting as a blank: 0 equal, 1 not (also for an element out of
// either mask).  In the check's first direction the source is the active
// mask (IOPInaz) and the target the auxiliary one (OPInaz).
TEST_F(ViewRoutines, ExchangeCheckNames) {
  structure({"F245", "Sa", "FTytul glowny", "Sb"});
  IOPInaz = OPInaz;
  putName(IOPInaz.el[0], "245");
  putName(IOPInaz.el[1], "A");
  putName(IOPInaz.el[2], "Tytul glowny");
  IOPInaz.el[2].name[5] = static_cast<char>(kNameFiller + 1);  // the other filler also a blank
  putName(IOPInaz.el[3], "b ");
  struct Case {
    int target, source, result;
  };
  const Case cases[] = {
      {0, 0, 0},   // 245 and 245
      {1, 1, 1},   // a and A
      {2, 2, 0},   // a filler and a blank
      {3, 3, 1},   // b and "b ": another length
      {0, 2, 1},   {4, 0, 1}, {0, 4, 1}, {-1, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ZGObaz2a(c.target, c.source), c.result) << c.target << " " << c.source;
}

std::string screen() {
  std::string s;
  for (int r = 0; r < 25; ++r) s += qeltest::screen_row(r) + "\n";
  return s;
}

// The reports of the exchange check: the heading before the first, each
// at the next row from 19 (round after five), a key after each (Esc
// stops), and the verdict when none was made.
TEST_F(ViewRoutines, ExchangeCheckReports) {
  structure({"F245", "Sa", "F100", "Sb"});
  IOPInaz = OPInaz;
  putName(IOPInaz.el[0], "260");
  putName(IOPInaz.el[3], "c");
  struct Case {
    int element, subfield, direction, state;
    const char* keys;
    int result;
    int row;
    const char* text;     // at the row
    const char* heading;  // at row 18, "" none written
  };
  const Case cases[] = {
      // A missing field of the active database (direction 0: the source
      // is the active mask) is reported under "pomocniczej".
      {0, -1, 0, 0, "x", 1, 19, "260", "pomocniczej"},
      {0, -1, 1, 0, "x", 1, 19, "245", "aktywnej"},
      // A missing subfield: the target field, three blanks, the subfield.
      {2, 3, 0, 1, "\\ESC", 0, 20, "100   c", ""},
      {2, 3, 1, 1, "x", 1, 20, "100   b", ""},
      {0, -1, 0, 5, "x", 1, 19, "260", ""},
      {0, -1, 0, 9, "x", 1, 23, "260", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " " << c.direction << " " << c.state);
    CLREKR();
    qeltest::feed_keys(c.keys);
    EXPECT_EQ(ZGObla(c.element, c.subfield, c.direction, c.state), c.result);
    EXPECT_EQ(qeltest::screen_row(c.row), c.text) << screen();
    if (*c.heading) {
      EXPECT_NE(qeltest::screen_row(17).find("UWAGA"), std::string::npos) << screen();
      EXPECT_NE(qeltest::screen_row(18).find(c.heading), std::string::npos) << screen();
    } else {
      EXPECT_EQ(qeltest::screen_row(17), "") << screen();
    }
    EXPECT_TRUE(qeltest::script_used());
  }
  // Nothing missing: the verdict and a key.
  for (int direction : {0, 1}) {
    CLREKR();
    qeltest::feed_keys("x");
    EXPECT_EQ(ZGObla(0, -1, direction, -1), 0);
    const std::string row = qeltest::screen_row(17);
    EXPECT_NE(row.find(direction == 1 ? "W bazie aktywnej s" : "W bazie pomocniczej s"), std::string::npos) << row;
    EXPECT_EQ(qeltest::screen_row(19), "");
    EXPECT_TRUE(qeltest::script_used());
  }
}

}  // namespace

}  // namespace nux_view_routines_test
