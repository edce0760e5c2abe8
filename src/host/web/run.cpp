// The web page's front end (vgademo::run): the program on the emulated PC in
// the browser.
//
// Opened plainly, the page plays the demo in real time on the browser's
// clock (Asyncify turns the PC's sleeps into returns to the event loop).
// Opened as vgademo.html#trace or #trace=F,F,... it runs the demo on the
// virtual clock with the capture tool's key schedule (or the listed one)
// and shows the trace, line for line that of `vgademo-capture --trace`
// (both are host::ScriptedRun).
#include <emscripten.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/script/capture_options.h"  // the key schedule and frame limit of a virtual run
#include "host/common/gif_writer.h"
#include "host/common/key_action.h"
#include "host/common/png_file.h"
#include "host/common/program_name.h"
#include "host/present/layout.h"
#include "host/present/present.h"
#include <vgademo/run.h>
#include "host/present/scale.h"
#include "host/common/runner.h"
#include "host/script/scripted_run.h"
#include "host/web/browser.h"
#include "pc/front_end.h"

namespace {

// --- Real time ---------------------------------------------------------------------

// The page's input waits here from the moment the browser reports it to the
// next frame start, as in the window front end, and goes into the PC there
// through host::liveInput(). A person cannot press more keys than this
// between two frames; pointer moves in a row count as one (the last), and a
// key's release is never dropped, so that no key stays held.
constexpr std::size_t kMaxQueuedInput = 64;

struct PageInput {
  enum Kind { Make, Break, Move, Buttons, Tap };
  Kind kind;
  int scan = 0;
  bool extended = false;
  int x = 0, y = 0;
  unsigned buttons = 0;
};

class PageSink : public pc::Sink {
 public:
  void modeSet(int mode) override {
    takeInput();
    web_mode(mode);
  }
  void frame(const pc::Frame& f) override {
    web_alive();
    takeInput();
    shownNumber_ = f.number;
    // The page's pointer hides over the picture while the driver draws its
    // own, and its words on clicks and taps follow whether the program
    // uses the mouse.
    int mouse = (pc::mouseInUse() ? 1 : 0) | (pc::mouseCursorShown() ? 2 : 0);
    if (mouse != mouse_) web_mouse((mouse_ = mouse) & 1, mouse >> 1);
    // Only the rows that look different need drawing again; none (a still
    // picture) leaves the page nothing to draw.
    std::bitset<200> differ = shown_.update(f.video, f.dac);
    if (differ.none()) return;
    if (changed_.none()) web_frame_ready();
    changed_ |= differ;
  }
  void speaker(unsigned hz) override { web_speaker(hz); }

  // A key went down (again, for the host's repeat: another make) or up,
  // named by the browser's KeyboardEvent.code; a code the PC's table does
  // not have (Pause, a key of no PC position) is nothing. A break is given
  // only for a key the PC was given the make of: a key held when the run
  // began, or swallowed by the page (the key that ends a pause, the Enter
  // of Alt+Enter), leaves no break behind either.
  void key(const char* code, bool down) {
    const host::Key* k = host::findKeyByCode(code);
    if (!k) return;
    unsigned id = k->scan | (k->extended ? 0x80u : 0u);
    if (down) {
      // The keys the page keeps for itself (host::kReservedKeys: the
      // screenshot keys too, which the page's thread does not hold back)
      // reach the PC at no level, with the modifiers held now. The
      // screenshot key takes a picture when it goes down, not at the
      // browser's repeats while it is held, and a full queue loses none.
      if (!held_.test(id)) {
        host::Reserved r = host::reservedKey(k->name, heldModifiers(), host::FrontEndKind::Page);
        if (r != host::Reserved::None) {
          if (r == host::Reserved::Screenshot && !reservedHeld_.test(id)) screenshot();
          if (r == host::Reserved::Gif && !reservedHeld_.test(id)) lastGif();
          reservedHeld_.set(id);
          return;
        }
      }
      if (input_.size() >= kMaxQueuedInput) return;  // the host's repeat outran the frames
      held_.set(id);
      input_.push_back({PageInput::Make, k->scan, k->extended});
    } else if (reservedHeld_.test(id)) {
      reservedHeld_.reset(id);  // its release is no key for the PC either
    } else if (held_.test(id)) {
      held_.reset(id);
      input_.push_back({PageInput::Break, k->scan, k->extended});
    }
  }

