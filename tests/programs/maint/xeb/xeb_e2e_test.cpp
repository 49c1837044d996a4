// XEB end to end: a copy of a database with every kind of description
// record, compared record by record once unpacked; the new indexes defined
// and empty; the numbering restarted; QEL opening the copy; the exit codes
// of a copy with two names, and no file left by a failed copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"
#include "support/fixture.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "xebcopy.h"

namespace xeb_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::actual;
using qeltest::filesLower;
using qeltest::lower;
using qeltest::Sandbox;
using xebtest::addStandards;
using xebtest::Copy;
using xebtest::kFixture;

const char* const kHelp = qeltest::kOperatorHelp;

void setUp(const Sandbox& box) {
  box.write("qelv.hlp", kHelp);
  inDir(box, [&] {
    EXPECT_EQ(qelfix::build("src", kFixture), "");
    addStandards("src.org");
    return 0;
  });
  box.write("src.hlp", "$Hsrc1\r\npomoc bazy\r\n");
}

Copy readRaw(const Sandbox& box, const std::string& name) {
  return inDir(box, [&] { return xebtest::readCopy(name); });
}

TEST(XebCopy, TheStructureIsCopiedAndTheIndexesAreEmpty) {
  Sandbox box;
  setUp(box);
  RunResult r = box.run("XEB", {"src", "dst"}, "");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Copy s = readRaw(box, "src");
  const Copy d = readRaw(box, "dst");
  ASSERT_TRUE(s.opened);
  ASSERT_TRUE(d.opened);
  // The source has every part (else the comparison proves little).
  ASSERT_FALSE(s.questions.empty());
  ASSERT_FALSE(s.sorts.empty());
  ASSERT_FALSE(s.standards.empty());
  ASSERT_FALSE(s.dup.empty());
  ASSERT_EQ(s.macros.size(), 2u);
  ASSERT_FALSE(s.masks[4].empty());

  EXPECT_EQ(d.structure, s.structure);
  EXPECT_EQ(d.indexTable, s.indexTable);
  EXPECT_EQ(d.questions, s.questions);
  EXPECT_EQ(d.sorts, s.sorts);
  EXPECT_EQ(d.standards, s.standards);
  EXPECT_EQ(d.dup, s.dup);
  for (int m = 0; m < kMasks; ++m) EXPECT_EQ(d.masks[m], s.masks[m]) << "mask " << m;
  // The macros: the same names and texts, under the new record numbers.
  EXPECT_EQ(d.macros, s.macros);
  // The OrgRecord: the same but for the record numbers (the list of the
  // masks' names among them, below).
  OrgRecord so = s.org, dor = d.org;
  ASSERT_NE(so.maskNameRec, 0);
  EXPECT_NE(dor.maskNameRec, 0);
  for (OrgRecord* o : {&so, &dor}) {
    o->structRec = o->indexRec = o->sortRec = o->questionRec = 0;
    o->macroRec = o->maskNameRec = o->loanRec = o->dupRec = 0;
    for (int32_t& m : o->maskRec) m = m != 0;
  }
  uint8_t a[kOrgSize], b[kOrgSize];
  packOrgRecord(so, a);
  packOrgRecord(dor, b);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), kOrgSize), std::string(reinterpret_cast<char*>(a), kOrgSize));

  // Every index of the source defined, empty, with its duplicates letter.
  ASSERT_EQ(d.keys.size(), s.keys.size());
  for (size_t i = 0; i < d.keys.size(); ++i) {
    SCOPED_TRACE(d.keys[i].first);
    EXPECT_EQ(d.keys[i].first, s.keys[i].first);
    // The source's indexes hold keys (the hierarchy index none: no
    // document names a superior).
    if (s.keys[i].first != "00") {
      EXPECT_GT(s.keys[i].second, 0);
    }
    EXPECT_EQ(d.keys[i].second, 0);
    EXPECT_EQ(d.dups[i], s.dups[i]);
  }
  // The masks keep their names: the list the mask choice shows them from
  // is copied.
  const auto names = [&](const std::string& db) {
    return inDir(box, [&] {
      std::vector<std::string> n;
      if (qelfix::open(db, 'r') == 0) {
        CZYTopiz(0);
        for (int m = 0; m < kMasks; ++m) n.push_back(std::string(MASnaz[m], strnlen(MASnaz[m], kMaskNameSize)));
        qelfix::close();
      }
      return n;
    });
  };
  const std::vector<std::string> sourceNames = names("src");
  ASSERT_EQ(sourceNames.size(), static_cast<size_t>(kMasks));
  EXPECT_EQ(sourceNames[1], "Krotka");
  EXPECT_EQ(sourceNames[4], "Bez autora");
  EXPECT_EQ(names("dst"), sourceNames);
  // The numbering: the symbol kept, the counter at 1 with its 5 digits.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.symbols), 16),
            std::string(reinterpret_cast<const char*>(s.symbols), 16));
  EXPECT_EQ(s.counters[0], 345 * 16 + 5);
  EXPECT_EQ(d.counters[0], 1 * 16 + 5);
  // The database's help file.
  EXPECT_EQ(box.read("dst.hlp"), box.read("src.hlp"));

  // QEL opens the copy.
  RunResult q = box.run("QEL", {}, "dst \\ENTE N");
  EXPECT_TRUE(q.screen_contains("KONIEC PRACY")) << q.screen_text();
}

