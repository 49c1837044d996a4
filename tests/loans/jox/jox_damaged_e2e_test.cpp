// The desk and the compression after GOZ on a damaged loans file: each
// damage of the standard fixture's kat.jox goes through GOZ (answering T,
// answering N, and as a night job without a terminal), then a desk tries
// to lend a copy already lent (Ż-101, lent to C1, to C2), to take the
// return of Ż-102 from C2 and to reserve Ż-101 for C4, and JOXADM
// compresses the file.  Whatever GOZ left, no copy is ever lent twice and
// no compression says "poprawnie" with an entry gone: on a file whose
// indexes are whole the desk works as ever (the lent copy refused with
// 0585), on one that is not each operation changes nothing, says 0755
// (the loans: JOXADM's check), 0757 (the reservations: GOZ) or 0760 (the
// history: GOZ) and
// the run ends with 1, and the compression refuses, ends with 1 and
// leaves the file as it was.  LAX, whose statistics count documents and
// never read the loans, makes its statistic over each file alike.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "loans/jox/joxe2e.h"
#include "loans/lib/joxdump.h"
#include "loans/lib/standardset.h"
#include "support/harness.h"

namespace jox_damaged_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

// The standard fixture built once; each case starts from its files.
class Fixture {
 public:
  Fixture() {
    joxe2e::standardFixture(box_);
    for (const std::string& f : box_.files())
      if (f != "TMP") files_[f] = box_.read(f);
    name_ = files_.count("KAT.JOX") ? "KAT.JOX" : "kat.jox";
  }
  const std::string& name() const { return name_; }
  const std::string& loansFile() const { return files_.at(name_); }
  void into(Sandbox& box, const std::string& loans) const {
    box.mkdir("TMP");
    for (const auto& [f, content] : files_) box.write(f, f == name_ ? loans : content);
  }

 private:
  Sandbox box_;
  std::string name_;
  std::map<std::string, std::string> files_;
};

using joxe2e::block;
using joxe2e::entryOf;
using joxe2e::i32;
using joxe2e::put32;

// The damages, each on the sound file's bytes.
struct Damage {
  const char* name;
  // Whether GOZ answering T leaves the indexes whole: it sets a count
  // right to its tree's; a broken tree it empties beside a sound twin
  // (which then refills it only through JOXADM's check) or leaves.
  bool wholeAfterT;
  // The index left not whole otherwise: its message (0755 the loans, 0757
  // the reservations, 0760 the history).
  int message;
  // Left as it is, met by the desk as soon as it shows a lent copy (the
  // copy's loan cannot be looked up): refused there.
  bool early;
  std::function<void(std::string&)> make;
};

// The first key of index sym's root page given a first byte above every
// identifier's code: the page's keys out of order (one key byte of the
// root changed).
void rootKeyByte(std::string& jox, const char* sym) {
  const size_t e = entryOf(jox, sym);
  const size_t page = block(i32(jox, e)) + 10;
  // The page's head of 12 bytes, then slot 0: its left child, its
  // reference, its key.
  jox[page + 12 + 8] = '\x7F';
}

const std::vector<Damage>& damages() {
  static const std::vector<Damage> d = {
      {"lw root key byte", false, 755, false, [](std::string& j) { rootKeyByte(j, "LW"); }},
      {"lw count 0, tree whole", true, 755, false, [](std::string& j) { put32(j, entryOf(j, "LW") + 4, 0); }},
      {"lw count one bit", true, 755, false,
       [](std::string& j) { put32(j, entryOf(j, "LW") + 4, i32(j, entryOf(j, "LW") + 4) ^ 1); }},
      {"lw root gone, count kept", false, 755, true, [](std::string& j) { put32(j, entryOf(j, "LW"), 0); }},
      {"pw root key byte", false, 755, false, [](std::string& j) { rootKeyByte(j, "PW"); }},
      {"pr count 0, tree whole", true, 757, false, [](std::string& j) { put32(j, entryOf(j, "PR") + 4, 0); }},
      {"st count 0, tree whole", true, 760, false, [](std::string& j) { put32(j, entryOf(j, "ST") + 4, 0); }},
  };
  return d;
}

std::string desk(const std::string& book, const std::string& reader) {
  return joxe2e::kOpen + " D \\ESC " + book + " \\ENTE \\TBL \\ESC " + reader + " \\ENTE \\TBL ";
}