  host::Modifiers heldModifiers() const {
    auto held = [&](const char* name) {
      const host::Key* m = host::findKey(name);
      return held_.test(m->scan | (m->extended ? 0x80u : 0u));
    };
    return {held("LeftShift") || held("RightShift"), held("LeftCtrl") || held("RightCtrl"),
            held("LeftAlt") || held("RightAlt")};
  }

  // The page lost the keyboard (another window, a hidden tab): every key
  // it holds is released, and the mouse's buttons, as no key-up or
  // button-up will come for them.
  void releaseAll() {
    reservedHeld_.reset();
    for (unsigned id = 0; id < held_.size(); ++id)
      if (held_.test(id)) input_.push_back({PageInput::Break, int(id & 0x7F), (id & 0x80) != 0});
    held_.reset();
    input_.push_back({PageInput::Buttons, 0, false, 0, 0, 0});
  }

  // The frame handed over last, the one the page shows or is about to at
  // the next display refresh, as the capture tool's indexed PNG named
  // NAME-FRAME.png, for the page's thread to download. The page's build
  // has no zlib: the pixels go in stored deflate blocks, which decode to
  // the same indices and palette as the capture's file. The PC sees none
  // of it and its time runs on.
  void screenshot() {
    if (!shown_.shown()) return;  // no frame handed over yet
    std::vector<UC> png = host::storedIndexedPng(shown_.video(), kScreenW, kScreenH, shown_.dac());
    std::string name = host::programName() + "-" + std::to_string(shownNumber_) + ".png";
    web_screenshot(name.c_str(), png.data(), int(png.size()));
  }

  // The GIF key: the last 10 s up to the frame handed over last, as the
  // capture tool's GIF of them, NAME-FRAME.gif. The PC and the program's
  // globals are one per worker, so the page's thread starts a second worker
  // of this program that replays the session's record so far in virtual
  // time (web_gif_job) and gives the GIF's bytes back; this session plays
  // on meanwhile.
  void lastGif();

  // The pointer over the picture at picture pixel (x, y), its buttons
  // (bit 0 left, 1 right, 2 middle: a finger down is the left). `tap`: the
  // main button or a finger has just come down on the picture, which for a
  // program that does not use the mouse is a key, a space.
  void pointer(int x, int y, unsigned buttons, bool tap) {
    x = std::clamp(x, 0, 319);
    y = std::clamp(y, 0, 199);
    buttons &= 7u;
    std::size_t n = input_.size();
    if (!tap && n >= 2 && input_[n - 2].kind == PageInput::Move && input_[n - 1].kind == PageInput::Buttons &&
        input_[n - 1].buttons == buttons) {
      input_[n - 2].x = x;  // moved on before the frame took the last place
      input_[n - 2].y = y;
      return;
    }
    if (n >= kMaxQueuedInput && buttons != 0) return;
    input_.push_back({PageInput::Move, 0, false, x, y});
    input_.push_back({PageInput::Buttons, 0, false, x, y, buttons});
    if (tap) input_.push_back({PageInput::Tap});
  }

  // The picture's area on the page: w x h pixels, the frame blown up by
  // `prescale` on the way (as in the window front end). The whole picture
  // is drawn anew at the next display refresh.
  void layout(int w, int h, int prescale) {
    scaler_.configure(w, h, prescale);
    area_.assign(std::size_t(scaler_.width()) * std::size_t(scaler_.height()), 0);
    changed_.set();
    web_frame_ready();
  }

