// GOZ end to end: the detailed check of the catalogue indexes and of the
// six indexes of the loans file, on fixture databases damaged page by page
// in the test, run headless as `GOZ kat /N /P /D` (the keys answer the
// questions that change an index, which /P does not answer).  After the run
// the files are opened and audited here: the tree check of every index, the
// key counts, the pages in use against the pages of the trees (no page
// left behind), and the block files' soundness.  The protocol is checked
// through goz.log, which /D fills with every protocol line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"
#include "storage/storetest.h"
#include "platform/dosfile.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "loans/lib/loansfile.h"
#include "indexpages.h"

namespace index_check_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n";

// The index names as the check logs them: 12 characters.
const std::string kAutor = "autor       ";
const std::string kTytul = "tytul       ";

// ------------------------------------------------------------- text

// A protocol text in IBM Latin 2 (CP852), as goz.log holds it; the table
// is written out here, apart from the program's.
std::string l2(const std::string& utf8) {
  static const std::map<std::string, char> letters = {
      {"ą", '\xA5'}, {"ć", '\x86'}, {"ę", '\xA9'}, {"ł", '\x88'}, {"ń", '\xE4'}, {"ó", '\xA2'},
      {"ś", '\x98'}, {"ź", '\xAB'}, {"ż", '\xBE'}, {"Ą", '\xA4'}, {"Ć", '\x8F'}, {"Ę", '\xA8'},
      {"Ł", '\x9D'}, {"Ń", '\xE3'}, {"Ó", '\xE0'}, {"Ś", '\x97'}, {"Ź", '\x8D'}, {"Ż", '\xBD'}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += utf8[i++];
      continue;
    }
    const std::string ch = utf8.substr(i, 2);
    out += letters.at(ch);
    i += 2;
  }
  return out;
}

// The lines of the log (its lines end in CR LF).
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t nl = text.find('\n', from);
    if (nl == std::string::npos) {
      if (from < text.size()) out.push_back(text.substr(from));
      return out;
    }
    size_t end = nl > from && text[nl - 1] == '\r' ? nl - 1 : nl;
    out.push_back(text.substr(from, end - from));
    from = nl + 1;
  }
}

// "" when the lines (UTF-8) appear in the log in this order, each as a
// whole line or, for a new entry, after its date and time.
std::string inOrder(const std::string& log, const std::vector<std::string>& expected) {
  const std::vector<std::string> got = lines(log);
  size_t at = 0;
  for (const std::string& e : expected) {
    const std::string want = l2(e);
    bool found = false;
    for (; at < got.size() && !found; ++at) {
      const std::string& g = got[at];
      found = g == want || (g.size() > want.size() && g.compare(g.size() - want.size(), want.size(), want) == 0 &&
                            g.compare(g.size() - want.size() - 2, 2, "  ") == 0);
    }
    if (!found) return "missing in order: [" + e + "]";
  }
  return "";
}

bool logHas(const std::string& log, const std::string& utf8) { return log.find(l2(utf8)) != std::string::npos; }

// ------------------------------------------------------- in the sandbox

// Runs f with the sandbox as the current directory, every file closed
// afterwards.
void inBox(const Sandbox& box, const std::function<void()>& f) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(box.dir().c_str()), 0);
  f();
  CLOSEG();
  ASSERT_EQ(chdir(old), 0);
}

// ------------------------------------------------------ the index files

using indexpages::pageOf;
using indexpages::pageOffset;
using indexpages::Tree;
using indexpages::treeOf;

// Keys of an index in order (key bytes and reference), through GETKEY.
std::vector<std::pair<std::string, int32_t>> keysOf(int32_t h, const char* sym) {
  std::vector<std::pair<std::string, int32_t>> out;
  const int di = SZUFI(h, sym);
  if (di < 0) return out;
  const size_t kb = static_cast<size_t>(metbpo[di].keyBytes);
  Bytes k(kMaxKey, 0), data(kMaxData, 0);
  int32_t ref = 0;
  int rc = GETKEY(h, sym, k.data(), &ref, 'A', nullptr, 0, data.data());
  while (rc == 0 && out.size() < 100000) {
    out.emplace_back(std::string(k.begin(), k.begin() + static_cast<long>(kb)), ref);
    rc = GETKEY(h, sym, k.data(), &ref, 'N', nullptr, 0, data.data());
  }
  return out;
}

// Records of an index file's directory (its chain from the header).
int32_t directoryRecords(const Bytes& file) {
  const storetest::RawHeader h = storetest::rawHeader(file);
  int32_t n = 0;
  for (int32_t r = h.firstDir; r > 0 && n < 1000; ++n) r = storetest::le32(pageOf(file, r, h.L), 0);
  return n;
}

// The audit of a closed index file: every index in syms checks sound
// (INFORi2) with the key count of its descriptor; the pages of the trees
// and the directory records are all the records in use, less `orphans`;
// the block file is sound.  "" or what is wrong.  keys receives the counts.
std::string audit(const std::string& file, const std::vector<std::string>& syms, int32_t orphans = 0,
                  std::map<std::string, int32_t>* keys = nullptr) {
  std::string sound = storetest::checkSound(file);
  if (!sound.empty()) return "unsound: " + sound;
  int32_t h = 0;
  if (OPENX(file.c_str(), 'R', &h) != 0) return "OPENX failed";
  int32_t pages = 0;
  std::string what;
  for (const std::string& sym : syms) {
    int32_t k = 0, p = 0;
    const int rc = INFORi2(0, h, sym.c_str(), &k, &p, 0, 0, 0);
    int32_t count = -1;
    INFORB(h, sym.c_str(), &count);
    if (rc != 0) what += sym + " check " + std::to_string(rc) + "; ";
    if (k != count) what += sym + " keys " + std::to_string(k) + " counted " + std::to_string(count) + "; ";
    if (keys) (*keys)[sym] = count;
    pages += p;
  }
  CLOSEX(h);
  const Bytes f = storetest::readFile(file);
  const int32_t records = storetest::rawHeader(f).records;
  const int32_t dir = directoryRecords(f);
  if (records != pages + dir + orphans)
    what += "records " + std::to_string(records) + " pages " + std::to_string(pages) + " directory " +
            std::to_string(dir);
  return what;
}

