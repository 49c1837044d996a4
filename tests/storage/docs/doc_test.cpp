// Documents: the stored form byte for byte, reading, damaged records,
// writing with the automatic numbering, deleting and the change log.
#include <cerrno>
#include <cstring>
#include <string>

#include "console/MENU.h"
#include "docstest.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"
#include "storage/blockfile.h"
#include "tests/support/fixture.h"

namespace docs_doc_test {

using docstest::DocsTest;
using storetest::Bytes;

namespace {

// The elements are numbered in this order: 0 is 245, 1 its a, 2 its b, 3 is 650 and 4 its x. The
// tests below use these numbers directly.
const char* kBase =
    "field 245\n"
    "sub a\n"
    "sub b\n"
    "field 650\n"
    "sub x\n";

// Collects the text that starts at pos in BUFOR1, without its end mark. There is no other bound,
// so pos must come from an entry of a document that was read or loaded.
std::string text(int32_t pos) {
  std::string s;
  while (BUFOR1[pos] != kTextEnd) s += static_cast<char>(BUFOR1[pos++]);
  return s;
}

// Fetches the stored bytes through GETREC, past the document reader, so that the stored form can
// be checked independently of CZYTbaz. An error gives an empty vector.
Bytes rawRecord(int32_t n) {
  Bytes b(70000);
  int32_t len = static_cast<int32_t>(b.size());
  if (GETREC(id[0][0], n, b.data(), &len) != 0) return {};
  b.resize(static_cast<size_t>(len));
  return b;
}

// Appends the low width bytes of v, lowest first. Negative values keep their two's complement
// form: -7 in four bytes is F9 FF FF FF.
void le(Bytes& b, int64_t v, int width) {
  for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

class Docs : public DocsTest {
 protected:
  // extra is appended to the base definition and may hold a number statement, documents or both.
  // The database stays open in slot 0 for writing.
  void make(const std::string& extra = "") {
    ASSERT_EQ(qelfix::build("kat", std::string(kBase) + extra), "");
    ASSERT_EQ(qelfix::open("kat", 'w'), 0);
  }
  // Puts the document in the global record buffer only; a PISZbaz call has to follow to store it.
  void loadDoc(const std::string& lines) {
    qelfix::Document d;
    qelfix::parseDocument(lines, d);
    ASSERT_TRUE(qelfix::load(d));
  }
};

TEST_F(Docs, WorkedExampleIsStoredByteForByteAndReadBack) {
  make();
  // Three entries and 40 text bytes: a record of 40 + 18 + 22 = 80 bytes.
  const std::string texts = std::string("Pan Tadeusz, czyli \xFD") + "ostatni zajazd na L\xFD";
  ASSERT_EQ(texts.size(), 40u);
  std::memcpy(BUFOR1, texts.data(), 40);
  BUFmy1 = 40;
  OPIdok1.h = DocumentHeader{{'2', '4', '0', '3', '0', '5'}, {'2', '4', '0', '4', '0', '1'}, 3, -7, 3};
  // Field 245 and its subfield a both start at position 0, since a field has no text of its own;
  // subfield b starts after the first 20 bytes.
  OPIdok1.e[0] = ElementEntry{0, 0};
  OPIdok1.e[1] = ElementEntry{1, 0};
  OPIdok1.e[2] = ElementEntry{2, 20};
  ASSERT_EQ(PISZbaz(0, 0), 0);
  const int32_t n = nrdok;

  // The expected record is the texts, then the entries of 6 bytes each (element in 4, position in
  // 2), then the 22-byte header: two dates of 6, the count in 2, superior and subordinates in 4
  // each. The header stands last, so its place follows from the record's length.
  Bytes want(texts.begin(), texts.end());
  for (const auto& [el, pos] : {std::pair<int, int>{0, 0}, {1, 0}, {2, 20}}) {
    le(want, el, 4);
    le(want, pos, 2);
  }
  for (char c : std::string("240305240401")) want.push_back(static_cast<uint8_t>(c));
  le(want, 3, 2);
  le(want, -7, 4);
  le(want, 3, 4);
  ASSERT_EQ(want.size(), 80u);
  EXPECT_EQ(rawRecord(n), want);

  // Spoils the buffer and the header first, so that the values checked below can only come from
  // the read.
  std::memset(BUFOR1, 'z', 200);
  std::memset(&OPIdok1, 0, sizeof OPIdok1.h);
  ASSERT_EQ(CZYTbaz(0, n), 0);
  EXPECT_EQ(BUFmy1, 40);
  EXPECT_EQ(NRbazy, 0);
  EXPECT_EQ(OPIdok1.h.count, 3);
  EXPECT_EQ(OPIdok1.h.superior, -7);
  EXPECT_EQ(OPIdok1.h.subordinates, 3);
  EXPECT_EQ(std::string(OPIdok1.h.entryDate, 6), "240305");
  EXPECT_EQ(std::string(OPIdok1.h.modDate, 6), "240401");
  EXPECT_EQ(OPIdok1.e[1].element, 1);
  EXPECT_EQ(OPIdok1.e[2].element, 2);
  EXPECT_EQ(OPIdok1.e[2].position, 20);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1), 40), texts);
  // The bytes behind the text were 'z' before the read, so this shows that CZYTbaz blanks the area
  // after the text.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR1) + 40, 40), std::string(40, ' '));
}

