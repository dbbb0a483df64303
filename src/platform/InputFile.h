#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Why an input could not be read.
enum class TInputFault : std::uint8_t {
  None,
  NoSuchFile,
  PermissionDenied,
  IsDirectory,
  NotRegularFile,  // a FIFO, a device, a socket: never read, so never waited for
  TooLarge,
  Other,  // any other failure of the system; Reason gives its text
};

// The whole content of one input, or why there is none.
struct TInputFile {
  TInputFault Fault = TInputFault::None;
  // Empty when read; else "no such file", "permission denied", "is a directory",
  // "not a regular file", "too large" or the system's own text.
  std::string Reason;
  std::vector<std::uint8_t> Bytes;

  bool Read() const { return Fault == TInputFault::None; }
};

// The name that stands for standard input.
inline const std::string StandardInputName = "-";

// The one rule for inputs. A named path is opened without waiting and judged by the opened
// file itself, so what is read is what was checked: only a regular file of at most MaxBytes
// is read, whole. StandardInputName reads standard input as a stream, up to MaxBytes.
// Recordings are read up to the longest stream the core holds (MaxStreamBytes).
[[nodiscard]] TInputFile ReadInputFile(const std::string& Path, std::int64_t MaxBytes);
