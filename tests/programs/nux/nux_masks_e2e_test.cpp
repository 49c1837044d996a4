// NUX end to end: the masks menu (F8 of the main menu).  Each operation is
// checked on the stored description: the mask records, the mask-name list
// and the OrgRecord's default mask and mask record numbers, against what
// the rules say the operation leaves.  Copies from another database are
// made from a second fixture of the same structure and refused from one of
// another structure and from the open database itself.  F6 and F7 of the
// document-structure menu reorder the structure by the masks' order screens.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/mazovia.h"
#include "storage/BAZAD.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace nux_masks_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kHelp = "$Hqel1\r\nHELP operatora\r\n";

std::string structureText(bool other) {
  std::string t =
      "index AU autor 40\n"
      "field 100\n"
      "sub a index AU\n"
      "field 245\n"
      "sub a\n"
      "sub b\n";
  // Another structure: the same count, but the last element a field.
  t += other ? "field 500\n" : "sub c\n";
  return t;
}

std::string fixtureText(bool other, const std::string& masks) {
  return structureText(other) + masks + "doc\n100 $a Autor\n245 $a Tytul\n";
}

// What the description says of the masks.
struct Masks {
  int defaultMask = -1;
  int32_t rec[kMasks] = {};
  std::string bytes[kMasks];  // the stored MaskRecord, "" none
  std::string names[kMasks];  // the name-list entries up to their first 0, blanks cut
};

