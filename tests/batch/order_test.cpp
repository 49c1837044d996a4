// Ordering of occurrences and the edits of the working copy, in-process on
// documents put together here (no database: the elements feed no index, so
// no keys are touched; the key upkeep is tested with the driver).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD4.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/docs/docstest.h"
#include "support/headless.h"
#include "tests/support/fixture.h"

namespace order_test {

namespace {

const bool kHeadless = (qeltest::start_headless_console(5000), true);

// The structure: element numbers in brackets.
//   100 [0] a [1]
//   500 [2] a [3] w [4]     510 [5] a [6] w [7]     530 [8] a [9] w [10]
//   550 [11] a [12] w [13]  650 [14] x [15] y [16]  700 [17] a [18]
enum {
  F100, A100, F500, A500, W500, F510, A510, W510, F530, A530, W530, F550, A550, W550, F650, X650, Y650, F700, A700,
  kElements
};
const bool kSub[kElements] = {false, true, false, true, true, false, true, true, false, true,
                              true,  false, true, true, false, true, true, false, true};

using Entries = std::vector<std::pair<int, std::string>>;

// Puts a document into the working copy: a subfield's text follows the
// texts before it; a field entry points where its first subfield's text
// begins.  `dead` bytes of no entry stand in front of every text.
void setDoc(const Entries& entries, int dead = 0) {
  int t = 0;
  int n = 0;
  for (const auto& [e, text] : entries) {
    if (kSub[e]) {
      std::memset(BUFOR1 + t, 'z', static_cast<size_t>(dead));
      t += dead;
    }
    OPIdok1.e[n].element = e;
    OPIdok1.e[n].position = static_cast<uint16_t>(t);
    if (kSub[e]) {
      std::memcpy(BUFOR1 + t, text.data(), text.size());
      t += static_cast<int>(text.size());
      BUFOR1[t++] = kTextEnd;
    }
    ++n;
  }
  OPIdok1.h.count = static_cast<int16_t>(n);
  BUFmy1 = t;
}

// The working copy as "element:text" for subfields and "element" for
// fields, in entry order.
std::string docString() {
  std::string s;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const ElementEntry& e = OPIdok1.e[i];
    if (!s.empty()) s += ' ';
    s += std::to_string(e.element);
    if (!kSub[e.element]) continue;
    s += ':';
    for (int p = e.position; p < BUFmy1 && BUFOR1[p] != kTextEnd; ++p) s += static_cast<char>(BUFOR1[p]);
  }
  return s;
}

// The texts are packed in entry order without dead bytes.
bool packed() {
  int t = 0;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    if (OPIdok1.e[i].position != t) return false;
    if (!kSub[OPIdok1.e[i].element]) continue;
    while (t < BUFmy1 && BUFOR1[t] != kTextEnd) ++t;
    ++t;
  }
  return t == BUFmy1;
}

class Order : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)kHeadless;
    qelfix::buffers();
    OPIstr.count = kElements;
    for (int e = 0; e < kElements; ++e) {
      OPIstr.el[e] = StructureElement{};
      OPIstr.el[e].flags = kSub[e] ? kElemSubfield : 0;
    }
    wsklitM = 0;
    IgnUpp = 0;
    BLwe = 0;
    for (int& z : ZMrob) z = -1;
    const int notes[kNoteFields][3] = {{F500, A500, W500}, {F510, A510, W510}, {-1, -1, -1}, {F530, A530, W530},
                                       {F550, A550, W550}, {-1, -1, -1},       {-1, -1, -1}};
    for (int k = 0; k < kNoteFields; ++k) {
      P500[k] = notes[k][0];
      P500a[k] = notes[k][1];
      P500w[k] = notes[k][2];
    }
  }
};

int collate(const std::string& a, const std::string& b, int mode) {
  return LISprzW4t(reinterpret_cast<const unsigned char*>(a.data()), static_cast<int>(a.size()),
                   reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()), mode);
}

