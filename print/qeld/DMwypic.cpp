// The compiled format read and walked: format bytes, prologue and
// epilogue, the sections of one document, element text.
#include "print/qeld/DMwypic.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "platform/dosfile.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/DMWYP.h"
#include "print/qeld/DMdeko.h"
#include "print/qeld/DMuid.h"
#include "print/qeld/DMwyj.h"
#include "print/qeld/QELDkon.h"
#include "print/qeld/exfun.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"

qelfmt::ControlBytes DMcb = qelfmt::control_bytes(0);
std::string DMformN;
int DMfaza = 0;
int DBch = 0;
int td1 = -1;
int DGlkop = 1;

namespace {

constexpr size_t kDeferredMax = 3000;
constexpr int kTail = 45;  // bytes of the format shown after a runaway

// The bytes of the format file (read at its first opening), whether it is
// open, and the offset of the next byte.
std::string g_fmt;
bool g_fmtRead = false;
bool g_fmtOpen = false;
size_t g_fmtAt = 0;

// The deferred end text of the current field, with its "K": the bytes
// from magstr.from up to magstr.end of the format (none when they are
// equal); where it is read while it runs.
struct DeferredText {
  size_t from = 0;
  size_t end = 0;
};
DeferredText magstr;
bool g_magRun = false;
size_t g_magAt = 0;

// The directory row of the entry being printed, -1 when there is none (the
// prologue, the epilogue, the document start and end, a missing element).
int g_row = -1;

// The tables below are made from the format's bytes and its control
// bytes; this count changes whenever either does, and a table made for an
// earlier count is made again.
uint32_t g_tablesAge = 1;
qelfmt::ControlBytes g_tablesFor{};

void tablesCurrent() {
  if (std::memcmp(&g_tablesFor, &DMcb, sizeof DMcb) == 0) return;
  g_tablesFor = DMcb;
  ++g_tablesAge;
}

[[noreturn]] void runaway() {
  DMnazwy();
  DMpri("\nRunaway,%d", DMfaza);
  DMpri("\nP:%s", Drejt[4]);
  DMpri("\nPp:%s", Drejt[5]);
  std::string tail;
  // The bytes read last: those before the place reached.
  const size_t n = std::min(g_fmtAt, static_cast<size_t>(kTail));
  tail = g_fmt.substr(g_fmtAt - n, n);
  DMpri("\n%s", tail.c_str());
  BLADFA(38);
}

// For one set of stop bytes, the offset of the first of them at or after
// each offset of the format (the format's size when none follows).  The
// format does not change and the sections of every document are searched
// alike: a search for a section tag becomes one look-up.
class StopSet {
 public:
  // Makes the table for these stops; they must follow from the control
  // bytes alone.
  void make(std::initializer_list<int> stops) {
    bool stop[256] = {};
    for (int s : stops) stop[s & 0xFF] = true;
    const size_t size = g_fmt.size();
    next_.resize(size + 1);
    next_[size] = static_cast<uint32_t>(size);
    for (size_t i = size; i-- > 0;)
      next_[i] = stop[static_cast<unsigned char>(g_fmt[i])] ? static_cast<uint32_t>(i) : next_[i + 1];
  }
  // The first stop at or after at.
  size_t from(size_t at) const { return next_[at]; }

 private:
  std::vector<uint32_t> next_;
};

// Reads raw file bytes until one of the stop bytes of a set; returns it
// (the end of the file as DMgetc has it).
int scanTo(const StopSet& set) {
  g_fmtAt = set.from(g_fmtOpen ? g_fmtAt : g_fmt.size());
  return DMgetc();
}

// The bytes of section text that kopiuj acts on, by kind.
enum ByteKind : uint8_t { kPlain, kEndK, kDpp, kBpp, kInstr, kSep, kEl, kFi, kEsc };

// Section text of the format file, by where a step of kopiuj starts: the
// run of bytes that go out as they are ("mlf" and "mcr" included), the
// kind of the byte that ends it and whether a "K" comes right after that
// byte; the bytes as a print file of printer kind gets them.  It serves only
// when the control bytes that end runs are all different, as they are in
// every variant.
class SectionText {
 public:
  struct Step {
    uint32_t end;     // the offset of the byte that ends the run (the size: none)
    int32_t sinceLf;  // bytes of the run after its last "mlf", -1 none
    ByteKind kind;    // of the byte at end
    bool thenK;       // the byte after it is "K"
  };

