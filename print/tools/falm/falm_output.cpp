// FALM: the output phase.  The head of the input, then the text of every
// record in the order of the final run, each passed through one of the nine
// output transformations, with the insert text at changes of the leading
// texts and the number placeholder replaced by a count, then the tail.
#include <fcntl.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dosfile.h"
#include "print/tools/falm/falm.h"
#include "print/tools/falm/falm_merge.h"

namespace falm {
namespace {

using ptools::Say;

// The output written during the merge leaves off, to be written again by
// the output phase, wherever that phase would show a message or stop the
// run: those belong after the merge, in the output phase's order.
struct LeftOff {};
bool g_early = false;  // the output is being written during the merge

// A fatal error of the output phase.
[[noreturn]] void Stop(int number) {
  if (g_early) throw LeftOff{};
  Fatal(number);
}
// Called before the output phase shows a message.
void BeforeMessage() {
  if (g_early) throw LeftOff{};
}

constexpr size_t kMaxLead = 49;
constexpr size_t kMaxGroupText = 19995;   // part 1 of a grouped text
constexpr size_t kMaxOpening = 19990;     // a text that opens a group
constexpr size_t kMaxPart4 = 19998;       // a heading part (4 and 7)
constexpr size_t kMaxPart8 = 20000;       // where the parts of 8 must end
constexpr size_t kMaxGroup5 = 19991;      // part 1 of transformation 5
constexpr size_t kMaxClosing = 19990;     // the closing text of 5

void OutputFailed(const ptools::OutFile&) { Stop(21); }

// Folds a byte for the comparison of parts and group texts.
uint8_t Fold(uint8_t b, int option) {
  if (b >= 'a' && b <= 'z' && option != 0) return static_cast<uint8_t>(b - 32);
  static const uint8_t kMazSmall[9] = {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7};
  static const uint8_t kMazCapital[9] = {0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1};
  static const uint8_t kLatSmall[9] = {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE};
  static const uint8_t kLatCapital[9] = {0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD};
  if (option == 0) return b;
  const uint8_t* small = option == 1 ? kMazSmall : kLatSmall;
  const uint8_t* capital = option == 1 ? kMazCapital : kLatCapital;
  for (int i = 0; i < 9; ++i)
    if (b == small[i]) return capital[i];
  return b;
}

// Drops the blanks before the first CR of a text.
void DropBlanksBeforeLineEnd(std::string& text) {
  size_t cr = text.find('\r');
  if (cr == std::string::npos) return;
  size_t from = cr;
  while (from > 0 && text[from - 1] == ' ') --from;
  text.erase(from, cr - from);
}

class Writer {
 public:
  explicit Writer(ptools::OutFile& out) : out_(out) {
    const Args& a = g.args;
    p_ = a.transformation;
    option_ = a.compare >= 16 ? a.compare - 16 : a.compare;
    squeeze_ = a.compare >= 16;
    sep3_ = static_cast<char>(a.sep3);
    sep4_ = static_cast<char>(a.sep4);
    insert_ = g.inserts.empty() ? std::string() : g.inserts[0];
  }

  void Record(std::string_view lead, bool has_lead, std::string_view text);
  void Finish();

