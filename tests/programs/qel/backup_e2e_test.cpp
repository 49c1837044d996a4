// "Backup, restore and moving a database" of docs/QEL.md done as the page
// says, on the demo catalogue: the files it names as the database are
// copied, the database is moved by them to another folder (with an empty
// TMP there) and opened through a changed entry, and a copy put back after
// a deletion gives the deleted document back.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/e2ehelp.h"
#include "support/harness.h"
#include "support/manual.h"

namespace backup_e2e_test {

namespace {

namespace fs = std::filesystem;
using qeltest::RunResult;
using qeltest::Sandbox;

// The files the page names as the database itself: the `katalog.xxx`
// names of its first paragraph.
std::vector<std::string> databaseFiles() {
  const std::string section =
      qeltest::manualSection(qeltest::manualText("QEL"), "Backup, restore and moving a database");
  const size_t start = section.find_first_not_of('\n');
  const std::string first = section.substr(start, section.find("\n\n", start) - start);
  std::vector<std::string> files;
  static const std::regex kName("`(katalog\\.[a-z]{3})`");
  for (std::sregex_iterator i(first.begin(), first.end(), kName), end; i != end; ++i) files.push_back((*i)[1]);
  return files;
}

// Copies the files named (in either case, as the page says the disk may
// hold them) with the names they have.
void copyFiles(const std::vector<std::string>& files, const fs::path& from, const fs::path& to) {
  for (const std::string& f : files) {
    bool found = false;
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
      std::string name = e.path().filename().string();
      std::string lower = name;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (lower != f) continue;
      fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
      found = true;
    }
    EXPECT_TRUE(found) << f << " in " << from;
  }
}

// Document 5 of the demo found by its number.
const char* const kFindFive = "\\ENTE \\F5 5 \\ENTE";

// The page names the three files and says they go together.
TEST(QelBackup, ThePageNamesTheThreeFilesOfADatabase) {
  EXPECT_EQ(databaseFiles(), (std::vector<std::string>{"katalog.baz", "katalog.ind", "katalog.org"}));
}

// Moved by its files into another folder, with an empty TMP there and the
// entry's path changed, the database opens and finds its documents.
TEST(QelBackup, AMovedDatabaseOpensAtItsNewPlace) {
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  box.mkdir("nowe");
  box.mkdir("nowe/TMP");
  copyFiles(databaseFiles(), box.dir(), box.path("nowe"));
  box.write("nowe.lst", "SYS\nKatalog TWMU nowe/katalog\n");
  const RunResult r = box.run("QEL", {"nowe.lst"}, kFindFive);
  EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
  EXPECT_TRUE(qeltest::screenShows(r, "dokument 5")) << r.screen_text();
  EXPECT_TRUE(qeltest::screenShows(r, "aPrzedwiośnie")) << r.screen_text();
}

// A copy taken with no program open, a document deleted afterwards, the
// copy put back (no journal beside it): the document is there again.
TEST(QelBackup, ARestoredCopyGivesBackWhatWasDeletedAfterIt) {
  Sandbox box;
  ASSERT_TRUE(qeltest::buildDemo(box, "qeldemo"));
  box.mkdir("kopia");
  const std::vector<std::string> files = databaseFiles();
  copyFiles(files, box.dir(), box.path("kopia"));

  const RunResult gone = box.run("QEL", {"bazospis"}, std::string(kFindFive) + " \\F7 T \\F0 5 \\ENTE");
  EXPECT_FALSE(qeltest::screenShows(gone, "aPrzedwiośnie")) << gone.screen_text();
  for (const fs::directory_entry& e : fs::directory_iterator(box.dir()))
    EXPECT_NE(e.path().filename().string().back(), '~') << "a journal left: " << e.path();

  copyFiles(files, box.path("kopia"), box.dir());
  const RunResult back = box.run("QEL", {"bazospis"}, kFindFive);
  EXPECT_TRUE(qeltest::screenShows(back, "dokument 5")) << back.screen_text();
  EXPECT_TRUE(qeltest::screenShows(back, "aPrzedwiośnie")) << back.screen_text();
}

}  // namespace

}  // namespace backup_e2e_test