TEST_F(Order, Collation) {
  struct Case {
    std::string a, b;
    int mode;
    int ignUpp;
    int expected;
  } cases[] = {
      {"b", "a", 1, 0, kAfter},
      {"a", "b", 1, 0, kInOrder},
      {"a", "A", 0, 0, kRepeated},
      {"a", "A", 1, 0, kRepeated},
      {"a", "A", 2, 0, kInOrder},  // bytes differ: kept
      {"a", "A", 2, 1, kRepeated},
      {"Ab", "ab", 2, 1, kRepeated},
      {"ab", "abc", 1, 0, kInOrder},  // a prefix comes first
      {"abc", "ab", 1, 0, kAfter},
      {"a c", "ab", 1, 0, kInOrder},  // a blank before a letter
      {"ab", "a c", 1, 0, kAfter},
      {"1", "z", 1, 0, kAfter},      // digits after every letter
      {"z9", "z10", 1, 0, kAfter},   // digit by digit
      {MZ("ą"), "b", 1, 0, kInOrder},  // a Polish letter right after its base letter
      {MZ("ą"), "az", 1, 0, kAfter},
      {MZ("Ł"), "l", 1, 0, kAfter},
      {"ab,cd", "ab cd", 1, 0, kRepeated},  // punctuation is one separator
      {"ab  cd", "ab c", 1, 0, kAfter},     // and so is a run of it
      {"a b c", "A-B  C", 1, 0, kInOrder},  // case-free, the run one separator: kept
      {"ab, cd", "ab cd", 1, 0, kInOrder},  // equal in collation, other length: kept
      {"ab, cd", "ab cd", 0, 0, kInOrder},
      {"ab, cd", "ab cd", 2, 0, kInOrder},
      {"a|c", "ab", 1, 0, kAfter},     // "|" between letters does not separate
      {"a~{x}c", "ab", 1, 0, kAfter},  // nor does an escape
      {"  ab", "ab", 1, 0, kInOrder},  // leading characters without a code skipped
      {"~{65}b", "c", 1, 0, kInOrder},  // a leading escape gives no codes
      {"ab~{1}", "ab", 2, 0, kAfter},  // equal in collation: the longer after
      {"ab", "ab~{1}", 2, 0, kInOrder},
      {"ab", "ab", 2, 0, kRepeated},
      {"", "a", 1, 0, kInOrder},
      {"", "", 1, 0, kRepeated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b + " mode " + std::to_string(c.mode));
    IgnUpp = c.ignUpp;
    EXPECT_EQ(collate(c.a, c.b, c.mode), c.expected);
  }
}

TEST_F(Order, EntryTextsEndAtTheirMark) {
  setDoc({{F650, ""}, {X650, "ab"}, {X650, "abc"}});
  EXPECT_EQ(LISprzW4(1, 2, 1), kInOrder);
  EXPECT_EQ(LISprzW4(2, 1, 1), kAfter);
}

