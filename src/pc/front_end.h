// The emulated PC, as a front end sees it.
//
// The period code talked to a real AT-class PC with a VGA adapter: it wrote
// video memory at A000h, programmed the DAC through ports 3C7h..3C9h, polled
// the CRT status at 3DAh and the refresh toggle at 61h, and used the BIOS
// and the C runtime for the mode switch, the keyboard, random numbers and
// the speaker. `pc::` offers exactly those services under their period
// names, so that the algorithms can be written step by step against them.
// It knows nothing of windows, files or pictures: a front end plugs in as a
// Sink and is handed every displayed frame. The services a program calls are
// in vgademo/pc.h; this header adds the front ends' side.
#pragma once
#include <cstdint>

#include <vgademo/pc.h>

namespace pc {

// PC time counts ticks of 1/35245 us. In that unit the CRT line (800 dots
// at 25.175 MHz = 32000/1007 us), the frame (449 lines) and the half period
// of the refresh toggle (216 cycles of the 14.31818 MHz base clock =
// 528/35 us) are whole numbers, so no error builds up over hours.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerUs = 35245;
inline constexpr Ticks kLineTicks = 1120000;
inline constexpr int kLinesPerFrame = 449;
inline constexpr Ticks kFrameTicks = kLineTicks * kLinesPerFrame;  // 14.2681 ms
inline constexpr int kBlankFirstLine = 400;    // status bit 0 from here on
inline constexpr int kRetraceFirstLine = 412;  // status bit 3 on lines 412..413
inline constexpr int kRetraceLastLine = 413;
inline constexpr Ticks kToggleTicks = 531696;  // 15.0857 us between toggles
inline constexpr Ticks kPortTicks = kTicksPerUs;  // one ISA bus cycle per access
inline constexpr int kKeyBufferSize = 15;

// Real time: PC time is held to a host clock (see HostTime and realtime.cpp):
// once per frame, at the retrace start, the host clock is read and the
// process sleeps until the host reaches it. A late wake-up never costs the
// program a retrace; PC time catches up only where the program's own work
// made it late. Virtual: no host clock at all.
enum class Clock { Virtual, RealTime };

// The host's clock, as real time uses it. Times are nanoseconds of a
// monotonic clock from any fixed origin. sleepUntil returns once now() has
// reached t (a front end whose thread must not block, a browser page, may
// yield to its host there instead) and returns the host time at which it
// woke; the PC takes a time before t as t. A clock whose wake-ups are
// punctual to microseconds may return t itself and save a read; one whose
// wake-ups come late (at a display refresh) must report them, or their
// lateness counts as the program's own work. Per displayed frame the PC
// calls now() once, at the retrace start, and sleepUntil at most once,
// right after, when the host has not reached the retrace yet.
class HostTime {
 public:
  virtual ~HostTime() = default;
  virtual std::int64_t now() = 0;
  virtual std::int64_t sleepUntil(std::int64_t t) = 0;
};
// std::chrono::steady_clock and std::this_thread::sleep_until.
HostTime& standardHostTime();

// A displayed frame, handed over at the start of each vertical retrace while
// mode 13h is active. Frame n is the one handed over at the n-th retrace
// start after the mode was entered, counting from 0: what the beam scanned
// out after retrace n-1 ended.
struct Frame {
  std::uint64_t number;
  Ticks time;               // PC time of the retrace start
  const UC* video;          // 64000 bytes of video memory
  const UC* dac;            // 256 entries of red, green, blue, 0..63
  std::uint32_t dacWrites;  // bytes written to 3C9h since the previous frame
};

// A front end. Its calls happen on the program's thread, inside the PC
// service that crossed the moment; a sink may throw to end the program.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void modeSet(int /*mode*/) {}        // after the BIOS switched modes
  virtual void frame(const Frame& /*frame*/) {}
  virtual void speaker(unsigned /*hz*/) {}     // 0: silent
  // The program asked for a file that cannot be opened (pc/files.h).
  virtual void fileMissing(const char* /*name*/, const char* /*reason*/) {}
};

// Power-on: a fresh machine (clock at 0, text mode, default palette, empty
// keyboard buffer, unseeded runtime generator). Real time runs on `host`,
// standardHostTime() when it is null; virtual time never calls it.
void boot(Clock clock, Sink* sink = nullptr, HostTime* host = nullptr);

