// Where a picture goes. A regular file (or a new one) is written under a temporary
// name beside its final one, ".NAME.vortex-render-XXXXXX" (mode 0600), and renamed
// into place only when complete, keeping the mode of the file it replaces: a write
// that fails, or a renderer stopped by SIGINT, SIGTERM or SIGHUP, leaves no partial
// picture behind, and the leftovers of one killed outright go with the next run in
// that folder once they are old; nothing else there is touched. Anything else that is
// already there (a device, a FIFO, a socket, a link such as /dev/stdout) is written
// straight into and never replaced; a link is followed only as the kernel's
// protected_symlinks would in a shared sticky folder, and to a file only when the link
// and the file are the user's. "-" is standard output.
#pragma once

#include <string>

namespace vortex {

class OutputFile {
 public:
  // Throws std::runtime_error naming the file and the reason.
  explicit OutputFile(const std::string& file);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The open file; after TakeDescriptor() the taker closes it.
  int Descriptor() const { return fd_; }
  int TakeDescriptor();
  // Gives a replaced file its final name and mode. Throws on failure.
  void Commit();
  // Throws "cannot write FILE: reason" for the final file's name.
  [[noreturn]] void Fail(const std::string& reason) const;

 private:
  void OpenStream();
  void OpenTemporary(const std::string& folder, unsigned int mode);

  std::string file_;
  std::string temporary_;  // empty when streaming
  unsigned int mode_ = 0;  // of the replaced file, or what a new file gets
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace vortex
