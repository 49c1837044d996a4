// GOZ over files cut short on the demo catalogue: the document or
// description file cut to its header or inside it.  No block of it is
// left, and nothing else holds what the cut took: the file is refused as
// it lies, the run says which file and to restore it from a copy, ends
// with 1, and a second run says the same again; no run changes a byte of
// any file.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "gozhelp.h"

namespace cut_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kFiles[] = {"KATALOG.BAZ", "KATALOG.IND", "KATALOG.ORG"};
const char* const kRestore = "Odtwórz ten zbiór z kopii i uruchom program GOZ ponownie";

Bytes rd(const Sandbox& box, const std::string& f) { return storetest::readFile(box.path(f)); }

std::map<std::string, Bytes> everyFile(const Sandbox& box) {
  std::map<std::string, Bytes> out;
  for (const char* f : kFiles) out[f] = rd(box, f);
  return out;
}

bool logHas(const std::string& log, const std::string& utf8) {
  return log.find(gozhelp::latin2(utf8)) != std::string::npos;
}

// A refused file: the first run and a second one each end with 1, name the
// file with why and say to restore it from a copy, never to run GOZ again
// as if that would mend it, nor an error number; every file of the
// database stays byte for byte as it was, and nothing is salvaged.
void expectRefusedTwice(const Sandbox& box, const std::string& file, const std::string& why) {
  const std::map<std::string, Bytes> before = everyFile(box);
  for (int run = 1; run <= 2; ++run) {
    box.write("goz.log", "");
    const RunResult r = box.run("GOZ", {"katalog", "/N", "/P", "/D"});
    const std::string log = box.read("goz.log");
    EXPECT_EQ(r.exit_code, 1) << "run " << run << "\n" << log;
    EXPECT_TRUE(logHas(log, "Zbiór " + file + " nie został naprawiony: " + why)) << "run " << run << "\n" << log;
    EXPECT_TRUE(logHas(log, kRestore)) << "run " << run;
    EXPECT_FALSE(logHas(log, "Uruchom program GOZ ponownie")) << "run " << run << "\n" << log;
    EXPECT_FALSE(logHas(log, "errno")) << "run " << run << "\n" << log;
    for (const auto& [name, bytes] : before)
      EXPECT_EQ(storetest::diff(rd(box, name), bytes), "") << "run " << run << ": " << name;
    EXPECT_FALSE(box.exists("KATALOG.GOZ")) << "run " << run;
  }
}

// ------------------------------------------------------ the header cut

// A file cut to its header holds no block; one cut inside its header not
// even a header.  Neither can be mended by any run.
struct HeaderCut {
  const char* name;
  const char* file;
  size_t length;
  const char* why;
};

void PrintTo(const HeaderCut& c, std::ostream* os) { *os << c.name; }

const HeaderCut kHeaderCuts[] = {
    {"DescriptionToItsHeader", "KATALOG.ORG", 128, "obcięty do nagłówka"},
    {"DescriptionToTheHeaderRead", "KATALOG.ORG", 126, "obcięty do nagłówka"},
    {"DescriptionInsideItsHeader", "KATALOG.ORG", 100, "obcięty w nagłówku"},
    {"DocumentsToItsHeader", "KATALOG.BAZ", 128, "obcięty do nagłówka"},
    {"DocumentsInsideItsHeader", "KATALOG.BAZ", 100, "obcięty w nagłówku"},
    {"DocumentsEmpty", "KATALOG.BAZ", 0, "obcięty w nagłówku"},
};

class GozHeaderCut : public ::testing::TestWithParam<HeaderCut> {};

TEST_P(GozHeaderCut, RestoreFromACopyOnEveryRun) {
  const HeaderCut& c = GetParam();
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  Bytes b = rd(box, c.file);
  b.resize(c.length);
  storetest::writeFile(box.path(c.file), b);
  expectRefusedTwice(box, c.file, c.why);
}

INSTANTIATE_TEST_SUITE_P(Files, GozHeaderCut, ::testing::ValuesIn(kHeaderCuts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace cut_e2e_test
