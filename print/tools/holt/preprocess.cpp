// The preprocessor: reads the definitions at the head of the source, then
// copies the format text to the work file with every defined name replaced
// by its value.
//
// Head of the source, one definition per line, ended by a line whose first
// word begins with "$$$" (every other line is a comment):
//
//   def NAME value
//   def NAME {EP}value-for-EP{TX}value-for-TX ...
//
// A value ends at a blank or "{"; a line end does not end it.  Of a list of
// alternatives the one whose code equals the printer code is taken.  In the
// value "^" stands for a blank.
#include "print/tools/holt/holt.h"

#include "platform/checkedfile.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"

#include <cstdio>
#include <string>
#include <vector>

namespace holt {
namespace {

constexpr size_t kMaxWord = 29;
constexpr size_t kMaxValue = 95;
constexpr size_t kMaxCode = 2;
constexpr size_t kMaxDefinitions = 385;
constexpr size_t kMaxLine = 9999;

struct Definition {
  std::string name;
  std::string value;
};

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

class Source {
 public:
  explicit Source(std::string text) : s_(std::move(text)) {}

  bool at_end() const { return p_ >= s_.size(); }
  char peek() const { return s_[p_]; }
  bool at_line_end() const { return at_end() || is_line_end(s_[p_]); }

  void skip_line_ends() {
    while (!at_end() && is_line_end(s_[p_])) advance();
  }
  void skip_rest_of_line() {
    while (!at_end() && !is_line_end(s_[p_])) ++p_;
  }

  // A word ends at a blank (the blanks after it are skipped), after
  // kMaxWord characters, or at the line end.
  std::string word() {
    std::string w;
    while (!at_line_end() && s_[p_] != ' ' && w.size() < kMaxWord) w += s_[p_++];
    if (!at_end() && s_[p_] == ' ')
      while (!at_end() && s_[p_] == ' ') ++p_;
    return w;
  }

  // The next character of a value: line ends inside a value are passed
  // over.  -1 at the end of the source.
  int value_peek() {
    while (!at_end() && is_line_end(s_[p_])) advance();
    return at_end() ? -1 : static_cast<unsigned char>(s_[p_]);
  }
  void value_next() { ++p_; }

  // The run of CR and LF bytes at the current position, consumed.
  std::string take_line_ends() {
    size_t b = p_;
    while (!at_end() && is_line_end(s_[p_])) advance();
    return s_.substr(b, p_ - b);
  }
  std::string take_line() {
    size_t b = p_;
    skip_rest_of_line();
    return s_.substr(b, p_ - b);
  }

  // Number of the line the position is on (from 1).
  int line_number() const { return line_; }

 private:
  // Steps over one line-end byte, counting CR LF, a lone CR or a lone LF as
  // one line end.
  void advance() {
    char c = s_[p_++];
    if (c == '\n' || (c == '\r' && (at_end() || s_[p_] != '\n'))) ++line_;
  }

