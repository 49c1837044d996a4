// What DAQ's benchmarks share: the generated catalogue (a MARC 21
// structure, documents with Polish letters and escapes), running a program
// with its output to a file, and one export run of DAQ over a number range
// driven by a key file (the console headless; QEL_KEYS names the file).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchsupport.h"

namespace daqbench {

inline const char* kStructure =
    "field LDR\nsub b\nsub c\nsub d\nsub h\n"
    "field 001\nsub a\n"
    "field 008\nsub a\n"
    "field 100\nsub \\xFC\nsub a\n"
    "field 245\nsub \\xFC\nsub a\nsub b\nsub c\n"
    "field 260\nsub a\nsub b\nsub c\n"
    "field 300\nsub a\nsub c\n"
    "field 650\nsub \\xFC\nsub a\n"
    "field 700\nsub \\xFC\nsub a\n";

inline std::string document(int n) {
  std::string t = "LDR $b n $c a $d m $h +4500\n";
  t += "001 $a b" + std::to_string(n) + "\n";
  t += "008 $a 240305s" + std::to_string(1950 + n % 70) + "++++pl+++++++++++000+1+pol+d\n";
  t += "100 $\xFC 1 $a Kowalski, Jan " + std::to_string(n % 997) + ".\n";
  t += "245 $\xFC 10 $a Dzieje miasta i okolic w latach " + std::to_string(1800 + n % 200) +
       " : $b szkice z dziejów regionu / $c Jan Kowalski ; wstęp Anna Nowak.\n";
  t += "260 $a Warszawa : $b Wydawnictwo Naukowe, $c " + std::to_string(1950 + n % 70) + ".\n";
  t += "300 $a " + std::to_string(100 + n % 400) + " s. ; $c 24 cm.\n";
  t += "650 $\xFC .4 $a Historia regionalna.\n650 $\xFC .4 $a Miasta " + std::to_string(n % 50) +
       " ~'Zurych.\n650 $\xFC .4 $a Polska.\n";
  t += "700 $\xFC 1 $a Nowak, Anna.\n";
  return t;
}

// Runs a program (a path, or a name found through PATH) with its standard
// output to the file (or /dev/null); its exit code, -1 when it could not run.
inline int run(const std::string& program, const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout)) _exit(126);
    std::freopen("/dev/null", "w", stderr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string typed(const std::string& s) {
  std::string out;
  for (char c : s) out += std::string(1, c) + " ";
  return out;
}

// DAQ exporting the documents first..last: F4, the kind's keys (its letter,
// the mask and its dialog), a new output file, the range, the count, the
// end; the seconds it took.
inline double exportRange(const std::string& kindKeys, const std::string& file, int32_t first, int32_t last) {
  std::remove(file.c_str());
  qelbench::writeFile("keys", "\\ENTE \\F4 " + kindKeys + " " + typed(file) + "\\ENTE T \\F7 " + std::to_string(first) +
                                  " \\ENTE " + std::to_string(last) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0\n");
  const auto start = std::chrono::steady_clock::now();
  if (run(std::string(QEL_BIN_DIR) + "/DAQ", {"bazospis"}) != 0) throw std::runtime_error("DAQ failed");
  return qelbench::secondsSince(start);
}

// DAQ run on the headless console from the work directory: its keys read
// from dir/keys, the catalogue listed in bazospis under the name, the help
// file and the TMP folder in place.
inline void daqSetup(const qelbench::WorkDir& dir, const char* catalogue) {
  setenv("QEL_CONSOLE", "headless", 1);
  setenv("QEL_SCREEN", "/dev/null", 1);
  setenv("QEL_KEYS", (dir.path() + "/keys").c_str(), 1);
  qelbench::writeFile("bazospis", std::string("SYS\nKatalog R ") + catalogue + "\n");
  qelbench::writeFile("daqv.hlp", "$Hqel1\r\nHELP operatora\r\n");
  std::filesystem::create_directory("TMP");
}

}  // namespace daqbench
