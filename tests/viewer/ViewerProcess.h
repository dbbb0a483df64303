#pragma once

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>

// How a run of the real program ended, and what it wrote.
struct TViewerRun {
  int ExitCode = -1;  // -2: killed after the time was up; -3: ended by a signal
  std::string Out;
  std::string Err;
};

namespace ViewerProcessDetail {

inline void Drain(int Fd, std::string& Into) {
  char Buffer[4096];
  for (ssize_t N; (N = ::read(Fd, Buffer, sizeof Buffer)) > 0;) Into.append(Buffer, N);
}

}  // namespace ViewerProcessDetail

// Runs the real program with its arguments as raw bytes (file names need not be valid text),
// in WorkingDirectory with Runtime as its runtime folder and no display, and waits for it to
// end by itself. This event loop runs meanwhile: a first instance here answers it.
inline TViewerRun RunViewerProcess(const std::string& Runtime, const std::string& WorkingDirectory,
                                   const std::vector<std::string>& Arguments,
                                   int TimeoutMs = 60000) {
  std::vector<std::string> Environment;
  for (char** Entry = environ; *Entry; ++Entry) {
    const std::string Variable = *Entry;
    if (!Variable.starts_with("XDG_RUNTIME_DIR=") && !Variable.starts_with("QT_QPA_PLATFORM="))
      Environment.push_back(Variable);
  }
  Environment.push_back("XDG_RUNTIME_DIR=" + Runtime);
  Environment.push_back("QT_QPA_PLATFORM=offscreen");
  std::string Program = TESSERA_VIEWER_BINARY;
  std::vector<char*> Argv{Program.data()};
  std::vector<std::string> Copies = Arguments;
  for (std::string& Argument : Copies) Argv.push_back(Argument.data());
  Argv.push_back(nullptr);
  std::vector<char*> Envp;
  for (std::string& Variable : Environment) Envp.push_back(Variable.data());
  Envp.push_back(nullptr);

  TViewerRun Run;
  int Out[2];
  int Err[2];
  if (::pipe2(Out, O_CLOEXEC) != 0 || ::pipe2(Err, O_CLOEXEC) != 0) return Run;
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::dup2(Out[1], STDOUT_FILENO);
    ::dup2(Err[1], STDERR_FILENO);
    if (::chdir(WorkingDirectory.c_str()) == 0) ::execve(Argv[0], Argv.data(), Envp.data());
    ::_exit(127);
  }
  ::close(Out[1]);
  ::close(Err[1]);
  for (const int Fd : {Out[0], Err[0]}) ::fcntl(Fd, F_SETFL, O_NONBLOCK);
  int Status = 0;
  bool Ended = Child > 0 && QTest::qWaitFor([&] {
    ViewerProcessDetail::Drain(Out[0], Run.Out);
    ViewerProcessDetail::Drain(Err[0], Run.Err);
    return ::waitpid(Child, &Status, WNOHANG) == Child;
  }, TimeoutMs);
  if (!Ended && Child > 0) {
    ::kill(Child, SIGKILL);
    ::waitpid(Child, &Status, 0);
  }
  ViewerProcessDetail::Drain(Out[0], Run.Out);
  ViewerProcessDetail::Drain(Err[0], Run.Err);
  ::close(Out[0]);
  ::close(Err[0]);
  if (!Ended) Run.ExitCode = -2;
  else Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -3;
  return Run;
}
