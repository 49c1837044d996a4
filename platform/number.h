// Numbers read from outside inputs: typed answers, parameter and settings
// files, option blocks, lists, logs read back, command lines, key names.
// Decimal unless a format writes its numbers in another base (octal flags,
// hexadecimal bytes): number_digits_in.
//
// One reader for all of them, so that no number wraps, none is cut to a
// bound without a word, and a sign is never read where the field has no
// negative values:
// - number_digits reads the run of digits at the start of a text (the
//   formats that run a number into the text after it: "s120", "12, 13",
//   "5/2");
// - number_field reads a field that is a number and nothing else;
// - DigitRun takes a run of digits one at a time, for a reader of a stream
//   (a list file read byte by byte) that holds no text of the run;
// - number_then_digit adds one typed digit to the number typed before it.
// Both read a run of any length whole: a run past the field's range is
// refused, never taken for its first digits or for the bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat {

// The results of both readers.
constexpr int kNumberRead = 1;      // *value holds the number
constexpr int kNumberNone = 0;      // no digit there (*value 0)
constexpr int kNumberRefused = -1;  // out of the range, or not a number (*value 0)

// The run of decimal digits at the start of text (no sign, no blank before
// it), its value into *value when it is at most max (max >= 0).
// kNumberRead; kNumberNone when text does not start with a digit;
// kNumberRefused when the run's value passes max.  *used, when given: the
// digits the run holds (also when refused), so that the caller can go on
// behind it.
int number_digits(std::string_view text, int64_t max, int64_t* value, size_t* used = nullptr);
// The same into an int32_t (max at most INT32_MAX).
int number_digits(std::string_view text, int32_t max, int32_t* value, size_t* used = nullptr);
// The same rule in base 2 to 16: the run of the base's digits ('0'-'9',
// then 'a'-'f' or 'A'-'F'); no prefix ("0x") and no sign is read.
int number_digits_in(std::string_view text, int base, int64_t max, int64_t* value, size_t* used = nullptr);

// The value of c as a digit of base (2 to 16); -1 when it is none.
constexpr int digit_value(char c, int base) {
  const int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
  return d < base ? d : -1;
}

// A run of decimal digits taken one at a time, by the rule of
// number_digits: its value while it is at most max, and refused (never
// wrapped, never cut to the bound) once it passes it.
class DigitRun {
 public:
  explicit DigitRun(int64_t max, int base = 10)
      : base_(base), whole_(max / base), rest_(static_cast<int>(max % base)) {}
  // One more digit of the base ('0' to '9' in base 10).
  void add(char digit) {
    ++digits_;
    if (over_) return;
    const int d = digit_value(digit, base_);
    if (value_ > whole_ || (value_ == whole_ && d > rest_)) over_ = true;
    else value_ = value_ * base_ + d;
  }
  // The digits taken so far.
  size_t digits() const { return digits_; }
  // kNumberRead (*value), kNumberNone (no digit) or kNumberRefused.
  int result(int64_t* value) const;
  int result(int32_t* value) const;

 private:
  int base_;
  int64_t whole_;  // max / base: a value past it takes no more digits
  int rest_;       // max % base: the last digit a value of whole_ takes
  int64_t value_ = 0;
  size_t digits_ = 0;
  bool over_ = false;
};

// A number typed a digit at a time (a list position chosen by its digits):
// value (0 or more) with one more decimal digit typed behind it, by the
// rule of number_digits: kNumberRead (*result) while it is at most max,
// kNumberRefused past it (never wrapped), kNumberNone when digit is no
// digit (*result 0 for both).
int number_then_digit(int64_t value, char digit, int64_t max, int64_t* result);

// A field that holds one number: blanks before and after it are passed
// over; a '-' before the digits is read only where the range has negative
// values (low < 0), and '+' nowhere; the digits are read whole
// (number_digits) and the value taken when it lies from low to high.
// kNumberRead; kNumberNone for a field of blanks or nothing;
// kNumberRefused for anything else (a sign where none may stand, a letter,
// a blank inside, a value outside the range).
int number_field(std::string_view text, int64_t low, int64_t high, int64_t* value);
// The same into an int32_t (the range within int32_t).
int number_field(std::string_view text, int32_t low, int32_t high, int32_t* value);

}  // namespace plat