// ------------------------------------------------------- the loans file

const std::vector<std::string> kLoanSyms = {"PW", "LW", "PR", "LR", "ST", "SO"};

// "DD.MM.20YY" of a key's date.
std::string shown(const std::string& key) {
  return key.substr(4, 2) + "." + key.substr(2, 2) + ".20" + key.substr(0, 2);
}

// A loans file made by the loans library: its six indexes, and `history`
// loans on as many days, each with its LW, PW, open ST and SO entry.
void makeLoans(const std::string& file, int history) {
  ASSERT_EQ(file.substr(file.size() - 4), ".jox");
  ASSERT_EQ(loanstest::makeLoansFile(file.substr(0, file.size() - 4), history), "");
}

// ------------------------------------------------------ the catalogue

// A catalogue of n documents with author and title indexes (enough keys
// for trees of two levels and more).
std::string catalogue(int n) {
  std::string t = "index AU autor 30\nindex TY tytul 40\nfield 100\nsub a index AU\nfield 245\nsub a index TY\n";
  for (int i = 0; i < n; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "doc\n100 $a Autor%03d\n245 $a Tytul%03d\n", i, n - i);
    t += line;
  }
  return t;
}

class GozCheck : public ::testing::Test {
 protected:
  std::unique_ptr<Sandbox> box_;
  Sandbox& box() { return *box_; }

  void SetUp() override { fresh(); }
  // A new empty sandbox (each row of a table of cases takes one).
  void fresh() {
    box_ = std::make_unique<Sandbox>();
    box().write("qelv.hlp", kHelp);
  }

  void build(const std::string& text) {
    inBox(box(), [&] { ASSERT_EQ(qelfix::build("kat", text), ""); });
  }

  RunResult goz(const std::string& keys, int exitCode = 0) {
    RunResult r = box().run("GOZ", {"kat", "/N", "/P", "/D"}, keys);
    EXPECT_EQ(r.exit_code, exitCode) << r.screen_text();
    return r;
  }

  // Writes bytes into a page of a closed index file.
  void patch(const std::string& file, int32_t block, int32_t L, int32_t within, const Bytes& bytes) {
    Bytes f = storetest::readFile(box().path(file));
    for (size_t i = 0; i < bytes.size(); ++i) f.at(pageOffset(block, L, within) + i) = bytes[i];
    storetest::writeFile(box().path(file), f);
  }

  // Puts the keys of a page (of two keys or more) out of order: its first
  // two keys change places (the tree check's code 6).
  void disorder(const std::string& file, const Tree& t, int32_t block) {
    const Bytes f = storetest::readFile(box().path(file));
    const Bytes p = pageOf(f, block, t.L);
    ASSERT_GE(pgCount(p.data()), 2);
    const uint8_t* k0 = pgKey(p.data(), t.s, 0);
    const uint8_t* k1 = pgKey(p.data(), t.s, 1);
    patch(file, block, t.L, kPageHead + 8, Bytes(k1, k1 + t.s.kb));
    patch(file, block, t.L, kPageHead + t.s.e + 8, Bytes(k0, k0 + t.s.kb));
  }
};

// The root's children and the keys around them.
struct RootView {
  std::vector<int32_t> children;
  std::vector<std::string> keys;
};
RootView rootOf(const Sandbox& box, const std::string& file, const Tree& t) {
  RootView v;
  const Bytes f = storetest::readFile(box.path(file));
  const Bytes p = pageOf(f, t.d.root, t.L);
  const int32_t n = pgCount(p.data());
  for (int32_t i = 0; i <= n; ++i) v.children.push_back(pgLeft(p.data(), t.s, i));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* k = pgKey(p.data(), t.s, i);
    v.keys.emplace_back(k, k + t.s.kb);
  }
  return v;
}

// ------------------------------------------------------------ catalogue

