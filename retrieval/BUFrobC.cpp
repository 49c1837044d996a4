// Reading a keystroke-buffers file.  Alone in its file: a program without
// keystroke buffers (GOZ) defines BUFrobC itself, and this member is then
// never linked.
#include "retrieval/WEWY1.h"

#include <cstring>

#include "document/MODBUF.h"
#include "platform/dosfile.h"

static_assert(kBufFileSize == 4 + 130 * kKeyBuffers);

int BUFrobC(int fd) {
  unsigned char file[kBufFileSize];
  int32_t got = 0;
  while (got < kBufFileSize) {
    const int32_t n = plat::read_input(fd, file + got, static_cast<uint32_t>(kBufFileSize - got));
    if (n <= 0) break;
    got += n;
  }
  if (got < kBufFileSize || std::memcmp(file, "BUF", 3) != 0) return -1;
  for (int k = 0; k < kKeyBuffers; ++k) std::memcpy(BufRob[k], file + 4 + 130 * k, kKeyBufferSize);
  return 0;
}
