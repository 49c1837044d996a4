// The outputs the programs once wrote through C streams (fprintf, fputc,
// fwrite, fclose), and the small inputs they read whole, made safe:
//
// - CheckedFile: a log, a label file, a work or print file written in
//   pieces through the checked writer.  Every write and the close are
//   checked; the first failure is kept in the file (error()) and noted in
//   the run's latch (note_write_failure), so that the program's end sees
//   it even where the caller only says it.  A piece (what is buffered at a
//   flush) goes to the file whole or not at all (write_whole): a log or a
//   label file on a full disk ends with its last whole line or label,
//   never with half of one.
// - replace_with_content: a small file (a parameter file) rewritten whole
//   or not at all, so that a later run still finds it as it was.
// - may_replace: whether an output may be written under another name and
//   renamed over its own once complete (no partial output under its name).
// (An input read to a limit, never without end: read_file_upto in
// platform/dosfile.h.)
//
// Like a stream, a CheckedFile keeps its first failure: the writes after it
// are dropped, and flush() and close() answer false.  Their answers must be
// used; the byte writes need not be checked one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class CheckedFile {
 public:
  CheckedFile() = default;
  // A file still open here is given up (abandon()).
  ~CheckedFile();
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  // Opens a DOS or Linux path for writing, as fopen would with the mode
  // "w" or "a" (text: "\n" written as CR LF) or "wb" or "ab" (binary): "w"
  // creates or empties the file, "a" appends to it.  false with errno when
  // it cannot be opened or created: that is the caller's own message, not a
  // failed write, and nothing is noted.
  [[nodiscard]] bool open(const std::string& path, const char* mode);
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  void put(char c);
  void write(const void* data, size_t n);
  void write(std::string_view s) { write(s.data(), s.size()); }
  // printf into the file.
  void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // What is buffered goes to the file as one piece.  true when everything
  // written so far has reached the file.
  [[nodiscard]] bool flush();
  // flush() and the close: true when every write and the close succeeded.
  // The file is closed either way.
  [[nodiscard]] bool close();
  // Gives the file up: the buffered bytes are dropped and the handle is
  // closed without a result (what the file holds stays as it is).
  void abandon();

  // 0 while every write and close succeeded, else the errno of the first
  // that failed.
  int error() const { return error_; }

 private:
  void fail(int err);
  void append(const char* p, size_t n);

  int fd_ = -1;
  bool text_ = false;
  int error_ = 0;
  std::string buf_;
  std::string path_;
};

// Rewrites the file path with n bytes of data: they go to a file beside it
// ("<path>.<process>~"), which takes path's name only when written whole and
// closed.  0; -1 with errno when the file beside cannot be created (nothing
// noted); -2 with errno when a write, the close or the rename failed (noted
// in the run's latch).  path is as it was unless 0.  A plain file that
// holds these bytes already is left as it is (0, nothing written).
[[nodiscard]] int replace_with_content(const std::string& path, const void* data, uint32_t n);

// Whether a complete output written beside path (under another name) may
// take its place by a rename: true when nothing is there or a plain file;
// false for a directory, a device, a pipe or a link, whose name is not an
// output's to replace (an output there is written to it directly).
bool may_replace(const std::string& path);

}  // namespace plat
