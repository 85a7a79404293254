// Run by node as a program (`node frost-days.js ARGUMENTS`), the file behaves as the program's
// process: standard input, output and error are the process's own, data files are read from the
// machine's folders, relative to the current one, and the exit status is the process's. All
// writes are synchronous, so that nothing is lost at the exit.
if (typeof require == 'function' && typeof module == 'object' && require.main === module) {
  (function(create) {
    var fs = require('fs');

    // The arguments as the bytes of the command line, where the system shows them (Linux's
    // /proc): process.argv has them decoded as UTF-8, with bytes that are not UTF-8 replaced.
    // They are the last ones there, after node's own options and the script.
    function commandLine() {
      var count = process.argv.length - 2;
      try {
        var all = fs.readFileSync('/proc/self/cmdline');
        var parts = [];
        for (var start = 0; start < all.length;) {
          var end = all.indexOf(0, start);
          if (end == -1) end = all.length;
          parts.push(new Uint8Array(all.subarray(start, end)));
          start = end + 1;
        }
        if (parts.length >= count + 2) return parts.slice(parts.length - count);
      } catch (e) {
      }
      return process.argv.slice(2);
    }

    // node puts /dev/null, opened for reading and writing, in place of a standard stream that
    // was closed when it started, where a program of the system would find no stream at all and
    // fail to write. A shell's `>/dev/null` opens it for writing only.
    function closedAtStart(fd) {
      try {
        var flags = /flags:\s*([0-7]+)/.exec(fs.readFileSync('/proc/self/fdinfo/' + fd, 'latin1'));
        var status = fs.fstatSync(fd);
        return flags !== null && (parseInt(flags[1], 8) & 3) == 2 /* O_RDWR */ &&
            status.isCharacterDevice() && status.rdev == fs.statSync('/dev/null').rdev;
      } catch (e) {
        return false;
      }
    }
    var outputClosed = closedAtStart(1);

    create({
      arguments: commandLine(),
      hostFolder: process.cwd(),
      readInput: function(size) {
        return new Promise(function(resolve) {
          (function attempt() {
            var buffer = Buffer.alloc(size);
            try {
              resolve(buffer.subarray(0, fs.readSync(0, buffer, 0, size, null)));
            } catch (e) {
              if (e.code == 'EAGAIN') {
                // Standard input left non-blocking by another process that shares it (a
                // terminal, a pipe): node reads it as it is, so the read is tried again.
                setTimeout(attempt, 5);
              } else {
                resolve(e.code == 'EOF' ? new Uint8Array(0) : null);
              }
            }
          })();
        });
      },
      writeOutput: function(fd, bytes) {
        if (fd == 1 && outputClosed) throw new Error('standard output is closed');
        for (var done = 0; done < bytes.length;) {
          try {
            done += fs.writeSync(fd, bytes, done, bytes.length - done);
          } catch (e) {
            // Standard output or error left non-blocking by another process: written again.
            if (e.code != 'EAGAIN') throw e;
          }
        }
      },
      onExit: function(status) {
        process.exit(status);
      },
    });
  })(module.exports);
}
