// A copy on loan seen from the catalogue, end to end: JOX lends a copy
// whose identifier has a dash (P-201) under an identifier index with each
// combination of the punctuation, word and alignment flags; QEL then
// refuses to delete the document holding it ("Książka wypożyczona") and
// its loans view shows the loan, for the loans file is keyed as the
// identifier index codes the identifier and QEL looks it up so.  Every
// writer of documents keeps a held copy's (or a reader's) identifier, also
// beside a desk's lend held at each of its writes; a readers database
// opened alone keeps every card number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "loans/jox/joxe2e.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/standardset.h"
#include "platform/console.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/btree.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "lockwait.h"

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

// The keys of DAQ's import of file (ISO) replacing the documents found by
// the subfield at path (kind W or F), errors reported into qel.log.
std::string importReplacingKeys(char kind, const std::string& path, const std::string& file) {
  return "\\ENTE \\F3 " + std::string(1, kind) + " R " + qeltest::typed(path) + "\\ENTE \\ENTE I \\ENTE " +
         qeltest::typed(file) + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0";
}

// That import run, qel.log emptied before it.
RunResult importReplacing(Sandbox& box, char kind, const std::string& path, const std::string& file) {
  if (box.exists("qel.log")) box.write("qel.log", "");
  return box.run("DAQ", {"bazospis"}, importReplacingKeys(kind, path, file), onTheDay());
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

// ------------------------------------------------------------------
// Every writer of a copy's document beside a desk's lend of the copy.

// The books of the sharing table: the standard ones with the identifier
// index coding punctuation and taking a value more than once (so that
// FEQ's marker and the group modification change a copy's key), the title
// indexed by its subfield (the import finds the document it replaces by
// it), and field 852 led by an authority number (TEVA's link: Ferdydurke's
// A4, whose heading in the authority database is the copy Ż-194; a field
// after it, as TEVA maps only within a field that another follows).
std::string sharingBooks() {
  std::string b = loanstest::kStandardBooks;
  const auto swap = [&b](const std::string& from, const std::string& to) {
    const size_t at = b.find(from);
    if (at != std::string::npos) b.replace(at, from.size(), to);
  };
  swap("index ID sygnatura 20 flags 10 unique\n", "index ID sygnatura 20 flags 12\nindex NK khw 20 flags 02\n");
  swap("field 245 index TY\nsub a\n", "field 245\nsub a index TY\n");
  swap("field 852\nsub h", "field 852\nsub 9 index NK\nsub h");
  swap("sub s loans 40\n", "sub s loans 40\nfield 500\nsub a\n");
  swap("852 $h Ż-104", "852 $9 A4 $h Ż-104");
  return b;
}
const char* const kAuthority =
    "index NR numer 20 unique\nfield 001\nsub a index NR\nfield 100\nsub a\ndoc\n001 $a A4\n100 $a Ż-194\n";
// Ferdydurke, whose copy Ż-104 (returned) the desk lends to C4.
constexpr int32_t kFerdydurke = 8;

// A writer of Ferdydurke's document: how it changes the copy (or deletes
// the document), where it is held once it has opened the books and their
// loans file and before its change takes the database's lock, and where it
// says a refusal.
struct SharingWriter {
  const char* name;
  const char* program;
  const char* letters;  // the books' entry, the desk's as well
  bool linkHold;        // held at a link (a lock file taken), else at a write
  const char* holdFile;
  int holdNth;
  std::string keys;
  const char* log;  // the refusal said in this log; nullptr: on the screen
};


std::vector<SharingWriter> sharingWriters() {
  const std::string open = "\\ENTE \\F5 8 \\ENTE \\FS2 ";
  return {
      // QEL's save and deletion (C: Shift+F2 first), held at the document's
      // lock, which both take first.
      {"QEL save", "QEL", "CWMUZ", true, "kat.8", 1, open + "\\F3 \\STD \\END \\STL \\STL \\STL 9 \\F8", nullptr},
      {"QEL deletion", "QEL", "CWMUZ", true, "kat.8", 1, open + "\\F7 T", nullptr},
      // The import replacing by the title, held at its log's first line.
      {"DAQ W", "DAQ", "CWMUZ", false, "qel.log", 1, importReplacingKeys('W', "245/a", "z.iso"), "qel.log"},
      {"DAQ F", "DAQ", "CWMUZ", false, "qel.log", 1, importReplacingKeys('F', "245/a", "z.iso"), "qel.log"},
      // FEQ's marker typed for the copy, held at the document's lock.
      {"FEQ", "FEQ", "CWMUZ", true, "kat.8", 1,
       "\\ENTE \\F5 0 \\ENTE " + qeltest::typedUtf8("Ż-104") + "\\ENTE \\ENTE \\F0 \\F0", "feq.log"},
      // TEVA's exchange of every authority document (the second entry of
      // the list), held at the document's lock.
      {"TEVA", "TEVA", "CWMUZ", true, "kat.8", 1, "\\STP \\ENTE \\F8 \\F6 \\F0 \\F2 \\ESC C", "khw.log"},
      // The group modification of the one document (T: its entry for
      // changes of many documents), held at the run's first lock (the
      // first is the probe at the opening).
      {"group modification", "QEL", "TWMU", true, "kat.tmp", 2,
       "\\ENTE \\F8 \\F4 8 \\ENTE 8 \\ENTE \\F4 m o T 852 \\ENTE h \\ENTE \\ENTE T K P 0 \\ENTE 9 \\ENTE T", nullptr},
      // The group deletion of the one document, held at the document's
      // lock, which its deletion of each document takes first.
      {"group deletion", "QEL", "TWMU", true, "kat.8", 1, "\\ENTE \\F8 \\F4 8 \\ENTE 8 \\ENTE \\F4 u s T A K", nullptr},
  };
}

// The files of one sandbox (folders empty) put into another.
void copyInto(const Sandbox& from, const Sandbox& to) {
  for (const std::string& f : from.files()) {
    if (std::filesystem::is_directory(from.path(f))) to.mkdir(f);
    else to.write(f, from.read(f));
  }
}

// A run on a copy of box whose keys end where the program asks or
// refuses (the run ends unfinished, so it leaves box as it was).
RunResult askedOnACopy(const Sandbox& box, const std::string& program, const std::vector<std::string>& args,
                       const std::string& keys) {
  Sandbox asked;
  copyInto(box, asked);
  return asked.run(program, args, keys);
}

// Whether a program said the text (UTF-8): in its log (Mazovia), or on its
// screen when it names no log.
bool saidIn(const std::string& said, const char* log, const std::string& text) {
  return said.find(log ? qelfix::mz(text) : text) != std::string::npos;
}

// The loans file not whole, as GOZ leaves it when it empties a broken index
// of the loans by book beside its sound twin (or as a count cut short
// leaves it): a look-up there would find a lent copy free.  Every writer
// of a copy's identifier, and of a reader's, judges the file by the desk's
// judge first and refuses: the identifier changed or the document deleted
// is said with message 0717, which names GOZ, and the document and the
// loans file stay as they were, whether its copy is lent (Lalka's Ż-102)
// or free (Ferdydurke's Ż-104: no answer can be had).  A change that keeps
// every identifier (a title) is made.
TEST(LentCopyCataloguer, EveryWriterRefusesWhileTheLoansFileIsNotWhole) {
  struct Damage {
    const char* name;
    void (*make)(std::string&);
  };
  const Damage damages[] = {
      {"lw emptied",
       [](std::string& j) {
         const size_t e = joxe2e::entryOf(j, "LW");
         joxe2e::put32(j, e, 0);
         joxe2e::put32(j, e + 4, 0);
       }},
      {"lw's count one short",
       [](std::string& j) {
         const size_t e = joxe2e::entryOf(j, "LW");
         joxe2e::put32(j, e + 4, joxe2e::i32(j, e + 4) - 1);
       }},
  };
  const char* const kSaid = "Zbiór wypożyczeń niespójny - napraw go programem GOZ";
  struct Change {
    const char* name;
    const char* program;
    bool reader;   // the reader C2 (document 6) through the pair's entry
    const char* title;
    bool kept;     // every identifier kept: made
  };
  const Change changes[] = {
      {"QEL identifier changed", "QEL", false, "Lalka", false},
      {"QEL deletion", "QEL", false, "Lalka", false},
      {"QEL deletion of a free copy", "QEL", false, "Ferdydurke", false},
      {"QEL title changed", "QEL", false, "Lalka", true},
      {"DAQ W replacing", "DAQ", false, "Lalka", false},
      {"DAQ F replacing", "DAQ", false, "Lalka", false},
      {"QEL deletion of a reader", "QEL", true, nullptr, false},
  };
  for (const char* letters : {"T", "CWMUZ"}) {
    for (const Damage& d : damages) {
      for (const Change& c : changes) {
        SCOPED_TRACE(std::string(letters) + ", " + d.name + ", " + c.name);
        Sandbox box;
        box.write("qelv.hlp", qeltest::kOperatorHelp);
        box.write("daqv.hlp", qeltest::kOperatorHelp);
        box.write("bazospis", std::string("SYS\nKsiazki ") + letters + " kat\n");
        // The title subfield indexed: the import finds the document by it.
        ASSERT_EQ(qeltest::inDir(box, [] { return heldCopiesSet(true); }), "");
        const int32_t n = c.reader ? 6 : numberOf(box, c.title);
        ASSERT_GT(n, 0);
        const bool daq = std::string(c.program) == "DAQ";
        if (daq) {
          ASSERT_EQ(exportOne(box, n, "z.iso").exit_code, 0);
          std::string iso = box.read("z.iso");
          const size_t at = iso.find("-102");
          ASSERT_NE(at, std::string::npos) << iso;
          iso.replace(at, 4, "-192");
          box.write("z.iso", iso);
        }
        const char* name = box.exists("kat.jox") ? "kat.jox" : "KAT.JOX";
        std::string jox = box.read(name);
        d.make(jox);
        box.write(name, jox);
        if (c.reader) box.write("bazospis", std::string("SYS\nCzytelnicy ") + (letters[0] == 'T' ? "T" : "CWMU") + " czyt kat\n");
        const char* db = c.reader ? "czyt" : "kat";
        const std::string before = stored(box, n, db);
        const bool shared = letters[0] == 'C';
        const std::string open = "\\ENTE \\F5 " + std::to_string(n) + " \\ENTE" + (shared ? " \\FS2" : "");
        std::string keys;
        if (daq) keys = importReplacingKeys(std::string(c.name).find(" W ") != std::string::npos ? 'W' : 'F', "245/a", "z.iso");
        else if (std::string(c.name).find("deletion") != std::string::npos) keys = open + " \\F7 T";
        else if (c.kept) keys = open + " \\F3 " + qeltest::typed("9") + " \\F8";
        else keys = open + " \\F3 \\STD \\END \\STL \\STL \\STL " + qeltest::typed("9") + " \\F8";
        if (box.exists("qel.log")) box.write("qel.log", "");
        const RunResult r = box.run(c.program, {"bazospis"}, keys, onTheDay());
        EXPECT_TRUE(box.read(name) == jox) << "the loans file changed";
        const std::string said = daq ? (box.exists("qel.log") ? box.read("qel.log") : "") : r.screen_text();
        const bool refused = saidIn(said, daq ? "qel.log" : nullptr, kSaid);
        if (c.kept) {
          EXPECT_FALSE(refused) << said;
          EXPECT_NE(stored(box, n, db), before) << r.screen_text();
        } else {
          EXPECT_TRUE(refused) << said << r.screen_text();
          EXPECT_EQ(stored(box, n, db), before) << r.screen_text();
        }
      }
    }
  }
}

// The keys the tree of index `sym` of database db holds; -1 when the
// database has no such tree.
int32_t treeKeys(const Sandbox& box, const char* db, const std::string& sym) {
  return qeltest::inDir(box, [&] {
    int32_t keys = -1;
    if (qelfix::open(db, 'r') != 0) return keys;
    for (const IndexDescriptor& d : metbpo)
      if (d.handle != 0 && d.handle == id[0][1] && std::string(d.symbol, 2) == sym) keys = d.keys;
    qelfix::close();
    return keys;
  });
}

// A change to the identifier's index or to the identifier: refused while
// a loan is out or the loans file is not whole, done with nothing lent.
struct IdentifierCase {
  const char* name;
  bool lent;
  bool damaged;
  const char* said;  // the refusal, nullptr: done
};
const IdentifierCase kIdentifierCases[] = {
    {"a loan out", true, false, "Z indeksu identyfikatora korzystają wypożyczenia lub rezerwacje"},
    {"lw emptied", true, true, "Zbiór wypożyczeń niespójny - napraw go programem GOZ"},
    {"nothing lent", false, false, nullptr},
};

// The standard set built in box, with its loans (lent) or with none; lw
// emptied when damaged.  Gives the loans file's name.
std::string buildLentSet(Sandbox& box, bool lent, bool damaged) {
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  EXPECT_EQ(qeltest::inDir(box,
                           [&] {
                             return lent ? loanstest::buildStandardSet()
                                         : loanstest::buildSet(loanstest::kStandardBooks,
                                                               loanstest::kStandardReaders, "");
                           }),
            "");
  const std::string name = box.exists("kat.jox") ? "kat.jox" : "KAT.JOX";
  if (damaged) {
    std::string jox = box.read(name);
    const size_t e = joxe2e::entryOf(jox, "LW");
    joxe2e::put32(jox, e, 0);
    joxe2e::put32(jox, e + 4, 0);
    box.write(name, jox);
  }
  return name;
}

// The structure program's index screens beside the loans.  The loans file
// keys each copy and reader by the identifier index's key, and the desk
// finds them through that index: emptying, deleting or modifying it (which
// empties it, and may code its keys anew) while a loan or a reservation is
// out would leave the loan naming a copy or a reader nobody can find.  NUX
// refuses each of these on the identifier's index, with message 0718 while
// a loans file naming the database holds a loan or a reservation, 0717
// while one is not whole, and 0716 (the entry naming the books too) for a
// readers database no list entry pairs with books; the index keeps every
// key.  Another index is changed as ever, and so is the identifier's index
// once no loan is out.
TEST(LentCopyCataloguer, NuxKeepsTheIdentifiersIndexWhileALoanNamesIt) {
  const char* const kHeld = "Z indeksu identyfikatora korzystają wypożyczenia lub rezerwacje";
  const char* const kNotWhole = "Zbiór wypożyczeń niespójny - napraw go programem GOZ";
  const char* const kAlone = "Zmienia tylko wpis z bazą książek";
  enum Loans { kStandard, kNone, kLwEmptied };
  struct Case {
    const char* name;
    const char* db;   // kat (copies, 5 keys in ID) or czyt (readers, 4)
    bool list;        // NUX started with the database list naming the pair
    Loans loans;
    const char* ops;  // from the index menu to the answer for the index (T)
    const char* rest; // from there back to the index menu
    bool identifier;  // the operation is on the identifier's index (entry 1), else on entry 2
    const char* said; // the refusal, nullptr: done
  };
  // A refusal waits for Esc; where the change is made, Esc passes the
  // next index over.
  const char* const kDelete1 = "\\F2 T ";
  const char* const kDelete2 = "\\F2 N T ";
  const char* const kEmpty1 = "\\F7 \\F2 T ";
  const char* const kModify1 = "\\F4 T ";
  const char* const kLength1 = "\\FS4 T ";
  const char* const kNext = "\\ESC N ";
  const char* const kNextEmpty = "\\ESC N \\F0 ";
  const char* const kNextModify = "\\ESC Q ";
  const Case cases[] = {
      {"books, deletion", "kat", false, kStandard, kDelete1, kNext, true, kHeld},
      {"books, deletion through the list", "kat", true, kStandard, kDelete1, kNext, true, kHeld},
      {"books, emptying", "kat", false, kStandard, kEmpty1, kNextEmpty, true, kHeld},
      {"books, modification", "kat", false, kStandard, kModify1, kNextModify, true, kHeld},
      {"books, modification of the length", "kat", false, kStandard, kLength1, kNextModify, true, kHeld},
      {"books, deletion, lw emptied", "kat", false, kLwEmptied, kDelete1, kNext, true, kNotWhole},
      {"books, emptying, lw emptied", "kat", false, kLwEmptied, kEmpty1, kNextEmpty, true, kNotWhole},
      {"books, deletion of the title index", "kat", false, kStandard, kDelete2, "", false, nullptr},
      {"books, deletion, nothing lent", "kat", false, kNone, kDelete1, kNext, true, nullptr},
      {"books, emptying, nothing lent", "kat", false, kNone, kEmpty1, kNextEmpty, true, nullptr},
      {"readers, deletion through the list", "czyt", true, kStandard, kDelete1, kNext, true, kHeld},
      {"readers, emptying through the list", "czyt", true, kStandard, kEmpty1, kNextEmpty, true, kHeld},
      {"readers, modification through the list", "czyt", true, kStandard, kModify1, kNextModify, true, kHeld},
      {"readers alone, no loans file found", "czyt", false, kNone, kDelete1, kNext, true, kAlone},
      {"readers, deletion through the list, lw emptied", "czyt", true, kLwEmptied, kDelete1, kNext, true, kNotWhole},
      {"readers, deletion of the name index", "czyt", true, kStandard, kDelete2, "", false, nullptr},
      {"readers, deletion through the list, nothing lent", "czyt", true, kNone, kDelete1, kNext, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    const std::string name = buildLentSet(box, c.loans != kNone, c.loans == kLwEmptied);
    ASSERT_TRUE(box.exists(name));
    const bool books = std::string(c.db) == "kat";
    box.write("bazospis", books ? "SYS\nKsiazki TWMU kat czyt\n" : "SYS\nCzytelnicy TWMU czyt kat\n");
    const std::string id = "ID", other = books ? "TY" : "NA";
    const int32_t idKeys = treeKeys(box, c.db, id), otherKeys = treeKeys(box, c.db, other);
    ASSERT_EQ(idKeys, books ? 5 : 4);
    ASSERT_GT(otherKeys, 0);
    const std::string loans = box.read(name);
    const std::vector<std::string> args = c.list ? std::vector<std::string>{"bazospis"} : std::vector<std::string>{};
    const std::string open = c.list ? "\\ENTE \\F4 " : std::string(c.db) + " \\ENTE T \\F4 ";
    const std::string leave = c.list ? "\\F0 \\F0 \\F0" : "\\F0 \\F0 \\ENTE";
    // The keys end at the answer: the refusal waits there, on the screen
    // (a copy of the files: this run ends unfinished).
    const RunResult a = askedOnACopy(box, "NUX", args, open + c.ops);
    const RunResult r = box.run("NUX", args, open + c.ops + c.rest + leave);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_TRUE(box.read(name) == loans) << "the loans file changed";
    if (c.said) {
      EXPECT_EQ(a.message_row().find(c.said), 0u) << a.screen_text();
      EXPECT_EQ(treeKeys(box, c.db, id), idKeys) << r.screen_text();
    } else {
      EXPECT_FALSE(a.screen_contains(kHeld) || a.screen_contains(kNotWhole)) << a.screen_text();
      EXPECT_LT(treeKeys(box, c.db, c.identifier ? id : other), c.identifier ? idKeys : otherKeys) << r.screen_text();
      if (!c.identifier) {
        EXPECT_EQ(treeKeys(box, c.db, id), idKeys);
      }
    }
  }
}

// HUV's derived index empties its target before it fills it with the
// keys of others: the identifier's index is refused as a target while a
// loan is out (0718), or while the loans file is not whole (0717), and
// keeps every key; with nothing lent it is taken, and the emptying asked
// as for any index that holds keys.
TEST(LentCopyCataloguer, HuvKeepsTheIdentifiersIndexWhileALoanNamesIt) {
  for (const IdentifierCase& c : kIdentifierCases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    const std::string name = buildLentSet(box, c.lent, c.damaged);
    const std::string loans = box.read(name);
    const std::string keys = "kat\\ENTE \\F8 \\ENTE sygnatura\\ENTE ";
    const RunResult a = askedOnACopy(box, "HUV", {"/N"}, keys);
    if (c.said) {
      EXPECT_EQ(a.message_row().find(c.said), 0u) << a.screen_text();
      const RunResult r = box.run("HUV", {"/N"}, keys + "\\ESC \\F0 \\ENTE");
      EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    } else {
      EXPECT_TRUE(a.screen_contains("TEN INDEKS NIE JEST PUSTY")) << a.screen_text();
    }
    EXPECT_EQ(treeKeys(box, "kat", "ID"), 5);
    EXPECT_TRUE(box.read(name) == loans) << "the loans file changed";
  }
}

// Whether the structure of db (the books by default) marks a loans
// identifier (0x04) on a subfield of the index ID.
bool identifierOnID(const Sandbox& box, const char* db = "kat") {
  return qeltest::inDir(box, [db] {
    bool on = false;
    if (qelfix::open(db, 'r') != 0) return on;
    for (int e = 0; e < OPIstr.count; ++e) {
      const int x = OPIstr.el[e].index;
      if ((OPIstr.el[e].flags & 0x04) && x > 0 && x < OPIind.count && std::string(OPIind.e[x].symbol, 2) == "ID")
        on = true;
    }
    qelfix::close();
    return on;
  });
}

// What NUXW says when asked for the change (a copy of box, the keys ending
// at the question): the refusal said at its message row, or none.
void expectNuxwAsked(const Sandbox& box, const std::string& keys, const char* said) {
  const RunResult a = askedOnACopy(box, "NUXW", {"bazospis"}, keys);
  if (said) {
    EXPECT_EQ(a.message_row().find(said), 0u) << a.screen_text();
  } else {
    EXPECT_FALSE(a.screen_contains("korzystają wypożyczenia") || a.screen_contains("niespójny")) << a.screen_text();
  }
}

// NUXW moves the loans identifier only while no loan or reservation is
// out: the loans key their copies by its index.  Asked to change it, it
// refuses with 0718 while a loan is out (0717 while the loans file is not
// whole), and the identifier stays; with nothing lent it is taken away.
TEST(LentCopyCataloguer, NuxwKeepsTheIdentifierWhileALoanNamesIt) {
  for (const IdentifierCase& c : kIdentifierCases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("bazospis", "SYS\nKsiazki TWMU kat czyt\n");
    const std::string name = buildLentSet(box, c.lent, c.damaged);
    ASSERT_TRUE(identifierOnID(box));
    const std::string loans = box.read(name);
    const std::string keys = "\\ENTE K \\F7 \\F2 T";
    expectNuxwAsked(box, keys, c.said);
    const RunResult r = box.run("NUXW", {"bazospis"}, keys + (c.said ? " \\ESC" : " \\ENTE") + " \\F0 \\F0 \\F0");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    EXPECT_EQ(identifierOnID(box), c.said != nullptr) << r.screen_text();
    EXPECT_TRUE(box.read(name) == loans) << "the loans file changed";
  }
}

// NUXW judges every change of the loans identifier, not only its move off
// a stored one: an identifier taken off while no loans file was found for
// the database (the books' loans file put aside; a readers database
// through an entry that names it alone, taken as one being prepared) and
// then given again, while the loans file names the database's copies or
// readers by the keys of the identifier's index, is refused with 0718
// (0717 while the loans file is not whole), and the database stays with
// no identifier; with nothing lent it is given.
TEST(LentCopyCataloguer, NuxwJudgesAnIdentifierGivenWhereNoneWas) {
  struct Side {
    const char* db;
    const char* takeOffList;  // the list NUXW takes the identifier off through
    const char* giveList;     // and gives it again through
    const char* subfield;     // the identifier's field and subfield, typed
  };
  const Side sides[] = {
      {"kat", "SYS\nKsiazki TWMU kat czyt\n", "SYS\nKsiazki TWMU kat czyt\n", "8 5 2 \\ENTE h \\ENTE"},
      {"czyt", "SYS\nCzytelnicy TWMU czyt\n", "SYS\nCzytelnicy TWMU czyt\nWyp CWMU kat czyt\n",
       "1 0 0 \\ENTE a \\ENTE"},
  };
  for (const Side& side : sides) {
    const bool books = std::string(side.db) == "kat";
    for (const IdentifierCase& c : kIdentifierCases) {
      SCOPED_TRACE(std::string(side.db) + ", " + c.name);
      Sandbox box;
      const std::string name = buildLentSet(box, c.lent, c.damaged);
      const std::string loans = box.read(name);
      ASSERT_TRUE(identifierOnID(box, side.db));
      // Taken off with no loans file found for the database.
      if (books) std::filesystem::rename(box.path(name), box.path("aside"));
      box.write("bazospis", side.takeOffList);
      const RunResult off = box.run("NUXW", {"bazospis"}, "\\ENTE K \\F7 \\F2 T \\ENTE \\F0 \\F0 \\F0");
      ASSERT_EQ(off.exit_code, 0) << off.screen_text();
      ASSERT_FALSE(identifierOnID(box, side.db)) << off.screen_text();
      if (books) std::filesystem::rename(box.path("aside"), box.path(name));
      // Given again with the loans file found.
      box.write("bazospis", side.giveList);
      const std::string keys = std::string("\\ENTE K \\F7 \\F2 ") + side.subfield;
      expectNuxwAsked(box, keys, c.said);
      const RunResult r = box.run("NUXW", {"bazospis"}, keys + (c.said ? " \\ESC" : "") + " \\F0 \\F0 \\F0");
      EXPECT_EQ(r.exit_code, 0) << r.screen_text();
      EXPECT_EQ(identifierOnID(box, side.db), c.said == nullptr) << r.screen_text();
      EXPECT_TRUE(box.read(name) == loans) << "the loans file changed";
    }
  }
}

// Whether the loans file holds a loan of a copy to C4: its lw entry, the
// reader followed by the loan block.
bool lentToC4(const Sandbox& box) {
  return loanstest::dumpJox(box.path("kat.jox")).find("reader=\"C4\" mark=W") != std::string::npos;
}

// Each writer of Ferdydurke's document beside a desk's lend of its copy
// Ż-104 to C4, the desk held at each of its writes of the loans file and
// its journal: the desk is started first and held as its lend begins (at
// its lock), the writer is started and held once it has the books and
// their loans file open, the desk goes on to the write it is held at, then
// the writer goes on to its change, and the desk is let go once the writer
// waits for the lock (or has ended).  Whichever comes first, no loan names
// a copy the books no longer have: the lend first, and the writer refuses
// the copy ("Książka wypożyczona"), the document as it was; the change
// first, and the desk finds no such copy.  Every writer waits for a lend
// held inside its writes, whether its entry names the books with their
// readers or alone.
TEST(JoxShared, EveryWriterOfACopyBesideALendHeldAtEachWrite) {
  if (!qeltest::faults_reach("JOX") || !qeltest::faults_reach("QEL")) GTEST_SKIP() << "linked statically";
  // The fixture, made once: the pair with its loans file, the authority
  // database, the help files and the import's input (Ferdydurke's export
  // with the copy Ż-194).
  Sandbox fixture;
  for (const char* help : {"joxv.hlp", "qelv.hlp", "daqv.hlp", "feqv.hlp", "khwv.hlp"})
    fixture.write(help, std::string(help) == "joxv.hlp" ? "$Hjox\r\nHELP operatora\r\n" : qeltest::kOperatorHelp);
  fixture.write("bazospis", "SYS\nKsiazki T kat\n");
  ASSERT_EQ(qeltest::inDir(fixture,
                           [] {
                             const std::string e = qelfix::build("khw", kAuthority);
                             return e.empty() ? loanstest::buildStandardSet(sharingBooks(), "") : e;
                           }),
            "");
  {
    ASSERT_EQ(exportOne(fixture, kFerdydurke, "z.iso").exit_code, 0);
    std::string iso = fixture.read("z.iso");
    const size_t at = iso.find("-104");
    ASSERT_NE(at, std::string::npos) << iso;
    iso.replace(at, 4, "-194");
    fixture.write("z.iso", iso);
  }
  const std::string before = stored(fixture, kFerdydurke);
  const std::string desk = "\\ENTE  a b 1 2 D \\ESC Ż-104 \\ENTE \\TBL \\ESC C4 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0";
  for (const SharingWriter& w : sharingWriters()) {
    // The writer's entry names the books with their readers, as the
    // desk's, or the books alone: the loans file beside them either way.
    for (const bool alone : {false, true}) {
      int rows = 0, waited = 0;
      for (const char* file : {"kat.jox", "kat.jo~"}) {
        for (int nth = 1;; ++nth) {
          SCOPED_TRACE(std::string(w.name) + (alone ? " through the books alone" : " through the pair") +
                       ", the desk held at " + file + " write " + std::to_string(nth));
          Sandbox box;
          copyInto(fixture, box);
          box.write("bazospis", std::string("SYS\nKsiazki ") + w.letters +
                                    " kat czyt\nKatalog CWMUZ {HW=1:1:3:0:1:3:4:1,YYN=} kat khw\n");
          box.write("katspis", std::string("SYS\nKsiazki ") + w.letters + (alone ? " kat" : " kat czyt") +
                                   "\nKatalog CWMUZ {HW=1:1:3:0:1:3:4:1,YYN=} kat khw\n");
          lockwait::HeldDesk jox(box, desk, "kat.tmp", std::string(file) + ":" + std::to_string(nth));
          ASSERT_TRUE(jox.heldAtLock()) << jox.join().screen_text();
          RunOptions o = lockwait::run("writer");
          (w.linkHold ? o.link_pause : o.write_pause) = std::string(w.holdFile) + ":" + std::to_string(w.holdNth) + ":" +
                                                        box.path("hitW") + ":" + box.path("goW");
          o.env.emplace_back("QEL_FLUSHES", box.path("waits"));
          o.timeout_seconds = 300;
          lockwait::Beside writer(box, w.program, w.keys, o, "katspis");
          const lockwait::NobodyStaysHeld letGo{box, jox};
          ASSERT_TRUE(lockwait::until([&] { return box.exists("hitW") || writer.done(); }));
          ASSERT_TRUE(box.exists("hitW")) << writer.join().screen_text();
          jox.goFromLock();
          const bool held = jox.heldAtWrite();
          EXPECT_TRUE(held || jox.done());
          box.write("goW", "");
          EXPECT_TRUE(lockwait::until([&] { return writer.done() || lockwait::waitShown(box, "waits"); }));
          const bool waits = lockwait::waitShown(box, "waits");
          jox.goFromWrite();
          const RunResult rw = writer.join();
          const RunResult rd = jox.join();
          lockwait::expectNoRefusal(rw);
          lockwait::expectNoRefusal(rd);
          EXPECT_EQ(rd.exit_code, 0) << rd.screen_text();
          const std::string said = w.log ? (box.exists(w.log) ? box.read(w.log) : "") : rw.screen_text();
          const bool refused = saidIn(said, w.log, "Książka wypożyczona");
          if (lentToC4(box)) {
            // The lend came first: the writer found the copy lent.
            EXPECT_EQ(stored(box, kFerdydurke), before) << "the loan names a copy the books no longer have\n"
                                                         << rw.screen_text() << said;
            EXPECT_TRUE(refused) << rw.screen_text() << said;
          } else {
            // The change came first: the desk found no such copy.
            EXPECT_NE(stored(box, kFerdydurke), before) << rd.screen_text() << rw.screen_text() << said;
            EXPECT_FALSE(refused) << rw.screen_text() << said;
          }
          lockwait::expectNothingToRepair(box, w.letters);
          if (!held) break;
          ++rows;
          waited += waits;
        }
      }
      SCOPED_TRACE(std::string(w.name) + (alone ? " through the books alone" : " through the pair"));
      EXPECT_GT(rows, 0);
      EXPECT_GT(waited, 0);
    }
  }
}

// NUX's conversion of a database's code page (Mazovia to Windows 1250)
// while loans are out, of the books (their copies' "Ż" converted) and of
// the readers (their names' letters): the index keys are coded apart from
// the code page, so the identifier's index keeps every key the loans file
// names a copy or a reader by, and the loans file is not touched.
TEST(LentCopyCataloguer, ACodePageConversionChangesNoLoansKey) {
  for (const char* db : {"kat", "czyt"}) {
    SCOPED_TRACE(db);
    Sandbox box;
    const std::string name = buildLentSet(box, true, false);
    const std::vector<qelfix::Key> before = qeltest::inDir(box, [db] {
      std::vector<qelfix::Key> keys;
      if (qelfix::open(db, 'r') != 0) return keys;
      keys = qelfix::dumpIndexes();
      qelfix::close();
      return keys;
    });
    ASSERT_FALSE(before.empty());
    const std::string loans = box.read(name);
    const RunResult conv = joxe2e::convertTo1250(box, db);
    EXPECT_EQ(conv.exit_code, 0) << conv.screen_text();
    const std::pair<int, std::vector<qelfix::Key>> after = qeltest::inDir(box, [db] {
      std::pair<int, std::vector<qelfix::Key>> a{-1, {}};
      if (qelfix::open(db, 'r') != 0) return a;
      a = {OPIorg.codePage, qelfix::dumpIndexes()};
      qelfix::close();
      return a;
    });
    EXPECT_EQ(after.first, 3) << conv.screen_text();
    // Every key of the identifier's index as it was (the other indexes too:
    // a key is coded apart from the code page).
    EXPECT_EQ(after.second, before);
    EXPECT_TRUE(box.read(name) == loans) << "the loans file changed";
  }
}

// A desk after NUX's conversion of the books, of the readers or of both
// (Mazovia to Windows 1250), loans out: the copy typed at the books' panel
// is read in the books' code page and the reader typed at the readers' in
// theirs, whichever database was converted: an identifier typed at one
// panel and looked for in the other database is taken into that
// database's code page.  The desk finds Ż-102 and lends Ż-104 to C4
// (Żak, Łucja).
TEST(LentCopyCataloguer, ADeskFindsACopyAfterACodePageConversion) {
  const std::vector<std::vector<const char*>> conversions = {{}, {"kat"}, {"czyt"}, {"kat", "czyt"}};
  for (const std::vector<const char*>& converted : conversions) {
    std::string name = "converted:";
    for (const char* db : converted) name += std::string(" ") + db;
    SCOPED_TRACE(name);
    Sandbox box;
    box.write("joxv.hlp", "$Hjox\r\nHELP operatora\r\n");
    buildLentSet(box, true, false);
    for (const char* db : converted) {
      const RunResult conv = joxe2e::convertTo1250(box, db);
      ASSERT_EQ(conv.exit_code, 0) << conv.screen_text();
    }
    box.write("bazospis", "SYS\nKsiazki CWMU kat czyt\n");
    // Typed at the readers' panel: not a reader's card, the copy is looked
    // for in the books, and its document shown.
    const RunResult shown = box.run("JOX", {"bazospis"}, "\\ENTE  a b 1 2 D \\ESC Ż-102 \\ENTE", onTheDay());
    EXPECT_FALSE(shown.screen_contains("Brak takiego identyfikatora")) << shown.screen_text();
    EXPECT_TRUE(shown.screen_contains("hŻ-102")) << shown.screen_text();
    const RunResult lent = box.run(
        "JOX", {"bazospis"},
        "\\ENTE  a b 1 2 D \\ESC Ż-104 \\ENTE \\TBL \\ESC C4 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0",
        onTheDay());
    EXPECT_EQ(lent.exit_code, 0) << lent.screen_text();
    EXPECT_TRUE(lentToC4(box)) << lent.screen_text();
  }
}

// A readers database's identifier, by the list the structure program is
// started with: where no entry pairs it with a books database, its
// readers' loans cannot be looked at, and NUX and HUV refuse to change
// the identifier's index with 0716 (the entry naming the books too); NUXW,
// which prepares a database for loans before its pair is listed, moves
// the identifier.  Where the list pairs it with books that have lent
// nothing yet (no loans file: a pair being prepared), each makes the
// change.
TEST(LentCopyCataloguer, AReadersIdentifierWithNoPairInTheList) {
  const char* const kAlone = "Zmienia tylko wpis z bazą książek";
  struct Row {
    const char* name;
    const char* program;
    const char* list;  // nullptr: started without one, the name typed
    const char* keys;  // ending at the answer
    const char* rest;
  };
  const Row rows[] = {
      {"NUX deletion, no list", "NUX", nullptr, "czyt \\ENTE T \\F4 \\F2 T ", "\\ESC N \\F0 \\F0 \\ENTE"},
      {"NUX deletion, the readers alone", "NUX", "SYS\nCzytelnicy TWMU czyt\n", "\\ENTE \\F4 \\F2 T ",
       "\\ESC N \\F0 \\F0 \\F0"},
      {"NUX deletion, a pair listed", "NUX", "SYS\nCzytelnicy TWMU czyt\nWyp CWMU kat czyt\n", "\\ENTE \\F4 \\F2 T ",
       "\\ESC N \\F0 \\F0 \\F0"},
      {"HUV fill, no list", "HUV", nullptr, "czyt\\ENTE \\F8 \\ENTE karta\\ENTE ", "\\ESC \\F0 \\ENTE"},
      {"NUXW identifier, the readers alone", "NUXW", "SYS\nCzytelnicy TWMU czyt\n", "\\ENTE K \\F7 \\F2 T",
       " \\ENTE \\F0 \\F0 \\F0"},
      {"NUXW identifier, a pair listed", "NUXW", "SYS\nCzytelnicy TWMU czyt\nWyp CWMU kat czyt\n",
       "\\ENTE K \\F7 \\F2 T", " \\ENTE \\F0 \\F0 \\F0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sandbox box;
    const std::string name = buildLentSet(box, false, false);
    std::filesystem::remove(box.path(name));  // the books have lent nothing yet
    // NUXW prepares a database for loans before any pair is listed: a
    // readers database with none listed is one being prepared.
    const bool paired = (row.list && std::string(row.list).find("kat") != std::string::npos) ||
                        std::string(row.program) == "NUXW";
    if (row.list) box.write("bazospis", row.list);
    std::vector<std::string> args;
    if (row.list) args = {"bazospis"};
    else if (std::string(row.program) == "HUV") args = {"/N"};
    const RunResult a = askedOnACopy(box, row.program, args, row.keys);
    const RunResult r = box.run(row.program, args, std::string(row.keys) + row.rest);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const bool nuxw = std::string(row.program) == "NUXW";
    const bool changed = nuxw ? qeltest::inDir(box, [] {
      bool on = false;
      if (qelfix::open("czyt", 'r') != 0) return false;
      for (int e = 0; e < OPIstr.count; ++e) on = on || (OPIstr.el[e].flags & 0x04) != 0;
      qelfix::close();
      return !on;
    })
                              : treeKeys(box, "czyt", "ID") != 4;
    if (paired) {
      EXPECT_FALSE(a.screen_contains(kAlone)) << a.screen_text();
      EXPECT_TRUE(changed) << r.screen_text();
    } else {
      EXPECT_EQ(a.message_row().find(kAlone), 0u) << a.screen_text();
      EXPECT_FALSE(changed) << r.screen_text();
    }
  }
}

// ------------------------------------------------------------------
// The structure programs beside a desk's lend.

// A change of the identifier's index made by NUX: its list entry and its
// keys, to the answer where a refusal waits.
struct IndexChange {
  const char* name;
  const char* program;
  const char* db;     // the database changed: kat (the books) or czyt (the readers)
  const char* entry;  // the program's list entry
  const char* keys;
};
const IndexChange kIndexChanges[] = {
    {"NUX deletion of the books' index", "NUX", "kat", "Ksiazki TWMU kat czyt", "\\ENTE \\F4 \\F2 T "},
    {"NUX emptying of the books' index", "NUX", "kat", "Ksiazki TWMU kat czyt", "\\ENTE \\F4 \\F7 \\F2 T "},
    {"NUX deletion of the readers' index", "NUX", "czyt", "Czytelnicy TWMU czyt kat", "\\ENTE \\F4 \\F2 T "},
    {"NUX emptying of the readers' index", "NUX", "czyt", "Czytelnicy TWMU czyt kat", "\\ENTE \\F4 \\F7 \\F2 T "},
};

// The identifier's index keys (the books' ID, the readers' ID) of db: -1
// gone.
int32_t identifierKeys(const Sandbox& box, const char* db) { return treeKeys(box, db, "ID"); }

// The keys of the identifier's index of db, each with its document.
std::vector<qelfix::Key> identifierDump(const Sandbox& box, const char* db) {
  return qeltest::inDir(box, [db] {
    std::vector<qelfix::Key> keys;
    if (qelfix::open(db, 'r') != 0) return keys;
    for (const qelfix::Key& k : qelfix::dumpIndexes())
      if (std::get<0>(k) == "ID") keys.push_back(k);
    qelfix::close();
    return keys;
  });
}

// Whether the identifier indexes of both databases hold the keys they were
// built with (books, readers: the books' five copies, the readers' four
// cards) and the books' identifier is still on its subfield: a loan made finds its copy and its
// reader.
bool identifiersWhole(const Sandbox& box, const std::vector<qelfix::Key>& books,
                      const std::vector<qelfix::Key>& readers) {
  return identifierDump(box, "kat") == books && identifierDump(box, "czyt") == readers && identifierOnID(box);
}

// NUX's deletion and emptying of the identifier's index, of the books and
// of the readers, beside a desk's lend of Ż-104 to C4, nothing lent
// before.  The desk held at each of its first writes of the loans file,
// its lock held: the program, asked for the change, waits for that lock
// (the one the desk's lend takes; a readers database's books' lock too),
// then finds the loan and refuses (0718), the index as it was.  The desk
// held before its lock, the copy and the reader shown: the change is
// made, and the lend, under its lock, refuses the copy or the reader its
// index no longer finds.  The same, and then a cataloguing session under
// T letters opens the changed index for writing before the lend (held at
// its save, the index open): the desk cannot look at the index and
// cannot vouch for it, and refuses (1551, naming the program to let
// end); the session's save goes on.  No loan names a copy or a reader
// its index does not find.
TEST(JoxShared, EveryChangeOfTheIdentifiersIndexBesideALend) {
  if (!qeltest::faults_reach("JOX")) GTEST_SKIP() << "linked statically";
  Sandbox fixture;
  fixture.write("joxv.hlp", "$Hjox\r\nHELP operatora\r\n");
  fixture.write("qelv.hlp", qeltest::kOperatorHelp);
  ASSERT_EQ(qeltest::inDir(fixture,
                           [] { return loanstest::buildSet(loanstest::kStandardBooks, loanstest::kStandardReaders, ""); }),
            "");
  const std::string desk = "\\ENTE  a b 1 2 D \\ESC Ż-104 \\ENTE \\TBL \\ESC C4 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0";
  const std::vector<qelfix::Key> booksKeys = identifierDump(fixture, "kat"), readersKeys = identifierDump(fixture, "czyt");
  for (const IndexChange& c : kIndexChanges) {
    const bool books = std::string(c.db) == "kat";
    ASSERT_EQ(identifierKeys(fixture, c.db), books ? 5 : 4);
    const std::vector<qelfix::Key> idKeys = identifierDump(fixture, c.db);
    // 0: the desk held before its lock, the copy and the reader shown
    // (-1: and a session opens the index after the change); n: at its
    // nth write of the loans file.
    for (int hold = -1; hold <= 3; ++hold) {
      SCOPED_TRACE(std::string(c.name) + (hold == -1  ? ", the desk held at its lock, then a session opens the index"
                                          : hold == 0 ? ", the desk held at its lock"
                                                      : ", the desk held at its loans write " + std::to_string(hold)));
      Sandbox box;
      copyInto(fixture, box);
      box.write("bazospis", "SYS\nKsiazki CWMU kat czyt\n");
      box.write("nuxspis", std::string("SYS\n") + c.entry + "\n");
      lockwait::HeldDesk jox(box, desk, hold <= 0 ? "kat.tmp" : "", hold <= 0 ? "" : "kat.jox:" + std::to_string(hold));
      ASSERT_TRUE(hold <= 0 ? jox.heldAtLock() : jox.heldAtWrite()) << jox.join().screen_text();
      RunOptions o = lockwait::run("structure");
      o.env.emplace_back("QEL_FLUSHES", box.path("shown"));
      o.timeout_seconds = 300;
      const auto waits = [&box] { return lockwait::waitShown(box, "shown"); };
      if (hold == -1) {
        lockwait::Beside program(box, c.program, c.keys, o, "nuxspis");
        ASSERT_TRUE(lockwait::until([&] { return program.done(); }));
        const RunResult said = program.join();
        lockwait::expectNoRefusal(said);
        const std::vector<qelfix::Key> changed = identifierDump(box, c.db);
        EXPECT_NE(changed, idKeys) << said.screen_text();
        // A session on the changed database, held at the lock of its save
        // (its first take is the probe at its start), the index open for
        // writing by then.
        box.write("qelspis", std::string("SYS\n") + (books ? "Ksiazki TWMU kat czyt" : "Czytelnicy TWMU czyt kat") + "\n");
        RunOptions q = lockwait::run("session");
        q.link_pause = std::string(c.db) + ".tmp:2:" + box.path("hitQ") + ":" + box.path("goQ");
        q.timeout_seconds = 300;
        lockwait::Beside session(box, "QEL", "\\ENTE \\F2 Zazolc \\F8 \\F0 \\F0 \\F0", q, "qelspis");
        struct LetGo {
          const Sandbox& box;
          ~LetGo() { box.write("goQ", ""); }
        } letGo{box};
        ASSERT_TRUE(lockwait::until([&] { return box.exists("hitQ") || session.done(); }));
        ASSERT_TRUE(box.exists("hitQ")) << session.join().screen_text();
        const std::string ind = std::string(c.db) + ".ind";
        ASSERT_EQ(box.read(box.exists(ind) ? ind : std::string(books ? "KAT" : "CZYT") + ".IND").substr(28, 1), "M");
        // The desk lends while the session holds the index.
        jox.goFromLock();
        const RunResult rd = jox.join();
        EXPECT_FALSE(lentToC4(box)) << rd.screen_text();
        EXPECT_NE(rd.screen_text().find("Indeks identyfikatorów zapisuje inny program"), std::string::npos)
            << rd.screen_text();
        EXPECT_EQ(rd.exit_code, plat::kExitKeysExhausted) << rd.screen_text();
        EXPECT_EQ(loanstest::dumpJox(box.path("kat.jox")).find("mark=W"), std::string::npos) << rd.screen_text();
        box.write("goQ", "");
        const RunResult rq = session.join();
        lockwait::expectNoRefusal(rq);
        // Every session saves.  A readers database whose identifier index
        // is gone (its description still naming it, NUX's keys having ended
        // at its next question) says so after the save, naming the index
        // and NUX (1560), and waits there for Esc, where the session's keys
        // end; the others end as their keys do.
        if (!books && std::string(c.keys).find("\\F7") == std::string::npos) {
          EXPECT_EQ(rq.exit_code, plat::kExitKeysExhausted) << rq.screen_text();
          EXPECT_EQ(rq.message_row().find("Indeksu brak w zbiorze indeksów - załóż go ponownie w NUX: karta"), 0u)
              << rq.screen_text();
        } else {
          EXPECT_EQ(rq.exit_code, 0) << rq.screen_text();
        }
        EXPECT_FALSE(rq.screen_contains("BŁĄD FATALNY")) << rq.screen_text();
        EXPECT_NE(box.read(std::string(books ? "KAT" : "CZYT") + ".BAZ").find("Zazolc"), std::string::npos)
            << rq.screen_text();
        // Both sides agree: no loan, and the index holds what the change
        // left (and the session's document).
        const std::vector<qelfix::Key> after = identifierDump(box, c.db);
        for (const qelfix::Key& k : changed) EXPECT_NE(std::find(after.begin(), after.end(), k), after.end());
        lockwait::expectNothingToRepair(box, "TWMU");
        continue;
      }
      if (hold == 0) {
        // The change comes first: nothing is lent yet, so it is made; the
        // desk then goes on to its lend, finds under its lock that the
        // index no longer leads to the copy (or the reader) it showed, and
        // refuses: no loan is written, and the desk ends where its keys run
        // out, at the refusal.
        lockwait::Beside program(box, c.program, c.keys, o, "nuxspis");
        ASSERT_TRUE(lockwait::until([&] { return program.done(); }));
        const RunResult said = program.join();
        lockwait::expectNoRefusal(said);
        EXPECT_NE(identifierDump(box, c.db), idKeys) << said.screen_text();
        jox.goFromLock();
        const RunResult rd = jox.join();
        EXPECT_FALSE(lentToC4(box)) << rd.screen_text();
        EXPECT_TRUE(rd.screen_contains(books ? "Brak takiego identyfikatora" : "Brak identyfikatora w bazie czytelników"))
            << rd.screen_text();
        EXPECT_EQ(rd.exit_code, plat::kExitKeysExhausted) << rd.screen_text();
        EXPECT_EQ(loanstest::dumpJox(box.path("kat.jox")).find("mark=W"), std::string::npos) << rd.screen_text();
        continue;
      }
      // The keys end where the refusal waits, shown.
      lockwait::Beside program(box, c.program, c.keys, o, "nuxspis");
      EXPECT_TRUE(lockwait::until([&] { return program.done() || waits(); }));
      EXPECT_TRUE(waits()) << "the program did not wait for the desk's lock";
      jox.goFromWrite();
      const RunResult said = program.join();
      EXPECT_EQ(said.exit_code, plat::kExitKeysExhausted) << said.screen_text();
      lockwait::expectNoRefusal(said);
      const RunResult rd = jox.join();
      // The desk came first: its loan is made, and the program finds it.
      EXPECT_TRUE(lentToC4(box)) << rd.screen_text();
      EXPECT_EQ(rd.exit_code, 0) << rd.screen_text();
      EXPECT_EQ(said.message_row().find("Z indeksu identyfikatora korzystają wypożyczenia lub rezerwacje"), 0u)
          << said.screen_text();
      // The oracle: the loan names a copy and a reader their indexes find.
      EXPECT_TRUE(identifiersWhole(box, booksKeys, readersKeys)) << said.screen_text();
      EXPECT_EQ(identifierDump(box, c.db), idKeys);
      lockwait::expectNothingToRepair(box, "CWMU");
    }
  }
}

// The books with two more indexes of short text keys (K1 and K2, on field
// 500), whose keys HUV may fill the identifier's index ID with: each copy's
// document a note "Ka<n>" and "Kb<n>".
std::string fillableBooks() {
  std::string b = loanstest::kStandardBooks;
  b.insert(b.find("field 245"), "index K1 klucz1 20\nindex K2 klucz2 20\n");
  b.insert(b.find("loanstd 0"), "field 500\nsub a index K1\nsub b index K2\n");
  int n = 0;
  for (size_t at = b.find("852 $h"); at != std::string::npos; at = b.find("852 $h", at)) {
    at = b.find('\n', at) + 1;
    ++n;
    const std::string note = "500 $a Ka" + std::to_string(n) + " $b Kb" + std::to_string(n) + "\n";
    b.insert(at, note);
    at += note.size();
  }
  return b;
}

// A structure program's change of the books' identifier: HUV filling its
// index ID from K1 and K2 (after emptying it), NUXW taking the identifier
// off.  Its keys run to the change's last answer, where a refusal, said
// when the program takes the lock a desk's lend takes, waits; after a
// change made, the rest leave the program.
struct IdentifierRace {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* keys;
  const char* rest;
};
const IdentifierRace kIdentifierRaces[] = {
    {"HUV's fill of the identifier's index", "HUV", {"/N"},
     "kat\\ENTE \\F8 \\ENTE sygnatura\\ENTE TAK klucz1\\ENTE klucz2\\ENTE \\ENTE T", " \\F0 \\ENTE"},
    {"NUXW taking the identifier off", "NUXW", {"nuxspis"}, "\\ENTE K \\F7 \\F2 T \\ENTE \\F0", " \\F0 \\F0"},
};

// A cataloguing session after a deletion of the identifier's index in NUX
// (the books' or the readers') whose run ended before NUX wrote the
// description: the tree is gone, the description still names the index.
// The new document (its first subfield, the readers' card, the books'
// title) is saved all the same: a key of an index the file does not hold
// is said (1560, naming the index and NUX, which mends it) and the session
// goes on; no fatal end loses the document.
TEST(LentCopyCataloguer, ASessionSavesAfterTheIdentifiersIndexIsDeleted) {
  Sandbox fixture;
  fixture.write("qelv.hlp", qeltest::kOperatorHelp);
  ASSERT_EQ(qeltest::inDir(fixture,
                           [] { return loanstest::buildSet(loanstest::kStandardBooks, loanstest::kStandardReaders, ""); }),
            "");
  const std::string kNoIndex = "Indeksu brak w zbiorze indeksów - załóż go ponownie w NUX: karta";
  for (const bool books : {true, false}) {
    for (const bool answered : {false, true}) {
      if (books && answered) continue;  // the books' title waits for nothing
      SCOPED_TRACE(std::string(books ? "the books" : "the readers") + (answered ? ", the message answered" : ""));
      Sandbox box;
      copyInto(fixture, box);
      const char* entry = books ? "Ksiazki TWMU kat czyt" : "Czytelnicy TWMU czyt kat";
      box.write("nuxspis", std::string("SYS\n") + entry + "\n");
      const RunResult said = box.run("NUX", {"nuxspis"}, "\\ENTE \\F4 \\F2 T ", lockwait::run("structure"));
      lockwait::expectNoRefusal(said);
      ASSERT_EQ(identifierKeys(box, books ? "kat" : "czyt"), -1) << said.screen_text();
      box.write("qelspis", std::string("SYS\n") + entry + "\n");
      // The readers' card goes to the index that is gone: the message waits
      // for Esc after the save.
      const std::string keys = std::string("\\ENTE \\F2 Zazolc \\F8 ") + (books ? "" : answered ? "\\ESC " : "");
      const RunResult r = box.run("QEL", {"qelspis"}, keys + (books || answered ? "\\F0 \\F0 \\F0" : ""),
                                  lockwait::run("session"));
      if (books || answered) {
        EXPECT_EQ(r.exit_code, 0) << r.screen_text();
      } else {
        EXPECT_EQ(r.exit_code, plat::kExitKeysExhausted) << r.screen_text();
        EXPECT_EQ(r.message_row().find(kNoIndex), 0u) << r.screen_text();
      }
      EXPECT_FALSE(r.screen_contains("BŁĄD FATALNY")) << r.screen_text();
      EXPECT_NE(box.read(books ? "KAT.BAZ" : "CZYT.BAZ").find("Zazolc"), std::string::npos) << r.screen_text();
      // The index stays gone.
      EXPECT_EQ(identifierKeys(box, books ? "kat" : "czyt"), -1);
      lockwait::expectNothingToRepair(box, "TWMU");
    }
  }
}

// HUV's fill of the identifier's index and NUXW's taking the identifier off,
// beside a desk's lend of Ż-104 to C4, nothing lent before.  The desk
// first: held as it takes its lock, the copy and the reader shown; the
// program, which has found nothing lent, is held as it takes the same lock
// to change the identifier; the desk then takes the lock and is held at
// each of its first loans writes; the program waits for the lock, then
// finds the loan and refuses (0718), the index's keys and the identifier as
// they were.  The program first: held as it lets the lock go, its change
// committed, while a desk is started: the desk finds no such copy and
// lends nothing.  Either way no loan names a copy the index does not find.
TEST(JoxShared, HuvAndNuxwChangeTheIdentifierBesideALend) {
  if (!qeltest::faults_reach("JOX")) GTEST_SKIP() << "linked statically";
  Sandbox fixture;
  fixture.write("joxv.hlp", "$Hjox\r\nHELP operatora\r\n");
  fixture.write("qelv.hlp", qeltest::kOperatorHelp);
  ASSERT_EQ(qeltest::inDir(fixture, [] { return loanstest::buildSet(fillableBooks(), loanstest::kStandardReaders, ""); }),
            "");
  fixture.write("bazospis", "SYS\nKsiazki CWMU kat czyt\n");
  fixture.write("nuxspis", "SYS\nKsiazki TWMU kat czyt\n");
  const std::string desk = "\\ENTE  a b 1 2 D \\ESC Ż-104 \\ENTE \\TBL \\ESC C4 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0";
  const std::vector<qelfix::Key> idKeys = identifierDump(fixture, "kat");
  ASSERT_EQ(idKeys.size(), 5u);
  for (const IdentifierRace& c : kIdentifierRaces) {
    for (int hold = 1; hold <= 3; ++hold) {
      SCOPED_TRACE(std::string(c.name) + ", the desk first, held at its loans write " + std::to_string(hold));
      Sandbox box;
      copyInto(fixture, box);
      lockwait::HeldDesk jox(box, desk, "kat.tmp", "kat.jox:" + std::to_string(hold));
      ASSERT_TRUE(jox.heldAtLock()) << jox.join().screen_text();
      RunOptions o = lockwait::run("structure");
      o.link_pause = "kat.tmp:1:" + box.path("hitW") + ":" + box.path("goW");
      o.env.emplace_back("QEL_FLUSHES", box.path("shown"));
      o.timeout_seconds = 300;
      // The keys end where the refusal waits, shown.
      lockwait::Beside program(box, c.program, c.args, c.keys, o);
      const lockwait::NobodyStaysHeld letGo{box, jox};
      ASSERT_TRUE(lockwait::until([&] { return box.exists("hitW") || program.done(); }));
      ASSERT_TRUE(box.exists("hitW")) << program.join().screen_text();
      jox.goFromLock();
      ASSERT_TRUE(jox.heldAtWrite()) << jox.join().screen_text();
      box.write("goW", "");
      EXPECT_TRUE(lockwait::until([&] { return program.done() || lockwait::waitShown(box, "shown"); }));
      EXPECT_TRUE(lockwait::waitShown(box, "shown")) << "the program did not wait for the desk's lock";
      jox.goFromWrite();
      const RunResult rp = program.join();
      const RunResult rd = jox.join();
      lockwait::expectNoRefusal(rp);
      EXPECT_EQ(rp.exit_code, plat::kExitKeysExhausted) << rp.screen_text();
      EXPECT_EQ(rd.exit_code, 0) << rd.screen_text();
      // The desk came first: its loan is made, and the program finds it.
      EXPECT_TRUE(lentToC4(box)) << rd.screen_text();
      EXPECT_EQ(rp.message_row().find("Z indeksu identyfikatora korzystają wypożyczenia lub rezerwacje"), 0u)
          << rp.screen_text();
      // The oracle: the loan names a copy the identifier's index finds.
      EXPECT_EQ(identifierDump(box, "kat"), idKeys) << rp.screen_text();
      EXPECT_TRUE(identifierOnID(box)) << rp.screen_text();
      lockwait::expectNothingToRepair(box, "CWMU");
    }
    {
      SCOPED_TRACE(std::string(c.name) + ", the program first, held as it lets the lock go");
      Sandbox box;
      copyInto(fixture, box);
      RunOptions o = lockwait::run("structure");
      o.unlink_pause = "kat.tmp:1:" + box.path("hitW") + ":" + box.path("goW");
      o.timeout_seconds = 300;
      lockwait::Beside program(box, c.program, c.args, std::string(c.keys) + c.rest, o);
      struct LetGo {
        const Sandbox& box;
        ~LetGo() { box.write("goW", ""); }
      } letGo{box};
      ASSERT_TRUE(lockwait::until([&] { return box.exists("hitW") || program.done(); }));
      ASSERT_TRUE(box.exists("hitW")) << program.join().screen_text();
      RunOptions d = lockwait::run("desk");
      d.env.emplace_back("QEL_FLUSHES", box.path("waitsD"));
      d.timeout_seconds = 300;
      lockwait::Beside jox(box, "JOX", desk, d);
      EXPECT_TRUE(lockwait::until([&] { return jox.done() || lockwait::waitShown(box, "waitsD"); }));
      box.write("goW", "");
      const RunResult rp = program.join();
      const RunResult rd = jox.join();
      EXPECT_EQ(rp.exit_code, 0) << rp.screen_text();
      // The change came first: the desk lends nothing.
      EXPECT_FALSE(lentToC4(box)) << rd.screen_text();
      // The change is made: HUV's keys in the index, NUXW's identifier off.
      if (std::string(c.program) == "HUV") {
        EXPECT_NE(identifierDump(box, "kat"), idKeys) << rp.screen_text();
      } else {
        EXPECT_FALSE(identifierOnID(box)) << rp.screen_text();
      }
      lockwait::expectNothingToRepair(box, "CWMU");
    }
  }
}

// ------------------------------------------------------------------
// The readers database through an entry that names it alone.

// The readers of the readers-alone table: the standard ones and C5, who
// holds nothing, under a card index that codes punctuation and takes a
// value more than once (so that FEQ's marker and the group modification
// change a card's key), each of C2 and C5 with an authority number (TEVA's
// link: A2 and A5, whose headings are the cards C92 and C95; a field after
// the card's, as TEVA maps only within a field that another follows).  Readers are
// numbered from 5 in the order written: C2 is 6, C5 is 9.
std::string aloneReaders() {
  std::string r = std::string(loanstest::kStandardReaders) + "doc\n100 $a C5 $n Nowy, Adam $s 0 $9 A5\n";
  const auto swap = [&r](const std::string& from, const std::string& to) {
    const size_t at = r.find(from);
    if (at != std::string::npos) r.replace(at, from.size(), to);
  };
  swap("index ID karta 20 flags 10 unique\n", "index ID karta 20 flags 12\nindex NK khw 20 flags 02\n");
  swap("sub s loans 40\n", "sub s loans 40\nsub 9 index NK\nfield 500\nsub a\n");
  swap("$a C2 $n Nowak, Jan $s 0", "$a C2 $n Nowak, Jan $s 0 $9 A2");
  return r;
}
// The authority database of the row's reader alone (C2's A2 or C5's A5),
// so that TEVA's exchange changes that reader only.
std::string readersAuthority(bool c2) {
  return std::string("index NR numer 20 unique\nfield 001\nsub a index NR\nfield 100\nsub a\n") +
         (c2 ? "doc\n001 $a A2\n100 $a C92\n" : "doc\n001 $a A5\n100 $a C95\n");
}

// A writer of a reader: the change (of the card number, or of the name
// beside it), the access letters of its entry, and where it says a refusal.
struct ReaderWriter {
  const char* name;
  const char* program;
  const char* letters;
  bool cardChanged;  // false: a change that leaves the card number as it is
  std::string (*keys)(int32_t n, bool pair);
  const char* log;  // the refusal said in this log; nullptr: on the screen
};

std::string readerOpen(int32_t n) { return "\\ENTE \\F5 " + std::to_string(n) + " \\ENTE \\FS2 "; }

const ReaderWriter kReaderWriters[] = {
    {"QEL save of the card", "QEL", "CWMU", true,
     [](int32_t n, bool) { return readerOpen(n) + "\\F3 " + qeltest::typed("9") + " \\F8"; }, nullptr},
    {"QEL save of the name", "QEL", "CWMU", false,
     [](int32_t n, bool) { return readerOpen(n) + "\\F3 \\TBL " + qeltest::typed("9") + " \\F8"; }, nullptr},
    {"QEL deletion", "QEL", "CWMU", true, [](int32_t n, bool) { return readerOpen(n) + "\\F7 T"; }, nullptr},
    {"group modification", "QEL", "TWMU", true,
     [](int32_t n, bool) {
       const std::string one = std::to_string(n);
       return "\\ENTE \\F8 \\F4 " + one + " \\ENTE " + one +
              " \\ENTE \\F4 m o T 100 \\ENTE a \\ENTE \\ENTE T K P C \\ENTE 9 \\ENTE T";
     },
     nullptr},
    {"group deletion", "QEL", "TWMU", true,
     [](int32_t n, bool) {
       const std::string one = std::to_string(n);
       return "\\ENTE \\F8 \\F4 " + one + " \\ENTE " + one + " \\ENTE \\F4 u s T A K";
     },
     nullptr},
    {"DAQ W", "DAQ", "CWMU", true, [](int32_t, bool) { return importReplacingKeys('W', "100/n", "r.iso"); },
     "qel.log"},
    {"DAQ F", "DAQ", "CWMU", true, [](int32_t, bool) { return importReplacingKeys('F', "100/n", "r.iso"); },
     "qel.log"},
    {"FEQ", "FEQ", "CWMU", true,
     [](int32_t n, bool) {
       return "\\ENTE \\F5 0 \\ENTE " + qeltest::typed(n == 6 ? "C2" : "C5") + "\\ENTE \\ENTE \\F0 \\F0";
     },
     "feq.log"},
    // TEVA's entry names the authority database after the readers (and,
    // in the pair's form, the books database before it: the second of its
    // databases is then the authority one).
    {"TEVA", "TEVA", "CWMU", true,
     [](int32_t, bool pair) { return std::string(pair ? "\\ENTE 2 " : "\\ENTE ") + "\\F8 \\F6 \\F0 \\F2 \\ESC C"; },
     "khw.log"},
};

// Every writer of a reader, through an entry that names the readers
// database alone and through the pair's form (the books database after
// it), on C2, who holds an overdue loan, and on C5, who holds nothing.  In
// the pair's form the loans file is looked at: C2 keeps the card number
// and the document ("Książka wypożyczona"), C5 changes and goes.  Alone it
// cannot be: every change of a card number and every deletion is refused
// with message 0716, which names the pair's form, the reader and the loans
// file as they were; a change beside the card number is made.
TEST(LentCopyCataloguer, EveryWriterOfAReaderThroughTheReadersAloneAndThePair) {
  // The fixtures, made once for each reader (C2, then C5): the pair with
  // its loans file, the authority database of the reader's heading, the
  // help files and the import's input (the reader's export with the card
  // number's digit made 9).
  Sandbox fixtures[2];
  for (int k = 0; k < 2; ++k) {
    Sandbox& f = fixtures[k];
    for (const char* help : {"qelv.hlp", "daqv.hlp", "feqv.hlp", "khwv.hlp"}) f.write(help, qeltest::kOperatorHelp);
    f.write("bazospis", "SYS\nCzytelnicy T czyt\n");
    ASSERT_EQ(qeltest::inDir(f,
                             [k] {
                               const std::string e = qelfix::build("khw", readersAuthority(k == 0));
                               return e.empty() ? loanstest::buildSet(loanstest::kStandardBooks, aloneReaders(),
                                                                      loanstest::kStandardLoans)
                                                : e;
                             }),
              "");
    ASSERT_EQ(exportOne(f, k == 0 ? 6 : 9, "r.iso").exit_code, 0);
    std::string iso = f.read("r.iso");
    const size_t at = iso.find(std::string("\x1f") + "aC" + (k == 0 ? "2" : "5"));
    ASSERT_NE(at, std::string::npos) << iso;
    iso.replace(at + 3, 1, "9");
    f.write("r.iso", iso);
  }
  for (const ReaderWriter& w : kReaderWriters) {
    for (const bool pair : {false, true}) {
      for (const int32_t n : {6, 9}) {
        const bool holds = n == 6;
        SCOPED_TRACE(std::string(w.name) + (pair ? " through the pair" : " through the readers alone") +
                     (holds ? ", C2 (a loan)" : ", C5 (nothing held)"));
        Sandbox box;
        copyInto(fixtures[holds ? 0 : 1], box);
        const bool teva = std::string(w.program) == "TEVA";
        const std::string names = teva ? (pair ? " {HW=2:1:4:0:2:3:1:1,YYN=} czyt kat khw\n"
                                               : " {HW=1:1:4:0:1:3:1:1,YYN=} czyt khw\n")
                                       : (pair ? " czyt kat\n" : " czyt\n");
        box.write("bazospis", std::string("SYS\nCzytelnicy ") + w.letters + names);
        const std::string before = stored(box, n, "czyt"), loans = loansBytes(box);
        const RunResult r = box.run(w.program, {"bazospis"}, w.keys(n, pair), onTheDay());
        EXPECT_TRUE(loansBytes(box) == loans);
        const std::string said = w.log ? (box.exists(w.log) ? box.read(w.log) : "") : r.screen_text();
        const bool lent = saidIn(said, w.log, "Książka wypożyczona");
        const bool alone = saidIn(said, w.log, "Zmienia tylko wpis z bazą książek: Czytelnicy CWMU czytelnicy ksiazki");
        if (w.cardChanged && (!pair || holds)) {
          EXPECT_EQ(stored(box, n, "czyt"), before) << said << r.screen_text();
          EXPECT_EQ(lent, pair) << said << r.screen_text();
          EXPECT_EQ(alone, !pair) << said << r.screen_text();
        } else {
          EXPECT_NE(stored(box, n, "czyt"), before) << said << r.screen_text();
          EXPECT_FALSE(lent || alone) << said << r.screen_text();
        }
      }
    }
  }
}

// ------------------------------------------------------------------
// The readers' writers beside a desk lending to the reader.

// The readers database's fixture of C5 (document 9, who holds nothing):
// the pair with its loans file, the authority database of C5's heading,
// the help files and the import's input (C5's export with the card's
// digit made 9).
void readerFixture(Sandbox& f) {
  for (const char* help : {"joxv.hlp", "qelv.hlp", "daqv.hlp", "feqv.hlp", "khwv.hlp"})
    f.write(help, std::string(help) == "joxv.hlp" ? "$Hjox\r\nHELP operatora\r\n" : qeltest::kOperatorHelp);
  f.write("bazospis", "SYS\nCzytelnicy T czyt\n");
  ASSERT_EQ(qeltest::inDir(f,
                           [] {
                             const std::string e = qelfix::build("khw", readersAuthority(false));
                             return e.empty() ? loanstest::buildSet(loanstest::kStandardBooks, aloneReaders(),
                                                                    loanstest::kStandardLoans)
                                              : e;
                           }),
            "");
  ASSERT_EQ(exportOne(f, 9, "r.iso").exit_code, 0);
  std::string iso = f.read("r.iso");
  const size_t at = iso.find(std::string("\x1f") + "aC5");
  ASSERT_NE(at, std::string::npos) << iso;
  iso.replace(at + 3, 1, "9");
  f.write("r.iso", iso);
  // A second books database over the same readers, kat2, its loans file
  // holding nothing.
  Sandbox second;
  ASSERT_EQ(qeltest::inDir(second, [] { return loanstest::buildSet(loanstest::kStandardBooks, aloneReaders(), ""); }),
            "");
  for (const std::string& name : second.files()) {
    if (name.size() < 4 || (name.compare(0, 4, "kat.") != 0 && name.compare(0, 4, "KAT.") != 0)) continue;
    f.write(name.substr(0, 3) + "2" + name.substr(3), second.read(name));
  }
}

// An empty loans file beside the readers, as a desk started with the pair
// named the other way round once made.
std::string strayLoansFile(const Sandbox& box) {
  return qeltest::inDir(box, [] {
    int32_t h = 0;
    if (MAKEX("czyt.jox", loans::kJoxPage) != ST_OK || OPENX("czyt.jox", 'W', &h) != ST_OK) return std::string("czyt.jox");
    loans::FDjox = h;
    const int rc = loans::MAKEind();
    CLOSEX(h);
    loans::FDjox = 0;
    return rc == 0 ? std::string() : std::string("czyt.jox indexes");
  });
}

// Whether the loans file holds a loan to C5.
bool lentToC5(const Sandbox& box) {
  return loanstest::dumpJox(box.path("kat.jox")).find("reader=\"C5\" mark=W") != std::string::npos;
}

// Whether reader 9 still carries the card C5 (its first text, whole): a
// loan to C5 then names a reader who is there.
bool cardC5(const Sandbox& box) {
  const std::string r = stored(box, 9, "czyt");
  return r.rfind("C5\xFD", 0) == 0;
}

// The entry forms of a readers' writer beside the desk, which lends from
// the pair "kat czyt":
//   pair    the readers named with their books ("czyt kat");
//   alone   the readers named alone ("czyt");
//   stray   the pair's form, with an empty loans file left beside the
//           readers by a desk once started with the pair the other way
//           round (it holds none of their loans);
//   shared  the readers named with a second books database ("czyt kat2",
//           its own loans file, empty), the list pairing them with the
//           desk's books too: the loans the desk makes are in another
//           pair's file.
enum class ReadersForm { kPair, kAlone, kStray, kShared };
const char* formName(ReadersForm f) {
  switch (f) {
    case ReadersForm::kPair: return " through the pair";
    case ReadersForm::kAlone: return " through the readers alone";
    case ReadersForm::kStray: return " through the pair, a stray loans file beside the readers";
    case ReadersForm::kShared: return " through a second books database's pair";
  }
  return "";
}

// The readers' list of a writer in that form; TEVA's names the authority
// database last (and, beside books, takes the second database as it).
std::string readersEntry(const ReaderWriter& w, ReadersForm form) {
  const bool teva = std::string(w.program) == "TEVA";
  const char* books = form == ReadersForm::kAlone ? nullptr : form == ReadersForm::kShared ? "kat2" : "kat";
  const std::string names = teva ? (books ? std::string(" {HW=2:1:4:0:2:3:1:1,YYN=} czyt ") + books + " khw\n"
                                          : std::string(" {HW=1:1:4:0:1:3:1:1,YYN=} czyt khw\n"))
                                 : (books ? std::string(" czyt ") + books + "\n" : std::string(" czyt\n"));
  std::string list = std::string("SYS\nCzytelnicy ") + w.letters + names;
  if (form == ReadersForm::kShared) list += "Wyp1 CWMU kat czyt\n";
  return list;
}

// Every writer of a reader, through each entry form that finds the loans
// file, on C5 (who holds nothing) while that loans file is not whole, as
// GOZ leaves it when it empties lw beside a sound pw (or a count cut
// short): no answer can be had, so every change of the card and every
// deletion is refused with 0717, which names GOZ, and the reader and the
// loans file stay as they were; a change beside the card is made.
TEST(LentCopyCataloguer, EveryWriterOfAReaderRefusesWhileTheLoansFileIsNotWhole) {
  Sandbox fixture;
  readerFixture(fixture);
  if (HasFatalFailure()) return;
  const char* const kSaid = "Zbiór wypożyczeń niespójny - napraw go programem GOZ";
  for (const bool emptied : {true, false}) {
    for (const ReaderWriter& w : kReaderWriters) {
      for (const ReadersForm form : {ReadersForm::kPair, ReadersForm::kStray, ReadersForm::kShared}) {
        SCOPED_TRACE(std::string(w.name) + formName(form) + (emptied ? ", lw emptied" : ", lw's count one short"));
        Sandbox box;
        copyInto(fixture, box);
        if (form == ReadersForm::kStray) {
          ASSERT_EQ(strayLoansFile(box), "");
        }
        // The damaged file is the desk's books' (kat): through a second
        // books database's pair it is the other pair's file the look
        // reads beside its own.
        const char* name = box.exists("kat.jox") ? "kat.jox" : "KAT.JOX";
        std::string jox = box.read(name);
        const size_t e = joxe2e::entryOf(jox, "LW");
        if (emptied) {
          joxe2e::put32(jox, e, 0);
          joxe2e::put32(jox, e + 4, 0);
        } else {
          joxe2e::put32(jox, e + 4, joxe2e::i32(jox, e + 4) - 1);
        }
        box.write(name, jox);
        box.write("czytspis", readersEntry(w, form));
        const std::string before = stored(box, 9, "czyt");
        const RunResult r = box.run(w.program, {"czytspis"}, w.keys(9, true), onTheDay());
        EXPECT_TRUE(box.read(name) == jox) << "the loans file changed";
        const std::string said = w.log ? (box.exists(w.log) ? box.read(w.log) : "") : r.screen_text();
        const bool refused = saidIn(said, w.log, kSaid);
        if (w.cardChanged) {
          EXPECT_TRUE(refused) << said << r.screen_text();
          EXPECT_EQ(stored(box, 9, "czyt"), before) << r.screen_text();
        } else {
          EXPECT_FALSE(refused) << said;
          EXPECT_NE(stored(box, 9, "czyt"), before) << r.screen_text();
        }
      }
    }
  }
}

// Every writer of a reader beside a desk's lend of Ż-104 to C5, through
// each entry form (ReadersForm: the pair, the readers alone, the pair with
// a stray loans file beside the readers, a second books database's pair
// over the same readers).  The desk is held where its lend
// begins (at the books' lock, the reader shown) while the writer runs
// whole: a writer that changed the card or deleted the reader leaves the
// desk's lend refused ("Brak identyfikatora w bazie czytelników", the
// desk reads the reader again under its lock); a change beside the card
// lets the loan be made.  The desk held at each of its first writes of the
// loans file (its lock held) while the writer starts: the writer waits for
// that lock (the pair's form: the lock the desk's lend takes), finds the
// loan, and refuses ("Książka wypożyczona"; 0716 alone): through a second
// books database's pair it waits for the desk's books' lock too, and
// finds the loan in their loans file.  Whichever comes first, no loan
// names a reader who is gone.
TEST(JoxShared, EveryWriterOfAReaderBesideALendToThatReader) {
  if (!qeltest::faults_reach("JOX")) GTEST_SKIP() << "linked statically";
  Sandbox fixture;
  readerFixture(fixture);
  if (HasFatalFailure()) return;
  const std::string before = stored(fixture, 9, "czyt");
  const std::string desk = "\\ENTE  a b 1 2 D \\ESC Ż-104 \\ENTE \\TBL \\ESC C5 \\ENTE \\TBL \\F8 \\ENTE \\ENTE \\FC0 \\F0 \\F0";
  for (const ReaderWriter& w : kReaderWriters) {
    for (const ReadersForm form : {ReadersForm::kPair, ReadersForm::kAlone, ReadersForm::kStray, ReadersForm::kShared}) {
      // Every form but the readers alone finds the desk's loans file.
      const bool pair = form != ReadersForm::kAlone;
      // 0: at the desk's lock; n: at its nth write of the loans file.
      for (int hold = 0; hold <= 3; ++hold) {
        SCOPED_TRACE(std::string(w.name) + formName(form) +
                     (hold == 0 ? ", the desk held at its lock" : ", the desk held at its loans write " + std::to_string(hold)));
        Sandbox box;
        copyInto(fixture, box);
        if (form == ReadersForm::kStray) {
          ASSERT_EQ(strayLoansFile(box), "");
        }
        box.write("bazospis", "SYS\nKsiazki CWMU kat czyt\n");
        box.write("czytspis", readersEntry(w, form));
        lockwait::HeldDesk jox(box, desk, hold == 0 ? "kat.tmp" : "", hold == 0 ? "" : "kat.jox:" + std::to_string(hold));
        ASSERT_TRUE(hold == 0 ? jox.heldAtLock() : jox.heldAtWrite()) << jox.join().screen_text();
        RunOptions o = lockwait::run("writer");
        o.env.emplace_back("QEL_FLUSHES", box.path("waits"));
        o.timeout_seconds = 300;
        lockwait::Beside writer(box, w.program, w.keys(9, pair), o, "czytspis");
        if (hold == 0) {
          ASSERT_TRUE(lockwait::until([&] { return writer.done(); }));
        } else {
          EXPECT_TRUE(lockwait::until([&] { return writer.done() || lockwait::waitShown(box, "waits"); }));
        }
        jox.letGo();
        const RunResult rw = writer.join();
        const RunResult rd = jox.join();
        lockwait::expectNoRefusal(rw);
        const std::string said = w.log ? (box.exists(w.log) ? box.read(w.log) : "") : rw.screen_text();
        const bool refused = saidIn(said, w.log, "Książka wypożyczona") ||
                             saidIn(said, w.log, "Zmienia tylko wpis z bazą książek: Czytelnicy CWMU czytelnicy ksiazki");
        const bool lent = lentToC5(box);
        // The oracle: no loan names a reader who is gone.
        if (lent) {
          EXPECT_TRUE(cardC5(box)) << "the loan names a reader who is gone\n" << rw.screen_text() << said;
        }
        if (!w.cardChanged) {
          // A change beside the card: both are done.
          EXPECT_TRUE(lent) << rd.screen_text();
          EXPECT_NE(stored(box, 9, "czyt"), before) << rw.screen_text() << said;
          EXPECT_FALSE(refused) << said;
        } else if (!pair) {
          // Alone, the loans cannot be looked at: every card change and
          // deletion is refused (0716), and the desk lends.
          EXPECT_TRUE(refused) << rw.screen_text() << said;
          EXPECT_EQ(stored(box, 9, "czyt"), before) << rw.screen_text() << said;
          EXPECT_TRUE(lent) << rd.screen_text();
        } else if (hold == 0) {
          // The writer came first: the desk finds the reader gone.
          EXPECT_FALSE(lent);
          EXPECT_NE(stored(box, 9, "czyt"), before) << rw.screen_text() << said;
          EXPECT_TRUE(rd.screen_contains("Brak identyfikatora w bazie czytelników")) << rd.screen_text();
        } else {
          // The desk came first: the writer finds the loan.
          EXPECT_TRUE(lent) << rd.screen_text();
          EXPECT_TRUE(refused) << rw.screen_text() << said;
          EXPECT_EQ(stored(box, 9, "czyt"), before) << rw.screen_text() << said;
        }
        if (pair && hold > 0 && w.cardChanged) {
          // Through the pair the writer waited for the desk's lock.
          EXPECT_TRUE(lockwait::waitShown(box, "waits")) << rw.screen_text();
        }
        // The desk's keys are a lend's: refused, it ends where they run
        // out, at its refusal.
        EXPECT_TRUE(rd.exit_code == 0 || (!lent && rd.exit_code == plat::kExitKeysExhausted)) << rd.screen_text();
        lockwait::expectNothingToRepair(box, w.letters);
      }
    }
  }
}

// A desk started with the pair named the other way round (the readers
// first) while the books' loans file lies beside the books: it offers to
// make no loans file beside the readers, says "Niepoprawnie określone
// bazy" and opens no pair.  A loans file left beside the readers all the
// same (an empty one, made by an earlier desk so started) is not taken for
// theirs: a cataloguer deleting a reader who holds a loan (C2) through the
// readers' entry is refused as ever, through the pair's loans file.
TEST(LentCopyCataloguer, APairNamedTheOtherWayRound) {
  Sandbox box;
  box.write("joxv.hlp", "$Hjox\r\nHELP operatora\r\n");
  box.write("qelv.hlp", qeltest::kOperatorHelp);
  ASSERT_EQ(qeltest::inDir(box, [] { return loanstest::buildStandardSet(); }), "");
  box.write("bazospis", "SYS\nOdwrotnie CWMU czyt kat\n");
  const RunResult desk = box.run("JOX", {"bazospis"}, "\\ENTE", onTheDay());
  EXPECT_FALSE(desk.screen_contains("czy założyć")) << desk.screen_text();
  EXPECT_TRUE(desk.screen_contains("Niepoprawnie określone bazy")) << desk.screen_text();
  EXPECT_FALSE(box.exists("czyt.jox") || box.exists("CZYT.JOX"));
  const RunResult answered = box.run("JOX", {"bazospis"}, "\\ENTE T \\ESC \\F0", onTheDay());
  EXPECT_FALSE(box.exists("czyt.jox") || box.exists("CZYT.JOX")) << answered.screen_text();

  // An empty loans file beside the readers.
  ASSERT_EQ(qeltest::inDir(box,
                           [] {
                             int32_t h = 0;
                             if (MAKEX("czyt.jox", loans::kJoxPage) != ST_OK || OPENX("czyt.jox", 'W', &h) != ST_OK)
                               return std::string("czyt.jox");
                             loans::FDjox = h;
                             const int rc = loans::MAKEind();
                             CLOSEX(h);
                             loans::FDjox = 0;
                             return rc == 0 ? std::string() : std::string("czyt.jox indexes");
                           }),
            "");
  for (const char* letters : {"T", "CWMU"}) {
    SCOPED_TRACE(letters);
    box.write("bazospis", std::string("SYS\nCzytelnicy ") + letters + " czyt kat\n");
    const std::string before = stored(box, 6, "czyt");
    const bool shared = letters[0] == 'C';
    const RunResult r =
        box.run("QEL", {"bazospis"}, std::string("\\ENTE \\F5 6 \\ENTE") + (shared ? " \\FS2" : "") + " \\F7 T", onTheDay());
    EXPECT_TRUE(r.screen_contains("Książka wypożyczona")) << r.screen_text();
    EXPECT_EQ(stored(box, 6, "czyt"), before) << "a reader who holds a loan was deleted";
  }
}

// One readers database shared by two books databases: C5 (reader 9)
// holds a loan in the second pair only (kat2, whose loans file is its
// own).  A cataloguer deleting C5 or changing the card, through the first
// pair's entry, through the readers alone, or through the second pair's
// readers entry, is refused ("Książka wypożyczona"): the look finds every
// loans file the database list pairs with the readers.  The same reader
// with no list entry naming the second pair changes as ever.
TEST(LentCopyCataloguer, AReadersDatabaseSharedByTwoBooksDatabases) {
  Sandbox second;
  ASSERT_EQ(qeltest::inDir(second,
                           [] {
                             return loanstest::buildSet(loanstest::kStandardBooks, aloneReaders(),
                                                        "lend Ż-103 C5 7 9 11740 30\n");
                           }),
            "");
  Sandbox fixture;
  fixture.write("qelv.hlp", qeltest::kOperatorHelp);
  ASSERT_EQ(qeltest::inDir(fixture,
                           [] {
                             return loanstest::buildSet(loanstest::kStandardBooks, aloneReaders(),
                                                        loanstest::kStandardLoans);
                           }),
            "");
  // The second pair's books and loans file, as kat2.
  for (const std::string& f : second.files()) {
    if (f.size() < 4 || (f.compare(0, 4, "kat.") != 0 && f.compare(0, 4, "KAT.") != 0)) continue;
    fixture.write(f.substr(0, 3) + "2" + f.substr(3), second.read(f));
  }
  const std::string pairs = "Wyp2 CWMU kat2 czyt\nWyp1 CWMU kat czyt\n";
  struct Entry {
    const char* name;
    std::string list;
    bool refused;
  };
  const Entry entries[] = {
      {"the first pair's readers entry", "SYS\nCzytelnicy CWMU czyt kat\n" + pairs, true},
      {"the readers alone", "SYS\nCzytelnicy CWMU czyt\n" + pairs, true},
      {"the second pair's readers entry", "SYS\nCzytelnicy CWMU czyt kat2\n" + pairs, true},
      {"no entry names the second pair", "SYS\nCzytelnicy CWMU czyt kat\nWyp1 CWMU kat czyt\n", false},
  };
  for (const Entry& e : entries) {
    for (const bool remove : {true, false}) {
      SCOPED_TRACE(std::string(e.name) + (remove ? ", deletion" : ", card changed"));
      Sandbox box;
      copyInto(fixture, box);
      box.write("bazospis", e.list);
      const std::string before = stored(box, 9, "czyt");
      const std::string keys = readerOpen(9) + (remove ? "\\F7 T" : "\\F3 " + qeltest::typed("9") + " \\F8");
      const RunResult r = box.run("QEL", {"bazospis"}, keys, onTheDay());
      const bool said = r.screen_contains("Książka wypożyczona");
      EXPECT_EQ(said, e.refused) << r.screen_text();
      if (e.refused) EXPECT_EQ(stored(box, 9, "czyt"), before) << "the reader of a loan in kat2 changed";
      else EXPECT_NE(stored(box, 9, "czyt"), before) << r.screen_text();
      lockwait::expectNothingToRepair(box, "CWMU");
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
