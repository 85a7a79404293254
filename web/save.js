// Files that the page hands to the user: a run's text and the folder's files, saved into a file
// where the browser lets the page write one itself (its save dialogue), elsewhere handed to the
// browser as downloads.
'use strict';
/* exported fileSaver */

const fileSaver = (() => {
  // Hands `data` (a Blob or bytes) to the browser as a download named `name`.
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
  const partSize = 64 << 20;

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
  async function save(name, source, { part = Infinity, writing = () => {} } = {}) {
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

  return { download, save, partSize };
})();