// A broken page of the author index: T empties it, the second pass finds
// it correct with height 0, and the comparison with the documents fills it
// again in the same run; N, and Enter, leave it as it was.
TEST_F(GozCheck, BrokenIndexPageEmptiedOnTOnly) {
  struct Case {
    const char* keys;    // the answer typed
    const char* answer;  // the answer shown
    bool emptied;
  };
  for (const Case c : {Case{"T", "T", true}, Case{"N", "N", false}, Case{"\\ENTE", "N", false}}) {
    SCOPED_TRACE(c.keys);
    fresh();
    build(catalogue(60));
    Tree au, ty;
    std::vector<std::pair<std::string, int32_t>> tyKeys;
    inBox(box(), [&] {
      au = treeOf("kat.ind", "AU");
      ty = treeOf("kat.ind", "TY");
      int32_t h = 0;
      ASSERT_EQ(OPENX("kat.ind", 'R', &h), 0);
      tyKeys = keysOf(h, "TY");
      CLOSEX(h);
    });
    ASSERT_GT(au.d.root, 0);
    const RootView root = rootOf(box(), "kat.ind", au);
    ASSERT_GE(root.children.size(), 2u);
    ASSERT_NE(root.children[1], 0);
    disorder("kat.ind", au, root.children[1]);
    const Bytes broken = storetest::readFile(box().path("kat.ind"));

    // A broken index kept (N, Enter): the catalogue is not whole, exit 1.
    goz(std::string(c.keys) + "\n", c.emptied ? 0 : 1);
    const std::string log = box().read("goz.log");
    // The failed walk again, as a trace of the pages visited: a line per
    // page, a "*" per level and its block in 7 characters.
    char trace[3][16];
    std::snprintf(trace[0], sizeof trace[0], "*%7d", static_cast<int>(au.d.root));
    std::snprintf(trace[1], sizeof trace[1], "**%7d", static_cast<int>(root.children[0]));
    std::snprintf(trace[2], sizeof trace[2], "**%7d", static_cast<int>(root.children[1]));
    std::vector<std::string> want = {"Szczegółowe badanie indeksów", kAutor, trace[0], trace[1], trace[2],
                                     "                      indeks błędny (rc = 6)",
                                     "  Indeks błędny (rc = 6);",
                                     std::string("       czy usunąć treść indeksu [T/N, Enter = N]  ") + c.answer};
    if (c.emptied) {
      want.insert(want.end(), {"Indeks usunięty, należy go potem wypełnić", "Indeks należy wypełnić", kAutor,
                               "                      indeks poprawny  (Wys.: 0;    kl.:      0;    bl.:    0)"});
    }
    want.insert(want.end(), {kTytul, "  Indeks poprawny "});
    EXPECT_EQ(inOrder(log, want), "") << log;

    inBox(box(), [&] {
      // The database opens as the cataloguing program opens it.
      EXPECT_EQ(qelfix::open("kat", 'r'), 0);
      qelfix::close();
      if (c.emptied) {
        std::map<std::string, int32_t> keys;
        EXPECT_EQ(audit("kat.ind", {"00", "AU", "TY"}, 0, &keys), "");
        EXPECT_EQ(keys["AU"], 60);  // an author a document
        int32_t h = 0;
        ASSERT_EQ(OPENX("kat.ind", 'R', &h), 0);
        EXPECT_EQ(keysOf(h, "TY"), tyKeys);
        CLOSEX(h);
      } else {
        // The broken page and the index's descriptor stay as they were.
        const Bytes after = storetest::readFile("kat.ind");
        EXPECT_EQ(pageOf(after, root.children[1], au.L), pageOf(broken, root.children[1], au.L));
        const Tree again = treeOf("kat.ind", "AU");
        EXPECT_EQ(again.d.root, au.d.root);
        EXPECT_EQ(again.d.keys, au.d.keys);
      }
    });
  }
}

// The screen at the questions of the detailed check (the keys run out
// there): whether to check in detail, its keys and Enter's answer on a row
// below it; whether to empty the broken index, on a row below its name and
// code.  Each row whole within the 80 columns, also beside the answer T of
// the index-by-index check.
TEST_F(GozCheck, TheCheckQuestionsSayEnterWithinTheRow) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string keys;     // the answers before the emptying question
    const char* nameRow;  // the index's row
  };
  // Without /P each file's repair waits after its messages and asks whether
  // to check the chains (N).
  const std::string files = "x N x x N x x N x ";
  for (const Case& c : {Case{"under /P", {"kat", "/N", "/P"}, "", "   autor            Indeks błędny (rc = 6);"},
                        Case{"index by index", {"kat", "/N"}, files + "? T",
                             "   autor          T  Indeks błędny (rc = 6);"}}) {
    SCOPED_TRACE(c.what);
    fresh();
    build(catalogue(60));
    Tree au;
    inBox(box(), [&] { au = treeOf("kat.ind", "AU"); });
    const RootView root = rootOf(box(), "kat.ind", au);
    ASSERT_GE(root.children.size(), 2u);
    disorder("kat.ind", au, root.children[1]);
    if (c.args.size() == 2) {
      const RunResult asked = box().run("GOZ", c.args, files);
      EXPECT_EQ(asked.exit_code, qeltest::kKeysUsedUp);
      int at = 0;
      while (at < 24 && asked.row(at) != "Czy sprawdzić indeksy bardziej szczegółowo") ++at;
      ASSERT_LT(at, 24) << asked.screen_text();
      EXPECT_EQ(asked.row(at + 1), "       (T = TAK, N = NIE, ? = wyrywkowo, Enter = T)") << asked.screen_text();
    }
    const RunResult r = box().run("GOZ", c.args, c.keys);
    EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp);
    EXPECT_EQ(r.row(3), "Sprawdzanie indeksu:") << r.screen_text();
    int row = 4;
    if (c.args.size() == 2) {
      EXPECT_EQ(r.row(row++), "Dla każdego indeksu odpowiedz czy sprawdzać [T/N/Q, Enter = T]") << r.screen_text();
    }
    EXPECT_EQ(r.row(row), c.nameRow) << r.screen_text();
    EXPECT_EQ(r.row(row + 1), "       czy usunąć treść indeksu [T/N, Enter = N]") << r.screen_text();
  }
}

// The pages of an index's tree, walked in the raw file from its root.
void treePages(const Bytes& f, const Tree& t, int32_t block, std::set<int32_t>& out) {
  if (block <= 0 || !out.insert(block).second) return;
  const Bytes p = pageOf(f, block, t.L);
  const int32_t n = pgCount(p.data());
  for (int32_t i = 0; i <= n; ++i) treePages(f, t, pgLeft(p.data(), t.s, i), out);
}

// The records of the salvage file (its layout: "GOZ" 0x1A, i32 block, i16
// L, i16 name length, the name, the block's L + 10 bytes): the file name
// and block of each, with the block's bytes.
std::map<std::pair<std::string, int32_t>, Bytes> salvaged(const Bytes& s) {
  std::map<std::pair<std::string, int32_t>, Bytes> out;
  size_t p = 0;
  while (p + 12 <= s.size()) {
    EXPECT_EQ(std::string(s.begin() + static_cast<long>(p), s.begin() + static_cast<long>(p) + 4), "GOZ\x1A");
    const int32_t block = storetest::le32(s, p + 4);
    const size_t L = static_cast<size_t>(storetest::le16(s, p + 8));
    const size_t n = static_cast<size_t>(storetest::le16(s, p + 10));
    if (p + 12 + n + L + 10 > s.size()) break;
    std::string name(s.begin() + static_cast<long>(p + 12), s.begin() + static_cast<long>(p + 12 + n));
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    out[{name, block}] = Bytes(s.begin() + static_cast<long>(p + 12 + n), s.begin() + static_cast<long>(p + 22 + n + L));
    p += 12 + n + L + 10;
  }
  EXPECT_EQ(p, s.size());
  return out;
}

