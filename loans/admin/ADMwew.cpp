#include "loans/admin/ADMwew.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXPLIK.h"
#include "loans/lib/JOXUKL.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"

namespace loans::adm {

bool wymiary(const char* sym, int* kl, int* dl) {
  uint8_t *k, *d;
  return INDimg(sym, &k, kl, &d, dl);
}

int kodIndeksu(const char* sym, bool walk) { return JOXzdrowy(FDjox, sym, walk); }

std::string dek(const uint8_t* id, int n) {
  char t[64];
  KLUdek(id, t, n);
  return std::string(t, static_cast<size_t>(n));
}

int LOGwpiL(int fd, const std::string& text, int code) {
  std::string s((code >> 2) & 3, '\n');
  s += text;
  s.append(code & 3, '\n');
  return plat::write_whole(fd, s.data(), static_cast<uint32_t>(s.size())) ? 0 : (errno ? errno : EIO);
}

void logJox(const std::string& line) {
  const std::string path = std::string(NAZbaz) + (JOXopc.logLoh ? ".loh" : ".log");
  const int h = plat::open(path, O_WRONLY | O_APPEND | O_CREAT, 0664);
  if (h < 0) return;  // a log that cannot be opened is skipped, as every log line is
  const std::string s = line + "\n";
  bool ok = plat::write_whole(h, s.data(), static_cast<uint32_t>(s.size()));
  const int err = errno;
  if (plat::close(h) != 0 && ok) ok = false;
  // The change itself is made: the lost line is said, not kept silent.
  if (!ok) BLANzapis(err ? err : errno);
}

}  // namespace loans::adm
