// NUXW9: the loan standards of a books database (NUXstnd) and the forms of
// the fine per day.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "programs/maint/nuxw/NUXW.h"
#include "platform/number.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"

namespace {

// The words of a LoanCategoryEntry (LoanStandards::rows).
constexpr int kPeriods = 4;        // words 0-3: loan periods in days
constexpr int kLimitLoans = 4;     // reader limits, entries 0-9 only
constexpr int kLimitOverdue = 5;
constexpr int kLimitDays = 6;
constexpr int kFine = 7;           // fine per day, stored form
constexpr int kStatusNameMax = 12;

// The fine's input ends by itself past these.
constexpr int32_t kFineWholeMax = 654;
constexpr int kFineDecimalsMax = 3;

uint16_t word(int entry, int w) { return static_cast<uint16_t>(OPIstd.rows[entry][w]); }
void setWord(int entry, int w, int32_t v) { OPIstd.rows[entry][w] = static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Reads up to `most` digits at pos (Backspace deletes, Enter or F10 ends):
// the number, or -1 when none was typed.
int32_t readDigits(int pos, int most) {
  char typed[8] = {};
  int n = 0;
  KURSOR(1);
  for (;;) {
    GOTOXY2(0x1000 + pos + n);
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter || k == kKeyF10) break;
    if (k == kKeyBackspace) {
      if (n > 0) pric1(pos + --n, ' ');
      continue;
    }
    if (k >= '0' && k <= '9' && n < most) {
      pric1(pos + n, k);
      typed[n++] = static_cast<char>(k);
    }
  }
  KURSOR(0);
  int32_t v = -1;
  if (plat::number_field(std::string_view(typed, static_cast<size_t>(n)), 0, INT32_MAX, &v) != plat::kNumberRead) return -1;
  return v;
}

// Asks a number of up to 3 digits at pos into the word; an empty answer
// keeps it.
void askWord(int entry, int w, int pos) {
  const int32_t v = readDigits(pos, 3);
  if (v >= 0) setWord(entry, w, v);
}

// The current value in the parentheses of a question (3 columns, blank
// for 0).
void showValue(int pos, uint16_t v) {
  EKRpri1(pos, "   ");
  if (v != 0) prinld1(pos, 3, v);
}

// Asks a status digit on the row ("czytelnika" or "książki"): 0-9, or -1
// for Enter.  The digit is typed at column 63; the question, 60 columns
// with its "Enter" - rezygnować, ends one blank before it (from column 10
// the digit would stand inside "rezygnować").
constexpr int kStatusQuestion = 2;
constexpr int kStatusDigit = 63;
int askStatus(int row, bool book) {
  EKRpri1(row * 100 + kStatusQuestion, MZ("Podaj status czytelnika (0 - domyślny, #B)"));
  // Over "czytelnika", 13 places into the question.
  if (book) EKRpri1(row * 100 + kStatusQuestion + 13, MZ("książki    "));
  GOTOXY2(0x1000 + row * 100 + kStatusDigit);
  const int k = getznA("0123456789\n", 2);
  if (k < '0' || k > '9') return -1;
  pric0(k);
  const int e = getznA("\n", 2);
  (void)e;
  return k - '0';
}

// The fine input at pos: the typed text, "" when nothing was typed.
std::string readFine(int pos) {
  std::string t;
  KURSOR(1);
  for (;;) {
    GOTOXY2(0x1000 + pos + static_cast<int>(t.size()));
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter || k == kKeyF10) break;
    if (k == kKeyBackspace) {
      if (!t.empty()) {
        t.pop_back();
        pric1(pos + static_cast<int>(t.size()), ' ');
      }
      continue;
    }
    const size_t sep = t.find('.');
    if ((k == ',' || k == '.') && sep == std::string::npos) {
      pric1(pos + static_cast<int>(t.size()), '.');
      t.push_back('.');
      continue;
    }
    if (k < '0' || k > '9') continue;
    pric1(pos + static_cast<int>(t.size()), k);
    t.push_back(static_cast<char>(k));
    // The whole number past 654 or a fourth decimal ends the input.
    plat::DigitRun digits(INT32_MAX);
    for (char c : t)
      if (c != '.') digits.add(c);
    int32_t d = 0;
    if (digits.result(&d) == plat::kNumberRefused) break;
    const int decimals = sep == std::string::npos ? 0 : static_cast<int>(t.size() - sep - 1);
    if (d > kFineWholeMax || decimals > kFineDecimalsMax) break;
  }
  KURSOR(0);
  return t;
}

