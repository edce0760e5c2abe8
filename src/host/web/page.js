// The page's own thread: it starts the program in a dedicated worker
// (program.js and the program, from the page's <script id="program">),
// hands it the canvas, and keeps what only the page can do: the keyboard,
// full screen, the page's size and visibility, the speaker (Web Audio), the
// end of the demo and the trace's text.

// --- The URL fragment ---------------------------------------------------------------
// "#trace" or "#trace=F,F,..." runs the virtual-clock trace (run.cpp); any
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

// performance.now() when the picture first went up (read by bench/web_page.mjs).
var pageShownAt = null;

// --- The program's thread ---------------------------------------------------------------
// The program runs in a dedicated worker. Its script is the text of a
// script element that does not run here, made into a blob: URL (allowed by
// the page's content policy as a worker's source and nothing else), so the
// page still loads nothing.
// A headless browser run from its command line (`--dump-dom`, `--screenshot`
// with `--virtual-time-budget`) waits only for the page's own thread and
// runs it on a virtual clock: there the program runs on this thread, from
// the same text wrapped in a function that gives it its own postMessage and
// onmessage. So does the trace, which never sleeps. A browser driven by a
// driver (navigator.webdriver) is a real browser and gets the worker.
var pageScreen = document.getElementById('screen');
var pageOnThread = pageTracing || (/HeadlessChrome/.test(navigator.userAgent) && !navigator.webdriver);
var pageWorker = (function () {
  var init = { fragment: pageFragment, timeOrigin: performance.timeOrigin, hidden: document.hidden,
               onThread: pageOnThread, record: Number(window.pageRecordFrames) || 0,
               noRefreshes: window.pageNoRefreshes === true };
  var text = document.getElementById('program').textContent;
  if (pageOnThread) return pageStartOnThread(init, text);
  var url = URL.createObjectURL(new Blob(['var pageInit = ' + JSON.stringify(init) + ';\n', text],
                                         { type: 'text/javascript' }));
  var worker = new Worker(url);
  var canvas = pageScreen.transferControlToOffscreen();
  worker.postMessage({ type: 'canvas', canvas: canvas, size: pageSize() }, [canvas]);
  worker.onmessage = function (e) {
    if (url) URL.revokeObjectURL(url);  // the worker has its script
    url = null;
    pageMessage(e.data);
  };
  worker.onerror = function (e) {
    pageShowing = false;
    if (pageTracing) pageTraceDone('the program stopped: ' + e.message, false);
  };
  return worker;
})();

// Messages each way go after the sender's turn, as a worker's would.
function pageStartOnThread(init, text) {
  var later = function (f, m) {
    Promise.resolve().then(function () { f(m); });
  };
  var inbox = null;
  window.pageProgramPost = function (m) {
    later(pageMessage, m);
  };
  window.pageProgramInbox = function (f) {
    inbox = f;
  };
  var script = document.createElement('script');
  script.textContent = '(function () {\nvar pageInit = ' + JSON.stringify(init) + ';\n' +
                       'var postMessage = pageProgramPost, onmessage = null;\n' + text +
                       '\npageProgramInbox(function (m) { onmessage({ data: m }); });\n})();\n';
  document.head.appendChild(script);
  var thread = {
    postMessage: function (m) {
      if (inbox) later(inbox, m);
    },
  };
  thread.postMessage({ type: 'canvas', canvas: pageScreen, size: pageSize() });
  return thread;
}

function pageMessage(m) {
  switch (m.type) {
    case 'mode': pageMode(m); break;
    case 'speaker': pageSpeaker(m.hz); break;
    case 'trace': pageTraceDone(m.text, m.ok); break;
    case 'print': console.log(m.text); break;
    case 'printErr': console.warn(m.text); break;
    case 'sleeper': pageSleeperAnswer(m); break;
    case 'recorded': pageSleeperAnswer(m); break;
    case 'abort':
      pageShowing = false;
      if (pageTracing) pageTraceDone('the program stopped: ' + m.what, false);
      break;
  }
}

// How the program sleeps now, {pending}: pending while it waits on a timer
// (or the message after one) rather than for a display refresh. For tests.
var pageSleeperQuestions = new Map();
var pageSleeperAsked = 0;
function pageSleeperState() {
  var id = ++pageSleeperAsked;
  return new Promise(function (resolve) {
    pageSleeperQuestions.set(id, resolve);
    pageWorker.postMessage({ type: 'sleeper', id: id });
  });
}
function pageSleeperAnswer(m) {
  var resolve = pageSleeperQuestions.get(m.id);
  pageSleeperQuestions.delete(m.id);
  if (resolve) resolve(m.type === 'recorded' ? m.text : { pending: m.pending });
}

// With window.pageRecordFrames = N set before the page's script runs, the
// trace lines of the first N frames, as the capture tool writes them, with
// the keys the PC got. For tests.
function pageRecorded() {
  var id = ++pageSleeperAsked;
  return new Promise(function (resolve) {
    pageSleeperQuestions.set(id, resolve);
    pageWorker.postMessage({ type: 'recorded', id: id });
  });
}

