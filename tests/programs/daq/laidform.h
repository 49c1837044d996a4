// The record a reader laid out in the edit form, as text: per subfield
// entry "field/code=value" (an indicator subfield's code as "_"), one a
// line.  What the in-process tests of the MARC readers compare.
#pragma once

#include <string>

#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

namespace daqform {

inline std::string laid() {
  std::string out;
  int field = -1;
  for (int i = 0; i < OPIdok.h.count; ++i) {
    const int e = OPIdok.e[i].element;
    if (!CZYpole(e)) {
      field = e;
      continue;
    }
    const MaskElement& f = OPInaz.el[field];
    const MaskElement& q = OPInaz.el[e];
    out += std::string(f.name, 3) + "/";
    out += static_cast<unsigned char>(q.name[0]) == 0xFC ? '_' : q.name[0];
    out += "=";
    for (int p = OPIdok.e[i].position + DLNstr(e); BUFOR[p] != kTextEnd; ++p) out += static_cast<char>(BUFOR[p]);
    out += "\n";
  }
  return out;
}

}  // namespace daqform
