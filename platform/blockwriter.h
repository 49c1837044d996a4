// An output of many small whole pieces (an export's records, a document's
// text) written to its handle a block at a time through the checked writer
// (write_whole), rather than one write and one look at the file per piece.
//
// - A piece is in the file whole or not at all: a block holds whole
//   pieces only, and a block whose write fails is cut off again, so that
//   the file ends with the last whole piece of the blocks before it.
// - A failed write is noted in the run's latch where it happens (once per
//   block written); the writer keeps its errno, writes nothing more, and
//   every later put and flush answers false.
// - landed() counts the pieces in the file: after a failure it is what a
//   count of written pieces says, not the pieces handed over.
// - The handle stays the caller's: it opens it, flushes before its end and
//   closes it.  What is buffered goes to the file only at a full block and
//   at flush(): a caller that says "written" (a count, a message) or waits
//   for the operator flushes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class BlockWriter {
 public:
  // The size a block grows to before it is written.
  static constexpr size_t kBlock = size_t{1} << 16;

  // Starts an output on handle h: nothing buffered, no failure, no piece
  // counted.  What an earlier output left buffered is dropped.
  void attach(int h);
  int handle() const { return handle_; }

  // A whole piece: buffered, and the block written once full.  With text
  // each "\n" goes as CR LF.  false (errno set) when this or an earlier
  // write of the output failed: the piece is not in the file.
  [[nodiscard]] bool put(const void* data, uint32_t n, bool text = false);
  // What is buffered to the file.  true when every piece so far landed;
  // false (errno set) otherwise.
  [[nodiscard]] bool flush();
  // Drops what is buffered (an output given up).
  void drop();

  // 0 while every write landed, else the errno of the failed one.
  int error() const { return error_; }
  // The pieces in the file so far.
  int64_t landed() const { return landed_; }

 private:
  bool fail(int err);

  int handle_ = -1;
  int error_ = 0;
  int64_t landed_ = 0;
  int64_t buffered_ = 0;  // pieces in buf_
  std::string buf_;
};

}  // namespace plat