// The lines of the dump that mention a text.
int count(const std::string& dump, const std::string& text) {
  int n = 0;
  for (size_t at = dump.find(text); at != std::string::npos; at = dump.find(text, at + 1)) ++n;
  return n;
}

TEST(JoxDamaged, AfterGozNoCopyIsLentTwiceAndNoCompressionLosesAnEntry) {
  const Fixture fix;
  struct Answer {
    const char* name;
    bool terminal;
    const char* keys;
  };
  const Answer answers[] = {{"T", true, "T T T T T T T T T T T T"},
                            {"N", true, "N N N N N N N N N N N N"},
                            {"night", false, ""}};
  for (const Damage& d : damages()) {
    for (const Answer& a : answers) {
      // N leaves every damage as the night job does: one row of it.
      if (a.name[0] == 'N' && std::string(d.name) != "lw root key byte") continue;
      SCOPED_TRACE(std::string(d.name) + ", GOZ " + a.name);
      Sandbox box;
      std::string jox = fix.loansFile();
      d.make(jox);
      fix.into(box, jox);
      RunOptions g;
      g.headless = a.terminal;
      const RunResult goz = box.run("GOZ", {"kat", "/N", "/P", "/D"}, a.keys, g);
      const bool whole = a.name[0] == 'T' && d.wholeAfterT;
      // A file left not whole is never said repaired.
      if (!whole) {
        EXPECT_NE(goz.exit_code, 0) << goz.screen_text();
      }
      const std::string refusal =
          d.message == 755   ? "Indeksy wypożyczeń niespójne - wykonaj sprawdzenie zapisów w programie JOXADM"
          : d.message == 757 ? "Indeksy rezerwacji niespójne - napraw zbiór wypożyczeń programem GOZ"
                             : "Indeks historii wypożyczeń błędny - napraw zbiór wypożyczeń programem GOZ";

      // The lend of a lent copy: refused, as lent or as not whole; the
      // keys of a whole lend after F8, the message they wait at, then
      // (another run) the message answered and the program left: a
      // refusal for a file not whole ends the run with 1.
      // Each run's keys end where its message waits: at the operation's
      // key, or, for damage the desk meets as soon as it shows a lent
      // copy (early), at the copy found.
      const auto run = [&](const std::string& keys) { return box.run("JOX", {"bazospis"}, keys, joxe2e::clock()); };
      const auto refused = [&](const RunResult& r) {
        EXPECT_EQ(r.message_row().find(refusal), 0u) << r.screen_text();
      };
      // (GOZ answering T sets such a count to its tree's: then the sides
      // disagree, met at the operation.)
      const bool early = d.early && a.name[0] != 'T';
      if (!whole && early) refused(run(joxe2e::kOpen + " D \\ESC Ż-101 \\ENTE"));

      // The lend of a lent copy: refused, as lent or as not whole; then
      // (another run) the message answered and the program left: a
      // refusal for a file not whole ends the run with 1.
      const std::string lendKeys = desk("Ż-101", "C2") + "\\F8 \\ENTE \\ENTE";
      const std::string beforeLend = loanstest::dumpJox(box.path(fix.name()));
      const RunResult lend = run(lendKeys);
      const RunResult lendEnd = run(lendKeys + " \\ESC \\FC0 \\F0 \\F0");
      const std::string afterLend = loanstest::dumpJox(box.path(fix.name()));
      EXPECT_EQ(afterLend, beforeLend) << lend.screen_text();
      EXPECT_EQ(count(afterLend, "reader=\"C2\" book=\"Ż 101\""), 0) << afterLend;
      EXPECT_LE(count(afterLend, "  book=\"Ż 101\" ref="), 1) << afterLend;
      if (whole) {
        EXPECT_NE(lend.message_row().find("Ten egzemplarz jest wypożyczony"), std::string::npos) << lend.screen_text();
        EXPECT_EQ(lendEnd.exit_code, 0) << lendEnd.screen_text();
      } else {
        if (!early) refused(lend);
        EXPECT_EQ(lendEnd.exit_code, 1) << lendEnd.screen_text();
      }

      // The return of Ż-102 by C2: done on a whole file, else refused.
      const std::string beforeReturn = afterLend;
      const RunResult ret = run(desk("Ż-102", "C2") + "\\F7 T");
      const std::string afterReturn = loanstest::dumpJox(box.path(fix.name()));
      if (whole) {
        EXPECT_EQ(count(afterReturn, "reader=\"C2\" book=\"Ż 102\""), 0) << afterReturn;
        EXPECT_EQ(count(afterReturn, "return=240305 book=\"Ż 102\" reader=\"C2\""), 1) << afterReturn;
      } else {
        EXPECT_EQ(afterReturn, beforeReturn) << ret.screen_text();
        if (!early) refused(ret);
      }

      // The reservation of Ż-101 by C4: it needs no history, so a damaged
      // history does not stop it.
      const bool reserves = whole || d.message == 760;
      const RunResult res = run(desk("Ż-101", "C4") + "R \\ENTE");
      const std::string afterRes = loanstest::dumpJox(box.path(fix.name()));
      if (reserves) {
        EXPECT_EQ(count(afterRes, "reader=\"C4\" book=\"Ż 101\""), 1) << afterRes << res.screen_text();
      } else {
        EXPECT_EQ(afterRes, afterReturn) << res.screen_text();
        if (!early) refused(res);
      }

      // LAX counts documents and never reads the loans: its statistic of
      // the books by their titles' first letters is made whatever the
      // loans file holds, and that file is left as it was.
      box.write("laxv.hlp", "$Hstb\r\nHELP statystyki\r\n");
      const std::string beforeLax = box.read(fix.name());
      const RunResult lax = box.run(
          "LAX", {"bazospis"},
          "\\ENTE S N 2 4 5 \\ENTE a \\ENTE 1 \\ENTE 1 \\ENTE \\ENTE N D w y n i k \\ENTE \\F0 \\F0 \\F0",
          joxe2e::clock());
      EXPECT_EQ(lax.exit_code, 0) << lax.screen_text();
      EXPECT_NE(box.read("wynik.wyn").find("  RAZEM"), std::string::npos) << lax.screen_text();
      EXPECT_TRUE(box.read(fix.name()) == beforeLax) << "LAX changed the loans file";

      // The compression of every entry, put in place: done whole, or
      // refused with the file as it was.
      const std::string beforeCompress = box.read(fix.name());
      const std::string entries = loanstest::dumpJox(box.path(fix.name()));
      const RunResult comp = box.run("JOXADM", {"bazospis"}, "\\ENTE a b 1 2 A M K T T \\ESC \\ESC \\F0 \\F0 \\F0 \\F0",
                                     joxe2e::clock());
      if (comp.exit_code == 0) {
        EXPECT_TRUE(whole) << comp.screen_text();
        EXPECT_EQ(loanstest::dumpJox(box.path(fix.name())), entries) << "an entry gone";
      } else {
        EXPECT_FALSE(whole) << comp.screen_text();
        EXPECT_EQ(comp.exit_code, 1) << comp.screen_text();
        EXPECT_TRUE(box.read(fix.name()) == beforeCompress) << "the file changed";
        EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX"));
      }
    }
  }
}

