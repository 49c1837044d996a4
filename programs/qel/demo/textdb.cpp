// Databases from their text form (see textdb.h): the demo catalogue of
// `make run` and the test fixtures are built by the same code.
#include "programs/qel/demo/textdb.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "console/KODUJ.h"
#include "console/MAKRO.h"
#include "document/MODBUF.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "platform/number.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"
#include "storage/btree.h"

namespace textdb {

namespace {

// One index statement. Its place in the list decides its number: the first becomes entry 1 of the
// index table, the second entry 2, since entry 0 is left to the hierarchy index.
struct IndexDef {
  std::string symbol, name;
  int keyLen = 0;
  int flags = 0;
  bool unique = false;
};
// One field or sub statement; its place in the list is its element number, and a subfield belongs
// to the last field before it. The index is kept as a symbol and looked up only when the whole
// text is read, so an index statement may come after the elements that use it.
struct ElementDef {
  std::string name;
  bool sub = false;
  std::string index;
  int composite = 0;
  bool sorted = false;
  int loans = 0;  // loans flags (0x04 identifier, 0x40 status)
};
// The optional description records: stored questions, sort key sets,
// macros and the duplicate index record, each as its statement gave it.
struct ExtraDef {
  // The loan statements come here too: loanstd has its eight values in items, loanstatus its name
  // and loanpass its word in title.
  std::string kind;  // question, sortset, macro, dup
  int number = 0;
  std::string title;
  std::vector<std::string> items;
};
// The hidden names stay as text until writeMasks looks them up, because the elements may not be
// complete when the statement is read.
struct MaskDef {
  int number = 0;
  std::string title;
  std::vector<std::string> hidden;  // FIELD or FIELD/SUB
};
// One numbering entry, packed into a single counter word at the end of build; the width therefore
// has to fit in four bits.
struct NumberDef {
  std::string symbol;
  int width = 0;
  int32_t next = 0;
};

// A word of the text that is one number from low to high (base 10 or 16,
// read whole by the one number reader): false when it is none, a number
// past the range included (never cut or wrapped into it).
bool number(const std::string& w, int32_t low, int32_t high, int32_t* v, int base = 10) {
  if (base == 10) return plat::number_field(w, low, high, v) == plat::kNumberRead;
  int64_t n = 0;
  size_t used = 0;
  *v = 0;
  // The reader is given only the upper limit, so low is checked here. Comparing used with the
  // word's length refuses a word with something left over after its digits.
  if (plat::number_digits_in(w, base, high, &n, &used) != plat::kNumberRead || used != w.size() || n < low) return false;
  *v = static_cast<int32_t>(n);
  return true;
}

// Splits at white space, so runs of spaces are lost. Texts that must keep theirs (document texts,
// macros) are cut from the line itself, and titles, being one word, write a space as '_'.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Fills a fixed-width field that has no closing zero: "ab" in four places with a blank fill gives
// "ab" and two blanks, and a longer name is cut at n bytes.
void setName(char* dst, size_t n, const std::string& s, char fill) {
  std::memset(dst, fill, n);
  std::memcpy(dst, s.data(), std::min(n, s.size()));
}

// -1 for a character that is no hex digit; mz relies on it to tell an escape from a plain
// backslash.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The element number of a name under mask 0: a field, or a subfield of the
// given field; -1 when there is none.
int32_t elementNamed(const std::string& name, int32_t field) {
  // The lengths are compared first, so a name matches only as a whole, never as the beginning of a
  // longer one, and the filler after the stored name does not count.
  auto named = [&](int32_t e) {
    const MaskElement& m = OPInaz.el[e];
    return m.nameLen == name.size() && std::memcmp(m.name, name.data(), name.size()) == 0;
  };
  if (field < 0) {
    for (int32_t e = 0; e < OPIstr.count; ++e)
      if (!(OPIstr.el[e].flags & kElemSubfield) && named(e)) return e;
    return -1;
  }
  // The subfields of a field stand directly behind it, so the search ends at the next field. The
  // same subfield name under two fields is thus found under the right one.
  for (int32_t e = field + 1; e < OPIstr.count && (OPIstr.el[e].flags & kElemSubfield); ++e)
    if (named(e)) return e;
  return -1;
}

// The element of a mask statement's name: FIELD or FIELD/SUB, -1 none.
int32_t elementOfPath(const std::string& path) {
  // "245/a" gives the field 245 and then its subfield a; without a slash the whole path is the
  // field. An unknown field must return here, since a field of -1 would make the second call
  // search the fields for the subfield's name.
  const size_t slash = path.find('/');
  const int32_t field = elementNamed(mz(path.substr(0, slash)), -1);
  if (slash == std::string::npos || field < 0) return field;
  return elementNamed(mz(path.substr(slash + 1)), field);
}

// Masks 1-31 over the structure and mask 0 in memory, and the list of mask
// names; mask 0 is current again afterwards.  "" or what went wrong.
std::string writeMasks(const std::vector<MaskDef>& masks) {
  // Without mask statements nothing is written, not even the list of names.
  if (masks.empty()) return "";
  const auto base = std::make_unique<MaskRecord>(OPInaz);
  std::memset(MASnaz, 0, sizeof MASnaz);
  std::snprintf(MASnaz[0], kMaskNameSize, "%s", "maska podstawowa");
  std::string err;
  for (const MaskDef& d : masks) {
    // Each mask starts from a fresh copy of mask 0, so the elements hidden by one mask do not stay
    // hidden in the next.
    OPInaz = *base;
    std::string title = mz(d.title);
    std::replace(title.begin(), title.end(), '_', ' ');
    setName(OPInaz.name, 40, title, ' ');
    for (const std::string& h : d.hidden) {
      // An unknown name does not end this loop, so with several the message names the last one; a
      // set err then keeps the mask from being written.
      const int32_t e = elementOfPath(h);
      if (e < 0) err = "mask " + std::to_string(d.number) + ": unknown element " + h;
      else OPInaz.el[e].flags |= 0x02;
    }
    if (err.empty() && ZAPopin(0, OPIorg.maskRec[d.number] ? 1 : 0, d.number) != 0)
      err = "mask " + std::to_string(d.number) + ": write failed";
    std::snprintf(MASnaz[d.number], kMaskNameSize, "%s", title.c_str());
    if (!err.empty()) break;
  }
  // Put back before err is looked at, so that mask 0 is current on both ways out: writeExtras and
  // load look element names up in OPInaz.
  OPInaz = *base;
  if (!err.empty()) return err;
  if (ZAPopit(0) != 0 || rcini != 0 || ZAPopio(0, 1) != 0) return "mask name list write failed";
  return "";
}

// Creates the indexes in the order of their statements, the same order in which build fills the
// index table. Only symbol, key length and uniqueness are used here; the name and flags go into
// that table.
int makeIndexFile(const std::vector<IndexDef>& idx) {
  for (const IndexDef& s : idx)
    if (CREATXa(id[0][1], s.symbol.c_str(), s.keyLen, "a ", s.unique ? 'N' : 'D', 0) != 0) return -1;
  return 0;
}

// The element of "FIELD/SUB" (or a field) under mask 0 for the extra
// records; -1 none.
int32_t extraElement(const std::string& path) { return elementOfPath(path); }

// Stored questions (rows "elem:F/S:OP" on elements), sort key sets
// (elements, "-" before one for right adjustment), macros (their text typed
// as characters) and the duplicate index record ("F/S:N" items), then the
// OrgRecord with their record numbers.  "" or what went wrong.
std::string writeExtras(const std::vector<ExtraDef>& extras) {
  if (extras.empty()) return "";
  bool anyStd = false;
  // These are static and keep what an earlier call left in them, so they have to be cleared at
  // each call or a second database would inherit the questions and macros of the first.
  static StoredQuestion questions[kQuestions];
  static SortKeySet sorts[kSortKeySets];
  static MacroDirectory macros;
  std::memset(questions, 0, sizeof questions);
  std::memset(sorts, 0, sizeof sorts);
  // The macro directory holds its record numbers as digits, so it is cleared to blanks and not to
  // zeros.
  std::memset(&macros, ' ', sizeof macros);
  bool anyQuestion = false, anySort = false, anyMacro = false;
  for (const ExtraDef& x : extras) {
    const std::string title = [&] {
      std::string t = mz(x.title);
      std::replace(t.begin(), t.end(), '_', ' ');
      return t;
    }();
    if (x.kind == "question") {
      // build accepts any number from 0 up for these statements, so the range is checked here,
      // before the number is used as a subscript; the same goes for sort sets and macros.
      if (x.number < 1 || x.number > kQuestions || x.items.size() > 15) return "question 1-32, 15 rows";
      StoredQuestion& q = questions[x.number - 1];
      setName(q.name, 40, title, ' ');
      int n = 0;
      for (const std::string& item : x.items) {
        // The first and the last colon bound the element: in "elem:245/a:=" they are at 4 and 10,
        // and the five characters between them are the path 245/a. With no colon or a single one
        // there is no path, and e becomes -1.
        const size_t a = item.find(':'), b = item.rfind(':');
        const int32_t e = a == std::string::npos || a == b ? -1 : extraElement(item.substr(a + 1, b - a - 1));
        if (item.compare(0, a, "elem") != 0 || e < 0 || b + 1 >= item.size()) return "question row " + item;
        // The element number is stored as two bytes, the low one first: element 300 gives 44 and
        // 1. Of the operator only the first character after the last colon is kept.
        q.rows[n++] = QuestionRow{static_cast<uint8_t>(e & 0xFF), static_cast<uint8_t>(e >> 8), 1,
                                  static_cast<uint8_t>(item[b + 1]), ' '};
      }
      q.header = static_cast<uint8_t>(n);
      anyQuestion = true;
    } else if (x.kind == "sortset") {
      if (x.number < 1 || x.number > kSortKeySets || x.items.size() > 15) return "sortset 1-16, 15 keys";
      SortKeySet& set = sorts[x.number - 1];
      setName(set.name, 40, title, ' ');
      for (size_t i = 0; i < x.items.size(); ++i) {
        const bool right = x.items[i][0] == '-';
        const int32_t e = extraElement(x.items[i].substr(right ? 1 : 0));
        // Element 0 is refused together with the unknown ones: 0 is also what the cleared set
        // holds in its unused places.
        if (e <= 0) return "sortset element " + x.items[i];
        // A key with right adjustment is stored as its distance below 0x4000: element 5 gives 5
        // without the "-" and 16379 with it.
        set.values[i] = static_cast<uint16_t>(right ? 0x4000 - e : e);
      }
      anySort = true;
    } else if (x.kind == "macro") {
      if (x.number < 1 || x.number > kMacros) return "macro 1-40";
      const std::string text = mz(x.items[0]);
      int n = 0;
      // A typed character takes two bytes, a 1 and then its code, and a zero ends the text: "ab"
      // becomes 1, 97, 1, 98, 0.
      for (unsigned char c : text) {
        rob[n++] = 1;
        rob[n++] = c;
      }
      rob[n] = 0;
      int32_t rec = 0;
      // The text is written at once, because the directory entry below needs the record number it
      // was given. The directory itself goes out once, after the last statement.
      if (ZAPopjm(0, &rec, 0) != 0) return "macro write failed";
      MacroEntry& m = macros.e[x.number - 1];
      char num[8];
      // The record number is five places, right-aligned, so 42 is three blanks and "42"; memcpy
      // leaves out the closing zero that snprintf adds.
      std::snprintf(num, sizeof num, "%5d", rec);
      std::memcpy(m.record, num, 5);
      setName(m.name, 40, title, ' ');
      anyMacro = true;
    } else if (x.kind == "dup") {
      // The record starts empty at each dup statement, so a second one does not add to the items
      // of the first.
      IOPIdup = DuplicateIndexRecord{};
      for (const std::string& item : x.items) {
        const size_t c = item.rfind(':');
        // Split at the last colon: "245/a:20" is element 245/a with length 20. An item without a
        // colon counts as an unknown element.
        const int32_t e = c == std::string::npos ? -1 : extraElement(item.substr(0, c));
        int32_t length = 0;
        if (e < 0 || IOPIdup.count == kDupItems || !number(item.substr(c + 1), 0, 255, &length))
          return "dup item " + item;
        IOPIdup.items[IOPIdup.count++] = DupItem{static_cast<int16_t>(e), static_cast<uint8_t>(length)};
      }
      if (ZAPdup(0, 0) != 0) return "dup write failed";
    } else if (x.kind == "loanstd" || x.kind == "loanstatus") {
      // The first loanstd or loanstatus statement starts a fresh record and later ones add to it,
      // whatever their order; status names that no statement gives stay blank.
      if (!anyStd) {
        OPIstd = LoanStandards{};
        OPIstd.version = kLoanStdVersion;
        for (auto& n : OPIstd.statusNames) std::memset(n, ' ', sizeof n);
        anyStd = true;
      }
      // One test serves both statements, since a loanstd number is a row and a loanstatus number a
      // name, each with its own limit.
      if (x.number < 0 || x.number >= (x.kind == "loanstd" ? kLoanCategories : kLoanStatusNames))
        return x.kind + " number " + std::to_string(x.number);
      if (x.kind == "loanstd") {
        // Reading eight items needs no test of their count: build takes a loanstd statement only
        // with exactly ten words, the statement, the row and the eight values.
        for (int i = 0; i < 8; ++i) {
          int32_t v = 0;
          if (!number(x.items[static_cast<size_t>(i)], INT16_MIN, INT16_MAX, &v))
            return "loanstd " + std::to_string(x.number) + " value " + x.items[static_cast<size_t>(i)];
          OPIstd.rows[x.number][i] = static_cast<int16_t>(v);
        }
      } else {
        setName(OPIstd.statusNames[x.number], 13, mz(x.title), ' ');
      }
    } else if (x.kind == "loanpass") {
      // Copied without a closing zero; build lets through at most four characters. The word
      // reaches the file only with the OrgRecord, written at the end of this function.
      std::memcpy(OPIorg.loanPassword, x.title.data(), x.title.size());
    }
  }
  // The loan standards as NUXW writes them.
  if (anyStd && ZAPstdw(0, 0) != 0) return "loan standards write failed";
  if (anyQuestion) {
    // The questions have to be written before the sort key sets are packed, as both use BUFOR.
    packQuestions(questions, BUFOR);
    if (ZAPopip(0, 0) != 0) return "question write failed";
  }
  if (anySort) {
    packSortKeySets(sorts, BUFOR);
    if (ZAPopir(0, 0) != 0) return "sortset write failed";
  }
  if (anyMacro) {
    packMacroDirectory(macros, HLPbuf);
    if (ZAPopim(0, 0) != 0) return "macro directory write failed";
  }
  return ZAPopio(0, 1) == 0 ? "" : "description write failed";
}

// The numbers the documents got in the last build, in the order of the text: item 0 belongs to the
// first doc statement. It serves to translate "sup N" and outlives the build for built().
std::vector<int32_t> g_built;

}  // namespace

bool setNameBuffer(const std::string& name) {
  return USTnazBn(name, 0) >= 0;
}

// Converts UTF-8 to Mazovia, one byte for each character, so lengths taken afterwards count
// characters. The two bytes C4 85 give the code 0x105, which mazovia_byte turns into the single
// byte.
std::string mz(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // \xHH puts a byte in as it stands, past the conversion: \x41 gives one byte, 0x41. A
    // backslash without x and two hex digits behind it is an ordinary character.
    if (c == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hexValue(s[i + 2]) >= 0 && hexValue(s[i + 3]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 2]) * 16 + hexValue(s[i + 3]));
      i += 4;
      continue;
    }
    char32_t cp = c;
    int n = 1;
    // The test of i + 1 keeps the read within the text: a lead byte cut off at the end is passed
    // on alone, as a code of its own.
    if (c >= 0xC0 && c < 0xE0 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
      n = 2;
    } else if (c >= 0xE0 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3F);
      n = 3;
    }
    out += static_cast<char>(qel::mazovia_byte(cp));
    i += static_cast<size_t>(n);
  }
  return out;
}

