// FEQ end to end: the start-up and its exit codes, the markers from the
// loans file, the keyboard and a file, where missing and under conditions,
// their removal, a document without room, the index audit afterwards, a
// SIGINT in the middle of a write, and a document QEL holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../../../loans/lib/standardset.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "support/smalldisk.h"
#include "support/terminals.h"
#include "support/writesweep.h"

namespace feq_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::inDir;
using qeltest::typed;

// Copies: 852 $h the identifier (index ID), $p the shelf mark (index SP,
// which codes punctuation: the marker's characters are in its keys), $c a
// place for the conditions.  Document 4's identifier is the genuine value
// "+-"; document 5's shelf mark ends in genuine "-?".
// The first two of them, for the write sweep of the markers below.
const std::string kTwoBooks =
    "index ID sygnatura 20 unique\n"
    "index SP polka 20 flags 02\n"
    "field 245\n"
    "sub a\n"
    "field 852\n"
    "sub h index ID loans 04\n"
    "sub p index SP\n"
    "sub c\n"
    "doc\n245 $a Jeden\n852 $h A-101 $p P1 $c Kraków\n"
    "doc\n245 $a Dwa\n852 $h A-102 $p P2 $c Warszawa\n";
const std::string kBooks = kTwoBooks +
    "doc\n245 $a Trzy\n852 $h A-103 $p P3\n"
    "doc\n245 $a Cztery\n852 $h +- $p P4 $c Kraków\n"
    "doc\n245 $a Pięć\n852 $h A-105 $p P5-? $c kraków\n";

const std::string kList = "SYS\nKsiazki CWMU kat\n";
// Leaves the menu and the list.
const std::string kEnd = " \\F0 \\F0";

std::vector<int32_t> build(const Sandbox& box, const std::string& text = kBooks) {
  box.write("feqv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", kList);
  box.mkdir("TMP");
  EXPECT_EQ(inDir(box, [&] { return qelfix::build("kat", text); }), "");
  return qelfix::built();
}

// The 852 subfields of a document: "h|p|c" (Mazovia as stored).
std::string copyOf(const Sandbox& box, int32_t n) {
  return inDir(box, [&] {
    std::string h, p, c;
    if (qelfix::open("kat", 'r') != 0) return std::string("(not opened)");
    if (CZYTbaz(0, n) == 0) {
      for (int i = 0; i < OPIdok1.h.count; ++i) {
        const int32_t e = OPIdok1.e[i].element;
        std::string t;
        for (int32_t q = OPIdok1.e[i].position; q < BUFmy1 && BUFOR1[q] != kTextEnd; ++q) t += static_cast<char>(BUFOR1[q]);
        if (e == 3) h = t;
        if (e == 4) p = t;
        if (e == 5) c = t;
      }
    }
    qelfix::close();
    return h + "|" + p + "|" + c;
  });
}

std::vector<std::string> copies(const Sandbox& box, const std::vector<int32_t>& docs) {
  std::vector<std::string> out;
  for (int32_t n : docs) out.push_back(copyOf(box, n));
  return out;
}

std::vector<std::string> mzAll(const std::vector<std::string>& v) {
  std::vector<std::string> out;
  for (const std::string& s : v) out.push_back(qelfix::mz(s));
  return out;
}

void expectIndexesWhole(const Sandbox& box) {
  auto stored = inDir(box, [&] {
    std::vector<qelfix::Key> k;
    if (qelfix::open("kat", 'r') == 0) {
      k = qelfix::dumpIndexes();
      qelfix::close();
    }
    return k;
  });
  auto rebuilt = inDir(box, [&] { return qelfix::rebuiltKeys("kat", "audit"); });
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored, rebuilt);
}

// The document the identifier index gives for an identifier (coded as the
// index codes its keys), 0 when none.
int32_t foundByIdentifier(const Sandbox& box, const std::string& ident) {
  return inDir(box, [&] {
    int32_t ref = 0;
    if (qelfix::open("kat", 'r') != 0) return ref;
    int index = -1;
    for (int i = 1; i < OPIind.count; ++i)
      if (OPIind.e[i].symbol[0] == 'I' && OPIind.e[i].symbol[1] == 'D') index = i;
    std::string text = qelfix::mz(ident) + "\xFD";
    uint8_t key[kKeyRoom] = {};
    KLkeys(
        index, reinterpret_cast<const uint8_t*>(text.data()),
        [](int, void* k) {
          std::memcpy(k, KLUCZ, kKeyRoom);
          return 0;
        },
        key);
    if (DAJods(0, "ID", key, &ref, 'E') != 0) ref = 0;
    qelfix::close();
    return ref;
  });
}

