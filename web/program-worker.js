// A run of a program, as a Web Worker of its own, and the messages between the page and it.
// The worker's script is made from the program's script, which the page has loaded by its tag:
// a page opened from disk may neither fetch the script nor start a worker from a file, so the
// worker's script is a Blob of the factory's own source (emscripten's factory function holds
// the whole program, its WebAssembly included, and needs only _scriptDir from around it) and of
// workerMain below. One Blob for each program, kept for the page's life.
//
// The messages, each an object with a `kind`; every one is sent in this file.
//   page -> worker
//     start                   start the program (sent once, by the constructor)
//     input   bytes           the answer to `read`: the next bytes typed (empty: end of input)
//     part    bytes, size     the answer to `open`, in pieces: a piece of the file, whose whole
//                             size is `size`; the pieces go to the program once their lengths
//                             add up to it (a file that the storage lost midway: an empty piece,
//                             `size` what came before it)
//     absent                  the answer to `open`: there is no such file
//   worker -> page
//     output  bytes           what the program wrote, up to 256 KiB of its writes at a time: at
//                             once before a read, an open or the end, and once 20 ms have passed
//                             since the last ones went out (a message for every write of a long
//                             run would keep the page busy)
//     read    maxBytes        the program reads standard input and waits for `input`
//     open    name            the program opens a data file and waits for `part` or `absent`
//     exit    status          the program has ended
//     fail    message         the program's runtime gave up (emscripten's abort)
'use strict';
/* exported ProgramWorker */

const ProgramWorker = (() => {
  // Runs in the worker (its source is put into the worker's script, so it may use nothing of
  // the page's).
  function workerMain(create) {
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
    const reply = (value) => {
      const resolve = answer;
      answer = null;
      if (resolve) resolve(value);
    };
    self.onmessage = (event) => {
      const message = event.data;
      switch (message.kind) {
        case 'start':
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
          break;
        case 'input':
          reply(message.bytes);
          break;
        case 'part':
          if (!file) file = { pieces: [], at: 0 };
          file.pieces.push(message.bytes);
          file.at += message.bytes.length;
          if (file.at === message.size) {
            const pieces = file.pieces;
            file = null;
            reply(pieces);
          }
          break;
        case 'absent':
          reply(null);
          break;
      }
    };
  }

  const scripts = new Map();  // program -> the URL of its worker's script
  function scriptOf(program, factory, factoryName) {
    if (!scripts.has(program)) {
      const source = 'var _scriptDir = ' +
        JSON.stringify(new URL(program + '.js', location.href).href) + ';\nvar ' + factoryName +
        ' = ' + factory.toString() + ';\n(' + workerMain.toString() + ')(' + factoryName + ');\n';
      scripts.set(program, URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    }
    return scripts.get(program);
  }

  return class ProgramWorker {
    // Starts a run of `program`, whose factory `load` gave (catalogue.load); `heard` gets each
    // message of the worker, and `failed` the text of an error that the worker did not catch.
    constructor(program, { factory, factoryName }, heard, failed) {
      this.worker = new Worker(scriptOf(program, factory, factoryName));
      this.worker.onmessage = (event) => heard(event.data);
      this.worker.onerror = (event) => {
        event.preventDefault();
        failed(event.message || 'a program hibát jelzett');
      };
      this.worker.postMessage({ kind: 'start' });
    }

    input(bytes) {
      this.worker.postMessage({ kind: 'input', bytes });
    }

    // A piece of the file asked for; its bytes go to the worker (the array is emptied here).
    part(bytes, size) {
      this.worker.postMessage({ kind: 'part', bytes, size }, [bytes.buffer]);
    }

    absent() {
      this.worker.postMessage({ kind: 'absent' });
    }

    // Ends the run at once, as a signal ends a process.
    end() {
      this.worker.terminate();
    }
  };
})();
