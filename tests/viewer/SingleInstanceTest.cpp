#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include "ViewerHarness.h"
#include "ViewerProcess.h"
#include "viewer/ViewDpr.h"

namespace {

// A first instance of our own in a private runtime directory, recording what it is handed.
class TFirstInstance {
public:
  TFirstInstance() : Instance(Runtime.path()) {
    QObject::connect(&Instance, &TSingleInstance::PathReceived,
                     [this](const QByteArray& Path) { Received.push_back(Path.toStdString()); });
  }

  QTemporaryDir Runtime;
  TSingleInstance Instance;
  std::vector<std::string> Received;
};

// The real program as a second start: its exit code once it has ended by itself.
int RunSecondStart(const QString& Runtime, const QString& WorkingDirectory,
                   const std::vector<std::string>& Arguments) {
  return RunViewerProcess(Runtime.toStdString(), WorkingDirectory.toStdString(), Arguments)
      .ExitCode;
}

// Sends raw bytes to the instance and returns what came back before it hung up.
QByteArray SendRaw(const QString& Runtime, const QByteArray& Bytes) {
  QLocalSocket Connection;
  Connection.connectToServer(TSingleInstance::SocketPath(Runtime));
  if (!Connection.waitForConnected(5000)) return "no connection";
  Connection.write(Bytes);
  QByteArray Reply;
  const bool Ended = QTest::qWaitFor([&] {
    Reply += Connection.readAll();
    return Connection.state() == QLocalSocket::UnconnectedState;
  }, 10000);
  return Ended ? Reply + Connection.readAll() : QByteArray("still connected");
}

}  // namespace

TEST(SingleInstance, OnlyTheFirstGetsTheLock) {
  TFirstInstance First;
  ASSERT_TRUE(First.Instance.TryLock());
  ASSERT_TRUE(First.Instance.Listen());
  TSingleInstance Later(First.Runtime.path());
  EXPECT_FALSE(Later.TryLock());
  EXPECT_FALSE(Later.Listen());
  EXPECT_TRUE(QFile::exists(TSingleInstance::SocketPath(First.Runtime.path())));
  EXPECT_EQ(QFileInfo(TSingleInstance::LockPath(First.Runtime.path())).fileName(), "TesseraViewer");
}

TEST(SingleInstance, SecondStartHandsItsFirstArgumentOverAsAnAbsolutePathAndEnds) {
  TFirstInstance First;
  ASSERT_TRUE(First.Instance.TryLock());
  ASSERT_TRUE(First.Instance.Listen());
  QTemporaryDir Work;
  const std::string Folder = Work.path().toStdString() + "/";
  // The name's own bytes go over, valid text or not.
  for (const std::string Name : {"録画 1.vur", "latin\351.vur", "./sub/../x.vur"}) {
    EXPECT_EQ(RunSecondStart(First.Runtime.path(), Work.path(), {Name, "ignored.vur"}), 0);
    ASSERT_FALSE(First.Received.empty()) << Name;
    EXPECT_EQ(First.Received.back(), Folder + (Name[0] == '.' ? "x.vur" : Name));
  }
  EXPECT_EQ(RunSecondStart(First.Runtime.path(), Work.path(), {"/abs/latin\351.vur"}), 0);
  EXPECT_EQ(First.Received.back(), "/abs/latin\351.vur");
  // The file is the first argument that is not an option; one named like an option comes
  // after "--" or with its folder.
  EXPECT_EQ(RunSecondStart(First.Runtime.path(), Work.path(), {"--memory-limit", "64", "m.vur"}), 0);
  EXPECT_EQ(First.Received.back(), Folder + "m.vur");
  EXPECT_EQ(RunSecondStart(First.Runtime.path(), Work.path(), {"./--help"}), 0);
  EXPECT_EQ(First.Received.back(), Folder + "--help");
  EXPECT_EQ(RunSecondStart(First.Runtime.path(), Work.path(), {"--", "--version"}), 0);
  EXPECT_EQ(First.Received.back(), Folder + "--version");
  // Qt's own options are Qt's.
  EXPECT_EQ(RunSecondStart(First.Runtime.path(), Work.path(), {"-platform", "offscreen", "q.vur"}), 0);
  EXPECT_EQ(First.Received.back(), Folder + "q.vur");

  // Without an argument it only brings the running one to the front.
  EXPECT_EQ(RunSecondStart(First.Runtime.path(), Work.path(), {}), 0);
  EXPECT_EQ(First.Received.size(), 9u);
  EXPECT_EQ(First.Received.back(), "");
}

