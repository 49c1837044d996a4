// docs/MESSAGES.md against the two numbered message tables the programs
// show: every message of the core's table and of the loans table has its
// row there, with its number, its table and its text exactly as the
// program shows it; and the manuals cite the messages that say what an
// import did with control characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "storage/BLADY.h"
#include "support/harness.h"
#include "support/manual.h"

namespace messages_doc_test {

namespace {

// A Mazovia text of a table as UTF-8; "" (and a failure) for a byte the
// programs' texts never hold.
std::string utf8(const char* mazovia) {
  static const char32_t kLetters[] = {U'ą', U'ć', U'ę', U'ł', U'ń', U'ó', U'ś', U'ź', U'ż', U'Ą',
                                      U'Ć', U'Ę', U'Ł', U'Ń', U'Ó', U'Ś', U'Ź', U'Ż', U'°'};
  std::map<unsigned char, char32_t> back;
  for (char32_t c : kLetters) back[qel::mazovia_byte(c)] = c;
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(mazovia); *p; ++p) {
    if (*p < 0x80) {
      out += static_cast<char>(*p);
      continue;
    }
    const auto it = back.find(*p);
    if (it == back.end()) {
      ADD_FAILURE() << "byte " << int(*p) << " in " << mazovia;
      return "";
    }
    const char32_t c = it->second;
    if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct Message {
  std::string table;  // "core" or "loans"
  std::string number;
  std::string text;
};

// The entries "NNNN text" of a table, up to its end mark ('q') or count.
std::vector<Message> entries(const char* table, const char* const* t, int count) {
  std::vector<Message> out;
  for (int i = 0; (count < 0 || i < count) && t[i] && t[i][0] != 'q'; ++i) {
    const std::string e = utf8(t[i]);
    EXPECT_GT(e.size(), 5u) << e;
    if (e.size() < 5) continue;
    out.push_back({table, e.substr(0, 4), e.substr(5)});
  }
  return out;
}

std::vector<Message> everyMessage() {
  std::vector<Message> all = entries("core", ::TabBla, -1);
  const std::vector<Message> l = entries("loans", loans::TabBla, loans::kTabBla);
  all.insert(all.end(), l.begin(), l.end());
  return all;
}

}  // namespace

// Both tables read as far as their ends: the core's beyond its last
// import message, the loans one whole.
TEST(MessagesPage, TheTablesAreReadWhole) {
  const std::vector<Message> all = everyMessage();
  bool core1487 = false, loans0770 = false;
  for (const Message& m : all) {
    core1487 = core1487 || (m.table == "core" && m.number == "1487");
    loans0770 = loans0770 || (m.table == "loans" && m.number == "0770");
  }
  EXPECT_TRUE(core1487);
  EXPECT_TRUE(loans0770);
}

// Every numbered message of both tables has its row: number, table and the
// text as the screen shows it, in backquotes (a text may end in a blank).
TEST(MessagesPage, EveryMessageOfBothTablesHasItsRowWithItsText) {
  const std::string page = qeltest::manualText("MESSAGES");
  ASSERT_FALSE(page.empty());
  for (const Message& m : everyMessage()) {
    const std::string row = "\n| " + m.number + " | " + m.table + " | `" + m.text + "` |";
    EXPECT_NE(page.find(row), std::string::npos) << "missing:" << row;
  }
}

// The same number in both tables names two messages: each has a row of its
// own, so a citation by number alone is never enough.
TEST(MessagesPage, ANumberOfBothTablesHasTwoRows) {
  const std::string page = qeltest::manualText("MESSAGES");
  for (const char* number : {"0540", "0755"}) {
    EXPECT_NE(page.find("\n| " + std::string(number) + " | core | `"), std::string::npos) << number;
    EXPECT_NE(page.find("\n| " + std::string(number) + " | loans | `"), std::string::npos) << number;
  }
}

// The import's messages on control characters stored as blanks are cited
// by their texts in the import's manual.
TEST(MessagesPage, TheImportManualCitesTheControlCharacterMessages) {
  std::string daq = qeltest::manualText("DAQ");
  std::replace(daq.begin(), daq.end(), '\n', ' ');
  daq = qeltest::squeezed(daq);
  for (const Message& m : everyMessage()) {
    if (m.table != "core" || (m.number != "1486" && m.number != "1487")) continue;
    std::string text = m.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const size_t run = text.find('$');
    if (run != std::string::npos) text.erase(run);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_NE(daq.find(text), std::string::npos) << text;
  }
}

}  // namespace messages_doc_test
