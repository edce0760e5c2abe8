// The run-time form of the UTF-8 to Johab conversion (johab.h).
#include <vgademo/johab.h>

#include <cstdio>

namespace johab {

// The converter hands over its output one byte at a time through the callback, and its return
// value becomes the failure, so the caller gets either the whole text or no bytes.
Result fromUtf8(std::string_view utf8) {
  Result r;
  // Three UTF-8 bytes of a syllable become two Johab bytes and ASCII stays one to one, so the
  // input size is enough room.
  r.bytes.reserve(utf8.size());
  r.failure = convert(utf8.data(), utf8.size(), [&r](char c) { r.bytes.push_back(c); });
  // Drops what was converted before the fault.
  if (!r.ok()) r.bytes.clear();
  return r;
}

std::string Result::message() const {
  const Failure& f = failure;
  const unsigned long at = static_cast<unsigned long>(f.at);
  const unsigned cp = static_cast<unsigned>(f.cp);
  // The longest text, the truncation one, needs 78 bytes with a 20-digit offset and the
  // terminator.
  char line[96];
  switch (f.fault) {
    case Fault::None:
      std::snprintf(line, sizeof line, "converted");
      break;
    case Fault::BadByte:
      std::snprintf(line, sizeof line, "invalid UTF-8 at byte %lu", at);
      break;
    case Fault::Truncated:
      std::snprintf(line, sizeof line, "UTF-8 sequence at byte %lu is cut off by the end of the text", at);
      break;
    case Fault::Overlong:
      std::snprintf(line, sizeof line, "overlong UTF-8 for U+%04X at byte %lu", cp, at);
      break;
    case Fault::Surrogate:
      std::snprintf(line, sizeof line, "surrogate U+%04X at byte %lu is not a character", cp, at);
      break;
    case Fault::TooLarge:
      std::snprintf(line, sizeof line, "UTF-8 at byte %lu is beyond U+10FFFF", at);
      break;
    case Fault::ZeroByte:
      std::snprintf(line, sizeof line, "U+0000 at byte %lu would end the Johab string", at);
      break;
    case Fault::NoJohab:
      std::snprintf(line, sizeof line, "U+%04X at byte %lu has no Johab code", cp, at);
      break;
  }
  return line;
}

}  // namespace johab
