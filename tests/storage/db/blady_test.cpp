// Numbered messages: the look-up, the routing of errors to the screen or
// the session log, and document check errors.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "dbtest.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "support/inproc.h"

namespace db_blady_test {

namespace {

// The stored document of the check-error tests: entry i holds element
// kEntries[i] with its text at kEntries[i] * 100 of the record buffer.
const int32_t kEntries[] = {2, 3, 4};
unsigned char g_record[1000];

}  // namespace

}  // namespace db_blady_test

// In place of the core's own (storage/DOKentry.cpp), bound by name: it
// stands outside the file's namespace.
bool DOKentry1(int i, int32_t* element, int32_t* position) {
  using namespace db_blady_test;
  if (i < 0 || i >= 3) return false;
  *element = kEntries[i];
  *position = kEntries[i] * 100;
  return true;
}

namespace db_blady_test {

namespace {

class BladyTest : public dbtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    std::strcpy(NAZbaz, "kat");
    // Field 100 with subfields a and b; a field 245 before it.
    OPIstr.count = 5;
    const uint8_t flags[] = {0, 1, 0, 1, 1};
    OPInaz.count = 5;
    const char* names[] = {"245", "a", "100", "a", "b\xFCx"};
    for (int i = 0; i < 5; ++i) {
      OPIstr.el[i] = StructureElement{flags[i], 0, 0, 0, 0, 0};
      std::memset(OPInaz.el[i].name, 0xFC, 12);
      std::memcpy(OPInaz.el[i].name, names[i], std::strlen(names[i]));
      OPInaz.el[i].nameLen = static_cast<uint8_t>(std::strlen(names[i]));
    }
    std::memset(g_record, 0xFD, sizeof g_record);
    std::memcpy(g_record + 300, "krotka", 6);
    std::memcpy(g_record + 400, "wartosc za dluga do pokazania", 29);
    BUFOR1 = g_record;
    nrdok = 77;
    BLwe = 2;
    BLwe1 = 0;
    ASSERT_EQ(OTWlog(), 0);
  }
  void TearDown() override {
    BUFOR1 = nullptr;
    BLwe = 1;
    BLwe1 = 0;
    DbTest::TearDown();
  }
  // The log's lines after its opening line, each without its date and time
  // prefix (22 characters), except the document-number lines.
  std::string logged() {
    BLwe = 1;
    ZAMlog();
    std::string all = dbtest::readFile("qel.log");
    std::string out;
    size_t at = all.find("\r\n") + 2;
    while (at < all.size()) {
      size_t end = all.find("\r\n", at);
      std::string line = all.substr(at, end - at);
      if (line.size() >= 22 && line[4] == '.' && line[7] == '.') line = line.substr(22);
      out += line + "|";
      at = end + 2;
    }
    return out;
  }
};

TEST_F(BladyTest, MessagesAreLookedUpByNumber) {
  struct Case {
    int n, rc;
    const char* text;
  };
  const Case cases[] = {
      {5, 0, MZ("NIE MOŻNA OTWORZYĆ BAZY: baza otwarta do czytania")},
      {48, 0, MZ("NIE MOŻNA OTWORZYĆ BAZY: rc = $$$$")},
      {9999, 0, MZ("Drukarka niedostępna")},
      {12, -1, nullptr},
      {10000, -1, nullptr},
  };
  for (const Case& c : cases) {
    std::strcpy(BLAtek, "-");
    EXPECT_EQ(BLAN2(c.n), c.rc) << c.n;
    if (c.text) {
      EXPECT_STREQ(BLAtek, c.text) << c.n;
    }
  }
  BLAN1(12);
  EXPECT_STREQ(BLAtek, MZ("Nieznany błąd (0012)"));
  BLAN1(123456);
  EXPECT_STREQ(BLAtek, MZ("Nieznany błąd (3456)"));
  EXPECT_EQ(BLAN(12), -1);
}

