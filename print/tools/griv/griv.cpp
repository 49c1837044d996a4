// GRIV: replaces texts in a print file line by line according to a list
// file of replacements.
//
//   GRIV [input [output [list]]]   list default "PLTEX.CEX"
// The first line of the list assigns characters to positions (which
// character marks which kind of replacement, the line-break character, ...);
// every further line is one replacement: S from S to S.
#include <algorithm>
#include <string>
#include <vector>

#include "print/tools/common/printtools.h"

namespace {

using ptools::FatalStop;
using ptools::Say;

constexpr size_t kMaxLine = 99999;
constexpr size_t kMaxListLine = 100000;
constexpr size_t kMaxList = 999999;
constexpr size_t kMaxFrom = 295;
constexpr size_t kMaxTo = 2000;
// Splits of one input line after which the list is taken to loop.
constexpr int kMaxSplits = 100000;

// One replacement of the list. Its type stays 1 unless ReadList finds its separator in the header,
// and list_line counts the non-empty lines of the list with the header as 1.
struct Entry {
  std::string from, to;
  int type = 1;
  int list_line = 0;
};

struct List {
  std::string header;  // at least 17 characters
  std::vector<Entry> entries;
  // Positions count from 1. ReadList pads the header to 17 characters, so positions 1 to 17 can be
  // read without a check.
  char at(int position) const { return header[position - 1]; }
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Each entry's separator is kept in marks, parallel to entries, and turned into a type only once
// the header has been padded.
List ReadList(const std::string& text) {
  List list;
  std::vector<char> marks;
  int number = 0;
  size_t total = 0;
  size_t i = 0;
  bool have_header = false;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string line;
    for (size_t k = i; k < end; ++k)
      if (text[k] != '\0') line += text[k];
    // With CR LF ends the next round starts at the LF and finds an empty line, which is skipped
    // below without being counted.
    i = end + 1;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    ++number;
    if (line.size() >= kMaxListLine) {
      Say("\nza dluga linia lzm nr:%d", number);
      // Reading ends here, but the entries gathered so far still apply.
      break;
    }
    if (!have_header) {
      list.header = line;
      have_header = true;
      continue;
    }
    char s = line[0];
    Entry e;
    if (!ptools::SplitReplacement(line, e.from, e.to)) {
      Say("\nbledna struktura listy zmian w wierszu:%d", number);
      Say("\n%s", line.c_str());
      FatalStop(12);
    }
    e.list_line = number;
    // The 3 stands for the three separators around the two texts.
    total += e.from.size() + e.to.size() + 3;
    if (total > kMaxList) {
      Say("\nza dluga lista zmian");
      FatalStop(13);
    }
    list.entries.push_back(e);
    marks.push_back(s);
  }
  size_t given = list.header.size();
  // Padding puts '#' in positions not given, so with a two-character header an entry separated by
  // '#' becomes kind 3. Positions 11 and 14 get 'N' instead, which switches their functions off.
  if (given < 17) list.header.append(17 - given, '#');
  if (given <= 10) list.header[10] = 'N';
  if (given <= 13) list.header[13] = 'N';
  // The kind of each entry: the first of kinds 2 to 11 whose header
  // character is the entry's separator, otherwise kind 1.
  static const int kKindPosition[][2] = {{2, 1}, {3, 3}, {4, 4}, {5, 5}, {6, 6},
                                         {7, 8}, {8, 9}, {9, 13}, {10, 15}, {11, 16}};
  for (size_t k = 0; k < list.entries.size(); ++k) {
    for (const auto& kp : kKindPosition) {
      if (list.at(kp[1]) == marks[k]) {
        list.entries[k].type = kp[0];
        break;
      }
    }
  }
  return list;
}

// Carries the state that outlives a single line: the stack of split-off halves, the line saved by
// kind 9 and the split counter. It refers to the list and the output file without owning them, so
// both must outlive it.
class Griv {
 public:
  Griv(const List& list, ptools::OutFile& out) : list_(list), out_(out) {}

  // Runs the entries over one line and writes it unless an entry drops it.
  void Line(std::string line, int number);
  bool HasPending() const { return !pending_.empty(); }
  // The next pending line (the second half of a split).
  std::string PopPending() {
    // Last in, first out keeps the text order. If "a,b;c" is split at ";" and then at ",", "c" is
    // pushed before "b", and "b" comes back first.
    std::string s = std::move(pending_.back());
    pending_.pop_back();
    return s;
  }
  void NewInputLine() { splits_ = 0; }

 private:
  static void Grown(const std::string& line, int fatal_number, int number) {
    if (line.size() > kMaxLine) {
      Say("\nza dluga linia po zmianie, nl:%d", number);
      FatalStop(fatal_number);
    }
  }
  [[noreturn]] static void Unicode(const char* message, int fatal_number, int number, const Entry& e,
                                   const std::string& line) {
    Say(message, number, e.from.c_str(), e.to.c_str(), line.c_str());
    FatalStop(fatal_number);
  }
  bool Apply(const Entry& e, std::string& line, int number);

