// Inside the administrator's operations: reading entries of the loans file
// into AdmWpis, the log line writer of jox.log, identifiers decoded.
#pragma once

#include <cstdint>
#include <string>

#include "loans/admin/ADM.h"

namespace loans::adm {

// A reference above every document number: a search from (key, kZaKluczem)
// with mode 'N' finds the entry of the next key.
constexpr int32_t kZaKluczem = INT32_MAX;

// Key and data lengths of one of the six indexes: false for another symbol.
bool wymiary(const char* sym, int* kl, int* dl);
// The code of an index of the loans file defined otherwise than the loans
// file defines it (key or data length, key type, duplicates letter): its
// descriptor in the directory is damaged.
constexpr int kZlaDefinicja = 13;  // kJoxZlaDefinicja (JOXUKL.h)
// Whether one index of the open loans file can be read whole, for the
// check and the compression (JOXzdrowy, JOXUKL.h: the one check GOZ uses
// too): 0 sound; 2 not in the file; kZlaDefinicja;
// else the code of the whole check of its tree (btCheckWhole: its pages,
// its key count, a walk in key order; without walk, the caller walks the
// index next and counts what it meets).
int kodIndeksu(const char* sym, bool walk = true);
// A positioned search of the open loans file (JOXczytaj, JOXPARY.h).
inline int czytaj(const char* sym, AdmWpis& w, char mode) { return JOXczytaj(sym, w, mode); }
// The counterpart of a loan entry: the lw entry of a pw entry and the pw
// entry of an lw entry, key and data (JOXdrugaStrona, JOXPARY.h).
inline AdmWpis drugaStrona(const char* sym, const AdmWpis& w) { return JOXdrugaStrona(sym, w); }
// An identifier decoded for a report, n characters.
std::string dek(const uint8_t* id, int n = 32);
// The bytes of s from at on, as the store routines take them.
inline const uint8_t* u(const std::string& s, size_t at = 0) {
  return reinterpret_cast<const uint8_t*>(s.data()) + at;
}
// Writes text to fd with (code >> 2) & 3 line ends before and code & 3
// after it, whole or not at all: 0, or the errno of the failed write.
int LOGwpiL(int fd, const std::string& text, int code);
// One line appended to the loans log (<books>.log, or .loh under option I
// letter H), ended by a line end; a line that cannot be written is said
// (message 0110 or 0635).
void logJox(const std::string& line);

}  // namespace loans::adm
