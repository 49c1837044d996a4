// NUX end to end, the code-page conversion of a database (F4-F6 of the
// system actions): Mazovia to Windows 1250 letter by letter, checked
// against the Windows 1250 bytes of the letters written here by hand;
// documents without Polish letters left as they were; a source code page
// other than the database's refused with every file unchanged; a stopped
// conversion resumed only with its own codes; names converted once.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/description.h"
#include "storage/blockfile.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "nuxconv.h"
#include "nuxe2e.h"

namespace nux_convert_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

using nuxe2e::withHelp;

const std::string kSystem = "kat \\ENTE T \\FS9 ";
const std::string kEnd = "\\F0 \\F0 \\ENTE";

// UTF-8 text to Windows 1250: ASCII as it is, the eighteen Polish letters
// by their Windows 1250 bytes, "\xHH" escapes of the fixture as their byte.
std::string cp1250(const std::string& utf8) {
  static const std::map<std::string, char> kLetters = {
      {"ą", '\xB9'}, {"ć", '\xE6'}, {"ę", '\xEA'}, {"ł", '\xB3'}, {"ń", '\xF1'}, {"ó", '\xF3'},
      {"ś", '\x9C'}, {"ź", '\x9F'}, {"ż", '\xBF'}, {"Ą", '\xA5'}, {"Ć", '\xC6'}, {"Ę", '\xCA'},
      {"Ł", '\xA3'}, {"Ń", '\xD1'}, {"Ó", '\xD3'}, {"Ś", '\x8C'}, {"Ź", '\x8F'}, {"Ż", '\xAF'}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += utf8[i++];
      continue;
    }
    const std::string two = utf8.substr(i, 2);
    const auto it = kLetters.find(two);
    EXPECT_NE(it, kLetters.end()) << "not a Polish letter at " << i;
    out += it == kLetters.end() ? '?' : it->second;
    i += 2;
  }
  return out;
}

// Subfield texts of the fixture's documents (each document: 245 $a, $b).
struct Doc {
  std::string a, b;
};
const std::vector<Doc> kDocs = {
    {"Zażółć gęślą jaźń", "ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż"},
    {"Lalka 1890 (Prus), s. 12; #@!", "tom 1-2"},
    {"Łódź", "Kraków"},
};

std::string fixture() {
  std::string s = "field 245\nsub a\nsub b\n";
  for (const Doc& d : kDocs) s += "doc date 200101\n245 $a " + d.a + " $b " + d.b + "\n";
  // Bytes above 127 that are no Mazovia letter stay as they are.
  s += "doc date 200101\n245 $a \\xB9\\x80\\xE1 $b ż\n";
  return s;
}

std::string build(const Sandbox& box) {
  return inDir(box, [] { return qelfix::build("kat", fixture()); });
}

// The stored records of the documents, raw.
std::vector<std::string> records(const Sandbox& box, const std::vector<int32_t>& numbers) {
  return qeltest::inDir(box, [&] { return nuxconv::records(numbers); });
}

// The subfield texts of a stored record, in entry order, and its header.
std::vector<std::string> texts(const std::string& rec, DocumentHeader* header = nullptr) {
  std::vector<std::string> out;
  if (rec.size() < kDocHeaderSize) return out;
  DocumentHeader h;
  unpackDocHeader(reinterpret_cast<const uint8_t*>(rec.data()) + rec.size() - kDocHeaderSize, h);
  if (header) *header = h;
  const size_t dir = rec.size() - kDocHeaderSize - kDocEntrySize * static_cast<size_t>(h.count);
  for (int i = 0; i < h.count; ++i) {
    ElementEntry e;
    unpackDocEntry(reinterpret_cast<const uint8_t*>(rec.data()) + dir + kDocEntrySize * i, e);
    if (e.element == 0) continue;  // the field 245: its subfields' texts follow
    const size_t end = rec.find('\xFD', e.position);
    out.push_back(rec.substr(e.position, end - e.position));
  }
  return out;
}

int codePage(const Sandbox& box) {
  return qeltest::inDir(box, [] { return nuxconv::codePage(); });
}

const std::vector<std::string> kFiles = {"KAT.BAZ", "KAT.IND", "KAT.ORG"};

std::map<std::string, std::string> files(const Sandbox& box) {
  std::map<std::string, std::string> m;
  for (const std::string& f : kFiles) m[f] = box.read(f);
  return m;
}

// ------------------------------------------------------------ documents

