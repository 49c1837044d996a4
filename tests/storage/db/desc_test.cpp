// The description records: written by the writers, read back by the
// readers byte for byte, and refused when they do not fit their layout.
#include <cstring>
#include <functional>

#include "console/MAKRO.h"
#include "console/mazovia.h"
#include "dbtest.h"
#include "document/BUFOR.h"
#include "sample.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/btree.h"

namespace db_desc_test {

using dbsample::Bytes;
using dbsample::le16;
using dbsample::le32;

namespace {

// Starts each test with a newly made sample database kat, open for reading in slot 0. A test that
// has to write closes the slot with ZAMbaz(0) and calls openKat('w').
class DescTest : public dbtest::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    ASSERT_EQ(dbsample::make("kat"), 0);
    openKat('r');
  }
  // Clears 400 bytes before copying the name, so that no directory left at 100 or 200 is taken for
  // part of it. USTnazB answers 7 for this existing database, and 0 for the name not yet made in
  // the copying test. A failed ASSERT in here ends only this helper, not the test that called it.
  void openKat(char letter) {
    char* nb = reinterpret_cast<char*>(BUFOR);
    std::memset(nb, 0, 400);
    std::strcpy(nb, "kat");
    ASSERT_EQ(USTnazB(0), 7);
    ASSERT_EQ(OTWbaz0(0, letter, letter, letter), 0);
  }
  // Runs a packer into a buffer of kMaskRoom bytes and cuts the result to the length the packer
  // returned, so comparing it with a stored record checks the length as well as the content.
  Bytes packed(const std::function<int32_t(uint8_t*)>& pack) {
    Bytes b(kMaskRoom);
    b.resize(static_cast<size_t>(pack(b.data())));
    return b;
  }
};

