// Keys as the programs read them: the PC convention of one character byte,
// or the prefix 0 followed by the extended key code (the scan code).
//
// This module turns the bytes a terminal sends (escape sequences, UTF-8
// letters, control bytes) into such keys.  It is pure: the terminal back end
// feeds it, and the tests drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// Extended key codes (second byte after the prefix 0).
namespace scan {
constexpr uint8_t kF1 = 59;         // F1..F10: 59..68
constexpr uint8_t kShiftF1 = 84;    // Shift+F1..F10: 84..93
constexpr uint8_t kCtrlF1 = 94;     // Ctrl+F1..F10: 94..103
constexpr uint8_t kAltF1 = 104;     // Alt+F1..F10: 104..113
constexpr uint8_t kF11 = 133, kF12 = 134, kShiftF11 = 135, kShiftF12 = 136,
                  kCtrlF11 = 137, kCtrlF12 = 138, kAltF11 = 139, kAltF12 = 140;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
                  kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118,
                  kCtrlHome = 119, kCtrlPgUp = 132, kCtrlUp = 141, kCtrlDown = 145,
                  kCtrlIns = 146, kCtrlDel = 147, kCtrlTab = 148;
constexpr uint8_t kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155,
                  kAltRight = 157, kAltEnd = 159, kAltDown = 160, kAltPgDn = 161,
                  kAltIns = 162, kAltDel = 163;
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kAlt1 = 120;      // Alt+1..Alt+9, Alt+0: 120..129
constexpr uint8_t kAltMinus = 130, kAltEquals = 131;
}  // namespace scan

// A key: one byte, or two (0 and the extended code), delivered in this
// order; a typed character may also stand for up to three bytes ("..." for
// the ellipsis), or for none with the bell (a character the code page has
// no counterpart for).
struct Key {
  uint8_t bytes[3] = {0, 0, 0};
  uint8_t count = 0;
  bool bell = false;
  static Key ch(uint8_t c) { Key k; k.bytes[0] = c; k.count = 1; return k; }
  static Key ext(uint8_t code) { Key k; k.bytes[1] = code; k.count = 2; return k; }
  // The bytes of a typed character (typed_bytes, codepage.h): at most
  // three; none rings the bell.
  static Key typed(const std::string& s) {
    Key k;
    for (char c : s)
      if (k.count < 3) k.bytes[k.count++] = static_cast<uint8_t>(c);
    k.bell = k.count == 0;
    return k;
  }
  bool operator==(const Key& o) const {
    return count == o.count && bell == o.bell && bytes[0] == o.bytes[0] && bytes[1] == o.bytes[1] &&
           bytes[2] == o.bytes[2];
  }
};

// The key a single byte below 128 from a terminal stands for: DEL (127) is
// Backspace, NUL (Ctrl+Space) a blank, as a PC keyboard gives it; any other
// byte itself.  A byte from the terminal is never the prefix 0 of an
// extended key, so the key after Ctrl+Space stays what it is.
Key byte_key(uint8_t b);

// The extended code of Alt+letter or Alt+digit (a-z, A-Z, 0-9, '-', '='),
// 0 when there is none.
uint8_t alt_scan(char c);
// The extended code of a function key 1..12 with modifier 0 none, 1 Shift,
// 2 Ctrl, 3 Alt.
uint8_t fkey_scan(int n, int modifier);

// Extra key sequences known from the terminal's description (terminfo),
// tried before the built-in parser of xterm-style sequences.
using SequenceTable = std::vector<std::pair<std::string, Key>>;

// Decode the first key in the bytes a terminal sent.
// Returns the number of bytes used (> 0), or 0 when the bytes so far are the
// start of a longer sequence and more may still come (`complete` false).
// With `complete` true every byte is decided: a lone ESC is the Esc key.
// Typed UTF-8 characters become bytes of the keyboard code page, or their
// nearest counterpart (typed_bytes); one with none is a key of no bytes
// with the bell.
size_t decode_terminal_key(const uint8_t* p, size_t n, bool complete, int keyboard_codepage,
                           const SequenceTable& extra, Key* key);

}  // namespace plat
