// DAQ's dBASE reader (kind 5) end to end: tables written by Python's dbf
// (dBASE III with a memo file) imported into a fixture catalogue hold the
// values that Python's dbfread reads from the same files; a dBASE II
// table scripted byte by byte; the index audited after each import.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "readers.h"

namespace wpre_e2e_test {

namespace {

using daqread::importKeys;
using qeltest::Command;
using qeltest::RunResult;
using qeltest::sh;
using qeltest::typed;

// The columns TYTUL and ROK feed field 245, DATA and CZY field 260, OPIS
// field 245 again (so it starts a second occurrence of 245).
const char* const kCatalogue =
    "index TY tytul 40\n"
    "field 245\nsub TYTUL index TY\nsub ROK\nsub OPIS\n"
    "field 260\nsub DATA\nsub CZY\n"
    "doc\n245 $TYTUL Zasiew\n";

// Writes t.dbf (with t.dbt) by Python's dbf: rows rows (after the first
// 2000, runs of equal rows), a memo in every third of the first ones, row 1
// a memo with line breaks, row 4 a memo of 1500 characters; a row deleted
// when asked.  Then exp.txt: per row that dbfread reads, the
// document lines the import should store (values as the stored form keeps
// them: runs of blanks one, no blanks at the ends; line breaks blanks; a
// memo cut at 1024 bytes).
const char* const kWriter = R"(
import sys, dbf, dbfread, re
rows, deleted = int(sys.argv[1]), int(sys.argv[2])
t = dbf.Table('t.dbf', 'TYTUL C(40); ROK N(6,0); DATA D; CZY L; OPIS M', dbf_type='db3')
t.open(dbf.READ_WRITE)
def row(i):
    memo = ''
    if i % 3 == 0: memo = 'opis  %d' % i
    if i == 1: memo = 'pierwszy wiersz\r\ndrugi   wiersz'
    if i == 4: memo = ''.join('%04d ' % k for k in range(300))
    return ('Tytul %d  z  odstepami' % i, i * 7 - 3, dbf.Date(1990 + i % 30, 1 + i % 12, 1 + i % 28), i % 2 == 0, memo)
# The first rows each of its own; the rest in runs of equal rows (the
# writer is slow row by row).
varied = min(rows, 2000)
for i in range(varied):
    t.append(row(i))
runs = 4
for k in range(runs):
    n = (rows - varied) // runs + (1 if k < (rows - varied) % runs else 0)
    if n:
        t.append(row(varied + k), multiple=n)
if deleted >= 0:
    with t[deleted] as r:
        dbf.delete(r)
t.close()
def norm(s):
    return re.sub(' +', ' ', re.sub('[\r\n\t]', ' ', s)).strip()
with open('exp.txt', 'w') as out:
    for r in dbfread.DBF('t.dbf'):
        out.write('245/TYTUL=%s\n245/ROK=%d\n' % (norm(r['TYTUL']), r['ROK']))
        out.write('260/DATA=%s\n260/CZY=%s\n' % (r['DATA'].strftime('%Y%m%d'), 'T' if r['CZY'] else 'F'))
        if norm(r['OPIS'][:1024]):
            out.write('245/OPIS=%s\n' % norm(r['OPIS'][:1024]))
        out.write('--\n')
)";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class DbaseReader : public daqread::ReaderTest {
 protected:
  void SetUp() override { make(kCatalogue); }
  // The table of rows rows written and read back by Python.
  void table(int rows, int deleted = -1) {
    box_.write("w.py", kWriter);
    const Command c = sh(box_, "/usr/bin/python3 -W ignore w.py " + std::to_string(rows) + " " + std::to_string(deleted));
    ASSERT_EQ(c.status, 0) << c.out;
  }
  // The keys of a dBASE import of t.dbf with its memo file.
  std::string withMemo(const std::string& options = "P R") {
    return importKeys(options, 'D', "", "t.dbf", "T " + typed("t.dbt") + "\\ENTE ");
  }
};

// 70,000 rows (more than a 16-bit count holds) with character, numeric,
// date, logical and memo columns: every row imported with the values
// dbfread reads; the memo of 1500 characters cut at 1024 and reported.
TEST_F(DbaseReader, SeventyThousandRowsAsDbfreadReadsThem) {
  table(70000);
  box_.write("qel.log", "");
  qeltest::RunOptions slow;
  slow.timeout_seconds = 120;
  RunResult r = box_.run("DAQ", {"bazospis"}, withMemo(), slow);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> expected = lines(box_.read("exp.txt"));
  ASSERT_GE(expected.size(), 70000u * 5);
  EXPECT_EQ(added(), expected);
  EXPECT_NE(box_.read("qel.log").find("memo d"), std::string::npos) << box_.read("qel.log");
  audit();
}