// The refusal a damage gets from an operation that reads the index.
std::string refusalOf(int message) {
  return message == 755   ? "Indeksy wypożyczeń niespójne - wykonaj sprawdzenie zapisów w programie JOXADM"
         : message == 757 ? "Indeksy rezerwacji niespójne - napraw zbiór wypożyczeń programem GOZ"
                          : "Indeks historii wypożyczeń błędny - napraw zbiór wypożyczeń programem GOZ";
}

// A group return on a loans file that is not whole: its first return is
// refused (0755, 0757 or 0760 as the damage is), and the run ends there
// with its queued keys dropped: the desk waits at the refusal for the
// operator, asks no question of the run again and opens no other dialog;
// the operator's Esc answers it, the desk is left, and the run ends with
// 1.  No loan is returned and the log says nothing.
TEST(JoxDamaged, AGroupReturnRefusedEndsItsRunAndDropsItsKeys) {
  const Fixture fix;
  for (const Damage& d : damages()) {
    if (d.early) continue;
    SCOPED_TRACE(d.name);
    Sandbox box;
    std::string jox = fix.loansFile();
    d.make(jox);
    fix.into(box, jox);
    joxe2e::writeList(box, "Ksiazki {I=G} r kat czyt");
    const std::string before = loanstest::dumpJox(box.path(fix.name()));
    const std::string logBefore = box.exists("kat.log") ? box.read("kat.log") : "";
    // C1: the loan of Ż 101 and the reservation of Ż 102.
    const std::string keys = desk("Ż-103", "C1") + "\\TBL # T";
    const RunResult r = box.run("JOX", {"bazospis"}, keys, joxe2e::clock());
    EXPECT_EQ(r.message_row().find(refusalOf(d.message)), 0u) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("WSZYSTKIEGO")) << r.screen_text();
    EXPECT_FALSE(r.screen_contains("Czy określono warunki wybierania")) << r.screen_text();
    const RunResult ended = box.run("JOX", {"bazospis"}, keys + " \\ESC \\FC0 \\F0 \\F0", joxe2e::clock());
    EXPECT_EQ(ended.exit_code, 1) << ended.screen_text();
    EXPECT_EQ(loanstest::dumpJox(box.path(fix.name())), before);
    EXPECT_EQ(box.exists("kat.log") ? box.read("kat.log") : "", logBefore);
    EXPECT_FALSE(box.exists("monity.txt") || box.exists("MONITY.TXT"));
  }
}

