// Text modification, adding subfields and fields, and numbering, run through
// the batch driver on fixture databases in-process on the headless console:
// every answer typed as the dialogs ask for it, the stored documents read
// back, and the index audited after every run.  Deletions of emptied
// documents go through the batch tests' delete hook (driver_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batch/GRUMOD2.h"
#include "batchdb.h"
#include "console/KODUJ.h"
#include "console/mazovia.h"
#include "storage/docs/docstest.h"
#include "document/BUFOR.h"
#include "document/MAS.h"
#include "document/OPISTR.h"
#include "retrieval/WEWY1.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/globals.h"
#include "support/inproc.h"
#include "tests/support/fixture.h"

namespace grumod2_test {

namespace {

// 100 a and 650 x have their own indexes; 245 a and b feed the composite
// title key; 245 c, 650 y and 500 feed none.
const char* kStructure =
    "index AU autor 40\n"
    "index TY tytul 60 flags 04\n"
    "index HA hasla 30\n"
    "field 100\nsub a index AU\n"
    "field 245 index TY\nsub a key 0/1\nsub b key 0/2\nsub c\n"
    "field 650\nsub x index HA\nsub y\n"
    "field 500\nsub a\nsub n\n";
// Element names in structure order (fields and their subfields).
const char* const kNames[] = {"100", "a", "245", "a", "b", "c", "650", "x", "y", "500", "a", "n"};

// Keys for the key reader: the characters as typed, a blank as the blank
// key and a line end as Enter.
std::string typed(const std::string& text) {
  std::string k;
  for (char c : text) {
    if (c == ' ') k += " \\SPAC ";
    else if (c == '\n') k += " \\ENTE ";
    else if (c == ';') k += " \\; ";
    else k += c;
  }
  return k;
}

class Batch2 : public batchtest::BatchDb {
 protected:
  // Builds a database of the documents (fixture text, each starting with
  // "doc") with every document in the list.  One more document, out of the
  // list, gives the index a key whatever the documents hold.
  void docs(const std::string& text) {
    build("kat" + std::to_string(++builds), std::string(kStructure) + text + "doc\n100 $a Indeks\n");
    listAll();
    --LISPOL;
  }
  // Runs operation `code` over the list with the keys typed: the
  // confirmation and the dialog's answers.  The dialog's result.
  int run(int code, std::string keys) {
    docstest::clearMessage();
    while (!keys.empty() && keys.back() == ' ') keys.pop_back();
    qeltest::feed_keys(keys);
    const int r = LISpro(code);
    EXPECT_TRUE(qeltest::script_used());
    return r;
  }
  // The stored document at a place in the fixture form: "100 $a Nowak 245
  // $a Tytul", "" when it cannot be read.
  std::string show(int at) {
    if (CZYTbaz(0, num[static_cast<size_t>(at - 1)]) != 0) return "";
    std::string s;
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      const ElementEntry& e = OPIdok1.e[i];
      if (!s.empty()) s += ' ';
      if (!CZYpole(e.element)) {
        s += kNames[e.element];
        continue;
      }
      s += std::string("$") + kNames[e.element] + ' ';
      for (int p = e.position; p < BUFmy1 && BUFOR1[p] != kTextEnd; ++p) s += static_cast<char>(BUFOR1[p]);
    }
    return s;
  }
  int builds = 0;
};

// ------------------------------------------------------ text modification

// The answers of a text modification of 245 b: the confirmation, the
// element, text mode, the mode letter and the condition, then the texts.
std::string textOf245b(const std::string& mode, const std::string& condition, const std::string& texts) {
  return "T " + typed("245\nb\n\n") + " T " + mode + " " + condition + " " + typed(texts);
}

TEST_F(Batch2, TextModes) {
  struct Case {
    const char* name;
    std::string mode, condition, texts;  // condition "\\ENTE" none
    std::string before, after;           // the text of 245 b
  } cases[] = {
      // The search goes on behind the replacement.
      {"T", "T", "\\ENTE", "ab\nabab\n", "xabx", "xababx"},
      {"T every", "T", "\\ENTE", "a\nbc\n", "a-a-a", "bc-bc-bc"},
      {"A not at the start", "A", "\\ENTE", "ab\nY\n", "cab", "cab"},
      {"A", "A", "\\ENTE", "ca\nY\n", "cab", "Yb"},
      {"X", "X", "\\ENTE", "ab\nY\n", "cab", "cY"},
      {"P", "P", "\\ENTE", "b\nX\n", "aabcc", "Xcc"},
      {"K", "K", "\\ENTE", "b\nX\n", "aabcc", "aaX"},
      {"template", "S", "\\ENTE", "a*c\n[*]\n", "xabbcx", "x[bb]x"},
      {"template shortest", "S", "\\ENTE", "a*c\n<*>\n", "abcbc", "<b>bc"},
      // A "*" at either end is plain text.
      {"template star last", "S", "\\ENTE", "ab*\nQ\n", "xabcd", "xabcd"},
      {"template star plain", "S", "\\ENTE", "ab*\nQ\n", "xab*d", "xQd"},
      {"whole subfield", "T", "\\ENTE", "*\nnowy\n", "stary", "nowy"},
      {"length within", "T", "D 3 \\ENTE", "b\nQ\n", "abc", "aQc"},
      {"length over", "T", "D 3 \\ENTE", "b\nQ\n", "abcd", "abcd"},
      {"start equal", "T", "T a b \\ENTE", "b\nQ\n", "abb", "aQQ"},
      {"start equal not", "T", "T a b \\ENTE", "b\nQ\n", "bab", "bab"},
      {"start different", "T", "R a b \\ENTE", "b\nQ\n", "bab", "QaQ"},
      {"whole equal", "T", "X", "abc\nQ\n", "abc", "Q"},
      {"whole equal not", "T", "X", "abc\nQ\n", "abcd", "abcd"},
      {"delete", "T", "\\ENTE", "b\n-\n", "abcb", "ac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    docs("doc\n245 $a Tytul $b " + c.before + " $c b\n");
    EXPECT_EQ(run(2, textOf245b(c.mode, c.condition, c.texts)), 0);
    EXPECT_EQ(show(1), "245 $a Tytul $b " + c.after + " $c b");
    EXPECT_EQ(log(), c.before == c.after ? "G X" : "G M1 X");
    expectAudit();
  }
}

// The length of condition D is a number from 0 to 255: any other answer
// (past 255, where its low byte was once taken, past 32 bits, a sign, a
// letter) is refused with message 0935 and asked again; Esc passes the
// message, and the length typed then is the one used.
TEST_F(Batch2, ALengthPastItsRangeIsRefusedAndAskedAgain) {
  struct Case {
    const char* typed;  // the first answer; a refused one is followed by 3
    bool refused;
    const char* after;  // 245 b "abcd" with "b" replaced by "Q"
  } cases[] = {
      {"3", false, "abcd"},
      {"4", false, "aQcd"},
      {"0004", false, "aQcd"},
      {"255", false, "aQcd"},
      {"256", true, "abcd"},
      {"260", true, "abcd"},
      {"2147483652", true, "abcd"},
      {"99999999999999999999", true, "abcd"},
      {"-4", true, "abcd"},
      {"4x", true, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    docs("doc\n245 $a Tytul $b abcd $c b\n");
    const std::string condition = "D " + typed(c.typed) + " \\ENTE" + (c.refused ? " \\ESC 3 \\ENTE" : "");
    EXPECT_EQ(run(2, textOf245b("T", condition, "b\nQ\n")), 0);
    EXPECT_EQ(docstest::lastMessage(), c.refused ? 935 : 0);
    EXPECT_EQ(show(1), std::string("245 $a Tytul $b ") + c.after + " $c b");
    expectAudit();
  }
}

// Condition W, offered with a conditional field in the mask: occurrences
// of that field that fail its condition (here: 650 with a subfield y) are
// passed over; other fields are changed as usual.
TEST_F(Batch2, ConditionalFieldOfTheMask) {
  docs("doc\n245 $a kot\n650 $x kot $y a\n650 $x kot\n");
  qeltest::SavedGlobals saved{WARpp, WARqq, WARtt0};
  WARpp = 6;
  WARqq = 8;
  WARtt0 = 1;  // the subfield exists
  EXPECT_EQ(run(2, "T " + typed("*\n") + " T T W " + typed("kot\npies\n")), 0);
  EXPECT_EQ(show(1), "245 $a pies 650 $x pies $y a 650 $x kot");
  expectAudit();
}

// The element choice: a field stands for its subfields, "*" as the field
// for the whole document; other subfields are left alone.
TEST_F(Batch2, ElementChoice) {
  struct Case {
    std::string elements, after;
  } cases[] = {
      {"245\n*\n\n", "100 $a kot 245 $a psy $b psy $c psy 650 $x kot"},
      {"245\nb\n650\nx\n\n", "100 $a kot 245 $a kot $b psy $c kot 650 $x psy"},
      {"*\n", "100 $a psy 245 $a psy $b psy $c psy 650 $x psy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements);
    docs("doc\n100 $a kot\n245 $a kot $b kot $c kot\n650 $x kot\n");
    EXPECT_EQ(run(2, "T " + typed(c.elements) + " T T \\ENTE " + typed("kot\npsy\n")), 0);
    EXPECT_EQ(show(1), c.after);
    expectAudit();
  }
}

// A subfield left empty disappears, and its field with it when it had no
// other subfield; a document left without elements is deleted.
TEST_F(Batch2, EmptiedSubfieldsAndDocuments) {
  docs("doc\n100 $a Nowak\n650 $x kot\n650 $x kot $y kot\n"
       "doc\n650 $x kot\n"
       "doc\n100 $a Adam\n650 $x kot $y pies\n");
  EXPECT_EQ(run(2, "T " + typed("650\nx\n\n") + " T T \\ENTE " + typed("kot\n-\n") + " \\ESC"), 0);
  EXPECT_EQ(show(1), "100 $a Nowak 650 $y kot");
  EXPECT_EQ(show(2), "");
  EXPECT_EQ(show(3), "100 $a Adam 650 $y pies");
  EXPECT_EQ(log(), "G M1 U2 M3 X");
  // The deleted document left the list; the next one was not passed over.
  ASSERT_EQ(LISPOL, 2);
  EXPECT_EQ(LISTA[1], num[2]);
  expectAudit();
}

// Character mode, letter case and the removal of characters.
TEST_F(Batch2, CharactersCaseAndRemoval) {
  struct Case {
    const char* name;
    std::string answers;
    std::string before, after;
  } cases[] = {
      {"characters", typed("ab\nba\n"), "abcab", "bacba"},
      {"first to upper", typed("aa") + " \\ENTE 1 2", "żaba", "Żaba"},
      {"from the second to lower", typed("aa") + " \\ENTE 2 1", "ABC", "Abc"},
      {"all to upper", typed("aa") + " \\ENTE 3 2", "abć", "ABĆ"},
      {"removal of blanks", typed("aa") + " \\ENTE 4 " + typed("32\n"), "a b c", "abc"},
      {"removal, trailing blanks", typed("aa") + " \\ENTE 4 " + typed("120 44\n"), "ax,b x", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    docs("doc\n245 $a Tytul $b " + c.before + " $c b\n");
    EXPECT_EQ(run(2, "T " + typed("245\nb\n\n") + " Z " + c.answers), 0);
    EXPECT_EQ(show(1), "245 $a Tytul $b " + qelfix::mz(c.after) + " $c b");
    expectAudit();
  }
}

// A code of the removal list is a byte's, 0 to 255: a code past 255 (where
// it was once taken modulo 256: 288 was the blank), past 32 bits or of 20
// digits is refused with message 0935 and the list asked again; Esc passes
// the message, and the list typed then is the one used.
TEST_F(Batch2, ARemovalCodePastAByteIsRefusedAndAskedAgain) {
  struct Case {
    const char* typed;  // the first list; a refused one is followed by "120"
    bool refused;
    const char* after;  // of "a bxc"
  } cases[] = {
      {"32", false, "abxc"},
      {"0032 120", false, "abc"},
      {"255 32", false, "abxc"},
      {"288", true, "a bc"},
      {"256", true, "a bc"},
      {"4294967328", true, "a bc"},  // 2^32 + 32
      {"99999999999999999999", true, "a bc"},
      {"32 300", true, "a bc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    docs("doc\n245 $a Tytul $b a bxc $c b\n");
    const std::string answers =
        typed("aa") + " \\ENTE 4 " + typed(std::string(c.typed) + "\n") + (c.refused ? " \\ESC " + typed("120\n") : "");
    EXPECT_EQ(run(2, "T " + typed("245\nb\n\n") + " Z " + answers), 0);
    EXPECT_EQ(docstest::lastMessage(), c.refused ? 935 : 0);
    EXPECT_EQ(show(1), std::string("245 $a Tytul $b ") + c.after + " $c b");
    expectAudit();
  }
}

// The text steps on their own: case and removal on a text, and the pair
// that stands at a position of a text.
TEST(TextSteps, CaseOfAText) {
  struct Case {
    const char* name;
    const char* before;
    int choice, direction;
    const char* after;
  } cases[] = {
      {"first to upper", "żaba", 1, 2, "Żaba"},
      {"first to lower", "ŻABA", 1, 1, "żABA"},
      {"from the second to lower", "ABĆ", 2, 1, "Abć"},
      {"from the second to upper", "abć", 2, 2, "aBĆ"},
      {"all to upper", "abć 1,", 3, 2, "ABĆ 1,"},
      {"all to lower", "ABĆ 1,", 3, 1, "abć 1,"},
      {"empty text", "", 1, 2, ""},
      {"one character from the second", "a", 2, 2, "a"},
  };
  // The texts are in the Mazovia code page, the memory code page of the
  // fixture's databases.
  qeltest::SavedGlobals saved{wsklitM};
  wsklitM = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string t = qelfix::mz(c.before);
    EXPECT_EQ(LISmod6a(reinterpret_cast<unsigned char*>(t.data()), static_cast<int>(t.size()), c.choice,
                       c.direction),
              0);
    EXPECT_EQ(t, qelfix::mz(c.after));
  }
}

TEST(TextSteps, RemovalFromAText) {
  struct Case {
    const char* name;
    const char* before;
    const char* removed;
    int length;          // -1: nothing removed
    const char* after;   // up to the text end written
  } cases[] = {
      {"blanks", "a b c", " ", 3, "abc"},
      {"trailing blanks follow", "ax,b x", "x,", 2, "ab"},
      {"nothing to remove", "abc", "x", -1, "abc"},
      {"all but blanks", "x x", "x", 1, " "},
      {"the first character stays", " xx", "x", 1, " "},
      {"everything", "xx", "x", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool removed[256] = {};
    for (const char* r = c.removed; *r; ++r) removed[static_cast<unsigned char>(*r)] = true;
    std::string t = std::string(c.before) + '\xFD';
    const int n = LISmod6b(reinterpret_cast<unsigned char*>(t.data()), static_cast<int>(t.size()) - 1, removed);
    EXPECT_EQ(n, c.length);
    if (n >= 0) {
      EXPECT_EQ(t.substr(0, static_cast<size_t>(n)), c.after);
      EXPECT_EQ(static_cast<unsigned char>(t[static_cast<size_t>(n)]), 0xFD);
    } else {
      EXPECT_EQ(t, std::string(c.after) + '\xFD');
    }
  }
}

TEST(TextSteps, ThePairAtAPosition) {
  const std::vector<std::pair<std::string, std::string>> pairs = {{"a", "b"}, {"ab", "c"}, {"kot", "pies"}, {"t", "T"}};
  struct Case {
    const char* text;
    size_t pos;
    int pair;
  } cases[] = {
      {"ab", 0, 0},      // the first pair in list order wins
      {"ab", 1, -1},
      {"kot", 0, 2},
      {"kot", 2, 3},
      {"ko", 0, -1},     // the text ends before the text to find
      {"kot", 3, -1},    // at the end
      {"", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + "@" + std::to_string(c.pos));
    EXPECT_EQ(LISmod3c(c.text, c.pos, pairs), c.pair);
  }
  EXPECT_EQ(LISmod3c("abc", 0, {}), -1);
}

// The source subfield of an addition: in the field occurrence first, else
// in the document; step by step within the occurrence.
TEST_F(Batch2, TheSourceSubfieldOfAnAddition) {
  docs("doc\n245 $a T $b x $b y\n245 $a U\n500 $a q\n");
  ASSERT_EQ(CZYTbaz(0, num[0]), 0);
  // Entries: 0 245, 1 $a T, 2 $b x, 3 $b y, 4 245, 5 $a U, 6 500, 7 $a q.
  ASSERT_EQ(OPIdok1.h.count, 8);
  struct Case {
    const char* name;
    int source;  // element: 4 is 245 b, 10 is 500 a
    int field, previous;
    int entry;
    const char* text;
  } cases[] = {
      {"first in the occurrence", 4, 0, -1, 2, "x"},
      {"first stepping from the field", 4, 0, 0, 2, "x"},
      {"next in the occurrence", 4, 0, 2, 3, "y"},
      {"none after the last", 4, 0, 3, -1, ""},
      {"the document's first when the occurrence has none", 4, 4, -1, 2, "x"},
      {"stepping stays in the occurrence", 4, 4, 4, -1, ""},
      {"no occurrence at hand", 4, -1, -1, 2, "x"},
      {"another field's subfield", 10, 0, -1, 7, "q"},
  };
  const int saved = ZMrob[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZMrob[1] = c.source;
    std::string out;
    EXPECT_EQ(LISmov8b(c.field, c.previous, out), c.entry);
    EXPECT_EQ(out, c.text);
  }
  ZMrob[1] = saved;
}

// A character typed by its code (Esc, then the code); a code outside 127
// to 249 is refused with message 510 and asked again.
TEST_F(Batch2, CharacterByItsCode) {
  docs("doc\n245 $a Tytul $b q\\xC8a\n");
  EXPECT_EQ(run(2, "T " + typed("245\nb\n\n") + " Z a \\ESC " + typed("99\n") + " \\ESC " + typed("200\n\nxy\n")),
            0);
  EXPECT_EQ(show(1), "245 $a Tytul $b qyx");
  expectAudit();
}

// Unequal counts of characters: message 515 and the question again.
TEST_F(Batch2, CharacterCountsMustAgree) {
  docs("doc\n245 $a Tytul $b abc\n");
  EXPECT_EQ(run(2, "T " + typed("245\nb\n\n") + " Z " + typed("ab\nb\n") + " \\ESC " + typed("ab\nxy\n")), 0);
  EXPECT_EQ(show(1), "245 $a Tytul $b xyc");
  expectAudit();
}

// The confirmation of each change: N goes on with the next place, Q ends
// the document (keeping what was done), X ends the run after it.
TEST_F(Batch2, ConfirmedChanges) {
  docs("doc\n245 $a Tytul $b a-a-a\ndoc\n245 $a Tytul $b a-a\ndoc\n245 $a Tytul $b a\n");
  EXPECT_EQ(run(2, textOf245b("T", "P", "a\nQ\n") + " T N T  N Q  X"), 0);
  EXPECT_EQ(show(1), "245 $a Tytul $b Q-a-Q");
  EXPECT_EQ(show(2), "245 $a Tytul $b a-a");
  EXPECT_EQ(show(3), "245 $a Tytul $b a");
  EXPECT_EQ(log(), "G M1 X");
  expectAudit();
}

// A replacement that no longer fits in the record buffer: message 665, and
// the document stays byte for byte as stored (its keys too) though earlier
// replacements in it were made; the run goes on with the next document.
TEST_F(Batch2, ReplacementThatWouldOverflow) {
  std::string big = "doc\n245 $a Duzy\n";
  for (int k = 0; k < 300; ++k) big += "650 $x kot" + std::string(190, 'a' + k % 26) + "\n";
  docs(big + "doc\n650 $x kot\n");
  const std::string before = stored(1);
  EXPECT_EQ(run(2, "T " + typed("650\nx\n\n") + " T T \\ENTE " + typed("kot\n") +
                       typed(std::string(60, 'k') + "\n") + " \\ESC"),
            0);
  EXPECT_EQ(docstest::lastMessage(), 665);
  EXPECT_EQ(stored(1), before);
  EXPECT_EQ(show(2), "650 $x " + std::string(60, 'k'));
  EXPECT_EQ(log(), "G M2 X");
  expectAudit();
}

// ------------------------------------------------- the replacement list

TEST_F(Batch2, ReplacementListFile) {
  struct Case {
    const char* name;
    std::string file, before, after;
  } cases[] = {
      {"comment", "/kot/pies/ ;comment\n", "kot i kot", "pies i pies"},
      {"first pair first", "/a/b/\n/ab/c/\n", "ab", "bb"},
      {"two on a line, any closing", "  /a/x/ #b#y#\r\r\n", "abc", "xyc"},
      {"blanks inside", "/ a /_/\n", "b a c", "b_c"},
      {"goes on behind the replacement", "/a/aa/\n", "aba", "aabaa"},
      {"no pair applies", "/q/r/\n", "abc", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream("zam.txt", std::ios::binary) << c.file;
    docs("doc\n245 $a Tytul $b " + c.before + "\n");
    EXPECT_EQ(run(2, "T " + typed("245\nb\n\n") + " T L " + typed("zam.txt\n")), 0);
    EXPECT_EQ(show(1), "245 $a Tytul $b " + c.after);
    expectAudit();
  }
}

// A malformed list: the message names the pair (counting pairs only) and
// the operation does not start.
TEST_F(Batch2, ReplacementListErrors) {
  struct Case {
    const char* name;
    std::string file;
    int pairs;  // read before the error
  } cases[] = {
      {"empty replacement", "/kot//\n", 0},
      {"no closing", "/kot/pies\n/a/b/\n", 0},
      {"no closing at the end", "/a/b/\n;x\n\n/kot/pies", 1},
      {"empty text to find", "/a/b/ //x/\n", 1},
      {"too long", "/a/b/\n/" + std::string(61, 'x') + "/y/\n", 1},
      {"60 is not too long", "/a/b/\n/" + std::string(60, 'x') + "/y/\n", 2},
      {"too many bytes", [] {
         std::string f;
         for (int k = 0; k < 41; ++k) f += "/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/\n";
         return f;
       }(), 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> pairs;
    qeltest::feed_keys("\\ESC");
    const bool ok = LISmodList(reinterpret_cast<const unsigned char*>(c.file.data()), static_cast<int>(c.file.size()),
                               pairs);
    EXPECT_EQ(ok, c.pairs == 2);
    if (ok) {
      EXPECT_EQ(pairs.size(), 2u);
    }
  }
  std::ofstream("zam.txt", std::ios::binary) << "/a/b/\n/kot//\n";
  docs("doc\n245 $a Tytul $b a\n");
  EXPECT_EQ(run(2, "T " + typed("245\nb\n\n") + " T L " + typed("zam.txt\n") + " \\ESC"), -1);
  EXPECT_EQ(show(1), "245 $a Tytul $b a");
  EXPECT_EQ(log(), "");
}

// ------------------------------------------------------------- adding

// The answers of an addition of 650 y: where, field missing, when, place,
// source and what the source asks.
std::string adding(const std::string& answers) { return "T " + typed("650\ny\n") + " " + answers; }

TEST_F(Batch2, AddingASubfield) {
  struct Case {
    const char* name;
    std::string answers, before, after;
  } cases[] = {
      // Every occurrence, always, in structure order, constant text.
      {"all", "W N Z S S " + typed("nowy\n"), "650 $x a\n650 $x b $y c\n",
       "650 $x a $y nowy 650 $x b $y c $y nowy"},
      // Where = W, when = N: the occurrence with the subfield is handled,
      // the document written unchanged in it.
      {"when missing", "W N N P S " + typed("nowy\n"), "650 $x a $y c\n650 $x b\n",
       "650 $x a $y c 650 $y nowy $x b"},
      {"first occurrence, at the end", "1 N Z K N", "650 $y c $x a\n650 $x b\n", "650 $y c $x a $y #1 650 $x b"},
      {"first without", "B N S S " + typed("nowy\n"), "650 $x a $y c\n650 $x b\n",
       "650 $x a $y c 650 $x b $y nowy"},
      // Field missing: in structure order, first, last.
      {"missing in order", "W S Z S S " + typed("nowy\n"), "100 $a A\n500 $a B\n",
       "100 $a A 650 $y nowy 500 $a B"},
      {"missing first", "W P Z S S " + typed("nowy\n"), "100 $a A\n", "650 $y nowy 100 $a A"},
      {"missing last", "W K Z S S " + typed("nowy\n"), "500 $a A\n100 $a B\n", "500 $a A 100 $a B 650 $y nowy"},
      {"missing, not added", "W N Z S S " + typed("nowy\n"), "100 $a A\n", "100 $a A"},
      // A new occurrence: behind the run of F that begins at its first one.
      {"new field", "N S " + typed("nowy\n"), "650 $x a\n650 $x b\n100 $a A\n650 $x c\n",
       "650 $x a 650 $x b 650 $y nowy 100 $a A 650 $x c"},
      {"new field, none there", "N S " + typed("nowy\n"), "100 $a A\n500 $a B\n", "100 $a A 650 $y nowy 500 $a B"},
      // Appending, with and without the blank.
      {"append start", "W N W P S " + typed("nowy\n"), "650 $y c\n", "650 $y nowy c"},
      {"append end", "W N W K S " + typed("nowy\n"), "650 $y c\n", "650 $y c nowy"},
      {"append end, no blank", "W N W B S " + typed("nowy\n"), "650 $y c\n", "650 $y cnowy"},
      {"zeros", "W N W P U " + typed("5\n"), "650 $y 123\n650 $y 1234567\n", "650 $y 00123 650 $y 1234567"},
      // From another subfield: right behind it, once or for each.
      {"after the source", "W N Z Z " + typed("650\nx\n"), "650 $x a $x b\n", "650 $x a $y a $x b"},
      {"from the source, each", "W N N S P " + typed("650\nx\n") + " W", "650 $x a $x b\n",
       "650 $x a $x b $y a $y b"},
      {"sum", "W N Z K I " + typed("500\na\n500\nn\n"), "650 $x a\n500 $a 12 zl $n 8\n",
       "650 $x a $y 20 500 $a 12 zl $n 8"},
      {"count", "W N Z K L " + typed("500\na\n500\nn\n"), "650 $x a\n500 $a 12 zl $n 8\n",
       "650 $x a $y 2 500 $a 12 zl $n 8"},
      {"entry date", "W N Z K W 5", "650 $x a\n", "650 $x a $y 2024-03-05"},
      {"entry date, another form", "W N Z K W 1", "650 $x a\n", "650 $x a $y 240305"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    docs("doc\n" + c.before);
    EXPECT_EQ(run(8, adding(c.answers)), 0);
    std::string after = c.after;
    const size_t hash = after.find("#1");
    if (hash != std::string::npos) after.replace(hash, 2, std::to_string(num[0]));
    EXPECT_EQ(show(1), after);
    expectAudit();
  }
}

// Where = W with when = N, every occurrence already holding the target:
// handled, and the document is written although nothing was added.
TEST_F(Batch2, HandledOccurrencesAreWritten) {
  docs("doc\n650 $x a $y c\n");
  EXPECT_EQ(run(8, adding("W N N S S " + typed("nowy\n"))), 0);
  EXPECT_EQ(show(1), "650 $x a $y c");
  EXPECT_EQ(log(), "G M1 X");
}

// The text after each number of the list file, to the occurrence the "/n"
// names; a line ending in "-" goes on with the next one; a line whose
// document takes nothing gives no numbers.
TEST_F(Batch2, TextFromTheListFile) {
  docs("doc\n650 $x a\n650 $x b\n"
       "doc\n100 $a A\n"
       "doc\n650 $x c\n");
  std::ofstream("lista.zaz", std::ios::binary)
      << "D:\\KAT?\r\n"
      << num[0] << "/2  Nowy\ttekst -\r\n"
      << qelfix::mz("ciąg  dalszy ") << "\r\n"
      << num[1] << " 7 " << num[0] << "\r\n"
      << num[2] << "\r\n"
      << num[0] << "/1 Pierwsze\r\n";
  std::snprintf(ROBtmp, sizeof ROBtmp, "lista.zaz");
  ASSERT_EQ(LISnrC(2), 0);
  LISPOL = -2;
  EXPECT_EQ(run(8, adding("W N Z K X")), 0);
  EXPECT_EQ(show(1), "650 $x a $y Pierwsze 650 $x b $y Nowy tekst " + qelfix::mz("ciąg dalszy"));
  EXPECT_EQ(show(2), "100 $a A");
  // Its line had no text (the next line is another number's): nothing
  // added, the occurrence handled.
  EXPECT_EQ(show(3), "650 $x c");
  EXPECT_EQ(log(), "G M1 M3 M1 X");
  expectAudit();
}

// Keyboard: the text asked for each document on show; F10 with nothing
// typed adds nothing and ends the run after that document.
TEST_F(Batch2, TextFromTheKeyboard) {
  docs("doc\n650 $x a\ndoc\n650 $x b\ndoc\n650 $x c\n");
  EXPECT_EQ(run(8, adding("W N Z K K") + " " + typed("pierwszy\n") + " \\F0"), 0);
  EXPECT_EQ(show(1), "650 $x a $y pierwszy");
  EXPECT_EQ(show(2), "650 $x b");
  EXPECT_EQ(show(3), "650 $x c");
  EXPECT_EQ(log(), "G M1 M2 X");
  expectAudit();
}

// An external file: a name that opens nothing is asked again (message
// 285); the file goes in whole, block after block, line ends as blanks.
TEST_F(Batch2, TextFromAnExternalFile) {
  std::ofstream("zew.txt", std::ios::binary) << std::string(300, 'z') << "\r\nkoniec";
  docs("doc\n650 $x a\n");
  EXPECT_EQ(run(8, adding("W N Z K Z") + " " + typed("brak.txt\n") + " \\ESC " + typed("zew.txt\n")), 0);
  EXPECT_EQ(show(1), "650 $x a $y " + std::string(300, 'z') + "  koniec");
  expectAudit();
}

// The source subfield cannot be the target.
TEST_F(Batch2, SourceIsNotTheTarget) {
  docs("doc\n650 $y a\n");
  EXPECT_EQ(run(8, adding("W N Z K P " + typed("650\ny\n") + " \\ESC")), -1);
  EXPECT_EQ(docstest::lastMessage(), 375);
  EXPECT_EQ(log(), "");
}

// An addition that does not fit: message 665, that occurrence keeps no new
// subfield (the handled document is written with its texts as they were),
// the other documents take theirs.
TEST_F(Batch2, AdditionThatWouldOverflow) {
  docs("doc\n500 $a " + std::string(65446, 'a') + "\n650 $x a\ndoc\n650 $x b\n");
  const std::string before = show(1);
  EXPECT_EQ(run(8, adding("W N Z K S " + typed(std::string(80, 'n') + "\n") + " \\ESC")), 0);
  EXPECT_EQ(docstest::lastMessage(), 665);
  EXPECT_EQ(show(1), before);
  ASSERT_EQ(CZYTbaz(0, num[0]), 0);
  EXPECT_EQ(BUFmy1, 65446 + 1 + 2);  // no byte of the refused subfield is left
  EXPECT_EQ(show(2), "650 $x b $y " + std::string(80, 'n'));
  EXPECT_EQ(log(), "G M1 M2 X");
  expectAudit();
}

// ------------------------------------------------------------ numbering

TEST_F(Batch2, CountingUp) {
  struct Case {
    std::string from, to;
  } cases[] = {{"A-98", "A-99"}, {"A-99", "A-100"}, {"99", "100"}, {"1", "2"}, {"x19", "x20"}, {"9", "10"}};
  for (const Case& c : cases) {
    std::string t = c.from;
    LISnumUp(t);
    EXPECT_EQ(t, c.to) << c.from;
  }
}

// Numbering 500 n: across the run (9, 23) or in each document (29).
TEST_F(Batch2, Numbering) {
  struct Case {
    const char* name;
    int code;
    std::string start;
    std::string docs;
    std::vector<std::string> after;
  } cases[] = {
      {"across the run", 9, "A-98", "doc\n500 $a x\ndoc\n500 $a y\ndoc\n500 $a z\n",
       {"500 $a x $n A-98", "500 $a y $n A-99", "500 $a z $n A-100"}},
      // An occurrence that has the subfield uses up no number; a document
      // without the field gets one in structure order.
      {"skips and adds", 9, "99", "doc\n500 $n 5 $a x\n500 $a y\ndoc\n100 $a A\n650 $x b\n",
       {"500 $n 5 $a x 500 $a y $n 99", "100 $a A 650 $x b 500 $n 100"}},
      {"renumbered", 23, "7", "doc\n500 $a x $n 1 $n 2\n500 $a y\n",
       {"500 $a x $n 7 500 $a y $n 8"}},
      {"per document", 29, "", "doc\n500 $a x $n 9\n500 $a y\ndoc\n500 $a z\ndoc\n100 $a A\n",
       {"500 $a x $n 1 500 $a y $n 2", "500 $a z $n 1", "100 $a A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    docs(c.docs);
    const std::string start = c.code == 29 ? "" : typed(c.start + "\n");
    EXPECT_EQ(run(c.code, "T " + typed("500\nn\n") + " " + start), 0);
    for (size_t k = 0; k < c.after.size(); ++k) EXPECT_EQ(show(static_cast<int>(k) + 1), c.after[k]) << k;
    expectAudit();
  }
}

// A subfield that feeds an index is not renumbered; a start text must end
// in a digit.
TEST_F(Batch2, NumberingRefusals) {
  struct Case {
    int code;
    std::string answers;
    int message;
  } cases[] = {
      {23, typed("650\nx\n"), 535},
      {29, typed("245\nb\n"), 535},
      {9, typed("500\nn\nA1b\n"), 625},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    docs("doc\n500 $a x\n650 $x y\n");
    EXPECT_EQ(run(c.code, "T " + c.answers + " \\ESC"), -1);
    EXPECT_EQ(docstest::lastMessage(), c.message);
    EXPECT_EQ(log(), "");
  }
  // Code 9 may number an indexed subfield: its keys follow.
  docs("doc\n650 $y a\n");
  EXPECT_EQ(run(9, "T " + typed("650\nx\n1\n")), 0);
  EXPECT_EQ(show(1), "650 $x 1 $y a");
  expectAudit();
}

}  // namespace

}  // namespace grumod2_test