// F3: the periods and the fine of one status pair.
void periods() {
  CLREKR();
  MENUn();
  EKRpri1(2010, MZ("Ustalane dane dotyczą określonego statusu czytelnika i / lub książki"));
  const int reader = askStatus(4, false);
  if (reader < 0) return;
  const int book = askStatus(6, true);
  if (book < 0) return;
  const int entry = reader + 10 * book;
  EKRpri1(810, MZ("Podaj kolejne wartości#D"));
  bool ask = true;
  for (int p = 0; p < kPeriods; ++p) {
    const int row = 10 + p;
    if (!ask) {
      setWord(entry, p, 0);
      continue;
    }
    // From column 3, as the reader limits: the current value inside the
    // parentheses (34), the input one blank after the colon (40).
    EKRpri1a(row * 100 + 3, MZ("$. okres, na jaki wypożyczamy (   ):"), p + 1);
    showValue(row * 100 + 34, word(entry, p));
    askWord(entry, p, row * 100 + 40);
    ask = word(entry, p) != 0;
  }
  // From column 0: the current fine in the parentheses (42), the input
  // after the colon (53).
  EKRpri1(1500, MZ("Kara za dzień zwłoki (ew. z przecinkiem) (     ):"));
  EKRpri1(1542, fineShown(word(entry, kFine)).c_str());
  const std::string typed = readFine(1553);
  const int32_t fine = typed.empty() ? -1 : fineStored(typed);
  if (fine >= 0) setWord(entry, kFine, fine);
}

// F4: the limits of one reader status.
void limits() {
  CLREKR();
  MENUn();
  EKRpri1(2010, MZ("Ustalane dane dotyczą określonego statusu czytelnika i / lub książki"));
  const int reader = askStatus(4, false);
  if (reader < 0) return;
  static const char* const kQuestions[] = {
      MZ("Od ilu wypożyczonych sygnalizować#j(   ):"),
      MZ("Od ilu przeterminowanych sygnalizować      (   ):"),
      MZ("Od jakiego przeterminowania (dni) sygn.    (   ):"),
  };
  const int words[] = {kLimitLoans, kLimitOverdue, kLimitDays};
  for (int i = 0; i < 3; ++i) {
    const int row = 8 + i;
    EKRpri1(row * 100 + 3, kQuestions[i]);
    showValue(row * 100 + 47, word(reader, words[i]));
    askWord(reader, words[i], row * 100 + 53);
  }
}

// F2: the switches and the password.
void switches() {
  CLREKR();
  MENUn();
  static const char* const kSwitches[] = {
      MZ("Czy z lewej strony KTO, z prawej CO"),
      MZ("Czy symbole w słupku"),
      MZ("Czy dopuszczać komentarz przy wypożyczeniach"),
      MZ("Czy pytać o termin wypożyczenia"),
      MZ("Czy wyświetlać pełne menu (na dole ekranu)"),
      MZ("Czy potwierdzać zwrot książki"),
  };
  EKRpri1(1205, MZ("Odpowiedz \"t\", \"n\" lub \"Enter\" (bez zmian):"));
  uint16_t bits = static_cast<uint16_t>(OPIstd.setting2);
  for (int i = 0; i < 6; ++i) {
    const int row = 13 + i;
    const uint16_t bit = static_cast<uint16_t>(1u << i);
    EKRpri1(row * 100 + 5, kSwitches[i]);
    EKRpri1(row * 100 + 52, (bits & bit) ? "(nie)" : "(tak)");
    GOTOXY2(0x1000 + row * 100 + 59);
    const int k = getznA("TN\n", 2);
    if (k == 'T') bits = static_cast<uint16_t>(bits & ~bit);
    else if (k == 'N') bits = static_cast<uint16_t>(bits | bit);
    if (k == 'T' || k == 'N') pric0(k);
  }
  OPIstd.setting2 = static_cast<int16_t>(bits);
  const char* q = OPIorg.loanPassword[0] ? MZ("Czy zmienić (usunąć) hasło [T/N, Enter = N]")
                                          : MZ("Czy wprowadzić hasło [T/N, Enter = N]");
  EKRpri1(2005, q);
  GOTOXY2(0x1000 + 2006 + static_cast<int>(std::strlen(q)));
  if (getznA("TN\n", 2) != 'T') return;
  std::memset(OPIorg.loanPassword, 0, sizeof OPIorg.loanPassword);
  const char* ask = MZ("Podaj hasło (4 znaki) lub \"Enter\" gdy bez hasła ");
  EKRpri1(2105, ask);
  const int at = 2105 + static_cast<int>(std::strlen(ask));
  KURSOR(1);
  for (int n = 0; n < 4;) {
    GOTOXY2(0x1000 + at + n);
    const int k = getzn("*", "", 0);
    if (k <= 0) continue;  // function keys are not taken
    if (k == kKeyEnter) {
      if (n == 0) break;
      continue;
    }
    pric1(at + n, k);
    OPIorg.loanPassword[n++] = static_cast<char>(k);
  }
  KURSOR(0);
  EKRpri1(2205, MZ("Wykonano, naciśnij jakiś klawisz"));
  getzn("*", "*", 0);
}

