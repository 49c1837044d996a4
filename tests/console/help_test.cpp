// The page index of the help files: which pages belong to a topic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "console/DOS-EKR.h"
#include "console/HELP.h"
#include "console/MENU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "support/globals.h"

namespace help_test {

namespace {

TEST(HelpIndexTopic, PageKeyBeginsWithTheTopic) {
  qeltest::SavedGlobals saved{HELP.count, HELP.page[0], HELP.page[1], HELP.page[2]};
  const char* keys[] = {"qel0", "otw1", "QEL2"};
  HELP.count = 3;
  for (int i = 0; i < 3; ++i) std::memcpy(HELP.page[i].key, keys[i], 4);
  const struct {
    const char* topic;
    int page;
    int result;
  } cases[] = {
      {"qel", 0, 0},   {"qel", 1, -1},  // the three characters of the topic
      {"otw", 1, 0},   {"otx", 1, -1},
      {"qel", 2, -1},                   // compared as they are: no case folding
      {"qel1", 0, 0},                   // a start page digit after the topic is not compared
      {"qel", 3, -1},  {"qel", -1, -1},  // past the index
  };
  for (const auto& c : cases) EXPECT_EQ(HLPszu1(c.topic, c.page), c.result) << c.topic << " " << c.page;
}

// The bell mark of the help bar: character 15 while the bell sounds, a
// blank while it is off; the rest of the row untouched.
TEST(HelpBar, BellMark) {
  qeltest::SavedGlobals saved{dzwon};
  const struct {
    int off;
    unsigned char mark;
  } cases[] = {{0, 15}, {1, ' '}, {0, 15}};
  for (const auto& c : cases) {
    CLREKR();
    EKRpri1(2465, "xxxxx");
    dzwon = c.off;
    EXPECT_EQ(HLPdzw(), 0);
    EXPECT_EQ(ekranZ[24 * 80 + 66], c.mark) << c.off;
    EXPECT_EQ(ekranS[24 * 80 + 66], EnoriZ) << c.off;
    EXPECT_EQ(ekranZ[24 * 80 + 65], 'x') << c.off;
    EXPECT_EQ(ekranZ[24 * 80 + 67], 'x') << c.off;
  }
}

// The structure of the element lists below: fields 100 (a, b), 245 (a, b,
// c), 650 (x, y), with their index numbers and key positions.
void handStructure() {
  struct El {
    const char* name;
    bool sub;
    int index, composite;
  } els[] = {{"100", false, 0, 0}, {"a", true, 1, 0},  {"b", true, 1, 0},  {"245", false, 2, 0},
             {"a", true, 1, 0},    {"b", true, 0, 18}, {"c", true, 0, 17}, {"650", false, 2, 0},
             {"x", true, 3, 33},   {"y", true, 0, 17}};
  const int n = sizeof els / sizeof els[0];
  OPIstr.count = OPInaz.count = n;
  for (int e = 0; e < n; ++e) {
    OPIstr.el[e] = {};
    OPIstr.el[e].flags = els[e].sub ? kElemSubfield : 0;
    OPIstr.el[e].index = static_cast<uint8_t>(els[e].index);
    OPIstr.el[e].composite = static_cast<uint8_t>(els[e].composite);
    OPInaz.el[e] = {};
    OPInaz.el[e].nameLen = static_cast<uint8_t>(std::strlen(els[e].name));
    std::memcpy(OPInaz.el[e].name, els[e].name, OPInaz.el[e].nameLen);
  }
}

// The element lists of the administrator's index pages, over a structure
// made by hand: fields 100 (a, b), 245 (a, b, c), 650 (x).  Without
// composite keys each subfield of the index, the first of a field after its
// field's name; built from subfields each field of the index and its
// subfields in key position order, "-" within a run of one group; a word
// past column 70 goes to the next row at column 8.
TEST(HelpAdministrator, ElementLists) {
  qeltest::SavedGlobals saved{OPIstr, OPInaz};
  handStructure();
  const struct {
    bool composite;
    int entry, col;
    const char* text;
    int extra;
  } cases[] = {
      {false, 1, 0, "100/a, b, 245/a", 0},
      {false, 3, 0, "650/x", 0},
      {false, 9, 0, "", 0},                // nothing feeds it
      {false, 1, 60, "100/a, b", 1},       // ", 245/a" passes column 70
      {true, 2, 0, "245/c-b, 650/y, x", 0},  // positions 1, 2 of group 1; then group 2
      {true, 3, 0, "", 0},                 // an index no field feeds
  };
  for (const auto& c : cases) {
    CLREKR();
    HLPflow f{0, c.col, true};
    const int extra = c.composite ? HLPadm6(c.entry, f) : HLPadm5(c.entry, f);
    EXPECT_EQ(extra, c.extra) << c.entry;
    EXPECT_EQ(f.extra, c.extra) << c.entry;
    std::string row0(reinterpret_cast<const char*>(ekranZ) + c.col, std::strlen(c.text));
    EXPECT_EQ(row0, c.text) << c.entry;
  }
}

// A page text in the help buffer, its length in HLPtekDL.
void page(const char* text) {
  HLPtekDL = static_cast<int>(std::strlen(text));
  std::memcpy(HLPbufS, text, static_cast<size_t>(HLPtekDL) + 1);
}


// The key subfields of one field in key position order: "-" within a run
// of one group of 16, ", " across groups (17 then 33); a field with none
// writes nothing.
TEST(HelpAdministrator, KeySubfieldsOfOneField) {
  qeltest::SavedGlobals saved{OPIstr, OPInaz};
  handStructure();
  const struct {
    int field, col;
    const char* text;
    int extra;
  } cases[] = {
      {3, 0, "c-b", 0}, {7, 0, "y, x", 0}, {0, 0, "", 0}, {42, 0, "", 0}, {3, 69, "c", 1},
  };
  for (const auto& c : cases) {
    CLREKR();
    HLPflow f{0, c.col, true};
    EXPECT_EQ(HLPadm7(c.field, f), c.extra) << c.field;
    std::string shown(reinterpret_cast<const char*>(ekranZ) + c.col, std::strlen(c.text));
    EXPECT_EQ(shown, c.text) << c.field;
    // "-b" would pass column 70: the next row at column 8.
    if (c.extra) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(ekranZ) + 88, 2), "-b");
    }
  }
}

