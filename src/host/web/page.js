// The page's own thread: it starts the program in a dedicated worker
// (program.js and the program, from the page's <script id="program">),
// hands it the canvas, and keeps what only the page can do: the keyboard,
// full screen, the page's size and visibility, the speaker (Web Audio), the
// end of the demo and the trace's text.

// --- The URL fragment ---------------------------------------------------------------
// The fragment goes to the program as it stands (web_fragment), decoded;
// whether it asks for the trace is the program's to say (its 'watch'
// message): "#trace" or "#trace=F,F,..." runs the virtual-clock trace, any
// other fragment is not the program's business and the demo plays.
var pageFragment = (function () {
  var raw = location.hash.replace(/^#/, '');
  try {
    return decodeURIComponent(raw);
  } catch (e) {
    return raw;  // a stray '%': the program reports the fragment as it stands
  }
})();
var pageTracing = false;  // set by the program's 'watch' message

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
// onmessage. A browser driven by a driver (navigator.webdriver) is a real
// browser and gets the worker, the trace too, so that this thread can
// replace a worker whose program has stopped touching the PC.
var pageScreen = document.getElementById('screen');
var pageOnThread = /HeadlessChrome/.test(navigator.userAgent) && !navigator.webdriver;
var pageWorker = pageStartWorker();
var pageWorkerGone = false;  // terminated: Play again starts a new one
var pageInputBytes = null;  // an input file to trace: its name, a NUL, its bytes
function pageStartWorker() {
  var init = { name: document.getElementById('program').dataset.name, fragment: pageFragment, timeOrigin: performance.timeOrigin, hidden: document.hidden,
               onThread: pageOnThread, record: Number(window.pageRecordFrames) || 0,
               noRefreshes: window.pageNoRefreshes === true };
  var text = document.getElementById('program').textContent;
  if (pageOnThread) return pageStartOnThread(init, text);
  var url = URL.createObjectURL(new Blob(['var pageInit = ' + JSON.stringify(init) + ';\n', text],
                                         { type: 'text/javascript' }));
  var worker = new Worker(url);
  var canvas = pageScreen.transferControlToOffscreen();
  worker.postMessage({ type: 'canvas', canvas: canvas, size: pageSize(), input: pageInputBytes }, [canvas]);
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
}

// --- The watch ------------------------------------------------------------------------
// A program that never touches the PC never comes back to the worker's
// event loop, and would burn a core on a black picture for good. The
// worker tells this thread it is alive at each frame (web_alive, a few
// times a second at most) and any message of its counts too; while the
// program should be running (its picture is up, neither hidden nor
// paused; a trace all along) and nothing is heard for 5 s, the worker is
// ended and the page says so: the trace gives the program's line as its
// result, a real-time run the end screen with that line, whose Play again
// starts a new worker.
var pageWatch = null;  // {line, heard}: from the program's start (web_watch)
var pageStallMs = 5000;
function pageHeard() {
  if (pageWatch) pageWatch.heard = performance.now();
}
if (!pageOnThread) setInterval(function () {
  if (!pageWatch || pageWorkerGone) return;
  var now = performance.now();
  if (!pageTracing && (!pageShowing || pagePaused || document.hidden)) pageWatch.heard = now;
  if (now - pageWatch.heard >= pageStallMs) pageStalled();
}, 250);

function pageStalled() {
  var line = pageWatch.line.replace(/\n$/, '');
  pageWatch = null;
  pageWorkerGone = true;
  pageWorker.terminate();
  console.warn(line);
  pageSpeaker(0);
  if (pageTracing) {
    pageTraceDone(line, false);
    return;
  }
  pageShowing = false;
  pageStalledText.textContent = line;
  pageStalledText.hidden = false;
  pageEnd.hidden = false;
  pageControls.hidden = true;
  pageUpdateHint();
}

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
  thread.postMessage({ type: 'canvas', canvas: pageScreen, size: pageSize(), input: pageInputBytes });
  return thread;
}

