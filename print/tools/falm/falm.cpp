// FALM: sorts the records of a print file by their keys and writes them,
// optionally transformed, into a new print file.
//
//   FALM [input [work [output [sep1 [sep2 [sep3 [verification [coding
//        [transformation [charA [charB [number [charC]]]]]]]]]]]]]
// This part: the start, the arguments, the run log, the fatal stop and the
// head of the input with its insert texts.
#include <cstdlib>
#include <cstring>

#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "print/tools/falm/falm.h"
#include "print/tools/falm/falm_merge.h"
#include "storage/ascii.h"

namespace falm {

Run g;

namespace {

const char* const kVersion = "Wer.19";
// "błąd zapisu, prawdopodobnie brak miejsca na dysku": a write of the
// output, or of the run log, that did not land.
constexpr int kWriteFailed = 21;

struct Text {
  int number;
  const char* text;
};

const Text kTexts[] = {
    {0, "nie można otworzyć zbioru QELD.PAR"},
    {1, "nie można otworzyć zbioru wejściowego"},
    {2, "nie można otworzyć zbioru wejściowego"},
    {3, "nie można otworzyć zbioru wejściowego"},
    {4, "nie można otworzyć zbioru wejściowego"},
    {5, "nie można otworzyć zbioru wyjściowego"},
    {6, "nie można otworzyć zbioru wyjściowego"},
    {7, "brak 1go separatora"},
    {8, "blad zapisu, prawdopodobnie brak miejsca na dysku"},
    {9, "Brak separatora sep2"},
    {10, "brak drugiego sep1"},
    {11, "EOF przed koncem rekordu"},
    {12, "za długi klucz"},
    {13, "Brak separatora sep3 (za długi rekord)"},
    {14, "za długi rekord zbiorczy"},
    {15, "błąd w tablicy kodującej"},
    {16, "za dużo rekordów do sortowania (14500)"},
    {17, "nie numer wskaźnika określony przez <Owsk>"},
    {18, "nie znany numer funkcji WERYFIKACJI"},
    {19, "nie znany numer funkcji KODOWANIA"},
    {20, "nie znany nr. funkcji PRZET"},
    {21, "błąd zapisu, prawdopodobnie brak miejsca na dysku"},
    {22, "PRZET1,2,3 - za długi tekst zbiorczy"},
    {23, "Brak zbioru QELD.PAR"},
    {24, "za dużo rekordów do sortowania (50000)"},
    {25, "WER1 - nieprawidłowy prefiks"},
    {26, "Błąd allokacji pamięci"},
    {27, "Błąd allokacji pamięci"},
    {28, "Błąd allokacji pamięci"},
    {29, "nie można otworzyć zbioru wyjściowego"},
    {30, "PRZET4 - tekst1 --  za długi"},
    {31, "PRZET4 - tekst2 --  za długi"},
    {32, "PRZET4 - tekst3 --  za długi"},
    {33, "brak zbioru .KNF"},
    {34, "błędny zbiór .KNF"},
    {35, "błędny zbiór .KNF"},
    {36, "błędny zbiór .KNF"},
    {37, "błędny zbiór .KNF"},
    {38, "błędny zbiór .KNF"},
    {39, "za długi tekst BLOT (48)"},
    {40, "PRZET5, tekstcz - zadługi"},
    {41, "za dużo tekstów BLOT (4)"},
    {42, "Błąd w ustalaniu ścieżki dostępu do zbioru"},
    {43, "nie zakończony TEKST WIODĄCY"},
    {44, "PRZET5 - niemożliwe"},
    {45, "błąd ftell()"},
    {46, "PRZET5, za długi rekord(29000)"},
    {47, "PRZET5, za długi rekord(29000)"},
    {48, "PRZET5, za długi tekst kończący rekordu (D_SK)"},
    {49, "PRZET5, za długi tekst kończący rekordu (D_SK)"},
    {50, "PRZET7, za długi tekst1 (1000)"},
    {51, "PRZET7, za długi tekst2 (1000)"},
    {52, "PRZET7, za długi tekst3 (1000)"},
    {53, "PRZET7, za długi tekst4 (1000)"},
    {54, "PRZET1,2,3 za długi tekst do sep4 (D_SK)"},
    {55, "PRZET1,2,3 za długi tekst (D_SK)"},
    {56, "sor2() za długi klucz (498)"},
    {57, "xxxxxx yyyyy"},
    {58, "PRZET5 - niemożliwe"},
    {64, "za długi rekord zbiorczy"},
    {74, "nie można otworzyć zbioru QELD.LOG"},
    {75, "Unikod za dlugi (15)"},
    {76, "niepoprawny numer w argumencie"},
};

// Completes a name with the current directory (read with at most 99
// characters; fatal 42 when it cannot be read).
std::string Complete(const std::string& name) {
  if (name.find_first_of("\\/:") == std::string::npos) {
    std::string dir = plat::dos_getcwd();
    if (dir.empty() || dir.size() > 99) Fatal(42);
  }
  return ptools::PathCompletion(name, 99, 42);
}

void ReadHead(ptools::InFile& in) {
  for (;;) {
    int c = in.get();
    if (c < 0) Fatal(7);
    if (c == g.args.sep1) return;
    if (c != g.args.sep4) continue;
    std::string text;
    for (;;) {
      int t = in.get();
      if (t < 0) Fatal(57);
      if (t == g.args.sep4) break;
      if (text.size() == kMaxInsert) Fatal(39);
      text += static_cast<char>(t);
    }
    if (static_cast<int>(g.inserts.size()) == kMaxInserts) Fatal(41);
    g.inserts.push_back(text);
  }
}

// A number argument from low to high; any other stops the run with fatal
// 76, never cut to a bound or wrapped.
int32_t NumberArg(const std::string& text, int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
  int32_t v = 0;
  if (!ptools::LeadNumber(text, &v) || v < low || v > high) Fatal(76);
  return v;
}

// A byte's decimal code, 0 to 255.
uint8_t ByteArg(const std::string& text) { return static_cast<uint8_t>(NumberArg(text, 0, 255)); }

// "a.b": the two numbers; b is left as it is when there is no point.
void PairArg(const std::string& text, int32_t& a, int32_t* b) {
  size_t dot = text.find('.');
  a = NumberArg(text.substr(0, dot));
  if (dot != std::string::npos && b) *b = NumberArg(text.substr(dot + 1));
}

}  // namespace

const char* FatalText(int number) {
  for (const Text& t : kTexts)
    if (t.number == number) return t.text;
  if (number >= 59 && number <= 73) return "nie można otworzyć zbioru podczas łączenia";
  return "";
}

void ShowBytes(const std::string& text, size_t n) {
  std::fwrite(text.data(), 1, std::min(n, text.size()), stdout);
  std::fflush(stdout);
}

void WriteBehind::Step(int fd, int64_t end) {
  // What was started one step ago is on the disk by now (pages still being
  // written stay in the cache: the writer does not wait for the disk).
  plat::drop_cached(fd, dropped_, started_ - dropped_);
  dropped_ = started_;
  plat::start_writeback(fd, started_, end - started_);
  started_ = end;
}

void Fatal(int number) {
  const char* text = FatalText(number);
  ptools::Say("\n%s", text);
  ptools::Say("\nBląd fatalny - %d, naciśnij esc\n", number);
  ptools::WaitKey();
  // The text is added to the log when it can be: a log that cannot take it
  // was the failure said just now.
  if (g.log.is_open()) {
    g.log.format("%s\n", text);
    (void)g.log.close();
  }
  std::exit(1);
}

}  // namespace falm

