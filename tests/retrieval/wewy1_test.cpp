// Exchange files: the expansion of typed file names, document-number list
// files and keystroke-buffer files byte for byte, and the refusal of every
// file of an open database as an output.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "platform/dosfile.h"
#include "retfix.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "tests/support/fixture.h"
#include "tests/support/globals.h"
#include "tests/support/inproc.h"

namespace wewy1_test {

namespace {

std::string slurp(const std::string& name) {
  std::string data;
  plat::read_file(name, data);
  return data;
}

void spit(const std::string& name, const std::string& data) {
  const int h = plat::open(name, O_CREAT | O_WRONLY | O_TRUNC, 0664);
  ASSERT_GE(h, 0);
  ASSERT_EQ(plat::write(h, data.data(), static_cast<uint32_t>(data.size())), static_cast<int32_t>(data.size()));
  EXPECT_EQ(plat::close(h), 0);
}

void setName(const char* name) {
  std::snprintf(NAZbaz, sizeof NAZbaz, "%s", name);
  NAZbazDL = static_cast<int>(std::strlen(NAZbaz));
}

class ExchangeFiles : public ::testing::Test {
 protected:
  ExchangeFiles() {
    qelfix::buffers();
    DAJAREB(1, 1);  // the document list
  }
  void SetUp() override {
    rettest::closeAll();
    saved_ = std::make_unique<qeltest::SavedGlobals>(NAZbaz, NAZbazDL, ROZdom, ROBtmp, LISPOL, LIPlis, BLAtek,
                                                     BufRob, FDwy, FDwe, NrWyst);
    BLAtek[0] = 0;
    LISPOL = 0;
  }
  void TearDown() override {
    qeltest::drop_script();
    plat::set_fault_injector(nullptr);
  }
  void list(const std::vector<int32_t>& numbers) {
    ASSERT_LE(static_cast<int>(numbers.size()), LIPlis);
    LISPOL = static_cast<int>(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) LISTA[i] = numbers[i];
  }
  std::vector<int32_t> held() const { return std::vector<int32_t>(LISTA, LISTA + LISPOL); }

