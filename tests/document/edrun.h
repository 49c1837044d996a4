// Running the editor probe (edprobe) for the end-to-end tests: the fixture
// databases, one run with a key file, and what the probe printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/harness.h"

namespace edrun {

// The exit code of a probe whose keys ran out before it ended.
constexpr int kKeysUsedUp = plat::kExitKeysExhausted;

// The structure of the fixtures: elements 100 (0) a b, 245 (3) a b c,
// 650 (7) a, 651 (9) a b; indexes AU of 100 $a and TY of 245 $a.
inline const std::string kStructure = R"(index AU autor 40 flags 02
index TY tytul 60 flags 02
field 100
sub a index AU
sub b
field 245
sub a index TY
sub b
sub c
field 650
sub a
field 651
sub a
sub b
)";

// Index TY: ALA (3), DWA (4), DZIADY (2 and 6), PAN TADEUSZ (1), RAZ (4);
// AU: MICKIEWICZ, ADAM (1), ZIELONY (7).
inline const std::string kFixture = kStructure + R"(number KS 5 1
doc
100 $a Mickiewicz, Adam
245 $a Pan Tadeusz $b czyli ostatni zajazd na Litwie
doc
245 $a Dziady
doc
245 $a Ala $c Cel
650 $a Poezja
650 $a Proza2
doc
245 $a Raz
245 $a Dwa
doc
650 $a M\x81ller
doc
245 $a Dziady $b III
doc
100 $a Zielony
650 $a opis ktory sam jeden zajmuje wiecej niz caly wiersz bufora edycji, osiemdziesiat znakow
)";

// A second database of another structure: 700 (0) a; its index NA has the
// name of kFixture's AU.
inline const char* const kAuthority = R"(index NA autor 40 flags 02
field 700
sub a index NA
doc
700 $a Kowalski, Jan
)";

// Documents that give no index key: every index is empty.
inline const std::string kNoKeys = kStructure + R"(doc
650 $a Poezja
doc
245 $b bez tytulu
)";

struct Edit {
  int exit = -1;               // the editor's exit code (-1: none printed)
  int code = -1;               // the program's exit code
  std::string changed;         // "W1 W2"
  std::string outdated;        // symbols of the outdated indexes
  std::string header;          // "superior subordinates" of the edit form
  std::vector<std::string> packed;  // the packed document, "empty" alone
  qeltest::RunResult run;
};

// Runs the editor on document `doc` of the fixture file `fixture`
// ("kat.fix" kFixture, "aux.fix" kAuthority, "nokeys.fix" kNoKeys).
inline Edit editIn(const std::string& fixture, int doc, const std::string& keys,
                   const std::vector<std::string>& options = {}) {
  qeltest::Sandbox box;
  box.write("kat.fix", kFixture);
  box.write("aux.fix", kAuthority);
  box.write("nokeys.fix", kNoKeys);
  std::vector<std::string> args = {fixture, std::to_string(doc)};
  args.insert(args.end(), options.begin(), options.end());
  Edit e;
  e.run = box.run("edprobe", args, keys);
  e.code = e.run.exit_code;
  std::istringstream in(e.run.out);
  bool body = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("exit ", 0) == 0) e.exit = std::stoi(line.substr(5));
    else if (line.rfind("changed ", 0) == 0) e.changed = line.substr(8);
    else if (line.rfind("outdated", 0) == 0) e.outdated = line.size() > 9 ? line.substr(9) : "";
    else if (line.rfind("header ", 0) == 0) e.header = line.substr(7);
    else if (line == "packed") body = true;
    else if (line == "empty") e.packed = {"empty"};
    else if (body) e.packed.push_back(line);
  }
  return e;
}

inline Edit edit(int doc, const std::string& keys, const std::vector<std::string>& options = {}) {
  return editIn("kat.fix", doc, keys, options);
}

using Lines = std::vector<std::string>;

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

inline const Lines kDoc1 = {"100", " $a Mickiewicz, Adam", "245", " $a Pan Tadeusz",
                            " $b czyli ostatni zajazd na Litwie"};
inline const Lines kDoc2 = {"245", " $a Dziady"};

inline std::string times(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

// Keys typing a text, one key per character (blanks as \Spac).
inline std::string typed(const std::string& text) {
  std::string out;
  for (char c : text) out += c == ' ' ? std::string("\\Spac ") : std::string(1, c) + " ";
  return out;
}

}  // namespace edrun
