#include "platform/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t StreamChunk = std::size_t{1} << 16;

TInputFile Failure(TInputFault Fault, int Error = 0) {
  TInputFile Result;
  Result.Fault = Fault;
  switch (Fault) {
    case TInputFault::None: break;
    case TInputFault::NoSuchFile: Result.Reason = "no such file"; break;
    case TInputFault::PermissionDenied: Result.Reason = "permission denied"; break;
    case TInputFault::IsDirectory: Result.Reason = "is a directory"; break;
    case TInputFault::NotRegularFile: Result.Reason = "not a regular file"; break;
    case TInputFault::TooLarge: Result.Reason = "too large"; break;
    case TInputFault::Other: Result.Reason = std::generic_category().message(Error); break;
  }
  return Result;
}

TInputFault FaultOf(int Error) {
  switch (Error) {
    case ENOENT:
    case ENOTDIR: return TInputFault::NoSuchFile;
    case EACCES:
    case EPERM: return TInputFault::PermissionDenied;
    case EISDIR: return TInputFault::IsDirectory;
    // Special files without a device behind them, and sockets.
    case ENXIO:
    case ENODEV: return TInputFault::NotRegularFile;
    case EFBIG:
    case EOVERFLOW: return TInputFault::TooLarge;
    default: return TInputFault::Other;
  }
}

TInputFile SystemFailure(int Error) { return Failure(FaultOf(Error), Error); }

// Closes the descriptor on every way out.
class TDescriptor {
public:
  explicit TDescriptor(int Fd) : FFd(Fd) {}
  ~TDescriptor() {
    if (FFd >= 0) ::close(FFd);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

// One read into Buffer; a descriptor left non-blocking by someone else is waited for here.
// The count read, 0 at the end, -1 with errno set on failure.
ssize_t ReadSome(int Fd, std::uint8_t* Buffer, std::size_t Size) {
  for (;;) {
    const ssize_t Got = ::read(Fd, Buffer, Size);
    if (Got >= 0) return Got;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd Wait{.fd = Fd, .events = POLLIN, .revents = 0};
    if (::poll(&Wait, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

// Reads until the end or until more than MaxBytes have come; the last chunk read may go one
// chunk past, which is how "too large" is told.
TInputFile ReadStream(int Fd, std::int64_t MaxBytes) {
  TInputFile Result;
  std::size_t Size = 0;
  for (;;) {
    if (static_cast<std::int64_t>(Size) > MaxBytes) return Failure(TInputFault::TooLarge);
    Result.Bytes.resize(Size + StreamChunk);
    const ssize_t Got = ReadSome(Fd, Result.Bytes.data() + Size, StreamChunk);
    if (Got < 0) return SystemFailure(errno);
    if (Got == 0) break;
    Size += static_cast<std::size_t>(Got);
  }
  Result.Bytes.resize(Size);
  return Result;
}

// Reads the Size bytes the file had when opened; a file cut shorter meanwhile gives fewer.
TInputFile ReadRegular(int Fd, std::size_t Size) {
  TInputFile Result;
  Result.Bytes.resize(Size);
  std::size_t Done = 0;
  while (Done < Size) {
    const ssize_t Got = ReadSome(Fd, Result.Bytes.data() + Done, Size - Done);
    if (Got < 0) return SystemFailure(errno);
    if (Got == 0) break;
    Done += static_cast<std::size_t>(Got);
  }
  Result.Bytes.resize(Done);
  return Result;
}

TInputFile ReadNamed(const std::string& Path, std::int64_t MaxBytes) {
  // Without O_NONBLOCK a FIFO would hold the open until a writer came; O_NOCTTY keeps a
  // terminal from becoming ours.
  int Fd = -1;
  do {
    Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (Fd < 0 && errno == EINTR);
  if (Fd < 0) return SystemFailure(errno);
  const TDescriptor File(Fd);
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0) return SystemFailure(errno);
  if (S_ISDIR(Info.st_mode)) return Failure(TInputFault::IsDirectory);
  if (!S_ISREG(Info.st_mode)) return Failure(TInputFault::NotRegularFile);
  if (Info.st_size > MaxBytes) return Failure(TInputFault::TooLarge);
  // A regular file is read as any reader reads it, never by polling.
  ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
  return ReadRegular(Fd, static_cast<std::size_t>(Info.st_size));
}

}  // namespace

TInputFile ReadInputFile(const std::string& Path, std::int64_t MaxBytes) {
  if (Path == StandardInputName) return ReadStream(STDIN_FILENO, MaxBytes);
  return ReadNamed(Path, MaxBytes);
}
