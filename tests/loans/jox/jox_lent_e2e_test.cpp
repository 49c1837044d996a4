// A copy on loan seen from the catalogue, end to end: JOX lends a copy
// whose identifier has a dash (P-201) under an identifier index with each
// combination of the punctuation, word and alignment flags; QEL then
// refuses to delete the document holding it ("Książka wypożyczona") and
// its loans view shows the loan, for the loans file is keyed as the
// identifier index codes the identifier and QEL looks it up so.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "loans/lib/standardset.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace jox_lent_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

// The books: the copy P-201 in "Lalka", Ż-107 in "Chłopi"; the identifier
// index with flags `flags` (hexadecimal, as the fixture builder reads
// them).
std::string books(int flags) {
  char index[64];
  std::snprintf(index, sizeof index, "index ID sygnatura 20 flags %02X unique\n", flags);
  return std::string(index) +
         "index TY tytul 60\n"
         "field 245 index TY\n"
         "sub a\n"
         "field 852\n"
         "sub h index ID loans 04\n"
         "sub s loans 40\n"
         "loanstd 0 30 14 5 3 0 0 0 50\n"
         "loanstd 1 0 0 0 0 0 0 0 0\n"
         "loanstatus 0 zwykły\n"
         "loanstatus 1 czytelnia\n"
         "loanpass ab12\n"
         "doc\n245 $a Lalka\n852 $h P-201 $s 0\n"
         "doc\n245 $a Chłopi\n852 $h Ż-107 $s 0\n";
}

RunOptions onTheDay() {
  RunOptions o;
  o.env = {{"QEL_CLOCK", "2024-03-05 09:07:45"}};
  return o;
}

// The number of the document whose first text is `title`, -1 none.
int32_t numberOf(const Sandbox& box, const std::string& title) {
  return qeltest::inDir(box, [&] {
    int32_t found = -1;
    if (qelfix::open("kat", 'r') != 0) return found;
    const std::string want = qelfix::mz(title);
    for (int32_t n = 1; n < 40 && found < 0; ++n) {
      if (CZYTbaz(0, n) != 0 || OPIdok1.h.count == 0) continue;
      std::string t;
      for (int32_t q = OPIdok1.e[0].position; q < BUFmy1 && BUFOR1[q] != kTextEnd; ++q) t += static_cast<char>(BUFOR1[q]);
      if (t == want) found = n;
    }
    qelfix::close();
    return found;
  });
}

// The pair (books "kat", readers "czyt"), an empty loans file, JOX's list
// (bazospis) and QEL's (qellist: the books for writing).
void lendingPair(Sandbox& box, int flags) {
  box.write("joxv.hlp", "$Hjox\r\nHELP operatora\r\n");
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  box.write("bazospis", "SYS\nKsiazki r kat czyt\n");
  box.write("qellist", "SYS\nKsiazki T kat\n");
  const std::string b = books(flags);
  ASSERT_EQ(qeltest::inDir(box, [&] { return loanstest::buildSet(b, loanstest::kStandardReaders, ""); }), "");
}

class LentCopy : public ::testing::TestWithParam<int> {};

