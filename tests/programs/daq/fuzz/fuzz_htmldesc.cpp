// Fuzz target of the HTML export's description reader: arbitrary bytes are
// read as an export-description file.  Nothing may crash or read outside
// the input; the result is one of the reader's; at most 50 definitions are
// kept, each with a known kind and a key the grammar can give; no text is
// longer than the input (the grammar never lengthens a text).
//
// Names: field "245" with subfields "a" and "b" (elements 0, 1, 2); every
// other reference names nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "programs/daq/HTMLopis.h"

int fuzzHtmlDescription(const uint8_t* data, size_t size);

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "html description fuzz: %s\n", what);
  std::abort();
}

int lookup(const uint8_t* tag, uint8_t sub) {
  if (std::memcmp(tag, "245", 3) != 0) return -kHtmlUnknownField;
  if (sub == '.') return 0;
  if (sub == ' ' || sub == 'a') return 1;
  if (sub == 'b') return 2;
  return -kHtmlUnknownSub;
}

}  // namespace

int fuzzHtmlDescription(const uint8_t* data, size_t size) {
  std::vector<HtmlDef> defs;
  size_t where = 0;
  const int r = HTMLopis(data, size, lookup, defs, &where);
  check(r == 0 || r == kHtmlTooMany || r == kHtmlUnknownField || r == kHtmlUnknownSub || r == kHtmlBadNumber,
        "an unknown result");
  check(defs.size() <= static_cast<size_t>(kHtmlDefs), "more definitions than the table holds");
  check(r == 0 || where < size, "a fault outside the input");
  for (const HtmlDef& d : defs) {
    check(d.kind >= 0 && d.kind <= 4, "a kind outside 0..4");
    // An element number is taken whole up to the largest int32_t (past it
    // the description is refused).
    check(d.key >= kHtmlNoElement, "a key the grammar cannot give");
    check(d.open.size() <= size && d.close.size() <= size && d.between.size() <= size, "a text longer than the input");
  }
  return 0;
}
