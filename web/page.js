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
    } catch {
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
  // One folder for the page, shared by the four programs, as a console's current folder is,
  // kept in IndexedDB so that it outlives a reload and a closed tab. The page holds only its
  // index, each file's name, size and stamp (a mark that every save changes); the bytes stay in
  // the browser's storage, as Blobs, which the browser may keep on disk, until a program opens
  // the file or the editor shows it (read()). Every change is stored first and then told, by a
  // 'change' event whose detail is the file's name, to this page and, through a
  // BroadcastChannel, to every other tab of the page, which reads that file's index entry anew.
  // Where the browser refuses the storage, the folder is this page's alone, its Blobs in memory.
  class Folder extends EventTarget {
    constructor() {
      super();
      this.index = new Map();  // name -> { size, stamp }
      this.memory = null;  // name -> Blob, where the browser keeps nothing
      this.database = null;
      this.channel = null;
      this.ready = null;
      this.kept = false;  // whether the browser keeps the folder
    }

    async open() {
      try {
        this.database = await new Promise((resolve, reject) => {
          const request = indexedDB.open('adatfeldolgozasi-gyakorlatok', 2);
          request.onupgradeneeded = (event) => {
            const database = request.result;
            if (event.oldVersion < 1) {
              database.createObjectStore('files');
              database.createObjectStore('settings');
            }
            // The index of a folder kept by an older page, made from its files one at a time,
            // and its files, Uint8Arrays, made Blobs.
            const index = database.createObjectStore('index');
            if (event.oldVersion >= 1) {
              request.transaction.objectStore('files').openCursor().onsuccess = (found) => {
                const cursor = found.target.result;
                if (!cursor) return;
                const blob = cursor.value instanceof Blob ? cursor.value : new Blob([cursor.value]);
                if (blob !== cursor.value) cursor.update(blob);
                index.put({ size: blob.size, stamp: 'kept' }, cursor.key);
                cursor.continue();
              };
            }
          };
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
          request.onblocked = () => showStorage('Az oldal egy régebbi változata is nyitva van ' +
            'egy másik lapon: zárja be azt, hogy ez a lap elérje a mappát.');
        });
        // A newer page in another tab takes the storage over; this one then says so.
        this.database.onversionchange = () => {
          this.database.close();
          this.database = null;
          showStorage('Az oldal újabb változata nyílt meg egy másik lapon: töltse újra ezt a lapot.');
        };
        const [names, entries, placed] = await this.transaction('readonly', (stores) => [
          stores.index.getAllKeys(), stores.index.getAll(), stores.settings.get('examples')]);
        names.forEach((name, i) => this.index.set(name, entries[i]));
        this.kept = true;
        this.channel = new BroadcastChannel('adatfeldolgozasi-gyakorlatok');
        this.channel.onmessage = (event) => this.heard(event.data);
        if (!placed) {
          await this.putExamples();
          await this.transaction('readwrite', (stores) => [stores.settings.put(true, 'examples')]);
        }
      } catch {
        // Private windows and some browsers on file:// refuse the storage: the folder lives as
        // long as the page.
        this.database = null;
        this.kept = false;
        this.memory = new Map();
        if (this.index.size === 0) await this.putExamples();
      }
      this.changed(null);
    }

    // Runs requests on the stores in one transaction; resolves with their results.
    transaction(mode, requests) {
      return new Promise((resolve, reject) => {
        if (!this.database) {
          reject(new Error('a tároló nem érhető el'));
          return;
        }
        const transaction = this.database.transaction(['files', 'index', 'settings'], mode);
        const made = requests({ files: transaction.objectStore('files'),
          index: transaction.objectStore('index'), settings: transaction.objectStore('settings') });
        transaction.oncomplete = () => resolve(made.map((request) => request.result));
        transaction.onerror = () => reject(transaction.error);
        transaction.onabort = () => reject(transaction.error);
      });
    }

    names() {
      return Array.from(this.index.keys()).sort((a, b) => a.localeCompare(b, 'hu'));
    }

    has(name) {
      return this.index.has(name);
    }

    size(name) {
      return this.index.get(name)?.size ?? 0;
    }

    stamp(name) {
      return this.index.get(name)?.stamp ?? null;
    }

    // The file's bytes as they are stored now, as a Blob (the browser reads it only when asked):
    // null when there is no such file.
    async blob(name) {
      if (this.memory) return this.memory.get(name) ?? null;
      const [value] = await this.transaction('readonly', (stores) => [stores.files.get(name)]);
      if (value === undefined) return null;
      return value instanceof Blob ? value : new Blob([value]);
    }

    // The file's bytes, read from the storage now; null when there is no such file. Rejects
    // when the storage fails.
    async read(name) {
      const blob = await this.blob(name);
      return blob ? new Uint8Array(await blob.arrayBuffer()) : null;
    }

    // Stores a file (a Blob or bytes); resolves once it is stored, rejects with the storage's
    // error (a full storage: QuotaExceededError) and changes nothing then.
    async put(name, data) {
      await this.putAll([[name, data]]);
    }

    async putAll(files) {
      const made = files.map(([name, data]) => {
        const blob = data instanceof Blob ? data : new Blob([data]);
        return [name, blob, { size: blob.size, stamp: newStamp() }];
      });
      if (this.memory) {
        for (const [name, blob] of made) this.memory.set(name, blob);
      } else {
        await this.transaction('readwrite', (stores) => made.flatMap(([name, blob, entry]) =>
          [stores.files.put(blob, name), stores.index.put(entry, name)]));
      }
      for (const [name, , entry] of made) this.index.set(name, entry);
      this.told(made.map(([name]) => name));
    }

    async remove(name) {
      if (this.memory) this.memory.delete(name);
      else {
        await this.transaction('readwrite', (stores) => [stores.files.delete(name),
          stores.index.delete(name)]);
      }
      this.index.delete(name);
      this.told([name]);
    }

    async putExamples() {
      await this.putAll(Object.entries(window.exampleFiles || {})
        .map(([name, text]) => [name, encoder.encode(text)]));
    }

    // A setting kept with the folder: undefined when it has never been set (or is not kept).
    async setting(key) {
      if (this.memory) return undefined;
      const [value] = await this.transaction('readonly', (stores) => [stores.settings.get(key)])
        .catch(() => [undefined]);
      return value;
    }

    async keep(key, value) {
      if (this.memory) return;
      await this.transaction('readwrite', (stores) => [stores.settings.put(value, key)])
        .catch(() => {});
    }

    // Whether the storage has room for `size` bytes more, as far as the browser tells.
    async room(size) {
      if (this.memory || !navigator.storage || !navigator.storage.estimate) return true;
      try {
        const { quota, usage } = await navigator.storage.estimate();
        return typeof quota !== 'number' || size <= quota - (usage || 0);
      } catch {
        return true;
      }
    }

    // Tells this page and the other tabs that `names` have changed.
    told(names) {
      for (const name of names) this.changed(name);
      if (this.channel) this.channel.postMessage({ names });
    }

    // Another tab has changed `names`: their entries are read anew.
    async heard({ names }) {
      if (!Array.isArray(names)) return;
      const entries = await this.transaction('readonly', (stores) =>
        names.map((name) => stores.index.get(name))).catch(() => null);
      if (!entries) return;
      names.forEach((name, i) => {
        if ((entries[i]?.stamp ?? null) === this.stamp(name)) return;
        if (entries[i]) this.index.set(name, entries[i]);
        else this.index.delete(name);
        this.changed(name);
      });
    }

    // Reads a file's entry from the storage anew: another tab may have changed it.
    async refresh(name) {
      if (!this.memory) await this.heard({ names: [name] });
    }

    changed(name) {
      this.dispatchEvent(new CustomEvent('change', { detail: name }));
    }
  }

  function newStamp() {
    return Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  }

  const folder = new Folder();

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
      quietBlankRows(this);
      speakFor(this);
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
        case 'forbidden':
          // The host's policy refuses WebAssembly: the program never starts (#host-note).
          this.token = null;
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
      if (this.token !== null) this.end();
      if (this.token !== null && this.lastByte !== newline) this.show(encoder.encode('\n'));
      this.token = token;
      this.queue = [];
      this.waiter = null;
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

  // ---- The screen reader ----------------------------------------------------------------
  // What the terminal of the program shown prints is read out from the start by a live region
  // (#speech): the lines finished since the last look (the last 10 of them, blank ones left
  // out) and the line that the cursor is on (a prompt), four times a second at most; a line
  // being typed is left to the screen reader's own echo. The screen-reader mode of xterm.js
  // (the checkbox), which reads the rows themselves and also what is printed, takes over when
  // it is on.
  const speech = byId('speech');
  function speakFor(session) {
    let feeds = 0;  // the line feeds so far
    let feedsSaid = 0;
    let typed = false;
    let cursorSaid = '';
    let timer = null;
    session.term.onLineFeed(() => ++feeds);
    session.term.onData(() => {
      typed = true;
    });
    session.term.onWriteParsed(() => {
      if (timer === null) timer = setTimeout(speak, 250);
    });
    function speak() {
      timer = null;
      const fresh = feeds - feedsSaid;
      const spoken = typed && fresh === 0;
      feedsSaid = feeds;
      typed = false;
      if (session !== current || screenReader.checked || spoken) return;
      const buffer = session.term.buffer.active;
      // Rows wrapped at the terminal's width make one line.
      const lineEndingAt = (row) => {
        let text = '';
        let y = row;
        for (; y >= 0; --y) {
          const line = buffer.getLine(y);
          if (!line) break;
          text = line.translateToString(true) + text;
          if (!line.isWrapped) break;
        }
        return [text, y - 1];
      };
      const cursorRow = buffer.baseY + buffer.cursorY;
      let [cursorText, row] = lineEndingAt(cursorRow);
      const lines = [];
      for (let count = Math.min(fresh, 10); count > 0 && row >= 0; --count) {
        const [text, above] = lineEndingAt(row);
        lines.unshift(text);
        row = above;
      }
      cursorText = cursorText.trimEnd();
      if (cursorText !== '' && (fresh > 0 || cursorText !== cursorSaid)) lines.push(cursorText);
      cursorSaid = cursorText;
      const said = lines.map((line) => line.trim()).filter((line) => line !== '');
      if (said.length === 0) return;
      const item = document.createElement('p');
      item.textContent = said.join('\n');
      speech.appendChild(item);
      while (speech.childElementCount > 20) speech.firstElementChild.remove();
    }
  }

  // xterm.js's screen-reader mode keeps the terminal's rows as a list that a screen reader
  // reads, each blank row as a blank item: those are hidden from it, as they are drawn.
  function quietBlankRows(session) {
    const tree = session.panel.querySelector('.xterm-accessibility-tree');
    if (tree === session.readTree) return;
    if (session.readObserver) session.readObserver.disconnect();
    session.readTree = tree;
    session.readObserver = null;
    if (!tree) return;
    const mark = () => {
      for (const row of tree.children) {
        const blank = row.textContent.trim() === '';
        if (blank !== row.hasAttribute('aria-hidden')) {
          if (blank) row.setAttribute('aria-hidden', 'true');
          else row.removeAttribute('aria-hidden');
        }
      }
    };
    session.readObserver = new MutationObserver(mark);
    session.readObserver.observe(tree, { childList: true, subtree: true, characterData: true });
    mark();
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

  // Sizes as a person reads them: bytes, and beyond a megabyte the megabytes too.
  function formatSize(bytes) {
    const megabytes = bytes >= 1000000
      ? ' (' + (bytes / 1048576).toLocaleString('hu-HU', { maximumFractionDigits: 1 }) + ' MB)' : '';
    return bytes.toLocaleString('hu-HU') + ' bájt' + megabytes;
  }

  // The file list, drawn again once for every round of changes.
  let filesScheduled = false;
  function showFiles() {
    if (filesScheduled) return;
    filesScheduled = true;
    queueMicrotask(() => {
      filesScheduled = false;
      drawFiles();
    });
  }

  function drawFiles() {
    fileList.textContent = '';
    const names = folder.names();
    for (const name of names) {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'file-name';
      label.textContent = name + ' (' + formatSize(folder.size(name)) + ')';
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

  // Whether two Blobs hold the same bytes, compared a megabyte at a time.
  async function sameBytes(a, b) {
    if (a.size !== b.size) return false;
    const step = 1048576;
    for (let at = 0; at < a.size; at += step) {
      const [x, y] = await Promise.all([a.slice(at, at + step).arrayBuffer(),
        b.slice(at, at + step).arrayBuffer()]);
      const left = new Uint8Array(x);
      const right = new Uint8Array(y);
      for (let i = 0; i < left.length; ++i) if (left[i] !== right[i]) return false;
    }
    return true;
  }

  // Asks before a file of the same name is replaced by other bytes (a Blob): at once where the
  // sizes differ, after a look at the bytes where they do not.
  function mayReplace(name, blob) {
    const ask = () => window.confirm('Már van „' + name + '” nevű fájl a mappában. Lecseréli?');
    if (!folder.has(name)) return true;
    if (folder.size(name) !== blob.size) return ask();
    return folder.blob(name).then(async (old) => (old && await sameBytes(old, blob)) || ask());
  }

  // What to say of a name at the "Fajlnev:" prompt.
  function howToType(name) {
    return /\s/.test(name)
      ? ' A nevében szóköz van: a „Fajlnev:” kérdésre idézőjelek között kell beírni: "' + name + '".'
      : ' A „Fajlnev:” kérdésre a nevét kell beírni.';
  }

  // What the storage's refusal means for the user.
  function refusal(error) {
    return error && error.name === 'QuotaExceededError'
      ? 'a böngésző tárhelyén nincs elég hely' : 'a böngésző nem tudta tárolni (' +
        (error ? error.message : 'ismeretlen hiba') + ')';
  }

  // Beyond this size a file is added only if the user says so: the storage keeps a copy of it,
  // and the programs read it whole.
  const largeFile = 100 * 1048576;

  async function addFiles(files) {
    const added = [];
    const refused = [];
    for (const file of files) {
      // Names may arrive decomposed (Apple devices send accents as code points of their own);
      // the composed form is what a keyboard types.
      const name = file.name.normalize('NFC');
      if (file.size > largeFile && !window.confirm('A(z) „' + name + '” fájl nagy: ' +
        formatSize(file.size) + '. A böngésző tárhelyén ennyi helyet foglal, és a programok ' +
        'sokáig olvassák. Hozzáadja a mappához?')) continue;
      if (!(await mayReplace(name, file))) continue;
      if (!(await folder.room(file.size))) {
        refused.push(name + ' (' + formatSize(file.size) + '): a böngésző tárhelyén nincs elég hely');
        continue;
      }
      try {
        if (file.size > 10000000) say(name + ' (' + formatSize(file.size) + '): a mappába kerül…');
        await folder.put(name, file);
        added.push(name);
      } catch (error) {
        refused.push(name + ' (' + formatSize(file.size) + '): ' + refusal(error));
      }
    }
    if (refused.length > 0) {
      say('Nem került a mappába: ' + refused.join('; ') + '. Töröljön fájlokat a mappából, ' +
        'vagy válasszon kisebbet.');
      return;
    }
    if (added.length === 0) return;
    say(added.join(', ') + ': a programok mappájába került.' +
      howToType(added.find((name) => /\s/.test(name)) || added[0]));
  }

  // The editor: a name and a text area, for a new file or one of the folder's. A file larger
  // than `editLimit` is shown by its size and first lines alone: every key pressed in a text
  // area lays its whole text out again, which took a quarter of a second at 64 KiB of data
  // lines on a busy machine, and seconds at a megabyte.
  const editLimit = 65536;
  const editor = byId('editor');
  const editorName = byId('editor-name');
  const editorText = byId('editor-text');
  const editorBig = byId('editor-big');
  const editorSave = byId('editor-save');
  const editorStatus = byId('editor-status');
  const editorBack = byId('editor-back');
  let editing = null;  // the name of the file opened, null for a new one
  let editingStamp = null;  // the stamp of the file as it was opened or last saved here
  let saving = false;

  function openEditor(name, text, opened, big = null) {
    editing = opened;
    editingStamp = opened === null ? null : folder.stamp(opened);
    editorName.value = name;
    editorText.value = big ? '' : text;
    editorText.hidden = big !== null;
    byId('editor-text-label').hidden = big !== null;
    editorSave.hidden = big !== null;
    editorBig.hidden = big === null;
    if (big) editorBig.replaceChildren(...big);
    editorStatus.textContent = '';
    editorBack.hidden = true;
    editor.hidden = false;
    editor.scrollIntoView({ block: 'nearest' });
    (big ? editorName : name ? editorText : editorName).focus();
  }

  async function openFile(name) {
    const blob = await folder.blob(name);
    if (!blob) {
      say(name + ': nincs már a mappában.');
      return;
    }
    const size = blob.size;
    if (size <= editLimit) {
      openEditor(name, new TextDecoder().decode(await blob.arrayBuffer()), name);
      return;
    }
    // The first lines of the file: what the first 4 KiB hold, 20 lines at most.
    const start = new TextDecoder().decode(await blob.slice(0, 4096).arrayBuffer());
    const lines = start.split('\n').slice(0, 20);
    if (lines.length > 1) lines.pop();  // the last may be cut short
    const about = document.createElement('p');
    about.textContent = 'Ez a fájl ' + formatSize(size) + ': túl nagy ahhoz, hogy itt ' +
      'szerkeszthető legyen (itt legfeljebb ' + formatSize(editLimit) + ' szerkeszthető). ' +
      'A programok futtathatják, és a Letöltés gombbal letölthető. Az első sorai:';
    const first = document.createElement('pre');
    first.textContent = lines.join('\n');
    openEditor(name, '', name, [about, first]);
  }

  async function downloadFile(name) {
    const blob = await folder.blob(name);
    if (!blob) {
      say(name + ': nincs már a mappában.');
      return;
    }
    download(name, blob);
    say(name + ': letöltve.');
  }

  async function deleteFile(name) {
    if (!window.confirm('Törli a(z) „' + name + '” fájlt a mappából?')) return;
    try {
      await folder.remove(name);
    } catch (error) {
      say(name + ': nem sikerült törölni, ' + refusal(error) + '.');
      return;
    }
    if (editing === name) editing = null;
    say(name + ': törölve a mappából.');
    byId('new-file').focus();
  }

  // Tells beside the editor what became of the save, with the way back to the program.
  function editorSays(text, saved) {
    editorStatus.textContent = text;
    editorBack.hidden = !saved;
    say(text);
    (saved ? editorBack : editorStatus).scrollIntoView({ block: 'nearest' });
  }

  editor.addEventListener('submit', async (event) => {
    event.preventDefault();
    const name = editorName.value.trim().normalize('NFC');
    if (name === '' || name === '.' || name === '..' || /[/\0]/.test(name)) {
      editorSays('A fájlnév nem lehet üres, és nem lehet benne „/” jel.', false);
      editorName.focus();
      return;
    }
    if (editorSave.hidden) return;  // a file too big to edit here
    const data = encoder.encode(editorText.value);
    if (name !== editing) {
      if (!(await mayReplace(name, new Blob([data])))) return;
    } else {
      // What another tab has saved meanwhile is in the storage, perhaps not yet heard of here.
      await folder.refresh(name);
      const gone = !folder.has(name);
      if (folder.stamp(name) !== editingStamp && !window.confirm('A(z) „' + name + '” fájlt a ' +
        'megnyitása óta ' + (gone ? 'törölték' : 'megváltoztatták') + ' (például egy másik ' +
        'lapon). Elmenti helyette azt, ami itt a szerkesztőben van?')) {
        editorSays(name + ': nincs mentve; a szerkesztőben megmaradt a szöveg. A másik ' +
          'változatot a Megnyitás gomb mutatja meg.', false);
        return;
      }
    }
    // The editor holds this file from now on, before the storage has taken it: "Új fájl"
    // pressed meanwhile starts a new one.
    editing = name;
    saving = true;
    try {
      await folder.put(name, data);
    } catch (error) {
      editorSays(name + ': nincs mentve, ' + refusal(error) + '; a szerkesztőben megmaradt ' +
        'a szöveg.', false);
      return;
    } finally {
      saving = false;
    }
    if (editing === name) editingStamp = folder.stamp(name);
    editorSays(name + ': elmentve a programok mappájába (' + formatSize(data.length) + ').' +
      howToType(name), true);
  });
  byId('editor-close').addEventListener('click', () => {
    editor.hidden = true;
    editing = null;
    byId('new-file').focus();
  });
  editorBack.addEventListener('click', () => {
    current.term.focus();
    keepInView(current);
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
    const changed = [];
    for (const [name, text] of examples) {
      if (!folder.has(name)) continue;
      const data = folder.size(name) === encoder.encode(text).length ? await folder.read(name) : null;
      if (!data || new TextDecoder().decode(data) !== text) changed.push(name);
    }
    if (changed.length > 0 && !window.confirm('A megváltoztatott példafájlok (' +
      changed.join(', ') + ') is az eredeti tartalmukat kapják vissza. Folytatja?')) return;
    try {
      await folder.putExamples();
    } catch (error) {
      say('A példafájlok nem kerültek vissza: ' + refusal(error) + '.');
      return;
    }
    say('A példafájlok visszakerültek a mappába: ' + examples.map(([name]) => name).join(', ') + '.');
  });

  // A change of the folder, made here or in another tab: the list shows it (a program finds the
  // file as it is when it opens it), and the editor tells when the file it holds has changed
  // under it.
  folder.addEventListener('change', (event) => {
    showFiles();
    const name = event.detail;
    if (name === null) return;
    if (name === editing && !saving && !editor.hidden && folder.stamp(name) !== editingStamp) {
      editorSays(folder.has(name)
        ? name + ': ezt a fájlt közben megváltoztatták (például egy másik lapon).'
        : name + ': ezt a fájlt közben törölték (például egy másik lapon).', false);
    }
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
    current.term.focus();
  });
  byId('copy-run').addEventListener('click', async () => {
    const session = current;
    const size = session.transcript.size;
    if (size > clipboardLimit) {
      say(programs[session.program] + ': a futás szövege (' + formatSize(size) + ') túl hosszú ' +
        'a vágólaphoz, nem másoltam; a Mentés gomb letölti az egészet.');
      session.term.focus();
      return;
    }
    const copied = await copyBlob(session.transcript.blob());
    session.term.focus();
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
  // The screen-reader mode is on unless it has been turned off here; the choice is kept.
  function readScreen(on) {
    screenReader.checked = on;
    for (const session of sessions.values()) {
      session.term.options.screenReaderMode = on;
      quietBlankRows(session);
    }
  }
  screenReader.addEventListener('change', () => {
    readScreen(screenReader.checked);
    folder.keep('screenReader', screenReader.checked);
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
  folder.ready = folder.open().then(async () => {
    const reading = await folder.setting('screenReader');
    if (typeof reading === 'boolean' && reading !== screenReader.checked) readScreen(reading);
    showStorage(folder.kept
      ? 'A mappát a böngésző megőrzi ezen az eszközön, az oldal újratöltése és bezárása után is.'
      : 'Ez a böngésző itt nem engedi megőrizni a mappát: ami ide kerül, az oldal bezárásakor ' +
        'elvész. A fontos fájlokat töltse le.');
  });
  byId('host-note').hidden = webAssemblyAllowed;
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
