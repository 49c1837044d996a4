// FALM: the inventory-number verification and the key codings with their
// tables (built in, or read from a code table file), with the variants for
// texts in IBM Latin 2 and Windows 1250.
#include <cctype>

#include "platform/dosfile.h"
#include "platform/number.h"
#include "print/tools/falm/falm.h"

namespace falm {
namespace {

// Table 12 (codings 1 and 2) holds code - 16, table 3 (coding 3) code - 32.
int16_t g_table12[256];
int16_t g_table3[256];
int32_t g_proper = 1;  // the coding without the page's 32 or 48

// The Polish letters Ą ą Ć ć Ę ę Ł ł Ń ń Ó ó Ś ś Ź ź Ż ż in three code pages.
constexpr uint8_t kMazovia[18] = {0x8F, 0x86, 0x95, 0x8D, 0x90, 0x91, 0x9C, 0x92, 0xA5,
                                  0xA4, 0xA3, 0xA2, 0x98, 0x9E, 0xA0, 0xA6, 0xA1, 0xA7};
constexpr uint8_t kLatin2[18] = {0xA4, 0xA5, 0x8F, 0x86, 0xA8, 0xA9, 0x9D, 0x88, 0xE3,
                                 0xE4, 0xE0, 0xA2, 0x97, 0x98, 0x8D, 0xAB, 0xBD, 0xBE};
constexpr uint8_t kWin1250[18] = {0xA5, 0xB9, 0xC6, 0xE6, 0xCA, 0xEA, 0xA3, 0xB3, 0xD1,
                                  0xF1, 0xD3, 0xF3, 0x8C, 0x9C, 0x8F, 0x9F, 0xAF, 0xBF};

// The other letters of the Mazovia page from 0x80 to 0xA7 and their base
// letters (the case tells the case).
constexpr struct {
  uint8_t byte;
  char base;
} kOtherLetters[] = {{0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'},
                     {0x87, 'c'}, {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x8B, 'i'}, {0x8C, 'i'},
                     {0x8E, 'A'}, {0x93, 'o'}, {0x94, 'o'}, {0x96, 'u'}, {0x97, 'u'}, {0x99, 'O'},
                     {0x9A, 'U'}};

void BuiltInTables() {
  // Table 12: letters without case, each Polish letter after its base.
  static const int kLetter12[26] = {18, 20, 22, 24, 25, 28, 30, 32, 34, 36, 38, 40, 42,
                                    44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68};
  static const int kPolish12[9] = {19, 23, 27, 41, 45, 47, 55, 69, 70};
  for (int b = 0; b < 256; ++b) g_table12[b] = 0;
  for (int d = 0; d < 10; ++d) g_table12['0' + d] = static_cast<int16_t>(80 + d - 16);
  for (int l = 0; l < 26; ++l) {
    g_table12['A' + l] = static_cast<int16_t>(kLetter12[l] - 16);
    g_table12['a' + l] = static_cast<int16_t>(kLetter12[l] - 16);
  }
  for (int i = 0; i < 9; ++i) {
    g_table12[kMazovia[2 * i]] = static_cast<int16_t>(kPolish12[i] - 16);
    g_table12[kMazovia[2 * i + 1]] = static_cast<int16_t>(kPolish12[i] - 16);
  }
  for (const auto& o : kOtherLetters) g_table12[o.byte] = g_table12[static_cast<uint8_t>(o.base)];
  for (char c : std::string("\"'()[]{}")) g_table12[static_cast<uint8_t>(c)] = 97 - 16;
  g_table12['\\'] = g_table12['~'] = 96 - 16;
  g_table12[1] = 98 - 16;
  g_table12[2] = 95 - 16;

  // Table 3: letters case by case, capital first, each Polish letter after
  // its base letter.
  for (int b = 0; b < 256; ++b) g_table3[b] = 0;
  g_table3[' '] = 33 - 32;
  for (int c = '!'; c <= '/'; ++c) g_table3[c] = static_cast<int16_t>(34 + (c - '!') - 32);
  g_table3['@'] = 49 - 32;
  const char* p1 = "[\\]^_`";
  for (int i = 0; p1[i]; ++i) g_table3[static_cast<uint8_t>(p1[i])] = static_cast<int16_t>(50 + i - 32);
  const char* p2 = "{|}~\x7f";
  for (int i = 0; p2[i]; ++i) g_table3[static_cast<uint8_t>(p2[i])] = static_cast<int16_t>(56 + i - 32);
  int code = 64;
  const char* polish_after = "ACELNOSZ";  // base letters followed by a Polish letter
  int polish = 0;
  for (int l = 0; l < 26; ++l) {
    g_table3['A' + l] = static_cast<int16_t>(code++ - 32);
    g_table3['a' + l] = static_cast<int16_t>(code++ - 32);
    char base = static_cast<char>('A' + l);
    for (const char* q = polish_after; *q; ++q) {
      if (*q != base) continue;
      // Z is followed by two: Ź and Ż.
      int count = base == 'Z' ? 2 : 1;
      for (int k = 0; k < count; ++k, ++polish) {
        g_table3[kMazovia[2 * polish]] = static_cast<int16_t>(code++ - 32);
        g_table3[kMazovia[2 * polish + 1]] = static_cast<int16_t>(code++ - 32);
      }
    }
  }
  for (int d = 0; d < 10; ++d) g_table3['0' + d] = static_cast<int16_t>(134 + d - 32);
  for (const auto& o : kOtherLetters) g_table3[o.byte] = g_table3[static_cast<uint8_t>(o.base)];
  g_table3[1] = 154 - 32;
  g_table3[2] = 151 - 32;
}

int32_t Proper(int32_t coding) {
  if (coding >= 48) return coding - 48;
  if (coding >= 32) return coding - 32;
  return coding;
}

// The code table file: after each "k" the coding number, the byte and the
// table value, as decimal numbers separated by any other characters.
void ReadTableFile(const std::string& name) {
  std::string text;
  if (!ptools::ReadAll(name, ptools::kListFileMax, text)) Fatal(33);
  size_t i = text.find('k');
  if (i == std::string::npos) Fatal(34);
  // The run of digits at p, read whole: past the field's largest value
  // (the byte's and the value's 255) it stops the run with fatal, never
  // cut or wrapped.
  auto digits = [&](size_t& p, int32_t max, int over_fatal) {
    int32_t v = 0;
    size_t used = 0;
    if (plat::number_digits(std::string_view(text).substr(p), max, &v, &used) == plat::kNumberRefused) Fatal(over_fatal);
    p += used;
    return v;
  };
  auto number = [&](size_t& p, int eof_fatal, int over_fatal) {
    while (p < text.size() && !std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
    if (p >= text.size()) Fatal(eof_fatal);
    return digits(p, 255, over_fatal);
  };
  while (i != std::string::npos) {
    size_t p = i + 1;
    const int32_t coding = digits(p, INT32_MAX, 34);
    if (p >= text.size()) Fatal(35);
    const int32_t byte = number(p, 35, 36);
    const int32_t value = number(p, 37, 38);
    const int32_t c = coding;
    if (Proper(c) == 3) {
      g_table3[byte] = static_cast<int16_t>(value);
    } else {
      g_table12[byte] = static_cast<int16_t>(value);
    }
    g.args.coding = c;
    i = text.find('k', p);
  }
}

// The letters of another code page take the values of the Mazovia letters.
void PageVariant(const uint8_t* page) {
  int16_t t12[256], t3[256];
  std::copy(g_table12, g_table12 + 256, t12);
  std::copy(g_table3, g_table3 + 256, t3);
  for (int i = 0; i < 18; ++i) {
    g_table12[page[i]] = t12[kMazovia[i]];
    g_table3[page[i]] = t3[kMazovia[i]];
  }
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The prefix of the inventory numbers: a letter, "*", or a digit (refused
// at the first record).
int g_prefix = -1;

void AskPrefix() {
  for (;;) {
    ptools::Say("\nPodaj prefiks numerow inwentarza lub *:");
    int k = ptools::ReadKey(true);
    if (IsLetter(static_cast<uint8_t>(k)) || IsDigit(static_cast<uint8_t>(k)) || k == '*') {
      g_prefix = k;
      return;
    }
    ptools::Say("\nPrefiks musi być literą lub *");
    // No answer can come any more: the prefix is refused.
    if (ptools::InputEnded()) Fatal(25);
  }
}

}  // namespace

void PrepareCoding() {
  BuiltInTables();
  if (!g.args.table_name.empty()) ReadTableFile(g.args.table_name);
  int32_t coding = g.args.coding;
  if (coding >= 48) {
    PageVariant(kWin1250);
  } else if (coding >= 32) {
    PageVariant(kLatin2);
  }
  g_proper = Proper(coding);
}

bool Verify(std::string& key) {
  if (g.args.verification == 0) return true;
  if (g.args.verification != 1) Fatal(18);
  if (g_prefix < 0) AskPrefix();
  if (IsDigit(static_cast<uint8_t>(g_prefix))) Fatal(25);
  size_t first = 0;
  while (first < key.size() && !IsLetter(key[first]) && !IsDigit(key[first])) ++first;
  if (first >= key.size()) return false;
  uint8_t at = key[first];
  if (g_prefix == '*' ? !IsDigit(at) : at != g_prefix) return false;

  std::string norm(15, '0');
  size_t slash = key.find('/');
  size_t number_end;  // one past the last character of the number
  if (slash != std::string::npos) {
    for (size_t k = 0; k < 3 && slash + 1 + k < key.size(); ++k) norm[12 + k] = key[slash + 1 + k];
    number_end = slash;
  } else {
    number_end = key.size();
  }
  int place = 11;
  for (size_t p = number_end; p > 0 && place >= 4 && IsDigit(key[p - 1]); --p) norm[place--] = key[p - 1];
  if (g_prefix != '*') {
    norm[0] = static_cast<char>(g_prefix);
    norm[1] = '.';
  }
  key = norm;
  return true;
}

void Code(const std::string& key, std::string& coded) {
  coded.clear();
  const uint8_t sep2 = g.args.sep2;
  if (g_proper == 0) {
    coded = key;
    coded += static_cast<char>(sep2);
    return;
  }
  if (g_proper < 0 || g_proper > 3) Fatal(19);
  const std::string* src = &key;
  std::string shifted;
  if (g_proper == 2) {
    // The part from the first "^" to the first charB after it (and a second
    // charB right after that) is removed; the key keeps its length.
    size_t hat = key.find('^');
    if (hat != std::string::npos) {
      size_t b = key.find(static_cast<char>(g.args.char_b), hat + 1);
      size_t end = hat + 1;
      if (b != std::string::npos) {
        end = b + 1;
        if (end < key.size() && static_cast<uint8_t>(key[end]) == g.args.char_b) ++end;
      }
      shifted = key.substr(0, hat) + key.substr(end);
      shifted.append(key.size() - shifted.size(), ' ');
      src = &shifted;
    }
  }
  const bool three = g_proper == 3;
  const int16_t* table = three ? g_table3 : g_table12;
  const int offset = three ? 32 : 16;
  const int separator = offset, escape = three ? 152 : 96, drop = three ? 153 : 97, one = three ? 154 : 98;
  const std::string& s = *src;
  coded.resize(s.size() + 1);
  char* out = coded.data();
  size_t n = 0;
  bool last_separator = false;
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t b = s[i];
    int c = table[b] + offset;
    if (c == separator) {
      if (!last_separator) out[n++] = static_cast<char>(c);
      last_separator = true;
    } else if (c < escape) {
      out[n++] = static_cast<char>(c);
      last_separator = false;
    } else if (c == one) {
      out[n++] = '\x01';
      last_separator = false;
    } else if (c == drop) {
    } else if (c == escape) {
      size_t brace = std::string::npos;
      if (!three && b == '~') {
        if (i + 1 < s.size() && s[i + 1] == '{') {
          brace = i + 1;
        } else if (i + 2 < s.size() && s[i + 2] == '{') {
          brace = i + 2;
        }
      }
      if (brace != std::string::npos) {
        // A Unicode escape ~{n} (and a "$" after it) is dropped whole.
        size_t close = s.find('}', brace + 1);
        if (close == std::string::npos || close - brace - 1 > 15) Fatal(75);
        i = close;
        if (i + 1 < s.size() && s[i + 1] == '$') ++i;
      } else {
        ++i;  // the escape and the byte after it
      }
    } else {
      Fatal(15);
    }
  }
  out[n++] = static_cast<char>(sep2);
  coded.resize(n);
}

}  // namespace falm
