// The outside inputs: the opens and reads of files that someone else
// names or makes, each refused when it is no plain file or longer than its
// format's bound, each read taking a stop asked meanwhile.  Part of the file
// layer (platform/dosfile.h includes it; its handles are closed there).
//
// An outside input is a file the program reads that someone else names or
// makes: the database-list file and its option files, the database files,
// qel.ini, key scripts, help files, document-number lists, exchange and
// parameter files, logs read back.  Each is opened through open_plain (or
// open_input, fopen_input, read_file_upto, which open through it) and read
// through read_input:
// - a name that is no plain file (a pipe, a device, a socket: ENXIO; a
//   folder: EISDIR) is refused at once, never waited for in the open nor
//   read without end: not_plain tells such a refusal, and the program says
//   it naming the file;
// - a file longer than its format's bound is refused (EFBIG) before a byte
//   of it is read, or read only to the bound (read_file_upto);
// - every read of it takes a stop asked meanwhile (take_stop, once the
//   program catches stop signals), so that SIGTERM and SIGHUP end the
//   program as F10 would whatever it reads, unless a save holds the stop.
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

// Opens path as a file that must be plain: flags are the O_ flags of
// <fcntl.h> (O_RDONLY, or O_RDWR for a database file opened for writing;
// O_CREAT makes a plain file).  The open never waits (a pipe nobody writes
// would hold an open for reading until a writer came), and what is checked
// is the handle that is read.  A handle >= 3, or -1 with errno: ENXIO or
// EISDIR for no plain file (not_plain), any other of the open.
int open_plain(const std::string& path, int flags = O_RDONLY);
// Whether an open's errno is the refusal of a name that is no plain file.
bool not_plain(int err);
// open_plain for reading, and a file longer than max bytes refused too
// (EFBIG, nothing read): the open of an input whose format has a bound.
int open_input(const std::string& path, int64_t max);
// The same as a stream for reading, binary or in text mode (CR LF read as
// "\n", as fopen's text mode); every refill of its buffer reads through
// read_input.  nullptr (errno set) when it cannot be opened or is refused.
std::FILE* fopen_input(const std::string& path, int64_t max, bool text = false);
// fopen_input without a bound, binary.
std::FILE* fopen_plain(const std::string& path);
// The one reader of a line of an outside input read line by line: the
// bytes up to the next "\n" (not kept; a CR before it is kept) into line,
// at most max of them: the rest of a longer line is read and passed over,
// and *longer says so (when given).  false at the end of the stream with
// nothing read, or when a read fails (ferror tells).  The line's length,
// and so the memory of a reader, never passes max whatever the file
// holds.
bool read_line(std::FILE* f, size_t max, std::string& line, bool* longer = nullptr);
// The read of an outside input: a stop asked is taken first (read as
// above), then read() as below.
int32_t read_input(int h, void* buf, uint32_t n);
// The same at an offset (pread() below).
int32_t pread_input(int h, void* buf, uint32_t n, int64_t offset);

// The whole of a file, as bytes, without a limit: for a file the program
// made itself.  An outside input is read with read_file_upto.  false
// (errno set) when it cannot be opened or read.
bool read_file(const std::string& path, std::string& data);
// The one reader of a small outside input read whole: the file opened by
// open_plain (no plain file refused, not_plain), read from its start to
// its end or until max bytes are read, whichever comes first, each block
// by read_input (a stop asked is taken there).  Each caller gives the
// bound its format allows and, to tell a file longer than that, asks for
// one byte more (a file past it is said with its name, never cut
// silently).  false (errno set) when it cannot be opened or a read fails.
bool read_file_upto(const std::string& path, size_t max, std::string& data);
// How the reads of outside inputs take a stop: set by the stop layer
// (install_stop_signals, platform/stop.h) when the program starts to catch
// stop signals; nullptr, none, is the default.
void set_read_stop(void (*take)());

}  // namespace plat
