// Runs first inside each program's module. The caller of the module's factory (createFrostDays
// and the like) gives in its argument:
//   readInput(maxBytes)  a Promise of the next bytes of standard input, a Uint8Array: empty at
//                        the end of the input, null on a read error; more than maxBytes are
//                        kept for the reads that follow
//   writeOutput(fd, bytes)  takes bytes written to standard output (fd 1) or standard error
//                        (fd 2) at once; throws if they cannot be written. The bytes are a
//                        view of the program's memory, good until the call returns: a caller
//                        that keeps them copies them
//   readFile(name)       a Promise of the bytes of the file `name` (a plain name, no slash)
//                        of the program's current folder as it is at that moment (a
//                        Uint8Array, or an Array of them, its pieces in order; the program's
//                        to keep), or of null where there is no such file: asked when the
//                        program opens it; the program waits meanwhile
//   hostFolder           under node: a folder of the machine that becomes the program's current
//                        folder instead; its files are opened by node, as the system opens them
//   arguments            the command line after the program's name: strings, or Uint8Arrays of
//                        the bytes of an argument
//   onExit(status)       called once, with the exit status, when the program has ended
// The program starts as soon as the module is ready, before the factory's promise resolves
// with the module.
var webProgram = {
  readInput: Module['readInput'],
  writeOutput: Module['writeOutput'],
  readFile: Module['readFile'] || function() {
    return Promise.resolve(null);
  },
  hostFolder: Module['hostFolder'],
  arguments: Module['arguments'] || [],
  onExit: Module['onExit'] || function() {},
  pending: null,  // bytes that readInput gave beyond what a read took
  folder: '/home/web_user',  // the program's current folder
  openFiles: {},  // the data files open, by the number that the program knows them by
  nextFile: 3,
  ended: false,
};
// The exit status goes to onExit alone: the runtime calls its own hook of that name only where
// it shuts down (EXIT_RUNTIME), which a program that waits for input through Asyncify must not.
delete Module['onExit'];
// exit() unwinds the program's stack to webStart, which tells the caller.
Module['quit'] = function(status, toThrow) {
  throw toThrow;
};
Module['postRun'] = [].concat(Module['postRun'] || [], [webStart]);

// Each start of a program (the page's restart) creates its module anew; the WebAssembly is
// compiled at the first start only, and kept for the page's life, one for each program's
// script. The caller may give an instantiateWasm of its own. Internals of emscripten 3.1.6,
// to check on an upgrade: getBinary(wasmBinaryFile) gives the embedded WebAssembly's bytes, and
// _scriptDir is the address of the program's script.
var webCompiled = globalThis[Symbol.for('data-exercises: compiled programs')] =
    globalThis[Symbol.for('data-exercises: compiled programs')] || new Map();
if (!Module['instantiateWasm']) {
  Module['instantiateWasm'] = function(imports, receiveInstance) {
    var key = String(_scriptDir);
    var compiled = webCompiled.get(key);
    if (!compiled) {
      compiled = WebAssembly.compile(getBinary(wasmBinaryFile));
      webCompiled.set(key, compiled);
    }
    compiled.then(function(module) {
      return WebAssembly.instantiate(module, imports).then(function(instance) {
        receiveInstance(instance, module);
      });
    }).catch(function(e) {
      webCompiled.delete(key);
      abort(e);
    });
    return {};  // the exports come later, through receiveInstance
  };
}
function webTakeInput(size) {
  var pending = webProgram.pending;
  if (pending !== null) {
    webProgram.pending = pending.length > size ? pending.subarray(size) : null;
    return Promise.resolve(pending.subarray(0, size));
  }
  return new Promise(function(resolve) {
    resolve(webProgram.readInput(size));
  }).then(function(bytes) {
    if (bytes === null || bytes === undefined) return null;
    if (bytes.length > size) webProgram.pending = bytes.subarray(size);
    return bytes.subarray(0, size);
  });
}

// Opens a data file for reading by its name's bytes, as POSIX resolves a name: the number that
// the program reads it by, or -1 where the file is missing, unreadable or a folder; or a Promise
// of that number where the caller is asked for the file's bytes.
function webOpenFile(name) {
  var file;
  try {
    file = webProgram.hostFolder ? webOpenHostFile(name) : webOpenFolderFile(name);
  } catch (e) {
    return -1;
  }
  var numbered = function(file) {
    if (!file) return -1;
    var number = webProgram.nextFile++;
    webProgram.openFiles[number] = file;
    return number;
  };
  if (file && typeof file.then == 'function') {
    return file.then(numbered, function() {
      return -1;
    });
  }
  return numbered(file);
}

