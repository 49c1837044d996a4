// Database names, the paths of the three files, and the slots.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "dbtest.h"
#include "document/BUFOR.h"
#include "sample.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NAZWY.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "support/inproc.h"

namespace db_names_test {

namespace {

char* nb() { return reinterpret_cast<char*>(BUFOR); }

class NamesTest : public dbtest::DbTest {};

struct PathCase {
  const char* name;
  const char* input;
  const char* indDir;  // text at offset 100 ("" none)
  const char* orgDir;  // text at offset 200
  const char* baz;
  const char* ind;
  const char* org;
  const char* nazbaz;
};

class PathTest : public dbtest::DbTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathTest, BuildsTheThreePaths) {
  const PathCase& c = GetParam();
  std::memset(nb(), ' ', 300);
  std::strcpy(nb(), c.input);
  if (*c.indDir) std::strcpy(nb() + 100, c.indDir);
  if (*c.orgDir) std::strcpy(nb() + 200, c.orgDir);
  EXPECT_EQ(USTnazB(0), 0);
  EXPECT_STREQ(nb(), c.baz);
  EXPECT_STREQ(nb() + 100, c.ind);
  EXPECT_STREQ(nb() + 200, c.org);
  EXPECT_STREQ(NAZbaz, c.nazbaz);
  EXPECT_EQ(NAZbazDL, static_cast<int>(std::strlen(c.nazbaz)));
}

INSTANTIATE_TEST_SUITE_P(
    Names, PathTest,
    ::testing::Values(
        PathCase{"Plain", "cat", "", "", "cat.baz", "cat.ind", "cat.org", "cat"},
        PathCase{"Relative", "..\\data\\cat", "", "", "..\\data\\cat.baz", "..\\data\\cat.ind", "..\\data\\cat.org",
                 "..\\data\\cat"},
        PathCase{"StopsAtSingleDot", "data.v2", "", "", "data.baz", "data.ind", "data.org", "data"},
        PathCase{"LinuxAbsolute", "/srv/bazy/kat", "", "", "/srv/bazy/kat.baz", "/srv/bazy/kat.ind",
                 "/srv/bazy/kat.org", "/srv/bazy/kat"},
        PathCase{"LinuxRelative", "../demo/kat", "", "", "../demo/kat.baz", "../demo/kat.ind", "../demo/kat.org",
                 "../demo/kat"},
        // The name of a Linux path is its part after the last "/": the
        // index and description directories take it alone.
        PathCase{"LinuxWithDirectories", "/srv/bazy/kat", "/srv/idx", "E:\\ORG", "/srv/bazy/kat.baz",
                 "/srv/idx\\kat.ind", "E:\\ORG\\kat.org", "/srv/bazy/kat"},
        PathCase{"LinuxDirectoryWithItsSlash", "C:\\DB\\CAT", "/srv/idx/", "", "C:\\DB\\CAT.baz",
                 "/srv/idx/CAT.ind", "C:\\DB\\CAT.org", "C:\\DB\\CAT"},
        PathCase{"DriveOffsetAndDirectory", "C:\\DB\\CAT", "+1\\IDX", "E:\\ORG\\", "C:\\DB\\CAT.baz",
                 "D:\\IDX\\CAT.ind", "E:\\ORG\\CAT.org", "C:\\DB\\CAT"},
        PathCase{"DriveOffsetDown", "E:\\DB\\CAT", "-2", "", "E:\\DB\\CAT.baz", "C:\\CAT.ind", "E:\\DB\\CAT.org",
                 "E:\\DB\\CAT"},
        // Only the name after the last separator is a DOS name: a dot in a
        // directory above it is that directory's, with either separator,
        // absolute or relative; the name's own dot still ends it.
        PathCase{"DottedHomeDirectory", "/home/jan.kowalski/bazy/kat", "", "", "/home/jan.kowalski/bazy/kat.baz",
                 "/home/jan.kowalski/bazy/kat.ind", "/home/jan.kowalski/bazy/kat.org", "/home/jan.kowalski/bazy/kat"},
        PathCase{"DottedDirectoryAndExtension", "/srv/bazy.2026/kat.baz", "", "", "/srv/bazy.2026/kat.baz",
                 "/srv/bazy.2026/kat.ind", "/srv/bazy.2026/kat.org", "/srv/bazy.2026/kat"},
        PathCase{"DottedRelativeDirectory", "kat.2024/nowa", "", "", "kat.2024/nowa.baz", "kat.2024/nowa.ind",
                 "kat.2024/nowa.org", "kat.2024/nowa"},
        PathCase{"DottedDosDirectory", "kat.2024\\nowa.v2", "", "", "kat.2024\\nowa.baz", "kat.2024\\nowa.ind",
                 "kat.2024\\nowa.org", "kat.2024\\nowa"},
        PathCase{"TheCurrentDirectory", "./kat", "", "", "./kat.baz", "./kat.ind", "./kat.org", "./kat"},
        PathCase{"DottedDirectoryWithAnIndexDirectory", "/srv/bazy.2026/kat", "/srv/idx.1", "", "/srv/bazy.2026/kat.baz",
                 "/srv/idx.1\\kat.ind", "/srv/bazy.2026/kat.org", "/srv/bazy.2026/kat"},
        PathCase{"FortyFiveCharactersFit", "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP", "", "",
                 "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP.baz",
                 "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP.ind",
                 "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP.org",
                 "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP"},
        PathCase{"FortyFiveBeforeTheExtension", "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP.baz", "", "",
                 "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP.baz",
                 "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP.ind",
                 "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP.org",
                 "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP"}),
    [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

// Clearing for a name blanks the used part of the edit buffer and zeroes
// the carry counts of its lines, and nothing beyond: with the short
// capacity the second half of the edit buffer is the record buffer.
TEST_F(NamesTest, ClearingTheEditBufferStopsAtItsUsedPart) {
  struct Case {
    int capacity, lines;
  };
  const Case cases[] = {{65520, 819}, {32760, 409}};
  struct Kept {
    int capacity = DLBUF, lines = BUFWY, used = BUFmy;
    ~Kept() { DLBUF = capacity, BUFWY = lines, BUFmy = used; }
  } kept;
  for (const Case& c : cases) {
    DLBUF = c.capacity;
    BUFWY = c.lines;
    BUFmy = 160;
    std::memset(BUFOR, 'x', sizeof BUFOR);
    std::memset(BUFCNT, 7, sizeof BUFCNT);
    EXPECT_EQ(CLRbuf(), 0);
    for (int i = 0; i < static_cast<int>(sizeof BUFOR); ++i)
      ASSERT_EQ(BUFOR[i], i < c.capacity ? ' ' : 'x') << c.capacity << " at " << i;
    for (int i = 0; i < static_cast<int>(sizeof BUFCNT); ++i)
      ASSERT_EQ(BUFCNT[i], i < c.lines ? 0 : 7) << c.lines << " at " << i;
    EXPECT_EQ(BUFmy, 160);
  }
}

TEST_F(NamesTest, ExistenceMaskTellsWhichFilesExist) {
  struct Case {
    const char* files;
    int mask;
  };
  const Case cases[] = {{"", 0}, {"b", 1}, {"i", 2}, {"o", 4}, {"bo", 5}, {"bio", 7}};
  for (const Case& c : cases) {
    for (const char* f : {"x.baz", "x.ind", "x.org"}) std::remove(f);
    for (const char* p = c.files; *p; ++p)
      dbtest::writeFile(*p == 'b' ? "x.baz" : (*p == 'i' ? "x.ind" : "x.org"), "");
    std::memset(nb(), 0, 300);
    std::strcpy(nb(), "x");
    EXPECT_EQ(USTnazB(0), c.mask) << c.files;
  }
}

TEST_F(NamesTest, AFileThatCannotBeOpenedStillExists) {
  dbtest::writeFile("locked.baz", "x");
  ::chmod("locked.baz", 0);
  EXPECT_EQ(CZYzb("locked.baz"), 1);
  EXPECT_EQ(CZYzb("missing.baz"), 0);
}

struct RefusedCase {
  const char* name;
  std::string input;
  std::string orgDir;
  bool pathLimit = false;  // refused with the full path's limit
};

class RefusedPathTest : public dbtest::DbTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPathTest, IsRefusedWithAMessageAndNothingWrittenPastItsField) {
  const RefusedCase& c = GetParam();
  std::memset(nb(), 0, 400);
  std::memset(nb() + 280, 0x5A, 80);  // the list entry's preferred indexes
  std::strcpy(nb(), c.input.c_str());
  if (!c.orgDir.empty()) std::strcpy(nb() + 200, c.orgDir.c_str());
  std::memset(nb() + 280, 0x5A, 80);
  BLAtek[0] = 0;
  EXPECT_EQ(USTnazB(0), -2);
  if (c.pathLimit) {
    // Not the message of a bad name: the limit's own text (the end-to-end
    // tests read it on the screen).
    EXPECT_NE(dbtest::lastMessage(), MZ("Niepoprawna nazwa"));
  } else {
    EXPECT_EQ(dbtest::lastMessage(), MZ("Niepoprawna nazwa"));
  }
  for (int i = 280; i < 360; ++i) ASSERT_EQ(static_cast<unsigned char>(nb()[i]), 0x5A) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedPathTest,
    ::testing::Values(RefusedCase{"LongDescriptionDirectory", "katalog", std::string(70, 'd')},
                      RefusedCase{"DirectoryWithoutTerminator", "katalog", std::string(79, 'd') + "x"},
                      // Said with the block files' limit of a full path.
                      RefusedCase{"FullPathBeyond64", std::string(45, 'n'), "", true},
                      RefusedCase{"DriveOffsetOutOfRange", "Y:\\cat", "+5"}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// A name no database can have (its path before the extension dot longer
// than the 45 characters of a stored name) is refused with its message:
// never cut into the name of another database, in another directory or
// under another name.
struct UnfitCase {
  const char* name;
  std::string input;
  const char* message;
};

// The message as shown (in the program's own code page).
const char* const kTooLong = MZ("Nazwa bazy dłuższa niż 45 znaków (liczą się też katalogi)");

void PrintTo(const UnfitCase& c, std::ostream* os) { *os << c.input; }

class UnfitNameTest : public dbtest::DbTest, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitNameTest, IsRefusedNotCutIntoAnother) {
  const UnfitCase& c = GetParam();
  std::memset(nb(), 0, 300);
  std::strcpy(nb(), c.input.c_str());
  std::strcpy(NAZbaz, "poprzednia");
  NAZbazDL = 10;
  EXPECT_EQ(USTnazB(0), -2);
  EXPECT_EQ(dbtest::lastMessage(), c.message);
  EXPECT_STREQ(NAZbaz, "poprzednia");
  EXPECT_EQ(NAZbazDL, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnfitNameTest,
    ::testing::Values(
        UnfitCase{"FortySixCharacters", "C:\\abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ", kTooLong},
        UnfitCase{"ALongPathOfDirectories", "..\\biblioteka_miejska\\katalogi_glowne\\ksiegozbior", kTooLong},
        UnfitCase{"LongBeforeItsExtension", std::string(46, 'k') + ".baz", kTooLong},
        // A dotted directory counts in the length as any other.
        UnfitCase{"LongThroughADottedDirectory", "/home/jan.kowalski/biblioteka/katalogi/ksiegozbior", kTooLong}),
    [](const ::testing::TestParamInfo<UnfitCase>& i) { return std::string(i.param.name); });

// One name, one form: "Księgi" written in each code page, on the command
// line (UTF-8) or typed in any case, becomes the same bytes: Mazovia, in
// capitals whole as the block files name its files (Ę 0x90); a name of
// ASCII letters alone is matched without regard to case and stays as
// written, and so does the directory.
TEST(NameForm, EverySpellingOfANameGivesTheSameBytes) {
  const struct {
    const char* what;
    const char* path;
    int from;
    const char* want;
  } cases[] = {
      {"Mazovia", "Ksi\x91gi", 0, "KSI\x90GI"},
      {"IBM Latin 2", "Ksi\xA9gi", 1, "KSI\x90GI"},
      {"ISO 8859-2", "Ksi\xEAgi", 2, "KSI\x90GI"},
      {"Windows 1250", "Ksi\xEAgi", 3, "KSI\x90GI"},
      {"UTF-8", "Księgi", kNameUtf8, "KSI\x90GI"},
      {"UTF-8 small letters", "księgi", kNameUtf8, "KSI\x90GI"},
      {"UTF-8 capitals", "KSIĘGI", kNameUtf8, "KSI\x90GI"},
      {"every Polish letter", "ąćęłńóśźż", kNameUtf8, "\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1"},
      {"a directory is left as written", "/srv/książki/żółw.baz", kNameUtf8, "/srv/książki/\xA1\xA3\x9CW.BAZ"},
      {"DOS directory", "C:\\Dane\\ksi\xA9gi", 1, "C:\\Dane\\KSI\x90GI"},
      {"a letter of Mazovia's PC set stays", "caf\xE9", 3, "CAF\x82"},
      {"ASCII alone", "kat", 1, "kat"},
      {"ASCII alone, mixed case", "Kat2", kNameUtf8, "Kat2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char path[100] = {};
    std::strcpy(path, c.path);
    EXPECT_EQ(NAZbazKod(path, sizeof path, c.from), 0);
    EXPECT_STREQ(path, c.want);
  }
}

// A name with a character Mazovia has no byte for, or a command line that
// is not UTF-8, is refused (1425) and left as it was.
TEST(NameForm, ANameMazoviaCannotWriteIsRefused) {
  const struct {
    const char* path;
    int from;
  } cases[] = {
      {"Kat€", kNameUtf8},      {"Книги", kNameUtf8}, {"ka\xC5", kNameUtf8},  // cut UTF-8
      {"ka\xFD", 1},                                                           // ř of IBM Latin 2
      {"ka\x9A", 3},                                                           // š of Windows 1250
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    char path[100] = {};
    std::strcpy(path, c.path);
    EXPECT_EQ(NAZbazKod(path, sizeof path, c.from), 1425);
    EXPECT_STREQ(path, c.path);
  }
}

TEST_F(NamesTest, NamesCompareWithFillersAsBlanks) {
  struct Case {
    const char* a;
    const char* b;
    int la, lb, result;
  };
  const Case cases[] = {
      {"abc", "abd", 3, 3, 2}, {"abd", "abc", 3, 3, 1}, {"ab\xFC", "ab ", 3, 3, 0}, {"ab", "ab  ", 2, 4, 0},
      {"ab", "abc", 2, 3, 3},  {"abc", "ab", 3, 2, 4},  {"ab\xFD", "ab", 3, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PORNAZ(c.a, c.b, c.la, c.lb), c.result) << c.a << "/" << c.b;
}

// The length of a 12-character name without its trailing blanks, the
// filler bytes 252 and 253 counted as blanks wherever they stand at the
// end; 0 to 12.
TEST_F(NamesTest, NameLengthWithoutTrailingBlanks) {
  struct Case {
    const char* name;  // 12 bytes
    int length;
  };
  const Case cases[] = {
      {"ab\xFC\xFD        ", 2}, {"            ", 0}, {"abcdefghijkl", 12}, {"\xFC\xFC\xFC\xFC\xFC\xFC\xFC\xFC\xFC\xFC\xFC\xFC", 0},
      {"a b         ", 3},      {"abcdefghijk ", 11}, {"abcdefghijk\xFD", 11}, {" \xFC         x", 12},
      {"\xFC" "a\xFC         ", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(DAJDNP(c.name), c.length) << c.name;
}

// A name printed at the cursor: the characters given, bytes 252 and 253 as
// blanks, nothing past n.
TEST_F(NamesTest, NamePrintedWithFillersAsBlanks) {
  struct Case {
    const char* name;
    int n;
    const char* shown;  // row 3 from column 10, trailing blanks removed
  };
  const Case cases[] = {
      {"ab\xFC\xFD" "cd", 6, "ab  cd"}, {"abcdef", 3, "abc"}, {"abc", 0, ""}, {"\xFC\xFCx", 3, "  x"},
  };
  for (const Case& c : cases) {
    CLREKRi(3);
    GOTOXY2(310);
    EXPECT_EQ(prinaz(c.n, c.name), 0);
    const std::string row = qeltest::screen_row(3);
    EXPECT_EQ(row.size() > 10 ? row.substr(10) : "", c.shown) << c.name;
  }
}

TEST_F(NamesTest, OpenFillsTheSlotAndCloseClearsIt) {
  ASSERT_EQ(dbsample::make("kat", 758), 0);
  std::memset(nb(), 0, 300);
  std::strcpy(nb(), "kat");
  ASSERT_EQ(USTnazB(0), 7);
  ASSERT_EQ(OTWbaz0(0, 'r', 'r', 'r'), 0);
  EXPECT_NE(id[0][0], 0);
  EXPECT_NE(id[0][1], 0);
  EXPECT_NE(id[0][2], 0);
  EXPECT_EQ(DLrec, 758);
  int32_t docs = -1, indexes = -1;
  ASSERT_EQ(DAJinf(0, &docs, &indexes), 0);
  EXPECT_EQ(docs, 0);
  EXPECT_EQ(indexes, 5);
  EXPECT_EQ(FDjox, -1);
  ZAMbaz(0);
  EXPECT_EQ(id[0][0], 0);
  EXPECT_EQ(id[0][1], 0);
  EXPECT_EQ(id[0][2], 0);
  EXPECT_EQ(DAJinf(0, &docs, &indexes), -1);
}

TEST_F(NamesTest, OrgLetterCKeepsThePreparedRecordAndRClearsIt) {
  ASSERT_EQ(dbsample::make("kat"), 0);
  std::strcpy(nb(), "kat");
  USTnazB(0);
  OPIorg.codePage = 3;
  ASSERT_EQ(OTWbazo(nb() + 200, 0, 'C'), 0);
  EXPECT_EQ(OPIorg.codePage, 3);
  ZAMbazO(0);
  ASSERT_EQ(OTWbazo(nb() + 200, 0, 'r'), 0);
  EXPECT_EQ(OPIorg.codePage, 0);
}

TEST_F(NamesTest, JournalChoiceAppliesToSlotZeroWritesOnly) {
  EXPECT_EQ(TYPtoup(0, 'w'), 'W');
  wskop4 = 1;
  EXPECT_EQ(TYPtoup(0, 'w'), 'V');
  wskop4 = 2;
  EXPECT_EQ(TYPtoup(0, 'w'), 'X');
  EXPECT_EQ(TYPtoup(1, 'w'), 'W');
  EXPECT_EQ(TYPtoup(0, 'r'), 'R');

  ASSERT_EQ(dbsample::make("kat"), 0);
  std::strcpy(nb(), "kat");
  USTnazB(0);
  ASSERT_EQ(OTWbaz0(0, 0, 'w', 0), 0);
  EXPECT_TRUE(dbtest::fileExists("KAT.BA~"));
  ZAMbaz(0);
}

TEST_F(NamesTest, AutoNumbersGoBackIntoTheHeaderAtEveryReopen) {
  ASSERT_EQ(dbsample::make("kat"), 0);
  std::strcpy(nb(), "kat");
  USTnazB(0);
  wskop1 = 'c';
  ASSERT_EQ(OTWbaz0(0, 'r', 'r', 'r'), 0);
  ASSERT_EQ(OTWbazRb('w'), 0);
  EXPECT_EQ(wskop2, 'w');
  std::memcpy(symboL, "NR\0\0", 4);
  symboN[0] = 1234 * 16 + 5;
  ASSERT_EQ(OTWbazRb('r'), 0);
  ASSERT_EQ(OTWbazRb('w'), 0);
  EXPECT_EQ(symboN[0], 1234 * 16 + 5);
  symboN[0] += 16;
  ASSERT_EQ(OTWbazRb('r'), 0);
  EXPECT_EQ(wskop2, 'r');
  EXPECT_EQ(symboN[0], 1235 * 16 + 5);
  ASSERT_EQ(OTWbazRi('w'), 0);
  ASSERT_EQ(OTWbazRi('r'), 0);
  ZAMbaz(0);

  std::string baz = dbtest::readFile("KAT.BAZ");
  ASSERT_GE(baz.size(), 128u);
  EXPECT_EQ(baz.substr(94, 2), "NR");
  int32_t n = static_cast<int32_t>(static_cast<uint8_t>(baz[110]) | (static_cast<uint8_t>(baz[111]) << 8) |
                                   (static_cast<uint8_t>(baz[112]) << 16) | (static_cast<uint8_t>(baz[113]) << 24));
  EXPECT_EQ(n, 1235 * 16 + 5);
  EXPECT_EQ(baz[28], 'Z');
}

}  // namespace

namespace {

TEST_F(NamesTest, LoansFileIsLookedUpByBookAndByReader) {
  // A loans file beside the database: "lw" by book, "pw" by reader.
  int32_t h = 0;
  ASSERT_EQ(MAKEX("kat.jox", 2048), 0);
  ASSERT_EQ(OPENX("kat.jox", 'W', &h), 0);
  ASSERT_EQ(CREATXa(h, "lw", 32, "a ", 'D', 79), 0);
  ASSERT_EQ(CREATXa(h, "pw", 64, "a ", 'D', 40), 0);
  uint8_t key[64] = {}, data[100] = {};
  std::memcpy(key, "ksiazka-1", 9);
  std::memcpy(data, "czytelnik-7", 11);
  ASSERT_EQ(ADDKEY(h, "lw", key, 7, data), 0);
  std::memset(key, 0, sizeof key);
  std::memcpy(key, "czytelnik-7", 11);
  std::memcpy(data, "wypozyczenie", 12);
  ASSERT_EQ(ADDKEY(h, "pw", key, 11, data), 0);
  ASSERT_EQ(ADDKEY(h, "pw", key, 12, data), 0);
  ASSERT_EQ(CLOSEX(h), 0);

  std::memset(nb(), 0, 300);
  std::strcpy(nb(), "kat");
  USTnazB(0);
  ASSERT_EQ(OTWbazw(), 0);
  ASSERT_NE(FDjox, -1);
  std::memset(OPIindWL, 0, sizeof OPIindWL);
  std::memcpy(OPIindWL, "ksiazka-1", 9);
  int32_t ref = 0;
  ASSERT_EQ(GETjox(&ref, 0), 0);
  EXPECT_EQ(ref, 7);
  EXPECT_EQ(std::memcmp(OPIindWL + 32, "czytelnik-7", 11), 0);
  std::memcpy(OPIindWL, "ksiazka-2", 9);
  EXPECT_EQ(GETjox(&ref, 0), -1);

  std::memset(OPIindWL, 0, sizeof OPIindWL);
  std::memcpy(OPIindWL, "czytelnik-7", 11);
  ref = 0;
  ASSERT_EQ(GETjox(&ref, 1), 0);
  EXPECT_EQ(ref, 11);
  EXPECT_EQ(std::memcmp(OPIindWL + 64, "wypozyczenie", 12), 0);
  ASSERT_EQ(GETjox(&ref, 1), 0);
  EXPECT_EQ(ref, 12);

  ZAMbaz(0);
  EXPECT_EQ(FDjox, -1);
  EXPECT_EQ(GETjox(&ref, 0), -1);
}

TEST_F(NamesTest, MissingLoansFileLeavesTheHandleClosed) {
  std::strcpy(nb(), "kat");
  USTnazB(0);
  EXPECT_EQ(OTWbazw(), 0);
  EXPECT_EQ(FDjox, -1);
}

TEST_F(NamesTest, ElementNameIsCopiedIntoTheEditBufferWithItsFiller) {
  OPIstr.count = 2;
  OPIstr.el[0] = StructureElement{0, 0, 0, 0, 0, 0};
  OPIstr.el[1] = StructureElement{1, 0, 0, 0, 0, 0};
  OPInaz.count = 2;
  std::memset(OPInaz.el[0].name, 0xFC, 12);
  std::memcpy(OPInaz.el[0].name, "245", 3);
  OPInaz.el[0].nameLen = 3;
  std::memset(BUFOR, ' ', 400);
  BUFxy = 160;
  ASSERT_EQ(MOVNAZ(0, 2, 1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR) + 160, 10), "  245\xFC\xFC\xFC  ");
  ASSERT_EQ(MOVNAZ(0, 20, 0), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(BUFOR) + 180, 5), "245  ");
}

}  // namespace

}  // namespace db_names_test
