#include "loans/admin/ADMwew.h"

#include <fcntl.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <thread>

#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXPLIK.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/btree.h"

namespace loans::adm {

bool wymiary(const char* sym, int* kl, int* dl) {
  uint8_t *k, *d;
  return INDimg(sym, &k, kl, &d, dl);
}

int czytaj(const char* sym, AdmWpis& w, char mode) {
  int kl = 0, dl = 0;
  if (!wymiary(sym, &kl, &dl)) return -1;
  uint8_t key[256] = {}, data[256] = {};
  std::memcpy(key, w.klucz.data(), w.klucz.size() < static_cast<size_t>(kl) ? w.klucz.size() : kl);
  int32_t ref = w.odsylacz;
  for (;;) {
    const int rc = GETKEY(FDjox, sym, key, &ref, mode, nullptr, dl, data);
    if (rc == ST_OK) break;
    if (rc == ST_NOKEY || rc == ST_EMPTYINDEX || rc == ST_NOINDEX) return -1;
    if (rc != ST_BUSY) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  w.klucz.assign(reinterpret_cast<const char*>(key), kl);
  w.odsylacz = ref;
  w.dane.assign(reinterpret_cast<const char*>(data), dl);
  return 0;
}

AdmWpis drugaStrona(const char* sym, const AdmWpis& w) {
  AdmWpis o;
  if ((sym[0] | 0x20) == 'p') {
    // pw: reader, book | block  ->  lw: book | reader, block
    o.klucz = w.klucz.substr(32, 32);
    o.dane = w.klucz.substr(0, 32) + w.dane;
  } else {
    // lw: book | reader, block  ->  pw: reader, book | block
    o.klucz = w.dane.substr(0, 32) + w.klucz;
    o.dane = w.dane.substr(32);
  }
  return o;
}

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
