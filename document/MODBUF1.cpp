// The document editor: the function keys and the Alt-letter keys of the
// same families (leaving, help, masks, the field store and the mark, the
// table of special characters, renaming a field, text search, a word made
// an element, the date, numerators and the editor's switches).
#include <cstdio>
#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/HELP.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/COMPR1.h"
#include "document/DISPLAY.h"
#include "document/MAS.h"
#include "document/MODBUF.h"
#include "document/OPISTR.h"
#include "retrieval/OPRBUF.h"
#include "retrieval/SZU.h"
#include "retrieval/WEWY1.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/NAZWY.h"

// The key map of the function keys, in the order of the keys.
const EditKey kEditKeys[] = {
    {kKeyF1, "F1", EditCommand::Help},
    {kKeyF2, "F2", EditCommand::IndexCopy},
    {kKeyF3, "F3", EditCommand::Mask},
    {kKeyF4, "F4", EditCommand::PreviousField},
    {kKeyF5, "F5", EditCommand::NextField},
    {kKeyF6, "F6", EditCommand::Paste},
    {kKeyF7, "F7", EditCommand::ExtendBlock},
    {kKeyF8, "F8", EditCommand::Save},
    {kKeyF9, "F9", EditCommand::Abandon},
    {kKeyF10, "F10", EditCommand::End},
    {kKeyShiftF1, "Shift+F1", EditCommand::Help},
    {kKeyShiftF2, "Shift+F2", EditCommand::IndexBrowseCopy},
    {kKeyShiftF3, "Shift+F3", EditCommand::Mask},
    {kKeyShiftF4, "Shift+F4", EditCommand::NewFieldBefore},
    {kKeyShiftF5, "Shift+F5", EditCommand::NewFieldAfter},
    {kKeyShiftF6, "Shift+F6", EditCommand::NewSubfield},
    {kKeyShiftF7, "Shift+F7", EditCommand::CopyBlock},
    {kKeyShiftF8, "Shift+F8", EditCommand::Save},
    {kKeyCtrlF1, "Ctrl+F1", EditCommand::Help},
    {kKeyCtrlF2, "Ctrl+F2", EditCommand::IndexCopyHere},
    {kKeyCtrlF3, "Ctrl+F3", EditCommand::Mask},
    {kKeyCtrlF4, "Ctrl+F4", EditCommand::Test},
    {kKeyCtrlF5, "Ctrl+F5", EditCommand::DuplicateField},
    {kKeyCtrlF6, "Ctrl+F6", EditCommand::CopyDocument},
    {kKeyCtrlF7, "Ctrl+F7", EditCommand::CutBlock},
    {kKeyCtrlF8, "Ctrl+F8", EditCommand::OrderSwitch},
    {kKeyCtrlF10, "Ctrl+F10", EditCommand::CopyPrevious},
    {kKeyAltF1, "Alt+F1", EditCommand::KeyBufferList},
    {kKeyAltF2, "Alt+F2", EditCommand::ReadKeyBuffers},
    {kKeyAltF3, "Alt+F3", EditCommand::Mask},
    {kKeyAltF4, "Alt+F4", EditCommand::TestSwitch},
    {kKeyAltF5, "Alt+F5", EditCommand::RenameField},
    {kKeyAltF6, "Alt+F6", EditCommand::PasteKeyBuffer},
    {kKeyAltF7, "Alt+F7", EditCommand::CopyToKeyBuffer},
    {kKeyAltF8, "Alt+F8", EditCommand::WriteKeyBuffers},
    {kKeyAltF9, "Alt+F9", EditCommand::DuplicateCheck},
    {kKeyAltF10, "Alt+F10", EditCommand::ModifyPrevious},
    {kKeyF11, "F11", EditCommand::Find},
    {kKeyF12, "F12", EditCommand::NameWord},
    {kKeyShiftF11, "Shift+F11", EditCommand::Find},
    {kKeyShiftF12, "Shift+F12", EditCommand::MarkAndMove},
    {kKeyCtrlF11, "Ctrl+F11", EditCommand::Find},
    {kKeyAltF11, "Alt+F11", EditCommand::Find},
};
// Derived from the table itself, so adding or removing a row needs no second change.
const int kEditKeyCount = static_cast<int>(sizeof kEditKeys / sizeof kEditKeys[0]);

// Answers the first row of the table that carries the command, so the order of the rows decides
// which key is named: Help has F1, Shift+F1 and Ctrl+F1 and answers F1.
const EditKey& editKeyOf(EditCommand command) {
  for (const EditKey& k : kEditKeys)
    if (k.command == command) return k;
  // Every command has a key: the table is complete.
  return kEditKeys[0];
}

// Takes a key code, not a scan: command() negates its scan before asking. The pointer leads into
// the constant table, and a key without a row gives null, which the caller must test.
const EditKey* editKeyFor(int key) {
  for (const EditKey& k : kEditKeys)
    if (k.key == key) return &k;
  return nullptr;
}

