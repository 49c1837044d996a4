// Stand-ins for the desk's transaction states: each leaves the panel in its
// document state.
#include "loans/jox/JOXTRA.h"

#include "loans/jox/JOXOPE.h"

namespace loans {

namespace {
int back() {
  USTop(7);
  return 0;
}
}  // namespace

// Transactions come with their own module.
__attribute__((weak)) int WYKope10() { return back(); }
// Transactions come with their own module.
__attribute__((weak)) int WYKope11() { return back(); }
// Transactions come with their own module.
__attribute__((weak)) int WYKope12(int) { return back(); }
// Transactions come with their own module.
__attribute__((weak)) int WYKope13() { return back(); }
// Transactions come with their own module.
__attribute__((weak)) int WYKope16() { return back(); }
// Transactions come with their own module.
__attribute__((weak)) int WYKope22() { return back(); }
// Transactions come with their own module.
__attribute__((weak)) int WYKope24() { return back(); }
// Transactions come with their own module.
__attribute__((weak)) int WYKope25() { return back(); }
// Transactions come with their own module.
__attribute__((weak)) int WYKope26() { return back(); }

}  // namespace loans