// Checks the layouts from both sides: chosen fields are read from the stored bytes at fixed
// offsets, and then the unpacked globals are packed again, or the raw buffer is compared, and must
// equal the stored record. A reader and a writer that shared the same wrong offset would pass the
// second check alone, but not the first.
TEST_F(DescTest, EveryRecordReadsBackByteForByte) {
  ASSERT_EQ(CZYTopi(0, 0), 0);
  // A copy, so the record numbers used below do not depend on what the later reads do to OPIorg.
  const OrgRecord org = OPIorg;

  // The OrgRecord at its offsets: code page, the unaligned macro record
  // number, the password, masks 0 and 1 stored as they are (forced macro 55).
  Bytes raw = dbsample::orgRecord(0, 5);
  ASSERT_EQ(raw.size(), 256u);
  EXPECT_EQ(le16(raw, 16), 1);
  EXPECT_EQ(le32(raw, 20), 0x01020304);
  EXPECT_EQ(le16(raw, 32), 0x2000);
  EXPECT_EQ(le32(raw, 34), org.macroRec);
  EXPECT_EQ(raw[53], 55);
  EXPECT_EQ(std::memcmp(&raw[120], "ab  ", 4), 0);
  EXPECT_EQ(le32(raw, 128), org.maskRec[0]);
  EXPECT_EQ(le32(raw, 132), org.maskRec[1]);
  EXPECT_GT(org.maskRec[1], 0);
  uint8_t img[256];
  packOrgRecord(OPIorg, img);
  EXPECT_EQ(Bytes(img, img + 256), raw);

  // Structure: 2 + 6n bytes, element 6 in composite key 0 at place 1.
  raw = dbsample::orgRecord(0, org.structRec);
  ASSERT_EQ(raw.size(), 2u + 6 * dbsample::kElements);
  EXPECT_EQ(le16(raw, 0), dbsample::kElements);
  EXPECT_EQ(raw[2 + 6 * 6 + 5], 0x01);
  // Byte 1 of an element's six is its entry in the index table: element 5 starts at 2 + 6 * 5 =
  // 32, and the 3 at offset 33 points to index entry 3.
  EXPECT_EQ(raw[2 + 6 * 5 + 1], 3);
  EXPECT_EQ(packed([](uint8_t* o) { return packStructure(OPIstr, o); }), raw);

  // Masks 0 and 1: 44 + 18n, names with the 0xFC filler.
  for (int m : {0, 1}) {
    ASSERT_EQ(CZYTopin(0, m), 0);
    raw = dbsample::orgRecord(0, org.maskRec[m]);
    ASSERT_EQ(raw.size(), 44u + 18 * dbsample::kElements);
    // Element 2's part starts at 44 + 18 * 2 = 80. The length 3 is at 83, the name 100 takes 84 to
    // 86, and the filler begins at 87.
    EXPECT_EQ(raw[44 + 18 * 2 + 3], 3);
    EXPECT_EQ(std::memcmp(&raw[44 + 18 * 2 + 4], "100", 3), 0);
    EXPECT_EQ(raw[44 + 18 * 2 + 7], 0xFC);
    EXPECT_EQ(packed([](uint8_t* o) { return packMask(OPInaz, o); }), raw) << "mask " << m;
  }
  // The loop ended with mask 1, so that is the current mask here.
  EXPECT_EQ(nrmas, 1);
  EXPECT_EQ(wsknaz, 0x0010);
  EXPECT_EQ(kmin, 1);  // order numbers run down from 9; field 650 is element 8
  EXPECT_EQ(kmax, 9);
  EXPECT_EQ(std::string(MASnaz[0]), "maska podstawowa");
  EXPECT_EQ(std::string(MASnaz[1]), "maska skrocona");
  EXPECT_EQ(limas, 2);

  // Index table: 6 + 20c; the ordered list follows the display order.
  raw = dbsample::orgRecord(0, org.indexRec);
  ASSERT_EQ(raw.size(), 6u + 20 * 5);
  // Entries are 20 bytes long from offset 6, so entry 3 starts at 66 and its key length is at 82;
  // entry 2 starts at 46 and its two-letter code is at 59.
  EXPECT_EQ(le16(raw, 6 + 20 * 3 + 16), 60);
  EXPECT_EQ(raw[6 + 20 * 3 + 18], 0x44);
  EXPECT_EQ(std::memcmp(&raw[6 + 20 * 2 + 13], "AU", 2), 0);
  EXPECT_EQ(packed([](uint8_t* o) { return packIndexTable(OPIind, o); }), raw);
  // The table has five entries but the list only four, because entry 0, the hierarchy, is never
  // offered.
  ASSERT_EQ(OPIindI.count, 4);
  EXPECT_EQ(std::vector<int>(OPIindI.index, OPIindI.index + 4), (std::vector<int>{2, 3, 1, 4}));

  // Sort key sets, stored questions, the macro directory and its text.
  ASSERT_EQ(CZYTopir(0), 0);
  raw = dbsample::orgRecord(0, org.sortRec);
  ASSERT_EQ(raw.size(), 1152u);
  // A set takes 72 bytes, with its two-byte values from offset 40, so this is value 1 of set 0.
  // The stored 0x4000 - 6 comes back from sortKeyElement below as element 6 with right set: the
  // distance from 0x4000 gives the element, and lying below it gives right.
  EXPECT_EQ(le16(raw, 40 + 2), 0x4000 - 6);
  EXPECT_EQ(Bytes(BUFOR, BUFOR + 1152), raw);
  SortKeySet sets[kSortKeySets];
  unpackSortKeySets(BUFOR, sets);
  bool right = false;
  EXPECT_EQ(sortKeyElement(sets[0].values[1], &right), 6);
  EXPECT_TRUE(right);
  // The flag is still true from the call before, so this also proves that sortKeyElement clears it
  // and does not merely set it.
  EXPECT_EQ(sortKeyElement(sets[3].values[0], &right), 7);
  EXPECT_FALSE(right);

  ASSERT_EQ(CZYTopip(0), 0);
  raw = dbsample::orgRecord(0, org.questionRec);
  // 32 questions of 116 bytes each; the name of question 0 is at offset 76, and question 5 starts
  // at 116 * 5 = 580.
  ASSERT_EQ(raw.size(), 3712u);
  EXPECT_EQ(std::memcmp(&raw[76], "autorzy", 7), 0);
  EXPECT_EQ(raw[116 * 5], 1);
  EXPECT_EQ(Bytes(BUFOR, BUFOR + 3712), raw);
  EXPECT_EQ(PYTmas[0], 2 | (1 << 5));

  ASSERT_EQ(CZYTopim(0), 0);
  raw = dbsample::orgRecord(0, org.macroRec);
  ASSERT_EQ(raw.size(), 2100u);
  EXPECT_EQ(std::memcmp(&raw[5], "makro pierwsze", 14), 0);
  EXPECT_EQ(Bytes(HLPbuf, HLPbuf + 2100), raw);
  // The directory stores the record number as five characters with the macro's name directly
  // behind them and no terminator, so they are cut out before atoi sees them.
  int32_t textRec = std::atoi(std::string(reinterpret_cast<const char*>(HLPbuf), 5).c_str());
  uint8_t text[2104] = {};
  ASSERT_EQ(CZYTopjM(0, &textRec, text), 0);
  // The closing 0 belongs to the stored record, as the comparison of whole records on the next
  // line shows.
  const uint8_t expected[] = {1, 'a', 1, 'b', 1, 10, 2, 68, 0};
  EXPECT_EQ(dbsample::orgRecord(0, textRec), Bytes(expected, expected + sizeof expected));
  EXPECT_EQ(std::memcmp(text, expected, sizeof expected), 0);

  ASSERT_EQ(CZYTdup(0), 0);
  raw = dbsample::orgRecord(0, org.dupRec);
  ASSERT_EQ(raw.size(), 32u);
  // After the two-byte count come entries of three bytes: an element number and one byte more.
  // Entry 1 is therefore at 5, with its last byte at 7, and 32 bytes hold 2 + 3 * 10, which is ten
  // entries.
  EXPECT_EQ(le16(raw, 2 + 3), 6);
  EXPECT_EQ(raw[2 + 3 + 2], 20);
  uint8_t dup[32];
  packDup(IOPIdup, dup);
  EXPECT_EQ(Bytes(dup, dup + 32), raw);

  // The mask-name list of 32 names of 41 bytes.
  raw = dbsample::orgRecord(0, org.maskNameRec);
  ASSERT_EQ(raw.size(), 1312u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&raw[41])), "maska skrocona");
}

