// The page: the four programs, one at a time, each in its own terminal, and the one folder of
// data files that they share. A program is loaded (PROGRAM.js, a classic script with its
// WebAssembly inside) the first time it is chosen, and each run of it is a Web Worker of its
// own: its reads wait for lines that the terminal's line discipline (xterm-pty) hands over when
// Enter or Ctrl+D is pressed, its opens for the folder's files, and a stop ends the worker.
// web/README.md describes the parts and how they meet.
'use strict';

(function () {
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
  const byId = (id) => document.getElementById(id);
  const terminals = byId('terminals');
  const title = byId('program-title');
  const status = byId('status');
  const fileList = byId('files');
  const chooser = byId('choose');
  const screenReader = byId('screen-reader');
  const sessions = new Map();
  let current = null;

  // The status line tells the state of the program shown, or what the page has just done.
  function say(text) {
    if (status.textContent !== text) status.textContent = text;
  }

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
  class Transcript {
    constructor() {
      this.blobs = [];
      this.parts = [];  // the bytes not yet in a Blob
      this.partsSize = 0;
      this.size = 0;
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

  function download(name, data) {
    const url = URL.createObjectURL(new Blob([data], { type: 'text/plain;charset=utf-8' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    // Revoked later: the browser reads the blob after click() has returned.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The clipboard takes a run's text up to this size; a longer one is better saved (Mentés):
  // pasting that much is slow wherever it goes.
  const clipboardLimit = 16 << 20;

  // Copies a Blob of text to the clipboard; whether it did.
  async function copyBlob(blob) {
    try {
      const text = new Blob([blob], { type: 'text/plain' });
      await navigator.clipboard.write([new ClipboardItem({ 'text/plain': text })]);
      return true;
    } catch (error) {
      return copyText(await blob.text());
    }
  }

  async function copyText(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      // Browsers without the asynchronous clipboard (or outside a secure context) still copy a
      // selected text area's text by the copy command.
      const area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.className = 'offscreen';
      document.body.appendChild(area);
      area.select();
      const copied = document.execCommand('copy');
      area.remove();
      return copied;
    }
  }

  // ---- The folder -------------------------------------------------------------------------
  // One folder for the page, shared by the four programs, as a console's current folder is:
  // name -> bytes, kept in IndexedDB so that it outlives a reload and a closed tab. A program
  // asks for a file (read) when it opens it, and gets it as the folder has it then.
  const folder = {
    files: new Map(),
    database: null,
    ready: null,
    kept: false,  // whether the browser keeps the folder

    async open() {
      try {
        this.database = await new Promise((resolve, reject) => {
          const request = indexedDB.open('adatfeldolgozasi-gyakorlatok', 1);
          request.onupgradeneeded = () => {
            request.result.createObjectStore('files');
            request.result.createObjectStore('settings');
          };
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        const [names, values, placed] = await this.transaction('readonly', (stores) => [
          stores.files.getAllKeys(), stores.files.getAll(), stores.settings.get('examples')]);
        names.forEach((name, i) => this.files.set(name, values[i]));
        this.kept = true;
        if (!placed) {
          await this.putExamples();
          await this.transaction('readwrite', (stores) => [stores.settings.put(true, 'examples')]);
        }
      } catch {
        // Private windows and some browsers on file:// refuse the storage: the folder lives as
        // long as the page.
        this.database = null;
        this.kept = false;
        if (this.files.size === 0) await this.putExamples();
      }
      showFiles();
    },

    // The bytes of a file as the folder has them now, or null where there is no such file.
    async read(name) {
      return this.files.get(name) || null;
    },

    // Runs requests on both stores in one transaction; resolves with their results.
    transaction(mode, requests) {
      return new Promise((resolve, reject) => {
        const transaction = this.database.transaction(['files', 'settings'], mode);
        const made = requests({ files: transaction.objectStore('files'),
          settings: transaction.objectStore('settings') });
        transaction.oncomplete = () => resolve(made.map((request) => request.result));
        transaction.onerror = () => reject(transaction.error);
        transaction.onabort = () => reject(transaction.error);
      });
    },

    async store(requests) {
      if (!this.database) return;
      try {
        await this.transaction('readwrite', requests);
      } catch (error) {
        this.kept = false;
        showStorage('A böngésző nem tudta elmenteni a változást (' + error.message + '): ' +
          'töltse le a fontos fájlokat.');
      }
    },

    async put(name, data) {
      this.files.set(name, data);
      showFiles();
      await this.store((stores) => [stores.files.put(data, name)]);
    },

    async remove(name) {
      this.files.delete(name);
      showFiles();
      await this.store((stores) => [stores.files.delete(name)]);
    },

    async putExamples() {
      const examples = Object.entries(window.exampleFiles || {})
        .map(([name, text]) => [name, encoder.encode(text)]);
      for (const [name, data] of examples) {
        this.files.set(name, data);
      }
      showFiles();
      await this.store((stores) => examples.map(([name, data]) => stores.files.put(data, name)));
    },
  };

  function showStorage(text) {
    byId('storage-note').textContent = text;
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
  class Session {
    constructor(program) {
      this.program = program;
      this.state = 'starting';
      this.token = null;  // the running instance's; null once it has ended
      this.worker = null;
      this.status = '';
      this.queue = [];
      this.waiter = null;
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
      terminals.appendChild(this.panel);

      this.term = new Terminal({
        cols: layout.cols,
        rows: layout.rows,
        scrollback,
        cursorBlink: true,
        fontFamily: font.family,
        fontSize: font.size,
        screenReaderMode: screenReader.checked,
      });
      const { master, slave } = openpty();
      this.term.loadAddon(master);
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
          this.end();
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
      if (this === current) say(text);
    }

    // Ends the running instance's worker; what it wrote and the terminal has not taken is
    // dropped.
    end() {
      if (this.worker) this.worker.terminate();
      this.worker = null;
      this.output = [];
      this.outputSize = 0;
      this.lastByte = this.lastShown;
    }

    finish(state, notice, text) {
      this.token = null;
      if (this.worker) this.worker.terminate();
      this.worker = null;
      this.waiter = null;
      this.queue = [];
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
        this.transcript.add(skipped);
        this.outputSize -= skipped.length;
        if (skipped.length > 0) this.lastShown = skipped[skipped.length - 1];
        budget -= skipped.length;
      }
      const bytes = this.output[0];
      this.transcript.add(bytes.subarray(0, at));
      this.output[0] = bytes.subarray(at);
      this.outputSize -= at;
      this.lastShown = newline;
      return false;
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
        this.transcript.add(bytes);
        this.lastShown = bytes[bytes.length - 1];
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
        this.transcript.add(bytes);
        this.lastByte = this.lastShown = bytes[bytes.length - 1];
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
    // of 4 MiB, each in a task of its own, so that the copy of a big file does not hold the page.
    async handOver(token, name) {
      let bytes = null;
      try {
        await folder.ready;
        bytes = await folder.read(name);
      } catch (error) {
        // A file that cannot be read is not there, for the program.
      }
      if (token !== this.token) return;
      if (!bytes) {
        this.worker.postMessage({ kind: 'file', bytes: null });
        return;
      }
      const piece = 1 << 22;
      for (let at = 0; at === 0 || at < bytes.length; at += piece) {
        if (at > 0) await new Promise((resolve) => setTimeout(resolve, 0));
        if (token !== this.token) return;
        const part = bytes.slice(at, at + piece);
        this.worker.postMessage({ kind: 'part', bytes: part, size: bytes.length }, [part.buffer]);
      }
    }

    async start() {
      const token = {};
      if (this.token !== null) this.end();
      if (this.token !== null && this.lastByte !== newline) this.show(encoder.encode('\n'));
      this.token = token;
      this.queue = [];
      this.waiter = null;
      this.slave.ioctl('TCSETS', this.defaultTermios);
      this.advance(token, 'start');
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

    // The terminal's text, line by line, rows wrapped at the terminal's width joined, without
    // the blanks at the ends of the lines.
    text() {
      const buffer = this.term.buffer.active;
      const rows = [];
      for (let y = 0; y < buffer.length; ++y) {
        const line = buffer.getLine(y);
        const next = buffer.getLine(y + 1);
        const row = line.translateToString(!(next && next.isWrapped));
        if (line.isWrapped && rows.length > 0) rows[rows.length - 1] += row;
        else rows.push(row);
      }
      // A blank that Backspace left behind is no text.
      for (let i = 0; i < rows.length; ++i) rows[i] = rows[i].replace(/ +$/, '');
      while (rows.length > 0 && rows[rows.length - 1] === '') rows.pop();
      return rows.join('\n');
    }
  }

  // ---- The terminal's size ----------------------------------------------------------------
  // As many columns as fit the page, 80 at most, as a console window has: a phone's narrow
  // screen wraps the lines rather than hiding their ends. As many rows as fit the visible
  // height, 24 at most: a phone in landscape, or with its on-screen keyboard open, keeps the
  // whole terminal, the prompt included, in view.
  const font = { family: 'DejaVu Sans Mono, Menlo, Consolas, monospace', size: 15 };
  const layout = { cols: 80, rows: 24, cell: null };
  function measureCell() {
    const context = document.createElement('canvas').getContext('2d');
    context.font = font.size + 'px ' + font.family;
    const width = context.measureText('W'.repeat(10)).width / 10;
    return { width, height: Math.ceil(font.size * 1.2) };
  }
  function fit() {
    if (!layout.cell) layout.cell = measureCell();
    const room = terminals.clientWidth - 16 - 14;  // the padding and the scroll bar
    layout.cols = Math.max(20, Math.min(80, Math.floor(room / layout.cell.width)));
    // The visible height as at no zoom: pinching in does not take rows away, a keyboard does.
    const view = window.visualViewport;
    const visible = view ? view.height * view.scale : window.innerHeight;
    // The cell's height as drawn, once a terminal is on the page.
    const screen = current && current.panel.querySelector('.xterm-screen');
    if (screen && screen.clientHeight > 0) layout.cell.height = screen.clientHeight / current.term.rows;
    layout.rows = Math.max(5, Math.min(24, Math.floor((visible - 24) / layout.cell.height)));
    for (const session of sessions.values()) {
      if (session.term.cols !== layout.cols || session.term.rows !== layout.rows) {
        session.term.resize(layout.cols, layout.rows);
      }
    }
  }
  // Scrolls the page so that the terminal being typed at is inside the visible part.
  function keepInView(session) {
    const rect = session.panel.getBoundingClientRect();
    const top = window.visualViewport ? window.visualViewport.offsetTop : 0;
    const bottom = top + (window.visualViewport ? window.visualViewport.height : window.innerHeight);
    if (rect.bottom > bottom) window.scrollBy(0, Math.min(rect.bottom - bottom, rect.top - top));
    else if (rect.top < top) window.scrollBy(0, rect.top - top);
  }
  function refit() {
    fit();
    if (current && current.panel.contains(document.activeElement)) keepInView(current);
  }
  window.addEventListener('resize', refit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', refit);

  // ---- The page around the terminals ------------------------------------------------------
  function show(program) {
    if (!(program in programs)) program = firstProgram;
    if (current && current.program === program) return;
    for (const link of document.querySelectorAll('#programs a')) {
      if (link.dataset.program === program) link.setAttribute('aria-current', 'page');
      else link.removeAttribute('aria-current');
    }
    for (const about of document.querySelectorAll('.program-about')) {
      about.hidden = about.dataset.program !== program;
    }
    for (const session of sessions.values()) session.panel.hidden = session.program !== program;
    // The program's own name is never broken at its hyphen.
    const name = document.createElement('span');
    name.className = 'program-name';
    name.textContent = '(' + program + ')';
    title.replaceChildren(programs[program] + ' ', name);
    document.title = programs[program] + ' – Adatfeldolgozási gyakorlatok';
    let session = sessions.get(program);
    if (!session) {
      fit();
      session = new Session(program);
      sessions.set(program, session);
      current = session;
      session.start();
    } else {
      current = session;
      // A terminal that was hidden draws again once shown.
      session.term.refresh(0, session.term.rows - 1);
    }
    say(session.status);
    session.term.focus();
  }

  function formatSize(bytes) {
    return bytes + ' bájt';
  }

  function showFiles() {
    fileList.textContent = '';
    const names = Array.from(folder.files.keys()).sort((a, b) => a.localeCompare(b, 'hu'));
    for (const name of names) {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'file-name';
      label.textContent = name + ' (' + formatSize(folder.files.get(name).length) + ')';
      item.appendChild(label);
      for (const [text, action] of [['Megnyitás', openFile], ['Letöltés', downloadFile],
        ['Törlés', deleteFile]]) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = text;
        button.setAttribute('aria-label', text + ': ' + name);
        button.addEventListener('click', () => action(name));
        item.appendChild(button);
      }
      fileList.appendChild(item);
    }
    if (names.length === 0) {
      const item = document.createElement('li');
      item.textContent = 'A mappa üres.';
      fileList.appendChild(item);
    }
  }

  // Asks before a file of the same name is replaced by other bytes.
  function mayReplace(name, data) {
    const old = folder.files.get(name);
    if (old === undefined || (old.length === data.length && old.every((byte, i) => byte === data[i]))) {
      return true;
    }
    return window.confirm('Már van „' + name + '” nevű fájl a mappában. Lecseréli?');
  }

  // What to say of a name at the "Fajlnev:" prompt.
  function howToType(name) {
    return /\s/.test(name)
      ? ' A nevében szóköz van: a „Fajlnev:” kérdésre idézőjelek között kell beírni: "' + name + '".'
      : ' A „Fajlnev:” kérdésre a nevét kell beírni.';
  }

  async function addFiles(files) {
    const added = [];
    for (const file of files) {
      // Names may arrive decomposed (Apple devices send accents as code points of their own);
      // the composed form is what a keyboard types.
      const name = file.name.normalize('NFC');
      const data = new Uint8Array(await file.arrayBuffer());
      if (!mayReplace(name, data)) continue;
      await folder.put(name, data);
      added.push(name);
    }
    if (added.length === 0) return;
    say(added.join(', ') + ': a programok mappájába került.' +
      howToType(added.find((name) => /\s/.test(name)) || added[0]));
  }

  // The editor: a name and a text area, for a new file or one of the folder's.
  const editor = byId('editor');
  const editorName = byId('editor-name');
  const editorText = byId('editor-text');
  let editing = null;  // the name of the file opened, null for a new one

  function openEditor(name, text, opened) {
    editing = opened;
    editorName.value = name;
    editorText.value = text;
    editor.hidden = false;
    editor.scrollIntoView({ block: 'nearest' });
    (name ? editorText : editorName).focus();
  }

  function openFile(name) {
    openEditor(name, new TextDecoder().decode(folder.files.get(name)), name);
  }

  function downloadFile(name) {
    download(name, folder.files.get(name));
    say(name + ': letöltve.');
  }

  async function deleteFile(name) {
    if (!window.confirm('Törli a(z) „' + name + '” fájlt a mappából?')) return;
    await folder.remove(name);
    if (editing === name) editing = null;
    say(name + ': törölve a mappából.');
    byId('new-file').focus();
  }

  editor.addEventListener('submit', async (event) => {
    event.preventDefault();
    const name = editorName.value.trim().normalize('NFC');
    if (name === '' || name === '.' || name === '..' || /[/\0]/.test(name)) {
      say('A fájlnév nem lehet üres, és nem lehet benne „/” jel.');
      editorName.focus();
      return;
    }
    const data = encoder.encode(editorText.value);
    if (name !== editing && !mayReplace(name, data)) return;
    // The editor holds this file from now on, before the storage has taken it: "Új fájl"
    // pressed meanwhile starts a new one.
    editing = name;
    await folder.put(name, data);
    say(name + ': elmentve a programok mappájába (' + formatSize(data.length) + ').' +
      howToType(name));
  });
  byId('editor-close').addEventListener('click', () => {
    editor.hidden = true;
    editing = null;
    byId('new-file').focus();
  });
  byId('new-file').addEventListener('click', () => openEditor('', '', null));
  for (const button of document.querySelectorAll('[data-example]')) {
    button.addEventListener('click', () => {
      const example = button.parentElement.querySelector('pre').textContent;
      openEditor(button.dataset.example, example + '\n', null);
    });
  }
  byId('restore-examples').addEventListener('click', async () => {
    const examples = Object.entries(window.exampleFiles || {});
    const changed = examples.filter(([name, text]) => folder.files.has(name) &&
      new TextDecoder().decode(folder.files.get(name)) !== text);
    if (changed.length > 0 && !window.confirm('A megváltoztatott példafájlok (' +
      changed.map(([name]) => name).join(', ') + ') is az eredeti tartalmukat kapják vissza. ' +
      'Folytatja?')) return;
    await folder.putExamples();
    say('A példafájlok visszakerültek a mappába: ' + examples.map(([name]) => name).join(', ') + '.');
  });

  // The run kept: the whole transcript of the program shown, also what scrolled out.
  function runName() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return current.program + '-' + now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' +
      two(now.getDate()) + '-' + two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) +
      '.txt';
  }
  // Saved from the transcript's Blobs as they are, whatever the length.
  byId('save-run').addEventListener('click', () => {
    const name = runName();
    download(name, current.transcript.blob());
    say(programs[current.program] + ': a futás szövege letöltve (' + name + ', ' +
      formatSize(current.transcript.size) + ').');
  });
  byId('copy-run').addEventListener('click', async () => {
    const session = current;
    const size = session.transcript.size;
    if (size > clipboardLimit) {
      say(programs[session.program] + ': a futás szövege (' + formatSize(size) + ') túl hosszú ' +
        'a vágólaphoz, nem másoltam; a Mentés gomb letölti az egészet.');
      return;
    }
    const copied = await copyBlob(session.transcript.blob());
    say(programs[session.program] + (copied ? ': a futás szövege a vágólapra került.'
      : ': a böngésző nem engedte a másolást; a Mentés gomb letölti a szöveget.'));
  });

  byId('eof').addEventListener('click', () => {
    // The end of input, as Ctrl+D types it.
    current.term.input('\x04');
    current.term.focus();
  });
  byId('stop').addEventListener('click', () => {
    // What Ctrl+C types: the line discipline turns it into the stop signal.
    current.term.input('\x03');
    current.term.focus();
  });
  byId('restart').addEventListener('click', () => {
    current.start();
    current.term.focus();
  });
  byId('add-file').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => {
    addFiles(Array.from(chooser.files)).finally(() => {
      chooser.value = '';
    });
  });
  screenReader.addEventListener('change', () => {
    for (const session of sessions.values()) {
      session.term.options.screenReaderMode = screenReader.checked;
    }
  });

  // Dropping files anywhere on the page.
  const drop = byId('drop');
  let dragDepth = 0;
  const carriesFiles = (event) => Array.from(event.dataTransfer.types).includes('Files');
  document.addEventListener('dragenter', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    ++dragDepth;
    drop.hidden = false;
  });
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('dragleave', () => {
    if (dragDepth > 0 && --dragDepth === 0) drop.hidden = true;
  });
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    dragDepth = 0;
    drop.hidden = true;
    addFiles(Array.from(event.dataTransfer.files));
  });

  window.addEventListener('hashchange', () => show(location.hash.slice(1)));
  // The program shown first is read from disk while its terminal is being made.
  const opening = location.hash.slice(1);
  loadScript((opening in programs ? opening : firstProgram) + '.js').catch(() => {});
  folder.ready = folder.open().then(() => showStorage(folder.kept
    ? 'A mappát a böngésző megőrzi ezen az eszközön, az oldal újratöltése és bezárása után is.'
    : 'Ez a böngésző itt nem engedi megőrizni a mappát: ami ide kerül, az oldal bezárásakor ' +
      'elvész. A fontos fájlokat töltse le.'));
  show(opening);

  // The one hook for the browser tests and the page's benchmark, which cannot see a program's
  // state or the terminal's whole text on the screen.
  window.exercisePage = {
    text: (program) => sessions.get(program)?.text() ?? '',
    state: (program) => sessions.get(program)?.state ?? 'none',
    waits: (program) => sessions.get(program)?.waits ?? 0,
    // What is on its way to the terminal: pieces waiting, and whether one is in flight.
    pending: (program) => {
      const session = sessions.get(program);
      return session ? [session.output.length, session.awaitingTerminal, session.pumpScheduled] : [];
    },
    lastLine: (program) => {
      const session = sessions.get(program);
      if (!session) return '';
      const buffer = session.term.buffer.active;
      const line = buffer.getLine(buffer.baseY + buffer.cursorY);
      return line ? line.translateToString(true).replace(/ +$/, '') : '';
    },
  };
})();
