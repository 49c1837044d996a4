// JENK: replaces texts that may span line ends.  The input is cut into parts
// that end with a separator text; a list of replacements is applied to each
// part as a whole.
//
//   JENK [input [output [list]]]   list default "PLTEX.CEX" (".CEZ" is added
//                                  to a name without an extension)
// In the list, "\r", "\n" and "\\" stand for CR, LF and a backslash; line 1
// is the separator, every further line one replacement: S from S to S.
#include <cstdlib>
#include <string>
#include <vector>

#include "print/tools/common/printtools.h"

namespace {

using ptools::Say;

constexpr size_t kMaxListLine = 2064000;
constexpr size_t kMaxSeparator = 120;
constexpr size_t kMaxList = 1000000;
constexpr size_t kMaxFrom = 499;
constexpr size_t kMaxTo = 9999;
constexpr size_t kMaxPart = 2064000;
constexpr size_t kPartCut = 2063995;

struct Entry {
  std::string from, to;
};

[[noreturn]] void Stop(const char* message) {
  Say("%s", message);
  std::exit(1);
}

void ReadList(const std::string& text, std::string& separator, std::vector<Entry>& entries) {
  int number = 0;
  size_t total = 0;
  bool have_separator = false;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string line;
    bool bad_escape = false;
    for (size_t k = i; k < end; ++k) {
      char c = text[k];
      if (c == '\0') continue;
      if (c == '\\' && k + 1 < end) {
        char n = text[++k];
        if (n == 'r') {
          line += '\r';
        } else if (n == 'n') {
          line += '\n';
        } else if (n == '\\') {
          line += '\\';
        } else {
          Say("\nnieznany znak złożony: %d", static_cast<unsigned char>(n));
          bad_escape = true;
          break;
        }
        continue;
      }
      line += c;
    }
    i = end + 1;
    if (bad_escape) break;
    if (line.empty()) continue;
    ++number;
    if (line.size() > kMaxListLine) {
      Say("\nza dluga linia lzm nr:%d", number);
      break;
    }
    if (!have_separator) {
      if (line.size() >= kMaxSeparator) Stop("\nza długi TEKST-SEPARATOR");
      separator = line;
      have_separator = true;
      continue;
    }
    Entry e;
    if (!ptools::SplitReplacement(line, e.from, e.to)) {
      Say("\nbledna struktura listy zmian w wierszu:%d", number);
      std::exit(1);
    }
    total += e.from.size() + e.to.size() + 2;
    if (total > kMaxList) Stop("\nza dluga lista zmian");
    entries.push_back(e);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ptools;
  static const FrameTexts texts = {"Makro-zamiany (WIN) ", "\nMakro-zamiany (Win) - %s\n", "Wer.07", 7};
  Frame frame(texts, argc, argv);
  std::string list_name = ListName(argc, argv, ".CEZ");

  InFile in;
  auto input_failed = [](const InFile&) { Stop("\nNie mozna otworzyc zbioru wejsciowego"); };
  if (!in.open(frame.input(), input_failed)) Stop("\nNie mozna otworzyc zbioru wejsciowego");
  std::string list_text;
  if (!ReadAll(list_name, kListFileMax, list_text)) Stop("\nNie mozna otworzyc zbioru listy zamian");
  OutFile out;
  if (!OpenByteOutput(out, frame.output())) {
    Say("\nNie mozna otworzyc zbioru wyjsciowego");
    std::exit(2);
  }
  std::string separator;
  std::vector<Entry> entries;
  ReadList(list_text, separator, entries);

  int number = 0;
  std::string part;
  bool more = true;
  while (more) {
    // One part: up to and including the first occurrence of the separator.
    part.clear();
    bool cut = false;
    std::string tail;  // the last bytes read, to find the separator once cut
    for (;;) {
      int c = in.get();
      if (c < 0) {
        more = false;
        break;
      }
      if (!cut) {
        part += static_cast<char>(c);
        if (!separator.empty() && c == static_cast<unsigned char>(separator.back()) &&
            part.size() >= separator.size() &&
            part.compare(part.size() - separator.size(), separator.size(), separator) == 0)
          break;
        if (part.size() > kPartCut) {
          Say("\nT:%.70s", part.c_str());
          Say("\nza dluga partia nr:%d", number + 1);
          for (size_t k = part.size() - 9; k <= part.size() - 5; ++k) part[k] = '!';
          Say("\npartie skrocono, nacisnij Esc");
          WaitKey();
          cut = true;
          tail = part.substr(part.size() - std::min(part.size(), separator.size()));
        }
      } else {
        // Past the limit every byte takes the last place, up to the separator.
        part.back() = static_cast<char>(c);
        tail += static_cast<char>(c);
        if (tail.size() > separator.size()) tail.erase(0, tail.size() - separator.size());
        if (!separator.empty() && tail == separator) break;
      }
    }
    ++number;
    if (number == 1 || number % 100 == 0) Say("*");
    if (part.size() > 100000) Say("\ndluga partia:%d,czekaj", static_cast<int>(part.size()));
    for (const Entry& e : entries) {
      CheckReplacement(e.from, e.to, kMaxFrom, kMaxTo);
      if (e.from.empty()) {
        part.insert(0, e.to);
      } else {
        for (size_t pos = 0, p; (p = part.find(e.from, pos)) != std::string::npos;) {
          part.replace(p, e.from.size(), e.to);
          pos = p + e.to.size();
          if (part.size() > kMaxPart) break;
        }
      }
      if (part.size() > kMaxPart) {
        Say("\nza dluga linia po zmianie, nl:%d", number);
        std::exit(1);
      }
    }
    out.write(part);
  }
  Say("\n");
  in.close();
  out.close();
  frame.FinishOutput(false);
  frame.End();
}