// The stored record has 100 rows of eight words from offset 6, so the status names begin at 6 + 16
// * 100 = 1606. Word 2 of row 5 is at 6 + 80 + 4 = 90. Reading converts version 2 in memory only;
// the file changes when ZAPstdw writes the record back.
TEST_F(DescTest, LoanStandardsOfVersionTwoComeBackAsVersionThree) {
  ASSERT_EQ(CZYTopi(0, 0), 0);
  Bytes raw = dbsample::orgRecord(0, OPIorg.loanRec);
  ASSERT_EQ(raw.size(), 1866u);
  EXPECT_EQ(le16(raw, 0), 2);
  EXPECT_EQ(le16(raw, 6 + 16 * 5 + 4), 52);
  EXPECT_EQ(std::memcmp(&raw[1606], "wolna", 5), 0);

  ASSERT_EQ(CZYTstdw(0), 0);
  EXPECT_EQ(OPIstd.version, 3);
  EXPECT_EQ(OPIstd.setting2, 5);
  EXPECT_EQ(OPIstd.rows[5][2], 52);
  // The last word of the last row, at 1604 in the record, right before the names; a row table read
  // short or shifted would show here.
  EXPECT_EQ(OPIstd.rows[99][7], 997);
  for (const auto& name : OPIstd.statusNames) {
    // Conversion empties a name by zeroing its first byte alone: wolna keeps its olna behind the
    // zero.
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(std::memcmp(name + 1, "olna", 4), 0);
  }
  // Written back, the record is a version 3 record with the rows kept.
  ZAMbaz(0);
  openKat('w');
  // Reads the OrgRecord again for the reopened slot; OPIstd still holds the converted standards
  // that are written next.
  ASSERT_EQ(CZYTopio(0), 0);
  ASSERT_EQ(ZAPstdw(0, 1), 0);
  raw = dbsample::orgRecord(0, OPIorg.loanRec);
  EXPECT_EQ(le16(raw, 0), 3);
  EXPECT_EQ(le16(raw, 6 + 16 * 5 + 4), 52);
  EXPECT_EQ(raw[1606], 0);
}

TEST_F(DescTest, VersionOneStandardsAreRearranged) {
  OPIstd = LoanStandards{};
  OPIstd.version = 1;
  // Each word gets its own offset times 100, so a value found later tells where it came from: 1000
  // at offset 2 was moved from 10, 200 at offset 6 from 2, and 1800 at offset 20 from 18.
  for (int off = 2; off <= 20; off += 2) *loanWord(OPIstd, off) = static_cast<int16_t>(off * 100);
  OPIstd.rows[1][0] = 42;
  std::memcpy(OPIstd.statusNames[3], "stara", 5);
  REOstdw();
  EXPECT_EQ(OPIstd.version, 3);
  EXPECT_EQ(*loanWord(OPIstd, 2), 1000);
  EXPECT_EQ(*loanWord(OPIstd, 4), 0);
  EXPECT_EQ(*loanWord(OPIstd, 6), 200);
  EXPECT_EQ(*loanWord(OPIstd, 10), 600);
  EXPECT_EQ(*loanWord(OPIstd, 14), 1200);
  EXPECT_EQ(*loanWord(OPIstd, 20), 1800);
  EXPECT_EQ(OPIstd.rows[1][0], 0);
  EXPECT_EQ(OPIstd.statusNames[3][0], 0);
}

