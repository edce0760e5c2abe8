// Writes the PC's key table (host::kPcKeys) as the web page's script
// object `pageKeyCodes`: browser key name -> code for the keyboard buffer.
//
//   gen-key-codes OUT.js
#include <cstdio>
#include <string>

#include "host/common/keys.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen-key-codes OUT.js\n");
    return 2;
  }
  std::string js = "// Generated from src/host/common/keys.h by tools/gen_key_codes.cpp.\n"
                   "var pageKeyCodes = {\n";
  for (const host::PcKey& k : host::kPcKeys) {
    js += "  \"";
    for (char c : k.name) {
      if (c == '"' || c == '\\') js += '\\';
      js += c;
    }
    js += "\": " + std::to_string(k.code) + ",\n";
  }
  js += "};\n";
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(js.data(), 1, js.size(), f) != js.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "gen-key-codes: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
