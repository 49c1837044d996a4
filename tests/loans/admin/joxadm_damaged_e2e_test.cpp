// JOXADM on a damaged loans file and on a compression whose putting in
// place fails: the check and the compression never empty the file the
// desks open, and a compression that did not put its file in place ends
// nonzero, saying which step failed and what is on the disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <tuple>
#include <cstdio>
#include <string>
#include <vector>

#include "loans/lib/joxdump.h"
#include "loans/lib/loanstest.h"
#include "loans/lib/standardset.h"
#include "support/fixture.h"
#include "support/harness.h"

namespace joxadm_damaged_e2e_test {

namespace {

using qeltest::RunOptions;
using qeltest::RunResult;
using qeltest::Sandbox;

const char* const kHelp = "$Hjox\r\nHELP operatora\r\n$Hadm\r\nHELP administratora\r\n";
// The entry chosen and the right password typed: the main menu.
const std::string kOpen = "\\ENTE a b 1 2";
// The check, every question answered T (the key waits of the check take
// a T as any key; the message at its end swallows the rest until Esc).
const std::string kCheck = kOpen + " A P" + [] {
  std::string t;
  for (int i = 0; i < 20; ++i) t += " T";
  return t;
}();
// The compression of every entry (T), put in place (T); up to the end of
// one refused before its question.
const std::string kCompress = kOpen + " A M K T T";
const std::string kRefused = kOpen + " A M K T";
// From any end of the check or the compression out of the program.
const std::string kOut = " \\ESC \\ESC \\F0 \\F0 \\F0 \\F0";

// The standard loans fixture built once; each case starts from its files.
class Fixture {
 public:
  Fixture() {
    box_.write("joxv.hlp", kHelp);
    box_.write("bazospis", "SYS\nKsiazki r kat czyt\n");
    built_ = qeltest::inDir(box_, [] { return loanstest::buildStandardSet(); });
    for (const std::string& f : box_.files())
      if (f != "TMP") files_[f] = box_.read(f);
    name_ = files_.count("KAT.JOX") ? "KAT.JOX" : "kat.jox";
  }
  const std::string& built() const { return built_; }
  const std::string& name() const { return name_; }
  const std::string& loansFile() const { return files_.at(name_); }
  // The fixture's files into box (its loans file as given), nothing else.
  void into(const Sandbox& box, const std::string& loans) const {
    for (const std::string& f : box.files())
      if (f != "TMP") std::remove(box.path(f).c_str());
    box.mkdir("TMP");
    for (const auto& [f, content] : files_) box.write(f, f == name_ ? loans : content);
  }

 private:
  Sandbox box_;
  std::string built_, name_;
  std::map<std::string, std::string> files_;
};

// The loans of a dump (its lw and pw entries), "" when it cannot be read.
std::string loansOf(const std::string& dump) {
  std::string out, index;
  size_t at = 0;
  while (at < dump.size()) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    const std::string line = dump.substr(at, end - at);
    if (!line.empty() && line[0] != ' ') index = line.substr(0, 2);
    else if (index == "lw" || index == "pw") out += index + line + "\n";
    at = end + 1;
  }
  return out;
}

// The entries of one index of a dump ("lw", "pw", "lr", "pr"), "" when it
// cannot be read.
std::string entriesOf(const std::string& dump, const std::string& sym) {
  std::string out, index;
  size_t at = 0;
  while (at < dump.size()) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    const std::string line = dump.substr(at, end - at);
    if (!line.empty() && line[0] != ' ') index = line.substr(0, 2);
    else if (index == sym) out += line + "\n";
    at = end + 1;
  }
  return out;
}

int32_t i32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

struct Damage {
  std::string name;
  size_t at, width;
};

// Block n of an index file with 2048-byte blocks: its 10 bytes of head,
// then its data.
size_t block(int32_t n) { return 128 + static_cast<size_t>(n - 1) * (2048 + 10); }

