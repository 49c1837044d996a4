// The index audit of the batch tests: after a run, the index of the
// database must hold exactly the keys rebuilt from its stored documents.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace batchtest {

// Closes slot 0 (the database `db`) and compares the keys of its index with
// those rebuilt from its documents in the scratch database `scratch`; with
// `someKeys` the rebuilt index must not be empty (the audit compares
// something).
inline void expectAudit(const std::string& db, const std::string& scratch, bool someKeys = false) {
  qelfix::close();
  ASSERT_EQ(qelfix::open(db, 'r'), 0);
  const std::vector<qelfix::Key> stored = qelfix::dumpIndexes();
  qelfix::close();
  const std::vector<qelfix::Key> rebuilt = qelfix::rebuiltKeys(db, scratch);
  if (someKeys) {
    ASSERT_FALSE(rebuilt.empty());
  }
  EXPECT_EQ(stored, rebuilt);
}

}  // namespace batchtest
