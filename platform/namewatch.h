// Whether an open handle is still the file its name reaches, for a look
// made at every read (the loans file, which a compression may replace under
// its name while a desk reads it).
//
// is_open_file resolves the name afresh at each look (the working folder,
// the letter case of each part, a folder read where a part is written in
// another case).  A watch resolves it once, when the handle is opened, and
// keeps the path found and the handle's file; a look is then one stat of
// that path.  Only when the path no longer reaches the handle's file is the
// name resolved afresh (another file put there, the name gone, its folder
// removed), and the answer is is_open_file's.  The program's working
// folder must not change while a watch lives (none of ours changes it).
#pragma once

#include <string>

#include "platform/dospath.h"

namespace plat {

class NameWatch {
 public:
  // Watches handle h, opened by the DOS or Linux path path.  false (the
  // watch empty) when the handle cannot be looked at.
  bool watch(int h, const std::string& path);
  void clear();
  // Whether h, the handle watched, is still the file path reaches: as
  // is_open_file(h, path).  false for any other handle.
  bool still_open_file(int h);

 private:
  int handle_ = -1;
  std::string path_;      // as given
  std::string resolved_;  // as to_linux found it
  FileId id_;             // the handle's file
};

}  // namespace plat
