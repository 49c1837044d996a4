// Exchange layer, names and files: the file-name prompt, the second
// database's name, opening exchange files, document-number lists and
// keystroke-buffer files.
#include "retrieval/WEWY1.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_set>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/MENU.h"
#include "console/ROZNE.h"
#include "console/mazovia.h"
#include "document/BUFOR.h"
#include "document/MODBUF.h"
#include "platform/blockwriter.h"
#include "platform/dospath.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "retrieval/IND.h"
#include "retrieval/WEWY2.h"
#include "storage/BAZAD.h"
#include "storage/BLADY.h"
#include "storage/DOKUM.h"
#include "storage/KLUCZE.h"
#include "storage/NAZWY.h"
#include "storage/blockfile.h"
#include "storage/ascii.h"

char ROZdom[4];
int FDwy = -1;
int FDwyTxt = 0;
int FDlis = -1;
int32_t NrWyst = 0;
int OczyQ = 0;

namespace {

// The file-kind texts shown after "Nazwa zbioru "; even kinds are inputs.
const char* const kKinds[15] = {
    MZ("wejściowego"), MZ("wyjściowego"), MZ("z listą dok."), MZ("na listę dok."),
    MZ("do importu"),  MZ("do eksportu"), MZ("z kryterium"),  MZ("dla kryterium"),
    MZ("z buforami"),  MZ("dla buforów"), MZ("do wpisania"),  "",
    MZ("ze skryptem"), MZ("wyj. \"jest\""), MZ("wyj. \"brak\""),
};


std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Asks a yes/no question at a screen position: true for T.
bool askYes(int pos, const char* text) {
  const int w = EKRpri1(pos, text);
  GOTOXY2((pos + w + 1) | 0x1000);
  return CZYtak() == 0;
}

// ---- the list file, read through a small buffer

struct ListReader {
  unsigned char buf[4096];
  int32_t have = 0;
  int32_t at = 0;
  int64_t end = -1;  // file offset just after the buffer, -1 none
  int fd = -1;
};
ListReader g_list;

// Drops the buffer when the file was moved by someone else (a caller that
// rewinds the list file to read it again) or is another file.
void listCheck() {
  if (g_list.fd != FDlis || (FDlis >= 0 && plat::lseek(FDlis, 0, SEEK_CUR) != g_list.end)) {
    g_list.have = g_list.at = 0;
    g_list.end = -1;
    g_list.fd = FDlis;
  }
}

// The next byte of the list file, -1 at its end.
int listByte() {
  if (g_list.at >= g_list.have) {
    if (FDlis < 0) return -1;
    const int32_t n = plat::read_input(FDlis, g_list.buf, sizeof g_list.buf);
    if (n <= 0) return -1;
    g_list.have = n;
    g_list.at = 0;
    g_list.end = plat::lseek(FDlis, 0, SEEK_CUR);
  }
  return g_list.buf[g_list.at++];
}

// Puts the last byte back (only right after listByte gave one).
void listUnread() {
  if (g_list.at > 0) --g_list.at;
}

int classify(int c) {
  if (c < 0) return -1;
  if (c >= '0' && c <= '9') return c - '0';
  return c == '/' ? -2 : -3;
}

// Sets the default extension for one dialog and puts the caller's back
// when it ends.
class DefaultExtension {
 public:
  explicit DefaultExtension(const char* ext) {
    std::memcpy(kept_, ROZdom, sizeof kept_);
    std::snprintf(ROZdom, sizeof ROZdom, "%s", ext);
  }
  ~DefaultExtension() { std::memcpy(ROZdom, kept_, sizeof kept_); }
  DefaultExtension(const DefaultExtension&) = delete;
  DefaultExtension& operator=(const DefaultExtension&) = delete;

 private:
  char kept_[sizeof ROZdom];
};

}  // namespace

const char* CZYTrodz(int kind) { return (kind >= 0 && kind < 15) ? kKinds[kind] : ""; }

void LISzam() {
  if (FDlis >= 0) plat::close_settled(FDlis);
  FDlis = -1;
  g_list = ListReader{};
}

// ------------------------------------------------------------------ names

int CZYTnaz2() {
  if (ROBtmp[0] == '*') {
    // The directory of the current database in front of the name.
    const size_t limit = NAZbazDL < 0 ? 0 : std::min(static_cast<size_t>(NAZbazDL), sizeof NAZbaz);
    std::string name = std::string(NAZbaz, plat::dir_length(NAZbaz, limit)) + (ROBtmp + 1);
    std::snprintf(ROBtmp, sizeof ROBtmp, "%s", name.c_str());
  } else if (ROBtmp[0] == '@') {
    std::snprintf(ROBtmp, sizeof ROBtmp, "%s", NAZbaz);
  }
  return 0;
}