std::string log(const Sandbox& box) { return box.exists("feq.log") ? box.read("feq.log") : ""; }
bool logHas(const Sandbox& box, const std::string& utf8) {
  return log(box).find(qelfix::mz(utf8)) != std::string::npos;
}

TEST(FeqE2E, StartUpExits) {
  Sandbox noHelp;
  noHelp.write("bazospis", kList);
  EXPECT_EQ(noHelp.run(qeltest::programAlone(noHelp, "FEQ"), {"bazospis"}, "\\ESC \\ESC \\ESC").exit_code, 2);
  // feq.log that cannot be opened (a directory in its place): 16.
  Sandbox noLog;
  build(noLog);
  noLog.mkdir("feq.log");
  RunResult r = noLog.run("FEQ", {"bazospis"}, "\\ESC");
  EXPECT_EQ(r.exit_code, 16) << r.screen_text();
  // The log's opening and closing lines, once for the run.
  Sandbox box;
  build(box);
  RunResult ok = box.run("FEQ", {"bazospis"}, "\\ENTE" + kEnd);
  EXPECT_EQ(ok.exit_code, 0) << ok.screen_text();
  EXPECT_TRUE(logHas(box, "Otwarcie logu\r\n")) << log(box);
  EXPECT_TRUE(logHas(box, "Zamknięcie logu\r\n")) << log(box);
  // Without a loans file the loans item is not offered.
  RunResult menu = box.run("FEQ", {"bazospis"}, "\\ENTE");
  EXPECT_FALSE(menu.screen_contains("wypożyczalni")) << menu.screen_text();
  EXPECT_TRUE(menu.screen_contains("Dopisanie znaczników z klawiatury")) << menu.screen_text();
}

