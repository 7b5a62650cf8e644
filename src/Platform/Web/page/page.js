// The page around the game: turns the address's query into the game's options, keeps the player
// data in the browser's IndexedDB, starts sound on the first touch, and offers
// window.kickrange.report() (the run's report, as --report writes it) to tools and tests.
'use strict';
(function () {
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');

  // Only these query keys become options, each as one argument the game checks itself.
  function options() {
    const query = new URLSearchParams(location.search);
    const args = [];
    for (const key of ['scene', 'stage', 'seed']) {
      const value = query.get(key);
      if (value !== null && value !== '') args.push('--' + key, value);
    }
    const autoplay = query.get('autoplay');
    if (autoplay === '1' || autoplay === 'true') args.push('--autoplay');
    return args;
  }

  function readInsets() {
    const style = getComputedStyle(document.getElementById('insets'));
    Module.kickrangeInsets = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'].map(
      (side) => parseFloat(style[side]) || 0);
  }

  // One copy to IndexedDB at a time; a save that comes meanwhile is copied right after it.
  let syncing = false;
  let again = false;
  function sync() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.error('kickrange: the player data could not be stored in the browser', error);
      Module.kickrangeSynced = (Module.kickrangeSynced || 0) + 1;
      if (again) {
        again = false;
        sync();
      }
    });
  }

  // The game says why it stops on its error output ("kickrange: ..."); the page shows that too.
  const errors = [];
  function fail(message) {
    const said = errors.filter((line) => !message.includes(line)).pop();
    const why = said ? ' (' + said + ')' : '';
    status.textContent = 'kickrange cannot start: ' + message + why;
    status.className = 'failed';
    status.style.display = '';
  }

  window.Module = {
    canvas: canvas,
    arguments: options(),
    kickrangeInsets: [0, 0, 0, 0],
    kickrangeFirstFrame() {
      window.kickrange.firstFrameMs = performance.now();
      status.style.display = 'none';
    },
    kickrangeFailed: fail,
    kickrangeSync: sync,
    preRun: [() => {
      // The player data folder lives in IndexedDB: read it back before the game starts.
      FS.mkdir('/save');
      FS.mount(IDBFS, {}, '/save');
      addRunDependency('kickrange-save');
      FS.syncfs(true, (error) => {
        if (error) console.error('kickrange: the stored player data could not be read', error);
        removeRunDependency('kickrange-save');
      });
    }],
    print: (text) => console.log(text),
    printErr: (text) => {
      if (text.startsWith('kickrange: ')) {
        errors.push(text.slice('kickrange: '.length));
        if (errors.length > 5) errors.shift();
      }
      console.warn(text);
    },
    setStatus: (text) => {
      if (text) status.textContent = text;
    },
    onAbort: (what) => fail(String(what)),
  };

  window.kickrange = {
    firstFrameMs: null,
    report() {
      if (!Module.calledRun) return null;
      return JSON.parse(Module.UTF8ToString(Module._kickrange_report()));
    },
    // The centre of a screen element (by its path, as uiPresses name it) in CSS pixels, or null
    // when a tap there would not reach it.
    // The predicted flight path and the targets as the player sees them: {path: [[x, y], ...],
    // targets: [[x, y], ...]} in CSS pixels.
    look() {
      if (!Module.calledRun) return null;
      return JSON.parse(Module.UTF8ToString(Module._kickrange_look()));
    },
    where(path) {
      if (!Module.calledRun) return null;
      return JSON.parse(Module.UTF8ToString(Module.ccall('kickrange_where', 'number', ['string'], [path])));
    },
  };

  readInsets();
  window.addEventListener('resize', readInsets);
  window.addEventListener('orientationchange', readInsets);
  // Closing or hiding the tab copies what the game appended since the last save (event logs).
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && Module.calledRun) sync();
  });

  // Browsers keep sound off until the player does something. SDL's audio tries to resume on the
  // first touchstart, which browsers do not count as the player's doing (a touchend they do): the
  // page resumes it itself at the first touch lifted, click or key.
  const activations = ['touchend', 'pointerup', 'mousedown', 'keydown'];
  function startSound() {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    if (audio.state === 'suspended') audio.resume();
    for (const type of activations) window.removeEventListener(type, startSound, true);
  }
  for (const type of activations) window.addEventListener(type, startSound, true);

  // No pinch zoom, double-tap zoom or long-press menu on the game.
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());
})();