// The marks of a page text: "$L" a row times 80, "$\" a byte in hex, "$X"
// and "$P" hiding by HLPzna, "$F" its two digits, each answering the index
// it ends at; a mark cut by the text's end takes nothing.
TEST(HelpPageMarks, EachMark) {
  qeltest::SavedGlobals saved{OPIstr, OPInaz, HLPzna, HLPtekDL};
  handStructure();
  page("$L07x");
  EXPECT_EQ(HLPdsp2(2), 7 * 80);
  page("$L23");
  EXPECT_EQ(HLPdsp2(2), 23 * 80);
  page("$L0");
  EXPECT_EQ(HLPdsp2(2), 0);
  page("$\\41$\\C5");
  EXPECT_EQ(HLPdsp3(2), 0x41);
  EXPECT_EQ(HLPdsp3(6), 0xC5);
  const struct {
    int zna;
    bool before, after;
  } letters[] = {{-1, true, true}, {-1, false, false}, {0, true, false}, {'A', true, false}, {'B', false, true}};
  for (const auto& c : letters) {
    page("$XA text");
    HLPzna = c.zna;
    bool hidden = c.before;
    EXPECT_EQ(HLPdsp4(2, hidden), 2) << c.zna;
    EXPECT_EQ(hidden, c.after) << c.zna;
  }
  page("$X");
  bool hidden = true;
  HLPzna = 0;
  EXPECT_EQ(HLPdsp4(2, hidden), 1);
  EXPECT_TRUE(hidden);
  // "$P(245)a$650": 245/a named; 100/a and 650/x not.
  const struct {
    int zna;
    bool before, after;
  } names[] = {{~4, true, false}, {~1, false, true}, {~8, false, true}, {2, true, true}, {2, false, false}};
  for (const auto& c : names) {
    page("$P(245)a$650\nwidoczne");
    HLPzna = c.zna;
    bool h = c.before;
    EXPECT_EQ(HLPdsp5(2, h), 12) << c.zna;
    EXPECT_EQ(h, c.after) << c.zna;
  }
  page("$P(650)x");
  HLPzna = ~8;
  EXPECT_EQ(HLPdsp5a(2), 8);
  EXPECT_TRUE(HLPdsp5b(2, 8));
  HLPzna = ~9;
  EXPECT_FALSE(HLPdsp5b(2, 8));
  page("ab\ncd");
  EXPECT_EQ(HLPdsp5a(0), 2);
  EXPECT_EQ(HLPdsp5a(3), 5);
  page("$F07x");
  EXPECT_EQ(HLPfun(2, true), 3);
  page("$F0");
  EXPECT_EQ(HLPfun(2, true), 1);
}

