// Helpers of the in-process console tests: keys given to the key reader as
// a key script, a row of the shadow screen, the number of the message
// shown last, and a scratch working directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "storage/BLADY.h"

namespace qeltest {

// Closes the key script, if any: the keys come from the keyboard again.
inline void drop_script() {
  if (FDskr) std::fclose(FDskr);
  FDskr = nullptr;
}

// Makes the key reader read the key script in file `path` (before the
// keyboard), in place of any script it had.
inline void use_script(const std::string& path) {
  drop_script();
  FDskr = std::fopen(path.c_str(), "rb");
  ASSERT_NE(FDskr, nullptr);
}

// Feeds the keys (key-script notation) to the key reader: they are read
// before the keyboard.  The script's file loses its name once the reader
// has it open, so that none is left behind, even by a death test's child
// (which ends without exit handlers).
inline void feed_keys(const std::string& text) {
  char path[] = "/tmp/qelskr-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::FILE* f = fdopen(fd, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  use_script(path);
  std::remove(path);
}

// True when every key of the script was read.
inline bool script_used() { return FDskr == nullptr || std::feof(FDskr) || std::fgetc(FDskr) == EOF; }

// Row r of the shadow screen, trailing blanks removed.
inline std::string screen_row(int r) {
  std::string s(reinterpret_cast<const char*>(ekranZ) + r * 80, 80);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The number of the message shown last, 0 none, -1 a text of no message.
inline int last_message() {
  if (BLAtek[0] == 0) return 0;
  for (const char* const* e = TabBla; (*e)[0] != 'q'; ++e)
    if (std::strcmp(*e + 5, BLAtek) == 0) return std::atoi(std::string(*e, 4).c_str());
  return -1;
}

// A fresh directory under /tmp made the current one for the object's
// lifetime (a test fixture's member); then the old current directory is
// restored and the scratch directory removed with what it holds.
class ScratchDir {
 public:
  ScratchDir() {
    char old[4096];
    if (getcwd(old, sizeof old)) old_ = old;
    char tmpl[] = "/tmp/qeltest-dir-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
    EXPECT_FALSE(dir_.empty());
    EXPECT_EQ(chdir(dir_.c_str()), 0);
  }
  ~ScratchDir() {
    if (!old_.empty()) (void)!chdir(old_.c_str());
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return dir_; }

 private:
  std::string old_;
  std::string dir_;
};

}  // namespace qeltest