// The pages that emptying a broken index frees (an author index, and the
// loan history of a loans file) are first copied to the salvage file, each
// as it stood, and only they.
TEST_F(GozCheck, EmptiedIndexPagesAreInTheSalvageFile) {
  struct Case {
    const char* file;
    const char* sym;
    bool root;  // the root broken (else its second child)
  };
  for (const Case c : {Case{"kat.ind", "AU", false}, Case{"kat.jox", "ST", true}}) {
    SCOPED_TRACE(c.sym);
    fresh();
    build(catalogue(60));
    Tree t;
    inBox(box(), [&] {
      if (std::string(c.file) == "kat.jox") makeLoans("kat.jox", 700);
      t = treeOf(c.file, c.sym);
    });
    ASSERT_GT(t.d.root, 0);
    const RootView root = rootOf(box(), c.file, t);
    ASSERT_GE(root.children.size(), 2u);
    disorder(c.file, t, c.root ? t.d.root : root.children[1]);
    const Bytes broken = storetest::readFile(box().path(c.file));
    std::set<int32_t> pages;
    treePages(broken, t, t.d.root, pages);
    ASSERT_GT(pages.size(), 2u);

    goz("T\n");
    Bytes salvage;
    inBox(box(), [&] {
      // The salvage file's name is matched as the programs match names.
      ASSERT_TRUE(plat::exists("kat.goz")) << box().read("goz.log");
      salvage = storetest::readFile("kat.goz");
    });
    const auto saved = salvaged(salvage);
    std::set<int32_t> copied;
    for (const auto& [key, image] : saved) {
      EXPECT_EQ(key.first, c.file);
      copied.insert(key.second);
      const size_t off = 128 + static_cast<size_t>(key.second - 1) * static_cast<size_t>(t.L + 10);
      EXPECT_EQ(image, Bytes(broken.begin() + static_cast<long>(off), broken.begin() + static_cast<long>(off) + t.L + 10))
          << key.second;
    }
    EXPECT_EQ(copied, pages);
    EXPECT_TRUE(logHas(box().read("goz.log"), "Kopie zwalnianych stron indeksu")) << box().read("goz.log");
  }
}

// A link of the author index that leads to a page of the title index:
// emptying the author index frees its own pages only, and the title index
// keeps every key (the engine's emptying would free the title index's page
// and change its parent).
TEST_F(GozCheck, EmptyingLeavesAnotherIndexsPageAlone) {
  build(catalogue(60));
  Tree au, ty;
  std::vector<std::pair<std::string, int32_t>> tyKeys;
  inBox(box(), [&] {
    au = treeOf("kat.ind", "AU");
    ty = treeOf("kat.ind", "TY");
    int32_t h = 0;
    ASSERT_EQ(OPENX("kat.ind", 'R', &h), 0);
    tyKeys = keysOf(h, "TY");
    CLOSEX(h);
  });
  const RootView a = rootOf(box(), "kat.ind", au);
  const RootView t = rootOf(box(), "kat.ind", ty);
  ASSERT_GE(a.children.size(), 2u);
  ASSERT_NE(t.children.back(), 0);
  // The pages under the author root's last child, which the new link cuts
  // off.
  int32_t cutOff = 0;
  inBox(box(), [&] {
    int32_t h = 0, k = 0;
    ASSERT_EQ(OPENX("kat.ind", 'R', &h), 0);
    ASSERT_EQ(INFORi2(a.children.back(), h, "AU", &k, &cutOff, 1, 0, au.d.root), 0);
    CLOSEX(h);
  });
  ASSERT_GE(cutOff, 1);
  // The author root's last child becomes the title root's last child.
  Bytes link(4);
  const int32_t foreign = t.children.back();
  std::memcpy(link.data(), &foreign, 4);
  const int32_t n = static_cast<int32_t>(a.children.size()) - 1;
  patch("kat.ind", au.d.root, au.L, pgSlotOffset(au.s, n), link);

  goz("T\n");
  const std::string log = box().read("goz.log");
  EXPECT_EQ(inOrder(log, {kAutor, "  Indeks błędny (rc = 10);", "       czy usunąć treść indeksu [T/N, Enter = N]  T",
                          "Indeks należy wypełnić", kAutor,
                          "                      indeks poprawny  (Wys.: 0;    kl.:      0;    bl.:    0)", kTytul,
                          "  Indeks poprawny "}),
            "")
      << log;
  inBox(box(), [&] {
    // The author index's pages that the link no longer reaches stay behind.
    EXPECT_EQ(audit("kat.ind", {"00", "AU", "TY"}, cutOff), "");
    int32_t h = 0;
    ASSERT_EQ(OPENX("kat.ind", 'R', &h), 0);
    EXPECT_EQ(keysOf(h, "TY"), tyKeys);
    CLOSEX(h);
  });
}

// An index of the description that the index file does not hold.
TEST_F(GozCheck, IndexMissingFromTheIndexFile) {
  build(catalogue(8));
  inBox(box(), [&] {
    int32_t h = 0;
    ASSERT_EQ(OPENX("kat.ind", 'W', &h), 0);
    ASSERT_EQ(DELETX(h, "TY", 1), 0);
    ASSERT_EQ(CLOSEX(h), 0);
  });
  // The catalogue is not whole without it: the run ends with 1.
  goz("", 1);
  const std::string log = box().read("goz.log");
  EXPECT_EQ(inOrder(log, {kAutor, "  Indeks poprawny ", kTytul, "                      indeks błędny (rc = 2)",
                          "  Brak indeksu w zbiorze .ind; należy usunąć ten indeks",
                          "                   ze zbioru .org (programem NUX); naciśnij jakiś klawisz",
                          "   " + kTytul + "   brak indeksu w zbiorze .ind; usuń go z opisu bazy"}),
            "")
      << log;
  EXPECT_FALSE(logHas(log, "czy usunąć treść indeksu"));
}

