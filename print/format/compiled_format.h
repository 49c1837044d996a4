// CompiledFormat: the binary print format that HOLT writes and QELD reads.
//
// A compiled format is a file named "OP" + printer code + format name +
// ".TTT".  Its first byte is 255, its second the type digit of the code
// variant ("4", "5" or "7"); the rest is one byte stream of literal text,
// control bytes standing for the tags of the source language, O-instructions
// with their operands and bytes written from numeric tags.
//
// The control bytes of the first tag table collide with Polish letters of
// some code pages, so there are three tables, one per code variant; the
// second and third move the colliding bytes.  Everything both programs need
// to agree on lives here: the tag tables, the structural bytes by variant,
// the O-instruction mnemonics and operand layouts, the printer codes, the
// file name, the two header bytes and the escape byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qelfmt {

// ---- Code variants ---------------------------------------------------------

// Variant 0 suits Mazovia (type digit "4"), 1 IBM Latin 2 ("5"), 2 Windows
// 1250 ("7").  The digit "6" (ISO 8859-2) is read with table 1 but never
// written.
inline constexpr int kVariantCount = 3;

// The compiler's variant argument: 1 and 2 select tables 2 and 3, any other
// value table 1.
int variant_for_argument(int32_t argument);
// The type digit written for a variant.
char type_digit(int variant);

// ---- Header ----------------------------------------------------------------

inline constexpr uint8_t kFormatMark = 0xFF;   // byte 0: a format of the current kind
inline constexpr size_t kHeaderSize = 2;

// The two header bytes of a compiled format of a variant: 255 and its type
// digit.
std::array<uint8_t, kHeaderSize> pack_header(int variant);

enum class HeaderStatus {
  Ok,
  NotCurrentKind,  // byte 0 is not 255
  NotDigit,        // byte 1 is not a digit
  UnknownDigit,    // a digit other than 4 to 7
};

struct FormatHeader {
  char digit = 0;
  int variant = 0;    // the tag table the format was compiled with
  int code_page = 0;  // the text code page: digit - '4' (0 Mazovia ... 3 Windows 1250)
};

// Reads the two leading bytes (fewer than two bytes count as a wrong mark).
HeaderStatus unpack_header(const uint8_t* bytes, size_t size, FormatHeader& header);

// ---- Printer codes and the file name --------------------------------------

struct PrinterCode {
  std::string_view code;     // two letters, as in the file name
  std::string_view section;  // the source section of its own ("" when none)
};

// The printer codes are "X1", "X2", "EP", "TX", "CI", "EQ"; the default one.
inline constexpr std::string_view kDefaultPrinter = "TX";
// True for one of the six codes (exact, upper case).
bool is_printer_code(std::string_view code);
// "OP" + printer + name + ".TTT".
std::string format_file_name(std::string_view printer, std::string_view name);

// ---- Single bytes shared by every variant ---------------------------------

inline constexpr uint8_t kEscape = 0xEF;           // next byte stands for its value + 128
inline constexpr uint8_t kPrinterSequence = 0xED;  // a printer sequence: 0xED and one byte
inline constexpr uint8_t kLineFeed = 0xB0;         // "mlf": LF in the print file
inline constexpr uint8_t kSpace = 0xB1;            // "msp": a blank
inline constexpr uint8_t kLineEnd = 0x99;          // the first byte of "K" in every variant

// Appends a value of 0 to 255 as the compiler writes it: above 128 as the
// escape byte and value - 128 unless raw is asked for, else as one byte (only
// the low eight bits of larger values).
void append_value(std::string& out, uint32_t value, bool raw);

// ---- Tag tables -------------------------------------------------------------

// Rows 0 to 23: the structural tags in this order.
enum StructuralRow : int {
  kRowPD = 0, kRowNp, kRowPob, kRowPo, kRowPjI, kRowPjK, kRowPwpI, kRowPwpK,
  kRowPwsI, kRowPwsK, kRowPwoI, kRowPwoK, kRowPbr, kRowNpp, kRowPPo, kRowPPj,
  kRowPPwp, kRowPPws, kRowPPwo, kRowPPbr, kRowKD, kRowEP, kRowK, kRowDpp,
};
inline constexpr int kStructuralRows = 24;
inline constexpr int kOpcodeCount = 93;
inline constexpr int kFirstInstructionRow = kStructuralRows;               // "Ozer"
inline constexpr int kRowSep = kFirstInstructionRow + kOpcodeCount;        // 117
inline constexpr int kRowBpp = kRowSep + 1;
inline constexpr int kRowEl = kRowSep + 2;
inline constexpr int kRowFi = kRowSep + 3;

enum class TagKind : uint8_t {
  Structural,       // rows 0 to 23
  Instruction,      // an O-instruction mnemonic: prefix and opcode
  Control,          // "sep", "Bpp", "el", "fi"
  PrinterSequence,  // 0xED and one byte
  Single,           // the single-byte tags and "crlf"
  Section,          // a printer-section name: writes nothing
  End,              // the end row "xxxx"
};

struct TagRow {
  std::string_view name;
  TagKind kind;
  uint8_t length;  // bytes written (0 to 3)
  std::array<uint8_t, 3> bytes;

  std::string_view text() const {
    return {reinterpret_cast<const char*>(bytes.data()), length};
  }
};

// The whole table of a variant, the end row included as its last row.  The
// names are the same in all three; only some byte strings differ.
std::span<const TagRow> tag_table(int variant);
// Rows before the end row.
int tag_row_count();
// Exact, case-sensitive look-up; the first match wins.  -1 when absent.
int find_tag(std::string_view name);
// The printer code whose section a section row names ("" for "^").
std::string_view section_printer(std::string_view section_name);

// ---- Structural bytes of a variant ----------------------------------------

struct ControlBytes {
  uint8_t pd, np, pob, po;
  uint8_t pj_begin, pj_end, pwp_begin, pwp_end, pws_begin, pws_end, pwo_begin, pwo_end, pbr;
  uint8_t npp, ppo, ppj, ppwp, ppws, ppwo, ppbr;
  uint8_t kd, ep, k, dpp;
  uint8_t sep, bpp, el, fi;
  uint8_t instruction;  // the O-instruction prefix
  uint8_t cr;           // "mcr": CR in the print file
};

// The structural bytes of a variant (table 1 for a variant out of range).
const ControlBytes& control_bytes(int variant);

// ---- O-instructions --------------------------------------------------------

inline constexpr uint8_t kCountedText = 0x63;  // 'c'
inline constexpr uint8_t kListToK = 0x62;      // 'b': bytes up to the first letter "K"
inline constexpr uint8_t kListEnd = 0x4B;      // 'K'

struct OperandDescriptor {
  uint8_t kind;         // 1 to 3 operand bytes, kCountedText or kListToK
  uint8_t fixed;        // counted text: fixed bytes before the length byte (0 or 1)
  uint8_t conditional;  // 1 when a "sep" later in the line closes it
};

// opcode 0 to 92.
const OperandDescriptor& operand_descriptor(int opcode);

// ---- Descriptors -----------------------------------------------------------

// The text between "Np" or "Npp" and its "K" is at most this long.
inline constexpr int kMaxDescriptorText = 18;
// Field names that stand for a missing field and for any field / subfield.
inline constexpr std::string_view kMissingField = "@brak@";
inline constexpr std::string_view kAnyElement = "@kazde@";

}  // namespace qelfmt
