// The manuals read by the tests (see manual.h).
#include "support/manual.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace qeltest {

namespace {

constexpr const char* kKeysSection = "Keys of each screen";

// A newline at the very end of the text adds no empty last line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The section's paragraphs, each made one line.
std::vector<std::string> paragraphs(const std::string& section) {
  std::vector<std::string> out;
  std::string cur;
  for (const std::string& l : lines(section)) {
    const std::string t = trimmed(l);
    if (t.empty()) {
      // Several blank lines in a row, or blank lines at the start, add no empty paragraph.
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += (cur.empty() ? "" : " ") + t;
  }
  // The last paragraph may have no blank line after it, so it is stored here.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The keys of a text typed as it stands, a blank as the space bar.
std::string typedText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte of a UTF-8 character gives its length, so a letter of several bytes stays one
    // key.
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const std::string ch = text.substr(i, n);
    // Backslash and semicolon are escaped to be typed as themselves. The text "a b;" becomes "a
    // \SPAC b \; ", each key followed by a blank.
    out += ch == " " ? "\\SPAC" : ch == "\\" ? "\\\\" : ch == ";" ? "\\;" : ch;
    out += ' ';
    i += n;
  }
  return out;
}

// The keys of a step's key part: <kbd>name</kbd> and `text`, blanks
// between; error set when anything else stands there.
std::string stepKeys(const std::string& part, std::string* error) {
  // On a notation error the keys gathered so far are returned and *error tells why. Without an
  // error *error is left as it was.
  std::string keys;
  size_t p = 0;
  while (p < part.size()) {
    if (part[p] == ' ') {
      ++p;
      continue;
    }
    if (part.compare(p, 5, "<kbd>") == 0) {
      const size_t e = part.find("</kbd>", p);
      if (e == std::string::npos) {
        *error = "<kbd> without </kbd>";
        return keys;
      }
      const std::string name = part.substr(p + 5, e - p - 5);
      const std::string k = keyOfName(name);
      if (k.empty()) {
        *error = "no key is named " + name;
        return keys;
      }
      keys += k + " ";
      // Skips the six characters of "</kbd>".
      p = e + 6;
      continue;
    }
    if (part[p] == '`') {
      const size_t e = part.find('`', p + 1);
      if (e == std::string::npos) {
        *error = "` without its end";
        return keys;
      }
      keys += typedText(part.substr(p + 1, e - p - 1));
      p = e + 1;
      continue;
    }
    *error = "neither a key nor a text at: " + part.substr(p);
    return keys;
  }
  return keys;
}

}  // namespace

std::string manualText(const std::string& name) {
  std::ifstream in(source_path("docs/" + name + ".md"));
  std::stringstream s;
  // If the file did not open, this only sets the fail state of s, and str() then gives "".
  s << in.rdbuf();
  return s.str();
}

std::string manualSection(const std::string& text, const std::string& heading) {
  // The newline belongs to the mark, so a heading that merely begins with the wanted words does
  // not match.
  const std::string mark = "## " + heading + "\n";
  size_t from = 0;
  // A heading on the first line has no newline before it and needs its own test; elsewhere the
  // newline proves that the mark starts a line.
  if (text.compare(0, mark.size(), mark) != 0) {
    from = text.find("\n" + mark);
    if (from == std::string::npos) return "";
    ++from;
  }
  from += mark.size();
  // The blank after "##" keeps "### " headings inside the section.
  const size_t to = text.find("\n## ", from);
  // The +1 keeps the newline that ends the section's last line.
  return text.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

std::vector<std::string> keyTableTitles(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : lines(manualSection(text, kKeysSection)))
    if (l.compare(0, 4, "### ") == 0) out.push_back(trimmed(l.substr(4)));
  return out;
}

std::vector<std::string> keyTable(const std::string& text, const std::string& title) {
  std::vector<std::string> out;
  bool in = false, table = false;
  int row = 0;
  for (const std::string& l : lines(manualSection(text, kKeysSection))) {
    if (l.compare(0, 4, "### ") == 0) {
      // The next "### " heading ends the search, so a screen without a table gives an empty list
      // and not the table of the screen after it.
      if (in) break;
      in = trimmed(l.substr(4)) == title;
      continue;
    }
    if (!in) continue;
    const std::string t = trimmed(l);
    if (t.empty() || t[0] != '|') {
      // Text between the heading and the table is passed over; after the table, the first line not
      // starting with a bar ends it.
      if (table) break;
      continue;
    }
    table = true;
    if (row++ < 2) continue;  // the header and the separator
    // The first cell, a "\|" in it kept.
    std::string cell;
    // Starts past the leading bar and stops at the next bare one: "| F4 \| F5 | Move |" gives "F4
    // | F5".
    for (size_t i = 1; i < t.size(); ++i) {
      if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == '|') {
        cell += '|';
        ++i;
        continue;
      }
      if (t[i] == '|') break;
      cell += t[i];
    }
    out.push_back(trimmed(cell));
  }
  return out;
}

