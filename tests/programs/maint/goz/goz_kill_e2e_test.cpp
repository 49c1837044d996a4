// GOZ after a save killed at every one of its writes: a document changed,
// a new one and a deletion, each saved as the cataloguing program saves it
// (search with modification access, the document and its keys as one
// commit), with the journal on (letter V) and off.  After the kill the real
// GOZ binary repairs the database (`GOZ kat /N /P`); then every file is
// sound, the changed document is wholly old or wholly new, and every index
// holds exactly the keys rebuilt from the documents.  Before that repair,
// GOZ answered N (under /R and on a terminal) changes no byte of any file
// and ends with 1 while the stop left a file to repair.  Also: a journal whose
// last record runs past its end, in the document file and the index file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/storetest.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "gozhelp.h"

namespace goz_kill_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;
using storetest::Bytes;

const char* const kHelp = "$Hqel1\r\nHELP\r\n";
const char* const kFiles[] = {"KAT.BAZ", "KAT.IND", "KAT.ORG"};
const char* const kJournals[] = {"KAT.BA~", "KAT.IN~", "KAT.OR~"};

// Two indexes, the author's without duplicates; the last document is
// subordinate to the first.
std::string fixtureText() {
  std::string t =
      "index TW tytul 30 flags 0A\n"
      "index AU autor 40 flags 02 unique\n"
      "field 245\n"
      "sub a index TW\n"
      "field 100\n"
      "sub a index AU\n";
  for (int i = 1; i <= 6; ++i) {
    t += "doc\n245 $a Tytuł " + std::to_string(i) + " |Część " + std::to_string(i % 2) + "\n";
    t += "100 $a Autor " + std::to_string(i) + "\n";
  }
  return t;
}

enum class Change { kModify, kNew, kDelete };

const char* nameOf(Change c) {
  return c == Change::kModify ? "a change" : c == Change::kNew ? "a new document" : "a deletion";
}

// The save, as the cataloguing program makes it: a change deletes the old
// keys in a commit of their own, then writes the document and its new keys
// as one commit; a new document and its keys are one commit; a deletion
// deletes the keys and the document in one commit (the keys first).
void save(Change change, int journal, int32_t doc) {
  if (qelfix::open("kat", 'c', journal) != 0) ::_exit(1);
  qelfix::Document d;
  qelfix::parseDocument("245 $a Tytuł nowy |Inny\n100 $a Nowak, Jan\n", d);
  if (change == Change::kNew) {
    qelfix::load(d);
    SaveGroup group;
    if (PISZbaz(0, 0) != 0 || KLbaz(1, -1, -1) != 0 || group.end() != 0) ::_exit(2);
  } else {
    if (CZYTbaz(0, doc) != 0) ::_exit(3);
    nrdok = doc;
    if (change == Change::kDelete) {
      SaveGroup group(SaveGroup::kDeletion);
      if (KLbaz(0, -1, -1) != 0 || USUZbaz(0, doc) != 0 || group.end() != 0) ::_exit(4);
    } else {
      if (KLbaz(0, -1, -1) != 0) ::_exit(5);
      qelfix::load(d);
      nrdok = doc;
      SaveGroup group;
      if (PISZbaz(0, doc) != 0 || KLbaz(1, -1, -1) != 0 || group.end() != 0) ::_exit(6);
    }
  }
  qelfix::close();
}

struct Saved {
  Bytes files[3];
};

Saved snapshot() {
  Saved s;
  for (int i = 0; i < 3; ++i) s.files[i] = storetest::readFile(kFiles[i]);
  return s;
}

void restore(const Saved& s) {
  for (int i = 0; i < 3; ++i) {
    storetest::writeFile(kFiles[i], s.files[i]);
    ::unlink(kJournals[i]);
  }
  ::unlink("KAT.GOZ");
  ::unlink("goz.log");
}

