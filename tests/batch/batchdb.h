// The fixture of the batch tests that run operations on a fixture database:
// the database built and opened with the change log on, the document list,
// the change log read back, the stored documents, and the index audit that
// compares the index with the keys rebuilt from the stored documents.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "batch/GRUMOD1.h"
#include "batchtest.h"
#include "storage/docs/docstest.h"
#include "document/BUFOR.h"
#include "platform/dosfile.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"

namespace batchtest {

class BatchDb : public docstest::DocsTest {
 protected:
  void SetUp() override {
    DocsTest::SetUp();
    DAJAREB(1, 1);
    LISPOL = 0;
    FDlis = -1;
    OczyQ = 0;
    for (int& z : ZMrob) z = -1;
  }
  void TearDown() override {
    if (FDlis >= 0) plat::close_settled(FDlis);
    FDlis = -1;
    DocsTest::TearDown();
  }

  // Builds the database from the fixture text and opens it (for writing
  // by default) with the change log on.
  void build(const std::string& name, const std::string& text, int32_t blockLen = 502, char access = 'w',
             int journal = 0) {
    wsklog = 0;
    ASSERT_EQ(qelfix::build(name, text, blockLen), "");
    num = qelfix::built();
    ASSERT_EQ(qelfix::open(name, access, journal), 0);
    wsklog = 1;
    db = name;
  }
  // Every document of the database into the document list.
  void listAll() {
    LISPOL = 0;
    for (int32_t n : num) LISTA[LISPOL++] = n;
  }
  // The place (1, 2, ...) of a document number among the built ones, 0 for
  // none.
  int place(int32_t n) const { return placeOf(num, n); }
  // The change log: per line its letter and the place of its document.
  std::string log() const { return changeLog(db, num); }
  // Closes the database; the keys of its index against the keys rebuilt
  // from its documents.
  void expectAudit() { batchtest::expectAudit(db, audits); }

  // The texts of the stored document at a place, "" when it cannot be read.
  std::string stored(int at) {
    if (CZYTbaz(0, num[static_cast<size_t>(at - 1)]) != 0) return "";
    std::string s(reinterpret_cast<char*>(BUFOR1), static_cast<size_t>(BUFmy1));
    for (int i = 0; i < OPIdok1.h.count; ++i) s += ";" + std::to_string(OPIdok1.e[i].element);
    return s;
  }

  std::vector<int32_t> num;
  std::string db;
  int audits = 0;
};

}  // namespace batchtest