  void make() {
    const unsigned char special[] = {DMcb.k,  DMcb.dpp, DMcb.bpp, DMcb.instruction, DMcb.sep,
                                     DMcb.el, DMcb.fi,  qelfmt::kEscape, DMcb.cr, qelfmt::kLineFeed};
    const ByteKind kinds[] = {kEndK, kDpp, kBpp, kInstr, kSep, kEl, kFi, kEsc};
    bool seen[256] = {};
    usable_ = true;
    for (unsigned char b : special) {
      if (seen[b]) usable_ = false;
      seen[b] = true;
    }
    ByteKind kindOf[256];
    std::fill(std::begin(kindOf), std::end(kindOf), kPlain);
    for (size_t i = 0; i < std::size(kinds); ++i) kindOf[special[i]] = kinds[i];
    const size_t size = g_fmt.size();
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(g_fmt[i]); };
    steps_.resize(size + 1);
    printer_.assign(size + 16, 0);  // the output copies short runs sixteen bytes at a time
    steps_[size] = Step{static_cast<uint32_t>(size), -1, kPlain, false};
    // From the end: a byte of a kind ends the run of the bytes before it.
    for (size_t i = size; i-- > 0;) {
      const ByteKind k = kindOf[byte(i)];
      steps_[i] = k == kPlain ? steps_[i + 1] : Step{static_cast<uint32_t>(i), -1, k, i + 1 < size && byte(i + 1) == DMcb.k};
    }
    // 1 + the offset of the last "mlf" before each offset (0 none).
    std::vector<uint32_t> lfBefore(size + 1);
    uint32_t lastLf = 0;
    for (size_t i = 0; i < size; ++i) {
      lfBefore[i] = lastLf;
      if (byte(i) == qelfmt::kLineFeed) lastLf = static_cast<uint32_t>(i + 1);
      printer_[i] = byte(i) == qelfmt::kLineFeed ? '\n' : byte(i) == DMcb.cr ? '\r' : byte(i);
    }
    lfBefore[size] = lastLf;
    // The run from i ends at steps_[i].end: its last "mlf" is the last one
    // before that end, when it lies at or after i.
    for (size_t i = 0; i < size; ++i) {
      const uint32_t lf = lfBefore[steps_[i].end];
      steps_[i].sinceLf = lf > i ? static_cast<int32_t>(steps_[i].end - lf) : -1;
    }
  }
  bool usable() const { return usable_; }
  const Step& step(size_t at) const { return steps_[at]; }
  // Outputs the bytes from at up to the end of its step.
  void output(size_t at, const Step& st) const {
    DMpcpFmt(reinterpret_cast<const unsigned char*>(g_fmt.data()) + at, printer_.data() + at,
             static_cast<int32_t>(st.end - at), st.sinceLf);
  }

 private:
  bool usable_ = false;
  std::vector<Step> steps_;
  std::vector<unsigned char> printer_;
};

