// The native front ends' file opening: only regular files open, nothing
// blocks, and a picture that cannot be opened reaches the front end's sink.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/common/regular_files.h"
#include "pc/files.h"
#include "pc/front_end.h"
#include "pcx/pcx.h"
#include "support/files.h"

namespace {

using testing_support::Bytes;
using testing_support::TempDir;

// A FIFO without a writer blocks a plain open for good: this makes such a
// fault fail the test instead of hanging it.
struct Deadline {
  // One alarm exists per process, and SIGALRM's default action ends it, so a test stuck in an open
  // for 20 seconds takes the whole test program down.
  Deadline() { ::alarm(20); }
  // Cancels the pending alarm, which would otherwise go off in a later test.
  ~Deadline() { ::alarm(0); }
};

// A directory with one entry of each kind under test, plus links to the FIFO and to the plain
// file. The socket stays open as long as the object lives.
struct Names : TempDir {
  Names() : TempDir("vgademo_open") {
    testing_support::writeFile(file("plain.pcx"), Bytes(2000, 0x11));
    ::mkfifo(file("fifo.pcx").c_str(), 0600);
    ::mkdir(file("dir.pcx").c_str(), 0700);
    ::symlink(file("fifo.pcx").c_str(), file("link-to-fifo.pcx").c_str());
    ::symlink(file("plain.pcx").c_str(), file("link-to-plain.pcx").c_str());
    sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed, because the copy below writes no terminating zero of its own.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string p = file("socket.pcx");
    // Strictly less, which leaves a byte for the terminating zero. With a longer temporary path no
    // socket is bound, and the name is simply missing.
    if (p.size() < sizeof a.sun_path) {
      p.copy(a.sun_path, p.size());
      ::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
  }
  ~Names() { ::close(sock); }
  int sock = -1;
};

TEST(RegularFiles, OnlyRegularFilesOpenAndNothingBlocks) {
  Deadline deadline;
  Names dir;
  struct Case {
    std::string name;
    bool opens;
    const char* reason;  // a part of the reason given, when it does not open
  };
  const std::vector<Case> cases = {
      {dir.file("plain.pcx"), true, ""},
      {dir.file("link-to-plain.pcx"), true, ""},
      {dir.file("missing.pcx"), false, "No such file"},
      {dir.file("fifo.pcx"), false, "not a regular file"},
      {dir.file("link-to-fifo.pcx"), false, "not a regular file"},
      {dir.file("socket.pcx"), false, ""},  // a socket cannot even be opened
      {dir.file("dir.pcx"), false, "Is a directory"},
      {"/dev/zero", false, "not a regular file"},
      {"/dev/null", false, "not a regular file"},
  };
  for (const Case& c : cases) {
    std::string reason;
    // On success the caller owns the stream and closes it; on failure the text in reason is what
    // gets checked.
    std::FILE* f = host::regularFiles().open(c.name.c_str(), "rb", reason);
    EXPECT_EQ(f != nullptr, c.opens) << c.name;
    if (f) {
      // Opened for blocking reads, as a stream of the C library is.
      EXPECT_EQ(std::fgetc(f), 0x11) << c.name;
      std::fclose(f);
    } else {
      // An empty expected part is found at position 0 of any string, so the socket case passes
      // here with whatever reason the system gives; the next check still demands that there is
      // one.
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
      EXPECT_FALSE(reason.empty()) << c.name;
    }
  }
}

// Copies both strings into one line per call, so the log doesn't depend on the caller's pointers.
struct Recorder : pc::Sink {
  std::vector<std::string> missing;
  void fileMissing(const char* name, const char* reason) override {
    missing.push_back(std::string(name) + ": " + reason);
  }
};

TEST(RegularFiles, PictureThatIsNoFileIsReportedAndLeavesBufferAndPaletteUntouched) {
  Deadline deadline;
  Names dir;
  Recorder sink;
  pc::useFileOpener(&host::regularFiles());
  pc::boot(pc::Clock::Virtual, &sink);
  // A fill that is neither zero nor the plain file's 0x11, so that a cleared or partly loaded
  // buffer shows up in the comparisons below.
  Bytes buf(kScreenBytes, 0xA5), pal(kPaletteBytes, 0xA5);
  // By value, since the list's elements are const and data() must give a writable pointer.
  for (std::string name : {dir.file("fifo.pcx"), std::string("/dev/zero"), dir.file("dir.pcx")})
    EXPECT_EQ(LoadPcxToBuffer(name.data(), buf.data(), pal.data()), char(-1)) << name;
  std::string plain = dir.file("plain.pcx");
  // The temporaries last until the call has returned, and they keep this successful load out of
  // buf and pal.
  EXPECT_EQ(LoadPcxToBuffer(plain.data(), Bytes(kScreenBytes).data(), Bytes(kPaletteBytes).data()), 1);
  // Boots without the sink, which is a local and must not stay registered after the test.
  pc::boot(pc::Clock::Virtual);
  pc::useFileOpener(nullptr);
  EXPECT_EQ(buf, Bytes(kScreenBytes, 0xA5));
  EXPECT_EQ(pal, Bytes(kPaletteBytes, 0xA5));
  // Three failed names, three reports: the load of the plain file adds none. It must hold before
  // the entries are indexed.
  ASSERT_EQ(sink.missing.size(), 3u);
  EXPECT_EQ(sink.missing[0], dir.file("fifo.pcx") + ": not a regular file");
  EXPECT_EQ(sink.missing[1], "/dev/zero: not a regular file");
}

TEST(RegularFiles, NoticeNamesFileDirectoryAndReasonOncePerName) {
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  {
    host::MissingFileNotice notice("prog", out);
    notice.report("a.pcx", "No such file or directory");
    notice.report("a.pcx", "No such file or directory");
    notice.report("b.pcx", "not a regular file");
  }
  // A stream switched from writing to reading needs a reposition in between.
  std::rewind(out);
  char text[1024] = {};
  // The count read is the index of the terminating zero, and reading one byte less than the array
  // keeps that index inside it.
  text[std::fread(text, 1, sizeof text - 1, out)] = 0;
  std::fclose(out);
  std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(std::string(text),
            "prog: cannot open a.pcx in " + cwd + ": No such file or directory; prog goes on without it\n"
            "prog: cannot open b.pcx in " + cwd + ": not a regular file; prog goes on without it\n");
}

TEST(ProgramName, IsTheBaseNameOfArgv0) {
  struct Case {
    const char* argv0;
    const char* name;
  } cases[] = {
      {"vgademo", "vgademo"},
      {"../build/release/bin/hello-capture", "hello-capture"},
      {"/usr/local/bin/card-term", "card-term"},
      {"./a b", "a b"},
      {"dir/", "fallback"},  // nothing after the last slash
      {"", "fallback"},
      {nullptr, "fallback"},
  };
  // The message replaces a null argv0 with a word, as a null pointer can't be printed as a string.
  for (const Case& c : cases) EXPECT_EQ(host::baseName(c.argv0, "fallback"), c.name) << (c.argv0 ? c.argv0 : "null");
}

}  // namespace
