// Runs inside the module before the game starts (--pre-js): turns the page's URL parameters into
// the game's command line, keeps the player's files in the browser's storage, and writes the
// checking surface (trace lines, the store dump) to the console.
//
// URL parameters, as the desktop runner's flags:
//   edition=NAME   --edition NAME
//   ride=N|NAME    --ride N|NAME (straight into a course, as `ridgerun --ride`)
//   script=URL     --script FILE: the input script is fetched from the page's own origin first;
//                  a scripted ride steps at the runner's fixed frame time, as headless runs do
//   trace=1        --trace: each trace line goes to the console as "trace <json>"
//   storedump=1    the edition's progress store, once loaded, to the console as "store <json>"
//   benchmark[=N]  --benchmark [N]: its figure lines go to the console
//   seconds=S      --seconds S
// Anything else is left alone. A bad value reaches the game's own option check, which names it.

var Module = typeof Module !== 'undefined' ? Module : {};

(function() {
  var params = new URLSearchParams(location.search);
  var args = [];
  var home = '/home/web_user';  // Emscripten's HOME: the data and settings folders live below it

  function flag(name, value) {
    args.push(name);
    if (value !== undefined && value !== '') args.push(value);
  }
  if (params.has('benchmark')) flag('--benchmark', params.get('benchmark'));
  if (params.has('edition')) flag('--edition', params.get('edition'));
  if (params.has('ride')) flag('--ride', params.get('ride'));
  if (params.has('seconds')) flag('--seconds', params.get('seconds'));
  if (params.get('trace') === '1') flag('--trace', '/dev/ridgerun-trace');
  if (params.has('script')) flag('--script', '/tmp/ridgerun-script.txt');
  Module['arguments'] = args;

  // A device that writes every complete line it is given to the console, after `prefix`.
  function lineDevice(prefix) {
    var pending = '';
    var decoder = new TextDecoder();
    return {
      open: function(stream) {},
      close: function(stream) {
        if (pending) console.log(prefix + pending);
        pending = '';
      },
      read: function() { return 0; },
      write: function(stream, buffer, offset, length) {
        pending += decoder.decode(buffer.subarray(offset, offset + length));
        var end;
        while ((end = pending.indexOf('\n')) >= 0) {
          console.log(prefix + pending.slice(0, end));
          pending = pending.slice(end + 1);
        }
        return length;
      },
    };
  }

  // The browser's storage refused (a private window, storage switched off): the game goes on in
  // memory, and the page says so once.
  function storageRefused(why) {
    Module['storageRefused'] = true;
    console.warn('ridgerun: the browser refused its storage (' + why + '); progress is kept until the page closes');
    if (Module['showNotice']) Module['showNotice']('This browser does not let the game save: progress lasts until you close the page.');
  }

  function describe(err) {
    return (err && err.errno !== undefined ? 'error ' + err.errno + ' ' : '') + ((err && err.message) || String(err));
  }

  // Saves reach IndexedDB one sync at a time; a save during a sync is written by one more sync.
  var syncing = false, again = false;
  Module['ridgerunPersist'] = function() {
    if (Module['storageRefused'] || Module['otherTab']) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function(err) {
      syncing = false;
      if (err && err.errno !== undefined) {
        // A file went away while the sync was reading it (the store's journal, a settings file
        // replaced): the files changed under the sync, so one more, a moment later, takes them
        // as they are then.
        setTimeout(Module['ridgerunPersist'], 50);
      } else if (err) {
        storageRefused(describe(err));
        return;
      } else {
        Module['persisted'] = (Module['persisted'] || 0) + 1;
      }
      if (again) {
        again = false;
        Module['ridgerunPersist']();
      }
    });
  };

  Module['preRun'] = [].concat(Module['preRun'] || [], [function() {
    ENV['RIDGERUN_CONTENT_DIR'] = '/content';
    if (params.get('storedump') === '1') ENV['RIDGERUN_WEB_STORE_DUMP'] = '1';
    var trace = FS.makedev(64, 0);
    FS.registerDevice(trace, lineDevice('trace '));
    FS.mkdev('/dev/ridgerun-trace', trace);

    // The settings are saved by writing a new file and renaming it over the old one, with no
    // sync: a rename below HOME copies the files to IndexedDB as a store's sync does.
    var rename = FS.rename;
    FS.rename = function(from, to) {
      rename(from, to);
      if (String(to).indexOf(home + '/') === 0) Module['ridgerunPersist']();
    };

    // The player's files: IndexedDB below HOME, read in before the game starts.
    addRunDependency('ridgerun-storage');
    var usable = false;
    try {
      usable = typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {
      usable = false;
    }
    if (usable) {
      FS.mount(IDBFS, {}, home);
      FS.syncfs(true, function(err) {
        if (err) storageRefused(describe(err));
        removeRunDependency('ridgerun-storage');
      });
    } else {
      storageRefused('no IndexedDB');
      removeRunDependency('ridgerun-storage');
    }

    // One tab at a time keeps progress. Each tab plays on its own copy of the files, and the
    // copy written last would win, so a second tab of the game shows the saved progress but
    // writes nothing (the desktop store's lock file does the same between two programs; a page's
    // file locks are make-believe, so the browser's own locks stand in). Held until the page
    // closes.
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
      addRunDependency('ridgerun-tab-lock');
      navigator.locks.request('ridgerun-progress', { ifAvailable: true }, function(lock) {
        if (!lock) {
          Module['otherTab'] = true;
          console.warn('ridgerun: the game is open in another tab of this browser: progress made here is not saved');
          if (Module['showNotice']) Module['showNotice']('The game is open in another tab: progress made here is not saved.');
        }
        removeRunDependency('ridgerun-tab-lock');
        return lock ? new Promise(function() {}) : undefined;
      }).catch(function(e) {
        console.warn('ridgerun: no lock between tabs (' + describe(e) + ')');
        removeRunDependency('ridgerun-tab-lock');
      });
    }

    if (params.has('script')) {
      addRunDependency('ridgerun-script');
      var url = new URL(params.get('script'), location.href);
      var fail = function(why) {
        console.error('ridgerun: cannot read the input script ' + params.get('script') + ': ' + why);
        removeRunDependency('ridgerun-script');
      };
      if (url.origin !== location.origin) {
        fail('scripts are read from the page\'s own address only');
      } else {
        fetch(url.href).then(function(r) {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.text();
        }).then(function(text) {
          FS.writeFile('/tmp/ridgerun-script.txt', text);
          removeRunDependency('ridgerun-script');
        }, function(e) { fail(e.message || String(e)); });
      }
    }
  }]);
})();