// With /N /P nothing waits for a key: a description the check cannot read
// (its structure, or its index table, cut to ten bytes, which the block
// repair does not look into) ends the check with the core's message and a
// protocol line, and the run goes on to its end on an empty key file.
TEST_F(GozCheck, UnreadableDescriptionEndsTheCheckWithoutAKey) {
  const struct {
    const char* what;
    int32_t OrgRecord::*record;
  } cases[] = {{"structure", &OrgRecord::structRec}, {"index table", &OrgRecord::indexRec}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    build(catalogue(8));
    inBox(box(), [&] {
      int32_t h = 0, bl = 0;
      ASSERT_EQ(OPENF("kat.org", 'W', &h, &bl), ST_OK);
      uint8_t o[kOrgSize];
      int32_t len = kOrgSize;
      ASSERT_EQ(GETREC(h, kOrgRecordNo, o, &len), ST_OK);
      OrgRecord r;
      ASSERT_TRUE(unpackOrgRecord(o, r));
      const uint8_t shortRecord[10] = {};
      ASSERT_EQ(PUTREC(h, r.*c.record, shortRecord, sizeof shortRecord), ST_OK);
      ASSERT_EQ(CLOSEF(h), ST_OK);
    });
    // The keys cannot be compared without the description: the run says
    // to restore the description file and ends with 1.
    const RunResult r = goz("", 1);
    EXPECT_FALSE(r.screen_contains("naciśnij")) << r.screen_text();
    const std::string log = box().read("goz.log");
    EXPECT_TRUE(logHas(log, "BŁĄD PRZY OTW. ZBIORU")) << log;
    EXPECT_TRUE(logHas(log, "Zbiór kat.org nie został naprawiony: opisu bazy nie można odczytać")) << log;
    EXPECT_FALSE(logHas(log, "Szczegółowe badanie indeksów")) << log;
    EXPECT_TRUE(logHas(log, "Zamknięcie logu")) << log;
  }
}

// A description with only the hierarchy index.
TEST_F(GozCheck, NoIndexes) {
  build("field 100\nsub a\ndoc\n100 $a Tekst\n");
  goz("");
  const std::string log = box().read("goz.log");
  EXPECT_TRUE(logHas(log, "Indeksów brak\r\n")) << log;
  EXPECT_FALSE(logHas(log, "Szczegółowe badanie indeksów"));
}

// A database without a loans file: no protocol line and no question of it.
TEST_F(GozCheck, NoLoansFile) {
  build(catalogue(8));
  goz("");
  const std::string log = box().read("goz.log");
  EXPECT_FALSE(logHas(log, ".jox")) << log;
  EXPECT_FALSE(logHas(log, "JOX")) << log;
}

// ------------------------------------------------------------ loans file

// A sound loans file: every index reported correct.
TEST_F(GozCheck, SoundLoansFile) {
  build(catalogue(8));
  inBox(box(), [&] { makeLoans("kat.jox", 120); });
  goz("");
  const std::string log = box().read("goz.log");
  std::vector<std::string> want = {"Poprawianie zbioru kat.jox", "Czy sprawdzić indeksy JOXa bardziej szczegółowo (T = TAK, N = NIE, Enter = T)  T",
                                   "Szczegółowe badanie indeksów JOX"};
  for (const std::string& s : kLoanSyms) want.insert(want.end(), {s, "  Indeks poprawny "});
  EXPECT_EQ(inOrder(log, want), "") << log;
  inBox(box(), [&] { EXPECT_EQ(audit("kat.jox", kLoanSyms), ""); });
}

