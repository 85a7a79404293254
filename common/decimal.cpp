#include "decimal.hpp"

#include <cmath>
#include <cstdlib>

#include "processor.hpp"

namespace console::decimal {

namespace {

// A positive float, or zero, or the infinity just past the largest: m * 2^e, with m from 2^23 to
// 2^24 - 1 for a normal float, below 2^23 with e = -149 for a subnormal one or zero, and
// (2^23, 105) for the infinity.
struct Binary {
  std::uint32_t m;
  int e;
};

constexpr std::uint32_t kHidden = 1U << 23;
constexpr int kLeastExponent = -149;
constexpr int kInfinityExponent = 105;

Binary binaryOf(float value) {
  const auto bits = processor::bitCast<std::uint32_t>(value);
  const int biased = static_cast<int>(bits >> 23);
  const std::uint32_t fraction = bits & (kHidden - 1);
  if (biased == 0) return {fraction, kLeastExponent};
  if (biased == 255) return {kHidden, kInfinityExponent};
  return {fraction | kHidden, biased - 150};
}

float floatOf(Binary b) {
  if (b.m < kHidden) return processor::bitCast<float>(b.m);  // subnormal or zero
  return processor::bitCast<float>(static_cast<std::uint32_t>(b.e + 150) << 23 |
                                   (b.m & (kHidden - 1)));
}

Binary next(Binary b) {
  if (++b.m == 2 * kHidden) return {kHidden, b.e + 1};
  return b;
}

Binary previous(Binary b) {
  if (b.m == kHidden && b.e > kLeastExponent) return {2 * kHidden - 1, b.e - 1};
  return {b.m - 1, b.e};
}

// 2^n as a double, for n from -1022 to 1023.
double powerOfTwo(int n) {
  return processor::bitCast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

// The midpoint between b and the float after it, (2m + 1) * 2^(e - 1), exactly.
double midpointAbove(Binary b) {
  return static_cast<double>(2 * b.m + 1) * powerOfTwo(b.e - 1);
}

// y * 10^n for n from -64 to 38, with at most three roundings: one step of up to 10^22 for n
// from -22 to 22, and one more for each 22 beyond.
double timesPowerOfTen(double y, std::int64_t n) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (n >= 0) {
    if (n > 22) {
      y *= 1e22;
      n -= 22;
    }
    return y * kPowers[n];
  }
  for (n = -n; n > 22; n -= 22) y /= 1e22;
  return y / kPowers[n];
}

// A whole number of up to kLimbs * 32 bits, enough for every comparison made here (about 410
// bits at most: decimal.md).
class Big {
 public:
  explicit Big(std::uint32_t value) : limbs_{value}, size_(1) {}

  void multiplyAdd(std::uint32_t factor, std::uint32_t add) {
    std::uint64_t carry = add;
    for (int i = 0; i < size_; ++i) {
      carry += std::uint64_t{limbs_[i]} * factor;
      limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) push(static_cast<std::uint32_t>(carry));
  }

  void multiplyByPowerOfFive(std::int64_t n) {
    static constexpr std::uint32_t kPowers[] = {1,       5,        25,        125,       625,
                                                3125,    15625,    78125,     390625,    1953125,
                                                9765625, 48828125, 244140625, 1220703125};
    for (; n >= 13; n -= 13) multiplyAdd(kPowers[13], 0);
    multiplyAdd(kPowers[n], 0);
  }

  void shiftLeft(std::int64_t bits) {
    const auto words = static_cast<int>(bits / 32);
    const int rest = static_cast<int>(bits % 32);
    if (rest != 0) {
      std::uint32_t carry = 0;
      for (int i = 0; i < size_; ++i) {
        const std::uint32_t limb = limbs_[i];
        limbs_[i] = limb << rest | carry;
        carry = limb >> (32 - rest);
      }
      if (carry != 0) push(carry);
    }
    if (words == 0) return;
    if (size_ + words > kLimbs) std::abort();  // beyond what any decimal here needs
    for (int i = size_ - 1; i >= 0; --i) limbs_[i + words] = limbs_[i];
    for (int i = 0; i < words; ++i) limbs_[i] = 0;
    size_ += words;
  }

