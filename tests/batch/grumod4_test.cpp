// The restructuring operations driven through the real restructuring menu
// and its dialogs (keys through a key script, in-process on the headless
// console) on fixture databases: per case the documents before and after,
// the documents written, and after every run the index holding exactly the
// keys rebuilt from the stored documents.  The MARC 008 split by the type
// of material and its join, which gives the whole field back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit.h"
#include "batch/GRUMOD1.h"
#include "batch/GRUMOD2.h"
#include "batch/GRUMOD4.h"
#include "console/MENU.h"
#include "storage/docs/docstest.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/inproc.h"
#include "tests/support/fixture.h"

namespace grumod4_test {

namespace {

// 245 and 246 feed the composite title key from their a and b; 650 x and z
// the subject index, whose keys keep punctuation; 651 has the same
// subfields as 650 and no index; 500 w is kept sorted.
const char* kStructure =
    "index AU autor 40\n"
    "index TY tytul 60 flags 04\n"
    "index HA hasla 30 flags 02\n"
    "field 100\nsub a index AU\n"
    "field 245 index TY\nsub a key 0/1\nsub b key 0/2\n"
    "field 246 index TY\nsub a key 0/1\nsub b key 0/2\n"
    "field 500\nsub a\nsub w sorted\n"
    "field 650\nsub x index HA\nsub y\nsub z index HA\n"
    "field 651\nsub x\nsub y\nsub z\n"
    "field 700\nsub a index AU\nsub n\nsub c\n";

// LDR c and d give the type of material; 008 a (date entered) and h feed
// indexes.
std::string structure008() {
  std::string s =
      "index DA data 10\n"
      "index MI miejsce 10\n"
      "field LDR\nsub c\nsub d\n"
      "field 008\n";
  for (char c = 'a'; c <= 'u'; ++c) {
    s += std::string("sub ") + c;
    if (c == 'a') s += " index DA";
    if (c == 'h') s += " index MI";
    s += "\n";
  }
  return s + "field 245\nsub a\n";
}

class Restructuring : public docstest::DocsTest {
 protected:
  void SetUp() override {
    DocsTest::SetUp();
    DAJAREB(1, 1);
    LISPOL = 0;
    for (int& z : ZMrob) z = -1;
  }
  void TearDown() override {
    qeltest::drop_script();
    DocsTest::TearDown();
  }

  // Builds the database of the documents (text form, one "doc" each) and
  // opens it for writing with the change log on, its documents listed.
  void make(const std::string& structure, const std::vector<std::string>& docs) {
    std::string text = structure;
    for (const std::string& d : docs) text += "doc\n" + d + "\n";
    db = "kat" + std::to_string(++built);
    wsklog = 0;
    ASSERT_EQ(qelfix::build(db, text), "");
    num = qelfix::built();
    ASSERT_EQ(qelfix::open(db, 'w'), 0);
    wsklog = 1;
    LISPOL = 0;
    for (int32_t n : num) LISTA[LISPOL++] = n;
  }
  // The restructuring run with the keys typed; LISpro's answer.
  int run(const std::string& keys) {
    qeltest::feed_keys(keys);
    const int rc = LISpro(3);
    EXPECT_TRUE(qeltest::script_used()) << keys;
    return rc;
  }
  // The stored document at a place (1 ...) in the text form: its fields
  // separated by " | ", each with its subfields as " $name text".
  std::string stored(int at) {
    if (CZYTbaz(0, num[static_cast<size_t>(at - 1)]) != 0) return "?";
    std::string s;
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      const int e = OPIdok1.e[i].element;
      const std::string name(OPInaz.el[e].name, OPInaz.el[e].nameLen);
      if (!CZYpole(e)) {
        s += (s.empty() ? "" : " | ") + name;
        continue;
      }
      s += " $" + name + " ";
      for (int p = OPIdok1.e[i].position; p < BUFmy1 && BUFOR1[p] != kTextEnd; ++p) s += static_cast<char>(BUFOR1[p]);
    }
    return s;
  }
  std::vector<std::string> storedAll() {
    std::vector<std::string> out;
    for (size_t k = 1; k <= num.size(); ++k) out.push_back(stored(static_cast<int>(k)));
    return out;
  }
  // The places of the documents written, in the order of the change log.
  std::string written() {
    std::string s;
    for (const std::string& l : docstest::lines(db + ".log")) {
      if (docstest::logLetter(l) != 'M') continue;
      for (size_t k = 0; k < num.size(); ++k)
        if (num[k] == docstest::logNumber(l)) s += std::to_string(k + 1);
    }
    return s;
  }
  void expectAudit() { batchtest::expectAudit(db, "odbud" + std::to_string(built)); }

