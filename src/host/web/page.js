// The page around the program: its clock, its sleeps, the picture, the
// keyboard, the speaker, full screen, the end of the demo and the trace.
// Runs before the program starts (emcc --pre-js), in the program's scope.

// --- The URL fragment ---------------------------------------------------------------
// "#trace" or "#trace=F,F,..." runs the virtual-clock trace (main.cpp); any
// other fragment is not the program's business and the demo plays.
var pageFragment = (function () {
  var raw = location.hash.replace(/^#/, '');
  try {
    return decodeURIComponent(raw);
  } catch (e) {
    return raw;  // a stray '%': the program reports the fragment as it stands
  }
})();
var pageTracing = pageFragment.lastIndexOf('trace', 0) === 0;
Module['arguments'] = [pageFragment];

// --- The running clock ----------------------------------------------------------------
// The browser's monotonic clock less the time the page was hidden: while the
// page is hidden it stands still, so the PC pauses where it was and does not
// race ahead to catch up afterwards.
var pageHiddenTotal = 0;
var pageHiddenSince = document.hidden ? performance.now() : null;

function pageRunningNow() {
  return (pageHiddenSince !== null ? pageHiddenSince : performance.now()) - pageHiddenTotal;
}

// --- Sleeping ---------------------------------------------------------------------------
// The program sleeps until a reading of the running clock. Its frames are
// seen only at display refreshes, so while they change it is woken at the
// refresh at which the clock is less than 1 ms short of that reading, and
// the same turn of the event loop then draws the frame it handed over: one
// wake-up of the page per refresh, where a timer for the sleep and another
// turn for the drawing cost the browser twice. (The PC runs up to a frame
// ahead of the host between retraces anyway; the frame a refresh shows is
// the newest one due by then, as it would be with timers.)
// A sleep wakes up on a timer instead, as near its time as the browser's
// timers go, while the speaker sounds and for a second after its last
// change (tones must start and end between refreshes too), and while the
// picture stands still (a refresh that draws nothing costs the browser more
// than a timer).
var pageSleeper = { target: 0, wakeUp: null, timer: 0, pending: false };
var pageRefreshRequested = false;
var pageTurnStart = 0;       // when the program last got the thread
var pageToneChanged = -1e9;  // performance.now() of the speaker's last change
var pageLastDraw = -1e9;     // performance.now() of the last refresh that drew

// A program that is behind keeps the thread without sleeping, but not for
// longer than this: the page must still draw and take keys.
var pageLongestTurnMs = 50;

// The sleep import asks this first: true when the clock is there already
// and the program may go on without giving the thread back.
function pageAwake(target) {
  return target - pageRunningNow() < 1 && !document.hidden &&
         performance.now() - pageTurnStart < pageLongestTurnMs;
}

// A sleep until +Infinity never ends: the program stops there.
function pageSleep(target, wakeUp) {
  pageSleeper.target = target;
  pageSleeper.wakeUp = wakeUp;
  if (pageTimed()) pageArmSleeper();
  else pageRequestRefresh();
}

function pageTimed() {
  var now = performance.now();
  return pageTone !== 0 || now - pageToneChanged < 1000 || now - pageLastDraw > 100;
}

function pageWake() {
  var wakeUp = pageSleeper.wakeUp;
  pageSleeper.wakeUp = null;
  pageTurnStart = performance.now();
  wakeUp();  // the program runs until its next sleep
}

function pageRequestRefresh() {
  if (pageRefreshRequested) return;
  pageRefreshRequested = true;
  requestAnimationFrame(pageRefresh);
}

// A display refresh: wakes the program if its time has come (unless a
// timer does that), then draws what it handed over.
function pageRefresh() {
  pageRefreshRequested = false;
  var s = pageSleeper;
  if (s.wakeUp && !s.pending && isFinite(s.target)) {
    if (pageTimed()) pageArmSleeper();  // the speaker has just started
    else if (s.target - pageRunningNow() < 1) pageWake();
    else pageRequestRefresh();
  }
  if (pageDrawRequested) pageDraw();
}

// On a timer: a sleep shorter than 4 ms wakes up through a message after
// its timer, so that the timer of the sleep after it is not nested in a
// timer (browsers hold deeply nested timers to 4 ms at least). It wakes up
// to 1 ms early, as at a refresh: timers that fire late would add up.
var pageChannel = new MessageChannel();
pageChannel.port1.onmessage = function () {
  pageSleeper.pending = false;
  pageCheckSleeper();
};

function pageArmSleeper() {
  var s = pageSleeper;
  if (!s.wakeUp || s.pending || document.hidden || !isFinite(s.target)) return;
  s.pending = true;
  var ms = s.target - pageRunningNow();
  if (ms < 1) {
    pageChannel.port2.postMessage(0);  // back after one turn of the event loop
  } else if (ms >= 4) {
    s.timer = setTimeout(pageTimerDone, Math.floor(ms));
  } else {
    s.timer = setTimeout(pageTimerThenMessage, Math.floor(ms));
  }
}

function pageTimerDone() {
  pageSleeper.timer = 0;
  pageSleeper.pending = false;
  pageCheckSleeper();
}

function pageTimerThenMessage() {
  pageSleeper.timer = 0;
  pageChannel.port2.postMessage(0);
}

function pageCheckSleeper() {
  var s = pageSleeper;
  if (!s.wakeUp || document.hidden) return;  // shown again: visibilitychange goes on
  if (!pageTimed()) pageRequestRefresh();  // silent again: the next refresh decides
  else if (s.target - pageRunningNow() >= 1) pageArmSleeper();
  else pageWake();
}

// Hidden, the page gets no refreshes and its timers are cleared: the
// program sleeps on until the page is shown again.
document.addEventListener('visibilitychange', function () {
  var s = pageSleeper;
  if (document.hidden) {
    if (pageHiddenSince === null) pageHiddenSince = performance.now();
    if (s.timer) {
      clearTimeout(s.timer);
      s.timer = 0;
      s.pending = false;
    }
  } else {
    if (pageHiddenSince !== null) pageHiddenTotal += performance.now() - pageHiddenSince;
    pageHiddenSince = null;
    if (pageTimed()) pageArmSleeper();
    else pageRequestRefresh();
  }
});

// --- The picture -------------------------------------------------------------------------
// As in the window front end, by the same scaler (src/host/window/scale.cpp): the
// 320x200 frame blown up by a whole factor with nearest filtering, then
// filtered linearly into the largest 4:3 area of the page (320x200 shown
// as 320x240), black bars around it. The program writes the area's pixels;
// the page puts the rows that changed on its canvas.
var pageScreen = document.getElementById('screen');
var pageScreenContext = pageScreen.getContext('2d', { alpha: false });
var pageArea = null;         // {x, y, w, h, k} in canvas pixels
var pageImage = null;        // ImageData over the program's pixels of the area
var pageBand = 0;            // two ints in the program's memory: the rows written
var pageShowing = false;     // mode 13h: the picture is up
var pageDrawRequested = false;
var pageShownAt = null;      // the running clock when the picture first went up (for bench/web_page.mjs)

// The 4:3 area of a w x h canvas and the whole factor of the blow-up: the
// smallest that is at least the area's height over 200.
function pageLayout(w, h) {
  var aw = w, ah = h;
  if (3 * w >= 4 * h) aw = Math.floor((4 * h + 1) / 3);
  else ah = Math.floor((3 * w + 2) / 4);
  aw = Math.min(aw, w, 16384);
  ah = Math.min(ah, h, 16384);
  var k = Math.min(Math.max(Math.ceil(ah / 200), 1), 64);
  return { x: Math.floor((w - aw) / 2), y: Math.floor((h - ah) / 2), w: aw, h: ah, k: k };
}

function pageResize() {
  var dpr = window.devicePixelRatio || 1;
  var w = Math.max(1, Math.round(window.innerWidth * dpr));
  var h = Math.max(1, Math.round(window.innerHeight * dpr));
  if (pageScreen.width !== w || pageScreen.height !== h) {
    pageScreen.width = w;  // clears it
    pageScreen.height = h;
  }
  pageScreenContext.fillStyle = '#000';
  pageScreenContext.fillRect(0, 0, w, h);
  pageArea = pageLayout(w, h);
  pageImage = null;
  if (!pageBand) pageBand = _malloc(8);
  Module['_web_layout'](pageArea.w, pageArea.h, pageArea.k);  // asks for a full picture
}

// At the display refresh after the program handed over a new frame (or the
// area changed): the rows of the area that changed.
function pageDraw() {
  pageDrawRequested = false;
  if (!pageShowing) return;
  var p = Module['_web_picture'](pageBand);
  if (!p) return;
  var a = pageArea;
  if (!pageImage || pageImage.data.buffer !== HEAPU8.buffer || pageImage.data.byteOffset !== p)
    pageImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, p, 4 * a.w * a.h), a.w, a.h);
  var first = HEAP32[pageBand >> 2], end = HEAP32[(pageBand >> 2) + 1];
  pageLastDraw = performance.now();
  pageScreenContext.putImageData(pageImage, a.x, a.y, 0, first, a.w, end - first);
}