 private:
  // The form in which a part or group text is compared and remembered.
  std::string Norm(const std::string& s) const {
    if (!squeeze_) return s;
    std::string r;
    for (char c : s) {
      if (c == ' ' && !r.empty() && r.back() == ' ') continue;
      r += c;
    }
    if (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
  }
  bool Equal(const std::string& a, const std::string& b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (Fold(a[i], option_) != Fold(b[i], option_)) return false;
    return true;
  }
  // Writes a text without its closing sep3, with every placeholder byte
  // replaced by the number.
  void Put(std::string_view text, int64_t number, int fatal_number) {
    if (!text.empty() && text.back() == sep3_) text.remove_suffix(1);
    const char ph = static_cast<char>(g.args.placeholder);
    size_t first = text.find(ph);
    if (first == std::string_view::npos) {
      if (text.size() > kMaxText) Stop(fatal_number);
      out_.write(text.data(), text.size());
      return;
    }
    std::string digits = std::to_string(number);
    size_t places = 0;
    for (size_t i = first; i != std::string_view::npos; i = text.find(ph, i + 1)) ++places;
    if (text.size() + places * (digits.size() - 1) > kMaxText) Stop(fatal_number);
    for (size_t from = 0;;) {
      size_t at = text.find(ph, from);
      if (at == std::string_view::npos) {
        out_.write(text.data() + from, text.size() - from);
        return;
      }
      out_.write(text.data() + from, at - from);
      out_.write(digits);
      from = at + 1;
    }
  }
  void ShowT(const std::string& text) {
    BeforeMessage();
    Say("\nT:");
    ShowBytes(text, 70);
  }

  bool Group(std::string& text, std::string& written);
  bool Headings(std::string& text, std::string& written);
  bool Closing(const std::string& text, std::string& written);

  ptools::OutFile& out_;
  int p_ = 0, option_ = 0;
  bool squeeze_ = false;
  char sep3_, sep4_;
  std::string insert_;

  std::string previous_lead_;
  bool changed_ = false;
  int64_t number_ = 1;
  int64_t count_ = 1;
  // Grouping (1, 2, 3 and 5).
  bool have_group_ = false;
  std::string group_;
  bool have_held_ = false;
  std::string held_;
  bool joining_ = true;
  std::string closing_;
  // Headings (4, 7, 8).
  std::string remembered_[15];
  // 6.
  bool first_written_ = false;
  bool any_ = false;
  std::string last_;
};

void Writer::Record(std::string_view lead, bool has_lead, std::string_view text) {
  if (has_lead && lead != previous_lead_) {
    previous_lead_ = lead;
    changed_ = true;
    if (p_ == 0 || p_ == 4) {
      out_.write(insert_);
      changed_ = false;
    }
  }
  if (p_ == 0) {
    // The text as read: written straight from where it is.
    any_ = true;
    Put(text, number_, 14);
    if (changed_) {
      out_.write(insert_);
      changed_ = false;
    }
    return;
  }
  std::string written;
  std::string t(text);
  bool yields = false;
  switch (p_) {
    case 1:
    case 2:
    case 3:
      yields = Group(t, written);
      break;
    case 4:
    case 7:
    case 8:
      yields = Headings(t, written);
      break;
    case 5:
      yields = Closing(t, written);
      break;
    case 6:
      if (!first_written_) {
        written = t;
        yields = true;
        first_written_ = true;
      }
      last_ = t;
      break;
    default:
      Stop(20);
  }
  any_ = true;
  if (yields) Put(written, number_, 14);
  if (changed_) {
    out_.write(insert_);
    changed_ = false;
  }
}

// Transformations 1, 2 and 3: records with equal group texts (part 1) are
// joined into one text, written when the next group opens.
bool Writer::Group(std::string& t, std::string& written) {
  size_t s4 = t.find(sep4_);
  if (s4 == std::string::npos || s4 >= kMaxGroupText) {
    ShowT(t);
    Stop(54);
  }
  std::string key = Norm(t.substr(0, s4));
  t[s4] = ' ';
  if (!have_group_ || !Equal(key, group_)) {
    if (t.size() > kMaxOpening) Stop(55);
    bool yields = false;
    if (have_held_) {
      written = held_;
      number_ = count_;
      if (p_ == 3) DropBlanksBeforeLineEnd(written);
      yields = true;
    }
    held_ = t;
    have_held_ = true;
    group_ = key;
    have_group_ = true;
    count_ = 1;
    joining_ = true;
    return yields;
  }
  ++count_;
  if (count_ > g.args.group_limit) joining_ = false;
  if (!joining_) return false;
  // The held text is prepared for the next record's text.  A held text
  // without the line end looked for keeps all its bytes.
  if (!held_.empty() && held_.back() == sep3_) held_.pop_back();
  if (p_ == 1) {
    size_t cr = held_.rfind('\r');
    if (cr != std::string::npos) held_.erase(cr);
    held_ += ", ";
  } else if (p_ == 2) {
    size_t lf = held_.rfind('\n');
    if (lf != std::string::npos) held_.erase(lf + 1);
    held_ += ' ';
  } else {
    size_t cr = held_.rfind('\r');
    if (cr != std::string::npos) held_.erase(cr);
  }
  held_.append(t, s4 + 1, std::string::npos);
  if (held_.size() > kMaxText) Stop(22);
  return false;
}

// Transformations 4, 7 and 8: parts that equal the remembered part of their
// level are left out; a changed part clears the levels below it.
bool Writer::Headings(std::string& t, std::string& written) {
  const int levels = p_ == 4 ? 3 : (p_ == 7 ? 4 : 15);
  std::string body = t;
  if (!body.empty() && body.back() == sep3_) body.pop_back();
  size_t pos = 0;
  written.clear();
  for (int level = 0; level < levels; ++level) {
    size_t s = body.find(sep4_, pos);
    if (s == std::string::npos) {
      if (p_ == 4 && level == 0) {
        BeforeMessage();
        Say("\nBrak sep4 w przet4\nT:");
        ShowBytes(body, 70);
        ptools::WaitKey();
        remembered_[1].clear();
        remembered_[2].clear();
        if (remembered_[0].empty()) {
          body.clear();
        } else {
          remembered_[0].clear();
        }
      } else {
        // The text ends at this level: this level and the ones below start
        // anew.
        for (int k = level; k < 15; ++k) remembered_[k].clear();
      }
      break;
    }
    std::string part = body.substr(pos, s - pos);
    if (p_ == 8) {
      if (s > kMaxPart8) {
        BeforeMessage();
        Say("\ntn=%d,T:", level + 1);
        ShowBytes(body, 70);
        Stop(50);
      }
    } else if (part.size() > kMaxPart4) {
      ShowT(body);
      Stop(p_ == 4 ? 30 + level : 50 + level);
    }
    std::string n = Norm(part);
    if (!Equal(n, remembered_[level])) {
      remembered_[level] = n;
      for (int k = level + 1; k < 15; ++k) remembered_[k].clear();
      written += part;
    }
    pos = s + 1;
  }
  for (size_t i = pos; i < body.size(); ++i)
    if (body[i] != sep4_) written += body[i];
  written += sep3_;
  return true;
}

// Transformation 5: part 1 is the group text, part 2 is written, and the
// closing text of a group is written when the next group opens.
bool Writer::Closing(const std::string& t, std::string& written) {
  std::string body = t;
  if (!body.empty() && body.back() == sep3_) body.pop_back();
  size_t s1 = body.find(sep4_);
  std::string part1 = body.substr(0, s1);
  if (part1.size() > kMaxGroup5) Stop(40);
  size_t s2 = s1 == std::string::npos ? s1 : body.find(sep4_, s1 + 1);
  std::string key = Norm(part1);
  bool opens = !have_group_ || !Equal(key, group_);
  if (s2 == std::string::npos) Stop(opens ? 58 : 44);
  std::string part2 = body.substr(s1 + 1, s2 - s1 - 1);
  std::string closing = body.substr(s2 + 1);
  if (closing.size() + 1 > kMaxClosing) Stop(opens ? 48 : 49);
  if (opens) {
    written = closing_;
    if (changed_) {
      written += insert_;
      changed_ = false;
    }
    written += part1;
    if (written.size() > kMaxText) Stop(46);
    written += part2;
    if (written.size() > kMaxText) Stop(47);
    group_ = key;
    have_group_ = true;
  } else {
    written = part2;
  }
  closing_ = closing;
  written += sep3_;
  return true;
}

void Writer::Finish() {
  if ((p_ == 1 || p_ == 2 || p_ == 3) && have_held_) {
    std::string written = held_;
    if (p_ == 3) DropBlanksBeforeLineEnd(written);
    Put(written, count_, 64);
  }
  if (p_ == 6 && any_) {
    out_.write(insert_);
    std::string t = last_;
    if (!t.empty() && t.back() == sep3_) t.pop_back();
    out_.write(t);
  }
}

// One record as the output phase reads it at its offset: the key up to the
// first sep2, an optional leading text between charC bytes, the text up to
// and including sep3.
struct Parsed {
  std::string_view key, lead, text;
  bool has_lead = false;
};

// Parses the bytes of a record, data[0..n).  at_end: n reaches the end of
// the work file.  False when the bytes end before the record could be told
// apart (more bytes are needed); limits passed and a file end met are fatal.
bool Parse(const uint8_t* data, size_t n, bool at_end, Parsed& r) {
  const Args& a = g.args;
  auto find = [&](size_t from, uint8_t byte, size_t limit, int fatal_number, size_t& at) {
    size_t room = n - from;
    const void* hit = std::memchr(data + from, byte, std::min(room, limit));
    if (hit) {
      at = static_cast<const uint8_t*>(hit) - data;
      return true;
    }
    if (room >= limit || at_end) Stop(fatal_number);
    return false;
  };
  auto view = [&](size_t from, size_t to) {
    return std::string_view(reinterpret_cast<const char*>(data) + from, to - from);
  };
  size_t end;
  if (!find(0, a.sep2, kMaxKey + 1, 9, end)) return false;
  r.key = view(0, end);
  size_t p = end + 1;
  if (p >= n && !at_end) return false;
  r.has_lead = p < n && data[p] == a.char_c;
  if (r.has_lead) {
    ++p;
    if (!find(p, a.char_c, kMaxLead + 1, 43, end)) return false;
    r.lead = view(p, end);
    p = end + 1;
  }
  if (p >= n) {
    if (at_end) Stop(13);
    return false;
  }
  if (!find(p, a.sep3, kMaxText + 1, 13, end)) return false;
  r.text = view(p, end + 1);
  return true;
}

// Reads the record at an offset of the work file into buf and parses it:
// a small piece first, and as much as the longest record when needed.
void ReadAt(int fd, uint32_t offset, int64_t size, std::string& buf, Parsed& r) {
  constexpr size_t kLongest = kMaxKey + 1 + kMaxLead + 3 + kMaxText + 1;
  for (size_t want = 4096;; want = kLongest) {
    size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), size - offset));
    buf.resize(n);
    if (plat::pread(fd, buf.data(), static_cast<uint32_t>(n), offset) != static_cast<int32_t>(n)) Stop(3);
    bool at_end = static_cast<int64_t>(offset + n) >= size;
    if (Parse(reinterpret_cast<const uint8_t*>(buf.data()), n, at_end || want == kLongest, r)) return;
  }
}

