// An output file written under a temporary name beside its final one and renamed
// into place only when complete: a write that fails, or a renderer that is stopped,
// leaves no partial picture behind.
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

  // The open temporary file; after TakeDescriptor() the taker closes it.
  int Descriptor() const { return fd_; }
  int TakeDescriptor();
  // Gives the file its final name and the usual permissions. Throws on failure.
  void Commit();
  // Throws "cannot write FILE: reason" for the final file's name.
  [[noreturn]] void Fail(const std::string& reason) const;

 private:
  std::string file_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace vortex
