// What the page's script offers the C++ side (library.js), and the PC's
// host clock made of it.
#pragma once
#include <cstdint>

#include "pc/front_end.h"

extern "C" {
// The page's running clock in milliseconds: the browser's monotonic clock
// less the time the page spent hidden, so that a hidden page is a paused PC.
double web_now_ms();
// Returns to the browser's event loop and comes back once the running clock
// reads `ms` or later (at once, after one turn of the loop, when it already
// does); while the page is hidden it does not come back, and from a sleep
// until +Infinity never: the program stops there. The only import that
// suspends the program (Asyncify).
void web_sleep_until_ms(double ms);
// A new frame waits for the page's next display refresh (web_picture).
void web_frame_ready();
// The display mode the BIOS has just set: 13h shows the picture, text mode
// at the end offers to play again.
void web_mode(int mode);
// The PC's speaker: a square wave at hz, 0 silent.
void web_speaker(unsigned hz);
// The program has returned: the page offers to play again, and then calls
// web_play_again.
void web_ended();
// A virtual-clock trace has ended: its text, or an error message.
void web_trace_done(const char* text, int ok);
// The page's URL fragment as UTF-8: its length in bytes; with `size` more
// than that, also the bytes and a terminating NUL into `buf`.
int web_fragment(char* buf, int size);
// An input file opened on the page for a trace: its size in bytes (0: none,
// the fragment says what to run); with `size` at least that, also its
// bytes into `buf`: the file's name, a NUL, its contents.
int web_input_file(char* buf, int size);
// From this frame on the program uses the mouse driver (inUse 1: clicks
// and taps are its mouse's, not a space) and shows its cursor (shown 1: the
// page's own pointer hides over the picture).
void web_mouse(int inUse, int shown);
// The program starts: the page's thread watches it from now on, and tells
// `stallLine` (a trace: as the trace's result) when the program has gone 5 s
// without a sign of life (web_alive) while it should run, then replaces the
// worker; `tracing`: the run is the fragment's trace; `keyRules`: what a
// key does (host::keyAction) for the page's keyboard, a digit per case;
// `pictureKeys`: the KeyboardEvent.code of each key of host::kReservedKeys
// that takes a picture on the page (the screenshot and GIF keys), spaced,
// which the page's thread passes to the program's side whether paused or not.
void web_watch(const char* stallLine, int tracing, const char* keyRules, const char* pictureKeys);
// The screenshot key's file, `size` bytes at `bytes`, for the page's thread
// to download as `name`.
void web_screenshot(const char* name, const UC* bytes, int size);
// The GIF key: the session's record so far (`size` bytes of text) for a
// second worker to replay, and the GIF of its frames first..last, to be
// downloaded as `name`.
void web_gif(const char* name, const char* record, int size, double first, double last);
// In the GIF key's worker: 1 with the frames to keep at `first` and
// `last`, the record as the input file (web_input_file); 0 in any other.
int web_gif_job(double* first, double* last);
// The GIF key's worker is done: the GIF's `size` bytes, or none and `error`.
void web_gif_done(const UC* bytes, int size, const char* error);
// A sign of life, at each frame handed over (the page's thread hears of it
// at most a few times a second).
void web_alive();
}

namespace web {

// The PC's real-time clock on the page's running clock.
pc::HostTime& browserTime();

}  // namespace web
