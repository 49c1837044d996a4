/*
 * Turns digit text into bounded integers, with a status that tells a number from no digits and
 * from a refusal. The run readers feed characters to a DigitRun, which tests the bound before each
 * digit is added, and number_field puts blanks, sign and range around such a run. The output is
 * zero unless the status is kNumberRead, so zero alone proves nothing.
 */
#include "platform/number.h"

namespace plat {

int DigitRun::result(int64_t* value) const {
  *value = 0;
  if (digits_ == 0) return kNumberNone;
  if (over_) return kNumberRefused;
  *value = value_;
  return kNumberRead;
}

// The narrowing keeps the value only if the run was built with a max within int32_t.
int DigitRun::result(int32_t* value) const {
  int64_t v = 0;
  const int r = result(&v);
  *value = static_cast<int32_t>(v);
  return r;
}

int number_digits(std::string_view text, int64_t max, int64_t* value, size_t* used) {
  return number_digits_in(text, 10, max, value, used);
}

int number_digits_in(std::string_view text, int base, int64_t max, int64_t* value, size_t* used) {
  DigitRun run(max, base);
  // Held once past the bound: later digits change nothing, and the value
  // never wraps.
  for (size_t n = 0; n < text.size() && digit_value(text[n], base) >= 0; ++n) run.add(text[n]);
  if (used) *used = run.digits();
  return run.result(value);
}

int number_digits(std::string_view text, int32_t max, int32_t* value, size_t* used) {
  int64_t v = 0;
  const int r = number_digits(text, static_cast<int64_t>(max), &v, used);
  *value = static_cast<int32_t>(v);
  return r;
}

int number_then_digit(int64_t value, char digit, int64_t max, int64_t* result) {
  *result = 0;
  const int d = digit_value(digit, 10);
  if (d < 0) return kNumberNone;
  // The bound is tested before multiplying, so nothing overflows: with max 25, value 2 takes 5 but
  // not 6, as (25 - 6) / 10 is 1. The test max < d is needed because a negative difference would
  // divide to 0 and let value 0 through.
  if (value < 0 || max < d || value > (max - d) / 10) return kNumberRefused;
  *result = value * 10 + d;
  return kNumberRead;
}

int number_field(std::string_view text, int64_t low, int64_t high, int64_t* value) {
  *value = 0;
  size_t at = 0, end = text.size();
  while (at < end && text[at] == ' ') ++at;
  while (end > at && text[end - 1] == ' ') --end;
  if (at == end) return kNumberNone;
  const bool negative = text[at] == '-';
  if (negative) {
    // Even "-0" is refused here.
    if (low >= 0) return kNumberRefused;
    ++at;
  }
  // The magnitude read up to the end of the range on the side of the sign:
  // one more than INT64_MAX is no magnitude of an int64_t's range.
  const int64_t reach = negative ? (low == INT64_MIN ? INT64_MAX : -low) : high;
  // Only an unsigned text with a negative high gets here.
  if (reach < 0) return kNumberRefused;
  int64_t magnitude = 0;
  size_t used = 0;
  const int r = number_digits(text.substr(at, end - at), reach, &magnitude, &used);
  // A lone "-" reads no digit, and "12 3" stops at used 2, short of the end.
  if (r != kNumberRead || at + used != end) return kNumberRefused;
  const int64_t v = negative ? -magnitude : magnitude;
  // The reach bounded one side only: in -10 to -5, "-3" passes it but lies above high.
  if (v < low || v > high) return kNumberRefused;
  *value = v;
  return kNumberRead;
}

int number_field(std::string_view text, int32_t low, int32_t high, int32_t* value) {
  int64_t v = 0;
  const int r = number_field(text, static_cast<int64_t>(low), static_cast<int64_t>(high), &v);
  *value = static_cast<int32_t>(v);
  return r;
}

}  // namespace plat
