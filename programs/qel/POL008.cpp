// MARC 21 fields 008 and 007 split into their position groups (POL008.h).
#include "programs/qel/POL008.h"

#include <algorithm>
#include <cstring>

#include "console/ROZNE.h"
#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/ascii.h"

namespace {

int elementCount() { return std::min<int>({OPIstr.count, OPInaz1.count, kMaxElements}); }

// The element's name in mask 0 begins with the text.
bool nameBegins(int e, const char* prefix, int n) {
  return OPInaz1.el[e].nameLen >= n && std::memcmp(OPInaz1.el[e].name, prefix, static_cast<size_t>(n)) == 0;
}

// The first element named tag... followed by `subs` subfields named a, b, ...
int findSplittable(const char* tag, int subs) {
  const int n = elementCount();
  for (int e = 0; e < n; ++e) {
    if (!nameBegins(e, tag, 3)) continue;
    if (e + subs >= n) return -1;
    for (int k = 1; k <= subs; ++k) {
      const char name = static_cast<char>('a' + k - 1);
      if (!(OPIstr.el[e + k].flags & 0x01) || !nameBegins(e + k, &name, 1)) return -1;
    }
    return e;
  }
  return -1;
}

// Length of the text at position p of the record buffer.
int textLength(int p) {
  int n = 0;
  while (p + n < DLBUF && BUFOR1[p + n] != kTextEnd) ++n;
  return n;
}

// The first byte behind the last text of the stored form.
int textEnd() {
  int end = 0;
  for (int i = 0; i < OPIdok1.h.count; ++i) {
    const int p = OPIdok1.e[i].position;
    end = std::max(end, p + textLength(p) + 1);
  }
  return end;
}

// Cuts the text of entry i (the first subfield of field occurrence at
// entry i - 1, element field + 1) by the widths (digits).
void cut(int i, int field, const char* widths) {
  const int parts = static_cast<int>(std::strlen(widths));
  int end = textEnd();
  // Room for one end byte and one entry per cut, checked before the first.
  if (end + parts > DLBUF || OPIdok1.h.count + parts > kDocMaxEntries) return;
  int at = OPIdok1.e[i].position;
  int last = i;
  for (int k = 0; k + 1 < parts; ++k) {
    at += widths[k] - '0';
    std::memmove(BUFOR1 + at + 1, BUFOR1 + at, static_cast<size_t>(end - at));
    BUFOR1[at] = kTextEnd;
    ++end;
    for (int j = 0; j < OPIdok1.h.count; ++j)
      if (OPIdok1.e[j].position > at) ++OPIdok1.e[j].position;
    const int n = OPIdok1.h.count;
    std::memmove(&OPIdok1.e[last + 2], &OPIdok1.e[last + 1], sizeof(ElementEntry) * static_cast<size_t>(n - last - 1));
    ++last;
    OPIdok1.e[last].element = field + 2 + k;
    OPIdok1.e[last].position = static_cast<uint16_t>(at + 1);
    OPIdok1.h.count = static_cast<int16_t>(n + 1);
    ++at;
  }
  BUFmy1 = std::min(DLBUF, std::max(BUFmy1, (end + 79) / 80 * 80));
}

// Every occurrence of the field whose first subfield's text the widths
// returned by `rowFor` fit (nullptr: leave it).
template <class RowFor>
void splitAll(int field, RowFor rowFor) {
  for (int i = 0; i + 1 < OPIdok1.h.count; ++i) {
    if (OPIdok1.e[i].element != field || OPIdok1.e[i + 1].element != field + 1) continue;
    const int p = OPIdok1.e[i + 1].position;
    const char* widths = rowFor(BUFOR1 + p, textLength(p));
    if (widths) cut(i + 1, field, widths);
  }
}

int sum(const char* widths) {
  int s = 0;
  for (; *widths; ++widths) s += *widths - '0';
  return s;
}

}  // namespace

int Szuk008() { return findSplittable("008", 21); }
int Szuk007() { return findSplittable("007", 14); }

int Dziel008(int field) {
  if (TypDok <= 0 || TypDok > 12) return 0;
  splitAll(field, [](const uint8_t*, int len) -> const char* { return len == 40 ? Tab008L[TypDok] : nullptr; });
  return 0;
}

int Dziel007(int field) {
  splitAll(field, [](const uint8_t* text, int len) -> const char* {
    if (len < 1) return nullptr;
    const int c = asciiUpper(text[0]);
    for (int r = 0; Tab007L[r][0] != 'Q'; ++r)
      if (Tab007L[r][0] == c) return sum(Tab007L[r] + 1) == len ? Tab007L[r] + 1 : nullptr;
    return nullptr;
  });
  return 0;
}
