// NUXW end to end: the start-up and its exit codes, the loan flags (the
// identifier's refusals), the loan standards written byte by byte and read
// back through the core, a newer standards record left alone, and a
// readers database without standards.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/description.h"
#include "support/fixture.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "support/writesweep.h"

namespace nuxw_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kHelp = qeltest::kOperatorHelp;

// Subfield 100/a feeds a unique index of 20 characters (a sound
// identifier), 100/b a unique index of 40, 100/c an index of 20 that takes
// duplicates, 100/d no index.  Elements: 100 0, a 1, b 2, c 3, d 4, 200 5,
// s 6, t 7.
const char* const kFixture =
    "index ID identyfikator 20 unique\n"
    "index DL dlugi 40 unique\n"
    "index DU powtorzenia 20\n"
    "field 100\n"
    "sub a index ID\n"
    "sub b index DL\n"
    "sub c index DU\n"
    "sub d\n"
    "field 200\n"
    "sub s\n"
    "sub t\n";

constexpr uint8_t kIdentifier = 0x04;

// A screen row from the column on (cells, not bytes: the dump is UTF-8).
std::string from(const std::string& utf8, int column) {
  size_t at = 0;
  for (int c = 0; c < column && at < utf8.size(); ++c) {
    ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
  }
  return utf8.substr(at);
}

// A sandbox with the help file, the list naming "kat" and the fixture.
void setUp(const Sandbox& box) {
  box.write("qelv.hlp", kHelp);
  box.write("bazospis", "SYS\nKatalog TWMU kat\n");
  ASSERT_EQ(inDir(box, [&] { return qelfix::build("kat", kFixture); }), "");
}

// Leaves the database's menu and the list: the run ends.
const std::string kEnd = " \\F0 \\F0";

// The structure's flag bytes and the OrgRecord, read through the core.
struct Description {
  bool opened = false;
  std::vector<uint8_t> flags;
  OrgRecord org;
  int standardsRead = -2;  // CZYTstdw
  std::string standards;   // OPIstd packed again
};

// The database of the name (default "kat") read back.
Description readBack(const Sandbox& box, const std::string& name = "kat") {
  return inDir(box, [&] {
    Description d;
    if (qelfix::open(name, 'r') != 0) return d;
    d.opened = true;
    for (int e = 0; e < OPIstr.count; ++e) d.flags.push_back(OPIstr.el[e].flags);
    d.org = OPIorg;
    d.standardsRead = CZYTstdw(0);
    std::string b(kLoanStdSize, '\0');
    packLoanStandards(OPIstd, reinterpret_cast<uint8_t*>(b.data()));
    d.standards = b;
    qelfix::close();
    return d;
  });
}

// A record of the .org file as stored.
std::string orgRecord(const Sandbox& box, int32_t rec) {
  return inDir(box, [&] {
    std::string out;
    int32_t h = 0, bl = 0;
    if (OPENF("kat.org", 'R', &h, &bl) != ST_OK) return out;
    std::vector<uint8_t> buf(4096);
    int32_t len = static_cast<int32_t>(buf.size());
    if (GETREC(h, rec, buf.data(), &len) == ST_OK) out.assign(buf.begin(), buf.begin() + len);
    CLOSEF(h);
    return out;
  });
}

// The golden record: offsets and bytes by hand, zeros elsewhere.
std::string goldenStandards() {
  std::ifstream in(qeltest::source_path("tests/programs/maint/nuxw/golden/standards.txt"));
  std::string out(kLoanStdSize, '\0');
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    size_t at = 0;
    if (!(words >> at)) continue;
    std::string w;
    while (words >> w) out.at(at++) = static_cast<char>(std::stoi(w, nullptr, 16));
  }
  return out;
}

TEST(NuxwE2E, StartUpExits) {
  Sandbox box;
  box.write("qelv.hlp", kHelp);
  RunResult usage = box.run("NUXW", {}, "");
  EXPECT_EQ(usage.exit_code, 0);
  EXPECT_TRUE(usage.screen_contains("Poprawne wywołanie programu: NUXW bazospis")) << usage.screen_text();

  Sandbox bare;
  bare.write("bazospis", "SYS\nKatalog TWMU kat\n");
  // Where the help file was looked for is shown, each place with its Esc.
  RunResult noHelp = bare.run(qeltest::programAlone(bare, "NUXW"), {"bazospis"}, "\\ESC \\ESC \\ESC");
  EXPECT_EQ(noHelp.exit_code, 2);
}