  std::vector<int32_t> num;
  std::string db;
  int built = 0;
};

struct Case {
  const char* name;
  std::vector<std::string> docs;
  const char* keys;
  std::vector<std::string> after;  // the documents after the run, in order
  const char* written;             // the places of the documents written
  int message = 0;                 // the message shown last
};

// Every operation of the menu on small documents.  Each case's expected
// documents follow from the operation's rules.
const Case kCases[] = {
    {"rename fields",
     {"100 $a Nowak\n650 $x alfa $y beta", "100 $a Kowal"},
     "T P 650\\Ente 651\\Ente \\Ente",
     {"100 $a Nowak | 651 $x alfa $y beta", "100 $a Kowal"},
     "1"},
    {"rename refused by the structure, asked again",
     {"650 $x alfa"},
     "T P 700\\Ente 100\\Ente \\Esc 650\\Ente 651\\Ente \\Ente",
     {"651 $x alfa"},
     "1",
     520},
    {"rename all but the first",
     {"650 $x a\n650 $x b\n650 $x c", "650 $x q"},
     "T B 650\\Ente 651\\Ente \\Ente",
     {"650 $x a | 651 $x b | 651 $x c", "650 $x q"},
     "1"},
    {"rename when a subfield exists",
     {"650 $x a $y b\n650 $x c"},
     "T @ 650\\Ente 651\\Ente \\Ente y\\Ente I",
     {"651 $x a $y b | 650 $x c"},
     "1"},
    {"rename when a text begins so, letters case-free",
     {"650 $x ABc\n650 $x xab\n650 $x Abd"},
     "T @ 650\\Ente 651\\Ente \\Ente x\\Ente T ab\\Ente T",
     {"651 $x ABc | 650 $x xab | 651 $x Abd"},
     "1"},
    {"rename when no text begins so",
     {"650 $x abc\n650 $y q\n650 $x Abc"},
     "T @ 650\\Ente 651\\Ente \\Ente x\\Ente R ab\\Ente N",
     {"650 $x abc | 651 $y q | 651 $x Abc"},
     "1"},
    {"rename subfields whose text begins so",
     {"650 $x a $y beta $y gamma", "650 $y delta"},
     "T Q 650\\Ente y\\Ente x\\Ente \\Ente b\\Ente",
     {"650 $x a $x beta $y gamma", "650 $y delta"},
     "1"},
    {"copy texts into an indexed subfield of the first occurrence",
     {"500 $a Uwaga $a Druga\n650 $y q\n650 $x z", "500 $a Sama"},
     "T V 500\\Ente a\\Ente 650\\Ente x\\Ente",
     {"500 $a Uwaga $a Druga | 650 $x Uwaga $x Druga $y q | 650 $x z", "500 $a Sama"},
     "1"},
    {"copy texts after the target's own occurrences",
     {"100 $a Nowak\n700 $a Jan $n 1 $c x\n700 $a Ewa", "700 $a Adam"},
     "T V 100\\Ente a\\Ente 700\\Ente n\\Ente",
     {"100 $a Nowak | 700 $a Jan $n 1 $n Nowak $c x | 700 $a Ewa", "700 $a Adam"},
     "12"},
    {"split a field on a repeated subfield",
     {"650 $x a $y b $x c $z d", "650 $x a $y b"},
     "T Z 650\\Ente x\\Ente",
     {"650 $x a $y b | 650 $x c $z d", "650 $x a $y b"},
     "1"},
    {"duplicate a field on a repeated subfield",
     {"650 $x a $y b $x c $z d"},
     "T Y 650\\Ente x\\Ente",
     {"650 $x a $y b $z d | 650 $y b $x c $z d"},
     "1"},
    {"duplicate a field on equally repeated subfields",
     {"650 $x a $x b $y c $z d $z e", "650 $x a $x b $z c $z d $z e"},
     "T A 650\\Ente",
     {"650 $x a $y c $z d | 650 $x b $y c $z e", "650 $x a $x b $z c $z d $z e"},
     "1"},
    {"join adjacent occurrences of a field",
     {"650 $x a\n650 $x b\n100 $a N\n650 $x c", "650 $x a\n100 $a N"},
     "T I 650\\Ente",
     {"650 $x a $x b | 100 $a N | 650 $x c", "650 $x a | 100 $a N"},
     "1"},
    {"join adjacent occurrences of a subfield",
     {"650 $x a $x b $x c $y d $x e", "650 $x a $y b $x c"},
     "T S 650\\Ente x\\Ente \\Ente \\; ^\\Ente",
     {"650 $x a; b; c $y d $x e", "650 $x a $y b $x c"},
     "1"},
    {"move a field to the end",
     {"100 $a A\n245 $a T\n100 $a B\n650 $x c", "245 $a T\n100 $a A"},
     "T M 100\\Ente K",
     {"245 $a T | 650 $x c | 100 $a A | 100 $a B", "245 $a T | 100 $a A"},
     "1"},
    {"move a field before another",
     {"245 $a T\n100 $a A\n650 $x c", "100 $a A\n650 $x c"},
     "T M 650\\Ente D 245\\Ente",
     {"650 $x c | 245 $a T | 100 $a A", "100 $a A | 650 $x c"},
     "1"},
    {"move by the structure with no later field",
     {"700 $a X\n100 $a A\n650 $x c"},
     "T M 700\\Ente S",
     {"100 $a A | 650 $x c | 700 $a X"},
     "1"},
    {"copy a field under a new name",
     {"100 $a A\n245 $a T $b u\n650 $x c", "100 $a B"},
     "T K 245\\Ente 246\\Ente S",
     {"100 $a A | 245 $a T $b u | 246 $a T $b u | 650 $x c", "100 $a B"},
     "1"},
    {"split a subfield at a separator",
     {"650 $x abc, def $y q", "650 $x abc"},
     "T D 650\\Ente x\\Ente ,\\Ente",
     {"650 $x abc $x def $y q", "650 $x abc"},
     "1"},
    {"split a subfield, the separator ending the first part",
     {"650 $x abc, def"},
     "T E 650\\Ente x\\Ente z\\Ente ,\\Ente 1",
     {"650 $x abc, $z def"},
     "1"},
    {"split a subfield, the separator starting the second part",
     {"650 $x abc, def"},
     "T E 650\\Ente x\\Ente \\Ente ,\\Ente 2",
     {"650 $x abc $x , def"},
     "1"},
    // Ctrl+K, G, V, Y, U (bytes 11, 7, 22, 25, 21, handed on as Alt keys)
    // answer no question.
    {"split a subfield, Ctrl keys are no separator answer",
     {"650 $x abc, def"},
     "T E 650\\Ente x\\Ente z\\Ente ,\\Ente \x0b\x07\x16\x19\x15 1",
     {"650 $x abc, $z def"},
     "1"},
    {"move a field, Ctrl keys are no place",
     {"100 $a A\n245 $a T\n100 $a B\n650 $x c", "245 $a T\n100 $a A"},
     "T M 100\\Ente \x0b\x07\x16\x19\x15 K",
     {"245 $a T | 650 $x c | 100 $a A | 100 $a B", "245 $a T | 100 $a A"},
     "1"},
    {"split a subfield whose separator is followed by a blank alone",
     {"650 $x abc,\\x20"},
     "T D 650\\Ente x\\Ente ,\\Ente",
     {"650 $x abc $x "},
     "1"},
    {"split a subfield by a count",
     {"500 $a abcdefghi\n500 $a abcd\n500 $a abc def"},
     "T G 500\\Ente a\\Ente 3\\Ente",
     {"500 $a abc $a def $a ghi | 500 $a abcd | 500 $a abc def"},
     "1"},
    {"split a subfield by the largest count, leading zeros taken",
     {"500 $a " + std::string(40, 'x')},
     "T G 500\\Ente a\\Ente 020\\Ente",
     {"500 $a " + std::string(20, 'x') + " $a " + std::string(20, 'x')},
     "1"},
    {"numbered duplicates",
     {"700 $a x $n 12", "700 $a y $n 3"},
     "T N 700\\Ente a\\Ente n\\Ente \\Ente",
     {"700 $a x/01 $a x/02 $a x/03 $a x/04 $a x/05 $a x/06 $a x/07 $a x/08 $a x/09 $a x/10 $a x/11 $a x/12 $n 12",
      "700 $a y/1 $a y/2 $a y/3 $n 3"},
     "12"},
    {"numbered duplicates refused for a counter not a number",
     {"700 $a z $n 1a"},
     "T N 700\\Ente a\\Ente n\\Ente \\Ente",
     {"700 $a z $n 1a"},
     "",
     705},
    {"full stop at the end of a field",
     {"650 $x a $y b\n650 $y c?\n650 $x d", "650 $x e!"},
     "T C 650\\Ente \\Ente",
     {"650 $x a $y b. | 650 $y c? | 650 $x d.", "650 $x e!"},
     "1"},
    {"sort a subfield dropping repeated values case-free",
     {"650 $x b $x a $x B", "650 $x a $x b"},
     "T W 650\\Ente x\\Ente \\Ente T T E",
     {"650 $x a $x b", "650 $x a $x b"},
     "1"},
    {"sort the elements kept sorted",
     {"500 $w b $w a $w b", "500 $a b $a a"},
     "T W *\\Ente N E",
     {"500 $w a $w b $w b", "500 $a b $a a"},
     "1"},
    {"order fields and subfields by the structure",
     {"650 $x a\n100 $a N\n245 $b u $a T"},
     "T U T",
     {"100 $a N | 245 $a T $b u | 650 $x a"},
     "1"},
    {"order a field's occurrences by a subfield, descending",
     {"650 $x a\n650 $y q\n650 $x c"},
     "T R 650\\Ente x\\Ente M",
     {"650 $x c | 650 $x a | 650 $y q"},
     "1"},
};

TEST_F(Restructuring, EachOperationThroughTheMenu) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    make(kStructure, c.docs);
    docstest::clearMessage();
    EXPECT_EQ(run(c.keys), 0);
    EXPECT_EQ(storedAll(), c.after);
    EXPECT_EQ(written(), c.written);
    EXPECT_EQ(docstest::lastMessage(), c.message);
    expectAudit();
  }
}