  // Scales the rows that changed since the last call into the area's RGBA
  // bytes; nullptr when nothing did. [first, end) are the area's rows
  // written.
  const std::uint32_t* picture(int& first, int& end) {
    if (changed_.none() || area_.empty()) return nullptr;
    // The scaler writes words 0xFFRRGGBB; with red and blue swapped in the
    // DAC they come out as the bytes R, G, B, A that the page's canvas takes.
    UC swapped[kPaletteBytes];
    for (int i = 0; i < kPaletteBytes; i += 3) {
      swapped[i] = shown_.dac()[i + 2];
      swapped[i + 1] = shown_.dac()[i + 1];
      swapped[i + 2] = shown_.dac()[i];
    }
    auto bands = scaler_.bands(changed_);
    scaler_.scale(shown_.video(), swapped, area_.data(), std::ptrdiff_t(4) * scaler_.width(), &changed_);
    changed_.reset();
    if (bands.empty()) return nullptr;
    first = bands.front().first;
    end = bands.back().second;
    return area_.data();
  }

 private:
  // At a frame's start: the input since the last one into the PC. A tap's
  // space is released at the next frame start, as the input format's press
  // is (a full buffer loses the key; the runner counts those that entered).
  void takeInput() {
    host::InputTarget& pc = host::liveInput();
    const host::Key* space = host::findKey("Space");
    if (spaceHeld_) {
      pc.keyBreak(space->scan, space->extended);
      spaceHeld_ = false;
    }
    bool mouse = pc::mouseInUse();
    for (; !input_.empty(); input_.pop_front()) {
      const PageInput& in = input_.front();
      switch (in.kind) {
        case PageInput::Make: pc.keyMake(in.scan, in.extended); break;
        case PageInput::Break: pc.keyBreak(in.scan, in.extended); break;
        case PageInput::Move: pc.mouseMoveTo(in.x, in.y); break;
        case PageInput::Buttons:
          // Buttons go to the driver only when the program uses it; a
          // release always does, so that none stays down.
          if (mouse || in.buttons == 0) pc.mouseButtons(in.buttons);
          break;
        case PageInput::Tap:
          // Two taps in one frame are two keys, as a key's repeat is.
          if (!mouse && !held_.test(space->scan)) {
            if (spaceHeld_) pc.keyBreak(space->scan, space->extended);
            pc.keyMake(space->scan, space->extended);
            spaceHeld_ = true;
          }
          break;
      }
    }
  }

  host::ShownFrame shown_;  // the frame the page has been given
  std::uint64_t shownNumber_ = 0;  // its number
  std::bitset<200> changed_;  // VGA rows not yet on the page
  host::Scaler scaler_;
  std::vector<std::uint32_t> area_;
  std::deque<PageInput> input_;
  std::bitset<256> held_;    // keys made and not yet broken: scan code, bit 7 extended
  std::bitset<256> reservedHeld_;  // reserved keys down, kept from the PC: the same ids
  bool spaceHeld_ = false;   // a tap's space, released at the next frame start
  int mouse_ = -1;  // bit 0 the driver in use, bit 1 its cursor shown; -1 not yet told
};

// The trace gathered in the page's memory.
struct TraceText : host::TraceOut {
  std::string all;
  void text(const char* p, std::size_t n) override { all.append(p, n); }
};

// A real-time run: the browser's clock, the page's sink.
class PageFrontEnd : public host::FrontEnd {
 public:
  explicit PageFrontEnd(PageSink& sink) : sink_(sink) {}
  pc::Sink& sink() override { return sink_; }
  pc::HostTime* clock() override { return &web::browserTime(); }

