// Statistics of a database: a document counted once or by the occurrences
// of the counted subfield, per occurrence of the field that holds it, each
// occurrence of a single row's subfield in its own class, and classifier 12
// over every occurrence in the document.  The document and its structure
// are built here as the core holds them (BUFOR1, OPIdok1, OPIstr).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/KODUJ.h"
#include "console/DOS-GET.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXSTA.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/fixture.h"
#include "support/globals.h"
#include "support/inproc.h"

namespace statdocs_test {

namespace {

// Structure: 1 field F with subfields 2, 3, 4; 5 field G with 6, 7.
constexpr int kF = 1, kG = 5;

class DatabaseStats : public ::testing::Test {
 protected:
  void SetUp() override {
    OPIstr.count = 8;
    for (int e = 0; e < 8; ++e) OPIstr.el[e] = {};
    for (int e : {2, 3, 4, 6, 7}) OPIstr.el[e].flags = kElemSubfield;
    // F: language "pol", E "x", E "y"; F: language "eng", E "z"; G: "Wieś".
    document({{kF, ""}, {2, "pol"}, {4, "x"}, {4, "y"}, {kF, ""}, {2, "eng"}, {4, "z"}, {kG, ""}, {6, "Wieś"}});
    loans::LAXopis = {};
    loans::LAXzer();
    wsklitM = 0;
  }
  void document(const std::vector<std::pair<int, std::string>>& entries) {
    text_.clear();
    OPIdok1.h = {};
    OPIdok1.h.count = static_cast<int16_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      OPIdok1.e[i].element = entries[i].first;
      OPIdok1.e[i].position = static_cast<uint16_t>(text_.size());
      text_ += entries[i].second + '\xFD';
    }
    BUFOR1 = reinterpret_cast<unsigned char*>(text_.data());
  }
  // Rows: element, classifier, parameter.
  void rows(std::initializer_list<std::array<int, 3>> list) {
    auto& o = loans::LAXopis;
    o.n = 0;
    for (const auto& r : list) {
      o.element[o.n] = static_cast<int16_t>(r[0]);
      o.classifier[o.n] = static_cast<uint8_t>(r[1]);
      o.parameter[o.n] = static_cast<int16_t>(r[2]);
      ++o.n;
    }
    for (int i = 0; i < o.n; ++i) loans::ALGOR(i, -2);
    ASSERT_EQ(loans::LAXprz(), 0);
  }
  // The counters that are not zero, "index:count" in index order.
  static std::string counters() {
    std::string s;
    for (int32_t i = 0; i < loans::kLicznikow; ++i)
      if (loans::LAXlicz[i] != 0) s += std::to_string(i) + ":" + std::to_string(loans::LAXlicz[i]) + " ";
    return s;
  }
  std::string text_;
  qeltest::SavedGlobals saved_{OPIstr, OPIdok1, BUFOR1, wsklitM, loans::LAXopis, loans::LAXele, loans::ALGbuf};
};

// Row 0: language (43 classes, "pol" 6, "eng" 1) of subfield 2 in F; row 1:
// village or town (3 classes, "Wieś" 1) of subfield 6 in G.  The counter
// of classes (a, b) is a * 3 + b.
TEST_F(DatabaseStats, CountedPerDocumentAndPerFieldOccurrence) {
  struct Case {
    const char* why;
    int counted;
    const char* expected;
  } const kCases[] = {
      {"documents: the first occurrences", 0, "19:1 "},
      {"E in F with row 0: per occurrence of F, its E's", 4, "4:1 19:2 "},
      {"E in G with row 1: per occurrence of G", 6, "19:1 "},
      {"E absent from the document: nothing", 7, ""},
      {"E in F but absent from the document: nothing", 3, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    loans::LAXzer();
    rows({{2, 7, 0}, {6, 5, 0}});
    loans::LAXele = c.counted;
    EXPECT_EQ(loans::OPRdokB(), 0);
    EXPECT_EQ(counters(), c.expected);
  }
}

// A row outside the counted element's field takes its first occurrence and
// the document counts every occurrence of the element.
TEST_F(DatabaseStats, RowOutsideTheCountedField) {
  rows({{6, 5, 0}});
  loans::LAXele = 4;
  loans::OPRdokB();
  EXPECT_EQ(counters(), "1:3 ");
  // A missing subfield is class 0.
  loans::LAXzer();
  rows({{7, 5, 0}});
  loans::LAXele = 0;
  loans::OPRdokB();
  EXPECT_EQ(counters(), "0:1 ");
}

// One row whose subfield is the counted one: every occurrence in its own
// class (distinct texts: x 1, y 2, z 3).
TEST_F(DatabaseStats, EachOccurrenceInItsOwnClass) {
  rows({{4, 8, 0}});
  loans::LAXele = 4;
  loans::OPRdokB();
  EXPECT_EQ(counters(), "1:1 2:1 3:1 ");
}

// Classifier 12 counts every occurrence of its subfield in the document,
// and no ordinary counter.
TEST_F(DatabaseStats, CooccurrenceOverTheWholeDocument) {
  rows({{2, 12, 0}});
  loans::LAXele = 0;
  loans::OPRdokB();
  EXPECT_EQ(counters(), "1:1 2:1 202:1 ");
  EXPECT_STREQ(loans::ALGtab[1], "POL");
  EXPECT_STREQ(loans::ALGtab[2], "ENG");
  document({{kF, ""}, {3, "a"}});
  loans::OPRdokB();
  EXPECT_EQ(counters(), "1:1 2:1 202:1 ") << "a document without the subfield counts nothing";
}

// A loan classified by the documents of its book and reader: the book's
// rows read the field occurrence of the copy lent.  Books: copies in field
// 1 (identifier 2, location 3), language 6 in field 5; readers: sex 2.
class LoanStats : public DatabaseStats {
 protected:
  using Doc = std::vector<std::pair<int, std::string>>;
  void SetUp() override {
    DatabaseStats::SetUp();
    books_ = {{kF, ""}, {2, "K1"}, {3, "Anna"}, {kF, ""}, {2, "k2"}, {3, "Bolek"}, {kG, ""}, {6, "pol"}};
    readers_ = {{kF, ""}, {2, "m"}};
    bookFound_ = readerFound_ = true;
    self_ = this;
    loans::LAXczytId = [](int db, const uint8_t*) {
      if (!(db == 0 ? self_->bookFound_ : self_->readerFound_)) return -1;
      self_->document(db == 0 ? self_->books_ : self_->readers_);
      return 0;
    };
    loans::LAXsygEl = 2;
    loans::KLUkod[0] = loans::KLUkod[1] = {};
    loans::WYKON2b();  // the images' field pointers
    loans::WYKON2c();
  }
  void TearDown() override { loans::LAXczytId = nullptr; }
  // The st image of a loan of copy book to reader r1.
  void loanOf(const char* book) {
    std::memset(loans::OPIindS, 0, sizeof loans::OPIindS);
    const std::string b = std::string(book) + '\xFD', r = std::string("r1") + '\xFD';
    ASSERT_EQ(loans::KLUbud(reinterpret_cast<const uint8_t*>(b.c_str()), loans::PTRsygST, 0), 0);
    ASSERT_EQ(loans::KLUbud(reinterpret_cast<const uint8_t*>(r.c_str()), loans::PTRideST, 1), 0);
  }
  // Rows: database, element, classifier, parameter.
  void loanRows(std::initializer_list<std::array<int, 4>> list) {
    auto& o = loans::LAXopis;
    o.n = 0;
    for (const auto& r : list) {
      o.database[o.n] = static_cast<uint8_t>(r[0]);
      o.element[o.n] = static_cast<int16_t>(r[1]);
      o.classifier[o.n] = static_cast<uint8_t>(r[2]);
      o.parameter[o.n] = static_cast<int16_t>(r[3]);
      ++o.n;
    }
    for (int i = 0; i < o.n; ++i) loans::ALGOR(i, -2);
    ASSERT_EQ(loans::LAXprz(), 0);
  }
  static inline LoanStats* self_ = nullptr;
  Doc books_, readers_;
  bool bookFound_ = true, readerFound_ = true;
  qeltest::SavedGlobals savedLoan_{loans::OPIindS, loans::LAXsygEl, loans::KLUkod};
};

TEST_F(LoanStats, RowsReadTheCopyLent) {
  // Row 0: location (distinct texts, 8/0); row 1: language; row 2: sex of
  // the reader (2/1: M 1, K 2).  Counter (a, b, c) = (a * 43 + b) * 3 + c.
  loanRows({{0, 3, 8, 0}, {0, 6, 7, 0}, {1, 2, 2, 1}});
  loanOf("K2");
  std::string image(reinterpret_cast<const char*>(loans::OPIindS), 77);
  EXPECT_EQ(loans::OPRdokW(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loans::OPIindS), 77), image) << "the identifiers kept";
  EXPECT_STREQ(loans::ALGtab[0], "BOLEK") << "the location of the copy lent";
  EXPECT_EQ(counters(), std::to_string((1 * 43 + 6) * 3 + 1) + ":1 ");
  // A copy the book's document does not hold: the first location.
  loans::LAXzer();
  loanOf("K9");
  loans::OPRdokW();
  EXPECT_STREQ(loans::ALGtab[1], "ANNA");
  EXPECT_EQ(counters(), std::to_string((2 * 43 + 6) * 3 + 1) + ":1 ");
}

// A deleted book leaves the book's rows at "?"; a reader missing from the
// readers database leaves the reader's rows at "?"; the loan still counts.
TEST_F(LoanStats, MissingDocumentsGiveClassZero) {
  loanRows({{0, 6, 7, 0}, {1, 2, 2, 1}});
  loanOf("K1");
  bookFound_ = false;
  loans::OPRdokW();
  EXPECT_EQ(counters(), "1:1 ");
  loans::LAXzer();
  bookFound_ = true;
  readerFound_ = false;
  loans::OPRdokW();
  EXPECT_EQ(counters(), std::to_string(6 * 3) + ":1 ");
}

// The row on the book-identifier subfield itself takes the copy lent.
TEST_F(LoanStats, IdentifierRowTakesTheCopy) {
  loanRows({{0, 2, 8, 0}});
  loanOf("k1");
  loans::OPRdokW();
  loanOf("K2");
  loans::OPRdokW();
  EXPECT_STREQ(loans::ALGtab[0], "K1");
  EXPECT_STREQ(loans::ALGtab[1], "K2");
  EXPECT_EQ(counters(), "1:1 2:1 ");
}

}  // namespace