// The steps of one document on its own, on the working copy of the first
// document: renaming one entry, the place and the making of a copy, the
// parallel duplicate of one occurrence and of the document, and the join.
class RestructuringSteps : public Restructuring {
 protected:
  void load(const std::string& doc) {
    make(kStructure, {doc});
    ASSERT_EQ(CZYTbaz(0, num[0]), 0);
  }
  // Element of field `field`, or of its subfield `sub`.
  static int el(const std::string& field, const std::string& sub = "") {
    for (int e = 0; e < OPIstr.count; ++e) {
      if (!CZYpole(e) && std::string(OPInaz.el[e].name, OPInaz.el[e].nameLen) == field) {
        if (sub.empty()) return e;
        for (int q = e + 1; q < OPIstr.count && CZYpole(q); ++q)
          if (std::string(OPInaz.el[q].name, OPInaz.el[q].nameLen) == sub) return q;
      }
    }
    return -1;
  }
  // Entries in the form of stored(): fields separated by " | ".
  static std::string render(const ElementEntry* entries, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
      const int e = entries[i].element;
      const std::string name(OPInaz.el[e].name, OPInaz.el[e].nameLen);
      if (!CZYpole(e)) {
        s += (s.empty() ? "" : " | ") + name;
        continue;
      }
      s += " $" + name + " ";
      for (int p = entries[i].position; p < BUFmy1 && BUFOR1[p] != kTextEnd; ++p) s += static_cast<char>(BUFOR1[p]);
    }
    return s;
  }
  static std::string working() { return render(OPIdok1.e, OPIdok1.h.count); }
  static std::string render(const std::vector<ElementEntry>& v) {
    return render(v.data(), static_cast<int>(v.size()));
  }
};