// Markers where missing: each code of the choice gives its two characters;
// code 3 ("+!", the loans') is not accepted.  The extra subfield gets the
// marker too; a genuine two-character value counts as unmarked.
TEST(FeqE2E, MarkersWhereMissing) {
  struct Case {
    const char* keys;
    const char* marker;
  };
  const Case cases[] = {{"0", " ++"}, {"3 7", " -!"}, {"a", " ??"}, {"F", " !!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    const auto docs = build(box);
    RunResult r = box.run("FEQ", {"bazospis"}, std::string("\\ENTE \\F8 ") + c.keys + " p \\ENTE" + kEnd);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const std::string m = c.marker;
    EXPECT_EQ(copies(box, docs), mzAll({"A-101" + m + "|P1" + m + "|Kraków", "A-102" + m + "|P2" + m + "|Warszawa",
                                        "A-103" + m + "|P3" + m + "|", "+-" + m + "|P4" + m + "|Kraków",
                                        "A-105" + m + "|P5-?" + m + "|kraków"}));
    EXPECT_TRUE(logHas(box, "Dopisywanie znaczników, gdy ich nie ma")) << log(box);
    EXPECT_TRUE(logHas(box, "Wybrano znacznik: " + m.substr(1))) << log(box);
    expectIndexesWhole(box);
    // Each marked copy is still found by its identifier ("+-" codes to no
    // key at all: it never had one).
    const char* plain[] = {"A-101", "A-102", "A-103", "+-", "A-105"};
    for (size_t i = 0; i < docs.size(); ++i) {
      if (i == 3) continue;
      EXPECT_EQ(foundByIdentifier(box, plain[i]), docs[i]) << plain[i];
    }
  }
}

// Removal takes the markers off the identifiers and the extra subfield,
// never a genuine "-?" that was part of a value.
TEST(FeqE2E, RemovalKeepsGenuineCharacters) {
  Sandbox box;
  const auto docs = build(box);
  box.run("FEQ", {"bazospis"}, "\\ENTE \\F8 0 p \\ENTE" + kEnd);
  RunResult r = box.run("FEQ", {"bazospis"}, "\\ENTE \\F2 T A K p \\ENTE" + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(copies(box, docs), mzAll({"A-101|P1|Kraków", "A-102|P2|Warszawa", "A-103|P3|", "+-|P4|Kraków",
                                      "A-105|P5-?|kraków"}));
  EXPECT_TRUE(logHas(box, "Skasowanie znaczników")) << log(box);
  expectIndexesWhole(box);
  // Without T, A, K nothing is removed.
  box.run("FEQ", {"bazospis"}, "\\ENTE \\F8 0 \\ENTE" + kEnd);
  box.run("FEQ", {"bazospis"}, "\\ENTE \\F2 T x \\ENTE" + kEnd);
  EXPECT_EQ(copyOf(box, docs[0]), qelfix::mz("A-101 ++|P1|Kraków"));
}

// The conditions on subfield c: which identifiers get the marker.
TEST(FeqE2E, ConditionalMarkers) {
  struct Case {
    const char* keys;
    std::vector<bool> marked;
  };
  const Case cases[] = {
      {"I", {true, true, false, true, true}},
      {"B", {false, false, true, false, false}},
      {"T K r a \\ENTE T", {true, false, false, true, true}},
      {"T K r a \\ENTE N", {true, false, false, true, false}},
      {"R k r a \\ENTE T", {false, true, false, false, false}},
  };
  const char* plain[] = {"A-101", "A-102", "A-103", "+-", "A-105"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    const auto docs = build(box);
    RunResult r = box.run("FEQ", {"bazospis"}, std::string("\\ENTE \\F9 1 c \\ENTE ") + c.keys + kEnd);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    for (size_t i = 0; i < docs.size(); ++i) {
      const std::string h = copyOf(box, docs[i]);
      EXPECT_EQ(h.substr(0, h.find('|')), qelfix::mz(std::string(plain[i]) + (c.marked[i] ? " +-" : ""))) << i;
    }
    EXPECT_TRUE(logHas(box, "Warunkowe dopisywanie znaczników: +-")) << log(box);
    expectIndexesWhole(box);
  }
}

// The questions of the conditional marking that Enter gives up say so:
// the marker's and the condition's; Enter gives the marking up and no copy
// is marked.
TEST(FeqE2E, TheMarkingQuestionsSayEnterGivesUp) {
  struct Case {
    const char* keys;  // to the question
    int row;
    const char* question;
  };
  for (const Case& c : {Case{"\\ENTE \\F9", 6, "Wybierz znacznik (Enter = rezygnacja)"},
                        Case{"\\ENTE \\F9 1 c \\ENTE", 14, "Określ warunek (Enter = rezygnacja):"}}) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    const auto docs = build(box);
    const RunResult asked = box.run("FEQ", {"bazospis"}, c.keys);
    EXPECT_EQ(asked.row(c.row), c.question) << asked.screen_text();
    const RunResult enter = box.run("FEQ", {"bazospis"}, std::string(c.keys) + " \\ENTE" + kEnd);
    EXPECT_EQ(enter.exit_code, 0) << enter.screen_text();
    EXPECT_EQ(copyOf(box, docs[0]).substr(0, 5), "A-101") << copyOf(box, docs[0]);
    EXPECT_EQ(copyOf(box, docs[0]).find("+-"), std::string::npos) << copyOf(box, docs[0]);
  }
}

// From the keyboard: the same identifier twice keeps one marker and the
// extra subfield one too; another marker on a marked copy is refused with
// the template 12 line; an unknown identifier gets template 10.
TEST(FeqE2E, KeyboardMarking) {
  Sandbox box;
  const auto docs = build(box);
  RunResult r = box.run("FEQ", {"bazospis"}, "\\ENTE \\F5 1 p \\ENTE " + typed("A-103") + "\\ENTE " +
                                                  typed("A-103") + "\\ENTE \\ENTE" + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(copyOf(box, docs[2]), qelfix::mz("A-103 +-|P3 +-|"));
  RunResult other = box.run("FEQ", {"bazospis"}, "\\ENTE \\F5 a \\ENTE " + typed("A-103") + "\\ENTE");
  EXPECT_TRUE(other.screen_contains("A-103: wpisany znacznik +-, nie można wpisać ??")) << other.screen_text();
  RunResult unknown = box.run("FEQ", {"bazospis"}, "\\ENTE \\F5 a \\ENTE " + typed("Z-999") + "\\ENTE");
  EXPECT_TRUE(unknown.screen_contains("Brak identyfikatora: Z-999")) << unknown.screen_text();
  EXPECT_EQ(copyOf(box, docs[2]), qelfix::mz("A-103 +-|P3 +-|"));
  EXPECT_TRUE(logHas(box, "A-103: wpisany znacznik +-, nie można wpisać ??")) << log(box);
  expectIndexesWhole(box);
}

// From a file: each non-empty line an identifier; a file that cannot be
// opened is named (template 20) and the name asked again.
TEST(FeqE2E, FileMarking) {
  Sandbox box;
  const auto docs = build(box);
  box.write("lista.txt", "A-101\r\n\r\nA-105\r\n");
  RunResult r = box.run("FEQ", {"bazospis"}, "\\ENTE \\F6 2 N \\ENTE " + typed("brak.txt") + "\\ENTE \\ESC " +
                                                  typed("lista.txt") + "\\ENTE" + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(copies(box, docs), mzAll({"A-101 +?|P1|Kraków", "A-102|P2|Warszawa", "A-103|P3|", "+-|P4|Kraków",
                                      "A-105 +?|P5-?|kraków"}));
  EXPECT_TRUE(logHas(box, "Nie można otworzyć zbioru brak.txt")) << log(box);
  EXPECT_TRUE(logHas(box, "Otwarto zbiór lista.txt")) << log(box);
}

// The loans file: each lent copy (an entry of lw) gets "+!".
TEST(FeqE2E, MarkersFromTheLoansFile) {
  Sandbox box;
  box.write("feqv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", "SYS\nKsiazki CWMU kat\n");
  ASSERT_EQ(inDir(box, [] { return loanstest::buildStandardSet(); }), "");
  RunResult r = box.run("FEQ", {"bazospis"}, "\\ENTE \\F4 N \\ENTE" + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  std::vector<std::string> ids;
  for (int32_t n = 5; n <= 9; ++n) {
    const std::string c = copyOf(box, n);
    ids.push_back(c.substr(0, c.find('|')));
  }
  // Lent: Ż-101, Ż-102 and C-001; Ż-104 came back.
  EXPECT_EQ(ids, mzAll({"Ż-101(P) +!", "Ż-102 +!", "Ż-103", "Ż-104", "C-001 +!"}));
  EXPECT_TRUE(logHas(box, "Dopisanie znaczników z wypożyczalni")) << log(box);
  expectIndexesWhole(box);
}

// A document whose record has no room for three more bytes is refused with
// template 13 and left as it was; the others are marked.
TEST(FeqE2E, NoRoomToGrow) {
  Sandbox box;
  inDir(box, [] {
    qelfix::buffers();
    return 0;
  });
  // The packed record: texts with their end bytes (the title's, "A-106"
  // and "P6"), 6 bytes an entry (245 a 852 h p), the 22-byte header; it
  // must stay below the record buffer.  The title leaves it 3 bytes short:
  // the marker would fill it.
  const int entries = 5;
  const int title = DLBUF - 3 - 22 - 6 * entries - (6 + 3) - 1;
  std::string text = kBooks + "doc\n245 $a " + std::string(static_cast<size_t>(title), 'x') +
                     "\n852 $h A-106 $p P6\n";
  const auto docs = build(box, text);
  ASSERT_EQ(docs.size(), 6u);
  RunResult r = box.run("FEQ", {"bazospis"}, "\\ENTE \\F8 0 \\ENTE" + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(copyOf(box, docs[5]), "A-106|P6|");
  EXPECT_EQ(copyOf(box, docs[0]), qelfix::mz("A-101 ++|P1|Kraków"));
  char num[16];
  std::snprintf(num, sizeof num, "%10d", static_cast<int>(docs[5]));
  EXPECT_TRUE(logHas(box, std::string("Błąd przy zapisywaniu dokumentu ") + num)) << log(box);
  expectIndexesWhole(box);
}

// A catalogue of n documents, each with one copy "B-100", "B-101", ...
// under a unique identifier index, for the runs on a small disk.
struct Copies {
  std::vector<int32_t> docs;
  std::vector<std::string> plain;  // the identifiers as built
  Copies(const Sandbox& box, int n) {
    std::string text = "index ID sygnatura 20 unique\nfield 245\nsub a\nfield 852\nsub h index ID loans 04\n";
    for (int i = 0; i < n; ++i) {
      plain.push_back("B-" + std::to_string(100 + i));
      text += "doc\n245 $a Tom " + std::to_string(i) + "\n852 $h " + plain.back() + "\n";
    }
    docs = build(box, text);
  }
  // The identifier of each copy now (the text before the first "|").
  std::vector<std::string> idents(const Sandbox& box) const {
    std::vector<std::string> out;
    for (const std::string& c : copies(box, docs)) out.push_back(c.substr(0, c.find('|')));
    return out;
  }
};

// Twenty copies marked where missing on a small disk of its own, 4-32 KB
// free in 4 KB steps (the saves' journal needs a few pages; with none the
// database does not open, which is that opening's own case), the log's
// page with room for its lines.
// When a save is not taken, the failed write is said once (0105; one Esc
// passes it, the F10 keys after it would not pass a second message), not
// once per copy, the run ends with 5, every copy is marked or as it was,
// the indexes whole, and the same run with room marks the rest.
TEST(FeqE2E, ASaveTheDiskDoesNotTakeIsSaidOnce) {
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 1024 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const Copies cat(box, 20);
  const std::vector<std::string>& plain = cat.plain;
  const std::string keys = "\\ENTE \\F8 0 \\ENTE";
  auto idents = [&] { return cat.idents(box); };
  int failed = 0;
  for (uint64_t free = 4096; free <= 32 * 1024; free += 4096) {
    SCOPED_TRACE(free);
    disk.unfill();
    box.run("FEQ", {"bazospis"}, "\\ENTE \\F2 T A K \\ENTE" + kEnd);  // the markers off again
    ASSERT_EQ(idents(), plain);
    // The log's page has room for the run's lines: the saves are what the
    // disk refuses.
    box.write("feq.log", "\r\n");
    ASSERT_TRUE(disk.leaveFree(free));
    const RunResult r = box.run("FEQ", {"bazospis"}, keys + " \\ESC" + kEnd);
    disk.unfill();
    const std::vector<std::string> now = idents();
    int marked = 0;
    for (size_t i = 0; i < now.size(); ++i) {
      marked += now[i] == plain[i] + " ++";
      EXPECT_TRUE(now[i] == plain[i] || now[i] == plain[i] + " ++") << now[i];
    }
    expectIndexesWhole(box);
    if (r.exit_code == 0) {
      EXPECT_EQ(marked, 20) << r.screen_text();
      continue;
    }
    EXPECT_EQ(r.exit_code, 5) << "said once: " << r.screen_text();
    if (++failed == 1) {
      // The message itself, on the screen where the run stops without its
      // Esc.
      box.run("FEQ", {"bazospis"}, "\\ENTE \\F2 T A K \\ENTE" + kEnd);
      box.write("feq.log", "\r\n");
      ASSERT_TRUE(disk.leaveFree(free));
      const RunResult message = box.run("FEQ", {"bazospis"}, keys);
      disk.unfill();
      EXPECT_EQ(message.row(24).find("Brak pamięci dyskowej"), 0u) << message.screen_text();
    }
    const RunResult again = box.run("FEQ", {"bazospis"}, keys + kEnd);
    EXPECT_EQ(again.exit_code, 0) << again.screen_text();
    std::vector<std::string> all = plain;
    for (std::string& a : all) a += " ++";
    EXPECT_EQ(idents(), all);
  }
  EXPECT_GT(failed, 0);
}

// No room for the database's lock when the database is chosen (the probe
// of whether this workstation may write at all): a lock file the disk
// cannot hold is the full disk, said as such (0105) and a failed write of
// the run, never the missing rights of 1265.  FEQ goes on read-only; a
// change asked for after that is a save the disk did not take, said once
// more; the run ends with 5 and marks nothing, and the same run with room
// marks every copy.  At 0 KB with a page of feq.log already there, and at
// 0 and 4 KB with no log yet, whose first lines take what room there is.
struct NoLockRoom {
  int kb;
  bool logPage;  // feq.log holds a page before the run
};

std::ostream& operator<<(std::ostream& o, const NoLockRoom& c) {
  return o << c.kb << " KB" << (c.logPage ? ", a page of the log" : ", no log");
}

class NoRoomForTheDatabaseLock : public ::testing::TestWithParam<NoLockRoom> {};

TEST_P(NoRoomForTheDatabaseLock, IsSaidAsTheFullDiskAndAChangeIsALostSave) {
  const NoLockRoom& c = GetParam();
  // Each run on a small disk of its own, with the case's room left; then,
  // with the room back, `after` looks at what it left.
  auto run = [&c](const std::string& keys, const std::function<void(const Sandbox&, const Copies&)>& after) {
    Sandbox box;
    qeltest::SmallDisk disk(box.dir(), 1024 * 1024);
    if (!disk.ok()) return RunResult{};
    const Copies cat(box, 5);
    if (c.logPage) box.write("feq.log", "\r\n");
    EXPECT_TRUE(disk.leaveFree(static_cast<uint64_t>(c.kb) * 1024));
    const RunResult r = box.run("FEQ", {"bazospis"}, keys);
    disk.unfill();
    if (after) after(box, cat);
    return r;
  };
  {
    Sandbox probe;
    qeltest::SmallDisk disk(probe.dir(), 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
  }
  // The messages the choice of the database brings, one Esc more each
  // time until none waits: every one the full disk.
  std::string start = "\\ENTE";
  int said = 0;
  for (;; ++said) {
    ASSERT_LT(said, 4);
    const RunResult r = run(start, nullptr);
    if (r.row(24).find("naciśnij") == std::string::npos) break;
    EXPECT_EQ(r.row(24).find("Brak pamięci dyskowej"), 0u) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("Bazy nie można modyfikować")) << r.screen_text();
    start += " \\ESC";
  }
  EXPECT_GT(said, 0);
  // Every copy marked where missing: a save the disk did not take.
  const std::string change = start + " \\F8 0 \\ENTE";
  const RunResult told = run(change, nullptr);
  EXPECT_EQ(told.row(24).find("Brak pamięci dyskowej"), 0u) << told.screen_text();
  // Said once (the F10 keys after its Esc end the run), nothing marked, no
  // lock file left; with room the same run marks every copy.
  const RunResult r = run(change + " \\ESC" + kEnd, [](const Sandbox& box, const Copies& cat) {
    EXPECT_EQ(cat.idents(box), cat.plain);
    EXPECT_TRUE(qeltest::namesIn(box.path("TMP")).empty());
    const RunResult again = box.run("FEQ", {"bazospis"}, "\\ENTE \\F8 0 \\ENTE" + kEnd);
    EXPECT_EQ(again.exit_code, 0) << again.screen_text();
    std::vector<std::string> all = cat.plain;
    for (std::string& a : all) a += " ++";
    EXPECT_EQ(cat.idents(box), all);
  });
  EXPECT_EQ(r.exit_code, 5) << r.screen_text();
}

INSTANTIATE_TEST_SUITE_P(Room, NoRoomForTheDatabaseLock,
                         ::testing::Values(NoLockRoom{0, true}, NoLockRoom{0, false}, NoLockRoom{4, false}),
                         [](const ::testing::TestParamInfo<NoLockRoom>& i) {
                           return "Free" + std::to_string(i.param.kb) + "KB" + (i.param.logPage ? "LogPage" : "NoLog");
                         });

// A page free for the lock and none for the saves' journal: the database
// is not opened for writing, which is said (0105) and is a failed write of
// the run: FEQ does not end with 0, no copy is marked, and with room the
// run marks them.
TEST(FeqE2E, NoRoomToOpenForWritingIsSaidAndTheRunDoesNotEndWith0) {
  Sandbox box;
  qeltest::SmallDisk disk(box.dir(), 1024 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string text =
      "index ID sygnatura 20 unique\nfield 245\nsub a\nfield 852\nsub h index ID loans 04\n"
      "doc\n245 $a Tom 1\n852 $h B-1\ndoc\n245 $a Tom 2\n852 $h B-2\n";
  const auto docs = build(box, text);
  const std::string keys = "\\ENTE \\F8 0 \\ENTE";
  box.write("feq.log", "\r\n");
  ASSERT_TRUE(disk.leaveFree(4096));
  const RunResult message = box.run("FEQ", {"bazospis"}, keys);
  disk.unfill();
  EXPECT_EQ(message.row(24).find("Brak pamięci dyskowej"), 0u) << message.screen_text();
  ASSERT_TRUE(disk.leaveFree(4096));
  const RunResult r = box.run("FEQ", {"bazospis"}, keys + " \\ESC" + kEnd);
  disk.unfill();
  EXPECT_NE(r.exit_code, 0) << r.screen_text();
  for (const std::string& c : copies(box, docs)) EXPECT_EQ(c.find("++"), std::string::npos) << c;
  const RunResult again = box.run("FEQ", {"bazospis"}, keys + kEnd);
  EXPECT_EQ(again.exit_code, 0) << again.screen_text();
  for (const std::string& c : copies(box, docs)) EXPECT_NE(c.find(" ++"), std::string::npos) << c;
}

// F7: "*" starts the browse at the last existing document.
TEST(FeqE2E, SearchByNumberFromTheLast) {
  Sandbox box;
  const auto docs = build(box);
  RunResult r = box.run("FEQ", {"bazospis"}, "\\ENTE \\F7 * \\ENTE");
  EXPECT_TRUE(r.screen_contains("Pięć")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Jeden")) << r.screen_text();
}

// A SIGINT while the first changed document is being written: the write
// and its keys finish, the run stops before the next document, the files
// are closed clean and the log closed.
TEST(FeqE2E, InterruptBetweenDocuments) {
  Sandbox box;
  const auto docs = build(box);
  RunOptions o;
  o.write_signal = "kat.baz:" + std::to_string(SIGINT) + ":128";
  RunResult r = box.run("FEQ", {"bazospis"}, "\\ENTE \\F8 0 \\ENTE" + kEnd, o);
  EXPECT_EQ(r.exit_code, 128 + SIGINT) << r.screen_text();
  const auto now = copies(box, docs);
  EXPECT_EQ(now[0], qelfix::mz("A-101 ++|P1|Kraków"));
  for (size_t i = 1; i < now.size(); ++i) EXPECT_EQ(now[i].find(" ++"), std::string::npos) << i;
  for (const char* f : {"kat.baz", "kat.ind", "kat.org"}) {
    const std::string name = qeltest::actual(box, f);
    EXPECT_EQ(box.read(name).at(28), 'Z') << f;
  }
  EXPECT_TRUE(logHas(box, "Zamknięcie logu")) << log(box);
  EXPECT_TRUE(box.files().size() > 0);
  expectIndexesWhole(box);
}


// While QEL modifies a copy, FEQ passes over it and names it in feq.log,
// marking the others; QEL's save afterwards is kept whole, the index too.
TEST(FeqShared, ADocumentHeldInQelIsPassedOver) {
  if (!qeltest::Terminals::available()) GTEST_SKIP() << "tmux is not installed";
  Sandbox box;
  const auto docs = build(box);
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  qeltest::Terminals t;
  t.start("q", box.dir(), qeltest::program_path("QEL") + " bazospis");
  qeltest::qelModification(t, "q", docs[1], "Ksiazki");
  if (HasFatalFailure()) return;

  RunResult r = box.run("FEQ", {"bazospis"}, "\\ENTE \\F8 0 \\ENTE" + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  char num[16];
  std::snprintf(num, sizeof num, "%10d", static_cast<int>(docs[1]));
  EXPECT_TRUE(logHas(box, std::string("Dokument zajęty przez innego użytkownika, pominięto: ") + num)) << log(box);
  EXPECT_EQ(copyOf(box, docs[1]), qelfix::mz("A-102|P2|Warszawa"));
  EXPECT_EQ(copyOf(box, docs[2]), qelfix::mz("A-103 ++|P3|"));

  t.keys("q", {"End"});
  t.type("q", " Aaa");
  ASSERT_TRUE(t.waitFor("q", " Aaa")) << t.screen();
  t.keys("q", {"F8"});
  ASSERT_TRUE(t.waitFor("q", "WYSZUKIWANIE")) << t.screen();
  t.keys("q", {"F10"});
  t.keys("q", {"Enter"});
  t.keys("q", {"F10"});
  t.keys("q", {"F10"});
  EXPECT_TRUE(t.ended("q")) << t.screen();
  const std::string after = inDir(box, [&] {
    std::string all;
    if (qelfix::open("kat", 'r') == 0 && CZYTbaz(0, docs[1]) == 0) all.assign(reinterpret_cast<char*>(BUFOR1), BUFmy1);
    qelfix::close();
    return all;
  });
  EXPECT_NE(after.find("Aaa"), std::string::npos) << after;
  EXPECT_EQ(after.find(" ++"), std::string::npos) << after;
  expectIndexesWhole(box);
}

// ------------------------------------------------- every write in turn

// The markers where missing (F8, code 0, the shelf mark as the extra
// subfield) over two copies, under CWMU and under TWMU, each write of the
// run failing in turn (support/writesweep.h).  After each row: the indexes
// are those of the documents; each document holds its markers whole or not
// at all (the identifier's alone where the failure's message took the
// answer naming the extra subfield), all of them when nothing failed; a
// document holding them is named nowhere as not saved, neither in feq.log
// nor on the screen the run ends with.
void checkMarkers(const Sandbox& box, const qeltest::SweepOutcome& o, const std::vector<int32_t>& docs) {
  const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err + "\nfeq.log:\n" + log(box);
  EXPECT_EQ(inDir(box, [] { return qelfix::keysAgainstDocuments("kat"); }), "") << said;
  const std::vector<std::string> before = mzAll({"A-101|P1|Kraków", "A-102|P2|Warszawa"});
  const std::vector<std::string> after = mzAll({"A-101 ++|P1 ++|Kraków", "A-102 ++|P2 ++|Warszawa"});
  const std::vector<std::string> identifier = mzAll({"A-101 ++|P1|Kraków", "A-102 ++|P2|Warszawa"});
  const std::vector<std::string> held = copies(box, docs);
  for (size_t i = 0; i < docs.size(); ++i) {
    const bool marked = held[i] == after[i] || held[i] == identifier[i];
    EXPECT_TRUE(marked || held[i] == before[i]) << held[i] << "\n" << said;
    if (!o.failed) {
      EXPECT_EQ(held[i], after[i]) << said;
    }
    char num[16];
    std::snprintf(num, sizeof num, "%10d", static_cast<int>(docs[i]));
    const std::string notSaved = "Błąd przy zapisywaniu dokumentu " + std::string(num);
    if (marked) {
      EXPECT_EQ(log(box).find(qelfix::mz(notSaved)), std::string::npos) << said;
      EXPECT_FALSE(o.r.screen_contains(notSaved)) << said;
    }
  }
}

class FeqWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

void sweepMarkers(const std::string& access, const qeltest::SweepKind& kind) {
  static std::vector<int32_t> docs;
  qeltest::SweptRun run;
  run.program = "FEQ";
  run.make = qeltest::madeOnce([](const Sandbox& box) { docs = build(box, kTwoBooks); });
  run.label = "Ksiazki";
  run.entry = access + " kat";
  run.work = "\\F8 0 p \\ENTE";
  run.leave = "\\ESC \\F0 \\F0";
  run.blockFiles = {"kat.baz", "kat.ind", "kat.org"};
  qeltest::sweepWrites(run, kind, [](const Sandbox& box, const qeltest::SweepOutcome& o) { checkMarkers(box, o, docs); });
}

TEST_P(FeqWrites, MarkersWhereMissingShared) { sweepMarkers("CWMU", GetParam()); }
TEST_P(FeqWrites, MarkersWhereMissingWithoutAJournal) { sweepMarkers("TWMU", GetParam()); }

INSTANTIATE_TEST_SUITE_P(Writes, FeqWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace feq_e2e_test
