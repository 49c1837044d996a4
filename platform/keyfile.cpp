/*
 * Turns the text of a key script into the queue of keys it stands for. parse_key_file walks the
 * text once, left to right; it hands a name after a backslash to script_name and a bracketed form
 * to bracket_form, whose return code says whether a key, a pause or a change of the type-ahead
 * state comes of it. That state is stamped on each entry as it is queued. A name or form the
 * helpers do not know is passed over without an error.
 */
#include "platform/keyfile.h"

#include "platform/codepage.h"
#include "platform/number.h"

#include <cstdlib>

namespace plat {
namespace {

// Changes ASCII letters only; the bytes of a UTF-8 character stay as they are.
std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

int fdigit(char c) { return c == '0' ? 10 : c - '0'; }

// A key-script name (already upper-cased and cut to four characters).
bool script_name(const std::string& full, Key* k) {
  // What follows the fourth character is ignored, so ENTER and ENTE are the same key.
  std::string n = full.substr(0, 4);
  struct Prefix { const char* name; int modifier; };
  static const Prefix kF[] = {{"FS", 1}, {"FC", 2}, {"FA", 3}, {"F", 0}};
  for (const auto& f : kF) {
    size_t len = std::char_traits<char>::length(f.name);
    // One digit after the prefix is looked at: FC5 is F5 with modifier 2, and F12 gives F1, so F11
    // and F12 need the bracketed form.
    if (n.compare(0, len, f.name) == 0 && n.size() > len && n[len] >= '0' && n[len] <= '9') {
      *k = Key::ext(fkey_scan(fdigit(n[len]), f.modifier));
      return true;
    }
  }
  struct Named { const char* name; Key key; };
  static const Named kNames[] = {
      {"SPAC", Key::ch(' ')},           {"ENTE", Key::ch(13)},
      {";", Key::ch(';')},              {"\\", Key::ch('\\')},
      {"HOMC", Key::ext(scan::kCtrlHome)}, {"HOM", Key::ext(scan::kHome)},
      {"ENDC", Key::ext(scan::kCtrlEnd)},  {"END", Key::ext(scan::kEnd)},
      {"PGUC", Key::ext(scan::kCtrlPgUp)}, {"PGU", Key::ext(scan::kPgUp)},
      {"PGDC", Key::ext(scan::kCtrlPgDn)}, {"PGD", Key::ext(scan::kPgDn)},
      {"STGC", Key::ext(scan::kCtrlUp)},   {"STG", Key::ext(scan::kUp)},
      {"STDC", Key::ext(scan::kCtrlDown)}, {"STD", Key::ext(scan::kDown)},
      {"STLC", Key::ext(scan::kCtrlLeft)}, {"STL", Key::ext(scan::kLeft)},
      {"STPC", Key::ext(scan::kCtrlRight)}, {"STP", Key::ext(scan::kRight)},
      {"TBL", Key::ch(9)},              {"TAB", Key::ext(scan::kShiftTab)},
      {"INS", Key::ext(scan::kIns)},    {"DEL", Key::ext(scan::kDel)},
      {"COF", Key::ch(8)},              {"ESCA", Key::ch(28)},
      {"ESC", Key::ch(27)},
  };
  for (const auto& e : kNames) {
    // The cut name must equal the entry whole, so the order of the table does not matter, and
    // HOME, which is not HOM, is unknown.
    if (n == e.name) {
      *k = e.key;
      return true;
    }
  }
  return false;
}

// An extended form "\<...>"; returns 1 for a key, 2 for type-ahead on, 3 off,
// 4 for a pause, 0 for an unknown form.
int bracket_form(const std::string& raw, Key* k) {
  std::string n = upper(raw);
  if (n == "PAUSE") return 4;
  if (n == "AHEAD") return 2;
  if (n == "/AHEAD") return 3;
  if (n.size() == 3 && n[0] == 'A' && n[1] == '-') {
    uint8_t s = alt_scan(n[2]);
    if (!s) return 0;
    *k = Key::ext(s);
    return 1;
  }
  if (n.size() == 3 && n[0] == 'C' && n[1] == '-' && n[2] >= 'A' && n[2] <= 'Z') {
    *k = Key::ch(static_cast<uint8_t>(n[2] - 'A' + 1));
    return 1;
  }
  int mod = 0;
  std::string rest = n;
  // A dash in second place makes the first letter a modifier; S-F12 leaves modifier 1 and the rest
  // F12.
  if (n.size() > 2 && n[1] == '-') {
    switch (n[0]) {
      case 'S': mod = 1; break;
      case 'C': mod = 2; break;
      case 'A': mod = 3; break;
      default: return 0;
    }
    rest = n.substr(2);
  }
  if (rest.size() >= 2 && rest[0] == 'F' && rest.find_first_not_of("0123456789", 1) == std::string::npos) {
    // A key's number past what a number holds is no key's.
    int32_t f = 0;
    if (plat::number_digits(std::string_view(rest).substr(1), INT32_MAX, &f) != plat::kNumberRead) return 0;
    uint8_t s = fkey_scan(f, mod);
    // fkey_scan gives 0 for a number outside 1 to 12, so F13 is an unknown form.
    if (!s) return 0;
    *k = Key::ext(s);
    return 1;
  }
  struct Named { const char* name; int mod; uint8_t code; };
  static const Named kNav[] = {
      {"INS", 2, scan::kCtrlIns},   {"DEL", 2, scan::kCtrlDel},     {"TAB", 2, scan::kCtrlTab},
      {"HOME", 3, scan::kAltHome},  {"UP", 3, scan::kAltUp},        {"PGUP", 3, scan::kAltPgUp},
      {"LEFT", 3, scan::kAltLeft},  {"RIGHT", 3, scan::kAltRight},  {"END", 3, scan::kAltEnd},
      {"DOWN", 3, scan::kAltDown},  {"PGDN", 3, scan::kAltPgDn},    {"INS", 3, scan::kAltIns},
      {"DEL", 3, scan::kAltDel},
  };
  for (const auto& e : kNav) {
    // A pair not in the table is unknown here: Ctrl+Home, for one, is written with the script name
    // HOMC.
    if (mod == e.mod && rest == e.name) {
      *k = Key::ext(e.code);
      return 1;
    }
  }
  if (mod == 0 && n.size() >= 2 && n[0] == 'X') {
    int64_t v = 0;
    size_t used = 0;
    // The digits must reach the end of the form, so nothing may trail them; x41 gives the byte 65.
    if (plat::number_digits_in(std::string_view(n).substr(1), 16, 255, &v, &used) != plat::kNumberRead ||
        used != n.size() - 1)
      return 0;
    // A byte as a terminal sends it: 0 is Ctrl+Space, never a prefix.
    *k = v == 0 ? byte_key(0) : Key::ch(static_cast<uint8_t>(v));
    return 1;
  }
  if (mod == 0 && n.size() >= 2 && n[0] == 'E') {
    int32_t v = 0;
    size_t used = 0;
    if (plat::number_digits(std::string_view(n).substr(1), 255, &v, &used) != plat::kNumberRead || used != n.size() - 1)
      return 0;
    *k = Key::ext(static_cast<uint8_t>(v));
    return 1;
  }
  return 0;
}

}  // namespace

std::vector<QueuedKey> parse_key_file(const std::string& text, int keyboard_codepage) {
  std::vector<QueuedKey> out;
  bool ahead = false;
  size_t i = 0;
  const size_t n = text.size();
  // ahead is captured by reference: a key takes the state in force when it is queued, and a later
  // change leaves it alone.
  auto push = [&](const Key& k) { out.push_back(QueuedKey{k, ahead}); };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
      ++i;
      continue;
    }
    if (c == ';') {
      while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 < n && text[i + 1] == '<') {
        size_t close = text.find('>', i + 2);
        // A form never closed ends the parse: the rest of the text is dropped, the keys queued so
        // far are kept.
        if (close == std::string::npos) break;
        Key k;
        int r = bracket_form(text.substr(i + 2, close - i - 2), &k);
        if (r == 1) push(k);
        else if (r == 2) ahead = true;
        else if (r == 3) ahead = false;
        else if (r == 4) out.push_back(QueuedKey{Key{}, ahead, true});
        i = close + 1;
        continue;
      }
      // A semicolon does not end a name, or the script could not name that character; a comment
      // right after a name needs a blank before it.
      size_t j = i + 1;
      while (j < n && text[j] != ' ' && text[j] != '\r' && text[j] != '\n' && text[j] != '\t') ++j;
      Key k;
      if (script_name(upper(text.substr(i + 1, j - i - 1)), &k)) push(k);
      i = j;
      continue;
    }
    if (c < 0x80) {
      push(Key::ch(c));
      ++i;
      continue;
    }
    char32_t ch;
    int len = decode_utf8(reinterpret_cast<const uint8_t*>(text.data()) + i, n - i, &ch);
    if (len <= 0) {
      // A byte that starts no whole character is passed over alone, so the reading picks up at the
      // next byte.
      ++i;
      continue;
    }
    // As typed on a terminal: the nearest counterpart, or the bell.
    push(Key::typed(typed_bytes(keyboard_codepage, ch)));
    i += static_cast<size_t>(len);
  }
  return out;
}

}  // namespace plat
