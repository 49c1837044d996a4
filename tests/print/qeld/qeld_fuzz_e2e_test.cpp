// QELD fuzzed: random formats, made by mutating a few seed sources and
// compiled by HOLT, run on a small fixture database.  Whatever a format
// does, QELD may only print or stop with a fatal message: no crash, no
// sanitizer report, no hang.  The mutations come from a fixed seed, so a
// failure repeats; QELD_FUZZ_RUNS (default 100) sets how many run and
// QELD_FUZZ_SEED another seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "print/format/compiled_format.h"
#include "qeld_support.h"

namespace qeld_fuzz_e2e_test {

namespace {

using namespace qeldtest;
using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

// The second document names the first as its superior and repeats $a within one 650, so mutated
// formats also meet a superior link and a repeated subfield.
const char* const kFixture =
    "field 100\nsub a\nfield 245\nsub a\nsub b\nfield 650\nsub a\n"
    "doc date 240305\n100 $a Mickiewicz, Adam\n245 $a Pan Tadeusz $b czyli ostatni zajazd\n650 $a Poezja\n"
    "doc sup 1\n245 $a Księga pierwsza ~#x 50% {a|b} 12.3\n650 $a A $a B\n";

// Seed sources: the sections around instructions of every kind.
const char* const kSeeds[] = {
    "<K><PD><Osre><40><3><Opetl><40>x<fi><Odrr><0><K><Np>100<K><PjI>[<K><PjK>]<K><Npp>a<K>"
    "<PPj><Bpp><Ofun><0><20><Ocbuf><0><K><Np>245<K><Npp>a<K><PPj><Dpp><K><Npp>b<K><PPj><Bpp><Ofun><2><30><K>"
    "<KD><crlf><K><EP>",
    "<K><PD><Otst><3>abc<Otko><0><Otbst><3><Orsto><2>x3<Ozlad><5><2>ab<Ozdb><5><Ozbuf><5><6><K>"
    "<Np>650<K><PwpI><Owie><1><0>a<el>b<sep><K><Npp>a<K><PPj><Bpp><Obstr><40><1>A<Odrr><40><sep><Ofun><14><3><K>"
    "<KD><Oaryt><0>D40 15Q40 4K<Odrr><41><K><EP>",
    "<K><PD><Odek><0><Oarytm><0>U40 41 5K<Odrm><40><41><Odata><2><K><Np>245<K><Npp>a<K><PPj><Bpp>"
    "<Ofun><7><0><Ofun><15><3><Ocbuf><0><Ofun><24><0><K><KD><Odkol><2>10<Oddrx><0><K><EP>",
};

// Several values sit in pairs on either side of a power of two (31 and 32, 63 and 64, 127 and 128,
// 255 and 256), where range checks are likeliest to differ.
const int kValues[] = {0, 1, 2, 3, 5, 7, 9, 20, 31, 32, 40, 63, 64, 99, 127, 128, 130, 148, 168, 200, 255, 256, 300, 383};
const char* const kControls[] = {"<sep>", "<el>", "<fi>", "<K>", "<Bpp>", "<Dpp>", "<crlf>", "<cr>", "<sp>", "<0>"};

// A source as tokens: tags "<...>" and single bytes.
std::vector<std::string> tokens(const std::string& s) {
  std::vector<std::string> t;
  for (size_t i = 0; i < s.size();) {
    // A "<" with no closing ">" is taken as a single byte, so the loop always advances and the
    // tokens joined again give the source back: "<K>ab" becomes "<K>", "a", "b".
    const size_t end = s[i] == '<' ? s.find('>', i) : std::string::npos;
    const size_t n = end == std::string::npos ? 1 : end - i + 1;
    t.push_back(s.substr(i, n));
    i += n;
  }
  return t;
}

// Holds one random generator that every choice draws from, so a source depends on the seed and on
// all the draws before it. Adding, removing or reordering a draw changes every later source.
class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  std::string mutate(const std::string& seed) {
    std::vector<std::string> t = tokens(seed);
    const int steps = 1 + pick(4);
    for (int i = 0; i < steps; ++i) step(t);
    std::string s;
    for (const auto& x : t) s += x;
    return s;
  }

 private:
  // Gives 0 to n - 1; n must be above zero, since it is the divisor.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  std::string number() { return "<" + std::to_string(kValues[pick(std::size(kValues))]) + ">"; }

