// The tables of the compiled print format: the bytes both the compiler and
// the print-out program rely on.
#include "print/format/compiled_format.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace compiled_format_test {

using namespace qelfmt;

namespace {

// Find_tag takes no variant, so the row it gives is used to index whichever table was asked for;
// this holds because the tables share one row order. An unknown tag records a failure and yields
// an empty string, since EXPECT_GE does not stop the test and -1 cast to size_t would index far
// outside the table.
std::string bytes_of(int variant, std::string_view tag) {
  int r = find_tag(tag);
  EXPECT_GE(r, 0) << tag;
  if (r < 0) return "";
  return std::string(tag_table(variant)[static_cast<size_t>(r)].text());
}

// The mnemonic of an opcode: the name of its row in the tag table.
std::string_view mnemonic(int opcode) {
  // There is no range check: the opcode must lie in 0 to kOpcodeCount - 1, and the instruction
  // rows must stay contiguous and in opcode order.
  return tag_table(0)[static_cast<size_t>(kFirstInstructionRow + opcode)].name;
}

std::string b(std::initializer_list<int> v) {
  std::string s;
  // Appending byte by byte keeps zero bytes, so b({0x9D, 0x00}) is two characters long, where a
  // plain C string would end at the zero.
  for (int x : v) s += static_cast<char>(x);
  return s;
}

}  // namespace

// Table 1: every tag that is not an O-instruction or a printer sequence.
TEST(CompiledFormatTables, Table1Bytes) {
  struct Case {
    const char* tag;
    std::string bytes;
  };
  const Case cases[] = {
      {"PD", b({0xA8})},   {"Np", b({0x81})},    {"Pob", b({0xF5})},   {"Po", b({0x8B})},
      {"PjI", b({0x82})},  {"PjK", b({0x93})},   {"PwpI", b({0x83})},  {"PwpK", b({0x94})},
      {"PwsI", b({0x84})}, {"PwsK", b({0xA9})},  {"PwoI", b({0x85})},  {"PwoK", b({0x96})},
      {"Pbr", b({0xF1})},  {"Npp", b({0x97})},   {"PPo", b({0x8C})},   {"PPj", b({0x87})},
      {"PPwp", b({0x88})}, {"PPws", b({0x89})},  {"PPwo", b({0x8A})},  {"PPbr", b({0xF2})},
      {"KD", b({0x9A})},   {"EP", b({0x8E})},    {"K", b({0x99, 0x0D, 0x0A})},
      {"Dpp", b({0x9B})},  {"sep", b({0x9F})},   {"Bpp", b({0xAA})},   {"el", b({0xF0})},
      {"fi", b({0xB2})},   {"min", b({0x01})},   {"max", b({0x02})},   {"e", b({0x1B})},
      {"f", b({0x1C})},    {"ht", b({0x09})},    {"ff", b({0x0C})},    {"cr", b({0xB3})},
      {"sp", b({0xB1})},   {"crlf", b({0xB3, 0xB0})},                  {"sgpd", b({0xFE})},
      {"sgpg", b({0xFD})}, {"sgkg", b({0xFC})},  {"sgcr", b({0xFB})},  {"sgze", b({0xFA})},
      {"sgko", b({0xF9})}, {"sgde", b({0xF8})},  {"sgps", b({0xF7})},  {"sgnk", b({0xF6})},
      {"sgtd", b({0xEE})}, {"Ozer", b({0x9D, 0x00})},                  {"Oaryt", b({0x9D, 48})},
      {"Ozdbm", b({0x9D, 92})},                  {"stk", b({0xED, 0x50})},
      {"stbz", b({0xED, 0x5C})},                 {"seal", b({0xED, 0x20})},
      {"sedb", b({0xED, 0x3E})},                 {"EPSON", ""},        {"^", ""},
  };
  // EPSON and ^ are rows with empty text. A missing tag would also compare equal to the empty
  // string, but bytes_of then fails on its own row check.
  for (const auto& c : cases) EXPECT_EQ(bytes_of(0, c.tag), c.bytes) << c.tag;
}