// The tables of the walk for the current format and control bytes.
struct Tables {
  uint32_t age = 0;
  StopSet withBegin[4];  // a field's begin tag of each kind, its end tag, "Npp", "Np", "KD"
  StopSet endOnly[4];    // the same without the begin tag
  StopSet endText;       // "K"
  StopSet single[6];     // a single section's tag, "KD", "Np", "Npp"
  StopSet start;         // "PD"
  StopSet np;            // "Np"
  StopSet epilogue;      // "EP"
  StopSet special;       // the bytes kopiuj acts on, byte by byte
  SectionText text;
  // Where each descriptor's section of each kind begins: found by the scan
  // from the descriptor's offset the first time it is asked for.
  struct Place {
    int32_t offset = -1;  // the scan's start (-1 not yet made)
    int32_t begin;        // after the section's tag; kNoSection, kRunsOff
  };
  std::vector<Place> places;  // 10 per descriptor: FieldKind, then 4 + SingleKind
};
Tables g_tab;
constexpr int32_t kNoSection = -1;  // another stop byte comes first
constexpr int32_t kRunsOff = -2;    // no stop byte before the end of the file
constexpr int kPlaceKinds = 10;

// Makes the tables when the format or its control bytes have changed since
// they were made: every walk starts here once the format is open.
void tablesReady() {
  if (g_tab.age == g_tablesAge) return;
  const qelfmt::ControlBytes& b = DMcb;
  const int begin[4] = {b.pj_begin, b.pwp_begin, b.pwo_begin, b.pws_begin};
  const int end[4] = {b.pj_end, b.pwp_end, b.pwo_end, b.pws_end};
  for (int k = 0; k < 4; ++k) {
    g_tab.withBegin[k].make({begin[k], end[k], b.npp, b.np, b.kd});
    g_tab.endOnly[k].make({end[k], b.npp, b.np, b.kd});
  }
  g_tab.endText.make({b.k});
  const int tag[6] = {b.pbr, b.ppbr, b.ppj, b.ppwp, b.ppwo, b.ppws};
  for (int k = 0; k < 6; ++k) g_tab.single[k].make({tag[k], b.kd, b.np, b.npp});
  g_tab.start.make({b.pd});
  g_tab.np.make({b.np});
  g_tab.epilogue.make({b.ep});
  g_tab.special.make({b.k, b.dpp, b.bpp, b.instruction, b.sep, b.el, b.fi, qelfmt::kEscape, b.cr, qelfmt::kLineFeed});
  g_tab.text.make();
  g_tab.places.clear();
  g_tab.age = g_tablesAge;
}

// The section of descriptor desc, kind k, searched with set for tag from
// the place reached (the descriptor's offset), found and kept.
[[gnu::noinline]] int32_t findSection(size_t i, const StopSet& set, int tag) {
  if (i >= g_tab.places.size()) g_tab.places.resize(i + kPlaceKinds);
  Tables::Place& pl = g_tab.places[i];
  const size_t stop = set.from(g_fmtAt);
  pl.offset = static_cast<int32_t>(g_fmtAt);
  pl.begin = stop >= g_fmt.size()                                  ? kRunsOff
             : static_cast<unsigned char>(g_fmt[stop]) == tag ? static_cast<int32_t>(stop + 1)
                                                                   : kNoSection;
  return pl.begin;
}

// The same from the descriptor's offset, which the place reached becomes;
// kept from an earlier document when it can be.
inline int32_t sectionAt(int desc, int k, int32_t offset, const StopSet& set, int tag) {
  const size_t i = static_cast<size_t>(desc) * kPlaceKinds + static_cast<size_t>(k);
  if (i < g_tab.places.size() && g_tab.places[i].offset == offset) {
    g_fmtAt = static_cast<size_t>(offset);  // a place checked when it was kept
    return g_tab.places[i].begin;
  }
  DMseek(offset);
  return findSection(i, set, tag);
}

// Runs a section found by sectionAt; without one the place stays.
void runText(bool element);

// A section of the walk: in the format file, outside the epilogue and the
// deferred end text, it is kopiuj(0) by the tables at once.
void runSection(int32_t begin) {
  if (begin >= 0) {
    g_fmtAt = static_cast<size_t>(begin);
    if (!g_tab.text.usable() || g_magRun) {
      kopiuj(0);
      return;
    }
    DMskipS = false;
    DMnowyTekst();
    runText(g_row >= 0);
  } else if (begin == kRunsOff) {
    g_fmtAt = g_fmt.size();
    DMgetc();  // a runaway
  }
}