 private:
  PageSink& sink_;
};

PageSink* playing = nullptr;
int recordFrames = 0;
TraceText recorded;  // the real-time run's first recordFrames frames, for tests
void (*playedProgram)() = nullptr;  // the program of a real-time run
host::Runner* runner = nullptr;
// The session's record (host::Recorder): what the runner keeps of a
// real-time run, the last whole one once a run has ended. A record played
// back is recorded too, as in the window: its input and whatever is typed
// on top, with this run's own jumps.
std::string lastRecord;

// A run: the PC powered on afresh and the program from its start, with a
// new sink (no keys waiting, no frame on the page yet). With recordFrames,
// the runner keeps the trace lines of its first frames as the capture tool
// writes them: each line's last field counts the keys the BIOS took in
// before that frame, so with the demo's time kept the lines up to the
// first key are those of a virtual run without keys.
void play() {
  static std::optional<PageSink> sink;
  sink.emplace();
  playing = &*sink;
  recorded.all.clear();
  if (recordFrames > 0) runner->trace(&recorded, std::uint64_t(recordFrames));
  runner->record([](const std::string& text) { lastRecord = text; });
  PageFrontEnd fe(*sink);
  runner->run(playedProgram, fe);
  web_ended();  // the page offers to play again (web_play_again)
}

void PageSink::lastGif() {
  std::string record = runner ? runner->recordSoFar() : std::string();
  if (!shown_.shown() || record.empty()) return;  // no frame handed over yet
  std::uint64_t last = shownNumber_;
  std::uint64_t first = host::firstFrameOfLast(host::kGifSeconds, last);
  std::string name = host::programName() + "-" + std::to_string(last) + ".gif";
  web_gif(name.c_str(), record.c_str(), int(record.size()), double(first), double(last));
}

// --- Virtual time: the trace -------------------------------------------------------

// The trace's sink: nothing to show, but the page's thread hears that the
// program is alive.
struct TraceSink : pc::Sink {
  void frame(const pc::Frame&) override { web_alive(); }
};

class TraceFrontEnd : public host::FrontEnd {
 public:
  explicit TraceFrontEnd(TraceText& text) : text_(text) {}
  pc::Sink& sink() override { return sink_; }

  // The trace into the page, the capture tool's summary line on the console.
  void report(std::uint64_t frames, double pcSeconds, bool stopped) {
    double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fputs(host::summaryLine(frames, pcSeconds, host, stopped).c_str(), stdout);
    web_trace_done(text_.all.c_str(), 1);
  }

  // The capture tool stops at its frame limit by throwing out of the
  // program. The page has no C++ exceptions (catching them would cost
  // every call), so it reports the trace and the program stops here,
  // asleep for good.
  void frameLimit() override {
    report(pc::frames(), pc::seconds(), true);
    web_sleep_until_ms(INFINITY);
  }

 private:
  TraceText& text_;
  TraceSink sink_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// `fragment` is the whole fragment, "trace" or "trace=F,F,...", through the
// capture tool's own grammar, so that the default schedule and every rule
// of --keys are the same.
void trace(void (*program)(), const std::string& fragment) {
  std::string error;
  auto options = host::parseTraceFragment(fragment, error);
  if (!options) {
    web_trace_done(error.c_str(), 0);
    return;
  }
  // On the heap: a program stopped at the frame limit never returns here.
  auto* text = new TraceText;
  auto* fe = new TraceFrontEnd(*text);
  runner->keys(std::move(options->keys));
  runner->input(std::move(options->input));
  runner->maxFrames(options->maxFrames);
  runner->trace(text);
  host::RunResult r = runner->run(program, *fe);
  fe->report(r.frames, r.pcSeconds, r.hitLimit);
  delete fe;
  delete text;
}

// An input file opened on the page (or dropped on it): its events as the
// trace's, with no key schedule and the capture tool's frame limit, as
// `NAME-capture --input FILE --trace` plays it. A file for another program
// or a bad one gives the capture tool's message as the trace's error.
void traceInput(void (*program)(), const std::string& fileName, const std::string& contents) {
  std::string error;
  auto script = host::parseInputScript(contents, error);
  if (script && script->program != runner->name())
    error = "is input for the program '" + script->program + "', not for '" + runner->name() + "'";
  if (!script || !error.empty()) {
    web_trace_done((fileName + ": " + error).c_str(), 0);
    return;
  }
  auto* text = new TraceText;
  auto* fe = new TraceFrontEnd(*text);
  runner->keys({});
  runner->input(host::expandInput(script->events));
  runner->maxFrames(host::kDefaultMaxFrames);
  runner->trace(text);
  host::RunResult r = runner->run(program, *fe);
  fe->report(r.frames, r.pcSeconds, r.hitLimit);
  delete fe;
  delete text;
}

// A record opened on the page: a file with check lines, parsed and made
// for this program. It is played back at real speed for watching, as the
// window's --replay plays it: its events at their frames, its jumps and
// checks left out (real time makes its own jumps, so the frames need not
// match). Any other input file, or a bad one, is traced.
std::optional<host::InputSchedule> recordToWatch(const std::string& file) {
  std::size_t nul = std::min(file.find('\0'), file.size());
  std::string error;
  auto script = host::parseInputScript(std::string_view(file).substr(std::min(nul + 1, file.size())), error);
  if (!script || script->program != runner->name() || host::checksOf(script->events).empty()) return std::nullopt;
  return host::expandInput(script->events);
}

// The GIF key's replay, in a worker of its own: the record as the capture
// tool plays `NAME-capture --input RECORD --frames FIRST:LAST --gif OUT`
// (its events, jumps and checks, up to its last checked frame), the GIF's
// frames (every second one) kept in memory and handed to the page's thread
// (web_gif_done). A record that cannot be read, or a replay that ends
// early and strayed from the record's checks, gives an error instead.
class GifFrontEnd : public host::FrontEnd, public pc::Sink {
 public:
  GifFrontEnd(std::uint64_t first, std::uint64_t last) : first_(first), last_(last) {
    auto out = std::make_unique<host::GifMemory>();
    memory_ = out.get();
    gif_.emplace(std::move(out), 0, 1);
    gif_->start();
  }
  pc::Sink& sink() override { return *this; }
  void frame(const pc::Frame& f) override {
    web_alive();
    if (f.number >= first_ && f.number <= last_ && (f.number - first_) % 2 == 0) gif_->add(f.video, f.dac, f.time);
  }
  // The record's last frame: the replay stops there, asleep for good (the
  // page has no C++ exceptions to leave the program by), and the page's
  // thread ends this worker.
  void frameLimit() override {
    done(nullptr);
    web_sleep_until_ms(INFINITY);
  }
  // `r`: the run's result, where the program returned before the record's end.
  void done(const host::RunResult* r) {
    if (sent_) return;
    sent_ = true;
    if (r && r->diverged) {
      web_gif_done(nullptr, 0, "the replay of the session's record strayed from it");
      return;
    }
    gif_->finish();
    web_gif_done(memory_->bytes.data(), int(memory_->bytes.size()), "");
  }

