// FALM, the sort/merge program of print files: shared state of its parts.
//
//   falm.cpp         start, arguments, run log, fatal stop, the input head
//   falm_keys.cpp    key verification and the key codings
//   falm_sort.cpp    chunk sorting and the run merge
//   falm_merge.cpp   the sorted copies of the chunks and the merge tree
//   falm_output.cpp  the sorted output and its transformations
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "print/tools/common/printtools.h"

namespace falm {

constexpr size_t kMaxKey = 1999;          // key bytes before sep2
constexpr size_t kMaxText = 220000;       // text bytes before sep3
constexpr size_t kMaxInsert = 48;         // one insert text of the head
constexpr int kMaxInserts = 4;
constexpr int32_t kTableEntries = 100500;  // record tables
constexpr int32_t kChunkRecords = 100490;  // a chunk is full past this
constexpr size_t kMergeKey = 1995;         // key bytes the merge compares

struct Args {
  std::string input = "CZYT.PRN";
  std::string work = "CZYT.PSO";
  std::string output;
  uint8_t sep1 = 232, sep2 = 186, sep3 = 187;
  int32_t verification = 0;
  int32_t coding = 1;         // as given (with 32 or 48 added for the page)
  std::string table_name;     // a code table file instead of a number
  int32_t transformation = 0;
  int32_t compare = 0;
  uint8_t sep4 = 188;         // charA
  uint8_t char_b = 124;
  uint8_t placeholder = 185;
  int32_t group_limit = 1000000;
  uint8_t char_c = 184;
};

struct Run {
  Args args;
  // Where the output is written until complete (ptools::WorkingName); it
  // takes the output's name at the end of the run.
  std::string output_work;
  plat::CheckedFile log;
  std::string start_text;            // time-and-year part of the start
  std::vector<std::string> inserts;  // insert texts of the input's head
  int64_t records_end = -1;          // input offset after the sep1 that ends the records
  int32_t levels_runs = 0;
};

extern Run g;

// Shows the message, "Bląd fatalny - N", waits for a key, appends the text
// to the run log and ends with exit code 1.  A run log that cannot be
// written stops the run with fatal 21 (a failed write).
[[noreturn]] void Fatal(int number);
// The message text of a fatal number.
const char* FatalText(int number);

// Key coding tables and codings (falm_keys.cpp).
void PrepareCoding();  // built-in tables, the code table file, page variant
// Verification of one raw key; false when the record is dropped.
bool Verify(std::string& key);
// The coded key of a raw key (without sep2), sep2 appended.
void Code(const std::string& key, std::string& coded);

class SortedRecords;
struct SortedRecord;

// A file this run writes once and reads again, if at all, much later (the
// work file, the output, the sorted copies): its pages are written to the
// disk a step behind the writer and then dropped from the cache, so that
// what is written next takes pages just freed rather than fresh memory,
// which costs far more to fill the first time, and the run holds little of
// the cache however large its files.  Nothing of the files' content
// changes.
class WriteBehind {
 public:
  static constexpr int64_t kStep = 16 << 20;
  // from: the bytes before it are left in the cache.
  explicit WriteBehind(int64_t from = 0) : started_(from), dropped_(from) {}
  // The file's bytes up to end have been handed to the system.
  void Written(int fd, int64_t end) {
    if (end - started_ >= kStep) Step(fd, end);
  }

 private:
  void Step(int fd, int64_t end);
  int64_t started_;  // writing to the disk started up to here
  int64_t dropped_;  // pages dropped up to here
};

// The output written while the merge gives the records in their final
// order (falm_output.cpp), so that the output phase need not read them
// again.  It is left off, the output phase then writing the output anew,
// wherever the output phase would show a message or stop the run (which
// must come after the merge), or when its files cannot be opened.
class EarlyOutput {
 public:
  EarlyOutput();
  ~EarlyOutput();
  EarlyOutput(const EarlyOutput&) = delete;
  EarlyOutput& operator=(const EarlyOutput&) = delete;

  // Opens the input and the output and writes the head.  others: the run
  // files; the output is written early only when it is a plain file (or
  // new) and none of the run's other files, which are still being written
  // or read.
  void Begin(const std::vector<std::string>& others);
  // The next record in the final order.
  void Take(const SortedRecord& record);
  // Writes the rest and closes the output.
  void End();
  // True while the output is being written.
  bool active() const { return state_ != nullptr; }
  // True when the whole output is written.
  bool complete() const { return complete_; }
  int64_t records() const { return records_; }

 private:
  struct State;
  void LeaveOff();
  std::unique_ptr<State> state_;
  bool complete_ = false;
  int64_t records_ = 0;
};

// Sorting and merging (falm_sort.cpp).  Allocate takes the record tables
// and the key area and shows the area's size.  SortAndMerge fills the
// sorted copies of the chunks, merges them with the output written early
// on the way, and returns the name of the run file that holds the final
// order.
void Allocate();
std::string SortAndMerge(ptools::InFile& input, ptools::OutFile& work, SortedRecords& sorted, EarlyOutput& early);
// The name of run number of a level: "XVX", the level letter ("A" for
// level 0), the number, ".MER" (falm_merge.cpp).
std::string RunName(int level, int number);

// Output phase (falm_output.cpp): unless written early, the records in the
// order of the final run, taken from the sorted copies where they agree
// with it.
void WriteOutput(const std::string& final_run, SortedRecords& sorted, const EarlyOutput& early);

// Shows bytes of a text (up to n) as they are.
void ShowBytes(const std::string& text, size_t n);

}  // namespace falm
