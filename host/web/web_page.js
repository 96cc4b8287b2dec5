// The web host's side in the page: canvas, keys, the waits' timer, the
// speaker. Loaded before the program (emcc --pre-js); the presentation comes
// from laufwerk.js: { args: [program, words...], files: [[path, base64]...] }.
(function () {
  var drive = (typeof praesentationLaufwerk !== 'undefined') ? praesentationLaufwerk : { args: [], files: [] };
  var canvas = document.getElementById('pc');
  var context = canvas.getContext('2d', { alpha: false });
  var keys = [];
  var resume = null, timer = null;
  var audio = null, tone = null;
  var page = {
    wakes: 0,        // how often a wait ended, for the tests and benchmarks
    frames: 0,       // pictures shown
    waiting: false,  // the program waits (for a key, or for timer)
    timed: false,    // ... with a deadline
    endCode: null    // the exit code once the program has ended
  };

  function wake() {
    if (!resume) return;
    var r = resume;
    resume = null;
    if (timer !== null) { clearTimeout(timer); timer = null; }
    page.waiting = false;
    page.wakes++;
    r();
  }

  page.wait = function (ms, wakeUp) {
    resume = wakeUp;
    page.waiting = true;
    page.timed = ms >= 0;
    if (keys.length) { setTimeout(wake, 0); return; }
    if (ms >= 0) timer = setTimeout(wake, Math.ceil(ms));
  };

  page.takeKey = function () { return keys.shift() || null; };

  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var at = Module._web_fit(canvas.width, canvas.height,
                             Math.floor(window.innerWidth * ratio), Math.floor(window.innerHeight * ratio)) >> 2;
    canvas.style.left = (HEAP32[at] / ratio) + 'px';
    canvas.style.top = (HEAP32[at + 1] / ratio) + 'px';
    canvas.style.width = (HEAP32[at + 2] / ratio) + 'px';
    canvas.style.height = (HEAP32[at + 3] / ratio) + 'px';
  }
  window.addEventListener('resize', function () { if (Module.calledRun) layout(); });

  page.show = function (rgba, width, height) {
    var resized = canvas.width !== width || canvas.height !== height;
    if (resized) { canvas.width = width; canvas.height = height; }
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    if (resized || !page.frames) layout();
    page.frames++;
  };

  function ensureAudio() {
    if (audio) { if (audio.state === 'suspended') audio.resume(); return; }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (Context) audio = new Context();
  }
  page.speaker = function (hz) {
    if (tone) { tone.stop(); tone = null; }
    if (!hz || !audio) return;
    var gain = audio.createGain();
    gain.gain.value = 0.1;
    gain.connect(audio.destination);
    tone = audio.createOscillator();
    tone.type = 'square';
    tone.frequency.value = hz;
    tone.connect(gain);
    tone.start();
  };

  page.toggleFullscreen = function () {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
  };

  page.ended = function (code) {
    page.endCode = code;
    document.documentElement.setAttribute('data-ended', String(code));
  };

  // Browser keys the page keeps: reload, the developer tools, and whatever
  // the system's own modifier (Cmd, Win) does.
  function browsers(e) {
    return e.metaKey || e.code === 'F5' || e.code === 'F12';
  }
  page.press = function (code, key, mods) {
    keys.push({ code: code, key: key, mods: mods });
    wake();
  };
  window.addEventListener('keydown', function (e) {
    ensureAudio();
    if (e.isComposing || browsers(e)) return;
    e.preventDefault();
    var altGraph = e.getModifierState && e.getModifierState('AltGraph');
    page.press(e.code, e.key, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (altGraph ? 8 : 0));
  });
  window.addEventListener('pointerdown', ensureAudio);

  Module.webPage = page;
  Module.arguments = drive.args;
  Module.preRun = [function () {
    FS.mkdir('/c');
    drive.files.forEach(function (f) {
      var parts = f[0].split('/'), dir = '/c';
      for (var i = 0; i + 1 < parts.length; i++) {
        dir += '/' + parts[i];
        if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
      }
      var text = atob(f[1]), bytes = new Uint8Array(text.length);
      for (var j = 0; j < text.length; j++) bytes[j] = text.charCodeAt(j);
      FS.writeFile('/c/' + f[0], bytes);
    });
    FS.chdir('/c');
  }];
  window.praesentation = page;
})();
