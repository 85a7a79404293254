// The page: the four programs, one at a time, each in its own terminal, and the one folder of
// data files that they share. A program is loaded (PROGRAM.js, a classic script with its
// WebAssembly inside) the first time it is chosen, and each run of it is a Web Worker of its
// own: its reads wait for lines that the terminal's line discipline (xterm-pty) hands over when
// Enter or Ctrl+D is pressed, its opens for the folder's files, and a stop ends the worker.
//
// This script, the last of the page's, is its wiring: the programs' links, the buttons, the file
// list, the editor, and the listeners of the folder's events (folder.js) and the sessions'
// (session.js). web/README.md describes the parts and how they meet.
'use strict';
/* exported terminals, screenReader, sessions, current */
/* global folder, programs, firstProgram, encoder, webAssemblyAllowed, loadScript, Session, fit,
   keepInView, refit, quietBlankRows, speakFor */

const byId = (id) => document.getElementById(id);
const terminals = byId('terminals');
const title = byId('program-title');
const statusLine = byId('status');
const fileList = byId('files');
const chooser = byId('choose');
const screenReader = byId('screen-reader');
const sessions = new Map();
let current = null;

// The status line tells the state of the program shown, or what the page has just done.
function say(text) {
  if (statusLine.textContent !== text) statusLine.textContent = text;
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

// The most that one download holds where the page cannot write the file itself: Chromium, with
// the page opened from disk, has given up downloads of 520 MiB and kept those of 480 MiB, and
// other browsers have limits of their own. A run's longer text goes in parts.
const downloadPart = 64 << 20;

// Where the part of `blob` that would end at `end` ends: after the last line end of the 64 KiB
// before it, or where none is there, before the UTF-8 character that `end` would cut.
async function partEnd(blob, end) {
  if (end >= blob.size) return blob.size;
  const from = Math.max(0, end - 65536);
  const bytes = new Uint8Array(await blob.slice(from, end + 1).arrayBuffer());
  const line = bytes.subarray(0, bytes.length - 1).lastIndexOf(10);
  if (line >= 0) return from + line + 1;
  let cut = bytes.length - 1;
  while (cut > 1 && (bytes[cut] & 0xc0) === 0x80) --cut;
  return from + cut;
}

// Saves the Blob that `source()` gives as a file named `name`, and tells what became of it:
//   { saved: the file's name }   where the browser lets the page write the file itself (its
//                                save dialogue): the bytes streamed into the file chosen, and
//                                told once the file is closed;
//   { handed: [names] }          elsewhere: handed to the browser as downloads, with `part` in
//                                parts no longer than that, each ending at a line end. The page
//                                cannot know whether the browser keeps them;
//   { cancelled: true }          the dialogue closed without a file;
//   { failed: error }            nothing saved, or the file cut short and left as it was.
// `writing` is called once the bytes are on their way into a file.
async function saveBlob(name, source, { part = Infinity, writing = () => {} } = {}) {
  if (typeof window.showSaveFilePicker === 'function') {
    let handle;
    try {
      // Asked for first, while the click that asks for it still counts.
      handle = await window.showSaveFilePicker({ suggestedName: name });
    } catch (error) {
      return error && error.name === 'AbortError' ? { cancelled: true } : { failed: error };
    }
    try {
      const blob = await source();
      if (!blob) return { failed: new Error('nincs mit menteni') };
      const file = await handle.createWritable();
      writing(handle.name);
      await blob.stream().pipeTo(file);  // closes the file at the end, or aborts it
      return { saved: handle.name };
    } catch (error) {
      return { failed: error };
    }
  }
  const blob = await source();
  if (!blob) return { failed: new Error('nincs mit menteni') };
  if (blob.size <= part) {
    download(name, blob);
    return { handed: [name] };
  }
  const ends = [];
  for (let at = 0; at < blob.size; at = ends[ends.length - 1]) {
    ends.push(await partEnd(blob, at + part));
  }
  const base = name.replace(/\.txt$/, '');
  const names = ends.map((_, i) => `${base}-${i + 1}-resz-osszesen-${ends.length}.txt`);
  ends.forEach((end, i) => download(names[i], blob.slice(i > 0 ? ends[i - 1] : 0, end,
    'text/plain;charset=utf-8')));
  return { handed: names };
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

// What the browser does with the folder: kept or not, and another version of the page in
// another tab that holds its storage.
function showStorage(text) {
  byId('storage-note').textContent = text;
}
folder.addEventListener('blocked', () => showStorage('Az oldal egy régebbi változata is nyitva ' +
  'van egy másik lapon: zárja be azt, hogy ez a lap elérje a mappát.'));
folder.addEventListener('taken', () => showStorage('Az oldal újabb változata nyílt meg egy ' +
  'másik lapon: töltse újra ezt a lapot.'));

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
    session = new Session(program, terminals, screenReader.checked);
    sessions.set(program, session);
    quietBlankRows(session);
    speakFor(session);
    // The status line tells the state of the program shown.
    const shown = session;
    shown.addEventListener('state', () => {
      if (shown === current) say(shown.status);
    });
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
  if (webAssemblyAllowed) session.term.focus();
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
  // What the folder holds is known once it has been read.
  await folder.open();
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
  let gone = false;
  const outcome = await saveBlob(name, async () => {
    const blob = await folder.blob(name);
    gone = !blob;
    return blob;
  }, { writing: (file) => say(name + ': mentés ide: ' + file + '…') });
  if (gone) say(name + ': nincs már a mappában.');
  else if (outcome.saved) say(name + ': elmentve ide: ' + outcome.saved + '.');
  else if (outcome.handed) say(name + ': átadva a böngészőnek letöltésre.');
  else if (outcome.cancelled) say(name + ': nincs mentve.');
  else say(name + ': nincs mentve (' + outcome.failed.message + ').');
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
  await folder.open();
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
  await folder.open();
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
// Saved from the transcript's Blobs as they are, whatever the length: the run so far.
byId('save-run').addEventListener('click', async () => {
  const session = current;
  const blob = session.transcript.blob();
  const what = programs[session.program] + ': a futás szövege';
  const size = formatSize(blob.size);
  const saving = saveBlob(runName(), () => blob, { part: downloadPart,
    writing: (file) => say(what + ' mentés alatt: ' + file + ' (' + size + ')…') });
  session.term.focus();
  const outcome = await saving;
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
    say(programs[session.program] + ': a futás szövege (' + formatSize(size) + ') túl hosszú ' +
      'a vágólaphoz, nem másoltam; a Mentés gombbal az egész menthető.');
    session.term.focus();
    return;
  }
  const copied = await copyBlob(session.transcript.blob());
  session.term.focus();
  say(programs[session.program] + (copied ? ': a futás szövege a vágólapra került.'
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