function pageRequestDraw() {
  if (pageDrawRequested || !pageShowing) return;
  pageDrawRequested = true;
  pageRequestRefresh();
}

// --- The display mode and the end ------------------------------------------------------
var pageEnd = document.getElementById('end');
var pageAgain = document.getElementById('again');
pageAgain.addEventListener('click', function () {
  location.reload();  // a fresh page: the demo from the start
});

function pageMode(mode) {
  if (mode === 0x13) {
    if (pageShownAt === null) pageShownAt = pageRunningNow();
    pageShowing = true;
    pageEnd.hidden = true;
    pageResize();
  } else if (pageShowing) {
    // Back to text: the picture goes, the page offers another play.
    pageShowing = false;
    pageScreenContext.fillStyle = '#000';
    pageScreenContext.fillRect(0, 0, pageScreen.width, pageScreen.height);
    pageSpeaker(0);
    pageEnd.hidden = false;
    pageAgain.focus();
  }
}

window.addEventListener('resize', function () {
  if (pageShowing) pageResize();
});

// --- Full screen ----------------------------------------------------------------------------
function pageToggleFullscreen() {
  var d = document;
  if (d.fullscreenElement) {
    d.exitFullscreen().catch(function () {});
  } else if (d.documentElement.requestFullscreen) {
    d.documentElement.requestFullscreen().catch(function () {});  // refused: stays as it is
  }
}
document.addEventListener('dblclick', function (e) {
  e.preventDefault();
  pageToggleFullscreen();
});