// The name of an element as a text register holds it, kept with the mask
// entry it was made from (the mask may change while the format runs).
struct ShownName {
  uint8_t fromLen = 0xFF;  // none made yet
  char from[kElementNameSize] = {};
  uint8_t len = 0;
  char text[kElementNameSize + 1] = {};
};

// The names made, by element: room for every element of the mask, made at
// once, so that the names of one DMnazwy stay where they are.
std::vector<ShownName> g_shown;

// The name of element e under the current mask as a text register holds
// it (at most 12 characters; 252 stands for a blank, a leading blank for
// 252; trailing blanks dropped); nullptr when e has none.
const ShownName* shownName(int e, int fatal) {
  if (e < 0 || e >= OPInaz.count) return nullptr;
  const MaskElement& m = OPInaz.el[e];
  if (m.nameLen > kElementNameSize) BLADFA(fatal);
  if (g_shown.size() < static_cast<size_t>(OPInaz.count)) g_shown.resize(static_cast<size_t>(OPInaz.count));
  ShownName& s = g_shown[static_cast<size_t>(e)];
  if (s.fromLen != m.nameLen || std::memcmp(s.from, m.name, kElementNameSize) != 0) {
    s.fromLen = m.nameLen;
    std::memcpy(s.from, m.name, kElementNameSize);
    int n = m.nameLen;
    for (int i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(m.name[i]);
      if (c == kNameFiller) c = ' ';
      s.text[i] = static_cast<char>(c);
    }
    if (n > 0 && s.text[0] == ' ') s.text[0] = static_cast<char>(kNameFiller);
    while (n > 0 && s.text[n - 1] == ' ') --n;
    s.text[n] = 0;
    s.len = static_cast<uint8_t>(n);
  }
  return &s;
}

int rowElement(int row) { return OPIdok1.e[row].element; }

// A name into a text register ("" for none).
void putName(const ShownName* name, char* out) {
  if (name == nullptr) out[0] = 0;
  else std::memcpy(out, name->text, name->len + 1u);
}

// Text register 6: "field:subfield", cut to what a register holds (the
// format may have set register 4 to a long text since the field's name).
void fieldAndSub(const char* field, size_t fieldLen, const ShownName* sub) {
  constexpr size_t kMax = kTextReg - 1;
  char* out = Drejt[6];
  size_t n = std::min(fieldLen, kMax);
  std::memmove(out, field, n);
  if (n < kMax) out[n++] = ':';
  if (sub != nullptr) {
    const size_t m = std::min<size_t>(sub->len, kMax - n);
    std::memcpy(out + n, sub->text, m);
    n += m;
  }
  out[n] = 0;
}

// The names of the entries are looked up as they are printed: text
// register 4 the field's, 5 the subfield's with its two extra bytes, 6
// both, and integer registers 31 and 32 (order number and flags of the
// element's mask entry, when it has one) and 33 (whether its name is
// shown).  Only the O-instructions (and a runaway report) see these
// registers, so the look-ups wait until one of them runs, and then only
// their outcome is made: the last field's name, the last subfield's (with
// the field name that stood in register 4 at its look-up), the registers
// of the last look-ups.  A name too long (which the reading of a mask
// refuses already) is refused when it is made.
struct LookUps {
  int field = -1;     // row of the last field look-up not yet made
  int sub = -1;       // row of the last subfield look-up not yet made
  int subField = -1;  // the field row register 4 stood for then (-1: as it is)
  int inMask = -1;    // row of the last look-up of an element with a mask entry
  int last = -1;      // row of the last look-up
};
LookUps g_look;

