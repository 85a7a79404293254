// complex-array: reads an array of complex numbers with whole-number parts, from the keyboard
// or a data file, and writes their sum and their product in the form a+bi.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue.hpp"
#include "options.hpp"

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

// Writes the number as a+bi at `to`, which has room for kMaxKomplexText bytes; a negative
// imaginary part brings its own minus sign. A part whose text the reader kept (`textA`,
// `textB`) is copied as it was read.
constexpr std::size_t kMaxKomplexText = 2 * console::kMaxNumberText + 2;
char* PutNumber(char* to, Komplex z, console::ReadText textA = {}, console::ReadText textB = {}) {
  to = console::putNumber(to, GetA(z), textA);
  *to = '+';  // kept unless the imaginary part is negative
  to += !(0 > GetB(z));
  to = console::putNumber(to, GetB(z), textB);
  *to++ = 'i';
  return to;
}

// Writes the number as a+bi to standard output.
void GetNumber(Komplex z) {
  out.commit(PutNumber(out.reserve(kMaxKomplexText), z));
}

namespace {

constexpr std::string_view kTooFew = "HIBA: Legalabb 1 elem kell!";
constexpr console::CountMessages kCounts = {.tooFew = kTooFew, .tooFewInFile = kTooFew};

// The sum and the product of the numbers read so far, taken in the order they are read.
struct Totals {
  Komplex sum;
  Komplex product;
  bool empty = true;

  void add(const Komplex& z) {
    sum = empty ? z : sum + z;
    product = empty ? z : product * z;
    empty = false;
  }
};

Totals readKeyboard() {
  out << "Tomb elemszama: ";
  const std::int32_t count = console::askCount(kCounts);
  Totals totals;
  for (std::int32_t i = 0; i < count; ++i) {
    Komplex z;
    out << i + 1 << ". szam valos resze: ";
    z.SetA(console::askInt());
    out << i + 1 << ". szam kepzetes resze: ";
    z.SetB(console::askInt());
    totals.add(z);
  }
  return totals;
}

// Each number read is echoed on a line of its own.
Totals readDataFile() {
  console::DataFile file = console::askDataFile();
  const std::int32_t count = file.readInt();
  if (count < 1) console::fail(kCounts.tooFewInFile);
  Totals totals;
  using Part = console::NumberRead<std::int32_t>;
  file.readEach<std::int32_t, 2, true>(count, [&](const Part& a, const Part& b) {
    Komplex z;
    z.SetA(a.value);
    z.SetB(b.value);
    char* line = PutNumber(out.reserve(kMaxKomplexText + 1), z, a.text, b.text);
    *line++ = '\n';
    out.commit(line);
    totals.add(z);
  });
  return totals;
}

void dialogue() {
  do {
    out << "KOMPLEX SZAMOK KEPZESE\n"
        << "Feldolgozas:\n";
    const Totals totals = console::chooseDataFile("Valasztas: ") ? readDataFile() : readKeyboard();
    out << "EREDMENYEK:\n"
        << "Tomb-osszeg: ";
    GetNumber(totals.sum);
    out << "\nTomb-szorzat: ";
    GetNumber(totals.product);
    out << '\n';
  } while (console::askRestart("Ujrainditas (I/N): "));
}

}  // namespace

constexpr console::About kAbout = {
    .name = "complex-array",
    .description =
        "Egesz reszu komplex szamok tombjet olvassa be a billentyuzetrol vagy egy\n"
        "adatfajlbol, es kiirja az osszeguket es a szorzatukat a+bi alakban.\n",
    .dataFile =
        "Adatfajl: egyszeru szoveg, a szamokat barmilyen ures hely valasztja el. Elol\n"
        "az elemek szama (legalabb 1), utana minden elem valos, majd kepzetes resze, mind\n"
        "32 bites egesz szam.\n",
    .counts = kCounts,
};

int main(int argc, char* argv[]) {
  return console::run(argc, argv, kAbout, dialogue);
}