// Tables 2 and 3 differ from table 1 in exactly the listed tags.
TEST(CompiledFormatTables, VariantsMoveOnlyTheCollidingBytes) {
  std::map<std::string, std::string> expected[3];
  expected[1] = {{"PD", b({0xAE})}, {"PwsK", b({0xAF})}, {"Npp", b({0xAC})}, {"PPwp", b({0x80})}};
  // Variant 1 changes the lead byte of every instruction and leaves the opcode after it: Oaryt
  // goes from 9D 30 to AD 30.
  for (int op = 0; op < kOpcodeCount; ++op)
    expected[1][std::string(mnemonic(op))] = b({0xAD, op});
  // The crlf row must be listed along with cr because its text begins with the same byte: B3 B0
  // becomes E2 B0.
  expected[2] = {{"Pbr", b({0xE3})}, {"PPo", b({0xE0})}, {"sep", b({0xE1})}, {"cr", b({0xE2})},
                 {"crlf", b({0xE2, 0xB0})}};
  for (int v = 1; v < kVariantCount; ++v) {
    auto base = tag_table(0), t = tag_table(v);
    // Stops here on a mismatch, because the loop below uses one index for both tables.
    ASSERT_EQ(t.size(), base.size());
    std::map<std::string, std::string> differing;
    for (size_t i = 0; i < t.size(); ++i) {
      // The same name in the same row of each variant is what lets a row number from find_tag
      // serve all tables.
      EXPECT_EQ(t[i].name, base[i].name);
      if (t[i].text() != base[i].text()) differing[std::string(t[i].name)] = std::string(t[i].text());
    }
    // Comparing whole maps catches both a listed change that is absent and a change in a tag that
    // is not listed.
    EXPECT_EQ(differing, expected[v]) << "variant " << v;
  }
}

TEST(CompiledFormatTables, RowsAndLookUp) {
  auto t = tag_table(0);
  // 24 structural, 93 mnemonics, 4 control, 44 printer sequences, 19 single
  // bytes, 6 section names, then the end row.
  EXPECT_EQ(tag_row_count(), 24 + 93 + 4 + 44 + 19 + 6);
  // The rows counted add up to 190, and the end row, which tag_row_count leaves out, makes the
  // table 191 long.
  ASSERT_EQ(t.size(), static_cast<size_t>(tag_row_count() + 1));
  EXPECT_EQ(t.back().name, "xxxx");
  std::set<std::string_view> names;
  // A repeated name would leave one of its rows out of reach of a look-up by name; insert reports
  // it through a false second.
  for (const auto& row : t) EXPECT_TRUE(names.insert(row.name).second) << row.name;

  EXPECT_EQ(find_tag("PD"), kRowPD);
  EXPECT_EQ(find_tag("Dpp"), kRowDpp);
  EXPECT_EQ(find_tag("K"), kRowK);
  EXPECT_EQ(find_tag("Ozer"), kFirstInstructionRow);
  EXPECT_EQ(find_tag("sep"), kRowSep);
  EXPECT_EQ(find_tag("fi"), kRowFi);
  EXPECT_EQ(find_tag("pd"), -1);  // case counts
  EXPECT_EQ(find_tag("xxxx"), -1);  // the end row is no tag
  // Pj is only the beginning of PjI and PjK, so a prefix must not count as a match.
  EXPECT_EQ(find_tag("Pj"), -1);

  EXPECT_EQ(section_printer("STARI"), "X1");
  EXPECT_EQ(section_printer("STARS"), "X2");
  EXPECT_EQ(section_printer("EPSON"), "EP");
  EXPECT_EQ(section_printer("TEX"), "TX");
  EXPECT_EQ(section_printer("CITIZ"), "CI");
  EXPECT_EQ(section_printer("^"), "");
}