// The results told apart here are 0 for a document read, 1 for a number inside the file that holds
// no document, and -1 for a number outside it.
TEST_F(Docs, ReadResultsForMissingDeletedAndOutsideNumbers) {
  make("doc\n245 $a jeden\ndoc\n245 $a dwa\n");
  const int32_t one = qelfix::built()[0], two = qelfix::built()[1];
  EXPECT_EQ(CZYTbaz(0, 0), -1);
  EXPECT_EQ(CZYTbaz(0, two + 1), -1);
  EXPECT_EQ(CZYTbaz(0, 1), 1);  // a free block of the new file
  EXPECT_EQ(CZYTbaz(0, two), 0);
  EXPECT_EQ(text(OPIdok1.e[1].position), "dwa");
  EXPECT_EQ(USUZbaz(0, two), 0);
  EXPECT_EQ(CZYTbaz(0, two), 1);
  // With slot -1 the number comes from nrdok and the second argument is not used, so document one
  // is read and not 99.
  nrdok = one;
  EXPECT_EQ(CZYTbaz(-1, 99), 0);
  EXPECT_EQ(text(OPIdok1.e[1].position), "jeden");
}

// Records whose trailer does not describe them read as unreadable, are
// reported, and a scan steps over them.
TEST_F(Docs, DamagedRecordsAreReportedAndSkippedByTheScan) {
  make("doc\n245 $a pierwszy\n");
  struct Case {
    const char* what;
    Bytes record;
  };
  // A record of exactly the header's size has no room for entries or text.
  Bytes shortRec(22, ' ');
  Bytes badCount(30, 'x');
  // The header starts 22 bytes before the end, at 8 in a record of 30, and the count follows the
  // two dates, 12 bytes further on.
  badCount[30 - 22 + 12] = 0xFF;  // count -1
  badCount[30 - 22 + 13] = 0xFF;
  Bytes tooMany(30, 'x');
  // Low byte first: 0x4E20 is 20000, far more entries than a record of 30 bytes can hold.
  tooMany[30 - 22 + 12] = 0x20;  // 20000 entries
  tooMany[30 - 22 + 13] = 0x4E;
  // Two entries of 6 bytes and the header make up all 34 bytes, so the text length comes out as 0.
  Bytes noText(22 + 12, 'x');
  noText[12 + 12] = 2;  // two entries fill all before the header
  noText[12 + 13] = 0;
  const Case cases[] = {{"22 bytes", shortRec}, {"count -1", badCount}, {"count 20000", tooMany},
                        {"no text", noText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t bad = 0;
    // ADDREC stores the bytes as they are; PISZbaz would build a proper trailer of its own.
    ASSERT_EQ(ADDREC(id[0][0], &bad, c.record.data(), static_cast<int32_t>(c.record.size()), 1), 0);
    // A good document is written behind each damaged one, so that the scan has something to stop
    // at.
    loadDoc("245 $a za nim\n");
    ASSERT_EQ(PISZbaz(0, 0), 0);
    const int32_t good = nrdok;
    docstest::clearMessage();
    EXPECT_EQ(CZYTbaz(0, bad), 1);
    EXPECT_EQ(docstest::lastMessage(), 660);
    nrdok = bad;
    // The scan starts from the number in nrdok, passes the damaged record and leaves the number of
    // the document it found in nrdok.
    EXPECT_EQ(CZYTbaz1(), 0);
    EXPECT_EQ(nrdok, good);
    EXPECT_EQ(text(OPIdok1.e[1].position), "za nim");
  }
}

TEST_F(Docs, ABrokenBlockChainSpoilsOneDocumentOnly) {
  // The 700 characters make document 1 longer than one block, which the check of b1.next confirms.
  // The file is changed on disk before it is opened.
  ASSERT_EQ(qelfix::build("kat", std::string(kBase) + "doc\n245 $a " + std::string(700, 'd') +
                                     "\ndoc\n245 $a drugi\ndoc\n245 $a trzeci\n"),
            "");
  // Point the second block of document 1 at the first block of document 3.
  Bytes f = storetest::readFile("KAT.BAZ");
  const int L = storetest::rawHeader(f).L;
  storetest::RawBlock b1 = storetest::rawBlock(f, qelfix::built()[0], L);
  ASSERT_GT(b1.next, 0);
  const std::vector<int32_t> nums = qelfix::built();
  storetest::setLe32(f, static_cast<size_t>(blockOffset(b1.next, L) + 4), nums[2]);
  storetest::writeFile("KAT.BAZ", f);
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  docstest::clearMessage();
  EXPECT_EQ(CZYTbaz(0, nums[0]), 1);
  EXPECT_EQ(docstest::lastMessage(), 660);
  // The scan has to go on from the spoiled document to the second one, which its broken chain does
  // not touch.
  nrdok = nums[0];
  EXPECT_EQ(CZYTbaz1(), 0);
  EXPECT_EQ(nrdok, nums[1]);
  EXPECT_EQ(text(OPIdok1.e[1].position), "drugi");
}

TEST_F(Docs, TooLongDocumentIsRefusedBeforeWriting) {
  make();
  loadDoc("245 $a x\n");
  // The two entries are 245 and its a, 12 bytes together. The total equals DLBUF exactly and is
  // already refused, so the limit itself is too long.
  BUFmy1 = DLBUF - 22 - 12;  // texts + 2 entries + header = DLBUF
  docstest::clearMessage();
  EXPECT_EQ(PISZbaz(0, 0), -3);
  EXPECT_EQ(docstest::lastMessage(), 665);
  EXPECT_EQ(nrdok, 0);
}

// A placeholder is the symbol followed by as many marks as the number has digits: underscores take
// the next number, # signs repeat the last one given. With J=Y a placeholder one mark short also
// counts, and the number then covers the symbol's last letter: NR____ becomes N01234.
struct NumberCase {
  const char* what;
  const char* def;     // number statement
  const char* typed;   // the text of 245 $a
  int shift;           // J=Y
  int noNumbers;       // I=#
  const char* stored;  // the text as written
  int32_t next;        // the counter's next number afterwards
  // The message expected after the write, 0 for none. Even with 627 the document is written, with
  // its placeholder left as typed.
  int message;
};

const NumberCase kNumbers[] = {
    {"next number", "number NR 5 1234", "NR_____", 0, 0, "NR01234", 1235, 0},
    {"next then last", "number NR 5 1234", "NR_____ i NR#####", 0, 0, "NR01234 i NR01234", 1235, 0},
    {"last alone", "number NR 5 1234", "NR#####", 0, 0, "NR01233", 1234, 0},
    {"two next", "number NR 5 9", "NR_____ NR_____", 0, 0, "NR00009 NR00010", 11, 0},
    {"short placeholder", "number NR 5 1234", "NR____", 0, 0, "NR____", 1234, 0},
    {"short placeholder with J=Y", "number NR 5 1234", "NR____", 1, 0, "N01234", 1235, 0},
    {"long placeholder", "number NR 5 1234", "NR______", 0, 0, "NR______", 1234, 0},
    {"Polish symbol", "number ŻB 2 7", "ŻB__", 0, 0, "ŻB07", 8, 0},
    {"numbering switched off", "number NR 5 1234", "NR_____", 0, 1, "NR_____", 1234, 0},
    // A number with more digits than its placeholder is refused, never cut
    // into a duplicate of an earlier one.
    {"overflow", "number NR 3 123456", "NR___", 0, 0, "NR___", 123456, 627},
    {"last number of the width", "number NR 3 999", "NR___ NR___", 0, 0, "NR999 NR___", 1000, 627},
};

TEST_F(Docs, AutomaticNumbering) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.what);
    // The position in the table gives every case its own database, n0, n1 and so on, so no counter
    // carries over to the next case.
    std::string dbName = std::string("n") + std::to_string(&c - kNumbers);
    ASSERT_EQ(qelfix::build(dbName, std::string(kBase) + c.def + "\n"), "");
    ASSERT_EQ(qelfix::open(dbName, 'w'), 0);
    MENwskIm = c.shift ? kMenImWidePlaceholder : 0;
    MENwskI = c.noNumbers ? kMenINoNumbering : 0;
    loadDoc(std::string("245 $a ") + c.typed + "\n");
    docstest::clearMessage();
    ASSERT_EQ(PISZbaz(0, 0), 0);
    EXPECT_EQ(docstest::lastMessage(), c.message);
    // The counter is kept above the low four bits of symboN: 1235 is stored as 19760 plus those
    // bits. The bits are taken from the value itself, so only the counter is compared.
    EXPECT_EQ(symboN[0], c.next * 16 + (symboN[0] & 15));
    ASSERT_EQ(CZYTbaz(0, nrdok), 0);
    EXPECT_EQ(text(OPIdok1.e[1].position), qelfix::mz(c.typed).empty() ? "" : qelfix::mz(c.stored));
    qelfix::close();
    // The counter reaches the file's header at the close.
    ASSERT_EQ(qelfix::open(dbName, 'r'), 0);
    EXPECT_EQ(symboN[0] / 16, c.next);
    qelfix::close();
    MENwskIm = MENwskI = 0;
  }
}