void buffers() { DAJAREB(0, 1); }

const std::vector<int32_t>& built() { return g_built; }

// Adds one occurrence for each line: "245 $a Pan Tadeusz $b epos" gives the field 245 with a =
// "Pan Tadeusz" and b = "epos". Names are not checked here; load finds the unknown ones.
bool parseDocument(const std::string& lines, Document& d) {
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#') continue;
    Occurrence o;
    o.field = w[0];
    size_t p = line.find('$');
    while (p != std::string::npos) {
      size_t nameEnd = line.find(' ', p);
      if (nameEnd == std::string::npos) nameEnd = line.size();
      std::string sub = line.substr(p + 1, nameEnd - p - 1);
      // After the first subfield only a '$' with a space before it starts another, so "5$" within
      // a text stays part of it.
      size_t next = line.find(" $", nameEnd);
      // When the line ends with the subfield's name, min keeps the start within the line and the
      // text comes out empty.
      size_t textStart = std::min(nameEnd + 1, line.size());
      std::string text = line.substr(textStart, (next == std::string::npos ? line.size() : next) - textStart);
      o.subs.emplace_back(sub, mz(text));
      p = next == std::string::npos ? next : next + 1;
    }
    d.fields.push_back(o);
  }
  return true;
}

// Lays the document out as PISZbaz takes it, entries in OPIdok1 and texts in BUFOR1. A field entry
// has the offset where its first subfield's text begins: a field with the texts "ab" and "c" gives
// offsets 0 for the field, 0 and 3 for the subfields, and a length of 5 with the two end marks.
// False on an unknown name, with the buffers partly filled.
bool load(const Document& d) {
  int32_t t = 0;
  int16_t n = 0;
  for (const Occurrence& o : d.fields) {
    int32_t f = elementNamed(o.field, -1);
    if (f < 0) return false;
    OPIdok1.e[n++] = ElementEntry{f, static_cast<uint16_t>(t)};
    for (const auto& [sub, text] : o.subs) {
      int32_t s = elementNamed(sub, f);
      if (s < 0) return false;
      OPIdok1.e[n++] = ElementEntry{s, static_cast<uint16_t>(t)};
      std::memcpy(BUFOR1 + t, text.data(), text.size());
      t += static_cast<int32_t>(text.size());
      BUFOR1[t++] = kTextEnd;
    }
  }
  // A document without any text still gets one end mark, so its length is never 0.
  if (t == 0) BUFOR1[t++] = kTextEnd;
  std::memcpy(OPIdok1.h.entryDate, d.date.data(), 6);
  std::memset(OPIdok1.h.modDate, ' ', 6);
  OPIdok1.h.count = n;
  // The superior must already be a number in the database, not the N of the text; build translates
  // it first. The count of subordinates starts at 0 and is raised by build as they are written.
  OPIdok1.h.superior = d.superior;
  OPIdok1.h.subordinates = 0;
  BUFmy1 = t;
  return true;
}

