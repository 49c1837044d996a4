/*
 * Delivers keys to the loans programs from the stored queue, the key script or the keyboard, in
 * that order, and lets long operations be interrupted. KONczy and CZYkon read the keyboard
 * directly and share CZYeof with the rest of the program.
 */
#include "loans/lib/JOXGET.h"

#include <cstring>

#include "console/DOS-EKR.h"
#include "console/DOS-GET.h"
#include "console/KODUJ.h"
#include "console/keys.h"
#include "console/mazovia.h"
#include "loans/lib/JOXBLA.h"
#include "loans/lib/JOXEKR.h"
#include "loans/lib/JOXROZ.h"
#include "platform/console.h"

namespace loans {

int macro[kMacro + 1] = {};

namespace {

constexpr int kNoScript = 256;

// The oldest queued key, or 0 when none is left.
int fromQueue() {
  while (macro[0] > 0) {
    const int k = macro[1];
    std::memmove(macro + 1, macro + 2, sizeof(int) * (kMacro - 1));
    macro[kMacro] = 0;
    --macro[0];
    if (k != '?') return k;
    // Without kPotwierdz the '?' is dropped and the next stored key is taken.
    if (opcje.NIEdru1 & kPotwierdz) {
      // The queue waits while the operator answers from the keyboard: T,
      // N, or Enter, which every question asked here takes for no.
      const int rest = macro[0];
      // The nested getzn would otherwise take the next stored key as the answer.
      macro[0] = 0;
      const int answer = getzn("TN\n", "", 2);
      if (answer != kKeyEnter) pric0(answer);
      macro[0] = rest;
      return answer;
    }
  }
  return 0;
}

}  // namespace

int MACdod(int key) {
  if (macro[0] < 0 || macro[0] >= kMacro) return -1;
  macro[++macro[0]] = key;
  return 0;
}

void MACzer() { std::memset(macro, 0, sizeof macro); }

int getzn(const char* allowed, const char* remap, int flags) {
  if (ekranK == 0) plat::gotoxy(80, 25);
  // Stored keys return as they are, without remapping, echo or the test against allowed.
  if (const int k = fromQueue()) return k;
  const unsigned char* rm = reinterpret_cast<const unsigned char*>(remap ? remap : "");
  for (;;) {
    int k = getskr();
    if (k == kNoScript) k = getzn2();
    if (k == -1) continue;
    if (k == 13) k = kKeyEnter;
    // The control substitutes and the remap pairs are the core's.
    if (const int alt = ctrlAsAlt(k)) return alt;
    k = remapSpecial(k, rm);
    if (k == kKeyAltW) {
      SKRwyb();
      continue;
    }
    // As a positive code it passes the special-key test below but must still be in allowed.
    if (k == kKeyAltI) k = 186;
    if (k < 0) {
      if (rm[0] != '*') continue;
      return k;
    }
    if (flags & 2) k = TOUP(k);
    if (getzn4(allowed, k) != 0) continue;
    if (flags & 1) pric0(k);
    return k;
  }
}

int KONusu() {
  while (plat::kbhit()) getzn("*", "*", 0);
  return 0;
}

int KONczy() {
  CZYeof = 1;
  while (plat::kbhit())
    if (getzn2() == kKeyF10) return -1;
  CZYeof = 0;
  return 0;
}

int CZYkon() {
  const int e = CZYeof;
  CZYeof = 0;
  // A CZYeof of 2 already counts as a request; otherwise one waiting key is consumed, whether or
  // not it is F10.
  if (e != 2) {
    if (!plat::kbhit()) return 0;
    if (getzn2() != kKeyF10) return 0;
  }
  CLREKRi(24);
  EKRpri1(2400, MZ("Czy przerwać wykonywanie operacji (t = tak, inny = nie)"));
  BUCZ();
  GOTOXY2(2457);
  const int answer = CZYtak();
  CLREKRi(24);
  if (answer != 0) return 0;
  BLAN(555);
  CZYeof = 1;
  return -1;
}

}  // namespace loans