// The special characters of Alt+B: mnemonic, form shown while wsklit4 is 0,
// ".", form shown while wsklit4 is 1 (0x1F is shown as an accent sign).
const char TabLit[28][7] = {
    {':', 'A', '\x8E', ' ', '.', 'A', ':'},     {':', 'a', '\x84', ' ', '.', 'a', ':'},
    {'1', 'a', '\x83', ' ', '.', 'a', '^'},     {'0', 'a', 'a', '`', '.', 'a', '`'},
    {'\'', 'a', 'a', '\'', '.', 'a', '\''},     {'9', 'C', '\x80', ' ', '.', '\x80', ' '},
    {'9', 'c', '\x87', ' ', '.', '\x87', ' '},  {'5', 'C', 'C', '\x1F', '.', 'C', '\x1F'},
    {'5', 'c', 'c', '\x1F', '.', 'c', '\x1F'},  {':', 'e', '\x89', ' ', '.', 'e', ':'},
    {'1', 'e', 'e', '^', '.', 'e', '^'},        {'0', 'e', 'e', '`', '.', 'e', '`'},
    {'\'', 'e', '\x82', ' ', '.', 'e', '\''},   {':', 'i', 'i', ':', '.', 'i', ':'},
    {'1', 'i', '\x8C', ' ', '.', 'i', '^'},     {':', 'O', '\x99', ' ', '.', 'O', ':'},
    {':', 'o', '\x94', ' ', '.', 'o', ':'},     {'1', 'o', '\x93', ' ', '.', 'o', '^'},
    {'5', 'S', 'S', '\x1F', '.', 'S', '\x1F'},  {'5', 's', 's', '\x1F', '.', 's', '\x1F'},
    {'s', 's', '\xE1', ' ', '.', '\xE1', ' '},  {':', 'U', '\x9A', ' ', '.', 'U', ':'},
    {':', 'u', '\x81', ' ', '.', 'u', ':'},     {'1', 'u', 'u', '^', '.', 'u', '^'},
    {'0', 'u', 'u', '`', '.', 'u', '`'},        {'5', 'Z', 'Z', '\x1F', '.', 'Z', '\x1F'},
    {'5', 'z', 'z', '\x1F', '.', 'z', '\x1F'},  {'q', ' ', ' ', ' ', ' ', ' ', ' '},
};

