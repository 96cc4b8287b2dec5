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
    endCode: null,   // the exit code once the program has ended
    firstFrameMs: null // performance.now() at the first picture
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
    if (!page.frames) page.firstFrameMs = performance.now();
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
    if (e.isComposing || browsers(e) || e.target.tagName === 'INPUT') return;
    e.preventDefault();
    var altGraph = e.getModifierState && e.getModifierState('AltGraph');
    page.press(e.code, e.key, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (altGraph ? 8 : 0));
  });
  window.addEventListener('pointerdown', ensureAudio);

  // A row of keys where the main pointer is a finger: Space, Esc, the
  // arrows, + and -, and a button that brings up the device's own keyboard
  // for letters (a WAEHLE prompt). Gone at the first key of a real keyboard.
  var touchKeys = [['Leertaste', 'Space', ' '], ['Esc', 'Escape', 'Escape'],
                   ['\u2190', 'ArrowLeft', 'ArrowLeft'], ['\u2192', 'ArrowRight', 'ArrowRight'],
                   ['\u2191', 'ArrowUp', 'ArrowUp'], ['\u2193', 'ArrowDown', 'ArrowDown'],
                   ['+', 'NumpadAdd', '+'], ['\u2212', 'Minus', '-'], ['Enter', 'Enter', 'Enter']];
  var row = null;
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) {
    row = document.createElement('div');
    row.id = 'tasten';
    row.style.cssText = 'position:fixed;left:0;right:0;bottom:0;display:flex;gap:4px;padding:4px;' +
                        'justify-content:center;z-index:1';
    var typing = document.createElement('input');
    typing.setAttribute('aria-label', 'Buchstaben');
    typing.autocapitalize = 'off';
    typing.style.cssText = 'position:absolute;opacity:0;width:1px;height:1px';
    typing.addEventListener('input', function () {
      Array.from(typing.value).forEach(function (ch) { page.press('', ch, 0); });
      typing.value = '';
    });
    var button = function (label, action) {
      var b = document.createElement('button');
      b.textContent = label;
      b.style.cssText = 'font:16px sans-serif;padding:10px 12px;background:#333;color:#eee;' +
                        'border:1px solid #666;border-radius:6px;opacity:0.8';
      b.addEventListener('pointerdown', function (e) { e.preventDefault(); ensureAudio(); action(); });
      row.appendChild(b);
    };
    touchKeys.forEach(function (k) { button(k[0], function () { page.press(k[1], k[2], 0); }); });
    button('Abc', function () { typing.focus(); });
    row.appendChild(typing);
    document.body.appendChild(row);
  }
  window.addEventListener('keydown', function () {
    if (row && document.activeElement.tagName !== 'INPUT') { row.remove(); row = null; }
  }, true);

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