int CZYTnaz3() {
  if (!ROZdom[0]) return 0;
  const size_t len = std::strlen(ROBtmp);
  if (len > 0 && ROBtmp[len - 1] == '.') {
    ROBtmp[len - 1] = 0;
    return 0;
  }
  for (size_t i = len >= 4 ? len - 4 : 0; i < len; ++i)
    if (ROBtmp[i] == '.') return 0;
  if (len + 4 < sizeof ROBtmp) {
    ROBtmp[len] = '.';
    std::memcpy(ROBtmp + len + 1, ROZdom, 3);
    ROBtmp[len + 4] = 0;
  }
  return 0;
}

int WYPbaza(const char* path) {
  if (path == nullptr || !path[0]) return 0;
  for (int s = 0; s < kSlots; ++s) {
    for (int f = 0; f < 3; ++f) {
      if (id[s][f] == 0) continue;
      char p[kPathSize + 8] = {};
      char type = 0;
      int32_t bl = 0, recs = 0, fr = 0, ix = 0;
      if (INFORD(id[s][f], p, &type, &bl, &recs, &fr, &ix) == ST_OK && CZYzbB(p, path)) return 1;
    }
  }
  if (NAZbaz[0] && CZYzbB(std::string(NAZbaz) + ".baz", path)) return 1;
  // The session log of the program.
  const std::string log = ".\\qel.log";
  return lowerAscii(plat::real_path(log)) == lowerAscii(plat::real_path(path)) || plat::same_file(path, log) ? 1 : 0;
}

int CZYTnazW(int kind) {
  CLREKRi(15);
  CLREKRi(14);
  std::string prompt = "#Kbazy ";
  prompt += CZYTrodz(kind);
  if (argvM != nullptr && argvM[0]) prompt += " \"*\" - wg menu, ";
  prompt += "#C";
  const int w = EKRpri1(1400, prompt.c_str());
  GOTOXY2((1400 + w + 1) | 0x1000);
  char answer[128] = {};
  if (scanjw(answer, 160) == 0) return -1;
  char* nb = reinterpret_cast<char*>(BUFOR);
  if (answer[0] == '*' && argvM != nullptr && argvM[0]) {
    // A database chosen from the database-list menu (another list file
    // when one is named after the '*'): the choice leaves its paths in the
    // name buffer; the current entry and mode are put back afterwards.
    const char* savedList = argvM;
    const int savedEntry = NRba;
    const int savedMode = baz0;
    std::string other = answer + 1;
    if (!other.empty()) argvM = other.c_str();
    wskmen = 1;
    const int r = MENU0b01();
    wskmen = 0;
    const int chosen = NRba;
    argvM = savedList;
    NRba = savedEntry;
    baz0 = savedMode;
    if (r != 0 || chosen < 0) return -1;
    if (other.empty() && chosen == savedEntry) {
      BLAN(655);
      return -1;
    }
  } else {
    // The name (typed in the memory code page) through the one rule of
    // database names: one that no database can have, or whose paths the
    // block files cannot open, is refused, never cut into another.  The
    // open database's own name (NAZbaz) is kept.
    const int mask = USTnazBn(answer, 1, wsklitM);
    return mask < 0 ? -1 : mask;
  }
  return (CZYzb(nb + kNameBaz) ? 1 : 0) | (CZYzb(nb + kNameInd) ? 2 : 0) | (CZYzb(nb + kNameOrg) ? 4 : 0);
}

// ---------------------------------------------------------------- opening

int WYPope(int ask, int flags) {
  if (ask) {
    GOTOXY2(1645 | 0x1000);
    if (CZYtak() != 0) return -1;
  }
  if (WYPbaza(ROBtmp)) {
    BLAN(355);
    return -1;
  }
  int of = O_CREAT | O_RDWR;
  if (flags & kWypAppend) of |= O_APPEND;
  if (flags & kWypTrunc) of |= O_TRUNC;
  const int h = plat::open(ROBtmp, of, 0664);
  if (h < 0) {
    // The output not made: a failed write of the run.
    BLAwewyN(355);
    return -1;
  }
  FDwy = h;
  FDwyTxt = (flags & kWypBinary) ? 0 : 1;
  return 0;
}

int WEJope() {
  const int h = plat::open_plain(ROBtmp);
  if (h < 0) {
    BLAwejN(350, ROBtmp);
    return -1;
  }
  FDwe = h;
  return 0;
}