namespace {

constexpr int kLine = 80;
// TabLit has 28 rows, but the last is blank after its first byte; drawing, moving and letter
// search all stop at these 27, which fill three screen rows of nine.
constexpr int kSpecials = 27;


// The entry after the last of the field occurrence at entry f.
int fieldEnd(int f) { return DAJnpd(f, 2); }

// Line-aligned byte range of the field occurrence at entry f.
void fieldRows(int f, int& from, int& to) {
  // No entry follows the last field, so its range ends at BUFmy, the end of the text in use.
  const int end = fieldEnd(f);
  from = POCZ(OPIdok.e[f].position);
  to = end < BUFent() ? POCZ(OPIdok.e[end].position) : BUFmy;
  if (to < from) to = from;
}

// An element number outside the description table feeds no index; the range test must come before
// the table is read.
bool feedsIndex(int e) {
  return e >= 0 && e < OPIstr.count && (OPIstr.el[e].index != 0 || OPIstr.el[e].composite != 0);
}

// Moves the field occurrence at entry f into the field store (record
// buffer, OPIdok1 with positions relative to its first byte) and out of
// the document.  Answers the entry index the following field now has.
int cutField(int f, bool toClipboard) {
  int from, to;
  fieldRows(f, from, to);
  const int end = fieldEnd(f);
  const int size = to - from;
  // The bytes and entries are saved first, because PULLBn and USDOKQ below take them out of the
  // document.
  std::memcpy(BUFOR1, BUFOR + from, static_cast<size_t>(size));
  BUFmy1 = size;
  OPIdok1.h.count = static_cast<int16_t>(end - f);
  bool indexed = false;
  for (int k = f; k < end; ++k) {
    OPIdok1.e[k - f].element = OPIdok.e[k].element;
    // Positions are kept relative to the field's first row, so the field can be put back anywhere:
    // with from at 160, an entry at 165 is stored as 5.
    OPIdok1.e[k - f].position = static_cast<uint16_t>(OPIdok.e[k].position - from);
    indexed = indexed || feedsIndex(OPIdok.e[k].element);
  }
  BUF1wsk = 1;
  if (toClipboard) {
    // The clipboard gets a plain-text copy, with end marks and name fillers as blanks. A field
    // longer than kRobSize is cut short here, while the field store holds all of it.
    int32_t n = 0;
    for (int p = from; p < to && n < kRobSize; ++p) {
      const unsigned char b = BUFOR[p];
      rob[n++] = (b == kTextEnd || b == kNameFiller) ? ' ' : b;
    }
    rob1 = n;
    // Marked only with the clipboard copy: the plain move in KLFUNM12 passes false here and to
    // pasteField, so moving a field marks no index.
    if (indexed) MODindX(-1);
  }
  PULLBn(from, size);
  // The index stays f on purpose: each removal brings the next entry of the field down to f.
  for (int k = f; k < end; ++k) USDOKQ(f);
  const int n = BUFent();
  // What followed the field now starts at entry f and lies `size` bytes earlier: after cutting 160
  // bytes, an entry at 485 becomes 325.
  for (int k = f; k < n; ++k) OPIdok.e[k].position = static_cast<uint16_t>(OPIdok.e[k].position - size);
  // A cursor behind the cut moves up with its text, one inside the cut goes to where the field
  // began, and one before it stays.
  if (BUFxy >= to) BUFxy -= size;
  else if (BUFxy >= from) BUFxy = from;
  MODwsk1 = 1;
  return f;
}

// Puts the field store in as a new occurrence before entry i (at the end
// when i is the count); `mark`: the indexes are marked when it feeds any.
// The field's entry index, or -1 after message 570.
int pasteField(int i, bool mark) {
  const int n = BUFent();
  const int count = OPIdok1.h.count;
  const int size = BUFmy1;
  // Both limits, entries and bytes, are tested before anything is changed, so a refusal leaves the
  // document as it was.
  if (n + count > kDocEntryRoom || BUFmy + size > DLBUF) {
    BLAN(570);
    return -1;
  }
  const int at = i < n ? POCZ(OPIdok.e[i].position) : BUFmy;
  std::memmove(BUFOR + at + size, BUFOR + at, static_cast<size_t>(BUFmy - at));
  std::memcpy(BUFOR + at, BUFOR1, static_cast<size_t>(size));
  // BUFOR3, when present, runs byte for byte beside BUFOR and must be shifted with it; the
  // inserted bytes start as zero. This has to happen before BUFmy grows, since the length moved is
  // counted from the old end.
  if (BUFOR3) {
    std::memmove(BUFOR3 + at + size, BUFOR3 + at, static_cast<size_t>(BUFmy - at));
    std::memset(BUFOR3 + at, 0, static_cast<size_t>(size));
  }
  BUFmy += size;
  // The entries behind the insertion get their new positions while still at their old indexes;
  // only then are they moved up to free `count` places.
  for (int k = i; k < n; ++k) OPIdok.e[k].position = static_cast<uint16_t>(OPIdok.e[k].position + size);
  std::memmove(&OPIdok.e[i + count], &OPIdok.e[i], sizeof(ElementEntry) * static_cast<size_t>(n - i));
  bool indexed = false;
  for (int k = 0; k < count; ++k) {
    OPIdok.e[i + k].element = OPIdok1.e[k].element;
    // Turns the store's relative position back into a document position: 5 with the field put in
    // at 240 gives 245.
    OPIdok.e[i + k].position = static_cast<uint16_t>(OPIdok1.e[k].position + at);
    indexed = indexed || feedsIndex(OPIdok1.e[k].element);
  }
  OPIdok.h.count = static_cast<int16_t>(n + count);
  // A cursor at or behind the insertion point stays on the same character.
  if (BUFxy >= at) BUFxy += size;
  if (mark && indexed) MODindX(-1);
  MODwsk1 = 1;
  return i;
}

// One key of the switches on row 22: "*" while on.
void showSwitches() {
  EKRpri2(2247, wprnast ? "*" : " ");
  EKRpri1(2256, wprtst ? "*" : " ");
}

// F8, Shift+F8.
int save() {
  // An unchanged document leaves by the same way as abandoning. With the test switch on, a nonzero
  // result of TSTdokW keeps the user in the editor.
  if (!MODwsk1) return kEditAbandon;
  if (wprtst && TSTdokW() != 0) return 0;
  return kEditSave;
}

// F9.
int abandon() {
  // The question is asked only when there are changes to lose; an answer other than 'T' stays in
  // the editor.
  if (!MODwsk1) return kEditAbandon;
  return RAMAodp(MZ("#I ZREZYGNOWAĆ"), "", "", 11) == 'T' ? kEditAbandon : 0;
}

// The command of a function key.
int command(int scan) {
  // The result 0 means that editing goes on; a nonzero one is a kEdit code that KLFUNM passes to
  // its caller. A key without a row in the table does nothing.
  const EditKey* k = editKeyFor(-scan);
  if (!k) return 0;
  switch (k->command) {
    // Several keys share Help, Mask and Find, so these handlers get the scan to tell the variants
    // apart.
    case EditCommand::Help: return KLFUNM3(scan);
    // A negative answer means the document cannot be edited further, so it is turned into
    // kEditAbandon; the other index commands and COPdok follow the same rule.
    case EditCommand::IndexCopy: return KLFUNM4(1) < 0 ? kEditAbandon : 0;
    case EditCommand::IndexCopyHere: return KLFUNM4(0) < 0 ? kEditAbandon : 0;
    case EditCommand::IndexBrowseCopy: return KLFUNM5() < 0 ? kEditAbandon : 0;
    case EditCommand::Mask: return KLFUNM6(scan);
    case EditCommand::PreviousField: NASPOPp(1); return 0;
    case EditCommand::NextField: NASPOPp(0); return 0;
    case EditCommand::NewFieldBefore: POWTPp(1); return 0;
    case EditCommand::NewFieldAfter: POWTPp(0); return 0;
    case EditCommand::NewSubfield: POWTPq(); return 0;
    case EditCommand::DuplicateField: POWTPt(); return 0;
    case EditCommand::Paste: COP2(1); return 0;
    case EditCommand::ExtendBlock: ZNAc(); return 0;
    case EditCommand::CopyBlock: COP1(); return 0;
    case EditCommand::CutBlock: DELq(); return 0;
    case EditCommand::MarkAndMove: ZNAc1(); return 0;
    case EditCommand::Save: return save();
    case EditCommand::Abandon: return abandon();
    case EditCommand::End: return KLFUNM2(0);
    // While wprmod is 1, this command and ModifyPrevious are ignored.
    case EditCommand::CopyPrevious: return wprmod == 1 ? 0 : kEditCopyPrevious;
    case EditCommand::ModifyPrevious: return wprmod == 1 ? 0 : KLFUNM2(1);
    case EditCommand::Test: TSTdokM(1); return 0;
    case EditCommand::CopyDocument: return COPdok() < 0 ? kEditAbandon : 0;
    case EditCommand::OrderSwitch: wprnast = !wprnast; showSwitches(); return 0;
    case EditCommand::TestSwitch: wprtst = !wprtst; showSwitches(); return 0;
    case EditCommand::KeyBufferList: Hlp1a(); return 0;
    case EditCommand::ReadKeyBuffers: BUFrob(0); return 0;
    case EditCommand::WriteKeyBuffers: BUFrob(1); return 0;
    case EditCommand::PasteKeyBuffer: COP2a(-1); return 0;
    case EditCommand::CopyToKeyBuffer: COP1a(); return 0;
    case EditCommand::RenameField: KLFUNM14(); return 0;
    case EditCommand::DuplicateCheck: SprDupl(1); return 0;
    case EditCommand::Find: return KLFUNM15(scan);
    case EditCommand::NameWord: KLFUNM16(); return 0;
  }
  return 0;
}

// Draws the table of special characters with entry `chosen` lit.
void drawSpecials(int chosen) {
  for (int i = 0; i < kSpecials; ++i) {
    // Cell number of the entry, 80 to a screen row and four columns to an entry: entry 13 is in
    // the second row, fifth place, so (9 + 1) * 80 + 23 + 16 = 839.
    const int cell = (9 + i / 9) * 80 + 23 + 4 * (i % 9);
    // Each form is two bytes, at 2 and 3 or at 5 and 6 of the row, with the "." at 4 between them.
    const char* form = TabLit[i] + (wsklit4 ? 5 : 2);
    const int a = i == chosen ? EreviZ : EnoriZ;
    EKRdisCi(cell, static_cast<unsigned char>(form[0]), a);
    EKRdisCi(cell + 1, static_cast<unsigned char>(form[1]), a);
  }
}

// The key of the table: the new entry, -1 to leave, -2 to type the entry.
int specialKey(int k, int cur) {
  switch (k) {
    // Left and right run through the whole table and wrap: left from 0 gives 26, right from 26
    // gives 0. Adding kSpecials keeps the remainder from going negative.
    case kKeyLeft: case kKeyCtrlLeft: return (cur + kSpecials - 1) % kSpecials;
    case kKeyRight: case kKeyCtrlRight: return (cur + 1) % kSpecials;
    // Up and down do not wrap: from entry 20, down would be 29, which is past the table, so the
    // choice stays.
    case kKeyUp: return cur >= 9 ? cur - 9 : cur;
    case kKeyDown: return cur + 9 < kSpecials ? cur + 9 : cur;
    case kKeyHome: case kKeyPgUp: case kKeyCtrlHome: case kKeyCtrlPgUp: return 0;
    case kKeyEnd: case kKeyPgDn: case kKeyCtrlEnd: case kKeyCtrlPgDn: return kSpecials - 1;
    case kKeyEsc: case kKeyF10: return -1;
    case kKeyEnter: return -2;
    default: break;
  }
  // A letter goes to the next entry with that base letter in either case. The search starts behind
  // the current entry and ends on it, so pressing A repeatedly walks through all the A forms, and
  // a letter with one entry stays there.
  if (k >= 'A' && k <= 'Z') {
    for (int d = 1; d <= kSpecials; ++d) {
      const int j = (cur + d) % kSpecials;
      if (TOUP(static_cast<unsigned char>(TabLit[j][1])) == k) return j;
    }
  }
  return cur;
}

// Shows the numerators to choose from; the chosen one (0-3), or -1.
int chooseNumerator() {
  // The low four bits of symboN hold the digit count, and zero there means the numerator is not
  // defined. With none defined the answer is -1; with exactly one it is taken without showing a
  // menu.
  int defined = 0, only = -1;
  for (int k = 0; k < 4; ++k)
    if (symboN[k] & 15) {
      ++defined;
      only = k;
    }
  if (defined <= 1) return only;
  RAMAx(2006);
  EKRpri1(530, " wybierz numerator ");
  for (int k = 0; k < 4; ++k) {
    if (!(symboN[k] & 15)) continue;
    char line[24];
    // The bits above the digit count are shown as a three-digit number: 197 is 12 * 16 + 5, so it
    // appears as 012.
    if (MENwskIm & kMenImWidePlaceholder)
      std::snprintf(line, sizeof line, "%d %.3d", k + 1, (symboN[k] / 16) % 1000);
    else
      std::snprintf(line, sizeof line, "%d %.3s...", k + 1, reinterpret_cast<const char*>(symboL + 4 * k));
    // The screen place is row * 100 + column, so the third numerator (k = 2) is at 1030, row 10,
    // column 30. Undefined ones leave their row empty and the others keep their digits.
    EKRpri1((8 + k) * 100 + 30, line);
  }
  int chosen = -1;
  for (;;) {
    // Only Enter, or the digit of a defined numerator, ends the loop; Enter leaves `chosen` at -1.
    const int k = getzn("*", "*", 0);
    if (k == kKeyEnter) break;
    if (k >= '1' && k <= '4' && (symboN[k - '1'] & 15)) {
      chosen = k - '1';
      break;
    }
  }
  EKRdisTi();
  return chosen;
}

// Looks the search text up from the cursor: every position, or (rows) the
// position after the cursor and then the starts of the following rows.
int findText(bool rows) {
  const int len = ROBszu[0];
  // Keeps every comparison inside the text in use, as matches() reads `len` bytes from its
  // position without a test of its own.
  const int limit = BUFmy - len;
  auto matches = [&](int p) {
    for (int j = 0; j < len; ++j)
      if (TOUP(BUFOR[p + j]) != TOUP(ROBszu[kROBszuText + j])) return false;
    return true;
  };
  // Starting one past the cursor lets a repeated search move on from the last hit. By rows, a
  // cursor at 165 tries 166, then 240, 320 and so on. The search does not wrap to the top.
  for (int p = BUFxy + 1; p < limit; p = rows ? (p == BUFxy + 1 ? POCZ(p) + kLine : p + kLine) : p + 1)
    if (matches(p)) return p;
  return -1;
}

// Asks the search text; false for an empty answer.
bool askText() {
  RAMAx(3505);
  EKRpri1(1110, MZ("Czego szukać:"));
  GOTOXY2(1124 | 0x1000);
  char text[kROBszuMax + 1] = {};
  const int n = scanjw(text, 40);
  EKRdisTi();
  // An empty answer returns before ROBszu is touched, so the previous search text stays available
  // to F11.
  if (n <= 0) return false;
  ROBszu[0] = static_cast<uint8_t>(n);
  std::memcpy(ROBszu + kROBszuText, text, static_cast<size_t>(n));
  return true;
}

}  // namespace