// Each header field; the first directory record whole and each of its
// fields; each index's descriptor fields; each index's root page whole and
// each field of its head.
std::vector<Damage> damages(const std::string& jox) {
  std::vector<Damage> d;
  for (const auto& [at, w, n] : std::vector<std::tuple<size_t, size_t, const char*>>{
           {0, 4, "blocks"}, {4, 4, "records"}, {8, 4, "first directory record"}, {12, 4, "free blocks"},
           {16, 4, "free head"}, {20, 2, "block length"}, {22, 2, "indexes"}, {28, 1, "state"}, {29, 1, "type"}})
    d.push_back({std::string("header ") + n, at, w});
  const size_t dir = block(i32(jox, 8));
  d.push_back({"directory record", dir, 2058});
  const size_t data = dir + 10;
  d.push_back({"directory next", data, 4});
  d.push_back({"directory count", data + 4, 2});
  d.push_back({"directory mark", data + 8, 1});
  const int count = static_cast<uint8_t>(jox[data + 4]);
  for (int i = 0; i < count; ++i) {
    const size_t e = data + 12 + 88 * static_cast<size_t>(i);
    const std::string sym = jox.substr(e + 18, 2);
    for (const auto& [at, w, n] : std::vector<std::tuple<size_t, size_t, const char*>>{
             {0, 4, "root"}, {4, 4, "keys"}, {10, 2, "entry size"}, {12, 2, "key bytes"},
             {14, 2, "key elements"}, {16, 2, "order"}, {18, 2, "symbol"}, {20, 1, "key type"},
             {22, 1, "data length"}, {23, 1, "duplicates"}})
      d.push_back({sym + " descriptor " + n, e + at, w});
    const int32_t root = i32(jox, e);
    if (root <= 0) continue;
    const size_t page = block(root);
    d.push_back({sym + " root page", page, 2058});
    for (const auto& [at, w, n] : std::vector<std::tuple<size_t, size_t, const char*>>{
             {10, 4, "parent"}, {14, 2, "count"}, {16, 2, "symbol"}, {18, 1, "mark"}})
      d.push_back({sym + " root page " + n, page + at, w});
  }
  return d;
}

// A loans file of current loans, reservations and history with one header
// field, directory field, descriptor field or root page zeroed, or changed
// (each byte's bits turned over in a pattern), one at a time.  After the
// check with every answer T and then the compression put in place, every
// loan is still in the file the desks open, or the check and the
// compression each ended nonzero with the file untouched (or the pair was
// not opened at all, said, the file untouched).
TEST(JoxadmDamaged, CheckAndCompressionKeepEveryLoanOrEndNonzeroWithTheFileUntouched) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  const std::string sound = fix.loansFile();
  Sandbox box;
  fix.into(box, sound);
  const std::string loans = loansOf(loanstest::dumpJox(box.path(fix.name())));
  ASSERT_NE(loans.find("lw  book="), std::string::npos) << loans;
  int refused = 0, kept = 0;
  for (const Damage& d : damages(sound)) {
    for (const bool zero : {true, false}) {
      std::string jox = sound;
      for (size_t i = 0; i < d.width; ++i) jox[d.at + i] = zero ? '\0' : static_cast<char>(jox[d.at + i] ^ 0x5A);
      if (jox == sound) continue;
      SCOPED_TRACE(d.name + (zero ? " zeroed" : " changed"));
      fix.into(box, jox);
      const RunResult check = box.run("JOXADM", {"bazospis"}, kCheck + kOut);
      // No report: the pair was not opened ("Nie można otworzyć zbioru"),
      // and nothing ran on the file.
      if (!box.exists("jox.log")) {
        EXPECT_TRUE(box.read(fix.name()) == jox);
        EXPECT_NE(check.exit_code, 0) << check.screen_text();
        continue;
      }
      const RunResult compress = box.run("JOXADM", {"bazospis"}, kCompress + kOut);
      const std::string now = box.exists(fix.name()) ? box.read(fix.name()) : "(missing)";
      if (loansOf(loanstest::dumpJox(box.path(fix.name()))) == loans) {
        ++kept;
        continue;
      }
      ++refused;
      EXPECT_TRUE(now == jox) << "the file changed and lost loans";
      EXPECT_NE(check.exit_code, 0) << check.screen_text();
      EXPECT_NE(compress.exit_code, 0) << compress.screen_text();
    }
  }
  // Among the cases: damage the runs refused, and damage that costs no
  // loan (harmless, or a loan index the check rebuilt from the other).
  EXPECT_GT(refused, 0);
  EXPECT_GT(kept, 0);
}

