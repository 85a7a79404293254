// The page's folder as the user sees it: the file list with each file's buttons, the editor,
// the files added by the chooser or dropped on the page, the examples put back, and the note on
// whether the browser keeps the folder. It shows the folder (folder.js) as its events tell, and
// says what it has done on the page's status line.
'use strict';
/* exported folderView */
/* global fileSaver */

const folderView = (() => {
  let folder = null;
  let say = null;
  let back = null;
  const byId = (id) => document.getElementById(id);
  const fileList = byId('files');
  const chooser = byId('choose');

  // What the browser does with the folder: kept or not, and another version of the page in
  // another tab that holds its storage.
  function showStorage(text) {
    byId('storage-note').textContent = text;
  }
  // Sizes as a person reads them: bytes, and beyond a megabyte the megabytes too.
  function formatSize(bytes) {
    const megabytes = bytes >= 1000000
      ? ' (' + (bytes / 1048576).toLocaleString('hu-HU', { maximumFractionDigits: 1 }) + ' MB)'
      : '';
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
      ? ' A nevében szóköz van: a „Fajlnev:” kérdésre idézőjelek között kell beírni: "' + name +
        '".'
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
        refused.push(name + ' (' + formatSize(file.size) +
          '): a böngésző tárhelyén nincs elég hely');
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
    const outcome = await fileSaver.save(name, async () => {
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
    const data = new TextEncoder().encode(editorText.value);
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
  editorBack.addEventListener('click', () => back());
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
      const data = folder.size(name) === new TextEncoder().encode(text).length
        ? await folder.read(name) : null;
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
    say('A példafájlok visszakerültek a mappába: ' + examples.map(([name]) => name).join(', ') +
      '.');
  });


  byId('add-file').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => {
    addFiles(Array.from(chooser.files)).finally(() => {
      chooser.value = '';
    });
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

  // Wires the page's folder section to `theFolder` (a Folder): `sayText(text)` puts a line on the
  // status line, `goBack()` takes the user back to the program shown.
  function attach(theFolder, sayText, goBack) {
    folder = theFolder;
    say = sayText;
    back = goBack;
    folder.addEventListener('blocked', () => showStorage('Az oldal egy régebbi változata is ' +
      'nyitva van egy másik lapon: zárja be azt, hogy ez a lap elérje a mappát.'));
    folder.addEventListener('taken', () => showStorage('Az oldal újabb változata nyílt meg egy ' +
      'másik lapon: töltse újra ezt a lapot.'));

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
  }

  // Tells, once the folder has been read, whether the browser keeps it.
  function showKept() {
    showStorage(folder.kept
      ? 'A mappát a böngésző megőrzi ezen az eszközön, az oldal újratöltése és bezárása után is.'
      : 'Ez a böngésző itt nem engedi megőrizni a mappát: ami ide kerül, az oldal bezárásakor ' +
        'elvész. A fontos fájlokat töltse le.');
  }

  return { attach, showKept, formatSize };
})();