// Entry for a function key. ZNAc0 runs before the command, so that the block marking is already
// dropped or kept when the command looks at it: the F7 family and a search marking keep it, other
// keys remove it.
int KLFUNM(int scan) {
  int result = 0;
  if (wskzaz && scan == scanOf(kKeyF10)) {
    // F10 ends the search marking and does nothing else.
    ZNAc0(scanOf(kKeyF10));
  } else {
    ZNAc0(scan);
    result = command(scan);
  }
  // A command that asks for an exit itself takes precedence; only a result of 0 is replaced here.
  // A changed document with text in it is not left this way.
  if (result == 0 && wskmen2 == 1) {
    // An end asked for from a sub-screen.
    if (MODwsk1 && MODhasText())
      BLAN(560);
    else
      result = kEditEnd;
  }
  return result;
}

// Ends editing when the document has no changes or no text. `alt` is 1 for ModifyPrevious, which
// is refused without message 560 and has its own result code.
int KLFUNM2(int alt) {
  if (MODwsk1 && MODhasText()) {
    if (!alt) BLAN(560);
    return 0;
  }
  return alt ? kEditModifyPrevious : kEditEnd;
}

// Shows help for the key, a typed character, the current field or the current element. The help
// screens can hand text back through ROBtmp, a length byte followed by the characters, which is
// then typed at the cursor; hence the length is cleared before and after.
int KLFUNM3(int scan) {
  ROBtmp[0] = 0;
  const int field = OPIdok.e[BUFip].element;
  const int element = OPIdok.e[BUFiq].element;
  switch (scan) {
    case scanOf(kKeyF1): HLPszu("mod", scanOf(kKeyF1)); break;
    case scanOf(kKeyShiftF1): HLPszu("mod", scanOf(kKeyShiftF1)); break;
    case scanOf(kKeyCtrlF1): {
      // The prompt takes row 23 (the document's dates): the row comes back
      // as it was once the character is typed.
      unsigned char screen[4000];
      EKRscaTb(screen);
      EKRpri1(2300, "podaj znak");
      const int k = getznA(".", 0);
      EKRdisTb(screen);
      HLPzna = k;
      HLPszu("zna", k == kKeyEnter ? 0 : 1);
      break;
    }
    case scanOf(kKeyAltH):
      // The complement makes an element number negative, number 0 included: 0 becomes -1 and 12
      // becomes -13, so it cannot be confused with the idle value 0.
      HLPzna = ~field;
      HLPszu("zna", 1);
      break;
    case scanOf(kKeyAltJ):
      HLPzna = ~element;
      // When there is no help for the element itself, the help of its whole field is tried.
      if (HLPszu("zna", 1) < 0) {
        HLPzna = ~field;
        HLPszu("zna", 1);
      }
      break;
    default: break;
  }
  HLPzna = 0;
  const int n = static_cast<unsigned char>(ROBtmp[0]);
  if (n > 0) {
    MODtype(reinterpret_cast<const unsigned char*>(ROBtmp + 1), n);
    ROBtmp[0] = 0;
  }
  MODshow();
  return 0;
}