// A database another helper left in slot 0 is closed, not overwritten.
void freeSlot0() {
  if (id[0][0] != 0 || id[0][1] != 0 || id[0][2] != 0) ZAMbaz(0);
}

// The whole text is read into lists before a file is touched, so a bad statement leaves an
// existing database as it was. Then come the files, the description, the masks and extra records,
// and the documents in turn. Returns "" or what went wrong; failures from the index definitions on
// close slot 0 first.
std::string build(const std::string& name, const std::string& text, int32_t blockLen) {
  buffers();
  g_built.clear();
  std::vector<IndexDef> indexes;
  std::vector<ElementDef> elements;
  std::vector<NumberDef> numbers;
  std::vector<MaskDef> masks;
  std::vector<Document> docs;
  std::vector<ExtraDef> extras;
  int settings = 0;
  std::istringstream in(text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#') continue;
    const std::string at = "line " + std::to_string(lineNo) + ": ";
    const std::string& k = w[0];
    if (k == "index") {
      if (w.size() < 4) return at + "index SYM name keylen";
      IndexDef s{w[1], mz(w[2]), 0, 0, false};
      if (!number(w[3], 0, INT32_MAX, &s.keyLen)) return at + "index SYM name keylen";
      for (size_t i = 4; i < w.size(); ++i) {
        if (w[i] == "unique") s.unique = true;
        else if (w[i] == "flags" && i + 1 < w.size()) {
          if (!number(w[++i], 0, INT32_MAX, &s.flags, 16)) return at + "flags HEX";
        } else {
          return at + "unknown word " + w[i];
        }
      }
      indexes.push_back(s);
    } else if (k == "field" || k == "sub") {
      if (w.size() < 2) return at + "name missing";
      ElementDef e{w[1], k == "sub", "", 0, false};
      // Subfields are found by walking on from their field, so the first element has to be a
      // field.
      if (e.sub && (elements.empty())) return at + "a subfield before any field";
      for (size_t i = 2; i < w.size(); i += 2) {
        if (w[i] == "sorted") {
          e.sorted = true;
          // The loop steps over an option and its value; "sorted" has no value, so i goes back by
          // one. In "field 245 sorted index AU" the next round then starts at "index".
          --i;
        } else if (i + 1 >= w.size()) {
          return at + "a value missing after " + w[i];
        } else if (w[i] == "index") {
          e.index = w[i + 1];
        } else if (w[i] == "loans") {
          if (!number(w[i + 1], 0, INT32_MAX, &e.loans, 16)) return at + "loans HEX";
        } else if (w[i] == "key") {
          // K/P: the composite key and the place in it, stored as one
          // byte K * 16 + P (a place past 15 reaches into the next key's
          // row, as the demo's own fixtures write "0/17").
          const std::string& kp = w[i + 1];
          const size_t slash = kp.find('/');
          int32_t kk = 0, pp = 0;
          // The limit on P shrinks as K grows, so that the sum fits one byte: up to 255 for K = 0
          // but only 15 for K = 15. For example 2/3 is stored as 35.
          if (slash == std::string::npos || !number(kp.substr(0, slash), 0, 15, &kk) ||
              !number(kp.substr(slash + 1), 0, 255 - kk * 16, &pp))
            return at + "key K/P";
          e.composite = kk * 16 + pp;
        } else {
          return at + "unknown word " + w[i];
        }
      }
      elements.push_back(e);
    } else if (k == "number") {
      if (w.size() != 4 || numbers.size() == 4) return at + "number SYMBOL WIDTH NEXT (at most 4)";
      // The counter word holds next * 16 + width.
      NumberDef d{mz(w[1]), 0, 0};
      // The width must fit in four bits, and next may go up to 134217727, the largest value for
      // which next * 16 + 15 still fits an int32_t.
      if (!number(w[2], 0, 15, &d.width) || !number(w[3], 0, (INT32_MAX - 15) / 16, &d.next))
        return at + "number SYMBOL WIDTH NEXT (at most 4)";
      numbers.push_back(d);
    } else if (k == "mask") {
      if (w.size() < 3) return at + "mask N TITLE [hide ELEMENT ...]";
      MaskDef m{0, w[2], {}};
      // 0 is refused because mask 0 is the basic mask, which build makes itself from the elements.
      if (!number(w[1], 1, kMasks - 1, &m.number)) return at + "mask number 1-31";
      for (size_t i = 3; i < w.size(); ++i) {
        // One "hide" takes the remaining words of the line as elements, so it is written once,
        // before the first of them.
        if (w[i] != "hide") return at + "unknown word " + w[i];
        while (i + 1 < w.size()) m.hidden.push_back(w[++i]);
      }
      masks.push_back(m);
    } else if (k == "settings") {
      if (w.size() != 2) return at + "settings HEX";
      if (!number(w[1], 0, INT32_MAX, &settings, 16)) return at + "settings HEX";
    } else if (k == "question" || k == "sortset" || k == "macro") {
      if (w.size() < 4) return at + k + " N TITLE ...";
      ExtraDef x{k, 0, w[2], {}};
      if (!number(w[1], 0, INT32_MAX, &x.number)) return at + k + " N TITLE ...";
      if (k == "macro") {
        // The macro's text is cut from the line and not put together from the words, so that runs
        // of spaces in it are kept.
        const size_t at3 = line.find(w[2]) + w[2].size() + 1;
        x.items.push_back(line.substr(std::min(at3, line.size())));
      } else {
        x.items.assign(w.begin() + 3, w.end());
      }
      extras.push_back(x);
    } else if (k == "dup") {
      extras.push_back(ExtraDef{k, 0, "", std::vector<std::string>(w.begin() + 1, w.end())});
    } else if (k == "loanstd") {
      if (w.size() != 10) return at + "loanstd ROW V1 ... V8";
      int32_t row = 0;
      if (!number(w[1], 0, INT32_MAX, &row)) return at + "loanstd ROW V1 ... V8";
      extras.push_back(ExtraDef{k, row, "", std::vector<std::string>(w.begin() + 2, w.end())});
    } else if (k == "loanstatus") {
      if (w.size() != 3) return at + "loanstatus N NAME";
      int32_t n = 0;
      if (!number(w[1], 0, INT32_MAX, &n)) return at + "loanstatus N NAME";
      extras.push_back(ExtraDef{k, n, w[2], {}});
    } else if (k == "loanpass") {
      if (w.size() != 2 || w[1].size() > 4) return at + "loanpass WORD (at most 4 characters)";
      extras.push_back(ExtraDef{k, 0, w[1], {}});
    } else if (k == "doc") {
      Document d;
      for (size_t i = 1; i < w.size(); i += 2) {
        if (w[i] == "deleted") {
          d.deleted = true;
          // "deleted" stands without a value, so i goes back by one here as well.
          --i;
        } else if (i + 1 >= w.size()) {
          return at + "a value missing after " + w[i];
        } else if (w[i] == "sup") {
          // N is the place of the superior among the doc statements, counted from 1, and 0 means
          // none. Whether it names an earlier document is checked when the documents are written.
          if (!number(w[i + 1], 0, INT32_MAX, &d.superior)) return at + "sup N";
        } else if (w[i] == "date") {
          d.date = w[i + 1];
        } else {
          return at + "unknown word " + w[i];
        }
      }
      docs.push_back(d);
    } else {
      // A line that starts with no statement word is content of the last document. A new statement
      // word therefore takes that name away from fields, whose lines would no longer get here.
      if (docs.empty()) return at + "unknown statement " + k;
      parseDocument(line, docs.back());
    }
  }

  std::vector<uint8_t> elementIndex;
  for (const ElementDef& s : elements) {
    uint8_t index = 0;
    if (!s.index.empty()) {
      auto it = std::find_if(indexes.begin(), indexes.end(), [&](const IndexDef& x) { return x.symbol == s.index; });
      if (it == indexes.end()) return "unknown index " + s.index;
      // One more than the place in the list, to agree with the index table; 0 stays for an element
      // without an index.
      index = static_cast<uint8_t>(it - indexes.begin() + 1);
    }
    elementIndex.push_back(index);
  }

  freeSlot0();
  if (!setNameBuffer(name)) return "bad name";
  DLrec = blockLen;
  DLrecB = 2048;
  if (MAKbaz() != 0) return "MAKbaz failed";
  wskop1 = 'w';
  wskop4 = 0;
  if (OTWbaz0(0, 'w', 'w', 'w') != 0) return "open failed";
  if (makeIndexFile(indexes) != 0) {
    ZAMbaz(0);
    return "index definition failed";
  }

  // The description: structure, mask 0, index table, OrgRecord.
  OPIorg = OrgRecord{};
  OPIorg.settings = static_cast<uint16_t>(settings);
  OPIstr.count = static_cast<int16_t>(elements.size());
  OPInaz = MaskRecord{};
  OPInaz.count = OPIstr.count;
  setName(OPInaz.name, 40, "maska podstawowa", ' ');
  OPIind = IndexTable{};
  OPIind.count = static_cast<int16_t>(indexes.size() + 1);
  // Called before the loop below, which starts at entry 1 and leaves entry 0 alone; the count
  // already includes that entry.
  if (INDhie0(0) != 0) {
    ZAMbaz(0);
    return "INDhie0 failed";
  }
  for (size_t i = 0; i < indexes.size(); ++i) {
    IndexEntry& e = OPIind.e[i + 1];
    // The length is limited as setName limits the copy, so it never counts characters that were
    // cut off.
    e.nameLen = static_cast<uint8_t>(std::min<size_t>(12, indexes[i].name.size()));
    setName(e.name, 12, indexes[i].name, ' ');
    e.symbol[0] = indexes[i].symbol[0];
    e.symbol[1] = indexes[i].symbol.size() > 1 ? indexes[i].symbol[1] : ' ';
    e.keyLen = static_cast<int16_t>(indexes[i].keyLen);
    e.flags = static_cast<uint8_t>(indexes[i].flags);
    e.order = static_cast<uint8_t>(i + 1);
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    const ElementDef& s = elements[i];
    const uint8_t index = elementIndex[i];
    // The loans flags share one byte with the subfield and sorted flags, so they are simply joined
    // to them.
    const int flags = (s.sub ? kElemSubfield : 0) | (s.sorted ? kElemSorted : 0) | s.loans;
    OPIstr.el[i] = StructureElement{static_cast<uint8_t>(flags), index, 0, 0, 99, static_cast<uint8_t>(s.composite)};
    MaskElement& m = OPInaz.el[i];
    // The order follows the statements, counted from 1, so mask 0 shows the elements as the text
    // lists them.
    m.order = static_cast<uint16_t>(i + 1);
    m.flags = 0;
    std::string nm = mz(s.name);
    m.nameLen = static_cast<uint8_t>(std::min<size_t>(kElementNameSize, nm.size()));
    setName(m.name, kElementNameSize, nm, static_cast<char>(kNameFiller));
    m.shortName[0] = m.shortName[1] = ' ';
  }
  // This has to come before writeMasks, while OPInaz still holds mask 0: that function puts the
  // other masks through the same area.
  if (ZAPopiY(0) != 0) {
    ZAMbaz(0);
    return "description write failed";
  }
  if (std::string err = writeMasks(masks); !err.empty()) {
    ZAMbaz(0);
    return err;
  }
  if (std::string err = writeExtras(extras); !err.empty()) {
    ZAMbaz(0);
    return err;
  }
  // Texts in memory are in the database's code page, as after an open.
  wsklitB[0] = static_cast<int8_t>(OPIorg.codePage);
  wsklitM = static_cast<int8_t>(OPIorg.codePage);

  // The numbering entries live in the .baz header (written at the close).
  std::memset(symboL, 0, sizeof symboL);
  std::memset(symboN, 0, sizeof symboN);
  for (size_t i = 0; i < numbers.size(); ++i) {
    // A symbol has four bytes, of which at most three are filled; the last stays 0 from the memset
    // and ends the text.
    std::memcpy(symboL + 4 * i, numbers[i].symbol.data(), std::min<size_t>(3, numbers[i].symbol.size()));
    // A next number of 25 with width 5 gives 405.
    symboN[i] = numbers[i].next * 16 + numbers[i].width;
  }

  for (size_t i = 0; i < docs.size(); ++i) {
    int32_t sup = docs[i].superior;
    if (sup != 0) {
      // g_built holds only the documents written so far, so this also refuses a document that
      // names itself or a later one. "sup 2" takes item 1.
      if (sup < 1 || static_cast<size_t>(sup) > g_built.size()) {
        ZAMbaz(0);
        return "document " + std::to_string(i + 1) + ": sup names no earlier document";
      }
      sup = g_built[static_cast<size_t>(sup - 1)];
      docs[i].superior = sup;
    }
    if (!load(docs[i])) {
      ZAMbaz(0);
      return "document " + std::to_string(i + 1) + ": unknown element";
    }
    // Number 0 asks for a new document; the number it was given is then in nrdok.
    if (PISZbaz(0, 0) != 0) {
      ZAMbaz(0);
      return "document " + std::to_string(i + 1) + ": write failed";
    }
    // Noted before the deletion below, so that a deleted document keeps its place and the N of
    // later "sup" words still counts it.
    g_built.push_back(nrdok);
    if (docs[i].deleted) {
      // Its number stays behind as a freed one, with no keys.
      if (USUZbaz(0, nrdok) != 0) {
        ZAMbaz(0);
        return "document " + std::to_string(i + 1) + ": delete failed";
      }
      // A deleted document gets no keys and no link to a superior, and does not raise its
      // superior's count.
      continue;
    }
    // The texts stay where they were: the keys come from them.
    if (KLbaz(1, -1, -1) != 0) {
      ZAMbaz(0);
      return "document " + std::to_string(i + 1) + ": keys refused";
    }
    if (sup > 0) {
      // From here on the superior takes the place of the new document in OPIdok1, so the keys had
      // to be made before. Its count is raised and it is written back under its own number: one
      // with three subordinates is rewritten three times, its count going from 0 to 3.
      const int32_t self = nrdok;
      if (KLUhie(0, self, sup, 1) != 0 || CZYTbaz(0, sup) != 0) {
        ZAMbaz(0);
        return "document " + std::to_string(i + 1) + ": superior";
      }
      ++OPIdok1.h.subordinates;
      if (PISZbaz(0, sup) != 0) {
        ZAMbaz(0);
        return "document " + std::to_string(sup) + ": rewrite failed";
      }
      nrdok = self;
    }
  }
  ZAMbaz(0);
  return "";
}

// A file that cannot be read gives "", the same as an empty one, so a caller that needs the text
// has to test for that.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Any failure of stat counts as absence, and a directory of that name counts as there.
bool exists(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}

// Line ends become CR LF, so the text should come with bare LF. The bytes are written as
// converted, in binary mode.
bool writeMazovia(const std::string& name, const std::string& utf8) {
  std::string out;
  for (char c : mz(utf8)) {
    if (c == '\n') out += '\r';
    out += c;
  }
  std::ofstream f(name, std::ios::binary);
  f << out;
  // Closed before the state is read, so that a failure to write out the last buffered bytes is
  // reported too.
  f.close();
  return static_cast<bool>(f);
}

}  // namespace textdb
