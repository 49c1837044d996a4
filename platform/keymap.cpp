/*
 * Turns the bytes a terminal sends into console keys, plain characters or extended scan codes.
 * decode_terminal_key takes at most one key from the front of the buffer and returns how many
 * bytes it used; 0 asks for more bytes, and a count with an empty key means bytes to pass over.
 * After an Esc it tries the caller's table of sequences first, then the built-in forms, then Alt
 * plus a character. When none fits it gives Esc for one byte, and the caller reads the rest again
 * from there. The helpers keep no state between calls.
 */
#include "platform/keymap.h"

#include "platform/codepage.h"
#include "platform/number.h"

namespace plat {

// 127, which many terminals send for Backspace, becomes 8; 0, sent for Ctrl+Space, becomes a
// blank, so that it cannot pass for the prefix of an extended key.
Key byte_key(uint8_t b) { return Key::ch(b == 0x7F ? 8 : b == 0 ? ' ' : b); }

// Scan codes run along each row of the keyboard, so a letter's code is the first of its row plus
// its place: s is second in a row that starts at 30, so 31. 0 means the character has no Alt code.
uint8_t alt_scan(char c) {
  static const char* kRows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t kFirst[3] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; kRows[r][i]; ++i) {
      if (kRows[r][i] == c) return static_cast<uint8_t>(kFirst[r] + i);
    }
  }
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(scan::kAlt1 + (c - '1'));
  if (c == '0') return scan::kAlt1 + 9;
  if (c == '-') return scan::kAltMinus;
  if (c == '=') return scan::kAltEquals;
  return 0;
}

