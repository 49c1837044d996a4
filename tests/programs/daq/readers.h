// What the end-to-end tests of DAQ's import readers share: the sandbox with
// a fixture catalogue, the keys of one import, the stored documents as
// lines, and the index audit after the import.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/BUFOR.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/description.h"
#include "support/e2ehelp.h"
#include "support/fixture.h"
#include "support/harness.h"
#include "tests/batch/audit.h"

namespace daqread {

using qeltest::RunResult;
using qeltest::Sandbox;
using qeltest::typed;

// The keys of one import into the database of the list: the options
// (import kind and error reporting), the kind's letter, the mask (Enter),
// the kind's own answers before the file, the file, the answers after it;
// then the file prompt cancelled and DAQ left.
inline std::string importKeys(const std::string& options, char kind, const std::string& before,
                              const std::string& file, const std::string& after) {
  return "\\ENTE \\F3 " + options + " " + std::string(1, kind) + " \\ENTE " + before + typed(file) + "\\ENTE " +
         after + "\\ESC \\ESC \\F0 \\F0 \\F0";
}

// The stored documents of a database from the number `from` on, as lines
// "field/subfield=text" (texts in the database's bytes), each document
// ended by "--".
inline std::vector<std::string> documents(const std::string& path, int32_t from) {
  std::vector<std::string> out;
  if (qelfix::open(path, 'r') != 0) return {"not opened"};
  int32_t field = -1;
  int misses = 0;
  for (int32_t n = from; misses < 64; ++n) {
    if (CZYTbaz(0, n) != 0) {
      ++misses;
      continue;
    }
    misses = 0;
    for (int i = 0; i < OPIdok1.h.count; ++i) {
      const int e = OPIdok1.e[i].element;
      std::string name(OPInaz.el[e].name, OPInaz.el[e].nameLen);
      if (!(OPIstr.el[e].flags & kElemSubfield)) {
        field = e;
        continue;
      }
      const unsigned char* t = BUFOR1 + OPIdok1.e[i].position;
      int k = 0;
      while (t[k] != kTextEnd) ++k;
      std::string f(OPInaz.el[field].name, OPInaz.el[field].nameLen);
      out.push_back(f + "/" + name + "=" + std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(k)));
    }
    out.push_back("--");
  }
  qelfix::close();
  return out;
}

// The ISO 2709 records of a file (each up to its record terminator).
inline std::vector<std::string> records(const std::string& file) {
  std::vector<std::string> out;
  for (size_t from = 0, at; (at = file.find('\x1D', from)) != std::string::npos; from = at + 1)
    out.push_back(file.substr(from, at + 1 - from));
  return out;
}

// The data of field `tag` of a record (its terminator left out), by the
// directory; "(no tag)" when the record has no such field.
inline std::string field(const std::string& rec, const std::string& tag) {
  const size_t base = std::stoul(rec.substr(12, 5));
  for (size_t at = 24; at + 12 <= base && rec[at] != '\x1E'; at += 12) {
    if (rec.compare(at, 3, tag) != 0) continue;
    const size_t len = std::stoul(rec.substr(at + 3, 4)), start = std::stoul(rec.substr(at + 7, 5));
    return rec.substr(base + start, len - 1);
  }
  return "(no " + tag + ")";
}

// Lines given in UTF-8 as the database's bytes.
inline std::vector<std::string> mzLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(qelfix::mz(l));
  return out;
}

// The sandbox with the list entry "Katalog" for the database kat built from
// the text, the help file and the work directory.
class ReaderTest : public ::testing::Test {
 protected:
  void make(const std::string& catalogue) {
    box_.write("bazospis", "SYS\nKatalog R kat\n");
    box_.write("daqv.hlp", qeltest::kOperatorHelp);
    box_.mkdir("TMP");
    ASSERT_EQ(qelfix::build(box_.path("kat"), catalogue), "");
    next_ = qelfix::built().back() + 1;
  }
  // kat built again from the text in place of the last import's, the
  // reader's file as in.dat and qel.log emptied.
  void remake(const std::string& catalogue, const std::string& file) {
    qeltest::sh(box_, "rm -f KAT.* kat.*");
    make(catalogue);
    box_.write("in.dat", file);
    box_.write("qel.log", "");
  }
  // The documents the import added (numbered after the built ones).
  std::vector<std::string> added() { return documents(box_.path("kat"), next_); }
  // The index of kat holds exactly the keys of its documents.
  void audit() {
    qeltest::inDir(box_, [&] {
      EXPECT_EQ(qelfix::open("kat", 'r'), 0);
      batchtest::expectAudit("kat", "audit", true);
      return 0;
    });
  }
  Sandbox box_;
  int32_t next_ = 0;
};

}  // namespace daqread