// The number of random damages of the table below: a few in every run,
// QEL_LOANS_DAMAGE of them under the label long.
int damageCases() {
  const char* v = std::getenv("QEL_LOANS_DAMAGE");
  return v && std::atoi(v) > 0 ? std::atoi(v) : 9;
}

// One random byte of the loans file changed to another value (not only
// zeros): in the header, in the index directory (its head and every byte
// of every index's entry, the symbol included) or in a page of an index.
// Each damaged file goes through GOZ /P answering T, answering N and
// without a terminal, GOZ once more (it changes no byte), JOXADM's check
// answering Enter to all and then T to all, and the compression.  After
// them every loan and reservation of the side left undamaged is there (lw
// or pw as it was, lr or pr as it was), or GOZ and the compression ended
// nonzero and the file is byte for byte the damaged one.
TEST(JoxadmDamaged, RandomByteChangesThroughGozTheCheckAndTheCompression) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  const std::string sound = fix.loansFile();
  Sandbox box;
  fix.into(box, sound);
  const std::string original = loanstest::dumpJox(box.path(fix.name()));
  ASSERT_NE(entriesOf(original, "lr"), "") << original;
  const size_t dir = block(i32(sound, 8)) + 10;
  const size_t entries = static_cast<size_t>(static_cast<uint8_t>(sound[dir + 4]));
  const int32_t blocks = i32(sound, 0);
  std::mt19937 rng(103);
  const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  std::string enterAll = kOpen + " A P";
  for (int i = 0; i < 20; ++i) enterAll += " \\ENTE";
  int refused = 0, kept = 0;
  for (int n = 0; n < damageCases(); ++n) {
    size_t at = 0;
    switch (n % 3) {
      case 0: at = n % 6 == 0 ? pick(32) : dir + pick(12); break;
      case 1: at = dir + 12 + pick(entries * 88 < 24 ? 24 : entries * 88) / 88 * 88 + pick(24); break;
      default: {
        int32_t b = 1 + static_cast<int32_t>(pick(static_cast<size_t>(blocks)));
        if (block(b) + 10 == dir) b = b == blocks ? 1 : b + 1;
        at = block(b) + 10 + pick(64);
        break;
      }
    }
    std::string damaged = sound;
    if (at >= damaged.size()) continue;
    damaged[at] = static_cast<char>(damaged[at] ^ (1 + pick(255)));
    for (const char* mode : {"T", "N", "-"}) {
      SCOPED_TRACE("byte " + std::to_string(at) + " answered " + mode);
      fix.into(box, damaged);
      RunOptions o;
      std::string keys;
      if (mode[0] == '-') o.headless = false;
      else
        for (int k = 0; k < 16; ++k) keys += std::string(k ? " " : "") + mode;
      const RunResult goz = box.run("GOZ", {"kat", "/N", "/P", "/D"}, keys, o);
      const std::string once = box.read(fix.name());
      box.run("GOZ", {"kat", "/N", "/P", "/D"}, keys, o);
      EXPECT_TRUE(box.read(fix.name()) == once) << "a second GOZ changed the file";
      box.run("JOXADM", {"bazospis"}, enterAll + kOut);
      box.run("JOXADM", {"bazospis"}, kCheck + kOut);
      const RunResult compress = box.run("JOXADM", {"bazospis"}, kCompress + kOut);
      const std::string now = box.exists(fix.name()) ? box.read(fix.name()) : "(missing)";
      const std::string d = loanstest::dumpJox(box.path(fix.name()));
      const auto same = [&](const char* sym) { return entriesOf(d, sym) == entriesOf(original, sym); };
      if ((same("lw") || same("pw")) && (same("lr") || same("pr"))) {
        ++kept;
        continue;
      }
      ++refused;
      // The header's state byte aside: a file GOZ could not repair is
      // marked open on the disk (state M) so that the next run takes it
      // up again, as it does for every block file.
      std::string unmarked = now;
      if (unmarked.size() > 28 && damaged.size() > 28) unmarked[28] = damaged[28];
      EXPECT_TRUE(unmarked == damaged) << "loans lost and the file changed\n" << goz.screen_text() << d;
      EXPECT_NE(goz.exit_code, 0) << goz.screen_text();
      EXPECT_NE(compress.exit_code, 0) << compress.screen_text();
    }
  }
  EXPECT_GT(kept, 0);
  (void)refused;
}