// Changes the mask the document is shown under. The document is packed by BUFCPR first and laid
// out again by MODlay afterwards; the old mask number has to be read before the MAS calls, which
// may change it.
int KLFUNM6(int scan) {
  const int mask = nrmas;
  const int packed = BUFCPR();
  switch (scan) {
    case scanOf(kKeyF3): MAS4(1); break;
    case scanOf(kKeyShiftF3): MAS4(-1); break;
    case scanOf(kKeyCtrlF3): MAS(); break;
    default: MAS6(); break;
  }
  wsknaz = 0;
  if (packed == 0 && MODlay() != 0) {
    // The form stays under the mask its names were laid out by.
    CZYTopin(0, mask);
    wsknaz = 0;
  }
  // Cursor, window and block are positions in the old layout and mean nothing in the new one, so
  // they are reset before the screen is drawn again.
  CLREKR();
  BUFpe = 0;
  BUFxy = 0;
  BUFpzz = BUFkzz = 0;
  KLFUNM8();
  // If packing failed, nothing was laid out again, and the editor must be left.
  return packed == 0 ? 0 : kEditAbandon;
}

int KLFUNM8() {
  MODshow();
  MENU2a();
  DISPmasn();
  USTir(insrep);
  showSwitches();
  return 0;
}

// Cuts the current field into both the field store and the clipboard.
int KLFUNM9() {
  const int f = BUFip;
  cutField(f, true);
  // The document must keep at least one field for the cursor to stand in, so cutting the last one
  // puts in a field of element 0.
  if (BUFent() == 0) {
    BUFxy = 0;
    DOpole(0, 0, 0);
  }
  // The following field has moved to entry f; if the cut field was the last, the cursor goes to
  // the last entry left.
  MODgoto(f < BUFent() ? f : BUFent() - 1);
  MODshow();
  return 0;
}