namespace {

// The walk through a database built from its text form: every document
// counted once by its language, deleted ones passed over.
TEST(DatabaseWalk, EveryDocumentOnce) {
  qeltest::ScratchDir dir;
  qeltest::SavedGlobals saved{loans::LAXopis, loans::LAXele, loans::ALGbuf, CZYeof, wsklitM};
  ASSERT_EQ(qelfix::build("kat",
                            "index TY tytul 40\n"
                            "field 245\n"
                            "sub a index TY\n"
                            "field 041\n"
                            "sub a\n"
                            "doc\n245 $a Pan Tadeusz\n041 $a pol\n"
                            "doc\n245 $a Hamlet\n041 $a eng\n"
                            "doc deleted\n245 $a Usuniety\n041 $a ger\n"
                            "doc\n245 $a Bez jezyka\n"
                            "doc\n245 $a Lalka\n041 $a pol\n"),
            "");
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  const int language = SZSTRPQ(reinterpret_cast<const unsigned char*>("041"), 3,
                               reinterpret_cast<const unsigned char*>("a"), 1);
  ASSERT_GT(language, 0);
  auto& o = loans::LAXopis;
  o = {};
  o.n = 1;
  o.classifier[0] = 7;
  o.element[0] = static_cast<int16_t>(language);
  ASSERT_EQ(loans::LAXprz(), 0);
  loans::LAXele = 0;
  loans::LAXzer();
  CZYeof = 0;
  wsklitM = 0;
  EXPECT_EQ(loans::LAXtysB(0), 0);
  qelfix::close();
  EXPECT_EQ(loans::LAXlicz[0], 1) << "no language";
  EXPECT_EQ(loans::LAXlicz[1], 1) << "eng";
  EXPECT_EQ(loans::LAXlicz[6], 2) << "pol";
  EXPECT_EQ(loans::LAXlicz[5], 0) << "the deleted document";
  EXPECT_EQ(qeltest::screen_row(21).substr(0, 21), "Opracowanie dokumentu");
}

}  // namespace

}  // namespace statdocs_test
