#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/Replay.h"
#include "eventfile/EventWriter.h"
#include "export/CanvasImage.h"
#include "support/CombOutline.h"
#include "support/PictureCompare.h"
#include "support/SpecialFiles.h"
#include "support/TempFile.h"

// A file manager makes a thumbnail by running the Exec line of an installed thumbnailer
// entry with %i (the recording), %o (the picture to write, named as the host likes) and %s
// (the size) put in, in a sandbox where the recording may only be read and only the
// output's folder may be written. As the superuser permissions do not bind, so there the
// thumbnailer runs as nobody.

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr uid_t Nobody = 65534;
constexpr int DefaultSeconds = 10;
// What a start and an end may add to the limit on a busy machine.
constexpr int SlackMs = 3000;

// The keys of the entry's [Thumbnailer Entry] group.
std::map<std::string, std::string> EntryKeys(const fs::path& Entry) {
  std::ifstream In(Entry);
  std::map<std::string, std::string> Keys;
  bool InGroup = false;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.empty() || Line[0] == '#') continue;
    if (Line[0] == '[') {
      InGroup = Line == "[Thumbnailer Entry]";
      continue;
    }
    const std::size_t Equals = Line.find('=');
    if (InGroup && Equals != std::string::npos)
      Keys[Line.substr(0, Equals)] = Line.substr(Equals + 1);
  }
  return Keys;
}

// The Exec line's words with the host's codes put in, within each word as hosts do.
std::vector<std::string> ExecWords(const std::string& Exec, const std::string& In,
                                   const std::string& Out, int Size) {
  std::vector<std::string> Words;
  std::string Word;
  const auto EndWord = [&] {
    if (!Word.empty()) Words.push_back(Word);
    Word.clear();
  };
  for (std::size_t I = 0; I < Exec.size(); ++I) {
    const char C = Exec[I];
    if (C == ' ') {
      EndWord();
    } else if (C == '%' && I + 1 < Exec.size()) {
      const char Code = Exec[++I];
      Word += Code == 'i' ? In : Code == 'o' ? Out : Code == 's' ? std::to_string(Size) : "%";
    } else {
      Word += C;
    }
  }
  EndWord();
  return Words;
}

struct TRun {
  int Status = -1;  // -1 when it did not exit normally
  long long Ms = 0;
  std::string Err;
};

// A running thumbnailer, started as a host starts it.
class TThumbnailer {
public:
  TThumbnailer(const std::vector<std::string>& Words, const fs::path& Bin, const fs::path& Home,
               const fs::path& ErrFile)
      : FErrFile(ErrFile), FStart(TClock::now()) {
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E) {
      const std::string Entry = *E;
      if (!Entry.starts_with("PATH=") && !Entry.starts_with("HOME=") &&
          !Entry.starts_with("TMPDIR="))
        Env.push_back(Entry);
    }
    Env.push_back("PATH=" + Bin.string() + ":/usr/bin:/bin");
    // Nothing beside the output may be written, the home and temporary folders included.
    Env.push_back("HOME=" + Home.string());
    Env.push_back("TMPDIR=" + Home.string());
    // Found on the PATH the host gives it: the installed bin/ comes first.
    const std::string Program = (Bin / Words.front()).string();
    std::vector<char*> Argv, Envp;
    for (const std::string& W : Words) Argv.push_back(const_cast<char*>(W.c_str()));
    Argv.push_back(nullptr);
    for (const std::string& E : Env) Envp.push_back(const_cast<char*>(E.c_str()));
    Envp.push_back(nullptr);
    const int Err = ::open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int Null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const bool AsNobody = ::geteuid() == 0;
    FChild = ::fork();
    if (FChild == 0) {
      ::dup2(Null, 0);
      ::dup2(Null, 1);
      ::dup2(Err, 2);
      if (AsNobody &&
          (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
        ::_exit(126);
      if (::chdir(Home.c_str()) != 0) ::_exit(126);
      ::execve(Program.c_str(), Argv.data(), Envp.data());
      ::_exit(127);
    }
    ::close(Err);
    ::close(Null);
  }
  ~TThumbnailer() {
    if (FChild > 0) {
      ::kill(FChild, SIGKILL);
      ::waitpid(FChild, nullptr, 0);
    }
  }
  TThumbnailer(const TThumbnailer&) = delete;
  TThumbnailer& operator=(const TThumbnailer&) = delete;

  // Whether it has ended: reaps it then, and its run is told. One that runs for a minute is
  // killed.
  bool Ended() {
    if (FChild < 0) return true;
    int Status = 0;
    if (::waitpid(FChild, &Status, WNOHANG) == 0) {
      if (TClock::now() > FStart + std::chrono::minutes(1)) ::kill(FChild, SIGKILL);
      return false;
    }
    FChild = -1;
    FRun.Ms = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - FStart).count();
    if (WIFEXITED(Status)) FRun.Status = WEXITSTATUS(Status);
    std::ifstream In(FErrFile);
    FRun.Err.assign(std::istreambuf_iterator<char>(In), {});
    return true;
  }
  const TRun& Run() const { return FRun; }

private:
  fs::path FErrFile;
  TClock::time_point FStart;
  pid_t FChild = -1;
  TRun FRun;
};

