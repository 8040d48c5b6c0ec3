// Where vortex-render's pictures go: a regular file is replaced whole, keeping its
// mode; what is not one (a device, a FIFO, a socket), at the path or at the end of a
// link, is refused and stays what it was; standard output is "-"; a stopped or killed
// renderer leaves no partial file for long; a link another user planted is not
// followed.
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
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

// What the render made of `out`: empty when it succeeded, else the failure.
std::string FailureOf(const fs::path& settings, const char* option, const std::string& out) {
  try {
    Render(settings, option, out);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

// A picture written into a device would land on a disk (/dev/sda, /dev/loop0) or a
// terminal. Nodes made in the test's own folder stand for /dev/null, /dev/full and a
// disk; the disk's number is one no driver has, so that nothing could be written even
// if the render opened it.
TEST_F(RenderOutputTest, ADeviceIsNeitherWrittenIntoNorReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  const fs::path out = folder_.Path() / "device";
  const struct {
    const char* name;
    mode_t kind;
    dev_t device;
  } cases[] = {{"/dev/null", S_IFCHR, makedev(1, 3)},
               {"/dev/full", S_IFCHR, makedev(1, 7)},
               {"a disk", S_IFBLK, makedev(254, 250)}};
  for (const auto& c : cases) {
    for (const char* option : {"--out", "--gif"}) {
      fs::remove(out);
      ASSERT_EQ(mknod(out.c_str(), c.kind | 0666, c.device), 0) << SystemReason(errno);
      EXPECT_EQ(FailureOf(settings_, option, out.string()),
                "cannot write " + out.string() + ": it is not a regular file")
          << c.name << " " << option;
      struct stat info {};
      ASSERT_EQ(lstat(out.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & S_IFMT, c.kind) << c.name << " " << option << ": replaced";
      EXPECT_EQ(info.st_rdev, c.device) << c.name << " " << option;
      EXPECT_EQ(Names(folder_.Path()), (std::set<std::string>{"VortexS.txt", "device"}))
          << c.name << " " << option << ": a partial file is left";
    }
  }
}

// Whoever reads a FIFO or a socket is not the renderer's to choose: a reader already
// there gets nothing, and the FIFO or socket stays.
TEST_F(RenderOutputTest, AFifoOrASocketIsNeitherWrittenIntoNorReplaced) {
  const fs::path pipe = folder_.Path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  const fs::path socketFile = folder_.Path() / "socket";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketFile.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketFile.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const fs::path& out : {pipe, socketFile}) {
    for (const char* option : {"--out", "--gif"}) {
      EXPECT_EQ(FailureOf(settings_, option, out.string()),
                "cannot write " + out.string() + ": it is not a regular file")
          << out << " " << option;
    }
  }
  EXPECT_EQ(ReadAll(reader), "") << "the FIFO's reader got bytes";
  close(reader);
  close(listener);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(socketFile)));
  EXPECT_EQ(Names(folder_.Path()), (std::set<std::string>{"VortexS.txt", "pipe", "socket"}));
}

