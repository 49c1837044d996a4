// The compiler pass: turns the tags of the work file into control bytes and
// writes the compiled format, checking the structure of the document part.
//
// A tag is "<" ... ">".  Inside it "#" (raw), "@" (split) and "*" (high) are
// marks; the rest is the tag text, a name from the tag table or a decimal
// number.  Text outside tags is copied; CR and LF are dropped everywhere.
// The printer-section names switch the output off for other printers until
// "^" switches it on again.
#include "print/tools/holt/holt.h"

#include "platform/checkedfile.h"
#include "platform/dosfile.h"
#include "platform/number.h"
#include "print/format/compiled_format.h"
#include "print/tools/common/printtools.h"

#include <cstdio>
#include <string>

namespace holt {
namespace {

constexpr size_t kMaxTagText = 10;
constexpr size_t kMaxName = 18;  // a name reaching 19 characters stops the run

using namespace qelfmt;

class Compiler {
 public:
  Compiler(Run& run, std::string work, plat::CheckedFile& out)
      : run_(run), w_(std::move(work)), out_(out), table_(tag_table(run.variant)) {}

  void run() {
    auto header = pack_header(run_.variant);
    out_.write(header.data(), header.size());
    run_.field_name = "N.N.";
    run_.subfield_name = "N.N.";
    while (p_ < w_.size()) {
      char c = w_[p_++];
      if (c == '\r' || c == '\n') continue;
      if (c == '<') {
        tag();
      } else if (on_) {
        put(static_cast<uint8_t>(c));
        collect(c);
      }
    }
    // The print-out program cannot run a format whose document part is
    // never closed.
    if (doc_open_) fatal(run_, kDocumentNotClosed, "\nbrak <KD> - czesc dokumentu nie zamknieta");
  }

 private:
  void put(uint8_t b) { out_.put(static_cast<char>(b)); }
  void put(std::string_view bytes) { out_.write(bytes); }

  void collect(char c) {
    if (collecting_field_) {
      name_ += c;
      if (name_.size() > kMaxName) fatal(run_, 20, "\nnazwa pola za dluga");
    } else if (collecting_subfield_) {
      name_ += c;
      if (name_.size() > kMaxName) fatal(run_, 21, "\nnazwa podpola za dluga");
    }
  }

  void tag() {
    std::string text;
    bool raw = false, split = false, high = false;
    for (;;) {
      if (p_ >= w_.size()) {
        run_.tag_text = text;
        fatal(run_, kEofInTag, "\nEOF w srodku tekstu");
      }
      char c = w_[p_++];
      if (c == '\r' || c == '\n') continue;
      if (c == '>') break;
      if (c == '#') {
        raw = true;
      } else if (c == '@') {
        split = true;
      } else if (c == '*') {
        high = true;
      } else {
        if (text.size() == kMaxTagText) {
          run_.tag_text = text;
          fatal(run_, kTagTooLong, format("\nza dlugi tekst:%s", text.c_str()));
        }
        text += c;
      }
    }
    run_.tag_text = text;
    bool numeric = text.find_first_not_of("0123456789") == std::string::npos;
    if (numeric)
      number(text, raw, split, high);
    else
      name_tag(text);
  }

  void name_tag(const std::string& text) {
    int r = find_tag(text);
    if (r < 0)
      fatal(run_, kUnknownTag,
            format("\nnieznany tekst:%s,%d,%s", text.c_str(), tag_row_count(),
                   std::string(table_[static_cast<size_t>(tag_row_count())].name).c_str()));
    const TagRow& row = table_[static_cast<size_t>(r)];
    if (row.kind == TagKind::Section) {
      if (text == "^")
        on_ = true;
      else if (section_printer(text) != run_.printer)
        on_ = false;
      return;
    }
    if (!on_) return;
    if (r <= kRowK) structure(r);
    put(row.text());
    if (r == kRowK) {
      // Everything after "K" up to the next tag is a comment.
      while (p_ < w_.size() && w_[p_] != '<') ++p_;
      if (p_ >= w_.size()) fatal(run_, kEofInComment, "\nEOF w komentarzu");
    }
  }

  void number(const std::string& text, bool raw, bool split, bool high) {
    if (!on_) return;
    int64_t read = 0;
    plat::number_digits(text, INT64_MAX, &read);  // all digits, at most 10 of them
    uint64_t v = static_cast<uint64_t>(read);
    if (split) {
      put(static_cast<uint8_t>(32 + v / 64));
      v = 32 + v % 64;
    } else if (v > 255) {
      fatal(run_, kNumberTooLarge, "\nza duza liczba");
    }
    if (high) {
      if (v >= 129) fatal(run_, kHighTooLarge, "\nza duza liczba po *");
      v += 128;
    }
    std::string bytes;
    append_value(bytes, static_cast<uint32_t>(v), raw);
    put(bytes);
  }

