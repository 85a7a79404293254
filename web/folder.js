// The folder of data files that the four programs share (a Folder): one for the page, as a
// console's current folder is, kept in IndexedDB so that it outlives a reload and a closed tab.
// The page holds only its index, each file's name, size and stamp (a mark that every save
// changes); the bytes stay in the browser's storage, as Blobs, which the browser may keep on
// disk, until a program opens the file or the editor shows it (blob()). Where the browser
// refuses the storage, the folder is this page's alone, its Blobs in memory.
//
// The folder tells what happens to it by events, which the page (folder-view.js) listens to:
//   'change'   a file has changed, here or in another tab (detail: its name), or the folder has
//              been read (detail: null). Every change is stored first and then told to this page
//              and, through a BroadcastChannel, to every other tab, which reads that file's
//              index entry anew.
//   'blocked'  an older version of the page, open in another tab, keeps the storage from this one.
//   'taken'    a newer version of the page, opened in another tab, has taken the storage over.
'use strict';
/* exported Folder */

class Folder extends EventTarget {
  constructor() {
    super();
    this.index = new Map();  // name -> { size, stamp }
    this.memory = null;  // name -> Blob, where the browser keeps nothing
    this.database = null;
    this.channel = null;
    this.opening = null;  // open()'s promise, which every use of the storage waits for
    this.kept = false;  // whether the browser keeps the folder
  }

  // Opens the storage and reads the folder from it, once; resolves when it has been read (then
  // the 'change' event with detail null has been told). Every use of the storage waits for it,
  // and opens it if the page has not yet.
  open() {
    if (!this.opening) this.opening = this.load();
    return this.opening;
  }

  async load() {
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
        request.onblocked = () => this.dispatchEvent(new Event('blocked'));
      });
      // A newer page in another tab takes the storage over; this one then says so.
      this.database.onversionchange = () => {
        this.database.close();
        this.database = null;
        this.dispatchEvent(new Event('taken'));
      };
      const [names, entries, placed] = await this.transaction('readonly', (stores) => [
        stores.index.getAllKeys(), stores.index.getAll(), stores.settings.get('examples')]);
      names.forEach((name, i) => this.index.set(name, entries[i]));
      this.kept = true;
      this.channel = new BroadcastChannel('adatfeldolgozasi-gyakorlatok');
      this.channel.onmessage = (event) => this.heard(event.data);
      if (!placed) {
        await this.store(Folder.examples());
        await this.transaction('readwrite', (stores) => [stores.settings.put(true, 'examples')]);
      }
    } catch {
      // Private windows and some browsers on file:// refuse the storage: the folder lives as
      // long as the page.
      this.database = null;
      this.kept = false;
      this.memory = new Map();
      if (this.index.size === 0) await this.store(Folder.examples());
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
    await this.open();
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
    await this.open();
    await this.store(files);
  }

  async store(files) {
    const made = files.map(([name, data]) => {
      const blob = data instanceof Blob ? data : new Blob([data]);
      return [name, blob, { size: blob.size, stamp: Folder.newStamp() }];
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
    await this.open();
    if (this.memory) this.memory.delete(name);
    else {
      await this.transaction('readwrite', (stores) => [stores.files.delete(name),
        stores.index.delete(name)]);
    }
    this.index.delete(name);
    this.told([name]);
  }

  async putExamples() {
    await this.putAll(Folder.examples());
  }

  // A setting kept with the folder: undefined when it has never been set (or is not kept).
  async setting(key) {
    await this.open();
    if (this.memory) return undefined;
    const [value] = await this.transaction('readonly', (stores) => [stores.settings.get(key)])
      .catch(() => [undefined]);
    return value;
  }

  async keep(key, value) {
    await this.open();
    if (this.memory) return;
    await this.transaction('readwrite', (stores) => [stores.settings.put(value, key)])
      .catch(() => {});
  }

  // Whether the storage has room for `size` bytes more, as far as the browser tells.
  async room(size) {
    await this.open();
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
    await this.open();
    if (!this.memory) await this.heard({ names: [name] });
  }

  changed(name) {
    this.dispatchEvent(new CustomEvent('change', { detail: name }));
  }

  // The example files, as [name, bytes].
  static examples() {
    return Object.entries(window.exampleFiles || {})
      .map(([name, text]) => [name, new TextEncoder().encode(text)]);
  }

  // A mark that no save has had before.
  static newStamp() {
    return Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  }
}