// Puts the stored field in behind the current one. The store is not emptied, so the same field can
// be pasted repeatedly.
int KLFUNM10() {
  if (!BUF1wsk) return 0;
  const int at = fieldEnd(BUFip);
  if (pasteField(at, true) < 0) return 0;
  MODgoto(at);
  MODshow();
  return 0;
}

// Sets the mark at the cursor and jumps to the previous mark. With no mark, calling at 500 only
// sets it; calling again at 900 leaves the mark at 900 and the cursor at 500. A mark of 0 counts
// as none.
int KLFUNM11() {
  const int previous = BUFyx;
  BUFyx = BUFxy;
  if (previous != 0) BUFxy = previous;
  return 0;
}

// Moves the marked field behind the current one. The mark is used up even when there is nothing to
// move, as when it lies in the current field. The move passes through the field store and replaces
// what was there, but leaves the clipboard alone.
int KLFUNM12() {
  if (BUFyx == 0) return 0;
  const int marked = DAJppd(USTNRQ(BUFyx) + 1, 0);
  BUFyx = 0;
  if (marked < 0 || marked == BUFip) return 0;
  int target = BUFip;
  const int moved = fieldEnd(marked) - marked;
  cutField(marked, false);
  // Cutting a field before the target shifts the target down: with three entries cut at 2, target
  // 8 becomes 5.
  if (marked < target) target -= moved;
  const int at = fieldEnd(target);
  // The cut made the room the paste takes: it cannot be refused.
  pasteField(at, false);
  MODgoto(at);
  MODwsk1 = 1;
  MODshow();
  return 0;
}

// Lets the user pick a special character. Alt+B here only changes the form of the table, and
// wsklit4 keeps that choice for the next time.
int KLFUNM13() {
  RAMAx(2506);
  EKRpri2(519, MZ(" Inne wyświetlenie tabeli: naciśnij Alt+B "));
  EKRpri1(824, " wybierz znak, #F ");
  EKRpri2(1418, MZ(" Pełny repertuar znaków: Esc, Ctrl+F1, Enter "));
  int cur = 0;
  for (;;) {
    drawSpecials(cur);
    const int k = getzn("*", "*", 2);
    if (k == kKeyAltB) {  // Alt+B: the other form of the table
      wsklit4 = !wsklit4;
      continue;
    }
    const int next = specialKey(k, cur);
    if (next == -1) break;
    if (next == -2) {
      EKRdisTi();
      // The character is typed as its three-byte notation, not as a screen code: the first entry
      // gives "~:A".
      const unsigned char esc[3] = {'~', static_cast<unsigned char>(TabLit[cur][0]),
                                    static_cast<unsigned char>(TabLit[cur][1])};
      MODtype(esc, 3);
      return 0;
    }
    cur = next;
  }
  EKRdisTi();
  return 0;
}