void showName(int row, int column, const std::string& name);

// F5 (readers, names 10-19) and F6 (books, names 0-9).
void statusNames(bool readers) {
  CLREKR();
  MENUn();
  EKRpri2(318, MZ(" USTALANIE NAZW STATUSÓW "));
  EKRpri1(343, readers ? MZ("Czytelników ") : MZ("książek "));
  EKRpri1(505, MZ("Podaj nowe nazwy (\"Enter\" - bez zmian, \"_\" - skasować nazwę)"));
  for (int s = 0; s < 10; ++s) {
    char* name = OPIstd.statusNames[(readers ? 10 : 0) + s];
    const int row = 7 + s;
    EKRpri1a(row * 100, "Status $$:", s);
    name[kStatusNameMax] = 0;
    showName(row, 11, name);
    GOTOXY2(0x1000 + row * 100 + 25);
    char typed[kStatusNameMax + 2] = {};
    const int n = scanjw(typed, kStatusNameMax);
    if (n <= 0) continue;
    std::memset(name, 0, kStatusNameMax + 1);
    if (!(n == 1 && typed[0] == '_')) std::memcpy(name, typed, static_cast<size_t>(n > kStatusNameMax ? kStatusNameMax : n));
  }
}

// A name as typed, in the database's code page and without mark-up.
void showName(int row, int column, const std::string& name) {
  const int n = static_cast<int>(name.size()) < 80 - column ? static_cast<int>(name.size()) : 80 - column;
  if (n > 0) EKRdisT(row * 80 + column, name.data(), n);
}

// The name of a status in parentheses, or nothing.
std::string named(int index) {
  const char* n = OPIstd.statusNames[index];
  const size_t len = strnlen(n, kStatusNameMax);
  return len ? "(" + std::string(n, len) + ")" : "";
}

// Waits for a key on row 24 when the list has filled the screen.
void pause() { GETdow(2428); }

// F1: the standards, then the reader limits.
void showStandards() {
  CLREKR();
  EKRpri1(200, " status C          status K             okresy wypo\xA7yczenia      kara");
  EKRpri1(300, std::string(79, '=').c_str());
  int row = 4, shown = 0, lastBook = -1;
  for (int entry = 0; entry < kLoanCategories; ++entry) {
    if (word(entry, 0) == 0 && word(entry, kFine) == 0) continue;
    const int book = entry / 10, reader = entry % 10;
    if (lastBook >= 0 && book != lastBook) ++row;
    lastBook = book;
    if (row > 23) {
      pause();
      CLREKRi(4);
      row = 4;
    }
    EKRpri1a(row * 100 + 1, "$", reader);
    showName(row, 3, named(10 + reader));
    EKRpri1a(row * 100 + 18, "$", book);
    showName(row, 20, named(book));
    for (int p = 0; p < kPeriods; ++p)
      if (word(entry, p) != 0) prinld1(row * 100 + 39 + 6 * p, 3, word(entry, p));
    EKRpri1(row * 100 + 64, fineShown(word(entry, kFine)).c_str());
    ++row;
    if (++shown % 10 == 0 && row > 11) {
      pause();
      CLREKRi(4);
      row = 4;
    }
  }
  pause();
  CLREKR();
  EKRpri1(200, "                      dozw.     dozw.     dozw.");
  EKRpri1(300, "status                liczba    liczba    okres");
  EKRpri1(400, MZ("czytelnika            wypoż.    przetrz.  przetrz."));
  EKRpri1(500, std::string(60, '=').c_str());
  for (int s = 0; s < 10; ++s) {
    const int r = 6 + s;
    EKRpri1a(r * 100, "$", s);
    showName(r, 2, named(10 + s));
    prinld1(r * 100 + 22, 3, word(s, kLimitLoans));
    prinld1(r * 100 + 32, 3, word(s, kLimitOverdue));
    prinld1(r * 100 + 42, 3, word(s, kLimitDays));
  }
  pause();
}

