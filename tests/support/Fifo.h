#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO for tests that must not wait on one. Should the code under test block in open() or
// read(), a writer comes after a while and leaves at once, which ends the wait with an empty
// stream; Rescued() then tells the test that it had blocked.
class TFifo {
public:
  explicit TFifo(std::string Path) : FPath(std::move(Path)) {
    FMade = ::mkfifo(FPath.c_str(), 0600) == 0;
    FWriter = std::thread([this] {
      const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (!FDone && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Open for writing succeeds only while someone has the FIFO open for reading.
      while (!FDone) {
        const int Fd = ::open(FPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (Fd >= 0) {
          FRescued = true;
          ::close(Fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~TFifo() {
    Done();
    ::unlink(FPath.c_str());
  }
  TFifo(const TFifo&) = delete;
  TFifo& operator=(const TFifo&) = delete;

  bool Made() const { return FMade; }
  const std::string& Path() const { return FPath; }
  // Ends the watch; call it once the code under test has returned.
  void Done() {
    FDone = true;
    if (FWriter.joinable()) FWriter.join();
  }
  bool Rescued() const { return FRescued; }

private:
  std::string FPath;
  bool FMade = false;
  std::atomic<bool> FDone{false};
  std::atomic<bool> FRescued{false};
  std::thread FWriter;
};
