// QELD end to end: how the format's sections are walked for the
// occurrences of a document, and the instructions that write text and
// values.  Each case compiles its own small format with HOLT and prints
// every document of one database in number order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeld_support.h"

namespace qeld_format_e2e_test {

namespace {

using namespace qeldtest;
using qeltest::RunResult;
using qeltest::Sandbox;

// Four documents:
//   1: 650 $a A1 $n 2, 700 $a X, 650 $a A2 $n 1, 650 $a A3 $n 2
//   2: 650 $a B $n 7
//   3: 100 $a C (its superior is document 1)
//   4: 650 $a D1 $a D2 $a D3
const char* const kWalk =
    "field 100\nsub a\nfield 650\nsub a\nsub n\nfield 700\nsub a\n"
    "doc\n650 $a A1 $n 2\n700 $a X\n650 $a A2 $n 1\n650 $a A3 $n 2\n"
    "doc\n650 $a B $n 7\n"
    "doc sup 1\n100 $a C\n"
    "doc\n650 $a D1 $a D2 $a D3\n";

struct Printed {
  RunResult r;
  std::string prn;
  std::vector<int32_t> d;
  std::string par;
};

// Prints with the format body (empty prologue and epilogue around it).
Printed print(const std::string& body, const std::string& from = "1", const std::string& count = "*") {
  Sandbox box;
  Printed p;
  p.d = build(box, "WAL", kWalk);
  box.write("qel.hlp", helpFile());
  compile(box, "F", "<K>" + body + "<EP>");
  std::string f = from;
  if (f == "s3") f = "s" + std::to_string(p.d[2]);
  box.write("QELD.PAR", fullPar({"WAL", "0", "", "2", "", "3", "F", f, count, "N", "", ""}));
  p.r = qeld(box, {}, "\\Esc \\Esc");
  p.prn = box.read("WAL.PRN");
  p.par = box.read("QELD.PAR");
  return p;
}

TEST(QeldFormat, SectionsFollowTheOccurrences) {
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  } cases[] = {
      {"only, first, middle, last and missing occurrences of fields and subfields",
       "<PD><K><Np>650<K><PjI>[j<K><PjK>]<K><PwpI>[p<K><PwpK>]<K><PwsI>[s<K><PwsK>]<K>"
       "<PwoI>[o<K><PwoK>]<K><Pbr>[-]<K>"
       "<Npp>a<K><PPj><Dpp><K><PPwp><Dpp>,<K><PPws><Dpp>,<K><PPwo><Dpp>.<K>"
       "<Npp>n<K><PPbr>?<K><KD>|<K>",
       "[pA1][sA2][oA3]|[jB]|[-]|[jD1,D2,D3.?]|"},
      {"@brak@ prints its section once per document where it stands",
       "<PD><K><Np>@brak@<K><Pbr>*<K><Np>100<K><PjI>C<K><KD>|<K>", "*|*|*C|*|"},
      {"@kazde@ walks every field's occurrences in directory order, and among subfields every subfield of the "
       "occurrence",
       "<PD><K><Np>@kazde@<K><Npp>@kazde@<K><PPj><Dpp><K><PPwp><Dpp>,<K><PPws><Dpp>,<K><PPwo><Dpp>.<K><KD>|<K>",
       "A1,2.XA2,1.A3,2.|B,7.|C|D1,D2,D3.|"},
      {"fields in the order of the format", "<PD><K><Np>650<K><Npp>a<K><PPj><Dpp>;<K><Np>700<K><Npp>a<K><PPj><Dpp>;<K><KD>|<K>",
       "A1;A2;A3;X;|B;|||"},
      {"Pob: fields of one class interleaved as the document has them",
       "<PD><K><Np>650<Pob>1<K><Npp>a<K><PPj><Dpp>;<K><Np>700<Pob>1<K><Npp>a<K><PPj><Dpp>;<K><KD>|<K>",
       "A1;X;A2;A3;|B;|||"},
      {"Po: occurrences with the same number in the subfield together",
       "<PD><K><Np>650<Po>n<Po>1<K><Npp>a<K><PPj><Dpp>;<K><KD>|<K>", "A1;A3;A2;|B;|||"},
      {"the names of the field and the subfield",
       "<PD><K><Np>650<K><PjI><Onazp><0>=<K><Npp>a<K><PPj><Onazpp><0><K><KD>|<K>", "aaa|650=a||650=|"},
      {"the name registers hold the last look-ups when an instruction reads them; register 6 joins register 4 as "
       "the format left it",
       "<PD><K><Np>650<K><Npp>a<K><PPj>.<K><Np>700<K><PjI><Ozdb><6><Ocbuf><0>=<Onazp><0>;<Ozlad><4><1>Z<K>"
       "<Npp>a<K><PPj><Ozdb><6><Ocbuf><0><K><KD>|<K>",
       "...650:a=700;Z:a|.|||"},
      {"Oskp: the rest of the occurrence is not printed; Oskpp: the rest of the section",
       "<PD><K><Np>650<K><PjI>j<Oskpp><1><1>J<K><PwpI>(<Oskp><1><1>x<K><PwpK>)<K><PwsI>(<K><PwsK>)<K>"
       "<PwoI>(<K><PwoK>)<K><Npp>a<K><PPj><Dpp><K><KD>|<K>",
       "((A2)(A3)|jB||j|"},
      {"Bpp collects the text, Obbuf tests it and Ocbuf writes it",
       "<PD><K><Np>100<K><Npp>a<K><PPj><Bpp><Obbuf><0>[<Ocbuf><0>]<sep><K><KD>|<K>", "||[C]||"},
      {"Oskip 4 passes every entry", "<PD><Oskip><4><K><Np>650<K><PjI>x<K><Pbr>y<K><KD>|<K>", "||||"},
      {"Ostop ends the run after the document", "<PD><Odrr><0><K><Np>650<K><KD>|<Ostop><0><K>", "-|"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Printed p = print(k.body);
    EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
    std::string expected = k.expected;
    const size_t dash = expected.find('-');
    if (std::string(k.name).rfind("Ostop", 0) == 0) expected.replace(dash, 1, std::to_string(p.d[0]));
    EXPECT_EQ(p.prn, expected);
  }
}

TEST(QeldFormat, InstructionsWriteRegistersAndTakeConditionalParts) {
  // Integer register 5 is 3: "Owie 5 2" holds, "Owie 5 3" does not; a
  // condition nested in a skipped part does not end the skip at its own
  // "sep"; register 7 = 2 runs the loop three times; "Odrx" pads 5 to
  // "0,05"; "Owzn" writes a byte unless it was the last; the document
  // number as integer and as long register, the latter with a decimal
  // comma ("Oddrx", one digit unchanged).
  const std::string body =
      "<PD><Osre><5><3><Owie><5><2>gt<el>le<sep>;<Owie><5><3>GT<el>LE<sep>;"
      "<Owie><5><9><Orow><5><3>x<sep>y<sep>z;<Osre><7><2><Opetl><7>a<fi>;"
      "<Osre><1><5><Odrx><1><2><44>;<Owzn><59><Owzn><33><Odrr><0>/<Oddr><0>/<Oddrx><0><K>"
      "<Np>650<K><KD><K>";
  Printed p = print(body, "1", "1");
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  const std::string n = std::to_string(p.d[0]);
  EXPECT_EQ(p.prn, "gt;LE;z;aaa;0,05;!" + n + "/" + n + "/" + n);
}

TEST(QeldFormat, OndokAndOdekReachTheLoopAndTheParameters) {
  // "Ondok 0": the next document is the superior of this one.
  Printed p = print("<PD><Odrr><0>;<Ondok><0><Odek><4><K><Np>100<K><KD><K>", "s3", "2");
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.prn, std::to_string(p.d[2]) + ";" + std::to_string(p.d[0]) + ";");
  // The conversion mode the format set is written back.
  EXPECT_EQ(parFields(p.par)[5], "4");
}

TEST(QeldFormat, AFieldTheDatabaseLacksIsReportedOnceAndTheRestPrinted) {
  Printed p = print("<PD><K><Np>999<K><PjI>Z<K><Npp>a<K><PPj>z<K><Np>100<K><Npp>a<K><PPj><Dpp><K><KD>|<K>");
  EXPECT_EQ(p.r.exit_code, 0) << p.r.screen_text();
  EXPECT_EQ(p.prn, "||C||");
  EXPECT_TRUE(p.r.screen_contains("brak pola:999 w bazie")) << p.r.screen_text();
  EXPECT_TRUE(p.r.screen_contains("naciśnij Esc")) << p.r.screen_text();
}

}  // namespace

}  // namespace qeld_format_e2e_test
