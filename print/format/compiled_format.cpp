/*
 * Holds the byte-level vocabulary that the format writer and reader share, built as one base tag
 * table plus small patches for the other two code variants. The tables, the control bytes and the
 * operand layouts are function-local statics, built on first use and not changed afterwards, so no
 * set-up call is needed. The control bytes are derived from the finished tables, so a byte moved
 * in a table moves there too. Row positions are the same in every variant, which lets an index
 * found in the first table serve in the others.
 */
#include "print/format/compiled_format.h"

#include <vector>

namespace qelfmt {
namespace {

// The position in this list is the opcode, and the operand lists in make_descriptors use the same
// numbers: "Ozlad" is 27 and "Oaryt" is 48. Inserting or reordering a name would renumber the
// opcodes after it and change the meaning of formats already compiled.
constexpr std::array<std::string_view, kOpcodeCount> kMnemonics = {
    "Ozer",   "Odrr",   "Onast",  "Owie",   "Orow",   "Omni",   "Ofun",   "Obbuf",  "Ocbuf",
    "Odmc",   "Oozn",   "Otbz",   "Otst",   "Otko",   "Odt",    "Odek",   "Oskip",  "Oprr",
    "Omax",   "Oskp",   "Oskpp",  "Orskpp", "Osre",   "Oogr",   "Odtp",   "Odata",  "Ozzer",
    "Ozlad",  "Ozbrow", "Otad",   "Ondok",  "Ostop",  "Oind",   "Ozbwie", "Ozladp", "Ozirow",
    "Ozbuf",  "Ocekr",  "Otpr",   "Ozladb", "Onazp",  "Onazpp", "Owzn",   "Owsk",   "Otbst",
    "Ozsto",  "Orsto",  "Orrow",  "Oaryt",  "Omas",   "Odtb",   "Ozbmni", "Ozdb",   "Obit",
    "Osbit",  "Oczb",   "Obstr",  "Obrd",   "Oddr",   "Ozerd",  "Ocrt",   "Oddrx",  "Onazsk",
    "Owysw",  "Opause", "OzmT",   "Odwie",  "Otkon",  "Okwie",  "Opetl",  "Ozbstr", "Orwie",
    "Ozbrod", "Obrdd",  "Odddr",  "Open",   "Oclose", "Owyj",   "Owyjk",  "Ozerm",  "Odrm",
    "Oarytm", "Opdr",   "Odkol",  "Odrx",   "Oprd",   "Owyst",  "Odddrx", "Oczbz",  "Openz",
    "Omask",  "Obzna",  "Ozdbm",
};

// Operand layouts; every opcode not named takes one operand byte and is not
// conditional.
std::array<OperandDescriptor, kOpcodeCount> make_descriptors() {
  std::array<OperandDescriptor, kOpcodeCount> d{};
  // The default must be laid down before the lists below override it. No opcode stands in two
  // lists, so the order of the set calls does not matter.
  for (auto& e : d) e = {1, 0, 0};
  auto set = [&d](std::initializer_list<int> ops, OperandDescriptor value) {
    for (int op : ops) d[static_cast<size_t>(op)] = value;
  };
  set({7, 10, 28, 33, 51, 72}, {1, 0, 1});
  set({6, 17, 19, 20, 21, 22, 24, 34, 36, 43, 54, 67, 79, 80, 82, 85, 89, 91}, {2, 0, 0});
  set({3, 4, 5, 47, 53, 70, 71}, {2, 0, 1});
  set({29, 38, 84, 87}, {3, 0, 0});
  set({27, 60, 75}, {kCountedText, 1, 0});
  set({35, 56, 66, 68}, {kCountedText, 1, 1});
  set({37, 46, 55, 83, 86}, {kCountedText, 0, 0});
  set({48, 65, 81}, {kListToK, 0, 0});
  return d;
}

const std::array<OperandDescriptor, kOpcodeCount>& descriptors() {
  static const auto d = make_descriptors();
  return d;
}

// "EQ" has no section of its own; section_printer skips its empty name.
constexpr std::array<PrinterCode, 6> kPrinters = {{
    {"X1", "STARI"},
    {"X2", "STARS"},
    {"EP", "EPSON"},
    {"TX", "TEX"},
    {"CI", "CITIZ"},
    {"EQ", ""},
}};

// Indexed by variant. Variants 0 and 2 share a prefix, so make_table patches the instruction rows
// for variant 1 alone.
constexpr uint8_t kInstructionPrefix[kVariantCount] = {0x9D, 0xAD, 0x9D};

// Takes at most three bytes, the capacity of TagRow, and does not check it. The length comes from
// the list, so an empty list gives a row whose text() is empty.
TagRow row(std::string_view name, TagKind kind, std::initializer_list<uint8_t> bytes) {
  TagRow r{name, kind, static_cast<uint8_t>(bytes.size()), {0, 0, 0}};
  size_t i = 0;
  for (uint8_t b : bytes) r.bytes[i++] = b;
  return r;
}

// Table 1, the end row included.
std::vector<TagRow> make_table1() {
  // The order of the calls is the row numbering: the structural rows must follow StructuralRow,
  // then come the 93 instructions, so "sep" lands on 24 + 93 = 117 as kRowSep expects.
  std::vector<TagRow> t;
  const TagKind S = TagKind::Structural;
  t.push_back(row("PD", S, {0xA8}));
  t.push_back(row("Np", S, {0x81}));
  t.push_back(row("Pob", S, {0xF5}));
  t.push_back(row("Po", S, {0x8B}));
  t.push_back(row("PjI", S, {0x82}));
  t.push_back(row("PjK", S, {0x93}));
  t.push_back(row("PwpI", S, {0x83}));
  t.push_back(row("PwpK", S, {0x94}));
  t.push_back(row("PwsI", S, {0x84}));
  t.push_back(row("PwsK", S, {0xA9}));
  t.push_back(row("PwoI", S, {0x85}));
  t.push_back(row("PwoK", S, {0x96}));
  t.push_back(row("Pbr", S, {0xF1}));
  t.push_back(row("Npp", S, {0x97}));
  t.push_back(row("PPo", S, {0x8C}));
  t.push_back(row("PPj", S, {0x87}));
  t.push_back(row("PPwp", S, {0x88}));
  t.push_back(row("PPws", S, {0x89}));
  t.push_back(row("PPwo", S, {0x8A}));
  t.push_back(row("PPbr", S, {0xF2}));
  t.push_back(row("KD", S, {0x9A}));
  t.push_back(row("EP", S, {0x8E}));
  t.push_back(row("K", S, {0x99, 0x0D, 0x0A}));
  t.push_back(row("Dpp", S, {0x9B}));

  // The mnemonic writes the prefix and the opcode ("Ozer" its opcode 0 too).
  for (int op = 0; op < kOpcodeCount; ++op)
    t.push_back(row(kMnemonics[static_cast<size_t>(op)], TagKind::Instruction,
                    {kInstructionPrefix[0], static_cast<uint8_t>(op)}));

  t.push_back(row("sep", TagKind::Control, {0x9F}));
  t.push_back(row("Bpp", TagKind::Control, {0xAA}));
  t.push_back(row("el", TagKind::Control, {0xF0}));
  t.push_back(row("fi", TagKind::Control, {0xB2}));

  static constexpr std::string_view kStyles[] = {"stk", "stkk", "stgp", "stdp", "stst",
                                                 "stds", "stde", "stre", "stty", "strd",
                                                 "star", "stza", "stbz"};
  // Codes follow list order: the 13 styles take 0x50 to 0x5C, and the 31 effects below 0x20 to
  // 0x3E. A new name belongs at the end of its list, or the later codes shift.
  uint8_t code = 0x50;
  for (auto name : kStyles) t.push_back(row(name, TagKind::PrinterSequence, {kPrinterSequence, code++}));
  static constexpr std::string_view kEffects[] = {
      "seal", "seac", "seap", "seao", "sein", "sede", "senl", "sewc", "sevs", "seyy", "sexx",
      "seff", "seyp", "sepa", "semy", "sens", "senr", "semg", "senw", "sere", "sepo", "seko",
      "sear", "sekl", "senk", "sera", "sead", "serd", "seda", "sepu", "sedb"};
  code = 0x20;
  for (auto name : kEffects) t.push_back(row(name, TagKind::PrinterSequence, {kPrinterSequence, code++}));

  const TagKind B = TagKind::Single;
  t.push_back(row("min", B, {0x01}));
  t.push_back(row("max", B, {0x02}));
  t.push_back(row("e", B, {0x1B}));
  t.push_back(row("f", B, {0x1C}));
  t.push_back(row("ht", B, {0x09}));
  t.push_back(row("ff", B, {0x0C}));
  t.push_back(row("cr", B, {0xB3}));
  t.push_back(row("sp", B, {kSpace}));
  t.push_back(row("crlf", B, {0xB3, kLineFeed}));
  static constexpr std::string_view kSigns[] = {"sgpd", "sgpg", "sgkg", "sgcr", "sgze",
                                                "sgko", "sgde", "sgps", "sgnk"};
  // Counts down from 0xFE, just below the format mark 0xFF. The nine signs end at 0xF6, one above
  // the 0xF5 of "Pob", so a tenth would collide with it.
  code = 0xFE;
  for (auto name : kSigns) t.push_back(row(name, B, {code--}));
  t.push_back(row("sgtd", B, {0xEE}));

  for (auto name : {"EPSON", "TEX", "STARI", "STARS", "CITIZ", "^"})
    t.push_back(row(name, TagKind::Section, {}));
  // Must stay last: tag_row_count and find_tag leave out the final row by position, not by its
  // kind.
  t.push_back(row("xxxx", TagKind::End, {}));
  return t;
}

// Replaces the first byte only, so "crlf" keeps its line feed and the length stands. A name not in
// the table changes nothing.
void set_first(std::vector<TagRow>& t, std::string_view name, uint8_t byte) {
  for (auto& r : t)
    if (r.name == name) {
      r.bytes[0] = byte;
      return;
    }
}

// Patches bytes in a copy of the base table and never adds, removes or moves a row. "cr" and
// "crlf" begin with the same CR byte, so variant 2 has to patch both.
std::vector<TagRow> make_table(int variant) {
  std::vector<TagRow> t = make_table1();
  if (variant == 1) {
    set_first(t, "PD", 0xAE);
    set_first(t, "PwsK", 0xAF);
    set_first(t, "Npp", 0xAC);
    set_first(t, "PPwp", 0x80);
    for (int op = 0; op < kOpcodeCount; ++op)
      t[static_cast<size_t>(kFirstInstructionRow + op)].bytes[0] = kInstructionPrefix[1];
  } else if (variant == 2) {
    set_first(t, "Pbr", 0xE3);
    set_first(t, "PPo", 0xE0);
    set_first(t, "sep", 0xE1);
    set_first(t, "cr", 0xE2);
    set_first(t, "crlf", 0xE2);
  }
  return t;
}

const std::vector<TagRow>& table(int variant) {
  static const std::vector<TagRow> tables[kVariantCount] = {make_table(0), make_table(1),
                                                            make_table(2)};
  return tables[variant >= 0 && variant < kVariantCount ? variant : 0];
}

// Keeps the first byte of each row; for "K" that is 0x99, without the CR and LF after it. "cr" has
// no row constant, so its index is looked up by name.
ControlBytes make_control(int variant) {
  const auto& t = table(variant);
  auto b = [&t](int r) { return t[static_cast<size_t>(r)].bytes[0]; };
  ControlBytes c{};
  c.pd = b(kRowPD);
  c.np = b(kRowNp);
  c.pob = b(kRowPob);
  c.po = b(kRowPo);
  c.pj_begin = b(kRowPjI);
  c.pj_end = b(kRowPjK);
  c.pwp_begin = b(kRowPwpI);
  c.pwp_end = b(kRowPwpK);
  c.pws_begin = b(kRowPwsI);
  c.pws_end = b(kRowPwsK);
  c.pwo_begin = b(kRowPwoI);
  c.pwo_end = b(kRowPwoK);
  c.pbr = b(kRowPbr);
  c.npp = b(kRowNpp);
  c.ppo = b(kRowPPo);
  c.ppj = b(kRowPPj);
  c.ppwp = b(kRowPPwp);
  c.ppws = b(kRowPPws);
  c.ppwo = b(kRowPPwo);
  c.ppbr = b(kRowPPbr);
  c.kd = b(kRowKD);
  c.ep = b(kRowEP);
  c.k = b(kRowK);
  c.dpp = b(kRowDpp);
  c.sep = b(kRowSep);
  c.bpp = b(kRowBpp);
  c.el = b(kRowEl);
  c.fi = b(kRowFi);
  c.instruction = b(kFirstInstructionRow);
  c.cr = b(find_tag("cr"));
  return c;
}

}  // namespace

int variant_for_argument(int32_t argument) {
  return (argument == 1 || argument == 2) ? argument : 0;
}

char type_digit(int variant) {
  switch (variant) {
    case 1: return '5';
    case 2: return '7';
    default: return '4';
  }
}

std::array<uint8_t, kHeaderSize> pack_header(int variant) {
  return {kFormatMark, static_cast<uint8_t>(type_digit(variant))};
}

// The size is tested before each byte is read: empty input gives NotCurrentKind, a lone 0xFF gives
// NotDigit. The header is filled only on Ok. Variant and code page are separate results: "7" gives
// variant 2 and code page 3, "6" gives variant 0 and code page 2.
HeaderStatus unpack_header(const uint8_t* bytes, size_t size, FormatHeader& header) {
  if (size < 1 || bytes[0] != kFormatMark) return HeaderStatus::NotCurrentKind;
  if (size < 2 || bytes[1] < '0' || bytes[1] > '9') return HeaderStatus::NotDigit;
  char d = static_cast<char>(bytes[1]);
  if (d < '4' || d > '7') return HeaderStatus::UnknownDigit;
  header.digit = d;
  header.code_page = d - '4';
  header.variant = d == '5' ? 1 : d == '7' ? 2 : 0;
  return HeaderStatus::Ok;
}

bool is_printer_code(std::string_view code) {
  for (const auto& p : kPrinters)
    if (p.code == code) return true;
  return false;
}

std::string format_file_name(std::string_view printer, std::string_view name) {
  std::string s = "OP";
  s += printer;
  s += name;
  s += ".TTT";
  return s;
}

// 200 becomes 0xEF and 72, while 128 still goes out as one byte. The escape value itself, 239, is
// written as 0xEF and 111, so it cannot be taken for the start of another escape.
void append_value(std::string& out, uint32_t value, bool raw) {
  if (!raw && value > 128) {
    out += static_cast<char>(kEscape);
    out += static_cast<char>(static_cast<uint8_t>(value - 128));
  } else {
    out += static_cast<char>(static_cast<uint8_t>(value));
  }
}

std::span<const TagRow> tag_table(int variant) { return table(variant); }

int tag_row_count() { return static_cast<int>(table(0).size()) - 1; }

// The end row is not searched, so "xxxx" gives -1.
int find_tag(std::string_view name) {
  const auto& t = table(0);
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i].name == name) return static_cast<int>(i);
  return -1;
}

// Without the test for an empty section, an empty name would match "EQ".
std::string_view section_printer(std::string_view section_name) {
  for (const auto& p : kPrinters)
    if (!p.section.empty() && p.section == section_name) return p.code;
  return "";
}

const ControlBytes& control_bytes(int variant) {
  static const ControlBytes c[kVariantCount] = {make_control(0), make_control(1), make_control(2)};
  return c[variant >= 0 && variant < kVariantCount ? variant : 0];
}

// An opcode out of range gets the layout of opcode 0, one operand byte and not conditional, so the
// result does not tell a caller that the opcode was bad.
const OperandDescriptor& operand_descriptor(int opcode) {
  return descriptors()[static_cast<size_t>(opcode >= 0 && opcode < kOpcodeCount ? opcode : 0)];
}

}  // namespace qelfmt
