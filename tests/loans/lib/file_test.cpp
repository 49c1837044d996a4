// The loans file: its creation with the six indexes, the indexes an older
// file lacks, the loan block's bytes, the identifiers (the catalogue's index
// keys) and the copies between the entry images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/mazovia.h"
#include "joxdump.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXIND.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/idcoding.h"
#include "loanstest.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/KLUCZE.h"
#include "storage/btree.h"
#include "support/inproc.h"

namespace file_test {

namespace {

using loanstest::LoansTest;

// The lengths follow from the entries' parts. An lw key is a book identifier of 32 bytes, its data
// a reader identifier and the 47-byte block, 32 + 47 = 79; pw has both identifiers in the key, 64,
// and the block as data. In lr the key is book, date and time, 32 + 6 + 6 = 44, and the data
// reader and comment, 64.
const char* const kEmpty =
    "lw key=32 data=79 dups=N keys=0\n"
    "pw key=64 data=47 dups=N keys=0\n"
    "lr key=44 data=64 dups=N keys=0\n"
    "pr key=64 data=44 dups=N keys=0\n"
    "st key=77 data=0 dups=N keys=0\n"
    "so key=38 data=0 dups=N keys=0\n";

TEST_F(LoansTest, CreationDialogMakesTheSixIndexes) {
  // The fixture's file is closed before it is removed, so that the open below really finds none.
  loans::ZAMjox();
  plat::remove("kat.jox");
  qeltest::feed_keys("T");
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  EXPECT_EQ(loans::BLAnr, 690);
  // The shadow screen holds the screen's code page: the ASCII parts.
  EXPECT_EQ(qeltest::screen_row(10).substr(0, 32), "Baza nie zawiera zbioru dla wypo");
  // Columns 32 to 37, between the two compared parts, hold the letters that depend on the code
  // page.
  EXPECT_EQ(qeltest::screen_row(10).substr(38, 8), "; czy za");
  EXPECT_EQ(loanstest::dumpJox("kat.jox"), kEmpty);
  // Pages of 2048 bytes: the header's block data length.
  std::string bytes;
  ASSERT_TRUE(plat::read_file("kat.jox", bytes));
  // The length is stored low byte first: 0 | 8 << 8 = 2048. The casts keep a byte above 127 from
  // turning negative where char is signed.
  EXPECT_EQ(static_cast<uint8_t>(bytes[20]) | static_cast<uint8_t>(bytes[21]) << 8, 2048);
  EXPECT_EQ(bytes[29], 'B');
}

TEST_F(LoansTest, CreationRefusedLeavesNoFile) {
  loans::ZAMjox();
  plat::remove("kat.jox");
  qeltest::feed_keys("N");
  EXPECT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), -1);
  EXPECT_FALSE(plat::exists("kat.jox"));
  // FDjox at 0 means that no loans file is open.
  EXPECT_EQ(loans::FDjox, 0);
}

TEST_F(LoansTest, WriteOpenAddsMissingHistoryAndVisits) {
  loans::ZAMjox();
  plat::remove("kat.jox");
  // An older file: lw and pw only.
  ASSERT_EQ(MAKEX("kat.jox", 2048), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "lw", 32, "a ", 'N', 79), 0);
  ASSERT_EQ(CREATXa(h, "pw", 64, "a ", 'N', 47), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  // With lw and pw present the file opens without the creation question, so no key is fed.
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  loans::ZAMjox();
  const std::string older =
      "lw key=32 data=79 dups=N keys=0\npw key=64 data=47 dups=N keys=0\nlr missing\npr missing\n"
      "st missing\nso missing\n";
  EXPECT_EQ(loanstest::dumpJox("kat.jox"), older) << "a read-only open changes nothing";
  // Opening for writing adds st and so, yet leaves lr and pr missing; those wait for the first
  // look-up of a reservation, which the next test covers.
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'W'), 0);
  loans::ZAMjox();
  EXPECT_EQ(loanstest::dumpJox("kat.jox"),
            "lw key=32 data=79 dups=N keys=0\npw key=64 data=47 dups=N keys=0\nlr missing\npr missing\n"
            "st key=77 data=0 dups=N keys=0\nso key=38 data=0 dups=N keys=0\n");
}

TEST_F(LoansTest, ReservationIndexesAreDefinedOnFirstLookUp) {
  loans::ZAMjox();
  plat::remove("kat.jox");
  ASSERT_EQ(MAKEX("kat.jox", 2048), 0);
  int32_t h = 0;
  ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
  // The first letter chooses the lengths: 32 and 79 for lw, 64 and 47 for pw.
  for (const char* s : {"lw", "pw"}) ASSERT_EQ(CREATXa(h, s, s[0] == 'l' ? 32 : 64, "a ", 'N', s[0] == 'l' ? 79 : 47), 0);
  ASSERT_EQ(CLOSEX(h), 0);
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'W'), 0);  // st, so
  loans::ZAMjox();
  ASSERT_EQ(loans::OTWbazw(loans::JOXnaz(), 'R'), 0);
  int32_t ref = 0;
  // The look-up finds no entry and returns -1, but on the way it defines both lr and pr, even
  // though the file was opened with 'R'.
  EXPECT_EQ(loans::INDget("pr", &ref, 'A'), -1);
  expectIdle();
  EXPECT_EQ(dump(), kEmpty);
}

