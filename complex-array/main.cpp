// complex-array: reads an array of complex numbers with whole-number parts, from the keyboard
// or a data file, and writes their sum and their product in the form a+bi.
#include <cstdint>
#include <deque>
#include <iterator>
#include <string_view>

#include "dialogue.hpp"

using console::out;

// One complex number a + bi, held as two doubles.
class Komplex {
 public:
  Komplex() = default;
  void SetA(double a) { a_ = a; }
  void SetB(double b) { b_ = b; }

 private:
  double a_ = 0.0;
  double b_ = 0.0;

  friend double GetA(Komplex z);
  friend double GetB(Komplex z);
  friend Komplex operator+(const Komplex& x, const Komplex& y);
  friend Komplex operator*(const Komplex& x, const Komplex& y);
};

double GetA(Komplex z) {
  return z.a_;
}

double GetB(Komplex z) {
  return z.b_;
}

Komplex operator+(const Komplex& x, const Komplex& y) {
  Komplex sum;
  sum.a_ = x.a_ + y.a_;
  sum.b_ = x.b_ + y.b_;
  return sum;
}

Komplex operator*(const Komplex& x, const Komplex& y) {
  Komplex product;
  product.a_ = x.a_ * y.a_ - x.b_ * y.b_;
  product.b_ = x.a_ * y.b_ + y.a_ * x.b_;
  return product;
}

// Writes the number as a+bi; a negative imaginary part brings its own minus sign.
void GetNumber(Komplex z) {
  out << GetA(z);
  if (!(0 > GetB(z))) out << '+';
  out << GetB(z) << 'i';
}

namespace {

constexpr std::string_view kTooFew = "HIBA: Legalabb 1 elem kell!";

using Array = std::deque<Komplex>;  // grows with the elements actually read

Array readKeyboard() {
  out << "Tomb elemszama: ";
  const std::int32_t count = console::askInt();
  if (count < 1) console::fail(kTooFew);
  Array numbers;
  for (std::int32_t i = 0; i < count; ++i) {
    Komplex z;
    out << i + 1 << ". szam valos resze: ";
    z.SetA(console::askInt());
    out << i + 1 << ". szam kepzetes resze: ";
    z.SetB(console::askInt());
    numbers.push_back(z);
  }
  return numbers;
}

Array readDataFile() {
  console::DataFile file = console::askDataFile();
  const std::int32_t count = file.readInt();
  if (count < 1) console::fail(kTooFew);
  Array numbers;
  for (std::int32_t i = 0; i < count; ++i) {
    Komplex z;
    z.SetA(file.readInt());
    z.SetB(file.readInt());
    numbers.push_back(z);
    GetNumber(z);
    out << '\n';
  }
  return numbers;
}

void dialogue() {
  do {
    out << "KOMPLEX SZAMOK KEPZESE\n"
        << "Feldolgozas:\n";
    const Array numbers = console::chooseDataFile("Valasztas: ") ? readDataFile() : readKeyboard();

    Komplex sum = numbers.front();
    Komplex product = numbers.front();
    for (auto z = std::next(numbers.begin()); z != numbers.end(); ++z) {
      sum = sum + *z;
      product = product * *z;
    }

    out << "EREDMENYEK:\n"
        << "Tomb-osszeg: ";
    GetNumber(sum);
    out << "\nTomb-szorzat: ";
    GetNumber(product);
    out << '\n';
  } while (console::askRestart("Ujrainditas (I/N): "));
}

}  // namespace

int main() {
  return console::run(dialogue);
}