namespace {

// FDwy's documents (outputPiece): gathered while g_gathering.
plat::BlockWriter g_blocks;
bool g_gathering = false;
int64_t g_pieces = 0;  // handed over within the choice

void flushForStop() { (void)g_blocks.flush(); }

}  // namespace

int outputPiece(const void* data, uint32_t n, bool text) {
  // Outside a choice each document is an output of its own, written at
  // once.
  if (!g_gathering || g_blocks.handle() != FDwy) g_blocks.attach(FDwy);
  ++g_pieces;
  if (!g_blocks.put(data, n, text)) return -1;
  if (!g_gathering && !g_blocks.flush()) return -1;
  return 0;
}

void outputBlocksBegin() {
  g_blocks.attach(FDwy);
  g_pieces = 0;
  g_gathering = true;
  // Nothing gathered is lost to a stop taken at a question or a message
  // of the choice.
  STOPnote(flushForStop);
}

int outputBlocksEnd() {
  STOPnote(nullptr);
  g_gathering = false;
  return g_blocks.flush() ? 0 : -1;
}

int64_t outputPieces() { return g_pieces; }

int64_t outputLanded() { return g_blocks.landed(); }

int WYPzam(const char* tail, uint32_t n, bool reported) {
  if (FDwy < 0) return reported ? -1 : 0;
  bool written = true;
  if (!reported && n > 0) {
    written = FDwyTxt ? plat::write_whole_text(FDwy, tail, n) : plat::write_whole(FDwy, tail, n);
    if (!written) BLAwewy();
  }
  const int closed = ZAMwyj(FDwy, reported || !written);
  FDwy = -1;
  return written && closed == 0 && !reported ? 0 : -1;
}

int WEWYotw(int row, int kind) {
  const bool output = (kind & 1) != 0;
  for (;;) {
    const int r = CZYTnaz1(row, kind, 0);
    if (r == -1 || r == 2) {
      CLREKRj(row, row + 3);
      return r;
    }
    if (output && (r == 1 || WYPbaza(ROBtmp))) {
      BLAN(r == 1 ? 590 : 1390);
      continue;
    }
    if (!output && r == 0) {
      BLAN(285);
      continue;
    }
    break;
  }
  CLREKRj(row, row + 3);
  if (output) {
    // Created exclusively: a file that appeared since the test is not
    // written over.
    FDwy = plat::open(ROBtmp, O_WRONLY | O_CREAT | O_EXCL, 0664);
    if (FDwy < 0) {
      FDwy = -1;
      BLAwewyN(355);
      return -1;
    }
    FDwyTxt = 0;
    return 0;
  }
  FDwe = plat::open_plain(ROBtmp);
  if (FDwe < 0) {
    FDwe = -1;
    BLAwejN(350, ROBtmp);
    return -1;
  }
  return 0;
}

int WYPotw(int flags) {
  const DefaultExtension none("");
  int result = -1;
  for (;;) {
    const int r = CZYTnaz1(14, 5, 0);
    if (r == -1 || r == 2) break;
    if (WYPbaza(ROBtmp)) {
      // No export ever writes over a file of an open database.
      BLAN(1390);
      continue;
    }
    int open = -1;
    if (r == 0) {
      if ((wskop3 & 0x90) || askYes(1600, MZ("Taki zbiór nie istnieje, czy zakładać (N/T, Enter = N)")))
        open = WYPope(0, flags);
    } else if (wskop3 & 0x10) {
      BLAN(185);
    } else if (wskop3 & 0x80) {
      open = WYPope(0, flags | kWypTrunc);
    } else if (askYes(1600, MZ("Taki zbiór istnieje, czy dopisywać (N/T, Enter = N)"))) {
      open = WYPope(0, flags | kWypAppend);
    }
    CLREKRi(16);
    if (open == 0) {
      result = 0;
      break;
    }
  }
  if (result == 0) NrKol = 0;
  return result;
}

int WEJotw() {
  const DefaultExtension none("");
  int result = -1;
  for (;;) {
    const int r = CZYTnaz1(14, 4, 0);
    if (r == -1 || r == 2) break;
    if (r == 0) {
      BLAN(285);
      continue;
    }
    if (WEJope() == 0) {
      WEJlog(0);
      result = 0;
    }
    break;
  }
  return result;
}

// ------------------------------------------------------------- list files

int LISnrC2() {
  listCheck();
  return classify(listByte());
}