TEST(LoanBlock, BytesOfTheStoredBlock) {
  loans::LoanBlock b;
  std::memcpy(b.comment, "uwaga", 5);
  b.day = 0x01020304;
  b.period = 30000;
  b.reminders = 2;
  b.latest = 45;
  b.before = -3;
  b.third = 0x1234;
  uint8_t out[48];
  // A filler that the block does not contain shows which bytes packLoanBlock wrote; the last one
  // must survive.
  std::memset(out, 0xEE, sizeof out);
  loans::packLoanBlock(b, out);
  uint8_t want[48] = {'W', 'u', 'w', 'a', 'g', 'a'};
  // Byte 0 is the letter W and the comment starts at byte 1, so after five letters bytes 6 to 33
  // are zero and the numbers begin at 34.
  std::memset(want + 6, 0, 28);
  // Numbers are stored low byte first: 30000 is 0x7530 and gives 0x30, 0x75, while -3 is 0xFFFD
  // and gives 0xFD, 0xFF. The closing 0xEE is the filler, not part of the block.
  const uint8_t tail[] = {0x04, 0x03, 0x02, 0x01, 0x30, 0x75, 2, 0, 45, 0, 0xFD, 0xFF, 0x34, 0xEE};
  std::memcpy(want + 34, tail, sizeof tail);
  EXPECT_EQ(0, std::memcmp(out, want, 48)) << "the 48th byte is not the block's";
  loans::LoanBlock back;
  loans::unpackLoanBlock(out, back);
  EXPECT_EQ(back.day, b.day);
  EXPECT_EQ(back.period, 30000);
  EXPECT_EQ(back.before, -3);
  EXPECT_EQ(back.third, 0x34) << "only the low byte of the third offset is stored";
}

// The catalogue's key of a text in index k: the first key KLkeys gives.
std::string catalogueKey(int k, const std::string& text) {
  // The text handed to KLkeys has to end with the 0xFD mark.
  std::string t = text + '\xFD';
  // Static because the callback is a plain function without captures and can reach only static
  // data; hence it is also cleared on every call.
  static std::string got;
  got.clear();
  KLkeys(
      k, reinterpret_cast<const uint8_t*>(t.data()),
      [](int, void*) {
        // Later keys of the same text are passed over once the first is held.
        if (got.empty()) got.assign(reinterpret_cast<const char*>(KLUCZ), 32);
        return 0;
      },
      nullptr);
  return got;
}

TEST_F(LoansTest, IdentifierKeysAreTheCataloguesKeys) {
  qeltest::SavedGlobals keep(OPIind);
  const int k = 5;
  OPIind.e[k].keyLen = 32;
  std::memcpy(OPIind.e[k].symbol, "ID", 2);
  struct Text {
    std::string typed;  // as in the document
    std::string key;    // what the catalogue's index holds for it
  };
  // A closing (P), (R), (W) or ( ) is dropped from an identifier, whereas an unclosed bracket or
  // another letter, as in B7(X), stays part of it.
  const Text texts[] = {
      {MZ("Łódź 12"), MZ("Łódź 12")},
      {MZ("źdźbło-3(P)"), MZ("źdźbło-3")},
      {"A123(P)", "A123"},
      {"A123(R)", "A123"},
      {"A123(W)", "A123"},
      {"A123( )", "A123"},
      {MZ("ąęśćńółżź ĄĘŚĆŃÓŁŻŹ"), MZ("ąęśćńółżź ĄĘŚĆŃÓŁŻŹ")},
      {MZ("Żółw(W)"), MZ("Żółw")},
      {"A1(", "A1("},
      {"B7(X)", "B7(X)"},
  };
  for (uint8_t flags : {uint8_t{0}, kIdxPunct, kIdxSkipParens, kIdxRightAlign}) {
    OPIind.e[k].flags = flags;
    // Called again after each change of the flags, so that the identifiers are coded with the
    // settings the catalogue's key is built with.
    loanstest::codeIdentifiersAs(k);
    for (const Text& t : texts) {
      const std::string want = catalogueKey(k, t.key);
      ASSERT_FALSE(want.empty());
      EXPECT_EQ(loanstest::ident(t.typed), want) << "flags " << int(flags) << " text " << t.key;
    }
  }
  loanstest::codeIdentifiersAs(-1);
  // Under the default coding, too, the suffix is dropped and the case of letters does not matter.
  EXPECT_EQ(loanstest::ident("A123(P)"), loanstest::ident("a123"));
}