TEST(CompiledFormatTables, ControlBytesFollowTheTables) {
  for (int v = 0; v < kVariantCount; ++v) {
    const ControlBytes& c = control_bytes(v);
    // The cast to uint8_t keeps bytes above 0x7F from comparing as negative where char is signed.
    // Only the first byte is taken, so for Ozer this is the lead byte shared by the instructions,
    // not the opcode.
    auto one = [v](const char* tag) { return static_cast<uint8_t>(bytes_of(v, tag)[0]); };
    EXPECT_EQ(c.pd, one("PD"));
    EXPECT_EQ(c.np, one("Np"));
    EXPECT_EQ(c.pws_end, one("PwsK"));
    EXPECT_EQ(c.pbr, one("Pbr"));
    EXPECT_EQ(c.npp, one("Npp"));
    EXPECT_EQ(c.ppo, one("PPo"));
    EXPECT_EQ(c.ppwp, one("PPwp"));
    // The line end is compared with its constant, as the text of the K row is three bytes long in
    // table 1.
    EXPECT_EQ(c.k, kLineEnd);
    EXPECT_EQ(c.sep, one("sep"));
    EXPECT_EQ(c.instruction, one("Ozer"));
    EXPECT_EQ(c.cr, one("cr"));
  }
  // Fixed values back up the loop, which would still pass if the table and the control bytes
  // changed together.
  EXPECT_EQ(control_bytes(1).instruction, 0xAD);
  EXPECT_EQ(control_bytes(2).sep, 0xE1);
}

TEST(CompiledFormatInstructions, MnemonicsInOpcodeOrder) {
  // These pin names to opcodes. The loop below takes its names from the table itself, so it could
  // not notice two mnemonics that had changed places.
  const std::pair<int, const char*> anchors[] = {
      {0, "Ozer"}, {6, "Ofun"}, {27, "Ozlad"}, {48, "Oaryt"}, {65, "OzmT"}, {69, "Opetl"}, {92, "Ozdbm"}};
  for (auto [op, name] : anchors) EXPECT_EQ(mnemonic(op), name);
  for (int op = 0; op < kOpcodeCount; ++op) {
    EXPECT_EQ(tag_table(0)[static_cast<size_t>(kFirstInstructionRow + op)].kind, TagKind::Instruction);
    // Going from opcode to name and back to the row shows that no earlier row carries the same
    // name.
    EXPECT_EQ(find_tag(mnemonic(op)), kFirstInstructionRow + op);
    EXPECT_EQ(bytes_of(0, mnemonic(op)), b({0x9D, op}));
  }
  EXPECT_EQ(find_tag("Onie"), -1);
  EXPECT_EQ(tag_table(0)[kRowSep].kind, TagKind::Control);
}

TEST(CompiledFormatInstructions, OperandDescriptors) {
  struct Layout {
    OperandDescriptor d;
    std::vector<int> opcodes;
  };
  const Layout layouts[] = {
      {{1, 0, 1}, {7, 10, 28, 33, 51, 72}},
      {{2, 0, 0}, {6, 17, 19, 20, 21, 22, 24, 34, 36, 43, 54, 67, 79, 80, 82, 85, 89, 91}},
      {{2, 0, 1}, {3, 4, 5, 47, 53, 70, 71}},
      {{3, 0, 0}, {29, 38, 84, 87}},
      {{kCountedText, 1, 0}, {27, 60, 75}},
      {{kCountedText, 1, 1}, {35, 56, 66, 68}},
      {{kCountedText, 0, 0}, {37, 46, 55, 83, 86}},
      {{kListToK, 0, 0}, {48, 65, 81}},
      // The one-byte instructions, as listed on their own.
      {{1, 0, 0}, {0,  1,  2,  8,  9,  11, 12, 13, 14, 15, 16, 18, 23, 25, 26, 30, 31, 32, 39, 40,
                   41, 42, 44, 45, 49, 50, 52, 57, 58, 59, 61, 62, 63, 64, 69, 73, 74, 76, 77, 78,
                   88, 90, 92}},
  };
  std::set<int> seen;
  for (const auto& l : layouts)
    for (int op : l.opcodes) {
      // A false second means the opcode stands in two layouts.
      EXPECT_TRUE(seen.insert(op).second) << op;
      const OperandDescriptor& d = operand_descriptor(op);
      EXPECT_EQ(d.kind, l.d.kind) << op;
      EXPECT_EQ(d.fixed, l.d.fixed) << op;
      EXPECT_EQ(d.conditional, l.d.conditional) << op;
    }
  // With repeats ruled out above, the size shows that the lists cover as many opcodes as exist. A
  // new opcode fails here until it is given a layout.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kOpcodeCount));
}