// The lw index gone from the directory (its symbol changed) while pw is
// sound: the check names the damaged index and checks no entry, so that no
// sound pw loan is offered for deletion as one "without its other side";
// the run ends with 1 and the file is as it was.
TEST(JoxadmDamaged, CheckNamesTheUnreadableIndexAndOffersNoLoan) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  Sandbox box;
  std::string jox = fix.loansFile();
  const size_t dir = block(i32(jox, 8)) + 10;
  size_t lw = 0;
  for (size_t e = dir + 12; e < dir + 12 + 6 * 88; e += 88)
    if (jox.compare(e + 18, 2, "LW") == 0) lw = e + 18;
  ASSERT_NE(lw, 0u);
  jox.replace(lw, 2, "LX");
  fix.into(box, jox);
  const RunResult r = box.run("JOXADM", {"bazospis"}, kCheck);
  EXPECT_EQ(r.message_row().find("Indeks LW błędny - zapisów nie sprawdzono; zbiór jox należy naprawić"), 0u)
      << r.screen_text();
  // Too long to stand beside its prompt, the message leaves it whole.
  EXPECT_NE(r.row(24).find("naciśnij \"Esc\""), std::string::npos) << r.screen_text();
  const std::string log = box.read("jox.log");
  EXPECT_NE(log.find(qelfix::mz("LW            indeks błędny, rc =  2")), std::string::npos) << log;
  EXPECT_EQ(log.find("Z  ***"), std::string::npos) << log;
  EXPECT_EQ(log.find(qelfix::mz("Czytelnik                        Książka")), std::string::npos) << log;
  const RunResult end = box.run("JOXADM", {"bazospis"}, kCheck + kOut);
  EXPECT_EQ(end.exit_code, 1) << end.screen_text();
  EXPECT_TRUE(box.read(fix.name()) == jox);
}

// The first directory record's number zeroed: no index can be read.  The
// compression refuses, naming the index, and puts nothing in place.
TEST(JoxadmDamaged, CompressionOfAnUnreadableFileRefusesNamingTheIndex) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  Sandbox box;
  std::string jox = fix.loansFile();
  jox.replace(8, 4, std::string(4, '\0'));
  fix.into(box, jox);
  const RunResult r = box.run("JOXADM", {"bazospis"}, kRefused);
  EXPECT_TRUE(r.screen_contains("Indeks PW zbioru jox jest błędny (brak indeksu w zbiorze)")) << r.screen_text();
  EXPECT_TRUE(r.screen_contains("Zbiór jox pozostał bez zmian")) << r.screen_text();
  EXPECT_FALSE(r.screen_contains("poprawnie")) << r.screen_text();
  const RunResult end = box.run("JOXADM", {"bazospis"}, kCompress + kOut);
  EXPECT_EQ(end.exit_code, 1) << end.screen_text();
  EXPECT_TRUE(box.read(fix.name()) == jox);
  EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX") || box.exists("kat.jxs") || box.exists("KAT.JXS"));
}