// Each side's identifiers are coded with its own identifier index's
// settings: a readers' index that keeps punctuation tells "A-1" from "A.1"
// even when the books' index does not, and the other way round.
TEST_F(LoansTest, EachSideCodedWithItsOwnIndexSettings) {
  // The two entries differ only in the punctuation flag, so any difference in the keys comes from
  // it.
  IndexEntry plain{}, punct{};
  plain.keyLen = punct.keyLen = 20;
  punct.flags = kIdxPunct;
  struct Case {
    const IndexEntry* books;
    const IndexEntry* readers;
    bool booksApart, readersApart;  // "A-1" and "A.1" coded apart
  };
  const Case cases[] = {
      {&plain, &punct, false, true},
      {&punct, &plain, true, false},
      {&punct, &punct, true, true},
      {&plain, &plain, false, false},
  };
  for (const Case& c : cases) {
    loans::KLUkodUst(0, c.books);
    loans::KLUkodUst(1, c.readers);
    EXPECT_EQ(loanstest::ident("A-1", 0) != loanstest::ident("A.1", 0), c.booksApart);
    EXPECT_EQ(loanstest::ident("A-1", 1) != loanstest::ident("A.1", 1), c.readersApart);
    EXPECT_EQ(loanstest::ident("A1", 0), loanstest::ident("A1", 1)) << "no punctuation: one key on both sides";
  }
  // Puts the default coding back, since the settings would otherwise reach the tests that follow.
  loanstest::codeIdentifiersAs(-1);
}

TEST(Identifier, CodingToNothingFails) {
  loanstest::codeIdentifiersAs(-1);
  uint8_t key[32];
  // A filler other than zero, so that the zero found in key[0] must have been written by the
  // failing call.
  std::memset(key, 0x55, sizeof key);
  const uint8_t blanks[] = {' ', '-', ' ', 0xFB};
  EXPECT_EQ(loans::KLUbud(blanks, key, 0), -1);
  EXPECT_EQ(key[0], 0);
  // Nothing is left once the suffix is dropped, so this fails just as the blanks do.
  const uint8_t suffixOnly[] = {'(', 'P', ')', 0xFD};
  EXPECT_EQ(loans::KLUbud(suffixOnly, key, 0), -1);
  // 0xFB ends the text as 0xFD does: the C after it is not coded, and the decoded key shows a
  // blank in the third place.
  const uint8_t ended[] = {'A', 'B', 0xFB, 'C', 0xFD};
  ASSERT_EQ(loans::KLUbud(ended, key, 0), 0);
  char shown[32];
  loans::KLUdek(key, shown, 32);
  EXPECT_EQ(std::string(shown, 3), "AB ");
}

TEST(EntryImages, CopiesBetweenThePairs) {
  loans::WYKON2b();
  loans::WYKON2c();
  // Each byte holds its own position plus one, so a copied value tells where it came from: 33 is
  // the first byte of the reader identifier at +32. The 111 bytes are 32 + 32 + 47.
  for (int i = 0; i < 111; ++i) loans::OPIindWL[i] = static_cast<uint8_t>(i + 1);
  loans::MOVstrWP();
  // pw: reader id, book id, then the block.
  for (int i = 0; i < 32; ++i) {
    ASSERT_EQ(loans::OPIindWP[i], i + 33);
    ASSERT_EQ(loans::OPIindWP[32 + i], i + 1);
  }
  for (int i = 0; i < 47; ++i) ASSERT_EQ(loans::OPIindWP[64 + i], 65 + i);
  // The source is wiped before copying back, or the old bytes would pass the check without any
  // copy.
  std::memset(loans::OPIindWL, 0, sizeof loans::OPIindWL);
  loans::MOVstrWL();
  for (int i = 0; i < 111; ++i) ASSERT_EQ(loans::OPIindWL[i], i + 1) << i;

  // The reservation image is 32 + 6 + 6 + 32 + 32 = 108 bytes: book, date, time, reader and
  // comment.
  for (int i = 0; i < 108; ++i) loans::OPIindRL[i] = static_cast<uint8_t>(i + 1);
  loans::MOVstrRP();
  EXPECT_EQ(loans::PTRideRP[0], 45);   // reader id from lr +44
  EXPECT_EQ(loans::PTRsygRP[0], 1);    // book id from lr +0
  EXPECT_EQ(loans::PTRdreRP[0], 33);   // date from lr +32
  EXPECT_EQ(loans::PTRcreRP[5], 44);   // time from lr +38
  EXPECT_EQ(loans::PTRkomRP[31], 108); // comment from lr +76
  std::memset(loans::OPIindRL, 0, sizeof loans::OPIindRL);
  loans::MOVstrRL();
  for (int i = 0; i < 108; ++i) ASSERT_EQ(loans::OPIindRL[i], i + 1) << i;
}

}  // namespace

}  // namespace file_test