// The next offset of the final run; false at its end.
bool NextOffset(ptools::InFile& run, uint32_t& offset) {
  uint8_t entry[kRunEntry];
  for (uint8_t& b : entry) {
    int c = run.get();
    if (c < 0) return false;
    b = static_cast<uint8_t>(c);
  }
  offset = UnpackRunEntry(entry);
  return true;
}

// Progress of the output phase before its record number count (from 1):
// after every 101 records a "*", with the count every 7272.
void ShowProgress(int64_t count) {
  if (count % 101 == 0) {
    std::putchar('*');
    if (count % 7272 < 101) std::printf("%8ld", static_cast<long>(count));
  }
}

// The head of the input up to its first sep1, without the insert texts and
// their enclosing bytes.
void CopyHead(ptools::InFile& in, ptools::OutFile& out) {
  const Args& a = g.args;
  for (;;) {
    int c = in.get();
    if (c < 0) Stop(7);
    if (c == a.sep1) break;
    if (c == a.sep4) {
      while ((c = in.get()) >= 0 && c != a.sep4) {
      }
      if (c < 0) Stop(57);
      continue;
    }
    out.put(static_cast<uint8_t>(c));
  }
}

// The tail: everything after the sep1 that ended the records.
void CopyTail(ptools::InFile& in, ptools::OutFile& out) {
  if (g.records_end < 0 || !in.seek(g.records_end)) Stop(10);
  for (int c; (c = in.get()) >= 0;) out.put(static_cast<uint8_t>(c));
}