// Each report of the desk judges the indexes it reads before it reads
// them: on a loans file where one of them is not whole it is refused with
// the message that names the mend, before any count is shown (an emptied
// index would give a statement of no loans and no reminder at all), and
// the run ends with 1; a report whose indexes are whole is made as ever.
// The current loans are counted over pw and lw, the readers of a period,
// the loans or returns of a period and the statistic over the history,
// and the reminders walk the loans and write back to them and their
// history entries.
TEST(JoxDamaged, EveryReportJudgesTheIndexesItReads) {
  const Fixture fix;
  struct Report {
    const char* name;
    std::string keys;
    const char* reads;  // the upper-case symbols of the indexes it reads
  };
  const std::string zes = joxe2e::kOpen + " P Z";
  const Report reports[] = {
      {"current loans", zes + " Z", "LWPW"},
      {"readers of a period", zes + " W", "ST"},
      {"loans of a period", zes + " O", "ST"},
      {"loans statistic", zes + " S W", "ST"},
      {"reminders", joxe2e::kOpen + " P W T", "LWPWST"},
  };
  for (const Damage& d : damages()) {
    // The index the damage leaves not whole: the one named first.
    const std::string hit = std::string(d.name).substr(0, 2);
    std::string upper = hit;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Report& rep : reports) {
      SCOPED_TRACE(std::string(d.name) + ", " + rep.name);
      Sandbox box;
      std::string jox = fix.loansFile();
      d.make(jox);
      fix.into(box, jox);
      const std::string bytes = box.read(fix.name());
      bool reads = false;
      for (const char* s = rep.reads; s[0] != 0; s += 2) reads = reads || upper == std::string(s, 2);
      const RunResult r = box.run("JOX", {"bazospis"}, rep.keys, joxe2e::clock());
      if (reads) {
        EXPECT_EQ(r.message_row().find(refusalOf(d.message)), 0u) << r.screen_text();
        const RunResult ended = box.run("JOX", {"bazospis"}, rep.keys + " \\ESC \\F0 \\F0 \\F0 \\F0", joxe2e::clock());
        EXPECT_EQ(ended.exit_code, 1) << ended.screen_text();
      } else {
        EXPECT_FALSE(r.screen_contains(refusalOf(d.message))) << r.screen_text();
      }
      EXPECT_TRUE(box.read(fix.name()) == bytes) << "the loans file changed";
    }
  }
}

