// NUX's stored questions: the editor of the StoredQuestion record (32 sets
// of 116 bytes in the edit buffer, headers mirrored in PYTmas), and the
// delete, rename and renumber steps it shares with the sort key sets.
#include <cstring>
#include <memory>
#include <string>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/OPISTR.h"
#include "programs/nux/NUXstnd.h"
#include "programs/nux/NUXszu.h"
#include "retrieval/NUXF.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/NUXF.h"
#include "storage/blockfile.h"

namespace {

// Edits the table of stored search questions in BUFOR, copies questions in from another database,
// and supplies the delete, rename and renumber steps that the sort key sets use too. NUXszu loads
// the table, runs one menu step after another until F10 and stores the result once. Each
// question's first byte is also held in PYTmas, which is what the searches for a free or a used
// question look at, so a step that changes one must change the other. Copying loads the other
// database over the global description, so it is bracketed by NUXsz5a, which saves this database's
// state, and NUXsz5b, which puts it back.
constexpr int kEntry = 116;
constexpr int kSetSize = 72;
// An entry is a header byte, fifteen rows of 5 bytes (1 to 75) and the 40-character name (76 to
// 115). The header holds the row count in its low five bits and the way the rows combine in bits 5
// and 6; a zero header means a free entry.
constexpr int kNameAt = 76;

constexpr int kMsgNoIndex = 265;
constexpr int kMsgNoSubfield = 270;
constexpr int kMsgNoField = 275;
constexpr int kMsgNoSet = 290;
constexpr int kMsgBadNumber = 935;
constexpr int kMsgFull = 985;
constexpr int kMsgUnreadable = 1140;
constexpr int kMsgBadOperator = 1160;
constexpr int kMsgNoQuestions = 1230;
constexpr int kMsgSetExists = 1280;

// The layout of the table the shared steps work on.
struct Table {
  int count, size, nameAt;
};
// The one place where the two kinds of set differ in layout; the shared steps take count, entry
// size and name offset from here.
Table table(int sortSets) {
  return sortSets ? Table{kSortKeySets, kSetSize, 0} : Table{kQuestions, kEntry, kNameAt};
}
// A sort key set exists by its first key word, a question by its header byte.
bool defined(int sortSets, int n) {
  const uint8_t* e = BUFOR + n * table(sortSets).size;
  return sortSets ? (e[40] | e[41]) != 0 : e[0] != 0;
}
void clearSet(int sortSets, int n) {
  const Table t = table(sortSets);
  std::memset(BUFOR + n * t.size, 0, static_cast<size_t>(t.size));
  // The mirror has to follow, or the question would still be listed and its place would never be
  // found free.
  if (!sortSets) PYTmas[n] = 0;
}

// Stores a name blank-padded to 40 characters.
void putName(uint8_t* at, const char* name, int n) {
  std::memset(at, ' ', 40);
  // Cuts at 40 characters but does not guard against a negative length; the callers pass only
  // lengths above zero.
  std::memcpy(at, name, static_cast<size_t>(n > 40 ? 40 : n));
}

bool anyQuestion() {
  for (int n = 0; n < kQuestions; ++n)
    if (PYTmas[n] != 0) return true;
  return false;
}

// ------------------------------------------------------------- adding

// The kind 2 numbers and their texts.
struct System {
  int key;
  int number;
  const char* text;
};
// The whole document ('C') stands in this list for convenience, but its number 8192 makes it a row
// of kind 1, the same as "*" typed for a field.
const System kSystem[] = {
    {'C', 8192, MZ("cały dokument")},       {'W', 10002, "data wprowadzenia"},
    {'M', 10003, "data modyfikacji"},       {'D', 10001, "Inr dokumentu"},
    {'N', 10004, "Inr dok. nadrz."},        {'P', 10005, MZ("liczba dok. podrzędnych")},
    {'B', 10006, "Inr dokumentu z innej bazy"},
};

// A name typed at pos (at most 12 characters, "?" opens the list `list`).
int readName(int pos, char* name, int list) {
  GOTOXY2(pos);
  KURSOR(1);
  std::memset(name, 0, 16);
  return scanjwh(name, 12, list);
}

}  // namespace

// Works on a header array rather than on PYTmas directly, so that copying can look for a free
// place in the saved headers while PYTmas holds the other database's.
int NUXnrP(const uint8_t* headers) {
  for (int n = 0; n < kQuestions; ++n)
    if (headers[n] == 0) return n;
  return -1;
}

