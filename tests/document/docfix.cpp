/*
 * Prepares a document test's surroundings and builds its data directly in the program's global
 * buffers. The environment variables are set during static initialisation; each test then gets its
 * own temporary directory, reset globals and a snapshot of them. The helpers share those globals:
 * structure() fills the element tables, element() looks numbers up in them, and store() reads them
 * to tell fields from subfields, so structure() has to come first. The remaining helpers fill or
 * read the edit buffer, the record buffer and the entry table OPIdok.
 */
#include "docfix.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "batch/GRUMOD1.h"
#include "console/DRUK.h"
#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "console/MENU.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MODBUF.h"
#include "document/MAS.h"
#include "platform/dospath.h"
#include "retrieval/IND.h"
#include "retrieval/OPRKRY.h"
#include "retrieval/SZU.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "tests/support/fixture.h"
#include "tests/support/inproc.h"
#include "tests/support/tempfile.h"

namespace doctest {

namespace {

// Headless console with a fixed clock; every message waits for Esc, so the
// key file holds plenty of them.
const bool kHeadless = [] {
  static char keys[] = "/tmp/qeldoc-keys-XXXXXX";
  int fd = qeltest::make_temp_file(keys);
  if (fd >= 0) {
    std::string k;
    // Each round adds five bytes, so the file holds 100000 bytes of Esc lines.
    for (int i = 0; i < 20000; ++i) k += "\\Esc\n";
    (void)!write(fd, k.data(), k.size());
    close(fd);
  }
  setenv("QEL_CONSOLE", "headless", 1);
  setenv("QEL_SCREEN", "/dev/null", 1);
  setenv("QEL_CLOCK", "2024-03-05 09:07:45", 1);
  setenv("QEL_KEYS", keys, 1);
  // Values inherited from the calling shell must not reach the tests.
  unsetenv("QELW");
  unsetenv("QELK");
  unsetenv("LN");
  plat::dos_getcwd();
  return true;
}();

}  // namespace

void DocTest::SetUp() {
  char buf[PATH_MAX];
  ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
  oldCwd_ = buf;
  std::string tmpl = "/tmp/qeldoc-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, NUL-ended array.
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back(0);
  ASSERT_NE(::mkdtemp(t.data()), nullptr);
  dir = t.data();
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  qelfix::buffers();
  EKRdlw = 80;
  PTRppB = nullptr;
  NrMARC = 0;
  pollit = 0;
  WARpp = -1;
  MENwskI = MENwskI2 = 0;
  wsknaz = 0;
  BUFmy = 0;
  clearMessage();
  // Taken after the resets above, so these values come back, not those from before SetUp. A global
  // that tests newly change has to join this list.
  saved_.emplace(BLAtek, BUFCNT, BUFOR, BUFWY, BUFip, BUFiq, BUFkzz, BUFmy, BUFmy1, BUFpe, BUFpzz, BUFxy,
                 CZYkodW, DLBUF, EKRdlw, EKRind, EKRpoc, IND0, KODkreF, KODkreQ, KODkreZ, LISPOL, LISTAk,
                 LISTAp, LISwsk, MACsta, MAXpe, MENwskI, MENwskI1, MENwskI2, NAZzew, NRDind, NRbazy, NRszu,
                 NrMARC, OPIind, OPIindI, OPInaz, OPIstr, PODpp, PODpp0, PODppK, PODwie, PTRppB, TABaut, WARmm,
                 WARpp, WARqq, WARqq1, WARtt0, WARtt01, WARws, WARws1, WARws2, WSKmas, ZMrob, kmax, kmin, ktory, llind,
                 nrdok, nrind, nrmas, pollit, rob, wskdop2, wskdop4, wskdop5, wsklitE, wsklitK, wsklitM, wsknaz,
                 wskzgo, zilu);
}

void DocTest::TearDown() {
  saved_.reset();
  // Leaves the temporary directory before deleting it. gtest runs TearDown even after a failed
  // ASSERT in SetUp, hence the checks for empty paths.
  if (!oldCwd_.empty()) (void)::chdir(oldCwd_.c_str());
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

// Lays the definitions out flat, each field directly followed by its subfields, whose order
// numbers restart at 1. For 245 with a and b, then 650 with a, elements 0 to 4 get the orders 1,
// 1, 2, 2, 1, and kmin..kmax is 1..2.
void structure(const std::vector<FieldDef>& fields, unsigned flags) {
  int n = 0;
  uint16_t order = 0;
  auto add = [&](const std::string& name, bool sub, uint16_t o) {
    OPIstr.el[n] = StructureElement{};
    OPIstr.el[n].flags = sub ? kElemSubfield : 0;
    MaskElement& m = OPInaz.el[n];
    m = MaskElement{};
    m.order = o;
    m.nameLen = static_cast<uint8_t>(name.size());
    std::memcpy(m.name, name.data(), name.size());
    m.shortName[0] = name.empty() ? 0 : name[0];
    ++n;
  };
  for (const FieldDef& f : fields) {
    add(f.name, false, ++order);
    uint16_t so = 0;
    for (const std::string& s : f.subs) add(s, true, ++so);
  }
  OPIstr.count = static_cast<int16_t>(n);
  OPInaz.count = static_cast<int16_t>(n);
  OPInaz.flags = static_cast<uint16_t>(flags);
  wsknaz = static_cast<uint16_t>(flags);
  // Without fields kmin exceeds kmax, which makes the range empty.
  kmin = fields.empty() ? 512 : 1;
  kmax = fields.empty() ? 0 : order;
}

int element(const std::string& field, const std::string& sub) {
  auto named = [](int e, const std::string& s) {
    return OPInaz.el[e].nameLen == s.size() && std::memcmp(OPInaz.el[e].name, s.data(), s.size()) == 0;
  };
  for (int e = 0; e < OPIstr.count; ++e) {
    if ((OPIstr.el[e].flags & kElemSubfield) || !named(e, field)) continue;
    if (sub.empty()) return e;
    // Subfields belong to the field only up to the next field element. If the name is not among
    // them, the outer loop goes on to a later field of the same name, and finally gives -1.
    for (int s = e + 1; s < OPIstr.count && (OPIstr.el[s].flags & kElemSubfield); ++s)
      if (named(s, sub)) return s;
  }
  return -1;
}

// A field entry adds no bytes, so it shares its offset with the next entry. A field, then
// subfields "Ala" and "Cel", get positions 0, 0 and 4; with one end byte per text, BUFmy1 becomes
// 8.
void store(const std::vector<Stored>& entries) {
  int t = 0;
  int n = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    const Stored& s = entries[k];
    OPIdok1.e[n].element = s.element;
    OPIdok1.e[n].position = static_cast<uint16_t>(t);
    ++n;
    bool sub = s.element >= 0 && s.element < OPIstr.count && (OPIstr.el[s.element].flags & kElemSubfield);
    // An element number outside the structure is not skipped here: its text is stored like a
    // subfield's.
    if (!sub && s.element >= 0 && s.element < OPIstr.count) continue;
    std::memcpy(BUFOR1 + t, s.text.data(), s.text.size());
    t += static_cast<int>(s.text.size());
    BUFOR1[t++] = kTextEnd;
  }
  // The same day as QEL_CLOCK, written as year, month and day.
  std::memcpy(OPIdok1.h.entryDate, "240305", 6);
  std::memset(OPIdok1.h.modDate, ' ', 6);
  OPIdok1.h.count = static_cast<int16_t>(n);
  OPIdok1.h.superior = 0;
  OPIdok1.h.subordinates = 0;
  BUFmy1 = t;
}

std::string line(int n) {
  std::string s(reinterpret_cast<const char*>(BUFOR) + n * 80, 80);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string record(int from, int to) { return std::string(reinterpret_cast<const char*>(BUFOR1) + from, to - from); }

Entries entries(int first) {
  Entries v;
  for (int k = first; k < OPIdok.h.count; ++k) v.emplace_back(OPIdok.e[k].element, OPIdok.e[k].position);
  return v;
}

std::vector<int> positions() {
  std::vector<int> v;
  for (int k = 0; k < OPIdok.h.count; ++k) v.push_back(OPIdok.e[k].position);
  return v;
}

void setEntries(const Entries& es) {
  OPIdok.h.count = static_cast<int16_t>(es.size());
  for (size_t k = 0; k < es.size(); ++k) OPIdok.e[k] = ElementEntry{es[k].first, static_cast<uint16_t>(es[k].second)};
}

// Rows are 80 bytes wide, so three lines set BUFmy to 240. A longer string would run into the
// following row.
void setLines(const std::vector<std::string>& ls) {
  std::memset(BUFOR, ' ', sizeof BUFOR);
  for (size_t k = 0; k < ls.size(); ++k) std::memcpy(BUFOR + k * 80, ls[k].data(), ls[k].size());
  BUFmy = static_cast<int>(ls.size()) * 80;
}

void EditTest::SetUp() {
  // Runs first so that the snapshot is taken before the cursor variables are cleared below.
  DocTest::SetUp();
  savedDLBUF_ = DLBUF;
  std::memset(BUFOR, ' ', sizeof BUFOR);
  BUFxy = BUFpzz = BUFkzz = BUFiq = BUFip = 0;
  OPIdok.h.count = 0;
}

void EditTest::TearDown() {
  DLBUF = savedDLBUF_;
  // Both counts derive from DLBUF: 65520 bytes give 819 rows and a MAXpe of 799.
  BUFWY = DLBUF / 80;
  MAXpe = BUFWY - 20;
  DocTest::TearDown();
}

int lastMessage() { return qeltest::last_message(); }

void clearMessage() { BLAtek[0] = 0; }

}  // namespace doctest
