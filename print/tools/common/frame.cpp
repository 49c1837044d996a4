// The common frame of the text filters GRIV, JENK and KRUP: run log lines,
// the input chosen through QELD.PAR, and in-place processing through a
// temporary file that replaces the input only when it is complete.
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "print/tools/common/printtools.h"

namespace ptools {

std::string DateTimeText() {
  std::time_t now = std::time(nullptr);
  char* t = std::ctime(&now);
  return t ? std::string(t) : std::string("\n");
}

std::string TimeYearText(const std::string& date_time) {
  return date_time.size() > 11 ? date_time.substr(11) : date_time;
}

namespace {
// The run log stays open for the whole run; any end closes it.
std::FILE* g_log = nullptr;
void CloseLog() {
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
}
}  // namespace

Frame::Frame(const FrameTexts& texts, int argc, char** argv) {
  log_ = plat::fopen("QELD.LOG", "a");
  if (!log_) FatalStop(texts.log_fatal);
  g_log = log_;
  std::atexit(CloseLog);
  std::string now = DateTimeText();
  std::fprintf(log_, "**** DATA: %s\n", now.c_str());
  std::fprintf(log_, "%s%s\n", texts.log_title, texts.version);
  std::fflush(log_);
  start_ = TimeYearText(now);
  Say(texts.screen_title, texts.version);

  std::string in = argc > 1 ? argv[1] : "XXXXX.YYY";
  std::string out = argc > 2 ? argv[2] : "AAAAAA.BBB";
  if (!in.empty() && in[0] == '*') {
    std::string par, name;
    if (!ReadAll(PathCompletion("QELD.PAR"), par)) {
      Say("\nBrak zbioru QELD.PAR");
      FatalStop(2);
    }
    if (NameFromQeldPar(par, in, name)) in = name;
  }
  input_ = PathCompletion(in);
  if (!out.empty() && out[0] == '*') {
    in_place_ = true;
    output_ = DirectoryPart(input_) + "AXAXAX.ZZZ";
    DiscardAtExit(output_);
  } else {
    output_ = PathCompletion(out);
  }
}

namespace {
// The temporary file of an in-place run until it has replaced its target.
std::string g_discard;
void Discard() {
  if (!g_discard.empty()) plat::remove(g_discard);
}
}  // namespace

void DiscardAtExit(const std::string& temp) {
  if (g_discard.empty()) std::atexit(Discard);
  g_discard = temp;
}

bool ReplaceFile(const std::string& temp, const std::string& target) {
  // The new file keeps the permissions of the one it replaces.
  struct stat st;
  if (::stat(plat::to_linux(target).c_str(), &st) == 0)
    ::chmod(plat::to_linux(temp).c_str(), st.st_mode & 07777);
  if (plat::rename(temp, target) != 0) return false;
  if (temp == g_discard) g_discard.clear();
  return true;
}

void Frame::FinishInPlace(bool fatal_on_error) {
  if (!in_place_) return;
  if (!ReplaceFile(output_, input_)) {
    if (fatal_on_error) {
      Say("\nNie mozna otworzyc zbioru wejsciowego: %s", input_.c_str());
      FatalStop(10);
    }
    Say("\nNie mozna otworzyc zbioru wejsciowego");
    std::exit(1);
  }
}

void Frame::End() {
  std::string end = TimeYearText(DateTimeText());
  std::fprintf(log_, "Czas startu: %s\n", start_.c_str());
  std::fprintf(log_, "Czas konca: %s\n", end.c_str());
  CloseLog();
  Say("\nCzas startu: %s", start_.c_str());
  Say("\nCzas końca: %s", end.c_str());
  std::exit(0);
}

std::string ListName(int argc, char** argv, const char* extension) {
  std::string name = argc > 3 ? argv[3] : "PLTEX.CEX";
  if (name.find('.', DirectoryPart(name).size()) == std::string::npos) name += extension;
  return PathCompletion(name);
}

bool SplitReplacement(const std::string& line, std::string& from, std::string& to) {
  char s = line[0];
  size_t a = line.find(s, 1);
  size_t b = a == std::string::npos ? a : line.find(s, a + 1);
  if (b == std::string::npos) return false;
  from = line.substr(1, a - 1);
  to = line.substr(a + 1, b - a - 1);
  return true;
}

void CheckReplacement(const std::string& from, const std::string& to, size_t max_from, size_t max_to) {
  if (from.size() > max_from) {
    Say("\nza dlugi tekst stary");
    FatalStop(4);
  }
  if (to.size() > max_to) {
    Say("\nza dlugi tekst nowy");
    FatalStop(5);
  }
}

}  // namespace ptools