// The text of a document as read ("" when it cannot be read).
std::string documentText(int32_t n) {
  if (CZYTbaz(0, n) != 0) return "";
  return std::string(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
}

// Every document of the open database that reads, by number.
std::map<int32_t, std::string> documentsRead() {
  std::map<int32_t, std::string> out;
  for (int32_t n = 1;; ++n) {
    const int rc = CZYTbaz(0, n);
    if (rc == -1) break;
    if (rc == 0) out[n] = std::string(reinterpret_cast<const char*>(BUFOR1), static_cast<size_t>(BUFmy1));
  }
  return out;
}

// What a stopped save may leave of the document it changed: its form
// before the save, its form after it, no document (a deletion done, or a
// new one never written).
enum class Form { kOld, kNew, kNone };

const char* nameOf(Form f) { return f == Form::kOld ? "old" : f == Form::kNew ? "new" : "none"; }

// The forms each kind of change may leave, and no other.
const struct {
  Change change;
  std::vector<Form> allowed;
} kOutcomes[] = {
    {Change::kModify, {Form::kOld, Form::kNew}},
    {Change::kDelete, {Form::kOld, Form::kNone}},
    {Change::kNew, {Form::kNone, Form::kNew}},
};

// The database as it stood before the save: every document's text.
struct Forms {
  std::map<int32_t, std::string> before;
  std::string changedBefore;  // "" for a new document
  std::string changedAfter;   // "" for a deletion
};

// After the repair: every file sound and closed, the indexes equal to the
// keys rebuilt from the documents, every document the save did not touch
// as it was, and the one it changed in a form its kind of change allows.
void expectConsistent(Change change, const Forms& forms, int32_t doc) {
  for (const char* f : kFiles) EXPECT_EQ(storetest::checkSound(f, nullptr, true), "") << f;
  for (const char* j : kJournals) EXPECT_FALSE(plat::exists(j)) << j;
  ASSERT_EQ(qelfix::open("kat", 'r'), 0);
  const std::vector<qelfix::Key> held = qelfix::dumpIndexes();
  std::map<int32_t, std::string> now = documentsRead();
  qelfix::close();
  EXPECT_EQ(held, qelfix::rebuiltKeys("kat", "scr"));
  std::string changed;
  bool present = false;
  if (change == Change::kNew) {
    for (auto it = now.begin(); it != now.end();) {
      if (forms.before.count(it->first) != 0) {
        ++it;
        continue;
      }
      EXPECT_FALSE(present) << "a second new document " << it->first;
      present = true;
      changed = it->second;
      it = now.erase(it);
    }
  } else if (now.count(doc) != 0) {
    present = true;
    changed = now[doc];
    now.erase(doc);
  }
  std::map<int32_t, std::string> untouched = forms.before;
  untouched.erase(doc);
  EXPECT_EQ(now, untouched);
  Form form = Form::kNone;
  if (present && !forms.changedBefore.empty() && changed == forms.changedBefore) form = Form::kOld;
  else if (present && !forms.changedAfter.empty() && changed == forms.changedAfter) form = Form::kNew;
  else if (present) ADD_FAILURE() << "the changed document in no form of the save: " << changed;
  for (const auto& o : kOutcomes) {
    if (o.change != change) continue;
    EXPECT_NE(std::find(o.allowed.begin(), o.allowed.end(), form), o.allowed.end())
        << nameOf(change) << " left " << nameOf(form);
  }
}

using gozhelp::changedFiles;
using gozhelp::folder;

// Whether the folder holds what only a repair can take up: a file of the
// set in the state M, or a journal beside one.
bool pending() {
  for (int i = 0; i < 3; ++i)
    if (plat::exists(kJournals[i]) || storetest::rawHeader(storetest::readFile(kFiles[i])).state != 'Z') return true;
  return false;
}

// The journal (0 off, 1 V) and GOZ's answers: /P checks the indexes in
// detail and repairs.  With look set, GOZ runs first under /R and then
// answered N on a terminal: neither changes a byte of any file, and each
// ends with 1 while anything is left for a repair; /P then repairs.
struct Sweep {
  int journal;
  const char* answers;
  bool look;
};

class GozAfterAKill : public ::testing::TestWithParam<Sweep> {};

TEST_P(GozAfterAKill, EveryIndexHoldsTheKeysOfTheDocuments) {
  const int journal = GetParam().journal;
  Sandbox box;
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  Saved start;
  std::vector<int32_t> numbers;
  inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", fixtureText()), "");
    numbers = qelfix::built();
    start = snapshot();
    return 0;
  });
  ASSERT_EQ(numbers.size(), 6u);
  const int32_t doc = numbers[2];
  Forms forms;
  inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    forms.before = documentsRead();
    qelfix::close();
    return 0;
  });
  ASSERT_EQ(forms.before.size(), 6u);
  int mended = 0;
  for (Change change : {Change::kModify, Change::kNew, Change::kDelete}) {
    // The whole save, once: the changed document's form after it.
    const int32_t writes = inDir(box, [&] {
      restore(start);
      return storetest::writesIn([&] { save(change, journal, doc); });
    });
    ASSERT_GT(writes, 3) << nameOf(change);
    forms.changedBefore = change == Change::kNew ? "" : forms.before.at(doc);
    forms.changedAfter.clear();
    inDir(box, [&] {
      EXPECT_EQ(qelfix::open("kat", 'r'), 0);
      for (const auto& [n, text] : documentsRead())
        if (change == Change::kNew ? forms.before.count(n) == 0 : n == doc) forms.changedAfter = text;
      qelfix::close();
      return 0;
    });
    ASSERT_EQ(forms.changedAfter.empty(), change == Change::kDelete) << nameOf(change);
    for (int32_t n = 1; n <= writes; ++n) {
      SCOPED_TRACE(std::string(nameOf(change)) + " killed at write " + std::to_string(n) + " of " +
                   std::to_string(writes));
      inDir(box, [&] {
        restore(start);
        const int status = storetest::runKilledAtWrite(n, [&] { save(change, journal, doc); });
        EXPECT_TRUE(WIFSIGNALED(status));
        return 0;
      });
      if (GetParam().look) {
        bool left = false;
        const std::map<std::string, Bytes> before = inDir(box, [&] {
          left = pending();
          return folder();
        });
        for (const bool terminal : {false, true}) {
          SCOPED_TRACE(terminal ? "answered N" : "/R");
          const RunResult n = terminal ? box.run("GOZ", {"kat", "/N", "/D"}, std::string(300, 'N'))
                                       : box.run("GOZ", {"kat", "/N", "/R", "/D"});
          if (left) {
            EXPECT_EQ(n.exit_code, 1) << box.read("goz.log");
          }
          inDir(box, [&] {
            EXPECT_EQ(changedFiles(before, folder()), "") << box.read("goz.log");
            return 0;
          });
        }
      }
      const RunResult r = box.run("GOZ", {"kat", "/N", GetParam().answers, "/D"});
      EXPECT_EQ(r.exit_code, 0) << r.screen_text();
      inDir(box, [&] {
        expectConsistent(change, forms, change == Change::kNew ? 0 : doc);
        const std::string log = box.read("goz.log");
        if (log.find("dopisano") != std::string::npos) ++mended;
        return 0;
      });
      if (HasFailure()) return;
    }
  }
  // Some stops left keys to mend.
  EXPECT_GT(mended, 0);
}

