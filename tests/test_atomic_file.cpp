// Outputs under a temporary name, renamed into place when complete: the
// place keeps its old content until then, and a failure leaves nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/posix/atomic_file.h"
#include "support/files.h"

namespace fs = std::filesystem;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::namesIn;

TEST(AtomicFile, ThePlaceKeepsItsOldContentUntilTheCommit) {
  TempDir dir;
  const std::string path = dir.file("out.tsv");
  ASSERT_TRUE(testing_support::writeFile(path, {'o', 'l', 'd'}));
  {
    host::AtomicFile f(path);
    ASSERT_EQ(f.create(), "");
    // Hidden, beside it, of this run's own, with the same extension.
    EXPECT_EQ(f.tempPath().rfind(dir.file(".part-" + std::to_string(::getpid()) + "-"), 0), 0u) << f.tempPath();
    EXPECT_EQ(f.tempPath().substr(f.tempPath().size() - 8), "-out.tsv");
    ASSERT_EQ(f.write("new ", 4), "");
    ASSERT_EQ(f.write("content", 7), "");
    EXPECT_EQ(readText(path), "old");
    EXPECT_EQ(f.commit(), "");
  }
  EXPECT_EQ(readText(path), "new content");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.tsv"});
}

TEST(AtomicFile, NotCommittedLeavesThePlaceAsItWas) {
  TempDir dir;
  {
    host::AtomicFile f(dir.file("a.png"));
    ASSERT_EQ(f.create(), "");
    ASSERT_EQ(f.write("partial", 7), "");
  }
  {
    host::AtomicFile f(dir.file("b.png"));
    ASSERT_EQ(f.create(), "");
    f.discard();
    EXPECT_NE(f.commit(), "") << "nothing left to commit";
  }
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

// Another program (ffmpeg) writes the temporary file; the commit renames it.
TEST(AtomicFile, CommitsATemporaryFileWrittenByAnother) {
  TempDir dir;
  host::AtomicFile f(dir.file("v.mp4"));
  ASSERT_EQ(f.create(), "");
  ASSERT_TRUE(testing_support::writeFile(f.tempPath(), {'v'}));
  EXPECT_EQ(f.commit(), "");
  EXPECT_EQ(readText(dir.file("v.mp4")), "v");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"v.mp4"});
}

TEST(AtomicFile, FailuresNameThePlaceAndLeaveNothing) {
  TempDir dir;
  const std::string missing = dir.file("no/such/dir/t.tsv");
  EXPECT_EQ(host::writeFileAtomically(missing, "x", 1), missing + ": " + std::strerror(ENOENT));
  // A directory with something in it is in the way of the rename.
  fs::create_directories(dir.path() / "taken" / "inside");
  std::string err = host::writeFileAtomically(dir.file("taken"), "x", 1);
  EXPECT_EQ(err.rfind(dir.file("taken") + ": ", 0), 0u) << err;
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken"});
  // A descriptor that is not open: the write loop gives the system's reason.
  EXPECT_EQ(host::writeAll(-1, "x", 1), std::strerror(EBADF));
  EXPECT_EQ(host::writeAll(-1, "", 0), "") << "nothing to write";
}

// A temporary name is never longer than the longest name the file system
// takes where the final name fits, keeps the extension (ffmpeg picks the
// format by it) and tells two long names apart.
TEST(AtomicFile, TemporaryNamesFitWhereTheFinalNameFits) {
  const std::string stem249(249, 'b'), stem255(255, 'b');
  struct Case {
    std::string name;
    std::string want;  // empty: only the rules below
  };
  const std::vector<Case> cases = {
      {"out.tsv", ".part-7-abc-out.tsv"},
      {stem249.substr(0, 243), ".part-7-abc-" + stem249.substr(0, 243)},
      {std::string(244, 'b'), ""},
      {stem255, ""},
      {std::string(240, 'v') + ".mp4", ""},
      {"x", ".part-7-abc-x"},
  };
  for (const Case& c : cases) {
    std::string t = host::temporaryName(c.name, "7-abc", 255);
    if (!c.want.empty()) {
      EXPECT_EQ(t, c.want);
    }
    EXPECT_LE(t.size(), 255u) << c.name;
    EXPECT_EQ(t[0], '.') << c.name;
    EXPECT_NE(t, c.name);
    auto dot = c.name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
      EXPECT_EQ(t.substr(t.rfind('.')), c.name.substr(dot)) << c.name;
    }
  }
  EXPECT_NE(host::temporaryName(stem255, "7-abc", 255), host::temporaryName(std::string(254, 'b') + "c", "7-abc", 255));
  EXPECT_NE(host::temporaryName(stem255, "7-abc", 255), host::temporaryName(stem255, "7-abd", 255));

  // On the file system itself: the longest name it takes is written, and
  // the temporary file goes.
  TempDir dir;
  std::string longest = dir.file(stem255);
  ASSERT_EQ(host::writeFileAtomically(longest, "data", 4), "");
  EXPECT_EQ(readText(longest), "data");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{stem255});
}

// A directory in the file's place is refused when the file is created, not
// when the finished file would be renamed there.
TEST(AtomicFile, ADirectoryInThePlaceFailsAtCreation) {
  TempDir dir;
  fs::create_directory(dir.path() / "taken");
  host::AtomicFile f(dir.file("taken"));
  std::string err = f.create();
  EXPECT_NE(err.find(std::strerror(EISDIR)), std::string::npos) << err;
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken"});
}

