// Where vortex-render's pictures go: a regular file is replaced whole, keeping its
// mode; what is not one (a device, a FIFO, standard output) is written into and stays
// what it was; a stopped or killed renderer leaves no partial file for long.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "core/failure_reason.h"
#include "render/render_options.h"
#include "render/render_run.h"
#include "temp_folder.h"

namespace vortex {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// A small picture of the rain to `out`, with the option that names its kind.
void Render(const fs::path& settings, const char* option, const std::string& out,
            const char* size = "40x30", const char* steps = "5") {
  RunRender(ParseRenderOptions({"--settings", settings.string(), "--seed", "1", "--size", size,
                                "--steps", steps, option, out}));
}

// Whether the bytes are a picture of that kind and width.
bool IsPicture(const std::string& bytes, const char* option, int width) {
  if (std::strcmp(option, "--gif") == 0) {
    return bytes.size() > 10 && bytes.compare(0, 6, "GIF89a") == 0 &&
           (static_cast<unsigned char>(bytes[6]) | static_cast<unsigned char>(bytes[7]) << 8) ==
               width;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const bool read = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
  png_image_free(&image);
  return read && static_cast<int>(image.width) == width;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  return bytes;
}

mode_t Mode(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
  return info.st_mode & 07777;
}

class RenderOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(settings_, "6,1000,1000,1.24,5\r\n"); }
  TempFolder folder_;
  const fs::path settings_ = folder_.Path() / "VortexS.txt";
};

// Nodes made in the test's own folder stand for /dev/null and /dev/full.
TEST_F(RenderOutputTest, ADeviceIsWrittenIntoNeverReplaced) {
  const fs::path out = folder_.Path() / "device";
  const struct {
    const char* name;
    dev_t device;
    std::string failure;  // empty when the picture goes through
  } cases[] = {{"/dev/null", makedev(1, 3), ""},
               {"/dev/full", makedev(1, 7), "cannot write " + out.string() + ": the disk is full"}};
  if (geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  for (const auto& c : cases) {
    for (const char* option : {"--out", "--gif"}) {
      fs::remove(out);
      ASSERT_EQ(mknod(out.c_str(), S_IFCHR | 0666, c.device), 0) << SystemReason(errno);
      std::string failure;
      try {
        Render(settings_, option, out.string());
      } catch (const std::runtime_error& error) {
        failure = error.what();
      }
      EXPECT_EQ(failure, c.failure) << c.name << " " << option;
      struct stat info {};
      ASSERT_EQ(lstat(out.c_str(), &info), 0);
      EXPECT_TRUE(S_ISCHR(info.st_mode)) << c.name << " " << option << ": replaced";
      EXPECT_EQ(info.st_rdev, c.device) << c.name << " " << option;
      EXPECT_EQ(Names(folder_.Path()), (std::set<std::string>{"VortexS.txt", "device"}))
          << c.name << " " << option << ": a partial file is left";
    }
  }
}

// The reader is there before the renderer opens the FIFO, and the small picture fits
// in the pipe, so nothing waits.
TEST_F(RenderOutputTest, AFifoWithAReaderGetsThePicture) {
  const fs::path out = folder_.Path() / "pipe";
  for (const char* option : {"--out", "--gif"}) {
    fs::remove(out);
    ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
    const int reader = open(out.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Render(settings_, option, out.string());
    EXPECT_TRUE(IsPicture(ReadAll(reader), option, 40)) << option;
    close(reader);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(out))) << option << ": replaced";
    EXPECT_EQ(Names(folder_.Path()), (std::set<std::string>{"VortexS.txt", "pipe"})) << option;
  }
}

// "-" and /dev/stdout, with standard output a pipe, as in `vortex-render ... | display`.
TEST_F(RenderOutputTest, StandardOutputTakesThePictureThroughAPipe) {
  for (const char* out : {"-", "/dev/stdout"}) {
    for (const char* option : {"--out", "--gif"}) {
      int pipeFds[2];
      ASSERT_EQ(pipe(pipeFds), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        try {
          Render(settings_, option, out);
        } catch (...) {
          _exit(3);
        }
        _exit(0);
      }
      close(pipeFds[1]);
      const std::string bytes = ReadAll(pipeFds[0]);
      close(pipeFds[0]);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << " " << option;
      EXPECT_TRUE(IsPicture(bytes, option, 40)) << out << " " << option;
    }
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("/dev/stdout")));
  EXPECT_EQ(Names(folder_.Path()), std::set<std::string>{"VortexS.txt"});
}

TEST_F(RenderOutputTest, ARenderStoppedBySignalLeavesNoPartialFile) {
  const fs::path out = folder_.Path() / "run.gif";
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {  // long enough to be stopped part way
        Render(settings_, "--gif", out.string(), "800x600", "100000");
      } catch (...) {
      }
      _exit(3);
    }
    // Stopped once its partial file is there and being written.
    bool writing = false;
    for (int wait = 0; wait < 1000 && !writing; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (const std::string& name : Names(folder_.Path()))
        writing = writing || (name.rfind(".run.gif.partial-", 0) == 0 &&
                              fs::file_size(folder_.Path() / name) > 0);
    }
    kill(child, number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(writing) << strsignal(number);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number)
        << strsignal(number) << ": status " << status;
    EXPECT_EQ(Names(folder_.Path()), std::set<std::string>{"VortexS.txt"}) << strsignal(number);
  }
}

// What a renderer killed outright (SIGKILL, a power cut) left goes with the next
// render into that folder: only partial files, only old ones, only unlocked ones,
// only the user's own.
TEST_F(RenderOutputTest, OldUnlockedLeftoversGoWithTheNextRender) {
  const auto plant = [&](const char* name, int ageSeconds) {
    const fs::path file = folder_.Path() / name;
    WriteFile(file, "part of a picture");
    const timeval then[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
    EXPECT_EQ(utimes(file.c_str(), then), 0);
    return file;
  };
  plant(".frame.png.partial-dead01", 3600);
  plant(".other.gif.partial-dead02", 3600);
  plant(".frame.png.partial-young1", 10);
  plant(".frame.png.partial-toolong", 3600);  // not a partial file's name
  plant("frame.png.partial-abcdef", 3600);    // nor this: no leading dot
  const fs::path live = plant(".frame.png.partial-live01", 3600);
  const fs::path others = plant(".frame.png.partial-other1", 3600);
  ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
  const int lock = open(live.c_str(), O_RDONLY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);  // a live writer in another process

  Render(settings_, "--out", (folder_.Path() / "frame.png").string());
  close(lock);
  EXPECT_EQ(Names(folder_.Path()),
            (std::set<std::string>{"VortexS.txt", "frame.png", ".frame.png.partial-young1",
                                   ".frame.png.partial-toolong", "frame.png.partial-abcdef",
                                   ".frame.png.partial-live01", ".frame.png.partial-other1"}));
}

TEST_F(RenderOutputTest, AReRenderedPictureKeepsItsMode) {
  const fs::path out = folder_.Path() / "frame.png";
  for (mode_t mode : {0600, 0640, 0664}) {
    Render(settings_, "--out", out.string());
    ASSERT_EQ(chmod(out.c_str(), mode), 0);
    Render(settings_, "--out", out.string());
    EXPECT_EQ(Mode(out), mode);
  }
}

}  // namespace
}  // namespace vortex