TEST_F(Docs, ChangeLogHasOneLinePerDoneOperation) {
  make();
  MENwskI = kMenIChangeLog;
  loadDoc("245 $a nowy\n");
  ASSERT_EQ(PISZbaz(0, 0), 0);
  const int32_t a = nrdok;
  loadDoc("245 $a drugi\n");
  // A number of -1 adds a new document just as 0 does; only a positive number rewrites an existing
  // one.
  ASSERT_EQ(PISZbaz(0, -1), 0);
  const int32_t b = nrdok;
  EXPECT_GT(b, a);
  // Brings document a back into the record buffer, which still holds the second one, so that the
  // rewrite stores a's own content.
  ASSERT_EQ(CZYTbaz(0, a), 0);
  ASSERT_EQ(PISZbaz(0, a), 0);
  ASSERT_EQ(USUZbaz(0, b), 0);
  // The switch is off for the last write, so five operations leave four lines.
  MENwskI = 0;
  loadDoc("245 $a bez logu\n");
  ASSERT_EQ(PISZbaz(0, 0), 0);
  std::vector<std::string> log = docstest::lines("kat.log");
  ASSERT_EQ(log.size(), 4u);
  const std::pair<char, int> want[] = {{'W', a}, {'W', b}, {'M', a}, {'U', b}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(docstest::logLetter(log[i]), want[i].first) << log[i];
    EXPECT_EQ(docstest::logNumber(log[i]), want[i].second) << log[i];
  }
}