// A broken leaf of ST or SO below the root: T rebuilds the index from the
// entries kept, reports the span of dates lost and checks it again; the
// other entries all stay, no page is left behind.  N to the rebuild and N
// to the emptying leave the file as it was, and the run ends with 1.
TEST_F(GozCheck, BrokenStatisticsPageRebuiltOnT) {
  struct Case {
    const char* sym;
    bool rebuild;
  };
  for (const Case c : {Case{"SO", true}, Case{"ST", true}, Case{"SO", false}}) {
    SCOPED_TRACE(std::string(c.sym) + (c.rebuild ? " T" : " N"));
    fresh();
    build(catalogue(8));
    Tree t;
    std::vector<std::pair<std::string, int32_t>> before, others;
    inBox(box(), [&] {
      makeLoans("kat.jox", 700);
      t = treeOf("kat.jox", c.sym);
      int32_t h = 0;
      ASSERT_EQ(OPENX("kat.jox", 'R', &h), 0);
      before = keysOf(h, c.sym);
      others = keysOf(h, c.sym[1] == 'O' ? "ST" : "SO");
      CLOSEX(h);
    });
    ASSERT_EQ(before.size(), 700u);
    const RootView root = rootOf(box(), "kat.jox", t);
    ASSERT_GE(root.children.size(), 3u);
    const int32_t leaf = root.children[1];
    ASSERT_NE(leaf, 0);
    // The keys under the broken child are lost: those between the root's
    // first two keys (the child is a leaf in a tree of two levels, or the
    // top of a subtree in a deeper one).
    std::vector<std::pair<std::string, int32_t>> kept;
    for (const auto& k : before)
      if (k.first <= root.keys[0] || k.first >= root.keys[1]) kept.push_back(k);
    ASSERT_LT(kept.size(), before.size());
    disorder("kat.jox", t, leaf);
    const Bytes broken = storetest::readFile(box().path("kat.jox"));

    // N and N leave the index broken: the run ends with 1.
    goz(c.rebuild ? "T\n" : "N\nN\n", c.rebuild ? 0 : 1);
    const std::string log = box().read("goz.log");
    if (c.rebuild) {
      EXPECT_EQ(inOrder(log, {"Szczegółowe badanie indeksów JOX", c.sym, "                      indeks błędny (rc = 6)",
                              "  Indeks błędny (rc = 6)",
                              "Czy naprawić indeks usuwając część informacji ze statystyki [T/N, Enter = N]  T",
                              "Usuwamy część informacji z okresu: " + shown(root.keys[0]) + " - " +
                                  shown(root.keys[1]),
                              "Indeks poprawiono",
                              "Usunięto jeden blok", c.sym}),
                "")
          << log;
      // ST holds the loans' open entries (every entry of the fixture is
      // one): those the cut page held are put back from the loans in the
      // same run.
      const bool history = c.sym[1] == 'T';
      if (history) {
        EXPECT_TRUE(logHas(log, "Do historii dopisano zapisy otwartych wypożyczeń:")) << log;
      }
      char counted[64];
      std::snprintf(counted, sizeof counted, "kl.:%7d;", static_cast<int>(history ? before.size() : kept.size()));
      EXPECT_TRUE(logHas(log, counted)) << log;
      inBox(box(), [&] {
        std::map<std::string, int32_t> keys;
        EXPECT_EQ(audit("kat.jox", kLoanSyms, 0, &keys), "");
        int32_t h = 0;
        ASSERT_EQ(OPENX("kat.jox", 'R', &h), 0);
        EXPECT_EQ(keysOf(h, c.sym), history ? before : kept);
        EXPECT_EQ(keysOf(h, c.sym[1] == 'O' ? "ST" : "SO"), others);
        CLOSEX(h);
      });
    } else {
      EXPECT_EQ(inOrder(log, {"Czy naprawić indeks usuwając część informacji ze statystyki [T/N, Enter = N]  N",
                              "UWAGA: indeks można teraz usunąć, ale jego ponowne wypełnienie",
                              "       jest niemożliwe; czy usunąć treść indeksu [T/N, Enter = N]  N"}),
                "")
          << log;
      EXPECT_FALSE(logHas(log, "Usuwamy"));
      inBox(box(), [&] {
        const Bytes after = storetest::readFile("kat.jox");
        EXPECT_EQ(pageOf(after, leaf, t.L), pageOf(broken, leaf, t.L));
        EXPECT_EQ(pageOf(after, t.d.root, t.L), pageOf(broken, t.d.root, t.L));
        EXPECT_EQ(treeOf("kat.jox", c.sym).d.keys, t.d.keys);
      });
    }
  }
}

// A broken root of ST (its keys out of order, or its symbol damaged): no
// rebuild is offered, only emptying, with the warning that the history
// cannot be filled again; T empties it and frees all its pages.
TEST_F(GozCheck, BrokenStatisticsRootOnlyEmptied) {
  struct Case {
    bool symbol;
    int code;
  };
  for (const Case c : {Case{false, 6}, Case{true, 9}}) {
    SCOPED_TRACE(c.code);
    fresh();
    build(catalogue(8));
    Tree t;
    inBox(box(), [&] {
      makeLoans("kat.jox", 700);
      // And the history of five returned loans: nothing gives them back.
      int32_t h = 0;
      ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
      for (int i = 0; i < 5; ++i) {
        uint8_t key[77] = {};
        std::snprintf(reinterpret_cast<char*>(key), sizeof key, "2501%02d2502%02dzwrocona%03d", i + 1, i + 1, i);
        static const uint8_t noData[1] = {0};
        ASSERT_EQ(ADDKEY(h, "ST", key, 1, noData), 0);
      }
      ASSERT_EQ(CLOSEX(h), 0);
      t = treeOf("kat.jox", "ST");
    });
    ASSERT_GT(t.d.root, 0);
    // A page: parent (4 bytes), entry count (2), the index's symbol (2).
    if (c.symbol) patch("kat.jox", t.d.root, t.L, 6, Bytes{'#', '#'});
    else disorder("kat.jox", t, t.d.root);
    goz("T\n");
    const std::string log = box().read("goz.log");
    const std::string code = "(rc = " + std::to_string(c.code);
    // Emptied, it takes the open entries of the loans again in the same
    // run (every entry of the fixture is one): the history agrees with the
    // loans, and the run ends with 0.
    EXPECT_EQ(inOrder(log, {"ST", "  Indeks błędny " + code + ")",
                            "UWAGA: indeks można teraz usunąć, ale jego ponowne wypełnienie",
                            "       jest niemożliwe; czy usunąć treść indeksu [T/N, Enter = N]  T",
                            "Do historii dopisano zapisy otwartych wypożyczeń:    700",
                            "Zapisów historii zwróconych wypożyczeń nie można odtworzyć:      5", "Indeks usunięty",
                            "Indeks usunięty", "ST", "  Indeks poprawny ", "SO", "  Indeks poprawny ",
                            "  Historia zgodna z wypożyczeniami "}),
              "")
        << log;
    EXPECT_FALSE(logHas(log, "Czy naprawić indeks")) << log;
    inBox(box(), [&] {
      std::map<std::string, int32_t> keys;
      EXPECT_EQ(audit("kat.jox", kLoanSyms, 0, &keys), "");
      EXPECT_EQ(keys["ST"], 700);
      EXPECT_EQ(keys["SO"], 700);
    });
  }
}

// A broken page of LW: only emptying, with the warning that JOX may not be
// able to fill it again.
TEST_F(GozCheck, BrokenLoanIndexOnlyEmptied) {
  build(catalogue(8));
  Tree t;
  inBox(box(), [&] {
    makeLoans("kat.jox", 10);
    t = treeOf("kat.jox", "LW");
  });
  disorder("kat.jox", t, t.d.root);
  // Emptied beside its sound twin: the run ends with 1 until JOXADM's
  // check refills it.
  goz("T\n", 1);
  const std::string log = box().read("goz.log");
  EXPECT_EQ(inOrder(log, {"LW", "  Indeks błędny (rc = 6)",
                          "UWAGA: indeks można teraz usunąć, ale jego ponowne wypełnienie (przez program",
                          "       JOX) może okazać się niemożliwe;",
                          "       czy usunąć treść indeksu [T/N, Enter = N]  T",
                          "Indeks usunięty, należy go potem wypełnić",
                          "Indeks należy wypełnić sprawdzeniem w programie JOXADM", "LW", "  Indeks poprawny ",
                          "Indeksy LW usunięte, należy je wypełnić programem JOXADM"}),
            "")
      << log;
  inBox(box(), [&] { EXPECT_EQ(audit("kat.jox", kLoanSyms), ""); });
}