void lookUp(int row, bool sub) {
  const int e = rowElement(row);
  if (e >= 0 && e < OPInaz.count) g_look.inMask = row;
  if (sub) {
    g_look.sub = row;
    g_look.subField = g_look.field;
  } else {
    g_look.field = row;
  }
  g_look.last = row;
}

void runDeferred() {
  if (magstr.end == magstr.from) return;
  g_magRun = true;
  g_magAt = magstr.from;
  const int row = g_row;
  g_row = -1;
  kopiuj(0);
  g_row = row;
  g_magRun = false;
  magstr.from = magstr.end = 0;
}

}  // namespace

void ExPole(const FormatDescriptor& d, int desc, FieldKind kind, int begin, int end) {
  runSection(sectionAt(desc, kind, d.offset, g_tab.withBegin[kind], begin));
  if (scanTo(g_tab.endOnly[kind]) != end) return;
  // The end text runs up to its "K", which it keeps.
  const size_t from = g_fmtAt;
  const size_t k = g_tab.endText.from(from);
  if (k - from > kDeferredMax) BLADFA(78);
  if (k >= g_fmt.size()) {
    g_fmtAt = k;
    DMgetc();  // the end of the file: a runaway
    return;
  }
  g_fmtAt = k + 1;
  if (!DMskipP) {
    magstr.from = from;
    magstr.end = k + 1;
  }
}

void ExPPole(const FormatDescriptor& d, int desc, SingleKind kind, int tag) {
  runSection(sectionAt(desc, 4 + kind, d.offset, g_tab.single[kind], tag));
}

namespace {

// Whether the skip mode of "Oskip" passes an entry of this row.
bool skipped(int row) {
  if (DMskip == 4) return true;
  if (row > 16381) return false;
  return (DMskip == 1 && row > Drejs[17]) || (DMskip == 2 && row < Drejs[17]) || DMskip == 3;
}

void printEntry(int t) {
  const int32_t el = DMtab.element[t];
  const int32_t occ = DMtab.occ[t];
  const int desc = DMtab.desc[t];
  const FormatDescriptor& d = DMuidT[desc];
  const int32_t row = DMrow(el);
  const bool field = el < 0;
  if (field) {
    if (el != -kMissing && d.code != kNoField) lookUp(row, false);
    Drejs[1] = occ < 0 ? -occ : occ;
    Drejs[19] = row;
    runDeferred();
    // A new field occurrence: the skips of the last one end here.
    DMskipP = DMskipPP = false;
  } else {
    if (el != kMissing) lookUp(row, true);
    Drejs[2] = occ < 0 ? -occ : occ;
    DMskipPP = DMskipP;
  }
  Drejs[16] = row;
  g_row = row < 16382 ? row : -1;
  if (skipped(row)) return;
  if (occ == kMissing) {
    if (field) ExPPole(d, desc, kPbr, DMcb.pbr);
    else ExPPole(d, desc, kPPbr, DMcb.ppbr);
  } else if (field) {
    if (occ == -1) ExPole(d, desc, kOnly, DMcb.pj_begin, DMcb.pj_end);
    else if (occ == 1) ExPole(d, desc, kFirst, DMcb.pwp_begin, DMcb.pwp_end);
    else if (occ < -1) ExPole(d, desc, kLast, DMcb.pwo_begin, DMcb.pwo_end);
    else ExPole(d, desc, kMiddle, DMcb.pws_begin, DMcb.pws_end);
  } else if (occ == -1) {
    ExPPole(d, desc, kPPj, DMcb.ppj);
  } else if (occ == 1) {
    ExPPole(d, desc, kPPwp, DMcb.ppwp);
  } else if (occ < -1) {
    ExPPole(d, desc, kPPwo, DMcb.ppwo);
  } else {
    ExPPole(d, desc, kPPws, DMcb.ppws);
  }
}

}  // namespace

// ------------------------------------------------------------ format bytes

