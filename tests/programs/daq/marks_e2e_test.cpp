// Random texts of letters with marks of every class in every order
// (tests/exchange/randommarks.h, their canonical forms by Python's
// unicodedata) through DAQ end to end: every reader that takes them in
// UTF-8 stores a text and its canonical equivalents one way; the USMARC
// writer in UTF-8 writes that as the text's NFC, so no mark moved across
// a mark of class 0 nor composed across one; in every other coding the
// file written and imported again gives the same documents, but where
// the coding lacks a character and writes its one substitute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/harness.h"
#include "tests/exchange/randommarks.h"
#include "tests/programs/daq/readers.h"
#include "tests/programs/qel/isorecord.h"

namespace marks_e2e_test {

namespace {

using daqread::importKeys;
using qeltest::RunResult;
using qeltest::typed;

const char* const kCatalogue = "field 245\nsub a\ndoc\n245 $a Zasiew\n";

class RandomMarks : public daqread::ReaderTest {
 protected:
  void SetUp() override { make(kCatalogue); }
  // The database made anew, the file imported by the kind and its answers:
  // the documents added.
  std::vector<std::string> imported(const std::string& file, char kind, const std::string& before,
                                    const std::string& after) {
    qeltest::sh(box_, "rm -f KAT.* kat.*");
    make(kCatalogue);
    const RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("P N", kind, before, file, after + "\\ESC "));
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    return added();
  }
  // The documents from..to exported by the USMARC writer in the coding
  // (its letter): the records of the file.
  std::vector<std::string> exported(char coding, int32_t from, int32_t to) {
    const std::string file = std::string("out") + coding + ".mrc";
    const RunResult r =
        box_.run("DAQ", {"bazospis"},
                 std::string("\\ENTE \\F4 U \\ENTE T N ") + coding + " N " + typed(file) + "\\ENTE T \\F7 " +
                     std::to_string(from) + " \\ENTE " + std::to_string(to) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0");
    // (Where a substitute was written, the count of them awaits its Esc
    // when the keys run out.)
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == qeltest::kKeysUsedUp) << coding << "\n" << r.screen_text();
    if (coding == 'U') EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    return daqread::records(box_.read(file));
  }
};

TEST_F(RandomMarks, EveryReaderWriterAndCodingKeepsTheirOrder) {
  const std::vector<randommarks::Text>& all = randommarks::texts();
  ASSERT_FALSE(all.empty()) << "python3 with unicodedata is needed";
  std::vector<randommarks::Text> texts;
  for (size_t k = 0; k < all.size(); k += 20) texts.push_back(all[k]);
  std::string asGiven, asNfd, xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<katalog>\n";
  for (const randommarks::Text& t : texts) {
    asGiven += isotest::record({{"245", "  \x1F" "a" + t.utf8}}, "am", 'a', "   ");
    asNfd += isotest::record({{"245", "  \x1F" "a" + t.nfd}}, "am", 'a', "   ");
    xml += "<rec><a>" + t.utf8 + "</a></rec>\n";
  }
  box_.write("given.mrc", asGiven);
  box_.write("nfd.mrc", asNfd);
  box_.write("in.xml", xml + "</katalog>\n");

  // Every reader: one stored form.
  const std::vector<std::string> stored = imported("given.mrc", 'Z', "U N ", "");
  ASSERT_EQ(stored.size(), 2 * texts.size());
  EXPECT_EQ(imported("nfd.mrc", 'Z', "U N ", ""), stored);
  EXPECT_EQ(imported("in.xml", 'X', "", typed("rec") + "\\ENTE "), stored);

  // The UTF-8 writer: Python's NFC of each text.
  const int32_t from = next_, to = next_ + static_cast<int32_t>(texts.size()) - 1;
  const std::vector<std::string> utf8 = exported('U', from, to);
  ASSERT_EQ(utf8.size(), texts.size());
  for (size_t k = 0; k < texts.size(); ++k)
    EXPECT_EQ(daqread::field(utf8[k], "245"), "  \x1F" "a" + texts[k].nfc) << randommarks::hex(texts[k].utf8);

  // Every other coding: written and read again, the same document, or a
  // substitute written where the coding lacks a character.
  struct Coding {
    char letter;
    const char* answers;  // of the import
  };
  for (const Coding& c : {Coding{'I', "I N "}, Coding{'A', "A N "}, Coding{'W', "W N "}}) {
    SCOPED_TRACE(c.letter);
    const std::vector<std::string> records = exported(c.letter, from, to);
    ASSERT_EQ(records.size(), texts.size());
    std::string file;
    for (const std::string& r : records) file += r;
    const std::string name = std::string("again") + c.letter + ".mrc";
    box_.write(name, file);
    const std::vector<std::string> again = imported(name, 'Z', c.answers, "");
    ASSERT_EQ(again.size(), stored.size());
    int same = 0;
    for (size_t k = 0; k < texts.size(); ++k) {
      if (again[2 * k] == stored[2 * k]) {
        ++same;
        continue;
      }
      EXPECT_NE(daqread::field(records[k], "245").find('?'), std::string::npos)
          << randommarks::hex(texts[k].utf8) << " stored " << stored[2 * k] << " again " << again[2 * k];
    }
    EXPECT_GT(same, 0);
  }
}

}  // namespace

}  // namespace marks_e2e_test