// Under node, the machine's own call opens the file: the name as bytes (they need not be UTF-8),
// relative to the host folder, named pipes and all.
function webOpenHostFile(name) {
  var fs = require('fs');
  var path = Buffer.from(name);
  if (name[0] != 0x2F && webProgram.hostFolder != process.cwd()) {
    path = Buffer.concat([Buffer.from(webProgram.hostFolder + '/'), path]);
  }
  var fd = fs.openSync(path, 'r');
  if (fs.fstatSync(fd).isDirectory()) {
    fs.closeSync(fd);
    return null;
  }
  return {
    read: function(buffer, offset, size) {
      return fs.readSync(fd, buffer, offset, size, null);
    },
    close: function() {
      fs.closeSync(fd);
    },
  };
}

// On the page, the program's current folder is the caller's (readFile), inside emscripten's
// in-memory file system, which holds the folders above it. The name is resolved a part at a time
// as POSIX does: a part before a slash must be a folder that is there ("d/", "d/.", "d/../d" with
// d a file and "missing/../d" fail), and the caller's folder holds plain files only. A name
// that ends in the caller's folder is asked of the caller; one elsewhere is opened from the
// in-memory file system.
function webOpenFolderFile(name) {
  var text = new TextDecoder().decode(name);
  var parts = text.split('/');
  var at = text[0] == '/' ? '/' : webProgram.folder;
  for (var i = 0; i < parts.length; ++i) {
    var part = parts[i];
    var last = i == parts.length - 1;
    if (part == '' || part == '.') {
      if (last && part == '' && i == 0) return null;  // the empty name
      continue;
    }
    if (part == '..') {
      at = at == '/' ? '/' : at.slice(0, at.lastIndexOf('/')) || '/';
      continue;
    }
    if (at == webProgram.folder) {
      return last ? webProgram.readFile(part).then(webBytesFile) : null;
    }
    var path = (at == '/' ? '' : at) + '/' + part;
    var node = FS.stat(path);
    if (FS.isDir(node.mode)) {
      at = path;
    } else if (last) {
      var stream = FS.open(path, 'r');
      return {
        read: function(buffer, offset, size) {
          return FS.read(stream, buffer, offset, size);
        },
        close: function() {
          FS.close(stream);
        },
      };
    } else {
      return null;
    }
  }
  return null;  // a folder
}

// A file of the caller's folder: its bytes, or its pieces, read from the start; each piece is let
// go once it has been read.
function webBytesFile(bytes) {
  if (!bytes) return null;
  var pieces = Array.isArray(bytes) ? bytes : [bytes];
  var piece = 0;
  var position = 0;
  return {
    read: function(buffer, offset, size) {
      while (piece < pieces.length && position == pieces[piece].length) {
        pieces[piece++] = null;
        position = 0;
      }
      if (piece == pieces.length) return 0;
      var count = Math.min(size, pieces[piece].length - position);
      buffer.set(pieces[piece].subarray(position, position + count), offset);
      position += count;
      return count;
    },
    close: function() {
      pieces = [];
    },
  };
}

// Runs main() with the arguments to its end: a return, exit(), or a
// failure of the runtime; tells the caller the status once.
//
// Internals of emscripten 3.1.6 used here, to check on an upgrade: stackAlloc, HEAP32 and
// allocateUTF8OnStack build argv by hand, because callMain takes its arguments as strings only,
// and the arguments under node are the command line's bytes; Asyncify.currData and
// Asyncify.whenDone() tell when main() returns after waiting for input, which the runtime
// reports to nobody (callMain ends at the first wait).
function webStart() {
  FS.chdir(webProgram.folder);
  var argc = webProgram.arguments.length + 1;
  var argv = stackAlloc((argc + 1) * 4);
  HEAP32[argv >> 2] = allocateUTF8OnStack(thisProgram);
  webProgram.arguments.forEach(function(argument, i) {
    var pointer;
    if (typeof argument == 'string') {
      pointer = allocateUTF8OnStack(argument);
    } else {
      pointer = stackAlloc(argument.length + 1);
      HEAPU8.set(argument, pointer);
      HEAPU8[pointer + argument.length] = 0;
    }
    HEAP32[(argv >> 2) + i + 1] = pointer;
  });
  HEAP32[(argv >> 2) + argc] = 0;
  var status;
  try {
    status = Module['_main'](argc, argv);
  } catch (e) {
    webEnd(e);
    return;
  }
  if (Asyncify.currData) {
    Asyncify.whenDone().then(webEnd, webEnd);
  } else {
    webEnd(status);
  }
}

function webEnd(result) {
  if (webProgram.ended) return;
  webProgram.ended = true;
  var status = result;
  if (result instanceof ExitStatus) {
    status = result.status;
  } else if (typeof result != 'number') {
    // The runtime failed (a trap): the program ends as if by SIGABRT.
    err('program failed: ' + result);
    status = 134;
  }
  webProgram.onExit(status);
}
