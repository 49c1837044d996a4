// The document dump for diagnosis: the descriptor and the buffer of the
// stored or the edit form, on standard output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/BUFOR.h"
#include "storage/DOKUM.h"
#include "storage/PULAPKA.h"

namespace db_dumpdok_test {

namespace {

using Entries = std::vector<std::pair<int32_t, uint16_t>>;

// Entries past the new count keep their old values, so only the count bounds what a dump may show;
// the list must fit in d.e.
void setEntries(DocumentDescriptor& d, const Entries& es) {
  d.h.count = static_cast<int16_t>(es.size());
  for (size_t i = 0; i < es.size(); ++i) d.e[i] = ElementEntry{es[i].first, es[i].second};
}

// The check does not return early, so the capture is ended even when DumpDok fails; a capture left
// open would break the next one.
std::string dump(const char* title, int stored) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(DumpDok(title, stored), 0);
  return testing::internal::GetCapturedStdout();
}

TEST(DumpDok, StoredFormSixEntriesAndSeventyBytesToALine) {
  DAJAREB(0, 0);
  // The seventh pair wraps to a second line, and its offset 100 is printed as it stands though the
  // buffer holds 75 bytes.
  setEntries(OPIdok1, {{0, 0}, {1, 0}, {2, 4}, {3, 8}, {12, 12}, {13, 12}, {145, 100}});
  // 70 + 3 + 1 + 1 = 75 bytes, so five spill over; "e" is a separate literal because \xFDe would
  // read as one escape.
  const std::string bytes = std::string(70, 'a') + "bcd\xFD" + "e";
  std::memcpy(BUFOR1, bytes.data(), bytes.size());
  BUFmy1 = static_cast<int>(bytes.size());
  const std::string expected =
      "\nZAPIS   LIPOL =   7   BUFmy1 =  75   "
      "\n     0   0     1   0     2   4     3   8    12  12    13  12"
      "\n   145 100"
      "\n" + std::string(70, 'a') +
      "\nbcd\xFD" "e";
  EXPECT_EQ(dump("ZAPIS", 1), expected);
}

TEST(DumpDok, EditFormFromTheEditBuffer) {
  setEntries(OPIdok, {{7, 0}, {8, 6}});
  std::memset(BUFOR, ' ', 80);
  // 6 bytes of the first literal and 11 of the second make 17; element 8 starts at offset 6, the
  // "a".
  std::memcpy(BUFOR, "TYT\xFC\xFC\xFC" "aStary dom\xFD", 17);
  BUFmy = 80;
  // 17 + 63 = 80 bytes, dumped as 70 and 10.
  const std::string line = std::string("TYT\xFC\xFC\xFC" "aStary dom\xFD") + std::string(63, ' ');
  const std::string expected =
      "\nEKRAN   LIPOL =   2   BUFmy =  80   "
      "\n     7   0     8   6"
      "\n" + line.substr(0, 70) + "\n" + line.substr(70);
  EXPECT_EQ(dump("EKRAN", 0), expected);
}

TEST(DumpDok, EmptyDocumentGivesTheHeadAlone) {
  setEntries(OPIdok1, {});
  BUFmy1 = 0;
  // With no entries and no bytes, not even a line break follows the head.
  EXPECT_EQ(dump("", 1), "\n   LIPOL =   0   BUFmy1 =   0   ");
}

}  // namespace

}  // namespace db_dumpdok_test
