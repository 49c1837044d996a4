// Key files of the headless console.
#include "platform/keyfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/manual.h"

namespace keyfile_test {

namespace {

using plat::Key;

std::vector<Key> keys(const std::string& text, int cp = 1) {
  std::vector<Key> out;
  for (const auto& q : plat::parse_key_file(text, cp)) out.push_back(q.key);
  return out;
}

TEST(KeyFile, ScriptNotation) {
  struct Case {
    const char* text;
    std::vector<Key> want;
  };
  const Case cases[] = {
      {"ab \\Ente \\Fs3\n", {Key::ch('a'), Key::ch('b'), Key::ch(13), Key::ext(86)}},
      {"\\Enter \\Enterprise", {Key::ch(13), Key::ch(13)}},
      {"\\Endx x", {Key::ch('x')}},
      {"\\F12", {Key::ext(59)}},
      {"\\F0 \\FS0 \\Fc1 \\FA5", {Key::ext(68), Key::ext(93), Key::ext(94), Key::ext(108)}},
      {"\\Spac \\Tbl \\Tab \\Cof \\Esc \\Esca", {Key::ch(' '), Key::ch(9), Key::ext(15), Key::ch(8), Key::ch(27), Key::ch(28)}},
      {"\\Hom \\Homc \\End \\Endc \\Pgu \\Pguc \\Pgd \\Pgdc",
       {Key::ext(71), Key::ext(119), Key::ext(79), Key::ext(117), Key::ext(73), Key::ext(132), Key::ext(81), Key::ext(118)}},
      {"\\Stg \\Stgc \\Std \\Stdc \\Stl \\Stlc \\Stp \\Stpc",
       {Key::ext(72), Key::ext(141), Key::ext(80), Key::ext(145), Key::ext(75), Key::ext(115), Key::ext(77), Key::ext(116)}},
      {"\\Ins \\Del", {Key::ext(82), Key::ext(83)}},
      {"a ; comment \\F1\nb", {Key::ch('a'), Key::ch('b')}},
      {"\\; \\\\", {Key::ch(';'), Key::ch('\\')}},
      {"\\ \\?? z", {Key::ch('z')}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys(c.text), c.want) << c.text;
}

TEST(KeyFile, ExtendedForms) {
  struct Case {
    const char* text;
    std::vector<Key> want;
  };
  const Case cases[] = {
      {"\\<A-x>\\<a-M>", {Key::ext(45), Key::ext(50)}},
      {"\\<A-1> \\<A-0>", {Key::ext(120), Key::ext(129)}},
      {"\\<C-k>", {Key::ch(11)}},
      {"\\<F11> \\<F12> \\<S-F11> \\<S-F12> \\<C-F11> \\<C-F12> \\<A-F11> \\<A-F12>",
       {Key::ext(133), Key::ext(134), Key::ext(135), Key::ext(136), Key::ext(137), Key::ext(138), Key::ext(139), Key::ext(140)}},
      {"\\<S-F3>", {Key::ext(86)}},
      {"\\<C-INS> \\<C-DEL> \\<C-TAB>", {Key::ext(146), Key::ext(147), Key::ext(148)}},
      {"\\<A-HOME> \\<A-DEL>", {Key::ext(151), Key::ext(163)}},
      {"\\<xE0> \\<e59>", {Key::ch(0xE0), Key::ext(59)}},
      {"\\<x00> \\<x44>", {Key::ch(' '), Key::ch(0x44)}},  // Ctrl+Space and D, not F10
      {"\\<nonsense> q", {Key::ch('q')}},
      // A key's number is read whole: past what it may be it names no key,
      // never the key of its low bits (2^32 + 1 is not F1).
      {"\\<F4294967297> q", {Key::ch('q')}},
      {"\\<S-F99999999999999999999> q", {Key::ch('q')}},
      {"\\<e255> \\<e256> \\<e4294967355> q", {Key::ext(255), Key::ch('q')}},
      {"\\<e-1> \\<e+59> q", {Key::ch('q')}},
      // A byte's hexadecimal digits likewise: no sign, no prefix, no low
      // bits of a longer number (2^40 + 0x41 is not A).
      {"\\<xff> \\<x100> \\<x-1> \\<x+41> \\<x0x41> \\<x10000000041> q", {Key::ch(0xFF), Key::ch('q')}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys(c.text), c.want) << c.text;
}

TEST(KeyFile, Utf8LettersBecomeKeyboardBytes) {
  EXPECT_EQ(keys("ąŻ", 1), (std::vector<Key>{Key::ch(165), Key::ch(189)}));
  EXPECT_EQ(keys("ąŻ", 0), (std::vector<Key>{Key::ch(134), Key::ch(161)}));
  EXPECT_EQ(keys("ąŻ", 3), (std::vector<Key>{Key::ch(185), Key::ch(175)}));
  // As on a terminal: the nearest counterpart of a typographic character,
  // the bell for one with none.
  EXPECT_EQ(keys("–„…€", 1), (std::vector<Key>{Key::ch('-'), Key::ch('"'), Key::typed("..."), Key::typed("")}));
}

TEST(KeyFile, TypeAheadRegions) {
  auto q = plat::parse_key_file("a \\<ahead> b \\F10 \\</ahead> c", 1);
  ASSERT_EQ(q.size(), 4u);
  EXPECT_FALSE(q[0].typeahead);
  EXPECT_TRUE(q[1].typeahead);
  EXPECT_TRUE(q[2].typeahead);
  EXPECT_FALSE(q[3].typeahead);
}

TEST(KeyFile, APauseIsNoKey) {
  auto q = plat::parse_key_file("a \\<pause> \\<ahead> \\<PAUSE> \\</ahead> b", 1);
  ASSERT_EQ(q.size(), 4u);
  EXPECT_FALSE(q[0].pause);
  EXPECT_TRUE(q[1].pause);
  EXPECT_EQ(q[1].key.count, 0);
  EXPECT_TRUE(q[2].pause);
  EXPECT_TRUE(q[2].typeahead);
  EXPECT_FALSE(q[3].pause);
  EXPECT_EQ(q[3].key.bytes[0], 'b');
}

// The notation as QEL.md writes it for the users of key scripts: each name
// its table gives stands for the key it says, the arrows included, and the
// page's example script is the keys its text walks through.
TEST(KeyFile, TheManualsNotationIsTheScriptsOwn) {
  const std::string section = qeltest::manualSection(qeltest::manualText("QEL"), "The key-script notation");
  ASSERT_FALSE(section.empty());
  struct Row {
    const char* name;
    Key key;
  };
  const Row rows[] = {
      {"\\ENTE", Key::ch(13)},       {"\\ESC", Key::ch(27)},        {"\\SPAC", Key::ch(' ')},
      {"\\TBL", Key::ch(9)},         {"\\TAB", Key::ext(15)},       {"\\COF", Key::ch(8)},
      {"\\INS", Key::ext(82)},       {"\\DEL", Key::ext(83)},       {"\\HOM", Key::ext(71)},
      {"\\END", Key::ext(79)},       {"\\PGU", Key::ext(73)},       {"\\PGD", Key::ext(81)},
      {"\\STG", Key::ext(72)},       {"\\STD", Key::ext(80)},       {"\\STL", Key::ext(75)},
      {"\\STP", Key::ext(77)},       {"\\HOMC", Key::ext(119)},     {"\\ENDC", Key::ext(117)},
      {"\\PGUC", Key::ext(132)},     {"\\PGDC", Key::ext(118)},     {"\\STGC", Key::ext(141)},
      {"\\STDC", Key::ext(145)},     {"\\STLC", Key::ext(115)},     {"\\STPC", Key::ext(116)},
      {"\\F1", Key::ext(59)},        {"\\F9", Key::ext(67)},        {"\\F0", Key::ext(68)},
      {"\\FS1", Key::ext(84)},       {"\\FS0", Key::ext(93)},       {"\\FC1", Key::ext(94)},
      {"\\FC0", Key::ext(103)},      {"\\FA1", Key::ext(104)},      {"\\FA0", Key::ext(113)},
      {"\\;", Key::ch(';')},         {"\\\\", Key::ch('\\')},
  };
  for (const Row& r : rows) {
    EXPECT_NE(section.find(std::string("`") + r.name + "`"), std::string::npos) << r.name;
    EXPECT_EQ(keys(r.name), std::vector<Key>{r.key}) << r.name;
  }
  // The example: into the main menu, Down, Down, Up, and out with F10, F10.
  const size_t at = section.find("    \\ENTE");
  ASSERT_NE(at, std::string::npos);
  const std::string example = section.substr(at, section.find('\n', at) - at);
  EXPECT_EQ(keys(example), (std::vector<Key>{Key::ch(13), Key::ext(80), Key::ext(80), Key::ext(72), Key::ext(68),
                                             Key::ext(68)}))
      << example;
}

}  // namespace

}  // namespace keyfile_test
