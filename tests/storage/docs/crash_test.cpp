// A program killed at every write of a run of document saves (search with
// modification access, the document file and the index file each under its
// own journal): after the repair both files are sound, every save before
// the interrupted one is there with all its keys, the interrupted document
// is wholly in its old or wholly in its new form, and the index differs
// from the keys rebuilt from the documents at most in that document's keys.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "docstest.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "tests/support/fixture.h"

namespace docs_crash_test {

using docstest::DocsTest;
using storetest::Bytes;

namespace {

std::string docText(int n, int v) {
  return "100 $a Autor " + std::to_string(n) + (v ? " nowy" : "") + " |Drugi " + std::to_string(n % 3) +
         "\n245 $a Tytuł " + std::to_string(n) + (v ? " wersja " + std::to_string(v) : std::string()) +
         " $b " + std::string(static_cast<size_t>(40 + 30 * v), 'x') + "\n";
}

const int kStart = 12;  // documents written before the run

// One save of the run: modify (M), add (W) with a superior, delete (U).
struct Save {
  char op;
  int doc;
  int32_t superior;
};
// Documents are named by their place in the text: kStart + 1 and + 2 are
// the new ones.
const Save kRun[] = {{'M', 3, 0}, {'W', kStart + 1, 2}, {'U', 5, 0}, {'M', 8, 0}, {'W', kStart + 2, 0}};

// The numbers of documents 1 .. kStart + 2.
std::vector<int32_t> g_num;
int32_t number(int doc) { return g_num[static_cast<size_t>(doc)]; }

int save(const Save& s) {
  if (s.op == 'W') {
    qelfix::Document d;
    qelfix::parseDocument(docText(s.doc, 1), d);
    d.superior = s.superior ? number(s.superior) : 0;
    qelfix::load(d);
    if (PISZbaz(0, 0) != 0 || nrdok != number(s.doc)) return 1;
    if (KLbaz(1, -1, -1) != 0) return 2;
    if (s.superior && KLUhie(0, nrdok, d.superior, 1) != 0) return 3;
    return 0;
  }
  if (CZYTbaz(0, number(s.doc)) != 0) return 4;
  nrdok = number(s.doc);
  if (KLbaz(0, -1, -1) != 0) return 5;
  if (s.op == 'U') return USUZbaz(0, nrdok) == 0 ? 0 : 6;
  qelfix::Document d;
  qelfix::parseDocument(docText(s.doc, 1), d);
  qelfix::load(d);
  if (PISZbaz(0, nrdok) != 0) return 7;
  return KLbaz(1, -1, -1) == 0 ? 0 : 8;
}

// The image of document n as read, "" when it cannot be read.
std::string readImage(int doc) {
  if (CZYTbaz(0, number(doc)) != 0) return "";
  std::string s(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1));
  for (int i = 0; i < OPIdok1.h.count; ++i) s += std::to_string(OPIdok1.e[i].element) + ";";
  return s;
}

class SaveCrash : public DocsTest {};

TEST_F(SaveCrash, KilledAtEveryWriteOfASaveRun) {
  ASSERT_EQ(qelfix::build("kat", std::string(docstest::kAuthorTitleBase) + [] {
              std::string s;
              for (int n = 1; n <= kStart; ++n) s += "doc\n" + docText(n, 0);
              return s;
            }(), 246),
            "");
  g_num.assign(1, 0);
  for (int32_t n : qelfix::built()) g_num.push_back(n);
  // New documents are appended after the last block.
  {
    int32_t blocks = storetest::rawHeader(storetest::readFile("KAT.BAZ")).blocks;
    g_num.push_back(blocks + 1);
    g_num.push_back(blocks + 2);
  }
  // The forms of every document before and after the run.
  std::map<int, std::string> before, after;
  {
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    for (int n = 1; n <= kStart + 2; ++n) before[n] = readImage(n);
    qelfix::close();
  }
  const Bytes baz0 = storetest::readFile("KAT.BAZ"), ind0 = storetest::readFile("KAT.IND");

  // A full run in a child: the write count at the end of each save.
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  int status = storetest::runChild([&] {
    storetest::installFaults(storetest::FaultPlan{});
    int32_t msg[8] = {};
    if (qelfix::open("kat", 'c', 1) != 0) msg[0] = -1;
    int i = 1;
    for (const Save& s : kRun) {
      if (msg[0] == 0 && save(s) != 0) msg[0] = i;
      int32_t writes = 0;
      for (const storetest::LoggedCall& c : storetest::faultLog())
        if (c.op == static_cast<int>(plat::FileOp::Write)) ++writes;
      msg[i++] = writes;
    }
    qelfix::close();
    (void)!::write(pipefd[1], msg, sizeof msg);
  });
  int32_t msg[8] = {-9};
  ASSERT_EQ(::read(pipefd[0], msg, sizeof msg), static_cast<ssize_t>(sizeof msg));
  ::close(pipefd[0]);
  ::close(pipefd[1]);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(msg[0], 0);
  const int saves = static_cast<int>(std::size(kRun));
  const int32_t writes = msg[saves];
  ASSERT_GT(writes, 20);
  {
    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    for (int n = 1; n <= kStart + 2; ++n) after[n] = readImage(n);
    qelfix::close();
    EXPECT_EQ(after[5], "");
    EXPECT_NE(after[3], before[3]);
    EXPECT_EQ(before[kStart + 1], "");
  }

  for (int32_t w = 1; w <= writes; ++w) {
    SCOPED_TRACE("killed at write " + std::to_string(w));
    storetest::writeFile("KAT.BAZ", baz0);
    storetest::writeFile("KAT.IND", ind0);
    ::unlink("KAT.BA~");
    ::unlink("KAT.IN~");
    status = storetest::runKilledAtWrite(w, [&] {
      if (qelfix::open("kat", 'c', 1) == 0)
        for (const Save& s : kRun) save(s);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    // The save the kill interrupted.
    int cut = 0;
    while (cut < saves && msg[cut + 1] < w) ++cut;
    ASSERT_LT(cut, saves);
    const int32_t doc = number(kRun[cut].doc);

    ASSERT_EQ(btREST("KAT.BAZ", 0, nullptr) % 4, 0);
    ASSERT_EQ(btREST("KAT.IND", 0, nullptr) % 4, 0);
    EXPECT_EQ(storetest::checkSound("KAT.BAZ"), "");
    EXPECT_EQ(storetest::checkSound("KAT.IND"), "");

    ASSERT_EQ(qelfix::open("kat", 'r'), 0);
    for (int n = 1; n <= kStart + 2; ++n) {
      SCOPED_TRACE("document " + std::to_string(n));
      std::string got = readImage(n);
      bool done = false, pending = false;
      for (int i = 0; i < saves; ++i) {
        if (kRun[i].doc != n) continue;
        if (i < cut) done = true;
        else if (i > cut) pending = true;
      }
      if (number(n) == doc) EXPECT_TRUE(got == before[n] || got == after[n]);
      else if (done) EXPECT_EQ(got, after[n]);
      else if (pending) EXPECT_EQ(got, before[n]);
      else EXPECT_EQ(got, before[n]);
    }
    std::vector<qelfix::Key> stored = qelfix::dumpIndexes();
    qelfix::close();
    std::vector<qelfix::Key> rebuilt = qelfix::rebuiltKeys("kat", "odbud");
    std::vector<qelfix::Key> diff;
    std::set_symmetric_difference(stored.begin(), stored.end(), rebuilt.begin(), rebuilt.end(),
                                  std::back_inserter(diff));
    int stray = 0;
    for (const qelfix::Key& k : diff) stray += std::get<2>(k) != doc;
    EXPECT_EQ(stray, 0) << stored.size() << " stored, " << rebuilt.size() << " rebuilt";
    if (HasFailure()) break;
  }
}

}  // namespace

}  // namespace docs_crash_test
