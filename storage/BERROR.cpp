// The texts of the block library's status codes.

#include "storage/blockfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One row of the status table: a code and the message printed for it.
struct StatusText {
  int code;
  const char* format;
};

// Row order is free because BERRORtxt scans from the top; if a code were listed twice, the first
// row would win.
const StatusText kTexts[] = {
    {2, "%s: rekord nie zostal zatrzymany\n"},
    {3, "%s: powtorne wywolanie btSTART\n"},
    {256, "%s: plik otwarty do czytania\n"},
    {257, "%s: brak miejsca dla otwarcia pliku\n"},
    {258, "%s: l. pustych rekordów poniżej min.\n"},
    {260, "%s: niezgloszony proces\n"},
    {261, "%s: zbyt wielu uzytkownikow\n"},
    {262, "%s: proba wykonania nieistniejacej funkcji\n"},
    {263, "%s: rekord jest zatrzymany\n"},
    {264, "%s: rekord zatrzymany przez innego uzytkownika\n"},
    {513, "%s: bledny typ w OPENF lub OPENX\n"},
    {515, "%s: plik nie zostal otwarty\n"},
    {516, "%s: zly numer rekordu\n"},
    {517, "%s: brak rekordu o tym numerze\n"},
    {518, "%s: plik nie jest plikiem indeksowym\n"},
    {519, "%s: plik jest plikiem indeksowym\n"},
    {520, "%s: istnieje indeks o tym symbolu\n"},
    {521, "%s: brak indeksu o tym symbolu\n"},
    {522, "%s: indeks nie jest pusty\n"},
    {523, "%s: za dlugi klucz w tworzonym indeksie\n"},
    {524, "%s: zly wskaznik lub rodzaj klucza\n"},
    {525, "%s: istnieje klucz o tej wartosci i odsylaczu\n"},
    {526, "%s: brak klucza o tej wartosci\n"},
    {527, "%s: indeks jest pusty\n"},
    {528, "%s: brak klucza o szukanej wartosci\n"},
    {529, "%s: indeks nie dotyczy tego pliku\n"},
    {530, "%s: klucz nie miesci sie w rekordzie\n"},
    {531, "%s: niewlasciwa dlugosc rekordu\n"},
    {532, "%s: brak miejsca na dysku\n"},
    {535, "%s: istnieje klucz o tej wartosci\n"},
    {536, "%s: nie można założyć kroniki\n"},
    {769, "%s: plik nie zamkniety po modyfikacji\n"},
    {774, "%s: bledy komunikacji miedzy procesami\n"},
};

}  // namespace

// Hands back the raw format, with its %s and closing newline still in place, or nullptr for a code
// not in the table. The string is static, so callers must not free it.
const char* BERRORtxt(int code) {
  for (const StatusText& t : kTexts)
    if (t.code == code) return t.format;
  return nullptr;
}

int BERROR(const char* text, int code) {
  // Saved before any output, since stdio calls may change errno; strerror needs the value and the
  // caller gets it back at the end.
  int err = errno;
  if (text == nullptr) text = "";
  if (code == ST_OSERR) {
    // As the standard error-message routine prints it.
    if (*text) std::fprintf(stderr, "%s: %s\n", text, std::strerror(err));
    else std::fprintf(stderr, "%s\n", std::strerror(err));
  } else if (const char* format = BERRORtxt(code)) {
    // Every format holds exactly one %s.
    const char* at = std::strstr(format, "%s");
    // For code 527 and text "a", at - format is 0, so nothing precedes "a" and at + 2 supplies ":
    // indeks jest pusty". A percent sign in text is printed as it stands.
    std::fprintf(stderr, "%.*s%s%s", static_cast<int>(at - format), format, text, at + 2);
  } else {
    std::fprintf(stderr, "%s: rc =%4d\n", text, code);
  }
  std::fflush(stderr);
  errno = err;
  return 0;
}

// Does not return: abort raises SIGABRT, and once STOPinst has run, its handler puts files open
// for writing back through closeForStop(true) and exits with 5.
void btInvariantFailed(const char* file, const char* operation, const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s after %s: %s\n", file && *file ? file : "(no file)", operation,
               what.c_str());
  std::fflush(stderr);
  std::abort();
}