  // Negative, zero or positive as a < b, a == b, a > b.
  friend int compare(const Big& a, const Big& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr int kLimbs = 40;

  void push(std::uint32_t limb) {
    if (size_ == kLimbs) std::abort();  // beyond what any decimal here needs
    limbs_[size_++] = limb;
  }

  std::uint32_t limbs_[kLimbs];
  int size_;
};

// The kept digits (and a 1 after them for digits dropped that are not all zero) times 10^scale,
// against the midpoint (2m + 1) * 2^(e - 1) above b, exactly: negative, zero or positive as the
// number is below, at or above it.
int compareWithMidpointExactly(const unsigned char* kept, int count, bool droppedNonZero,
                               std::int64_t scale, Binary b) {
  Big digits(0);
  for (int i = 0; i < count; i += 9) {
    std::uint32_t chunk = 0;
    std::uint32_t power = 1;
    for (int k = i; k < count && k < i + 9; ++k) {
      chunk = chunk * 10 + kept[k];
      power *= 10;
    }
    digits.multiplyAdd(power, chunk);
  }
  if (droppedNonZero) {
    digits.multiplyAdd(10, 1);
    --scale;
  }
  // digits * 5^q * 2^q against (2m + 1) * 2^(e - 1); for q < 0 both are multiplied by 10^-q.
  Big midpoint(2 * b.m + 1);
  std::int64_t twos = 0;
  std::int64_t midpointTwos = b.e - 1;
  if (scale >= 0) {
    digits.multiplyByPowerOfFive(scale);
    twos = scale;
  } else {
    midpoint.multiplyByPowerOfFive(-scale);
    midpointTwos -= scale;
  }
  const std::int64_t common = twos < midpointTwos ? twos : midpointTwos;
  digits.shiftLeft(twos - common);
  midpoint.shiftLeft(midpointTwos - common);
  return compare(digits, midpoint);
}

// From the float nearest the estimate, one float up or down while the number lies past the
// midpoint on that side (`side(b)` compares it with the midpoint above b); at a midpoint, the
// float with the even mantissa.
template <typename Side>
Binary nearestFloat(double estimate, Side side) {
  Binary b = estimate < 0x1p128 ? binaryOf(static_cast<float>(estimate))
                                : Binary{kHidden, kInfinityExponent};
  bool up = false;
  while (b.e < kInfinityExponent) {
    const int above = side(b);
    if (above < 0 || (above == 0 && (b.m & 1) == 0)) break;
    b = next(b);
    up = true;
  }
  while (!up && (b.m != 0 || b.e != kLeastExponent)) {
    const Binary below = previous(b);
    const int above = side(below);
    if (above > 0 || (above == 0 && (b.m & 1) == 0)) break;
    b = below;
  }
  return b;
}

}  // namespace

void Number::digit(int value, bool afterPoint) {
  if (count_ == 0 && value == 0) {  // a leading zero
    scale_ -= afterPoint ? 1 : 0;
    return;
  }
  if (count_ < kKept) {
    digits_[count_++] = static_cast<unsigned char>(value);
    scale_ -= afterPoint ? 1 : 0;
  } else {
    droppedNonZero_ = droppedNonZero_ || value != 0;
    scale_ += afterPoint ? 0 : 1;
  }
}

void Number::exponentDigit(int value) {
  // Past 10^15 every exponent gives the same: no float, or zero.
  constexpr std::int64_t kEnough = 1'000'000'000'000'000;
  exponent_ = exponent_ >= kEnough ? kEnough : exponent_ * 10 + value;
}

bool Number::toFloat(bool negative, float& value) const {
  const float sign = negative ? -1.0F : 1.0F;
  const std::int64_t scale = scale_ + (exponentNegative_ ? -exponent_ : exponent_);
  // The decimal exponent of the first significant digit.
  const std::int64_t leading = count_ - 1 + scale;
  // Below 10^-46, less than half the least float (2^-150, about 7.0e-46): zero.
  if (count_ == 0 || leading < -46) {
    value = sign * 0.0F;
    return true;
  }
  if (leading > 38) return false;  // 10^39 and more

  // The estimate, from the first 19 digits: within 2^-50 of the value, relatively (four
  // roundings and the digits after the 19th; decimal.md).
  const int first = count_ < 19 ? count_ : 19;
  std::uint64_t head = 0;
  for (int i = 0; i < first; ++i) head = head * 10 + digits_[i];
  const double estimate = timesPowerOfTen(static_cast<double>(head), leading - (first - 1));

  // Against the midpoint above a float: the estimate decides where it lies farther from it than
  // the margin, 2^-45 of it, which is 32 times the estimate's error, so that the argument does not
  // rest on the last bit of that bound; exact arithmetic decides where it does not. The midpoint
  // and the margin are exact doubles, and rounding the difference cannot carry it past the margin.
  const Binary nearest = nearestFloat(estimate, [&](Binary b) {
    const double midpoint = midpointAbove(b);
    if (std::fabs(estimate - midpoint) > midpoint * 0x1p-45) return estimate < midpoint ? -1 : 1;
    return compareWithMidpointExactly(digits_, count_, droppedNonZero_, scale, b);
  });
  if (nearest.e >= kInfinityExponent) return false;
  value = sign * floatOf(nearest);
  return true;
}

}  // namespace console::decimal