// Picking an item by its number: "(nn)" after the word or the braced text
// it ends, only after a blank, an empty cell or "}"; "[nn]" before the
// first word or braced text after it.
TEST(HelpPick, ByNumber) {
  const struct {
    const char* line;
    int col;
    char d1, d2;
    int round, square;
    const char* item;
  } cases[] = {
      {"Tytul (12)", 0, '1', '2', 0, -1, "Tytul"},
      {"{Nowy dom} (34)", 3, '3', '4', 0, -1, "Nowy dom"},
      {"{Nowy dom}(34)", 3, '3', '4', 0, -1, "Nowy dom"},
      {"Tytul(12)", 0, '1', '2', -1, -1, ""},
      {"Tytul (12)", 0, '1', '3', -1, -1, ""},
      {"[56]   Opis dalej", 0, '5', '6', -1, 0, "Opis"},
      {"[78] {ab cd} e", 10, '7', '8', -1, 0, "ab cd"},
      {"(12)", 0, '1', '2', -1, -1, ""},
  };
  for (const auto& c : cases) {
    CLREKR();
    EKRpri1(300 + c.col, c.line);
    ROBtmp[0] = 0;
    EXPECT_EQ(HLPnn1(c.d1, c.d2), c.round) << c.line;
    EXPECT_EQ(HLPnn2(c.d1, c.d2), c.square) << c.line;
    const int picked = c.round == 0 || c.square == 0;
    EXPECT_EQ(HLPnn(c.d1, c.d2), picked ? 0 : -1) << c.line;
    if (picked) {
      EXPECT_EQ(std::string(ROBtmp + 1, static_cast<size_t>(ROBtmp[0])), c.item) << c.line;
    }
  }
}

// A help file's bytes in a temporary file, removed at the end.
struct HelpFileOnDisk {
  std::string path;
  explicit HelpFileOnDisk(const std::string& bytes) {
    char tmpl[] = "/tmp/helpfileXXXXXX";
    const int fd = mkstemp(tmpl);
    path = tmpl;
    if (fd >= 0) {
      EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      close(fd);
    }
  }
  ~HelpFileOnDisk() { std::remove(path.c_str()); }
};