TEST_F(DescTest, MissingOptionalRecordsGiveMinusOneSilently) {
  ASSERT_EQ(CZYTopio(0), 0);
  // A record number of 0 means the record does not exist. Only the copy in memory is changed, so
  // the readers must go by OPIorg and not by the file, which still has all four records.
  OPIorg.sortRec = OPIorg.questionRec = OPIorg.macroRec = OPIorg.loanRec = 0;
  // Marks that the calls must treat differently: the dash has to survive, since a missing record
  // shows no message, while the x has to go, since CZYTopim empties the text buffer even when
  // there is nothing to read.
  std::strcpy(BLAtek, "-");
  HLPbuf[0] = 'x';
  EXPECT_EQ(CZYTopir(0), -1);
  EXPECT_EQ(CZYTopip(0), -1);
  EXPECT_EQ(CZYTopim(0), -1);
  EXPECT_EQ(HLPbuf[0], 0);
  EXPECT_EQ(CZYTstdw(0), -1);
  // With no record to read, CZYTstdw still leaves usable standards behind: version 3 with empty
  // rows.
  EXPECT_EQ(OPIstd.version, 3);
  EXPECT_EQ(OPIstd.rows[0][0], 0);
  EXPECT_EQ(dbtest::lastMessage(), "-");
}

// A record changed on the disk, and the reader that must refuse it.
struct BadRecord {
  const char* name;
  // When this is null, mask decides: 0 or more picks that mask's record, and -1 picks record 5,
  // the OrgRecord itself.
  int32_t OrgRecord::*record;  // nullptr: record 5
  int mask;                    // for mask records
  // May change the length as well as the content.
  std::function<void(Bytes&)> spoil;
  std::function<int()> read;
  const char* message;
};

int32_t maskRecord(int m) {
  return OPIorg.maskRec[m];
}

class BadRecordTest : public DescTest, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(BadRecordTest, IsRefusedWithItsMessage) {
  const BadRecord& c = GetParam();
  ASSERT_EQ(CZYTopio(0), 0);
  // The number has to be fetched while the good description is loaded, before the slot is closed
  // and the record spoiled.
  int32_t rec = c.record ? OPIorg.*c.record : (c.mask >= 0 ? maskRecord(c.mask) : 5);
  Bytes b = dbsample::orgRecord(0, rec);
  ASSERT_FALSE(b.empty());
  c.spoil(b);
  ZAMbaz(0);
  dbsample::rewriteOrgRecord("kat", rec, b);
  openKat('r');
  // Skipped when the OrgRecord itself is the spoiled one, because reading it is then the call
  // under test.
  if (c.record || c.mask >= 0) {
    ASSERT_EQ(CZYTopio(0), 0);
  }
  // The structure is loaded first, so that a mask is refused for its own damage and not for want
  // of a structure to match.
  if (c.mask > 0) {
    ASSERT_EQ(CZYTopis(0), 0);
  }
  std::strcpy(BLAtek, "-");
  EXPECT_EQ(c.read(), -1);
  EXPECT_EQ(dbtest::lastMessage(), c.message);
}

// Adds one zero byte and leaves the content whole, so that only a check of the exact length can
// refuse the record.
void grow(Bytes& b) { b.push_back(0); }

