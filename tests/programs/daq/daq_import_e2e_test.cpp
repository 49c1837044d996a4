// DAQ's import end to end: ISO 2709 records (kind 4) written by DAQ's own
// export and by yaz-marcdump read into the database, and read back by
// exporting them again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/fixture.h"
#include "support/e2ehelp.h"
#include "support/harness.h"
#include "tests/programs/qel/isorecord.h"

namespace daq_import_e2e_test {

namespace {

using qeltest::RunResult;
using qeltest::Command;
using qeltest::sh;
using qeltest::typed;
using qeltest::Sandbox;

const char* const kHelp = qeltest::kOperatorHelp;

// A MARC 21 catalogue without links: the leader field LDR (b to g), 001,
// 008 with subfields, data fields with the indicator subfield, Polish
// letters in the database's code page and "~" escapes.
const char* const kCatalogue =
    "field LDR\n"
    "sub b\nsub c\nsub d\nsub e\nsub f\nsub g\n"
    "field 001\nsub a\n"
    "field 008\nsub a\nsub b\nsub c\n"
    "field 100\nsub \\xFC\nsub a\n"
    "field 245\nsub \\xFC\nsub a\nsub b\nsub c\n"
    "field 650\nsub \\xFC\nsub a\n"
    "doc\n"
    "001 $a k1\n"
    "008 $a 240305 $b s $c 1834++++pl+\n"
    "100 $\xFC 1. $a Mickiewicz, Adam.\n"
    "245 $\xFC 10 $a Pan Tadeusz, czyli ostatni zajazd na Litwie / $c Adam Mickiewicz.\n"
    "650 $\xFC .4 $a Poezja polska.\n"
    "650 $\xFC .4 $a Epopeja.\n"
    "doc\n"
    "001 $a k2\n"
    "245 $\xFC 00 $a Księga pierwsza : $b Gospodarstwo.\n"
    "doc\n"
    "001 $a k3\n"
    "245 $\xFC 00 $a Dvo~5r~'ak ~Mżółć~M i ~(Ślęża~) w ~:Odrze.\n";

// Kind 4 in no coding, the range first..last, the end.
std::string exportKeys(const std::string& file, int32_t first, int32_t last) {
  return "\\ENTE \\F4 I \\ENTE " + typed(file) + "\\ENTE T \\F7 " + std::to_string(first) + " \\ENTE " +
         std::to_string(last) + " \\ENTE \\ESC \\F0 \\ENTE \\F0 \\F0";
}

// An import of one kind-4 file with the options given (import kind and
// where errors go).
std::string importKeys(const std::string& file, const std::string& options) {
  return "\\ENTE \\F3 " + options + " I \\ENTE " + typed(file) + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0";
}

class DaqImport : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.write("bazospis", "SYS\nKatalog R kat\n");
    box_.write("daqv.hlp", kHelp);
    box_.mkdir("TMP");
    ASSERT_EQ(qelfix::build(box_.path("kat"), kCatalogue), "");
    numbers_ = qelfix::built();
  }
  Sandbox box_;
  std::vector<int32_t> numbers_;
};

// Kind 4 exported by DAQ, imported as kind 4 and exported again is the
// same file byte for byte: every value, the indicators (blank ones as "."),
// 008's subfields with their "+", the Polish letters and the escapes.
TEST_F(DaqImport, OwnExportReadBackIsByteIdentical) {
  RunResult r = box_.run("DAQ", {"bazospis"}, exportKeys("a.mrc", numbers_[0], numbers_[2]));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string a = box_.read("a.mrc");
  ASSERT_GT(a.size(), 200u);
  r = box_.run("DAQ", {"bazospis"}, importKeys("a.mrc", "P N"));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const int32_t next = numbers_[2] + 1;
  r = box_.run("DAQ", {"bazospis"}, exportKeys("b.mrc", next, next + 2));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("b.mrc"), a);
}