// A deleted row is passed over; the memo question answered N imports the
// memo columns' block numbers as they stand.
TEST_F(DbaseReader, DeletedRowAndMemoNumbers) {
  table(7, 2);
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'D', "", "t.dbf", "N "));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  // Without the memo texts a memo column holds its block number (digits);
  // the other values are dbfread's, the deleted row left out as dbfread
  // leaves it out.
  auto split = [](const std::vector<std::string>& all, std::vector<std::string>& memos) {
    std::vector<std::string> rest;
    for (const std::string& l : all) (l.rfind("245/OPIS=", 0) == 0 ? memos : rest).push_back(l);
    return rest;
  };
  std::vector<std::string> numbers, texts;
  EXPECT_EQ(split(added(), numbers), split(lines(box_.read("exp.txt")), texts));
  EXPECT_GE(numbers.size(), texts.size());
  for (const std::string& n : numbers) {
    EXPECT_NE(n.find_first_of("123456789", 9), std::string::npos) << n;
    EXPECT_EQ(n.find_first_not_of("0123456789", 9), std::string::npos) << n;
  }
  audit();
}

// A header with a backlink area between the descriptors' 0x0D and the
// data (its length says where the data begins): the columns end at the
// 0x0D and the rows read as dbfread reads them.
TEST_F(DbaseReader, HeaderWithBacklinkArea) {
  table(5);
  box_.write("b.py",
             "d = bytearray(open('t.dbf', 'rb').read())\n"
             "h = d[8] | d[9] << 8\n"
             "assert d[h - 1] == 13\n"
             "d[h:h] = bytes(263)\n"
             "h += 263\n"
             "d[8], d[9] = h & 255, h >> 8\n"
             "open('t.dbf', 'wb').write(d)\n"
             "import dbfread\n"
             "assert len(list(dbfread.DBF('t.dbf'))) == 5\n");
  Command c = sh(box_, "/usr/bin/python3 -W ignore b.py");
  ASSERT_EQ(c.status, 0) << c.out;
  RunResult r = box_.run("DAQ", {"bazospis"}, withMemo());
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), lines(box_.read("exp.txt")));
  audit();
}

// Little-endian numbers.
std::string le(uint32_t v, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
  return s;
}

// A dBASE II table: the header of 8 bytes, 16-byte descriptors ended by
// CR, the data from byte 521; a record count of 0 reads to the end.
TEST_F(DbaseReader, DbaseTwoTable) {
  auto descriptor = [&](const std::string& name, char type, int length) {
    std::string d = name + std::string(11 - name.size(), '\0');
    return d + type + static_cast<char>(length) + std::string(3, '\0');
  };
  std::string t = std::string(1, '\x02') + le(0, 2) + "\x18\x0c\x01" + le(1 + 10 + 4 + 1, 2);
  t += descriptor("TYTUL", 'C', 10) + descriptor("ROK", 'N', 4) + descriptor("CZY", 'L', 1);
  t += '\r';
  t.resize(521, '\0');
  t += " Pierwszy  1999T";
  t += "*Skreslony 2000F";
  t += std::string(" Drugi\0\0\0\0\0  12F", 16);
  t += "\x1A";
  box_.write("d2.dbf", t);
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'D', "", "d2.dbf", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(added(), (std::vector<std::string>{"245/TYTUL=Pierwszy", "245/ROK=1999", "260/CZY=T", "--",
                                               "245/TYTUL=Drugi", "245/ROK=12", "260/CZY=F", "--"}));
  audit();
}