// The offsets follow the layouts checked above. In StructureIndexBeyondTable, 2 + 6 * 3 + 1 = 21
// is the index entry of element 3, set to 64 where the last valid entry is 63. In IndexKeyTooLong,
// 6 + 20 * 2 + 16 = 62 is the key length of entry 2. DuplicateCount asks for 11 entries where the
// record has room for ten. A case's name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Readers, BadRecordTest,
    ::testing::Values(
        BadRecord{"OrgShort", nullptr, -1, [](Bytes& b) { b.pop_back(); }, [] { return CZYTopio(0); },
                  MZ("Zbiór ORG jest niepoprawny")},
        // No record number, stored as it is or negated, is -2^31.
        BadRecord{"OrgMaskNumberMinimum", nullptr, -1,
                  [](Bytes& b) {
                    // Little-endian 0x80000000. Mask numbers may be stored negated, and this one
                    // has no positive counterpart in 32 bits, so it could not be turned back.
                    const uint8_t minimum[4] = {0x00, 0x00, 0x00, 0x80};  // mask 3
                    std::copy(minimum, minimum + 4, b.begin() + 128 + 4 * 3);
                  },
                  [] { return CZYTopio(0); },
                  MZ("Zbiór ORG jest niepoprawny")},
        BadRecord{"StructureLength", &OrgRecord::structRec, -1, grow, [] { return CZYTopis(0); },
                  MZ("Niepoprawny opis struktury dokumentu")},
        BadRecord{"StructureIndexBeyondTable", &OrgRecord::structRec, -1, [](Bytes& b) { b[2 + 6 * 3 + 1] = 64; },
                  [] { return CZYTopis(0); }, MZ("Niepoprawny opis struktury dokumentu")},
        BadRecord{"StructureNegativeCount", &OrgRecord::structRec, -1,
                  [](Bytes& b) { dbsample::setLe16(b, 0, -1); }, [] { return CZYTopis(0); },
                  MZ("Niepoprawny opis struktury dokumentu")},
        BadRecord{"MaskLength", nullptr, 1, grow, [] { return CZYTopin(0, 1); },
                  MZ("Niepoprawna maska (wykonaj NUX, Shift + F9, F7)")},
        BadRecord{"MaskNameTooLong", nullptr, 1, [](Bytes& b) { b[44 + 18 * 4 + 3] = 13; },
                  [] { return CZYTopin(0, 1); }, MZ("Niepoprawna maska (wykonaj NUX, Shift + F9, F7)")},
        BadRecord{"IndexLength", &OrgRecord::indexRec, -1, grow, [] { return CZYTopii(0, &OPIind1); },
                  MZ("Niepoprawny opis indeksów (wykonaj NUX, Shift + F9, F7)")},
        BadRecord{"IndexKeyTooLong", &OrgRecord::indexRec, -1, [](Bytes& b) { dbsample::setLe16(b, 6 + 20 * 2 + 16, 73); },
                  [] { return CZYTopii(0, &OPIind1); }, MZ("Niepoprawny opis indeksów (wykonaj NUX, Shift + F9, F7)")},
        BadRecord{"IndexCountBeyondTable", &OrgRecord::indexRec, -1,
                  [](Bytes& b) {
                    // The length is made to agree with the count of 65, so the refusal comes from
                    // the table's 64 entries and not from a length mismatch.
                    b.resize(6 + 20 * 65);
                    dbsample::setLe16(b, 4, 65);
                  },
                  [] { return CZYTopii(0, &OPIind1); }, MZ("Niepoprawny opis indeksów (wykonaj NUX, Shift + F9, F7)")},
        BadRecord{"SortKeyElementBeyondStructure", &OrgRecord::sortRec, -1,
                  [](Bytes& b) { dbsample::setLe16(b, 72 + 40, 0x4000 + 10000); }, [] { return CZYTopir(0); },
                  MZ("Niepoprawny opis kluczy sortowania (wykonaj NUX, Shift + F9, F7)")},
        BadRecord{"SortKeysLength", &OrgRecord::sortRec, -1, grow, [] { return CZYTopir(0); },
                  MZ("Niepoprawny opis kluczy sortowania (wykonaj NUX, Shift + F9, F7)")},
        BadRecord{"QuestionRows", &OrgRecord::questionRec, -1, [](Bytes& b) { b[116] = 16; },
                  [] { return CZYTopip(0); }, MZ("Niepoprawny opis pytań (wykonaj NUX, Shift + F9, F7)")},
        BadRecord{"MacroDirectoryLength", &OrgRecord::macroRec, -1, [](Bytes& b) { b.pop_back(); },
                  [] { return CZYTopim(0); }, MZ("Niepoprawny opis makrooperacji")},
        BadRecord{"DuplicateCount", &OrgRecord::dupRec, -1, [](Bytes& b) { dbsample::setLe16(b, 0, 11); },
                  [] { return CZYTdup(0); }, MZ("Nie można odczytać opisu duplikatów")},
        BadRecord{"DuplicateElement", &OrgRecord::dupRec, -1, [](Bytes& b) { dbsample::setLe16(b, 2, -2); },
                  [] { return CZYTdup(0); }, MZ("Nie można odczytać opisu duplikatów")}),
    [](const ::testing::TestParamInfo<BadRecord>& i) { return std::string(i.param.name); });