// Two input files in one import: each file's count, and the files read
// one after the other into the database.
TEST_F(DaqImport, TwoFilesInOneImport) {
  RunResult r = box_.run("DAQ", {"bazospis"}, exportKeys("a.mrc", numbers_[0], numbers_[1]));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  r = box_.run("DAQ", {"bazospis"}, exportKeys("c.mrc", numbers_[2], numbers_[2]));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P N I \\ENTE " + typed("a.mrc") + "\\ENTE \\ESC " + typed("c.mrc") +
                                        "\\ENTE");
  EXPECT_TRUE(r.screen_contains("Wprowadzono      1  dokument")) << r.screen_text();
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P N I \\ENTE " + typed("a.mrc") + "\\ENTE");
  EXPECT_TRUE(r.screen_contains("Wprowadzono      2  dokument")) << r.screen_text();
  const int32_t next = numbers_[2] + 1;
  r = box_.run("DAQ", {"bazospis"}, exportKeys("b.mrc", next, next + 5));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("b.mrc"), box_.read("a.mrc") + box_.read("c.mrc") + box_.read("a.mrc"));
}

// A file without an extension in a folder whose name has a dot ("X.BAZ")
// is no database file: the export writes it and the import reads it back.
// A database extension of the name itself is still refused.
TEST_F(DaqImport, AFolderNamedLikeADatabaseFileHoldsExchangeFiles) {
  box_.mkdir("X.BAZ");
  RunResult r = box_.run("DAQ", {"bazospis"}, exportKeys("X.BAZ/dane", numbers_[0], numbers_[2]));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("Niepoprawna nazwa")) << r.screen_text();
  ASSERT_TRUE(box_.exists("X.BAZ/dane")) << r.screen_text();
  r = box_.run("DAQ", {"bazospis"}, exportKeys("a.mrc", numbers_[0], numbers_[2]));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("X.BAZ/dane"), box_.read("a.mrc"));
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P N I \\ENTE " + typed("X.BAZ/dane") + "\\ENTE");
  EXPECT_TRUE(r.screen_contains("Wprowadzono      3  dokument")) << r.screen_text();
  const int32_t next = numbers_[2] + 1;
  r = box_.run("DAQ", {"bazospis"}, exportKeys("b.mrc", next, next + 2));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_EQ(box_.read("b.mrc"), box_.read("a.mrc"));
  r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F4 I \\ENTE " + typed("X.D/kat.Baz") + "\\ENTE");
  EXPECT_TRUE(r.screen_contains("Niepoprawna nazwa")) << r.screen_text();
}

// The records of a file, each up to its record terminator.
std::vector<std::string> records(const std::string& file) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = file.find('\x1D', from)) != std::string::npos; from = at + 1)
    out.push_back(file.substr(from, at + 1 - from));
  return out;
}

