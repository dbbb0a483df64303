#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "ViewerCommandLine.h"
#include "ViewerServices.h"
#include "platform/FileLock.h"

class QLocalSocket;
class TForm1;

// Longest path a running instance takes from a second start, in bytes.
constexpr int MaxHandOverBytes = 32768;
// How long a second start waits for the running instance's answer; that one may be busy
// loading the file.
constexpr int HandOverTimeoutMs = 30000;
// Hand-over connections open at once; a later start beyond them is let go unheard.
constexpr int MaxHandOverConnections = 8;
// How often the running instance checks that it still listens.
constexpr int RelistenIntervalMs = 1000;

// One viewer per user: the first start holds the lock "TesseraViewer" and listens on a local
// socket beside it, in Directory (a folder only the user can reach); a later start hands its
// path over on that socket and ends.
class TSingleInstance : public QObject {
  Q_OBJECT
public:
  explicit TSingleInstance(const QString& Directory);

  // True when this process now holds the lock (or no lock can be had at all, so the
  // program runs alone as it is): it is the first start and should show its windows.
  [[nodiscard]] bool TryLock();
  // Listens for later starts, and keeps listening. Only the lock holder calls it, so only
  // it removes a socket that a crashed instance left behind.
  [[nodiscard]] bool Listen();

  // Sends Path (the file name's own bytes, zero-terminated) to the running instance and
  // waits for its answer. True when it answered 1.
  [[nodiscard]] static bool HandOver(const QString& Directory, const QByteArray& Path,
                                     int TimeoutMs = HandOverTimeoutMs);

  static QString LockPath(const QString& Directory);
  static QString SocketPath(const QString& Directory);

signals:
  // A later start handed this path over; the answer goes back once the handlers return.
  // Emitted from the event loop, never from inside a socket's signal.
  void PathReceived(const QByteArray& Path);

private:
  [[nodiscard]] bool StartServer();
  void Accept();
  void Receive(QLocalSocket& Connection, QByteArray& Pending);
  void Answer(const QPointer<QLocalSocket>& Sender, const QByteArray& Path);

  QString FDirectory;
  TFileLock FLock;
  QLocalServer FServer;
  QTimer FWatch;
  QObject FConnections;  // parent of the open hand-over connections
};

// A folder only the user can reach, where the lock and the socket live; empty when there is
// none, and the program then runs without single instance.
[[nodiscard]] QString RuntimeDirectory();

// What the main window does with a path a later start hands over: plays it like a
// forwarded path and comes to the front.
void ConnectHandOver(TSingleInstance& Instance, TForm1& Form1);

// The platform's services, with the memory budget the command line gives.
[[nodiscard]] TViewerServices ViewerServicesFor(const TViewerCommandLine& Options);

// The program: --help and --version print and end; a second start hands its file (the first
// argument that is not an option) over and ends; the first shows the main window and the
// play-list window and runs until the main window closes.
int RunViewer(int argc, char* argv[]);
