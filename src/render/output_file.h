// Where a picture goes. A regular file (or a new one) is written under a temporary
// name beside its final one, ".NAME.vortex-render-XXXXXX" (mode 0600), and renamed
// into place only when complete, keeping the mode of the file it replaces: a write
// that fails, or a renderer stopped by SIGINT, SIGTERM or SIGHUP, leaves no partial
// picture behind, and the leftovers of one killed outright go with the next run in
// that folder once they are old; nothing else there is touched. Only a regular file
// is ever written: a device, FIFO or socket at the path, or at the end of a link,
// is refused and stays as it was. A link is followed only as for the settings file
// (core/followed_link.h), and the file it leads to is replaced in its own folder.
// "-" is standard output, whatever it is.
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
  void OpenTemporary(const std::string& folder, unsigned int mode);

  std::string file_;
  std::string final_;      // where the picture lands: file_, its links followed
  std::string temporary_;  // empty for standard output
  unsigned int mode_ = 0;  // of the replaced file, or what a new file gets
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace vortex
