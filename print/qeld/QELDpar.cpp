// The parameter files: QELD.PAR, the settings files, path completion.
#include "print/qeld/QELDpar.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "console/KODUJ.h"
#include "platform/checkedfile.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/number.h"
#include "print/qeld/BLADFA.h"
#include "print/qeld/QELDkon.h"
#include "print/qeld/exfun.h"

std::string DMparT[14];
const char* const DMwersja = "Wer.WG.4";
int DMmaskNr = -1;
int DMmaskFl = 0;
std::string DMmaskUk;

namespace {

constexpr size_t kShortField = 500;   // fields 1-16
constexpr size_t kLongField = 5000;   // fields 17-23
constexpr int kParFields = 23;
constexpr int kSettingsLines = 14;

// QELD.PAR is read to this limit, never to the end of whatever bears its
// name (a device, a pipe, a file of any size).  Its 16 short and 7 long
// fields with their "#" come to 43,023 bytes; the CR and LF bytes that
// the long fields skip are not counted there, so the limit leaves them
// room.  What follows field 23 is never read; a field still open at the
// limit is one longer than allowed (fatal 501).
constexpr size_t kParFileMax = 256 * 1024;
// A settings file is read to this limit: 14 lines of a label, a value and
// the rest of the line, far less than this.  One whose 14 lines do not end
// within it cannot be read (fatal 99, as one that cannot be opened).
constexpr size_t kSettingsFileMax = 64 * 1024;

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

void setRegister(char* reg, const std::string& text) {
  std::string t = cut(text, kTextReg - 1);
  std::memcpy(reg, t.data(), t.size());
  reg[t.size()] = 0;
}

// The fields of QELD.PAR that end with their "#" before the end of the
// file, as the rules of their numbers read them; atLimit: data ends at the
// limit of the read, not at the end of the file.
std::vector<std::string> parFields(const std::string& data, bool atLimit) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (static_cast<int>(fields.size()) < kParFields) {
    const bool longField = fields.size() >= 16;
    std::string f;
    bool ended = false;
    for (; i < data.size(); ++i) {
      const char c = data[i];
      if (c == '#') {
        ended = true;
        ++i;
        break;
      }
      if (longField && (c == '\r' || c == '\n')) continue;
      f += c;
      if (f.size() > (longField ? kLongField : kShortField)) BLADFA(501);
    }
    if (!ended && atLimit) BLADFA(501);
    if (!ended) break;
    if (longField) f = f.substr(0, f.find(' '));
    fields.push_back(f);
  }
  return fields;
}

// The digits a field begins with, in base 10 or 8 (the mask's flags), at
// most max: a number past it stops the run with fatal 98 (QELD.PAR kept),
// never wrapped.
int leadingNumber(const std::string& s, int base, int32_t max) {
  int64_t v = 0;
  if (plat::number_digits_in(s, base, max, &v) == plat::kNumberRefused) BLADFA(98);
  return static_cast<int>(v);
}

// The typed word as a parameter: from the memory code page (the keyboard's
// at start-up) to Mazovia, the code page of the parameters.
std::string toMazovia(std::string w) {
  if (wsklitM <= 0 || wsklitM > 3) return w;
  for (char& c : w) {
    const int b = static_cast<unsigned char>(c);
    if (b < 128) continue;
    const int m = WGtab(b, 2 * wsklitM + 3, 3, 4);
    if (m >= 0) c = static_cast<char>(m);
  }
  return w;
}

// One line of a settings file from position i: its label and value; false
// when no complete line (one with its line end) is left.
bool settingsLine(const std::string& d, size_t& i, std::string& label, std::string& value) {
  label.clear();
  value.clear();
  for (; i < d.size() && d[i] != ':'; ++i)
    if (d[i] != '\r' && d[i] != '\n') label += d[i];
  if (i >= d.size()) return false;
  ++i;
  for (; i < d.size(); ++i) {
    const char c = d[i];
    if (c == '%' || c == ' ' || c == '\r' || c == '\n') break;
    value += c;
  }
  while (i < d.size() && d[i] != '\r' && d[i] != '\n') ++i;
  if (i >= d.size()) return false;
  if (d[i] == '\r') ++i;
  if (i < d.size() && d[i] == '\n') ++i;
  return true;
}

}  // namespace

