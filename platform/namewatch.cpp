// One stat per look at whether a handle is still its name's file (see
// namewatch.h).
#include "platform/namewatch.h"

#include <sys/stat.h>

#include "platform/dosfile.h"

namespace plat {

bool NameWatch::watch(int h, const std::string& path) {
  clear();
  struct stat st;
  if (h < 0 || ::fstat(h, &st) != 0) return false;
  handle_ = h;
  path_ = path;
  resolved_ = to_linux(path);
  id_ = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

void NameWatch::clear() {
  handle_ = -1;
  path_.clear();
  resolved_.clear();
  id_ = FileId{};
}

bool NameWatch::still_open_file(int h) {
  if (h < 0 || h != handle_) return false;
  struct stat st;
  if (::stat(resolved_.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == id_.dev &&
      static_cast<uint64_t>(st.st_ino) == id_.ino)
    return true;
  // The path found once reaches another file or none: the name, resolved
  // afresh, may still reach the handle's file (written in another case).
  if (!is_open_file(h, path_)) return false;
  resolved_ = to_linux(path_);
  return true;
}

}  // namespace plat
