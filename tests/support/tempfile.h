// Temporary files of a test process, removed when the process that made
// them ends.  A child forked from it (a death test) leaves them alone: the
// parent still uses them.  Every test runs in a process of its own, so a
// file left behind by each would pile up in /tmp by the thousand, and each
// case-blind path lookup there reads the whole folder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qeltest {

namespace detail {

struct TempFiles {
  pid_t owner = getpid();
  std::vector<std::string> paths;
};

inline TempFiles& temp_files() {
  // Never destroyed: the exit handler below reads it after the statics go.
  static TempFiles* files = [] {
    auto* f = new TempFiles;
    std::atexit([] {
      const TempFiles& t = temp_files();
      if (getpid() != t.owner) return;
      for (const std::string& p : t.paths) std::remove(p.c_str());
    });
    return f;
  }();
  return *files;
}

}  // namespace detail

// mkstemp, the file removed when this process ends.
inline int make_temp_file(char* tmpl) {
  const int fd = mkstemp(tmpl);
  if (fd >= 0) detail::temp_files().paths.emplace_back(tmpl);
  return fd;
}

}  // namespace qeltest