// Gives the current field another name without touching its texts. HLPstr leaves the chosen name
// in ROBtmp, with the length first; an empty one changes nothing.
int KLFUNM14() {
  ROBtmp[0] = 0;
  HLPstr(1);
  const int len = static_cast<unsigned char>(ROBtmp[0]);
  MODshow();
  if (len == 0) return 0;
  const int to = SZSTRP(reinterpret_cast<const unsigned char*>(ROBtmp + 1), len);
  const int f = BUFip;
  const int from = OPIdok.e[f].element;
  if (to < 0 || KLFUN14a(from, to) != 0) {
    BLAN(535);
    return 0;
  }
  // Subfields keep their distance from the field: renaming element 10 to 30 gives d = 20, so
  // subfield 12 becomes 32. KLFUN14a has already checked that the two structures match.
  const int d = to - from;
  bool changed = false;
  for (int k = f; k < fieldEnd(f); ++k) {
    const int e = OPIdok.e[k].element;
    // Indexes need marking only when an element is indexed differently under its new number.
    changed = changed || OPIstr.el[e].index != OPIstr.el[e + d].index ||
              OPIstr.el[e].composite != OPIstr.el[e + d].composite;
    OPIdok.e[k].element = e + d;
  }
  if (changed) MODindX(-1);
  const int was = BUFxy;
  // MOVNAZ works at the cursor, so the cursor is lent to it at the field's start and then
  // restored. The names have equal length, so the new one covers the old exactly.
  BUFxy = OPIdok.e[f].position;
  MOVNAZ(to, 0, 0);
  BUFxy = was;
  MODwsk1 = 1;
  MODrow(OPIdok.e[f].position / kLine);
  return 0;
}

// Answers 0 when the field at the cursor can change from one element to the other in place,
// otherwise -1. Both names must have the same length, and each subfield number up to the highest
// in use must have the same name under both fields.
int KLFUN14a(int from, int to) {
  if (from < 0 || to < 0 || OPInaz.el[from].nameLen != OPInaz.el[to].nameLen) return -1;
  int highest = 0;
  for (int k = BUFip + 1; k < fieldEnd(BUFip); ++k)
    if (OPIdok.e[k].element - from > highest) highest = OPIdok.e[k].element - from;
  // Without a next field the target's subfields run to the end of the description table.
  const int toEnd = DAJNPS(to) < 0 ? OPIstr.count : DAJNPS(to);
  // With from 10, to 30 and a highest distance of 3, the pairs 11/31, 12/32 and 13/33 are
  // compared; higher subfields do not matter, as this occurrence has none.
  for (int r = 1; r <= highest; ++r) {
    const int a = from + r, b = to + r;
    if (b >= toEnd || !CZYpole(b)) return -1;
    const MaskElement& x = OPInaz.el[a];
    const MaskElement& y = OPInaz.el[b];
    if (x.nameLen != y.nameLen || std::memcmp(x.name, y.name, x.nameLen) != 0) return -1;
  }
  return 0;
}

// F11 repeats the last search, Shift asks for a new text, Ctrl searches by rows and Alt does both.
// With no text stored yet, the question is asked whichever key was pressed. A failed search leaves
// the cursor where it was.
int KLFUNM15(int scan) {
  const bool ask = scan == scanOf(kKeyShiftF11) || scan == scanOf(kKeyAltF11) || ROBszu[0] == 0;
  const bool rows = scan == scanOf(kKeyCtrlF11) || scan == scanOf(kKeyAltF11);
  if (ask && !askText()) {
    USTir(insrep);
    return 0;
  }
  const int p = findText(rows);
  if (p < 0)
    BLAN(610);
  else
    BUFxy = p;
  USTir(insrep);
  return 0;
}

int KLFUNMz() {
  // The display's search for a character texts must not hold (message 612
  // when there is none to the end).
  const int p = DAJtek2(BUFxy + 1);
  // The search began one past the cursor, so repeated calls move from one hit to the next.
  if (p >= 0) BUFxy = p;
  USTir(insrep);
  return 0;
}