// Asks one question row and stores it in r as number (low byte first), kind and two operator
// bytes. The kind is 0 for an index, 1 for a field, subfield or the whole document, 2 for a system
// value. Returns 0 with the row stored or 1 when the user ends the list; r is written only after
// the operator is accepted, so an abandoned row leaves it untouched.
int NUXsz3a(uint8_t* r, int row) {
  for (;;) {
    CLREKRi(row);
    EKRpri1(row * 100, "indeks (I), pole (P), zm. syst. (S), koniec (K):");
    GOTOXY2(row * 100 + 49);
    KURSOR(1);
    const int k = getznA("IPSKipsk", 2) & ~0x20;
    int kind = 0, number = 0;
    char name[16];
    if (k == 'K') return 1;
    CLREKRi(row);
    if (k == 'I') {
      EKRpri1(row * 100, "indeks:");
      const int n = readName(row * 100 + 8, name, 0);
      if (n <= 0) continue;
      const int position = SZUind(reinterpret_cast<const unsigned char*>(name), n);
      if (position < 0) {
        BLAN(kMsgNoIndex);
        continue;
      }
      kind = 0;
      // SZUind gives a position in the ordered index list; the row must hold the index's own
      // number, which that list maps to.
      number = OPIindI.index[position];
    } else if (k == 'P') {
      EKRpri1(row * 100, MZ("pole lub \"*\":"));
      int n = readName(row * 100 + 15, name, 1);
      if (n <= 0) continue;
      kind = 1;
      if (n == 1 && name[0] == '*') {
        number = 8192;
      } else {
        const int field = SZSTRP(reinterpret_cast<const unsigned char*>(name), n);
        if (field < 0) {
          BLAN(kMsgNoField);
          continue;
        }
        // -1 marks that no element is settled yet: an unknown subfield asks again, while Enter
        // leaves the loop with -1 still set and the whole row restarts.
        number = -1;
        while (number < 0) {
          EKRpri1(row * 100 + 28, MZ("podpole lub \"*\":"));
          n = readName(row * 100 + 45, name, 1);
          if (n <= 0) break;
          if (n == 1 && name[0] == '*') {
            // "*" for the subfield means the field as a whole, so the field's own element number
            // is stored.
            number = field;
            break;
          }
          const int sub = SZSTRQ(reinterpret_cast<const unsigned char*>(name), n, field);
          if (sub < 0) BLAN(kMsgNoSubfield);
          else number = sub;
        }
        if (number < 0) continue;
      }
    } else {
      EKRpri1(2000, MZ("cały dok. (C), data wpr. (W), data mod (M), Inr dok. (D),"));
      EKRpri1(2100, MZ("Inr dok. nadrz. (N), liczba dok. podrz. (P), Inr dok. z innej bazy (B)"));
      GOTOXY2(row * 100);
      // Enter is among the accepted keys so that the user can back out to the first question of
      // the row.
      const int s = getznA("CWMDNPBcwmdnpb\n", 2);
      CLREKRj(20, 22);
      const System* chosen = nullptr;
      for (const System& x : kSystem)
        if (x.key == (s & ~0x20)) chosen = &x;
      if (s == kKeyEnter || chosen == nullptr) continue;
      // 8192 is handled as kind 1 in every later step, including the check of operators and the
      // copying between databases.
      kind = chosen->number == 8192 ? 1 : 2;
      number = chosen->number;
      EKRpri1(row * 100, chosen->text);
    }
    if (kind == 1) {
      EKRpri1(2200, "Uwaga: ");
      EKRpri1(2207, MZ("wpisanie \"@*\" lub \"^*\" ustawi podany operator, ponadto wpisze gwiazdkę"));
      EKRpri1(2307, MZ("do pierwszego znaku wartości"));
    }
    bool again = false;
    for (;;) {
      EKRpri1(row * 100 + 60, "operator:");
      GOTOXY2(row * 100 + 70);
      char op[8] = {};
      const int n = scanjw(op, 2);
      if (n <= 0) {
        // Enter at the operator discards what was chosen; the flag restarts the row only after the
        // hint lines below have been cleared.
        again = true;
        break;
      }
      uint8_t stored[2];
      if (NUXszOp(kind, number, op, stored) != 0) {
        BLAN(kMsgBadOperator);
        continue;
      }
      // Number 10002 (0x2712) is stored as 12 27.
      r[0] = static_cast<uint8_t>(number & 0xFF);
      r[1] = static_cast<uint8_t>(number >> 8);
      r[2] = static_cast<uint8_t>(kind);
      r[3] = stored[0];
      r[4] = stored[1];
      break;
    }
    CLREKRj(22, 24);
    if (again) continue;
    return 0;
  }
}