function pageMessage(m) {
  pageHeard();
  switch (m.type) {
    case 'watch':
      pageWatch = { line: m.line, heard: performance.now() };
      pageKeyRules = m.keyRules;
      pagePictureKeys = m.pictureKeys || [];
      if (m.tracing && !pageTracing) pageStartTrace();
      break;
    case 'alive': break;
    case 'screenshot': pageDownload(m.name, m.bytes, 'image/png'); break;
    case 'gif': pageGifJob(m); break;
    case 'mouse':
      pageCursorShown = m.shown;
      if (pageCursorAt) pageCursorOver(pageCursorAt[0], pageCursorAt[1]);
      if (m.inUse !== pageMouseInUse) {
        pageMouseInUse = m.inUse;
        pageUpdateWords();
      }
      break;
    case 'mode': pageMode(m); break;
    case 'speaker': pageSpeaker(m.hz); break;
    case 'trace':
      pageWatch = null;  // the program sleeps for good after its trace
      pageTraceDone(m.text, m.ok);
      break;
    case 'print': console.log(m.text); break;
    case 'printErr': console.warn(m.text); break;
    case 'sleeper': pageSleeperAnswer(m); break;
    case 'recorded': pageSleeperAnswer(m); break;
    case 'session-record': pageSaveRecord(m.text); break;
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
var pageStalledText = document.getElementById('stalled');
pageAgain.addEventListener('click', function () {
  pageEnd.hidden = true;
  pageStalledText.hidden = true;
  clearTimeout(pageEndTimer);
  pageAgain.blur();
  pageSetPaused(false);
  document.title = pageTitle;
  pageNewRun = true;
  if (pageWorkerGone) {
    // The old worker had the canvas: a new one gets a canvas of its own.
    var fresh = pageScreen.cloneNode(false);
    pageScreen.replaceWith(fresh);
    pageScreen = fresh;
    pageWorkerGone = false;
    pageWorker = pageStartWorker();
  } else {
    pageWorker.postMessage({ type: 'again' });
  }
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
    pageEndQuiet();
  }
}

// The end screen comes while the visitor may still be pressing keys meant
// for the demo (the fire ends at a key): Play again takes the focus, and
// with it Enter and Space, only once the keyboard has been quiet for a
// second. Until then a key is nobody's. A click on it, or Tab to it, works
// at once.
var pageEndTimer = 0;
function pageEndQuiet() {
  clearTimeout(pageEndTimer);
  pageEndTimer = setTimeout(function () {
    if (!pageEnd.hidden && document.activeElement !== pageAgain) pageAgain.focus();
  }, 1000);
}
function pageEndKey(e) {
  if (pageEnd.hidden || document.activeElement === pageAgain || e.key === 'Tab') return;
  if (e.key === ' ' || e.key === 'Enter') e.preventDefault();  // the browser keeps its shortcuts
  pageEndQuiet();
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
// let a page make sound only after the visitor has acted on it, and not
// every event counts: a modifier key alone, Escape and a finger coming down
// do not, a key, a mouse button and a finger lifted do. A sound device
// opened before that is refused with a warning on the console, so it is
// opened only at an event of the kinds that count, and, in a browser that
// can say so (navigator.userActivation), once it says the page has been
// acted on; until then the speaker is silent. The device is suspended
// whenever the speaker is off, so a silent demo costs no audio processing.
var pageAudio = null;
var pageTone = 0;

function pageActivated(e) {
  var ua = navigator.userActivation;
  if (ua && !ua.hasBeenActive) return false;
  if (e.type === 'keydown') return pageKeyCode(e) >= 0 && e.key !== 'Escape';
  if (e.type === 'pointerdown') return e.pointerType === 'mouse';
  return e.type === 'pointerup' && e.pointerType !== 'mouse';
}

function pageUnlockAudio(e) {
  if (pageAudio || pageTracing || !pageActivated(e)) return;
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

// --- The screenshot ---------------------------------------------------------------------
// A file the program's side made (the screenshot key's PNG) is downloaded
// from here, the thread with the document: a Blob under a link that names
// it. The link's URL is let go once the browser has taken the file.
function pageDownload(name, bytes, type) {
  var url = URL.createObjectURL(new Blob([bytes], { type: type }));
  var a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.style.display = 'none';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
}

// --- The GIF key ----------------------------------------------------------------------
// The GIF key's file, NAME-FRAME.gif, the last 10 s up to that frame: the
// PC and the program's globals are one per worker, so a second worker of
// the same program replays the session's record so far in virtual time
// (pageInit.gif: the frames to keep; the record as its input file) and
// posts the GIF's bytes back, the capture tool's GIF of those frames. The
// session plays on meanwhile. One at a time; a replay that says nothing for
// a minute is ended.
var pageGifWorker = null;
function pageGifJob(m) {
  if (pageGifWorker || pageOnThread) {
    console.warn(document.getElementById('program').dataset.name + ': no GIF: the one before is still being saved');
    return;
  }
  var init = { name: document.getElementById('program').dataset.name, fragment: '', timeOrigin: performance.timeOrigin,
               hidden: false, onThread: false, record: 0, noRefreshes: true, gif: { first: m.first, last: m.last } };
  var url = URL.createObjectURL(new Blob(['var pageInit = ' + JSON.stringify(init) + ';\n',
                                          document.getElementById('program').textContent], { type: 'text/javascript' }));
  var worker = pageGifWorker = new Worker(url);
  var heard = performance.now();
  var end = function (why) {
    clearInterval(watch);
    worker.terminate();
    URL.revokeObjectURL(url);
    pageGifWorker = null;
    if (why) console.warn(init.name + ': no GIF: ' + why);
  };
  var watch = setInterval(function () {
    if (performance.now() - heard > 60000) end('its replay stopped');
  }, 1000);
  var canvas = new OffscreenCanvas(320, 200);  // drawn into by no one: the replay shows nothing
  worker.postMessage({ type: 'canvas', canvas: canvas, size: [320, 200], input: m.record }, [canvas, m.record.buffer]);
  worker.onmessage = function (e) {
    heard = performance.now();
    if (e.data.type !== 'gif-done') return;
    if (e.data.error) return end(e.data.error);
    pageDownload(m.name, e.data.bytes, 'image/gif');
    end(null);
  };
  worker.onerror = function (e) {
    end(e.message);
  };
}

// --- The keyboard ---------------------------------------------------------------------------
// The kind of key a press is, for what it does (pageKeyAction) and whether
// it counts as the visitor acting: the code of the key's name in
// pageKeyCodes, which the build writes from the PC's key table in front of
// this script (src/host/common/keys.h); 0 for a key of no character, -1
// for a modifier key alone. What reaches the PC is the key's position
// (e.code), found in the same table on the program's side.
function pageKeyCode(e) {
  return Object.prototype.hasOwnProperty.call(pageKeyCodes, e.key) ? pageKeyCodes[e.key] : 0;
}

// What a key does, paused or not, is the program's rule (host::keyAction,
// the window's too), sent as a table with its 'watch' message: the Pause
// key pauses as the BIOS did, the next key (Pause too) plays on and is
// swallowed, a modifier alone neither, and Alt+Enter switches full screen.
var pageKeyRules = '';
// The keys that take a picture (the screenshot and GIF keys of the one
// table, host::kReservedKeys), by KeyboardEvent.code, from the 'watch'
// message: they go to the program's side, playing or paused, which takes
// the picture and gives the PC nothing of them.
var pagePictureKeys = [];
var pageKeyActions = ['none', 'program', 'full', 'pause', 'resume'];
function pageKeyAction(code, pauseKey, fullScreen, repeat) {
  var i = (code < 0 ? 1 : 0) | (pauseKey ? 2 : 0) | (fullScreen ? 4 : 0) | (repeat ? 8 : 0) | (pagePaused ? 16 : 0);
  return pageKeyActions[Number(pageKeyRules.charAt(i)) || 0];
}

// Each key goes to the PC as the keyboard sent it: its make code when it
// goes down, again for each of the browser's repeats (the keyboard's
// typematic repeat), its break code when it comes up, found by the key's
// position (KeyboardEvent.code) in the PC's key table, on the program's
// side (web_key); so Ctrl+C is the Ctrl key's make and then C's, which the
// BIOS turns into 3. Modifiers go too (the BIOS keeps the shift state),
// except while paused. The keys the page keeps for itself (Pause, and the
// Enter of Alt+Enter) reach the PC at no level: their make is never sent,
// and the program's side sends a break only for a key it got the make of.
document.addEventListener('keydown', function (e) {
  if (pageTracing) return;
  pageUnlockAudio(e);
  if (!pageShowing) {
    pageEndKey(e);
    return;
  }
  var code = pageKeyCode(e);
  var full = e.key === 'Enter' && e.altKey;
  // Paused, the PC takes no key, so the keyboard may have the controls:
  // Tab and Shift+Tab go through them and Enter or Space presses the one
  // that has the focus. Playing, Tab is the program's.
  if (!full && pagePaused && (e.key === 'Tab' || pageOnControl(e.target) && (e.key === 'Enter' || e.key === ' '))) return;
  if (pagePictureKeys.indexOf(e.code) >= 0) {
    if (!pageBrowserKeeps(e)) e.preventDefault();
    pageWorker.postMessage({ type: 'key', code: e.code, down: true });
    return;
  }
  var action = pageKeyAction(code, e.key === 'Pause', full, e.repeat);
  if (full) e.preventDefault();
  var toPc = action === 'program' || action === 'none' && code < 0 && !pagePaused;
  if (action === 'none' && !toPc) return;
  if (!pageBrowserKeeps(e)) e.preventDefault();
  if (action === 'full') pageToggleFullscreen();
  else if (action === 'pause') pageSetPaused(true);  // the BIOS's, never the PC's key
  else if (action === 'resume') pageSetPaused(false);
  else pageWorker.postMessage({ type: 'key', code: e.code, down: true });
});
document.addEventListener('keyup', function (e) {
  if (pageTracing || !pageShowing) return;
  pageWorker.postMessage({ type: 'key', code: e.code, down: false });
});

// The browser keeps the shortcuts a visitor needs to leave or mend the page
// (it may also give the key to the PC): with the Meta key, F5 and Ctrl+R
// (reload), F11 (full screen), F12 and Ctrl+Shift+I or J (the developer
// tools), Ctrl+W, Ctrl+T, Ctrl+N, Ctrl+Q, Ctrl+L, Ctrl+Tab, Ctrl+PageUp and
// Ctrl+PageDown (tabs, windows, the address bar). Every other key is the
// program's alone: Ctrl+C copies nothing, Ctrl+S saves nothing, Space and
// the arrows do not scroll, Tab does not move the focus.
function pageBrowserKeeps(e) {
  if (e.metaKey || e.code === 'F5' || e.code === 'F11' || e.code === 'F12') return true;
  if (!e.ctrlKey) return false;
  if (e.shiftKey && (e.code === 'KeyI' || e.code === 'KeyJ')) return true;
  return ['KeyR', 'KeyW', 'KeyT', 'KeyN', 'KeyQ', 'KeyL', 'Tab', 'PageUp', 'PageDown'].indexOf(e.code) >= 0;
}

// The page lost the keyboard (another window has it, the tab is hidden): no
// key-up will come for the keys held, so every one is released, and the
// mouse's buttons with them; no program sees a stuck key.
function pageReleaseKeys() {
  if (!pageTracing) pageWorker.postMessage({ type: 'release' });
}
window.addEventListener('blur', pageReleaseKeys);
document.addEventListener('visibilitychange', function () {
  if (document.hidden) pageReleaseKeys();
});
document.addEventListener('pointerdown', pageUnlockAudio);
document.addEventListener('pointerup', pageUnlockAudio);

// --- Clicks and the touch screen ------------------------------------------------------------
// A phone has no keyboard: a touch on the picture (a tap, a long press, a
// swipe) is a key, a space, given as the finger comes down; so is a press
// of the mouse's main button, and two quick clicks or taps are two keys.
// The page neither scrolls, zooms nor offers a menu under a finger
// (touch-action and the context menu), so a gesture is nothing but that
// key. The controls, the hint, the bars and the end screen's button are no
// key. While paused a tap or a click on the picture plays on, and is
// nothing more.
// A finger cannot hover, so on a touch screen the controls show at a touch
// that is no key: one in the black bars beside the picture, or one where a
// hidden control sits. That touch only shows them: the control under it
// is pressed by the next one, so a touch that meant to pause, made while
// the controls were hidden, neither pauses nor reaches the demo. A click
// in the bars is no key either.
var pageLastPointer = 'mouse';
var pageControlsWereShown = false;  // at the last press: a control pressed then is meant
document.addEventListener('pointerdown', function (e) {
  var was = pageTouch();
  pageLastPointer = e.pointerType || 'mouse';
  if (pageTouch() !== was) pageUpdateWords();
  pageControlsWereShown = !pageControls.hidden;
  if (pageTracing || !e.isPrimary) return;
  if (e.button > 0) {  // the mouse's other buttons are no key, but the mouse's
    if (pageShowing && !pagePaused && pageInPicture(e.clientX, e.clientY)) pagePointer(e, false);
    return;
  }
  var on = e.target.closest ? e.target : null;
  if (on && on.closest('button')) return;  // the controls' own
  var touch = pageLastPointer !== 'mouse';
  if (!pageShowing) return;
  var beside = !pageInPicture(e.clientX, e.clientY) || pageOverControls(e.clientX, e.clientY);
  if (touch || beside) pageShowControls();
  if (beside || on && on.closest('#hint')) return;
  if (pagePaused) pageSetPaused(false);
  else pagePointer(e, true);
});

// The pointer over the picture is the PC's mouse: its place in picture
// pixels (the picture's 4:3 area on the page to 320x200) and its buttons
// (a finger down is the left button), sent as it moves over the picture,
// as a button goes down or up, and while a button is held wherever it is
// (the place then at the picture's nearest edge). The program's side gives
// them to the mouse driver once the program has called it (int 33h);
// until then a press on the picture (`tap`) is a key, a space, and a move
// only sets the place the driver starts from.
var pagePointerDown = false;  // buttons sent as down
var pagePointerLast = [0, 0];
function pagePointer(e, tap) {
  var a = pageArea();
  var x = Math.floor((e.clientX - a.x) * 320 / a.w), y = Math.floor((e.clientY - a.y) * 200 / a.h);
  pagePointerLast = [x, y];
  var buttons = e.buttons & 7;
  if (e.type === 'pointerdown' && buttons === 0) buttons = 1;  // a pen or finger may report none yet
  pagePointerDown = buttons !== 0;
  pageWorker.postMessage({ type: 'pointer', x: x, y: y, buttons: buttons, tap: tap });
}
document.addEventListener('pointermove', function (e) {
  pageCursorOver(e.clientX, e.clientY);
  if (pageTracing || !pageShowing || pagePaused || !e.isPrimary) return;
  if (pagePointerDown || pageInPicture(e.clientX, e.clientY)) pagePointer(e, false);
});
document.addEventListener('pointerup', function (e) {
  if (pageTracing || !pageShowing || !e.isPrimary || !pagePointerDown) return;
  pagePointer(e, false);
});
document.addEventListener('pointercancel', function (e) {
  if (pageTracing || !pageShowing || !e.isPrimary || !pagePointerDown) return;
  pagePointerDown = false;
  pageWorker.postMessage({ type: 'pointer', x: pagePointerLast[0], y: pagePointerLast[1], buttons: 0, tap: false });
});

// While the program shows the mouse driver's cursor (drawn in the picture),
// the page's own pointer hides over the picture, and shows over the bars
// and the controls.
var pageCursorShown = false;
var pageMouseInUse = false;  // the program has called the mouse driver
var pageCursorAt = null;
function pageCursorOver(x, y) {
  pageCursorAt = [x, y];
  var hide = pageCursorShown && pageShowing && pageInPicture(x, y) && !pageOverControls(x, y);
  document.body.classList.toggle('nocursor', hide);
}
document.addEventListener('contextmenu', function (e) {
  e.preventDefault();
});

// --- Pause, the hint and the controls --------------------------------------------------------
// The Pause key or the pause control stands the PC still as a hidden page
// does (the running clock leaves the time out); the title and the hint say
// so. The hint is the program's (from the page's build: what moves it on)
// and the page's own words on pausing and full screen for the device at
// hand, a touch screen or a keyboard and mouse. It is shown for the first
// seconds and while paused, on a phone held upright with a word about
// turning it. The controls (pause and full screen) are in sight while the
// hint is, and whenever the pointer moves, and fade out again.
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
  // Playing on, the keys are the program's again, not a control's.
  if (!paused && pageOnControl(document.activeElement)) document.activeElement.blur();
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

// The words on pausing and full screen, and the pause control's label. They
// name the controls only where they are in sight: the hint is shown with
// them.
function pageUpdateWords() {
  var touch = pageTouch();
  var resume = touch ? 'a tap on the picture plays on' : 'any key or a click plays on';
  // A program that uses the mouse gets clicks and taps as its mouse's.
  var tap = pageMouseInUse ? ' A finger on the picture is the mouse' : ' A tap on the picture is a key';
  var click = pageMouseInUse ? ' The pointer over the picture is the mouse.' : ' A click on the picture is a key too.';
  pageHintHow.textContent = touch
    ? tap + '; a tap beside it shows the buttons. Pause: \u275a\u275a at the top right, then ' +
      resume + '. Full screen: the button beside it.'
    : click + ' Pause: the Pause key or \u275a\u275a at the top right, then ' +
      resume + '. Full screen: Alt+Enter or the button beside \u275a\u275a.';
  pageHintPaused.textContent = 'Paused: ' + resume + (touch ? '.' : '; Tab reaches the buttons.');
  var label = pagePaused ? 'Play' : 'Pause (then ' + resume + ')';
  pagePauseButton.setAttribute('aria-label', label);
  pagePauseButton.title = label;
}

function pageUpdateHint() {
  var upright = pageCoarse() && window.innerHeight > window.innerWidth;
  pageUpright.hidden = !upright;
  var shown = pageShowing && (pagePaused || performance.now() < pageHintUntil);
  pageHint.hidden = !shown;
  if (shown) {
    pagePlaceHint();
    pageShowControls();
  }
}

// The hint lies in the black bars, never over the picture (where the
// program's own text may be): below it where the bars are above and below,
// in the left bar where they are beside it, in smaller type if it must.
// A page with no bar to speak of (a 4:3 screen) gets it over the top edge
// of the picture, clear of the controls.
function pagePlaceHint() {
  var w = window.innerWidth, h = window.innerHeight, a = pageArea();
  var st = pageHint.style;
  var fits = function (left, top, width, height) {
    if (width < 80 || height < 24) return false;
    for (var px = 15; px >= 11; px -= 2) {
      st.fontSize = px + 'px';
      st.left = left + 'px';
      st.width = width + 'px';
      st.top = top + 'px';
      st.right = st.bottom = 'auto';
      st.maxHeight = 'none';
      if (pageHint.offsetHeight <= height) {
        st.top = h - pageHint.offsetHeight + 'px';  // at the foot of the page
        return true;
      }
    }
    return false;
  };
  var below = Math.floor(a.y + a.h + 0.5);
  if (fits(0, below, w, h - below)) return;
  if (fits(0, 0, Math.floor(a.x), h)) return;
  st.fontSize = '13px';
  st.left = '0px';
  st.top = '0px';
  st.width = Math.max(80, w - 120) + 'px';
  st.right = st.bottom = 'auto';
  st.maxHeight = Math.max(40, h / 3) + 'px';
}

function pageShowControls() {
  if (pageTracing) return;
  pageControls.hidden = false;
  clearTimeout(pageControlsTimer);
  pageControlsTimer = setTimeout(function hide() {
    if (pagePaused || !pageHint.hidden) {
      pageControlsTimer = setTimeout(hide, 500);  // in sight while the hint names them
      return;
    }
    if (pageOnControl(document.activeElement)) document.activeElement.blur();
    pageControls.hidden = true;
  }, 3000);
}

// A click on a control leaves the focus where it was: a key after it is
// the demo's, not the control's (Space or Enter would press it again).
pageControls.addEventListener('mousedown', function (e) {
  e.preventDefault();
});
// A press on a control acts only if the control was in sight when it
// began (a key on a focused control, detail 0, always does).
function pageMeant(e) {
  return e.detail === 0 || pageControlsWereShown;
}
pagePauseButton.addEventListener('click', function (e) {
  if (pageMeant(e)) pageSetPaused(!pagePaused);
});
document.getElementById('full').addEventListener('click', function (e) {
  if (pageMeant(e)) pageToggleFullscreen();
});
document.addEventListener('mousemove', function () {
  if (pageShowing) pageShowControls();
  pageWakeCursor();
});

function pageOnControl(el) {
  return !!(el && el.closest && el.closest('#controls'));
}

// The picture's 4:3 area in CSS pixels, as the worker lays it out in device
// pixels (src/host/present/layout.cpp); the rest of the page is black bars.
function pageArea() {
  var w = window.innerWidth, h = window.innerHeight;
  var aw = w, ah = h;
  if (3 * w >= 4 * h) aw = (4 * h) / 3;
  else ah = (3 * w) / 4;
  return { x: (w - aw) / 2, y: (h - ah) / 2, w: aw, h: ah };
}
function pageInPicture(x, y) {
  var a = pageArea();
  return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
}
// Over the controls' place, shown or not, with a finger's width around it.
function pageOverControls(x, y) {
  var r = pageControls.getBoundingClientRect();
  return x >= r.left - 8 && x < r.right + 8 && y >= r.top - 8 && y < r.bottom + 8;
}

// --- The pointer in full screen --------------------------------------------------------------
// In full screen the pointer hides once it has rested for two seconds over
// the page, and shows again as it moves.
var pageCursorTimer = 0;
function pageWakeCursor() {
  document.body.classList.remove('idle');
  clearTimeout(pageCursorTimer);
  if (document.fullscreenElement && !pageTracing)
    pageCursorTimer = setTimeout(function () {
      if (document.fullscreenElement) document.body.classList.add('idle');
    }, 2000);
}
document.addEventListener('fullscreenchange', pageWakeCursor);
window.addEventListener('resize', pageUpdateHint);
pageUpdateWords();

// At the first picture: the hint for six seconds and the controls.
function pageFirstPicture() {
  pageHintUntil = performance.now() + 6000;
  pageUpdateHint();
  setTimeout(pageUpdateHint, 6100);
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
  if (ok) pageOfferTrace(text);
}

function pageStartTrace() {
  pageTracing = true;
  pageScreen.hidden = true;
  pageHint.hidden = true;
  pageControls.hidden = true;
  document.body.className = 'trace';
}

// --- Input files -----------------------------------------------------------------------------
// An input file (the capture tool's --input format, docs/capture.md),
// opened with the control beside full screen or dropped on the page, is
// played as the trace is: the program from power-on on the virtual clock,
// the file's events at their frames and no other key, as
// `NAME-capture --input FILE --trace -` plays it; the page then shows that
// trace as #trace does (title "trace done", or "trace error" with the
// capture tool's message for a bad file or one made for another program)
// and offers it as a file to save. The run in progress is ended for it
// and a new worker gets the file; Play again is not offered (reloading the
// page plays the program again).
var pageInputControl = document.getElementById('input-file');
var pageTraceSave = document.getElementById('trace-save');
document.getElementById('open').addEventListener('click', function (e) {
  if (pageMeant(e)) pageInputControl.click();
});
pageInputControl.addEventListener('change', function () {
  if (pageInputControl.files.length > 0) pageRunInputFile(pageInputControl.files[0]);
});
document.addEventListener('dragover', function (e) {
  if (pageOnThread || pageTracing || !e.dataTransfer || [].indexOf.call(e.dataTransfer.types, 'Files') < 0) return;
  e.preventDefault();  // a file may be dropped here
  e.dataTransfer.dropEffect = 'copy';
});
document.addEventListener('drop', function (e) {
  e.preventDefault();  // never opened by the browser in place of the page
  var files = e.dataTransfer ? e.dataTransfer.files : null;
  if (!pageOnThread && !pageTracing && files && files.length > 0) pageRunInputFile(files[0]);
});

// An input file is text of a line per event; one larger than this is no
// input file, and is refused before it is read.
var pageInputLimit = 64 << 20;
function pageRunInputFile(file) {
  if (pageOnThread || pageTracing) return;
  var refuse = function (why) {
    pageWatch = null;
    pageWorker.terminate();
    pageWorkerGone = true;
    pageSpeaker(0);
    pageShowing = false;
    pageStartTrace();
    pageTraceDone(file.name + ': ' + why, false);
  };
  if (file.size > pageInputLimit) {
    refuse('too large for an input file (' + file.size + ' bytes, at most ' + pageInputLimit + ')');
    return;
  }
  file.arrayBuffer().then(function (contents) {
    var name = new TextEncoder().encode(file.name.replace(/\0/g, ''));
    var bytes = new Uint8Array(name.length + 1 + contents.byteLength);
    bytes.set(name, 0);
    bytes.set(new Uint8Array(contents), name.length + 1);
    pageInputBytes = bytes;
    pageTraceName = file.name.replace(/\.[^.]*$/, '') + '.tsv';
    pageWatch = null;
    pageWorker.terminate();
    pageSpeaker(0);
    pageShowing = false;
    pageEnd.hidden = true;
    pageSetPaused(false);
    var fresh = pageScreen.cloneNode(false);  // the old worker had the canvas
    pageScreen.replaceWith(fresh);
    pageScreen = fresh;
    pageWorkerGone = false;
    pageWorker = pageStartWorker();
  }, function (e) {
    refuse('cannot be read: ' + e);
  });
}

// The trace of an input file, to save: a link under the trace's text.
var pageTraceName = 'trace.tsv';
var pageTraceUrl = null;
function pageOfferTrace(text) {
  if (!pageInputBytes) return;
  if (pageTraceUrl) URL.revokeObjectURL(pageTraceUrl);
  pageTraceUrl = URL.createObjectURL(new Blob([text], { type: 'text/tab-separated-values' }));
  pageTraceSave.href = pageTraceUrl;
  pageTraceSave.download = pageTraceName;
  pageTraceSave.hidden = false;
}

// --- The session's record ------------------------------------------------------------------
// The control after the input file's saves the session so far as
// NAME.record (NAME the program's vgademo_add_program name): the runner's
// record of the real-time run, the input the PC took stamped by frame, the
// jumps of PC time and every frame's CRCs, which `NAME-capture --input
// NAME.record` replays exactly (docs/web.md). The worker gives the text; a
// Blob and a link with `download` save it. After the run has ended it is
// the whole record of that run; with none yet (a trace) nothing is saved.
var pageRecordUrl = null;
// The end screen offers it too, for the run that has just ended.
document.getElementById('save-record').addEventListener('click', function (e) {
  if (pageMeant(e) && !pageWorkerGone) pageWorker.postMessage({ type: 'session-record' });
});
document.getElementById('end-record').addEventListener('click', function () {
  if (!pageWorkerGone) pageWorker.postMessage({ type: 'session-record' });
});
function pageSaveRecord(text) {
  if (!text) return;
  if (pageRecordUrl) URL.revokeObjectURL(pageRecordUrl);
  pageRecordUrl = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  var a = document.createElement('a');
  a.href = pageRecordUrl;
  a.download = document.getElementById('program').dataset.name + '.record';
  a.hidden = true;
  document.body.appendChild(a);
  a.click();
  a.remove();
}