void DMnazwy() {
  if (g_look.last < 0) return;
  const LookUps l = g_look;
  g_look = LookUps{};
  // The subfield's field is mostly the field looked up last: its name is
  // made once.
  const ShownName* field = nullptr;
  bool fieldMade = false;
  if (l.sub >= 0) {
    const int e = rowElement(l.sub);
    const ShownName* sub = shownName(e, 66);
    putName(sub, Drejt[5]);
    if (sub != nullptr) {
      Drejt[5][20] = OPInaz.el[e].shortName[0];
      Drejt[5][21] = OPInaz.el[e].shortName[1];
    }
    if (l.subField >= 0) {
      field = shownName(rowElement(l.subField), 65);
      fieldMade = l.subField == l.field;
      if (field != nullptr) fieldAndSub(field->text, field->len, sub);
      else fieldAndSub("", 0, sub);
    } else {
      fieldAndSub(Drejt[4], std::strlen(Drejt[4]), sub);
    }
  }
  if (l.field >= 0) putName(fieldMade ? field : shownName(rowElement(l.field), 65), Drejt[4]);
  if (l.inMask >= 0) {
    const MaskElement& m = OPInaz.el[rowElement(l.inMask)];
    Drejs[31] = m.order;
    Drejs[32] = m.flags;
  }
  Drejs[33] = JAKnaz1(l.last, 1) != 0 ? 1 : 0;
}

namespace {
// The largest compiled format read.
constexpr size_t kFormatMax = 16 << 20;
}  // namespace

void DMotw(int fatal) {
  // The format is read once: every document runs the same bytes, and
  // reading them from memory spares a file open and the seeks of every
  // section of every document.
  if (!g_fmtRead) {
    // Read to a limit far above any format HOLT makes (4999 descriptors
    // and their sections come to a few hundred KB): whatever bears the
    // format's name is never read without end.  One longer cannot be
    // opened as a format.
    if (!plat::read_file_upto(DMformN, kFormatMax + 1, g_fmt)) BLADwej(fatal, DMformN);
    if (g_fmt.size() > kFormatMax) {
      errno = EFBIG;
      BLADwej(fatal, DMformN);
    }
    g_fmtRead = true;
    ++g_tablesAge;
  }
  tablesCurrent();
  g_fmtOpen = true;
  g_fmtAt = 0;
}

void DMzam(int fatal) {
  tablesCurrent();
  const bool ok = g_fmtOpen;
  g_fmtOpen = false;
  if (!ok) BLADFA(fatal);
}

void DMzamCicho() { g_fmtOpen = false; }

int DMgetc() {
  if (g_fmtAt >= g_fmt.size() || !g_fmtOpen) [[unlikely]] {
    if (DMfaza == 19) return -1;
    runaway();
  }
  return static_cast<unsigned char>(g_fmt[g_fmtAt++]);
}

int DMgetcR() {
  if (!g_magRun) return DMgetc();
  if (g_magAt >= magstr.end || g_magAt < magstr.from) BLADFA(60);
  return static_cast<unsigned char>(g_fmt[g_magAt++]);
}

int DMgetcE() {
  if (!g_magRun && (!g_fmtOpen || g_fmtAt >= g_fmt.size())) return -1;
  return DMgetcR();
}

int DMgetc1() {
  const int c = DMgetcR();
  if (c == qelfmt::kEscape) {
    const int next = DMgetcR();
    return next < 0 ? -1 : next + 128;
  }
  return c;
}

void DMmagUsun() { magstr.from = magstr.end = 0; }

int64_t DMtell() { return g_fmtOpen ? static_cast<int64_t>(g_fmtAt) : -1; }

void DMseek(int64_t offset) {
  if (!g_fmtOpen || offset < 0 || offset > static_cast<int64_t>(g_fmt.size())) BLADFA(54);
  g_fmtAt = static_cast<size_t>(offset);
}

DMpoz DMgdzie() { return g_magRun ? DMpoz{true, static_cast<int64_t>(g_magAt)} : DMpoz{false, DMtell()}; }