// The three mends of the loans check on a disk that refuses a write (an
// I/O error: a full disk's write is tried again once journals closed in
// the background have given their space back): the rebuild of a broken
// statistics page, the emptying of a broken root and the key count set
// right, each with the write that fails swept over every write of the
// loans file and of its journal.  A run whose write failed says to run GOZ
// again and ends with 1, every index as before the mend (the mended one
// too) where the mend was not made; the next run mends it.  A run past the
// last write mends it at once.
TEST_F(GozCheck, LoansMendsOnADiskThatRefusesAWrite) {
  struct Row {
    const char* name;
    int history;  // loans in the file
    const char* sym;
    std::function<void(const Tree&)> damage;  // in the sandbox's directory
    const char* done;                         // the protocol line of the mend
  };
  const Row rows[] = {
      {"rebuild", 200, "SO",
       [&](const Tree& t) { disorder("kat.jox", t, rootOf(box(), "kat.jox", t).children[1]); },
       "Indeks poprawiono"},
      {"emptying", 120, "ST", [&](const Tree& t) { disorder("kat.jox", t, t.d.root); }, "Indeks usunięty"},
      {"count", 120, "SO",
       [](const Tree&) {
         int32_t h = 0;
         ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
         int idx = 0, di = 0;
         ASSERT_EQ(btIndexOf(h, "SO", true, &idx, &di), 0);
         metbpo[di].keys += 1;
         ASSERT_EQ(CLOSEX(h), 0);
       },
       "Liczbę kluczy poprawiono"},
  };
  const char* const kFiles[] = {"kat.baz", "kat.ind", "kat.org", "kat.jox"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    build(catalogue(8));
    Tree t;
    std::map<std::string, int32_t> before;
    inBox(box(), [&] {
      makeLoans("kat.jox", row.history);
      EXPECT_EQ(audit("kat.jox", kLoanSyms, 0, &before), "");
      t = treeOf("kat.jox", row.sym);
    });
    inBox(box(), [&] { row.damage(t); });
    std::map<std::string, Bytes> damaged;
    for (const char* f : kFiles) damaged[f] = storetest::readFile(box().path(f));
    for (const char* file : {"kat.jox", "kat.jo~"}) {
      bool past = false;
      for (int nth = 1; nth <= 400 && !past; ++nth) {
        SCOPED_TRACE(std::string("write ") + std::to_string(nth) + " of " + file);
        for (const auto& [f, bytes] : damaged) storetest::writeFile(box().path(f), bytes);
        for (const char* f : {"kat.jo~", "kat.goz", "goz.log", "hit", "kat.jo~.goz"}) ::unlink(box().path(f).c_str());
        qeltest::RunOptions failing;
        failing.write_fault = std::string(file) + ":" + std::to_string(EIO) + ":" + std::to_string(nth);
        failing.env = {{"QEL_FAULT_MARK", box().path("hit")}};
        const RunResult r = box().run("GOZ", {"kat", "/N", "/P", "/D"}, "T\n", failing);
        past = !box().exists("hit");
        const std::string log = box().read("goz.log");
        std::map<std::string, int32_t> keys;
        if (past) {
          EXPECT_EQ(r.exit_code, 0) << r.screen_text();
          EXPECT_TRUE(logHas(log, row.done)) << log;
          inBox(box(), [&] { EXPECT_EQ(audit("kat.jox", kLoanSyms, 0, &keys), ""); });
          continue;
        }
        EXPECT_EQ(r.exit_code, 1) << log;
        EXPECT_TRUE(logHas(log, "Uruchom program GOZ ponownie")) << log;
        if (!logHas(log, row.done)) {
          // Not mended: every index as before the mend, the file sound or
          // left marked open for the next run.
          inBox(box(), [&] {
            if (storetest::rawHeader(storetest::readFile("kat.jox")).state != 'Z') return;
            int32_t h = 0;
            ASSERT_EQ(OPENX("kat.jox", 'R', &h), 0);
            for (const std::string& sym : kLoanSyms) {
              int32_t count = -1;
              INFORB(h, sym.c_str(), &count);
              const bool counted = std::string(row.name) == "count" && sym == "SO";
              EXPECT_EQ(count, before[sym] + (counted ? 1 : 0)) << sym;
            }
            CLOSEX(h);
          });
        }
        ::unlink(box().path("goz.log").c_str());
        const RunResult again = box().run("GOZ", {"kat", "/N", "/P", "/D"}, "T\n");
        EXPECT_EQ(again.exit_code, 0) << again.screen_text();
        inBox(box(), [&] { EXPECT_EQ(audit("kat.jox", kLoanSyms, 0, &keys), ""); });
        EXPECT_EQ(keys["PW"], before["PW"]);
        // Emptied, ST takes the loans' open entries again (every entry of
        // the fixture is one).
        if (std::string(row.name) == "emptying") {
          EXPECT_EQ(keys["ST"], before["ST"]);
        }
      }
      EXPECT_TRUE(past);
    }
  }
}