TEST(SingleInstance, OnePathPerConnectionIsTakenAndAnswered) {
  TFirstInstance First;
  ASSERT_TRUE(First.Instance.TryLock());
  ASSERT_TRUE(First.Instance.Listen());
  const QString Runtime = First.Runtime.path();
  EXPECT_EQ(SendRaw(Runtime, QByteArray("/a/b.vur\0/c/d.vur\0", 18)), QByteArray(1, '\1'));
  EXPECT_EQ(First.Received, std::vector<std::string>{"/a/b.vur"});
  // Too long without its end: dropped unanswered.
  EXPECT_EQ(SendRaw(Runtime, QByteArray(MaxHandOverBytes + 10, 'x')), QByteArray());
  EXPECT_EQ(First.Received.size(), 1u);
  // The longest path that fits is still taken.
  QByteArray Longest(MaxHandOverBytes, 'y');
  Longest.append('\0');
  EXPECT_EQ(SendRaw(Runtime, Longest), QByteArray(1, '\1'));
  ASSERT_EQ(First.Received.size(), 2u);
  EXPECT_EQ(First.Received.back().size(), std::size_t{MaxHandOverBytes});
}

TEST(SingleInstance, HandOverFailsQuietlyWhenNobodyListens) {
  QTemporaryDir Runtime;
  EXPECT_FALSE(TSingleInstance::HandOver(Runtime.path(), "/x.vur", 1000));
}

TEST(SingleInstance, OnlyTheLockHolderRemovesAStaleSocket) {
  QTemporaryDir Runtime;
  const QString Socket = TSingleInstance::SocketPath(Runtime.path());
  {
    QFile Stale(Socket);
    ASSERT_TRUE(Stale.open(QIODevice::WriteOnly));
  }
  TSingleInstance Holder(Runtime.path());
  TSingleInstance Other(Runtime.path());
  EXPECT_FALSE(Other.Listen());
  EXPECT_TRUE(QFile::exists(Socket));
  ASSERT_TRUE(Holder.TryLock());
  ASSERT_TRUE(Holder.Listen());
  EXPECT_FALSE(Other.TryLock());
  EXPECT_FALSE(Other.Listen());
  std::vector<QByteArray> Received;
  QObject::connect(&Holder, &TSingleInstance::PathReceived,
                   [&](const QByteArray& Path) { Received.push_back(Path); });
  QByteArray Message("/z.vur");
  Message.append('\0');
  EXPECT_EQ(SendRaw(Runtime.path(), Message), QByteArray(1, '\1'));
  EXPECT_EQ(Received, std::vector<QByteArray>{"/z.vur"});
}

// A second start handing over a broken file has its answer before the box comes, so it may
// leave while the box is open; its socket going away under the box's loop harms nothing.
TEST(SingleInstance, SenderLeavingWhileTheBrokenFileBoxIsOpenWasAnsweredFirst) {
  TViewerHarness H;
  TFirstInstance First;
  ASSERT_TRUE(First.Instance.TryLock());
  ASSERT_TRUE(First.Instance.Listen());
  ConnectHandOver(First.Instance, H.Form1);
  TEventWriter W;
  W.CanvasSetUp(30, 20).Code(7).End();
  const std::string File = H.Save("broken.vur", W);

  QLocalSocket Sender;
  Sender.connectToServer(TSingleInstance::SocketPath(First.Runtime.path()));
  ASSERT_TRUE(Sender.waitForConnected(5000));
  bool AnsweredFirst = false;
  H.WhileErrorShown = [&] {
    AnsweredFirst = QTest::qWaitFor([&] { return Sender.bytesAvailable() > 0; }, 2000) &&
                    Sender.read(1) == QByteArray(1, '\1');
    Sender.abort();
    QTest::qWait(200);
  };
  QByteArray Message = QByteArray::fromStdString(File);
  Message.append('\0');
  Sender.write(Message);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !H.Errors.empty(); }, 10000));
  QTest::qWait(200);
  EXPECT_TRUE(AnsweredFirst);
  EXPECT_EQ(H.Errors, std::vector<QString>{QString::fromStdString("ファイルが壊れています <" + File + ">")});
  EXPECT_FALSE(H.Form1.isVisible());
}

