// The VGA DAC: 256 colour registers of three 6-bit components.
//
// The CPU reaches it through three ports. Writing 3C8h sets the write index
// and 3C7h the read index; each resets the red/green/blue step. Writes to
// 3C9h collect red, green and blue in a latch and store the entry when the
// third arrives, then the index advances by one, wrapping from 255 to 0.
// Reads of 3C9h return the components of the read index in the same order.
// The converters are 6 bits wide: the top two bits of a byte written are
// lost. Reading 3C7h tells which direction was set last (0 write, 3 read),
// reading 3C8h gives the write index.
#pragma once
#include <cstdint>

#include <vgademo/types.h>

namespace pc {

struct Dac {
  UC rgb[kPaletteBytes] = {};
  UC writeIndex = 0, readIndex = 0;
  int writeStep = 0, readStep = 0;
  UC latch[3] = {};
  bool readMode = false;
  std::uint32_t dataWrites = 0;  // bytes written to 3C9h, for the frame trace

  void setWriteIndex(UC v) { writeIndex = v; writeStep = 0; readMode = false; }
  void setReadIndex(UC v) { readIndex = v; readStep = 0; readMode = true; }
  void writeData(UC v) {
    ++dataWrites;
    latch[writeStep++] = UC(v & 0x3F);
    if (writeStep == 3) {
      UC* e = rgb + 3 * writeIndex;
      e[0] = latch[0]; e[1] = latch[1]; e[2] = latch[2];
      writeStep = 0;
      ++writeIndex;  // UC: wraps at 256
    }
  }
  UC readData() {
    UC v = rgb[3 * readIndex + readStep++];
    if (readStep == 3) { readStep = 0; ++readIndex; }
    return v;
  }
  UC state() const { return readMode ? 3 : 0; }
};

}  // namespace pc