  // The structure rules of the document part, for rows "PD" to "K".
  void structure(int r) {
    auto stop = [this](int n, const char* msg) { fatal(run_, n, msg); };
    switch (r) {
      case kRowPD:
        if (doc_open_) stop(1, "\ndrugie <PD>");
        doc_open_ = true;
        break;
      case kRowNp:
        if (!doc_open_) stop(2, "\n<Np> przed <PD>");
        in_field_ = true;
        in_subfield_ = false;
        closed_ = false;
        collecting_field_ = true;
        collecting_subfield_ = false;
        name_.clear();
        run_.subfield_name.clear();
        last_ = r;
        break;
      case kRowPob:
      case kRowPo:
        if (!in_field_) stop(3, "\n<Pob> lub <Po> nie w <Np>");
        if (closed_) stop(4, "\n<Pob> lub <Po> nie w <Np>");
        last_ = r;
        break;
      case kRowNpp:
        if (!doc_open_) stop(9, "\n<Npp> przed <PD>");
        in_subfield_ = true;
        in_field_ = false;
        closed_ = false;
        collecting_subfield_ = true;
        collecting_field_ = false;
        name_.clear();
        last_ = r;
        break;
      case kRowPPo:
        if (!doc_open_) stop(11, "\nbrak <PD>");
        if (!in_subfield_) stop(12, "\n<PPo> nie w <Npp>");
        if (closed_) stop(13, "\n<PPo> nie w <Npp>");
        last_ = r;
        break;
      case kRowKD:
        if (!doc_open_) stop(18, "\n<KD> bez <PD>");
        doc_open_ = false;
        break;
      case kRowEP:
        if (doc_open_) stop(19, "\n<EP> przed <KD>");
        break;
      case kRowK:
        if (collecting_field_) run_.field_name = name_;
        if (collecting_subfield_) run_.subfield_name = name_;
        collecting_field_ = collecting_subfield_ = false;
        closed_ = true;
        break;
      default:
        if (r >= kRowPjI && r <= kRowPbr) {
          if (!doc_open_) stop(5, "\nbrak <PD> lub po <KD>");
          if (r <= last_) stop(6, "\nzla kolejnosc operacji");
          if (!in_field_) stop(7, "\nnie prawdlowe ulokowanie operacji");
          if (!closed_) stop(8, "\nnie prawidlowe ulokowanie operacji");
          last_ = r;
        } else if (r >= kRowPPj && r <= kRowPPbr) {
          if (!doc_open_) stop(14, "\nbrak <PD> lub po <KD>");
          if (!in_subfield_) stop(15, "\noperacja podpola w polu");
          if (r <= last_) stop(16, "\nzla kolejnosc operacji");
          if (!closed_) stop(17, "\nnie prawidlowe ulokowanie operacji");
          last_ = r;
        }
        break;
    }
  }

  Run& run_;
  std::string w_;
  size_t p_ = 0;
  plat::CheckedFile& out_;
  std::span<const TagRow> table_;

  bool on_ = true;
  bool doc_open_ = false;
  bool in_field_ = false;
  bool in_subfield_ = false;
  bool closed_ = false;  // the descriptor's "K" has been seen
  bool collecting_field_ = false;
  bool collecting_subfield_ = false;
  int last_ = 0;  // row of the last structural tag of the current block
  std::string name_;
};

}  // namespace

void compile(Run& run) {
  std::string work = read_whole(run, run.work, kWorkOpen, format("Nie mozna otworzyc zbioru wejsc.: %s", run.work.c_str()));
  // The format is written under a working name and takes its own only
  // when whole: a run that stops leaves no partial format for QELD to use.
  const std::string working = ptools::WorkingName(run.output);
  plat::CheckedFile out;
  if (!out.open(working, "wb"))
    fatal(run, kOutputCreate, format("Nie mozna otworzyc zbioru wyjsc.: %s", run.output.c_str()));
  Compiler(run, std::move(work), out).run();
  if (!out.close()) fatal(run, kWriteFailed, format("\nBlad zapisu zbioru: %s", run.output.c_str()));
  if (!ptools::CommitOutput(working, run.output))
    fatal(run, kOutputCreate, format("Nie mozna otworzyc zbioru wyjsc.: %s", run.output.c_str()));
}

}  // namespace holt