INSTANTIATE_TEST_SUITE_P(Journal, GozAfterAKill,
                         ::testing::Values(Sweep{0, "/P", false}, Sweep{1, "/P", false},
                                           Sweep{0, "/P", true}, Sweep{1, "/P", true}),
                         [](const ::testing::TestParamInfo<Sweep>& i) {
                           return std::string(i.param.journal ? "On" : "Off") +
                                  (i.param.look ? "AnsweredNoThenYes" : "AnswersYes");
                         });

// In the author index, which takes each key once, the first document of
// an author holds the key and a later one was refused it: the comparison
// takes that as right and changes nothing; a key of no document, and a
// key whose holder no longer gives it, are mended.
TEST(GozKeyComparison, AnIndexWithoutDuplicates) {
  Sandbox box;
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  std::vector<qelfix::Key> keys;
  int32_t holder = 0;  // the first document of "Autor 1"
  inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", fixtureText()), "");
    holder = qelfix::built().at(0);
    EXPECT_EQ(qelfix::open("kat", 'w'), 0);
    qelfix::Document d;
    qelfix::parseDocument("245 $a Tytuł drugi\n100 $a Autor 1\n", d);
    qelfix::load(d);
    EXPECT_EQ(PISZbaz(0, 0), 0);
    // Errors to the log, without messages (also while the keys are
    // rebuilt below).
    BLwe = 2;
    BLwe2 = 0;
    EXPECT_EQ(KLbaz(1, -1, -1), -1);  // the author's key refused
    keys = qelfix::dumpIndexes();
    qelfix::close();
    EXPECT_EQ(keys, qelfix::rebuiltKeys("kat", "scr"));
    return 0;
  });
  RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"});
  // The second document's author key the index cannot take: named with
  // the document that holds it, and the run ends with 1.
  const std::string leftOut = gozhelp::latin2("jego klucza nie ma w indeksie, ma go dokument nr ");
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_NE(box.read("goz.log").find(leftOut), std::string::npos) << box.read("goz.log");
  EXPECT_EQ(box.read("goz.log").find("dopisano"), std::string::npos) << box.read("goz.log");
  inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    EXPECT_EQ(qelfix::dumpIndexes(), keys);
    qelfix::close();
    // The author's key moved to the second document (its holder lost it),
    // and a key of no document.
    EXPECT_EQ(qelfix::open("kat", 'w'), 0);
    uint8_t key[kMaxKey] = {};
    int32_t first = 0;
    for (const qelfix::Key& k : keys) {
      if (std::get<0>(k) != "AU" || std::get<2>(k) != holder) continue;
      std::copy(std::get<1>(k).begin(), std::get<1>(k).end(), key);
      first = std::get<2>(k);
    }
    EXPECT_NE(first, 0);
    EXPECT_EQ(DELKEY(id[0][1], "AU", key, first), 0);
    static const uint8_t noData[4] = {};
    EXPECT_EQ(ADDKEY(id[0][1], "AU", key, 999, noData), 0);
    uint8_t stray[kMaxKey] = {'Z', 'Z', 'Z'};
    EXPECT_EQ(ADDKEY(id[0][1], "TW", stray, first, noData), 0);
    qelfix::close();
    // Left by a stop: the index file in the state M beside the closed
    // document file.
    storetest::setState("KAT.IND", 'M');
    return 0;
  });
  ::unlink(box.path("goz.log").c_str());
  // Under /R the file left open is said and left as it lies.
  const std::map<std::string, Bytes> left = inDir(box, [] { return folder(); });
  r = box.run("GOZ", {"kat", "/N", "/R", "/D"});
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  inDir(box, [&] {
    EXPECT_EQ(changedFiles(left, folder()), "");
    return 0;
  });
  ::unlink(box.path("goz.log").c_str());
  r = box.run("GOZ", {"kat", "/N", "/P", "/D"});
  EXPECT_EQ(r.exit_code, 1) << r.screen_text();
  EXPECT_NE(box.read("goz.log").find(leftOut), std::string::npos) << box.read("goz.log");
  inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    const std::vector<qelfix::Key> now = qelfix::dumpIndexes();
    qelfix::close();
    EXPECT_EQ(now, qelfix::rebuiltKeys("kat", "scr"));
    BLwe = 0;
    return 0;
  });
}