void drawStandardsMenu() {
  CLREKR();
  MENUn();
  EKRpri2(622, MZ(" DOMYŚLNE PARAMETRY WYPOŻYCZALNI "));
  EKRpri1(916, MZ("F1: Przypomnij ustawienia"));
  EKRpri1(1016, MZ("F2: Ustalenie ogólnych standardów"));
  EKRpri1(1116, MZ("F3: Ustalenie okresów wypożyczenia"));
  EKRpri1(1216, MZ("F4: Ustalenie ograniczeń dla Czytelnika"));
  EKRpri1(1316, MZ("F5: Określenie nazw statusów Czytelników"));
  EKRpri1(1416, MZ("F6: Określenie nazw statusów książek"));
  EKRpri1(1616, MZ("F10:koniec"));
}

}  // namespace

int32_t fineStored(const std::string& typed) {
  // d * 10 + c stays a number: d at most (INT32_MAX - 9) / 10.
  plat::DigitRun digits((INT32_MAX - 9) / 10);
  int c = 0;
  bool separator = false;
  for (char ch : typed) {
    if (ch == ',' || ch == '.') {
      separator = true;
      c = 1;
    } else if (ch >= '0' && ch <= '9') {
      digits.add(ch);
      if (separator) ++c;
    }
  }
  int32_t d = 0;
  if (digits.result(&d) == plat::kNumberRefused || c > 9) return -1;
  return d * 10 + c;
}

std::string fineShown(uint16_t stored) {
  if (stored == 0) return "     ";
  std::string digits = std::to_string(stored / 10);
  const int c = stored % 10;
  std::string text = digits;
  if (c != 0) {
    const int decimals = c - 1;
    // Zeros in front of the digits so that a digit stands before the point.
    while (static_cast<int>(digits.size()) <= decimals) digits.insert(digits.begin(), '0');
    text = digits.substr(0, digits.size() - decimals) + "." + digits.substr(digits.size() - decimals);
  }
  // Five columns, more when the value needs them: a stored value is
  // always shown in full.
  if (text.size() < 5) text.insert(text.begin(), 5 - text.size(), ' ');
  return text;
}

void DOMjox() {
  for (;;) {
    drawStandardsMenu();
    KURSOR(0);
    const int key = getzn("*", "*", 0);
    if (key == kKeyF10) break;
    if (key == kKeyF1) showStandards();
    else if (key == kKeyF2) switches();
    else if (key == kKeyF3) periods();
    else if (key == kKeyF4) limits();
    else if (key == kKeyF5) statusNames(true);
    else if (key == kKeyF6) statusNames(false);
  }
}

int NUXstnd() {
  // The description alone, under its journal.
  if (OTWbaz0(0, 'v', 0, 0) != 0 || CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return -1;
  }
  const bool read = CZYTstdw(0) == 0;
  // A database without the record starts from empty standards: the reader
  // clears the entries and names, and the switches here, so that nothing
  // of a database prepared earlier in the run comes along.
  if (!read) OPIstd.setting2 = OPIstd.setting4 = 0;
  if (!read && OPIorg.loanRec != 0) {
    // A record this program cannot read stays named by the OrgRecord (a
    // newer version's): saving would add a second record and leave it
    // unnamed, so nothing is written.  CZYTstdw showed 0890.
    ZAMbaz(0);
    return -1;
  }
  DOMjox();
  OPIstd.version = kLoanStdVersion;
  // The record first, then the OrgRecord that names it and holds the
  // password.
  int rc = ZAPstdw(0, read ? 1 : 0);
  if (rc == 0) rc = ZAPopio(0, 1);
  return ZAMbaz(0) == 0 && rc == 0 ? 0 : -1;
}