// Columns that no subfield is named after are shown one by one; the user
// may import the rest (T) or skip the file (N).  A table whose columns do
// not fit the edit form is refused before its first row.
TEST_F(DbaseReader, UnmatchedColumnsAndTooWideTable) {
  // The wide table: 70 memo columns, each 1025 cells of the edit form.
  std::string h = std::string(1, '\x03') + "\x18\x0c\x01" + le(1, 4);
  const int columns = 70;
  h += le(32 + 32 * columns + 1, 2) + le(1 + 10 * columns, 2) + std::string(20, '\0');
  for (int k = 0; k < columns; ++k) h += std::string("OPIS") + std::string(7, '\0') + "M" + std::string(4, '\0') + "\x0A" + std::string(15, '\0');
  h += '\r';
  h += ' ' + std::string(10 * columns, ' ');
  box_.write("w.dbf", h);
  Command c = sh(box_, "/usr/bin/python3 -W ignore -c \"import dbf\nt = dbf.Table('u.dbf', 'TYTUL C(10); OBCA C(5); INNA N(3,0)', dbf_type='db3')\nt.open(dbf.READ_WRITE)\nt.append(('Jeden', 'x', 1))\nt.close()\"");
  ASSERT_EQ(c.status, 0) << c.out;
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'D', "", "u.dbf", "\\ESC \\ESC N "));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(added().empty());
  r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'D', "", "u.dbf", "\\ESC \\ESC T "));
  EXPECT_EQ(added(), (std::vector<std::string>{"245/TYTUL=Jeden", "--"}));
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P N D \\ENTE " + typed("w.dbf") + "\\ENTE");
  EXPECT_TRUE(r.screen_contains("nie mieszczą się")) << r.screen_text();
  EXPECT_EQ(added().size(), 2u);
  audit();
}

// Memo blocks of the later form (255 first, the text's offset and its
// length with the head in the block's head): a memo whose length passes
// the 1024 bytes taken is cut there and reported; a block number of 0 or
// blanks keeps the number as the value.
TEST_F(DbaseReader, MemoBlocksWithHead) {
  std::string t = std::string(1, '\x83') + "\x18\x0c\x01" + le(3, 4) + le(32 + 64 + 1, 2) + le(1 + 5 + 10, 2) +
                  std::string(20, '\0');
  t += std::string("TYTUL") + std::string(6, '\0') + "C" + std::string(4, '\0') + "\x05" + std::string(15, '\0');
  t += std::string("OPIS") + std::string(7, '\0') + "M" + std::string(4, '\0') + "\x0A" + std::string(15, '\0');
  t += '\r';
  t += " Jeden         1";
  t += " Dwa           3";
  t += " Trzy         0";
  t += " ";
  box_.write("m.dbf", t);
  std::string memo(512, '\0');
  memo += std::string("\xFF\xFF\x08\x00", 4) + le(8 + 2000, 4);
  for (int k = 0; k < 2000; ++k) memo += static_cast<char>('a' + k % 26);
  memo.resize(3 * 512, '\0');
  memo += std::string("\xFF\xFF\x08\x00", 4) + le(8 + 12, 4) + "Trzeci blok\r";
  memo.resize(4 * 512, '\0');
  box_.write("m.dbt", memo);
  box_.write("qel.log", "");
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P R", 'D', "", "m.dbf", "T " + typed("m.dbt") + "\\ENTE "));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  std::string cut;
  for (int k = 0; k < 1024 - 8; ++k) cut += static_cast<char>('a' + k % 26);
  EXPECT_EQ(added(), (std::vector<std::string>{"245/TYTUL=Jeden", "245/OPIS=" + cut, "--", "245/TYTUL=Dwa",
                                               "245/OPIS=Trzeci blok", "--", "245/TYTUL=Trzy", "245/OPIS=0", "--"}));
  EXPECT_NE(box_.read("qel.log").find(qelfix::mz("Tekst memo dłuższy niż 1024 znaki, ucięty: rekord nr 1")),
            std::string::npos)
      << box_.read("qel.log");
  audit();
}

// A character column longer than 255 (its length in bytes 16 and 17) is
// copied whole; a numeric column's length is byte 16 alone (byte 17 holds
// its decimals).
TEST_F(DbaseReader, LongCharacterAndNumericWithDecimals) {
  std::string t = std::string(1, '\x03') + "\x18\x0c\x01" + le(1, 4) + le(32 + 64 + 1, 2) + le(1 + 300 + 8, 2) +
                  std::string(20, '\0');
  t += std::string("TYTUL") + std::string(6, '\0') + "C" + std::string(4, '\0') + le(300, 2) + std::string(14, '\0');
  t += std::string("ROK") + std::string(8, '\0') + "N" + std::string(4, '\0') + "\x08\x02" + std::string(14, '\0');
  t += '\r';
  std::string title;
  for (int k = 0; k < 30; ++k) title += "slowo" + std::to_string(k % 10) + "abc ";
  t += " " + title.substr(0, 300) + "   12.50";
  box_.write("l.dbf", t);
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", 'D', "", "l.dbf", ""));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  std::string stored = title.substr(0, 300);
  while (!stored.empty() && stored.back() == ' ') stored.pop_back();
  EXPECT_EQ(added(), (std::vector<std::string>{"245/TYTUL=" + stored, "245/ROK=12.50", "--"}));
  audit();
}

}  // namespace

}  // namespace wpre_e2e_test
