// Decimal numbers of any length to floats, rounded to nearest with ties to even, in this
// project's own code, so that every platform reads the same float whatever its C library does.
//
// The digits are taken one at a time as the reader meets them. Only the first kKept significant
// digits are kept, and whether any digit after them is not zero: a midpoint between two floats
// has at most 113 significant digits, so none lies strictly between the kept digits and the next
// number of as many digits, and the rest cannot change the result.
//
// The value is first estimated in double precision from its first 19 digits. That estimate is
// within 2^-50 of the value, relatively, so where it lies farther than a margin of 2^-45 (32 times
// that) from a midpoint beside the nearest float, it decides; otherwise the value is compared with
// the midpoint exactly, in big-integer arithmetic. The argument for each step, with the error
// budget of the estimate and the reason for the margin, is in decimal.md.
#pragma once

#include <cstdint>

namespace console::decimal {

class Number {
 public:
  // A digit of the number, before or after its decimal point.
  void digit(int value, bool afterPoint);
  // A digit of its exponent (of ten), and the exponent's sign.
  void exponentDigit(int value);
  void negativeExponent() { exponentNegative_ = true; }

  // The float nearest to the number (with its sign); false when that is beyond the largest
  // float. Too small a magnitude rounds to a subnormal float or to zero, of the number's sign.
  bool toFloat(bool negative, float& value) const;

  static constexpr int kKept = 120;

 private:
  unsigned char digits_[kKept] = {};  // the significant digits kept, the first not zero
  int count_ = 0;
  bool droppedNonZero_ = false;  // a digit after those kept is not zero
  // The value is the kept digits, as a whole number, times 10^(scale_ +- exponent_).
  std::int64_t scale_ = 0;
  std::int64_t exponent_ = 0;
  bool exponentNegative_ = false;
};

}  // namespace console::decimal
