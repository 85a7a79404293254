// A program on the page: its session, with its terminal, its transcript (Transcript) and each
// run of it, a worker (ProgramWorker). web/README.md describes how the parts meet.
'use strict';
/* exported Session */
/* global catalogue, openpty, ProgramWorker, Terminal, Transcript */

// One program with its terminal, its transcript and its running instance (a worker).
//
// Its life on the page moves along in advance(), one event at a time:
//   start -> 'starting' -> loaded -> 'running' <-> waiting / input -> 'reading' / 'running'
//   exit(status) -> 'ended';  fail(error) -> 'failed'
//   start, where the host refuses WebAssembly -> 'starting' -> forbidden -> 'forbidden'
// Each instance has a token; events of an instance that has been left (restarted, stopped)
// are dropped, and its worker is ended. Ended and failed leave the page alike: no instance, a
// notice on the terminal, Enter or the restart button starts a new run.
//
// Lines typed at the terminal queue up (typed ahead) until the program reads them; null in the
// queue is an end of input (Ctrl+D at the start of a line). take() splits them into reads.
//
// A session tells by a 'state' event that its state (and its status, the line that tells it)
// has changed: `state` is 'reading' from the moment the program waits for input, with its
// prompt on the terminal, until the input is taken, and each wait is a 'state' event of its own.
// Its terminal, of `size` (cols, rows, fontFamily, fontSize), is made in a panel of its own,
// put into `container`. `readFile(name)` gives the program's opens a file of the page's folder:
// a Promise of its Blob, or of null when there is no such file.
class Session extends EventTarget {
  static #newline = 10;
  static #scrollback = 10000;  // the lines that a terminal keeps above its rows
  static #encoder = new TextEncoder();

