// The capture tool's GIF: GifWriter's bytes into a file written under a
// temporary name and put in place once complete (AtomicFile).
#pragma once
#include <memory>
#include <string>

#include "host/common/gif_writer.h"
#include "host/posix/atomic_file.h"

namespace host {

class GifFile : public GifOutput {
 public:
  explicit GifFile(std::string path) : file_(std::move(path)) {}
  std::string create() override { return file_.create(); }
  std::string write(const UC* data, std::size_t size) override { return file_.write(data, size); }
  std::string commit() override { return file_.commit(); }
  void discard() override { file_.discard(); }

 private:
  AtomicFile file_;
};

inline std::unique_ptr<GifOutput> gifFile(std::string path) { return std::make_unique<GifFile>(std::move(path)); }

}  // namespace host