TEST_F(RestructuringSteps, RenameOneEntry) {
  load("650 $x a $y b");
  LISprzQ4(2, el("650", "z"));
  EXPECT_EQ(working(), "650 $x a $z b");
}

TEST_F(RestructuringSteps, WhereACopyGoes) {
  struct Case {
    const char* doc;
    const char* field;
    const char* sub;
    int at;
  } cases[] = {
      {"650 $y q\n650 $x z", "650", "x", 1},           // before the later subfield
      {"650 $x a $x b $y q", "650", "x", 3},            // after its own occurrences
      {"650 $x a $z c", "650", "y", 2},                 // between by structure order
      {"100 $a N\n650 $x a $y b", "650", "z", 5},       // the occurrence's end
      {"100 $a N", "650", "x", -1},                     // the field does not occur
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    load(c.doc);
    EXPECT_EQ(LISprzV4(el(c.field, c.sub)), c.at);
  }
}

TEST_F(RestructuringSteps, MakeACopy) {
  load("650 $x a $y b");
  const int x = el("650", "x");
  ASSERT_TRUE(LISprzV6(x, 2, "kopia"));
  EXPECT_EQ(working(), "650 $x a $x kopia $y b");
  // A text longer than 500 bytes is cut.
  ASSERT_TRUE(LISprzV6(x, 3, std::string(700, 'q')));
  int len = 0;
  for (int p = OPIdok1.e[3].position; BUFOR1[p] != kTextEnd; ++p) ++len;
  EXPECT_EQ(len, 500);
}

