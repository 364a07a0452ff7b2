// JavaScript half of the browser platform, linked into the module with --js-library.

mergeInto(LibraryManager.library, {
  // Hands control back to the browser for one display frame: the page shows what was drawn,
  // runs its events, and the game's loop goes on where it stopped (Asyncify keeps its stack).
  // `paced` waits for the browser's next display frame; otherwise the loop goes on as soon as
  // the browser has run its queued events. A hidden tab gets no display frames: there the loop
  // wakes every tenth of a second (browsers slow that further) and at once when the tab shows.
  ridgerun_wait_frame__deps: ['$Asyncify'],
  ridgerun_wait_frame: function(paced) {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      function go() {
        if (done) return;
        done = true;
        document.removeEventListener('visibilitychange', go);
        wakeUp();
      }
      document.addEventListener('visibilitychange', go);
      if (document.hidden) {
        setTimeout(go, 100);
      } else if (paced) {
        requestAnimationFrame(go);
      } else {
        var channel = new MessageChannel();
        channel.port1.onmessage = go;
        channel.port2.postMessage(0);
      }
    });
  },

  // fsync: the progress store syncs each saved transaction. The browser's storage (IndexedDB)
  // is written asynchronously, so the sync is started here and goes on while the game does;
  // syncs asked for while one runs are joined into one more after it (Module.ridgerunPersist,
  // engine/platform/web/pre.js).
  fd_sync: function(fd) {
    if (Module['ridgerunPersist']) Module['ridgerunPersist']();
    return 0;
  },
});
