// GOZ over a header whose block length is wrong, alone or with another
// field, and over files cut short inside a block, on two databases: a
// catalogue of documents of several blocks and the demo catalogue (one
// block a document, a file of 35 blocks).  The block length a repair takes
// must be the one the file was written with: every document its blocks
// hold reads back byte for byte, every index holds exactly the keys the
// documents give, every file is sound, and a second run changes no byte.
// A description cut past the records it needs is refused as it lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/storetest.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "gozhelp.h"

namespace length_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";

// The two databases: the demo catalogue as its builder makes it, and a
// catalogue of 50 documents, most of three or four blocks.
enum class Base { kCatalogue, kDemo };

std::string catalogueText() {
  std::string t = gozhelp::kDescription;
  char line[96];
  for (int i = 0; i < 50; ++i) {
    std::snprintf(line, sizeof line, "doc\n245 $a Tytul %02d\n100 $a Autor %02d\n", i, i % 7);
    t += line;
    if (i % 5 != 0) t += "500 $a " + gozhelp::longText(1100 + 97 * static_cast<size_t>(i % 4), 'a' + i % 26) + "\n";
  }
  return t;
}

Bytes rd(const std::string& f) { return storetest::readFile(f); }
void wr(const std::string& f, const Bytes& b) { storetest::writeFile(f, b); }

// The database as made: its name, its files, every document, its keys.
struct Db {
  std::string name;
  std::map<std::string, Bytes> files;  // by extension
  std::map<int32_t, Bytes> docs;
  std::vector<qelfix::Key> keys;
  std::string file(const char* ext) const { return name + "." + ext; }
};

const char* const kExts[] = {"baz", "ind", "org"};

using gozhelp::recordsOf;

std::map<int32_t, Bytes> records(const std::string& file) {
  if (storetest::checkSound(file) != "") return {};
  return recordsOf(rd(file));
}

Db make(const Sandbox& box, Base base) {
  Db db;
  box.write("qelv.hlp", kHelp);
  if (base == Base::kDemo) {
    EXPECT_TRUE(qeltest::buildDemo(box, "qeldemo"));
    db.name = "katalog";
  } else {
    box.mkdir("TMP");
    db.name = "kat";
    qeltest::inDir(box, [&] {
      EXPECT_EQ(qelfix::build("kat", catalogueText()), "");
      return 0;
    });
  }
  qeltest::inDir(box, [&] {
    for (const char* e : kExts) db.files[e] = rd(db.file(e));
    db.docs = records(db.file("baz"));
    db.keys = qelfix::rebuiltKeys(db.name, "scr");
    for (const char* e : kExts) plat::remove(std::string("scr.") + e);
    return 0;
  });
  return db;
}

// ------------------------------------------------------------- damage

void setL(const std::string& f, int16_t L) {
  Bytes b = rd(f);
  storetest::setLe16(b, 20, L);
  wr(f, b);
}
void setBlocks(const std::string& f, int32_t n) {
  Bytes b = rd(f);
  storetest::setLe32(b, 0, n);
  wr(f, b);
}
int32_t blocksOf(const std::string& f) { return storetest::rawHeader(rd(f)).blocks; }
int16_t lengthOf(const std::string& f) { return storetest::rawHeader(rd(f)).L; }

// The smallest k from 2 to 8 that divides the file's block count: read
// with blocks k times as long, the file holds blocks / k of them whole.
int32_t factorOf(const std::string& f) {
  const int32_t n = blocksOf(f);
  for (int32_t k = 2; k <= 8; ++k)
    if (n % k == 0) return k;
  ADD_FAILURE() << f << ": no factor from 2 to 8 divides " << n;
  return 1;
}

// The file cut inside the block half-way through it.
void cutHalfWay(const std::string& f) {
  Bytes b = rd(f);
  const storetest::RawHeader h = storetest::rawHeader(b);
  const size_t bb = static_cast<size_t>(h.L) + 10;
  b.resize(128 + static_cast<size_t>(h.blocks / 2) * bb + bb / 2);
  wr(f, b);
}

struct Row {
  const char* name;
  std::function<void(const Db&)> damage;  // in the sandbox's folder
  // The file cut (its records past the cut gone), "" none.
  const char* cut = "";
  // The index file is emptied and its indexes filled again from the
  // documents: the demo's duplicates index, which no element feeds, stays
  // empty, is named, and the run ends with 1.
  bool emptiesIndexFile = false;
};