// An index whose directory counts 0 keys beside its whole tree, compressed
// at the terminal and as a night job (its script the same keys): never
// "poprawnie" with the index's entries dropped; the run ends with 1, the
// file as it was, no rob.jox, and (at the terminal) the numbered message
// names the program that mends it.
TEST(JoxadmDamaged, ACountOfZeroBesideItsTreeIsNeverCompressedAway) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  for (const char* sym : {"LW", "ST"}) {
    std::string jox = fix.loansFile();
    const size_t dir = block(i32(jox, 8)) + 10;
    size_t e = 0;
    for (size_t at = dir + 12; at < dir + 12 + 6 * 88; at += 88)
      if (jox.compare(at + 18, 2, sym) == 0) e = at;
    ASSERT_NE(e, 0u) << sym;
    ASSERT_NE(i32(jox, e + 4), 0) << sym;
    jox.replace(e + 4, 4, std::string(4, '\0'));
    for (const bool night : {false, true}) {
      SCOPED_TRACE(std::string(sym) + (night ? " as a night job" : " at the terminal"));
      Sandbox box;
      fix.into(box, jox);
      RunResult r;
      if (night) {
        box.write("bazospis", "SYS 1\nKsiazki {WS=noc.skr} r kat czyt\n");
        box.write("noc.skr", "a b 1 2 A M K T T \\ESC \\ESC \\F0 \\F0 \\F0 \\F0\n");
        RunOptions cron;
        cron.night = true;
        r = box.run("JOXADM", {"bazospis"}, "", cron);
      } else {
        const RunResult shown = box.run("JOXADM", {"bazospis"}, kRefused);
        EXPECT_FALSE(shown.screen_contains("poprawnie")) << shown.screen_text();
        EXPECT_EQ(shown.message_row().find(sym[0] == 'S' ? "Indeks historii wypożyczeń błędny"
                                                         : "Indeksy wypożyczeń niespójne"),
                  0u)
            << shown.screen_text();
        r = box.run("JOXADM", {"bazospis"}, kCompress + kOut);
      }
      EXPECT_EQ(r.exit_code, 1) << r.screen_text() << r.err;
      EXPECT_TRUE(box.read(fix.name()) == jox);
      EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX"));
    }
  }
}

// lw's root page with its first key's first byte above every identifier's
// code (its keys out of order), pw sound: the check offers lw's emptying.
// Enter and N leave it as it is (Enter asked no more than once: what
// follows is the check's end, naming the index), the run ends with 1 and
// the file is as it was; T empties it and refills it from pw, every loan
// kept, and the run ends with 0; without a terminal or a script the
// question ends the run with 1, nothing changed.
TEST(JoxadmDamaged, TheEmptyingQuestionTakesEnterAsN) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  std::string jox = fix.loansFile();
  const size_t dir = block(i32(jox, 8)) + 10;
  size_t e = 0;
  for (size_t at = dir + 12; at < dir + 12 + 6 * 88; at += 88)
    if (jox.compare(at + 18, 2, "LW") == 0) e = at;
  ASSERT_NE(e, 0u);
  jox[block(i32(jox, e)) + 10 + 12 + 8] = '\x7F';
  Sandbox box;
  fix.into(box, fix.loansFile());
  const std::string loans = loansOf(loanstest::dumpJox(box.path(fix.name())));
  struct Case {
    const char* name;
    const char* answer;  // nullptr: a night job without a script
    bool emptied;
  };
  for (const Case& c : {Case{"Enter", "\\ENTE", false}, Case{"N", "N", false}, Case{"T", "T", true},
                        Case{"night", nullptr, false}}) {
    SCOPED_TRACE(c.name);
    fix.into(box, jox);
    RunResult r;
    if (c.answer) {
      const std::string keys = kOpen + " A P " + c.answer;
      const RunResult shown = box.run("JOXADM", {"bazospis"}, keys);
      if (!c.emptied) {
        EXPECT_FALSE(shown.screen_contains("czy usunąć treść indeksu")) << shown.screen_text();
        EXPECT_EQ(shown.message_row().find("Indeks LW błędny - zapisów nie sprawdzono; zbiór jox należy naprawić"), 0u)
            << shown.screen_text();
      }
      fix.into(box, jox);
      r = box.run("JOXADM", {"bazospis"}, keys + " T T T T \\ESC \\ESC" + kOut);
    } else {
      RunOptions cron;
      cron.night = true;
      box.write("bazospis", "SYS 1\nKsiazki {WS=noc.skr} r kat czyt\n");
      box.write("noc.skr", "a b 1 2 A P\n");
      r = box.run("JOXADM", {"bazospis"}, "", cron);
      fix.into(box, box.read(fix.name()));
    }
    EXPECT_FALSE(r.timed_out);
    if (c.emptied) {
      EXPECT_EQ(r.exit_code, 0) << r.screen_text();
      EXPECT_EQ(loansOf(loanstest::dumpJox(box.path(fix.name()))), loans);
    } else {
      EXPECT_EQ(r.exit_code, 1) << r.screen_text() << r.err;
      EXPECT_TRUE(box.read(fix.name()) == jox) << "the file changed";
    }
  }
}