// Takes the word before the cursor as the name of an element and starts that element here. A name
// that is not known leaves the text untouched.
int KLFUNM16() {
  // The word may reach back only to the start of the subfield's text or of the cursor's row,
  // whichever is later.
  const int limit = BUFpxy > POCZ(BUFxy) ? BUFpxy : POCZ(BUFxy);
  int end = BUFxy;
  while (end > limit && BUFOR[end - 1] == ' ') --end;
  int start = end;
  while (start > limit && BUFOR[start - 1] != ' ') --start;
  if (start == end) return 0;
  const int field = OPIdok.e[BUFip].element;
  const unsigned char* word = BUFOR + start;
  // A subfield of the current field has priority; only if there is none is the word looked up as a
  // field name.
  const int sub = SZSTRPQx(1, word, end - start, field);
  const int named = sub < 0 ? SZSTRPQx(0, word, end - start, -1) : -1;
  if (sub < 0 && named < 0) return 0;
  // The name is blanked out before the text is split, so that it does not remain in the text.
  std::memset(BUFOR + start, ' ', static_cast<size_t>(end - start));
  MODwsk1 = 1;
  MODindX(-1);
  if (sub >= 0) {
    DOqq(sub, BUFxy);
    MODshow();
    return 0;
  }
  if (DOqq(OPIdok.e[BUFiq].element, BUFxy) < 0) {
    MODshow();
    return 0;
  }
  USTKURM();
  const int f = BUFip;
  bool text = false;
  for (int k = f + 1; k < fieldEnd(f); ++k) text = text || LICQ(k) > 0;
  if (!text) {
    // Nothing typed in the field yet: the named field takes its place.
    SKPOLE(f);
    if (DOpole(named, f, 0) >= 0) MODgoto(f);
    MODshow();
    return 0;
  }
  return KLFUNM16b(named);
}

// Moves everything from the split on into a new field behind the current one. The texts are
// collected in the clipboard, the old entries removed, and the new field made with one subfield
// for each text.
int KLFUNM16b(int field) {
  const int f = BUFip;
  const int first = BUFiq;  // the new occurrence from the split
  if (BUFent() >= kDocEntryRoom) {
    BLAN(680);
    return 0;
  }
  if (BUFmy + kLine > DLBUF) {
    BLAN(565);
    return 0;
  }
  // From here on the document is taken apart, so the state kept now is what MODback returns to if
  // a later step fails.
  MODkeep();
  // The texts from the new occurrence on, each squeezed and ended by 0xFD.
  int32_t n = 0;
  int texts = 0;
  const int end = fieldEnd(f);
  for (int k = first; k < end; ++k) {
    int fi, a, b;
    USTADR(k, fi, a, b);
    const int32_t at = n;
    for (int p = a; p < b && n < kRobSize - 1; ++p) {
      const unsigned char c = BUFOR[p];
      // Leading and repeated blanks are skipped and trailing ones cut below: "  ab   c " becomes
      // "ab c". A subfield with nothing left adds no text and gets no place in the new field.
      if (c == ' ' && (n == at || rob[n - 1] == ' ')) continue;
      rob[n++] = c;
    }
    while (n > at && rob[n - 1] == ' ') --n;
    if (n > at) {
      rob[n++] = kTextEnd;
      ++texts;
    }
    // Clears the name, the text and the end mark, so that DELq1 can remove the rows that became
    // empty.
    std::memset(BUFOR + OPIdok.e[k].position, ' ', static_cast<size_t>(b + 1 - OPIdok.e[k].position));
  }
  rob1 = n;
  for (int k = first; k < end; ++k) USDOKQ(first);
  BUFxy = OPIdok.e[f].position;
  DELq1(OPIdok.e[f].position, -1);
  // Must be found after the removals, since both entry numbers and positions have changed.
  const int at = fieldEnd(f);
  if (DOpole(field, at, texts > 0 ? texts : 0) < 0) {
    MODback();
    return 0;
  }
  // The collected texts, one into each new subfield.
  int k = at + 1;
  int32_t p = 0;
  for (int t = 0; t < texts; ++t, ++k) {
    // With "ab c", 0xFD, "de", 0xFD collected, the first text is bytes 0 to 3 and the second
    // starts at 5, one past the mark.
    int32_t q = p;
    while (q < n && rob[q] != kTextEnd) ++q;
    BUFxy = ADRtre(k);
    // If one text does not fit, the whole change is undone, including the texts already put in.
    if (MODins(rob + p, q - p) != 0) {
      MODback();
      BLAN(700);
      return 0;
    }
    p = q + 1;
  }
  MODgoto(at);
  MODshow();
  return 0;
}

// Types the date at the cursor; a negative DATjak is taken as form 0.
int KLFUNMd() {
  char date[16] = {};
  const int n = BDAT(date, DATjak < 0 ? 0 : DATjak);
  MODtype(reinterpret_cast<const unsigned char*>(date), n);
  return 0;
}

int KLFUNMn(char filler) {
  const int k = chooseNumerator();
  if (k < 0) return 0;
  unsigned char text[20];
  int n = 0;
  // A symbol shorter than four characters ends at a zero byte; a full one has none, so the count
  // must stop it.
  while (n < 4 && symboL[4 * k + n] != 0) {
    text[n] = symboL[4 * k + n];
    ++n;
  }
  // At most 15 fillers after 4 symbol characters make 19 bytes, which fit in `text`.
  int digits = symboN[k] & 15;
  if (MENwskIm & kMenImWidePlaceholder) --digits;
  for (int d = 0; d < digits; ++d) text[n++] = static_cast<unsigned char>(filler);
  MODtype(text, n);
  return 0;
}
