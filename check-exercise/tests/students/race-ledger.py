# A careful race-ledger in Python: the exercise's dialogue, its balance in Python's integers,
# which do not wrap, summed as it goes.
import sys

words = sys.stdin.read().split()
at = 0


def word():
    global at
    if at >= len(words):
        sys.exit(1)
    at += 1
    return words[at - 1]


out = sys.stdout
while True:
    out.write("LOVERSENY-KONYVELES\nAdatok beolvasasa\n")
    while True:
        out.write("Fajlbol [F]\nBillentyurol [B]\n")
        choice = word()
        if choice in ("F", "f", "B", "b"):
            break
    weeks = []
    if choice in ("F", "f"):
        out.write("Fajlnev: ")
        name = word()
        try:
            with open(name) as file:
                numbers = file.read().split()
        except OSError:
            out.write("A megadott fajlt nem talalom!\n")
            sys.exit(1)
        count = int(numbers[0])
        out.write("Hetek szama: %d\n" % count)
        if count <= 0:
            out.write("Hibas adat!\n")
            sys.exit(1)
        weeks = [int(n) for n in numbers[1:count + 1]]
        out.write("".join("%d. het eredmenye: %d\n" % (i + 1, w) for i, w in enumerate(weeks)))
    else:
        out.write("Konyvelendo hetek szama: ")
        count = int(word())
        if count <= 0:
            out.write("HIBA: Legalabb 1 napnak lennie kell!\n")
            sys.exit(1)
        if count > 100:
            out.write("HIBA: Maximum 100 db het kezelheto!\n")
            sys.exit(1)
        for i in range(count):
            out.write("%d. het eredmenye: " % (i + 1))
            weeks.append(int(word()))
    balance = 0
    best = 0
    best_balance = None
    for i, w in enumerate(weeks):
        balance += w
        if best_balance is None or balance > best_balance:
            best, best_balance = i, balance
    out.write("Legjobb anyagi helyzetunk: %d. het;\n" % (best + 1))
    out.write("Ekkor osszesen %d Forintunk volt.\n" % best_balance)
    out.write("Futtassam ujra (I/N)? ")
    if word() in ("N", "n"):
        break
