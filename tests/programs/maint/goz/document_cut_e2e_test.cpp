// GOZ over a document file cut inside a document of several blocks.  A
// record is written from its last block to its first, so the document
// added last has its first block at the file's end: a cut can leave its
// head and a part of its text, or take its first block and leave the
// others.  At every cut (`GOZ kat /N /P /D`) the document is either read
// back byte for byte (the cut took none of its text) or gone, its blocks
// copied to the salvage file kat.goz and the protocol naming it; it is
// never kept with blanks in place of its text.  Every other document reads
// back as built, the keys of every index are those the documents give,
// the run ends with 0, and a second run changes no byte.  The bounded
// table cuts at a stride and about the end of each block's head; every
// byte under the label long (QEL_GOZ_CUT_SWEEP=all).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/blockfile.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "gozhelp.h"

namespace document_cut_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";
const char* const kFiles[] = {"kat.baz", "kat.ind", "kat.org"};

// Short documents, then one of four blocks added last.
std::string fixtureText() {
  std::string t = gozhelp::kDescription;
  char line[120];
  for (int i = 0; i < 20; ++i) {
    std::snprintf(line, sizeof line, "doc\n245 $a Tytul %02d\n100 $a Autor %02d\n", i, i);
    t += line;
  }
  t += "doc\n245 $a Tom ostatni\n100 $a Nowak, Jan\n500 $a " + gozhelp::longText(1700, 'z') + "\n";
  return t;
}

struct Built {
  Bytes files[3];
  std::map<int32_t, Bytes> records;
  int32_t last = 0;                 // the document added last
  std::vector<int32_t> lastBlocks;  // its chain
  int32_t L = 0;
};

Built build(const Sandbox& box) {
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  Built b;
  qeltest::inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", fixtureText()), "");
    b.last = qelfix::built().back();
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    std::vector<uint8_t> buf(70000);
    for (int32_t n : qelfix::built()) {
      int32_t len = static_cast<int32_t>(buf.size());
      EXPECT_EQ(GETREC(id[0][0], n, buf.data(), &len), 0) << n;
      b.records[n] = Bytes(buf.begin(), buf.begin() + len);
    }
    qelfix::close();
    for (int i = 0; i < 3; ++i) b.files[i] = storetest::readFile(kFiles[i]);
    const storetest::RawHeader h = storetest::rawHeader(b.files[0]);
    b.L = h.L;
    for (int32_t n = b.last; n != 0 && b.lastBlocks.size() < 100;) {
      b.lastBlocks.push_back(n);
      n = storetest::rawBlock(b.files[0], n, h.L).next;
    }
    return 0;
  });
  return b;
}

// The file lengths cut to: inside every block of the last document.
std::vector<size_t> cuts(const Built& b) {
  std::vector<size_t> out;
  const size_t bb = static_cast<size_t>(b.L) + 10;
  const char* v = std::getenv("QEL_GOZ_CUT_SWEEP");
  const bool all = v != nullptr && std::string(v) == "all";
  for (int32_t n : b.lastBlocks) {
    const size_t at = 128 + static_cast<size_t>(n - 1) * bb;
    for (size_t k = 1; k < bb; ++k)
      if (all || k == 1 || (k >= 9 && k <= 11) || k % 73 == 0 || k == bb - 1) out.push_back(at + k);
  }
  return out;
}

TEST(GozDocumentCut, TheCutDocumentIsWholeOrFreedNeverBlanked) {
  Sandbox box;
  const Built b = build(box);
  if (HasFatalFailure()) return;
  // The premise: the document added last has several blocks, its first at
  // the file's end.
  ASSERT_GE(b.lastBlocks.size(), 3u);
  ASSERT_EQ(b.last, storetest::rawHeader(b.files[0]).blocks);
  for (size_t cut : cuts(b)) {
    SCOPED_TRACE("kat.baz cut to " + std::to_string(cut) + " bytes");
    qeltest::inDir(box, [&] {
      for (int i = 0; i < 3; ++i) storetest::writeFile(kFiles[i], b.files[i]);
      Bytes f = b.files[0];
      f.resize(cut);
      storetest::writeFile("kat.baz", f);
      ::unlink("kat.goz");
      ::unlink("goz.log");
      return 0;
    });
    const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"});
    const std::string log = box.read("goz.log");
    EXPECT_EQ(r.exit_code, 0) << log;
    qeltest::inDir(box, [&] {
      for (const char* f : kFiles) EXPECT_EQ(storetest::checkSound(f), "") << f;
      if (qelfix::open("kat", 'r') != 0) {
        ADD_FAILURE() << "the catalogue does not open\n" << log;
        return 0;
      }
      std::vector<uint8_t> buf(70000);
      for (const auto& [n, rec] : b.records) {
        int32_t len = static_cast<int32_t>(buf.size());
        const bool read = GETREC(id[0][0], n, buf.data(), &len) == 0;
        if (n != b.last) {
          EXPECT_TRUE(read && Bytes(buf.begin(), buf.begin() + len) == rec) << "document " << n << "\n" << log;
          continue;
        }
        if (read) {
          EXPECT_EQ(Bytes(buf.begin(), buf.begin() + len), rec) << "the cut document kept changed\n" << log;
        } else {
          EXPECT_TRUE(plat::exists("kat.goz")) << "the cut document freed without a copy\n" << log;
          EXPECT_NE(log.find("usuwany rekord"), std::string::npos) << "the cut document freed unsaid\n" << log;
        }
      }
      qelfix::close();
      EXPECT_EQ(gozhelp::heldKeys(), gozhelp::givenKeys()) << log;
      return 0;
    });
    const Bytes first[3] = {qeltest::inDir(box, [] { return storetest::readFile("kat.baz"); }),
                            qeltest::inDir(box, [] { return storetest::readFile("kat.ind"); }),
                            qeltest::inDir(box, [] { return storetest::readFile("kat.org"); })};
    const RunResult again = box.run("GOZ", {"kat", "/N", "/P", "/D"});
    EXPECT_EQ(again.exit_code, 0);
    qeltest::inDir(box, [&] {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(storetest::diff(storetest::readFile(kFiles[i]), first[i]), "") << kFiles[i];
      return 0;
    });
    if (HasFailure()) return;
  }
}

}  // namespace

}  // namespace document_cut_e2e_test