// The records as the output phase takes them: counted, their keys checked
// to come in order, their texts handed to the writer.
class Sequence {
 public:
  explicit Sequence(ptools::OutFile& out) : writer_(out) {}
  void Take(const Parsed& r) {
    ++count_;
    if (count_ > 1 && std::string_view(previous_key_) > r.key) {
      BeforeMessage();
      Say("\nBŁĘDNE UPORZĄDKOWANIE - naciśnij ESC");
      Say("\nK1:%d,K2:%d,n=%ld", previous_key_.empty() ? 0 : static_cast<uint8_t>(previous_key_[0]),
          r.key.empty() ? 0 : static_cast<uint8_t>(r.key[0]), static_cast<long>(count_));
      ptools::WaitKey();
    }
    previous_key_.assign(r.key);
    writer_.Record(r.lead, r.has_lead, r.text);
  }
  void Finish() { writer_.Finish(); }
  int64_t count() const { return count_; }

 private:
  Writer writer_;
  std::string previous_key_;
  int64_t count_ = 0;
};

void InputFailed(const ptools::InFile&) { Stop(4); }

}  // namespace

// ---- the output written during the merge ---------------------------------------------

struct EarlyOutput::State {
  ptools::InFile in;
  ptools::OutFile out;
  Sequence sequence{out};
  WriteBehind behind;  // the output is not read again
};