 private:
  std::uint64_t first_, last_;
  std::optional<host::GifWriter> gif_;
  host::GifMemory* memory_ = nullptr;
  bool sent_ = false;
};

void gifJob(void (*program)(), const std::string& record, std::uint64_t first, std::uint64_t last) {
  std::string error;
  auto script = host::parseInputScript(record, error);
  if (script && script->program != runner->name()) error = "the record is for another program";
  if (!script || !error.empty() || host::checksOf(script->events).empty()) {
    web_gif_done(nullptr, 0, error.empty() ? "the record has no frames" : error.c_str());
    return;
  }
  host::FrameChecks checks = host::checksOf(script->events);
  auto* fe = new GifFrontEnd(first, last);  // on the heap: a run stopped at its limit never returns
  runner->keys({});
  runner->input(host::expandInput(script->events));
  runner->jumps(host::jumpsOf(script->events));
  runner->maxFrames(checks.rbegin()->first + 1);
  runner->checks(std::move(checks));
  host::RunResult r = runner->run(program, *fe);
  fe->done(&r);
  delete fe;
}

}  // namespace

extern "C" {

// The session's record so far (the live run's, or the last one's once it
// has ended), to be saved as NAME.record; empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* web_session_record() {
  static std::string text;
  text = runner ? runner->recordSoFar() : std::string();
  if (text.empty()) text = lastRecord;
  return text.c_str();
}

// The real-time run once more, after it has ended.
EMSCRIPTEN_KEEPALIVE void web_play_again() {
  if (playedProgram) play();
}

// A key by its KeyboardEvent.code; down: 1 pressed (or repeated), 0 released.
EMSCRIPTEN_KEEPALIVE void web_key(const char* code, int down) {
  if (playing && code) playing->key(code, down != 0);
}

EMSCRIPTEN_KEEPALIVE void web_release_keys() {
  if (playing) playing->releaseAll();
}

EMSCRIPTEN_KEEPALIVE void web_pointer(int x, int y, int buttons, int tap) {
  if (playing) playing->pointer(x, y, unsigned(buttons), tap != 0);
}

// Before the program starts: the real-time run records its first frames.
EMSCRIPTEN_KEEPALIVE void web_record(int frames) { recordFrames = frames; }

EMSCRIPTEN_KEEPALIVE const char* web_recorded() { return recorded.all.c_str(); }

// The picture's place in a w x h canvas (host::layoutFor): x, y, width,
// height and the blow-up factor at `out`; the area no larger than the
// scaler makes.
EMSCRIPTEN_KEEPALIVE void web_layout_for(int w, int h, int* out) {
  host::Layout l = host::layoutFor(w, h);
  out[0] = l.area.x;
  out[1] = l.area.y;
  out[2] = std::min(l.area.w, host::kMaxScaledSide);
  out[3] = std::min(l.area.h, host::kMaxScaledSide);
  out[4] = l.prescale;
}

EMSCRIPTEN_KEEPALIVE void web_layout(int w, int h, int prescale) {
  if (playing) playing->layout(w, h, prescale);
}

// The area's pixels with rows band[0] to band[1] (exclusive) new, or nullptr.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* web_picture(int* band) {
  return playing ? playing->picture(band[0], band[1]) : nullptr;
}

}  // extern "C"