// The exit codes of a copy with two names; no file of the new name is
// left by a failed one.
TEST(XebCopy, ExitCodes) {
  struct Case {
    const char* what;
    const char* source;
    const char* target;
    const char* readFault;  // "" none
    int code;
  };
  const Case cases[] = {
      {"copied", "src", "dst", "", 0},
      {"no source", "nic", "dst", "", 1},
      {"the new name taken", "src", "src", "", 2},
      {"the new database cannot be made", "src", "brak/dst", "", 3},
      {"the source's documents unreadable", "src", "dst", "baz", 4},
      // Not the 0 of a copy done: nothing was copied.
      {"the source's description unreadable", "src", "dst", "org", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    setUp(box);
    const std::vector<std::string> before = filesLower(box);
    RunOptions o;
    // The block files name their files in capitals.
    if (*c.readFault) o.read_fault = actual(box, std::string("src.") + c.readFault) + ":0";
    RunResult r = box.run("XEB", {c.source, c.target}, "\\ESC \\ESC \\ESC", o);
    EXPECT_EQ(r.exit_code, c.code) << r.screen_text();
    if (c.code != 0) {
      EXPECT_TRUE(r.screen_contains("Były błędy") || r.exit_code != c.code) << r.screen_text();
      std::vector<std::string> after = filesLower(box);
      after.erase(std::remove(after.begin(), after.end(), "qel.ini"), after.end());
      EXPECT_EQ(after, before);
    }
  }
}

// A copy that fails after the new files were made removes exactly them:
// a second try with the source sound succeeds.
TEST(XebCopy, AFailedCopyLeavesNothingAndARetrySucceeds) {
  Sandbox box;
  setUp(box);
  const std::vector<std::string> before = filesLower(box);
  // The source's description readable up to its OrgRecord only.
  // The source's description readable up to the end of its OrgRecord
  // (record 5: blocks of L + 10 bytes after a header block of the same
  // size, L at bytes 20-21), so that the copy fails at the structure, after
  // the new files were made.
  const std::string org = box.read(actual(box, "src.org"));
  ASSERT_GT(org.size(), 22u);
  const int block = (static_cast<uint8_t>(org[20]) | static_cast<uint8_t>(org[21]) << 8) + 10;
  const int faultAt = (kOrgRecordNo + 1) * block;
  ASSERT_GT(static_cast<int>(org.size()), faultAt);
  RunOptions o;
  o.read_fault = actual(box, "src.org") + ":" + std::to_string(faultAt);
  RunResult failed = box.run("XEB", {"src", "dst"}, "\\ESC \\ESC \\ESC \\ESC \\ESC", o);
  EXPECT_EQ(failed.exit_code, 3) << failed.screen_text();
  EXPECT_TRUE(failed.screen_contains("Były błędy")) << failed.screen_text();
  std::vector<std::string> after = filesLower(box);
  after.erase(std::remove(after.begin(), after.end(), "qel.ini"), after.end());
  EXPECT_EQ(after, before);
  RunResult retry = box.run("XEB", {"src", "dst"}, "");
  EXPECT_EQ(retry.exit_code, 0) << retry.screen_text();
}

// A copy with both names runs unattended: a failed step shows its message
// and the run ends with its exit code without waiting for any key, with an
// empty key file.
TEST(XebCopy, AFailedCopyWithBothNamesWaitsForNoKey) {
  struct Case {
    const char* what;
    const char* target;
    const char* readFault;  // file of the source and offset, "" none
    int code;
    const char* message;  // left on the screen, "" not looked for
  };
  const Case cases[] = {
      {"the new database cannot be made", "brak/dst", "", 3, "Nie można założyć bazy"},
      {"the source's documents unreadable", "dst", "baz:0", 4, ""},
      {"the source's description unreadable", "dst", "org:0", 3, ""},
      // Past the OrgRecord: the new files are made, then removed.
      {"the structure unreadable", "dst", "org:structure", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    setUp(box);
    const std::vector<std::string> before = filesLower(box);
    RunOptions o;
    std::string fault = c.readFault;
    if (fault == "org:structure") {
      // Blocks of L + 10 bytes after a header block of the same size, L at
      // bytes 20-21: readable up to the end of the OrgRecord.
      const std::string org = box.read(actual(box, "src.org"));
      const int block = (static_cast<uint8_t>(org[20]) | static_cast<uint8_t>(org[21]) << 8) + 10;
      fault = "org:" + std::to_string((kOrgRecordNo + 1) * block);
    }
    if (!fault.empty()) {
      const size_t colon = fault.find(':');
      o.read_fault = actual(box, "src." + fault.substr(0, colon)) + fault.substr(colon);
    }
    RunResult r = box.run("XEB", {"src", c.target}, "", o);
    EXPECT_EQ(r.exit_code, c.code) << r.screen_text();
    EXPECT_TRUE(r.screen_contains("Były błędy")) << r.screen_text();
    EXPECT_TRUE(r.screen_contains(c.message)) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("naciśnij")) << r.screen_text();
    std::vector<std::string> after = filesLower(box);
    after.erase(std::remove(after.begin(), after.end(), "qel.ini"), after.end());
    EXPECT_EQ(after, before);
  }
}

// The calls with fewer names: one name of a missing source ends with 1;
// no help file with 2; one name of a sound source asks the new name and the
// record length (Enter keeps the source's).
TEST(XebCopy, FewerNames) {
  Sandbox box;
  setUp(box);
  RunResult missing = box.run("XEB", {"nic"}, "");
  EXPECT_EQ(missing.exit_code, 1) << missing.screen_text();
  RunResult asked = box.run("XEB", {"src"}, "dst \\ENTE \\ENTE \\ESC");
  EXPECT_EQ(asked.exit_code, 0) << asked.screen_text();
  const Copy s = readRaw(box, "src");
  const Copy d = readRaw(box, "dst");
  ASSERT_TRUE(d.opened);
  EXPECT_EQ(d.structure, s.structure);
  EXPECT_EQ(box.read(actual(box, "dst.baz")).substr(20, 2), box.read(actual(box, "src.baz")).substr(20, 2));
  // Without names: Enter at the source prompt ends.
  EXPECT_EQ(box.run("XEB", {}, "\\ENTE").exit_code, 0);

  // "?" with a second argument: the call description, exit 0.
  RunResult call = box.run("XEB", {"?", "x"}, "");
  EXPECT_TRUE(call.screen_contains("4           Nie można określić długości rekordu")) << call.screen_text();
  EXPECT_EQ(box.run("XEB", {"?", "x"}, "\\ESC").exit_code, 0);

  Sandbox bare;
  RunResult noHelp = bare.run(qeltest::programAlone(bare, "XEB"), {"src", "dst"}, "\\ESC \\ESC \\ESC");
  EXPECT_EQ(noHelp.exit_code, 2);
}

// A stored part that cannot be read is left out: the new OrgRecord names
// no record for it, and the rest is copied.
// A part of the description that no reader takes (its record cut to ten
// bytes) is dropped from the copy: the new OrgRecord names none, and every
// other part is copied.
TEST(XebCopy, AnUnreadablePartIsDropped) {
  struct Case {
    const char* what;
    int32_t OrgRecord::*number;
    int mask;  // for the masks: which (the number is maskRec[mask])
  };
  const Case cases[] = {
      {"stored questions", &OrgRecord::questionRec, -1},
      {"sort key sets", &OrgRecord::sortRec, -1},
      {"macro directory", &OrgRecord::macroRec, -1},
      {"a mask", nullptr, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    setUp(box);
    // The source as it was before the damage.
    const Copy s = readRaw(box, "src");
    inDir(box, [&] {
      int32_t h = 0, bl = 0;
      EXPECT_EQ(OPENF(actual(box, "src.org").c_str(), 'W', &h, &bl), ST_OK);
      uint8_t o[kOrgSize];
      int32_t len = kOrgSize;
      EXPECT_EQ(GETREC(h, kOrgRecordNo, o, &len), ST_OK);
      OrgRecord r;
      EXPECT_TRUE(unpackOrgRecord(o, r));
      const int32_t rec = c.number ? r.*c.number : r.maskRec[c.mask];
      EXPECT_NE(rec, 0);
      const uint8_t shortRecord[10] = {};
      EXPECT_EQ(PUTREC(h, rec, shortRecord, sizeof shortRecord), ST_OK);
      EXPECT_EQ(CLOSEF(h), ST_OK);
      return 0;
    });
    RunResult r = box.run("XEB", {"src", "dst"}, "\\ESC \\ESC");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    const Copy d = readRaw(box, "dst");
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(c.number ? d.org.*c.number : d.org.maskRec[c.mask], 0);
    EXPECT_EQ(d.structure, s.structure);
    EXPECT_EQ(d.indexTable, s.indexTable);
    EXPECT_EQ(d.standards, s.standards);
    if (c.number != &OrgRecord::questionRec) {
      EXPECT_EQ(d.questions, s.questions);
    }
    if (c.number != &OrgRecord::sortRec) {
      EXPECT_EQ(d.sorts, s.sorts);
    }
    if (c.number != &OrgRecord::macroRec) {
      EXPECT_EQ(d.macros, s.macros);
    }
    for (int m = 0; m < kMasks; ++m) {
      if (m != c.mask) {
        EXPECT_EQ(d.masks[static_cast<size_t>(m)], s.masks[static_cast<size_t>(m)]) << m;
      }
    }
  }
}

// Every file and directory under the sandbox but the input history, by
// its relative path.
std::vector<std::string> tree(const Sandbox& box) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(box.dir())) {
    const std::string rel = std::filesystem::relative(e.path(), box.dir()).string();
    if (rel != "qel.ini") out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A name that no database can have (a path over 45 characters before its
// extension) is refused with its message, taken whole: never cut into
// another database's name, in another place.  With two names the copy
// ends with 1 for such a source and 3 for such a new name, and nothing is
// made anywhere.
TEST(XebCopy, ANameNoDatabaseCanHaveIsRefused) {
  const char* const kTooLong = "Nazwa bazy dłuższa niż 45 znaków (liczą się też katalogi)";
  struct Case {
    const char* what;
    std::string source, target;
    const char* message;
    int code;
  };
  // Cut after 45 characters the new name would name "ksiegozbio" in a
  // directory that exists.
  const Case cases[] = {
      {"a long new name", "src", "biblioteka_miejska/katalogi_glowne/ksiegozbior_nowy", kTooLong, 3},
      {"a long source name", "biblioteka_miejska/katalogi_glowne/src_zrodlowa", "dst", kTooLong, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    setUp(box);
    box.mkdir("biblioteka_miejska");
    box.mkdir("biblioteka_miejska/katalogi_glowne");
    box.mkdir("dst.2024");
    box.mkdir("src.2024");
    const std::vector<std::string> before = tree(box);
    // Without a key the run stops at the message.
    RunResult shown = box.run("XEB", {c.source, c.target}, "");
    EXPECT_TRUE(shown.screen_contains(c.message)) << shown.screen_text();
    RunResult r = box.run("XEB", {c.source, c.target}, "\\ESC \\ESC \\ESC");
    EXPECT_EQ(r.exit_code, c.code) << r.screen_text();
    EXPECT_TRUE(r.screen_contains("Były błędy")) << r.screen_text();
    EXPECT_EQ(tree(box), before);
  }
}

// The folder XEB starts in is the root of its drive, so a name within its
// 45 characters that stays below it never reaches the 64 characters a
// database file keeps of its path.  A name that climbs above it ("..")
// takes the whole path of the folder it climbs to: from a folder below a
// long-named one, "../src" or "../nowa" is past the limit.  Such a source
// ends the copy with 1, such a new name with 3; each says the limit, and
// nothing is made.
TEST(XebCopy, AFullPathPastTheFilesLimitIsRefusedWithIt) {
  const char* const kPast = "Ścieżka zbioru bazy z bieżącym katalogiem dłuższa niż 64 znaki";
  const std::string kLong = "folder_o_dlugiej_nazwie_dla_zbiorow_bazy";
  const std::string kDeep = kLong + "/b";
  struct Case {
    const char* what;
    std::string source, target;
    int code;
  };
  const Case cases[] = {
      {"a source above the folder", "../src", "nowa", 1},
      {"a new name above the folder", "src", "../nowa", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    setUp(box);
    box.mkdir(kLong);
    box.mkdir(kDeep);
    // The source lies in the folder the name climbs to and in the one XEB
    // starts in, so only the path's length can refuse it.
    for (const char* f : {"SRC.BAZ", "SRC.IND", "SRC.ORG"}) {
      std::filesystem::copy_file(box.path(f), box.path(kLong + "/" + f));
      std::filesystem::copy_file(box.path(f), box.path(kDeep + "/" + f));
    }
    box.write(kDeep + "/qelv.hlp", kHelp);
    // The input history XEB keeps in the folder it runs in aside.
    auto files = [&box, &kDeep] {
      std::vector<std::string> t = tree(box);
      t.erase(std::remove(t.begin(), t.end(), kDeep + "/qel.ini"), t.end());
      return t;
    };
    const std::vector<std::string> before = files();
    const std::vector<std::string> args = {"-c", "cd " + kDeep + " && exec \"$0\" \"$1\" \"$2\"",
                                           qeltest::program_path("XEB"), c.source, c.target};
    const RunResult shown = box.run("/bin/sh", args, "");
    EXPECT_TRUE(shown.screen_contains(kPast)) << shown.screen_text();
    const RunResult r = box.run("/bin/sh", args, "\\ESC \\ESC \\ESC");
    EXPECT_EQ(r.exit_code, c.code) << r.screen_text();
    EXPECT_EQ(files(), before);
  }
}

// Folders with a dot in their names are taken as they are, only the
// database's own name is a DOS name: a copy from and into such folders, by
// absolute and relative paths and either separator, ends with 0 and makes
// the new database there, under its own name, with the source's structure.
TEST(XebCopy, FoldersWithADotAreTakenAsTheyAre) {
  struct Case {
    const char* what;
    std::string source, target;  // "@" at the start stands for the sandbox
  };
  const Case cases[] = {
      {"into a dotted folder", "src", "dst.2024/nowa"},
      {"the same with a backslash", "src", "dst.2024\\nowa"},
      {"from a dotted folder, by absolute paths", "@/src.2024/src", "@/jan.kowalski/nowa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    setUp(box);
    box.mkdir("dst.2024");
    box.mkdir("jan.kowalski");
    box.mkdir("src.2024");
    for (const char* f : {"SRC.BAZ", "SRC.IND", "SRC.ORG"})
      std::filesystem::copy_file(box.path(f), box.path(std::string("src.2024/") + f));
    auto at = [&box](const std::string& n) { return n[0] == '@' ? box.dir() + n.substr(1) : n; };
    const RunResult r = box.run("XEB", {at(c.source), at(c.target)}, "");
    EXPECT_EQ(r.exit_code, 0) << r.screen_text();
    std::string made = c.target[0] == '@' ? c.target.substr(2) : c.target;
    for (char& ch : made)
      if (ch == '\\') ch = '/';
    const Copy d = readRaw(box, made);
    ASSERT_TRUE(d.opened) << made;
    EXPECT_EQ(d.structure, readRaw(box, "src").structure);
    EXPECT_FALSE(box.exists("dst.baz")) << "never cut at the folder's dot";
  }
}

}  // namespace

}  // namespace xeb_e2e_test
