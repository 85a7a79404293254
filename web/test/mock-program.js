// A stand-in for PROGRAM.js while developing the page: the same factory contract, a tiny
// dialogue.
'use strict';
function mockFactory(options) {
  const enc = new TextEncoder(), dec = new TextDecoder();
  const files = new Map(options.files.map((f) => [f.name, f.data]));
  const out = (t) => options.writeOutput(1, enc.encode(t));
  let pending = '';
  async function line() {
    while (!pending.includes('\n')) {
      const b = await options.readInput(4096);
      if (b.length === 0) return null;
      pending += dec.decode(b);
    }
    const i = pending.indexOf('\n');
    const l = pending.slice(0, i); pending = pending.slice(i + 1);
    return l;
  }
  (async () => {
    out('MOCK\n');
    for (;;) {
      out('Fajlnev: ');
      const l = await line();
      if (l === null) { out('\nHIBA: Varatlanul veget ert a bemenet!\n'); options.onExit(1); return; }
      if (l === 'n') { options.onExit(0); return; }
      out(files.has(l) ? dec.decode(files.get(l)) : 'nincs: ' + l + '\n');
    }
  })();
  return Promise.resolve({ addFile: (n, d) => files.set(n, d) });
}
for (const p of ['ComplexArray', 'RaceLedger', 'FrostDays', 'PrimeTest']) {
  window['create' + p] = mockFactory;
}