using gozhelp::journalRecords;

// The change stopped before any close, then each journal cut in the middle
// of its last record and that record's block given back its content of
// start.
void tearJournals(const Saved& start, int32_t doc) {
  const int status = storetest::runChild([&] {
    if (qelfix::open("kat", 'w', 1) != 0) ::_exit(1);
    if (CZYTbaz(0, doc) != 0) ::_exit(2);
    nrdok = doc;
    if (KLbaz(0, -1, -1) != 0) ::_exit(3);
    // Longer than a block: the record's new blocks come at the end.
    qelfix::Document d;
    qelfix::parseDocument("245 $a Tytuł nowy |Inny " + std::string(1200, 'x') + "\n100 $a Nowak, Jan\n", d);
    qelfix::load(d);
    nrdok = doc;
    if (PISZbaz(0, doc) != 0 || KLbaz(1, -1, -1) != 0) ::_exit(4);
    if (btFlushAllHeld() != 0) ::_exit(5);
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(kFiles[f]);
    Bytes file = storetest::readFile(kFiles[f]);
    ASSERT_EQ(storetest::rawHeader(file).state, 'M');
    Bytes j = storetest::readFile(kJournals[f]);
    const std::vector<size_t> recs = journalRecords(j);
    ASSERT_GE(recs.size(), 2u);
    const size_t last = recs.back();
    const int16_t len = storetest::le16(j, last);
    ASSERT_GT(len, 10);  // a block's whole image
    const int32_t block = storetest::le32(j, last + 2);
    j.resize(last + 6 + static_cast<size_t>(len - 4) / 2);
    storetest::writeFile(kJournals[f], j);
    const size_t size = static_cast<size_t>(storetest::rawHeader(file).L) + 10;
    const size_t off = 128 + static_cast<size_t>(block - 1) * size;
    ASSERT_LE(off + size, start.files[f].size());
    std::copy(start.files[f].begin() + static_cast<long>(off), start.files[f].begin() + static_cast<long>(off + size),
              file.begin() + static_cast<long>(off));
    storetest::writeFile(kFiles[f], file);
  }
}

// A change saved with both files open for writing under their journals,
// the process stopped after the journal records of both files and their
// blocks were written but before any close; then each journal cut in the
// middle of its last record, which runs past the journal's end (as a stop
// in the middle of a journal write that made the journal longer leaves it),
// and that record's block given back its old content (a block is written
// only once its record is whole).  GOZ replays the whole records: the
// database is as before the change.
TEST(GozTornJournal, TheWholeRecordsAreReplayedInBothFiles) {
  Sandbox box;
  box.write("qelv.hlp", kHelp);
  box.mkdir("TMP");
  Saved start;
  std::vector<qelfix::Key> keys;
  std::vector<int32_t> numbers;
  std::string oldText;
  inDir(box, [&] {
    EXPECT_EQ(qelfix::build("kat", fixtureText()), "");
    numbers = qelfix::built();
    start = snapshot();
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    keys = qelfix::dumpIndexes();
    oldText = documentText(numbers[2]);
    qelfix::close();
    return 0;
  });
  ASSERT_EQ(numbers.size(), 6u);
  const int32_t doc = numbers[2];
  inDir(box, [&] {
    tearJournals(start, doc);
    return 0;
  });
  if (HasFatalFailure()) return;
  const RunResult r = box.run("GOZ", {"kat", "/N", "/P", "/D"});
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  inDir(box, [&] {
    for (const char* f : kFiles) EXPECT_EQ(storetest::checkSound(f, nullptr, true), "") << f;
    EXPECT_FALSE(plat::exists("KAT.BA~.GOZ"));
    EXPECT_FALSE(plat::exists("KAT.IN~.GOZ"));
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    EXPECT_EQ(documentText(doc), oldText);
    EXPECT_EQ(qelfix::dumpIndexes(), keys);
    qelfix::close();
    return 0;
  });
}

}  // namespace

}  // namespace goz_kill_e2e_test