const Row kRows[] = {
    // The pairs: a file left open without a journal whose block length lost
    // two, and a block length of k blocks with the block count k times
    // smaller, both agreeing with the file's length.
    {"OpenWithBlockLength500",
     [](const Db& d) {
       setL(d.file("baz"), 500);
       storetest::setState(d.file("baz").c_str(), 'M');
     }},
    {"BlockLengthAndCountAgreeing",
     [](const Db& d) {
       const int32_t k = factorOf(d.file("baz"));
       const int32_t n = blocksOf(d.file("baz"));
       setL(d.file("baz"), static_cast<int16_t>(k * (lengthOf(d.file("baz")) + 10) - 10));
       setBlocks(d.file("baz"), n / k);
     }},
    // One field, and two fields at once.
    {"BlockLength504", [](const Db& d) { setL(d.file("baz"), 504); }},
    {"BlockLength0", [](const Db& d) { setL(d.file("baz"), 0); }},
    {"IndexBlockLengthTripled", [](const Db& d) { setL(d.file("ind"), static_cast<int16_t>(3 * lengthOf(d.file("ind")))); }},
    {"BothBlockLengthsTripled",
     [](const Db& d) {
       setL(d.file("baz"), static_cast<int16_t>(3 * lengthOf(d.file("baz"))));
       setL(d.file("ind"), static_cast<int16_t>(3 * lengthOf(d.file("ind"))));
     }},
    {"TypeBAndBlockLength504",
     [](const Db& d) {
       Bytes b = rd(d.file("baz"));
       b[29] = 'B';
       storetest::setLe16(b, 20, 504);
       wr(d.file("baz"), b);
     }},
    {"BlockLength0AndBlockCountUp",
     [](const Db& d) {
       setL(d.file("baz"), 0);
       setBlocks(d.file("baz"), blocksOf(d.file("baz")) + 5);
     }},
    {"IndexBlockLengthUpAndNoDirectory",
     [](const Db& d) {
       Bytes b = rd(d.file("ind"));
       storetest::setLe16(b, 20, static_cast<int16_t>(storetest::le16(b, 20) + 2));
       storetest::setLe32(b, 8, 0);
       wr(d.file("ind"), b);
     },
     "", true},
    // Cut inside a block half-way through the file.
    {"DocumentFileCut", [](const Db& d) { cutHalfWay(d.file("baz")); }, "baz"},
    {"IndexFileCut", [](const Db& d) { cutHalfWay(d.file("ind")); }, "ind", true},
    {"DescriptionFileCut", [](const Db& d) { cutHalfWay(d.file("org")); }, "org"},
};

struct Param {
  Base base;
  Row row;
};

void PrintTo(const Param& p, std::ostream* os) { *os << p.row.name; }

std::vector<Param> params() {
  std::vector<Param> out;
  for (Base b : {Base::kCatalogue, Base::kDemo})
    for (const Row& r : kRows) out.push_back({b, r});
  return out;
}

// The records of the original file that lie whole in the blocks the cut
// left (the block cut through is not whole), and those that do not.
void splitByCut(const Bytes& original, size_t kept, const std::map<int32_t, Bytes>& recs,
                std::map<int32_t, Bytes>* whole, std::map<int32_t, Bytes>* gone) {
  const storetest::RawHeader h = storetest::rawHeader(original);
  const int64_t full = (static_cast<int64_t>(kept) - 128) / (h.L + 10);
  for (const auto& [n, rec] : recs) {
    bool inside = true;
    for (int32_t b = n; b != 0 && inside; b = storetest::rawBlock(original, b, h.L).next) inside = b <= full;
    (inside ? *whole : *gone)[n] = rec;
  }
}

// After the first run (in the sandbox's folder): every file sound with its
// block length, the records whole in what a cut left read back, the others
// gone, the documents kept, the keys those of the documents there are.
void expectMended(const Param& p, const Db& db, const std::map<std::string, Bytes>& damaged) {
  for (const char* e : kExts) ASSERT_EQ(storetest::checkSound(db.file(e).c_str()), "") << e;
  for (const char* e : kExts) EXPECT_EQ(lengthOf(db.file(e)), storetest::rawHeader(db.files.at(e)).L) << e;
  // What a cut left: the records whole in the blocks before the cut read
  // back, those past it are gone.
  std::map<int32_t, Bytes> whole = db.docs;
  const std::string cut = p.row.cut;
  // (An index file cut is emptied and filled again: its pages are not
  // kept, its keys are.)
  if (!cut.empty() && cut != "ind") {
    std::map<int32_t, Bytes> in, out;
    splitByCut(db.files.at(cut), damaged.at(cut).size(), recordsOf(db.files.at(cut)), &in, &out);
    const std::map<int32_t, Bytes> now = records(db.file(cut.c_str()));
    for (const auto& [n, rec] : in) {
      const auto it = now.find(n);
      EXPECT_TRUE(it != now.end() && it->second == rec) << cut << " record " << n << " lost";
    }
    int32_t lost = 0;
    for (const auto& [n, rec] : out) {
      const auto it = now.find(n);
      if (it == now.end() || it->second != rec) ++lost;
    }
    EXPECT_GT(lost, 0) << "the cut took no record of " << cut;
    if (cut == "baz") whole = in;
  }
  // The documents: those kept read back byte for byte, no other appears.
  const std::map<int32_t, Bytes> now = records(db.file("baz"));
  for (const auto& [n, rec] : whole) {
    const auto it = now.find(n);
    EXPECT_TRUE(it != now.end() && it->second == rec) << "document " << n << " lost or changed";
  }
  for (const auto& [n, rec] : now) EXPECT_TRUE(db.docs.count(n) != 0) << "document " << n << " appeared";
  if (cut.empty() || cut == "ind") {
    EXPECT_EQ(now.size(), db.docs.size());
  }
  // Every index holds the keys of the documents there are.
  if (cut.empty() || cut == "ind") {
    ASSERT_EQ(qelfix::open(db.name, 'r'), 0);
    EXPECT_EQ(qelfix::dumpIndexes(), db.keys);
    qelfix::close();
  } else if (cut == "baz") {
    ASSERT_EQ(qelfix::open(db.name, 'r'), 0);
    const std::vector<qelfix::Key> held = qelfix::dumpIndexes();
    qelfix::close();
    EXPECT_EQ(held, qelfix::rebuiltKeys(db.name, "scr"));
    for (const char* e : kExts) plat::remove(std::string("scr.") + e);
  }
  EXPECT_EQ(gozhelp::treesSound(db.name), "");
}