// JOX lends P-201 to C2; QEL's delete of its document (F5, the number, F7,
// T) is refused, the document stays, and the loans view shows the loan
// (lent on the day, due 30 days later), not "---".
TEST_P(LentCopy, QelRefusesToDeleteItAndShowsTheLoan) {
  Sandbox box;
  lendingPair(box, GetParam());
  const RunResult lent = box.run(
      "JOX", {"bazospis"},
      "\\ENTE  a b 1 2 D \\ESC P-201 \\ENTE \\TBL \\ESC C2 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0", onTheDay());
  ASSERT_EQ(lent.exit_code, 0) << lent.screen_text();
  const int32_t n = numberOf(box, "Lalka");
  ASSERT_GT(n, 0);
  const std::string found = "\\ENTE \\F5 " + std::to_string(n) + " \\ENTE ";

  const RunResult view = box.run("QEL", {"qellist"}, found + "/", onTheDay());
  EXPECT_TRUE(view.screen_contains("Identyfikator")) << view.screen_text();
  bool shown = false;
  for (int row = 1; row < 20; ++row) {
    const std::string l = view.row(row);
    if (l.rfind("P-201", 0) != 0) continue;
    shown = true;
    EXPECT_EQ(l.find("---"), std::string::npos) << view.screen_text();
    EXPECT_NE(l.find("2024.03.05"), std::string::npos) << view.screen_text();
    EXPECT_NE(l.find("2024.04.04"), std::string::npos) << view.screen_text();
  }
  EXPECT_TRUE(shown) << view.screen_text();

  const RunResult del = box.run("QEL", {"qellist"}, found + "\\F7 T", onTheDay());
  EXPECT_TRUE(del.screen_contains("Książka wypożyczona")) << del.screen_text();
  EXPECT_EQ(numberOf(box, "Lalka"), n) << "the lent copy's document was deleted";
  // The copy not lent goes as ever.
  const int32_t other = numberOf(box, "Chłopi");
  ASSERT_GT(other, 0);
  const RunResult gone =
      box.run("QEL", {"qellist"}, "\\ENTE \\F5 " + std::to_string(other) + " \\ENTE \\F7 T", onTheDay());
  EXPECT_FALSE(gone.screen_contains("Książka wypożyczona")) << gone.screen_text();
  EXPECT_EQ(numberOf(box, "Chłopi"), -1) << gone.screen_text();
}

// The loans file's bytes, "" when it cannot be read.
std::string loansBytes(const Sandbox& box) {
  for (const char* n : {"kat.jox", "KAT.JOX"})
    if (box.exists(n)) return box.read(n);
  return "";
}