TEST_F(Order, OccurrenceSort) {
  struct Case {
    const char* name;
    Entries doc;
    int list, mode, ignUpp;
    bool sortedFlag;  // 650 x kept sorted by the structure
    int result;
    std::string after;
    bool reported;
  } cases[] = {
      {"two letters exchanged", {{F650, ""}, {X650, "b"}, {X650, "a"}}, 0, 1, 0, true, 0, "14 15:a 15:b", false},
      {"already in order", {{F650, ""}, {X650, "a"}, {X650, "b"}}, 0, 1, 0, true, -1, "14 15:a 15:b", false},
      {"not marked sorted", {{F650, ""}, {X650, "b"}, {X650, "a"}}, 0, 1, 0, false, -1, "14 15:b 15:a", false},
      {"runs apart are sorted apart",
       {{F650, ""}, {X650, "c"}, {Y650, "q"}, {X650, "a"}},
       0, 1, 0, true, -1, "14 15:c 16:q 15:a", false},
      {"a run in each occurrence",
       {{F650, ""}, {X650, "d"}, {X650, "c"}, {F650, ""}, {X650, "b"}, {X650, "a"}},
       0, 1, 0, true, 0, "14 15:c 15:d 14 15:a 15:b", false},
      {"three equal texts leave one",
       {{F650, ""}, {X650, "x"}, {X650, "x"}, {X650, "x"}},
       1, 2, 0, false, 0, "14 15:x", false},
      {"sorted and repeated", {{F650, ""}, {X650, "b"}, {X650, "a"}, {X650, "b"}}, 1, 2, 0, false, 0, "14 15:a 15:b",
       false},
      {"case kept apart", {{F650, ""}, {X650, "a"}, {X650, "A"}}, 1, 2, 0, false, -1, "14 15:a 15:A", false},
      {"case folded", {{F650, ""}, {X650, "a"}, {X650, "A"}}, 1, 2, 1, false, 0, "14 15:a", false},
      {"mode 1 reports a repeated value",
       {{F650, ""}, {X650, "b"}, {X650, "a"}, {X650, "a"}},
       1, 1, 0, false, 0, "14 15:a 15:a 15:b", true},
      {"mode 0 reports a bad order", {{F650, ""}, {X650, "b"}, {X650, "a"}}, 1, 0, 0, false, 0, "14 15:b 15:a", true},
      {"mode 0 reports a repeated value", {{F650, ""}, {X650, "a"}, {X650, "a"}}, 1, 0, 0, false, 0, "14 15:a 15:a",
       true},
      {"mode 0 on a good run", {{F650, ""}, {X650, "a"}, {X650, "b"}}, 1, 0, 0, false, -1, "14 15:a 15:b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setDoc(c.doc, 2);
    OPIstr.el[X650].flags = static_cast<uint8_t>(kElemSubfield | (c.sortedFlag ? kElemSorted : 0));
    IgnUpp = c.ignUpp;
    ZMrob[1] = X650;
    ZMrob[2] = -1;
    BLwe1 = 0;
    EXPECT_EQ(LISprzW3(c.list, c.mode), c.result);
    EXPECT_EQ(docString(), c.after);
    EXPECT_EQ(BLwe1 > 0, c.reported);
    // A changed document is repacked; an unchanged one keeps its bytes.
    EXPECT_EQ(packed(), c.result == 0 && c.mode != 0);
  }
}

TEST_F(Order, ChosenElementsListEndsAtMinusOne) {
  setDoc({{F650, ""}, {X650, "b"}, {X650, "a"}, {Y650, "z"}, {Y650, "y"}});
  ZMrob[1] = Y650;
  ZMrob[2] = -1;
  ZMrob[3] = X650;  // after the end of the list: not sorted
  EXPECT_EQ(LISprzW3(1, 1), 0);
  EXPECT_EQ(docString(), "14 15:b 15:a 16:y 16:z");
}

TEST_F(Order, ByStructure) {
  const Entries unordered = {{F700, ""}, {A700, "k"}, {F650, ""}, {Y650, "y"}, {X650, "x"}, {F100, ""}, {A100, "n"}};
  struct Case {
    const char* name;
    Entries doc;
    int key, answer;
    std::vector<int> fields;  // for key T
    int result;
    std::string after;
  } cases[] = {
      {"U without subfields", unordered, 'U', 'N', {}, 0, "0 1:n 14 16:y 15:x 17 18:k"},
      {"U with subfields", unordered, 'U', 'T', {}, 0, "0 1:n 14 15:x 16:y 17 18:k"},
      {"T on every field", unordered, 'T', 0, {}, 0, "17 18:k 14 15:x 16:y 0 1:n"},
      {"T on another field", unordered, 'T', 0, {F700}, -1, "17 18:k 14 16:y 15:x 0 1:n"},
      {"U on an ordered document",
       {{F100, ""}, {A100, "n"}, {F650, ""}, {X650, "x"}, {Y650, "y"}, {F650, ""}, {X650, "b"}},
       'U', 'T', {}, -1, "0 1:n 14 15:x 16:y 14 15:b"},
      {"occurrences keep their order",
       {{F650, ""}, {X650, "2"}, {F100, ""}, {A100, "n"}, {F650, ""}, {X650, "1"}},
       'U', 'N', {}, 0, "0 1:n 14 15:2 14 15:1"},
      {"repeated subfields keep their order",
       {{F650, ""}, {Y650, "b"}, {X650, "2"}, {Y650, "a"}, {X650, "1"}},
       'U', 'T', {}, 0, "14 15:2 15:1 16:b 16:a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setDoc(c.doc, 1);
    ZMrob[0] = c.key;
    ZMrob[1] = c.answer;
    if (c.key == 'T') {
      int k = 1;
      for (int f : c.fields) ZMrob[k++] = f;
      ZMrob[k] = -1;
    }
    EXPECT_EQ(LISprzU3(), c.result);
    EXPECT_EQ(docString(), c.after);
  }
}

TEST_F(Order, NotesByGroupThenText) {
  // A 500 whose w begins with G before a 550 without w before a 530 whose w
  // begins with H, whatever their texts; within a group by subfield a.
  setDoc({{F700, ""}, {A700, "k"},
          {F530, ""}, {A530, "aaa"}, {W530, "Hist"},
          {F550, ""}, {A550, "zzz"},
          {F100, ""}, {A100, "n"},
          {F500, ""}, {A500, "yyy"}, {W500, "gen"},
          {F510, ""}, {A510, "bbb"}, {W510, "x"},
          {F500, ""}, {A500, "bbb"}, {W500, "G"}});
  ZMrob[0] = 'F';
  EXPECT_EQ(LISprzU3(), 0);
  EXPECT_EQ(docString(), "0 1:n 2 3:bbb 4:G 2 3:yyy 4:gen 5 6:bbb 7:x 11 12:zzz 8 9:aaa 10:Hist 17 18:k");
  // In order already.
  EXPECT_EQ(LISprzU3(), -1);
}

TEST_F(Order, RunsOfAFieldBySubfield) {
  struct Case {
    const char* name;
    Entries doc;
    int direction;
    int result;
    std::string after;
  } cases[] = {
      {"ascending",
       {{F650, ""}, {X650, "c"}, {F650, ""}, {X650, "a"}, {F650, ""}, {Y650, "q"}, {X650, "b"}},
       'R', 0, "14 15:a 14 16:q 15:b 14 15:c"},
      {"without the subfield first",
       {{F650, ""}, {X650, "b"}, {F650, ""}, {Y650, "q"}},
       'R', 0, "14 16:q 14 15:b"},
      {"descending puts those without last",
       {{F650, ""}, {X650, "a"}, {F650, ""}, {Y650, "q"}, {F650, ""}, {X650, "c"}},
       'M', 0, "14 15:c 14 15:a 14 16:q"},
      {"runs apart", {{F650, ""}, {X650, "b"}, {F700, ""}, {A700, "k"}, {F650, ""}, {X650, "a"}}, 'R', -1,
       "14 15:b 17 18:k 14 15:a"},
      // Equal in the collation but of other lengths: kept either way (a
      // descending order used to exchange them back and forth for ever).
      {"equal texts ascending", {{F650, ""}, {X650, "a b"}, {F650, ""}, {X650, "a, b"}}, 'R', -1,
       "14 15:a b 14 15:a, b"},
      {"equal texts descending", {{F650, ""}, {X650, "a b"}, {F650, ""}, {X650, "a, b"}}, 'M', -1,
       "14 15:a b 14 15:a, b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setDoc(c.doc, 1);
    ZMrob[1] = F650;
    ZMrob[2] = X650;
    ZMrob[3] = c.direction;
    EXPECT_EQ(LISprzR3(), c.result);
    EXPECT_EQ(docString(), c.after);
  }
}

// ------------------------------------------------ edits of the working copy

TEST_F(Order, CompactionDropsDeadBytes) {
  setDoc({{F650, ""}, {X650, "ab"}, {Y650, ""}, {F700, ""}, {A700, "c"}}, 3);
  ASSERT_FALSE(packed());
  EXPECT_EQ(LISbb1(1), 0);
  EXPECT_TRUE(packed());
  EXPECT_EQ(BUFmy1, 3 + 1 + 2);
  EXPECT_EQ(docString(), "14 15:ab 16: 17 18:c");
  EXPECT_EQ(OPIdok1.e[3].position, OPIdok1.e[4].position);  // the field points at its first text
}

TEST_F(Order, CompactionGivesSharedTextsACopyEach) {
  setDoc({{F650, ""}, {X650, "ab"}, {Y650, "c"}});
  OPIdok1.e[2].position = OPIdok1.e[1].position;
  EXPECT_EQ(LISbb1(1), 0);
  EXPECT_EQ(docString(), "14 15:ab 16:ab");
  EXPECT_EQ(BUFmy1, 6);
}

TEST_F(Order, InsertingEntriesAndText) {
  setDoc({{F650, ""}, {X650, "ab"}, {F700, ""}, {A700, "c"}});
  // An empty subfield at the start of the second occurrence.
  ASSERT_EQ(LISdopq(A700, 3), 0);
  EXPECT_EQ(docString(), "14 15:ab 17 18: 18:c");
  EXPECT_EQ(OPIdok1.e[2].position, OPIdok1.e[3].position);  // the field opens with it
  EXPECT_TRUE(packed());
  // A field entry and a subfield at the end.
  ASSERT_EQ(LISdopq(F650, 5), 0);
  ASSERT_EQ(LISdopq(Y650, 6), 0);
  EXPECT_EQ(docString(), "14 15:ab 17 18: 18:c 14 16:");
  EXPECT_TRUE(packed());

  // Text at the start of a text and at its end mark.
  std::memcpy(rob + 100, "XY", 2);
  const int at = OPIdok1.e[4].position;
  ASSERT_EQ(LISdott(2, at, 100), 0);
  BUFmy1 += 2;
  EXPECT_EQ(docString(), "14 15:ab 17 18: 18:XYc 14 16:");
  const int end = OPIdok1.e[1].position + 2;  // the 0xFD of "ab"
  ASSERT_EQ(LISdott(1, end, 101), 0);
  BUFmy1 += 1;
  EXPECT_EQ(docString(), "14 15:abY 17 18: 18:XYc 14 16:");
  EXPECT_TRUE(packed());
}

// The growth rule: texts grow in whole 80-byte lines of blanks, a last line
// left all blank is dropped again; a growth past the buffer is refused with
// message 665 and changes nothing.
TEST_F(Order, GrowingAndShrinkingKeepThePadding) {
  struct Case {
    const char* name;
    int used;     // BUFmy1 before: "ab" 0xFD "cd" 0xFD, then blanks
    bool grow;
    int pos, count;
    int after;    // BUFmy1 after
    const char* doc;
  } cases[] = {
      // 6 bytes of texts: two bytes open a line of padding behind them.
      {"grow unpadded", 6, true, 1, 2, 86, "14 15:a  b 16:cd"},
      // A whole line: the two bytes come out of the padding.
      {"grow padded", 80, true, 3, 2, 80, "14 15:ab 16:  cd"},
      // 81 bytes: a line and a byte.
      {"grow long", 6, true, 6, 81, 166, "14 15:ab 16:cd"},
      {"shrink unpadded", 6, false, 0, 1, 5, "14 15:b 16:cd"},
      // The padding that a growth left: its all-blank last line goes.
      {"shrink padded", 86, false, 3, 2, 4, "14 15:ab 16:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setDoc({{F650, ""}, {X650, "ab"}, {Y650, "cd"}});
    std::memset(BUFOR1 + 6, ' ', static_cast<size_t>(c.used - 6));
    BUFmy1 = c.used;
    EXPECT_EQ(c.grow ? LISmod5a(c.pos, c.count) : LISmod5b(c.pos, c.count), 0);
    EXPECT_EQ(BUFmy1, c.after);
    EXPECT_EQ(docString(), c.doc);
    for (int p = BUFmy1; p < c.used; ++p) ASSERT_EQ(BUFOR1[p], ' ') << p;  // vacated bytes blank
  }
}

TEST_F(Order, GrowthPastTheBufferIsRefused) {
  setDoc({{F650, ""}, {X650, "ab"}});
  std::memset(BUFOR1 + 3, ' ', static_cast<size_t>(DLBUF - 3));
  BUFmy1 = DLBUF - 4;
  const std::vector<unsigned char> before(BUFOR1, BUFOR1 + DLBUF);
  docstest::clearMessage();
  EXPECT_EQ(LISmod5a(1, 4), -1);
  EXPECT_EQ(docstest::lastMessage(), 665);
  EXPECT_EQ(BUFmy1, DLBUF - 4);
  EXPECT_EQ(std::vector<unsigned char>(BUFOR1, BUFOR1 + DLBUF), before);
  EXPECT_EQ(docString(), "14 15:ab");
  // Three bytes fit: the padding stops at the buffer's end, and its last
  // line, all blank, goes.
  EXPECT_EQ(LISmod5a(1, 3), 0);
  EXPECT_EQ(BUFmy1, DLBUF - 80);
  EXPECT_EQ(docString(), "14 15:a   b");
}

TEST_F(Order, InsertionsRefusedWhenFull) {
  setDoc({{F650, ""}, {X650, "ab"}});
  const int keep = BUFmy1;
  // Each refusal says why (the text room 665, the entries 680).
  docstest::clearMessage();
  BUFmy1 = DLBUF - 2;
  EXPECT_EQ(LISdopq(X650, 2), -1);
  EXPECT_EQ(docstest::lastMessage(), 665);
  docstest::clearMessage();
  BUFmy1 = DLBUF - 3;
  EXPECT_EQ(LISdott(3, 0, 0), -1);
  EXPECT_EQ(docstest::lastMessage(), 665);
  docstest::clearMessage();
  BUFmy1 = keep;
  OPIdok1.h.count = kDocEntryRoom;
  EXPECT_EQ(LISdopq(F700, 0), -1);
  EXPECT_EQ(docstest::lastMessage(), 680);
  OPIdok1.h.count = 2;
  EXPECT_EQ(docString(), "14 15:ab");
}

TEST_F(Order, WhereToInsert) {
  setDoc({{F100, ""}, {A100, "n"}, {F650, ""}, {X650, "x"}, {F650, ""}, {Y650, "y"}, {F700, ""}, {A700, "k"}});
  struct Case {
    int how, element, target, expected;
  } cases[] = {
      {'K', 0, 0, 8},
      {'S', F500, 0, 2},   // before the first field after 500
      {'S', F700, 0, 8},   // nothing after 700: the end
      {'D', 0, Y650, 5},
      {'D', 0, F530, -1},
      {'Z', 0, F650, 6},   // after the last 650 occurrence
      {'Z', 0, F700, 8},
      {'Z', 0, F530, -1},
      {'Q', 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.how));
    EXPECT_EQ(LISgdzie(c.how, c.element, c.target), c.expected);
  }
}

}  // namespace

}  // namespace order_test