// Waits until every run has ended, each timed from its own start to its own end.
void WaitForAll(const std::vector<std::unique_ptr<TThumbnailer>>& Runs) {
  for (;;) {
    bool All = true;
    for (const auto& Run : Runs) All = Run->Ended() && All;
    if (All) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TRun RunToTheEnd(std::unique_ptr<TThumbnailer> Run) {
  std::vector<std::unique_ptr<TThumbnailer>> One;
  One.push_back(std::move(Run));
  WaitForAll(One);
  return One.front()->Run();
}

std::vector<std::string> Listing(const fs::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder)) Names.push_back(Entry.path().filename());
  std::sort(Names.begin(), Names.end());
  return Names;
}

// The host in miniature: the tool and its entry installed under usr/, the recordings in a
// folder nobody may write, an output folder for each thumbnail that only the thumbnailer's
// user may write, and a folder for what the host keeps (the thumbnailers' stderr).
class Thumbnailer : public testing::Test {
protected:
  void SetUp() override {
    for (const fs::path& Folder :
         {Usr() / "bin", Usr() / "share" / "thumbnailers", Inputs(), Host()})
      fs::create_directories(Folder);
    fs::copy_file(TESSERA_BINARY, Usr() / "bin" / "tessera");
    fs::copy_file(TESSERA_THUMBNAILER, Entry());
    // Whatever the umask, the thumbnailer's user may reach the tree and run the tool.
    for (const fs::path& Path : {Root(), Usr(), Usr() / "bin", Usr() / "bin" / "tessera",
                                 Usr() / "share", Entry().parent_path(), Host()})
      fs::permissions(Path, fs::perms(0755));
  }
  void TearDown() override {
    if (fs::exists(Inputs())) fs::permissions(Inputs(), fs::perms(0755));
  }

  fs::path Root() const { return FRoot.Path(); }
  fs::path Usr() const { return Root() / "usr"; }
  fs::path Entry() const {
    return Usr() / "share" / "thumbnailers" / "io.github.tessera.Viewer.thumbnailer";
  }
  fs::path Inputs() const { return Root() / "recordings"; }
  fs::path Host() const { return Root() / "host"; }

  // Saves a recording into the input folder; call Seal() once all are there.
  std::string Recording(const std::string& Name, const TEventWriter& W) const {
    const fs::path Path = Inputs() / Name;
    EXPECT_TRUE(W.SaveToFile(Path));
    return Path;
  }
  std::string CopyRecording(const std::string& Name, const fs::path& From) const {
    fs::copy_file(From, Inputs() / Name);
    return Inputs() / Name;
  }
  // Makes the recordings read-only for everybody, their folder too.
  void Seal() const {
    for (const auto& File : fs::directory_iterator(Inputs()))
      fs::permissions(File.path(), fs::perms(0444));
    fs::permissions(Inputs(), fs::perms(0555));
  }