// --- For front ends and tests ------------------------------------------------
Ticks now();
double seconds();                 // PC time in seconds
int mode();                       // current video mode (3 at power-on)
std::uint64_t frames();           // frames handed over since mode 13h
const UC* dac();                  // the DAC's 768 stored components
// A character (0..255) straight into the BIOS buffer, as the word the key
// that types it gives (the first of the BIOS's tables, alone, with Shift or
// with Ctrl, to have it: ' ' 3920h, 'A' 1E41h, 3 2E03h; scan code 0 for a
// character no key types, 0000h for 0); false when the buffer is full or
// the code is not a character. For front ends not yet sending scan codes.
bool pushKey(int code);
int keysWaiting();                // words in the BIOS buffer, of any kind
// How many times the program has touched the PC so far, counted when PC
// time reaches an event (a port access, a retrace wait, a delay, any
// service that moves PC time gets there within a frame of PC time) and at
// each key poll. It only grows. Safe to read from any thread (a watchdog's): a program whose
// count stands still for seconds runs without the PC and would never reach
// the sink, where a front end stops it.
std::uint64_t touches();

// --- Input from the host -------------------------------------------------------
// Front ends call these at a frame's hand-over (a scripted run at a frame's
// start); none costs PC time.
//
// The keyboard as its controller sees it: a key goes down (its make code) or
// up (its break code), named by its set-1 scan code, the key's position
// (01h..58h); `extended` for the grey keys whose codes follow an E0h prefix
// (the arrows, Insert..Page Down, right Ctrl and Alt, keypad Enter and /).
// A make without a break in between is typematic repeat. The keyboard
// interrupt (the BIOS's, or the program's own handler) runs at once, once
// per byte. keyMake returns whether a word entered the BIOS buffer; a scan
// code outside 01h..7Fh is no key and sends nothing. Reserved keys are the
// front end's to keep: what is passed here reaches the program.
bool keyMake(int scan, bool extended = false);
void keyBreak(int scan, bool extended = false);
// The host's window lost the focus: every key held goes up, a break for
// each (plain keys by scan code, then grey keys).
void releaseKeys();
// The mouse as the host's pointer over the picture: its position in the
// picture's pixels (x 0..319, y 0..199; a position outside is allowed and
// the driver clamps to its range), and its buttons (bit 0 left, bit 1
// right, bit 2 middle).
// A front end that has both to report in one frame reports the position
// first, so that a press counts where the pointer is.
void mouseMoveTo(int x, int y);
void mouseButtons(unsigned buttons);
// Whether the driver draws its cursor now (the program shows it, in mode
// 13h): the host's own pointer is then best hidden over the picture.
bool mouseCursorShown();
// Whether the program has called the mouse driver (int 33h) since power-on:
// a program that never does reads no mouse, and a front end may give a
// click or tap to it another way.
bool mouseInUse();

// --- Jumps of PC time ------------------------------------------------------------
// In real time PC time moves on by itself at two points (realtime.cpp): at
// the first access after boot, to the host's time (the program's start-up
// work), and at a retrace start, by the program's own work beyond a
// millisecond that made it late (the retraces it covers then pass unseen).
// A front end that records a session observes each such jump; a replay in
// virtual time applies the same jumps at the same points, so that its
// frames, Delay, the tick and the PIT read what the live session read.
struct TimeJump {
  enum Point { Boot, Retrace };
  Point point = Retrace;
  std::uint64_t retrace = 0;  // Retrace: the retrace starts before this one since boot
  std::uint64_t frame = 0;    // frames handed over before it (a Retrace in mode 13h hands over this one)
  bool handsOverFrame = false;  // a Retrace in mode 13h: the jump comes just before the frame is handed over
  Ticks ticks = 0;            // how far PC time moved on (observed), 0 when asked
};
class TimeJumps {
 public:
  virtual ~TimeJumps() = default;
  // Real time: PC time has just moved on by j.ticks at j's point.
  virtual void jumped(const TimeJump& /*j*/) {}
  // Virtual time: the PC is at `at` (its ticks 0); how far PC time is to
  // move on there (0: not at all; a negative value is taken as 0).
  virtual Ticks jumpAt(const TimeJump& /*at*/) { return 0; }
};
// Until the next boot; call it right after boot, before the program runs,
// so that the first access is seen. Null: none (the default).
void useTimeJumps(TimeJumps* jumps);

inline constexpr double ticksToSeconds(Ticks t) { return double(t) / (kTicksPerUs * 1e6); }

}  // namespace pc
