// The copy of an outside input to a new file: what the copy reads is read
// as every outside input is (platform/dosfile.h, "Outside inputs"), so that
// a name that is no plain file is refused, a file past its format's bound
// is refused before a byte of it is copied, and a stop asked while it is
// read ends the program there.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// The results of copy_input.
constexpr int kCopyDone = 0;
constexpr int kCopyInputFailed = -1;   // not opened, refused or not read (errno)
constexpr int kCopyOutputFailed = -2;  // not made or not written (errno, noted)

// Copies the outside input from (opened by open_input, bound max bytes)
// to the file to (made or cut to nothing), each block read by read_input.
// kCopyDone; kCopyInputFailed with errno (ENXIO or EISDIR: no plain file,
// not_plain; EFBIG: longer than max), nothing made when it is not opened;
// kCopyOutputFailed with errno, noted as a failed write.  One that grows
// past max while it is read is refused (EFBIG) there.  A copy that
// failed half-way leaves to as far as it came: the caller removes it.
int copy_input(const std::string& from, const std::string& to, int64_t max);

}  // namespace plat
