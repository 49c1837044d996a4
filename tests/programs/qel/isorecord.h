// ISO 2709 records for the tests, built by the rules of the format: the
// leader (length, status n, type a, level m, by default UTF-8 "a" at position 9,
// indicator and code counts 2, base address, entry map "4500"), the
// directory of 12-character entries (tag, 4-digit length, 5-digit start)
// ended by a field terminator, the fields each ended by one, and the
// record terminator.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace isotest {

constexpr char kFT = 0x1E;  // field terminator
constexpr char kSF = 0x1F;  // subfield delimiter
constexpr char kRT = 0x1D;  // record terminator

using Fields = std::vector<std::pair<std::string, std::string>>;

// The leader's coding (position 9) and positions 17-19 (encoding level,
// cataloguing form, linked-record code) may be given.
inline std::string record(const Fields& fields, const char* typeAndLevel = "am", char coding = 'a',
                          const char* levelAndForm = " 4 ") {
  std::string dir, data;
  for (const auto& [tag, body] : fields) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "%.3s%04zu%05zu", tag.c_str(), (body.size() + 1) % 10000, data.size() % 100000);
    dir += entry;
    data += body + kFT;
  }
  dir += kFT;
  const size_t base = 24 + dir.size();
  const size_t length = base + data.size() + 1;
  char leader[40];
  std::snprintf(leader, sizeof leader, "%05zun%.2s %c22%05zu%.3s4500", length % 100000, typeAndLevel, coding,
                base % 100000, levelAndForm);
  return std::string(leader) + dir + data + kRT;
}

// A data field: two indicators, then "$x text" pairs with '$' as the
// subfield delimiter.
inline std::string field(const std::string& indicators, const std::string& subfields) {
  std::string s = indicators;
  for (char c : subfields) s += c == '$' ? kSF : c;
  return s;
}

}  // namespace isotest
