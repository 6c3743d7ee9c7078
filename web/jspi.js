// Runs inside krin-jspi.js, the interpreter for browsers that can suspend WebAssembly
// themselves (JavaScript Promise Integration). The frame loop's wait and fetch are
// JavaScript promises: the browser parks the whole interpreter stack on them and resumes it
// when they settle, so the code needs none of ASYNCIFY's instrumentation and runs at full
// speed. krin.js (ASYNCIFY) is the same interpreter for browsers without it; the page picks.

// The waits, built by emscripten as Asyncify.handleAsync(async () => ...), give their promise
// as it is: the import wrapper below suspends on it.
var Asyncify = {
  handleAsync: function (start) {
    return start();
  }
};

Module.instantiateWasm = function (imports, receiveInstance) {
  // While the script is parked the runtime must stay up: events that call into the code
  // meanwhile would otherwise end it (ASYNCIFY keeps it up the same way).
  function suspending(wait) {
    return new WebAssembly.Suspending(function () {
      runtimeKeepalivePush();
      return Promise.resolve(wait.apply(null, arguments)).finally(runtimeKeepalivePop);
    });
  }
  Object.keys(imports.env).forEach(function (name) {
    if (name.indexOf('__asyncjs__') === 0) imports.env[name] = suspending(imports.env[name]);
  });
  WebAssembly.instantiateStreaming(fetch(wasmBinaryFile, { credentials: 'same-origin' }), imports)
    .catch(function (reason) {
      // Web hosts that send the code with another type than application/wasm.
      err('wasm streaming compile failed: ' + reason);
      err('falling back to ArrayBuffer instantiation');
      return getBinaryPromise().then(function (binary) {
        return WebAssembly.instantiate(binary, imports);
      });
    })
    .then(function (result) {
      var exports = Object.assign({}, result.instance.exports);
      exports.main = promisingMain(result.instance.exports.main);
      receiveInstance({ exports: exports }, result.module);
    })
    .catch(function (reason) {
      err('the interpreter could not be loaded: ' + reason);
      abort(reason);
    });
  return {};
};

// main runs as a promise that settles when the script ends: the caller sees it leave as a
// program that keeps running after main (a main loop) does, and its end, a return from
// main or an exit() inside it, ends the runtime as it would have.
function promisingMain(main) {
  var run = WebAssembly.promising(main);
  return function (argc, argv) {
    run(argc, argv).then(
      function (status) {
        try {
          exit(status, true);
        } catch (e) {
          finished(e);
        }
      },
      finished
    );
    throw 'unwind';
  };
}

function finished(e) {
  try {
    handleException(e);
  } catch (broken) {
    // Not an exit: a trap or a JavaScript error, which the page shows as an error line.
    reportError(broken);
  }
}
