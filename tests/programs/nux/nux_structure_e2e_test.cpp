// NUX end to end: changes of the document structure on a database with
// documents (F2 of the main menu).  Each change is checked against the
// test's own renumbering of the fixture: the documents read back, every
// mask, the duplicate record, the questions and the sort sets.  A deletion
// the documents refuse leaves the files byte for byte; a rewrite killed
// midway is finished by the next NUX to the same result, and QEL refuses
// the database meanwhile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace nux_structure_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n";

// The structure, element by element (numbers are positions):
//   0 100, 1 100/a, 2 100/d, 3 245, 4 245/a, 5 245/b, 6 245/c, 7 260,
//   8 260/a, 9 260/b, 10 500, 11 500/a
// 100/d, 245/c, 260/b and 500/a are empty in every document; 260/b is
// still named by the duplicate record, question 1 and sort set 1
// (descending).
const std::vector<std::string> kElements = {"100", "100/a", "100/d", "245", "245/a", "245/b",
                                            "245/c", "260", "260/a", "260/b", "500", "500/a"};

std::string fixtureText(int documents) {
  std::string t =
      "index AU autor 40 flags 02\n"
      "index TY tytul 60\n"
      "field 100\n"
      "sub a index AU\n"
      "sub d\n"
      "field 245\n"
      "sub a index TY\n"
      "sub b\n"
      "sub c\n"
      "field 260\n"
      "sub a\n"
      "sub b\n"
      "field 500\n"
      "sub a\n"
      "mask 1 Pierwsza hide 500\n"
      "mask 2 Druga hide 100/d 245/b\n"
      "question 1 Pytanie elem:245/a:= elem:260/b:=\n"
      "question 2 Jedno elem:260/b:=\n"
      "sortset 1 Zestaw 100/a -260/b 245/a\n"
      "dup 245/a:10 260/b:4\n";
  for (int i = 1; i <= documents; ++i) {
    const std::string n = std::to_string(i);
    t += "doc\n100 $a Autor " + n + "\n245 $a Tytul " + n;
    if (i % 3 == 0) t += " $b dalszy " + n;
    t += "\n";
    if (i % 2 == 0) t += "260 $a Warszawa\n";
    if (i % 7 == 0) t += "245 $a Drugi " + n + "\n";
  }
  return t;
}

// ------------------------------------------------------ reading records