void DMwroc(const DMpoz& p) {
  if (p.deferred) g_magAt = static_cast<size_t>(p.offset);
  else DMseek(p.offset);
}

// ----------------------------------------------------------- section text

namespace {

// An O-instruction at the place reached: its opcode and first operand are
// taken here when they lie plainly in the file, else exfun reads them (and
// names what is wrong).
void instruction(const unsigned char* p, size_t size) {
  const size_t at = g_fmtAt;
  if (at + 2 < size && p[at] < qelfmt::kOpcodeCount) {
    if (p[at + 1] != qelfmt::kEscape) {
      g_fmtAt = at + 2;
      exfunOp(p[at], p[at + 1]);
      return;
    }
    g_fmtAt = at + 3;
    exfunOp(p[at], p[at + 2] + 128);
    return;
  }
  exfun();
}

// kopiuj's loop in the format file outside the epilogue, by the tables.
void runText(bool element) {
  const SectionText& text = g_tab.text;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(g_fmt.data());
  const size_t size = g_fmt.size();
  while (!DMskipPP && !DMskipS) {
    const size_t from = g_fmtAt;
    const SectionText::Step& st = text.step(from);
    if (st.end > from) text.output(from, st);
    if (st.end >= size) {
      g_fmtAt = size;
      DMgetc();  // a runaway
    }
    g_fmtAt = st.end + 1;
    const ByteKind kind = st.kind;
    // Element text mostly ends its section: tested first, apart from the
    // other bytes.
    if (kind == kDpp || kind == kBpp) {
      if (element) copytext(g_row, kind == kBpp ? 1 : 0);
      else DMpcp1(p[st.end]);
      if (st.thenK) {
        ++g_fmtAt;
        return;
      }
      continue;
    }
    if (kind == kEndK) return;
    if (kind == kInstr) {
      instruction(p, size);
      continue;
    }
    switch (kind) {
      case kEl: Usepel(false); break;
      case kFi: Upetla(); break;
      case kEsc: {
        const int next = DMgetcR();
        if (next < 0) return;
        DMpcp1(next + 128);
        break;
      }
      default: break;  // "sep"; no other kind ends a run here
    }
  }
}

// kopiuj's loop byte by byte: in the deferred end text and the epilogue.
void runBytes(bool element) {
  // The bytes of the format that do not stand for themselves: a run of
  // the others goes out whole.
  const StopSet& special = g_tab.special;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(g_fmt.data());
  while (!DMskipPP && !DMskipS) {
    if (g_magRun) {
      // In the deferred end text the run stops at its end too.
      const size_t end = std::min(special.from(std::min(g_magAt, g_fmt.size())), magstr.end);
      if (end > g_magAt && g_magAt >= magstr.from) {
        const size_t from = g_magAt;
        g_magAt = end;
        DMpcpRun(p + from, static_cast<int32_t>(end - from));
        continue;
      }
    } else if (g_fmtOpen) {
      const size_t end = special.from(g_fmtAt);
      if (end > g_fmtAt) {
        const size_t from = g_fmtAt;
        g_fmtAt = end;
        DMpcpRun(p + from, static_cast<int32_t>(end - from));
        continue;
      }
    }
    const int c = DMgetcR();
    if (c < 0) break;
    if (c == DMcb.k && DMfaza != 19) break;
    if (c == DMcb.dpp && element) copytext(g_row, 0);
    else if (c == DMcb.bpp && element) copytext(g_row, 1);
    else if (c == DMcb.instruction) exfun();
    else if (c == DMcb.sep) continue;
    else if (c == DMcb.el) Usepel(false);
    else if (c == DMcb.fi) Upetla();
    else if (c == qelfmt::kEscape) {
      const int next = DMgetcR();
      if (next < 0) break;
      DMpcp1(next + 128);
    } else {
      DMpcp1(c);
    }
  }
}

}  // namespace