// A write that fails is reported, returns its failure and leaves no line
// in the change log; the numbers it would have taken are not used up.
TEST_F(Docs, FailedWritesAndDeletesReturnFailureAndAreNotLogged) {
  make("number NR 5 10\ndoc\n245 $a jest\n");
  MENwskI = kMenIChangeLog;
  // The fault is tied to the handle of the document file, so writes to other files do not set it
  // off.
  const int h = metrpo[SZUFD(id[0][0])].handle;
  struct Op {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; they get the
    // document's number from qelfix::built().
    int (*run)();
  };
  const Op ops[] = {
      {"new document", [] {
         qelfix::Document d;
         qelfix::parseDocument("245 $a NR_____\n", d);
         qelfix::load(d);
         return PISZbaz(0, 0);
       }},
      {"rewrite", [] {
         // Reads the document again, because the step before left the unsaved NR_____ text in the
         // record buffer.
         CZYTbaz(0, qelfix::built()[0]);
         return PISZbaz(0, qelfix::built()[0]);
       }},
      {"delete", [] { return USUZbaz(0, qelfix::built()[0]); }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.what);
    storetest::FaultPlan plan;
    plan.op = static_cast<int>(plat::FileOp::Write);
    plan.handle = h;
    // The first write to the document file fails, so the operation cannot get any part of its
    // change stored before the error.
    plan.nth = 1;
    plan.err = EIO;
    storetest::installFaults(plan);
    docstest::clearMessage();
    int rc = op.run();
    // The faults are removed before the checks, so that these run on normal file calls.
    storetest::removeFaults();
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(docstest::lastMessage(), 660);
    EXPECT_FALSE(storetest::fileExists("kat.log"));
    // The counter must still be 10 after the failed new document, whose NR_____ would have become
    // NR00010.
    EXPECT_EQ(symboN[0] / 16, 10);
  }
}