TEST_F(RestructuringSteps, ParallelDuplicate) {
  struct Case {
    const char* doc;
    int k;                 // the copy of the first occurrence (-1: the whole document)
    const char* after;
  } cases[] = {
      {"650 $x a $x b $y c $z d $z e", 0, "650 $x a $y c $z d"},
      {"650 $x a $x b $y c $z d $z e", 1, "650 $x b $y c $z e"},
      {"650 $x a $x b $y c $z d $z e", -1, "650 $x a $y c $z d | 650 $x b $y c $z e"},
      // Repeated subfields of different counts: kept.
      {"650 $x a $x b $z c $z d $z e", -1, "650 $x a $x b $z c $z d $z e"},
      // Nothing repeats: kept; another occurrence is done on its own.
      {"650 $x a\n650 $y a $y b", -1, "650 $x a | 650 $y a | 650 $y b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.doc) + " " + std::to_string(c.k));
    load(c.doc);
    if (c.k >= 0) {
      std::vector<ElementEntry> out;
      LISprzZ6b(0, c.k, out);
      EXPECT_EQ(render(out), c.after);
    } else {
      ASSERT_TRUE(LISprzZ6(el("650")));
      EXPECT_EQ(working(), c.after);
    }
  }
}

TEST_F(RestructuringSteps, JoinAdjacentOccurrences) {
  struct Case {
    const char* doc;
    int left;
    const char* after;
  } cases[] = {
      {"650 $x a\n650 $x b\n100 $a N\n650 $x c", 1, "650 $x a $x b | 100 $a N | 650 $x c"},
      {"650 $x a\n650 $x b\n650 $x c", 2, "650 $x a $x b $x c"},
      {"650 $x a\n100 $a N\n650 $x c", 0, "650 $x a | 100 $a N | 650 $x c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    load(c.doc);
    std::vector<ElementEntry> out;
    EXPECT_EQ(LISprzI4(el("650"), out), c.left);
    EXPECT_EQ(render(out), c.after);
  }
}

TEST_F(RestructuringSteps, NeighboursExchanged) {
  struct Case {
    std::vector<int> order;
    size_t j;
    std::vector<int> after;
  } cases[] = {
      {{1, 2, 3}, 1, {2, 1, 3}},
      {{1, 2, 3}, 2, {1, 3, 2}},
      {{1, 2, 3}, 0, {1, 2, 3}},
      {{1, 2, 3}, 3, {1, 2, 3}},
      {{}, 1, {}},
  };
  for (Case& c : cases) {
    LISprzU3d(c.order, c.j);
    EXPECT_EQ(c.order, c.after) << c.j;
  }
}

TEST_F(RestructuringSteps, TheFixedFieldsSteps) {
  load("100 $a N\n650 $x abc $y de $z fgh");
  // The old text: the subfields joined, cut to the limit.
  EXPECT_EQ(LISprz83a(2, 50), "abcdefgh");
  EXPECT_EQ(LISprz83a(2, 4), "abcd");
  EXPECT_EQ(LISprz83a(0, 50), "N");
  // The indexes of a field and its subfields, each once.
  struct Marks {
    const char* field;
    std::vector<std::string> symbols;
  } marks[] = {{"650", {"HA"}}, {"245", {"TY"}}, {"700", {"AU"}}, {"500", {}}};
  for (const Marks& m : marks) {
    SCOPED_TRACE(m.field);
    std::vector<std::string> got;
    for (int d : LISprz83b(el(m.field))) got.emplace_back(OPIind.e[d].symbol, 2);
    EXPECT_EQ(got, m.symbols);
  }
  EXPECT_TRUE(LISprz83b(-1).empty());
  // New subfields written behind the texts, as entries after the field.
  const int start = BUFmy1;
  const int end = LISprz83d(0, start, {{el("100", "a"), "xy"}, {el("100", "a"), ""}});
  EXPECT_EQ(end, start + 4);
  BUFmy1 = end;
  EXPECT_EQ(working(), "100 $a xy $a  $a N | 650 $x abc $y de $z fgh");
}

// Runs that end in the menu or in a dialog write nothing.
TEST_F(Restructuring, CancelledRunsWriteNothing) {
  struct Cancel {
    const char* name;
    const char* keys;
    int message;
  } cases[] = {
      {"Enter in the menu", "T \\Ente", 0},
      {"help, then Enter in the menu", "T ? \\Ente", 0},
      {"special actions hidden", "T X \\Ente", 0},
      {"empty first field", "T P \\Ente", 0},
      {"copy into the same subfield", "T V 650\\Ente x\\Ente 650\\Ente x\\Ente \\Esc", 535},
      {"copy under a name of other indexes", "T K 100\\Ente 650\\Ente \\Esc", 535},
      // A count outside 1 to 20 is said (0935), never cut to 20.
      {"split count out of range", "T G 500\\Ente a\\Ente 21\\Ente \\Esc", 935},
      {"split count of zero", "T G 500\\Ente a\\Ente 0\\Ente \\Esc", 935},
      {"split count 999", "T G 500\\Ente a\\Ente 999\\Ente \\Esc", 935},
      {"split count negative", "T G 500\\Ente a\\Ente -5\\Ente \\Esc", 935},
      {"split count with a letter", "T G 500\\Ente a\\Ente 2x\\Ente \\Esc", 935},
      {"empty joining text", "T S 650\\Ente x\\Ente \\Ente \\Ente", 0},
      {"note fields missing", "T F \\Esc", 0},
      {"sort report question left", "T W 650\\Ente x\\Ente \\Ente N \\Ente", 0},
      {"move place left", "T M 100\\Ente \\Ente", 0},
      {"no macro to choose", "T O", 0},
  };
  for (const Cancel& c : cases) {
    SCOPED_TRACE(c.name);
    make(kStructure, {"100 $a A\n650 $x b $x a\n500 $a abcdef"});
    const std::string before = stored(1);
    docstest::clearMessage();
    EXPECT_EQ(run(c.keys), -1);
    EXPECT_EQ(stored(1), before);
    EXPECT_EQ(written(), "");
    EXPECT_EQ(docstest::lastMessage(), c.message);
    qelfix::close();
  }
}

// The special actions row is offered only with the option BC: then its key
// chooses it (its dialog, left with Enter, ends the run).
TEST_F(Restructuring, SpecialActionsOnlyWithTheOption) {
  qeltest::SavedGlobals saved{PEXA, RDpro};
  make(kStructure, {"100 $a A"});
  PEXA = 1;
  qeltest::feed_keys("T X \\Ente");
  EXPECT_EQ(LISpro(3), -1);
  EXPECT_EQ(RDpro, 100);
  EXPECT_EQ(written(), "");
  qelfix::close();
}

// ---------------------------------------------------------------- 008

// A document that the split could make pass the entry limit is refused and
// left as it is.
TEST_F(Restructuring, SplitRefusesATooLongDocument) {
  qeltest::SavedGlobals saved{ZMrob};
  ZMrob[kZMrob008Key] = '8';
  OPIdok1.h.count = 19980;
  BUFmy1 = 10;
  EXPECT_EQ(LISprz83(), -1);
  EXPECT_EQ(OPIdok1.h.count, 19980);
  EXPECT_EQ(BUFmy1, 10);
}

constexpr const char* kFixed = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";

// The 40 characters laid out by a layout row: " $a ... $u ..." for the
// subfields it uses.
std::string laidOut(const char* layout) {
  std::string s, text = kFixed;
  size_t from = 0;
  for (int j = 0; j < 21; ++j) {
    const int w = layout[j] - '0';
    if (w == 0) continue;
    s += std::string(" $") + static_cast<char>('a' + j) + " " + text.substr(from, static_cast<size_t>(w));
    from += static_cast<size_t>(w);
  }
  return s;
}

TEST_F(Restructuring, SplitByTypeThenJoinGivesTheFieldBack) {
  const std::string book = std::string("LDR $c a $d m\n008 $a ") + kFixed + "\n245 $a Tytul";
  const std::string shortOne = "LDR $c a $d m\n008 $a 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabc";
  const std::string otherType = std::string("LDR $c z $d m\n008 $a ") + kFixed;
  const std::string none = "LDR $c a $d m\n245 $a Bez";
  make(structure008(), {book, shortOne, otherType, none});
  const std::vector<std::string> before = storedAll();

  EXPECT_EQ(run("T 8 T"), 0);
  // A book: 19 subfields, k and m unused.
  const std::string split = "LDR $c a $d m | 008" + laidOut("614434114101011111311") + " | 245 $a Tytul";
  EXPECT_EQ(stored(1), split);
  EXPECT_EQ(split.find(" $k "), std::string::npos);
  EXPECT_EQ(split.find(" $m "), std::string::npos);
  EXPECT_EQ(stored(2), before[1]);
  EXPECT_EQ(stored(3), before[2]);
  EXPECT_EQ(stored(4), before[3]);
  EXPECT_EQ(written(), "1");
  expectAudit();

  ASSERT_EQ(qelfix::open(db, 'w'), 0);
  wsklog = 1;
  EXPECT_EQ(run("T L T"), 0);
  EXPECT_EQ(storedAll(), before);
  // A field already whole is written back as it is.
  EXPECT_EQ(written(), "1123");
  expectAudit();
}

// The split is told from the join by the key chosen, not by the slot that
// holds the leader's subfield c: here c is element 76, the code of "L".
TEST_F(Restructuring, SplitWhateverTheLeaderSubfieldNumber) {
  std::string padded;
  for (int k = 0; k < 75; ++k) padded += "field X" + std::to_string(k) + "\n";
  make(padded + structure008(), {std::string("LDR $c a $d m\n008 $a ") + kFixed});
  ASSERT_EQ(SZSTRQ(reinterpret_cast<const unsigned char*>("c"), 1, 75), 'L');
  EXPECT_EQ(run("T 8 T"), 0);
  EXPECT_EQ(stored(1), "LDR $c a $d m | 008" + laidOut("614434114101011111311"));
  expectAudit();
}

// A field split as a book is split again as a map when the leader says so.
TEST_F(Restructuring, SplitAgainUnderAnotherType) {
  std::string doc = "LDR $c e $d m\n008";
  const std::string book = laidOut("614434114101011111311");
  doc += book;
  make(structure008(), {doc});
  EXPECT_EQ(run("T 8 T"), 0);
  EXPECT_EQ(stored(1), "LDR $c e $d m | 008" + laidOut("614434211201111120311"));
  expectAudit();
}

// The structure refusals are shown on screen (their texts are checked end
// to end); a refused confirmation writes nothing either.
TEST_F(Restructuring, Field008RunsRefused) {
  struct Refusal {
    const char* name;
    bool with008;
    const char* keys;
  } cases[] = {
      {"split without the structure", false, "T 8 \\Esc"},
      {"join without 008", false, "T L \\Esc"},
      {"confirmation refused", true, "T 8 t"},
      {"lower-case t refuses the join", true, "T L t"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.with008) make(structure008(), {std::string("LDR $c a $d m\n008 $a ") + kFixed});
    else make(kStructure, {"100 $a A"});
    const std::vector<std::string> before = storedAll();
    EXPECT_EQ(run(c.keys), -1);
    EXPECT_EQ(storedAll(), before);
    EXPECT_EQ(written(), "");
    qelfix::close();
  }
}

}  // namespace

}  // namespace grumod4_test
