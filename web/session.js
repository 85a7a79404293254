// A program on the page: its session, with its terminal and its transcript, and each run of it
// as a Web Worker made from the program's script. web/README.md describes how the parts meet.
'use strict';
/* exported programs, firstProgram, encoder, webAssemblyAllowed, loadScript, Session */
/* global folder, layout, font, keepInView */

const programs = {
  'complex-array': 'Komplex számok tömbje',
  'race-ledger': 'Lóversenyfogadások',
  'frost-days': 'Fagyos napok',
  'prime-test': 'Prímszámteszt',
};
const firstProgram = 'complex-array';
const newline = 10;
const scrollback = 10000;  // the lines that a terminal keeps above its rows

// Each PROGRAM.js defines one global factory function, "create" and the name in CamelCase:
// frost-days.js defines createFrostDays.
function factoryOf(program) {
  return window['create' + program.replace(/(^|-)([a-z])/g, (_, dash, letter) => letter.toUpperCase())];
}

const encoder = new TextEncoder();

// Whether the host lets the page compile WebAssembly: a content security policy without
// 'wasm-unsafe-eval' refuses even the smallest module, and the programs could not start.
const webAssemblyAllowed = (() => {
  try {
    new WebAssembly.Module(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
    return true;
  } catch {
    return false;
  }
})();

// Loads a script by a <script> tag (pages opened from disk may not fetch files), once; a load
// that failed is tried again the next time.
const scripts = new Map();
function loadScript(src) {
  if (!scripts.has(src)) {
    scripts.set(src, new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => {
        scripts.delete(src);
        script.remove();
        reject(new Error(src + ' nem tölthető be'));
      };
      document.body.appendChild(script);
    }));
  }
  return scripts.get(src);
}