TEST_F(Docs, WritesInSearchWithModificationAccessReopenAroundEachWrite) {
  ASSERT_EQ(qelfix::build("kat", kBase), "");
  ASSERT_EQ(qelfix::open("kat", 'c', 1), 0);
  // The mode reads 'r' here and again after the write, so the change of access lasts only as long
  // as the write itself.
  EXPECT_EQ(wskop2, 'r');
  loadDoc("245 $a w dostępie c\n");
  ASSERT_EQ(PISZbaz(0, 0), 0);
  const int32_t n = nrdok;
  EXPECT_EQ(wskop2, 'r');
  // No KAT.BA~ may be left beside the database once the write has ended.
  EXPECT_FALSE(storetest::fileExists("KAT.BA~"));
  ASSERT_EQ(CZYTbaz(0, n), 0);
  EXPECT_EQ(text(OPIdok1.e[1].position), qelfix::mz("w dostępie c"));
  ASSERT_EQ(USUZbaz(0, n), 0);
  EXPECT_EQ(CZYTbaz(0, n), 1);
}

TEST_F(Docs, OtherSlotsAreWrittenWithoutNumberingOrLog) {
  ASSERT_EQ(qelfix::build("aux", std::string(kBase) + "number NR 5 10\n"), "");
  make("number NR 5 10\n");
  MENwskI = kMenIChangeLog;
  char* nb = reinterpret_cast<char*>(BUFOR);
  // USTnazB takes the name from BUFOR, so the area is cleared and filled just before the call.
  std::memset(nb, 0, 300);
  std::strcpy(nb, "aux");
  ASSERT_GE(USTnazB(1), 0);
  ASSERT_EQ(OTWbaz0(1, 'r', 'w', 'r'), 0);
  loadDoc("245 $a NR_____\n");
  ASSERT_EQ(PISZbaz(1, 0), 0);
  ASSERT_EQ(CZYTbaz(1, nrdok), 0);
  EXPECT_EQ(NRbazy, 1);
  // Both databases define NR with the counter at 10, yet the placeholder stays as typed and symboN
  // does not move: numbering belongs to slot 0.
  EXPECT_EQ(text(OPIdok1.e[1].position), "NR_____");
  EXPECT_EQ(symboN[0] / 16, 10);
  EXPECT_FALSE(storetest::fileExists("kat.log"));
  ZAMbaz(1);
}

TEST_F(Docs, ReadingAnotherSlotMapsItsElements) {
  make("doc\n245 $a a1 $b b1\n650 $x x1\n");
  const int32_t one = qelfix::built()[0];
  ASSERT_EQ(CZYTbaz2(0, one, 0), 0);  // the same structure: unchanged
  // One entry for each of the fields 245 and 650 and one for each of their three subfields.
  ASSERT_EQ(OPIdok1.h.count, 5);
  int16_t map[kMaxElements];
  // An element mapped to -1 has no counterpart in the target structure, and its entry is dropped.
  for (int16_t& m : map) m = -1;
  map[0] = 3;
  map[1] = 4;  // 245 a -> 650 x; 245 b and 650 are dropped
  // wskzgo switches the mapping on for slot 0, and OPN points to the table used for it.
  wskzgo[0] = 1;
  OPN[0] = map;
  ASSERT_EQ(CZYTbaz2(0, one, 0), 0);
  ASSERT_EQ(OPIdok1.h.count, 2);
  EXPECT_EQ(OPIdok1.e[0].element, 3);
  EXPECT_EQ(OPIdok1.e[1].element, 4);
  EXPECT_EQ(text(OPIdok1.e[1].position), "a1");
  // With the last argument 1 no entry is dropped: all five stay, and those without the slot's bit
  // in rowMask get element 0, as the entry of subfield b shows.
  OPIstr.el[1].rowMask = 1;  // keepAll: 1 where the element has the slot's bit
  ASSERT_EQ(CZYTbaz2(0, one, 1), 0);
  ASSERT_EQ(OPIdok1.h.count, 5);
  EXPECT_EQ(OPIdok1.e[0].element, 0);
  EXPECT_EQ(OPIdok1.e[1].element, 1);
  EXPECT_EQ(OPIdok1.e[2].element, 0);
  wskzgo[0] = 0;
  // map is a local array, so the global pointer to it has to be cleared before the test returns.
  OPN[0] = nullptr;
  docstest::clearMessage();
  EXPECT_EQ(CZYTbaz2(0, one + 9, 0), -1);
  EXPECT_EQ(docstest::lastMessage(), 340);
}

}  // namespace

}  // namespace docs_doc_test