  // A random O-instruction with operands of about the right shape.
  std::string instruction() {
    const int op = pick(qelfmt::kOpcodeCount);
    std::string s = "<" + std::string(qelfmt::tag_table(0)[static_cast<size_t>(qelfmt::kFirstInstructionRow + op)].name) + ">";
    const qelfmt::OperandDescriptor& d = qelfmt::operand_descriptor(op);
    if (d.kind == qelfmt::kCountedText) {
      if (d.fixed) s += number();
      const int n = pick(6);
      // The count is written from the same n that drives the loop, so it matches the text after
      // it, as in "<3>ax1", until a later step cuts or alters it.
      s += "<" + std::to_string(n) + ">";
      for (int i = 0; i < n; ++i) s += static_cast<char>("ax1.]K0x5 "[pick(10)]);
    } else if (d.kind == qelfmt::kListToK) {
      s += number();
      // Adds zero to three items, each a letter, a number, a space and a digit, so two items and
      // the closing letter read like "A40 3B7 0K".
      for (int i = pick(4); i > 0; --i) s += std::string(1, "ABCDEFMOQRSXfmsUZ"[pick(17)]) + std::to_string(pick(130)) + " " + std::to_string(pick(5));
      s += "K";
    } else {
      // For the remaining kinds the value of kind is itself the number of operands.
      for (int i = 0; i < d.kind; ++i) s += number();
    }
    return s;
  }

  // Makes one edit at a random token. Insertions go in front of that token, and an emptied list
  // uses position 0, so later steps can fill it again.
  void step(std::vector<std::string>& t) {
    const size_t at = t.empty() ? 0 : static_cast<size_t>(pick(static_cast<int>(t.size())));
    switch (pick(5)) {
      case 0: t.insert(t.begin() + at, instruction()); break;
      case 1: t.insert(t.begin() + at, kControls[pick(std::size(kControls))]); break;
      case 2: {
        // Clamped to the tokens left, so an erase near the end stops there and one on an empty
        // list removes nothing.
        const size_t n = std::min(t.size() - at, static_cast<size_t>(1 + pick(4)));
        t.erase(t.begin() + at, t.begin() + at + n);
        break;
      }
      case 3:
        // Only a tag that starts with a digit, such as "<40>", is replaced; at any other token the
        // number is inserted instead.
        if (!t.empty() && t[at].size() > 2 && t[at][1] >= '0' && t[at][1] <= '9') t[at] = number();
        else t.insert(t.begin() + at, number());
        break;
      default: {
        const size_t n = std::min(t.size() - at, static_cast<size_t>(1 + pick(8)));
        // The tokens are copied out first because a vector must not insert a range of its own
        // elements.
        std::vector<std::string> copy(t.begin() + at, t.begin() + at + n);
        t.insert(t.begin() + at, copy.begin(), copy.end());
        break;
      }
    }
  }

  std::mt19937 rng_;
};

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  // An unset or empty variable gives the fallback, but text without a leading number gives 0.
  return v && *v ? std::atoi(v) : fallback;
}

TEST(QeldFuzz, RandomFormatsOnlyPrintOrStopWithAFatalMessage) {
  // A hundred formats (forty in the sanitizer build's run).
  const int runs = envInt("QELD_FUZZ_RUNS", qeltest::scaled(100, 40));
  Mutator m(static_cast<uint32_t>(envInt("QELD_FUZZ_SEED", 30)));
  Sandbox box;
  build(box, "FUZ", kFixture);
  box.write("qel.hlp", helpFile());
  int compiled = 0;
  for (int i = 0; i < runs; ++i) {
    // Seeds are taken in turn and each is mutated afresh, so edits do not pile up from run to run.
    const std::string source = m.mutate(kSeeds[i % std::size(kSeeds)]);
    SCOPED_TRACE("source: " + source);
    box.write("OPAAF.SFO", "$$$\r\n" + source);
    // The sandbox is shared by all runs; an earlier compiled format left here would satisfy the
    // exists check below.
    std::remove(box.path("OPEPF.TTT").c_str());
    RunOptions ho;
    ho.headless = false;
    if (box.run("HOLT", {"OPAAF", "EP", "0"}, "", ho).exit_code != 0 || !box.exists("OPEPF.TTT")) continue;
    // Counts only the formats that reach QELD; with 100 runs the closing check needs at least 34.
    ++compiled;
    // Written anew each round, because a format can change the conversion mode that QELD writes
    // back.
    box.write("QELD.PAR", fullPar({"FUZ", "0", "", "2", "", "0", "F", "1", "2", "N", "", ""}));
    RunOptions o;
    o.timeout_seconds = 30;
    const RunResult r = box.run("QELD", {}, "\\Esc \\Esc", o);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.signal, 0) << r.err;
    ASSERT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    ASSERT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << "\n" << r.screen_text();
    if (r.exit_code == 1) {
      ASSERT_TRUE(r.screen_contains("Bląd fatalny - ")) << r.screen_text();
    }
    std::remove(box.path("FUZ.PRN").c_str());
  }
  // Most mutated sources still compile: the runs reach the interpreter.
  EXPECT_GT(compiled, runs / 3);
}

}  // namespace

}  // namespace qeld_fuzz_e2e_test
