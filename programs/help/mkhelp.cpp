// Makes a program's system help file from its sources:
//
//   qelhelp OUT [--messages] SOURCE...
//
// The sources are help files written in UTF-8 (pages begun by "$H" and a
// key, the page mark-up of the help viewer); OUT is the same text in the
// programs' code page, Mazovia, with CR LF line ends, the sources one after
// the other.  --messages appends the message pages of the print-out
// program: "bl0", "bl1", ... (then "bla" onwards), page c holding the
// numbered messages 50 c to 50 c + 49 of the core's table, one a line.
//
// Every page is checked against what the viewer shows of it: a page of
// more than 2100 bytes, a line wider than the screen's 80 columns, a
// message page of more than the 600 bytes read of it or a character
// Mazovia lacks stops the build, naming the source line.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/mazovia.h"
#include "platform/number.h"
#include "storage/BLADY.h"

namespace {

constexpr size_t kPageBytes = 2100;     // what the viewer reads of a page
constexpr size_t kMessagePageBytes = 600;  // what QELD reads of a message page
constexpr size_t kScreenColumns = 80;
constexpr int kMessagePagesAtLeast = 26;   // QELD insists on bl0 to blp

struct Failure {
  std::string what;
};

// One UTF-8 line in Mazovia.
std::string mazovia(const std::string& line, const std::string& where) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    char32_t c;
    int more;
    if (b < 0x80) c = b, more = 0;
    else if ((b & 0xE0) == 0xC0) c = b & 0x1F, more = 1;
    else if ((b & 0xF0) == 0xE0) c = b & 0x0F, more = 2;
    else throw Failure{where + ": not UTF-8"};
    ++i;
    for (int k = 0; k < more; ++k, ++i) {
      if (i >= line.size()) throw Failure{where + ": not UTF-8"};
      c = (c << 6) | (static_cast<unsigned char>(line[i]) & 0x3F);
    }
    try {
      out += static_cast<char>(qel::mazovia_byte(c));
    } catch (const char*) {
      throw Failure{where + ": a character the Mazovia code page lacks"};
    }
  }
  return out;
}

// The columns a page line takes on the screen: mark-up codes take none,
// "$\" with two hex digits and "$" with another character one, a tab 8.
size_t columns(const std::string& line) {
  size_t n = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      n += 8;
    } else if (line[i] != '$') {
      ++n;
    } else if (i + 1 < line.size()) {
      const char c = line[++i];
      if (c == '\\') {
        i += 2;
        ++n;
      } else if (c == 'L' || c == 'F') {
        i += 2;
      } else if (c == 'X') {
        ++i;
      } else if (c == 'P') {
        return 0;  // the names line takes no row
      } else if (std::string("(<[)>]}Y").find(c) == std::string::npos) {
        ++n;  // "$$" and the like: the character itself
      }
    }
  }
  return n;
}

bool startsPage(const std::string& line) {
  const size_t at = line.find_first_not_of(' ');
  return at != std::string::npos && line.compare(at, 2, "$H") == 0;
}

class HelpText {
 public:
  void addSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure{path + ": cannot be read"};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      addLine(mazovia(line, path + ":" + std::to_string(number)), path + ":" + std::to_string(number));
    }
    endPage();
  }

  void addMessages() {
    std::vector<std::vector<std::string>> pages(kMessagePagesAtLeast);
    for (int i = 0; TabBla[i][0] != 'q'; ++i) {
      const std::string text = TabBla[i];
      // The message's number: its four leading places.
      int32_t n = 0;
      if (plat::number_field(text.substr(0, 4), 0, 9999, &n) != plat::kNumberRead) continue;
      const size_t rank = static_cast<size_t>(n / 50);
      if (rank >= 36) continue;  // no page character beyond "z"
      if (rank >= pages.size()) pages.resize(rank + 1);
      pages[rank].push_back(text);
    }
    for (size_t rank = 0; rank < pages.size(); ++rank) {
      const char key = static_cast<char>(rank < 10 ? '0' + rank : 'a' + rank - 10);
      std::string page = std::string("$Hbl") + key + "*\r\n";
      for (const std::string& m : pages[rank]) page += m + "\r\n";
      if (page.size() > kMessagePageBytes)
        throw Failure{std::string("message page bl") + key + ": more than 600 bytes"};
      out_ += page;
    }
  }

  const std::string& text() const { return out_; }

 private:
  void addLine(const std::string& line, const std::string& where) {
    if (startsPage(line)) {
      endPage();
      pageStart_ = out_.size();
      pageWhere_ = where;
      inPage_ = true;
    } else if (columns(line) > kScreenColumns) {
      throw Failure{where + ": wider than the screen"};
    }
    out_ += line + "\r\n";
  }

  void endPage() {
    if (inPage_ && out_.size() - pageStart_ > kPageBytes)
      throw Failure{pageWhere_ + ": the page is longer than 2100 bytes"};
    inPage_ = false;
  }

  std::string out_;
  size_t pageStart_ = 0;
  std::string pageWhere_;
  bool inPage_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qelhelp OUT [--messages] SOURCE...\n");
    return 2;
  }
  const std::string out = argv[1];
  try {
    HelpText help;
    bool messages = false;
    for (int i = 2; i < argc; ++i) {
      if (std::string(argv[i]) == "--messages") messages = true;
      else help.addSource(argv[i]);
    }
    if (messages) help.addMessages();
    const std::string work = out + ".new";
    {
      std::ofstream f(work, std::ios::binary | std::ios::trunc);
      f << help.text();
      f.close();
      if (!f) throw Failure{work + ": cannot be written"};
    }
    if (std::rename(work.c_str(), out.c_str()) != 0) throw Failure{out + ": cannot be written"};
  } catch (const Failure& f) {
    std::fprintf(stderr, "qelhelp: %s\n", f.what.c_str());
    return 1;
  }
  return 0;
}