TEST_F(DescTest, AMaskOfAnotherElementCountLeavesTheMaskList) {
  ASSERT_EQ(CZYTopio(0), 0);
  Bytes b = dbsample::orgRecord(0, OPIorg.maskRec[1]);
  // Removing one element's 18 bytes and lowering the count at offset 2 leaves a mask that is
  // consistent in itself and disagrees only with the structure. Such a mask is dropped without a
  // message, whereas a mask of the wrong length is refused with one.
  b.resize(b.size() - 18);
  dbsample::setLe16(b, 2, dbsample::kElements - 1);
  int32_t rec = OPIorg.maskRec[1];
  ZAMbaz(0);
  dbsample::rewriteOrgRecord("kat", rec, b);
  openKat('r');
  std::strcpy(BLAtek, "-");
  ASSERT_EQ(CZYTopi(0, 0), 0);
  EXPECT_EQ(OPIorg.maskRec[1], 0);
  EXPECT_EQ(limas, 1);
  EXPECT_EQ(dbtest::lastMessage(), "-");
}

// Writing back a description read with a mask left out keeps that mask's
// record in the OrgRecord; writing or deleting the mask itself ends that.
TEST_F(DescTest, AMaskLeftOutKeepsItsRecordWhenTheOrgRecordIsWritten) {
  ASSERT_EQ(CZYTopio(0), 0);
  Bytes b = dbsample::orgRecord(0, OPIorg.maskRec[1]);
  b.resize(b.size() - 18);
  dbsample::setLe16(b, 2, dbsample::kElements - 1);
  const int32_t rec = OPIorg.maskRec[1];
  ZAMbaz(0);
  dbsample::rewriteOrgRecord("kat", rec, b);
  openKat('w');
  ASSERT_EQ(CZYTopi(0, 0), 0);
  ASSERT_EQ(OPIorg.maskRec[1], 0);
  // maskRec[1] is 0 in memory at this point, yet the stored OrgRecord must keep the number at 128
  // + 4, or the mask's record would remain in the file with nothing naming it.
  ASSERT_EQ(ZAPopio(0, 1), 0);
  EXPECT_EQ(OPIorg.maskRec[1], 0) << "the record stays out of memory";
  Bytes raw = dbsample::orgRecord(0, 5);
  EXPECT_EQ(le32(raw, 128 + 4), rec);
  EXPECT_EQ(dbsample::orgRecord(0, rec), b);
  // Deleted as a mask: no longer named.
  ASSERT_EQ(CZYTopi(0, 0), 0);
  // The read has set the number to 0 again, so it is put back by hand to give ZAPopin a mask to
  // delete. After that the next ZAPopio must store 0 and not bring the old number back.
  OPIorg.maskRec[1] = rec;
  ASSERT_EQ(ZAPopin(0, 2, 1), 0);
  ASSERT_EQ(ZAPopio(0, 1), 0);
  raw = dbsample::orgRecord(0, 5);
  EXPECT_EQ(le32(raw, 128 + 4), 0);
}

TEST_F(DescTest, AMaskBarredByTheListEntryKeepsItsRecordWhenTheOrgRecordIsWritten) {
  ZAMbaz(0);
  openKat('w');
  ASSERT_EQ(CZYTopio(0), 0);
  const int32_t rec = OPIorg.maskRec[1];
  // Without this, a sample lacking mask 1 would pass the last comparison as 0 equal to 0.
  ASSERT_GT(rec, 0);
  MISTA[1] = 1;
  EXPECT_EQ(CZYTopi(0, 0), 0);
  EXPECT_EQ(OPIorg.maskRec[1], 0);
  EXPECT_EQ(ZAPopio(0, 1), 0);
  // The bar is lifted before the OrgRecord is read again, so the number seen then is what the file
  // holds.
  MISTA[1] = 0;
  ASSERT_EQ(CZYTopio(0), 0);
  EXPECT_EQ(OPIorg.maskRec[1], rec);
}

// With no mask left to show, CZYTopi fails with a message, unlike the single barred mask above,
// which it leaves out while still returning 0.
TEST_F(DescTest, MasksAllBarredByTheListEntryRefuseTheDatabase) {
  std::memset(MISTA, 1, sizeof MISTA);
  EXPECT_EQ(CZYTopi(0, 0), -1);
  EXPECT_EQ(dbtest::lastMessage(), MZ("Wszystkie maski są niedozwolone"));
}