// The loans file's block layer: a wrong block count in its header is
// mended as in the database's files, without the question whether to check
// the record chains (an index file's records are pages).
TEST_F(GozCheck, LoansFileBlockLayerRepaired) {
  build(catalogue(8));
  int32_t blocks = 0;
  inBox(box(), [&] {
    makeLoans("kat.jox", 120);
    Bytes f = storetest::readFile("kat.jox");
    blocks = storetest::rawHeader(f).blocks;
    storetest::setLe32(f, 0, blocks + 2);
    storetest::writeFile("kat.jox", f);
  });
  goz("");
  const std::string log = box().read("goz.log");
  char count[128];
  std::snprintf(count, sizeof count, "Niepoprawna liczba rekordów w zbiorze: jest %7d, poprawiono na %7d",
                static_cast<int>(blocks + 2), static_cast<int>(blocks));
  // No journal beside the file: none to remove is named.
  EXPECT_EQ(inOrder(log, {"Poprawianie zbioru kat.jox", count, "Zbiór jest odtworzony",
                          "Czy sprawdzić indeksy bardziej szczegółowo",
                          "       (T = TAK, N = NIE, ? = wyrywkowo, Enter = T)  T"}),
            "")
      << log;
  const size_t jox = log.find(l2("Poprawianie zbioru kat.jox"));
  ASSERT_NE(jox, std::string::npos);
  EXPECT_EQ(log.find(l2("czy sprawdzać"), jox), std::string::npos) << log;
  inBox(box(), [&] { EXPECT_EQ(audit("kat.jox", kLoanSyms), ""); });
}

// A loans file or an index file that another program holds open for
// writing is left alone by the checks too (they would wait for the writer
// otherwise), and GOZ goes on to its end.
TEST_F(GozCheck, FileOfALiveWriterLeftAlone) {
  for (const std::string file : {"kat.jox", "kat.ind"}) {
    SCOPED_TRACE(file);
    fresh();
    build(catalogue(8));
    int held = -1;
    Bytes before;
    inBox(box(), [&] {
      makeLoans("kat.jox", 50);
      storetest::setState(file, 'M');
      held = plat::open(file, O_RDWR);
      ASSERT_GE(held, 0);
      ASSERT_EQ(btTakeWriteLock(held), 0);
      before = storetest::readFile(file);
    });
    qeltest::RunOptions options;
    options.timeout_seconds = 30;
    const RunResult r = box().run("GOZ", {"kat", "/N", "/P", "/D"}, "", options);
    EXPECT_FALSE(r.timed_out);
    // Not checked: the run says to run GOZ again once the writer ends, and
    // ends with 1.
    EXPECT_EQ(r.exit_code, 1);
    const std::string log = box().read("goz.log");
    EXPECT_TRUE(logHas(log, "gdy program, który go zapisuje, zakończy pracę")) << log;
    const std::string busy = l2("Zbiór jest zapisywany przez inny program - pominięto");
    size_t times = 0;
    for (size_t at = log.find(busy); at != std::string::npos; at = log.find(busy, at + 1)) ++times;
    EXPECT_GE(times, 2u) << log;  // its repair and its check
    EXPECT_EQ(storetest::diff(storetest::readFile(box().path(file)), before), "");
    inBox(box(), [&] {
      storetest::setState(file, 'Z');
      plat::close_settled(held);
    });
  }
}

// The screen of the loans index check at the rebuild's question (the keys
// run out there): the title, the head of the protocol, a row per index and
// the warning about F10.
TEST_F(GozCheck, LoansCheckScreenAtTheRebuildQuestion) {
  build(catalogue(8));
  Tree t;
  inBox(box(), [&] {
    makeLoans("kat.jox", 300);
    t = treeOf("kat.jox", "SO");
  });
  disorder("kat.jox", t, rootOf(box(), "kat.jox", t).children[1]);
  const RunResult r = box().run("GOZ", {"kat", "/N", "/P"}, "");
  EXPECT_EQ(r.exit_code, 86);  // waiting for the answer
  // The title " SPRAWDZANIE INDEKSÓW " from column 29.
  EXPECT_EQ(r.row(1), std::string(30, ' ') + "SPRAWDZANIE INDEKSÓW") << r.screen_text();
  EXPECT_EQ(r.row(3), "Sprawdzanie indeksu:");
  const char* const indexes[] = {"PW", "LW", "PR", "LR", "ST"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r.row(4 + i), std::string("   ") + indexes[i] + "    Indeks poprawny") << i;
  EXPECT_EQ(r.row(9), "   SO    Indeks błędny (rc = 6)");
  EXPECT_EQ(r.row(10), "Czy naprawić indeks usuwając część informacji ze statystyki [T/N, Enter = N]");
  EXPECT_EQ(r.row(22), "UWAGA: Sprawdzanie każdego indeksu może trwać kilka minut; naciśnięcie F10");
  EXPECT_EQ(r.row(23), "       umożliwi przerwanie programu po sprawdzeniu opracowywanego indeksu");
  EXPECT_NE(r.attr(22, 0), r.attr(22, 10));  // "UWAGA:" stands out
}

// "?" to the detailed check asks index by index: T checks one, Q ends the
// check (the database is still closed and the end still waits for a key).
TEST_F(GozCheck, AskingIndexByIndex) {
  build(catalogue(8));
  // Without /P each file's repair waits after its messages and asks
  // whether to check the chains (N); then "?", T for autor, Q for tytul,
  // the key at the end of the check and at the end of the database.
  const std::string file = "x N x ";
  const RunResult r = box().run("GOZ", {"kat", "/N", "/D"}, file + file + file + "? T Q x x");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string log = box().read("goz.log");
  EXPECT_EQ(inOrder(log, {"Czy sprawdzić indeksy bardziej szczegółowo",
                          "       (T = TAK, N = NIE, ? = wyrywkowo, Enter = T)  ?",
                          "Dla każdego indeksu odpowiedz czy sprawdzać [T/N/Q, Enter = T]", kAutor, "T", "  Indeks poprawny ",
                          kTytul, "Q", "Zamknięcie logu"}),
            "")
      << log;
  // tytul was not checked.
  const size_t at = log.find(l2(kTytul));
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(log.find("indeks poprawny", at), std::string::npos) << log;
}

}  // namespace

}  // namespace index_check_e2e_test