// Builds the header byte: three rows joined with "LUB" give 3 + 32 = 35, with "I*" 3 + 64 = 67. A
// single row has nothing to combine with, so nothing is asked and the mode is 0. The row count
// must stay below 32 to keep out of the mode bits.
int NUXsz3h(int rows) {
  int mode = 0;
  if (rows >= 2) {
    CLREKRi(21);
    EKRpri1(2100, MZ("Operator \"I\", \"LUB\" czy \"I*\" [I/L/*] "));
    const int k = getznA("IL*il", 2) & ~0x20;
    // '*' (0x2A) itself contains bit 0x20, which the case folding clears, so it has to be compared
    // in the same folded form.
    mode = k == 'L' ? 1 : (k == ('*' & ~0x20) ? 2 : 0);
  }
  return rows + 32 * mode;
}

// Adds questions into the first free entries until the name or the rows are left empty, or no
// entry is free.
int NUXsz3() {
  for (;;) {
    const int n = NUXnrP(PYTmas);
    CLREKR();
    if (n < 0) {
      BLAN(kMsgFull);
      return 0;
    }
    EKRpri2a(18, MZ(" DOPISYWANIE ZESTAWU PYTAŃ: $$ "), n + 1);
    GOTOXY2(200);
    KURSOR(1);
    printw(MZ("#Kzestawu pytań (tekst do 40 znaków, \"Enter\" gdy kończyć)"));
    GOTOXY2(300);
    char name[48] = {};
    const int len = scanjw(name, 40);
    if (len <= 0) return 0;
    EKRpri1(400, "Podaj nazwy (#H, #B)");
    // The entry is put together here and copied into the table only when complete, so giving up
    // halfway changes nothing. Starting from zeros leaves the unused rows empty.
    uint8_t entry[kEntry] = {};
    int rows = 0;
    while (rows < 15 && NUXsz3a(entry + 1 + 5 * rows, 5 + rows) == 0) ++rows;
    // No rows would mean a zero header, that is a free entry, so the name alone is not stored.
    if (rows == 0) return 0;
    entry[0] = static_cast<uint8_t>(NUXsz3h(rows));
    putName(entry + kNameAt, name, len);
    std::memcpy(BUFOR + n * kEntry, entry, kEntry);
    // Marks the entry as taken for the next pass, which looks for a free one in PYTmas.
    PYTmas[n] = entry[0];
  }
}

// -------------------------------------------------------------- listing

int NUXsz1() {
  CLREKR();
  int row = 2;
  for (int n = 0; n < kQuestions && row <= 22; ++n) {
    if (PYTmas[n] == 0) continue;
    EKRpri1a(row * 100, "pytanie $$:", n + 1);
    EKRpri0(row * 100 + 19, reinterpret_cast<const char*>(BUFOR + n * kEntry + kNameAt), 40);
    ++row;
  }
  EKRpri1(2400, MZ("Naciśnij jakiś klawisz"));
  getzn("*", "*", 0);
  return 0;
}

// ----------------------------------------------------- operators, names

