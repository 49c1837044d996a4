// The full-disk sweeps (fullsweep.h).
#include "support/fullsweep.h"

#include <unistd.h>

namespace qeltest {

// Both ends are included when step divides to: 128 by 4 gives 33 sizes. The step must be positive
// for the loop to end.
std::vector<int> freeSizes(int to, int step) {
  std::vector<int> out;
  for (int kb = 0; kb <= to; kb += step) out.push_back(kb);
  return out;
}

std::string freeSizeName(const ::testing::TestParamInfo<int>& info) {
  return "Free" + std::to_string(info.param) + "KB";
}

// The Sandbox base is constructed before disk_, so dir() is already usable here.
TightBox::TightBox(uint64_t bytes) : disk_(dir(), bytes) {}

bool TightBox::leave(int kb) {
  if (disk_.leaveFree(static_cast<uint64_t>(kb) * 1024)) return true;
  ADD_FAILURE() << "the small disk cannot be left with " << kb << " KB free (" << disk_.freeBytes()
                << " bytes free without the filler)";
  return false;
}

// An existing file would make symlink fail, so it is unlinked first.
bool onFullDevice(const Sandbox& box, const std::string& name) {
  ::unlink(box.path(name).c_str());
  return ::symlink("/dev/full", box.path(name).c_str()) == 0;
}

}  // namespace qeltest