// --- The speaker -----------------------------------------------------------------------------
// A square wave through Web Audio. Browsers let a page make sound only after
// a key or a click, so the sound device is opened at the first of them;
// until then the speaker is silent. The device is suspended whenever the
// speaker is off, so a silent demo costs no audio processing.
var pageAudio = null;
var pageTone = 0;

function pageUnlockAudio() {
  if (pageAudio || pageTracing) return;
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  try {
    var ctx = new Context();
    var osc = ctx.createOscillator();
    var gain = ctx.createGain();
    osc.type = 'square';
    gain.gain.value = 0;
    osc.connect(gain);
    gain.connect(ctx.destination);
    osc.start();
    pageAudio = { ctx: ctx, osc: osc, gain: gain };
  } catch (e) {
    return;  // no sound device: the demo plays silently
  }
  pageSpeaker(pageTone);
}

function pageSpeaker(hz) {
  if (hz !== pageTone) pageToneChanged = performance.now();
  pageTone = hz;
  var a = pageAudio;
  if (!a) return;
  var t = a.ctx.currentTime;
  // Above half the sample rate the wave cannot be drawn, nor could the
  // speaker's cone follow it.
  if (hz === 0 || hz >= a.ctx.sampleRate / 2) {
    a.gain.gain.setValueAtTime(0, t);
    if (a.ctx.state === 'running') a.ctx.suspend();
  } else {
    a.osc.frequency.setValueAtTime(hz, t);
    a.gain.gain.setValueAtTime(0.25, t);  // a quarter of full scale, as the window's speaker
    if (a.ctx.state !== 'running') a.ctx.resume();
  }
}

// --- The keyboard ---------------------------------------------------------------------------
// What a key press puts into the PC's keyboard buffer, as in the window
// front end: the character for printable keys, 13 for Enter, 27 for Esc,
// 8 for Backspace, 9 for Tab, 0 for other keys (arrows, function keys...);
// -1 for a modifier key alone, which the BIOS never buffers.
var pageModifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Super', 'Hyper', 'Fn',
                     'FnLock', 'CapsLock', 'NumLock', 'ScrollLock', 'Symbol', 'SymbolLock'];

function pageKeyCode(e) {
  if (pageModifiers.indexOf(e.key) >= 0) return -1;
  switch (e.key) {
    case 'Enter': return 13;
    case 'Escape': return 27;
    case 'Backspace': return 8;
    case 'Tab': return 9;
  }
  if (e.key && e.key.length === 1) {
    var c = e.key.charCodeAt(0);
    return c >= 32 && c <= 126 ? c : 0;
  }
  return 0;
}

document.addEventListener('keydown', function (e) {
  if (pageTracing) return;
  pageUnlockAudio();
  if (!pageShowing) return;  // the end page: its button takes Enter and Space
  if (e.key === 'Enter' && e.altKey) {
    e.preventDefault();
    if (!e.repeat) pageToggleFullscreen();
    return;
  }
  var code = pageKeyCode(e);
  if (code < 0) return;
  // The browser keeps its shortcuts and function keys; Tab, Space,
  // Backspace and the arrows would otherwise move focus or scroll.
  if (!e.ctrlKey && !e.metaKey && !/^F\d+$/.test(e.key)) e.preventDefault();
  Module['_web_key'](code);
});
document.addEventListener('pointerdown', pageUnlockAudio);

// --- The trace ------------------------------------------------------------------------------
// Read by scripts: the whole trace as the text of <pre id="trace">, then
// the title "trace done"; a bad fragment gives its message there and the
// title "trace error".
var pageTraceText = document.getElementById('trace');

function pageTraceDone(text, ok) {
  pageTraceText.textContent = text;
  pageTraceText.hidden = false;
  document.title = ok ? 'trace done' : 'trace error';
}

if (pageTracing) {
  pageScreen.hidden = true;
  document.body.className = 'trace';
}

// The WebAssembly is inside this file, in base64: it is compiled from there,
// never fetched (not even from a data: URL, which the page's content policy
// refuses like any other load).
Module['instantiateWasm'] = function (imports, receive) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(function (result) {
    receive(result.instance);
  }, function (e) {
    abort('cannot compile the program: ' + e);
  });
  return {};
};

Module['onAbort'] = function (what) {
  pageShowing = false;
  if (pageTracing) pageTraceDone('the program stopped: ' + what, false);
};