int LISnrC1(int32_t* number, int occurrences) {
  listCheck();
  for (;;) {
    NrWyst = 0;
    int d;
    do {
      d = classify(listByte());
      if (d == -1) return -1;
    } while (d < 0);
    plat::DigitRun value(kDocNumberMax);
    for (; d >= 0; d = classify(listByte())) value.add(static_cast<char>('0' + d));
    if (d == -2 && occurrences) {
      plat::DigitRun occ(INT32_MAX);
      while ((d = classify(listByte())) >= 0) occ.add(static_cast<char>('0' + d));
      occ.result(&NrWyst);
    }
    if (d != -1) listUnread();
    // A number no document can have is no entry of the list.
    if (value.result(number) == plat::kNumberRead) return 0;
    NrWyst = 0;
  }
}

int LISnrCb() {
  listCheck();
  return listByte();
}

int LISnrC3(int32_t* number) {
  listCheck();
  for (;;) {
    std::memset(IND0.saved, 0, sizeof IND0.saved);
    int c = listByte();
    while (c == ' ' || c == '\n' || c == '\r') c = listByte();
    if (c < 0) return -1;
    // The value up to a blank or the line's end, looked up as the current
    // index makes its keys.
    uint8_t word[kIndKeyRoom];
    int n = 0;
    for (; c >= 0 && c != ' ' && c != '\n' && c != '\r'; c = listByte())
      if (n < kIndKeyRoom) word[n++] = static_cast<uint8_t>(c);
    if (c >= 0) listUnread();
    nrdok = 0;
    const int k = nrind >= 0 && nrind < OPIindI.count ? OPIindI.index[nrind] : -1;
    const KeyCoding coding = k >= 0 ? KLjak(k) : KeyCoding{};
    KLwar(coding, word, n, IND0.saved, kIndKeyRoom, false);
    KLwar(coding, word, n, IND0.key, kIndKeyRoom, true);
    IND0.reference = 0;
    if (KLUdaj('E') == 0) {
      nrdok = IND0.reference;
      *number = nrdok;
      return 0;
    }
    // A key that is not in the index: the rest of its line goes with it.
    do c = listByte();
    while (c >= 0 && c != '\n');
  }
}

int LISnrP() {
  if (WYPbaza(ROBtmp)) {
    BLAN(355);
    return -1;
  }
  // The whole file is built first and written in one go.
  std::string text(NAZbaz, std::strlen(NAZbaz));
  for (char& c : text)
    if (c >= '0' && c <= '9') c = '?';
  text += "\r\n";
  std::string line;
  for (int i = 0; i < LISPOL && LISTA != nullptr; ++i) {
    const std::string n = std::to_string(LISTA[i]);
    if (line.empty()) {
      line = n;
    } else if (line.size() + 2 <= 64) {
      line += ", " + n;
    } else {
      text += line + "\r\n";
      line = n;
    }
  }
  if (!line.empty()) text += line + "\r\n";
  // Shortened first: a longer older file would leave a tail of its numbers.
  const int h = plat::open(ROBtmp, O_CREAT | O_WRONLY | O_TRUNC, 0664);
  if (h < 0) {
    BLAwewyN(355);
    return -1;
  }
  const bool ok = plat::write(h, text.data(), static_cast<uint32_t>(text.size())) == static_cast<int32_t>(text.size());
  const bool closed = plat::close(h) == 0;
  if (!ok || !closed) {
    // A list cut short would be read back as a shorter list: none is left.
    plat::remove(ROBtmp);
    BLAwewyN(50);
    return -1;
  }
  return 0;
}

// -------------------------------------------------------- keystroke buffers

int BUFrobP() {
  unsigned char file[kBufFileSize];
  std::memcpy(file, "BUF\n", 4);
  for (int k = 0; k < kKeyBuffers; ++k) {
    std::memcpy(file + 4 + 130 * k, BufRob[k], kKeyBufferSize);
    file[133 + 130 * k] = '\n';
  }
  return plat::write(FDwy, file, kBufFileSize) == kBufFileSize ? 0 : -1;
}

int BUFrob(int save) {
  int opened;
  {
    const DefaultExtension buf("buf");
    opened = WEWYotw(21, save ? 9 : 8);
  }
  int result = -1;
  if (opened == 0) {
    if (save) {
      result = BUFrobP();
      if (plat::close(FDwy) != 0) result = -1;
      FDwy = -1;
      if (result != 0) BLAwewyN(80);
    } else {
      result = BUFrobC(FDwe);
      plat::close_settled(FDwe);
      FDwe = -1;
      if (result != 0) BLAN(505);
    }
  }
  MENU2a();
  USTir(insrep);
  return result;
}
