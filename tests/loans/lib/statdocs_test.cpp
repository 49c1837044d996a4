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
#include "document/BUFOR.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXLAX.h"
#include "loans/lib/JOXSTA.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/globals.h"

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

}  // namespace
