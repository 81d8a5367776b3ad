// An output file that readers see whole or not at all: written beside its target, then renamed over it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cutweave {

// A file that cannot be written; the message is a sentence naming it and the reason.
class OutputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One output on its way to its target.
//
// A target that is a regular file, or does not exist yet, is written under a
// temporary name in the same directory and renamed over the target by
// Commit(), so that a reader sees the old file or the whole new one, never a
// mix or a part; an existing file keeps its permissions. A symbolic link is
// followed and its final target replaced, so the link stays a link. Anything
// else (a device, a FIFO, standard output) cannot be replaced and is written
// to directly. A writer destroyed without Commit() removes its temporary file
// and leaves the target as it was.
class OutputFile {
 public:
  // Opens the way to `target`. Throws OutputFileError naming it when the
  // target is a directory, or its temporary file or the target itself cannot
  // be opened.
  explicit OutputFile(std::string target);

  // Standard output, written directly and never closed.
  static OutputFile StandardOutput();

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Buffers the bytes, writing out whole buffers as they fill. Throws
  // OutputFileError on a write failure.
  void Write(std::string_view bytes);

  // Gives the output the bytes of `durable`, a regular file already made
  // durable that holds exactly `bytes`: hard-linked under the temporary name
  // when it is on the target's file system, so that Commit() has no data to
  // sync again, and written out as by Write() otherwise. Call it instead of
  // any Write(). Throws OutputFileError as Write() does.
  void WriteLinkedTo(const std::string& durable, std::string_view bytes);

  // Writes out what is buffered, makes it durable, closes the file and, for
  // a replaced target, renames the temporary file over it. Throws
  // OutputFileError on any failure, after which the target is untouched
  // (directly written targets keep what already reached them).
  void Commit();

  // Commit(), then makes the rename itself durable by syncing the target's
  // directory, so that after a power loss the name holds the new file.
  void CommitWithDirectory();

  // The target for messages: the path in quotes, or "standard output".
  const std::string& Name() const { return name_; }

 private:
  friend void WriteWholeFile(const std::string& target, std::string_view bytes);

  OutputFile() = default;
  [[noreturn]] void Fail(int error) const;
  void WriteOut(std::string_view bytes);
  void Flush();
  bool LinkInstead(const std::string& durable);

  std::string name_;           // for messages
  std::string target_;         // the path the file ends up under
  std::string temporary_;      // the file written before the rename; empty when written directly
  int note_ = -1;              // the temporary's note, for removal by a signal that ends the process
  int descriptor_ = -1;        // open until Commit()
  bool ownsDescriptor_ = true;  // standard output stays open
  bool synced_ = false;         // the temporary is a link to a file already durable
  std::vector<char> buffer_;   // bytes not yet written out
};

// Writes `bytes` to `target` through an OutputFile and commits it.
void WriteWholeFile(const std::string& target, std::string_view bytes);

// Empties the regular file `target` (following links), or removes it when it
// cannot be emptied, so that no earlier content survives under its name.
// Leaves anything that is not a regular file alone. Reports nothing.
void DiscardOldContent(const std::string& target) noexcept;

}  // namespace cutweave