  const List& list_;
  ptools::OutFile& out_;
  std::vector<std::string> pending_;
  std::string saved_;
  bool have_saved_ = false;
  int splits_ = 0;
};

// One entry over the line; false when the entry drops the line.
bool Griv::Apply(const Entry& e, std::string& line, int number) {
  const std::string& f = e.from;
  ptools::CheckReplacement(f, e.to, kMaxFrom, kMaxTo);
  switch (e.type) {
    case 1: {
      std::string r = e.to;
      char mark = list_.at(14);
      bool moves = mark != 'N' && !r.empty() && r[0] == mark;
      // The saved line stands in for the whole to-text, whatever follows the mark; with nothing
      // saved the from-text is deleted.
      if (moves) r = have_saved_ ? saved_ : std::string();
      bool matched = false;
      // An empty from-text matches at any position, so it is inserted once at the start instead of
      // entering the search loop.
      if (f.empty()) {
        line.insert(0, r);
        matched = true;
      } else {
        for (size_t pos = 0, p; (p = line.find(f, pos)) != std::string::npos;) {
          line.replace(p, f.size(), r);
          // Going on behind the inserted text lets "a" to "aa" finish, as the result is not
          // searched again.
          pos = p + r.size();
          matched = true;
          Grown(line, 15, number);
        }
      }
      // The saved line is used up only by a match; otherwise it waits for a later line.
      if (moves && matched) have_saved_ = false;
      Grown(line, 15, number);
      return true;
    }
    case 2:
      for (size_t pos = 0, p; (p = line.find(f, pos)) != std::string::npos;) {
        // F at the very end of the line has no character to carry: kept.
        if (p + f.size() >= line.size()) break;
        // The character after the from-text is replaced too, and the first '#' of the to-text
        // receives it. From "ab" to "[#]" turns "ab1c" into "[1]c"; without a '#' that character
        // is lost.
        std::string r = e.to;
        size_t hash = r.find('#');
        if (hash != std::string::npos) r[hash] = line[p + f.size()];
        line.replace(p, f.size() + 1, r);
        pos = p + r.size();
        Grown(line, 16, number);
      }
      return true;
    case 3: {
      if (f.empty()) return true;
      size_t p = line.find(f);
      if (p == std::string::npos) return true;
      // The split-off half runs through the list again from the first entry, so a to-text
      // containing its own from-text would split without end; this counter stops it.
      if (++splits_ > kMaxSplits) {
        Say("\nbledna struktura listy zmian w wierszu:%d", e.list_line);
        Say("\n%s", f.c_str());
        FatalStop(12);
      }
      pending_.push_back(e.to + line.substr(p + f.size()));
      line.erase(p);
      return true;
    }
    case 4:
      if (line != f) return true;
      // Halves already split off this line stay pending and are still processed.
      if (e.to.empty()) return false;
      line = e.to;
      return true;
    case 5:
      if (f.empty()) return true;
      for (size_t pos = 0, p; (p = line.find(f, pos)) != std::string::npos;) {
        bool left = false;
        if (p > 0) {
          left = IsLetter(line[p - 1]);
          // A character written as "^^" plus one more also counts as a left neighbour: in "^^bX"
          // the match at 3 finds the carets at 0 and 1.
          if (!left && p >= 3) left = line[p - 3] == '^' && line[p - 2] == '^';
          if (!left && p < 3) left = f.compare(0, 2, "^^") == 0;
        }
        bool right = p + 1 < line.size() &&
                     (IsLetter(line[p + 1]) || (line[p + 1] == '^' && p + 2 < line.size() && line[p + 2] == '^'));
        if (left && right) {
          line.replace(p, f.size(), e.to);
          pos = p + e.to.size();
          Grown(line, 17, number);
        } else {
          pos = p + 1;
        }
      }
      return true;
    case 6: {
      size_t d = f.find(list_.at(7));
      if (d == std::string::npos) {
        Say("\nBledna zamiana typu 6");
        FatalStop(18);
      }
      // The character at header position 7 stands for exactly one arbitrary character. If it is
      // '?', from "a?b" to "X{" turns "qa1bz" into "qX{z}", the brace being closed at the line's
      // end.
      std::string f1 = f.substr(0, d), f2 = f.substr(d + 1);
      size_t p = line.find(f1);
      if (p == std::string::npos) return true;
      size_t q = p + f1.size() + 1;
      if (q + f2.size() > line.size() || line.compare(q, f2.size(), f2) != 0) return true;
      line.replace(p, q + f2.size() - p, e.to);
      line += '}';
      Grown(line, 19, number);
      return true;
    }
    case 7: {
      size_t p = line.find(f);
      if (p == std::string::npos) return true;
      line.replace(p, f.size(), e.to);
      line += '}';
      Grown(line, 20, number);
      return true;
    }
    case 8: {
      char limit = list_.at(10);
      for (size_t pos = 0;;) {
        // The limit is searched anew each round because replacements shift it. With limit '|', "a"
        // to "b" gives "bb|a" from "aa|a"; a line without the limit stays unchanged.
        size_t lp = line.find(limit, pos);
        if (lp == std::string::npos) break;
        size_t p = line.find(f, pos);
        if (p == std::string::npos || p + f.size() > lp) break;
        line.replace(p, f.size(), e.to);
        pos = p + e.to.size();
        Grown(line, 21, number);
        if (f.empty()) break;
      }
      return true;
    }
    case 9:
      if (line.find(f) == std::string::npos) return true;
      // The line is saved as the earlier entries left it, replacing one still waiting; a kind 1
      // entry with the mark of position 14 can put it back.
      saved_ = line;
      have_saved_ = true;
      return false;
    case 10: {
      if (f.empty()) return true;
      static const std::string kMark = "[111]";
      // When the from-text occurs in the mark itself the search goes on
      // after it, so it cannot find its own mark again.
      bool skip_mark = kMark.find(f) != std::string::npos;
      for (size_t pos = 0, p; (p = line.find(f, pos)) != std::string::npos;) {
        size_t q = line.find(e.to, p + f.size());
        if (q == std::string::npos)
          Unicode("\nbrak zakonczenia UNIKODu, nl:%d\nS1:%s S2:%s\nL:%s", 22, number, e, line);
        line.replace(p, q + e.to.size() - p, kMark);
        pos = skip_mark ? p + kMark.size() : p;
      }
      return true;
    }
    case 11: {
      if (f.empty()) return true;
      for (size_t pos = 0, p; (p = line.find(f, pos)) != std::string::npos;) {
        size_t start = p + f.size();
        size_t q = e.to.empty() ? std::string::npos : line.find(e.to[0], start);
        if (q == std::string::npos)
          Unicode("\nbrak zakoncz. UNIKODu(WORD), nl:%d\nS1:%s S2:%s\nL:%s", 24, number, e, line);
        if (q - start > 10) Unicode("\nza dlugi UNIKOD (WORD), nl:%d\nS1:%s S2:%s\nL:%s", 23, number, e, line);
        std::string escape = "{\\u" + line.substr(start, q - start) + "\\'3f}";
        size_t end = std::min(line.size(), q + e.to.size() + 1);
        line.replace(p, end - p, escape);
        pos = p + escape.size();
      }
      return true;
    }
  }
  return true;
}

void Griv::Line(std::string line, int number) {
  // List order matters: each entry works on the result of those before it, and a drop skips the
  // rest.
  for (const Entry& e : list_.entries)
    if (!Apply(e, line, number)) return;
  if (line.empty() && list_.at(12) == 'U') return;
  char line_break = list_.at(11);
  for (char c : line) {
    // 'N' means no line-break character, so a real N in the text is written as it is.
    if (c == line_break && line_break != 'N') {
      out_.put('\r');
      out_.put('\n');
    } else {
      out_.put(static_cast<uint8_t>(c));
    }
  }
  out_.put('\r');
  out_.put('\n');
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ptools;
  static const FrameTexts texts = {"Zamienianie tekstow - WIN ", "\nZamienianie tekstow - WIN %s\n", "Wer.11", 77};
  Frame frame(texts, argc, argv);
  std::string list_name = ListName(argc, argv, ".CEX");

  InFile in;
  OpenInputOrStop(in, frame.input());
  std::string list_text;
  if (!ReadAll(list_name, kListFileMax, list_text)) {
    Say("\nNie mozna otworzyc zbioru listy zamian: %s", list_name.c_str());
    FatalStop(7);
  }
  OutFile out;
  OpenOutputOrStop(out, frame.output());
  List list = ReadList(list_text);
  Griv griv(list, out);

  int number = 0;
  int read_lines = 0;
  bool more = true;
  std::string line;
  for (;;) {
    // Split-off halves go before the next input line, which keeps the output in text order.
    if (griv.HasPending()) {
      line = griv.PopPending();
    } else if (!more) {
      break;
    } else {
      griv.NewInputLine();
      ++read_lines;
      // The line delivered together with a false result is still processed; the loop ends only
      // when nothing is pending.
      more = ReadInputLine(in, line, kMaxLine, read_lines);
    }
    // Split-off halves are counted too, so the number in messages can run ahead of read_lines.
    ++number;
    if (number == 1 || number % 1000 == 0) Say("*");
    griv.Line(line, number);
  }
  Say("\n");
  in.close();
  out.close();
  frame.FinishOutput();
  frame.End();
}