// Each run of a program is a worker made from the program's script, which the page has loaded
// by its tag: a page opened from disk may neither fetch the script nor start a worker from a
// file, so the worker's script is a Blob of the factory's own source (emscripten's factory
// function holds the whole program, its WebAssembly included, and needs only _scriptDir from
// around it) and of programWorker below. One Blob for each program, kept for the page's life.
const workerScripts = new Map();
function workerScript(program, factory) {
  if (!workerScripts.has(program)) {
    const name = 'create' + program.replace(/(^|-)([a-z])/g, (_, dash, letter) => letter.toUpperCase());
    const source = 'var _scriptDir = ' +
      JSON.stringify(new URL(program + '.js', location.href).href) + ';\nvar ' + name + ' = ' +
      factory.toString() + ';\n(' + programWorker.toString() + ')(' + name + ');\n';
    workerScripts.set(program, URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
  }
  return workerScripts.get(program);
}

// Runs in a program's worker (its source is put into the worker's script, so it may use
// nothing of the page's): starts the program when the page says so and carries its reads,
// writes, opens and end to the page as messages. The writes go out together, up to 256 KiB
// at a time, and at once before a read, an open or the end, or once 20 ms have passed since
// the last ones went out: a message for every write of a long run would keep the page busy.
// A file comes in pieces (Session.handOver).
function programWorker(create) {
  let answer = null;  // what resolves the read or the open that waits for the page
  let file = null;  // the file being handed over, a piece at a time
  const batch = new Uint8Array(1 << 18);
  let used = 0;
  let sent = 0;
  const flush = () => {
    if (used > 0) {
      const bytes = batch.slice(0, used);
      used = 0;
      postMessage({ kind: 'output', bytes }, [bytes.buffer]);
    }
    sent = performance.now();
  };
  const ask = (message) => {
    flush();
    postMessage(message);
    return new Promise((resolve) => {
      answer = resolve;
    });
  };
  self.onmessage = (event) => {
    const message = event.data;
    if (message.kind === 'start') {
      sent = performance.now();
      create({
        readInput: (maxBytes) => ask({ kind: 'read', maxBytes }),
        // The page's answer: the file's bytes, in pieces, or null.
        readFile: (name) => ask({ kind: 'open', name }),
        writeOutput: (fd, bytes) => {
          if (bytes.length > batch.length - used) flush();
          if (bytes.length > batch.length) {
            postMessage({ kind: 'output', bytes: bytes.slice() });
            return;
          }
          batch.set(bytes, used);
          used += bytes.length;
          if (performance.now() - sent > 20) flush();
        },
        onExit: (status) => {
          flush();
          postMessage({ kind: 'exit', status });
        },
        onAbort: (text) => {
          flush();
          postMessage({ kind: 'fail', message: String(text) });
        },
      });
    } else if (message.kind === 'part') {
      // A piece of the file asked for: the pieces go to the program once all are here.
      if (!file) file = { pieces: [], at: 0 };
      file.pieces.push(message.bytes);
      file.at += message.bytes.length;
      if (file.at === message.size) {
        const resolve = answer;
        answer = null;
        resolve(file.pieces);
        file = null;
      }
    } else {
      const resolve = answer;
      answer = null;
      if (resolve) resolve(message.bytes);
    }
  };
}

// What a terminal has shown, kept for saving: as bytes, in Blobs of 4 MiB or so, which the
// browser keeps outside the page's memory (on disk when they are big), never as one string.
// Its end may be unsure: output that scrolled past the terminal unseen counts as shown once the
// terminal is given what follows it, and is taken back (takeBack) if the run stops before that.
class Transcript {
  constructor() {
    this.blobs = [];
    this.parts = [];  // the bytes not yet in a Blob
    this.partsSize = 0;
    this.size = 0;
    this.sure = null;  // the size up to which it is sure, where its end is not
  }

  // What is added from now on is unsure, until confirm().
  unsure() {
    if (this.sure === null) this.sure = this.size;
  }

  confirm() {
    this.sure = null;
  }

  // Drops the unsure end.
  takeBack() {
    if (this.sure === null) return;
    const kept = this.blob().slice(0, this.sure);
    this.blobs = [kept];
    this.parts = [];
    this.partsSize = 0;
    this.size = this.sure;
    this.sure = null;
  }

  add(bytes) {
    if (bytes.length === 0) return;
    this.parts.push(bytes);
    this.partsSize += bytes.length;
    this.size += bytes.length;
    if (this.partsSize >= 1 << 22) {
      this.blobs.push(new Blob(this.parts));
      this.parts = [];
      this.partsSize = 0;
    }
  }

  blob() {
    return new Blob(this.blobs.concat(this.parts), { type: 'text/plain;charset=utf-8' });
  }
}

// The terminal as the line discipline's lower side writes to it, with each UTF-8 character
// whole: xterm.js draws nothing of a character whose bytes come in three writes or more, as
// those of „ (three bytes) do when the line discipline echoes it byte by byte. The bytes of a
// character not yet complete wait for the next write.
function wholeCharacters(term) {
  let held = new Uint8Array(0);
  return {
    write(bytes, done) {
      let data = bytes;
      if (held.length > 0) {
        data = new Uint8Array(held.length + bytes.length);
        data.set(held);
        data.set(bytes, held.length);
      }
      let cut = data.length;
      for (let i = data.length - 1; i >= Math.max(0, data.length - 3); --i) {
        const byte = data[i];
        if ((byte & 0xc0) === 0x80) continue;  // a continuation byte
        const length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
        if (i + length > data.length) cut = i;
        break;
      }
      held = data.slice(cut);
      if (cut === 0) queueMicrotask(done);
      else term.write(data.subarray(0, cut), done);
    },
    onData: (listener) => term.onData(listener),
    onBinary: (listener) => term.onBinary(listener),
    onResize: (listener) => term.onResize(listener),
  };
}

// ---- A program in its terminal --------------------------------------------------------
// One program with its terminal, its transcript and its running instance (a worker).
//
// Its life on the page moves along in advance(), one event at a time:
//   start -> 'starting' -> loaded -> 'running' <-> waiting / input -> 'reading' / 'running'
//   exit(status) -> 'ended';  fail(error) -> 'failed'
// Each instance has a token; events of an instance that has been left (restarted, stopped)
// are dropped, and its worker is ended. Ended and failed leave the page alike: no instance, a
// notice on the terminal, Enter or the restart button starts a new run.
//
// Lines typed at the terminal queue up (typed ahead) until the program reads them; null in the
// queue is an end of input (Ctrl+D at the start of a line). take() splits them into reads.
//
// A session tells by a 'state' event that its state (and its status, the line that tells it)
// has changed. Its terminal is made in a panel of its own, put into `container`.
class Session extends EventTarget {
  constructor(program, container, screenReaderMode) {
    super();
    this.program = program;
    this.state = 'starting';
    this.status = '';
    this.leave();  // the fields of a run: none yet
    this.lastByte = newline;  // the last byte on its way to the terminal
    this.lastShown = newline;  // the last byte given to the terminal
    this.waits = 0;  // how many times the program has waited for input
    this.transcript = new Transcript();  // everything shown on the terminal
    this.output = [];  // what the program wrote, on its way to the terminal
    this.outputSize = 0;
    this.awaitingTerminal = false;
    this.pumpScheduled = false;
    this.skipping = false;  // a task of pump() is to move more output past unseen
    this.afterOutput = [];  // what waits until the terminal has taken all the output

    this.panel = document.createElement('div');
    this.panel.className = 'console';
    this.panel.id = 'terminal-' + program;
    container.appendChild(this.panel);

    this.term = new Terminal({
      cols: layout.cols,
      rows: layout.rows,
      scrollback,
      cursorBlink: true,
      fontFamily: font.family,
      fontSize: font.size,
      screenReaderMode,
    });
    const { master, slave } = openpty();
    master.activate(wholeCharacters(this.term));
    this.slave = slave;
    this.defaultTermios = slave.ioctl('TCGETS');
    this.term.open(this.panel);
    this.term.textarea.setAttribute('aria-label', programs[program] + ': terminál');
    for (const [name, value] of [['autocapitalize', 'off'], ['autocorrect', 'off'],
      ['spellcheck', 'false'], ['enterkeyhint', 'enter']]) {
      this.term.textarea.setAttribute(name, value);
    }
    this.term.attachCustomKeyEventHandler((event) => this.key(event));
    // A tap brings up a phone's keyboard, and the terminal into view.
    this.panel.addEventListener('click', () => {
      this.term.focus();
      keepInView(this);
    });

    slave.onReadable(() => this.typed());
    slave.onWritable(() => this.schedulePump());
    // Ctrl+C (without a selection) and the stop button stop the program, as a signal ends a
    // process at a console: its worker is ended, what it wrote and the terminal has not taken
    // goes with it, and "^C" and the status that a shell reports follow what the terminal
    // shows.
    slave.onSignal((signal) => {
      if (signal === 'SIGINT' && this.token !== null) {
        this.dropUnseen();
        this.show(encoder.encode('^C'));
        this.advance(this.token, 'exit', 130);
      }
    });
  }

  // Keys that the page, not the terminal, handles; false keeps them from the terminal.
  key(event) {
    // Tab and Shift+Tab move on to the buttons, as on the rest of the page: the programs read
    // blank-separated words, so a tab typed into them would do nothing that a space does not.
    if (event.key === 'Tab') return false;
    if (event.type !== 'keydown' || !event.ctrlKey || event.altKey || event.metaKey) return true;
    const letter = event.key.toLowerCase();
    // Ctrl+C with text selected copies it, as a Windows console does: the browser's copy
    // command, whose event xterm.js fills with the selection; the selection then goes.
    if (letter === 'c' && !event.shiftKey && this.term.hasSelection()) {
      setTimeout(() => this.term.clearSelection(), 0);
      return false;
    }
    // Ctrl+V pastes by the browser's paste command (xterm.js types what its event carries),
    // not a literal ^V; Ctrl+Shift+V and Shift+Insert paste that way already.
    if (letter === 'v') return false;
    return true;
  }

  advance(token, event, detail) {
    if (token !== this.token) return;
    switch (event) {
      case 'start':
        this.enter('starting', programs[this.program] + ': a program indul…');
        break;
      case 'loaded':
      case 'input':
        this.enter('running', programs[this.program] + ': a program fut.');
        break;
      case 'waiting':
        ++this.waits;
        this.enter('reading', programs[this.program] + ': a program fut.');
        break;
      case 'exit':
        this.finish('ended', '[A program véget ért, kilépési kód: ' + detail + ']',
          programs[this.program] + ': a program véget ért (kilépési kód: ' + detail + ').');
        break;
      case 'forbidden':
        // The host's policy refuses WebAssembly: the program never starts (#host-note).
        this.leave();
        this.show(encoder.encode('[A program ezen a webhelyen nem indítható: a webhely ' +
          'nem engedi a futtatását.]\n'));
        this.enter('forbidden', programs[this.program] + ': ez a webhely nem engedi ' +
          'futtatni a programokat.');
        break;
      case 'fail': {
        const what = this.state === 'starting' ? 'nem indult el' : 'leállt';
        this.finish('failed', '[A program ' + what + ': ' + detail.message + ']',
          programs[this.program] + ': a program ' + what + ' (' + detail.message + ').');
        break;
      }
    }
  }

  enter(state, text) {
    this.state = state;
    this.status = text;
    this.dispatchEvent(new Event('state'));
  }

  // The one place where a run's fields are set: the running instance is left, its worker
  // ended, and what was typed for it and not yet read goes with it. Its events are dropped
  // from now on (their token is not the session's).
  leave() {
    if (this.worker) this.worker.terminate();
    this.token = null;  // the running instance's; null when none runs
    this.worker = null;
    this.queue = [];  // the lines typed and not yet read
    this.waiter = null;  // what wakes the read that waits for a line
    this.answered = false;  // whether the run has read what was typed: a reload would lose it
  }

  // Drops what the running instance wrote and the terminal has not taken, as a process that is
  // stopped takes its unwritten output with it: also what scrolled past unseen before it, which
  // the terminal never showed either.
  dropUnseen() {
    this.output = [];
    this.outputSize = 0;
    this.transcript.takeBack();
    this.lastByte = this.lastShown;
  }

  finish(state, notice, text) {
    this.leave();
    // What is typed now is not echoed: Enter starts the program again.
    const quiet = this.defaultTermios.clone();
    this.slave.ioctl('TCSETS', { ...quiet, lflag: quiet.lflag & ~0x8 /* ECHO */ });
    const separator = this.lastByte === newline ? '' : '\n';
    this.show(encoder.encode(separator + notice + '\n'));
    this.enter(state, text + ' Az Újraindítás gombbal vagy az Enter billentyűvel indítható újra.');
  }

  // The program's output and the page's notices, on their way to the terminal; each goes into
  // the transcript once the terminal takes it (pump), with the lines typed (typed()), so that
  // the transcript is what the terminal shows.
  show(bytes) {
    if (bytes.length === 0) return;
    this.lastByte = bytes[bytes.length - 1];
    this.send(bytes);
  }

  // The program's output goes to the line discipline in pieces of 16 KiB: xterm-pty hands
  // each piece to its lower side with one call that takes every byte as an argument, and
  // moves its whole buffer for every 4096 bytes it passes on to the terminal. Up to 128 KiB
  // go at once, the next pieces once the terminal has taken all but the last 4096 bytes: the
  // terminal's write queue, once it has run dry, waits for a timer before it starts again,
  // and a browser makes a chain of timers wait 4 ms each. A piece is never written from
  // inside the line discipline's own work (its notices come from there, and so do Ctrl+C and
  // the typed lines), which it does not expect.
  //
  // A program may write faster than a terminal draws and a person reads. Where more lines wait
  // than the terminal keeps (its rows and the 10,000 of its scrollback), those before them are
  // not drawn: they go into the transcript as they are, and the terminal draws the last lines,
  // those that it keeps.
  send(bytes) {
    this.output.push(bytes);
    this.outputSize += bytes.length;
    if (!this.awaitingTerminal) this.schedulePump();
  }

  // Moves what scrolls past unseen into the transcript, up to 16 MiB at a time (the Blobs'
  // copies of more held the page for half a second): true when there is more to move.
  skipUnseen() {
    if (this.outputSize < 1 << 20) return false;
    let lines = this.term.rows + scrollback;
    for (let i = this.output.length - 1; i >= 0; --i) {
      const bytes = this.output[i];
      let end = bytes.length;
      for (;;) {
        const at = end > 0 ? bytes.lastIndexOf(newline, end - 1) : -1;
        if (at < 0) break;
        if (--lines < 0) return this.skip(i, at + 1);
        end = at;
      }
    }
    return false;
  }

  // Skips the output before byte `at` of its piece `index`, or 16 MiB of it.
  skip(index, at) {
    for (let budget = 16 << 20; index > 0; --index) {
      if (budget <= 0) return true;
      const skipped = this.output.shift();
      this.record(skipped, true);
      this.outputSize -= skipped.length;
      budget -= skipped.length;
    }
    const bytes = this.output[0];
    this.record(bytes.subarray(0, at), true);  // up to a line feed
    this.output[0] = bytes.subarray(at);
    this.outputSize -= at;
    return false;
  }

  // The one place where bytes enter the transcript: those that the terminal has been given or
  // that scrolled past it `unseen` (sure once it is given what follows), and the lines typed,
  // which it has echoed.
  record(bytes, unseen = false) {
    if (bytes.length === 0) return;
    if (unseen) this.transcript.unsure();
    else {
      this.transcript.confirm();
      this.lastShown = bytes[bytes.length - 1];
    }
    this.transcript.add(bytes);
  }

  schedulePump() {
    if (this.pumpScheduled) return;
    this.pumpScheduled = true;
    queueMicrotask(() => {
      this.pumpScheduled = false;
      this.pump();
    });
  }

  pump() {
    if (this.skipping) return;
    if (this.output.length === 0) {
      this.awaitingTerminal = false;
      const waiting = this.afterOutput;
      this.afterOutput = [];
      for (const callback of waiting) callback();
      return;
    }
    if (this.skipUnseen()) {
      // The rest in a task of its own, so that the page answers meanwhile.
      this.awaitingTerminal = true;
      this.skipping = true;
      setTimeout(() => {
        this.skipping = false;
        this.pump();
      }, 0);
      return;
    }
    const piece = 16384;
    for (let room = 8 * piece; room > 0 && this.output.length > 0; room -= piece) {
      const head = this.output[0];
      if (head.length > piece) this.output[0] = head.subarray(piece);
      else this.output.shift();
      const bytes = head.subarray(0, piece);
      this.outputSize -= bytes.length;
      if (bytes.length === 0) continue;
      this.record(bytes);
      // The array that the line discipline takes, made by a plain loop: Array.from() took
      // longer than all the rest of the page's work on the output.
      const array = new Array(bytes.length);
      for (let i = 0; i < bytes.length; ++i) array[i] = bytes[i];
      this.slave.write(array);
    }
    this.awaitingTerminal = true;
  }

  whenOutputTaken(callback) {
    if (this.output.length === 0 && !this.awaitingTerminal && !this.pumpScheduled) callback();
    else this.afterOutput.push(callback);
  }

  // A line (or end of input) from the line discipline.
  typed() {
    const bytes = this.slave.readable ? Uint8Array.from(this.slave.read()) : null;
    if (this.token === null) {
      // Ended: Enter starts the program again, deferred out of the line discipline's own
      // callback, which the start would write into.
      if (bytes !== null && bytes.includes(newline)) setTimeout(() => this.start(), 0);
      return;
    }
    // The line is on the screen already, echoed as it was typed.
    if (bytes !== null && bytes.length > 0) {
      this.record(bytes);
      this.lastByte = this.lastShown;
    }
    this.queue.push(bytes);
    if (this.waiter) {
      const wake = this.waiter;
      this.waiter = null;
      wake();
    }
  }

  // The next read's bytes: at most maxBytes of the first line queued (the rest stays for
  // the reads that follow), or an empty read for an end of input.
  take(token, maxBytes) {
    const head = this.queue[0];
    let bytes;
    if (head === null) {
      this.queue.shift();
      bytes = new Uint8Array(0);
    } else if (head.length <= maxBytes) {
      this.queue.shift();
      bytes = head;
    } else {
      this.queue[0] = head.subarray(maxBytes);
      bytes = head.subarray(0, maxBytes);
    }
    this.answered = true;
    this.advance(token, 'input');
    return bytes;
  }

  readInput(token, maxBytes) {
    // A read of an instance that has been left is never answered, on purpose: its stack stays
    // unwound and goes with the instance.
    if (token !== this.token) return new Promise(() => {});
    if (this.queue.length > 0) return Promise.resolve(this.take(token, maxBytes));
    return new Promise((resolve) => {
      const waiter = () => resolve(this.take(token, maxBytes));
      this.waiter = waiter;
      // The program waits for the user once its prompt is on the terminal, so that what is
      // typed from then on is echoed after the prompt, as at a console.
      this.whenOutputTaken(() => {
        if (this.waiter === waiter) this.advance(token, 'waiting');
      });
    });
  }

  // A message from the running instance's worker.
  message(token, message) {
    if (token !== this.token) return;
    switch (message.kind) {
      case 'output':
        if (message.bytes.length > 0) this.show(message.bytes);
        break;
      case 'read':
        this.readInput(token, message.maxBytes).then((bytes) => {
          if (token === this.token) this.worker.postMessage({ bytes });
        });
        break;
      case 'open':
        this.handOver(token, message.name);
        break;
      case 'exit':
        this.advance(token, 'exit', message.status);
        break;
      case 'fail':
        this.advance(token, 'fail', new Error(message.message));
        break;
    }
  }

  // Gives the running instance the file `name` of the folder as it is now, or null: in pieces
  // of 4 MiB read from its Blob, each in a task of its own, so that a big file neither holds
  // the page nor is ever whole in its memory.
  async handOver(token, name) {
    let blob = null;
    try {
      await folder.ready;
      blob = await folder.blob(name);
    } catch {
      // A file that cannot be read is not there, for the program.
    }
    if (token !== this.token) return;
    if (!blob) {
      this.worker.postMessage({ kind: 'file', bytes: null });
      return;
    }
    const piece = 1 << 22;
    for (let at = 0; at === 0 || at < blob.size; at += piece) {
      let part;
      try {
        part = new Uint8Array(await blob.slice(at, at + piece).arrayBuffer());
      } catch {
        part = null;
      }
      if (token !== this.token) return;
      if (!part) {
        // The storage lost the file midway: for the program it ends there, as a file cut short.
        this.worker.postMessage({ kind: 'part', bytes: new Uint8Array(0), size: at });
        return;
      }
      this.worker.postMessage({ kind: 'part', bytes: part, size: blob.size }, [part.buffer]);
    }
  }

  async start() {
    const token = {};
    if (this.token !== null) {
      this.dropUnseen();
      if (this.lastByte !== newline) this.show(encoder.encode('\n'));
    }
    this.leave();
    this.token = token;
    this.slave.ioctl('TCSETS', this.defaultTermios);
    this.advance(token, 'start');
    if (!webAssemblyAllowed) return this.advance(token, 'forbidden');
    try {
      await loadScript(this.program + '.js');
      const factory = factoryOf(this.program);
      if (typeof factory !== 'function') throw new Error('hiányzik a ' + this.program + '.js');
      if (token !== this.token) return;
      const worker = new Worker(workerScript(this.program, factory));
      this.worker = worker;
      worker.onmessage = (event) => this.message(token, event.data);
      worker.onerror = (event) => {
        event.preventDefault();
        this.advance(token, 'fail', new Error(event.message || 'a program hibát jelzett'));
      };
      worker.postMessage({ kind: 'start' });
      this.advance(token, 'loaded');
    } catch (error) {
      this.advance(token, 'fail', error);
    }
  }
}
