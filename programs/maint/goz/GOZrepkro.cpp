// GOZrep's steps on the open file after its header and journal: the
// length made a whole number of blocks, the record-chain check that frees
// what no record and no free chain accounts for (each block copied to the
// salvage file first), the new free chain, and for the index file the
// check of its directory and, when it is damaged, its emptying and its
// indexes defined again from the description.
#include "programs/maint/goz/GOZ.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "console/DOS-EKR.h"
#include "console/mazovia.h"
#include "platform/dosfile.h"
#include "platform/stop.h"
#include "programs/maint/goz/GOZrepint.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/ascii.h"
#include "storage/blockfile.h"
#include "storage/btree.h"
#include "storage/description.h"

namespace gozrep {

// The state of a file found left open by a write put back on the disk (a
// byte in place) before a step that cannot be finished leaves it: the next
// run takes it up as this one did, its chains checked whatever the answers
// and the keys compared with the documents.
void keepOpenMark(Stan& s) {
  if (!s.forced || s.RRfd < 0) return;
  const char open = 'M';
  if (plat::pwrite(s.RRfd, &open, 1, kStateAt) != 1 || plat::datasync(s.RRfd) != 0) {
    // The step that stopped has said to run GOZ again; the run ends with 1
    // all the same.
    Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
    GOZpowod();
  }
}

// Length: the file made a whole number of blocks, the block count set.
// Without pisz only looked at: what is wrong is said (and counted in
// s.usterki), the block count mended in the image alone, nothing written.
// false when the blanks that make its last block whole cannot be written
// (reported): the file is as it was.
bool GOZ1(Stan& s, bool pisz) {
  const int64_t F = plat::filelength(s.RRfd);
  const int32_t bb = s.blockBytes();
  s.rozdarty = 0;
  if (F - kHeaderSize <= 0) {
    Lprintf1(0, L2("BŁĄD długości zbioru, r1 =$$$$$$$"), static_cast<int32_t>(F - kHeaderSize));
    RRwskok = 1;
    GOZkom();
    s.lblok = 0;
    return true;
  }
  int64_t body = F - kHeaderSize;
  const int64_t rest = body % bb;
  if (rest != 0) {
    // A block cut inside the data of its record: a record is written from
    // its last block to its first, so the file's last block can be a
    // record's first.  The blanks make the block whole, never the record:
    // the record-chain check frees it (its copy first), and the keys are
    // compared with the documents.
    const int32_t n = static_cast<int32_t>(body / bb + 1);
    uint8_t head[kBlockHead] = {};
    const int32_t part = static_cast<int32_t>(std::min<int64_t>(rest, kBlockHead));
    if (part >= 4 && plat::pread(s.RRfd, head, static_cast<uint32_t>(part), blockOffset(n, s.RRrecl)) == part) {
      const BlockHead h = unpackBlockHead(head);
      const int32_t len = h.length < 0 ? -h.length : h.length;
      // A block in use cut inside its head (its length not all there), or
      // inside the data its length counts.
      const bool torn = part < kBlockHead || (len >= 1 && len <= s.RRrecl && kBlockHead + len > rest);
      if (s.kind != 3 && h.nextFree == 0 && torn) s.rozdarty = n;
    }
    const int32_t add = static_cast<int32_t>(bb - rest);
    if (!pisz) {
      ++s.usterki;
      Lprintf0(0, L2("Niepoprawna długość zbioru: "));
      Lprintf1(-1, L2("brakuje na końcu $$$$$$$ bajtów"), add);
      if (s.rozdarty != 0) Lprintf1(0, L2("Rekord $$$$$$$ obcięty w środku danych"), s.rozdarty);
      s.rozdarty = 0;  // the block is not in the file: its chain breaks there
      GOZkom();
    } else {
      const std::vector<uint8_t> blanks(static_cast<size_t>(add), ' ');
      errno = 0;
      // A last block that lies in a hole (a length set past what was
      // written) is made whole as the hole: zeros that take no room.
      const bool hole = plat::data_from(s.RRfd, blockOffset(n, s.RRrecl)) >= F;
      const int32_t put = hole ? (plat::truncate(s.RRfd, F + add) == 0 ? add : -1)
                               : plat::pwrite(s.RRfd, blanks.data(), static_cast<uint32_t>(add), F);
      if (put == add) {
        Lprintf0(0, L2("Niepoprawna długość zbioru: "));
        Lprintf1(-1, L2("dopisano na końcu $$$$$$$ bajtów"), add);
        body += add;
        if (s.rozdarty != 0) {
          Lprintf1(0, L2("Rekord $$$$$$$ obcięty w środku danych; zostanie zwolniony"), s.rozdarty);
          RRwskok = 1;
          s.obciety = true;
          GOZdoPorownania();
        }
      } else {
        // A short write gives no reason of its own: the disk is full.  What
        // part of the blanks was written is cut off again.
        const int err = put < 0 && errno != 0 ? errno : ENOSPC;
        plat::truncate(s.RRfd, F);
        Lprintf2(0, L2("Błąd przy zapisie rekordu $$$$$$$   (rc =$$$$)"), static_cast<int32_t>(body / bb + 1), err);
        GOZponownie(err);
        RRwskok = 1;
        return false;
      }
      GOZkom();
    }
  }
  const int64_t count = std::min<int64_t>(body / bb, kMaxBlocks);
  s.lblok = static_cast<int32_t>(count);
  if (s.head.blocks != s.lblok) {
    Lprintf0(0, L2("Niepoprawna liczba rekordów w zbiorze: "));
    if (pisz) {
      Lprintf2(-1, L2("jest $$$$$$$, poprawiono na $$$$$$$"), s.head.blocks, s.lblok);
      s.head.blocks = s.lblok;
    } else {
      Lprintf2(-1, L2("jest $$$$$$$, powinna być $$$$$$$"), s.head.blocks, s.lblok);
      ++s.usterki;
    }
    GOZkom();
  }
  return true;
}

// ------------------------------------------------------ the record chains
//
// The check reads the head of every block first (czytajGlowy), so that it
// knows, before it decides anything, which blocks other blocks point at:
// a block a record's chain points at is a continuation, whatever its
// sign, and never the start of a record of its own.  Then the records are
// followed from the blocks nothing points at.  The fields the layout fixes
// are mended, said, and the record kept: every block of a record but the
// last carries L bytes, the first a positive length and the others a
// negative one; in the index file every record is one block of L bytes;
// in the document file the last block's length is the one that makes the
// record a document, when one length alone does.  A document is freed
// only when its text cannot be read back (its chain broken, or no length
// makes it a document), and it is named.  A piece of a record is never
// taken for a document of its own: where the blocks say two things (a
// block two chains point at, a record start that a chain points at, a
// continuation that nothing points at) only a record laid out as its
// writers lay a document out is kept.

namespace {

bool uzywany(const Stan& s, int32_t n) { return (s.hSt[n] & (kGlowaWolny | kGlowaNieczyt)) == 0; }

// The heads read by the scan let go once the check is over: the next
// check reads them again.
void forgetHeads(Stan& s) {
  s.hLink = {};
  s.hLen = {};
  s.hSt = {};
  s.hDok = {};
  s.hCount = {};
  s.glowyN = -1;
}

}  // namespace

void wczytajGlowy(Stan& s, int32_t L, int32_t nb, bool report) {
  const size_t n1 = static_cast<size_t>(std::max<int32_t>(nb, 0)) + 1;
  s.hLink.assign(n1, 0);
  s.hLen.assign(n1, 0);
  s.hSt.assign(n1, 0);
  s.hDok.assign(n1, 0);
  s.hCount.assign(n1, -1);
  s.glowyN = -1;
  const int64_t bb = L + kBlockHead;
  const int32_t step = static_cast<int32_t>(std::max<int64_t>(1, kHeadsStep / bb));
  // Read in steps into a buffer that is never filled first.
  std::unique_ptr<uint8_t[]> buf(new uint8_t[static_cast<size_t>(step) * static_cast<size_t>(bb)]);
  for (int32_t first = 1; first <= nb; first += step) {
    plat::take_stop();
    const int32_t count = std::min<int32_t>(step, nb - first + 1);
    const uint32_t want = static_cast<uint32_t>(count) * static_cast<uint32_t>(bb);
    errno = 0;
    const int32_t got = plat::pread(s.RRfd, buf.get(), want, blockOffset(first, L));
    const int32_t whole = got > 0 ? static_cast<int32_t>(got / bb) : 0;
    for (int32_t k = 0; k < count; ++k) {
      const int32_t n = first + k;
      if (k >= whole) {
        // A block the read did not give: read alone, or marked unreadable.
        uint8_t* one = buf.get() + static_cast<size_t>(k) * static_cast<size_t>(bb);
        errno = 0;
        if (plat::pread(s.RRfd, one, static_cast<uint32_t>(bb), blockOffset(n, L)) != bb) {
          if (report) {
            scanMessage(s);
            Lprintf2(0, L2("Błąd przy odczycie rekordu $$$$$$$   (RRrc =$$$$)"), n, lastErrno());
            RRwskok = 1;
            GOZkom();
          }
          s.hSt[static_cast<size_t>(n)] = kGlowaNieczyt;
          continue;
        }
      }
      const uint8_t* b = buf.get() + static_cast<size_t>(k) * static_cast<size_t>(bb);
      const BlockHead h = unpackBlockHead(b);
      const size_t i = static_cast<size_t>(n);
      if (h.nextFree != 0) {
        s.hLink[i] = h.nextFree;
        s.hSt[i] = static_cast<uint8_t>(kGlowaWolny | (h.next == 0 && h.length == 0 ? kGlowaCzysty : 0));
        continue;
      }
      s.hLink[i] = h.next;
      s.hLen[i] = h.length;
      if (h.next == 0 && h.length == 0) s.hSt[i] = kGlowaZera;
      const int32_t len = h.length < 0 ? -h.length : h.length;
      if (h.next == 0 && len >= kDocHeaderSize && len <= L) {
        // The record's end, tested while its bytes are at hand: a
        // one-block record whole, the last block of a longer one by its
        // header.
        const uint8_t* d = b + kBlockHead;
        const uint8_t* c = d + (len - kDocHeaderSize) + 12;  // the element count
        s.hCount[i] = static_cast<int16_t>(c[0] | (c[1] << 8));
        // A one-block record laid out as a document passes the test of
        // the record's end too (it tests all of it and more).
        if (h.length > 0 && GOZopiScisle(d, len)) s.hDok[i] = kDokOgon | kDokCaly;
        else if (GOZogon(d, len)) s.hDok[i] = kDokOgon;
      }
    }
    if (report) progress(s, first + count - 1, false);
  }
  s.glowyL = L;
  s.glowyN = nb;
  s.glowyPlik = s.os;
}

namespace {

// The heads of every block, read once: taken over from the header's check
// when it read them with this block length from this file, else read now.
void czytajGlowy(Stan& s) {
  if (s.glowy(s.RRrecl, s.lblok)) {
    constexpr uint8_t kFound = kGlowaWolny | kGlowaCzysty | kGlowaZera | kGlowaNieczyt;
    for (uint8_t& st : s.hSt) st &= kFound;
    return;
  }
  wczytajGlowy(s, s.RRrecl, s.lblok, true);
}

// Marks the blocks that blocks in use point at (once, or twice and more).
void liczWskazania(Stan& s) {
  for (int32_t n = 1; n <= s.lblok; ++n) {
    if (!uzywany(s, n)) continue;
    const int32_t nx = s.hLink[n];
    if (nx < 1 || nx > s.lblok || nx == n || !uzywany(s, nx)) continue;
    s.hSt[nx] |= (s.hSt[nx] & kGlowaWskazany) ? kGlowaDwa : kGlowaWskazany;
  }
}

// A record's chain from block first, through blocks in use that no record
// has taken yet: false when it breaks (a next block outside the file, free,
// unreadable, taken, met twice, or more blocks than a record can have).
bool lancuch(Stan& s, int32_t first, std::vector<int32_t>& out) {
  out.assign(1, first);
  const size_t most = static_cast<size_t>(kRecordMax / std::max<int32_t>(1, s.RRrecl) + 2);
  std::unordered_set<int32_t> seen;
  for (int32_t b = first;;) {
    const int32_t nx = s.hLink[b];
    if (nx == 0) return true;
    if (nx < 1 || nx > s.lblok || !uzywany(s, nx) || (s.hSt[nx] & kGlowaZajety) || nx == first) return false;
    if (out.size() > 32) {
      if (seen.empty()) seen.insert(out.begin(), out.end());
      if (!seen.insert(nx).second) return false;
    } else if (std::find(out.begin(), out.end(), nx) != out.end()) {
      return false;
    }
    if (out.size() >= most) return false;
    out.push_back(nx);
    b = nx;
  }
}

// What the check decided of a record's chain: kept (with the lengths the
// layout gives it) or not, and why not.
enum class Rekord { kDobry, kZerwany, kNieDokument, kDlugi, kRozdarty };

// The record of a whole chain read with the lengths the layout gives every
// block but the last (L each) and the last block's L bytes: rec, and the
// bytes before the last block in *przed.  false when a block cannot be read.
bool zbierz(Stan& s, const std::vector<int32_t>& ch, std::vector<uint8_t>& rec, int32_t* przed) {
  const size_t L = static_cast<size_t>(s.RRrecl);
  rec.resize(ch.size() * L);
  for (size_t i = 0; i < ch.size(); ++i) {
    const uint8_t* b = WZb(s, ch[i]);
    if (b == nullptr) return false;
    std::memcpy(rec.data() + i * L, b + kBlockHead, L);
  }
  *przed = static_cast<int32_t>((ch.size() - 1) * L);
  return true;
}

// Whether the records of ch, read with its own lengths, count as a stored
// document by their lengths and the element count its header gives (the
// test of GOZopi without a second read).
bool liczbySie(const Stan& s, const std::vector<int32_t>& ch, int32_t mine) {
  const int32_t last = ch.back();
  if (mine < kDocHeaderSize || mine > s.RRrecl || s.hCount[last] < 0 || s.hCount[last] > kDocMaxEntries) return false;
  const int64_t total = static_cast<int64_t>(ch.size() - 1) * s.RRrecl + mine;
  const int64_t text = total - kDocHeaderSize - static_cast<int64_t>(kDocEntrySize) * s.hCount[last];
  return total < kRecordMax && text > 0;
}

// The length of the last block of the document whose chain is ch: its own
// when with it the record is a document laid out as its writers lay one
// out, else the one length that makes it one; else (not strict) its own
// when with it the record is a stored document all the same.  A length
// off in either direction reads the header from other bytes: such a
// record is never kept with it (it would read with fewer elements than
// its blocks hold, or none).  0: none, or more than one.
int32_t dlugoscOstatniego(Stan& s, const std::vector<int32_t>& ch, bool strict, Rekord* why) {
  // The common case at no cost: the record's end was tested by the scan,
  // whole for a one-block record, by its header for a longer one.
  const int32_t last = ch.back();
  const int32_t mine = std::abs(static_cast<int32_t>(s.hLen[last]));
  if (ch.size() == 1 && s.hLen[last] > 0 && (s.hDok[last] & kDokCaly)) return mine;
  if (!strict && ch.size() > 1 && (s.hDok[last] & kDokOgon) && liczbySie(s, ch, mine)) return mine;
  std::vector<uint8_t> rec;
  int32_t przed = 0;
  if (!zbierz(s, ch, rec, &przed)) {
    *why = Rekord::kZerwany;
    return 0;
  }
  if (przed >= kRecordMax) {
    *why = Rekord::kDlugi;
    return 0;
  }
  const bool own = mine >= 1 && mine <= s.RRrecl;
  if (own && GOZopiScisle(rec.data(), przed + mine)) return mine;
  int32_t found = 0;
  for (int32_t c = 1; c <= s.RRrecl; ++c) {
    // The header's dates and entries first: a cheap test that fails for
    // nearly every wrong length.
    if (c == mine || !GOZogon(rec.data(), przed + c) || !GOZopiScisle(rec.data(), przed + c)) continue;
    if (found != 0) {
      found = -1;
      break;
    }
    found = c;
  }
  if (found > 0) return found;
  if (!strict && own) {
    const std::vector<uint8_t> whole(rec.begin(), rec.begin() + przed + mine);
    if (GOZopi(whole)) return mine;
  }
  *why = Rekord::kNieDokument;
  return 0;
}

// The chain of the record that starts at block first judged: kept with the
// lengths the layout gives (lengths: the new length of each block whose own
// differs), or not.  strict: a document must be laid out as its writers lay
// it out (where the blocks say two things).
Rekord ocen(Stan& s, int kind, int32_t first, bool strict, std::vector<int32_t>& ch,
            std::vector<std::pair<int32_t, int16_t>>& lengths) {
  lengths.clear();
  if (!lancuch(s, first, ch)) return Rekord::kZerwany;
  if (s.rozdarty != 0 && std::find(ch.begin(), ch.end(), s.rozdarty) != ch.end()) return Rekord::kRozdarty;
  // A chain through a block two chains point at is kept only when laid out
  // as a document is.
  for (size_t i = 1; i < ch.size() && !strict; ++i)
    if (s.hSt[ch[i]] & kGlowaDwa) strict = true;
  int32_t last;
  if (kind == 0) {
    // A record kept only with lengths the layout gives (its own say
    // otherwise) must be laid out as a document is.
    for (size_t i = 0; i + 1 < ch.size() && !strict; ++i)
      if (s.hLen[ch[i]] != (i == 0 ? s.RRrecl : -s.RRrecl)) strict = true;
    if (ch.size() == 1 ? s.hLen[ch[0]] <= 0 : s.hLen[ch.back()] >= 0) strict = true;
    Rekord why = Rekord::kDobry;
    last = dlugoscOstatniego(s, ch, strict, &why);
    if (last == 0) return why;
  } else {
    // Nothing but the record's own length tells the last block's.
    last = std::abs(static_cast<int32_t>(s.hLen[ch.back()]));
    if (last < 1 || last > s.RRrecl) return Rekord::kNieDokument;
    if (static_cast<int64_t>(ch.size() - 1) * s.RRrecl + last > kRecordMax) return Rekord::kDlugi;
  }
  for (size_t i = 0; i < ch.size(); ++i) {
    const int32_t want = i + 1 == ch.size() ? last : s.RRrecl;
    const int16_t len = static_cast<int16_t>(i == 0 ? want : -want);
    if (s.hLen[ch[i]] != len) lengths.emplace_back(ch[i], len);
  }
  return Rekord::kDobry;
}

// Whether the record that starts at block first is a whole document as its
// blocks stand: its chain unbroken and through no block another chain
// points at too, every length as the layout gives it, and its bytes a
// document laid out as its writers lay one out (one that a chain points
// at is read whole for it; one nothing points at passes by the tests of
// the scan).  Such a document keeps its blocks whatever another record's
// damaged link says of them.
bool caly(Stan& s, int32_t first, std::vector<int32_t>& ch) {
  if (!lancuch(s, first, ch)) return false;
  if (s.rozdarty != 0 && std::find(ch.begin(), ch.end(), s.rozdarty) != ch.end()) return false;
  const int32_t L = s.RRrecl;
  for (size_t i = 0; i < ch.size(); ++i) {
    const int16_t len = s.hLen[ch[i]];
    if (i > 0 && (s.hSt[ch[i]] & kGlowaDwa)) return false;
    if (ch.size() == 1) {
      if (len < 1 || len > L) return false;
    } else if (i == 0 ? len != L : i + 1 < ch.size() ? len != -L : (len >= 0 || len < -L)) {
      return false;
    }
  }
  const int32_t last = ch.back();
  const int32_t mine = std::abs(static_cast<int32_t>(s.hLen[last]));
  if (ch.size() == 1) return (s.hDok[last] & kDokCaly) != 0;
  if (!(s.hDok[last] & kDokOgon) || !liczbySie(s, ch, mine)) return false;
  if (!(s.hSt[first] & kGlowaWskazany)) return true;
  std::vector<uint8_t> rec;
  int32_t przed = 0;
  return zbierz(s, ch, rec, &przed) && GOZopiScisle(rec.data(), przed + mine);
}

// Takes the blocks of a kept record and notes the lengths to mend.
void zajmij(Stan& s, int kind, const std::vector<int32_t>& ch, const std::vector<std::pair<int32_t, int16_t>>& lengths) {
  for (int32_t b : ch) s.hSt[b] |= kGlowaZajety;
  ++s.records;
  for (const auto& [b, len] : lengths) {
    scanMessage(s);
    if (kind == 0)
      Lprintf2(0, L2("Dokument nr $$$$$$$: blok $$$$$$$,"), ch.front(), b);
    else
      Lprintf2(0, L2("Rekord $$$$$$$: blok $$$$$$$,"), ch.front(), b);
    Lprintf2(-1, s.bezZmian ? L2(" długość $$$$$, powinna być $$$$$") : L2(" długość $$$$$ poprawiono na $$$$$"),
             s.hLen[b], len);
    const int32_t next = b == ch.back() ? 0 : ch[static_cast<size_t>(std::find(ch.begin(), ch.end(), b) - ch.begin()) + 1];
    s.poprawki.emplace_back(b, BlockHead{0, next, len});
  }
}

// Frees the blocks of a record that is not kept, that no kept record took:
// reported (a document named by its number), each copied first.  false
// when a copy cannot be written.
bool zwolnijRekord(Stan& s, int kind, int32_t first, Rekord why, const std::vector<int32_t>& ch) {
  scanMessage(s);
  RRwskok = 1;
  if (why == Rekord::kRozdarty) Lprintf1(0, L2("Rekord $$$$$$$ obcięty w środku danych"), first);
  else if (why == Rekord::kZerwany) Lprintf0(0, L2("Błędny ciąg rekordów, rekordy zostaną zwolnione"));
  else Lprintf1(0, L2("Błąd przy rozpakowaniu rekordu $$$$$$$"), first);
  if (kind == 0) {
    Lprintf1(0, s.bezZmian ? L2("Dokument nr $$$$$$$: jego tekstu nie można odczytać (do zwolnienia)")
                           : L2("Dokument nr $$$$$$$ zostanie zwolniony: jego tekstu nie można odczytać"),
             first);
    s.zwolnioneDok.push_back(first);
  }
  for (int32_t n : ch) {
    if (s.hSt[n] & kGlowaZajety) continue;
    s.hSt[n] |= kGlowaZajety;
    Lprintf1(0, L2("Zwalniany rekord $$$$$$$; "), n);
    const uint8_t* b = WZb(s, n);
    if (b == nullptr) {
      pushFree(s, n);  // nothing of it can be read, nothing can be kept
      continue;
    }
    const std::vector<uint8_t> copy(b, b + s.blockBytes());
    if (!GOZpus1(s, n, copy.data())) return false;
  }
  return true;
}

// The records of a document or description file: kept, mended or freed.
// false when a salvage copy could not be written.
bool GOZ2rek(Stan& s, int kind) {
  liczWskazania(s);
  std::vector<int32_t> ch;
  std::vector<std::pair<int32_t, int16_t>> lengths;
  // The records not kept, freed once every record has taken its blocks.
  struct Odrzucony {
    int32_t first;
    Rekord why;
    std::vector<int32_t> ch;
  };
  std::vector<Odrzucony> odrzucone;
  // 0. The documents whole as their blocks stand, first: a block a damaged
  //    link of another record points at stays with the document it is
  //    the start of, and that record is cut there (and named).
  if (kind == 0) {
    for (int32_t n = 1; n <= s.lblok; ++n) {
      if ((n & 1023) == 0) plat::take_stop();
      if (!uzywany(s, n) || (s.hSt[n] & (kGlowaZajety | kGlowaZera)) || s.hLen[n] <= 0) continue;
      if (caly(s, n, ch)) zajmij(s, kind, ch, {});
    }
  }
  // 1. The starts nothing points at with a positive length: the records
  //    (and the starts a damaged link points at, where their chains
  //    contend for a block).
  // 2. A block nothing points at with another length: a record start whose
  //    length was damaged, or a continuation whose record lost the link to
  //    it; kept only as a document laid out whole.
  // 3. A record start that a chain points at and that no record took: a
  //    record a damaged link points at; kept so too.
  //    A record through a block another chain points at too waits for
  //    the end of the round: where both chains are documents with it, the
  //    one whose link to it joins the nearer blocks takes it first, and
  //    the other is cut.  A document's blocks are written side by side
  //    from its last to its first, each taking the next free block: its
  //    links run back to the block just before (a link forward counts as
  //    farther than any link back).
  struct Sporny {
    int64_t odleglosc;
    int32_t first;
  };
  std::vector<Sporny> sporne;
  for (int round = 1; round <= 3; ++round) {
    for (int32_t n = 1; n <= s.lblok; ++n) {
      if ((n & 1023) == 0) plat::take_stop();
      if (!uzywany(s, n) || (s.hSt[n] & (kGlowaZajety | kGlowaZera))) continue;
      const bool pointed = (s.hSt[n] & kGlowaWskazany) != 0;
      const bool positive = s.hLen[n] > 0;
      if (round == 1 && !positive) continue;
      if (round == 2 && (pointed || positive)) continue;
      if (round == 3 && (!pointed || !positive)) continue;
      // A start a chain points at enters round 1 only to contend for a
      // block (a document whose continuation a damaged link claims too).
      if (round == 1 && pointed && (!lancuch(s, n, ch) || std::none_of(ch.begin() + 1, ch.end(), [&](int32_t b) {
                                      return (s.hSt[b] & kGlowaDwa) != 0;
                                    })))
        continue;
      const Rekord r = ocen(s, kind, n, round != 1 || pointed, ch, lengths);
      if (r == Rekord::kDobry && round == 1) {
        int64_t far = -1;
        for (size_t i = 1; i < ch.size(); ++i)
          if (s.hSt[ch[i]] & kGlowaDwa) {
            const int64_t back = int64_t{ch[i - 1]} - ch[i];
            far = std::max<int64_t>(far, back > 0 ? back : kMaxBlocks - back);
          }
        if (far >= 0) {
          sporne.push_back(Sporny{far, n});
          continue;
        }
      }
      if (round == 1 && pointed) continue;  // left for round 3
      if (r == Rekord::kDobry) zajmij(s, kind, ch, lengths);
      else if (round == 1) odrzucone.push_back(Odrzucony{n, r, ch});
    }
    if (round != 1) continue;
    std::stable_sort(sporne.begin(), sporne.end(),
                     [](const Sporny& a, const Sporny& b) { return a.odleglosc < b.odleglosc; });
    for (const Sporny& sp : sporne) {
      const Rekord r = ocen(s, kind, sp.first, true, ch, lengths);
      if (r == Rekord::kDobry) zajmij(s, kind, ch, lengths);
      else odrzucone.push_back(Odrzucony{sp.first, r, ch});
    }
  }
  for (const Odrzucony& o : odrzucone) {
    // Taken meanwhile by another record: not this one's to free.
    if (s.hSt[o.first] & kGlowaZajety) continue;
    if (!zwolnijRekord(s, kind, o.first, o.why, o.ch)) return false;
  }
  return true;
}

// The records of the index file: every one a single block of L bytes (a
// page, or a record of the index directory).  A head that says otherwise
// in a block that holds a page or a directory record is mended; any other
// block in use is left to the pass of unreached blocks.
bool GOZ2ind(Stan& s) {
  for (int32_t n = 1; n <= s.lblok; ++n) {
    if ((n & 1023) == 0) plat::take_stop();
    if (!uzywany(s, n)) continue;
    if (s.hLink[n] == 0 && s.hLen[n] == s.RRrecl) {
      s.hSt[n] |= kGlowaZajety;
      ++s.records;
      continue;
    }
    const uint8_t* b = WZb(s, n);
    if (b == nullptr || s.RRrecl < kDirHead) continue;
    const uint8_t mark = b[kBlockHead + 8];
    if (mark != 'K' && mark != 'M') continue;
    scanMessage(s);
    Lprintf2(0, s.bezZmian ? L2("Rekord $$$$$$$: nagłówek bloku błędny (długość $$$$$)")
                           : L2("Rekord $$$$$$$: nagłówek bloku poprawiono (długość $$$$$)"),
             n, s.hLen[n]);
    s.poprawki.emplace_back(n, BlockHead{0, 0, static_cast<int16_t>(s.RRrecl)});
    s.hSt[n] |= kGlowaZajety;
    ++s.records;
  }
  return true;
}

// Every block the records did not take: the free blocks on the new free
// chain (a free block with a non-zero length freed again with a report),
// and every other block freed, copied first.  false when a copy cannot be
// written.
bool GOZ2b(Stan& s) {
  for (int32_t n = 1; n <= s.lblok; ++n) {
    if ((n & 1023) == 0) plat::take_stop();
    const uint8_t st = s.hSt[n];
    if (st & kGlowaZajety) continue;
    if (st & kGlowaWolny) {
      if (st & kGlowaCzysty) {
        pushFree(s, n);
        continue;
      }
    } else if (!(st & kGlowaZera)) {
      scanMessage(s);
      Lprintf1(0, L2("Rekord $$$$$$$ zostanie zwolniony; "), n);
      RRwskok = 1;
    }
    const uint8_t* b = WZb(s, n);
    if (b == nullptr) {
      pushFree(s, n);
      continue;
    }
    const std::vector<uint8_t> copy(b, b + s.blockBytes());
    if (!GOZpus1(s, n, copy.data())) return false;
  }
  return true;
}

}  // namespace

// Reads the index directory: the duplicates letter of each index.
void CZYTmet(Stan& s) {
  s.dups.clear();
  std::unordered_set<int32_t> seen;
  for (int32_t r = s.head.firstDir; r >= 1 && r <= s.lblok && seen.insert(r).second;) {
    const uint8_t* b = WZb(s, r);
    if (b == nullptr) return;
    const BlockHead h = unpackBlockHead(b);
    if (h.nextFree != 0 || h.length <= 0) return;
    const DirRecordHead d = unpackDirHead(b + kBlockHead);
    if (!d.marked) return;
    for (int i = 0; i < d.count && dirEntryOffset(i + 1) <= h.length; ++i) {
      IndexDescriptor desc;
      unpackDescriptor(b + kBlockHead + dirEntryOffset(i), desc);
      s.dups[std::string(desc.symbol, 2)] = desc.dups;
      if (desc.keys == 0 && desc.root == 0)
        GOZbezKluczy.insert(std::string{asciiUpper(desc.symbol[0]), asciiUpper(desc.symbol[1])});
    }
    r = d.next;
  }
}

// Empties a damaged index file: every block, each copied first, goes onto
// a new free chain.
bool GOZ2c(Stan& s) {
  Lprintf0(0, L2("Zbiór indeksów jest błędny; indeksy zostaną usunięte"));
  GOZkom();
  CZYTmet(s);
  s.head.indexCount = 0;
  s.head.firstDir = 0;
  s.freed.clear();
  s.records = 0;
  s.freeCount = 0;
  s.freeHead = -1;
  Lprintf0(0, L2("zwalniany rekord: "));
  const int at = NrWie - 100 + 18;
  for (int32_t n = 1; n <= s.lblok; ++n) {
    if ((n & 1023) == 0 || n == s.lblok) {
      plat::take_stop();
      char num[12];
      std::snprintf(num, sizeof num, "%7ld", static_cast<long>(n));
      EKRdisT(at / 100 * 80 + at % 100, num, 7);
    }
    const uint8_t* b = WZb(s, n);
    if (b == nullptr) continue;
    if (!holdsData(s, b)) {
      const BlockHead h = unpackBlockHead(b);
      if (h.nextFree == 0) ++s.zera;  // free blocks are counted as before
    } else if (!salvage(s, n, b)) {
      return false;
    }
    pushFree(s, n);
  }
  return true;
}

// Whether the file's own free chain, from the head its header gives, is
// made of exactly the blocks the check found free, each a clean free
// block: then it is kept in its own order and nothing of it is written, so
// that a check of a sound file changes no byte of it.  (The heads as the
// check read them: a clean free block the records did not take is always
// among the blocks found free.)
bool sameFreeChain(Stan& s) {
  if (s.head.freeCount != s.freeCount || s.hSt.empty()) return false;
  constexpr uint8_t kWalked = 128;
  std::vector<int32_t> walked;
  bool same = true;
  for (int32_t n = s.head.freeHead; n != -1;) {
    if (static_cast<int32_t>(walked.size()) >= s.freeCount || n < 1 || n > s.lblok) {
      same = false;
      break;
    }
    const uint8_t st = s.hSt[n];
    if ((st & kWalked) || !(st & kGlowaWolny) || !(st & kGlowaCzysty) || (st & kGlowaZajety)) {
      same = false;
      break;
    }
    s.hSt[n] |= kWalked;
    walked.push_back(n);
    n = s.hLink[n];
  }
  for (int32_t n : walked) s.hSt[n] &= static_cast<uint8_t>(~kWalked);
  return same && static_cast<int32_t>(walked.size()) == s.freeCount;
}

// Links the free blocks (sorted by number) in rising order, the lowest at
// the head, as a new file has them: the chain a check writes is the same
// whatever order the blocks were found in, so a second check of a file
// changes none of its bytes.
void rankChain(Stan& s) {
  for (size_t i = 0; i < s.freed.size(); ++i) s.freed[i].nextFree = i + 1 < s.freed.size() ? s.freed[i + 1].block : -1;
  s.freeHead = s.freed.empty() ? -1 : s.freed[0].block;
}

// The first block from which on the file is one hole up to its end (past
// the file's blocks when none): the one found by halves, the file asked
// where its data lies after each.
int32_t pierwszyWDziurze(Stan& s) {
  const int64_t F = plat::filelength(s.RRfd);
  int32_t lo = 1, hi = s.lblok + 1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (plat::data_from(s.RRfd, blockOffset(mid, s.RRrecl)) >= F) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// The blocks at the file's end that lie in a hole (a length set past what
// was written: zeros that take no room on the disk) are cut off, not put
// on the free chain: writing a free block's head into each would make the
// file take its whole length on the disk.  They hold nothing: not one of
// them is a record's, and each reads as zeros.  doDziury is set to the
// blocks kept, the file cut in writeChain.
void obetnijDziury(Stan& s) {
  s.doDziury = 0;
  if (s.lblok < 1) return;
  const int32_t first = pierwszyWDziurze(s);
  if (first > s.lblok) return;
  int32_t keep = first - 1;
  // Only blocks the check found to be zeros and took for nothing.
  for (int32_t n = s.lblok; n > keep; --n)
    if ((s.hSt[n] & kGlowaZajety) || !(s.hSt[n] & kGlowaZera)) keep = n;
  if (keep >= s.lblok) return;
  const int32_t cut = s.lblok - keep;
  std::vector<Freed> left;
  for (const Freed& f : s.freed)
    if (f.block <= keep) left.push_back(f);
  s.freed.swap(left);
  s.freeCount -= cut;
  s.zera -= cut;
  s.lblok = keep;
  s.head.blocks = keep;
  s.doDziury = keep;
  Lprintf1(0, L2("Usunięto z końca zbioru puste bloki, nie zajmujące miejsca na dysku: $$$$$$$"), cut);
}

// Writes the mended heads and the rebuilt chain: the state M on the disk
// first (a stop while the heads are written leaves the file for the next
// run), then the hole at the end cut off, then the heads.  A chain that
// holds the right blocks already is kept as it is, and with nothing to
// mend nothing is written.
bool writeChain(Stan& s) {
  const bool same = sameFreeChain(s) && s.doDziury == 0;
  if (same && s.poprawki.empty()) {
    s.freed.clear();
    s.freeHead = s.head.freeHead;
    s.head.records = s.records;
    s.head.state = 'Z';
    return true;
  }
  s.head.state = 'M';
  uint8_t image[kHeaderSize] = {};
  packHeader(s.head, image);
  if (plat::pwrite(s.RRfd, image, kHeaderRead, 0) != kHeaderRead || plat::datasync(s.RRfd) != 0) return false;
  // The header counts the blocks kept: a stop after it leaves the file
  // marked open, its hole cut by the next run.
  if (s.doDziury > 0 && plat::truncate(s.RRfd, blockOffset(s.doDziury + 1, s.RRrecl)) != 0) return false;
  bool ok = true;
  auto put = [&](int32_t block, const BlockHead& h) {
    uint8_t head[kBlockHead];
    packBlockHead(h, head);
    if (plat::pwrite(s.RRfd, head, kBlockHead, blockOffset(block, s.RRrecl)) != kBlockHead) {
      Lprintf2(0, L2("Błąd przy zapisie rekordu $$$$$$$   (rc =$$$$)"), block, lastErrno());
      RRwskok = 1;
      ok = false;
    }
  };
  for (const auto& [block, h] : s.poprawki) put(block, h);
  if (same) {
    s.freed.clear();
    s.freeHead = s.head.freeHead;
  } else {
    std::sort(s.freed.begin(), s.freed.end(), [](const Freed& a, const Freed& b) { return a.block < b.block; });
    rankChain(s);
    for (const Freed& f : s.freed) put(f.block, BlockHead{f.nextFree, 0, 0});
  }
  if (plat::datasync(s.RRfd) != 0) ok = false;
  s.head.records = s.records;
  s.head.freeCount = s.freeCount;
  s.head.freeHead = s.freeHead;
  s.head.state = ok ? 'Z' : 'M';
  return ok;
}

// The record-chain check of the open file; the index file's emptying when
// it is damaged.  true when the index file was emptied.  Without changes
// (bezZmian) the check says what it found and writes nothing: a file it
// would change is said not to be repaired, and the run ends with 1.
bool GOZ2(Stan& s, int kind) {
  RRwskok = s.head.state != 'Z' ? 1 : 0;
  s.freed.clear();
  s.records = 0;
  s.freeCount = 0;
  s.freeHead = -1;
  s.poprawki.clear();
  s.doZwolnienia = 0;
  s.zwolnioneDok.clear();
  s.doDziury = 0;
  startCopies(s);
  s.zera = 0;
  s.RRxx = -1;
  czytajGlowy(s);
  bool done = (kind >= 2 ? GOZ2ind(s) : GOZ2rek(s, kind)) && GOZ2b(s);
  progress(s, s.lblok, true);
  if (done && s.bezZmian) {
    // What the check would change: said by the caller (doZwolnienia not 0).
    const bool changes = s.doZwolnienia > 0 || !s.poprawki.empty() || (kind == 2 && (RRwskok || s.katalog)) ||
                         s.records != s.head.records || !sameFreeChain(s) || s.usterki > 0;
    if (kind == 2 && (RRwskok || s.katalog)) Lprintf0(0, L2("Zbiór indeksów jest błędny; indeksów nie usunięto"));
    else if (kind == 2) Lprintf0(0, L2("Zbiór indeksów jest poprawny"));
    s.doZwolnienia = changes ? std::max<int32_t>(1, s.doZwolnienia) : 0;
    forgetHeads(s);
    closeRaw(s);
    return false;
  }
  bool emptied = false;
  // The index file by its place in the database, whatever its letter says.
  if (done && kind == 2) {
    if (!RRwskok && !s.katalog) {
      Lprintf0(0, L2("Zbiór indeksów jest poprawny"));
    } else {
      done = GOZ2c(s);
      emptied = done;
    }
  }
  if (!closeSalvage(s)) done = false;
  if (!done) {
    // Nothing was freed: the file stays as btREST left it, but for the
    // state of a file found left open by a write, which is put back: the
    // next run checks its chains whatever the answers (and compares the
    // keys with the documents), as this one would have.
    salvageFailed(s);
    keepOpenMark(s);
    closeRaw(s);
    s.przerwany = true;
    s.glowyN = -1;
    return false;
  }
  if (s.copied > 0) {
    Lprintf1(0, L2("Kopie zwolnionych rekordów ($$$$$$$) są w zbiorze "), s.copied);
    Lprintf0(-1, L2nazwa(s.salvageFile).c_str());
  }
  if (kind != 2 || !emptied) obetnijDziury(s);
  if (s.zera > 0) Lprintf1(0, L2("Zwolniono pustych bloków (same zera, bez kopii): $$$$$$$"), s.zera);
  // Documents freed or mended, or the index file emptied or its pages
  // mended: the keys are owed from the first block written on.
  if ((kind == 0 && (RRwskok || !s.poprawki.empty())) || (kind == 2 && !s.poprawki.empty()) || emptied)
    GOZdoPorownania();
  if (!writeChain(s)) emptied = false;
  forgetHeads(s);
  return emptied;
}

// Whether the index table read into slot 0 defines an index of symbol sym
// (upper case; letters compared without regard to case).
bool wTablicy(const char* sym) {
  for (int i = 1; i < OPIind.count && i < kMaxIndexes; ++i)
    if (OPIind.e[i].keyLen != 0 && asciiUpper(OPIind.e[i].symbol[0]) == sym[0] &&
        asciiUpper(OPIind.e[i].symbol[1]) == sym[1])
      return true;
  return false;
}

// Defines on the open index file h the hierarchy index, then every index
// of the description read into slot 0, each with the duplicates letter the
// directory read before the file was emptied gave it (D when none): false
// when one could not be defined (reported).
bool GOZ4(Stan& s, int32_t h) {
  bool ok = true;
  auto GOZ4 = [&](int rc) {
    if (rc == ST_OK || rc == ST_FEWFREE) return;
    Lprintf1(0, L2("Błąd przy zakładaniu indeksu ($$$$)"), rc);
    GOZkom();
    ok = false;
  };
  GOZ4(CREATXa(h, "00", 1, "l ", 'D', 0));
  for (int i = 1; i < OPIind.count; ++i) {
    const IndexEntry& e = OPIind.e[i];
    if (e.keyLen == 0) continue;
    const auto d = s.dups.find(std::string(e.symbol, 2));
    // A letter the damage left other than D or N: D, as when none is known.
    const char kept = d == s.dups.end() ? 'D' : asciiUpper(d->second);
    const char dups = kept == 'N' ? 'N' : 'D';
    const char sym[3] = {e.symbol[0], e.symbol[1], 0};
    GOZ4(CREATXa(h, sym, e.keyLen, "a ", dups, 0));
  }
  // The duplicate index the description defines (filled by NUX): 72-byte
  // keys, duplicates allowed, no data; unless the index table defines it.
  if (OPIorg.dupRec != 0 && !wTablicy("SS")) GOZ4(CREATXa(h, "SS", 72, "a ", 'D', 0));
  return ok;
}

// Defines the indexes of the emptied index file again, empty: the
// hierarchy index, then every index of the description, in one write open
// without a journal (the emptied file's free blocks take the directory:
// no new space is needed).  Its close is the commit; a close that fails
// (a full disk) leaves the file marked open, its indexes undefined, for
// the next run, which empties it and defines them again.  The key is
// awaited once they are defined: a stop taken at that wait must not leave
// an index file without any index, which no later run would define.
// false when they could not be defined (reported, the run's exit code 1).
bool GOZ3(Stan& s) {
  // Filled from the documents later in the run, whatever the options.
  GOZpuste.insert("*");
  GOZdoPorownania();
  Lprintf0(0, L2("Indeksy zostały usunięte, teraz zostaną ponownie zdefiniowane"));
  Lprintf0(0, L2("Pamiętaj, żeby je później uzupełnić!"));
  const int journal = wskop4;
  wskop4 = 0;
  GOZnazwy();
  errno = 0;
  bool ok = OTWbaz0(0, 'r', 'r', 'w') == 0;
  int err = errno;
  ok = ok && CZYTopi(0, 0) == 0;
  if (!ok) Lprintf1(0, L2("Błąd przy zakładaniu indeksu ($$$$)"), -1);
  const bool defined = ok && GOZ4(s, id[0][1]);
  if (ok) {
    errno = 0;
    if (OTWbazRi('r') != 0) {
      // Not committed: the file is let go of as it is, marked open.
      err = lastErrno();
      ok = false;
      Lprintf0(0, L2("Nie można zapisać katalogu indeksów"));
      ZAMbazF();
    }
  }
  ZAMbaz(0);
  wskop4 = journal;
  if (!ok || !defined) GOZniezrobione(s.name, L2("indeksów nie zdefiniowano"), ok ? 0 : err, false);
  GOZkom();
  return ok && defined;
}


// ------------------------------------------------- the index directory

namespace {

// An entry of the index directory as the raw walk found it: the record
// and the entry's place in it, the descriptor, and whether it was mended.
struct Wpis {
  int32_t record;
  int i;
  IndexDescriptor d;
  bool mended;
};

// What the description says of one index of the catalogue's index file:
// its symbol and its key length (the hierarchy index "00": 4 bytes, type L).
struct Oczekiwany {
  char symbol[2];
  int16_t keyLen;
};

// The indexes the description lists, the hierarchy index first: false when
// the description cannot be read (the directory is then checked for its
// own soundness only).
bool indeksyOpisu(std::vector<Oczekiwany>& out) {
  out.clear();
  if (GOZnazwy() < 0 || OTWbaz0(0, 'r', 0, 0) != 0 || CZYTopi(0, 0) != 0) {
    ZAMbaz(0);
    return false;
  }
  out.push_back(Oczekiwany{{'0', '0'}, 0});
  for (int i = 1; i < OPIind.count && i < kMaxIndexes; ++i) {
    const IndexEntry& e = OPIind.e[i];
    if (e.keyLen <= 0 || e.keyLen > kMaxKey) continue;
    out.push_back(Oczekiwany{{asciiUpper(e.symbol[0]), asciiUpper(e.symbol[1])}, e.keyLen});
  }
  // The duplicate index (NUX), defined beside the index table.
  if (OPIorg.dupRec != 0 && !wTablicy("SS")) out.push_back(Oczekiwany{{'S', 'S'}, 72});
  ZAMbaz(0);
  return true;
}

// The descriptor an index of the description is defined with (as GOZ4 and
// the programs that define catalogue indexes define it) on block length L,
// its root, key count and duplicates letter taken from d.
IndexDescriptor wzorzec(const Oczekiwany& o, const IndexDescriptor& d, int32_t L) {
  IndexDescriptor w = d;
  const bool hier = o.symbol[0] == '0' && o.symbol[1] == '0';
  w.handle = 0;
  w.keyType = hier ? 'L' : 'A';
  w.keyType2 = ' ';
  w.elements = hier ? 1 : o.keyLen;
  w.keyBytes = static_cast<int16_t>(DLKLU(w.keyType, w.elements));
  w.dataLen = 0;
  w.entrySize = static_cast<int16_t>(((w.keyBytes + w.dataLen + 3) & ~3) + 8);
  w.order = static_cast<int16_t>((L - 16) / (2 * w.entrySize));
  w.symbol[0] = o.symbol[0];
  w.symbol[1] = o.symbol[1];
  // A letter other than D or N is damage: D, the letter an index is given
  // when none is known (the hierarchy index always has it).
  if (hier || (w.dups != 'D' && w.dups != 'N')) w.dups = 'D';
  return w;
}

// The names of the fields in which two descriptors differ, for the protocol.
std::string rozne(const IndexDescriptor& a, const IndexDescriptor& b) {
  std::string out;
  auto add = [&](bool differ, const char* name) {
    if (!differ) return;
    if (!out.empty()) out += ", ";
    out += name;
  };
  add(a.symbol[0] != b.symbol[0] || a.symbol[1] != b.symbol[1], "symbol");
  add(a.keyType != b.keyType || a.keyType2 != b.keyType2, L2("typ klucza"));
  add(a.elements != b.elements || a.keyBytes != b.keyBytes, L2("długość klucza"));
  add(a.entrySize != b.entrySize || a.order != b.order || a.dataLen != b.dataLen, L2("rozmiar pozycji strony"));
  add(a.handle != b.handle, L2("numer otwarcia"));
  add(a.dups != b.dups, L2("znak duplikatów"));
  return out;
}

// Whether the fields of a catalogue index's descriptor agree with each
// other and with the block length L, as its definition made them.
bool zgodny(const IndexDescriptor& d, int32_t L) {
  if (d.keyType != 'A' && d.keyType != 'B' && d.keyType != 'L' && d.keyType != 'U') return false;
  if (d.keyType2 != ' ' || d.handle != 0 || d.dataLen != 0 || (d.dups != 'D' && d.dups != 'N')) return false;
  if (d.elements < 1 || DLKLU(d.keyType, d.elements) != d.keyBytes) return false;
  if (d.entrySize != ((d.keyBytes + d.dataLen + 3) & ~3) + 8) return false;
  return d.order == (L - 16) / (2 * d.entrySize);
}

bool sameSymbol(const IndexDescriptor& d, const Oczekiwany& o) {
  return d.symbol[0] == o.symbol[0] && d.symbol[1] == o.symbol[1];
}

bool zeros(const uint8_t* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

}  // namespace

// The index directory of the index file at path, walked in the raw file:
// true when it is damaged beyond what can be mended (a record outside the
// file, free, a continuation, without its mark, or a chain that comes back
// to a record; a descriptor of an index the description does not list
// that cannot be told apart; two entries of one index).  What can be
// derived is mended in place and said, field by field: a record's entry
// count from the entries it holds (those past the count are zeros as the
// engine writes them), a descriptor's symbol from the one index of the
// description the directory lacks, and its key type, key length, page
// shape and duplicates letter from the description and the block length.
// The indexes mended are compared with the documents later in the run.  A
// sound directory whose entries the header's index count does not match
// gets the count mended; it never drops an index the directory holds.
bool GOZkatalog(Stan& s, const char* path, bool pisz) {
  std::vector<Oczekiwany> opis;
  const bool znany = indeksyOpisu(opis);
  // Looked at, the file is the one open with the header as the check
  // mended it in the image; mended, it is opened again.
  if (pisz && GOZopf(s, path) != 0) return false;
  if (s.RRfd < 0) return false;
  const int64_t F = plat::filelength(s.RRfd);
  s.lblok = F > kHeaderSize ? static_cast<int32_t>(std::min<int64_t>((F - kHeaderSize) / s.blockBytes(), kMaxBlocks)) : 0;
  std::unordered_set<int32_t> seen;
  std::vector<Wpis> wpisy;
  // Records whose entry count is mended: record, count found, count held.
  std::vector<std::tuple<int32_t, int16_t, int16_t>> liczby;
  const int cap = (s.RRrecl - kDirHead) / kDirEntrySize;
  // Pages without a directory: a write open of the file stopped before its
  // last close, or a header that lost the directory's place.
  bool damaged = s.head.firstDir == 0 && s.head.records > 0;
  for (int32_t r = s.head.firstDir; r != 0 && !damaged;) {
    const uint8_t* b = r >= 1 && r <= s.lblok && seen.insert(r).second ? WZb(s, r) : nullptr;
    if (b == nullptr) {
      damaged = true;
      break;
    }
    const BlockHead h = unpackBlockHead(b);
    const DirRecordHead d = unpackDirHead(b + kBlockHead);
    if (h.nextFree != 0 || h.length <= 0 || h.length > s.RRrecl || !d.marked) {
      damaged = true;
      break;
    }
    // The entries the record holds: those up to the first one of zeros;
    // every one past it must be zeros too.
    int held = 0;
    while (held < cap && dirEntryOffset(held + 1) <= h.length &&
           !zeros(b + kBlockHead + dirEntryOffset(held), kDirEntrySize))
      ++held;
    for (int k = held; k < cap && dirEntryOffset(k + 1) <= h.length && !damaged; ++k)
      damaged = !zeros(b + kBlockHead + dirEntryOffset(k), kDirEntrySize);
    if (damaged) break;
    if (d.count != held) liczby.emplace_back(r, static_cast<int16_t>(held), d.count);
    for (int i = 0; i < held; ++i) {
      Wpis w{r, i, {}, false};
      unpackDescriptor(b + kBlockHead + dirEntryOffset(i), w.d);
      wpisy.push_back(w);
    }
    r = d.next;
  }
  std::vector<std::string> zmiany;
  if (!damaged && znany) {
    // Each index of the description by its entry; the entries of no index
    // of the description.
    std::vector<int> of(opis.size(), -1);
    std::vector<size_t> obce;
    for (size_t k = 0; k < wpisy.size(); ++k) {
      size_t o = 0;
      while (o < opis.size() && !sameSymbol(wpisy[k].d, opis[o])) ++o;
      if (o == opis.size()) obce.push_back(k);
      else if (of[o] >= 0) damaged = true;  // one index twice
      else of[o] = static_cast<int>(k);
    }
    // A symbol damaged: the entry of no index stands for the index the
    // directory lacks, the one whose key length it has, or the only one.
    std::vector<size_t> brak;
    for (size_t o = 0; o < opis.size(); ++o)
      if (of[o] < 0) brak.push_back(o);
    for (size_t k : obce) {
      if (brak.empty()) break;  // an index the description does not list
      std::vector<size_t> fit;
      for (size_t o : brak)
        if (wpisy[k].d.keyBytes == DLKLU(o == 0 ? 'L' : 'A', o == 0 ? 1 : opis[o].keyLen)) fit.push_back(o);
      if (fit.size() != 1 && brak.size() == 1 && obce.size() == 1) fit = brak;
      if (fit.size() != 1) {
        damaged = true;
        break;
      }
      of[fit[0]] = static_cast<int>(k);
      brak.erase(std::find(brak.begin(), brak.end(), fit[0]));
    }
    // A listed index's descriptor whose fields disagree with each other
    // (or whose symbol was damaged) is defined as the description defines
    // it; one whose fields agree keeps them (its index may have been
    // defined with another key length than the description gives now).
    for (size_t o = 0; o < opis.size() && !damaged; ++o) {
      if (of[o] < 0) continue;
      Wpis& w = wpisy[static_cast<size_t>(of[o])];
      const IndexDescriptor want = wzorzec(opis[o], w.d, s.RRrecl);
      const bool renamed = !sameSymbol(w.d, opis[o]);
      if (!renamed && o != 0 && zgodny(w.d, s.RRrecl)) continue;
      const std::string what = rozne(w.d, want);
      if (what.empty()) continue;
      zmiany.push_back(L2("Katalog indeksów: indeks ") + std::string(opis[o].symbol, 2) + L2(" - poprawiono wg opisu bazy: ") + what);
      w.d = want;
      w.mended = true;
    }
  }
  // What cannot be derived: the descriptors left are to be sound.
  for (const Wpis& w : wpisy)
    if (!damaged && !w.mended) damaged = !btDescriptorSound(w.d, s.RRrecl);
  if (damaged) {
    if (pisz) closeRaw(s);
    Lprintf0(0, L2("Katalog indeksów jest uszkodzony; indeksy zostaną zdefiniowane"));
    Lprintf0(0, L2("ponownie wg opisu bazy"));
    if (!pisz) ++s.usterki;
    RRwskok = 1;
    GOZkom();
    return true;
  }
  const int32_t total = static_cast<int32_t>(wpisy.size());
  if (!pisz) {
    // What would be mended, said; nothing written.
    for (const auto& [r, found, held] : liczby) {
      Lprintf0(0, L2("Katalog indeksów: niepoprawna liczba indeksów w rekordzie "));
      Lprintf2(-1, L2("$$$$$$$: jest $$$$"), r, held);
      Lprintf1(-1, L2(", powinna być $$$$"), found);
      ++s.usterki;
    }
    for (std::string z : zmiany) {
      const std::string was = L2(" - poprawiono wg opisu bazy: ");
      const size_t at = z.find(was);
      if (at != std::string::npos) z.replace(at, was.size(), L2(" - do poprawienia wg opisu bazy: "));
      Lprintf0(0, z.c_str());
      ++s.usterki;
    }
    if (total != s.head.indexCount) {
      Lprintf0(0, L2("Niepoprawna liczba indeksów w nagłówku: "));
      Lprintf2(-1, L2("jest $$$$, powinna być $$$$"), s.head.indexCount, total);
      ++s.usterki;
    }
    if (s.usterki > 0) GOZkom();
    return false;
  }
  if (!zmiany.empty() || !liczby.empty()) {
    // The keys of the mended indexes are owed from the first byte written:
    // their trees are checked and compared with the documents in this run.
    RRwskok = 1;
    GOZdoPorownania();
    bool ok = true;
    errno = 0;
    for (const auto& [r, found, held] : liczby) {
      Lprintf0(0, L2("Katalog indeksów: niepoprawna liczba indeksów w rekordzie "));
      Lprintf2(-1, L2("$$$$$$$: jest $$$$"), r, held);
      Lprintf1(-1, L2(", poprawiono na $$$$"), found);
      uint8_t two[2] = {static_cast<uint8_t>(found), static_cast<uint8_t>(found >> 8)};
      ok = ok && plat::pwrite(s.RRfd, two, 2, blockOffset(r, s.RRrecl) + kBlockHead + 4) == 2;
    }
    for (const std::string& z : zmiany) Lprintf0(0, z.c_str());
    for (const Wpis& w : wpisy) {
      if (!w.mended) continue;
      uint8_t bytes[24];
      packDescriptor(w.d, bytes);
      ok = ok && plat::pwrite(s.RRfd, bytes, sizeof bytes, blockOffset(w.record, s.RRrecl) + kBlockHead + dirEntryOffset(w.i)) ==
                     static_cast<int32_t>(sizeof bytes);
    }
    if (ok && plat::datasync(s.RRfd) != 0) ok = false;
    if (!ok) {
      Lprintf0(0, L2("Błąd przy zapisie katalogu indeksów"));
      GOZponownie(lastErrno());
      keepOpenMark(s);
      pozostaw(s, path);
      closeRaw(s);
      GOZkom();
      return false;
    }
    GOZkom();
  }
  if (total != s.head.indexCount) {
    Lprintf0(0, L2("Niepoprawna liczba indeksów w nagłówku: "));
    Lprintf2(-1, L2("jest $$$$, poprawiono na $$$$"), s.head.indexCount, total);
    s.head.indexCount = static_cast<int16_t>(total);
    if (GOZclf(s) != 0) {
      Lprintf0(0, L2("Błąd przy zapisie nagłówka zbioru"));
      GOZponownie(lastErrno());
    }
    GOZkom();
    return false;
  }
  closeRaw(s);
  return false;
}

}  // namespace gozrep
