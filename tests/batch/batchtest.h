// Helpers of the in-process batch tests on fixture databases: the index
// audit after a run and an index search set up as the criteria editor
// leaves it.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "audit.h"
#include "console/KODUJ.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "retrieval/CZYKRY.h"
#include "retrieval/SZU.h"
#include "platform/dosfile.h"
#include "storage/BAZAD.h"
#include "storage/blockfile.h"
#include "storage/storetest.h"
#include "storage/docs/docstest.h"
#include "tests/support/fixture.h"

namespace batchtest {

// The place (1 on) of a document number among the numbers built, 0 for
// none.
inline int placeOf(const std::vector<int32_t>& num, int32_t n) {
  for (size_t k = 0; k < num.size(); ++k)
    if (num[k] == n) return static_cast<int>(k) + 1;
  return 0;
}

// The change log of the database `db`: per line its letter and the place of
// its document.
inline std::string changeLog(const std::string& db, const std::vector<int32_t>& num) {
  std::string s;
  for (const std::string& l : docstest::lines(db + ".log")) {
    if (!s.empty()) s += ' ';
    s += docstest::logLetter(l);
    if (docstest::logNumber(l)) s += std::to_string(placeOf(num, docstest::logNumber(l)));
  }
  return s;
}

// Closes the database `db` (open in slot 0); the keys of its index against
// the keys rebuilt from its documents, in a scratch database named by the
// running count `audits`.
inline void expectAudit(const std::string& db, int& audits) {
  expectAudit(db, "odbud" + std::to_string(++audits), true);
}

// An index search for the documents whose key in index 1 is `name`, from
// the first document on.
inline void searchIndex1(const std::string& name) {
  wsklub = 0;
  std::memset(KRYT, 0, sizeof KRYT);
  KRYTileU(1);
  KRYnew(0, 0, DAJopiI(1), '=', ' ');
  int start = 0;
  KODt0(reinterpret_cast<const uint8_t*>(name.data()), &start, static_cast<int>(name.size()), KRYval(0), kKrytTyped, 1,
        0);
  MOVkry1();
  nrdok = 1;
  KIERsz = 1;
}

// The next write of a block of slot 0's document file fails (a full disk)
// until storetest::removeFaults().  The file is known by its name, as a
// run opens it again (the write access without a journal takes one for
// its run, the files' headers written as they commit and open): the write
// that fails is the first one longer than a header's 128 bytes.
struct FailedDocumentWrite {
  std::string file;  // the document file's name
  bool armed = false;
};
inline FailedDocumentWrite& failedDocumentWrite() {
  static FailedDocumentWrite f;
  return f;
}
inline int failDocumentWrite(plat::FileOp op, int handle, uint32_t count, uint32_t*) {
  FailedDocumentWrite& f = failedDocumentWrite();
  if (op != plat::FileOp::Write || !f.armed || count <= 128 || storetest::handleName(handle) != f.file) return 0;
  f.armed = false;
  return ENOSPC;
}
inline void failNextDocumentWrite() {
  const int idx = SZUFD(id[0][0]);
  ASSERT_GE(idx, 0);
  FailedDocumentWrite& f = failedDocumentWrite();
  f.file = storetest::handleName(metrpo[idx].handle);
  ASSERT_FALSE(f.file.empty());
  f.armed = true;
  plat::set_fault_injector(failDocumentWrite);
}

}  // namespace batchtest