// The page's URL fragment, decoded and without the '#', taken with its
// length: a NUL in it is a byte of it like any other.
// Whether the fragment is the trace's is the grammar's to say
// (host::isTraceFragment); the page's thread learns it from web_watch.
int vgademo::run(void (*program)(), int argc, char** argv) {
  static host::Runner pageRunner(argc, argv, "vgademo");
  runner = &pageRunner;
  // The GIF key's worker: its input file is the session's record.
  double gifFirst = 0, gifLast = 0;
  if (web_gif_job(&gifFirst, &gifLast)) {
    std::string record(std::size_t(web_input_file(nullptr, 0)), '\0');
    if (!record.empty()) web_input_file(record.data(), int(record.size()));
    gifJob(program, record, std::uint64_t(gifFirst), std::uint64_t(gifLast));
    return 0;
  }
  std::string fragment(std::size_t(web_fragment(nullptr, 0)), '\0');
  if (!fragment.empty()) web_fragment(fragment.data(), int(fragment.size()) + 1);
  // An input file the page was given: its name, then a NUL, then its bytes.
  std::string file(std::size_t(web_input_file(nullptr, 0)), '\0');
  if (!file.empty()) web_input_file(file.data(), int(file.size()));
  std::optional<host::InputSchedule> watched = file.empty() ? std::nullopt : recordToWatch(file);
  bool tracing = (!file.empty() && !watched) || host::isTraceFragment(fragment);
  // What a key does (host::keyAction), as a table the page's thread looks
  // up: entry i is for a modifier alone (bit 0), the Pause key (1),
  // Alt+Enter (2), a repeat (3), while paused (4).
  char rules[33];
  for (int i = 0; i < 32; ++i) {
    host::KeyPress k{(i & 1) ? -1 : 0, (i & 2) != 0, (i & 4) != 0, (i & 8) != 0};
    rules[i] = char('0' + int(host::keyAction(k, (i & 16) != 0)));
  }
  rules[32] = '\0';
  // The keys that take a picture, by the browser's KeyboardEvent.code:
  // pressed while paused they are no key that plays on.
  std::string pictureKeys;
  for (const host::ReservedKey& r : host::kReservedKeys) {
    if (!r.page || (r.what != host::Reserved::Screenshot && r.what != host::Reserved::Gif)) continue;
    std::string_view name = r.keys.substr(r.keys.rfind('+') == std::string_view::npos ? 0 : r.keys.rfind('+') + 1);
    if (const host::Key* k = host::findKey(name)) pictureKeys += std::string(k->code) + " ";
  }
  web_watch(host::stallLine(runner->name(), host::kStallSeconds).c_str(), tracing ? 1 : 0, rules,
            pictureKeys.c_str());
  if (watched) {
    runner->input(std::move(*watched));
    playedProgram = program;
    play();
  } else if (!file.empty()) {
    std::size_t nul = std::min(file.find('\0'), file.size());
    traceInput(program, file.substr(0, nul), file.substr(std::min(nul + 1, file.size())));
  } else if (tracing) {
    trace(program, fragment);
  } else {
    playedProgram = program;
    play();
  }
  return 0;
}
