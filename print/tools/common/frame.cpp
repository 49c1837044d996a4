// The common frame of the text filters GRIV, JENK and KRUP: run log lines,
// the input chosen through QELD.PAR, and the output written to a temporary
// file that takes its place (or the input's, in place) only when complete.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/stop.h"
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

Frame::Frame(const FrameTexts& texts, int argc, char** argv) {
  CatchStops();
  if (!log_.open("QELD.LOG", "a")) FatalStop(texts.log_fatal);
  std::string now = DateTimeText();
  log_.format("**** DATA: %s\n", now.c_str());
  log_.format("%s%s\n", texts.log_title, texts.version);
  if (!log_.flush()) WriteFailed();
  start_ = TimeYearText(now);
  Say(texts.screen_title, texts.version);

  std::string in = argc > 1 ? argv[1] : "XXXXX.YYY";
  std::string out = argc > 2 ? argv[2] : "AAAAAA.BBB";
  if (!in.empty() && in[0] == '*') {
    std::string par, name;
    if (!ReadQeldPar(PathCompletion("QELD.PAR"), par)) {
      Say("\nBrak zbioru QELD.PAR");
      FatalStop(2);
    }
    if (NameFromQeldPar(par, in, name)) in = name;
  }
  input_ = PathCompletion(in);
  if (!out.empty() && out[0] == '*') {
    in_place_ = true;
    target_ = input_;
    output_ = plat::dir_part(input_) + "AXAXAX.ZZZ";
    DiscardAtExit(output_);
  } else {
    target_ = PathCompletion(out);
    output_ = WorkingName(target_);
  }
}

namespace {
// The temporary files of the run until they have replaced their targets.
std::vector<std::string> g_discard;
void Discard() {
  for (const std::string& name : g_discard) plat::remove(name);
}
}  // namespace

void CatchStops() { plat::install_stop_signals(); }

void DiscardAtExit(const std::string& temp) {
  if (g_discard.empty()) std::atexit(Discard);
  g_discard.push_back(temp);
}

bool ReplaceFile(const std::string& temp, const std::string& target) {
  // A stop asked since the last read is taken before the temporary file
  // takes its target's place: the run ends with the target as it was.
  plat::take_stop();
  // The new file keeps the permissions of the one it replaces.
  struct stat st;
  if (::stat(plat::to_linux(target).c_str(), &st) == 0)
    ::chmod(plat::to_linux(temp).c_str(), st.st_mode & 07777);
  if (plat::rename(temp, target) != 0) return false;
  g_discard.erase(std::remove(g_discard.begin(), g_discard.end(), temp), g_discard.end());
  return true;
}

std::string WorkingName(const std::string& target) {
  if (!plat::may_replace(target)) return target;
  const std::string working = plat::dir_part(target) + "AXAXAX.ZZZ";
  DiscardAtExit(working);
  return working;
}

bool CommitOutput(const std::string& working, const std::string& target) {
  return working == target || ReplaceFile(working, target);
}

void Frame::FinishOutput(bool fatal_on_error) {
  if (CommitOutput(output_, target_)) return;
  const char* what = in_place_ ? "wejsciowego" : "wyjsciowego";
  if (fatal_on_error) {
    Say("\nNie mozna otworzyc zbioru %s: %s", what, target_.c_str());
    FatalStop(in_place_ ? 10 : 9);
  }
  Say("\nNie mozna otworzyc zbioru %s", what);
  std::exit(in_place_ ? 1 : 2);
}

void Frame::End() {
  std::string end = TimeYearText(DateTimeText());
  log_.format("Czas startu: %s\n", start_.c_str());
  log_.format("Czas konca: %s\n", end.c_str());
  if (!log_.close()) WriteFailed();
  Say("\nCzas startu: %s", start_.c_str());
  Say("\nCzas końca: %s", end.c_str());
  std::exit(EndCode(0));
}

std::string ListName(int argc, char** argv, const char* extension) {
  std::string name = argc > 3 ? argv[3] : "PLTEX.CEX";
  if (plat::ext_dot(name.c_str(), name.size()) == name.size()) name += extension;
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