// The files a compression leaves: the loans file (the old one or not),
// rob.jox and the backup kat.jxs.
struct Disk {
  bool old = false, robJox = false, backup = false;
  std::string loans;
};
Disk disk(const Sandbox& box, const Fixture& fix) {
  Disk d;
  d.old = box.exists(fix.name()) && box.read(fix.name()) == fix.loansFile();
  d.robJox = box.exists("rob.jox") || box.exists("ROB.JOX");
  d.backup = box.exists("kat.jxs") || box.exists("KAT.JXS");
  d.loans = loansOf(loanstest::dumpJox(box.path(fix.name())));
  return d;
}

// The compression put in place with a failure (EIO) injected at each link,
// rename and folder sync it makes: the screen says what is on the disk,
// and a run that did not put the new file in place for good ends with 1.
TEST(JoxadmCompressFaults, EachFailedStepOfThePuttingInPlaceIsSaidAsTheDiskIsLeft) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  if (!qeltest::faults_reach("JOXADM")) GTEST_SKIP() << "JOXADM is linked statically";
  Sandbox box;
  fix.into(box, fix.loansFile());
  const std::string loans = loansOf(loanstest::dumpJox(box.path(fix.name())));
  int leftOld = 0, inPlace = 0, struck = 0;
  // The calls after the copy: the backup's link, the rename, the folder
  // syncs after each (a second rename is the headless screen's own dump).
  for (const char* call : {"link", "rename", "dirsync"}) {
    for (int nth = 1; nth <= (std::strcmp(call, "rename") == 0 ? 1 : 4); ++nth) {
      const std::string fault = std::string(call) + ":5:" + std::to_string(nth);
      SCOPED_TRACE(fault);
      RunOptions o;
      o.call_fault = fault;
      fix.into(box, fix.loansFile());
      const RunResult r = box.run("JOXADM", {"bazospis"}, kCompress, o);
      const Disk d = disk(box, fix);
      fix.into(box, fix.loansFile());
      const RunResult end = box.run("JOXADM", {"bazospis"}, kCompress + kOut, o);
      const Disk e = disk(box, fix);
      EXPECT_EQ(d.old, e.old);
      EXPECT_EQ(d.robJox, e.robJox);
      const bool failed = r.screen_contains("Błąd przy");
      struck += failed;
      EXPECT_EQ(end.exit_code, failed ? 1 : 0) << end.screen_text();
      if (d.old) {
        ++leftOld;
        EXPECT_TRUE(failed) << r.screen_text();
        EXPECT_TRUE(r.screen_contains("nie wstawiono na miejsce zbioru jox")) << r.screen_text();
        EXPECT_TRUE(r.screen_contains("Zbiór jox pozostał bez zmian.")) << r.screen_text();
        EXPECT_EQ(r.screen_contains("Zbiór \"rob.jox\" zachowano"), d.robJox) << r.screen_text();
        EXPECT_EQ(r.screen_contains("zachowany jako kat.jxs"), d.backup) << r.screen_text();
        EXPECT_FALSE(r.screen_contains("wstawiono;")) << r.screen_text();
        if (d.robJox) {
          EXPECT_EQ(loansOf(loanstest::dumpJox(box.path(box.exists("rob.jox") ? "rob.jox" : "ROB.JOX"))), loans);
        }
      } else {
        ++inPlace;
        EXPECT_EQ(d.loans, loans);
        EXPECT_FALSE(d.robJox);
        EXPECT_TRUE(d.backup);
        EXPECT_TRUE(r.screen_contains("Zbiór \"rob.jox\" wstawiono; poprzedni zbiór jox zachowano jako kat.jxs"))
            << r.screen_text();
        EXPECT_FALSE(r.screen_contains("przenazwać")) << r.screen_text();
      }
    }
  }
  EXPECT_GE(leftOld, 3) << "the link, its sync and the rename each fail with the old file left";
  EXPECT_GE(inPlace, 1);
  EXPECT_GT(struck, leftOld) << "a sync after the rename failed with the new file in place";
}

