// The page: the four programs, one at a time, each in its own terminal. A program is loaded
// (PROGRAM.js, a classic script with its WebAssembly inside) the first time it is chosen, and
// runs on the page's own thread: its reads wait for lines that the terminal's line discipline
// (xterm-pty) hands over when Enter or Ctrl+D is pressed.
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

  // Each PROGRAM.js defines one global factory function, "create" and the name in CamelCase:
  // frost-days.js defines createFrostDays.
  function factoryOf(program) {
    return window['create' + program.replace(/(^|-)([a-z])/g, (_, dash, letter) => letter.toUpperCase())];
  }

  const encoder = new TextEncoder();
  const terminals = document.getElementById('terminals');
  const title = document.getElementById('program-title');
  const status = document.getElementById('status');
  const fileList = document.getElementById('files');
  const chooser = document.getElementById('choose');
  const screenReader = document.getElementById('screen-reader');
  const sessions = new Map();
  let current = null;

  // As many columns as fit the page, 80 at most, as a console window has: a phone's narrow
  // screen wraps the lines rather than hiding their ends.
  const font = { family: 'DejaVu Sans Mono, Menlo, Consolas, monospace', size: 15 };
  function columns() {
    const context = document.createElement('canvas').getContext('2d');
    context.font = font.size + 'px ' + font.family;
    const cell = context.measureText('W'.repeat(10)).width / 10;
    const room = terminals.clientWidth - 16 - 14;  // the padding and the scroll bar
    return Math.max(20, Math.min(80, Math.floor(room / cell)));
  }

  function say(text) {
    status.textContent = text;
  }

  // Loads a script once, by a <script> tag: pages opened from disk may not fetch files.
  const scripts = new Map();
  function loadScript(src) {
    if (!scripts.has(src)) {
      scripts.set(src, new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = src;
        script.onload = resolve;
        script.onerror = () => reject(new Error(src + ' nem tölthető be'));
        document.body.appendChild(script);
      }));
    }
    return scripts.get(src);
  }

  // One program with its terminal, the files of its folder and its running instance. Lines
  // typed at the terminal queue up (typed ahead) until the program reads them; null in the
  // queue is an end of input (Ctrl+D at the start of a line).
  class Session {
    constructor(program) {
      this.program = program;
      this.files = new Map();
      for (const [name, text] of Object.entries(window.exampleFiles || {})) {
        this.files.set(name, encoder.encode(text));
      }
      this.queue = [];
      this.waiter = null;
      this.instance = null;  // the running instance's token; null once it has ended
      this.module = null;
      this.lastByte = newline;
      this.waits = 0;  // how many times the program has waited for input
      this.output = [];  // what the program wrote, on its way to the terminal
      this.awaitingTerminal = false;
      this.pumpScheduled = false;
      this.afterOutput = [];  // what waits until the terminal has taken all the output

      this.panel = document.createElement('div');
      this.panel.className = 'console';
      this.panel.id = 'terminal-' + program;
      this.panel.dataset.state = 'loading';
      terminals.appendChild(this.panel);

      this.term = new Terminal({
        cols: columns(),
        rows: 24,
        scrollback: 10000,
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
      // Tab and Shift+Tab move on to the buttons, as on the rest of the page: the programs read
      // blank-separated words, so a tab typed into them would do nothing that a space does not.
      this.term.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
      // A tap brings up a phone's keyboard.
      this.panel.addEventListener('click', () => this.term.focus());

      slave.onReadable(() => this.typed());
      slave.onWritable(() => this.schedulePump());
      // Ctrl+C stops the program, as at a console: "^C", and the status that a shell reports.
      slave.onSignal((signal) => {
        if (signal === 'SIGINT' && this.instance !== null) {
          this.send(encoder.encode('^C'));
          this.lastByte = 'C'.charCodeAt(0);
          this.ended(this.instance, 130);
        }
      });
    }

    // The program's output goes to the line discipline in pieces of 16 KiB: xterm-pty hands
    // each piece to its lower side with one call that takes every byte as an argument, and
    // moves its whole buffer for every 4096 bytes it passes on to the terminal. Up to 128 KiB
    // go at once, the next pieces once the terminal has taken all but the last 4096 bytes: the
    // terminal's write queue, once it has run dry, waits for a timer before it starts again,
    // and a browser makes a chain of timers wait 4 ms each. A piece is never written from
    // inside the line discipline's own work (its notices come from there, and so do Ctrl+C and
    // the typed lines), which it does not expect.
    send(bytes) {
      this.output.push(bytes.slice());  // a program's writes are views of its memory
      if (!this.awaitingTerminal) this.schedulePump();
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
      if (this.output.length === 0) {
        this.awaitingTerminal = false;
        const waiting = this.afterOutput;
        this.afterOutput = [];
        for (const callback of waiting) callback();
        return;
      }
      const piece = 16384;
      for (let room = 8 * piece; room > 0 && this.output.length > 0; room -= piece) {
        const head = this.output[0];
        if (head.length > piece) this.output[0] = head.subarray(piece);
        else this.output.shift();
        const bytes = head.subarray(0, piece);
        // The array that the line discipline takes, made by a plain loop: Array.from() took
        // longer than all the rest of the page's work on the output.
        const array = new Array(bytes.length);
        for (let i = 0; i < bytes.length; ++i) array[i] = bytes[i];
        this.slave.write(array);
      }
      this.awaitingTerminal = true;
    }

    // A line (or end of input) from the line discipline.
    typed() {
      const bytes = this.slave.readable ? Uint8Array.from(this.slave.read()) : null;
      // The line is on the screen already, echoed as it was typed.
      if (bytes !== null && bytes.length > 0) this.lastByte = bytes[bytes.length - 1];
      if (this.instance === null) {
        // Ended: Enter starts the program again.
        if (bytes !== null && bytes.includes(newline)) setTimeout(() => this.start(), 0);
        return;
      }
      this.queue.push(bytes);
      if (this.waiter) {
        const wake = this.waiter;
        this.waiter = null;
        wake();
      }
    }

    take(maxBytes) {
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
      this.panel.dataset.state = 'running';
      return bytes;
    }

    readInput(token, maxBytes) {
      if (token !== this.instance) return new Promise(() => {});
      if (this.queue.length > 0) return Promise.resolve(this.take(maxBytes));
      return new Promise((resolve) => {
        const waiter = () => resolve(this.take(maxBytes));
        this.waiter = waiter;
        // The program waits for the user once its prompt is on the terminal, so that what is
        // typed from then on is echoed after the prompt, as at a console.
        this.whenOutputTaken(() => {
          if (this.waiter !== waiter) return;
          this.panel.dataset.state = 'reading';
          ++this.waits;
        });
      });
    }

    whenOutputTaken(callback) {
      if (this.output.length === 0 && !this.awaitingTerminal && !this.pumpScheduled) callback();
      else this.afterOutput.push(callback);
    }

    writeOutput(token, bytes) {
      if (token !== this.instance || bytes.length === 0) return;
      this.lastByte = bytes[bytes.length - 1];
      this.send(bytes);
    }

    ended(token, code) {
      if (token !== this.instance) return;
      this.instance = null;
      this.module = null;
      this.waiter = null;
      this.queue = [];
      // What is typed now is not echoed: Enter starts the program again.
      const quiet = this.defaultTermios.clone();
      this.slave.ioctl('TCSETS', { ...quiet, lflag: quiet.lflag & ~0x8 /* ECHO */ });
      const separator = this.lastByte === newline ? '' : '\n';
      this.send(encoder.encode(separator + '[A program véget ért, kilépési kód: ' + code + ']\n'));
      this.lastByte = newline;
      this.panel.dataset.state = 'ended';
      if (this === current) {
        say(programs[this.program] + ': a program véget ért (kilépési kód: ' + code +
          '). Az Újraindítás gombbal vagy az Enter billentyűvel indítható újra.');
      }
    }

    failed(token, error) {
      if (token !== this.instance) return;
      this.instance = null;
      this.panel.dataset.state = 'failed';
      this.send(encoder.encode('\n[A program nem indítható: ' + error.message + ']\n'));
      say(programs[this.program] + ': a program nem indítható.');
    }

    async start() {
      const token = {};
      if (this.instance !== null && this.lastByte !== newline) this.send(encoder.encode('\n'));
      this.instance = token;
      this.module = null;
      this.queue = [];
      this.waiter = null;
      this.lastByte = newline;
      this.slave.ioctl('TCSETS', this.defaultTermios);
      this.panel.dataset.state = 'loading';
      if (this === current) say(programs[this.program] + ': a program fut.');
      try {
        await loadScript(this.program + '.js');
        const factory = factoryOf(this.program);
        if (typeof factory !== 'function') throw new Error('hiányzik a ' + this.program + '.js');
        if (token !== this.instance) return;
        this.panel.dataset.state = 'running';
        const given = new Map(this.files);
        const module = await factory({
          readInput: (maxBytes) => this.readInput(token, maxBytes),
          writeOutput: (fd, bytes) => this.writeOutput(token, bytes),
          files: Array.from(given, ([name, data]) => ({ name, data })),
          onExit: (code) => this.ended(token, code),
          onAbort: (text) => this.failed(token, new Error(String(text))),
        });
        if (token !== this.instance) return;
        this.module = module;
        // Files chosen while the program was starting.
        for (const [name, data] of this.files) {
          if (given.get(name) !== data) module.addFile(name, data);
        }
      } catch (error) {
        this.failed(token, error);
      }
    }

    // Places a file in the program's folder, in the running instance's too.
    addFile(name, data) {
      this.files.set(name, data);
      if (this.module) this.module.addFile(name, data);
    }

    // The end of input, as Ctrl+D types it.
    endOfInput() {
      this.term.input('\x04');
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

  function showFiles() {
    fileList.textContent = '';
    for (const [name, data] of current.files) {
      const item = document.createElement('li');
      item.textContent = name + ' (' + data.length + ' bájt)';
      fileList.appendChild(item);
    }
  }

  function show(program) {
    if (!(program in programs)) program = firstProgram;
    if (current && current.program === program) return;
    for (const link of document.querySelectorAll('#programs a')) {
      if (link.dataset.program === program) link.setAttribute('aria-current', 'page');
      else link.removeAttribute('aria-current');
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
      session = new Session(program);
      sessions.set(program, session);
      current = session;
      session.start();
    } else {
      current = session;
      session.term.refresh(0, session.term.rows - 1);
    }
    showFiles();
    session.term.focus();
  }

  async function addFiles(files) {
    const session = current;
    const names = [];
    for (const file of files) {
      const data = new Uint8Array(await file.arrayBuffer());
      session.addFile(file.name, data);
      names.push(file.name);
    }
    if (session !== current || names.length === 0) return;
    showFiles();
    const blank = names.find((name) => /\s/.test(name));
    say(names.join(', ') + ': a program mappájába került' +
      (blank ? '. A(z) „' + blank + '” nevében szóköz van, ezt a nevet a program nem tudja ' +
        'beolvasni: nevezze át a fájlt.' : ', a „Fajlnev:” kérdésre a nevét kell beírni.'));
    session.term.focus();
  }

  document.getElementById('eof').addEventListener('click', () => {
    current.endOfInput();
    current.term.focus();
  });
  document.getElementById('restart').addEventListener('click', () => {
    current.start();
    current.term.focus();
  });
  chooser.addEventListener('change', () => {
    addFiles(Array.from(chooser.files)).finally(() => {
      chooser.value = '';
    });
  });
  // The file chooser itself is hidden: its button opens it.
  document.getElementById('choose-button').addEventListener('click', () => chooser.click());
  screenReader.addEventListener('change', () => {
    for (const session of sessions.values()) {
      session.term.options.screenReaderMode = screenReader.checked;
    }
  });

  // Dropping files anywhere on the page.
  const drop = document.getElementById('drop');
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
  window.addEventListener('resize', () => {
    const cols = columns();
    for (const session of sessions.values()) {
      if (session.term.cols !== cols) session.term.resize(cols, session.term.rows);
    }
  });
  // The program shown first is read from disk while its terminal is being made.
  const opening = location.hash.slice(1);
  loadScript((opening in programs ? opening : firstProgram) + '.js').catch(() => {});
  show(opening);

  // For the browser tests: a terminal's text and its program's state.
  window.exercisePage = {
    text: (program) => sessions.get(program)?.text() ?? '',
    state: (program) => sessions.get(program)?.panel.dataset.state ?? 'none',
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
