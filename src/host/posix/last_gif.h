// The GIF key's file: the last seconds of a live session as an animated
// GIF, rendered again from the session's own record in virtual time.
//
// The PC and the program's globals are one per process, so the frames are
// not made here: the record so far goes to a temporary file and the
// program's capture tool (NAME-capture beside this executable) replays it
// in a process of its own, writing the GIF. The session runs on
// meanwhile; no frame is kept in memory for it.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/common/gif_writer.h"  // firstFrameOfLast

namespace host {

// NAME-capture in the directory of this process's executable.
std::string captureToolPath(const std::string& program);

class LastGif {
 public:
  // `name` names the files and the lines (the screenshot's NAME), `tool`
  // is the capture tool's path (captureToolPath). `tell` gets the one line that says how the save went, from the
  // waiting thread: "NAME: GIF FILE (frames A-B)" or why there is none.
  LastGif(std::string name, std::string tool, double seconds, std::function<void(const std::string&)> tell);
  // Waits for a save under way, so that its GIF is whole and the
  // temporary record gone when the process ends.
  ~LastGif();
  LastGif(const LastGif&) = delete;
  LastGif& operator=(const LastGif&) = delete;

  // The key was pressed with frame `last` on screen; `record` is the
  // session's record so far. One save at a time: a press during one is
  // told and dropped.
  void save(std::uint64_t last, std::string record);
  double seconds() const { return seconds_; }

 private:
  void run(std::string record, std::string file, std::uint64_t first, std::uint64_t last);

  std::string program_, tool_;
  double seconds_;
  std::function<void(const std::string&)> tell_;
  std::atomic<bool> busy_{false};
  std::thread waiter_;
};

}  // namespace host