// With forced macro 5 the mask numbers are negated in the file alone: ZAPopio must leave the
// positive ones in memory, and CZYTopio must turn the sign back. The sample's forced macro 55,
// checked in the first test, leaves them as they are.
TEST_F(DescTest, ForcedMacroBarringOlderVersionsStoresMaskNumbersNegated) {
  ZAMbaz(0);
  openKat('w');
  ASSERT_EQ(CZYTopi(0, 0), 0);
  int32_t m1 = OPIorg.maskRec[1];
  OPIorg.forcedMacro = 5;
  ASSERT_EQ(ZAPopio(0, 1), 0);
  EXPECT_EQ(OPIorg.maskRec[1], m1);
  Bytes raw = dbsample::orgRecord(0, 5);
  EXPECT_EQ(le32(raw, 128 + 4), -m1);
  ASSERT_EQ(CZYTopio(0), 0);
  EXPECT_EQ(OPIorg.maskRec[1], m1);
  EXPECT_EQ(MACnrAC, 5);
}

TEST_F(DescTest, NewerLoanStandardsAreKeptOlderDamagedOnesDeleted) {
  ZAMbaz(0);
  openKat('w');
  ASSERT_EQ(CZYTopio(0), 0);
  int32_t rec = OPIorg.loanRec;
  Bytes b = dbsample::orgRecord(0, rec);
  // Raises the version from 2 to 4, above the 3 this code writes. The slot is open for writing, so
  // the record could be deleted, and the checks show that it stays byte for byte.
  dbsample::setLe16(b, 0, 4);
  ASSERT_EQ(PUTREC(id[0][2], rec, b.data(), static_cast<int32_t>(b.size())), 0);
  EXPECT_EQ(CZYTstdw(0), -1);
  EXPECT_EQ(dbtest::lastMessage(), MZ("Nie można odczytać standardów wypożyczeń"));
  EXPECT_EQ(OPIorg.loanRec, rec);
  EXPECT_EQ(dbsample::orgRecord(0, rec), b);

  // A version 3 record of the wrong length is deleted.
  dbsample::setLe16(b, 0, 3);
  b.pop_back();
  ASSERT_EQ(PUTREC(id[0][2], rec, b.data(), static_cast<int32_t>(b.size())), 0);
  // Both halves expect the same text, so the earlier one is wiped out; otherwise it would satisfy
  // the check without a new message.
  std::strcpy(BLAtek, "-");
  EXPECT_EQ(CZYTstdw(0), -1);
  EXPECT_EQ(dbtest::lastMessage(), MZ("Nie można odczytać standardów wypożyczeń"));
  EXPECT_EQ(OPIorg.loanRec, 0);
  // orgRecord gives no bytes for a deleted record.
  EXPECT_TRUE(dbsample::orgRecord(0, rec).empty());
}

TEST_F(DescTest, AnotherSlotAppendsItsIndexesAfterSlotZero) {
  ASSERT_EQ(CZYTopi(0, 0), 0);
  // The name buffer as a caller lays it out: the name, and no directories
  // at 100 and 200 (slot 0's paths there would be taken for them).
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, 300);
  std::strcpy(nb, "kat");
  ASSERT_EQ(USTnazB(1), 7);
  ASSERT_EQ(OTWbaz0(2, 'r', 'r', 'r'), 0);
  llind[2] = 64;
  ASSERT_EQ(CZYTopi(2, 0), 0);
  // Slot 0 fills entries 0 to 4. Slot 2 adds its four indexes as 5 to 8 without its hierarchy
  // entry, giving 5 + 4 = 9 in the table and 4 + 4 = 8 in the list.
  EXPECT_EQ(OPIind.count, 9);
  ASSERT_EQ(OPIindI.count, 8);
  for (int i = 4; i < 8; ++i) {
    EXPECT_EQ(OPIindI.slot[i], 2);
    EXPECT_EQ(OPIindI.index[i], 5 + (i - 4));
  }
  // Slot 2's entries were appended in display order.
  EXPECT_EQ(std::string(OPIind.e[5].name, 5), "autor");
  EXPECT_EQ(std::string(OPIind.e[8].name, 5), "hasla");
  // The limit falls from 64 to the number of indexes the slot really added.
  EXPECT_EQ(llind[2], 4);
  ZAMbaz(2);
}

