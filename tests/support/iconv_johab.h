// glibc's UTF-8 to JOHAB conversion, the reference the Johab code is checked
// against.
#pragma once
#include <iconv.h>

#include <string>

namespace testing_support {

// Empty when the conversion fails.
inline std::string iconvJohab(const std::string& utf8) {
  iconv_t cd = iconv_open("JOHAB", "UTF-8");
  if (cd == iconv_t(-1)) return {};
  std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == size_t(-1)) return {};
  out.resize(out.size() - ol);
  return out;
}

}  // namespace testing_support