int NUXszOp(int kind, int number, const char* typed, uint8_t out[2]) {
  const char a = typed[0];
  // A single typed character is completed with a blank, so every operator can be compared as a
  // pair.
  const char b = typed[0] != 0 && typed[1] != 0 ? typed[1] : ' ';
  if (a == 0) return kMsgBadOperator;
  // Filled in before the operator is judged; the two bytes mean something only when 0 is returned.
  out[0] = static_cast<uint8_t>(a);
  out[1] = static_cast<uint8_t>(b);
  const std::string op{a, b};
  // The five comparisons suit every kind of row; a row on an index accepts nothing else.
  if (op == ">=" || op == "<=" || op == "= " || op == "> " || op == "< ") return 0;
  if (kind == 0) return kMsgBadOperator;
  if (op == "# " || op == "! ") return 0;
  if (kind == 1) {
    if (op == "@ " || op == "^ " || op == "+ " || op == "- " || op == "* ") return 0;
    // The operator, and a star put before the value when the question is
    // used.
    if (op == "@*" || op == "^*") {
      // The star form is stored as the operator doubled: "@*" becomes "@@" and "^*" becomes "^^",
      // while a plain "@" is stored with a blank after it.
      out[1] = static_cast<uint8_t>(a);
      return 0;
    }
    return kMsgBadOperator;
  }
  // Of the system values only the two dates, 10002 and 10003, take these operators.
  if ((op == "@ " || op == "^ ") && (number == 10002 || number == 10003)) return 0;
  // Numbers 10003 to 10006 qualify; 10001 and 10002 do not.
  if ((op == "+ " || op == "- ") && number >= 10003 && number <= 10006) return 0;
  return kMsgBadOperator;
}

// Rewrites a question's index and element numbers from one database to another by matching names,
// and returns how many rows had no counterpart. Rows on the whole document or on a system value
// carry numbers that do not depend on the database and pass unchanged. The surviving rows move up
// to close the gaps.
int NUXszMap(uint8_t* entry, const NameTables& from, const NameTables& to) {
  const int rows = entry[0] & 0x1F;
  uint8_t kept[15][5];
  int n = 0, dropped = 0;
  // The five count bits could say up to 31, but an entry has room for fifteen rows, and so has
  // kept.
  for (int r = 0; r < rows && r < 15; ++r) {
    uint8_t row[5];
    std::memcpy(row, entry + 1 + 5 * r, 5);
    const int number = row[0] | row[1] << 8;
    int mapped = number;
    if (row[2] == 0) {
      mapped = -1;
      // An unused index has an empty name; without this test it would match any unused index of
      // the target.
      if (number >= 0 && number < static_cast<int>(from.indexes.size()) && !from.indexes[number].empty())
        for (size_t i = 0; i < to.indexes.size(); ++i)
          if (to.indexes[i] == from.indexes[number]) mapped = static_cast<int>(i);
    } else if (row[2] == 1 && number != 8192) {
      mapped = -1;
      if (number >= 0 && number < static_cast<int>(from.elements.size()))
        for (size_t e = 0; e < to.elements.size(); ++e)
          if (to.elements[e] == from.elements[number]) {
            mapped = static_cast<int>(e);
            break;
          }
    }
    if (mapped < 0) {
      ++dropped;
      continue;
    }
    row[0] = static_cast<uint8_t>(mapped & 0xFF);
    row[1] = static_cast<uint8_t>(mapped >> 8);
    std::memcpy(kept[n++], row, 5);
  }
  // Clears all 75 row bytes first, so that dropped rows leave nothing behind the ones moved up.
  std::memset(entry + 1, 0, 75);
  for (int r = 0; r < n; ++r) std::memcpy(entry + 1 + 5 * r, kept[r], 5);
  // Keeps the combining bits and replaces the count: header 35 (three rows, "LUB") with one row
  // dropped becomes 34. With no row left it becomes 0, which tells the caller there is nothing to
  // store.
  entry[0] = n == 0 ? 0 : static_cast<uint8_t>((entry[0] & 0x60) | n);
  // A single row left combines with nothing.
  if (n == 1) entry[0] = 1;
  return dropped;
}

// Takes the element names from the global OPIstr and OPInaz, so it must be called while the
// description of the wanted database is loaded; only the indexes come in as an argument.
NameTables NUXszNames(const IndexTable& indexes) {
  NameTables t;
  for (int i = 0; i < indexes.count; ++i) {
    const IndexEntry& e = indexes.e[i];
    // Unused entries and entry 0 still get an empty string, so that a position in the vector
    // remains the index number.
    t.indexes.push_back(e.keyLen != 0 && i > 0 ? std::string(e.name, e.nameLen) : std::string());
  }
  std::string field;
  for (int e = 0; e < OPIstr.count && e < OPInaz.count; ++e) {
    const std::string name(OPInaz.el[e].name, OPInaz.el[e].nameLen);
    if (OPIstr.el[e].flags & kElemSubfield) {
      // A subfield is named together with its field, the two separated by byte 0x1F, so that
      // equally named subfields of different fields stay distinct when names are compared.
      t.elements.push_back(field + '\x1F' + name);
    } else {
      field = name;
      t.elements.push_back(name);
    }
  }
  return t;
}