// F1 to F10 have consecutive codes under each modifier, hence base + n - 1; F11 and F12 lie apart
// and have their own tables. A modifier outside 0 to 3 counts as none, and a number outside 1 to
// 12 gives 0.
uint8_t fkey_scan(int n, int modifier) {
  if (n >= 1 && n <= 10) {
    static const uint8_t kBase[4] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
    if (modifier < 0 || modifier > 3) modifier = 0;
    return static_cast<uint8_t>(kBase[modifier] + n - 1);
  }
  if (n == 11 || n == 12) {
    static const uint8_t k11[4] = {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
    static const uint8_t k12[4] = {scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12};
    if (modifier < 0 || modifier > 3) modifier = 0;
    return n == 11 ? k11[modifier] : k12[modifier];
  }
  return 0;
}

namespace {

// These values index the three tables of nav_scan, so a change of order or a new key must be made
// in each of them too.
enum Nav { kNavHome, kNavUp, kNavPgUp, kNavLeft, kNavRight, kNavEnd, kNavDown, kNavPgDn, kNavIns, kNavDel };

// The extended code of a navigation key with modifier 0 none/Shift, 2 Ctrl, 3 Alt.
uint8_t nav_scan(Nav k, int modifier) {
  static const uint8_t kPlain[] = {scan::kHome, scan::kUp, scan::kPgUp, scan::kLeft, scan::kRight,
                                   scan::kEnd, scan::kDown, scan::kPgDn, scan::kIns, scan::kDel};
  static const uint8_t kCtrl[] = {scan::kCtrlHome, scan::kCtrlUp, scan::kCtrlPgUp, scan::kCtrlLeft,
                                  scan::kCtrlRight, scan::kCtrlEnd, scan::kCtrlDown, scan::kCtrlPgDn,
                                  scan::kCtrlIns, scan::kCtrlDel};
  static const uint8_t kAlt[] = {scan::kAltHome, scan::kAltUp, scan::kAltPgUp, scan::kAltLeft,
                                 scan::kAltRight, scan::kAltEnd, scan::kAltDown, scan::kAltPgDn,
                                 scan::kAltIns, scan::kAltDel};
  if (modifier == 2) return kCtrl[k];
  if (modifier == 3) return kAlt[k];
  return kPlain[k];
}

// xterm's modifier parameter (1 + shift 1 + alt 2 + ctrl 4) as 0 none,
// 1 Shift, 2 Ctrl, 3 Alt; Ctrl wins over Alt, Alt over Shift.
int modifier_of(int param) {
  if (param <= 1) return 0;
  // Parameter 6 is 1 + 5, Shift and Ctrl: the Ctrl bit is tested first, so the result is 2.
  int bits = param - 1;
  if (bits & 4) return 2;
  if (bits & 2) return 3;
  if (bits & 1) return 1;
  return 0;
}

// The range holds '[' too, which is why the Linux console's ESC [ [ must be looked at before the
// parameters are read.
bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// Decode a CSI sequence "ESC [ params final" whose final byte is at `end`.
Key csi_key(const std::vector<int>& params, uint8_t final_byte) {
  int p0 = params.empty() ? 0 : params[0];
  // A missing modifier counts as 1, none. ESC [ 1 ; 5 C has 5 here, which gives 2, so Ctrl+Right.
  int mod = modifier_of(params.size() > 1 ? params[1] : 1);
  switch (final_byte) {
    case 'A': return Key::ext(nav_scan(kNavUp, mod));
    case 'B': return Key::ext(nav_scan(kNavDown, mod));
    case 'C': return Key::ext(nav_scan(kNavRight, mod));
    case 'D': return Key::ext(nav_scan(kNavLeft, mod));
    case 'H': return Key::ext(nav_scan(kNavHome, mod));
    case 'F': return Key::ext(nav_scan(kNavEnd, mod));
    case 'P': return Key::ext(fkey_scan(1, mod));
    case 'Q': return Key::ext(fkey_scan(2, mod));
    case 'R': return Key::ext(fkey_scan(3, mod));
    case 'S': return Key::ext(fkey_scan(4, mod));
    case 'Z': return Key::ext(scan::kShiftTab);
    case 'u':
    case '~': {
      if (final_byte == 'u' || p0 == 27) {
        // Keys with modifiers reported by code: "CSI 27 ; m ; k ~" or "CSI k ; m u".
        int code = final_byte == 'u' ? p0 : (params.size() > 2 ? params[2] : 0);
        int m = modifier_of(final_byte == 'u' ? (params.size() > 1 ? params[1] : 1)
                                              : (params.size() > 1 ? params[1] : 1));
        if (code == 9) return m == 2 ? Key::ext(scan::kCtrlTab) : (m == 1 ? Key::ext(scan::kShiftTab) : Key::ch(9));
        if (code > 0 && code < 128) {
          if (m == 3) {
            // With Alt, a character without an Alt code falls through and comes as the plain
            // character.
            uint8_t s = alt_scan(static_cast<char>(code));
            if (s) return Key::ext(s);
          }
          // The low five bits of a letter are its place in the alphabet, in either case: c with
          // Ctrl is 99 & 31 = 3.
          if (m == 2 && ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')))
            return Key::ch(static_cast<uint8_t>(code & 31));
          return Key::ch(static_cast<uint8_t>(code == 127 ? 8 : code));
        }
        return Key{};
      }
      switch (p0) {
        case 1: case 7: return Key::ext(nav_scan(kNavHome, mod));
        case 2: return Key::ext(nav_scan(kNavIns, mod));
        case 3: return Key::ext(nav_scan(kNavDel, mod));
        case 4: case 8: return Key::ext(nav_scan(kNavEnd, mod));
        case 5: return Key::ext(nav_scan(kNavPgUp, mod));
        case 6: return Key::ext(nav_scan(kNavPgDn, mod));
        case 11: return Key::ext(fkey_scan(1, mod));
        case 12: return Key::ext(fkey_scan(2, mod));
        case 13: return Key::ext(fkey_scan(3, mod));
        case 14: return Key::ext(fkey_scan(4, mod));
        case 15: return Key::ext(fkey_scan(5, mod));
        // The numbers skip 16 and 22, so an F-key cannot be had from them by one subtraction.
        case 17: return Key::ext(fkey_scan(6, mod));
        case 18: return Key::ext(fkey_scan(7, mod));
        case 19: return Key::ext(fkey_scan(8, mod));
        case 20: return Key::ext(fkey_scan(9, mod));
        case 21: return Key::ext(fkey_scan(10, mod));
        case 23: return Key::ext(fkey_scan(11, mod));
        case 24: return Key::ext(fkey_scan(12, mod));
        default: return Key{};
      }
    }
    default:
      return Key{};
  }
}

}  // namespace

size_t decode_terminal_key(const uint8_t* p, size_t n, bool complete, int keyboard_codepage,
                           const SequenceTable& extra, Key* key) {
  *key = Key{};
  if (n == 0) return 0;
  uint8_t b = p[0];
  if (b != 0x1B) {
    if (b < 0x80) {
      *key = byte_key(b);
      return 1;
    }
    char32_t ch;
    int len = decode_utf8(p, n, &ch);
    if (len == 0) {
      if (!complete) return 0;
      return 1;  // a cut-off sequence: dropped
    }
    if (len < 0) return 1;
    *key = Key::typed(typed_bytes(keyboard_codepage, ch));
    return static_cast<size_t>(len);
  }

  // Sequences from the terminal description, longest match first.
  size_t best = 0;
  bool longer_possible = false;
  for (const auto& [seq, k] : extra) {
    if (seq.size() <= n && seq.compare(0, seq.size(), reinterpret_cast<const char*>(p), seq.size()) == 0) {
      if (seq.size() > best) {
        best = seq.size();
        *key = k;
      }
    } else if (seq.size() > n && seq.compare(0, n, reinterpret_cast<const char*>(p), n) == 0) {
      longer_possible = true;
    }
  }
  // Even a full match waits while a longer entry may still be arriving, or the shorter one would
  // always win.
  if (longer_possible && !complete) return 0;
  // A match of one byte is Esc alone; taking it here would cut the head off the sequences decoded
  // below.
  if (best > 1) return best;
  *key = Key{};

  if (n == 1) {
    if (!complete) return 0;
    *key = Key::ch(27);
    return 1;
  }
  uint8_t b1 = p[1];
  if (b1 == '[') {
    // Linux console: ESC [ [ A .. E are F1..F5.
    if (n >= 3 && p[2] == '[') {
      if (n < 4) {
        if (!complete) return 0;
        *key = Key::ch(27);
        return 1;
      }
      // The letter C gives F3. Another fourth byte leaves the key empty, and the four bytes are
      // used up all the same.
      if (p[3] >= 'A' && p[3] <= 'E') *key = Key::ext(fkey_scan(p[3] - 'A' + 1, 0));
      return 4;
    }
    // A parameter past what any key's has stands as kNoKeyParam: the
    // sequence is then no key's, whatever its digits.
    constexpr int32_t kNoKeyParam = 100000;
    std::vector<int> params;
    auto param = [&](const plat::DigitRun& run) {
      int32_t v = 0;
      return run.result(&v) == plat::kNumberRefused ? kNoKeyParam : v;
    };
    plat::DigitRun cur(kNoKeyParam - 1);
    for (size_t i = 2; i < n; ++i) {
      uint8_t c = p[i];
      if (c >= '0' && c <= '9') {
        cur.add(static_cast<char>(c));
      } else if (c == ';') {
        // An empty parameter before a semicolon counts as 1, so ESC [ ; 5 C is read as 1 and 5,
        // Ctrl+Right.
        params.push_back(cur.digits() == 0 ? 1 : param(cur));
        cur = plat::DigitRun(kNoKeyParam - 1);
      } else if (is_final(c)) {
        if (cur.digits() > 0) params.push_back(param(cur));
        *key = csi_key(params, c);
        // The whole sequence is used even when csi_key knows no key for it, or its tail would come
        // in as typed characters.
        return i + 1;
      } else if (c < 0x20 || c > 0x3F) {
        // Not a CSI sequence after all: Esc, and the rest is read again.
        *key = Key::ch(27);
        return 1;
      }
    }
    if (!complete) return 0;
    *key = Key::ch(27);
    return 1;
  }
  if (b1 == 'O') {
    if (n < 3) {
      // ESC O is both Alt+O and the start of a longer sequence; it is Alt+O only when nothing more
      // is to come.
      if (!complete) return 0;
      *key = Key::ext(alt_scan('o'));
      return 2;
    }
    size_t i = 2;
    int mod = 0;
    if (p[2] >= '1' && p[2] <= '9' && n >= 4) {
      // A digit before the letter is the modifier: ESC O 5 P has 5, Ctrl, and so gives Ctrl+F1 for
      // four bytes.
      mod = modifier_of(p[2] - '0');
      i = 3;
    }
    switch (p[i]) {
      case 'P': *key = Key::ext(fkey_scan(1, mod)); break;
      case 'Q': *key = Key::ext(fkey_scan(2, mod)); break;
      case 'R': *key = Key::ext(fkey_scan(3, mod)); break;
      case 'S': *key = Key::ext(fkey_scan(4, mod)); break;
      case 'A': *key = Key::ext(nav_scan(kNavUp, mod)); break;
      case 'B': *key = Key::ext(nav_scan(kNavDown, mod)); break;
      case 'C': *key = Key::ext(nav_scan(kNavRight, mod)); break;
      case 'D': *key = Key::ext(nav_scan(kNavLeft, mod)); break;
      case 'H': *key = Key::ext(nav_scan(kNavHome, mod)); break;
      case 'F': *key = Key::ext(nav_scan(kNavEnd, mod)); break;
      case 'M': *key = Key::ch(13); break;
      default: break;
    }
    return i + 1;
  }
  if (b1 == 0x1B) {
    *key = Key::ch(27);
    // Only the first Esc is used, since the second may begin a sequence of its own.
    return 1;
  }
  // Alt+key arrives as ESC followed by the key.
  if (b1 >= 0x20 && b1 < 0x7F) {
    // ESC x gives 44 + 1 = 45 for two bytes. After ESC ! there is no Alt code, so Esc comes alone
    // and the ! is the next key.
    uint8_t s = alt_scan(static_cast<char>(b1));
    if (s) {
      *key = Key::ext(s);
      return 2;
    }
  }
  *key = Key::ch(27);
  return 1;
}

}  // namespace plat