// The identifier is refused on a subfield without an index (1175), with
// an index whose keys are longer than 32 (1040) and with an index that takes
// duplicates (0965); after the refusal the row is asked again and an empty
// field name leaves the database without an identifier.  The sound
// subfield is taken.
TEST(NuxwE2E, IdentifierRefusals) {
  struct Case {
    const char* sub;
    const char* message;
  };
  const Case cases[] = {
      {"d", "Podpole nie jest indeksowane"},
      {"b", "Indeks dla tego podpola jest za długi"},
      {"c", "Brak indeksu dla tego podpola lub indeks nie jest jednoznaczny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    Sandbox box;
    setUp(box);
    const std::string choose = std::string("\\ENTE K \\F7 \\F2 1 0 0 \\ENTE ") + c.sub + " \\ENTE";
    RunResult shown = box.run("NUXW", {"bazospis"}, choose);
    EXPECT_TRUE(shown.screen_contains(c.message)) << shown.screen_text();
    RunResult r = box.run("NUXW", {"bazospis"}, choose + " \\ESC \\ENTE \\F0" + kEnd);
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const Description d = readBack(box);
    ASSERT_TRUE(d.opened);
    for (size_t e = 0; e < d.flags.size(); ++e) EXPECT_EQ(d.flags[e] & kIdentifier, 0) << e;
  }
  // Refused first, then the sound subfield on the same row.
  Sandbox box;
  setUp(box);
  RunResult r = box.run("NUXW", {"bazospis"},
                        "\\ENTE K \\F7 \\F2 1 0 0 \\ENTE c \\ENTE \\ESC 1 0 0 \\ENTE a \\ENTE \\F0" + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const Description d = readBack(box);
  ASSERT_TRUE(d.opened);
  ASSERT_EQ(d.flags.size(), 8u);
  for (size_t e = 0; e < d.flags.size(); ++e) EXPECT_EQ(d.flags[e] & kIdentifier, e == 1 ? kIdentifier : 0) << e;
  // The other bits of byte 0 are untouched: subfields keep 0x01.
  EXPECT_EQ(d.flags[1], kIdentifier | kElemSubfield);
}

// F1 of the flags: the identifier and the short description by name from
// column 30, "BRAK" for a group without a subfield.
TEST(NuxwE2E, AssignmentShown) {
  Sandbox box;
  setUp(box);
  RunResult r = box.run("NUXW", {"bazospis"},
                        "\\ENTE K \\F7 \\F2 1 0 0 \\ENTE a \\ENTE "
                        "\\F3 2 0 0 \\ENTE s \\ENTE 2 0 0 \\ENTE t \\ENTE \\ENTE \\F1");
  EXPECT_EQ(from(r.row(1), 0), "Identyfikator:                100 / a") << r.screen_text();
  EXPECT_EQ(from(r.row(3), 30), "200 / s                  200 / t");
  EXPECT_EQ(from(r.row(5), 30), "BRAK");  // reference
  EXPECT_EQ(from(r.row(7), 30), "BRAK");  // associated subfields
  EXPECT_EQ(from(r.row(9), 0), "Status:                       BRAK");
}

// A status name is shown as typed: "$" and "#" are no mark-up.
TEST(NuxwE2E, StatusNameShownAsTyped) {
  Sandbox box;
  setUp(box);
  RunResult r = box.run("NUXW", {"bazospis"}, "\\ENTE K \\F9 \\F6 $ 1 # a \\ENTE "
                        "\\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\F6");
  EXPECT_EQ(r.row(7).substr(11, 4), "$1#a") << r.screen_text();
}

// "czy zmieniać?": N, and Enter as the question says, keep the first
// identifier, T replaces it.
TEST(NuxwE2E, SecondIdentifier) {
  for (const char* answer : {"N", "T", "\\ENTE"}) {
    SCOPED_TRACE(answer);
    Sandbox box;
    setUp(box);
    RunResult first = box.run("NUXW", {"bazospis"}, "\\ENTE K \\F7 \\F2 1 0 0 \\ENTE a \\ENTE \\F0" + kEnd);
    ASSERT_EQ(first.exit_code, 0);
    // Asked again: with N nothing changes, with T the flag is cleared and
    // an empty field name leaves none.
    const std::string again = std::string("\\ENTE K \\F7 \\F2 ") + answer + (answer[0] == 'T' ? " \\ENTE" : "");
    RunResult second = box.run("NUXW", {"bazospis"}, again + " \\F0" + kEnd);
    EXPECT_EQ(second.exit_code, 0) << second.screen_text();
    const Description d = readBack(box);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.flags.at(1) & kIdentifier, answer[0] == 'T' ? 0 : kIdentifier);
  }
}

// The yes/no questions say what Enter gives, on their rows.
TEST(NuxwE2E, QuestionsSayWhatEnterGives) {
  struct Case {
    const char* keys;
    int row;
    const char* shown;
  };
  for (const Case& c : {
           Case{"\\ENTE K \\F7 \\F2", 3, "Identyfikator był określony; czy zmieniać? [N/T, Enter = N]"},
           Case{"\\ENTE K \\F9 \\F2 T N \\ENTE N T \\ENTE", 20, "     Czy wprowadzić hasło [T/N, Enter = N]"},
       }) {
    SCOPED_TRACE(c.keys);
    Sandbox box;
    setUp(box);
    ASSERT_EQ(box.run("NUXW", {"bazospis"}, "\\ENTE K \\F7 \\F2 1 0 0 \\ENTE a \\ENTE \\F0" + kEnd).exit_code, 0);
    const RunResult r = box.run("NUXW", {"bazospis"}, c.keys);
    EXPECT_EQ(r.row(c.row), c.shown) << r.screen_text();
  }
}

// The keys that set the standards of the golden record.
const std::string kStandardsScript =
    "\\ENTE K \\F9 "
    // switches: T N Enter N T Enter; the password "abcd" (F1 is not taken)
    "\\F2 T N \\ENTE N T \\ENTE T a b \\F1 c d \\ENTE "
    // entries 0-5 (reader 0-5, book 0): period 10, then Enter ends the
    // periods (period 2 left 0), and the fines
    "\\F3 0 \\ENTE 0 \\ENTE 1 0 \\ENTE \\ENTE 2 \\ENTE "
    "\\F3 1 \\ENTE 0 \\ENTE 1 0 \\ENTE \\ENTE 1 , 5 \\ENTE "
    "\\F3 2 \\ENTE 0 \\ENTE 1 0 \\ENTE \\ENTE 0 , 2 5 \\ENTE "
    "\\F3 3 \\ENTE 0 \\ENTE 1 0 \\ENTE \\ENTE 5 , \\ENTE "
    "\\F3 4 \\ENTE 0 \\ENTE 1 0 \\ENTE \\ENTE 1 , 5 0 \\ENTE "
    "\\F3 5 \\ENTE 0 \\ENTE 1 0 \\ENTE \\ENTE 1 2 \\ENTE "
    // entry 21: periods 30 14 7 3 and a fine, then period 2 set to 0; the
    // fine's fourth decimal ends its input
    "\\F3 1 \\ENTE 2 \\ENTE 3 0 \\ENTE 1 4 \\ENTE 7 \\ENTE 3 \\ENTE 9 \\ENTE "
    "\\F3 1 \\ENTE 2 \\ENTE \\ENTE 0 \\ENTE 0 , 1 2 3 4 "
    // reader 3's limits
    "\\F4 3 \\ENTE 5 \\ENTE 2 \\ENTE 1 4 \\ENTE "
    // reader names: 0, 1 and a 12-character 2; then 1 erased
    "\\F5 z w y k l y \\ENTE s t u d e n t \\ENTE A B C D E F G H I J K L \\ENTE "
    "\\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE "
    "\\F5 \\ENTE _ \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE "
    // book name 0
    "\\F6 o g o l n y \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE \\ENTE "
    "\\F0";

// F3's questions keep their texts and their answers stand beside them: the
// status digit at column 63 after its question (the book status's word in
// place of "czytelnika"), each period at column 40 after its question from
// column 3 with the current value inside its parentheses, the fine's
// current value inside its parentheses and its input after the colon.
TEST(NuxwE2E, StatusPeriodAndFineQuestionsWithTheirAnswers) {
  Sandbox box;
  setUp(box);
  // Reader status 1, book status 2, period 14, no second period, a fine
  // being typed when the keys end.
  const std::string keys = "\\ENTE K \\F9 \\F3 1 \\ENTE 2 \\ENTE 1 4 \\ENTE 0 \\ENTE 3";
  RunResult r = box.run("NUXW", {"bazospis"}, keys);
  EXPECT_EQ(r.row(4), "  Podaj status czytelnika (0 - domyślny, \"Enter\" - rezygnować) 1") << r.screen_text();
  EXPECT_EQ(r.row(6), "  Podaj status książki    (0 - domyślny, \"Enter\" - rezygnować) 2") << r.screen_text();
  EXPECT_EQ(r.row(10), "   1. okres, na jaki wypożyczamy (   ): 14") << r.screen_text();
  EXPECT_EQ(r.row(11), "   2. okres, na jaki wypożyczamy (   ): 0") << r.screen_text();
  const std::string fine = r.row(15);
  EXPECT_EQ(fine.rfind("Kara za dzień zwłoki (ew. z przecinkiem) (", 0), 0u) << r.screen_text();
  EXPECT_EQ(from(fine, 47).substr(0, 7), "):    3") << r.screen_text();
  // Saved, then asked again: the current period inside its parentheses.
  ASSERT_EQ(box.run("NUXW", {"bazospis"}, keys + " \\ENTE \\F0" + kEnd).exit_code, 0);
  RunResult again = box.run("NUXW", {"bazospis"}, "\\ENTE K \\F9 \\F3 1 \\ENTE 2 \\ENTE");
  EXPECT_EQ(again.row(10), "   1. okres, na jaki wypożyczamy ( 14):") << again.screen_text();
}

TEST(NuxwE2E, StandardsWrittenAndReadBack) {
  Sandbox box;
  setUp(box);
  RunResult r = box.run("NUXW", {"bazospis"}, kStandardsScript + kEnd);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();

  const Description d = readBack(box);
  ASSERT_TRUE(d.opened);
  ASSERT_NE(d.org.loanRec, 0);
  EXPECT_EQ(std::string(d.org.loanPassword, 4), "abcd");
  const std::string stored = orgRecord(box, d.org.loanRec);
  EXPECT_EQ(stored, goldenStandards());
  // The core's reader takes the record as it is: packed again, the same
  // bytes.
  EXPECT_EQ(d.standardsRead, 0);
  EXPECT_EQ(d.standards, stored);

  // A second session rewrites the same record, adds none.
  RunResult again = box.run("NUXW", {"bazospis"}, "\\ENTE K \\F9 \\F0" + kEnd);
  ASSERT_EQ(again.exit_code, 0);
  const Description d2 = readBack(box);
  EXPECT_EQ(d2.org.loanRec, d.org.loanRec);
  EXPECT_EQ(orgRecord(box, d2.org.loanRec), stored);
}

// A second database of the run without standards starts from empty ones:
// the switches of the first do not come along.
TEST(NuxwE2E, SecondDatabaseStartsEmpty) {
  Sandbox box;
  setUp(box);
  box.write("bazospis", "SYS\nKatalog TWMU kat\nDrugi TWMU kat2\n");
  ASSERT_EQ(inDir(box, [&] { return qelfix::build("kat2", kFixture); }), "");
  RunResult r = box.run("NUXW", {"bazospis"},
                        "\\ENTE K \\F9 \\F2 N N N N N N N \\F0 \\F0 "
                        "\\STP \\ENTE K \\F9 \\F0 \\F0 \\F0");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Description first = readBack(box);
  EXPECT_EQ(first.standards.substr(2, 2), std::string("\x3F\x00", 2));
  const Description second = readBack(box, "kat2");
  ASSERT_TRUE(second.opened);
  ASSERT_NE(second.org.loanRec, 0);
  EXPECT_EQ(second.standards.substr(2, 2), std::string(2, '\0'));
}

// F1 of the standards: the fines in their display form at column 64, each
// in full.
TEST(NuxwE2E, StandardsShown) {
  Sandbox box;
  setUp(box);
  ASSERT_EQ(box.run("NUXW", {"bazospis"}, kStandardsScript + kEnd).exit_code, 0);
  // The keys end at the list's pause: the dump is the list.
  RunResult r = box.run("NUXW", {"bazospis"}, "\\ENTE K \\F9 \\F1");
  const char* const fines[] = {"    2", "  1.5", " 0.25", "   5.", " 1.50", "   12"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const std::string row = r.row(4 + i);
    ASSERT_GE(row.size(), 64u + std::strlen(fines[i])) << r.screen_text();
    EXPECT_EQ(row.substr(64), fines[i]);
  }
  // Entry 21 after a blank row: period 30 alone, the fine in six columns.
  const std::string row = r.row(11);
  EXPECT_EQ(row.substr(39, 3), " 30");
  EXPECT_EQ(row.substr(64), "0.1234") << r.screen_text();
  // Entry 0 with the names of reader status 0 and book status 0.
  EXPECT_NE(r.row(4).find("(zwykly)"), std::string::npos);
  EXPECT_NE(r.row(4).find("(ogolny)"), std::string::npos);
}

// A stored standards record of a newer version: refused with 0890 and
// nothing written; the description stays byte for byte.
TEST(NuxwE2E, NewerStandardsLeftAlone) {
  Sandbox box;
  setUp(box);
  inDir(box, [&] {
    int32_t h = 0, bl = 0;
    EXPECT_EQ(OPENF("kat.org", 'W', &h, &bl), ST_OK);
    std::vector<uint8_t> rec(kLoanStdSize, 0);
    rec[0] = 4;  // version 4
    rec[2] = 0x3F;
    int32_t n = 0;
    EXPECT_EQ(ADDREC(h, &n, rec.data(), kLoanStdSize, 0), ST_OK);
    uint8_t org[kOrgSize];
    int32_t len = kOrgSize;
    EXPECT_EQ(GETREC(h, kOrgRecordNo, org, &len), ST_OK);
    OrgRecord o;
    EXPECT_TRUE(unpackOrgRecord(org, o));
    o.loanRec = n;
    packOrgRecord(o, org);
    EXPECT_EQ(PUTREC(h, kOrgRecordNo, org, kOrgSize), ST_OK);
    EXPECT_EQ(CLOSEF(h), ST_OK);
    return 0;
  });
  const std::string before = box.read("kat.org");
  RunResult shown = box.run("NUXW", {"bazospis"}, "\\ENTE K \\F9");
  EXPECT_TRUE(shown.screen_contains("Nie można odczytać standardów wypożyczeń")) << shown.screen_text();
  // Esc for the message: back to the list, which F10 ends.
  RunResult r = box.run("NUXW", {"bazospis"}, "\\ENTE K \\F9 \\ESC \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.read("kat.org"), before);
}

// A readers database: no F9 on the menu and none acted on; F4 and F5 of
// the flags menu do nothing.
TEST(NuxwE2E, ReadersWithoutStandards) {
  Sandbox box;
  setUp(box);
  RunResult menu = box.run("NUXW", {"bazospis"}, "\\ENTE C \\F9");
  EXPECT_TRUE(menu.screen_contains("dla bazy \"Czytelnicy\"")) << menu.screen_text();
  EXPECT_FALSE(menu.screen_contains("F9:"));
  EXPECT_FALSE(menu.screen_contains("DOMYŚLNE PARAMETRY"));
  RunResult flags = box.run("NUXW", {"bazospis"}, "\\ENTE C \\F7 \\F4 \\F5");
  EXPECT_TRUE(flags.screen_contains("PRZYGOTOWANIE SYSTEMU WYPOŻYCZEŃ")) << flags.screen_text();
  EXPECT_FALSE(flags.screen_contains("F4:"));
  const std::string before = box.read("kat.org");
  RunResult r = box.run("NUXW", {"bazospis"}, "\\ENTE C \\F9 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0);
  const Description d = readBack(box);
  EXPECT_EQ(d.org.loanRec, 0);
}

// The loans demo's pair entry names the books database and then the
// readers database: K prepares the first, C the second, and each one's F1
// reminder shows its own subfields.  Setting the readers' status subfield
// changes the readers' reminder, not the books'.
TEST(NuxwPair, EachDatabaseOfTheDemoPairHasItsOwnReminder) {
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "joxdemo"));
  box.write("qelv.hlp", kHelp);
  const struct {
    const char* kind;
    const char* identifier;  // the row of "Identyfikator:"
    const char* status;
  } cases[] = {{"K", "852 / h", "852 / s"}, {"C", "100 / a", "100 / s"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const RunResult r = box.run("NUXW", {"bazospis"}, std::string("\\ENTE ") + c.kind + " \\F7 \\F1");
    const std::string shown = r.screen_text();
    EXPECT_NE(r.row(1).find(c.identifier), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.status), std::string::npos) << shown;
    EXPECT_EQ(shown.find(std::string(c.kind) == "K" ? "100 / a" : "852 /"), std::string::npos) << shown;
  }
  // The readers' status moved to 100 $n (F6, T to change it): their
  // reminder follows, the books' keeps 852 $s.
  const RunResult set = box.run("NUXW", {"bazospis"}, "\\ENTE C \\F7 \\F6 T 1 0 0 \\ENTE n \\ENTE \\F0" + kEnd);
  EXPECT_EQ(set.exit_code, 0) << set.screen_text();
  const RunResult readers = box.run("NUXW", {"bazospis"}, "\\ENTE C \\F7 \\F1");
  EXPECT_TRUE(readers.screen_contains("100 / n")) << readers.screen_text();
  EXPECT_FALSE(readers.screen_contains("100 / s")) << readers.screen_text();
  const RunResult books = box.run("NUXW", {"bazospis"}, "\\ENTE K \\F7 \\F1");
  EXPECT_TRUE(books.screen_contains("852 / s")) << books.screen_text();
  EXPECT_NE(books.row(1).find("852 / h"), std::string::npos) << books.screen_text();
}

// ------------------------------------------------- every write in turn

// The identifier flag set (F7) and the switches and password of the loan
// standards (F9), each write of the run failing in turn (support/
// writesweep.h).  After each row the description reads whole: the flag
// set or not, the standards record there and read back as stored or not
// there at all; a run in which nothing failed holds both.
class NuxwWrites : public ::testing::TestWithParam<qeltest::SweepKind> {};

TEST_P(NuxwWrites, FlagAndStandards) {
  qeltest::SweptRun run;
  run.program = "NUXW";
  run.make = qeltest::madeOnce([](const Sandbox& box) {
    box.write("qelv.hlp", kHelp);
    ASSERT_EQ(inDir(box, [&] { return qelfix::build("kat", kFixture); }), "");
  });
  run.label = "Katalog";
  run.entry = "TWMU kat";
  run.work = "K \\F7 \\F2 1 0 0 \\ENTE a \\ENTE \\F0 \\F9 \\F2 T N \\ENTE N T \\ENTE T a b \\F1 c d \\ENTE \\F0";
  run.leave = "\\ESC \\F0 \\F0";
  run.blockFiles = {"kat.baz", "kat.ind", "kat.org"};
  qeltest::sweepWrites(run, GetParam(), [](const Sandbox& box, const qeltest::SweepOutcome& o) {
    const std::string said = o.r.screen_text() + "\nstderr:\n" + o.r.err;
    const Description d = readBack(box);
    ASSERT_TRUE(d.opened) << said;
    const bool flag = (d.flags.at(1) & kIdentifier) != 0;
    const bool standards = d.org.loanRec != 0;
    if (standards) {
      EXPECT_EQ(d.standardsRead, 0) << said;
      EXPECT_EQ(d.standards, orgRecord(box, d.org.loanRec)) << said;
      EXPECT_EQ(std::string(d.org.loanPassword, 4), "abcd") << said;
    }
    if (!o.failed) {
      EXPECT_TRUE(flag) << said;
      EXPECT_TRUE(standards) << said;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Writes, NuxwWrites, ::testing::ValuesIn(qeltest::sweepKinds()), qeltest::sweepKindName);

}  // namespace

}  // namespace nuxw_e2e_test