// A damaged record between two good ones is reported in the session log
// and skipped; the two good ones are imported as they were.
TEST_F(DaqImport, ADamagedRecordIsReportedAndSkipped) {
  RunResult r = box_.run("DAQ", {"bazospis"}, exportKeys("a.mrc", numbers_[0], numbers_[2]));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::vector<std::string> good = records(box_.read("a.mrc"));
  ASSERT_EQ(good.size(), 3u);
  const std::string& mid = good[1];
  const int len = std::stoi(mid.substr(0, 5));
  const int base = std::stoi(mid.substr(12, 5));
  ASSERT_EQ(static_cast<int>(mid.size()), len);
  struct Damage {
    const char* name;
    std::string record;
  };
  auto with = [&](size_t at, const std::string& bytes) {
    std::string d = mid;
    d.replace(at, bytes.size(), bytes);
    return d;
  };
  char n5[16];
  std::vector<Damage> damages;
  std::snprintf(n5, sizeof n5, "%05d", len + 10);
  damages.push_back({"length too long", with(0, n5)});
  std::snprintf(n5, sizeof n5, "%05d", len - 10);
  damages.push_back({"length too short", with(0, n5)});
  damages.push_back({"length not a number", with(0, "0x0")});
  damages.push_back({"base address past the end", with(12, "99999")});
  damages.push_back({"base address inside the leader", with(12, "00010")});
  // The last directory entry: tag, 4 digits of length, 5 of start.
  damages.push_back({"directory entry past the end", with(base - 1 - 12 + 3, "9999")});
  damages.push_back({"field start past the end", with(base - 1 - 5, "99999")});
  damages.push_back({"directory terminator missing", with(base - 1, "x")});
  damages.push_back({"field terminator missing", with(len - 2, "x")});
  damages.push_back({"record terminator missing", with(len - 1, "x")});
  damages.push_back({"cut in the directory", mid.substr(0, 30) + "\x1D"});
  int32_t next = numbers_[2] + 1;
  for (const Damage& d : damages) {
    box_.write("d.mrc", good[0] + d.record + good[2]);
    box_.write("qel.log", "");
    r = box_.run("DAQ", {"bazospis"}, importKeys("d.mrc", "P R"));
    EXPECT_EQ(r.exit_code, 0) << d.name << "\n" << r.screen_text();
    // Said with the damaged record's place in the file.
    EXPECT_NE(box_.read("qel.log").find(qelfix::mz("Niepoprawna postać danych: rekord nr 2")), std::string::npos)
        << d.name << "\n" << box_.read("qel.log");
    // The two good records and nothing after them.
    const std::string out = "b" + std::to_string(next) + ".mrc";
    r = box_.run("DAQ", {"bazospis"}, exportKeys(out, next, next + 2));
    EXPECT_EQ(box_.read(out), good[0] + good[2]) << d.name;
    next += 2;
  }
}

// A last record cut short by the file's end is said with its place in
// the file, by kind 4 and by USMARC, and not stored; the run ends at the
// message.
TEST_F(DaqImport, ACutLastRecordIsNamed) {
  RunResult r = box_.run("DAQ", {"bazospis"}, exportKeys("a.mrc", numbers_[0], numbers_[1]));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string a = box_.read("a.mrc");
  const size_t second = a.find('\x1D') + 1;
  ASSERT_LT(second + 40, a.size());
  box_.write("cut.mrc", a.substr(0, a.size() - 10));
  for (const char kind : {'I', 'U'}) {
    SCOPED_TRACE(kind);
    r = box_.run("DAQ", {"bazospis"},
                 "\\ENTE \\F3 P R " + std::string(1, kind) + " \\ENTE " + typed("cut.mrc") + "\\ENTE ");
    EXPECT_EQ(r.exit_code, qeltest::kKeysUsedUp) << r.screen_text();
    EXPECT_TRUE(r.screen_contains("Ostatni dokument w danych ucięty, w bazie pominięty: rekord nr 2"))
        << r.screen_text();
  }
}