TEST_F(BladyTest, ErrorsGoWhereBLweSays) {
  EXPECT_EQ(BlaWej("pierwszy"), 0);
  EXPECT_EQ(blawej99(806), -1);
  EXPECT_EQ(blawej99(805), -1);
  EXPECT_EQ(BLwe1, 4);
  BLwe = 0;
  BlaWej("nigdzie");
  EXPECT_EQ(blawej99(0), -1);
  // BLAN shows on the screen whatever BLwe says.
  BLwe = 2;
  BLAN(725);
  EXPECT_EQ(logged(), std::string("pierwszy|") + MZ("Brak ojca") + "|" +
                          MZ("Dokument zawiera podpole, którego wartość już jest w indeksie") + "|" +
                          MZ("Tej wartości nie wprowadzono do indeksu!!! popraw ten błąd") + "|");
}

// A message waits for Esc with its prompt beside it on row 24; one too
// long to leave the prompt its 16 cells takes row 23 with the prompt alone
// on row 24.  After Esc row 24 is blank and row 23 as it was before.
TEST_F(BladyTest, AMessageTooLongForItsPromptGivesTheRowAboveBack) {
  const std::string above = "wiersz nad komunikatem";
  for (const int length : {1, 40, 63, 64, 79, 80}) {
    SCOPED_TRACE(length);
    CLREKRi(23);
    EKRpri(23, 0, above.c_str(), EreviZ, 0);
    qeltest::feed_keys("x \\ESC");
    BLADa(std::string(static_cast<size_t>(length), 'k').c_str(), 0);
    EXPECT_TRUE(qeltest::script_used());
    EXPECT_EQ(qeltest::screen_row(23), above);
    EXPECT_EQ(qeltest::screen_row(24), "");
  }
}

// In a program that tells its user to answer every message with any key
// (GOZ), a message takes any key: one key ends it, the prompt says so, and
// one too long for that prompt takes row 23.
TEST_F(BladyTest, AMessageTakesAnyKeyWhereTheProgramSaysSo) {
  BLAkazdyKlawisz = 1;
  for (const int length : {10, 55, 56}) {
    SCOPED_TRACE(length);
    CLREKRi(23);
    qeltest::feed_keys("x \\ESC");
    BLADa(std::string(static_cast<size_t>(length), 'k').c_str(), 0);
    // The Esc after x is not read: x ended the message.
    EXPECT_FALSE(qeltest::script_used());
    EXPECT_EQ(qeltest::screen_row(24), "");
    qeltest::drop_script();
  }
  qeltest::feed_keys("\\ESC");
  EKRpri(24, 0, "komunikat", EreviZ, 0);
  GETesc(10);
  EXPECT_EQ(qeltest::screen_row(24), "");
  BLAkazdyKlawisz = 0;
}

// Unattended (no waiting for Esc) a failed write is said on row 24 with
// the system's reason after message 660; no room for the data is 105 and
// a failure with no reason 660 alone.  Each is noted in the run's latch.
TEST_F(BladyTest, AFailedWriteIsSaidWithTheSystemsReason) {
  struct Case {
    int err;
    const char* said;
  };
  const Case cases[] = {
      {EFBIG, MZ("Wystąpił błąd wejścia - wyjścia: zbiór przekroczył dopuszczalną wielkość")},
      {EROFS, MZ("Wystąpił błąd wejścia - wyjścia: dysk tylko do odczytu")},
      {EIO, MZ("Wystąpił błąd wejścia - wyjścia: błąd odczytu lub zapisu dysku")},
      {EACCES, MZ("Wystąpił błąd wejścia - wyjścia: brak uprawnień do zbioru")},
      {0, MZ("Wystąpił błąd wejścia - wyjścia")},
  };
  BLAbezEsc = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    plat::forget_write_failures();
    CLREKRi(24);
    errno = c.err;
    EXPECT_EQ(BLAwewy(), 0);
    // The text as the screen holds it (in its own code page): row 0.
    CLREKRi(0);
    EKRpri(0, 0, c.said, EreviZ, 0);
    EXPECT_EQ(qeltest::screen_row(24), qeltest::screen_row(0));
    EXPECT_EQ(plat::write_failures(), 1);
  }
  plat::forget_write_failures();
  CLREKRi(24);
  errno = ENOSPC;
  BLAwewy();
  EXPECT_EQ(qeltest::last_message(), 105);
  BLAbezEsc = 0;
  plat::forget_write_failures();
}