  std::string s_;
  size_t p_ = 0;
  int line_ = 1;
};


// One value: up to a blank or "{" (not taken), line ends passed over.
std::string read_value(const Run& run, Source& src) {
  std::string v;
  int c = src.value_peek();
  if (c == ' ') fatal(run, kDefinition3, "\nBlednie skonstruowana definicja 3\n");
  while ((c = src.value_peek()) >= 0 && c != ' ' && c != '{') {
    if (v.size() == kMaxValue) fatal(run, kDefinition3, "\nBledna def. (za dluga wartosc) 4\n");
    v += static_cast<char>(c);
    src.value_next();
  }
  return v;
}

// The value of a "def" line: a plain value, or the alternative whose code is
// the printer code.
std::string read_definition_value(const Run& run, Source& src) {
  int c = src.value_peek();
  if (c < 0) fatal(run, kNoDefinitionEnd, "\nBrak $$$ po definicjach");
  if (c != '{') return read_value(run, src);
  for (;;) {
    c = src.value_peek();
    if (c < 0) fatal(run, kNoDefinitionEnd, "\nBrak $$$ po definicjach");
    if (c != '{') fatal(run, kDefinition1, "\nBlednie skonstruowana definicja 1\n");
    src.value_next();
    std::string code;
    while ((c = src.value_peek()) >= 0 && c != '}') {
      if (code.size() == kMaxCode) fatal(run, kDefinition2, "\nBlednie skonstruowana definicja 2\n");
      code += static_cast<char>(c);
      src.value_next();
    }
    if (c < 0) fatal(run, kNoDefinitionEnd, "\nBrak $$$ po definicjach");
    src.value_next();  // "}"
    std::string value = read_value(run, src);
    if (code == run.printer) return value;
  }
}

std::vector<Definition> read_definitions(const Run& run, Source& src) {
  std::vector<Definition> defs;
  for (;;) {
    src.skip_line_ends();
    if (src.at_end()) fatal(run, kNoDefinitionEnd, "\nBrak $$$ po definicjach");
    std::string first = src.word();
    std::string second = src.word();
    if (first.compare(0, 3, "$$$") == 0) {
      src.skip_rest_of_line();
      return defs;
    }
    if (first == "def") {
      std::string value = read_definition_value(run, src);
      if (defs.size() == kMaxDefinitions)
        fatal(run, kTooManyDefinitions, format("\nza duzo definicji (najwiecej %zu)", kMaxDefinitions));
      defs.push_back({second, value});
    }
    src.skip_rest_of_line();
  }
}

// Replaces every occurrence of each name, in table order.  The search goes on
// after the inserted value, so a value that holds its own name is inserted
// once per occurrence.
void replace(const Run& run, const std::vector<Definition>& defs, const std::vector<std::string>& inserts,
             std::string& line, int line_number) {
  for (size_t d = 0; d < defs.size(); ++d) {
    const std::string& name = defs[d].name;
    if (name.empty()) continue;
    size_t from = 0;
    size_t at;
    while ((at = line.find(name, from)) != std::string::npos) {
      line.replace(at, name.size(), inserts[d]);
      say("z");
      from = at + inserts[d].size();
      if (line.size() > kMaxLine)
        fatal(run, kLineTooLong, format("\nza dluga linia po zmianie, nl:%d", line_number));
    }
  }
}

}  // namespace

void preprocess(Run& run) {
  Source src(read_whole(run, run.source, kSourceOpen, format("\nNie mozna otworzyc zbioru wejsc.:%s", run.source.c_str())));
  // A source that is itself the work file would be overwritten and removed.
  plat::CheckedFile out;
  if (plat::to_linux(run.source) == plat::to_linux(run.work) || !out.open(run.work, "wb"))
    fatal(run, kWorkCreate, format("Nie mozna otworzyc zbioru wyjsc. %s", run.work.c_str()));

  std::vector<Definition> defs = read_definitions(run, src);
  say("\nPREPROCESOR");
  say("\nLista definicji:");
  std::vector<std::string> inserts;
  for (const auto& d : defs) {
    say(format("\n%s", d.name.c_str()));
    say(format("  %s", d.value.c_str()));
    std::string ins = d.value;
    for (char& c : ins)
      if (c == '^') c = ' ';
    inserts.push_back(ins);
  }
  say("\n");

  src.skip_line_ends();  // the line ends right after the "$$$" line
  int count = 0;
  auto emit = [&](std::string line, int number) {
    ++count;
    if (count == 1 || count % 100 == 0) say("*");
    replace(run, defs, inserts, line, number);
    out.write(line);
  };
  while (!src.at_end()) {
    std::string ends = src.take_line_ends();
    out.write(ends);
    if (src.at_end()) break;
    int number = src.line_number();
    std::string line = src.take_line();
    // An overlong line is cut after kMaxLine characters; the next one is
    // dropped and the remainder goes on as a line of its own.
    while (line.size() > kMaxLine) {
      say(format("\nza dluga linia nr:%d", number));
      emit(line.substr(0, kMaxLine), number);
      line.erase(0, kMaxLine + 1);
    }
    emit(line, number);
  }
  // A work file the disk did not take whole is of no use to anyone: it goes.
  if (!out.close()) {
    plat::remove(run.work);
    fatal(run, kWriteFailed, format("\nBlad zapisu zbioru: %s", run.work.c_str()));
  }
}

}  // namespace holt