TEST(NuxConversion, MazoviaToWindowsMapsEachLetterAndNothingElse) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  const std::vector<int32_t> n = inDir(box, [] { return qelfix::built(); });
  ASSERT_EQ(n.size(), 4u);
  const std::vector<std::string> before = records(box, n);
  RunResult r = box.run("NUX", {}, kSystem + "\\F5 1 \\ENTE M W \\ESC " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> after = records(box, n);
  ASSERT_EQ(after.size(), 4u);
  for (size_t i = 0; i < kDocs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts(after[i]), (std::vector<std::string>{cp1250(kDocs[i].a), cp1250(kDocs[i].b)}));
  }
  EXPECT_EQ(texts(after[3]), (std::vector<std::string>{"\xB9\x80\xE1", cp1250("ż")}));
  // Without a Polish letter the document is not written: its record,
  // modification date included, is as it was.
  EXPECT_EQ(after[1], before[1]);
  DocumentHeader h;
  texts(after[0], &h);
  EXPECT_NE(std::string(h.modDate, 6), "      ");
  EXPECT_EQ(codePage(box), 3);
  EXPECT_FALSE(box.exists("KAT.NUX"));
  EXPECT_FALSE(box.exists("kat.nux"));
}

// The progress line: the document number at 2223, the documents gone
// through in brackets.  At the end it names the number past the last
// document; stopped at the first, that one with none gone through.
TEST(NuxConversion, TheProgressLine) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  const std::vector<int32_t> n = inDir(box, [] { return qelfix::built(); });
  ASSERT_EQ(n.size(), 4u);
  RunResult stop = box.run("NUX", {}, kSystem + "\\F5 1 \\ENTE M W \\<ahead> \\F0 t \\</ahead> ");
  EXPECT_TRUE(stop.screen_contains("Opracowano dokument:        1  (0)     ")) << stop.screen_text();
  RunResult done = box.run("NUX", {}, kSystem + "\\F5 M W ");
  // Row 22: the number right-aligned in columns 23-28, past the last
  // document, then the four documents.
  std::istringstream rows(done.screen_text());
  std::string row;
  for (int i = 0; i <= 22 && std::getline(rows, row);) ++i;
  ASSERT_EQ(row.substr(0, 21), "Opracowano dokument: ") << done.screen_text();
  EXPECT_EQ(row.substr(21, 2), "  ");
  EXPECT_GT(std::stol(row.substr(23, 6)), n.back());
  EXPECT_EQ(row.substr(29, 10), "  (4)     ");
}

TEST(NuxConversion, ASourceOtherThanTheDatabasesIsRefusedWithNothingWritten) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  const auto before = files(box);
  for (const char* keys : {"\\F5 1 \\ENTE L W ", "\\F4 W M ", "\\F5 1 \\ENTE I M "}) {
    SCOPED_TRACE(keys);
    RunResult r = box.run("NUX", {}, kSystem + std::string(keys));
    EXPECT_TRUE(r.screen_contains("Baza jest w innym kodzie niż podany")) << r.screen_text();
    EXPECT_EQ(files(box), before);
  }
}

// F10 at the first document, confirmed: nothing converted yet, the code
// page still Mazovia, the run file keeps the point; QEL refuses the half
// converted database; other codes are refused; the same codes finish it.
TEST(NuxConversion, AStoppedConversionResumesOnlyWithItsCodes) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(build(box), "");
  const std::vector<int32_t> n = inDir(box, [] { return qelfix::built(); });
  RunResult stop = box.run("NUX", {}, kSystem + "\\F5 1 \\ENTE M W \\<ahead> \\F0 t \\</ahead> \\ESC");
  // The last document converted: none.
  EXPECT_TRUE(stop.screen_contains("Ostatni opracowany dokument:       0")) << stop.screen_text();
  EXPECT_EQ(codePage(box), 0);
  const auto stopped = files(box);

  RunResult qel = box.run("QEL", {}, "kat \\ENTE T N");
  EXPECT_TRUE(qel.screen_contains("Baza w trakcie zmiany struktury")) << qel.screen_text();

  RunResult other = box.run("NUX", {}, kSystem + "\\F5 M L ");
  EXPECT_TRUE(other.screen_contains("Przerwana zamiana kodu ma inne kody")) << other.screen_text();
  EXPECT_EQ(files(box), stopped);

  RunResult go = box.run("NUX", {}, kSystem + "\\F5 M W \\ESC " + kEnd);
  EXPECT_EQ(go.exit_code, 0) << go.screen_text();
  EXPECT_EQ(codePage(box), 3);
  const std::vector<std::string> after = records(box, n);
  for (size_t i = 0; i < kDocs.size(); ++i)
    EXPECT_EQ(texts(after[i]), (std::vector<std::string>{cp1250(kDocs[i].a), cp1250(kDocs[i].b)})) << i;
}

TEST(NuxConversion, WithoutDocumentsOnlyTheCodePageIsSet) {
  Sandbox box;
  withHelp(box);
  ASSERT_EQ(inDir(box, [] { return qelfix::build("kat", "field 245\nsub a\n"); }), "");
  const std::string baz = box.read("KAT.BAZ");
  RunResult r = box.run("NUX", {}, kSystem + "\\F5 M I \\ESC " + kEnd);
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(codePage(box), 2);
  EXPECT_EQ(box.read("KAT.BAZ"), baz);
}

}  // namespace

}  // namespace nux_convert_e2e_test
