// Core globals a test changes, put back when it ends.
//
// A fixture keeps a SavedGlobals over the globals its tests set (a member,
// or made at the end of SetUp when SetUp itself sets them up); its
// destructor writes the saved bytes back, so a test that stops at a failed
// assertion leaks nothing into the tests after it in the same process.
//
// Only plain values and tables: a pointer to a buffer that the code under
// test may free or replace (the work buffers, open files) is restored by the
// fixture that owns it.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

namespace qeltest {

class SavedGlobals {
 public:
  template <class... T>
  explicit SavedGlobals(T&... globals) {
    (keep(globals), ...);
  }
  ~SavedGlobals() {
    for (const Saved& s : saved_) std::memcpy(s.where, s.bytes.data(), s.bytes.size());
  }
  SavedGlobals(const SavedGlobals&) = delete;
  SavedGlobals& operator=(const SavedGlobals&) = delete;

 private:
  struct Saved {
    void* where;
    std::vector<unsigned char> bytes;
  };
  template <class T>
  void keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values and tables are saved by their bytes");
    const auto* p = reinterpret_cast<const unsigned char*>(&global);
    saved_.push_back({const_cast<void*>(static_cast<const void*>(&global)),
                      std::vector<unsigned char>(p, p + sizeof global)});
  }
  std::vector<Saved> saved_;
};

}  // namespace qeltest