// A key the index refused during an import: the pair 805/806 goes to the
// log as one error; nothing is logged when errors go to the screen or
// nowhere.  The messages' layer asks nothing (whether the import goes on
// is the import's question): the duplicate signal is left as it was and no
// key is read.
TEST_F(BladyTest, RefusedKeyOfAnImportCountsOnceAndAsksNothing) {
  struct Case {
    const char* name;
    int we, we2;  // BLwe, BLwe2 before
    int errors;   // BLwe1 after (0 before)
    bool pair;    // the pair in the log
  };
  const Case cases[] = {
      {"log", 2, 0, 1, true},          {"log, the signal on", 2, 1, 1, true},
      {"screen, the signal on", 1, 1, 0, false}, {"nowhere, the signal on", 0, 1, 0, false},
      {"nowhere", 0, 0, 0, false},
  };
  const std::string pair = std::string(MZ("Dokument zawiera podpole, którego wartość już jest w indeksie")) + "|" +
                           MZ("Tej wartości nie wprowadzono do indeksu!!! popraw ten błąd") + "|";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BLwe = 1;
    ZAMlog();
    std::remove("qel.log");
    ASSERT_EQ(OTWlog(), 0);
    BLwe = c.we;
    BLwe1 = 0;
    BLwe2 = c.we2;
    qeltest::feed_keys("N");
    EXPECT_EQ(blawej9(), 0);
    EXPECT_EQ(BLwe1, c.errors);
    EXPECT_EQ(BLwe2, c.we2);
    EXPECT_FALSE(qeltest::script_used()) << "no key read";
    EXPECT_EQ(qeltest::screen_row(24).find("Czy"), std::string::npos);
    EXPECT_EQ(logged(), c.pair ? pair : "");
    qeltest::drop_script();
  }
  BLwe2 = 0;
}

TEST_F(BladyTest, CheckErrorsNameTheElementsAndTheValue) {
  struct Case {
    int element, sub, kind;
    std::string line;
  };
  const Case cases[] = {
      {2, 2, 1, std::string("100: ") + MZ("brak")},
      {2, 4, 2, std::string("100 / b x: ") + MZ("występuje wiele razy")},
      {0, 1, 3, std::string("245 / a: ") + MZ("występują niedozwolone znaki")},
      {2, 3, 4, MZ("Za długi")},
      {0, 1, 11, std::string("100 / a: ") + MZ("niedozwolona wartość: ") + "krotka"},
      {0, 2, 12, std::string("100 / b x: ") + MZ("zła długość: ") + "wartosc za dlug..."},
      {0, 0, 14, std::string("100: ") + MZ("powtórzona wartość")},
      {0, 2, 15, std::string("100 / b x: ") + MZ("złe uporządkowanie")},
      {2, 2, 9, "100: "},
  };
  std::string expected = "|dokument: 77|";
  for (const Case& c : cases) {
    EXPECT_EQ(bladok(c.element, c.sub, c.kind), -1);
    expected += c.line + "|";
  }
  EXPECT_EQ(BLwe1, 9);
  EXPECT_EQ(logged(), expected);
}

TEST_F(BladyTest, AFifteenCharacterValueIsAlsoMarkedCut) {
  std::memcpy(g_record + 300, "123456789012345", 15);
  bladok(0, 1, 12);
  std::string log = logged();
  EXPECT_NE(log.find(std::string(MZ("zła długość: ")) + "123456789012345...|"), std::string::npos) << log;
}

}  // namespace

}  // namespace db_blady_test