// Each transaction of the desk judges the indexes it reads before it reads
// them, whichever they are: refused with the message naming the mend when
// one is not whole (a prolongation or a comment change with the
// reservations damaged too: an emptied lr would let a reserved copy be
// prolonged unasked), the loans file as it was and the run ending 1; not
// refused when the damage lies in an index it does not read.
TEST(JoxDamaged, EveryDeskActionJudgesTheIndexesItReads) {
  const Fixture fix;
  struct Action {
    const char* name;
    std::string keys;   // up to the action's key, where a refusal waits
    const char* reads;  // the upper-case symbols of the indexes it reads
    const char* options = "";
  };
  const Action actions[] = {
      {"lend", desk("Ż-103", "C4") + "\\F8", "LWPWLRPRSTSO"},
      {"return", desk("Ż-102", "C2") + "\\F7", "LWPWLRPRSTSO"},
      {"prolongation", desk("Ż-102", "C2") + "\\F6", "LWPWLRPRST"},
      {"comment change", desk("Ż-102", "C2") + "\\FS6", "LWPWLRPRST"},
      {"reminder", desk("Ż-102", "C2") + "\\FS8", "LWPWST"},
      {"reservation", desk("Ż-101", "C4") + "R", "LWPWLRPR"},
      {"on-site use", desk("Ż-103", "C4") + "!", "LWPWSTSO"},
      {"group return", desk("Ż-103", "C2") + "\\TBL # T", "LWPWLRPRSTSO", " {I=G}"},
      {"group prolongation", desk("Ż-103", "C2") + "\\TBL ^ T 1 4 \\ENTE", "LWPWLRPRST", " {I=G}"},
  };
  for (const Damage& d : damages()) {
    if (d.early) continue;
    std::string upper = std::string(d.name).substr(0, 2);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Action& a : actions) {
      SCOPED_TRACE(std::string(d.name) + ", " + a.name);
      Sandbox box;
      std::string jox = fix.loansFile();
      d.make(jox);
      fix.into(box, jox);
      joxe2e::writeList(box, std::string("Ksiazki") + a.options + " r kat czyt");
      const std::string bytes = box.read(fix.name());
      bool reads = false;
      for (const char* s = a.reads; s[0] != 0; s += 2) reads = reads || upper == std::string(s, 2);
      const RunResult r = box.run("JOX", {"bazospis"}, a.keys, joxe2e::clock());
      if (reads) {
        EXPECT_EQ(r.message_row().find(refusalOf(d.message)), 0u) << r.screen_text();
        EXPECT_TRUE(box.read(fix.name()) == bytes) << "the loans file changed";
        const RunResult ended = box.run("JOX", {"bazospis"}, a.keys + " \\ESC \\FC0 \\F0 \\F0", joxe2e::clock());
        EXPECT_EQ(ended.exit_code, 1) << ended.screen_text();
        EXPECT_TRUE(box.read(fix.name()) == bytes) << "the loans file changed";
      } else {
        EXPECT_FALSE(r.screen_contains(refusalOf(d.message))) << r.screen_text();
      }
    }
  }
}

// The compression refused, seen on its screen: the two indexes named with
// their counts, the file as it was, and the numbered message naming
// JOXADM's check; never "poprawnie".
TEST(JoxDamaged, CompressionOfAFileWhoseSidesDisagreeNamesThemAndTheCheck) {
  const Fixture fix;
  Sandbox box;
  std::string jox = fix.loansFile();
  rootKeyByte(jox, "LW");
  fix.into(box, jox);
  // GOZ empties lw, pw being sound.
  const RunResult goz = box.run("GOZ", {"kat", "/N", "/P", "/D"}, "T T T T T T T T T T T T");
  EXPECT_EQ(goz.exit_code, 1) << goz.screen_text();
  const std::string emptied = box.read(fix.name());
  const RunResult r = box.run("JOXADM", {"bazospis"}, "\\ENTE a b 1 2 A M K T", joxe2e::clock());
  EXPECT_TRUE(r.screen_contains("Indeksy LW i PW zbioru jox niezgodne (zapisów: 0 i 3)")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Zbiór jox pozostał bez zmian")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("poprawnie")) << r.screen_text();
  EXPECT_EQ(r.message_row().find("Indeksy wypożyczeń niespójne - wykonaj sprawdzenie zapisów w programie JOXADM"), 0u)
      << r.screen_text();
  EXPECT_TRUE(box.read(fix.name()) == emptied);
  // JOXADM's check refills lw from pw (every answer T): whole again, the
  // desk refuses the lent copy as lent, and the compression is done.
  box.run("JOXADM", {"bazospis"}, "\\ENTE a b 1 2 A P T T T T T T T T \\ESC \\ESC \\F0 \\F0 \\F0 \\F0", joxe2e::clock());
  const RunResult lend = box.run("JOX", {"bazospis"}, desk("Ż-101", "C2") + "\\F8 \\ENTE \\ENTE", joxe2e::clock());
  EXPECT_NE(lend.message_row().find("Ten egzemplarz jest wypożyczony"), std::string::npos) << lend.screen_text();
  const RunResult comp =
      box.run("JOXADM", {"bazospis"}, "\\ENTE a b 1 2 A M K T T \\ESC \\ESC \\F0 \\F0 \\F0 \\F0", joxe2e::clock());
  EXPECT_EQ(comp.exit_code, 0) << comp.screen_text();
}

}  // namespace

}  // namespace jox_damaged_e2e_test
