// The help bar: its clock runs while the page waits for a key, and on the
// administrator pages F2 and F3 step to the previous and next mask.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/console.h"
#include "support/harness.h"

namespace helpbar_e2e_test {

namespace {

constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

qeltest::RunOptions at(const char* clock) {
  qeltest::RunOptions o;
  o.env.emplace_back("QEL_CLOCK", clock);
  return o;
}

TEST(HelpBarClock, RunsWhileNoKeyIsWaiting) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Habc1\r\npierwsza\r\n$Habc2\r\ndruga\r\n");
  // The page comes up at 09:07:45; the key file's next key counts as typed
  // after 30 seconds of waiting, so the minute turns meanwhile.
  auto idle = box.run("menprobe", {"-help", "abc"}, "", at("2024-03-05 09:07:45"));
  EXPECT_EQ(idle.exit_code, kKeysUsedUp);
  EXPECT_EQ(idle.row(0), "pierwsza");
  EXPECT_TRUE(endsWith(idle.row(24), " T 09:08")) << idle.row(24);
  // A key typed after the wait still reaches the viewer.
  auto typed = box.run("menprobe", {"-help", "abc"}, "N \\Esc", at("2024-03-05 09:07:10"));
  EXPECT_EQ(typed.exit_code, 0);
  EXPECT_EQ(typed.out, "result 0 picked []\n");
  auto second = box.run("menprobe", {"-help", "abc"}, "N", at("2024-03-05 09:07:10"));
  EXPECT_EQ(second.row(0), "druga");
  EXPECT_TRUE(endsWith(second.row(24), " T 09:08")) << second.row(24);
}

TEST(HelpBarClock, KeysOfAScriptAreNotWaitedFor) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Habc1\r\npierwsza\r\n$Habc2\r\ndruga\r\n");
  box.write("k.skr", "N \\ESC");
  // Alt+W opens the key script; its keys are read at once, and the help
  // closes before the keyboard would be waited for.
  auto r = box.run("menprobe", {"-help", "abc"}, "\\<A-w> k.skr \\Ente");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "result 0 picked []\n");
}

// Fields 100, 245 and 300; mask 2 hides field 300 and subfield 245/c.
const char* const kStructure =
    "index AU autor 40 flags 02\n"
    "field 100\n"
    "sub a index AU\n"
    "sub b\n"
    "field 245\n"
    "sub a\n"
    "sub b\n"
    "sub c\n"
    "field 300\n"
    "sub a\n"
    "mask 2 druga_maska hide 300 245/c\n"
    "doc\n"
    "100 $a Mickiewicz\n";

qeltest::RunResult RunAdmin(const std::string& keys, bool maskKeys = true) {
  qeltest::Sandbox box;
  box.write("qelv.hlp", "$Hqel1\nstrona\n");
  box.write("s.txt", kStructure);
  if (maskKeys) return box.run("menprobe", {"-admin", "s.txt", "mas"}, keys);
  return box.run("menprobe", {"-admin", "s.txt"}, keys);
}

// A screen row from texts at their columns, trailing blanks removed.
std::string row(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string s(80, ' ');
  for (const auto& [col, text] : texts) s.replace(static_cast<size_t>(col), text.size(), text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(AdminMaskKeys, RowOfTheMaskAndItsKeys) {
  auto r = RunAdmin("\\F1");
  EXPECT_EQ(r.exit_code, kKeysUsedUp);
  EXPECT_EQ(r.row(22), row({{5, "maska  0:  maska podstawowa"}, {52, "F2 MAS-"}, {62, "F3 MAS+"}}));
  EXPECT_EQ(r.attr(22, 52), 0x71);
  EXPECT_EQ(r.attr(22, 54), 0x0F);
  EXPECT_EQ(r.attr(22, 62), 0x71);
  // Without the mask keys the row names the mask alone.
  auto plain = RunAdmin("\\F1", false);
  EXPECT_EQ(plain.row(22), row({{5, "maska  0:  maska podstawowa"}}));
}

TEST(AdminMaskKeys, NextMaskStartsThePagesAgain) {
  // Under mask 0 the structure page lists every element.
  auto all = RunAdmin("\\F1 N");
  EXPECT_EQ(all.row(0), "Struktura dokumentu: (tylko pola i podpola wskazane w masce):");
  EXPECT_EQ(all.row(2), "  2. 245           a             b             c");
  EXPECT_EQ(all.row(3), "  3. 300           a");

  // F3 from the structure page: mask 2, back on the first page.
  auto next = RunAdmin("\\F1 N \\F3");
  EXPECT_EQ(next.row(3), "Indeksy:");
  EXPECT_EQ(next.row(22), row({{5, "maska  2:  druga maska"}, {52, "F2 MAS-"}, {62, "F3 MAS+"}}));
  EXPECT_EQ(next.row(24).find("poprzedni"), std::string::npos);

  // Its structure page leaves out what mask 2 hides; the hidden field 300
  // takes its subfield along, though that is not marked hidden itself.
  auto shown = RunAdmin("\\F1 \\F3 N");
  EXPECT_EQ(shown.row(1), "  1. 100           a             b");
  EXPECT_EQ(shown.row(2), "  2. 245           a             b");
  EXPECT_EQ(shown.row(3), "");
  EXPECT_EQ(shown.row(24).find("następny"), std::string::npos);

  // F2 steps back to mask 0; the mask stays current after the help.
  auto back = RunAdmin("\\F1 \\F3 \\F2 N");
  EXPECT_EQ(back.row(22).substr(0, 27), "     maska  0:  maska podst");
  EXPECT_EQ(back.row(3), "  3. 300           a");
  auto kept = RunAdmin("\\F1 \\F3 \\Esc \\Esc");
  EXPECT_EQ(kept.exit_code, 0);
  EXPECT_EQ(kept.out, "mask 2\n");
}

TEST(AdminMaskKeys, IgnoredWithoutTheMaskKeys) {
  auto r = RunAdmin("\\F1 \\F3 N", false);
  EXPECT_EQ(r.row(0), "Struktura dokumentu: (tylko pola i podpola wskazane w masce):");
  EXPECT_EQ(r.row(3), "  3. 300           a");
  auto kept = RunAdmin("\\F1 \\F3 \\Esc \\Esc", false);
  EXPECT_EQ(kept.out, "mask 0\n");
}

}  // namespace

}  // namespace helpbar_e2e_test
