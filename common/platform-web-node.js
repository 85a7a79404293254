// Run by node as a program (`node frost-days.js ARGUMENTS`), the file behaves as the program's
// process: standard input, output and error are the process's own, data files are read from the
// current folder, and the exit status is the process's. All writes are synchronous, so that
// nothing is lost at the exit.
if (typeof require == 'function' && typeof module == 'object' && require.main === module) {
  (function(create) {
    var fs = require('fs');
    create({
      arguments: process.argv.slice(2),
      hostFolder: process.cwd(),
      readInput: function(size) {
        return new Promise(function(resolve) {
          (function attempt() {
            var buffer = Buffer.alloc(size);
            try {
              resolve(buffer.subarray(0, fs.readSync(0, buffer, 0, size, null)));
            } catch (e) {
              if (e.code == 'EAGAIN') {
                setTimeout(attempt, 5);  // a pipe left non-blocking by someone else
              } else {
                resolve(e.code == 'EOF' ? new Uint8Array(0) : null);
              }
            }
          })();
        });
      },
      writeOutput: function(fd, bytes) {
        for (var done = 0; done < bytes.length;) {
          try {
            done += fs.writeSync(fd, bytes, done, bytes.length - done);
          } catch (e) {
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