  // A new output folder that only the thumbnailer's user may write.
  fs::path OutputFolder(const std::string& Name) const {
    const fs::path Folder = Root() / ("out-" + Name);
    fs::create_directory(Folder);
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown(Folder.c_str(), Nobody, Nobody), 0);
    }
    fs::permissions(Folder, fs::perms(0700));
    return Folder;
  }

  // Starts the entry's Exec line as the host does.
  std::unique_ptr<TThumbnailer> Start(const std::string& In, const fs::path& Out, int Size) const {
    const auto Keys = EntryKeys(Entry());
    EXPECT_EQ(Keys.count("Exec"), 1u) << "no Exec line in " << Entry();
    const std::vector<std::string> Words = ExecWords(Keys.at("Exec"), In, Out, Size);
    return std::make_unique<TThumbnailer>(
        Words, Usr() / "bin", Inputs(), Host() / (Out.parent_path().filename().string() + ".err"));
  }

private:
  TempPath FRoot{""};
};

TEST_F(Thumbnailer, EntryNamesOurFileTypeAndTool) {
  const auto Keys = EntryKeys(Entry());
  EXPECT_EQ(Keys.at("MimeType"), "application/x-tessera-vur;");
  EXPECT_EQ(Keys.at("TryExec"), "tessera");
  const std::string Exec = Keys.at("Exec");
  EXPECT_EQ(ExecWords(Exec, "IN", "OUT", 7).front(), "tessera");
  for (const char* Code : {"%i", "%o", "%s"})
    EXPECT_NE(Exec.find(Code), std::string::npos) << Code << " is not in " << Exec;
  EXPECT_EQ(Exec.find_first_of("\"'\\"), std::string::npos) << "no quoting for the host to undo";
}