std::string trimmed(const char* p, size_t n) {
  std::string s(p, n);
  const size_t z = s.find('\0');
  if (z != std::string::npos) s.erase(z);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Masks readMasks(const Sandbox& box, const std::string& name) {
  return inDir(box, [&] {
    Masks m;
    if (qelfix::open(name.c_str(), 'r') != 0) {
      ADD_FAILURE() << name << " does not open";
      return m;
    }
    const int32_t h = id[0][2];
    // The OrgRecord as stored: the reader leaves out the masks whose count
    // differs from the structure's.
    {
      uint8_t org[kOrgSize];
      int32_t len = kOrgSize;
      EXPECT_EQ(GETREC(h, kOrgRecordNo, org, &len), ST_OK);
      EXPECT_TRUE(unpackOrgRecord(org, OPIorg));
      orgMaskRecordsAbsolute(OPIorg);
    }
    m.defaultMask = OPIorg.defaultMask;
    for (int i = 0; i < kMasks; ++i) {
      m.rec[i] = OPIorg.maskRec[i];
      if (m.rec[i] == 0) continue;
      std::vector<uint8_t> buf(kMaskRoom);
      int32_t len = static_cast<int32_t>(buf.size());
      if (GETREC(h, m.rec[i], buf.data(), &len) == ST_OK) m.bytes[i].assign(buf.begin(), buf.begin() + len);
    }
    std::vector<uint8_t> list(kMaskNameListSize);
    int32_t len = static_cast<int32_t>(list.size());
    if (OPIorg.maskNameRec != 0 && GETREC(h, OPIorg.maskNameRec, list.data(), &len) == ST_OK)
      for (int i = 0; i < kMasks; ++i)
        m.names[i] = trimmed(reinterpret_cast<const char*>(list.data()) + kMaskNameSize * i, kMaskNameSize);
    qelfix::close();
    return m;
  });
}

// Slot 0 with the description read and its .org open for writing.
void openForWriting(const std::string& name) {
  EXPECT_EQ(qelfix::open(name.c_str(), 'r'), 0);
  ZAMbaz(0);
  EXPECT_EQ(OTWbaz0(0, 'w', 0, 0), 0);
  EXPECT_EQ(CZYTopi(0, 0), 0);
}

void build(Sandbox& box, const std::string& name, const std::string& text, int defaultMask = 0) {
  box.write("qelv.hlp", kHelp);
  inDir(box, [&] {
    EXPECT_EQ(qelfix::build(name.c_str(), text), "");
    if (defaultMask != 0) {
      openForWriting(name);
      OPIorg.defaultMask = static_cast<uint16_t>(defaultMask);
      EXPECT_EQ(ZAPopio(0, 1), 0);
      ZAMbaz(0);
    }
    return 0;
  });
}

const std::string kTwoMasks = "mask 1 Pierwsza hide 245/c\nmask 2 Druga hide 100\n";

// Chooses kat and opens the masks menu; leaves the masks menu, the main
// menu and the name dialog.
const std::string kOpen = "kat \\ENTE T \\F8 ";
const std::string kLeave = "\\F0 \\F0 \\ENTE";

std::string withName(std::string rec, const std::string& name) {
  std::string n = name;
  n.resize(40, ' ');
  rec.replace(4, 40, n);
  return rec;
}

TEST(NuxMasks, AddingCopiesTheModelUnderTheLowestFreeNumber) {
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  const Masks before = readMasks(box, "kat");
  // Model 2 into number 3, then model 0 into number 4.
  RunResult r = box.run("NUX", {}, kOpen + "\\F3 2 \\ENTE 0 \\ENTE \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  ASSERT_FALSE(after.bytes[3].empty());
  ASSERT_FALSE(after.bytes[4].empty());
  EXPECT_EQ(after.bytes[3], before.bytes[2]);
  EXPECT_EQ(after.bytes[4], before.bytes[0]);
  EXPECT_EQ(after.names[3], "Druga");
  EXPECT_EQ(after.names[4], before.names[0]);
  for (int m = 0; m < 3; ++m) EXPECT_EQ(after.bytes[m], before.bytes[m]) << m;
  EXPECT_EQ(after.defaultMask, 0);
}

TEST(NuxMasks, AddingWithEveryNumberUsedSays0975) {
  std::string masks;
  for (int m = 1; m < kMasks; ++m) masks += "mask " + std::to_string(m) + " M" + std::to_string(m) + "\n";
  Sandbox box;
  build(box, "kat", fixtureText(false, masks));
  const Masks before = readMasks(box, "kat");
  RunResult shown = box.run("NUX", {}, kOpen + "\\F3 ");
  EXPECT_TRUE(shown.screen_contains("Brak miejsca na nową maskę")) << shown.screen_text();
  RunResult r = box.run("NUX", {}, kOpen + "\\F3 \\ESC " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  for (int m = 0; m < kMasks; ++m) EXPECT_EQ(after.bytes[m], before.bytes[m]) << m;
}

// Renumbering and deleting, with the default mask following.
struct NumberCase {
  const char* what;
  int defaultBefore;
  std::string keys;            // in the masks menu
  std::vector<int> where;      // per mask of the fixture (0, 1, 2): its number after, -1 deleted
  int defaultAfter;
};

class NuxMaskNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NuxMaskNumbers, MoveTheRecordsTheNamesAndTheDefault) {
  const NumberCase& c = GetParam();
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks), c.defaultBefore);
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, kOpen + c.keys + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  std::vector<bool> used(kMasks, false);
  for (int m = 0; m < 3; ++m) {
    const int to = c.where[static_cast<size_t>(m)];
    if (to < 0) continue;
    used[static_cast<size_t>(to)] = true;
    EXPECT_EQ(after.bytes[to], before.bytes[m]) << "mask " << m << " at " << to;
    EXPECT_EQ(after.names[to], before.names[m]) << "mask " << m << " at " << to;
  }
  for (int m = 0; m < kMasks; ++m)
    if (!used[static_cast<size_t>(m)]) {
      EXPECT_EQ(after.rec[m], 0) << m;
      EXPECT_EQ(after.names[m], "") << m;
    }
  EXPECT_EQ(after.defaultMask, c.defaultAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NuxMaskNumbers,
    ::testing::Values(
        NumberCase{"renumbering the default mask moves the default with it", 2, "\\F6 2 \\ENTE 7 \\ENTE \\ENTE ",
                   {0, 1, 7}, 7},
        NumberCase{"renumbering another mask leaves the default", 2, "\\F6 1 \\ENTE 9 \\ENTE \\ENTE ", {0, 9, 2}, 2},
        // 0 refused (1170), a number without a mask (0940), a number taken
        // (1060), then 32 (0935): nothing moves.
        NumberCase{"refused numbers", 1,
                   "\\F6 0 \\ENTE \\ESC 5 \\ENTE \\ESC 1 \\ENTE 2 \\ENTE \\ESC 3 2 \\ENTE \\ESC \\ENTE ", {0, 1, 2},
                   1},
        NumberCase{"deleting the default mask makes mask 0 the default", 2, "\\F2 2 \\ENTE \\ENTE ", {0, 1, -1}, 0},
        NumberCase{"deleting another mask leaves the default", 2, "\\F2 1 \\ENTE \\ENTE ", {0, -1, 2}, 2},
        NumberCase{"mask 0 is not deleted (1210)", 0, "\\F2 0 \\ENTE \\ESC \\ENTE ", {0, 1, 2}, 0},
        // Down to one mask: F2 is no longer offered, and F3 is taken next.
        NumberCase{"deleting down to mask 0 ends the deleting", 0, "\\F2 1 \\ENTE 2 \\ENTE \\F2 \\F2 ", {0, -1, -1},
                   0}),
    [](const ::testing::TestParamInfo<NumberCase>& i) { return "case" + std::to_string(i.index); });

TEST(NuxMasks, RenamingWritesTheRecordAndTheNameList) {
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE \\F1 Nowa \\SPAC nazwa \\ENTE \\F0 \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  EXPECT_EQ(after.bytes[1], withName(before.bytes[1], "Nowa nazwa"));
  EXPECT_EQ(after.names[1], "Nowa nazwa");
  EXPECT_EQ(after.bytes[0], before.bytes[0]);
  EXPECT_EQ(after.bytes[2], before.bytes[2]);
}

TEST(NuxMasks, QelListsTheMasksNuxMade) {
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  // Mask 1 renamed, mask 2 renumbered to 5, a copy of mask 0 added as 2.
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE \\F1 Nowa \\SPAC nazwa \\ENTE \\F0 \\ENTE " +
                                       "\\F6 2 \\ENTE 5 \\ENTE \\ENTE \\F3 0 \\ENTE \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  // QEL's mask choice (M of its main menu) lists them.
  RunResult qel = box.run("QEL", {}, "kat \\ENTE N M");
  const std::string screen = qel.screen_text();
  EXPECT_NE(screen.find("Nowa nazwa"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Druga"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Pierwsza"), std::string::npos) << screen;
}

TEST(NuxMasks, WithOneMaskModifyingTakesMask0WithoutAsking) {
  Sandbox box;
  build(box, "kat", fixtureText(false, ""));
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 \\F1 Glowna \\ENTE \\F0 " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  EXPECT_EQ(after.bytes[0], withName(before.bytes[0], "Glowna"));
  EXPECT_EQ(after.names[0], "Glowna");
}

TEST(NuxMasks, CancellingTheOrderSetsEveryNumberTo25AndClears4000) {
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  // Mask 2 with the order bit and numbers of its own.
  inDir(box, [&] {
    openForWriting("kat");
    EXPECT_EQ(CZYTopin(0, 2), 0);
    OPInaz.flags |= 0x4001;
    for (int e = 0; e < OPInaz.count; ++e) OPInaz.el[e].order = static_cast<uint16_t>(100 + e);
    EXPECT_EQ(ZAPopin(0, 1, 2), 0);
    ZAMbaz(0);
    return 0;
  });
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 2 \\ENTE \\FS9 \\F0 \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  std::string want = before.bytes[2];
  want[0] = static_cast<char>(0x01);
  want[1] = 0;
  for (size_t e = 0; 44 + 18 * e < want.size(); ++e) {
    want[44 + 18 * e] = 25;
    want[45 + 18 * e] = 0;
  }
  EXPECT_EQ(after.bytes[2], want);
}

// Copying from another database: "inna" holds the masks to copy.
struct CopyCase {
  const char* what;
  bool otherStructure;
  std::string keys;  // in the masks menu
  bool copied;       // inna's mask 1 became kat's mask 3
  const char* message;
};

class NuxMaskCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(NuxMaskCopy, FromAnotherDatabase) {
  const CopyCase& c = GetParam();
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  build(box, "inna", fixtureText(c.otherStructure, "mask 1 Obca hide 245\n"));
  const std::string katOrg = box.read("kat.org"), innaOrg = box.read("inna.org");
  const Masks other = readMasks(box, "inna");
  const Masks before = readMasks(box, "kat");
  if (c.message) {
    RunResult shown = box.run("NUX", {}, kOpen + c.keys);
    EXPECT_TRUE(shown.screen_contains(c.message)) << shown.screen_text();
  }
  RunResult r = box.run("NUX", {}, kOpen + c.keys + (c.message ? "\\ESC " : "") + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box.read("inna.org"), innaOrg);
  const Masks after = readMasks(box, "kat");
  if (c.copied) {
    EXPECT_EQ(after.bytes[3], other.bytes[1]);
    EXPECT_EQ(after.names[3], "Obca");
    for (int m = 0; m < 3; ++m) EXPECT_EQ(after.bytes[m], before.bytes[m]);
  } else {
    for (int m = 0; m < kMasks; ++m) EXPECT_EQ(after.bytes[m], before.bytes[m]) << m;
    for (int m = 0; m < kMasks; ++m) EXPECT_EQ(after.names[m], before.names[m]) << m;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NuxMaskCopy,
    ::testing::Values(CopyCase{"same structure", false, "\\F5 inna \\ENTE 1 \\ENTE \\ENTE ", true, nullptr},
                      CopyCase{"a field where a subfield was", true, "\\F5 inna \\ENTE ", false, "Bazy mają różną strukturę"},
                      CopyCase{"the open database itself", false, "\\F5 kat \\ENTE ", false, "Wybranie tej samej bazy jest niedozwolone"}),
    [](const ::testing::TestParamInfo<CopyCase>& i) { return "case" + std::to_string(i.index); });


// ---------------------------------------------------- display settings

int u16(const std::string& r, size_t at) { return static_cast<uint8_t>(r[at]) | static_cast<uint8_t>(r[at + 1]) << 8; }
void put16(std::string& r, size_t at, int v) {
  r[at] = static_cast<char>(v & 0xFF);
  r[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// The elements of the fixture: 0 100, 1 100/a, 2 245, 3 245/a, 4 245/b,
// 5 245/c.
int order(const std::string& r, int e) { return u16(r, 44 + 18 * static_cast<size_t>(e)); }
void setOrder(std::string& r, int e, int v) { put16(r, 44 + 18 * static_cast<size_t>(e), v); }
void clearExceptions(std::string& r) {
  for (size_t e = 0; 44 + 18 * e < r.size(); ++e) r[46 + 18 * e] = static_cast<char>(r[46 + 18 * e] & ~0x04);
}

void flagsOr(std::string& r, std::initializer_list<int> es, int bit) {
  for (int e : es) r[46 + 18 * static_cast<size_t>(e)] = static_cast<char>(r[46 + 18 * static_cast<size_t>(e)] | bit);
}
void flagsAnd(std::string& r, std::initializer_list<int> es, int bit) {
  for (int e : es) r[46 + 18 * static_cast<size_t>(e)] = static_cast<char>(r[46 + 18 * static_cast<size_t>(e)] & ~bit);
}

struct SettingCase {
  const char* what;
  std::string keys;  // in mask 1's modification menu
  void (*expect)(std::string& rec);
};

class NuxMaskSettings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(NuxMaskSettings, SetTheFlagWordAndTheOrderNumbers) {
  const SettingCase& c = GetParam();
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  // Mask 1 with two name exceptions, order numbers 10, 11, ... and no
  // flags.
  inDir(box, [&] {
    openForWriting("kat");
    EXPECT_EQ(CZYTopin(0, 1), 0);
    OPInaz.flags = 0;
    for (int e = 0; e < OPInaz.count; ++e) OPInaz.el[e].order = static_cast<uint16_t>(10 + e);
    OPInaz.el[1].flags |= 0x04;
    OPInaz.el[3].flags |= 0x04;
    EXPECT_EQ(ZAPopin(0, 1, 1), 0);
    ZAMbaz(0);
    return 0;
  });
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE " + c.keys + "\\F0 \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  std::string want = before.bytes[1];
  c.expect(want);
  EXPECT_EQ(after.bytes[1], want);
  EXPECT_EQ(after.bytes[0], before.bytes[0]);
  EXPECT_EQ(after.bytes[2], before.bytes[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NuxMaskSettings,
    ::testing::Values(
        // Field names off (no highlight question), no new line; subfield
        // names with code signs (0x0004 set with them), the first left out;
        // subfields indented, no indentation after an extra line.  The
        // rule changed: the exceptions are cleared.
        SettingCase{"names: field names off, code signs", "\\F2 N N T T T T N ",
                    [](std::string& r) {
                      put16(r, 0, 0x0100 | 0x0200 | 0x2000 | 0x0004 | 0x0002 | 0x0040);
                      clearExceptions(r);
                    }},
        // Subfield names off: 0x0002 set, no further subfield question.
        SettingCase{"names: subfield names off", "\\F2 \\ENTE \\ENTE \\ENTE N \\ENTE \\ENTE ",
                    [](std::string& r) {
                      put16(r, 0, 0x0001 | 0x0002);
                      clearExceptions(r);
                    }},
        // Nothing switched: the exceptions stay; highlighting off is no
        // switch of a rule.
        SettingCase{"names: only the highlights", "\\F2 T N T T N N N N ",
                    [](std::string& r) { put16(r, 0, 0x0400 | 0x0004); }},
        SettingCase{"~ and |", "\\F3 T T ", [](std::string& r) { put16(r, 0, 0x1000 | 0x0800); }},
        SettingCase{"field order: one number", "\\F8 245 \\ENTE 7 \\ENTE \\ENTE ",
                    [](std::string& r) {
                      put16(r, 0, 0x4000);
                      setOrder(r, 2, 7);
                    }},
        SettingCase{"field order: + and X", "\\F8 + \\ENTE \\ENTE ",
                    [](std::string& r) {
                      put16(r, 0, 0x4000);
                      setOrder(r, 0, order(r, 0) + 5);
                      setOrder(r, 2, order(r, 2) + 5);
                    }},
        SettingCase{"field order: - stops at 0", "\\F8 100 \\ENTE 0 \\ENTE - \\ENTE \\ENTE ",
                    [](std::string& r) {
                      put16(r, 0, 0x4000);
                      setOrder(r, 0, 0);
                      setOrder(r, 2, order(r, 2) - 1);
                    }},
        // Both fields 30, then 999 on the first: it and the equal later one
        // move up by 5.
        SettingCase{"field order: 999", "\\F8 100 \\ENTE 30 \\ENTE 245 \\ENTE 30 \\ENTE 100 \\ENTE 999 \\ENTE \\ENTE ",
                    [](std::string& r) {
                      put16(r, 0, 0x4000);
                      setOrder(r, 0, 35);
                      setOrder(r, 2, 35);
                    }},
        SettingCase{"field order: 600 refused, then 5", "\\F8 100 \\ENTE 600 \\ENTE \\ESC 5 \\ENTE \\ENTE ",
                    [](std::string& r) {
                      put16(r, 0, 0x4000);
                      setOrder(r, 0, 5);
                    }},
        SettingCase{"subfield order", "\\F9 245 \\ENTE b \\ENTE 3 \\ENTE \\ENTE \\ENTE ",
                    [](std::string& r) {
                      put16(r, 0, 0x4000);
                      setOrder(r, 4, 3);
                    }},
        SettingCase{"subfield order: X for every subfield of the field", "\\F9 245 \\ENTE X \\ENTE \\ENTE \\ENTE ",
                    [](std::string& r) {
                      put16(r, 0, 0x4000);
                      for (int e : {3, 4, 5}) setOrder(r, e, 25);
                    }},
        // Element by element: the fixture's mask 1 hides 245/c (5) and has
        // name exceptions on 100/a (1) and 245/a (3).
        SettingCase{"shown fields: 100 hidden with its subfield", "\\F6 - \\ENTE ",
                    [](std::string& r) { flagsOr(r, {0, 1}, 0x02); }},
        SettingCase{"shown fields: F4 on the first asks it again", "\\F6 \\F4 - \\ENTE ",
                    [](std::string& r) { flagsOr(r, {0, 1}, 0x02); }},
        SettingCase{"shown fields: = hides the rest unasked", "\\F6 = ",
                    [](std::string& r) { flagsOr(r, {0, 1, 2, 3, 4, 5}, 0x02); }},
        SettingCase{"shown fields: + on 245 shows 245/c", "\\F6 \\ENTE + ",
                    [](std::string& r) { flagsAnd(r, {2, 3, 4, 5}, 0x02); }},
        SettingCase{"shown subfields: those of a hidden field stay hidden", "\\F6 - \\ENTE \\F7 - \\ENTE + ",
                    [](std::string& r) {
                      flagsOr(r, {0, 1, 3}, 0x02);
                      flagsAnd(r, {5}, 0x02);
                    }},
        SettingCase{"extra line before 100", "\\FS2 \\F2 + \\ENTE \\F0 ",
                    [](std::string& r) {
                      put16(r, 0, 0x0080);
                      flagsOr(r, {0}, 0x01);
                    }},
        SettingCase{"subfield name exceptions: # to the end of each field", "\\FS2 \\F6 # # \\F0 ",
                    [](std::string& r) {
                      put16(r, 0, 0x0080);
                      flagsOr(r, {1, 3, 4, 5}, 0x04);
                    }},
        SettingCase{"exceptions removed (1240)", "\\FS2 \\F7 \\ESC \\F0 ",
                    [](std::string& r) { flagsAnd(r, {1, 3}, 0x04); }},
        SettingCase{"conditional field toggled", "\\FS2 \\F8 \\F0 ", [](std::string& r) { put16(r, 0, 0x0010); }},
        SettingCase{"cancelling the order", "\\F8 100 \\ENTE 3 \\ENTE \\ENTE \\FS9 ",
                    [](std::string& r) {
                      put16(r, 0, 0);
                      for (int e = 0; e < 6; ++e) setOrder(r, e, 25);
                    }}),
    [](const ::testing::TestParamInfo<SettingCase>& i) { return "case" + std::to_string(i.index); });


// ------------------------------------ reordering the structure by the order

// A mask record with its element entries put in the new order: entry i of
// the result is entry from[i] of the record.
std::string permuted(const std::string& r, const std::vector<int>& from) {
  std::string out = r.substr(0, 44);
  for (int f : from) out += r.substr(44 + 18 * static_cast<size_t>(f), 18);
  return out;
}

struct ReorderCase {
  const char* what;
  std::string keys;  // in the document-structure menu
  std::vector<int> from;
};

class NuxReorder : public ::testing::TestWithParam<ReorderCase> {};

TEST_P(NuxReorder, MovesTheStructureAndEveryMask) {
  const ReorderCase& c = GetParam();
  Sandbox box;
  build(box, "kat", structureText(false) + kTwoMasks);
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, "kat \\ENTE T \\F2 " + c.keys + "\\F0 \\F0 \\ENTE");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  for (int m = 0; m < 3; ++m) EXPECT_EQ(after.bytes[m], permuted(before.bytes[m], c.from)) << "mask " << m;
  // The structure moved with mask 0: the kinds follow the names.
  const std::vector<bool> wantSub = [&] {
    const std::vector<bool> sub = {false, true, false, true, true, true};
    std::vector<bool> w;
    for (int f : c.from) w.push_back(sub[static_cast<size_t>(f)]);
    return w;
  }();
  inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    for (int e = 0; e < 6; ++e) EXPECT_EQ((OPIstr.el[e].flags & kElemSubfield) != 0, wantSub[static_cast<size_t>(e)]) << e;
    qelfix::close();
    return 0;
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NuxReorder,
    ::testing::Values(
        ReorderCase{"fields: 100 last", "\\F6 100 \\ENTE 512 \\ENTE \\ENTE T ", {2, 3, 4, 5, 0, 1}},
        ReorderCase{"fields: not accepted", "\\F6 100 \\ENTE 512 \\ENTE \\ENTE \\ENTE ", {0, 1, 2, 3, 4, 5}},
        ReorderCase{"subfields of 245: c, b, a",
                    "\\F7 245 \\ENTE a \\ENTE 512 \\ENTE b \\ENTE 511 \\ENTE \\ENTE T \\ENTE ", {0, 1, 2, 5, 4, 3}}),
    [](const ::testing::TestParamInfo<ReorderCase>& i) { return "case" + std::to_string(i.index); });


// ------------------------------------------------- a mask out of step

// A mask of the database rewritten by `change`, the structure left as it
// is.
void reshapeIn(Sandbox& box, const std::string& name, int mask, void (*change)(MaskRecord&),
               uint16_t flags = 0xFFFF) {
  inDir(box, [&] {
    openForWriting(name);
    EXPECT_EQ(CZYTopin(0, mask), 0);
    change(OPInaz);
    if (flags != 0xFFFF) OPInaz.flags = flags;
    EXPECT_EQ(ZAPopin(0, 1, mask), 0);
    ZAMbaz(0);
    return 0;
  });
}

void reshape(Sandbox& box, int mask, void (*change)(MaskRecord&)) {
  inDir(box, [&] {
    openForWriting("kat");
    EXPECT_EQ(CZYTopin(0, mask), 0);
    change(OPInaz);
    EXPECT_EQ(ZAPopin(0, 1, mask), 0);
    ZAMbaz(0);
    return 0;
  });
}

// The record without element entries `es` (ascending).
std::string without(std::string r, std::initializer_list<int> es) {
  int removed = 0;
  for (int e : es) {
    r.erase(44 + 18 * static_cast<size_t>(e - removed), 18);
    ++removed;
  }
  put16(r, 2, static_cast<int>((r.size() - 44) / 18));
  return r;
}

// A new element's entry: order 0, flags 0, the name, no code signs.
std::string newEntry(const std::string& name) {
  std::string el(18, '\0');
  el[3] = static_cast<char>(name.empty() ? 1 : name.size());
  for (size_t i = 0; i < 12; ++i) el[4 + i] = static_cast<char>(i < name.size() ? name[i] : '\xFC');
  return el;
}

std::string inserted(std::string r, int at, const std::string& entry) {
  r.insert(44 + 18 * static_cast<size_t>(at), entry);
  put16(r, 2, static_cast<int>((r.size() - 44) / 18));
  return r;
}

TEST(NuxMaskInStep, TheMenuKeepsTheRecordOfAMaskOutOfStep) {
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  reshape(box, 1, [](MaskRecord& m) { m.count = 5; });
  const Masks before = readMasks(box, "kat");
  ASSERT_NE(before.rec[1], 0);
  // Listed by F1, and still named by the OrgRecord after the menu.
  RunResult shown = box.run("NUX", {}, kOpen + "\\F1 ");
  EXPECT_TRUE(shown.screen_contains("Pierwsza")) << shown.screen_text();
  RunResult r = box.run("NUX", {}, kOpen + "\\F3 0 \\ENTE \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  EXPECT_EQ(after.rec[1], before.rec[1]);
  EXPECT_EQ(after.bytes[1], before.bytes[1]);
  EXPECT_EQ(after.names[1], "Pierwsza");
  // The copy went to the lowest number that has no mask: 3, not 1.
  EXPECT_EQ(after.bytes[3], before.bytes[0]);
  EXPECT_EQ(after.bytes[2], before.bytes[2]);
}

// A structure change (245 deleted, no documents) with mask 1 out of step:
// masks 0 and 2 follow the structure, mask 1 stays as it was and keeps its
// record.
TEST(NuxMaskInStep, AStructureChangeKeepsTheRecordOfAMaskOutOfStep) {
  Sandbox box;
  build(box, "kat", structureText(false) + kTwoMasks);
  reshape(box, 1, [](MaskRecord& m) { m.count = 5; });
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, "kat \\ENTE T \\F2 \\F2 \\F5 T \\F0 T \\F0 \\F0 \\ENTE");
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  EXPECT_EQ(after.bytes[0], before.bytes[0].substr(0, 44 + 2 * 18).replace(2, 1, 1, '\x02'));
  EXPECT_EQ(after.rec[1], before.rec[1]);
  EXPECT_EQ(after.bytes[1], before.bytes[1]);
  EXPECT_EQ(after.names[1], "Pierwsza");
}

struct StepCase {
  const char* what;
  void (*change)(MaskRecord&);
  std::string keys;  // after the mask is chosen for modification
  std::string (*expect)(const std::string& original);
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }

class NuxMaskStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(NuxMaskStep, BringsTheCountInStep) {
  const StepCase& c = GetParam();
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  const std::string original = readMasks(box, "kat").bytes[1];
  reshape(box, 1, c.change);
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE " + c.keys + "\\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  EXPECT_NE(after.rec[1], 0);
  EXPECT_EQ(after.bytes[1], c.expect(original));
  EXPECT_EQ(after.bytes[2], before.bytes[2]);
}

// The fixture's elements: 0 100, 1 100/a, 2 245, 3 245/a, 4 245/b, 5 245/c.
INSTANTIATE_TEST_SUITE_P(
    Cases, NuxMaskStep,
    ::testing::Values(
        // 245/a and 245/c missing: a name after 245, the new one passed,
        // a name after b; the counts agree and the menu is offered (F10).
        StepCase{"two names too few",
                 [](MaskRecord& m) {
                   m.el[3] = m.el[4];
                   m.count = 4;
                 },
                 "N N T a \\ENTE N T c \\ENTE \\F0 ",
                 [](const std::string& o) {
                   return inserted(inserted(without(o, {3, 5}), 3, newEntry("a")), 5, newEntry("c"));
                 }},
        StepCase{"an empty name is one filler", [](MaskRecord& m) { m.count = 5; }, "N N N N T \\ENTE \\F0 ",
                 [](const std::string& o) { return inserted(without(o, {5}), 5, newEntry("")); }},
        // Enter is N, as the keys say: no name after the first four.
        StepCase{"Enter adds no name", [](MaskRecord& m) { m.count = 5; }, "\\ENTE \\ENTE \\ENTE \\ENTE T \\ENTE \\F0 ",
                 [](const std::string& o) { return inserted(without(o, {5}), 5, newEntry("")); }},
        // Q leaves it short; no menu; written as it is.
        StepCase{"Q leaves it short", [](MaskRecord& m) { m.count = 5; }, "N Q ",
                 [](const std::string& o) { return without(o, {5}); }},
        // Two extra names, after 100/a and at the end: both removed.
        StepCase{"two names too many",
                 [](MaskRecord& m) {
                   for (int e = 5; e >= 2; --e) m.el[e + 1] = m.el[e];
                   m.el[2].nameLen = 1;
                   m.el[2].name[0] = 'X';
                   m.el[7] = m.el[2];
                   m.count = 8;
                 },
                 "N N T N N N N T \\F0 ", [](const std::string& o) { return o; }},
        StepCase{"too many, Q", [](MaskRecord& m) { m.count = 7; m.el[6] = m.el[0]; }, "Q ",
                 [](const std::string& o) { return inserted(o, 6, o.substr(44, 18)); }}),
    [](const ::testing::TestParamInfo<StepCase>& i) { return "case" + std::to_string(i.index); });

TEST(NuxMaskInStep, TooFewNamesAreAskedAfterEachName) {
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  reshape(box, 1, [](MaskRecord& m) { m.count = 5; });
  RunResult shown = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE N N ");
  // The question, then its keys and Enter's answer on a row of their own.
  int at = 0;
  while (at < 24 && shown.row(at) != "Za mało nazw") ++at;
  ASSERT_LT(at, 23) << shown.screen_text();
  EXPECT_EQ(shown.row(at + 1), "Po każdej nazwie powiedz, czy dopisać nową nazwę po tej nazwie") << shown.screen_text();
  EXPECT_EQ(shown.row(at + 2), "[N/T/Q, Enter = N]:") << shown.screen_text();
  EXPECT_TRUE(shown.screen_contains("245")) << shown.screen_text();
}

TEST(NuxMaskInStep, TooManyNamesAreAskedWithWhatEnterGives) {
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  reshape(box, 1, [](MaskRecord& m) {
    m.count = 7;
    m.el[6] = m.el[0];
  });
  RunResult shown = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE ");
  EXPECT_TRUE(shown.screen_contains("Za dużo nazw; po każdej nazwie powiedz, czy ją usunąć [N/T/Q, Enter = N]:"))
      << shown.screen_text();
}

// The name display questions show the present answer, and their keys say
// that Enter keeps it.
TEST(NuxMaskNames, TheQuestionsSayEnterKeepsTheAnswerShown) {
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  RunResult shown = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE \\F2 ");
  EXPECT_TRUE(shown.screen_contains("Czy wypisywać nazwy pól? (tak) [N/T, Enter = T]") ||
              shown.screen_contains("Czy wypisywać nazwy pól? (nie) [N/T, Enter = N]"))
      << shown.screen_text();
}

// ------------------------------------- the golden mask and QEL reading it

std::string golden(const std::string& file) { return qeltest::hexGolden("tests/programs/nux/golden/" + file); }

TEST(NuxMaskGolden, AddedMaskSetThroughTheDialogs) {
  Sandbox box;
  build(box, "kat", fixtureText(false, ""));
  const std::string keys = kOpen + "\\F3 0 \\ENTE \\ENTE " + "\\F4 1 \\ENTE " + "\\F1 Testowa \\ENTE " +
                           "\\F2 N N T T T T N " + "\\F8 245 \\ENTE 7 \\ENTE \\ENTE " +
                           "\\F5 \\F1 T N T T \\ENTE N \\F4 T \\ENTE T \\F0 \\F7 A C \\ENTE Y \\F0 " +
                           "\\F4 \\FS7 x y \\F0 " + "\\F0 \\ENTE " + kLeave;
  RunResult r = box.run("NUX", {}, keys);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  EXPECT_EQ(after.bytes[1], golden("mask1_settings.hex"));
  EXPECT_EQ(after.names[1], "Testowa");
  // Through the core's reader as the editor takes it.
  inDir(box, [&] {
    EXPECT_EQ(qelfix::open("kat", 'r'), 0);
    EXPECT_EQ(CZYTopin(0, 1), 0);
    EXPECT_EQ(OPInaz.count, 6);
    EXPECT_EQ(OPInaz.el[3].flags & 0xE8, 0xC8);
    EXPECT_EQ(OPInaz.el[1].shortName[0], 'x');
    qelfix::close();
    return 0;
  });
}

// -------------------------------------------------- names and code signs

void nameIn(MaskRecord& m, int e, const std::string& name) {
  m.el[e].nameLen = static_cast<uint8_t>(name.size());
  for (size_t i = 0; i < 12; ++i) m.el[e].name[i] = i < name.size() ? (name[i] == ' ' ? '\xFC' : name[i]) : '\xFC';
}

// The name of element e in a record: its length and 12 bytes, blanks
// stored as the filler.
void setName(std::string& r, int e, const std::string& name) {
  const size_t at = 44 + 18 * static_cast<size_t>(e);
  r[at + 3] = static_cast<char>(name.size());
  for (size_t i = 0; i < 12; ++i) r[at + 4 + i] = i < name.size() ? (name[i] == ' ' ? '\xFC' : name[i]) : '\xFC';
}
void setSigns(std::string& r, int e, char a, char b) {
  r[44 + 18 * static_cast<size_t>(e) + 16] = a;
  r[44 + 18 * static_cast<size_t>(e) + 17] = b;
}
void setFlags(std::string& r, int e, int v) { r[46 + 18 * static_cast<size_t>(e)] = static_cast<char>(v); }
int flagsOf(const std::string& r, int e) { return static_cast<uint8_t>(r[46 + 18 * static_cast<size_t>(e)]); }

// kat's mask 1 with the names 100, "x y", Tytul, tytul, "a b", a_b; mask 2
// with M100, p, M245, q, r, s and the code signs "22" everywhere.
void namesFixture(Sandbox& box) {
  build(box, "kat", fixtureText(false, kTwoMasks));
  reshape(box, 1, [](MaskRecord& m) {
    nameIn(m, 1, "x y");
    nameIn(m, 2, "Tytul");
    nameIn(m, 3, "tytul");
    nameIn(m, 4, "a b");
    nameIn(m, 5, "a_b");
  });
  reshape(box, 2, [](MaskRecord& m) {
    const char* names[] = {"M100", "p", "M245", "q", "r", "s"};
    for (int e = 0; e < 6; ++e) {
      nameIn(m, e, names[e]);
      m.el[e].shortName[0] = m.el[e].shortName[1] = '2';
    }
  });
}

struct NameCase {
  const char* what;
  std::string keys;  // in mask 1's names menu
  void (*expect)(std::string& rec);
  const char* message;  // shown on the way, or nullptr
  std::string rest = "";  // after the message is taken away with Esc
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class NuxMaskNames : public ::testing::TestWithParam<NameCase> {};

// Runs a dialog on mask 1 of kat: with a message, the keys up to it are run
// once to see it, then again with Esc and the rest; finish leaves the menus.
// Mask 1 must then equal what expect makes of it, masks 0 and 2 unchanged.
// The masks before and after go to *was and *is for further checks.
void maskDialog(Sandbox& box, const std::string& into, const char* message, const std::string& rest,
                const std::string& finish, void (*expect)(std::string&), Masks* was = nullptr,
                Masks* is = nullptr) {
  const Masks before = readMasks(box, "kat");
  if (message) {
    RunResult shown = box.run("NUX", {}, into);
    EXPECT_TRUE(shown.screen_contains(message)) << shown.screen_text();
  }
  RunResult r = box.run("NUX", {}, into + (message ? "\\ESC " + rest : "") + finish + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  std::string want = before.bytes[1];
  expect(want);
  EXPECT_EQ(after.bytes[1], want);
  EXPECT_EQ(after.bytes[0], before.bytes[0]);
  EXPECT_EQ(after.bytes[2], before.bytes[2]);
  if (was) *was = before;
  if (is) *is = after;
}

TEST_P(NuxMaskNames, EditMask1) {
  const NameCase& c = GetParam();
  Sandbox box;
  namesFixture(box);
  ASSERT_NO_FATAL_FAILURE(
      maskDialog(box, kOpen + "\\F4 1 \\ENTE \\F4 " + c.keys, c.message, c.rest, "\\F0 \\F0 \\ENTE ", c.expect));
}

// The elements: 0 100, 1 100/a, 2 245, 3 245/a, 4 245/b, 5 245/c.
INSTANTIATE_TEST_SUITE_P(
    Cases, NuxMaskNames,
    ::testing::Values(
        NameCase{"a field renamed", "\\F1 N T Nowy \\ENTE ", [](std::string& r) { setName(r, 2, "Nowy"); }, nullptr},
        NameCase{"another field's name refused", "\\F1 N T 100 \\ENTE ", [](std::string&) {},
                 "Taka nazwa już istnieje"},
        NameCase{"the field's own name refused", "\\F1 T 100 \\ENTE ", [](std::string&) {},
                 "Taka nazwa już istnieje", "\\F0 "},
        NameCase{"ambiguity allowed", "\\FC9 \\F1 N T 100 \\ENTE ", [](std::string& r) { setName(r, 2, "100"); },
                 nullptr},
        NameCase{"an empty name is one filler", "\\F1 T \\ENTE \\F0 ", [](std::string& r) { setName(r, 0, " "); },
                 nullptr},
        NameCase{"Esc chooses the field by its start", "\\F1 \\ESC Tyt \\ENTE T Nowy \\ENTE ",
                 [](std::string& r) { setName(r, 2, "Nowy"); }, nullptr},
        NameCase{"a subfield's sibling name refused", "\\F4 N T a_b \\ENTE ", [](std::string&) {},
                 "Taka nazwa już istnieje", "\\F0 "},
        NameCase{"a subfield renamed", "\\F4 N T z \\ENTE \\F0 ", [](std::string& r) { setName(r, 3, "z"); }, nullptr},
        NameCase{"a subfield may share a name with another field's", "\\F4 T tytul \\ENTE \\F0 ",
                 [](std::string& r) { setName(r, 1, "tytul"); }, nullptr},
        NameCase{"case: fields from the second letter up", "\\FA1 2 2 \\ESC ",
                 [](std::string& r) { setName(r, 2, "TYTUL"); }, nullptr},
        NameCase{"case: first letter of subfields up", "\\FA4 1 2 \\ESC ",
                 [](std::string& r) {
                   setName(r, 1, "X y");
                   setName(r, 3, "Tytul");
                   setName(r, 4, "A b");
                   setName(r, 5, "A_b");
                 },
                 nullptr},
        NameCase{"case: every letter of fields down", "\\FA1 3 1 \\ESC ",
                 [](std::string& r) { setName(r, 2, "tytul"); }, nullptr},
        NameCase{"case: Enter changes nothing", "\\FA1 \\ENTE ", [](std::string&) {}, nullptr},
        // Polish letters through the code page's letter table.
        NameCase{"case: Polish letters up", "\\F1 N T łódź \\ENTE \\FA1 3 2 \\ESC ",
                 [](std::string& r) { setName(r, 2, MZ("ŁÓDŹ")); }, nullptr},
        NameCase{"case: Polish letters down from the second", "\\F1 N T ŻÓŁW \\ENTE \\FA1 2 1 \\ESC ",
                 [](std::string& r) { setName(r, 2, MZ("Żółw")); }, nullptr},
        NameCase{"code signs one by one", "\\F7 T q \\ENTE \\ENTE T r s \\F0 ",
                 [](std::string& r) {
                   setSigns(r, 1, 'q', 0);
                   setSigns(r, 4, 'r', 's');
                 },
                 nullptr},
        NameCase{"the same code signs for every subfield", "\\FS7 x \\ENTE ",
                 [](std::string& r) {
                   for (int e : {1, 3, 4, 5}) setSigns(r, e, 'x', 0);
                 },
                 nullptr},
        NameCase{"field names from mask 2", "\\F2 2 \\ENTE ",
                 [](std::string& r) {
                   setName(r, 0, "M100");
                   setName(r, 2, "M245");
                 },
                 nullptr},
        NameCase{"subfield names from mask 2", "\\F5 2 \\ENTE ",
                 [](std::string& r) {
                   setName(r, 1, "p");
                   setName(r, 3, "q");
                   setName(r, 4, "r");
                   setName(r, 5, "s");
                 },
                 nullptr},
        NameCase{"code signs from mask 2", "\\F8 2 \\ENTE ",
                 [](std::string& r) {
                   for (int e = 0; e < 6; ++e) setSigns(r, e, '2', '2');
                 },
                 nullptr},
        NameCase{"copy from another mask given up", "\\F2 \\ENTE ", [](std::string&) {}, nullptr},
        // Mask 0 names the fields 100 and 245: 100 already starts with it.
        NameCase{"field names completed after mask 0", "\\FA2 0 \\ENTE ",
                 [](std::string& r) { setName(r, 2, "245.Tytul"); }, nullptr},
        NameCase{"subfield names completed after mask 0", "\\FA5 0 \\ENTE ",
                 [](std::string& r) {
                   setName(r, 1, "a)x y");
                   setName(r, 3, "a)tytul");
                   setName(r, 4, "b)a b");
                   setName(r, 5, "c)a_b");
                 },
                 nullptr},
        // "a b" would become a_b, which 245/c has: kept.
        NameCase{"blanks to _ where unambiguous", "\\FA9 ", [](std::string& r) { setName(r, 1, "x_y"); },
                 "Nie wszystkie spacje zamieniono (niejednoznaczność nazw)"}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return "case" + std::to_string(i.index); });

TEST(NuxMaskNames, CompletionKeepsTheOwnNameAfterALongModelName) {
  Sandbox box;
  namesFixture(box);
  // Mask 2's 245 is named with 11 characters: no room for a separator and
  // one more character.
  reshape(box, 2, [](MaskRecord& m) { nameIn(m, 2, "ABCDEFGHIJK"); });
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE \\F4 \\FA2 2 \\ENTE \\F0 \\F0 \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  std::string want = before.bytes[1];
  setName(want, 0, "M100.100");
  EXPECT_EQ(readMasks(box, "kat").bytes[1], want);
}

TEST(NuxMaskNames, BlanksReplacedEverywhereSay1235AndNoBlanks1125) {
  Sandbox box;
  namesFixture(box);
  reshape(box, 1, [](MaskRecord& m) { nameIn(m, 5, "c"); });
  RunResult all = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE \\F4 \\FA9 ");
  EXPECT_TRUE(all.screen_contains("Wszystkie spacje zamieniono na \"_\"")) << all.screen_text();
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE \\F4 \\FA9 \\ESC \\FA9 ");
  EXPECT_TRUE(r.screen_contains("Nie było spacji w nazwach")) << r.screen_text();
}

// ------------------------------------------------------------------ tests

// kat's mask 1 with 100 obligatory and single, 245/a of class D and
// obligatory; mask 2 with 245/c obligatory and of class Y, 100/a single.
void testsFixture(Sandbox& box) {
  build(box, "kat", fixtureText(false, kTwoMasks));
  reshape(box, 1, [](MaskRecord& m) {
    m.el[0].flags |= 0x18;
    m.el[3].flags |= 0x28;
  });
  reshape(box, 2, [](MaskRecord& m) {
    m.el[5].flags |= 0xE8;
    m.el[1].flags |= 0x10;
  });
}

struct TestCase {
  const char* what;
  std::string keys;  // in mask 1's tests menu
  void (*expect)(std::string& rec);
};

void PrintTo(const TestCase& c, std::ostream* os) { *os << c.what; }

class NuxMaskTests : public ::testing::TestWithParam<TestCase> {};

TEST_P(NuxMaskTests, SetTheFlagBytes) {
  const TestCase& c = GetParam();
  Sandbox box;
  testsFixture(box);
  const Masks before = readMasks(box, "kat");
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE \\F5 " + c.keys + "\\F0 \\F0 \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const Masks after = readMasks(box, "kat");
  std::string want = before.bytes[1];
  c.expect(want);
  EXPECT_EQ(after.bytes[1], want);
  EXPECT_EQ(after.bytes[2], before.bytes[2]);
}

// The class letter's bits over 245/a (flags 0x28 before: obligatory, D).
template <int Bits>
void classOf3(std::string& r) {
  setFlags(r, 3, 0x08 | Bits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NuxMaskTests,
    ::testing::Values(
        // Each element asked in turn: a field's answer leaves its subfields.
        TestCase{"obligatory: T on 100/a and 245, N on 100", "\\F1 N T T \\F0 ",
                 [](std::string& r) {
                   setFlags(r, 0, 0x10);
                   setFlags(r, 1, 0x08);
                   setFlags(r, 2, 0x08);
                 }},
        TestCase{"obligatory: Enter leaves, N clears", "\\F1 \\ENTE \\ENTE \\ENTE N \\F0 ",
                 [](std::string& r) { setFlags(r, 3, 0x20); }},
        TestCase{"obligatory: Home starts again", "\\F1 N \\HOM T \\F0 ", [](std::string&) {}},
        TestCase{"obligatory: F5 to the next field, up to the previous subfield",
                 "\\F1 \\F5 \\ENTE \\ENTE \\STG N \\F0 ", [](std::string& r) { setFlags(r, 3, 0x20); }},
        TestCase{"obligatory: up at a field's first subfield stays", "\\F1 \\F5 \\ENTE \\STG N \\F0 ",
                 [](std::string& r) { setFlags(r, 3, 0x20); }},
        TestCase{"obligatory: F4 back to the previous field", "\\F1 \\F5 \\F4 N \\F0 ",
                 [](std::string& r) { setFlags(r, 0, 0x10); }},
        TestCase{"obligatory: Esc chooses 245", "\\F1 \\ESC 245 \\ENTE T \\F0 ",
                 [](std::string& r) { setFlags(r, 2, 0x08); }},
        TestCase{"single: T on every element", "\\F4 T T T T T T ",
                 [](std::string& r) {
                   for (int e = 0; e < 6; ++e) setFlags(r, e, flagsOf(r, e) | 0x10);
                 }},
        TestCase{"single: N on 100 keeps it obligatory", "\\F4 N \\F0 ", [](std::string& r) { setFlags(r, 0, 0x08); }},
        TestCase{"class A", "\\F7 \\ENTE A \\F0 ", classOf3<0xA0>},
        TestCase{"class B", "\\F7 \\ENTE B \\F0 ", classOf3<0x40>},
        TestCase{"class C", "\\F7 \\ENTE C \\F0 ", classOf3<0xC0>},
        TestCase{"class D", "\\F7 \\ENTE D \\F0 ", classOf3<0x20>},
        TestCase{"class I", "\\F7 \\ENTE I \\F0 ", classOf3<0x80>},
        TestCase{"class J", "\\F7 \\ENTE J \\F0 ", classOf3<0x60>},
        TestCase{"class X", "\\F7 \\ENTE X \\F0 ", classOf3<0x00>},
        TestCase{"class Y", "\\F7 \\ENTE Y \\F0 ", classOf3<0xE0>},
        TestCase{"classes: fields are not asked, Enter leaves", "\\F7 A \\ENTE \\ENTE Y ",
                 [](std::string& r) {
                   setFlags(r, 1, 0xA0);
                   setFlags(r, 5, flagsOf(r, 5) | 0xE0);
                 }},
        TestCase{"classes: F5 goes to 245's subfields", "\\F7 \\F5 C \\F0 ", classOf3<0xC0>},
        // From mask 2: 245/c obligatory, 100's bit cleared; the classes
        // and the single bits stay.
        TestCase{"obligatory from mask 2", "\\F2 2 \\ENTE ",
                 [](std::string& r) {
                   setFlags(r, 0, 0x10);
                   setFlags(r, 3, 0x20);
                   setFlags(r, 5, flagsOf(r, 5) | 0x08);
                 }},
        TestCase{"single from mask 2", "\\F5 2 \\ENTE ",
                 [](std::string& r) {
                   setFlags(r, 0, 0x08);
                   setFlags(r, 1, 0x10);
                 }},
        TestCase{"classes from mask 2 leave the other bits", "\\F8 2 \\ENTE ",
                 [](std::string& r) {
                   setFlags(r, 3, 0x08);
                   setFlags(r, 5, flagsOf(r, 5) | 0xE0);
                 }},
        TestCase{"copy from another mask given up", "\\F8 \\ENTE ", [](std::string&) {}}),
    [](const ::testing::TestParamInfo<TestCase>& i) { return "case" + std::to_string(i.index); });

// ------------------------------------- settings from another database

// inna shares 245 and 245/a with kat (and a subfield a under 700, which is
// no counterpart of 100/a); its mask 1 names them Tytul and glowny, with
// the flag word 0x1234, 245 single, 245/a obligatory of class C and the
// code signs QQ.  obca shares no name.  kat's mask 1 has 245 and 245/b
// obligatory.
void otherFixtures(Sandbox& box) {
  build(box, "kat", fixtureText(false, kTwoMasks));
  reshape(box, 1, [](MaskRecord& m) {
    m.el[2].flags |= 0x08;
    m.el[4].flags |= 0x08;
  });
  build(box, "inna", "field 245\nsub a\nsub x\nfield 700\nsub a\nmask 1 Obca\ndoc\n245 $a Tytul\n");
  reshapeIn(
      box, "inna", 1,
      [](MaskRecord& m) {
        nameIn(m, 0, "Tytul");
        nameIn(m, 1, "glowny");
        m.el[0].flags = 0x10;
        m.el[1].flags = 0xC8;
        m.el[1].shortName[0] = m.el[1].shortName[1] = 'Q';
      },
      0x1234);
  build(box, "obca", "field 500\nsub q\nmask 1 Inna\ndoc\n500 $q x\n");
  reshapeIn(box, "obca", 1, [](MaskRecord&) {}, 0x0800);
}

struct OtherCase {
  const char* what;
  std::string keys;  // in kat's mask 1 modification menu
  void (*expect)(std::string& rec);
  const char* message = nullptr;
  std::string rest = "";  // after the message is taken away with Esc
};

void PrintTo(const OtherCase& c, std::ostream* os) { *os << c.what; }

class NuxMaskFromOther : public ::testing::TestWithParam<OtherCase> {};

TEST_P(NuxMaskFromOther, CopiesOnlyTheMatchedElements) {
  const OtherCase& c = GetParam();
  Sandbox box;
  otherFixtures(box);
  const std::string innaOrg = box.read("inna.org"), obcaOrg = box.read("obca.org");
  Masks before, after;
  ASSERT_NO_FATAL_FAILURE(maskDialog(box, kOpen + "\\F4 1 \\ENTE " + c.keys, c.message, c.rest, "\\F0 \\ENTE ",
                                     c.expect, &before, &after));
  EXPECT_EQ(after.rec[1], before.rec[1]);
  EXPECT_EQ(box.read("inna.org"), innaOrg);
  EXPECT_EQ(box.read("obca.org"), obcaOrg);
}

// kat's elements: 0 100, 1 100/a, 2 245, 3 245/a, 4 245/b, 5 245/c; 2 and
// 3 have counterparts in inna.
INSTANTIATE_TEST_SUITE_P(
    Cases, NuxMaskFromOther,
    ::testing::Values(
        OtherCase{"field names", "\\F4 \\F3 inna \\ENTE 1 \\ENTE \\F0 ",
                  [](std::string& r) { setName(r, 2, "Tytul"); }},
        OtherCase{"subfield names", "\\F4 \\F6 inna \\ENTE 1 \\ENTE \\F0 ",
                  [](std::string& r) { setName(r, 3, "glowny"); }},
        OtherCase{"code signs", "\\F4 \\F9 inna \\ENTE 1 \\ENTE \\F0 ", [](std::string& r) { setSigns(r, 3, 'Q', 'Q'); }},
        OtherCase{"copy menu: field names", "\\FC9 \\F2 inna \\ENTE 1 \\ENTE \\F0 ",
                  [](std::string& r) { setName(r, 2, "Tytul"); }},
        OtherCase{"copy menu: the flag word", "\\FC9 \\F5 inna \\ENTE 1 \\ENTE \\F0 ",
                  [](std::string& r) { put16(r, 0, 0x1234); }},
        OtherCase{"copy menu: the flag bytes", "\\FC9 \\F6 inna \\ENTE 1 \\ENTE \\F0 ",
                  [](std::string& r) {
                    setFlags(r, 2, 0x10);
                    setFlags(r, 3, 0xC8);
                  }},
        OtherCase{"copy menu: both", "\\FC9 \\F7 inna \\ENTE 1 \\ENTE \\F0 ",
                  [](std::string& r) {
                    put16(r, 0, 0x1234);
                    setFlags(r, 2, 0x10);
                    setFlags(r, 3, 0xC8);
                  }},
        OtherCase{"tests: obligatory", "\\F5 \\F3 inna \\ENTE 1 \\ENTE \\F0 ",
                  [](std::string& r) {
                    setFlags(r, 2, 0x00);
                    setFlags(r, 3, 0x08);
                  }},
        OtherCase{"tests: single", "\\F5 \\F6 inna \\ENTE 1 \\ENTE \\F0 ",
                  [](std::string& r) { setFlags(r, 2, 0x18); }},
        OtherCase{"tests: classes", "\\F5 \\F9 inna \\ENTE 1 \\ENTE \\F0 ", [](std::string& r) { setFlags(r, 3, 0xC0); }},
        OtherCase{"given up at the mask", "\\F4 \\F3 inna \\ENTE \\ENTE \\F0 ", [](std::string&) {}},
        OtherCase{"no common names (1090)", "\\F4 \\F3 obca \\ENTE ", [](std::string&) {},
                  "Maski 0 obu baz nie mają pól o tej samej nazwie", "\\F0 "},
        OtherCase{"tests: no common names (1090)", "\\F5 \\F9 obca \\ENTE ", [](std::string&) {},
                  "Maski 0 obu baz nie mają pól o tej samej nazwie", "\\F0 "},
        // The flag word is the mask's own, copied whatever the names.
        OtherCase{"no common names, the flag word still", "\\FC9 \\F5 obca \\ENTE ",
                  [](std::string& r) { put16(r, 0, 0x0800); }, "Maski 0 obu baz nie mają pól o tej samej nazwie",
                  "1 \\ENTE \\F0 "},
        OtherCase{"the open database itself (0655)", "\\F4 \\F3 kat \\ENTE ", [](std::string&) {},
                  "Wybranie tej samej bazy jest niedozwolone", "\\F0 "},
        OtherCase{"tests: the open database itself (0655)", "\\F5 \\F3 kat \\ENTE ", [](std::string&) {},
                  "Wybranie tej samej bazy jest niedozwolone", "\\F0 "},
        OtherCase{"no such database (0600)", "\\FC9 \\F6 brak \\ENTE ", [](std::string&) {},
                  "Takiej bazy nie ma", "\\F0 "},
        // Changes made before the copy stay: the mask is written first and
        // read again after.
        OtherCase{"a rename before a copy given up", "\\F1 Nowa \\ENTE \\F4 \\F3 inna \\ENTE \\ENTE \\F0 ",
                  [](std::string& r) { r.replace(4, 40, std::string("Nowa") + std::string(36, ' ')); }}),
    [](const ::testing::TestParamInfo<OtherCase>& i) { return "case" + std::to_string(i.index); });

// ------------------------------------------------ QEL under NUX's mask

// NUX names 245 "Tytul" in mask 1 and makes it obligatory there; QEL,
// under mask 1, shows the name and its document test refuses a new
// document without 245 and accepts the stored one, which has it.
TEST(NuxMaskQel, ShowsTheNamesAndTestsTheDocumentsUnderNuxsMask) {
  Sandbox box;
  build(box, "kat", fixtureText(false, kTwoMasks));
  RunResult r = box.run("NUX", {}, kOpen + "\\F4 1 \\ENTE \\F4 \\F1 N T Tytul \\ENTE \\F0 " +
                                       "\\F5 \\F1 \\ENTE \\ENTE T \\F0 \\F0 \\F0 \\ENTE " + kLeave);
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string underMask1 = "kat \\ENTE T N M 1 \\ENTE ";
  RunResult shown = box.run("QEL", {}, underMask1 + "\\F5 *");
  EXPECT_TRUE(shown.screen_contains("maska nr  1: Pierwsza")) << shown.screen_text();
  EXPECT_EQ(shown.row(1).substr(0, 13), "Tytul   aTytu") << shown.screen_text();
  RunResult lacking = box.run("QEL", {}, underMask1 + "\\F2 x \\FC4");
  EXPECT_EQ(lacking.row(24).substr(0, 11), "Tytul: brak") << lacking.screen_text();
  RunResult having = box.run("QEL", {}, underMask1 + "\\F5 * \\F3 \\FC4");
  EXPECT_EQ(having.row(24).substr(0, 17), "Dokument poprawny") << having.screen_text();
  // Under mask 0 the same new document passes: the test is mask 1's.
  RunResult mask0 = box.run("QEL", {}, "kat \\ENTE T N \\F2 x \\FC4");
  EXPECT_EQ(mask0.row(24).substr(0, 17), "Dokument poprawny") << mask0.screen_text();
}

}  // namespace

}  // namespace nux_masks_e2e_test
