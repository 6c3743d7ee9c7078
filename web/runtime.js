// Runs inside krin.js before the interpreter starts: puts the game's files at /game, brings
// back earlier saves from IndexedDB, and keeps the page informed (frames, saves).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  addRunDependency('krin-game');
  function fetchOk(url) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error('could not load ' + url + ' (' + response.status + ')');
      return response;
    });
  }
  Promise.all([
    fetchOk('game.json').then(function (r) { return r.json(); }),
    fetchOk('game.data').then(function (r) { return r.arrayBuffer(); })
  ]).then(function (loaded) {
    var manifest = loaded[0];
    var data = loaded[1];
    manifest.files.forEach(function (file) {
      var path = '/game/' + file.path;
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, new Uint8Array(data, file.offset, file.size));
    });
    // Saves are mirrored below /persist (see platform_web.cpp); a saved file takes the
    // place of the packed one it overwrote.
    FS.mkdir('/persist');
    FS.mount(IDBFS, {}, '/persist');
    FS.syncfs(true, function (err) {
      if (err) console.warn('krin: earlier saves could not be read', err);
      else restoreSaves('/persist', '');
      removeRunDependency('krin-game');
    });
  }).catch(function (err) {
    if (Module.krinFailed) Module.krinFailed(String(err.message || err));
  });
});

function restoreSaves(from, to) {
  FS.readdir(from).forEach(function (name) {
    if (name === '.' || name === '..') return;
    var source = from + '/' + name;
    var target = to + '/' + name;
    if (FS.isDir(FS.stat(source).mode)) {
      FS.mkdirTree(target);
      restoreSaves(source, target);
    } else {
      FS.writeFile(target, FS.readFile(source));
    }
  });
}

// One IndexedDB sync at a time; saves made meanwhile go in the next one.
Module.krinSyncs = 0;
(function () {
  var syncing = false;
  var again = false;
  Module.krinPersist = function () {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('krin: a save could not be kept in the browser', err);
      if (again) {
        again = false;
        Module.krinPersist();
      } else {
        Module.krinSyncs++;
      }
    });
  };
})();

Module.krinFrames = 0;
Module.krinFrameShown = function () {
  if (Module.krinFrames++ === 0) {
    Module.krinFirstFrame = performance.now();
    if (Module.krinStarted) Module.krinStarted();
  }
};

// When the script started and ended, for measuring (bench/web.py) and for the page.
Module.krinTimes = {};
(function () {
  var pageStarted = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    Module.krinTimes.main = performance.now();
    if (pageStarted) pageStarted();
  };
  var pageExited = Module.onExit;
  Module.onExit = function (status) {
    Module.krinTimes.exit = performance.now();
    if (pageExited) pageExited(status);
  };
})();
