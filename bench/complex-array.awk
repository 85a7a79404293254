# What complex-array writes for the answers "f FILE n", from FILE alone.
function num(x,  s) {
  s = sprintf("%g", x)  # mawk has no NaN test of its own, and writes -nan and -0
  if (s ~ /nan/) return "nan"
  return s == "-0" ? "0" : s
}
function text(a, b) { return num(a) ((0 > b) ? "" : "+") num(b) "i" }
BEGIN {
  RS = "^$"  # the whole file as one record, split on any whitespace
  printf "KOMPLEX SZAMOK KEPZESE\nFeldolgozas:\nFajlbol [F]\nBillentyurol [B]\nValasztas: Fajlnev: "
}
{
  n = $1
  for (k = 1; k <= n; k++) {
    a = $(2 * k) + 0; b = $(2 * k + 1) + 0
    printf "%s\n", text(a, b)
    if (k == 1) { sa = a; sb = b; pa = a; pb = b; continue }
    sa += a; sb += b
    t = pa * a - pb * b; pb = pa * b + a * pb; pa = t
  }
  printf "EREDMENYEK:\nTomb-osszeg: %s\nTomb-szorzat: %s\nUjrainditas (I/N): ", text(sa, sb), text(pa, pb)
}