namespace {

// ------------------------------------------- copying from another database

// This database's description while another one is read.
struct Kept {
  OrgRecord org;
  StructureTable str;
  MaskRecord naz, naz1;
  IndexTable ind, ind1;
  OrderedIndexList indI;
  uint8_t indI1[kMaxIndexes];
  int llind[8];
  int8_t litB[kSlots];
  char nazbaz[64];
  int nazbazDL;
  uint8_t questions[kQuestionsSize];
  uint8_t headers[kQuestions];
  int32_t masodl[kMasks];
};

// There is a single saved state, so the save and restore pair cannot be nested.
Kept g_kept;

}  // namespace

// Must run before the other database is opened. A global which that opening changes has to be
// saved here and restored in NUXsz5b alike, or this database would go on with the other one's
// value.
int NUXsz5a() {
  Kept& k = g_kept;
  k.org = OPIorg;
  k.str = OPIstr;
  k.naz = OPInaz;
  k.naz1 = OPInaz1;
  k.ind = OPIind;
  k.ind1 = OPIind1;
  k.indI = OPIindI;
  std::memcpy(k.indI1, OPIindI1, sizeof k.indI1);
  std::memcpy(k.llind, llind, sizeof k.llind);
  std::memcpy(k.litB, wsklitB, sizeof k.litB);
  std::memcpy(k.nazbaz, NAZbaz, sizeof k.nazbaz);
  k.nazbazDL = NAZbazDL;
  std::memcpy(k.questions, BUFOR, kQuestionsSize);
  std::memcpy(k.headers, PYTmas, kQuestions);
  std::memcpy(k.masodl, MASodl, sizeof k.masodl);
  return 0;
}

// With withTable 0 the description returns but BUFOR and PYTmas keep the other database's
// questions to choose from; with 1 the saved table, including questions added to it meanwhile,
// comes back too.
int NUXsz5b(int withTable) {
  const Kept& k = g_kept;
  OPIorg = k.org;
  OPIstr = k.str;
  OPInaz = k.naz;
  OPInaz1 = k.naz1;
  OPIind = k.ind;
  OPIind1 = k.ind1;
  OPIindI = k.indI;
  std::memcpy(OPIindI1, k.indI1, sizeof k.indI1);
  std::memcpy(llind, k.llind, sizeof k.llind);
  std::memcpy(wsklitB, k.litB, sizeof k.litB);
  std::memcpy(NAZbaz, k.nazbaz, sizeof k.nazbaz);
  NAZbazDL = k.nazbazDL;
  std::memcpy(MASodl, k.masodl, sizeof k.masodl);
  if (withTable) {
    std::memcpy(BUFOR, k.questions, kQuestionsSize);
    std::memcpy(PYTmas, k.headers, kQuestions);
  }
  return 0;
}

namespace {

// Reads the other database (slot 1) into the edit buffer: its questions,
// and the names of its indexes and elements.  0, or -1 after a message.
int readOther(NameTables* names) {
  if (JAKApom(1) != 0) return -1;
  // Stays -1 unless the questions have been read as well.
  int rc = -1;
  if (CZYTopi1(1, 0) == 0) {
    if (OPIorg.questionRec == 0) {
      BLAN(kMsgNoQuestions);
    } else {
      static uint8_t raw[8192];
      int32_t len = sizeof raw;
      static IndexTable indexes;
      // The table is static, so an earlier copy's indexes would remain in it if the record could
      // not be read this time. With an empty table the rows on indexes find no name and are
      // dropped.
      indexes = IndexTable{};
      if (GETREC(id[1][2], OPIorg.indexRec, raw, &len) == ST_OK) unpackIndexTable(raw, len, indexes);
      *names = NUXszNames(indexes);
      rc = CZYTopip(1) == 0 ? 0 : -1;
      if (rc != 0) BLAN(kMsgUnreadable);
    }
  }
  // Reached on success and failure alike once the database has been chosen; the questions remain
  // in the buffer after closing.
  ZAMbaz(1);
  return rc;
}

}  // namespace