// A lock left by a viewer that died, naming a process id that now belongs to a live process
// of another program (or another user's viewer), stops no start.
TEST(SingleInstance, ALockNamingALiveProcessThatHoldsNothingIsNoHindrance) {
  QProcess Other;
  Other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(Other.waitForStarted());
  QTemporaryDir Runtime;
  {
    QFile Stale(TSingleInstance::LockPath(Runtime.path()));
    ASSERT_TRUE(Stale.open(QIODevice::WriteOnly));
    // What a lock file names: the process, its program, the machine and this boot.
    Stale.write(QByteArray::number(Other.processId()) + "\nsleep\n" +
                QSysInfo::machineHostName().toUtf8() + "\n" + QSysInfo::machineUniqueId() +
                "\n" + QSysInfo::bootUniqueId() + "\n");
  }
  TSingleInstance Instance(Runtime.path());
  EXPECT_TRUE(Instance.TryLock());
  EXPECT_TRUE(Instance.Listen());
  Other.kill();
  Other.waitForFinished();
}

// Senders that connect and say nothing hold at most MaxHandOverConnections connections;
// later ones are let go at once, and once the idle ones are gone a start is heard again.
TEST(SingleInstance, OpenHandOverConnectionsAreCapped) {
  TFirstInstance First;
  ASSERT_TRUE(First.Instance.TryLock());
  ASSERT_TRUE(First.Instance.Listen());
  const QString Socket = TSingleInstance::SocketPath(First.Runtime.path());
  std::vector<std::unique_ptr<QLocalSocket>> Idle;
  for (int I = 0; I < MaxHandOverConnections + 3; ++I) {
    Idle.push_back(std::make_unique<QLocalSocket>());
    Idle.back()->connectToServer(Socket);
    ASSERT_TRUE(Idle.back()->waitForConnected(5000));
  }
  const auto Dropped = [&] {
    return std::count_if(Idle.begin(), Idle.end(), [](const auto& S) {
      return S->state() == QLocalSocket::UnconnectedState;
    });
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return Dropped() == 3; }, 5000)) << Dropped();
  QTest::qWait(200);
  EXPECT_EQ(Dropped(), 3);
  EXPECT_EQ(SendRaw(First.Runtime.path(), QByteArray("/x.vur", 7)), QByteArray());
  Idle.clear();
  QTest::qWait(200);
  EXPECT_EQ(SendRaw(First.Runtime.path(), QByteArray("/y.vur", 7)), QByteArray(1, '\1'));
  EXPECT_EQ(First.Received, std::vector<std::string>{"/y.vur"});
}

// Out of descriptors, accept() fails and Qt stops listening for good; the instance listens
// again once descriptors are free.
TEST(SingleInstance, ListensAgainAfterRunningOutOfDescriptors) {
  TFirstInstance First;
  ASSERT_TRUE(First.Instance.TryLock());
  ASSERT_TRUE(First.Instance.Listen());
  const QString Socket = TSingleInstance::SocketPath(First.Runtime.path());
  rlimit Saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &Saved), 0);
  rlimit Low = Saved;
  Low.rlim_cur = std::min<rlim_t>(Saved.rlim_cur, 512);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &Low), 0);
  // The sender waits in the backlog; then the instance has no descriptor left to accept it.
  QLocalSocket Sender;
  Sender.connectToServer(Socket);
  std::vector<int> Filler;
  for (int Fd; (Fd = ::dup(STDERR_FILENO)) >= 0;) Filler.push_back(Fd);
  const int Error = errno;
  const bool Stopped = QTest::qWaitFor([&] { return !QFile::exists(Socket); }, 3000);
  for (const int Fd : Filler) ::close(Fd);
  ::setrlimit(RLIMIT_NOFILE, &Saved);
  ASSERT_EQ(Error, EMFILE);
  ASSERT_TRUE(Stopped) << "accept() did not fail";

  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Socket); }, 3 * RelistenIntervalMs));
  EXPECT_EQ(SendRaw(First.Runtime.path(), QByteArray("/z.vur", 7)), QByteArray(1, '\1'));
  EXPECT_EQ(First.Received.back(), "/z.vur");
}
