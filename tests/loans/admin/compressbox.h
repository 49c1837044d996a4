// The sandbox of the compression's failure and kill tables: a catalogue
// "kat" with a loans file beside it, and the name the engine gave that file.
#pragma once

#include <string>

#include "loans/lib/loansfile.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace compressbox {

// Makes "kat" (one index, one document) in box with a loans file of 8
// loans beside it, and the help file and TMP folder the programs want:
// "" or what failed.
inline std::string make(qeltest::Sandbox& box) {
  box.write("qelv.hlp", "$Hqel1\r\nHELP operatora\r\n");
  box.mkdir("TMP");
  return qeltest::inDir(box, [] {
    const std::string b = qelfix::build("kat", "index AU autor 30\nfield 100\nsub a index AU\ndoc\n100 $a Autor\n");
    return b.empty() ? loanstest::makeLoansFile("kat", 8) : b;
  });
}

// The loans file as the engine named it at its creation (its case kept).
inline std::string loansName(const qeltest::Sandbox& box) {
  return box.exists("KAT.JOX") ? "KAT.JOX" : "kat.jox";
}

}  // namespace compressbox
