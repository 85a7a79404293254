# What race-ledger writes for the answers "f FILE n", from FILE alone.
BEGIN {
  RS = "^$"
  printf "LOVERSENY-KONYVELES\nAdatok beolvasasa\nFajlbol [F]\nBillentyurol [B]\nFajlnev: "
}
{
  n = $1
  printf "Hetek szama: %d\n", n
  for (k = 1; k <= n; k++) {
    v = $(k + 1) + 0
    printf "%d. het eredmenye: %d\n", k, v
    balance += v
    if (k == 1 || balance > best) { best = balance; week = k }
  }
  printf "Legjobb anyagi helyzetunk: %d. het;\nEkkor osszesen %.0f Forintunk volt.\nFuttassam ujra (I/N)? ", week, best
}