// A device or a pipe in the place is written as it is: renaming a file over
// it would put a plain file where /dev/null was (as root, for every program
// on the machine). Reached here through a link, so that a fault replaces the
// link in the test's own directory and never the device.
TEST(AtomicFile, ADeviceOrPipeInThePlaceIsWrittenAsItIs) {
  TempDir dir;
  fs::path toNull = dir.path() / "null";
  fs::create_symlink("/dev/null", toNull);
  EXPECT_EQ(host::writeFileAtomically(toNull.string(), "abc", 3), "");
  EXPECT_TRUE(fs::is_symlink(toNull));
  EXPECT_TRUE(fs::is_character_file(toNull));
  {
    // A failed run leaves the device where it was.
    host::AtomicFile f(toNull.string());
    ASSERT_EQ(f.create(), "");
    ASSERT_EQ(f.write("abc", 3), "");
    f.discard();
  }
  EXPECT_TRUE(fs::is_symlink(toNull));

  fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // so that the writer's open returns
  ASSERT_GE(reader, 0);
  EXPECT_EQ(host::writeFileAtomically(fifo.string(), "abc", 3), "");
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 3);
  EXPECT_STREQ(got, "abc");
  {
    host::AtomicFile f(fifo.string());
    ASSERT_EQ(f.create(), "");
    ASSERT_EQ(f.write("de", 2), "");
  }  // not committed: a failed run
  EXPECT_EQ(::read(reader, got, sizeof got), 2);
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo)) << "a failed run keeps the FIFO it wrote into";
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"fifo", "null"}));  // no temporary left
}

// Outputs go through links to the file they name: the link stays, and the
// file is rewritten beside itself, keeping its permission bits. A file with
// two names shows the new content under both.
TEST(AtomicFile, WritesThroughLinksKeepingTheFileItsModeAndItsNames) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  fs::create_directory(dir.path() / "links");
  const std::string target = dir.file("real/t.tsv");
  ASSERT_TRUE(testing_support::writeFile(target, {'o', 'l', 'd'}));
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  fs::create_symlink("../real/t.tsv", dir.path() / "links/rel");  // relative to the link's folder
  fs::create_symlink(dir.path() / "links/rel", dir.path() / "links/chain");
  fs::create_symlink("../real/new.tsv", dir.path() / "links/dangling");
  fs::create_hard_link(target, dir.path() / "real/second");
  ASSERT_EQ(host::writeFileAtomically(dir.file("links/chain"), "new", 3), "");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "links/chain"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "links/rel"));
  EXPECT_EQ(readText(target), "new");
  EXPECT_EQ(readText(dir.file("real/second")), "new") << "the other name of the file";
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_EQ(host::writeFileAtomically(dir.file("links/dangling"), "made", 4), "");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "links/dangling"));
  EXPECT_EQ(readText(dir.file("real/new.tsv")), "made");
  EXPECT_EQ(namesIn(dir.path() / "links"), (std::vector<std::string>{"chain", "dangling", "rel"}));
  EXPECT_EQ(namesIn(dir.path() / "real"), (std::vector<std::string>{"new.tsv", "second", "t.tsv"}));

  // A loop of links is refused, and left as it is.
  fs::create_symlink("b", dir.path() / "links/a");
  fs::create_symlink("a", dir.path() / "links/b");
  EXPECT_NE(host::writeFileAtomically(dir.file("links/a"), "x", 1), "");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "links/a"));
}

// A descriptor the process has open on a regular file, named /proc/self/fd/N
// (or reached through a link to that name), is written where it stands:
// renaming a file over the name would leave the descriptor's file empty.
TEST(AtomicFile, AnOpenDescriptorIsWrittenWhereItStands) {
  TempDir dir;
  const std::string file = dir.file("redirected.tsv");
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "head ", 5), 5);
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  fs::create_symlink(name, dir.path() / "out");
  struct stat before;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  ASSERT_EQ(host::writeFileAtomically(dir.file("out"), "one ", 4), "");
  ASSERT_EQ(host::writeFileAtomically(name, "two", 3), "");
  ::close(fd);
  EXPECT_EQ(readText(file), "head one two");
  struct stat after;
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "out"));
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"out", "redirected.tsv"}));
}

// Two writers of one place at once: each has a temporary file of its own,
// both commits succeed and the last one's whole content is what stays.
TEST(AtomicFile, WritersOfOnePlaceEachWriteAWholeFile) {
  TempDir dir;
  const std::string path = dir.file("s.tsv");
  host::AtomicFile a(path), b(path);
  ASSERT_EQ(a.create(), "");
  ASSERT_EQ(b.create(), "");
  EXPECT_NE(a.tempPath(), b.tempPath());
  ASSERT_EQ(a.write("first run", 9), "");
  ASSERT_EQ(b.write("second", 6), "");
  EXPECT_EQ(b.commit(), "");
  EXPECT_EQ(readText(path), "second");
  EXPECT_EQ(a.commit(), "");
  EXPECT_EQ(readText(path), "first run");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"s.tsv"});
  // A temporary file taken away by someone else is told as such.
  host::AtomicFile c(path);
  ASSERT_EQ(c.create(), "");
  ASSERT_EQ(::unlink(c.tempPath().c_str()), 0);
  std::string err = c.commit();
  EXPECT_NE(err.find("was removed by another program"), std::string::npos) << err;
  EXPECT_EQ(readText(path), "first run");
}
