// Runs first inside each program's module. The caller of the module's factory (createFrostDays
// and the like) gives in its argument:
//   readInput(maxBytes)  a Promise of the next bytes of standard input, a Uint8Array: empty at
//                        the end of the input, null on a read error; more than maxBytes are
//                        kept for the reads that follow
//   writeOutput(fd, bytes)  takes bytes written to standard output (fd 1) or standard error
//                        (fd 2) at once; throws if they cannot be written
//   files                [{name, data}] placed in the program's current folder before it
//                        starts; data a Uint8Array or a string
//   hostFolder           under node: a folder of the machine that becomes the program's current
//                        folder instead
//   arguments            the command line after the program's name
//   onExit(status)       called once, with the exit status, when the program has ended
// The program starts as soon as the module is ready, before the factory's promise resolves
// with the module. Its addFile(name, data) places one more file in the program's folder while
// it runs.
var webProgram = {
  readInput: Module['readInput'],
  writeOutput: Module['writeOutput'],
  files: Module['files'] || [],
  hostFolder: Module['hostFolder'],
  arguments: Module['arguments'] || [],
  onExit: Module['onExit'] || function() {},
  pending: null,  // bytes that readInput gave beyond what a read took
  folder: '/home/web_user',  // the program's current folder
  ended: false,
};
// The exit status goes to onExit alone: the runtime's own hook of that name is not called.
delete Module['onExit'];
// exit() unwinds the program's stack to webStart, which tells the caller.
Module['quit'] = function(status, toThrow) {
  throw toThrow;
};
Module['postRun'] = [].concat(Module['postRun'] || [], [webStart]);
Module['addFile'] = function(name, data) {
  FS.writeFile(webProgram.folder + '/' + name, data);
};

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

// Places the files, then runs main() with the arguments to its end: a return, exit(), or a
// failure of the runtime; tells the caller the status once.
function webStart() {
  if (webProgram.hostFolder) {
    webProgram.folder = '/host';
    FS.mkdir(webProgram.folder);
    FS.mount(NODEFS, {root: webProgram.hostFolder}, webProgram.folder);
  }
  FS.chdir(webProgram.folder);
  // A name that cannot be a file here is left out, as a file that is not there.
  webProgram.files.forEach(function(file) {
    try {
      FS.writeFile(file.name, file.data);
    } catch (e) {
    }
  });
  var argc = webProgram.arguments.length + 1;
  var argv = stackAlloc((argc + 1) * 4);
  HEAP32[argv >> 2] = allocateUTF8OnStack(thisProgram);
  webProgram.arguments.forEach(function(argument, i) {
    HEAP32[(argv >> 2) + i + 1] = allocateUTF8OnStack(argument);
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
