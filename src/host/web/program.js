// The program's side of the page, in a dedicated worker: its clock, its
// sleeps and the picture, drawn into the page's canvas (transferred here as
// an OffscreenCanvas). The page's own thread (page.js) keeps the keyboard,
// full screen, the speaker, the end screen and the trace's text, and talks
// to this side by messages. Runs before the program starts (emcc --pre-js),
// in the program's scope; `pageInit` comes first in the worker's script
// (page.js puts it there): the fragment, the page's clock and its
// visibility when the worker was made, whether the program runs on the
// page's own thread instead (`onThread`: page.js then gives this script its
// own `postMessage` and `onmessage`, and the canvas itself) and how many
// frames to record for a test (`record`).

// The fragment goes to the program once, through web_fragment; the
// program says whether it is the trace's (web_watch).

// The program's name (argv[0]), for its messages.
Module['thisProgram'] = pageInit.name;

// When the worker last told the page's thread it is alive (web_alive).
var pageAliveSaid = -Infinity;

// The page's thread prints what the program prints (the trace's summary line).
Module['print'] = function (text) {
  postMessage({ type: 'print', text: text });
};
Module['printErr'] = function (text) {
  postMessage({ type: 'printErr', text: text });
};

// --- The running clock ----------------------------------------------------------------
// The browser's monotonic clock less the time the page was hidden: while the
// page is hidden it stands still, so the PC pauses where it was and does not
// race ahead to catch up afterwards. Read on the page's time origin (a
// worker's performance.now() starts when the worker does), so that times
// the worker reports read on the page's performance.now(); hidden time
// counts from the moment the page's message says so, which keeps the clock
// from going back.
var pageOriginDelta = performance.timeOrigin - pageInit.timeOrigin;
var pageHidden = pageInit.hidden;
var pageHiddenTotal = 0;
var pageHiddenSince = pageHidden ? pageClock() : null;

function pageClock() {
  return performance.now() + pageOriginDelta;
}

function pageRunningNow() {
  return (pageHiddenSince !== null ? pageHiddenSince : pageClock()) - pageHiddenTotal;
}

// --- Sleeping ---------------------------------------------------------------------------
// The program sleeps until a reading of the running clock. Its frames are
// seen only at display refreshes, so while they change it is woken at the
// refresh at which the clock is less than 1 ms short of that reading, and
// the same turn of the event loop then draws the frame it handed over: one
// wake-up of the worker per refresh, where a timer for the sleep and another
// turn for the drawing cost the browser twice. (The PC runs up to a frame
// ahead of the host between retraces anyway; the frame a refresh shows is
// the newest one due by then, as it would be with timers.)
// A sleep wakes up on a timer instead, as near its time as the browser's
// timers go, while the speaker sounds and for a second after its last
// change (tones must start and end between refreshes too), and while the
// picture stands still (a refresh that draws nothing costs the browser more
// than a timer).
// On the page's own thread the program runs only where the browser cannot
// be counted on for display refreshes (a headless browser on its virtual
// clock, which runs timers but not refreshes): there every sleep is timed
// and a frame is drawn when the program wakes after it.
var pageRefreshes = !pageInit.onThread;
// A test stands for a browser that gives the worker no refreshes.
if (pageInit.noRefreshes) requestAnimationFrame = function () { return 0; };
var pageSleeper = { target: 0, wakeUp: null, timer: 0, pending: false };
var pageRefreshRequested = false;
var pageTurnStart = 0;       // when the program last got the thread
var pageToneChanged = -1e9;  // performance.now() of the speaker's last change
var pageLastDraw = -1e9;     // performance.now() of the last refresh that drew

// A program that is behind keeps the thread without sleeping, but not for
// longer than this: the worker must still draw and take keys.
var pageLongestTurnMs = 50;

// The sleep import asks this first: true when the clock is there already
// and the program may go on without giving the thread back.
function pageAwake(target) {
  return target - pageRunningNow() < 1 && !pageHidden &&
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
  if (!pageRefreshes) return true;
  var now = performance.now();
  return pageTone !== 0 || now - pageToneChanged < 1000 || now - pageLastDraw > 100;
}

function pageWake() {
  var wakeUp = pageSleeper.wakeUp;
  pageSleeper.wakeUp = null;
  pageTurnStart = performance.now();
  if (!pageRefreshes && pageDrawRequested) pageDraw();
  wakeUp();  // the program runs until its next sleep
}

function pageRequestRefresh() {
  if (pageRefreshRequested || !pageRefreshes) return;
  pageRefreshRequested = true;
  pageRefreshAskedAt = performance.now();
  pageRefreshId = requestAnimationFrame(pageRefresh);
  if (!pageWatchdog) pageWatchdog = setTimeout(pageWatch, pageRefreshLostMs);
}