class GozLength : public ::testing::TestWithParam<Param> {};

TEST_P(GozLength, EveryDocumentItsBlocksHoldIsKept) {
  const Param& p = GetParam();
  Sandbox box;
  const Db db = make(box, p.base);
  if (HasFailure()) return;
  std::map<std::string, Bytes> damaged;
  qeltest::inDir(box, [&] {
    p.row.damage(db);
    for (const char* e : kExts) damaged[e] = rd(db.file(e));
    return 0;
  });
  if (HasFailure()) return;
  // A description file cut past a record the description needs is
  // refused as it lies: nothing holds those records elsewhere, so the run
  // says to restore the file from a copy, and ends with 1.  Every record
  // of a description as its builder makes it is one the database needs,
  // and a cut half-way takes some (expectMended's check for the other
  // files says so of theirs).
  const RunResult r = box.run("GOZ", {db.name, "/N", "/P", "/D"});
  const std::string log = box.read("goz.log");
  const bool descriptionLost = std::string(p.row.cut) == "org";
  const bool unfedEmptied = p.base == Base::kDemo && p.row.emptiesIndexFile;
  EXPECT_EQ(r.exit_code, descriptionLost || unfedEmptied ? 1 : 0) << log;
  // An index no element feeds (the duplicate index), emptied with the
  // index file: named with the program and the step that fill it, and
  // said again by every run until it holds keys.
  const std::string unfed = gozhelp::latin2("   duplikaty      indeks usunięty, należy go wypełnić");
  const std::string byNux = gozhelp::latin2("      programem NUX (F4: opracowanie indeksów, F9: indeks duplikatów, F7)");
  if (unfedEmptied) {
    EXPECT_NE(log.find(unfed), std::string::npos) << log;
    EXPECT_NE(log.find(byNux), std::string::npos) << log;
  }
  qeltest::inDir(box, [&] {
    if (!descriptionLost) {
      expectMended(p, db, damaged);
      return 0;
    }
    std::map<int32_t, Bytes> in, out;
    splitByCut(db.files.at("org"), damaged.at("org").size(), recordsOf(db.files.at("org")), &in, &out);
    EXPECT_FALSE(out.empty()) << "the cut took no record";
    const std::string org = qeltest::actual(box, db.file("org"));
    EXPECT_NE(log.find(gozhelp::latin2("Zbiór " + org + " nie został naprawiony: brak w nim rekordów, których "
                                       "baza potrzebuje")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(gozhelp::latin2("Odtwórz ten zbiór z kopii i uruchom program GOZ ponownie")), std::string::npos);
    EXPECT_EQ(storetest::diff(rd(db.file("org")), damaged.at("org")), "");
    for (const char* e : {"baz", "ind"}) EXPECT_EQ(storetest::checkSound(db.file(e).c_str()), "") << e;
    EXPECT_EQ(records(db.file("baz")), db.docs);
    return 0;
  });
  if (HasFailure()) return;

  std::map<std::string, Bytes> first;
  qeltest::inDir(box, [&] {
    for (const char* e : kExts) first[e] = rd(db.file(e));
    return 0;
  });
  ::unlink(box.path("goz.log").c_str());
  const RunResult again = box.run("GOZ", {db.name, "/N", "/P", "/D"});
  EXPECT_EQ(again.exit_code, descriptionLost || unfedEmptied ? 1 : 0) << again.screen_text();
  if (unfedEmptied) {
    EXPECT_NE(box.read("goz.log").find(unfed), std::string::npos) << box.read("goz.log");
    EXPECT_NE(again.err.find("duplikaty"), std::string::npos) << again.err;
  }
  qeltest::inDir(box, [&] {
    for (const char* e : kExts) EXPECT_EQ(storetest::diff(rd(db.file(e)), first.at(e)), "") << "second run: " << e;
    return 0;
  });
}

INSTANTIATE_TEST_SUITE_P(Damage, GozLength, ::testing::ValuesIn(params()), [](const auto& info) {
  return std::string(info.param.base == Base::kDemo ? "Demo" : "Catalogue") + info.param.row.name;
});

}  // namespace

}  // namespace length_e2e_test