int main(int argc, char** argv) {
  using namespace falm;
  using ptools::Say;
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);

  // The run log and the title.
  if (!g.log.open("QELD.LOG", "a")) Fatal(74);
  std::string now = ptools::DateTimeText();
  g.log.format("**** DATA: %s\n", now.c_str());
  g.log.format("Sortowanie WIN - %s\n", kVersion);
  if (!g.log.flush()) Fatal(kWriteFailed);
  g.start_text = ptools::TimeYearText(now);
  Say("\nSortowanie WIN - %s\n", kVersion);

  // The arguments.
  Args& a = g.args;
  if (argc > 1) a.input = argv[1];
  if (argc > 2) a.work = argv[2];
  if (argc > 3) a.output = argv[3];
  if (argc > 4) a.sep1 = ByteArg(argv[4]);
  if (argc > 5) a.sep2 = ByteArg(argv[5]);
  if (argc > 6) a.sep3 = ByteArg(argv[6]);
  if (argc > 7) a.verification = NumberArg(argv[7]);
  if (argc > 8) {
    if (argv[8][0] >= '0' && argv[8][0] <= '9') {
      a.coding = NumberArg(argv[8]);
    } else {
      a.table_name = argv[8];
    }
  }
  if (argc > 9) PairArg(argv[9], a.transformation, &a.compare);
  if (argc > 10) a.sep4 = ByteArg(argv[10]);
  if (argc > 11) a.char_b = ByteArg(argv[11]);
  if (!a.table_name.empty()) {
    a.table_name = Complete(asciiUpper(a.table_name) + ".KNF");
  }
  PrepareCoding();  // reads the code table file; sets the coding used
  if (a.coding > 47) a.placeholder = 180;
  if (argc > 12) {
    int32_t d = 0;
    PairArg(argv[12], d, &a.group_limit);
    if (d < 0 || d > 255) Fatal(76);
    a.placeholder = static_cast<uint8_t>(d);
  }
  if (argc > 13) a.char_c = ByteArg(argv[13]);

  // "*" takes the database name from QELD.PAR.
  if (!a.input.empty() && a.input[0] == '*') {
    std::string par, name;
    if (!ptools::ReadQeldPar(Complete("QELD.PAR"), par)) Fatal(23);
    if (ptools::NameFromQeldPar(par, a.input, name)) a.input = name;
  }
  a.input = Complete(a.input);
  a.work = Complete(a.work);
  if (!a.output.empty()) {
    a.output = Complete(a.output);
    g.output_work = ptools::WorkingName(a.output);
  }

  ptools::InFile in;
  if (!in.open(a.input, [](const ptools::InFile&) { Fatal(1); })) Fatal(1);
  ptools::OutFile work;
  if (!work.open(a.work, [](const ptools::OutFile&) { Fatal(8); })) Fatal(6);

  Allocate();
  ReadHead(in);
  SortedRecords sorted;
  EarlyOutput early;
  std::string final_run = SortAndMerge(in, work, sorted, early);
  in.close();
  WriteOutput(final_run, sorted, early);
  if (!ptools::CommitOutput(g.output_work, a.output)) Fatal(5);

  std::string end = ptools::TimeYearText(ptools::DateTimeText());
  g.log.format("Czas startu: %s\n", g.start_text.c_str());
  g.log.format("Czas konca: %s\n", end.c_str());
  if (!g.log.close()) Fatal(kWriteFailed);
  Say("\nCzas startu: %s", g.start_text.c_str());
  Say("\nCzas końca: %s", end.c_str());
  // A write that failed without stopping the run (one of the output written
  // during the merge, written again after it) still ends it with 1.
  if (plat::write_failure() != 0) Fatal(kWriteFailed);
  return 0;
}