// The speaker set as the PC sets it, in the worker. For tests.
function pageSetTone(hz) {
  pageWorker.postMessage({ type: 'tone', hz: hz });
}

// Hidden or paused, the PC pauses: the worker's running clock stands still
// and the program sleeps on until the page is shown and playing again.
document.addEventListener('visibilitychange', pageTellStillness);
function pageTellStillness() {
  pageWorker.postMessage({ type: 'hidden', hidden: document.hidden || pagePaused });
}

// --- The picture's size ---------------------------------------------------------------------
// The canvas covers the page; the worker gives it as many pixels as the
// page has device pixels and lays the picture out in them.
function pageSize() {
  var dpr = window.devicePixelRatio || 1;
  return [Math.max(1, Math.round(window.innerWidth * dpr)), Math.max(1, Math.round(window.innerHeight * dpr))];
}

window.addEventListener('resize', function () {
  pageWorker.postMessage({ type: 'size', size: pageSize() });
});

// --- The display mode and the end ------------------------------------------------------
var pageShowing = false;  // mode 13h: the picture is up
var pageEnd = document.getElementById('end');
var pageAgain = document.getElementById('again');
var pageNewRun = true;  // the next picture is a run's first
// The program once more in the same page: the worker powers the PC on
// afresh and calls the program again; the page is as at its first picture.
pageAgain.addEventListener('click', function () {
  pageEnd.hidden = true;
  pageSetPaused(false);
  document.title = pageTitle;
  pageNewRun = true;
  pageWorker.postMessage({ type: 'again' });
});

function pageMode(m) {
  if (m.mode === 0x13) {
    pageShowing = true;
    pageEnd.hidden = true;
    if (pageShownAt === null) pageShownAt = m.at;
    if (pageNewRun) {
      pageNewRun = false;
      pageFirstPicture();
    }
  } else {
    // Back to text: the worker has made the picture black and silenced the
    // speaker; the page offers another play.
    pageShowing = false;
    pageEnd.hidden = false;
    pageControls.hidden = true;
    pageUpdateHint();
    pageAgain.focus();
  }
}

// --- Full screen ----------------------------------------------------------------------------
function pageToggleFullscreen() {
  var d = document;
  if (d.fullscreenElement) {
    d.exitFullscreen().catch(function () {});
  } else if (d.documentElement.requestFullscreen) {
    d.documentElement.requestFullscreen().catch(function () {});  // refused: stays as it is
  }
}
// Alt+Enter (the keyboard below) or the full-screen control: a click or a
// tap is a key for the demo, and a double click two.

// --- The speaker -----------------------------------------------------------------------------
// A square wave through Web Audio, at the tone the worker reports. Browsers
// let a page make sound only after a key or a click, so the sound device is
// opened at the first of them; until then the speaker is silent. The device
// is suspended whenever the speaker is off, so a silent demo costs no audio
// processing.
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
// What a key press puts into the PC's keyboard buffer: the code of the
// key's name in pageKeyCodes, the PC's key table that the build writes in
// front of this script (src/host/common/keys.h); 0 for a key not in it,
// -1 for a modifier key alone, which the BIOS never buffers.
function pageKeyCode(e) {
  return Object.prototype.hasOwnProperty.call(pageKeyCodes, e.key) ? pageKeyCodes[e.key] : 0;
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
  if (code < 0 || e.repeat && (pagePaused || e.key === 'Pause')) return;
  // The browser keeps its shortcuts and function keys; Tab, Space,
  // Backspace and the arrows would otherwise move focus or scroll.
  if (!e.ctrlKey && !e.metaKey && !/^F\d+$/.test(e.key)) e.preventDefault();
  // Paused, the next key plays on and is swallowed, Pause too, as the
  // BIOS's pause was: a shift key alone did not end it.
  if (pagePaused) pageSetPaused(false);
  else if (e.key === 'Pause') pageSetPaused(true);  // the BIOS's, never the PC's key
  else pageWorker.postMessage({ type: 'key', code: code });
});
document.addEventListener('pointerdown', pageUnlockAudio);

// --- Clicks and the touch screen ------------------------------------------------------------
// A phone has no keyboard: a touch on the picture (a tap, a long press, a
// swipe) is a key, a space, given as the finger comes down; so is a press
// of the mouse's main button, and two quick clicks or taps are two keys.
// The page neither scrolls, zooms nor offers a menu under a finger
// (touch-action and the context menu), so a gesture is nothing but that
// key. The controls, the hint and the end screen's button are no key.
// While paused a tap or a click plays on, and is nothing more.
var pageLastPointer = 'mouse';
document.addEventListener('pointerdown', function (e) {
  var was = pageTouch();
  pageLastPointer = e.pointerType || 'mouse';
  if (pageTouch() !== was) pageUpdateWords();
  if (pageTracing || !e.isPrimary || e.button > 0) return;  // the mouse's other buttons are no key
  var on = e.target.closest ? e.target : null;
  if (on && on.closest('button')) return;  // the controls' own
  var touch = pageLastPointer !== 'mouse';
  if (touch) pageShowControls();
  if (!pageShowing) return;
  if (pagePaused) pageSetPaused(false);
  else if (!(on && on.closest('#hint'))) pageWorker.postMessage({ type: 'key', code: 32 });
});
document.addEventListener('contextmenu', function (e) {
  e.preventDefault();
});

