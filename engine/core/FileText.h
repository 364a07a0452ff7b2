#pragma once
// Reading outside input whole, within a size limit: content files, input scripts, recordings.
// A file past the limit is refused from its size before any of it is read, so a huge input costs
// neither the memory nor the time of reading it.

#include <cstddef>
#include <istream>
#include <string>

namespace engine {

/// Reads the regular file `path` into `text` when it holds at most `maxBytes` bytes. Otherwise
/// returns false with `error` set to one line without the file's name, saying what is wrong:
/// "cannot read it: No such file or directory", "it is a folder, not a file", "it holds 40.0 MB;
/// at most 16.0 MB is read".
[[nodiscard]] bool ReadFileText(const std::string& path, size_t maxBytes, std::string& text, std::string& error);

/// Reads `in` to its end into `text` when it holds at most `maxBytes` bytes; reading stops at the
/// first byte past the limit. Errors as ReadFileText.
[[nodiscard]] bool ReadStreamText(std::istream& in, size_t maxBytes, std::string& text, std::string& error);

/// A byte count for messages: "512 bytes", "1.5 KB", "40.0 MB" (1 KB = 1024 bytes).
std::string ByteSize(unsigned long long bytes);

/// A piece of outside input for an error message: `text` itself when short, else its first
/// `maxChars` bytes followed by "..." and its length, so that a huge token never floods the output.
std::string ShortQuote(std::string_view text, size_t maxChars = 40);

}  // namespace engine