// A document's stored record in the database db ("kat", the books; "czyt",
// the readers), "" when it cannot be read (deleted).
std::string stored(const Sandbox& box, int32_t n, const char* db = "kat") {
  return qeltest::inDir(box, [n, db] {
    std::string rec;
    if (qelfix::open(db, 'r') != 0) return std::string("not opened");
    if (CZYTbaz(0, n) == 0) rec.assign(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
    qelfix::close();
    return rec;
  });
}

// A cataloguer's paths that would change or remove a copy identifier the
// loans file holds, or delete its document: the copy Ż-102 of "Lalka" is
// lent (and reserved), Ż-103 of "Chłopi" only reserved.  Under each access
// letter of QEL's list: the identifier changed in the editor and saved
// (F8), and the document deleted (F7 T).  Each is refused with "Książka
// wypożyczona", the document and the loans file stay as they were.  A
// copy the loans file does not hold changes and goes as ever.
TEST(LentCopyCataloguer, ChangingOrDeletingAHeldCopyIsRefusedUnderEveryLetter) {
  for (const char* letters : {"T", "TWMU", "CWMU", "CWMUZ", "TWMUZ"}) {
    // Ferdydurke's copy Ż-104 was returned: it changes and goes as ever.
    for (const char* title : {"Lalka", "Chłopi", "Ferdydurke"}) {
      for (const bool remove : {false, true}) {
        SCOPED_TRACE(std::string(letters) + " " + title + (remove ? " deleted" : " identifier changed"));
        Sandbox box;
        box.write("joxv.hlp", "$Hjox\r\nHELP operatora\r\n");
        box.write("qelv.hlp", qeltest::kOperatorHelp);
        box.write("qellist", std::string("SYS\nKsiazki ") + letters + " kat\n");
        ASSERT_EQ(qeltest::inDir(box, [] {
                    return loanstest::buildStandardSet(loanstest::kStandardBooks,
                                                       "reserve Ż-103 C2 7 6 240305 101500\n");
                  }),
                  "");
        const int32_t n = numberOf(box, title);
        ASSERT_GT(n, 0);
        const std::string before = stored(box, n), loans = loansBytes(box);
        const bool shared = letters[0] == 'C';
        const std::string open = "\\ENTE \\F5 " + std::to_string(n) + " \\ENTE" + (shared ? " \\FS2" : "");
        // The identifier is the second field's first subfield: from the
        // line's end back over the second subfield, a character typed in
        // before its last one (Ż-102 becomes Ż-1092).
        const std::string keys = remove ? open + " \\F7 T"
                                        : open + " \\F3 \\STD \\END \\STL \\STL \\STL " + qeltest::typed("9") + " \\F8";
        const RunResult r = box.run("QEL", {"qellist"}, keys, onTheDay());
        EXPECT_TRUE(loansBytes(box) == loans);
        if (std::string(title) == "Ferdydurke") {
          EXPECT_FALSE(r.screen_contains("Książka wypożyczona")) << r.screen_text();
          if (remove) EXPECT_EQ(stored(box, n), "") << r.screen_text();
          else EXPECT_NE(stored(box, n).find(qelfix::mz("Ż-1094")), std::string::npos) << r.screen_text();
          continue;
        }
        EXPECT_TRUE(r.screen_contains("Książka wypożyczona")) << r.screen_text();
        EXPECT_EQ(stored(box, n), before) << r.screen_text();
      }
    }
  }
}

// The standard pair with "Chłopi"'s copy Ż-103 only reserved: "Lalka"'s
// Ż-102 is lent (and reserved), "Ferdydurke"'s Ż-104 was returned.
// The title subfield may carry the index of titles itself (an import
// finds the document it replaces by an indexed subfield).
std::string heldCopiesSet(bool indexedTitle = false) {
  std::string books = loanstest::kStandardBooks;
  if (indexedTitle) {
    const std::string field = "field 245 index TY\nsub a\n";
    books.replace(books.find(field), field.size(), "field 245\nsub a index TY\n");
  }
  return loanstest::buildStandardSet(books, "reserve Ż-103 C2 7 6 240305 101500\n");
}

// The titles of the table of held copies, with their identifiers' digits:
// a lent, a reserved and a returned copy.
struct HeldTitle {
  const char *title, *digits, *changed;
  bool held;
};
const HeldTitle kHeldTitles[] = {
    {"Lalka", "-102", "-192", true},
    {"Chłopi", "-103", "-193", true},
    {"Ferdydurke", "-104", "-194", false},
};

// QEL's group modification of the marked document (its list made of the
// one number in the list menu), the copy identifier's text changed from
// its "0" on (Ż-102 becomes Ż-19) and the change confirmed, under an
// identifier index that takes a value more than once (a unique one keeps
// the group modification off the identifier): under each access letter
// whose group modification writes (not C, whose list works in the read
// mode), a lent or a reserved copy's document is not written ("Książka
// wypożyczona"), it and the loans file as they were; a returned copy's is
// changed.
TEST(LentCopyCataloguer, GroupModificationOfAHeldCopyIsRefusedUnderEveryLetter) {
  for (const char* letters : {"T", "TWMU", "TWMUZ", "TK"}) {
    SCOPED_TRACE(letters);
    Sandbox box;
    box.write("qelv.hlp", qeltest::kOperatorHelp);
    box.write("qellist", std::string("SYS\nKsiazki ") + letters + " kat\n");
    ASSERT_EQ(qeltest::inDir(box,
                             [] {
                               std::string books = loanstest::kStandardBooks;
                               const std::string unique = " flags 10 unique\n";
                               books.replace(books.find(unique), unique.size(), " flags 10\n");
                               return loanstest::buildStandardSet(books, "reserve Ż-103 C2 7 6 240305 101500\n");
                             }),
              "");
    for (const HeldTitle& t : kHeldTitles) {
      SCOPED_TRACE(t.title);
      const int32_t n = numberOf(box, t.title);
      ASSERT_GT(n, 0);
      const std::string before = stored(box, n), loans = loansBytes(box);
      const std::string one = std::to_string(n);
      const RunResult r = box.run("QEL", {"qellist"},
                                  "\\ENTE \\F8 \\F4 " + one + " \\ENTE " + one +
                                      " \\ENTE \\F4 m o T 852 \\ENTE h \\ENTE \\ENTE T K P 0 \\ENTE 9 \\ENTE T",
                                  onTheDay());
      EXPECT_TRUE(loansBytes(box) == loans);
      if (!t.held) {
        EXPECT_FALSE(r.screen_contains("Książka wypożyczona")) << r.screen_text();
        EXPECT_NE(stored(box, n), before) << r.screen_text();
        continue;
      }
      EXPECT_TRUE(r.screen_contains("Książka wypożyczona")) << r.screen_text();
      EXPECT_EQ(stored(box, n), before) << r.screen_text();
    }
  }
}

// FEQ's markers typed by identifier, written through the entry writer its
// field-by-field programs share, under an identifier index that codes
// punctuation (the marker's characters are then in the copy's key, so a
// marked copy is another copy to the loans file): under each access
// letter a lent or a reserved copy keeps its identifier, passed over with
// "Książka wypożyczona" and its number in feq.log, the document and the
// loans file as they were; a returned copy is marked as ever.
TEST(LentCopyCataloguer, FeqMarkerOnAHeldCopyIsRefusedUnderEveryLetter) {
  for (const char* letters : {"T", "TWMU", "CWMU", "CWMUZ", "TWMUZ"}) {
    SCOPED_TRACE(letters);
    Sandbox box;
    box.write("feqv.hlp", qeltest::kOperatorHelp);
    box.write("bazospis", std::string("SYS\nKsiazki ") + letters + " kat\n");
    ASSERT_EQ(qeltest::inDir(box,
                             [] {
                               std::string books = loanstest::kStandardBooks;
                               const std::string id = "index ID sygnatura 20 flags 10";
                               books.replace(books.find(id), id.size(), "index ID sygnatura 20 flags 12");
                               return loanstest::buildStandardSet(books, "reserve Ż-103 C2 7 6 240305 101500\n");
                             }),
              "");
    for (const HeldTitle& t : kHeldTitles) {
      SCOPED_TRACE(t.title);
      const int32_t n = numberOf(box, t.title);
      ASSERT_GT(n, 0);
      const std::string before = stored(box, n), loans = loansBytes(box);
      const std::string copy = std::string("Ż") + t.digits;
      const RunResult r = box.run("FEQ", {"bazospis"},
                                  "\\ENTE \\F5 0 \\ENTE " + qeltest::typedUtf8(copy) + "\\ENTE \\ENTE \\F0 \\F0",
                                  onTheDay());
      EXPECT_TRUE(loansBytes(box) == loans);
      const std::string log = box.exists("feq.log") ? box.read("feq.log") : "";
      const bool said = log.find(qelfix::mz("Książka wypożyczona: ")) != std::string::npos;
      if (!t.held) {
        EXPECT_FALSE(said) << log << r.screen_text();
        EXPECT_NE(stored(box, n).find(qelfix::mz(copy + " ++")), std::string::npos) << log << r.screen_text();
        continue;
      }
      EXPECT_TRUE(said) << log << r.screen_text();
      EXPECT_EQ(stored(box, n), before) << log << r.screen_text();
      if (box.exists("feq.log")) box.write("feq.log", "");
    }
  }
}

// DAQ's ISO export of document n (only) into file, in the entry's
// database.
RunResult exportOne(Sandbox& box, int32_t n, const std::string& file) {
  return box.run("DAQ", {"bazospis"},
                 "\\ENTE \\F4 I \\ENTE " + qeltest::typed(file) + "\\ENTE T \\F7 " + std::to_string(n) +
                     " \\ENTE " + std::to_string(n) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0",
                 onTheDay());
}

// DAQ's import of file (ISO) replacing the documents found by the
// subfield at path (kind W or F), qel.log emptied before it.
RunResult importReplacing(Sandbox& box, char kind, const std::string& path, const std::string& file) {
  if (box.exists("qel.log")) box.write("qel.log", "");
  return box.run("DAQ", {"bazospis"},
                 "\\ENTE \\F3 " + std::string(1, kind) + " R " + qeltest::typed(path) + "\\ENTE \\ENTE I \\ENTE " +
                     qeltest::typed(file) + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0",
                 onTheDay());
}

// DAQ's import replacing a document found by its title (245 $a, kinds W and
// F), the replacement's copy identifier changed (Ż-102 becomes Ż-192), the
// input its own export of the document: under each access letter, a lent
// or a reserved copy's document is not replaced ("Książka wypożyczona" in
// the import's report, one document in error), the document and the loans
// file as they were; a returned copy's document is replaced as ever.
TEST(LentCopyCataloguer, DaqImportReplacingAHeldCopyIsRefusedUnderEveryLetter) {
  for (const char* letters : {"T", "TWMU", "CWMU", "CWMUZ", "TWMUZ", "R"}) {
    for (const char kind : {'W', 'F'}) {
      SCOPED_TRACE(std::string(letters) + " kind " + kind);
      Sandbox box;
      box.write("daqv.hlp", qeltest::kOperatorHelp);
      box.write("bazospis", std::string("SYS\nKsiazki ") + letters + " kat\n");
      ASSERT_EQ(qeltest::inDir(box, [] { return heldCopiesSet(true); }), "");
      for (const HeldTitle& t : kHeldTitles) {
        SCOPED_TRACE(t.title);
        const int32_t n = numberOf(box, t.title);
        ASSERT_GT(n, 0);
        const std::string file = std::string("d") + t.digits[3] + ".iso";
        const RunResult out = exportOne(box, n, file);
        ASSERT_EQ(out.exit_code, 0) << out.screen_text();
        std::string iso = box.read(file);
        const size_t at = iso.find(t.digits);
        ASSERT_NE(at, std::string::npos) << iso;
        iso.replace(at, 4, t.changed);
        box.write(file, iso);
        const std::string before = stored(box, n), loans = loansBytes(box);
        const RunResult r = importReplacing(box, kind, "245/a", file);
        EXPECT_TRUE(loansBytes(box) == loans);
        const std::string log = box.exists("qel.log") ? box.read("qel.log") : "";
        if (!t.held) {
          EXPECT_EQ(log.find(qelfix::mz("Książka wypożyczona")), std::string::npos) << log << r.screen_text();
          EXPECT_NE(stored(box, n).find(qelfix::mz(std::string("Ż") + t.changed)), std::string::npos)
              << r.screen_text();
          continue;
        }
        EXPECT_NE(log.find(qelfix::mz("Książka wypożyczona")), std::string::npos) << log << r.screen_text();
        EXPECT_EQ(stored(box, n), before) << r.screen_text();
      }
    }
  }
}

// A list entry for the readers database with the books database beside it
// (whose loans file the pair keeps): a reader who holds a loan (C2, the
// overdue Ż-102), loans and reservations (C1) or only a reservation (C4)
// is not deleted (F7 T) and keeps the identifier (a character typed in
// before it in the editor, F8): refused as for a lent copy, the reader and
// the loans file as they were.  A reader who holds nothing (C5) changes
// and goes as ever.
TEST(LentCopyCataloguer, DeletingAReaderWhoHoldsALoanIsRefusedUnderEveryLetter) {
  for (const char* letters : {"T", "TWMU", "CWMU"}) {
    for (const char* reader : {"C1", "C2", "C4", "C5"}) {
      for (const bool remove : {true, false}) {
        SCOPED_TRACE(std::string(letters) + " " + reader + (remove ? " deleted" : " identifier changed"));
        Sandbox box;
        box.write("qelv.hlp", qeltest::kOperatorHelp);
        box.write("qellist", std::string("SYS\nCzytelnicy ") + letters + " czyt kat\n");
        ASSERT_EQ(qeltest::inDir(box, [] {
                    return loanstest::buildSet(loanstest::kStandardBooks,
                                               std::string(loanstest::kStandardReaders) +
                                                   "doc\n100 $a C5 $n Nowy, Adam $s 0\n",
                                               loanstest::kStandardLoans);
                  }),
                  "");
        // Readers are numbered from 5 in the order written.
        const int32_t n = 5 + (reader[1] - '1');
        const std::string before = stored(box, n, "czyt"), loans = loansBytes(box);
        ASSERT_NE(before.find(reader), std::string::npos);
        const bool shared = letters[0] == 'C';
        const std::string open = "\\ENTE \\F5 " + std::to_string(n) + " \\ENTE" + (shared ? " \\FS2" : "");
        const std::string keys = remove ? open + " \\F7 T" : open + " \\F3 " + qeltest::typed("9") + " \\F8";
        const RunResult r = box.run("QEL", {"qellist"}, keys, onTheDay());
        EXPECT_TRUE(loansBytes(box) == loans);
        if (std::string(reader) == "C5") {
          EXPECT_FALSE(r.screen_contains("Książka wypożyczona")) << r.screen_text();
          if (remove) EXPECT_EQ(stored(box, n, "czyt"), "") << r.screen_text();
          else EXPECT_NE(stored(box, n, "czyt").find("9C5"), std::string::npos) << r.screen_text();
          continue;
        }
        EXPECT_TRUE(r.screen_contains("Książka wypożyczona")) << r.screen_text();
        EXPECT_EQ(stored(box, n, "czyt"), before) << r.screen_text();
      }
    }
  }
}

// DAQ's import into the readers database (its list entry naming the books
// database beside it, whose loans file the pair keeps) replacing a reader
// found by name (100 $n, kinds W and F), the replacement's identifier
// changed (C2 becomes C9), the input its own export of the reader: under
// each access letter, a reader who holds a loan (C2), loans and
// reservations (C1) or only a reservation (C4) is not replaced ("Książka
// wypożyczona" in the import's report), the reader and the loans file as
// they were; a reader who holds nothing (C5) is replaced as ever.
TEST(LentCopyCataloguer, DaqImportReplacingAReaderWhoHoldsALoanIsRefusedUnderEveryLetter) {
  for (const char* letters : {"T", "TWMU", "CWMU", "CWMUZ", "TWMUZ", "R"}) {
    for (const char kind : {'W', 'F'}) {
      SCOPED_TRACE(std::string(letters) + " kind " + kind);
      Sandbox box;
      box.write("daqv.hlp", qeltest::kOperatorHelp);
      box.write("bazospis", std::string("SYS\nCzytelnicy ") + letters + " czyt kat\n");
      ASSERT_EQ(qeltest::inDir(box,
                               [] {
                                 return loanstest::buildSet(loanstest::kStandardBooks,
                                                            std::string(loanstest::kStandardReaders) +
                                                                "doc\n100 $a C5 $n Nowy, Adam $s 0\n",
                                                            loanstest::kStandardLoans);
                               }),
                "");
      for (const char* reader : {"C1", "C2", "C4", "C5"}) {
        SCOPED_TRACE(reader);
        // Readers are numbered from 5 in the order written.
        const int32_t n = 5 + (reader[1] - '1');
        const std::string file = std::string("r") + reader[1] + ".iso";
        const RunResult out = exportOne(box, n, file);
        ASSERT_EQ(out.exit_code, 0) << out.screen_text();
        std::string iso = box.read(file);
        const size_t at = iso.find(std::string("\x1f") + "a" + reader);
        ASSERT_NE(at, std::string::npos) << iso;
        iso.replace(at + 3, 1, "9");
        box.write(file, iso);
        const std::string before = stored(box, n, "czyt"), loans = loansBytes(box);
        ASSERT_NE(before.find(reader), std::string::npos);
        const RunResult r = importReplacing(box, kind, "100/n", file);
        EXPECT_TRUE(loansBytes(box) == loans);
        const std::string log = box.exists("qel.log") ? box.read("qel.log") : "";
        if (std::string(reader) == "C5") {
          EXPECT_EQ(log.find(qelfix::mz("Książka wypożyczona")), std::string::npos) << log << r.screen_text();
          EXPECT_NE(stored(box, n, "czyt").find("C9"), std::string::npos) << r.screen_text();
          continue;
        }
        EXPECT_NE(log.find(qelfix::mz("Książka wypożyczona")), std::string::npos) << log << r.screen_text();
        EXPECT_EQ(stored(box, n, "czyt"), before) << r.screen_text();
      }
    }
  }
}

// Every combination of right alignment (01), punctuation (02) and a key per
// word (08), parentheses skipped (10) as the demo's identifier index.
std::vector<int> identifierFlags() {
  std::vector<int> v;
  for (int m = 0; m < 8; ++m) v.push_back(0x10 | ((m & 1) ? 0x01 : 0) | ((m & 2) ? 0x02 : 0) | ((m & 4) ? 0x08 : 0));
  return v;
}

INSTANTIATE_TEST_SUITE_P(IdentifierIndex, LentCopy, ::testing::ValuesIn(identifierFlags()),
                         [](const ::testing::TestParamInfo<int>& i) {
                           char name[16];
                           std::snprintf(name, sizeof name, "flags%02X", i.param);
                           return std::string(name);
                         });

}  // namespace

}  // namespace jox_lent_e2e_test
