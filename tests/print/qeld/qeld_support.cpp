/*
 * Prepares sandboxes for the QELD tests by two routes. Database steps run inside the test process
 * through qelfix and the storage calls, and share global buffers such as rob and HLPbuf. HOLT and
 * QELD run as programs through box.run. The remaining functions only build or split text, and the
 * test itself writes that text to the sandbox.
 */
#include "qeld_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "document/MODBUF.h"
#include "console/MAKRO.h"
#include "storage/BAZAD.h"
#include "storage/DOKUM.h"
#include "storage/NUXF.h"
#include "support/fixture.h"

namespace qeldtest {

const char* const kCatalogue =
    "index AU autor 40 flags 02\n"
    "field 100\n"
    "sub a index AU\n"
    "field 245\n"
    "sub a\n"
    "sub b\n"
    "doc\n"
    "100 $a Mickiewicz\n"
    "245 $a Pan Tadeusz\n"
    "doc\n"
    "100 $a Sienkiewicz\n"
    "245 $a Potop $b powieść\n"
    "doc\n"
    "245 $a Bez autora\n";

namespace {

// Runs f in the sandbox as the current directory.
template <typename F>
void inside(const qeltest::Sandbox& box, F f) {
  char here[4096];
  if (!getcwd(here, sizeof here)) throw std::runtime_error("getcwd");
  if (chdir(box.dir().c_str()) != 0) throw std::runtime_error("chdir");
  // f reports failure as a non-empty text. The old directory is restored before that text is
  // thrown, because the current directory belongs to the whole test process and later relative
  // paths depend on it.
  std::string err = f();
  if (chdir(here) != 0) throw std::runtime_error("chdir back");
  if (!err.empty()) throw std::runtime_error(err);
}

}  // namespace

std::vector<int32_t> build(const qeltest::Sandbox& box, const std::string& name, const std::string& text) {
  inside(box, [&] { return qelfix::build(name, text); });
  // built() takes no database name, so it is read straight after the build it reports on.
  return qelfix::built();
}

void remove(const qeltest::Sandbox& box, const std::string& name, int32_t n) {
  inside(box, [&]() -> std::string {
    if (qelfix::open(name, 'w') != 0) return "open " + name;
    const int r = USUZbaz(0, n);
    // Closed before the result is judged, so a refused delete does not leave the database open.
    qelfix::close();
    return r == 0 ? "" : "delete failed";
  });
}

void loopIndex(const qeltest::Sandbox& box, const std::string& name, const std::string& symbol, bool forward) {
  inside(box, [&] { return qelfix::loopIndex(name + ".IND", symbol, forward); });
}

void macro(const qeltest::Sandbox& box, const std::string& name, const std::vector<uint8_t>& pairs) {
  inside(box, [&]() -> std::string {
    if (qelfix::open(name, 'w') != 0) return "open " + name;
    // The description is written: reopen its file for writing.
    ZAMbaz(0);
    if (OTWbaz0(0, 'w', 'r', 'r') != 0 || CZYTopi(0, 0) != 0) return "reopen " + name;
    // The text reaches ZAPopjm through the shared buffer rob, not as an argument. The pairs and
    // the zero byte that ends them must fit there.
    std::memset(rob, 0, 4);
    std::memcpy(rob, pairs.data(), pairs.size());
    rob[pairs.size()] = 0;
    int32_t text = 0;
    if (ZAPopjm(0, &text, 0) != 0) return "macro text";
    std::memset(HLPbuf, ' ', 2000);
    std::memset(HLPbuf + 2000, 0, 100);
    // Five digits, right-aligned: text number 42 gives "   42MAKRO". snprintf also writes a zero
    // byte at offset 5, so "MAKRO" has to be copied after it.
    std::snprintf(reinterpret_cast<char*>(HLPbuf), 6, "%5d", text);
    std::memcpy(HLPbuf + 5, "MAKRO", 5);
    if (ZAPopim(0, 0) != 0 || ZAPopio(0, 1) != 0) return "macro directory";
    qelfix::close();
    return "";
  });
}

std::string compile(const qeltest::Sandbox& box, const std::string& name, const std::string& body,
                    const std::string& printer, int variant) {
  // With name "N" and the default printer, OPAAN.SFO is compiled into OPEPN.TTT.
  box.write("OPAA" + name + ".SFO", "$$$\r\n" + body);
  qeltest::RunOptions o;
  o.headless = false;
  auto r = box.run("HOLT", {"OPAA" + name, printer, std::to_string(variant)}, "", o);
  const std::string out = "OP" + printer + name + ".TTT";
  if (r.exit_code != 0 || !box.exists(out)) throw std::runtime_error("HOLT: " + r.out);
  return box.read(out);
}

std::string handOffPar(const std::string& database) {
  // Of the run of "#" after tmp.zaz, the first ends field 3 and each further one makes an empty
  // field. Changing their count shifts the settings that follow.
  return database + "#2#.\\tmp.zaz##############0 numstr\r\n#0 numdok\r\n#60 lzn\r\n#2 lwmd\r\n#00 maska\r\n"
                    "#00000 OPInaz.wsk#\r\n0000 OPInaz.POLE [kk].wsk\r\n#";
}

std::string handOffList(const std::string& database, const std::vector<int32_t>& numbers) {
  std::string head = database;
  // The reader of the number file takes any run of digits as a document number, so "KAT1" must
  // become "KAT?" or 1 would be read as a document.
  for (char& c : head)
    if (c >= '0' && c <= '9') c = '?';
  std::string s = head + "\r\n";
  for (size_t i = 0; i < numbers.size(); ++i) s += std::to_string(numbers[i]) + (i + 1 < numbers.size() ? ", " : "");
  return s + "\r\n";
}

std::string fullPar(const std::vector<std::string>& f) {
  std::string s;
  for (const auto& x : f) s += x + "#";
  return s;
}

std::string settings(const std::vector<std::string>& values) {
  std::string s;
  for (size_t i = 0; i < values.size(); ++i) s += "L" + std::to_string(i + 1) + ":" + values[i] + "\r\n";
  return s;
}

std::string helpFile(const std::vector<std::string>& messages, int pages) {
  std::string s = "$Hqel1\r\nPomoc programu QELD\r\n";
  for (int p = 0; p < pages; ++p) {
    // Pages 0 to 9 get a digit and page 10 onwards a letter, so page 10 is "bla" and page 25 is
    // "blp".
    const char key = static_cast<char>(p < 10 ? '0' + p : 'a' + p - 10);
    s += std::string("$Hbl") + key + "*\r\n";
    // stoi skips leading blanks and stops at the first character that is no digit: "0541tuz" is
    // 541, and 541 / 50 puts it on page 10. A message whose page is not below pages is left out.
    for (const std::string& m : messages)
      if (std::stoi(m) / 50 == p) s += m + "\r\n";
  }
  return s;
}

qeltest::RunResult qeld(const qeltest::Sandbox& box, const std::vector<std::string>& args, const std::string& keys) {
  return box.run("QELD", args, keys);
}

std::vector<std::string> parFields(const std::string& text) {
  std::vector<std::string> f;
  std::string cur;
  for (char c : text) {
    if (c == '#') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // Text after the last "#" is dropped, so a field counts only once it is ended, as fullPar writes
  // it.
  return f;
}

}  // namespace qeldtest
