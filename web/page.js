// The page: the four programs, one at a time, each in its own terminal, and the one folder of
// data files that they share. A program is loaded (PROGRAM.js, a classic script with its
// WebAssembly inside) the first time it is chosen, and each run of it is a Web Worker of its
// own: its reads wait for lines that the terminal's line discipline (xterm-pty) hands over when
// Enter or Ctrl+D is pressed, its opens for the folder's files, and a stop ends the worker.
//
// This script, the last of the page's, is its wiring: the programs' links, the buttons of the
// program shown, the screen-reader mode, and the listeners of the sessions' events (session.js);
// the folder's part of the page is folder-view.js's. web/README.md describes the parts and how
// they meet.
//
// It exposes `exercisePage`, an EventTarget: exercisePage.session(program) is the program's
// Session once it has been opened, and a 'session' event (detail: the Session) tells that one
// has been opened, before its first run starts.
'use strict';
/* exported exercisePage */
/* global catalogue, fileSaver, Folder, folderView, screenReader, Session, terminalSize */

const exercisePage = (() => {
  const byId = (id) => document.getElementById(id);
  const folder = new Folder();
  const terminals = byId('terminals');
  const title = byId('program-title');
  const statusLine = byId('status');
  const readingBox = byId('screen-reader');
  const speech = byId('speech');
  const sessions = new Map();
  let current = null;
  const page = new EventTarget();
  page.session = (program) => sessions.get(program);

  // The status line tells the state of the program shown, or what the page has just done.
  function say(text) {
    if (statusLine.textContent !== text) statusLine.textContent = text;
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

  function fit() {
    terminalSize.fit(terminals, sessions.values(), current);
  }

  function refit() {
    fit();
    if (current && current.panel.contains(document.activeElement)) {
      terminalSize.keepInView(current.panel);
    }
  }

  // Back to the program shown: its terminal, with the focus, in view.
  function backToProgram() {
    current.term.focus();
    terminalSize.keepInView(current.panel);
  }

  // Opens a program's session: its terminal, which the status line and the screen reader follow
  // (show() starts its first run).
  function open(program) {
    fit();
    const session = new Session(program, {
      container: terminals,
      size: terminalSize.size,
      screenReaderMode: readingBox.checked,
      readFile: (name) => folder.blob(name),
    });
    sessions.set(program, session);
    screenReader.quietBlankRows(session.panel);
    screenReader.speakFor(session, speech, () => session !== current || readingBox.checked);
    // The status line tells the state of the program shown.
    session.addEventListener('state', () => {
      if (session === current) say(session.status);
    });
    // A tap brings up a phone's keyboard, and the terminal into view.
    session.panel.addEventListener('click', () => {
      session.term.focus();
      terminalSize.keepInView(session.panel);
    });
    page.dispatchEvent(new CustomEvent('session', { detail: session }));
    return session;
  }

  function show(program) {
    if (!catalogue.has(program)) program = catalogue.first;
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
    title.replaceChildren(catalogue.title(program) + ' ', name);
    document.title = catalogue.title(program) + ' – Adatfeldolgozási gyakorlatok';
    let session = sessions.get(program);
    if (!session) {
      session = open(program);
      current = session;
      session.start();
    } else {
      current = session;
      // A terminal that was hidden draws again once shown.
      session.term.refresh(0, session.term.rows - 1);
    }
    say(session.status);
    // Where the host refuses the programs, the page opens at its note, not at a terminal that
    // cannot run.
    if (catalogue.webAssemblyAllowed) session.term.focus();
  }

  // The run kept: the whole transcript of the program shown, also what scrolled out.
  function runName() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return current.program + '-' + now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' +
      two(now.getDate()) + '-' + two(now.getHours()) + two(now.getMinutes()) +
      two(now.getSeconds()) + '.txt';
  }
  // Saved from the transcript's Blobs as they are, whatever the length: the run so far.
  byId('save-run').addEventListener('click', async () => {
    const session = current;
    const blob = session.transcript.blob();
    const what = session.title + ': a futás szövege';
    const size = folderView.formatSize(blob.size);
    const saved = fileSaver.save(runName(), () => blob, { part: fileSaver.partSize,
      writing: (file) => say(what + ' mentés alatt: ' + file + ' (' + size + ')…') });
    session.term.focus();
    const outcome = await saved;
    if (outcome.saved) say(what + ' elmentve: ' + outcome.saved + ' (' + size + ').');
    else if (outcome.cancelled) say(what + ' nincs mentve.');
    else if (outcome.failed) say(what + ' nincs mentve (' + outcome.failed.message + ').');
    else if (outcome.handed.length === 1) {
      say(what + ' átadva a böngészőnek letöltésre (' + outcome.handed[0] + ', ' + size + '): ' +
        'hogy megérkezett-e, a böngésző letöltései mutatják.');
    } else {
      say(what + ' (' + size + ') ' + outcome.handed.length + ' részben átadva a böngészőnek ' +
        'letöltésre (' + outcome.handed[0] + ' – ' + outcome.handed[outcome.handed.length - 1] +
        '): hogy mind megérkezett-e, a böngésző letöltései mutatják. Ha a böngésző megkérdezi, ' +
        'engedje meg a több fájl letöltését.');
    }
  });
  byId('copy-run').addEventListener('click', async () => {
    const session = current;
    const size = session.transcript.size;
    if (size > clipboardLimit) {
      say(session.title + ': a futás szövege (' + folderView.formatSize(size) + ') túl hosszú ' +
        'a vágólaphoz, nem másoltam; a Mentés gombbal az egész menthető.');
      session.term.focus();
      return;
    }
    const copied = await copyBlob(session.transcript.blob());
    session.term.focus();
    say(session.title + (copied ? ': a futás szövege a vágólapra került.'
      : ': a böngésző nem engedte a másolást; a Mentés gombbal a szöveg menthető.'));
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

  // The screen-reader mode is on unless it has been turned off here; the choice is kept.
  function readScreen(on) {
    readingBox.checked = on;
    for (const session of sessions.values()) {
      session.term.options.screenReaderMode = on;
      screenReader.quietBlankRows(session.panel);
    }
  }
  readingBox.addEventListener('change', () => {
    readScreen(readingBox.checked);
    folder.keep('screenReader', readingBox.checked);
  });

  // A reload or a closed tab ends the runs: where one has been answered and goes on, the browser
  // asks first.
  window.addEventListener('beforeunload', (event) => {
    if (Array.from(sessions.values()).some((session) => session.answered)) {
      event.preventDefault();
      event.returnValue = '';
    }
  });

  window.addEventListener('resize', refit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', refit);
  window.addEventListener('hashchange', () => show(location.hash.slice(1)));
  folderView.attach(folder, say, backToProgram);
  byId('host-note').hidden = catalogue.webAssemblyAllowed;

  // The page starts once the document and all of its scripts are there.
  document.addEventListener('DOMContentLoaded', () => {
    // The program shown first is read from disk while its terminal is being made.
    const opening = location.hash.slice(1);
    catalogue.load(catalogue.has(opening) ? opening : catalogue.first).catch(() => {});
    folder.open().then(async () => {
      const reading = await folder.setting('screenReader');
      if (typeof reading === 'boolean' && reading !== readingBox.checked) readScreen(reading);
      folderView.showKept();
    });
    show(opening);
  });

  return page;
})();
