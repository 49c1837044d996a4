#pragma once

namespace plat {

// Asks the processor to bring the memory at p into its cache for a read
// that follows soon: a walk of many places at random asks for the next
// ones while it works on this one.  Only a hint; it never faults.
inline void prefetch(const void* p) { __builtin_prefetch(p, 0, 1); }

}  // namespace plat