// The chunk reader: a refill only below the low mark, the unread bytes
// moved to the front and the room filled after them; the window always
// shows the file's bytes from where reading stands, to the end.
TEST(HelpChunkReader, WindowFollowsTheFile) {
  const struct {
    int size, room, take;  // file bytes, window room, bytes looked at per step
  } cases[] = {
      {0, 100, 10},    {50, 100, 10},   {100, 100, 21},  {200, 100, 30},
      {1000, 100, 1},  {1000, 100, 99}, {1000, 300, 250}, {5000, 4096, 4000},
  };
  for (const auto& c : cases) {
    std::string bytes(static_cast<size_t>(c.size), '\0');
    for (int i = 0; i < c.size; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>('a' + i * 7 % 26);
    HelpFileOnDisk f(bytes);
    const int fd = open(f.path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<unsigned char> room(static_cast<size_t>(c.room));
    HelpChunk w{room.data(), c.room, 0, 0, false};
    int at = 0;  // the file offset of w.pos
    for (;;) {
      const int unread = w.len - w.pos;
      const bool wasEnd = w.end;
      const int32_t got = HLPczzn(fd, w);
      const bool due = unread < kHelpChunkLow && !wasEnd;
      if (due) {
        const int expect = std::min(c.room, c.size - at);
        EXPECT_EQ(w.pos, 0) << c.size << "/" << c.room << " at " << at;
        EXPECT_EQ(w.len, expect) << c.size << "/" << c.room << " at " << at;
        EXPECT_EQ(got, expect - unread) << c.size << "/" << c.room << " at " << at;
      } else {
        EXPECT_EQ(got, 0) << c.size << "/" << c.room << " at " << at;
        EXPECT_EQ(w.len - w.pos, unread);
      }
      // The end is known once a refill found less than the room left.
      EXPECT_EQ(w.end, wasEnd || (due && c.size - at < c.room)) << c.size << "/" << c.room << " at " << at;
      ASSERT_TRUE(std::memcmp(w.buf + w.pos, bytes.data() + at, static_cast<size_t>(w.len - w.pos)) == 0)
          << c.size << "/" << c.room << " at " << at;
      if (w.pos >= w.len) break;
      const int step = std::min(c.take, w.len - w.pos);
      w.pos += step;
      at += step;
    }
    EXPECT_EQ(at, c.size);
    close(fd);
  }
  HelpChunk bad{nullptr, 0, 0, 0, false};
  unsigned char one[8];
  bad.buf = one;
  bad.room = 8;
  EXPECT_EQ(HLPczzn(-1, bad), -1);
}

// Pages whose "$H" stands on either side of the indexer's refills (its
// window is the list buffer's size) and across its low mark are indexed
// at the offsets of their "$".
TEST(HelpChunkReader, PagesAcrossRefills) {
  qeltest::SavedGlobals saved{HELP};
  const int marks[] = {0, kListRoom - kHelpChunkLow - 10, kListRoom - kHelpChunkLow + 1, kListRoom - 2,
                       kListRoom + 5, 2 * kListRoom - kHelpChunkLow - 1, 2 * kListRoom + 40};
  std::string bytes(static_cast<size_t>(2 * kListRoom + 100), 'x');
  for (size_t i = 99; i < bytes.size(); i += 100) bytes[i] = '\n';
  char key = 'a';
  for (int m : marks) {
    // A line of its own for each page start: "\n$Hkey" + digit.
    bytes[static_cast<size_t>(m) - (m > 0 ? 1 : 0)] = m > 0 ? '\n' : bytes[0];
    bytes.replace(static_cast<size_t>(m), 6, std::string("$Hqe") + key + "0");
    ++key;
  }
  // A "$$H" and a "$H" after other text start no page.
  bytes.replace(1000, 4, "$$Hq");
  bytes.replace(2050, 4, "a$Hq");
  HelpFileOnDisk f(bytes);
  const int fd = open(f.path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  HELP.count = 0;
  EXPECT_EQ(HLPind(fd, 4, [](int) { return -1; }), 0);
  close(fd);
  ASSERT_EQ(HELP.count, static_cast<int16_t>(sizeof marks / sizeof marks[0]));
  key = 'a';
  for (int i = 0; i < HELP.count; ++i, ++key) {
    EXPECT_EQ(HELP.page[i].offset, marks[i]) << i;
    EXPECT_EQ(std::string(HELP.page[i].key, 4), std::string("qe") + key + "0") << i;
  }
}

}  // namespace

}  // namespace help_test
