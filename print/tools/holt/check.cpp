// The check of the compiled format: reads it back in lines (each up to and
// including the line-end byte of "K") and verifies that every O-instruction
// keeps its operands inside its line and that conditional sections are
// closed by "sep" within the line.  Errors are counted, not fatal; nested
// conditional sections only draw a warning.
#include "print/tools/holt/holt.h"

#include "platform/dosfile.h"
#include "print/format/compiled_format.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace holt {
namespace {

using namespace qelfmt;

constexpr size_t kMaxCheckLine = 50000;
constexpr size_t kMaxCheckName = 12;

class Checker {
 public:
  Checker(std::string file, int variant) : f_(std::move(file)), cb_(control_bytes(variant)) {}

  void run() {
    size_t p = 0;
    while (p < f_.size()) {
      size_t end = f_.find(static_cast<char>(kLineEnd), p);
      size_t stop = end == std::string::npos ? f_.size() : end + 1;
      bool truncated = stop - p > kMaxCheckLine;
      std::string line = f_.substr(p, truncated ? kMaxCheckLine : stop - p);
      p = stop;
      while (p < f_.size() && (f_[p] == '\r' || f_[p] == '\n')) ++p;
      ++line_;
      ++relative_;
      if (truncated) error(1, kMaxCheckLine);
      one_line(line, truncated, p >= f_.size());
    }
    if (warnings_ > 0) {
      say("\nwystapily zagniezdzenia instrukcji warunkowych,");
      say("\npamietaj o '+tytul' przy wywolaniu QELD");
    }
  }

  int errors() const { return errors_; }

 private:
  static std::string name_until(const std::string& line, uint8_t a, uint8_t b, uint8_t c) {
    std::string n;
    for (size_t i = 1; i < line.size() && n.size() < kMaxCheckName; ++i) {
      uint8_t x = static_cast<uint8_t>(line[i]);
      if (x == a || x == b || x == c) break;
      n += line[i];
    }
    return n;
  }

  void one_line(const std::string& line, bool truncated, bool last) {
    uint8_t first = static_cast<uint8_t>(line[0]);
    if (first == cb_.np) {
      field_ = name_until(line, cb_.k, cb_.pob, cb_.po);
      subfield_ = "NN";
      relative_ = 0;
      return;
    }
    if (first == cb_.npp) {
      subfield_ = name_until(line, cb_.k, cb_.ppo, cb_.ppo);
      relative_ = 0;
      return;
    }

    const size_t n = line.size();
    const bool has_end = static_cast<uint8_t>(line[n - 1]) == kLineEnd;
    // Operands must end before this index: the line-end byte, or the end of
    // the file's last line, which has none.
    const size_t limit = has_end ? n - 1 : n;
    int level = 0, deepest = 0;
    bool met_end = false, given_up = false;
    size_t i = 0;
    while (i < n) {
      uint8_t b = static_cast<uint8_t>(line[i]);
      if (b == cb_.instruction) {
        if (i + 1 >= n) {  // the opcode lies beyond the line
          i += 2;
          break;
        }
        int op = static_cast<uint8_t>(line[i + 1]);
        if (op >= kOpcodeCount) {
          error(9, i);
          i += 2;
          continue;
        }
        const OperandDescriptor& d = operand_descriptor(op);
        level += d.conditional;
        deepest = std::max(deepest, level);
        if (d.kind == kCountedText) {
          size_t at = i + 2 + d.fixed;  // the length byte
          size_t last_byte = at < n ? at + static_cast<uint8_t>(line[at]) : n;
          if (last_byte >= limit) {
            error(8, i);
            given_up = true;
            break;
          }
          i = last_byte + 1;
        } else if (d.kind == kListToK) {
          size_t k = line.find(static_cast<char>(kListEnd), i + 2);
          if (k == std::string::npos || k >= limit) {
            error(7, i);
            given_up = true;
            break;
          }
          i = k + 1;
        } else {
          i += 2 + d.kind;
        }
      } else if (b == cb_.sep) {
        if (--level < 0) {
          error(2, i);
          level = 0;
        }
        ++i;
      } else if (b == kLineEnd) {
        met_end = true;
        break;
      } else {
        ++i;
      }
    }
    if (!met_end && !given_up && !truncated && !last) {
      error(3, i);
    }
    if (level != 0) {
      error(4, i);
    }
    if (deepest > 1) {
      ++warnings_;
      say(format("\nPOLE:%s, PPOLE:%s, wiersz:%d, wzgl.:%d", field_.c_str(), subfield_.c_str(), line_,
                 relative_));
      say(format(" zagniezdzenie instr. war. (poziom:%d)", deepest));
    }
  }

  // Counts an error and prints its place and text.
  void error(int number, size_t position) {
    ++errors_;
    say(format("\nPOLE:%s, PPOLE:%s, wiersz:%d, wzgl.:%d, poz.:%zu", field_.c_str(), subfield_.c_str(),
               line_, relative_, position));
    switch (number) {
      case 1:  // the limit is kMaxCheckLine; the text is the one users know
        say("\ntekst przekroczyl 16000 znakow");
        break;
      case 2:
        say("\nnieprawidlowa instrukcja warunkowa,");
        say("\n(za duzo <sep>)");
        break;
      case 3:
        say("\nbrak <K>, (moze zjedzony przez instrukcje)");
        break;
      case 4:
        say("\nbledne zagniezdzenie instr. warunkowych");
        break;
      case 7:
        say("\nnie znaleziono K w <Oaryt> lub <OzmT>");
        break;
      case 8:
        say("\nprzekroczono koniec tekstu w instrukcji");
        say("\no zmiennej dlugosci");
        break;
      default:
        say(format("\nBLAD:%d", number));
        break;
    }
  }

  std::string f_;
  const ControlBytes& cb_;
  int line_ = 0;
  int relative_ = 0;
  int errors_ = 0;
  int warnings_ = 0;
  std::string field_ = "NN";
  std::string subfield_ = "NN";
};

}  // namespace

int check(Run& run) {
  say("\nSPRAWDZANIE POPRAWNOSCI FORMATU WYNIKOWEGO");
  std::string s = read_whole(run, run.output, kFormatOpen, "Nie mozna otworzyc formatu");
  Checker c(std::move(s), run.variant);
  c.run();
  return c.errors();
}

}  // namespace holt