void DMparDefaults() {
  DMparT[kParDatabase] = "KVET" + std::string(37, ' ');
  DMparT[kParMode] = "0 ";
  DMparT[kParList] = std::string(40, ' ');
  DMparT[kParPrinter] = "2 ";
  DMparT[kParUnused] = "";
  DMparT[kParConversion] = "0";
  DMparT[kParFormat] = "VT0  ";
  DMparT[kParFrom] = "1" + std::string(7, ' ');
  DMparT[kParCount] = "*" + std::string(5, ' ');
  DMparT[kParCopies] = "N ";
  DMparT[kParParam1] = std::string(13, ' ');
  DMparT[kParParam2] = std::string(13, ' ');
  DMparT[kParTitle] = std::string(19, ' ');
}

std::string SCIEZKA(const std::string& name) {
  // "E:NAME" lies in the current directory of drive E: only the current
  // drive's is known here (the system service that would tell it another's
  // is not there), so such a name on another drive names no file.
  const char drive = name.empty() ? 0 : static_cast<char>(name[0] & ~0x20);
  const bool driveRelative = drive >= 'A' && drive <= 'Z' && name.size() >= 2 && name[1] == ':' &&
                             (name.size() == 2 || (name[2] != '\\' && name[2] != '/'));
  if (driveRelative && drive != plat::current_drive()) {
    BLADINF("_dos_getdrive");
    return std::string();
  }
  if (name.find_first_of("\\:") != std::string::npos) return name;
  std::string dir = plat::dos_getcwd();
  if (dir.empty() || dir.size() > 79) BLADFA(42);
  if (dir.back() != '\\') dir += '\\';
  return dir + name;
}

void DMparCzyt(const std::string& path) {
  std::string data;
  if (!plat::read_file_upto(path, kParFileMax + 1, data)) BLADwej(0, path);
  const bool atLimit = data.size() > kParFileMax;
  if (atLimit) data.resize(kParFileMax);
  const std::vector<std::string> f = parFields(data, atLimit);
  for (size_t k = 1; k <= f.size(); ++k) {
    const std::string& v = f[k - 1];
    if (k <= 12) DMparT[k] = cut(v, kParamMax);
    else if (k <= 20) setRegister(Drejtm[k - 13], v);
    else if (k == 21) DMmaskNr = leadingNumber(v, 10, INT32_MAX);
    else if (k == 22) DMmaskFl = leadingNumber(v, 8, 0xFFFF);
    else DMmaskUk = v;
  }
}

void DMustCzyt(const std::string& path, bool parRead) {
  std::string data;
  if (!plat::read_file_upto(path, kSettingsFileMax + 1, data)) BLADwej(99, path);
  const bool atLimit = data.size() > kSettingsFileMax;
  if (atLimit) data.resize(kSettingsFileMax);
  size_t i = 0;
  std::string label, value;
  for (int line = 1; line <= kSettingsLines; ++line) {
    if (!settingsLine(data, i, label, value)) {
      if (atLimit) BLADFA(99);
      break;
    }
    if (line == kSettingsLines) break;
    if (!value.empty() && value[0] == '?') {
      DMpri("\n%s", label.c_str());
      value = toMazovia(DMslowo(60));
    }
    if (line <= 12 && !value.empty() && value[0] == '@') {
      if (parRead) continue;
      value.erase(0, 1);
    }
    if (line == kParDatabase && !value.empty() && value[0] == '*') BLADFA(504);
    DMparT[line] = cut(value, line == kParTitle ? kTitleMax : kParamMax);
  }
}

void DMparLit(std::string& text) {
  static const unsigned char kFrom[] = {0xE6, 0x8F, 0xC5, 0xE5, 0xA5, 0xF3, 0xD7, 0x8E, 0x9E};
  static const unsigned char kTo[] = {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7};
  for (char& c : text) {
    for (size_t k = 0; k < sizeof kFrom; ++k) {
      if (static_cast<unsigned char>(c) == kFrom[k]) {
        c = static_cast<char>(kTo[k]);
        break;
      }
    }
  }
}

int DMparPisz(const std::string& path, int conversion) {
  static const int kFields[] = {kParDatabase, kParMode,  kParList,  kParPrinter, 0,          kParConversion,
                                kParFormat,   kParFrom,  kParCount, kParCopies,  kParParam1, kParParam2};
  std::string out;
  for (int k : kFields) {
    std::string v = k == 0 ? "T" : k == kParConversion ? std::to_string(conversion) : DMparT[k];
    DMparLit(v);
    out += v + "#";
  }
  // Whole or not at all: a run stopped by a full disk leaves QELD.PAR as it
  // was, for the run again.
  return plat::replace_with_content(path, out.data(), static_cast<uint32_t>(out.size()));
}
