// Small helpers the end-to-end tests share: the exit code of a run whose
// key file ran out, the dates of a log against the real clock, the
// smallest operator's help file, a program with no help file beside it,
// keys that type a text (ASCII, or UTF-8 with blanks), a command's output
// in the sandbox, a golden file of hexadecimal bytes, a text in IBM Latin
// 2, and file names in the sandbox regardless of case, whether a run left
// its block files closed and no journal, and a database's change log line
// by line.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/console.h"
#include "support/harness.h"

namespace qeltest {

// A run that used up its key file ends with this code.
constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// The date and time stamps of a log against the clock read before and
// after the run that wrote them (both in the local time): the session
// log's and goz.log's "YYYY.MM.DD  HH:MM:SS" and QELD.LOG's "Mon Mar  2
// 09:00:00 2026".  How many there are, and those more than a minute
// outside that span, one per line.
struct Stamps {
  int count = 0;
  std::string outside;
};
inline Stamps stampsAgainst(const std::string& log, std::time_t before, std::time_t after) {
  static const std::regex kLog(R"((\d{4})\.(\d{2})\.(\d{2})  (\d{2}):(\d{2}):(\d{2}))");
  static const std::regex kCtime(R"([A-Z][a-z]{2} ([A-Z][a-z]{2}) +(\d{1,2}) (\d{2}):(\d{2}):(\d{2}) (\d{4}))");
  static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  Stamps s;
  auto check = [&](const std::string& text, int year, int month, int day, int h, int m, int sec) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = sec;
    t.tm_isdst = -1;
    const std::time_t at = std::mktime(&t);
    ++s.count;
    if (at < before - 60 || at > after + 60) s.outside += text + "\n";
  };
  for (std::sregex_iterator i(log.begin(), log.end(), kLog), end; i != end; ++i)
    check(i->str(), std::stoi((*i)[1]), std::stoi((*i)[2]), std::stoi((*i)[3]), std::stoi((*i)[4]),
          std::stoi((*i)[5]), std::stoi((*i)[6]));
  for (std::sregex_iterator i(log.begin(), log.end(), kCtime), end; i != end; ++i)
    check(i->str(), std::stoi((*i)[6]), static_cast<int>(kMonths.find((*i)[1].str()) / 3) + 1, std::stoi((*i)[2]),
          std::stoi((*i)[3]), std::stoi((*i)[4]), std::stoi((*i)[5]));
  return s;
}

// The operator's help file (qelv.hlp, daqv.hlp) with its first page only.
inline constexpr const char* kOperatorHelp = "$Hqel1\r\nHELP operatora\r\n";

// A demo built by its builder (qeldemo, joxdemo) in the sandbox's folder;
// false when the builder failed.  A demo is the same wherever it is made
// (its files name no folder): the builder runs once in a test process, in
// a folder of its own, and each sandbox after the first gets a copy, which
// costs far less than a run of the builder (the sanitizer build's most).
inline bool buildDemo(const Sandbox& box, const std::string& builder) {
  // The folder of each builder's demo, removed by the process that made
  // it (a child made by fork that ends through exit leaves it alone).
  struct Built {
    pid_t owner = ::getpid();
    std::vector<std::pair<std::string, Sandbox*>> demos;
    ~Built() {
      for (auto& d : demos)
        if (::getpid() == owner) delete d.second;
    }
  };
  static Built built;
  Sandbox* demo = nullptr;
  for (auto& d : built.demos)
    if (d.first == builder) demo = d.second;
  if (demo == nullptr) {
    auto* made = new Sandbox;
    RunOptions plain;
    plain.headless = false;
    if (made->run(program_path(builder), {made->dir()}, "", plain).exit_code != 0) {
      delete made;
      return false;
    }
    built.demos.emplace_back(builder, made);
    demo = made;
  }
  std::error_code ec;
  std::filesystem::copy(demo->dir(), box.dir(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

// The names in a folder (not recursive), in no order; none when it cannot
// be read.
inline std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  return out;
}

// A copy of a built program in the sandbox's folder "alone", where no help
// file lies beside it (the build puts the programs' help files beside them
// in bin/, where a program looks when its directory has none): the copy's
// path, which Sandbox::run takes as the program.
inline std::string programAlone(const Sandbox& box, const std::string& name) {
  namespace fs = std::filesystem;
  fs::create_directories(box.path("alone"));
  const std::string copy = box.path("alone/" + name);
  fs::copy_file(program_path(name), copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add);
  return copy;
}

// Characters typed one by one (a key file's words).
inline std::string typed(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    out += ' ';
  }
  return out;
}

// A UTF-8 text typed one character at a time (a key file's words): each
// character whole, however many bytes it has, and a blank as the key
// \SPAC.
inline std::string typedUtf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    out += text[i] == ' ' ? std::string("\\SPAC") : text.substr(i, n);
    out += ' ';
    i += n;
  }
  return out;
}

