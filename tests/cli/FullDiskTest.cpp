#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QProcess>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "demo/DemoRecording.h"
#include "support/QtPrinting.h"
#include "support/SpecialFiles.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool where no file may grow past Limit bytes: writes beyond fail with EFBIG, as
// they fail with ENOSPC on a full disk, for the tool and for the ffmpeg it runs alike. The
// signal SIGXFSZ, which would end the writer first, is ignored.
ToolResult TesseraWithFileLimit(const QStringList& Arguments, rlim_t Limit) {
  QProcess P;
  P.setChildProcessModifier([Limit] {
    const rlimit Files{Limit, Limit};
    setrlimit(RLIMIT_FSIZE, &Files);
    signal(SIGXFSZ, SIG_IGN);
  });
  P.start(TESSERA_BINARY, Arguments);
  return Finished(P, Arguments);
}

const QStringList Short = {"--duration", "1", "--fps", "10", "--hold", "0", "--quiet"};

// When the output cannot be written whole, every command fails and the old output stays.
TEST(FullDisk, NoCommandReportsSuccessOrLosesTheOldOutput) {
  const TempPath Root("");
  const QString D = QString::fromStdString(Root.Path());
  fs::create_directory(Root.Path());
  const QString In = D + "/demo.vur";
  ASSERT_TRUE(DemoRecording().SaveToFile(In.toStdString()));
  const struct {
    const char* Name;
    const char* Out;
    QStringList Arguments;  // OUT stands for the output
  } Cases[] = {
      {"export to MP4", "old.mp4", QStringList{"export", In, "-o", "OUT"} + Short},
      {"export to WebM", "old.webm", QStringList{"export", In, "-o", "OUT"} + Short},
      {"export to GIF", "old.gif", QStringList{"export", In, "-o", "OUT"} + Short},
      {"render", "old.png", {"render", In, "-o", "OUT"}},
      {"info's thumbnail", "old.png", {"info", In, "--thumbnail", "OUT"}},
      {"demo", "old.vur", {"demo", "OUT"}},
  };
  for (const auto& C : Cases) {
    const QString Out = D + "/" + C.Out;
    { std::ofstream(Out.toStdString()) << "old"; }
    QStringList Arguments = C.Arguments;
    for (QString& Argument : Arguments) {
      if (Argument == "OUT") Argument = Out;
    }
    const ToolResult R = TesseraWithFileLimit(Arguments, 4096);
    EXPECT_EQ(R.Status, 1) << C.Name << ": " << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains("File too large")) << C.Name << ": " << R.Err.toStdString();
    EXPECT_EQ(FileBytes(Out.toStdString()), "old") << C.Name;
    EXPECT_EQ(StagesIn(D), QStringList()) << C.Name;
  }
}

// A small file system of its own, loop-mounted: only the super-user can make one, and only
// where loop devices are at hand.
class TSmallDisk {
public:
  TSmallDisk() {
    fs::create_directories(FMount);
    const std::string Image = FRoot.Path() + "/disk.img";
    const std::string Make = "truncate -s 2M " + Image + " && mkfs.ext4 -q " + Image +
                             " 2>/dev/null && mount -o loop " + Image + " " + FMount +
                             " 2>/dev/null";
    FMounted = geteuid() == 0 && std::system(Make.c_str()) == 0;
  }
  ~TSmallDisk() {
    if (FMounted) umount(FMount.c_str());
  }
  bool Mounted() const { return FMounted; }
  const std::string& Folder() const { return FMount; }
  // Fills the disk up to Left bytes.
  bool Fill(std::uint64_t Left) const {
    struct statvfs Info {};
    if (statvfs(FMount.c_str(), &Info) != 0) return false;
    const std::uint64_t Free = std::uint64_t{Info.f_bfree} * Info.f_frsize;
    const std::string Filler =
        "fallocate -l " + std::to_string(Free - Left) + " " + FMount + "/filler";
    return Free > Left && std::system(Filler.c_str()) == 0;
  }

private:
  TempPath FRoot{""};
  std::string FMount = FRoot.Path() + "/mount";
  bool FMounted = false;
};

TEST(FullDisk, AnExportOntoAFullFileSystemKeepsTheOldClip) {
  const TSmallDisk Disk;
  if (!Disk.Mounted())
    GTEST_SKIP() << "no loop-mounted file system here (needs root and loop devices)";
  const TempPath In;
  ASSERT_TRUE(DemoRecording().SaveToFile(In.Path()));
  const std::string Out = Disk.Folder() + "/old.mp4";
  { std::ofstream(Out) << "old"; }
  ASSERT_TRUE(Disk.Fill(48 * 1024));
  const ToolResult R = Tessera(
      QStringList{"export", QString::fromStdString(In.Path()), "-o", QString::fromStdString(Out)} +
      Short);
  EXPECT_EQ(R.Status, 1) << R.Err.toStdString();
  EXPECT_TRUE(R.Err.contains("No space left on device")) << R.Err.toStdString();
  EXPECT_EQ(FileBytes(Out), "old");
  EXPECT_EQ(StagesIn(QString::fromStdString(Disk.Folder())), QStringList());
}

}  // namespace
