// What a program's terminal has shown, kept for saving and copying (a Session records into it):
// as bytes, in Blobs of 4 MiB or so, which the browser keeps outside the page's memory (on disk
// when they are big), never as one string. Its end may be unsure: output that scrolled past the
// terminal unseen counts as shown once the terminal is given what follows it, and is taken back
// (takeBack) if the run stops before that.
'use strict';
/* exported Transcript */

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
