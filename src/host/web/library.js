// The imports of the page's program (browser.h): the running clock, the
// sleep that returns to the event loop, the display mode, the speaker and
// the trace's end. The worker's state and drawing are in program.js.
mergeInto(LibraryManager.library, {
  web_now_ms: function () {
    return pageRunningNow();
  },

  // The one import Asyncify suspends the program in.
  web_sleep_until_ms__deps: ['$Asyncify'],
  web_sleep_until_ms: function (ms) {
    // The clock is there already: go on without giving the thread back.
    // (Waking up, Asyncify calls this again to finish the sleep.)
    if (Asyncify.state === Asyncify.State.Normal && pageAwake(ms)) return;
    Asyncify.handleSleep(function (wakeUp) {
      pageSleep(ms, wakeUp);
    });
  },

  web_frame_ready: function () {
    pageRequestDraw();
  },

  web_mode: function (mode) {
    pageMode(mode);
  },

  web_speaker: function (hz) {
    pageSpeaker(hz >>> 0);
  },

  web_fragment: function (buf, size) {
    var n = lengthBytesUTF8(pageInit.fragment);
    if (buf && size > n) stringToUTF8(pageInit.fragment, buf, size);
    return n;
  },

  web_input_file: function (buf, size) {
    var bytes = pageInputFile;
    if (!bytes) return 0;
    if (buf && size >= bytes.length) HEAPU8.set(bytes, buf);
    return bytes.length;
  },

  web_mouse: function (inUse, shown) {
    postMessage({ type: 'mouse', inUse: inUse !== 0, shown: shown !== 0 });
  },

  web_watch: function (line, tracing, rules, pictureKeys) {
    postMessage({ type: 'watch', line: UTF8ToString(line), tracing: tracing !== 0, keyRules: UTF8ToString(rules),
                  pictureKeys: UTF8ToString(pictureKeys).split(' ').filter(Boolean) });
  },

  // A copy of the file's bytes goes to the page's thread, which alone can
  // download (a worker has no document).
  web_screenshot: function (name, bytes, size) {
    var copy = HEAPU8.slice(bytes, bytes + size);
    postMessage({ type: 'screenshot', name: UTF8ToString(name), bytes: copy }, [copy.buffer]);
  },

  // The GIF key: the record's text and the frames go to the page's thread,
  // which starts the worker that replays it (pageGifJob there).
  web_gif: function (name, record, size, first, last) {
    var copy = HEAPU8.slice(record, record + size);
    postMessage({ type: 'gif', name: UTF8ToString(name), record: copy, first: first, last: last }, [copy.buffer]);
  },
  web_gif_job: function (first, last) {
    if (!pageInit.gif) return 0;
    HEAPF64[first >> 3] = pageInit.gif.first;
    HEAPF64[last >> 3] = pageInit.gif.last;
    return 1;
  },
  web_gif_done: function (bytes, size, error) {
    var copy = HEAPU8.slice(bytes, bytes + size);
    postMessage({ type: 'gif-done', bytes: copy, error: UTF8ToString(error) }, [copy.buffer]);
  },
  web_alive: function () {
    var t = performance.now();
    if (t - pageAliveSaid < 250) return;
    pageAliveSaid = t;
    postMessage({ type: 'alive' });
  },

  web_ended: function () {
    pageEnded();
  },

  web_trace_done: function (text, ok) {
    pageTraceDone(UTF8ToString(text), ok !== 0);
  },
});
