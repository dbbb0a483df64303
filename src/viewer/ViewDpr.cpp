#include "ViewDpr.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocalSocket>
#include <QTimer>

#include "Viewer.h"
#include "ViewerMenu.h"
#include "platform/PrivateFolder.h"
#include "raster/Channel.h"

namespace {

const QString InstanceName = QStringLiteral("TesseraViewer");
const QString DesktopId = QStringLiteral("io.github.tessera.Viewer");
constexpr char AnswerByte = 1;

// Against the working folder, with "." and ".." taken out as written.
std::string AbsolutePath(const std::string& Path) {
  std::error_code Error;
  const std::filesystem::path Absolute = std::filesystem::absolute(Path, Error);
  return Error ? Path : Absolute.lexically_normal().string();
}

}  // namespace

QString RuntimeDirectory() {
  return QFile::decodeName(
      PrivateRuntimeFolder(FolderPlacesFromEnvironment(), "tessera-viewer").c_str());
}

QString TSingleInstance::LockPath(const QString& Directory) {
  return QDir(Directory).filePath(InstanceName);
}

QString TSingleInstance::SocketPath(const QString& Directory) {
  return QDir(Directory).filePath(InstanceName + QStringLiteral(".socket"));
}

TSingleInstance::TSingleInstance(const QString& Directory)
    : FDirectory(Directory), FLock(QFile::encodeName(LockPath(Directory)).toStdString()) {
  FServer.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&FServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
  // Qt gives up listening for good when accept() fails (out of descriptors, say), and says
  // nothing: a look now and then starts it again.
  FWatch.setInterval(RelistenIntervalMs);
  connect(&FWatch, &QTimer::timeout, this, [this] {
    if (!FServer.isListening()) static_cast<void>(StartServer());
  });
}

bool TSingleInstance::TryLock() {
  return FLock.TryLock() != TFileLock::TResult::HeldElsewhere;
}

bool TSingleInstance::Listen() {
  if (!FLock.Held()) return false;
  FWatch.start();
  return StartServer();
}

bool TSingleInstance::StartServer() {
  QLocalServer::removeServer(SocketPath(FDirectory));
  return FServer.listen(SocketPath(FDirectory));
}

void TSingleInstance::Accept() {
  while (QLocalSocket* Connection = FServer.nextPendingConnection()) {
    // Beyond the cap a sender is let go at once, as if nobody listened: connections that
    // never finish cannot use up the descriptors.
    if (FConnections.children().size() >= MaxHandOverConnections) {
      Connection->abort();
      Connection->deleteLater();
      continue;
    }
    Connection->setParent(&FConnections);
    auto Pending = std::make_shared<QByteArray>();
    connect(Connection, &QLocalSocket::readyRead, this,
            [this, Connection, Pending] { Receive(*Connection, *Pending); });
    connect(Connection, &QLocalSocket::disconnected, Connection, &QObject::deleteLater);
    // A sender that never finishes is dropped.
    QTimer::singleShot(HandOverTimeoutMs, Connection, &QLocalSocket::abort);
  }
}

// Takes bytes up to the first zero, at most MaxHandOverBytes of them; whatever follows, and
// anything longer, is ignored. The path is handled once the socket's signal has returned, so
// no handler ever runs inside the socket's own code.
void TSingleInstance::Receive(QLocalSocket& Connection, QByteArray& Pending) {
  Pending += Connection.read(MaxHandOverBytes + 1 - Pending.size());
  const qsizetype End = Pending.indexOf('\0');
  if (End < 0) {
    if (Pending.size() > MaxHandOverBytes) Connection.abort();
    return;
  }
  disconnect(&Connection, &QLocalSocket::readyRead, this, nullptr);
  QTimer::singleShot(0, this, [this, Sender = QPointer<QLocalSocket>(&Connection),
                               Path = Pending.left(End)] {
    Answer(Sender, Path);
  });
}

// The sender waits until the handlers are done. It may have gone meanwhile, and its socket
// with it: only the guard is trusted.
void TSingleInstance::Answer(const QPointer<QLocalSocket>& Sender, const QByteArray& Path) {
  emit PathReceived(Path);
  if (!Sender) return;
  Sender->write(&AnswerByte, 1);
  Sender->flush();
  Sender->disconnectFromServer();
}

