// Helpers of the block-library tests: a fresh working directory per test,
// raw reading of block files (decoded here independently of the library),
// the library's soundness check of a whole file, forked children and a scriptable fault
// injector.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/globals.h"

namespace storetest {

using Bytes = std::vector<uint8_t>;

// Every test runs in its own empty directory (on tmpfs when there is one);
// the block table is emptied and the fault injector removed afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir;

 private:
  std::string oldCwd_;
  // The header bytes and the index switch the tests set, put back at
  // TearDown.
  std::optional<qeltest::SavedGlobals> saved_;
};

// The current directory in DOS form, ending in "\\".
std::string dosBase();

Bytes readFile(const std::string& name);
// "" when equal, else the sizes and the first offset that differs.
std::string diff(const Bytes& a, const Bytes& b);
void writeFile(const std::string& name, const Bytes& b);
bool fileExists(const std::string& name);
int64_t fileSize(const std::string& name);

int32_t le32(const Bytes& b, size_t off);
int16_t le16(const Bytes& b, size_t off);
void setLe32(Bytes& b, size_t off, int32_t v);
void setLe16(Bytes& b, size_t off, int16_t v);

struct RawHeader {
  int32_t blocks, records, firstDir, freeCount, freeHead;
  int16_t L, indexCount;
  char state, type;
};
RawHeader rawHeader(const Bytes& file);
struct RawBlock {
  int32_t nextFree, next;
  int16_t length;
  Bytes data;
};
RawBlock rawBlock(const Bytes& file, int32_t n, int L);
// Sets the header state byte of a file on the disk.
void setState(const std::string& name, char state);

// Checks a closed file with the block library's whole-file check
// (btCheckFile): "" when sound, else what is wrong.  records receives the
// record numbers; allowOrphans: blocks that neither a record nor the free
// list reaches are accepted.
std::string checkSound(const std::string& name, std::vector<int32_t>* records = nullptr,
                       bool allowOrphans = false);

// Runs fn in a forked child that ends with _exit(0) (or is killed); returns
// the wait status.
int runChild(const std::function<void()>& fn);

// The writes (to any file) fn makes, counted in a forked child whose
// writes are logged; -1 when the child did not end normally.  The count
// of a run that runKilledAtWrite can stop at each write of.
int32_t writesIn(const std::function<void()>& fn);

// Runs fn in a forked child that is SIGKILLed instead of making its nth
// write (1-based, any file), or when fn returns; the wait status.  With
// half, the nth write puts half of its bytes into the file and fails, and
// the child is killed right after it.
int runKilledAtWrite(int32_t nth, const std::function<void()>& fn, bool half = false);

// The name (without its folder) of the file an open handle is of, "" when
// it names none: for fault injectors that pick the calls of some files.
std::string handleName(int handle);

// Opens, asserting success.
int32_t openOk(const std::string& name, char letter, int32_t* L = nullptr);
Bytes pattern(int32_t length, uint32_t seed);

// A fault injector driven by a small script: fail (or cut short) the n-th
// call (1-based) of an operation on a handle (-1 any handle).  Calls are
// also logged.
struct FaultPlan {
  int op = -1;           // plat::FileOp as int, -1 none
  int handle = -1;
  int nth = 1;
  int err = 0;           // errno of the failure
  int32_t shortBy = -1;  // >= 0: write that many bytes and fail
  bool half = false;       // write half of the bytes and fail
  bool killAfter = false;  // SIGKILL at the next call after the fault
  bool killAt = false;     // SIGKILL instead of the call
};
struct LoggedCall {
  int op;
  int handle;
  uint32_t count;
};
void installFaults(const FaultPlan& plan);
void removeFaults();
const std::vector<LoggedCall>& faultLog();
void clearFaultLog();

}  // namespace storetest