TEST(CompiledFormatFile, Header) {
  EXPECT_EQ(pack_header(0), (std::array<uint8_t, 2>{0xFF, '4'}));
  EXPECT_EQ(pack_header(1), (std::array<uint8_t, 2>{0xFF, '5'}));
  // The digit is not simply '4' plus the variant: variant 2 writes '7', because '6' reads back as
  // variant 0 with code page 2.
  EXPECT_EQ(pack_header(2), (std::array<uint8_t, 2>{0xFF, '7'}));
  EXPECT_EQ(variant_for_argument(1), 1);
  EXPECT_EQ(variant_for_argument(2), 2);
  // Any argument other than 1 or 2 tried here, negative included, falls back to variant 0.
  EXPECT_EQ(variant_for_argument(0), 0);
  EXPECT_EQ(variant_for_argument(3), 0);
  EXPECT_EQ(variant_for_argument(-1), 0);

  struct Case {
    std::string bytes;
    HeaderStatus status;
    int variant, code_page;
  };
  // The literals are split after \xFF because a hex escape takes in every hex digit that follows,
  // so "\xFF4" would be a single escape too large for a char. The variant and code page in the
  // failing rows are fillers.
  const Case cases[] = {
      {"\xFF" "4", HeaderStatus::Ok, 0, 0},
      {"\xFF" "5", HeaderStatus::Ok, 1, 1},
      {"\xFF" "6", HeaderStatus::Ok, 0, 2},  // ISO 8859-2 reads with table 1
      {"\xFF" "7", HeaderStatus::Ok, 2, 3},
      {"\xFE" "4", HeaderStatus::NotCurrentKind, 0, 0},
      {"", HeaderStatus::NotCurrentKind, 0, 0},
      {"\xFF", HeaderStatus::NotDigit, 0, 0},
      {"\xFF" "x", HeaderStatus::NotDigit, 0, 0},
      {"\xFF" "3", HeaderStatus::UnknownDigit, 0, 0},
      {"\xFF" "8", HeaderStatus::UnknownDigit, 0, 0},
  };
  for (const auto& c : cases) {
    FormatHeader h;
    // The length goes along with the pointer, so empty and one-byte input can be told apart: the
    // first is not of the current kind, the second lacks its digit.
    auto s = unpack_header(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), h);
    EXPECT_EQ(s, c.status) << c.bytes;
    // The header fields are compared only after Ok; for the other results the test demands nothing
    // of them.
    if (s == HeaderStatus::Ok) {
      EXPECT_EQ(h.variant, c.variant) << c.bytes;
      EXPECT_EQ(h.code_page, c.code_page) << c.bytes;
    }
  }
}

TEST(CompiledFormatFile, PrinterCodesAndName) {
  for (const char* code : {"X1", "X2", "EP", "TX", "CI", "EQ"}) EXPECT_TRUE(is_printer_code(code)) << code;
  // The refused codes cover lower case, swapped characters, lengths of 0, 1 and 3, and
  // two-character codes that are not in the list.
  for (const char* code : {"tx", "PT", "1X", "X", "", "TXC", "XX"}) EXPECT_FALSE(is_printer_code(code)) << code;
  EXPECT_EQ(format_file_name("TX", "FF99"), "OPTXFF99.TTT");
  EXPECT_EQ(format_file_name("EP", "KART"), "OPEPKART.TTT");
}

TEST(CompiledFormatFile, ValuesAndTheEscapeByte) {
  struct Case {
    uint32_t value;
    bool raw;
    std::string bytes;
  };
  // Values up to 128 take one byte. Larger ones become EF and the value less 128: 200 - 128 = 72,
  // which is 0x48, and 255 gives 0x7F. With raw set, 200 is written as the single byte C8.
  const Case cases[] = {
      {0, false, b({0x00})},    {128, false, b({0x80})}, {129, false, b({0xEF, 0x01})},
      {200, false, b({0xEF, 0x48})}, {255, false, b({0xEF, 0x7F})}, {200, true, b({0xC8})},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, because append_value adds to what is already there.
    std::string out;
    append_value(out, c.value, c.raw);
    EXPECT_EQ(out, c.bytes) << c.value << " raw " << c.raw;
  }
}

}  // namespace compiled_format_test