bool TSingleInstance::HandOver(const QString& Directory, const QByteArray& Path, int TimeoutMs) {
  QLocalSocket Connection;
  Connection.connectToServer(SocketPath(Directory));
  if (!Connection.waitForConnected(TimeoutMs)) return false;
  QByteArray Message = Path;
  Message.append('\0');
  Connection.write(Message);
  if (!Connection.waitForBytesWritten(TimeoutMs)) return false;
  while (Connection.bytesAvailable() < 1)
    if (!Connection.waitForReadyRead(TimeoutMs)) return false;
  char Reply = 0;
  return Connection.read(&Reply, 1) == 1 && Reply == AnswerByte;
}

void ConnectHandOver(TSingleInstance& Instance, TForm1& Form1) {
  QObject::connect(&Instance, &TSingleInstance::PathReceived, &Form1,
                   [&Form1](const QByteArray& Path) {
                     static_cast<void>(Form1.WMCopyData(Path.toStdString()));
                     Form1.BringToFront();
                   });
}

TViewerServices ViewerServicesFor(const TViewerCommandLine& Options) {
  TViewerServices Services = PlatformServices();
  if (Options.MemoryBudget) Services.MemoryBudget = *Options.MemoryBudget;
  return Services;
}

namespace {

std::vector<std::string> ArgumentsOf(int argc, char* argv[]) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// Whether Qt has yet taken its own options out of the command line.
enum class TQtOptions { StillIn, TakenOut };

// Prints the help, the version or a usage error when the command line asks for one or
// makes one; the exit code then, else nothing. An option it does not know counts only once
// Qt has taken its own options out.
std::optional<int> AnswerAtOnce(const TViewerCommandLine& Options, TQtOptions Qt) {
  using TAction = TViewerCommandLine::TAction;
  switch (Options.Action) {
    case TAction::ShowHelp:
      std::fputs(ViewerHelpText().c_str(), stdout);
      return 0;
    case TAction::ShowVersion:
      std::fputs(ViewerVersionText().c_str(), stdout);
      return 0;
    case TAction::Refuse:
      if (Qt == TQtOptions::StillIn && !Options.UnknownOption.empty()) return {};
      std::fprintf(stderr, "tessera-viewer: %s\nTry 'tessera-viewer --help'.\n",
                   Options.Complaint.c_str());
      return 2;
    case TAction::Run: return {};
  }
  return {};
}

// Both windows, and the hand-over from later starts when there is an instance to listen.
int RunFirstStart(const TViewerCommandLine& Options, TSingleInstance* Instance) {
  TForm1 Form1(ViewerServicesFor(Options));
  Form1.Form2().SetCommandLineFile(Options.File);
  if (Instance) {
    ConnectHandOver(*Instance, Form1);
    if (!Instance->Listen())
      std::fputs("tessera-viewer: cannot listen for later starts; they will end unheard\n",
                 stderr);
  }
  Form1.show();
  Form1.Form2().show();
  QTimer::singleShot(0, &Form1.Form2(), &TForm2::FormActivate);
  return QApplication::exec();
}

}  // namespace

int RunViewer(int argc, char* argv[]) {
  // Answered before Qt starts where possible, so no display is needed.
  const TViewerCommandLine BeforeQt = ParseViewerCommandLine(ArgumentsOf(argc, argv));
  if (const auto Code = AnswerAtOnce(BeforeQt, TQtOptions::StillIn)) return *Code;
  QApplication Application(argc, argv);
  // What desktops match the windows to the launcher and its icon by.
  QGuiApplication::setDesktopFileName(DesktopId);
  QApplication::setWindowIcon(QIcon::fromTheme(DesktopId));
  // Qt has taken its options out; file names stay their own bytes, as decoded text would lose
  // any that are not valid in the locale.
  const TViewerCommandLine Options = ParseViewerCommandLine(ArgumentsOf(argc, argv));
  if (const auto Code = AnswerAtOnce(Options, TQtOptions::TakenOut)) return *Code;
  const QString Directory = RuntimeDirectory();
  if (Directory.isEmpty()) {
    std::fputs("tessera-viewer: no folder of this user's own for the single-instance lock; "
               "running without single instance\n",
               stderr);
    return RunFirstStart(Options, nullptr);
  }
  TSingleInstance Instance(Directory);
  if (!Instance.TryLock()) {
    // The running instance shows the file and comes to the front; this start ends quietly
    // whether or not it could be reached.
    const std::string& File = Options.File;
    static_cast<void>(TSingleInstance::HandOver(
        Directory, QByteArray::fromStdString(File.empty() ? File : AbsolutePath(File))));
    return 0;
  }
  return RunFirstStart(Options, &Instance);
}
