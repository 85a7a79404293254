# What frost-days writes for the answers "f FILE n", from FILE alone (temperatures of at most
# six significant digits, which a float keeps).
BEGIN {
  RS = "^$"
  printf "ADATOK BEOLVASASA\nFajlbol [F]\nBillentyurol [B]\nFajlnev: "
}
{
  n = $1
  printf "Napok szama: %d\n", n
  for (k = 1; k <= n; k++) {
    t = $(k + 1) + 0
    printf "%d. napi homerseklet: %s\n", k, (t == 0 ? "0" : sprintf("%g", t))
    if (t < 0 && (!found || t >= best)) { found = 1; best = t; day = k }
  }
  if (found) printf "Legmagasabb, fagypont alatti homerseklet napja: %d.\nLegmagasabb, fagypont alatti homerseklet: %g fok.\n", day, best
  else printf "Nem volt fagypont alatti homerseklet.\n"
  printf "Futtassam ujra (I/N)? "
}
