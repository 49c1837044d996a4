// Shared steps of the QELD tests: a fixture database and a compiled format
// in a sandbox, the hand-off files as the cataloguing program and the print
// scripts write them, and the run of QELD.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/harness.h"

namespace qeldtest {

// The database of most tests: three documents (numbers in docs()):
//   1: 100 $a Mickiewicz     245 $a Pan Tadeusz
//   2: 100 $a Sienkiewicz    245 $a Potop $b powieść
//   3:                       245 $a Bez autora
// Index AU (autor) on 100 $a.
extern const char* const kCatalogue;

// Builds the database `name` from the fixture text in the sandbox; the
// document numbers in the order of the text.
std::vector<int32_t> build(const qeltest::Sandbox& box, const std::string& name, const std::string& text);

// Deletes document n of the database (its index keys stay: a stale index
// entry).
void remove(const qeltest::Sandbox& box, const std::string& name, int32_t n);
// Damages index `symbol` of the database so that a walk through it comes
// round (qelfix::loopIndex).
void loopIndex(const qeltest::Sandbox& box, const std::string& name, const std::string& symbol, bool forward);
// Stores macro 1 of the database: the byte pairs of its text (ended here).
void macro(const qeltest::Sandbox& box, const std::string& name, const std::vector<uint8_t>& pairs);

// Compiles a format source (the text after the "$$$" line) with HOLT into
// "OP" + printer + name + ".TTT" in the sandbox; the compiled bytes.
std::string compile(const qeltest::Sandbox& box, const std::string& name, const std::string& body,
                    const std::string& printer = "EP", int variant = 0);

// QELD.PAR as the cataloguing program's print hand-off writes it for a
// marked list: the database path, mode 2, ".\tmp.zaz", fields 4 to 16
// empty, then the print settings and the mask fields.
std::string handOffPar(const std::string& database);
// tmp.zaz: the database name with its digits as "?", then the numbers.
std::string handOffList(const std::string& database, const std::vector<int32_t>& numbers);
// The full form: the 12 fields QELD writes back (the fifth "T").
std::string fullPar(const std::vector<std::string>& fields12);

// A settings file: line k is "Lk:" and the k-th value, each line ended by
// CR LF.
std::string settings(const std::vector<std::string>& values);

// The system help qel.hlp with the message pages "bl0" to "blp" (26
// pages, 50 messages each); extra lines "NNNN text" go to their pages.
std::string helpFile(const std::vector<std::string>& messages = {}, int pages = 26);

// Runs QELD in the sandbox on the headless console.
qeltest::RunResult qeld(const qeltest::Sandbox& box, const std::vector<std::string>& args = {},
                        const std::string& keys = "");

// The fields of a QELD.PAR text ("#"-ended).
std::vector<std::string> parFields(const std::string& text);

}  // namespace qeldtest
