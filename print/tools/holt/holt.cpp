// HOLT: compiles a print-format source into a compiled format.
//
//   HOLT [source [printer [variant]]]
//
// source   default "OPAAFF99.SFO"; upper-cased, ".SFO" added when missing
// printer  default "TX"; one of X1 X2 EP TX CI EQ
// variant  1 or 2 select the second or third tag table, anything else the
//          first
//
// The compiled format is written to the current directory as "OP" + printer
// + the source's base name from its fifth character up to its first "." +
// ".TTT".  Exit code 0 after the check of the compiled file (whether or not
// it found errors), 1 after a fatal error.
#include "print/tools/holt/holt.h"

#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "print/format/compiled_format.h"
#include "print/tools/common/printtools.h"
#include "storage/ascii.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace holt {
namespace {

constexpr const char* kVersion = "Wer.14";
constexpr const char* kDefaultSource = "OPAAFF99.SFO";
constexpr const char* kWorkName = "OPZZUU00.SFO";
constexpr size_t kMaxDirectory = 79;

bool has_directory(const std::string& name) {
  return name.find_first_of("\\:/") != std::string::npos;
}

// A name without a directory part is put into the current directory.
std::string complete(const Run& run, const std::string& name) {
  if (has_directory(name)) return name;
  char probe[PATH_MAX];
  if (!::getcwd(probe, sizeof probe)) fatal(run, kNoDirectory, "");
  std::string dir = plat::dos_getcwd();
  if (dir.size() > kMaxDirectory) dir.resize(kMaxDirectory);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir + name;
}

// The format name: the base name of the source from its fifth character up
// to its first "." (a directory in front of the name plays no part).
std::string format_name(const std::string& source) {
  std::string base = plat::base_name(source);
  std::string stem = base.substr(0, plat::ext_dot(base.c_str(), base.size()));
  return stem.size() > 4 ? stem.substr(4) : std::string();
}

int32_t parse_variant(const char* text) {
  int32_t v = 0;
  return plat::number_field(text, INT32_MIN, INT32_MAX, &v) == plat::kNumberRead ? v : 0;
}

}  // namespace

std::string format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string s;
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    s.assign(buf.data(), static_cast<size_t>(n));
  }
  va_end(ap);
  return s;
}

void say(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string read_whole(const Run& run, const std::string& path, int number, const std::string& message) {
  // A plain file of at most kHoltFileMax bytes (a source, its working
  // copy, a compiled format: no format is longer than QELD reads); a
  // device or a pipe, which may never end, or a longer file is refused as
  // a file that cannot be opened, said naming it (ptools::ReadAll).
  std::string data;
  if (!ptools::ReadAll(path, kHoltFileMax, data)) fatal(run, number, message);
  return data;
}

void fatal(const Run& run, int number, const std::string& message) {
  say(message);
  say(format("\nPOLE:%s; PODPOLE:%s; OPERACJA:%s", run.field_name.c_str(),
             run.subfield_name.c_str(), run.tag_text.c_str()));
  say(format("\nBlad fatalny - %d, nacisnij esc\n", number));
  ptools::WaitKey();
  std::fflush(stdout);
  std::exit(1);
}

}  // namespace holt

int main(int argc, char** argv) {
  using namespace holt;
  Run run;
  say(format("\nKodowanie FORMATOW dla DURAD - Win %s", kVersion));

  std::string source = asciiUpper(argc > 1 ? argv[1] : kDefaultSource);
  if (source.find(".SFO") == std::string::npos) source += ".SFO";
  run.printer = asciiUpper(argc > 2 ? argv[2] : std::string(qelfmt::kDefaultPrinter));
  if (!qelfmt::is_printer_code(run.printer))
    fatal(run, kUnknownPrinter, format("\nNieznany typ drukarki: %s", run.printer.c_str()));
  run.variant = qelfmt::variant_for_argument(argc > 3 ? parse_variant(argv[3]) : 0);

  run.output = complete(run, qelfmt::format_file_name(run.printer, format_name(source)));
  run.source = complete(run, source);
  run.work = complete(run, kWorkName);

  preprocess(run);
  compile(run);
  if (plat::remove(run.work) != 0)
    say(format("\nNie mozna usunac zbioru roboczego: %s", std::strerror(errno)));

  int errors = check(run);
  // A write that failed without a word on its way ends the run as failed.
  if (plat::write_failure() != 0)
    fatal(run, kWriteFailed, format("\nBlad zapisu zbioru: %s", run.output.c_str()));
  if (errors > 0)
    say(format("\nwykryto %d bledow w formacie wynikowym", errors));
  else
    say("\nBEZ BLEDOW");
  say("\n");
  std::fflush(stdout);
  return 0;
}
