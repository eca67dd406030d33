// The test programs' setting under node: the devices a test reads that emscripten's file
// system lacks. /dev/zero never ends, as on a POSIX system.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  FS.createDevice('/dev', 'zero', function () {
    return 0;
  });
});
