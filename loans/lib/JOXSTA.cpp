#include "loans/lib/JOXSTA.h"

#include <cstring>

#include "console/mazovia.h"
#include "loans/lib/JOXALG.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXLAX.h"

namespace loans {

int32_t LAXlicz[kLicznikow];

int LAXprz(int32_t limit) {
  int64_t product = 1;
  for (int i = 0; i < LAXopis.n && i < kLaxRows; ++i) {
    const int k = ALGOR(i, -1);
    if (k < 0) return -1;
    LAXopis.classCount[i] = static_cast<int16_t>(k);
    // The product is checked row by row so that it never overflows.
    product *= k;
    if (product >= limit) {
      BLAN(670);  // "Za dużo możliwych wartości"
      return -1;
    }
  }
  return 0;
}

void LAXzer() { std::memset(LAXlicz, 0, sizeof LAXlicz); }

int32_t LAXind() {
  int32_t index = 0;
  for (int i = 0; i < LAXopis.n && i < kLaxRows; ++i) index = index * LAXopis.classCount[i] + LAXopis.currentClass[i];
  return index;
}

void LAXdod(int32_t index, int32_t amount) {
  if (index < 0 || index >= kLicznikow || amount <= 0) return;
  int32_t& c = LAXlicz[index];
  c = c > INT32_MAX - amount ? INT32_MAX : c + amount;
}

void LAXlicz1(int32_t amount) {
  if (LAXopis.n > 0 && LAXopis.classifier[0] == 12) return;
  LAXdod(LAXind(), amount);
}

void LAXklasy(int32_t index, int16_t* classes) {
  for (int i = LAXopis.n - 1; i >= 0; --i) {
    const int k = LAXopis.classCount[i] > 0 ? LAXopis.classCount[i] : 1;
    classes[i] = static_cast<int16_t>(index % k);
    index /= k;
  }
}

}  // namespace loans
