// The name a front end gives the program it runs, in its messages and its
// window's title: the base name of argv[0], so that the program built as
// hello-capture says "hello-capture: ..." and the window of hello is titled
// "hello". Each front end's run sets it once, before anything speaks.
#pragma once
#include <string>

namespace host {

// The part of argv0 after its last '/' ("../bin/hello-capture" gives
// "hello-capture"); `fallback` when argv0 is null or that part is empty.
std::string baseName(const char* argv0, const char* fallback);

// The process's program name: "vgademo" until set.
void setProgramName(std::string name);
const std::string& programName();

}  // namespace host