// --- Pause, the hint and the controls --------------------------------------------------------
// The Pause key or the pause control stands the PC still as a hidden page
// does (the running clock leaves the time out); the title and the hint say
// so. The hint is the program's (from the page's build: what moves it on)
// and the page's own words on pausing and full screen for the device at
// hand, a touch screen or a keyboard and mouse. It is shown for the first
// seconds, while paused and, on a phone held upright, with a word about
// turning it. The controls (pause and full screen) show with the hint and
// whenever the pointer moves, and fade out again.
var pagePaused = false;
var pageTitle = document.title;
var pageHint = document.getElementById('hint');
var pageHintPaused = document.getElementById('hint-paused');
var pageHintHow = document.getElementById('hint-how');
var pageControls = document.getElementById('controls');
var pagePauseButton = document.getElementById('pause');
var pageUpright = document.getElementById('upright');
var pageHintUntil = 0;
var pageControlsTimer = 0;

function pageSetPaused(paused) {
  if (paused === pagePaused) return;
  pagePaused = paused;
  document.title = paused ? pageTitle + ' (paused)' : pageTitle;
  pagePauseButton.textContent = paused ? '\u25b6' : '\u275a\u275a';
  pageHint.classList.toggle('paused', paused);
  pageUpdateWords();
  pageTellStillness();
  pageUpdateHint();
  pageShowControls();
}

function pageCoarse() {
  return !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
}

// A touch screen: the device's main pointer is a finger, or the last
// pointer used was one.
function pageTouch() {
  return pageCoarse() || pageLastPointer !== 'mouse';
}

// The words on pausing and full screen, and the pause control's label.
function pageUpdateWords() {
  var touch = pageTouch();
  var resume = touch ? 'a tap plays on' : 'any key or a click plays on';
  pageHintHow.textContent = touch
    ? ' A tap on the picture is a key. Pause: \u275a\u275a at the top right, then ' + resume +
      '. Full screen: the button beside it.'
    : ' A click on the picture is a key too. Pause: the Pause key or \u275a\u275a at the top right, then ' +
      resume + '. Full screen: Alt+Enter or the button beside \u275a\u275a.';
  pageHintPaused.textContent = 'Paused: ' + resume + '.';
  var label = pagePaused ? 'Play' : 'Pause (then ' + resume + ')';
  pagePauseButton.setAttribute('aria-label', label);
  pagePauseButton.title = label;
}

function pageUpdateHint() {
  var upright = pageCoarse() && window.innerHeight > window.innerWidth;
  pageUpright.hidden = !upright;
  pageHint.hidden = !(pageShowing && (pagePaused || upright || performance.now() < pageHintUntil));
}

function pageShowControls() {
  if (pageTracing) return;
  pageControls.hidden = false;
  clearTimeout(pageControlsTimer);
  pageControlsTimer = setTimeout(function () {
    if (!pagePaused) pageControls.hidden = true;
  }, 3000);
}

// A click on a control leaves the focus where it was: a key after it is
// the demo's, not the control's (Space or Enter would press it again).
pageControls.addEventListener('mousedown', function (e) {
  e.preventDefault();
});
pagePauseButton.addEventListener('click', function () {
  pageSetPaused(!pagePaused);
});
document.getElementById('full').addEventListener('click', pageToggleFullscreen);
document.addEventListener('mousemove', function () {
  if (pageShowing) pageShowControls();
});
window.addEventListener('resize', pageUpdateHint);
pageUpdateWords();

// At the first picture: the hint for six seconds and the controls.
function pageFirstPicture() {
  pageHintUntil = performance.now() + 6000;
  pageUpdateHint();
  setTimeout(pageUpdateHint, 6100);
  if (pageLastPointer !== 'mouse' || (window.matchMedia && window.matchMedia('(pointer: coarse)').matches))
    pageShowControls();
}

// --- The trace ------------------------------------------------------------------------------
// Read by scripts: the whole trace as the text of <pre id="trace">, then
// the title "trace done"; a bad fragment gives its message there and the
// title "trace error".
var pageTraceText = document.getElementById('trace');

function pageTraceDone(text, ok) {
  if (document.title.lastIndexOf('trace ', 0) === 0) return;  // the first word stands
  pageTraceText.textContent = text;
  pageTraceText.hidden = false;
  document.title = ok ? 'trace done' : 'trace error';
}

if (pageTracing) {
  pageScreen.hidden = true;
  pageHint.hidden = true;
  document.body.className = 'trace';
}