// The host gets the demo's finished picture, fitted into the size and never enlarged, as a
// PNG whatever it named the output; the recordings and every other folder stay untouched.
TEST_F(Thumbnailer, WritesTheFinishedPictureFittedAsAPngWhateverTheName) {
  const std::string Demo = CopyRecording("demo.vur", TESSERA_DEMO_RECORDING);
  Seal();
  TReplay Replay(std::size_t{1} << 30);
  ASSERT_TRUE(Replay.Open(Demo));
  Replay.Run();
  const QImage Finished = CanvasImage(Replay.Paper().Canvas());
  const struct {
    const char* Output;
    int Size;
    QSize Expected;
  } Cases[] = {
      {"normal.png", 128, {128, 96}},
      {"large", 256, {256, 192}},
      {"x-large.jpg", 512, {512, 384}},
      {"xx-large.png.tmp", 1024, {800, 600}},
  };
  for (const auto& C : Cases) {
    const fs::path Folder = OutputFolder(C.Output);
    const fs::path Out = Folder / C.Output;
    const TRun Run = RunToTheEnd(Start(Demo, Out, C.Size));
    ASSERT_EQ(Run.Status, 0) << C.Output << ": " << Run.Err;
    EXPECT_EQ(Listing(Folder), std::vector<std::string>{C.Output}) << "nothing but the thumbnail";
    struct stat Info {};
    ASSERT_EQ(::stat(Out.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_uid, ::geteuid() == 0 ? Nobody : ::geteuid()) << "made by the host's user";
    EXPECT_TRUE(FileBytes(Out).startsWith(PngSignature)) << C.Output;
    const QImage Picture(QString::fromStdString(Out), "PNG");
    ASSERT_EQ(Picture.size(), C.Expected) << C.Output;
    const QImage Expected = Thumbnail(Finished, C.Expected);
    EXPECT_TRUE(SamePicture(Picture, Expected)) << C.Output;
  }
  EXPECT_EQ(Listing(Inputs()), std::vector<std::string>{"demo.vur"});
}

// The recordings that would cost a file manager minutes or gigabytes, all of them tiny.
struct THostile {
  const char* Name;
  TEventWriter Recording;
};

std::vector<THostile> HostileRecordings() {
  constexpr int Side = 6399;
  std::vector<THostile> Cases;
  {
    // Real pixels on three of 24 layers, rotated a thousand times: hundreds of gigabytes
    // to move.
    TEventWriter W;
    W.CanvasSetUp(Side, Side);
    for (int I = 0; I < 23; ++I) W.AddLayer(0);
    for (std::uint8_t L = 0; L < 3; ++L) W.FillPolygon(L, 0x336699 + L, CombOutline(Side));
    for (int I = 0; I < 1000; ++I) W.EditVisibleLayers(TVisibleLayersEdit::Rotate180);
    Cases.push_back({"rotations.vur", W.End()});
  }
  {
    // Four such layers hold more than the memory budget.
    TEventWriter W;
    W.CanvasSetUp(Side, Side);
    for (int I = 0; I < 3; ++I) W.AddLayer(0);
    for (std::uint8_t L = 0; L < 4; ++L) W.FillPolygon(L, 0x336699 + L, CombOutline(Side));
    W.EditVisibleLayers(TVisibleLayersEdit::Invert);
    Cases.push_back({"layers.vur", W.End()});
  }
  {
    TBrushBlock Brush;
    Brush.BrushSize = Fixed88(200.0);
    std::vector<TSample> Samples;
    for (int I = 0; I <= 65535; ++I)
      Samples.push_back({static_cast<std::int16_t>(200 + I * 7 % 6000),
                         static_cast<std::int16_t>(200 + I * 13 % 6000), 1024});
    // Each stroke is most of a minute of work; eight stay far beyond the limit however
    // fast strokes become.
    TEventWriter W;
    W.CanvasSetUp(Side, Side);
    for (int I = 0; I < 8; ++I) W.StrokeRecord(0, Brush, Samples);
    Cases.push_back({"strokes.vur", W.End()});
  }
  {
    // 65535 points all over the canvas, on four layers: each fill is many seconds of work,
    // and the four hold more than the memory budget.
    std::vector<TPoint> Points;
    for (long I = 0; I < 65535; ++I)
      Points.push_back({static_cast<int>(I * 7919 % Side), static_cast<int>(I * 104729 % Side)});
    TEventWriter W;
    W.CanvasSetUp(Side, Side);
    for (int I = 0; I < 3; ++I) W.AddLayer(0);
    for (std::uint8_t L = 0; L < 4; ++L) W.FillPolygon(L, 0x336699, Points);
    Cases.push_back({"polygons.vur", W.End()});
  }
  Cases.push_back({"broken.vur", TEventWriter().CanvasSetUp(8, 8).Code(1000).End()});
  return Cases;
}

// Each ends within the default limits, all at once as a file manager runs them, with an
// error and no thumbnail.
TEST_F(Thumbnailer, HostileRecordingsEndWithinTheLimitsAndWriteNothing) {
  const std::vector<THostile> Cases = HostileRecordings();
  std::vector<std::string> Inputs;
  for (const THostile& C : Cases) Inputs.push_back(Recording(C.Name, C.Recording));
  Seal();
  std::vector<fs::path> Folders;
  std::vector<std::unique_ptr<TThumbnailer>> Runs;
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    Folders.push_back(OutputFolder(Cases[I].Name));
    Runs.push_back(Start(Inputs[I], Folders[I] / "thumbnail.png", 256));
  }
  WaitForAll(Runs);
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    const TRun& Run = Runs[I]->Run();
    const char* Name = Cases[I].Name;
    EXPECT_EQ(Run.Status, 1) << Name << ": " << Run.Err;
    EXPECT_LT(Run.Ms, DefaultSeconds * 1000 + SlackMs) << Name;
    EXPECT_TRUE(Run.Err.find("the time limit of 10 s ran out") != std::string::npos ||
                Run.Err.find("more than the memory budget of 512 MiB") != std::string::npos ||
                Run.Err.find("broken (") != std::string::npos)
        << Name << ": " << Run.Err;
    EXPECT_EQ(Listing(Folders[I]), std::vector<std::string>{}) << Name << ": nothing is left";
  }
}

}  // namespace