std::set<std::string> functionKeys(const std::string& text) {
  // The character before the name must not be a letter or digit, and no digit may follow, so
  // neither "F12" nor "XF1" yields F1. The modifier is part of the match, so "Shift+F8" does not
  // also count as "F8".
  static const std::regex kKey(R"((?:^|[^A-Za-z0-9])((?:(?:Shift|Ctrl|Alt) *\+ *)?F(?:10|[1-9]))(?![0-9]))");
  std::set<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kKey); it != std::sregex_iterator(); ++it) {
    std::string k = (*it)[1];
    std::string n;
    for (char c : k)
      if (c != ' ') n += c;
    out.insert(n);
  }
  return out;
}

std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

bool screenShows(const RunResult& r, const std::string& text) {
  // Both sides are squeezed, so padding between columns does not matter, but the text must lie
  // within one row.
  const std::string want = squeezed(text);
  for (int i = 0; i < static_cast<int>(r.screen.size()); ++i)
    if (squeezed(r.row(i)).find(want) != std::string::npos) return true;
  return false;
}

std::string keyOfName(const std::string& name) {
  static const std::pair<const char*, const char*> kNamed[] = {
      {"Enter", "\\ENTE"},  {"Esc", "\\ESC"},   {"Tab", "\\TBL"},  {"Shift+Tab", "\\TAB"},
      {"Space", "\\SPAC"},  {"Home", "\\HOM"},  {"End", "\\END"},  {"Up", "\\STG"},
      {"Down", "\\STD"},    {"Left", "\\STL"},  {"Right", "\\STP"}, {"PgUp", "\\PGU"},
      {"PgDn", "\\PGD"},    {"Del", "\\DEL"},   {"Ins", "\\INS"},  {"Backspace", "\\COF"},
  };
  for (const auto& [n, k] : kNamed)
    if (name == n) return k;
  // The whole name has to match, so "F11" or "Shift + F8" with blanks is no key here, though
  // functionKeys accepts the latter.
  static const std::regex kF(R"((?:(Shift|Ctrl|Alt)\+)?F(10|[1-9]))");
  std::smatch m;
  if (!std::regex_match(name, m, kF)) return "";
  // The notation has one digit per function key, with 0 for F10: "F10" gives "\F0" and "Ctrl+F10"
  // gives "\FC0".
  const std::string digit = m[2] == "10" ? "0" : std::string(m[2]);
  if (!m[1].matched) return "\\F" + digit;
  const std::string mod = m[1] == "Shift" ? "S" : m[1] == "Ctrl" ? "C" : "A";
  return "\\F" + mod + digit;
}

std::vector<SessionStep> sessionSteps(const std::string& text, const std::string& heading,
                                      const std::string& program) {
  // Group 1 tells a carried-on step from a side look, group 2 is the optional program in capitals,
  // and group 3 is the keys, the dash and the outcome.
  static const std::regex kHead(R"(^(Type|Try)(?: in ([A-Z]+))?: (.*)$)");
  static const std::string kDash = "\xE2\x80\x94";  // the em dash
  std::vector<SessionStep> out;
  std::string current = program;
  for (const std::string& para : paragraphs(manualSection(text, heading))) {
    std::smatch m;
    // Ordinary prose between the steps is skipped without an error.
    if (!std::regex_match(para, m, kHead)) continue;
    SessionStep s;
    s.line = para;
    s.aside = m[1] == "Try";
    // The program named here stays current for the following steps that name none.
    if (m[2].matched) current = m[2];
    s.program = current;
    const std::string rest = m[3];
    // The first em dash divides the step, so a typed text cannot contain one.
    const size_t dash = rest.find(kDash);
    if (dash == std::string::npos) {
      // A malformed step is still returned, with its error set, so that the caller can report it
      // along with its line.
      s.error = "no dash before what the step leads to";
      out.push_back(s);
      continue;
    }
    // An error found in the keys does not stop the step: its outcome is still read, and an error
    // there replaces this one.
    s.keys = stepKeys(rest.substr(0, dash), &s.error);
    std::string tail = trimmed(rest.substr(dash + kDash.size()));
    const std::string shows = "the screen shows \"";
    if (tail == current + " ends.") {
      s.ends = true;
    } else if (tail.compare(0, shows.size(), shows) == 0 && tail.size() > shows.size() + 1 &&
               tail.compare(tail.size() - 2, 2, "\".") == 0) {
      // Cuts off the opening words with their quote and the closing quote with its full stop,
      // leaving A", "B for two texts. The length test above keeps the opening quote from being
      // taken for the closing one too.
      std::string list = tail.substr(shows.size(), tail.size() - 2 - shows.size());
      for (size_t p = 0;;) {
        const size_t e = list.find("\", \"", p);
        // Without a further separator the rest of the list is the last text, so even a list of one
        // goes through here.
        s.shows.push_back(list.substr(p, e == std::string::npos ? std::string::npos : e - p));
        if (e == std::string::npos) break;
        // Steps over the four characters of the separator: quote, comma, blank, quote.
        p = e + 4;
      }
    } else {
      s.error = "after the dash neither \"the screen shows ...\" nor \"" + current + " ends.\"";
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace qeltest
