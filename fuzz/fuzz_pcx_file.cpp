// The picture loader through a real file. Each input is written to one
// temporary file of this process and loaded twice: through the packed block
// in memory and byte by byte from the stream (pcx::blockLimit = 0 forces
// that path). Both must return 1 and give the same picture and palette,
// which must also be what decodePcx gives for the same bytes. Picture and
// palette are heap blocks of exactly 64000 and 768 bytes, prefilled
// differently for each load, so the address sanitizer reports a stray byte
// and a byte left unwritten shows as a difference.
#include <cstring>
#include <memory>
#include <string>

#include "oracle.h"
#include "pcx/pcx.h"
#include "support/files.h"

namespace {

using oracle::fail;

// One folder per process, so that parallel fuzzers do not meet; it goes
// with the process when it exits normally.
const std::string& path() {
  static const testing_support::TempDir dir("vgademo_fuzz_pcx");
  static const std::string file = dir.file("input.pcx");
  return file;
}

void writeInput(const uint8_t* data, size_t size) {
  if (!testing_support::writeFile(path(), testing_support::Bytes(data, data + size)))
    fail("cannot write the temporary file");
}

struct Output {
  explicit Output(UC fill) : buffer(new UC[kScreenBytes]), pal(new UC[kPaletteBytes]) {
    std::memset(buffer.get(), fill, kScreenBytes);
    std::memset(pal.get(), fill, kPaletteBytes);
  }
  std::unique_ptr<UC[]> buffer, pal;
};

void expectSame(const Output& want, const Output& got, const char* what) {
  oracle::expectSame(want.buffer.get(), got.buffer.get(), kScreenBytes, what);
  oracle::expectSame(want.pal.get(), got.pal.get(), kPaletteBytes, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeInput(data, size);
  std::string name = path();  // LoadPcxToBuffer takes a char*
  Output block(0x00), stream(0xA5), bytes(0x5A);

  const std::size_t limit = pcx::blockLimit;
  if (LoadPcxToBuffer(name.data(), block.buffer.get(), block.pal.get()) != 1) fail("the block path returns 1");
  pcx::blockLimit = 0;
  const char r = LoadPcxToBuffer(name.data(), stream.buffer.get(), stream.pal.get());
  pcx::blockLimit = limit;
  if (r != 1) fail("the stream path returns 1");

  decodePcx(data, size, bytes.buffer.get(), bytes.pal.get());
  expectSame(block, stream, "block and stream paths give the same picture");
  expectSame(block, bytes, "the file loads as decodePcx decodes its bytes");
  return 0;
}