// Records that yaz-marcdump wrote from MARCXML: the data fields come back
// as yaz-marcdump shows the originals; a control field goes into its first
// subfield; an unknown tag and an unknown code are left out.
TEST_F(DaqImport, RecordsWrittenByYaz) {
  // The leaders say MARC-8 (position 09 blank): kind 4 takes the bytes as
  // they are, and refuses a record that says Unicode.
  box_.write("y.xml",
             "<collection xmlns=\"http://www.loc.gov/MARC21/slim\">"
             "<record><leader>00000nam  2200000 a 4500</leader>"
             "<controlfield tag=\"001\">y1</controlfield>"
             "<datafield tag=\"100\" ind1=\"1\" ind2=\" \"><subfield code=\"a\">Prus, Boleslaw.</subfield></datafield>"
             "<datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><subfield code=\"a\">Lalka /</subfield>"
             "<subfield code=\"c\">Boleslaw Prus.</subfield><subfield code=\"z\">dropped</subfield></datafield>"
             "<datafield tag=\"500\" ind1=\" \" ind2=\" \"><subfield code=\"a\">unknown</subfield></datafield>"
             "</record>"
             "<record><leader>00000nam  2200000 a 4500</leader>"
             "<controlfield tag=\"001\">y2</controlfield>"
             "<datafield tag=\"650\" ind1=\" \" ind2=\"4\"><subfield code=\"a\">Powiesc.</subfield></datafield>"
             "</record></collection>");
  Command c = sh(box_, "yaz-marcdump -i marcxml -o marc y.xml > y.mrc");
  ASSERT_EQ(c.status, 0) << c.out;
  RunResult r = box_.run("DAQ", {"bazospis"}, importKeys("y.mrc", "P N"));
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const int32_t next = numbers_[2] + 1;
  r = box_.run("DAQ", {"bazospis"}, exportKeys("b.mrc", next, next + 1));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  c = sh(box_, "yaz-marcdump -i marc -o line b.mrc");
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(c.out.find("arning"), std::string::npos) << c.out;
  for (const char* line : {"001    $a y1", "100 1  $a Prus, Boleslaw.", "245 10 $a Lalka / $c Boleslaw Prus.",
                           "001    $a y2", "650  4 $a Powiesc."})
    EXPECT_NE(c.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << c.out;
  EXPECT_EQ(c.out.find("dropped"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("unknown"), std::string::npos) << c.out;
}

// The kind menu: letters choose, the arrows move the highlight in the
// menu's order (Down 6 to 11, Right 11 to 12, Right 9 to 5), Home and End
// take the first and the last; Enter keeps the highlighted kind and goes on
// to its input.
TEST_F(DaqImport, TheKindMenu) {
  struct Case {
    const char* keys;
    const char* name;
  };
  const Case cases[] = {
      {"T", "GORVEX"},
      {"\\F3 P N U \\F3 P N \\ENTE", "USMARC"},  // the kind chosen before is offered first
      {"\\F3 P N U \\F3 P N \\STD \\ENTE", "GORVEX"},
      {"\\F3 P N U \\F3 P N \\STD \\STP \\ENTE", "XML"},
      {"\\F3 P N C \\F3 P N \\STP \\ENTE", "dBASE"},
      {"\\F3 P N \\END \\ENTE", "XML"},
      {"\\F3 P N \\HOME \\ENTE", "TUVO"},
      {"\\F3 P N \\HOME \\STG \\ENTE", "XML"},
      {"\\F3 P N Z \\F3 P N \\STL \\ENTE", "USMARC"},
  };
  for (const Case& c : cases) {
    std::string keys = std::string("\\ENTE ") + c.keys;
    if (keys.find("\\F3") == std::string::npos) keys = "\\ENTE \\F3 P N " + std::string(c.keys);
    // Each earlier choice is left at its kind's first question.
    std::string run;
    for (size_t at = 0, next; at < keys.size(); at = next) {
      next = keys.find("\\F3", at + 1);
      if (next == std::string::npos) next = keys.size();
      run += keys.substr(at, next - at);
      // A kind with its reader: the mask's Enter, then Enter leaves the
      // file prompt (U) or the coding question (Z), F10 the CD ROM one.
      const char last = keys[keys.find_last_not_of(' ', next - 1)];
      if (next != keys.size()) run += last == 'U' || last == 'Z' ? "\\ENTE \\ENTE " : last == 'C' ? "\\ENTE \\F0 " : "\\ENTE \\ESC ";
    }
    run += " \\ENTE";
    const RunResult r = box_.run("DAQ", {"bazospis"}, run);
    EXPECT_NE(r.row(6).find(std::string("Import danych  ") + c.name), std::string::npos) << c.keys << "\n" << r.screen_text();
    // Every kind has its reader now: none ends at the message of a kind
    // still to come.
    EXPECT_FALSE(r.screen_contains("Ten rodzaj importu")) << c.keys << "\n" << r.screen_text();
  }
}

// A CD ROM import asks first whether the data are text or USMARC: its row
// says that Enter gives the import up, within the 80 columns, and Enter
// does give it up; T goes on to the text's first field.
TEST_F(DaqImport, TheCdRomKindQuestionSaysEnterGivesUp) {
  const std::string toQuestion = "\\ENTE \\F3 P N C \\ENTE";
  const char* const question = "Dane tekstowe (T), USMARC - stała lub zmienna długość (Z), Enter = rezygnacja";
  RunResult asked = box_.run("DAQ", {"bazospis"}, toQuestion);
  EXPECT_EQ(asked.exit_code, plat::kExitKeysExhausted) << asked.screen_text();
  EXPECT_EQ(asked.row(12), question) << asked.screen_text();
  RunResult enter = box_.run("DAQ", {"bazospis"}, toQuestion + " \\ENTE");
  EXPECT_FALSE(enter.screen_contains("Dane tekstowe")) << enter.screen_text();
  EXPECT_FALSE(enter.screen_contains("Import danych")) << enter.screen_text();
  RunResult text = box_.run("DAQ", {"bazospis"}, toQuestion + " T");
  EXPECT_EQ(text.row(12), std::string(question) + " T") << text.screen_text();
  EXPECT_TRUE(text.screen_contains("Podaj nazwę pola rozpoczynającego nowy dokument")) << text.screen_text();
}

// A MELVAN file (kind 8) imported: its records exported again as kind 4
// hold the values with the "@" codes turned into Polish letters.
TEST_F(DaqImport, MelvanFile) {
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
  };
  auto rec = [&](const std::vector<std::pair<int, std::string>>& fields) {
    std::string dir, data;
    for (const auto& [tag, d] : fields) {
      dir += le(static_cast<uint32_t>(tag), 2) + le(0, 2) + le(static_cast<uint32_t>(d.size()), 2);
      data += d;
    }
    const uint32_t offset = 18 + static_cast<uint32_t>(dir.size());
    return le(1, 2) + le(0, 2) + le(offset + static_cast<uint32_t>(data.size()), 4) + le(0, 4) + le(offset, 2) +
           le(static_cast<uint32_t>(fields.size()), 2) + le(0, 2) + dir + data;
  };
  box_.write("m.dat", std::string(64, '\0') + rec({{1, "m1"}, {245, "10^aKsi@8ega ^cPrus."}}) +
                          rec({{1, "m2"}, {650, " 4^aPowie@/s@1c."}}) + "\xFF\xFF");
  RunResult r = box_.run("DAQ", {"bazospis"}, "\\ENTE \\F3 P N O \\ENTE " + typed("m.dat") + "\\ENTE \\ESC \\ESC \\F0 \\F0 \\F0");
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  const int32_t next = numbers_[2] + 1;
  r = box_.run("DAQ", {"bazospis"}, exportKeys("b.mrc", next, next + 2));
  ASSERT_EQ(r.exit_code, 0) << r.screen_text();
  const std::string out = box_.read("b.mrc");
  EXPECT_NE(out.find("  \x1F" "am1\x1E"), std::string::npos) << out;
  // Mazovia ę (0x91); "/s" is no code of the table, "1" is an acute accent.
  EXPECT_NE(out.find("10\x1F" "aKsi\x91ga\x1F" "cPrus.\x1E"), std::string::npos) << out;
  EXPECT_NE(out.find(" 4\x1F" "aPowie@/s~'c.\x1E"), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_EQ(records(out).size(), 2u) << out;
}

// What an import drops because the mask does not know it is counted on
// the screen beside the count of documents, with where its list is, under
// each error reporting.  The input drops five things by hand: the
// indicators of 100 (its structure has no indicator subfield), 245 $b,
// 650 twice and 500 once; both records are stored.  The line stays for the
// question of the next input file, and a next file that drops nothing
// shows none.
TEST(DaqImportDropped, CountedOnTheScreenWithWhereTheListIs) {
  const std::string dropping =
      isotest::record({{"001", "p1"},
                       {"100", isotest::field("1 ", "$aAutor")},
                       {"245", isotest::field("10", "$aTytul$bPod")},
                       {"650", isotest::field(" 4", "$aTemat")}},
                      "am", ' ') +
      isotest::record({{"001", "p2"},
                       {"245", isotest::field("10", "$aDrugi")},
                       {"650", isotest::field(" 4", "$aInny")},
                       {"500", isotest::field("  ", "$aUwaga")}},
                      "am", ' ');
  const std::string clean = isotest::record({{"001", "p3"}, {"245", isotest::field("10", "$aTrzeci")}}, "am", ' ');
  const std::string prefix = "Pominięto pól, podpól i wskaźników spoza maski: 5";
  const std::vector<std::string> listed = {
      "W danych występuje niedozwolone podpole:  100 / wskaźniki (razy: 1)",
      "W danych występuje niedozwolone podpole:  245 / b (razy: 1)",
      "W danych występuje niedozwolone pole:  650 (razy: 2)",
      "W danych występuje niedozwolone pole:  500 (razy: 1)"};
  struct Case {
    const char* reporting;
    const char* where;
    bool logged, boxed;
  } cases[] = {
      {"R", "; wykaz w qel.log", true, false},
      {"E", "; wykaz na ekranie", false, true},
      {"N", "; bez wykazu (wybrano N)", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reporting);
    Sandbox box;
    box.write("bazospis", "SYS\nKatalog R kat\n");
    box.write("daqv.hlp", kHelp);
    box.mkdir("TMP");
    ASSERT_EQ(qelfix::build(box.path("kat"), "field 001\nsub a\nfield 100\nsub a\nfield 245\nsub \\xFC\nsub a\n"
                                             "doc\n001 $a k0\n"),
              "");
    box.write("d.mrc", dropping);
    box.write("c.mrc", clean);
    const std::string start = "\\ENTE \\F3 P " + std::string(c.reporting) + " I \\ENTE " + typed("d.mrc") + "\\ENTE ";
    // At the count of documents.
    RunResult r = box.run("DAQ", {"bazospis"}, start);
    EXPECT_EQ(r.row(24).rfind("Wprowadzono      2  dokumentów", 0), 0u) << r.screen_text();
    EXPECT_EQ(r.row(16), prefix + c.where) << r.screen_text();
    // After it: the list in a box (E), then the question of the next file.
    const std::string afterCount = c.boxed ? "\\ESC " : "";
    if (c.boxed) {
      r = box.run("DAQ", {"bazospis"}, start + afterCount);
      for (const std::string& l : listed) EXPECT_TRUE(r.screen_contains(l)) << l << "\n" << r.screen_text();
    }
    r = box.run("DAQ", {"bazospis"}, start + afterCount + "\\ESC ");
    EXPECT_TRUE(r.screen_contains("Nazwa zbioru do importu")) << r.screen_text();
    EXPECT_EQ(r.row(16), prefix + c.where) << r.screen_text();
    // A next file that drops nothing: no line at its count.
    r = box.run("DAQ", {"bazospis"}, start + afterCount + "\\ESC " + typed("c.mrc") + "\\ENTE ");
    EXPECT_EQ(r.row(24).rfind("Wprowadzono      1  dokumentów", 0), 0u) << r.screen_text();
    EXPECT_EQ(r.row(16), "") << r.screen_text();
    // The list in the log with R alone.
    const std::string log = box.exists("qel.log") ? box.read("qel.log") : "";
    for (const std::string& l : listed)
      EXPECT_EQ(log.find(qelfix::mz(l.c_str())) != std::string::npos, c.logged) << l << "\n" << log;
  }
}

}  // namespace

}  // namespace daq_import_e2e_test