// A command's standard output and error and its exit status.
struct Command {
  std::string out;
  int status = -1;
};

// Runs a command line in the sandbox's directory (tools outside the
// system: readers and checkers of its files).
inline Command sh(const Sandbox& box, const std::string& command) {
  Command c;
  const std::string line = "cd '" + box.dir() + "' && " + command + " 2>&1";
  FILE* p = popen(line.c_str(), "r");
  if (!p) return c;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) c.out.append(buf, n);
  const int st = pclose(p);
  c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return c;
}

// The bytes of a file of the source tree written as hexadecimal pairs,
// "#" starting a comment.
inline std::string hexGolden(const std::string& relative) {
  std::ifstream in(source_path(relative));
  std::string out, line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string w;
    while (words >> w) out.push_back(static_cast<char>(std::stoi(w, nullptr, 16)));
  }
  return out;
}

// A UTF-8 text in IBM Latin 2 (code page 852), as GOZ's protocol and its
// log goz.log hold it.
inline std::string latin2(const std::string& utf8) {
  std::string out;
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    char32_t ch = 0;
    const int n = plat::decode_utf8(p + i, utf8.size() - i, &ch);
    out += static_cast<char>(plat::byte_for(1, ch));
    i += n > 0 ? static_cast<size_t>(n) : 1;
  }
  return out;
}

inline std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The names in the sandbox, lower-cased (the block files name their files
// in capitals), sorted.
inline std::vector<std::string> filesLower(const Sandbox& box) {
  std::vector<std::string> out;
  for (const std::string& f : box.files()) out.push_back(lower(f));
  std::sort(out.begin(), out.end());
  return out;
}

// The file's name as it lies in the sandbox, found without regard to case.
inline std::string actual(const Sandbox& box, const std::string& name) {
  for (const std::string& f : box.files())
    if (lower(f) == lower(name)) return f;
  return name;
}

// After a run: each of the block files (found without regard to case)
// reads as closed (state Z at byte 28) and no journal lies in the sandbox;
// what is wrong is a failure, shown with the run's screen.  Whether all
// the files read as closed (the reading of a file left open would end a
// test).
inline bool closedNoJournal(const Sandbox& box, std::initializer_list<const char*> files, const std::string& screen) {
  bool closed = true;
  for (const char* f : files) {
    const std::string bytes = box.read(actual(box, f));
    EXPECT_GT(bytes.size(), 28u) << f;
    const bool z = bytes.size() > 28 && bytes[28] == 'Z';
    EXPECT_TRUE(z) << f << " not closed\n" << screen;
    closed = closed && z;
  }
  for (const std::string& f : box.files()) EXPECT_NE(f.back(), '~') << "journal left: " << f;
  return closed;
}

// A database's change log (<database>.log) as "number letter" per line
// (columns 21-30 and 32): "20 W" entered, "5 M" modified, "5 U" deleted;
// none when there is no log.
inline std::vector<std::string> changeLog(const Sandbox& box, const std::string& file) {
  std::vector<std::string> out;
  if (!box.exists(file)) return out;
  const std::string log = box.read(file);
  for (size_t p = 0; p + 33 <= log.size();) {
    const size_t e = log.find('\n', p);
    const std::string line = log.substr(p, e == std::string::npos ? std::string::npos : e - p);
    std::string num = line.substr(21, 10);
    num.erase(0, num.find_first_not_of(' '));
    out.push_back(num + " " + line.substr(32, 1));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return out;
}

}  // namespace qeltest