// A worker's display refreshes come from the page's compositor through the
// transferred canvas, and a browser may never give them (its canvas not
// yet connected when the worker asked, a window it keeps from drawing):
// the program would then sleep for ever on a refresh, its frames never
// drawn, on a page that is visible. A refresh asked for and not come for a
// quarter of a second is taken as lost; from then on the program sleeps on
// timers and draws when it wakes, as on the page's own thread.
var pageRefreshLostMs = 250;
var pageRefreshAskedAt = 0;
var pageRefreshId = 0;
var pageWatchdog = 0;

function pageWatch() {
  pageWatchdog = 0;
  if (!pageRefreshRequested || pageHidden) return;  // shown again, pageVisibility watches anew
  var waited = performance.now() - pageRefreshAskedAt;
  if (waited < pageRefreshLostMs) {
    pageWatchdog = setTimeout(pageWatch, pageRefreshLostMs - waited);
    return;
  }
  cancelAnimationFrame(pageRefreshId);
  pageRefreshRequested = false;
  pageRefreshes = false;
  if (pageDrawRequested) pageDraw();
  pageArmSleeper();
}

// A display refresh: wakes the program if its time has come (unless a
// timer does that), then draws what it handed over. A worker may go on
// getting refreshes while the page says it is hidden: the program sleeps
// on until the page is shown again.
function pageRefresh() {
  pageRefreshRequested = false;
  var s = pageSleeper;
  if (s.wakeUp && !s.pending && isFinite(s.target) && !pageHidden) {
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
  if (!s.wakeUp || s.pending || pageHidden || !isFinite(s.target)) return;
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
  if (!s.wakeUp || pageHidden) return;  // shown again: pageVisibility goes on
  if (!pageTimed()) pageRequestRefresh();  // silent again: the next refresh decides
  else if (s.target - pageRunningNow() >= 1) pageArmSleeper();
  else pageWake();
}

// Hidden, the program sleeps on until the page is shown again; its timer
// is cleared.
function pageVisibility(hidden) {
  var s = pageSleeper;
  pageHidden = hidden;
  if (hidden) {
    if (pageHiddenSince === null) pageHiddenSince = pageClock();
    if (s.timer) {
      clearTimeout(s.timer);
      s.timer = 0;
      s.pending = false;
    }
  } else {
    if (pageHiddenSince !== null) pageHiddenTotal += pageClock() - pageHiddenSince;
    pageHiddenSince = null;
    if (pageRefreshRequested && !pageWatchdog) {
      pageRefreshAskedAt = performance.now();
      pageWatchdog = setTimeout(pageWatch, pageRefreshLostMs);
    }
    if (pageTimed()) pageArmSleeper();
    else pageRequestRefresh();
  }
}

// --- The picture -------------------------------------------------------------------------
// As in the window front end, by the same scaler (src/host/present/scale.cpp): the
// 320x200 frame blown up by a whole factor with nearest filtering, then
// filtered linearly into the largest 4:3 area of the canvas (320x200 shown
// as 320x240), black bars around it. The program writes the area's pixels;
// the worker puts the rows that changed on the canvas.
var pageCanvas = null;       // the page's canvas, transferred
var pageScreenContext = null;
var pageSize = [1, 1];       // the page in device pixels, as page.js last sent it
var pageArea = null;         // {x, y, w, h, k} in canvas pixels
var pageImage = null;        // ImageData over the program's pixels of the area
var pageBand = 0;            // two ints in the program's memory: the rows written
var pageShowing = false;     // mode 13h: the picture is up
var pageDrawRequested = false;

// The 4:3 area of a w x h canvas and the whole factor of the blow-up, as
// the window has them (host::layoutFor).
var pageLayoutOut = 0;       // five ints in the program's memory
function pageLayout(w, h) {
  if (!pageLayoutOut) pageLayoutOut = _malloc(20);
  Module['_web_layout_for'](w, h, pageLayoutOut);
  var o = pageLayoutOut >> 2;
  return { x: HEAP32[o], y: HEAP32[o + 1], w: HEAP32[o + 2], h: HEAP32[o + 3], k: HEAP32[o + 4] };
}

function pageResize() {
  var w = pageSize[0], h = pageSize[1];
  if (pageCanvas.width !== w || pageCanvas.height !== h) {
    pageCanvas.width = w;  // clears it
    pageCanvas.height = h;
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
  if (pageRefreshes) pageRequestRefresh();
}

// --- The display mode, the speaker and the trace's end ------------------------------------
// The page's thread shows the end screen, sounds the speaker and shows the
// trace; the worker tells it when.
function pageMode(mode) {
  if (mode === 0x13) {
    pageShowing = true;
    postMessage({ type: 'mode', mode: mode, at: pageClock() });
    pageResize();
  } else if (pageShowing) {
    // Back to text: the picture goes, the page offers another play.
    pageShowing = false;
    pageScreenContext.fillStyle = '#000';
    pageScreenContext.fillRect(0, 0, pageCanvas.width, pageCanvas.height);
    pageSpeaker(0);
    postMessage({ type: 'mode', mode: mode });
  }
}

var pageTone = 0;

function pageSpeaker(hz) {
  if (hz === pageTone) return;
  pageToneChanged = performance.now();
  pageTone = hz;
  postMessage({ type: 'speaker', hz: hz });
}

function pageTraceDone(text, ok) {
  postMessage({ type: 'trace', text: text, ok: ok });
}

// --- Another play --------------------------------------------------------------------------
// The program's function returns when it ends (web_ended). Asked to play
// again, the worker calls the front end once more, a new call into the
// WebAssembly that boots the PC afresh and runs the program from its start;
// never while a call is still under way (asleep in Asyncify, or about to
// return): asked then, it waits for the end.
var pageProgramRunning = true;  // main is called as soon as the program is compiled
var pageAgainAsked = false;

function pageEnded() {
  pageProgramRunning = false;
  pageMode(3);  // whatever mode it left, the page offers another play
  if (pageAgainAsked) setTimeout(pagePlayAgain, 0);  // once this call has returned
}

function pagePlayAgain() {
  pageAgainAsked = pageProgramRunning;
  if (pageProgramRunning) return;
  pageProgramRunning = true;
  Module['_web_play_again']();  // returns at the program's first sleep
}

// --- What the page's thread sends -----------------------------------------------------------
// An input file to run as the trace (the page was given one): its name, a
// NUL and its bytes, from the first message.
var pageInputFile = null;

// A key's KeyboardEvent.code into the program's memory for web_key.
var pageKeyName = 0;  // 32 bytes in the program's memory
function pageKey(code, down) {
  if (typeof code !== 'string' || lengthBytesUTF8(code) > 31) return;  // no key of the PC's table
  if (!pageKeyName) pageKeyName = _malloc(32);
  stringToUTF8(code, pageKeyName, 32);
  Module['_web_key'](pageKeyName, down ? 1 : 0);
}

var pageCanvasArrived = new Promise(function (resolve) {
  onmessage = function (e) {
    var m = e.data;
    switch (m.type) {
      case 'canvas':  // the first message, before the program runs
        pageCanvas = m.canvas;
        pageScreenContext = pageCanvas.getContext('2d', { alpha: false });
        pageSize = m.size;
        if (m.input) pageInputFile = m.input;
        resolve();
        break;
      case 'size':
        pageSize = m.size;
        if (pageShowing) {
          pageResize();
          // The cleared canvas gets the picture now (the program is asleep),
          // not at its next wake-up: a browser that takes a screenshot just
          // after resizing its page (one on its virtual clock does) must
          // find the picture there.
          pageDraw();
        }
        break;
      case 'hidden':  // hidden or paused: the PC stands still
        pageVisibility(m.hidden);
        break;
      case 'key':  // a key down (or its repeat) or up, by its KeyboardEvent.code
        if (pageShowing) pageKey(m.code, m.down);
        break;
      case 'release':  // the page lost the keyboard: no key stays held
        if (pageShowing) Module['_web_release_keys']();
        break;
      case 'pointer':  // in picture pixels
        if (pageShowing) Module['_web_pointer'](m.x | 0, m.y | 0, m.buttons | 0, m.tap ? 1 : 0);
        break;
      case 'again':
        pagePlayAgain();
        break;
      case 'tone':  // as the PC sets it (for tests)
        pageSpeaker(m.hz);
        break;
      case 'sleeper':  // how the program sleeps now (for tests)
        postMessage({ type: 'sleeper', id: m.id, pending: pageSleeper.pending });
        break;
      case 'session-record':  // the session's record so far, to save
        postMessage({ type: 'session-record', text: pageRunning ? UTF8ToString(Module['_web_session_record']()) : '' });
        break;
      case 'recorded':  // the frames recorded so far (for tests)
        postMessage({ type: 'recorded', id: m.id, text: pageRunning ? UTF8ToString(Module['_web_recorded']()) : '' });
        break;
    }
  };
});

// A test asks for the first frames' trace lines before the program starts.
var pageRunning = false;
Module['onRuntimeInitialized'] = function () {
  pageRunning = true;
  if (pageInit.record > 0) Module['_web_record'](pageInit.record);
};

// The WebAssembly is inside this script, in base64: it is compiled from
// there, never fetched (not even from a data: URL, which the page's content
// policy refuses like any other load). The program starts once it has the
// canvas too.
Module['instantiateWasm'] = function (imports, receive) {
  Promise.all([WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports), pageCanvasArrived])
    .then(function (results) {
      receive(results[0].instance);
    }, function (e) {
      abort('cannot compile the program: ' + e);
    });
  return {};
};

Module['onAbort'] = function (what) {
  pageShowing = false;
  postMessage({ type: 'abort', what: String(what) });
};