TEST_F(DescTest, PreferredIndexesOfTheListEntryComeFirst) {
  // The list entry's preferred indexes: positions 3 and 1 of the run, with
  // the copy modes P (2) and X (5); position 9 and a repeat are dropped.
  BUFOR[280] = 4;
  // Byte 280 is the count, the positions follow from 281 and the copy modes from 321. All lie
  // within the 400 bytes that openKat clears, so they must be set after it and before CZYTopi.
  BUFOR[281] = 3;
  BUFOR[282] = 1;
  BUFOR[283] = 9;
  BUFOR[284] = 3;
  BUFOR[321] = 2;
  BUFOR[322] = 5;
  ASSERT_EQ(CZYTopi(0, 0), 0);
  // Display order gives AU TY NR HA (entries 2 3 1 4); NR first, then AU.
  ASSERT_EQ(OPIindI.count, 4);
  // Positions count from 1 in the display order 2 3 1 4: position 3 is entry 1, position 1 is
  // entry 2, and the entries not preferred, 3 and 4, follow in their old order.
  EXPECT_EQ(std::vector<int>(OPIindI.index, OPIindI.index + 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(OPIindI1[0], 2);
  EXPECT_EQ(OPIindI1[1], 5);
  EXPECT_EQ(OPIindI1[2], 0);
}

TEST_F(DescTest, ReadOnlyAccessOffersOnlyTheEntrysIndexCount) {
  wskop1 = 'r';
  llind[0] = 2;
  ASSERT_EQ(CZYTopi(0, 0), 0);
  // The limit cuts the display order 2 3 1 4 after its first two.
  EXPECT_EQ(OPIindI.count, 2);
  EXPECT_EQ(std::vector<int>(OPIindI.index, OPIindI.index + 2), (std::vector<int>{2, 3}));
}

// CZYTopi loads mask 0 here, while mask 1, the sort keys and the loan standards are not read. The
// copy must therefore hold 0 for their record numbers; numbers carried over from kat would name
// records that were never written to the new file.
TEST_F(DescTest, CopyingTheDescriptionToSlotOneWritesOnlyWhatItHolds) {
  ASSERT_EQ(CZYTopi(0, 0), 0);
  char* nb = reinterpret_cast<char*>(BUFOR);
  std::memset(nb, 0, 300);
  std::strcpy(nb, "kopia");
  ASSERT_EQ(USTnazB(1), 0);
  DLrec = 246;
  ASSERT_EQ(MAKbaz(), 0);
  // The letters are for the .org, .baz and .ind files, in that order.
  ASSERT_EQ(OTWbaz0(1, 'b', 'r', 'w'), 0);
  ASSERT_EQ(ZAPopiX(), 0);
  ZAMbaz(1);
  ASSERT_EQ(OTWbaz0(1, 'r', 'r', 'r'), 0);
  ASSERT_EQ(CZYTopi1(1, 0), 0);
  EXPECT_EQ(OPIorg.maskRec[1], 0);
  EXPECT_EQ(OPIorg.sortRec, 0);
  EXPECT_EQ(OPIorg.loanRec, 0);
  EXPECT_EQ(OPIstr.count, dbsample::kElements);
  EXPECT_EQ(CZYTopir(1), -1);
  ZAMbaz(1);
}

// A macro directory entry as stored: the record number of its text in
// five characters, written right-aligned with blanks ("%5d"), and its name.
struct MacroEntryCase {
  const char* record;
  const char* name;
  int32_t text;
  bool named;
};

// Only the name decides whether an entry holds a macro: a record number without a name does not
// count, while a name with a blank number does and gives text record 0.
TEST(MacroEntryRead, TheTextsRecordAndWhetherTheEntryHoldsAMacro) {
  const MacroEntryCase cases[] = {
      {"   20", "Makro", 20, true},
      {"12345", "M", 12345, true},
      {"     ", "Makro", 0, true},
      {"   20", "", 20, false},
      {"\0\0\0\0\0", "", 0, false},
  };
  for (const MacroEntryCase& c : cases) {
    MacroEntry e;
    std::memcpy(e.record, c.record, 5);
    // Stored names are padded with blanks and not terminated, so the name is copied over the
    // blanks without its zero.
    std::memset(e.name, ' ', sizeof e.name);
    std::memcpy(e.name, c.name, std::strlen(c.name));
    EXPECT_EQ(macroTextRecord(e), c.text) << c.record;
    EXPECT_EQ(macroNamed(e), c.named) << c.name;
  }
  // A name of zero bytes counts as empty too, not only one of blanks.
  MacroEntry zeros;
  std::memset(&zeros, 0, sizeof zeros);
  EXPECT_FALSE(macroNamed(zeros));
}

}  // namespace

}  // namespace db_desc_test