void kopiuj(int stop) {
  // Every caller has made the tables ready for the open format.
  DMskipS = false;
  DMnowyTekst();
  // Outside a document entry and in a deferred end text "Dpp" and "Bpp"
  // are plain bytes; in the epilogue so is "K".
  const bool element = g_row >= 0 && !g_magRun;
  if (!g_magRun && g_fmtOpen && DMfaza != 19 && g_tab.text.usable()) runText(element);
  else runBytes(element);
  if (stop == 0) return;
  // The stop byte is "Np" (after the document start).
  if (stop == DMcb.np) {
    scanTo(g_tab.np);
    return;
  }
  StopSet set;
  set.make({stop});
  scanTo(set);
}

void copytext(int row, int mode) {
  if (mode == 1) DBtb = 0;
  if (row < 0 || row >= OPIdok1.h.count || BUFOR1 == nullptr) return;
  const unsigned char* const text = BUFOR1;
  const int size = BUFmy1;
  // The place in the record buffer; td1 follows it where the conversion
  // takes the bytes after a sequence's first.
  int at = OPIdok1.e[row].position;
  while (at < size && text[at] != kTextEnd) {
    // The bytes that pass unconverted go out as one run.
    const int run = DMdekoBez(text + at, size - at);
    if (run > 0) {
      if (mode == 0) {
        DMpcpRun(text + at, run);
      } else {
        const int n = std::min(run, kWorkMax - DBtb);  // beyond: dropped silently
        std::memcpy(DBbuf + DBtb, text + at, static_cast<size_t>(n));
        DBtb += n;
      }
      at += run;
      continue;
    }
    DBch = text[at];
    td1 = at + 1;
    const int r = DMdeko();
    at = td1;
    if (r < 0) continue;
    const unsigned char one = static_cast<unsigned char>(DBch);
    const unsigned char* out = r == 1 ? reinterpret_cast<const unsigned char*>(DBstr) : &one;
    const size_t n = r == 1 ? std::strlen(DBstr) : 1;
    if (mode == 0) {
      DMpcpN(out, static_cast<int32_t>(n));
      continue;
    }
    for (size_t i = 0; i < n && DBtb < kWorkMax; ++i) DBbuf[DBtb++] = out[i];  // beyond: dropped silently
  }
  td1 = -1;
}

void DMkpre() {
  DMotw(45);
  DMfaza = 5;
  g_row = -1;
  DMseek(qelfmt::kHeaderSize);
  tablesReady();
  kopiuj(0);
  DMzam(46);
}

void DMkpost() {
  DMotw(50);
  DMfaza = 19;
  g_row = -1;
  DMseek(qelfmt::kHeaderSize);
  tablesReady();
  if (scanTo(g_tab.epilogue) == DMcb.ep) kopiuj(0);
  DMzam(51);
}

void DMwypic() {
  DMotw(48);
  Drejs[0] = Drejd[0] = nrdok;
  Drejs[3] = Dlidok;
  Drejs[18] = Drejd[1] = OPIdok1.h.superior;
  Drejs[30] = OPInaz.flags;
  DMskipP = DMskipPP = DMskipS = false;
  DMnowyDok();
  g_row = -1;
  DMfaza = 6;
  tablesReady();
  scanTo(g_tab.start);
  kopiuj(DMcb.np);
  DMfaza = 7;
  for (int i = 0; Vp[i] != kEndMark; ++i) printEntry(Vp[i]);
  g_row = -1;
  runDeferred();
  DMskipP = DMskipPP = DMskipS = false;
  // The sections read on past "KD" when looking for their tags: the
  // document-end text is found where the descriptors ended.
  DMfaza = 17;
  DMseek(DMkdPoz);
  kopiuj(0);
  // The next document's directory replaces this one's: its names are made
  // now.
  DMnazwy();
  DMzam(49);
}
