#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "viewer/ViewDpr.h"

namespace {

// A first instance of our own in a private runtime directory, recording what it is handed.
class TFirstInstance {
public:
  TFirstInstance() : Instance(Runtime.path()) {
    QObject::connect(&Instance, &TSingleInstance::PathReceived,
                     [this](const QString& Path) { Received << Path; });
  }

  QTemporaryDir Runtime;
  TSingleInstance Instance;
  QStringList Received;
};

// Starts the real program as a second start and waits until it has ended by itself.
int RunSecondStart(const QString& Runtime, const QString& WorkingDirectory,
                   const QStringList& Arguments) {
  QProcess Second;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime);
  Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  Second.setProcessEnvironment(Environment);
  Second.setWorkingDirectory(WorkingDirectory);
  Second.start(QStringLiteral(TESSERA_VIEWER_BINARY), Arguments);
  if (!Second.waitForStarted()) return -1;
  // Our event loop must run meanwhile: it is the one that answers.
  if (!QTest::qWaitFor([&] { return Second.state() == QProcess::NotRunning; }, 60000)) {
    Second.kill();
    Second.waitForFinished();
    return -2;
  }
  return Second.exitStatus() == QProcess::NormalExit ? Second.exitCode() : -3;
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
  const QString Name = QStringLiteral("録画 1.vur");
  EXPECT_EQ(RunSecondStart(First.Runtime.path(), Work.path(), {Name, QStringLiteral("ignored.vur")}), 0);
  EXPECT_EQ(First.Received, QStringList{QDir(Work.path()).filePath(Name)});

  // Without an argument it only brings the running one to the front.
  EXPECT_EQ(RunSecondStart(First.Runtime.path(), Work.path(), {}), 0);
  EXPECT_EQ(First.Received.size(), 2);
  EXPECT_EQ(First.Received.back(), QString());
}

TEST(SingleInstance, OnePathPerConnectionIsTakenAndAnswered) {
  TFirstInstance First;
  ASSERT_TRUE(First.Instance.TryLock());
  ASSERT_TRUE(First.Instance.Listen());
  const QString Runtime = First.Runtime.path();
  EXPECT_EQ(SendRaw(Runtime, QByteArray("/a/b.vur\0/c/d.vur\0", 18)), QByteArray(1, '\1'));
  EXPECT_EQ(First.Received, QStringList{QStringLiteral("/a/b.vur")});
  // Too long without its end: dropped unanswered.
  EXPECT_EQ(SendRaw(Runtime, QByteArray(MaxHandOverBytes + 10, 'x')), QByteArray());
  EXPECT_EQ(First.Received.size(), 1);
  // The longest path that fits is still taken.
  QByteArray Longest(MaxHandOverBytes, 'y');
  Longest.append('\0');
  EXPECT_EQ(SendRaw(Runtime, Longest), QByteArray(1, '\1'));
  ASSERT_EQ(First.Received.size(), 2);
  EXPECT_EQ(First.Received.back().size(), MaxHandOverBytes);
}

TEST(SingleInstance, HandOverFailsQuietlyWhenNobodyListens) {
  QTemporaryDir Runtime;
  EXPECT_FALSE(TSingleInstance::HandOver(Runtime.path(), QStringLiteral("/x.vur"), 1000));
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
  QStringList Received;
  QObject::connect(&Holder, &TSingleInstance::PathReceived,
                   [&](const QString& Path) { Received << Path; });
  QByteArray Message("/z.vur");
  Message.append('\0');
  EXPECT_EQ(SendRaw(Runtime.path(), Message), QByteArray(1, '\1'));
  EXPECT_EQ(Received, QStringList{QStringLiteral("/z.vur")});
}
