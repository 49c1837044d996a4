// Console demonstration: draws a frame and Polish text, then shows the code
// of every key pressed until Esc.
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/keymap.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Print UTF-8 text at (row, column), 0-based, as bytes of the screen code page.
void print_at(int row, int column, const std::string& utf8, uint8_t attr = 0x0F) {
  plat::textattr(attr);
  // gotoxy takes the column first and counts from 1, so row 20, column 0 becomes gotoxy(1, 21).
  plat::gotoxy(column + 1, row + 1);
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  size_t n = utf8.size(), i = 0;
  while (i < n) {
    char32_t ch;
    int len = plat::decode_utf8(p + i, n - i, &ch);
    // Bytes that do not decode are stepped over one at a time, so the loop always moves on and
    // picks up again at the next whole character.
    if (len <= 0) { ++i; continue; }
    int b = plat::byte_for(plat::screen_codepage(), ch);
    // A negative result means the code page has no such character; the '?' keeps the later ones in
    // their columns.
    plat::putch(static_cast<uint8_t>(b < 0 ? '?' : b));
    i += static_cast<size_t>(len);
  }
}

void frame(int top, int left, int bottom, int right) {
  plat::textattr(0x0F);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      uint8_t b = ' ';
      if (r == top || r == bottom) b = 205;
      else if (c == left || c == right) b = 186;
      else continue;
      // Corner cells already got the horizontal edge's byte above, so these tests must come after
      // it.
      if (r == top && c == left) b = 201;
      if (r == top && c == right) b = 187;
      if (r == bottom && c == left) b = 200;
      if (r == bottom && c == right) b = 188;
      plat::gotoxy(c + 1, r + 1);
      plat::putch(b);
    }
  }
}

std::string key_name(int code) {
  using namespace plat;
  // The code is looked up backwards: each key's code is computed and compared, and the first match
  // wins. The order of m must agree with kMod and with fkey_scan.
  for (int m = 0; m < 4; ++m)
    for (int f = 1; f <= 12; ++f)
      if (fkey_scan(f, m) == code) {
        static const char* kMod[4] = {"", "Shift+", "Ctrl+", "Alt+"};
        return std::string(kMod[m]) + "F" + std::to_string(f);
      }
  for (char c = 'A'; c <= 'Z'; ++c)
    if (alt_scan(c) == code) return std::string("Alt+") + c;
  for (char c = '0'; c <= '9'; ++c)
    if (alt_scan(c) == code) return std::string("Alt+") + c;
  struct N { uint8_t code; const char* name; };
  static const N kNames[] = {
      {scan::kHome, "Home"}, {scan::kUp, "Up"}, {scan::kPgUp, "PgUp"}, {scan::kLeft, "Left"},
      {scan::kRight, "Right"}, {scan::kEnd, "End"}, {scan::kDown, "Down"}, {scan::kPgDn, "PgDn"},
      {scan::kIns, "Ins"}, {scan::kDel, "Del"}, {scan::kCtrlLeft, "Ctrl+Left"},
      {scan::kCtrlRight, "Ctrl+Right"}, {scan::kCtrlEnd, "Ctrl+End"}, {scan::kCtrlPgDn, "Ctrl+PgDn"},
      {scan::kCtrlHome, "Ctrl+Home"}, {scan::kCtrlPgUp, "Ctrl+PgUp"}, {scan::kCtrlUp, "Ctrl+Up"},
      {scan::kCtrlDown, "Ctrl+Down"}, {scan::kShiftTab, "Shift+Tab"}, {scan::kCtrlTab, "Ctrl+Tab"},
  };
  for (const auto& n : kNames)
    if (n.code == code) return n.name;
  return "?";
}

}  // namespace

int main() {
  plat::console_init();
  plat::textattr(0x0F);
  plat::clrscr();
  frame(0, 0, 19, 79);
  print_at(1, 2, "QEL - pokaz konsoli", 0x0A);
  print_at(2, 2, "Zażółć gęślą jaźń   ZAŻÓŁĆ GĘŚLĄ JAŹŃ");
  print_at(20, 0, " Naciśnij klawisze; Esc kończy                                                  ", 0x71);
  int line = 4;
  std::string typed;
  for (;;) {
    // The cursor waits at the start of the "tekst:" row (row 18, column 2 counted from 0).
    plat::gotoxy(3, 19);
    plat::flush();
    int b = plat::getch();
    char buf[80];
    std::string text;
    if (b == 0 || b == 224) {
      // The second half of an extended key is read in the same round, or it would be taken for a
      // key of its own.
      int code = plat::getch();
      std::snprintf(buf, sizeof buf, "klawisz: %d %d  %s", b, code, key_name(code).c_str());
      text = buf;
    } else {
      // Tested only for plain bytes: an extended code of 27 does not end the loop.
      if (b == 27) break;
      std::snprintf(buf, sizeof buf, "klawisz: %d", b);
      text = buf;
      if (b >= 32) {
        std::string glyph;
        // print_at takes UTF-8, so the byte is turned into its glyph here and back into a byte
        // there.
        plat::append_utf8(glyph, plat::glyph(plat::screen_codepage(), static_cast<uint8_t>(b)));
        text += "  '" + glyph + "'";
        typed += glyph;
      }
    }
    // The spaces wipe the tail of a longer text left from the last time round.
    print_at(line, 2, text + std::string(40, ' '));
    print_at(18, 2, "tekst: " + typed);
    // Rows 4 to 16 are used in turn: after 16 the count reaches 17 and goes back to 4.
    if (++line > 16) line = 4;
  }
  print_at(21, 0, "Koniec pokazu.");
  return 0;
}