int16_t le16(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
int32_t le32(const std::string& b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
void put16(std::string& b, size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

std::string record(int32_t h, int32_t rec) {
  std::vector<uint8_t> buf(kMaskRoom + 1);
  int32_t len = static_cast<int32_t>(buf.size());
  if (rec <= 0 || GETREC(h, rec, buf.data(), &len) != ST_OK) return "";
  return std::string(buf.begin(), buf.begin() + len);
}

// What the database holds: every document's record, the records of the
// description that carry element numbers.
struct Db {
  std::map<int32_t, std::string> docs;
  std::string masks[3], dup, questions, sorts;
  bool operator==(const Db&) const = default;
};

Db readDb(const Sandbox& box) {
  return inDir(box, [&] {
    Db d;
    if (qelfix::open("kat", 'r') != 0) {
      ADD_FAILURE() << "kat does not open";
      return d;
    }
    for (int32_t n = 1;; ++n) {
      std::vector<uint8_t> buf(8192);
      int32_t len = static_cast<int32_t>(buf.size());
      const int rc = GETREC(id[0][0], n, buf.data(), &len);
      if (rc == ST_BADNUMBER) break;
      if (rc == ST_OK) d.docs[n] = std::string(buf.begin(), buf.begin() + len);
    }
    const int32_t h = id[0][2];
    for (int m = 0; m < 3; ++m) d.masks[m] = record(h, OPIorg.maskRec[m]);
    d.dup = record(h, OPIorg.dupRec);
    d.questions = record(h, OPIorg.questionRec);
    d.sorts = record(h, OPIorg.sortRec);
    qelfix::close();
    return d;
  });
}

// Builds the fixture with one question row on 8192 (the whole document),
// which no renumbering touches.
void buildFixture(Sandbox& box, int documents = 50) {
  box.write("qelv.hlp", kHelp);
  inDir(box, [&] {
    const std::string err = qelfix::build("kat", fixtureText(documents));
    EXPECT_EQ(err, "");
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    ZAMbaz(0);
    EXPECT_EQ(OTWbaz0(0, 'w', 0, 0), 0);
    EXPECT_EQ(CZYTopio(0), 0);
    EXPECT_EQ(CZYTopip(0), 0);
    static StoredQuestion q[kQuestions];
    unpackQuestions(BUFOR, q);
    q[0].rows[2] = QuestionRow{0x00, 0x20, 1, '=', ' '};  // 8192
    q[0].header = static_cast<uint8_t>((q[0].header & 0x60) | 3);
    packQuestions(q, BUFOR);
    EXPECT_EQ(ZAPopip(0, 1), 0);
    ZAMbaz(0);
    return 0;
  });
}

// ------------------------------------------------ the expected renumbering

// A change: the elements deleted (by name), or those inserted (name, kind,
// the position in the new structure).
struct Insert {
  std::string name;  // as stored in the mask: blanks as the filler
  bool subfield;
  int at;
};
struct Change {
  std::vector<std::string> deleted;
  std::vector<Insert> inserted;
};

// The new number of each old element (-1 deleted), and the new elements.
std::vector<int> renumbering(const Change& c, int* newCount) {
  std::vector<int> map(kElements.size());
  if (!c.deleted.empty()) {
    int k = 0;
    for (size_t i = 0; i < kElements.size(); ++i) {
      const bool gone = std::find(c.deleted.begin(), c.deleted.end(), kElements[i]) != c.deleted.end();
      map[i] = gone ? -1 : k++;
    }
    *newCount = k;
    return map;
  }
  const int n = static_cast<int>(kElements.size() + c.inserted.size());
  std::vector<bool> isNew(static_cast<size_t>(n), false);
  for (const Insert& in : c.inserted) isNew[static_cast<size_t>(in.at)] = true;
  int old = 0;
  for (int p = 0; p < n; ++p)
    if (!isNew[static_cast<size_t>(p)]) map[static_cast<size_t>(old++)] = p;
  *newCount = n;
  return map;
}

int mapped(const std::vector<int>& map, int e) { return e >= 0 && e < static_cast<int>(map.size()) ? map[static_cast<size_t>(e)] : e; }

// A document record with its directory's element numbers renumbered.
std::string expectedDoc(std::string r, const std::vector<int>& map) {
  const size_t head = r.size() - 22;
  const int n = le16(r, head + 12);
  const size_t dir = head - 6 * static_cast<size_t>(n);
  for (int i = 0; i < n; ++i) put32(r, dir + 6 * i, mapped(map, le32(r, dir + 6 * i)));
  return r;
}

// A mask with its entries deleted or the new ones entered (order 25,
// flags 0, the name, two blanks).
std::string expectedMask(const std::string& m, const Change& c, const std::vector<int>& map, int newCount) {
  std::vector<std::string> entries(static_cast<size_t>(newCount));
  for (size_t i = 0; i < kElements.size(); ++i)
    if (map[i] >= 0) entries[static_cast<size_t>(map[i])] = m.substr(44 + 18 * i, 18);
  for (const Insert& in : c.inserted) {
    std::string e(18, ' ');
    put16(e, 0, 25);
    e[2] = 0;
    e[3] = static_cast<char>(in.name.size());
    for (size_t k = 0; k < 12; ++k) e[4 + k] = k < in.name.size() ? in.name[k] : static_cast<char>(0xFC);
    entries[static_cast<size_t>(in.at)] = e;
  }
  std::string out = m.substr(0, 44);
  put16(out, 2, newCount);
  for (const std::string& e : entries) out += e;
  return out;
}

std::string expectedDup(std::string d, const std::vector<int>& map) {
  const int n = le16(d, 0);
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) {
    std::string it = d.substr(2 + 3 * i, 3);
    const int e = mapped(map, le16(it, 0));
    if (e < 0) continue;
    put16(it, 0, e);
    items.push_back(it);
  }
  if (items.empty()) return d;  // left as it is (message 1220)
  std::string out(32, '\0');
  out.replace(0, d.size() < 32 ? d.size() : 32, d.substr(0, 32));
  put16(out, 0, static_cast<int>(items.size()));
  for (size_t i = 0; i < kDupItems; ++i) out.replace(2 + 3 * i, 3, i < items.size() ? items[i] : d.substr(2 + 3 * i, 3));
  return out;
}

std::string expectedQuestions(std::string q, const std::vector<int>& map) {
  for (int s = 0; s < kQuestions; ++s) {
    const size_t at = 116 * static_cast<size_t>(s);
    const int rows = q[at] & 0x1F;
    if (rows == 0) continue;
    std::vector<std::string> kept;
    for (int r = 0; r < rows; ++r) {
      std::string row = q.substr(at + 1 + 5 * r, 5);
      const int e = static_cast<uint8_t>(row[0]) | static_cast<uint8_t>(row[1]) << 8;
      if (row[2] == 1 && e != 8192) {
        const int n = mapped(map, e);
        if (n < 0) continue;
        row[0] = static_cast<char>(n & 0xFF);
        row[1] = static_cast<char>(n >> 8);
      }
      kept.push_back(row);
    }
    for (int r = 0; r < rows; ++r) q.replace(at + 1 + 5 * r, 5, r < static_cast<int>(kept.size()) ? kept[r] : std::string(5, '\0'));
    q[at] = kept.empty() ? 0 : static_cast<char>((q[at] & 0x60) | static_cast<int>(kept.size()));
  }
  return q;
}

std::string expectedSorts(std::string s, const std::vector<int>& map) {
  for (int set = 0; set < kSortKeySets; ++set) {
    const size_t at = 72 * static_cast<size_t>(set) + 40;
    std::vector<int> keys;
    for (int k = 0; k < 16; ++k) {
      const int v = static_cast<uint16_t>(le16(s, at + 2 * k));
      if (v == 0) break;
      const bool down = v > 8192;
      const int n = mapped(map, down ? 16384 - v : v);
      if (n >= 0) keys.push_back(down ? 16384 - n : n);
    }
    for (int k = 0; k < 16; ++k) {
      const int old = static_cast<uint16_t>(le16(s, at + 2 * k));
      if (k < static_cast<int>(keys.size())) put16(s, at + 2 * k, keys[static_cast<size_t>(k)]);
      else if (old != 0) put16(s, at + 2 * k, 0);
    }
  }
  return s;
}

// The count and the items it counts (the bytes after them are carried
// along from whatever the record held).
std::string liveDup(const std::string& d) { return d.size() < 2 ? d : d.substr(0, 2 + 3 * static_cast<size_t>(le16(d, 0))); }

Db expected(const Db& before, const Change& c) {
  int newCount = 0;
  const std::vector<int> map = renumbering(c, &newCount);
  Db d;
  for (const auto& [n, r] : before.docs) d.docs[n] = expectedDoc(r, map);
  for (int m = 0; m < 3; ++m) d.masks[m] = expectedMask(before.masks[m], c, map, newCount);
  d.dup = expectedDup(before.dup, map);
  d.questions = expectedQuestions(before.questions, map);
  d.sorts = expectedSorts(before.sorts, map);
  return d;
}

// ------------------------------------------------------------ the keys

// Chooses kat (the question whether to reorganise it answered T) and
// opens the document-structure menu.
const std::string kOpen = "kat \\ENTE T \\F2 ";
// Leaves the structure menu, the main menu and the name dialog.
const std::string kLeave = "\\F0 \\F0 \\ENTE";

struct ChangeCase {
  const char* what;
  std::string keys;  // in the structure menu
  Change change;
  int documents = 50;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

const std::string kFiller(1, static_cast<char>(0xFC));

std::vector<ChangeCase> changeCases() {
  return {
      // The subfields are visited in order: 100/a 100/d 245/a 245/b 245/c
      // 260/a 260/b 500/a.
      {"one subfield", "\\FA3 T A K \\ENTE \\ENTE \\ENTE \\ENTE T \\F0 T ", {{"245/c"}, {}}},
      // N at the acceptance question: the marking again, the marks kept.
      {"one subfield, accepted at the second asking",
       "\\FA3 T A K \\ENTE \\ENTE \\ENTE \\ENTE T \\F0 N \\F0 T ", {{"245/c"}, {}}},
      // Enter there, as the question says, answers N.
      {"one subfield, Enter at the acceptance question",
       "\\FA3 T A K \\ENTE \\ENTE \\ENTE \\ENTE T \\F0 \\ENTE \\F0 T ", {{"245/c"}, {}}},
      {"subfields of two fields, one named in the references",
       "\\FA3 T A K \\ENTE T \\ENTE \\ENTE T \\ENTE T \\F0 T ",
       {{"100/d", "245/c", "260/b"}, {}}},
      // Every subfield of 500 marked: the field goes too.
      {"the only subfield of a field", "\\FA3 T A K \\ESC 5 0 0 \\ENTE T T ", {{"500", "500/a"}, {}}},
      // Fields: 100, 245, 260, 500; the dialogue ends after the last.
      {"a field", "\\FA2 T A K \\F5 \\F5 \\F5 T T ", {{"500", "500/a"}, {}}},
      {"a field and a subfield", "\\FA2 T A K \\F5 \\F5 \\F5 T T \\FA3 T A K \\ENTE T \\F0 T ",
       {{"500", "500/a", "100/d"}, {}}},
      // Alt+F5: the places are 100 (before its first subfield), 100/a,
      // 100/d, 245 (before its first), 245/a, 245/b, ...
      {"a subfield in the middle", "\\FA5 T A K \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE T x \\ENTE \\ENTE \\F0 \\ESC ",
       {{}, {{"x", true, 6}}}},
      {"a field in the middle",
       "\\FA4 T A K \\ENTE T 1 5 0 \\ENTE q \\ENTE \\ENTE \\ENTE \\F0 \\ESC ",
       {{}, {{"150", false, 3}, {"q", true, 4}}}},
      // Without documents no TAK is asked and nothing is rewritten; the
      // description is written when the menu is left.
      {"no documents: one subfield", "\\F3 \\ENTE \\ENTE \\ENTE \\ENTE T \\F0 T ", {{"245/c"}, {}}, 0},
      // Every subfield of 500: the field stays, with no subfields.
      {"no documents: every subfield of a field", "\\F3 \\ESC 5 0 0 \\ENTE T T ", {{"500/a"}, {}}, 0},
      {"no documents: a field", "\\F2 \\F5 \\F5 T \\F0 T ", {{"260", "260/a", "260/b"}, {}}, 0},
      {"no documents: a subfield anywhere", "\\F5 \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE T x \\ENTE \\ENTE \\F0 ",
       {{}, {{"x", true, 6}}}, 0},
      {"no documents: a field anywhere", "\\F4 \\ENTE T 1 5 0 \\ENTE q \\ENTE \\ENTE \\ENTE \\F0 ",
       {{}, {{"150", false, 3}, {"q", true, 4}}}, 0},
      {"no documents: two changes in one menu",
       "\\F3 \\ENTE \\ENTE \\ENTE \\ENTE T \\F0 T \\F2 \\F5 \\F5 T \\F0 T ",
       {{"245/c", "260", "260/a", "260/b"}, {}}, 0},
      // Both elements of the duplicate record: message 1220, the record as
      // it was.
      {"no documents: the duplicate record emptied",
       "\\F3 \\ENTE \\ENTE T \\ENTE \\ENTE \\ENTE T \\F0 T \\ESC ", {{"245/a", "260/b"}, {}}, 0},
      {"no documents: the Alt keys do nothing", "\\FA3 \\FA2 ", {{"-"}, {}}, 0},
  };
}

class NuxStructureChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(NuxStructureChange, RenumbersEveryDocumentMaskAndReference) {
  const ChangeCase& c = GetParam();
  Sandbox box;
  buildFixture(box, c.documents);
  const Db before = readDb(box);
  ASSERT_EQ(before.docs.size(), static_cast<size_t>(c.documents));
  RunResult r = box.run("NUX", {}, kOpen + c.keys + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Db after = readDb(box);
  const Db want = expected(before, c.change);
  EXPECT_EQ(after.docs, want.docs);
  for (int m = 0; m < 3; ++m) EXPECT_EQ(after.masks[m], want.masks[m]) << "mask " << m;
  EXPECT_EQ(liveDup(after.dup), liveDup(want.dup));
  EXPECT_EQ(after.questions, want.questions);
  EXPECT_EQ(after.sorts, want.sorts);
  EXPECT_FALSE(box.exists("kat.nux"));
}

INSTANTIATE_TEST_SUITE_P(Cases, NuxStructureChange, ::testing::ValuesIn(changeCases()));

// ------------------------------------------------------------ refusals

// Every file of the database directory, byte for byte.
std::map<std::string, std::string> allFiles(const Sandbox& box) {
  std::map<std::string, std::string> out;
  for (const std::string& f : box.files())
    if (f.size() > 4 && (f.compare(0, 4, "kat.") == 0 || f.compare(0, 4, "KAT.") == 0)) out[f] = box.read(f);
  return out;
}

struct RefusalCase {
  const char* what;
  std::string keys;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class NuxRefusedChange : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NuxRefusedChange, LeavesTheFilesByteForByte) {
  Sandbox box;
  buildFixture(box);
  const auto before = allFiles(box);
  RunResult r = box.run("NUX", {}, kOpen + GetParam().keys + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const auto after = allFiles(box);
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
  EXPECT_EQ(after.size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NuxRefusedChange,
    ::testing::Values(
        // 260/a holds text in every other document: message 1190.
        RefusalCase{"a subfield that is not empty", "\\FA3 T A K \\ESC 2 6 0 \\ENTE T \\F0 T \\ESC "},
        RefusalCase{"T A and then not K", "\\FA3 T A X "},
        RefusalCase{"a lower-case t", "\\FA3 t "},
        RefusalCase{"F2 with documents", "\\F2 "},
        RefusalCase{"nothing marked", "\\FA3 T A K \\F0 "}));

// A descending sort key is stored as 16384 minus its element: an element
// at 8192 or above could no longer be told from an ascending one.  A
// structure of 8192 elements whose last is a descending key: a subfield
// added before it would move it to 8192, and the insertion is refused
// naming the set.
TEST(NuxStructureLimit, ADescendingKeyPushedTo8192IsRefusedNamingTheSet) {
  Sandbox box;
  box.write("qelv.hlp", kHelp);
  std::string text = "field 100\n";
  for (int i = 1; i <= 8191; ++i) text += "sub s" + std::to_string(i) + "\n";
  text += "sortset 3 Malejacy 100/s1 -100/s8191\n";
  inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", text), "");
    return 0;
  });
  const auto before = allFiles(box);
  // F5 (no documents: anywhere), T at the field: x before its first
  // subfield.
  RunResult r = box.run("NUX", {}, kOpen + "\\F5 T x \\ENTE \\ENTE \\F0");
  EXPECT_TRUE(r.screen_contains("Zestaw sortowania nr  3: klucz malejący")) << r.screen_text();
  const auto after = allFiles(box);
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
}

// ------------------------------------------------------ a killed rewrite

struct KillCase {
  const char* what;
  std::string writeSignal;  // file:signal:offset
  int documents;
  // The change: by default the deletion of 100/d, 245/c and 260/b.
  std::string keys = "\\FA3 T A K \\ENTE T \\ENTE \\ENTE T \\ENTE T \\F0 T ";
  Change change = {{"100/d", "245/c", "260/b"}, {}};
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.what; }

class NuxKilledRewrite : public ::testing::TestWithParam<KillCase> {};

TEST_P(NuxKilledRewrite, IsFinishedByTheNextRunAndQelWaitsForIt) {
  const Change& change = GetParam().change;
  const std::string& keys = GetParam().keys;
  Sandbox box;
  buildFixture(box, GetParam().documents);
  const Db before = readDb(box);
  ASSERT_EQ(before.docs.size(), static_cast<size_t>(GetParam().documents));
  RunOptions o;
  o.write_signal = GetParam().writeSignal;
  RunResult killed = box.run("NUX", {}, kOpen + keys + kLeave, o);
  ASSERT_EQ(killed.signal, SIGKILL) << killed.screen_text();
  ASSERT_TRUE(box.exists("kat.nux"));
  // The database lock was held, locks off in the list entry or not; the
  // killed program's lock is stale and taken over by the next.
  EXPECT_TRUE(box.exists("TMP/kat.tmp")) << "no lock file";
  // The stretch the run file names (its first document at offset 16):
  // past the first stretch when the kill fell in a later one.
  const std::string run = box.read("kat.nux");
  ASSERT_GE(run.size(), 68u);
  if (GetParam().documents > 50) {
    EXPECT_GT(le32(run, 16), 200);
  }

  // QEL refuses the half-changed database, naming NUX.
  RunResult qel = box.run("QEL", {}, "kat \\ENTE N");
  EXPECT_TRUE(qel.screen_contains("dokończ ją programem NUX")) << qel.screen_text();
  EXPECT_FALSE(qel.screen_contains("KONIEC PRACY")) << qel.screen_text();

  // The next NUX finishes the run when the database is chosen.
  RunResult resumed = box.run("NUX", {}, "kat \\ENTE T \\F0 \\ENTE");
  ASSERT_EQ(resumed.exit_code, 0) << resumed.screen_text();
  EXPECT_FALSE(box.exists("kat.nux"));
  const Db after = readDb(box);
  const Db want = expected(before, change);
  EXPECT_EQ(after.docs, want.docs);
  for (int m = 0; m < 3; ++m) EXPECT_EQ(after.masks[m], want.masks[m]) << "mask " << m;
  EXPECT_EQ(after.dup, want.dup);
  EXPECT_EQ(after.questions, want.questions);
  EXPECT_EQ(after.sorts, want.sorts);

  RunResult opens = box.run("QEL", {}, "kat \\ENTE N");
  EXPECT_TRUE(opens.screen_contains("KONIEC PRACY")) << opens.screen_text();
}

INSTANTIATE_TEST_SUITE_P(
    Points, NuxKilledRewrite,
    ::testing::Values(
        // In the middle of the documents' flush: the journal takes the
        // stretch back and the run does it again.
        KillCase{"among the documents", "kat.baz:9:12928", 50},
        // 1,000 documents are rewritten in several stretches, each its own
        // commit: the run goes on from the stretch the kill fell in.
        KillCase{"in a later stretch", "kat.baz:9:307328", 1000},
        // As the run file names the stretch, before its commit: the second
        // write over offset 16, the first being the whole run file written
        // at the start.
        KillCase{"naming the stretch", "kat.nux:9:16:2", 50},
        // In the middle of the description: the stretch named was
        // committed, as its witness tells, and the documents are not done
        // again.
        KillCase{"in the description", "kat.org:9:128", 50},
        // An insertion in the middle: the new elements' kinds and names come
        // back from the run file.
        KillCase{"an insertion, among the documents", "kat.baz:9:12928", 50,
                 "\\FA4 T A K \\ENTE T 1 5 0 \\ENTE q \\ENTE \\ENTE \\ENTE \\F0 \\ESC ",
                 {{}, {{"150", false, 3}, {"q", true, 4}}}},
        KillCase{"an insertion, in the description", "kat.org:9:128", 50,
                 "\\FA4 T A K \\ENTE T 1 5 0 \\ENTE q \\ENTE \\ENTE \\ENTE \\F0 \\ESC ",
                 {{}, {{"150", false, 3}, {"q", true, 4}}}}));

}  // namespace

namespace {

// The emptiness check runs with the run file in place: QEL keeps away from
// the documents while they are checked.  A run stopped there changed
// nothing; the next NUX gives it up and the files are as before.
TEST(NuxKilledCheck, IsGivenUpLeavingTheFilesAsTheyWere) {
  Sandbox box;
  buildFixture(box);
  const auto before = allFiles(box);
  RunOptions o;
  o.signal_at_pause = SIGKILL;
  RunResult killed = box.run("NUX", {}, kOpen + "\\FA3 T A K \\ENTE \\ENTE \\ENTE \\ENTE T \\F0 T \\<pause>", o);
  ASSERT_TRUE(killed.signal_sent) << killed.screen_text();
  ASSERT_EQ(killed.signal, SIGKILL);
  EXPECT_TRUE(killed.screen_contains("SPRAWDZANIE, CZY")) << killed.screen_text();
  ASSERT_TRUE(box.exists("kat.nux"));
  RunResult qel = box.run("QEL", {}, "kat \\ENTE N");
  EXPECT_TRUE(qel.screen_contains("dokończ ją programem NUX")) << qel.screen_text();

  RunResult next = box.run("NUX", {}, "kat \\ENTE T \\F0 \\ENTE");
  ASSERT_EQ(next.exit_code, 0) << next.screen_text();
  EXPECT_FALSE(box.exists("kat.nux"));
  auto after = allFiles(box);
  after.erase("kat.nux");
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
  EXPECT_EQ(after.size(), before.size());
}

// ------------------------------------------------ the run file's place

// The database's files but its run file, byte for byte.
std::map<std::string, std::string> withoutRunFile(const Sandbox& box) {
  std::map<std::string, std::string> out;
  for (const std::string& f : box.files())
    if (f != "kat.nux" && (f.compare(0, 4, "kat.") == 0 || f.compare(0, 4, "KAT.") == 0)) out[f] = box.read(f);
  return out;
}

// An endless file (/dev/zero) in the place of the run file is no plain
// file: message 1491 names it at once, the database is refused before its
// structure menu, and the file is left as it is (it was read without end,
// SIGTERM not taken meanwhile); a plain file longer than a run file can
// be (a sparse file) is refused so with 1490.
TEST(NuxRunFile, AnEndlessFileInItsPlaceIsRefused) {
  for (const bool sparse : {false, true}) {
  SCOPED_TRACE(sparse ? "a long plain file" : "/dev/zero");
  Sandbox box;
  buildFixture(box, 5);
  const auto before = withoutRunFile(box);
  if (sparse) {
    box.write("kat.nux", "");
    ASSERT_EQ(::truncate(box.path("kat.nux").c_str(), 3LL << 30), 0);
  } else {
    ASSERT_EQ(::symlink("/dev/zero", box.path("kat.nux").c_str()), 0);
  }
  RunOptions o;
  o.timeout_seconds = 30;
  // The keys end at the message.
  const RunResult said = box.run("NUX", {}, "kat \\ENTE T", o);
  EXPECT_FALSE(said.timed_out);
  const char* const message = sparse ? "Zbiór dłuższy, niż może być zbiór tego rodzaju: "
                                     : "To nie jest zwykły zbiór (potok, urządzenie lub katalog): ";
  EXPECT_EQ(said.message_row().rfind(message, 0), 0u) << said.screen_text();
  EXPECT_NE(said.message_row().find("kat.nux"), std::string::npos) << said.screen_text();
  // Answered: the name asked again, an empty one ends the run.
  const RunResult left = box.run("NUX", {}, "kat \\ENTE T \\ESC \\ENTE", o);
  EXPECT_FALSE(left.timed_out);
  EXPECT_EQ(left.exit_code, 0) << left.screen_text();
  EXPECT_FALSE(left.screen_contains("F1: przeglądanie struktury bazy")) << left.screen_text();
  if (sparse) {
    struct stat st {};
    ASSERT_EQ(::stat(box.path("kat.nux").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3LL << 30);
  } else {
    std::string target(64, 0);
    ASSERT_GT(::readlink(box.path("kat.nux").c_str(), target.data(), target.size()), 0);
    EXPECT_EQ(target.c_str(), std::string("/dev/zero"));
  }
  EXPECT_EQ(withoutRunFile(box), before);
  }
}

// A pipe nobody writes in the place of the run file is never waited for:
// refused at once (1491 naming it), nothing of the database changed, no
// lock left, the pipe left as it is.
TEST(NuxRunFile, APipeInItsPlaceIsRefusedAtOnce) {
  Sandbox box;
  buildFixture(box, 5);
  const auto before = withoutRunFile(box);
  ASSERT_EQ(::mkfifo(box.path("kat.nux").c_str(), 0644), 0);
  RunOptions o;
  o.timeout_seconds = 30;
  const RunResult r = box.run("NUX", {}, "kat \\ENTE T \\ESC \\ENTE", o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(withoutRunFile(box), before);
  EXPECT_FALSE(box.exists("TMP/kat.tmp"));
  struct stat st {};
  ASSERT_EQ(::lstat(box.path("kat.nux").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace

}  // namespace nux_structure_e2e_test
