/*
 * Checks what ReadInputFile returns for a path, and for standard input when the name is
 * StandardInputName. A result holds either the bytes or a reason for refusing, and the tests
 * compare these. The path cases share one scratch folder filled with files, links and special
 * files. The stream cases swap descriptor 0 for a socket or a folder during the call and put it
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "eventfile/MyStream.h"
#include "platform/InputFile.h"
#include "support/Fifo.h"
#include "support/TempFile.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Pattern(std::size_t Size) {
  std::vector<std::uint8_t> Bytes(Size);
  // The cast wraps modulo 256: index 36 gives 255 and index 37 gives 262, stored as 6.
  for (std::size_t I = 0; I < Size; ++I) Bytes[I] = static_cast<std::uint8_t>(I * 7 + 3);
  return Bytes;
}

void Write(const std::string& Path, const std::vector<std::uint8_t>& Bytes) {
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

// Standard input replaced by Fd for as long as it lives.
class TStandardInput {
public:
  // Takes over Fd: dup2 makes descriptor 0 a second copy of it, so Fd itself can be closed. The
  // duplicate saved beforehand is what the destructor restores.
  explicit TStandardInput(int Fd) : FSaved(::dup(STDIN_FILENO)) {
    ::dup2(Fd, STDIN_FILENO);
    ::close(Fd);
  }
  ~TStandardInput() {
    ::dup2(FSaved, STDIN_FILENO);
    ::close(FSaved);
  }
  // A copy would restore and close the same saved descriptor twice.
  TStandardInput(const TStandardInput&) = delete;
  TStandardInput& operator=(const TStandardInput&) = delete;

private:
  int FSaved;
};

// Reads "-" while a second thread writes Bytes into a stream behind standard input.
TInputFile ReadPiped(const std::vector<std::uint8_t>& Bytes, std::int64_t MaxBytes) {
  int Pipe[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pipe), 0);
  const int WriteEnd = Pipe[1];
  // Needs a thread of its own, since a send may block once the socket buffer is full and nobody
  // reads.
  std::thread Writer([&] {
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
      // MSG_NOSIGNAL turns writing to a closed peer into an error return instead of SIGPIPE. It
      // works on sockets only, hence a socket pair and not a pipe.
      const ssize_t N = ::send(WriteEnd, Bytes.data() + Done, Bytes.size() - Done, MSG_NOSIGNAL);
      if (N <= 0) break;  // the reader stopped early
      Done += static_cast<std::size_t>(N);
    }
    ::close(WriteEnd);
  });
  TInputFile Result;
  {
    // This scope must end before the join: it closes the read end, so a writer still blocked in
    // send gets its error and finishes.
    const TStandardInput Input(Pipe[0]);
    Result = ReadInputFile(StandardInputName, MaxBytes);
  }
  Writer.join();
  return Result;
}

}  // namespace

TEST(InputFile, ReadsRegularFilesWholeAndRefusesEverythingElseWithItsReason) {
  const TempPath Scratch("");
  const std::string Dir = Scratch.Path() + "/";
  fs::create_directory(Dir);
  const std::vector<std::uint8_t> Content = Pattern(100000);
  Write(Dir + "file.vur", Content);
  Write(Dir + "empty.vur", {});
  // With its folder in front, this name is an ordinary path and not standard input.
  Write(Dir + "-", {1, 2, 3});
  Write(Dir + "ten.vur", Pattern(10));
  Write(Dir + "eleven.vur", Pattern(11));
  fs::create_directory(Dir + "folder.vur");
  fs::create_symlink(Dir + "file.vur", Dir + "link.vur");
  fs::create_symlink(Dir + "gone.vur", Dir + "dangling.vur");
  fs::create_symlink(Dir + "loop2.vur", Dir + "loop1.vur");
  fs::create_symlink(Dir + "loop1.vur", Dir + "loop2.vur");
  Write(Dir + "huge.vur", {});
  fs::resize_file(Dir + "huge.vur", Over2GiB);
  const int Socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  const std::string SocketPath = Dir + "socket.vur";
  // Strictly less leaves room for the terminating zero, which the zeroed Address supplies.
  ASSERT_LT(SocketPath.size(), sizeof(Address.sun_path));
  SocketPath.copy(Address.sun_path, SocketPath.size());
  ASSERT_EQ(::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)), 0);
  TFifo Fifo(Dir + "fifo.vur");
  ASSERT_TRUE(Fifo.Made());

  struct TCase {
    const char* Name;
    std::string Path;
    std::int64_t MaxBytes;
    // Empty for a file that is read; otherwise the exact text expected.
    std::string Reason;
    std::vector<std::uint8_t> Bytes;
  };
  const std::int64_t Limit = MaxStreamBytes;
  const TCase Cases[] = {
      {"regular file", Dir + "file.vur", Limit, "", Content},
      {"empty file", Dir + "empty.vur", Limit, "", {}},
      {"a file named -", Dir + "-", Limit, "", {1, 2, 3}},
      {"through a link", Dir + "link.vur", Limit, "", Content},
      {"exactly the limit", Dir + "ten.vur", 10, "", Pattern(10)},
      {"one byte over the limit", Dir + "eleven.vur", 10, "too large", {}},
      {"over 2 GiB", Dir + "huge.vur", Limit, "too large", {}},
      {"missing", Dir + "missing.vur", Limit, "no such file", {}},
      {"under a file", Dir + "file.vur/x.vur", Limit, "no such file", {}},
      {"dangling link", Dir + "dangling.vur", Limit, "no such file", {}},
      {"folder", Dir + "folder.vur", Limit, "is a directory", {}},
      {"FIFO", Fifo.Path(), Limit, "not a regular file", {}},
      {"device", "/dev/null", Limit, "not a regular file", {}},
      {"socket", SocketPath, Limit, "not a regular file", {}},
      {"link loop", Dir + "loop1.vur", Limit, std::generic_category().message(ELOOP), {}},
  };
  for (const TCase& Case : Cases) {
    const TInputFile Input = ReadInputFile(Case.Path, Case.MaxBytes);
    EXPECT_EQ(Input.Reason, Case.Reason) << Case.Name;
    // Read() must be true exactly when there is no reason, and a refused file must hand over no
    // bytes, not even the first 10 of 11.
    EXPECT_EQ(Input.Read(), Case.Reason.empty()) << Case.Name;
    EXPECT_EQ(Input.Bytes, Case.Bytes) << Case.Name;
  }
  Fifo.Done();
  EXPECT_FALSE(Fifo.Rescued()) << "opening the FIFO waited for a writer";
  ::close(Socket);
}

// The superuser reads every file, so as the superuser a child process tries as nobody.
TEST(InputFile, UnreadableFileIsPermissionDenied) {
  const TempFile File(Pattern(5));
  fs::permissions(File.Path(), fs::perms::none);
  const auto Denied = [&] {
    return ReadInputFile(File.Path(), MaxStreamBytes).Reason == "permission denied";
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(Denied());
    return;
  }
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    constexpr uid_t Nobody = 65534;
    // The group goes first, because after setuid the process may no longer change it. The _exit
    // below leaves without running the destructors of objects copied from the parent, File among
    // them.
    const bool Dropped = ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
    ::_exit(Dropped ? (Denied() ? 0 : 1) : 2);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0) << "1: not denied, 2: could not become nobody";
}

TEST(InputFile, StandardInputIsReadAsAStreamUpToTheLimit) {
  const std::vector<std::uint8_t> Long = Pattern(300000);
  const TInputFile Whole = ReadPiped(Long, MaxStreamBytes);
  EXPECT_TRUE(Whole.Read()) << Whole.Reason;
  EXPECT_EQ(Whole.Bytes, Long);

  EXPECT_EQ(ReadPiped({}, MaxStreamBytes).Bytes, std::vector<std::uint8_t>{});
  EXPECT_EQ(ReadPiped(Pattern(10), 10).Bytes, Pattern(10));
  const TInputFile Over = ReadPiped(Pattern(11), 10);
  EXPECT_EQ(Over.Reason, "too large");
  EXPECT_TRUE(Over.Bytes.empty());
  // The reader may stop while the writer is still sending, the case the early break in ReadPiped
  // is for.
  const TInputFile FarOver = ReadPiped(Long, 100000);
  EXPECT_EQ(FarOver.Reason, "too large");

  // A folder given as standard input.
  TInputFile Folder;
  {
    // A directory opens read-only without error, so the refusal has to come from ReadInputFile.
    // Input owns the descriptor from here.
    const TStandardInput Input(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Folder = ReadInputFile(StandardInputName, MaxStreamBytes);
  }
  EXPECT_EQ(Folder.Reason, "is a directory");
}
