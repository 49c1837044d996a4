// The texts of the status codes.

#include "storage/blockfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace status_test {

namespace {

// Captures what one BERROR call writes to stderr and hands it back for comparison. Each use also
// pins that BERROR returns 0 for the code it reports.
std::string printed(const char* text, int code) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(BERROR(text, code), 0);
  return testing::internal::GetCapturedStderr();
}

TEST(StatusText, LinesOfTheStatusCodes) {
  struct {
    int code;
    // The last five rows have no text of their own and pin the fallback: the number is
    // right-aligned in four columns, so after the equals sign 0 gets three spaces, -1 two, 792
    // one, and 12345 overflows the width uncut.
    const char* line;
  } cases[] = {
      {769, "OPENF: plik nie zamkniety po modyfikacji\n"},
      {536, "OPENF: nie można założyć kroniki\n"},
      {258, "OPENF: l. pustych rekordów poniżej min.\n"},
      {264, "OPENF: rekord zatrzymany przez innego uzytkownika\n"},
      {256, "OPENF: plik otwarty do czytania\n"},
      {257, "OPENF: brak miejsca dla otwarcia pliku\n"},
      {513, "OPENF: bledny typ w OPENF lub OPENX\n"},
      {515, "OPENF: plik nie zostal otwarty\n"},
      {516, "OPENF: zly numer rekordu\n"},
      {517, "OPENF: brak rekordu o tym numerze\n"},
      {519, "OPENF: plik jest plikiem indeksowym\n"},
      {531, "OPENF: niewlasciwa dlugosc rekordu\n"},
      {532, "OPENF: brak miejsca na dysku\n"},
      {774, "OPENF: bledy komunikacji miedzy procesami\n"},
      {2, "OPENF: rekord nie zostal zatrzymany\n"},
      {3, "OPENF: powtorne wywolanie btSTART\n"},
      {792, "OPENF: rc = 792\n"},
      {768, "OPENF: rc = 768\n"},
      {0, "OPENF: rc =   0\n"},
      {-1, "OPENF: rc =  -1\n"},
      {12345, "OPENF: rc =12345\n"},
  };
  for (auto& c : cases) EXPECT_EQ(printed("OPENF", c.code), c.line) << c.code;
}

TEST(StatusText, OperatingSystemFailuresUseTheSystemsMessage) {
  // errno is set before the call because code 512 takes its message from it; the check after the
  // call pins that reporting leaves errno as it was.
  errno = ENOSPC;
  EXPECT_EQ(printed("ADDREC", 512), std::string("ADDREC: ") + std::strerror(ENOSPC) + "\n");
  EXPECT_EQ(errno, ENOSPC);
  errno = EIO;
  // An empty caller's text drops the colon and space too.
  EXPECT_EQ(printed("", 512), std::string(std::strerror(EIO)) + "\n");
}

TEST(StatusText, EveryTextHasOnePlaceForTheCallersText) {
  for (int code = -10; code < 1000; ++code) {
    const char* f = BERRORtxt(code);
    if (!f) continue;
    std::string s(f);
    // With %s at index 0 and no later percent sign, a text takes exactly one argument.
    EXPECT_EQ(s.find("%s"), 0u) << code;
    EXPECT_EQ(s.find('%', 1), std::string::npos) << code;
    EXPECT_EQ(s.back(), '\n') << code;
  }
  EXPECT_EQ(BERRORtxt(799), nullptr);
}

}  // namespace

}  // namespace status_test