EarlyOutput::EarlyOutput() = default;
EarlyOutput::~EarlyOutput() = default;

void EarlyOutput::Begin(const std::vector<std::string>& others) {
  const Args& a = g.args;
  if (a.output.empty()) return;
  for (const std::string& output : {a.output, g.output_work}) {
    if (!plat::exists(output)) continue;
    if (!plat::is_regular_file(output)) return;
    if (plat::same_file(output, a.input) || plat::same_file(output, a.work)) return;
    for (const std::string& name : others)
      if (plat::same_file(output, name)) return;
  }
  g_early = true;
  state_ = std::make_unique<State>();
  try {
    if (!state_->in.open(a.input, InputFailed) || !state_->out.open(g.output_work, OutputFailed)) throw LeftOff{};
    CopyHead(state_->in, state_->out);
  } catch (const LeftOff&) {
    LeaveOff();
  }
}

void EarlyOutput::Take(const SortedRecord& record) {
  if (!state_) return;
  try {
    Parsed r;
    // A record whose parts run past its own bytes is read by the output
    // phase from the work file.
    if (!Parse(record.data, record.size, false, r)) throw LeftOff{};
    state_->sequence.Take(r);
    state_->behind.Written(state_->out.handle(), state_->out.tell());
  } catch (const LeftOff&) {
    LeaveOff();
  }
}

void EarlyOutput::End() {
  if (state_) {
    try {
      state_->sequence.Finish();
      CopyTail(state_->in, state_->out);
      state_->out.close();
      records_ = state_->sequence.count();
      complete_ = true;
    } catch (const LeftOff&) {
    }
  }
  LeaveOff();
}

void EarlyOutput::LeaveOff() {
  state_.reset();
  g_early = false;
}

// ---- the output phase ----------------------------------------------------------------

void WriteOutput(const std::string& final_run, SortedRecords& sorted, const EarlyOutput& early) {
  const Args& a = g.args;
  Say("\n     Wyprowadzanie\n");
  int work = plat::open(a.work, O_RDONLY);
  if (work < 0) Fatal(3);
  struct CloseWork {
    int fd;
    ~CloseWork() { plat::close_settled(fd); }
  } close_work{work};
  ptools::InFile run;
  if (early.complete()) {
    // Written during the merge: what is left is the progress shown.
    if (!run.open(final_run, [](const ptools::InFile&) { Fatal(72); })) Fatal(72);
    for (int64_t count = 1; count <= early.records(); ++count) ShowProgress(count);
    std::fflush(stdout);
    return;
  }
  const int64_t size = plat::filelength(work);
  ptools::InFile in;
  if (!in.open(a.input, InputFailed)) Fatal(4);
  ptools::OutFile out;
  if (a.output.empty() || !out.open(g.output_work, OutputFailed)) Fatal(5);
  CopyHead(in, out);

  if (!run.open(final_run, [](const ptools::InFile&) { Fatal(72); })) Fatal(72);
  Sequence sequence(out);
  // The sorted copies give the records in the order of the final run; a
  // record is read from the work file only where they do not agree, or
  // when the merge has freed part of them.
  std::optional<MergeTree> tree;
  if (sorted.whole()) tree.emplace(sorted, MergeTree::Pass::kOutput);
  SortedRecord next;
  bool have_next = tree && tree->Next(next);
  std::string buf;
  for (uint32_t offset; NextOffset(run, offset);) {
    ShowProgress(sequence.count() + 1);
    if (offset >= size) {
      Say("\nRC:%d", -1);
      continue;
    }
    Parsed r;
    bool from_copy = have_next && next.offset == offset && Parse(next.data, next.size, false, r);
    if (!from_copy) ReadAt(work, offset, size, buf, r);
    sequence.Take(r);
    if (have_next && next.offset == offset) have_next = tree->Next(next);
  }
  sequence.Finish();
  CopyTail(in, out);
  out.close();
  std::fflush(stdout);
}

}  // namespace falm
