// The fixture of the administrator's tests: the loans test's scratch
// directory and loans file, filled with a small loans section, and the two
// databases as a table of identifiers and document numbers.
#pragma once

#include <map>
#include <vector>
#include <string>

#include "loans/admin/ADM.h"
#include "loans/lib/loanstest.h"

namespace admtest {

// Books B1-B5 are documents 5-9, readers C1-C4 documents 5-8.
//   B1 lent to C1 today for 30 days; B2 to C2 (overdue); B3 to C4; B5 to
//   C3 open-ended; B2 reserved by C1 and C4; B4 lent to C1 and returned
//   today; a visit of C4.
extern const char* const kSection;
// The dump of the loans file kSection leaves.
extern const char* const kDump;

class AdmTest : public loanstest::LoansTest {
 protected:
  void SetUp() override;

  // The databases: identifier text -> document number.
  std::map<std::string, int32_t> books, readers;
  loans::AdmBazy bazy();
  // Deletes one entry by its key texts (identifiers coded) and reference.
  void drop(const char* sym, const std::string& key, int32_t ref);
};

}  // namespace admtest

namespace admtest {

// The dump without the entries whose lines contain any of the texts, the
// key counts of the index heads following.
std::string without(const std::string& dump, const std::vector<std::string>& texts);
// The dump with one text replaced (it must be there).
std::string with(std::string dump, const std::string& from, const std::string& to);
// Relabelled copies, whatever title they belong to: each old identifier
// of the moves (from, to) stands in the previous-identifier subfield of
// the copy that carries the new one.
loans::AdmPoprzedni relabelled(std::vector<std::pair<std::string, std::string>> moves);

}  // namespace admtest