// Copies chosen questions from another database. Names of this database are collected first, then
// the other description is read and this one restored around it. From then on BUFOR is the source
// and the saved table the destination, until the final restore makes the saved table current.
int NUXsz5() {
  Kept& kept = g_kept;
  CLREKR();
  EKRpri2(18, MZ(" KOPIOWANIE PYTAŃ Z INNEJ BAZY "));
  NUXsz5a();
  const NameTables here = NUXszNames(OPIind);
  EKRpri1(400, MZ("#Kbazy z której kopiować ("));
  GOTOXY2(500);
  NameTables there;
  const bool read = readOther(&there) == 0;
  // The other database's questions stay in the edit buffer while sets are
  // chosen from it; this database's table is the kept one.
  NUXsz5b(0);
  int dropped = 0;
  if (read) {
    GOTOXY2(700);
    for (;;) {
      // Searched in the saved headers, because PYTmas describes the source database at this point.
      const int free = NUXnrP(kept.headers);
      if (free < 0) {
        BLAN(kMsgFull);
        break;
      }
      printN(1);
      printw1(MZ("kopiowanie do zestawu $$"), free + 1);
      const int offset = NUXzesXX(0);
      if (offset == -1) break;
      // -1 ends the copying; any other negative answer only asks again.
      if (offset < 0) continue;
      uint8_t entry[kEntry];
      std::memcpy(entry, BUFOR + offset, kEntry);
      dropped += NUXszMap(entry, there, here);
      // None of the rows exists in this database, so the free entry stays free and is offered
      // again.
      if (entry[0] == 0) continue;
      std::memcpy(kept.questions + free * kEntry, entry, kEntry);
      kept.headers[free] = entry[0];
    }
  }
  // Runs whether or not anything was copied: BUFOR and PYTmas would otherwise still hold the other
  // database's questions, and the editor would store those as this database's.
  NUXsz5b(1);
  if (dropped > 0) {
    const std::string text = MZ("Pominięto wierszy pytań bez odpowiednika w tej bazie: ") + std::to_string(dropped);
    BLAD(text.c_str());
  }
  return 0;
}

// --------------------------------------------------------------- menu

int NUXszu1(bool exists) {
  CLREKR();
  MENUn();
  EKRpri2(618, MZ(" OPRACOWANIE ZESTAWÓW PYTAŃ DO WYSZUKIWANIA "));
  EKRpri1(816, "wybierz operacje, ktora chcesz wykonywac");
  if (exists) EKRpri1(1016, MZ("F1: przypomnienie zestawów pytań"));
  if (exists) EKRpri1(1116, MZ("F2: usuwanie zestawów pytań"));
  EKRpri1(1216, MZ("F3: dodawanie nowych zestawów pytań"));
  EKRpri1(1308, MZ("Shift + F3: kopiowanie zestawów pytań z innej bazy"));
  if (exists) EKRpri1(1416, MZ("F4: zmiana nazw istniejących zestawów pytań"));
  if (exists) EKRpri1(1516, MZ("F5: zmiana numerów zestawów pytań"));
  EKRpri1(1616, "F10:koniec");
  return 0;
}

// One key: 0 a step ran, -1 F10.
int NUXszu2(bool exists) {
  KURSOR(0);
  for (;;) {
    const int k = getzn("*", "*", 0);
    switch (k) {
      case kKeyF10: return -1;
      case kKeyF3: return NUXsz3();
      case kKeyShiftF3: return NUXsz5();
      case kKeyF1: if (exists) return NUXsz1(); break;
      case kKeyF2: if (exists) return NUXszZZ(0); break;
      case kKeyF4: if (exists) return NUXszYY(0); break;
      case kKeyF5: if (exists) return NUXszXX(0); break;
      default: break;
    }
  }
}

// Loads or clears the table, runs the menu and stores the questions once at the end.
int NUXszu() {
  if (OPIorg.questionRec == 0) {
    std::memset(BUFOR, 0, kQuestionsSize);
    // Both copies are cleared together; a leftover header would make an empty entry look used.
    std::memset(PYTmas, 0, kQuestions);
  } else if (CZYTopip(0) != 0) {
    OPIorg.questionRec = 0;
    return 0;
  }
  const bool existed = OPIorg.questionRec != 0;
  do {
    NUXszu1(existed);
  } while (NUXszu2(existed) == 0);
  // Stores as the sort key editor does: 0 for a first record, 1 to rewrite, 2 when the last
  // question is gone, and nothing if there was no record and none was added.
  if (anyQuestion() || existed) ZAPopip(0, !existed ? 0 : (anyQuestion() ? 1 : 2));
  CLREKR();
  return 0;
}