  qeltest::ScratchDir dir_;
  std::unique_ptr<qeltest::SavedGlobals> saved_;
};

// ---- names

struct NameCase {
  const char* typed;
  const char* ext;
  const char* expanded;
};

class NameExpansion : public ExchangeFiles, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameExpansion, AsTheRulesSay) {
  setName("C:\\KAT\\BAZA1");
  std::snprintf(ROZdom, sizeof ROZdom, "%s", GetParam().ext);
  std::snprintf(ROBtmp, sizeof ROBtmp, "%s", GetParam().typed);
  CZYTnaz2();
  CZYTnaz3();
  EXPECT_STREQ(ROBtmp, GetParam().expanded) << GetParam().typed;
}

const NameCase kNames[] = {
    {"@", "buf", "C:\\KAT\\BAZA1.buf"},          // the database's own buffer file
    {"*lista", "zaz", "C:\\KAT\\lista.zaz"},     // the database's directory in front
    {"*lista.txt", "zaz", "C:\\KAT\\lista.txt"}, // an extension of its own is kept
    {"plik.", "buf", "plik"},                    // a final '.' means no extension at all
    {"a.b.txt", "buf", "a.b.txt"},
    {"x.ab", "buf", "x.ab"},      // a '.' among the last four characters
    {"dir.d\\plik", "buf", "dir.d\\plik.buf"},
    {"plik", "", "plik"},         // no default extension
};
INSTANTIATE_TEST_SUITE_P(Names, NameExpansion, ::testing::ValuesIn(kNames));

struct RefusalCase {
  const char* typed;
  bool refused;
};

class NameRefusal : public ExchangeFiles, public ::testing::WithParamInterface<RefusalCase> {};

// Database files are refused by their extension in any case; a refused
// name gives message 1390 and the question again (left here empty).
TEST_P(NameRefusal, DatabaseExtensions) {
  ROZdom[0] = 0;
  rettest::keys(std::string(GetParam().typed) + "\\ENTE \\ESC \\ENTE");
  const int r = CZYTnaz1(14, 5, 0);
  if (GetParam().refused) {
    EXPECT_EQ(r, -1);
    EXPECT_EQ(qeltest::last_message(), 1390);
  } else {
    EXPECT_EQ(r, 0);  // accepted: the file does not exist
    EXPECT_STREQ(ROBtmp, GetParam().typed);
  }
}

const RefusalCase kRefusals[] = {
    {"kat.org", true}, {"KAT.Baz", true}, {"kat.bazz", true}, {"x.IND", true},
    {"kat.or", false}, {"kat.txt", false}, {"a.o", false},
    {"X.BAZ/notatki", false}, {"d:/x.ind/lista", false}, {"x.d/kat.ORG", true},
    // The extension follows the name's last dot: names with no, one and
    // two dots, in folders with and without dots.
    {"kat", false}, {"wynik.baz.txt", false}, {"kopia.org.txt", false}, {"kat.old.baz", true},
    {"wyn/kat", false}, {"wyn/wynik.baz.txt", false}, {"wyn/kat.old.IND", true},
    {"x.baz.d/kat", false}, {"x.baz.d/kopia.org.txt", false}, {"x.txt.d/kat.old.org", true},
};
INSTANTIATE_TEST_SUITE_P(Refusals, NameRefusal, ::testing::ValuesIn(kRefusals));

TEST_F(ExchangeFiles, ABlankInTheNameIsRefused) {
  rettest::keys("a\\SPAC b\\ENTE \\ESC \\ENTE");
  EXPECT_EQ(CZYTnaz1(14, 5, 0), -1);
  EXPECT_EQ(qeltest::last_message(), 250);
}

// ---- document-number list files

TEST_F(ExchangeFiles, ListFileBytes) {
  setName("C:\\BAZY\\KAT2024");
  // Seven-digit numbers: a line takes eight (9 k <= 64 before the next one).
  std::vector<int32_t> numbers;
  for (int i = 1; i <= 20; ++i) numbers.push_back(1000000 + i);
  list(numbers);
  std::snprintf(ROBtmp, sizeof ROBtmp, "lista.zaz");
  ASSERT_EQ(LISnrP(), 0);
  const std::string expected =
      "C:\\BAZY\\KAT????\r\n"
      "1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007, 1000008\r\n"
      "1000009, 1000010, 1000011, 1000012, 1000013, 1000014, 1000015, 1000016\r\n"
      "1000017, 1000018, 1000019, 1000020\r\n";
  EXPECT_EQ(slurp("lista.zaz"), expected);
}

TEST_F(ExchangeFiles, AnEmptyListWritesTheHeaderAlone) {
  setName("kat");
  std::snprintf(ROBtmp, sizeof ROBtmp, "pusta.zaz");
  ASSERT_EQ(LISnrP(), 0);
  EXPECT_EQ(slurp("pusta.zaz"), "kat\r\n");
}

TEST_F(ExchangeFiles, ListRoundTrip) {
  setName("C:\\B7\\KAT3");
  const std::vector<int32_t> numbers = {5, 17, 123456, 9, 2147000000, 64, 1, 3};
  list(numbers);
  std::snprintf(ROBtmp, sizeof ROBtmp, "lista.zaz");
  ASSERT_EQ(LISnrP(), 0);
  LISPOL = 0;
  ASSERT_EQ(LISnrC(0), 0);
  EXPECT_EQ(held(), numbers);  // nothing from the header line
  EXPECT_EQ(FDlis, -1);
}

// A shorter list written over a longer one leaves none of the old numbers.
TEST_F(ExchangeFiles, ARewrittenListIsShortened) {
  setName("kat");
  std::string old = "kat\r\n";
  for (int i = 100; i < 300; ++i) old += std::to_string(i) + ", ";
  spit("lista.zaz", old);
  list({7, 8});
  std::snprintf(ROBtmp, sizeof ROBtmp, "lista.zaz");
  ASSERT_EQ(LISnrP(), 0);
  EXPECT_EQ(slurp("lista.zaz"), "kat\r\n7, 8\r\n");
  LISPOL = 0;
  ASSERT_EQ(LISnrC(0), 0);
  EXPECT_EQ(held(), (std::vector<int32_t>{7, 8}));
}

TEST_F(ExchangeFiles, LoadingTakesEachNumberOnceAndAddingKeepsTheList) {
  spit("dwa.zaz", "X\r\n4, 5, 4\r\n6 5\r\n");
  std::snprintf(ROBtmp, sizeof ROBtmp, "dwa.zaz");
  list({1, 2});
  ASSERT_EQ(LISnrC(0), 0);
  EXPECT_EQ(held(), (std::vector<int32_t>{4, 5, 6}));
  list({6, 9});
  ASSERT_EQ(LISnrC(1), 0);
  EXPECT_EQ(held(), (std::vector<int32_t>{6, 9, 4, 5}));
}

TEST_F(ExchangeFiles, AFullListKeepsWhatFitted) {
  spit("dlugi.zaz", "1 2 3 4 5");
  std::snprintf(ROBtmp, sizeof ROBtmp, "dlugi.zaz");
  LIPlis = 3;
  ASSERT_EQ(LISnrC(0), 0);
  EXPECT_EQ(held(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(qeltest::last_message(), 575);
}

// One character of the list file at a time: a digit's value, -2 for '/',
// -3 for any other byte, -1 at the end (and on every read after it).
TEST_F(ExchangeFiles, ListFileCharacters) {
  struct Case {
    std::string bytes;
    std::vector<int> chars;
  } cases[] = {
      {"0123456789", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"1/2", {1, -2, 2}},
      {"a \r\n,-\xFF", {-3, -3, -3, -3, -3, -3, -3}},
      {std::string("7\0", 2), {7, -3}},
      {"", {}},
  };
  for (const Case& c : cases) {
    spit("znaki.zaz", c.bytes);
    std::snprintf(ROBtmp, sizeof ROBtmp, "znaki.zaz");
    ASSERT_EQ(LISnrC(2), 0);
    std::vector<int> chars;
    for (int k; (k = LISnrC2()) != -1 && chars.size() < 100;) chars.push_back(k);
    EXPECT_EQ(chars, c.chars) << c.bytes;
    EXPECT_EQ(LISnrC2(), -1) << c.bytes;
    plat::close_settled(FDlis);
    FDlis = -1;
  }
}

TEST_F(ExchangeFiles, AMissingListFile) {
  std::snprintf(ROBtmp, sizeof ROBtmp, "brak.zaz");
  EXPECT_EQ(LISnrC(0), -1);
  EXPECT_EQ(qeltest::last_message(), 350);
}

// "123/4" is two numbers read plainly and one number with its occurrence
// read with occurrences.
TEST_F(ExchangeFiles, OccurrenceReading) {
  spit("wyst.zaz", "C:\\?\\B\r\n123/4, 77\r\n");
  std::snprintf(ROBtmp, sizeof ROBtmp, "wyst.zaz");
  ASSERT_EQ(LISnrC(2), 0);
  std::vector<std::pair<int32_t, int32_t>> plain, withOcc;
  int32_t n = 0;
  while (LISnrC1(&n, 0) == 0) plain.emplace_back(n, NrWyst);
  plat::lseek(FDlis, 0, SEEK_SET);
  while (LISnrC1(&n, 1) == 0) withOcc.emplace_back(n, NrWyst);
  EXPECT_EQ(plain, (std::vector<std::pair<int32_t, int32_t>>{{123, 0}, {4, 0}, {77, 0}}));
  EXPECT_EQ(withOcc, (std::vector<std::pair<int32_t, int32_t>>{{123, 4}, {77, 0}}));
  plat::lseek(FDlis, 0, SEEK_SET);
  std::vector<int> chars;
  for (int c; (c = LISnrC2()) != -1;) chars.push_back(c);
  EXPECT_EQ(chars.size(), std::string("C:\\?\\B\r\n123/4, 77\r\n").size());
  EXPECT_EQ(chars[8], 1);
  EXPECT_EQ(chars[11], -2);
  EXPECT_EQ(chars[0], -3);
  plat::close_settled(FDlis);
  FDlis = -1;
}

// A full disk while the list is written: message 50, and no file is left
// that would be read back as a shorter list.
TEST_F(ExchangeFiles, AFullDiskLeavesNoHalfList) {
  setName("kat");
  std::vector<int32_t> numbers;
  for (int i = 1; i <= 500; ++i) numbers.push_back(i);
  list(numbers);
  std::snprintf(ROBtmp, sizeof ROBtmp, "lista.zaz");
  plat::set_fault_injector([](plat::FileOp op, int, uint32_t count, uint32_t* shortWrite) {
    if (op != plat::FileOp::Write) return 0;
    *shortWrite = count / 2;
    return ENOSPC;
  });
  EXPECT_EQ(LISnrP(), -1);
  plat::set_fault_injector(nullptr);
  EXPECT_EQ(qeltest::last_message(), 50);
  EXPECT_FALSE(plat::exists("lista.zaz"));
}

// ---- keystroke buffers

std::string bufferBytes() {
  std::string f = "BUF\n";
  for (int k = 0; k < kKeyBuffers; ++k) {
    std::string b(129, '\0');
    b[0] = static_cast<char>(k == 3 ? 128 : k);
    for (int i = 1; i <= (k == 3 ? 128 : k); ++i) b[static_cast<size_t>(i)] = static_cast<char>('a' + (i + k) % 26);
    f += b + "\n";
  }
  return f;
}

void fillBuffers() {
  std::memset(BufRob, 0, sizeof BufRob);
  for (int k = 0; k < kKeyBuffers; ++k) {
    const int n = k == 3 ? 128 : k;
    BufRob[k][0] = static_cast<unsigned char>(n);
    for (int i = 1; i <= n; ++i) BufRob[k][i] = static_cast<unsigned char>('a' + (i + k) % 26);
  }
}

TEST_F(ExchangeFiles, BufferFileBytesAndBack) {
  fillBuffers();
  FDwy = plat::open("klawisze.buf", O_CREAT | O_WRONLY | O_TRUNC, 0664);
  ASSERT_GE(FDwy, 0);
  ASSERT_EQ(BUFrobP(), 0);
  plat::close_settled(FDwy);
  FDwy = -1;
  const std::string bytes = slurp("klawisze.buf");
  ASSERT_EQ(bytes.size(), 2084u);
  EXPECT_EQ(bytes, bufferBytes());
  std::memset(BufRob, 0, sizeof BufRob);
  const int h = plat::open("klawisze.buf", O_RDONLY);
  ASSERT_EQ(BUFrobC(h), 0);
  plat::close_settled(h);
  unsigned char expected[kKeyBuffers][kKeyBufferSize];
  std::memcpy(expected, BufRob, sizeof expected);
  fillBuffers();
  EXPECT_EQ(std::memcmp(expected, BufRob, sizeof expected), 0);
}

struct BadBuffer {
  const char* what;
  std::string bytes;
};

class BadBufferFile : public ExchangeFiles, public ::testing::WithParamInterface<BadBuffer> {};

TEST_P(BadBufferFile, RefusedAndTheBuffersKept) {
  spit("zly.buf", GetParam().bytes);
  fillBuffers();
  const int h = plat::open("zly.buf", O_RDONLY);
  EXPECT_EQ(BUFrobC(h), -1) << GetParam().what;
  plat::close_settled(h);
  unsigned char kept[kKeyBuffers][kKeyBufferSize];
  std::memcpy(kept, BufRob, sizeof kept);
  fillBuffers();
  EXPECT_EQ(std::memcmp(kept, BufRob, sizeof kept), 0);
}

const BadBuffer kBadBuffers[] = {
    {"another magic", "BUX" + bufferBytes().substr(3)},
    {"cut short", bufferBytes().substr(0, 2000)},
    {"empty", ""},
};
INSTANTIATE_TEST_SUITE_P(Files, BadBufferFile, ::testing::ValuesIn(kBadBuffers));

// Any fourth byte after "BUF" is taken.
TEST_F(ExchangeFiles, TheFourthMagicByteIsSkipped) {
  std::string bytes = bufferBytes();
  bytes[3] = 'x';
  spit("inny.buf", bytes);
  const int h = plat::open("inny.buf", O_RDONLY);
  EXPECT_EQ(BUFrobC(h), 0);
  plat::close_settled(h);
}

TEST_F(ExchangeFiles, SavingOverAnExistingBufferFileIsRefused) {
  spit("stary.buf", "x");
  setName("kat");
  rettest::keys("stary\\ENTE \\ESC \\ENTE");
  EXPECT_EQ(BUFrob(1), -1);
  EXPECT_EQ(qeltest::last_message(), 590);
  EXPECT_EQ(slurp("stary.buf"), "x");
}

TEST_F(ExchangeFiles, SavingAndLoadingThroughTheDialog) {
  setName("kat");
  fillBuffers();
  rettest::keys("nowy\\ENTE");
  ASSERT_EQ(BUFrob(1), 0);
  EXPECT_EQ(slurp("nowy.buf"), bufferBytes());
  std::memset(BufRob, 0, sizeof BufRob);
  rettest::keys("@\\ENTE");  // "@" names the database's own file
  plat::rename("nowy.buf", "kat.buf");
  ASSERT_EQ(BUFrob(0), 0);
  EXPECT_EQ(BufRob[3][0], 128);
}

// ---- outputs never land on a database's files

TEST_F(ExchangeFiles, EveryFileOfAnOpenDatabaseIsRefused) {
  rettest::fresh("kat", "field 100\nsub a\ndoc\n100 $a x\n");
  const char* const refused[] = {"kat.baz", "KAT.IND", "kat.org", "kat.ba~", "kat.jox",
                                 "kat.log", "./kat.in~", "qel.log", "QEL.LOG"};
  for (const char* name : refused) EXPECT_EQ(WYPbaza(name), 1) << name;
  const char* const allowed[] = {"kat.txt", "kat2.log", "lista.zaz", "kat"};
  for (const char* name : allowed) EXPECT_EQ(WYPbaza(name), 0) << name;
  // A list written over the change log is refused, and the log kept.
  spit("kat.log", "log\r\n");
  std::snprintf(ROBtmp, sizeof ROBtmp, "kat.log");
  list({1});
  EXPECT_EQ(LISnrP(), -1);
  EXPECT_EQ(slurp("kat.log"), "log\r\n");
  rettest::closeAll();
}

// The list of a database's files that the print-out program keeps to as
// well: its lock files in TMP are the database's too, and a name is taken
// where its links lead.
TEST_F(ExchangeFiles, LockFilesAndLinksToTheDatabasesFilesAreRefused) {
  rettest::fresh("kat", "field 100\nsub a\ndoc\n100 $a x\n");
  ASSERT_EQ(plat::mkdir("TMP"), 0);
  ASSERT_EQ(plat::mkdir("KATALOG"), 0);
  for (const char* f : {"kat.log", "TMP/kat.tmp", "TMP/123", "b.txt"}) spit(f, "x");
  ASSERT_EQ(::symlink("kat.log", "link.txt"), 0);
  ASSERT_EQ(::symlink("TMP/999", "klucz.txt"), 0);     // a lock not taken now
  ASSERT_EQ(::symlink("KATALOG/../kat.baz", "baza.txt"), 0);
  ASSERT_EQ(::symlink("b.txt", "alias.txt"), 0);
  ASSERT_EQ(::link("kat.log", "twardy.txt"), 0);       // a second name of the change log
  const struct {
    const char* name;
    int refused;
  } cases[] = {
      {"kat.baz", 1},        {"kat.in~", 1},       {"kat.log", 1},         {"kat.jox", 1},
      {"kat.jo~", 1},        {"TMP\\kat.tmp", 1}, {"tmp\\KAT.TMP", 1},    {"TMP\\123", 1},
      {"TMP\\77", 1},       {"link.txt", 1},      {"klucz.txt", 1},       {"baza.txt", 1},
      {"KATALOG\\..\\kat.org", 1}, {"twardy.txt", 1},
      {"b.txt", 0},          {"alias.txt", 0},     {"TMP\\notatka", 0},   {"TMP\\12a", 0},
      {"TMP\\inna.tmp", 0}, {"KATALOG", 0},       {"kat.tmp", 0},
  };
  for (const auto& k : cases) EXPECT_EQ(WYPbaza(k.name), k.refused) << k.name;
  rettest::closeAll();
}

}  // namespace

namespace {

// Key lists: each word a key of the current index; a key that is not there
// is passed over with the rest of its line.
TEST_F(ExchangeFiles, KeyListReading) {
  const std::vector<int32_t> n = rettest::fresh(
      "klucze", "index AU autor 40 flags 02\nfield 100\nsub a index AU\ndoc\n100 $a Nowak\ndoc\n100 $a Kowalski\n");
  qeltest::SavedGlobals kept(nrind, nrdok);
  nrind = 0;
  spit("klucze.txt", "nowak\r\nbrak kowalski\r\n  KOWALSKI \r\n");
  std::snprintf(ROBtmp, sizeof ROBtmp, "klucze.txt");
  ASSERT_EQ(LISnrC(2), 0);
  std::vector<int32_t> found;
  int32_t number = 0;
  while (LISnrC3(&number) == 0) {
    EXPECT_EQ(nrdok, number);
    found.push_back(number);
  }
  EXPECT_EQ(found, (std::vector<int32_t>{n[0], n[1]}));
  plat::close_settled(FDlis);
  FDlis = -1;
  rettest::closeAll();
}

}  // namespace

}  // namespace wewy1_test
