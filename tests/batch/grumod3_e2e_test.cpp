// The document test end to end through lisprobe (its database "kat" of six
// documents, all of them in the list): the dialog as the screen shows it,
// and a length test whose report lands in the session log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/mazovia.h"
#include "platform/console.h"
#include "support/harness.h"

namespace grumod3_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// Each run in a directory of its own: lisprobe builds its database there.
TEST(DocumentTest, DialogScreens) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"run", "10"}, "T");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.row(0), "We wszystkich odpowiedziach: \"?\" - help, \"Enter\" - rezygnować");
  EXPECT_EQ(r.row(1), "Jak testować:");
  const std::vector<std::string> options = {"wg maski (M)",         "wg dokumentu wzorcowego (D)",
                                            "długość podpola (L)",  "porządek i powtórzenia wartości (W)",
                                            "wg hierarchii (H)",    "maks. długość dokumentu (X)"};
  for (size_t k = 0; k < options.size(); ++k) EXPECT_EQ(r.row(2 + static_cast<int>(k)), "     " + options[k]);
  EXPECT_EQ(r.row(8), "");

  qeltest::Sandbox box2;
  r = box2.run("lisprobe", {"run", "10"}, "T L");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.row(2), "     długość podpola (L)");
  EXPECT_EQ(r.row(4), "Jak sygnalizować błędy:");
  EXPECT_EQ(r.row(5), "    E - sygnalizować błędy na ekranie");
  EXPECT_EQ(r.row(6), "    R - tworzyć raport o błędach w zbiorze \"qel.log\"");
  EXPECT_EQ(r.cursor_row, 4);
  EXPECT_EQ(r.cursor_col, 60);

  qeltest::Sandbox box3;
  r = box3.run("lisprobe", {"run", "10"}, "T L R 245 \\Ente a \\Ente");
  ASSERT_EQ(r.exit_code, kKeysUsedUp) << r.err;
  EXPECT_EQ(r.row(8), "Testować:");
  // "pole:" at column 10 and the name at 16; "podpole:" at 41, the name at 51.
  EXPECT_EQ(r.row(9), std::string(10, ' ') + "pole: 245" + std::string(22, ' ') + "podpole:  a");
  EXPECT_EQ(r.row(11), "podaj poprawną długość podpola");
  EXPECT_EQ(r.cursor_row, 11);
  EXPECT_EQ(r.cursor_col, 54);
}

// Titles of length 5 (Drugi, Piaty) pass; the four others are reported,
// each under its document, and the run writes nothing.
TEST(DocumentTest, LengthReportInTheLog) {
  qeltest::Sandbox box;
  auto r = box.run("lisprobe", {"run", "10"}, "T L R 245 \\Ente a \\Ente 5 \\Ente");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "rc 0 1 2 3 4 5 6\n");
  EXPECT_NE(r.row(22).find("w tym z błędami:    4"), std::string::npos) << r.row(22);
  std::vector<std::string> reports;
  const std::string log = box.read("qel.log");
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the log is a CR LF text
    // Past the date and the time.
    const size_t text = line.find("  ", line.find("  ") + 2);
    if (line.rfind("dokument: ", 0) == 0) reports.push_back("dokument");
    else if (text != std::string::npos && line.find(MZ("zła długość")) != std::string::npos)
      reports.push_back(line.substr(text + 2));
  }
  EXPECT_EQ(reports, (std::vector<std::string>{"dokument", MZ("245 / a: zła długość: Pierwszy"), "dokument",
                                                MZ("245 / a: zła długość: Trzeci"), "dokument",
                                                MZ("245 / a: zła długość: Czwarty"), "dokument",
                                                MZ("245 / a: zła długość: Szosty")}));
  EXPECT_EQ(box.read("kat.log").find(" M "), std::string::npos);
}

}  // namespace

}  // namespace grumod3_e2e_test
