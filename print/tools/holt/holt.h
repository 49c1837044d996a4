// HOLT, the print-format compiler: shared state of its three passes.
//
//   preprocess()  source (.SFO) -> work file "OPZZUU00.SFO": definitions and
//                 their alternatives, replaced in the text lines;
//   compile()     work file -> compiled format (.TTT): tags to control bytes,
//                 with the structure of the document part checked;
//   check()       reads the compiled format back line by line and counts the
//                 errors of its O-instructions and conditional sections.
#pragma once

#include <cstdint>
#include <string>

namespace holt {

struct Run {
  std::string source;   // the source file, completed with the directory
  std::string work;     // the work file
  std::string output;   // the compiled format
  std::string printer;  // two-letter printer code
  int variant = 0;      // tag table 0, 1 or 2

  // Shown with a fatal error: field and subfield names and the last tag.
  std::string field_name;
  std::string subfield_name;
  std::string tag_text;
};

// Fatal error numbers that have no message of their own in the tables of
// the passes.
enum Fatal : int {
  kNoDirectory = 10,
  kSourceOpen = 22,
  kUnknownPrinter = 23,
  kWorkCreate = 24,
  kNoDefinitionEnd = 25,
  kWorkOpen = 26,
  kOutputCreate = 27,
  kTagTooLong = 28,
  kEofInTag = 29,
  kNumberTooLarge = 30,
  kEofInComment = 31,
  kUnknownTag = 32,
  kFormatOpen = 33,
  kLineTooLong = 34,
  kDefinition1 = 35,
  kDefinition2 = 36,
  kDefinition3 = 37,
  kHighTooLarge = 38,
  kDocumentNotClosed = 39,
  kWriteFailed = 40,
  kTooManyDefinitions = 41,
};

// Prints the message (may be empty), the names and the error number, waits
// for a key when the standard input is a terminal, ends with exit code 1.
[[noreturn]] void fatal(const Run& run, int number, const std::string& message);

// The whole of a file; a fatal error with the given number and message when
// it cannot be read.
// The most bytes HOLT reads of a source, its working copy or a compiled
// format: as long as QELD takes a compiled format.
constexpr size_t kHoltFileMax = 16 << 20;
std::string read_whole(const Run& run, const std::string& path, int number, const std::string& message);

// printf-style formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Console output of the passes (standard output).
void say(const std::string& text);

// The first pass: the source's definitions replaced in its text lines,
// into the work file.  The second: the work file compiled into the format.
void preprocess(Run& run);
void compile(Run& run);
// Returns the number of errors found.
int check(Run& run);

}  // namespace holt