// A rob.jox already there: nothing is touched, and the run ends with 1.
TEST(JoxadmCompressFaults, ARobJoxFoundThereIsSaidAndTheRunEndsWithOne) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  Sandbox box;
  fix.into(box, fix.loansFile());
  box.write("rob.jox", "an earlier one");
  const RunResult r = box.run("JOXADM", {"bazospis"}, kRefused);
  EXPECT_EQ(r.row(24).find("Nie można założyć zbioru roboczego \"rob.jox\""), 0u) << r.screen_text();
  const RunResult end = box.run("JOXADM", {"bazospis"}, kCompress + kOut);
  EXPECT_EQ(end.exit_code, 1) << end.screen_text();
  EXPECT_EQ(box.read("rob.jox"), "an earlier one");
  EXPECT_TRUE(box.read(fix.name()) == fix.loansFile());
}

// Shared work without the TMP folder of the locks: the lock's own message
// alone (no "Nie można założyć zbioru roboczego" after it), and 1.
TEST(JoxadmCompressFaults, NoFolderForTheLockIsSaidOnceAndTheRunEndsWithOne) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  Sandbox box;
  fix.into(box, fix.loansFile());
  box.write("bazospis", "SYS\nKsiazki W kat czyt\n");
  ASSERT_EQ(::rmdir(box.path("TMP").c_str()), 0);
  const RunResult r = box.run("JOXADM", {"bazospis"}, kRefused);
  EXPECT_EQ(r.row(24).find("Nie ma katalogu na blokady"), 0u) << r.screen_text();
  const RunResult after = box.run("JOXADM", {"bazospis"}, kRefused + " \\ESC");
  EXPECT_FALSE(after.screen_contains("Nie można założyć")) << after.screen_text();
  const RunResult end = box.run("JOXADM", {"bazospis"}, kCompress + kOut);
  EXPECT_EQ(end.exit_code, 1) << end.screen_text();
  EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX"));
  EXPECT_TRUE(box.read(fix.name()) == fix.loansFile());
}

// A stop from outside (SIGTERM) while rob.jox is being written: the
// program ends at its next poll of the keys, and rob.jox, as the screen
// promised, is gone.
TEST(JoxadmCompressFaults, AStopFromOutsideLeavesNoRobJox) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  if (!qeltest::faults_reach("JOXADM")) GTEST_SKIP() << "JOXADM is linked statically";
  Sandbox box;
  fix.into(box, fix.loansFile());
  RunOptions o;
  o.write_signal = "rob.jox:15:2048";
  const RunResult r = box.run("JOXADM", {"bazospis"}, kCompress + kOut, o);
  EXPECT_NE(r.exit_code, 0) << r.screen_text();
  EXPECT_FALSE(box.exists("rob.jox") || box.exists("ROB.JOX"));
  EXPECT_TRUE(box.read(fix.name()) == fix.loansFile());
  EXPECT_FALSE(box.exists("kat.jxs") || box.exists("KAT.JXS"));
}

// Shared work: the first attempt at the books lock fails (the lock file's
// name not given, ETIMEDOUT, as on a network disk) and the next one takes
// it.  The compression is done and put in place, and the run ends with 0:
// an attempt a retry got past is no failed write of the run.
TEST(JoxadmCompressFaults, ALockAttemptARetryGetsPastIsNoFailure) {
  const Fixture fix;
  ASSERT_EQ(fix.built(), "");
  if (!qeltest::faults_reach("JOXADM")) GTEST_SKIP() << "JOXADM is linked statically";
  Sandbox box;
  fix.into(box, fix.loansFile());
  box.write("bazospis", "SYS\nKsiazki W kat czyt\n");
  RunOptions o;
  o.call_fault = "linkat:110:1";
  o.env = {{"QEL_FAULT_MARK", box.path("struck")}};
  const RunResult r = box.run("JOXADM", {"bazospis"}, kCompress + kOut, o);
  if (!box.exists("struck")) GTEST_SKIP() << "the lock file is named otherwise on this file system";
  EXPECT_EQ(r.exit_code, 0) << r.screen_text();
  EXPECT_TRUE(box.exists("kat.jxs") || box.exists("KAT.JXS"));
  EXPECT_EQ(loansOf(loanstest::dumpJox(box.path(fix.name()))), loansOf(loanstest::dumpJox(box.path("kat.jxs"))));
  EXPECT_FALSE(box.exists("TMP/kat.tmp") || box.exists("TMP/KAT.TMP"));
}

}  // namespace

}  // namespace joxadm_damaged_e2e_test