// ------------------------------------------------------- shared steps

namespace {

// Under its title, the sets chosen one after another by number (NUXzesXX)
// until Enter: each one's offset in the table to `act`.
template <typename Act>
void eachChosenSet(int sortSets, const char* title, Act act) {
  CLREKR();
  EKRpri2(18, title);
  GOTOXY2(200);
  KURSOR(1);
  for (;;) {
    const int offset = NUXzesXX(sortSets);
    if (offset == -1) break;
    // Negative answers other than -1 are passed over, so act receives only real offsets into the
    // table.
    if (offset >= 0) act(offset);
  }
  KURSOR(0);
}

}  // namespace

int NUXszZZ(int sortSets) {
  eachChosenSet(sortSets, sortSets ? MZ(" USUWANIE ZESTAWU KLUCZY ") : MZ(" USUWANIE ZESTAWU PYTAŃ "),
                [sortSets](int offset) {
                  // The offset is turned back into a set number: 348 in the question table is 348
                  // / 116 = 3, the fourth set.
                  clearSet(sortSets, offset / table(sortSets).size);
                  printN(1);
                  printw(MZ("ZESTAW USUNIĘTO"));
                });
  return 0;
}

int NUXszYY(int sortSets) {
  const Table t = table(sortSets);
  eachChosenSet(sortSets, sortSets ? MZ(" MODYFIKOWANIE NAZW KLUCZY ") : MZ(" MODYFIKOWANIE NAZW PYTAŃ "),
                [&t](int offset) {
                  printN(1);
                  printw(MZ("Podaj nową nazwę zestawu "));
                  char name[48] = {};
                  const int n = scanjw(name, 40);
                  // Enter keeps the old name. The header byte is not touched, so PYTmas needs no
                  // change.
                  if (n > 0) putName(BUFOR + offset + t.nameAt, name, n);
                });
  return 0;
}

// Moves a set between numbers counted from 1 as the user sees them, returning 0 or the number of
// the message to show. With to 0 it checks only the source, which lets the caller refuse a bad
// number before asking for the new one.
int NUXszXXa(int sortSets, int from, int to) {
  const Table t = table(sortSets);
  if (from < 1 || from > t.count) return kMsgBadNumber;
  if (!defined(sortSets, from - 1)) return kMsgNoSet;
  if (to == 0) return 0;
  if (to < 1 || to > t.count) return kMsgBadNumber;
  // The target must be free, so nothing is overwritten; a move onto the same number is refused
  // here as well.
  if (defined(sortSets, to - 1)) return kMsgSetExists;
  std::memcpy(BUFOR + (to - 1) * t.size, BUFOR + (from - 1) * t.size, static_cast<size_t>(t.size));
  if (!sortSets) PYTmas[to - 1] = PYTmas[from - 1];
  // Cleared only after the copy and the mirrored header are in place, because clearing wipes both
  // for the old number.
  clearSet(sortSets, from - 1);
  return 0;
}

int NUXszXX(int sortSets) {
  CLREKR();
  EKRpri2(18, sortSets ? MZ(" ZMIANA NUMERÓW KLUCZY SORTOWANIA ") : MZ(" ZMIANA NUMERÓW KRYTERIÓW "));
  GOTOXY2(200);
  KURSOR(1);
  for (;;) {
    printN(1);
    printw(MZ("Podaj Inr zestawu (\"Enter\" - kończyć)     "));
    const int from = NUXczytN();
    if (from == -1) break;
    // NUXczytN gives -1 for Enter, which ends the step, and -2 for an unusable answer, which asks
    // again.
    if (from == -2) continue;
    if (const int refused = NUXszXXa(sortSets, from, 0)) {
      BLAN(refused);
      continue;
    }
    printN(1);
    printw(MZ("Nowy  Inr zestawu (\"Enter\" - rezygnować)  "));
    const int to = NUXczytN();
    // Giving up on the new number returns to the question for the set and leaves the table as it
    // was.
    if (to < 0) continue;
    if (const int refused = NUXszXXa(sortSets, from, to)) {
      BLAN(refused);
      continue;
    }
    printN(1);
    printw("NUMER ZMIENIONO");
  }
  KURSOR(0);
  return 0;
}
