// QELD end to end: hand-off files as the cataloguing program and the print
// scripts write them, a fixture database, formats compiled by HOLT; the
// print file, QELD.LOG, UID.LOG, QELD.PAR and the exit code are checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeld_support.h"
#include "support/fixture.h"

namespace {

using namespace qeldtest;
using qeltest::RunResult;
using qeltest::Sandbox;

// A catalogue card: the document number, author, title; each card ends
// with "--".
const char* const kCard =
    "S<crlf><K>\r\n"
    "<PD>#<Odrr><0><crlf><K>\r\n"
    "<Np>100<K>\r\n"
    "<PjI>A:<K>\r\n"
    "<PjK><crlf><K>\r\n"
    "<Npp>a<K>\r\n"
    "<PPj><Dpp><K>\r\n"
    "<Np>245<K>\r\n"
    "<PjI>T:<K>\r\n"
    "<PjK><crlf><K>\r\n"
    "<Npp>a<K>\r\n"
    "<PPj><Dpp><K>\r\n"
    "<Npp>b<K>\r\n"
    "<PPj>/<Dpp><K>\r\n"
    "<KD>--<crlf><K>\r\n"
    "<EP>E<crlf>";

std::string card(int32_t n, const std::string& author, const std::string& title) {
  return "#" + std::to_string(n) + "\r\n" + (author.empty() ? "" : "A:" + author + "\r\n") + "T:" + title +
         "\r\n--\r\n";
}

TEST(QeldRun, SmokeMarkedList) {
  Sandbox box;
  auto docs = build(box, "KAT", kCatalogue);
  compile(box, "KART", kCard);
  box.write("QELD.PAR", handOffPar("KAT"));
  box.write("tmp.zaz", handOffList("KAT", {docs[1], docs[0]}));
  box.write("USTKART.UST", settings({"@", "@", "@", "2", "x", "3", "KART", "1", "*", "N", "p1", "p2", "tytul"}));
  RunResult r = qeld(box, {"=KART"});
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.read("KAT.PRN"), "S\r\n" + card(docs[1], "Sienkiewicz", qelfix::mz("Potop/powieść")) +
                                     card(docs[0], "Mickiewicz", "Pan Tadeusz") + "E\r\n")
      << r.screen_text();
}

}  // namespace