  constructor(program, { container, size, screenReaderMode, readFile }) {
    super();
    this.program = program;
    this.title = catalogue.title(program);
    this.readFile = readFile;
    this.state = 'starting';
    this.status = '';
    this.token = null;  // the running instance's; null when none runs
    this.run = null;  // its worker, a ProgramWorker
    this.leave();  // the fields of a run: none yet
    this.lastByte = Session.#newline;  // the last byte on its way to the terminal
    this.lastShown = Session.#newline;  // the last byte given to the terminal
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
      cols: size.cols,
      rows: size.rows,
      scrollback: Session.#scrollback,
      cursorBlink: true,
      fontFamily: size.fontFamily,
      fontSize: size.fontSize,
      screenReaderMode,
    });
    const { master, slave } = openpty();
    master.activate(Session.#wholeCharacters(this.term));
    this.slave = slave;
    this.defaultTermios = slave.ioctl('TCGETS');
    this.term.open(this.panel);
    this.term.textarea.setAttribute('aria-label', this.title + ': terminál');
    for (const [name, value] of [['autocapitalize', 'off'], ['autocorrect', 'off'],
      ['spellcheck', 'false'], ['enterkeyhint', 'enter']]) {
      this.term.textarea.setAttribute(name, value);
    }
    this.term.attachCustomKeyEventHandler((event) => this.key(event));

    slave.onReadable(() => this.typed());
    slave.onWritable(() => this.schedulePump());
    // Ctrl+C (without a selection) and the stop button stop the program, as a signal ends a
    // process at a console: its worker is ended, what it wrote and the terminal has not taken
    // goes with it, and "^C" and the status that a shell reports follow what the terminal
    // shows.
    slave.onSignal((signal) => {
      if (signal === 'SIGINT' && this.token !== null) {
        this.dropUnseen();
        this.show(Session.#encoder.encode('^C'));
        this.advance(this.token, 'exit', 130);
      }
    });
  }

  // The terminal as the line discipline's lower side writes to it, with each UTF-8 character
  // whole: xterm.js draws nothing of a character whose bytes come in three writes or more, as
  // those of „ (three bytes) do when the line discipline echoes it byte by byte. The bytes of a
  // character not yet complete wait for the next write.
  static #wholeCharacters(term) {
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
        this.enter('starting', this.title + ': a program indul…');
        break;
      case 'loaded':
      case 'input':
        this.enter('running', this.title + ': a program fut.');
        break;
      case 'waiting':
        this.enter('reading', this.title + ': a program fut.');
        break;
      case 'exit':
        this.finish('ended', '[A program véget ért, kilépési kód: ' + detail + ']',
          this.title + ': a program véget ért (kilépési kód: ' + detail + ').');
        break;
      case 'forbidden':
        // The host's policy refuses WebAssembly: the program never starts (#host-note).
        this.leave();
        this.show(Session.#encoder.encode('[A program ezen a webhelyen nem indítható: a webhely ' +
          'nem engedi a futtatását.]\n'));
        this.enter('forbidden', this.title + ': ez a webhely nem engedi ' +
          'futtatni a programokat.');
        break;
      case 'fail': {
        const what = this.state === 'starting' ? 'nem indult el' : 'leállt';
        this.finish('failed', '[A program ' + what + ': ' + detail.message + ']',
          this.title + ': a program ' + what + ' (' + detail.message + ').');
        break;
      }
    }
  }

  enter(state, text) {
    this.state = state;
    this.status = text;
    this.dispatchEvent(new Event('state'));
  }

  // A run's fields are set here, as the running instance is left (at the session's start, at a
  // new run, at a run's end), and by start(), which gives a new run its token and its worker:
  // the running instance's worker is ended, and what was typed for it and not yet read goes
  // with it. Its events are dropped from now on (their token is not the session's).
  leave() {
    if (this.run) this.run.end();
    this.token = null;
    this.run = null;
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
    const separator = this.lastByte === Session.#newline ? '' : '\n';
    this.show(Session.#encoder.encode(separator + notice + '\n'));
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
    let lines = this.term.rows + Session.#scrollback;
    for (let i = this.output.length - 1; i >= 0; --i) {
      const bytes = this.output[i];
      let end = bytes.length;
      for (;;) {
        const at = end > 0 ? bytes.lastIndexOf(Session.#newline, end - 1) : -1;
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

  // How many bytes of the program's output wait to be given to the terminal.
  get outputWaiting() {
    return this.outputSize;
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
      if (bytes !== null && bytes.includes(Session.#newline)) setTimeout(() => this.start(), 0);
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

  // A message from the running instance's worker (program-worker.js lists them).
  message(token, message) {
    if (token !== this.token) return;
    switch (message.kind) {
      case 'output':
        if (message.bytes.length > 0) this.show(message.bytes);
        break;
      case 'read':
        this.readInput(token, message.maxBytes).then((bytes) => {
          if (token === this.token) this.run.input(bytes);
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
      blob = await this.readFile(name);
    } catch {
      // A file that cannot be read is not there, for the program.
    }
    if (token !== this.token) return;
    if (!blob) {
      this.run.absent();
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
        this.run.part(new Uint8Array(0), at);
        return;
      }
      this.run.part(part, blob.size);
    }
  }

  async start() {
    const token = {};
    if (this.token !== null) {
      this.dropUnseen();
      if (this.lastByte !== Session.#newline) this.show(Session.#encoder.encode('\n'));
    }
    this.leave();
    this.token = token;
    this.slave.ioctl('TCSETS', this.defaultTermios);
    this.advance(token, 'start');
    if (!catalogue.webAssemblyAllowed) return this.advance(token, 'forbidden');
    try {
      const loaded = await catalogue.load(this.program);
      if (token !== this.token) return;
      this.run = new ProgramWorker(this.program, loaded, (message) => this.message(token, message),
        (text) => this.advance(token, 'fail', new Error(text)));
      this.advance(token, 'loaded');
    } catch (error) {
      this.advance(token, 'fail', error);
    }
  }
}
