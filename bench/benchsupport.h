// What the benchmarks share: a fresh directory of the run's own under
// $TMPDIR (or /tmp), made the current directory while the run lasts and
// removed at the end.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "document/BUFOR.h"
#include "storage/DOKUM.h"

namespace qelbench {

class WorkDir {
 public:
  // prefix: the start of the directory's name, e.g. "qelbench-docs".
  explicit WorkDir(const std::string& prefix) {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) std::abort();
    path_ = buf.data();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_, old_;
};

// The headless console with a key file of n Esc keys in the directory:
// every message waits for Esc, and plenty are there, not typed ahead.
inline void headlessWithEscapes(const WorkDir& dir, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "\\Esc\n";
  const std::string keyFile = dir.path() + "/keys";
  FILE* f = std::fopen(keyFile.c_str(), "w");
  if (!f) std::abort();
  std::fwrite(keys.data(), 1, keys.size(), f);
  std::fclose(f);
  setenv("QEL_CONSOLE", "headless", 1);
  setenv("QEL_SCREEN", "/dev/null", 1);
  setenv("QEL_KEYS", keyFile.c_str(), 1);
}

// Ends a generated document in the record buffer: k entries, its texts
// pos bytes long, entered 240305, never modified, no links.
inline void endDocument(int16_t k, int32_t pos) {
  std::memcpy(OPIdok1.h.entryDate, "240305", 6);
  std::memset(OPIdok1.h.modDate, ' ', 6);
  OPIdok1.h.count = k;
  OPIdok1.h.superior = 0;
  OPIdok1.h.subordinates = 0;
  BUFmy1 = pos;
}

}  // namespace qelbench
