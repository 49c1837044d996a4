// The authors of the index-browser tests: the documents of the database the
// browser probe builds (one per entry, in this order) and the headings of
// its authority database.
#pragma once

#include <string>
#include <vector>

namespace indcase {

// 40 distinct headings; "Autor 05" has 3 documents, "Autor 07",
// "Kowalski Jan" and "Nowakowski Piotr" 2 each.
inline std::vector<std::string> authorDocuments() {
  std::vector<std::string> a = {"Abacki Jan", "Adamski"};
  for (int i = 1; i <= 30; ++i) a.push_back(std::string("Autor ") + (i < 10 ? "0" : "") + std::to_string(i));
  for (const char* s : {"Kowalska Jan", "Kowalski Jan", "Mickiewicz zob. Kowalski", "Nowak Anna",
                        "Nowakowski Piotr", "Smith 1990", "Smith 1991", "Zielinski", "Autor 05", "Autor 05",
                        "Autor 07", "Kowalski Jan", "Nowakowski Piotr"})
    a.push_back(s);
  return a;
}

inline const std::vector<std::string> kAuthority = {"Baran Adam", "Kowalski Jan", "Zeromski"};

}  // namespace indcase
