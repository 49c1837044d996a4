// The export-description file of the HTML export (see HTMLopis.h).
#include "programs/daq/HTMLopis.h"

#include <string_view>

#include "platform/number.h"

namespace {

bool lineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// Past the rest of the line from p.
size_t skipLine(const uint8_t* t, size_t n, size_t p) {
  while (p < n && !lineEnd(t[p])) ++p;
  // Stops on the line end itself, not past it: the main loop must still see that byte to set
  // lineStart, or a "$" opening the next line would be read as text.
  return p;
}

}  // namespace

int HTMLopis(const uint8_t* t, size_t n, HtmlLookup lookup, std::vector<HtmlDef>& defs, size_t* where) {
  defs.clear();
  std::string* target = nullptr;  // the text being read, nullptr: ignored
  bool lineStart = true;
  // Tests the limit before adding, so a refused description keeps the definitions read so far; the
  // callers turn false into kHtmlTooMany.
  auto start = [&](int key, size_t at) {
    if (static_cast<int>(defs.size()) >= kHtmlDefs) {
      if (where) *where = at;
      return false;
    }
    defs.emplace_back();
    defs.back().key = key;
    // target points into an element of defs, which emplace_back may have moved, so it must not
    // outlive the addition.
    target = nullptr;
    return true;
  };
  for (size_t p = 0; p < n;) {
    const uint8_t c = t[p];
    // The line end is dropped but target stays, so "$Pab" followed by a line "cd" gives the
    // opening text "abcd".
    if (lineEnd(c)) {
      ++p;
      lineStart = true;
      continue;
    }
    if (p == 0 || (lineStart && c == '$')) {
      const size_t at = p;
      lineStart = false;
      target = nullptr;
      if (++p >= n) break;
      const uint8_t d = t[p];
      // With p on the first quote of "245/a", the tag is at p + 1 to p + 3, the slash at p + 4,
      // the a at p + 5 and the closing quote at p + 6. The length test comes first, so nothing
      // past n is read.
      if (d == '"' && p + 6 < n && t[p + 4] == '/' && t[p + 6] == '"') {
        const int e = lookup(t + p + 1, t[p + 5]);
        if (e < 0) {
          if (where) *where = at;
          return -e;
        }
        if (!start(e, at)) return kHtmlTooMany;
        p = skipLine(t, n, p + 7);
        continue;
      }
      if (d >= '0' && d <= '9') {
        int32_t number = 0;
        size_t used = 0;
        const int read =
            plat::number_digits(std::string_view(reinterpret_cast<const char*>(t) + p, n - p), INT32_MAX, &number, &used);
        p += used;
        if (read == plat::kNumberRefused) {
          if (where) *where = at;
          return kHtmlBadNumber;
        }
        if (!start(number, at)) return kHtmlTooMany;
        p = skipLine(t, n, p);
        continue;
      }
      ++p;
      HtmlDef* def = defs.empty() ? nullptr : &defs.back();
      switch (d) {
        case 'D': case 'd':
          if (!start(kHtmlDocument, at)) return kHtmlTooMany;
          break;
        case 'P': case 'p':
          // Clearing makes a repeated $P replace the earlier text; before the first definition
          // target stays nullptr.
          if (def) (target = &def->open)->clear();
          break;
        case 'K': case 'k':
          if (def) (target = &def->close)->clear();
          break;
        case 'T': case 't':
          if (def) (target = &def->between)->clear();
          break;
        case 'Q': case 'q': if (def) def->kind = 1; break;
        case 'X': case 'x': if (def) def->kind = 2; break;
        case 'Y': case 'y': if (def) def->kind = 3; break;
        case 'R': case 'r': if (def) def->kind = 4; break;
        default: break;  // unknown: its text is ignored
      }
      continue;
    }
    lineStart = false;
    // 0 stands for no next byte, so a ";" or backslash that ends the file is handled within n.
    const uint8_t next = p + 1 < n ? t[p + 1] : 0;
    if (c == ';' && next != ';') {
      p = skipLine(t, n, p);
      continue;
    }
    char out = static_cast<char>(c);
    size_t step = 1;
    if (c == ';') step = 2;
    else if (c == '^') out = ' ';
    else if (c == '\\' && next == 'n') out = '\n', step = 2;
    if (target) *target += out;
    p += step;
  }
  return 0;
}
