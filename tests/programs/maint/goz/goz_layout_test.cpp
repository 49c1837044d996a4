// GOZ's test of a record laid out as the writers lay a document out: every
// text ends with the end byte and is one an element entry points at, each
// entry pointing at the start of a text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "programs/maint/goz/GOZrepint.h"
#include "storage/DOKUM.h"

namespace goz_layout_test {

namespace {

// A record of the texts (each given without its end byte, which is
// appended), then one entry of element 1 for each position in at, then the
// header (entered 2024-03-05, never modified, as many elements as
// entries).
std::vector<uint8_t> record(const std::vector<std::string>& texts, const std::vector<int>& at) {
  std::vector<uint8_t> r;
  for (const std::string& t : texts) {
    r.insert(r.end(), t.begin(), t.end());
    r.push_back(kTextEnd);
  }
  for (int p : at) {
    uint8_t e[kDocEntrySize];
    packDocEntry(ElementEntry{1, static_cast<uint16_t>(p)}, e);
    r.insert(r.end(), e, e + kDocEntrySize);
  }
  DocumentHeader h;
  std::memcpy(h.entryDate, "240305", 6);
  std::memset(h.modDate, ' ', 6);
  h.count = static_cast<int16_t>(at.size());
  h.superior = 0;
  h.subordinates = 0;
  uint8_t head[kDocHeaderSize];
  packDocHeader(h, head);
  r.insert(r.end(), head, head + kDocHeaderSize);
  return r;
}

// Texts of the lengths given (without their end bytes), of letters.
std::vector<std::string> texts(const std::vector<int>& lengths) {
  std::vector<std::string> out;
  for (size_t i = 0; i < lengths.size(); ++i) out.emplace_back(static_cast<size_t>(lengths[i]), static_cast<char>('a' + i % 26));
  return out;
}

// The start of each text of those lengths (each followed by its end byte).
std::vector<int> starts(const std::vector<int>& lengths) {
  std::vector<int> out;
  int at = 0;
  for (int n : lengths) {
    out.push_back(at);
    at += n + 1;
  }
  return out;
}

}  // namespace

TEST(GozLayout, ADocumentIsOneWhoseEveryTextAnEntryPointsAt) {
  // Lengths that put the end bytes on each side of eight-byte steps, and
  // a record of many texts.
  const std::vector<int> short3 = {3, 7, 8};
  // An end byte past the last whole eight bytes before the last text.
  const std::vector<int> tail = {3, 7, 5, 1};
  const std::vector<int> steps = {6, 7, 8, 15, 16, 0, 1, 30};
  std::vector<int> many;
  for (int i = 0; i < 60; ++i) many.push_back(i % 13);
  const auto s3 = starts(short3), ss = starts(steps), sm = starts(many), st = starts(tail);
  auto without = [](std::vector<int> v, size_t i) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
    return v;
  };
  auto reversed = [](std::vector<int> v) { return std::vector<int>(v.rbegin(), v.rend()); };
  struct Case {
    const char* name;
    std::vector<int> lengths;
    std::vector<int> at;
    bool document;
  };
  const Case cases[] = {
      {"every text pointed at in order", short3, s3, true},
      {"every text pointed at, entries backwards", short3, reversed(s3), true},
      {"two entries of one text besides every text", short3, {s3[0], s3[1], s3[1], s3[2]}, true},
      {"the first text pointed at by none", short3, without(s3, 0), false},
      {"the middle text pointed at by none", short3, without(s3, 1), false},
      {"the last text pointed at by none", short3, without(s3, 2), false},
      {"two entries of one text, one text by none", short3, {s3[0], s3[0], s3[2]}, false},
      {"an entry inside a text", short3, {s3[0], s3[1] + 1, s3[2]}, false},
      {"ends around eight-byte steps, all pointed at", steps, ss, true},
      {"ends around eight-byte steps, an empty text by none", steps, without(ss, 5), false},
      {"ends around eight-byte steps, the one past 16 by none", steps, without(ss, 6), false},
      {"an end byte in the last bytes, all pointed at", tail, st, true},
      {"an end byte in the last bytes, its text by none", tail, without(st, 3), false},
      {"sixty texts, all pointed at", many, sm, true},
      {"sixty texts backwards", many, reversed(sm), true},
      {"sixty texts, the 41st by none", many, without(sm, 40), false},
      {"sixty texts, the last by none", many, without(sm, 59), false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> r = record(texts(c.lengths), c.at);
    EXPECT_EQ(gozrep::GOZopiScisle(r.data(), static_cast<int32_t>(r.size())), c.document) << c.name;
  }
}

}  // namespace goz_layout_test