// "-", with standard output a pipe, as in `vortex-render ... | display`. /dev/stdout
// is a link to that pipe, and so refused (a link of root's, for other users): nothing
// reaches the pipe through it. The child ends with 3 when refused for that reason.
TEST_F(RenderOutputTest, StandardOutputIsDashAndTakesThePictureThroughAPipe) {
  const struct {
    const char* out;
    std::string refusal;  // empty when written
  } cases[] = {
      {"-", ""},
      {"/dev/stdout", geteuid() == 0 ? "it is a link to something that is not a file"
                                     : "it is a link of another user's, which is not followed"}};
  for (const auto& c : cases) {
    for (const char* option : {"--out", "--gif"}) {
      int pipeFds[2];
      ASSERT_EQ(pipe(pipeFds), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        const std::string failure = FailureOf(settings_, option, c.out);
        _exit(failure.empty()                                                      ? 0
              : failure == "cannot write " + std::string(c.out) + ": " + c.refusal ? 3
                                                                                   : 4);
      }
      close(pipeFds[1]);
      const std::string bytes = ReadAll(pipeFds[0]);
      close(pipeFds[0]);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << c.out << " " << option;
      EXPECT_EQ(WEXITSTATUS(status), c.refusal.empty() ? 0 : 3) << c.out << " " << option;
      if (c.refusal.empty())
        EXPECT_TRUE(IsPicture(bytes, option, 40)) << c.out << " " << option;
      else
        EXPECT_EQ(bytes, "") << c.out << " " << option;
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
        writing = writing || (name.rfind(".run.gif.vortex-render-", 0) == 0 &&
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
// render into that folder: only its own partial files (its name, mode 0600, one link,
// the user's), only old ones, only unlocked ones. The user's own files that merely
// look like one stay.
TEST_F(RenderOutputTest, OnlyOldUnlockedLeftoversOfARendererGoWithTheNextRender) {
  const struct {
    const char* name;
    int ageSeconds;
    mode_t mode;
    bool removed;
  } cases[] = {
      {".frame.png.vortex-render-dead01", 3600, 0600, true},
      {".other.gif.vortex-render-dead02", 3600, 0600, true},
      {".frame.png.vortex-render-young1", 10, 0600, false},
      {".frame.png.vortex-render-toolong", 3600, 0600, false},  // not a partial file's name
      {"frame.png.vortex-render-abcdef", 3600, 0600, false},    // nor this: no leading dot
      {".frame.png.vortex-render-shared", 3600, 0644, false},   // not as mkstemp makes them
      {".thesis.tex.partial-draft1", 1200, 0600, false},        // the user's own draft
      {".thesis.tex.partial-draft2", 1200, 0644, false},
      {".frame.png.vortex-render-linked", 3600, 0600, false},  // has a second name
      {".frame.png.vortex-render-live01", 3600, 0600, false},  // locked: a live renderer's
      {".frame.png.vortex-render-other1", 3600, 0600, false},  // another user's
  };
  std::set<std::string> expected = {"VortexS.txt", "frame.png", "second-name"};
  for (const auto& c : cases) {
    const fs::path file = folder_.Path() / c.name;
    WriteFile(file, "part of a picture");
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    const timeval then[2] = {{time(nullptr) - c.ageSeconds, 0}, {time(nullptr) - c.ageSeconds, 0}};
    EXPECT_EQ(utimes(file.c_str(), then), 0);
    if (!c.removed) expected.insert(c.name);
  }
  const fs::path folder = folder_.Path();
  fs::create_hard_link(folder / ".frame.png.vortex-render-linked", folder / "second-name");
  ASSERT_EQ(chown((folder / ".frame.png.vortex-render-other1").c_str(), 65534, 65534), 0);
  const int lock = open((folder / ".frame.png.vortex-render-live01").c_str(), O_RDONLY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);  // a live writer in another process

  Render(settings_, "--out", (folder / "frame.png").string());
  close(lock);
  EXPECT_EQ(Names(folder), expected);
}

// A link at --out is followed only when it and the file it leads to are the user's
// (root's for root), and then only into a regular file, which is replaced in its own
// folder. Root renders into a user's folder that their group may write to (mode
// 2775), where another member of the group planted links: to a file of root's, to a
// device, to a FIFO. The render fails naming the reason; what the link leads to is
// as it was.
TEST_F(RenderOutputTest, APlantedLinkIsNeverWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "planting other users' links takes root";
  const uid_t user = 65534, groupMate = 65533;
  const fs::path shared = folder_.Path() / "shared";
  const fs::path users = folder_.Path() / "users";
  fs::create_directories(shared);
  fs::create_directories(users);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(chown(users.c_str(), user, 100), 0);
  ASSERT_EQ(chmod(users.c_str(), 02775), 0);
  const fs::path important = folder_.Path() / "important.txt";
  const fs::path othersFile = users / "others.txt";
  const fs::path pipe = folder_.Path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  const fs::path device = folder_.Path() / "null";  // stands for /dev/loop0
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << SystemReason(errno);
  const std::string othersLink = "it is a link of another user's, which is not followed";
  const std::string notAFile = "it is a link to something that is not a file";
  const struct {
    fs::path link;
    fs::path target;
    uid_t linkOwner;
    std::string reason;  // empty when followed
  } cases[] = {
      {shared / "rain.png", important, user, othersLink},
      {shared / "fifo.png", pipe, user, othersLink},
      {users / "rain.png", important, groupMate, othersLink},
      {users / "out.png", device, groupMate, othersLink},
      {users / "pipe.png", pipe, groupMate, othersLink},
      {users / "theirs.png", othersFile, 0,
       "it is a link to a file of another user's, which is not followed"},
      {users / "null.png", device, 0, notAFile},
      {users / "fifo.png", pipe, 0, notAFile},
      {shared / "mine.png", important, 0, ""},
      {users / "mine.png", important, 0, ""},
  };
  for (const auto& c : cases) {
    WriteFile(important, "my words");
    WriteFile(othersFile, "their words");
    ASSERT_EQ(chown(othersFile.c_str(), user, user), 0);
    fs::create_symlink(c.target, c.link);
    ASSERT_EQ(lchown(c.link.c_str(), c.linkOwner, c.linkOwner), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    const bool isFile = c.target != pipe && c.target != device;
    const std::string before = isFile ? ReadFile(c.target) : "";
    EXPECT_EQ(FailureOf(settings_, "--out", c.link.string()),
              c.reason.empty() ? "" : "cannot write " + c.link.string() + ": " + c.reason)
        << c.link;
    const std::string through = c.target == pipe ? ReadAll(reader)
                                : isFile         ? ReadFile(c.target)
                                                 : "";
    close(reader);
    if (!c.reason.empty())
      EXPECT_EQ(through, before) << c.link << ": written through";
    else
      EXPECT_TRUE(IsPicture(through, "--out", 40)) << c.link;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.link))) << c.link;
  }
  struct stat info {};
  ASSERT_EQ(lstat(device.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 3)) << "the device was replaced";
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe))) << "the FIFO was replaced";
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
