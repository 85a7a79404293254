// The standard streams of a program compiled to WebAssembly (platform-web.cpp), handed to
// whoever runs it: the page, or node through platform-web-node.js. See platform-web-pre.js for
// what the caller gives.
mergeInto(LibraryManager.library, {
  // Reads at most `size` bytes of standard input into `buffer`: the count, 0 at the end of the
  // input, -1 on an error. Waits, through Asyncify, until the caller has bytes to give.
  // Every program has its folder in the file system (FS), which platform-web-pre.js sets up
  // before main(), also one that opens no file (prime-test): the read, which all of them make,
  // brings it in.
  web_read__deps: ['$Asyncify', '$FS'],
  web_read: function(buffer, size) {
    return Asyncify.handleSleep(function(wakeUp) {
      webTakeInput(size).then(function(bytes) {
        if (bytes === null) {
          wakeUp(-1);
        } else {
          HEAPU8.set(bytes, buffer);
          wakeUp(bytes.length);
        }
      }, function() {
        wakeUp(-1);
      });
    });
  },

  // Opens the data file whose name is the `size` bytes at `name` for reading: a number to read it
  // by, or -1 where it is missing, unreadable or a folder. On the page the file's bytes are
  // asked of the caller when the program opens it: the program waits, through Asyncify.
  web_open__deps: ['$Asyncify'],
  web_open: function(name, size) {
    return Asyncify.handleSleep(function(wakeUp) {
      var opened = webOpenFile(HEAPU8.slice(name, name + size));
      if (typeof opened == 'number') wakeUp(opened);
      else opened.then(wakeUp);
    });
  },

  // Reads at most `size` bytes of an open data file into `buffer`: the count, 0 at its end, -1
  // on an error.
  web_read_file: function(file, buffer, size) {
    try {
      return webProgram.openFiles[file].read(HEAPU8, buffer, size);
    } catch (e) {
      return -1;
    }
  },

  web_close: function(file) {
    var open = webProgram.openFiles[file];
    delete webProgram.openFiles[file];
    try {
      open.close();
    } catch (e) {
    }
  },

  // Hands `size` bytes at `data` to the caller as written to `fd` (1 or 2): 1 when they were
  // taken, 0 when they cannot be written. The bytes are a view of the program's memory, good
  // until the call returns: a caller that keeps them copies them (a copy of each write here
  // took longer than all the rest of writing a data file's echo under node).
  web_write: function(fd, data, size) {
    try {
      webProgram.writeOutput(fd, HEAPU8.subarray(data, data + size));
      return 1;
    } catch (e) {
      return 0;
    }
  },
});
