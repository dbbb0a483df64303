// The main window replaying a large painting on Qt's own event loop, as the program runs
// it: how long the longest idle turn (one step and its repaint into the window) takes, and
// how many frames reach the screen per second, at 100 % and at 25 %. Without a display the
// windows are drawn off screen; under an X server (DISPLAY set) they are real windows.
//
// Run: build/bench/viewer/tessera_viewer_bench (QT_QPA_PLATFORM unset or "offscreen"). Off
// screen it runs on a virtual 1600 x 1000 screen of its own, not on Qt's default 800 x 600:
// the maximised client is then desktop-sized. Another screen can be given with
// QT_QPA_PLATFORM=offscreen:configfile=FILE.json, {"screens": [{"width": W, "height": H}]}.
// The start line names the screen, the client_w and client_h counters the client.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "PaintingGenerator.h"
#include "raster/Channel.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerMenu.h"

namespace {

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::duration D) {
  return std::chrono::duration<double, std::milli>(D).count();
}

// Times what the event loop hands to one main window: its idle turns and its paint events.
// The replay's last turn ends the loop.
class TMeasuringApplication : public QApplication {
public:
  using QApplication::QApplication;

  // Counts from nothing for Form; the counts stay for reading once Form is no longer watched.
  void Watch(TForm1* Form) {
    FForm = Form;
    if (!Form) return;
    FTurns = FFrames = 0;
    FLongestTurn = FLongestOwnRepaint = FLongestFrame = 0.0;
  }

  bool notify(QObject* Receiver, QEvent* Event) override {
    const bool Turn = FForm && Receiver == &FForm->IdleTimer() && Event->type() == QEvent::Timer;
    const bool Frame = FForm && Receiver == FForm && Event->type() == QEvent::Paint;
    const TClock::time_point Start = TClock::now();
    const bool Done = QApplication::notify(Receiver, Event);
    const double Took = Milliseconds(TClock::now() - Start);
    if (Turn) {
      ++FTurns;
      FLongestTurn = std::max(FLongestTurn, Took);
      // Turns that showed only their own rectangle, without the full composite and repaint.
      if (!FForm->Replay().LastNeedsRefresh()) FLongestOwnRepaint = std::max(FLongestOwnRepaint, Took);
      if (!FForm->Playing()) exit();
    } else if (Frame) {
      ++FFrames;
      FLongestFrame = std::max(FLongestFrame, Took);
    }
    return Done;
  }

  std::int64_t FTurns = 0;
  std::int64_t FFrames = 0;
  double FLongestTurn = 0.0;
  double FLongestOwnRepaint = 0.0;
  double FLongestFrame = 0.0;

private:
  TForm1* FForm = nullptr;
};

TMeasuringApplication* App = nullptr;

// 4000 x 3000, ten layers, strokes of every tool with fills, undos and layer changes.
const std::string& LargeRecording() {
  static QTemporaryDir Folder;
  static const std::string Path = [] {
    const std::string File = Folder.path().toStdString() + "/large.vur";
    static_cast<void>(TPaintingGenerator(4000, 3000, 10, 3).Make(20000).SaveToFile(File));
    return File;
  }();
  return Path;
}

TViewerServices BenchServices() {
  TViewerServices S = PlatformServices();
  S.ShowError = [](QWidget*, const QString& Text) { qWarning("%s", qPrintable(Text)); };
  return S;
}

// Zoom index 0 or -2. The window is maximised, as for a canvas larger than the screen, so
// the client keeps the screen's size instead of being fitted to the canvas.
void BM_ViewerReplayLargePainting(benchmark::State& State) {
  const int Zoom = static_cast<int>(State.range(0));
  const std::string& File = LargeRecording();
  for (auto _ : State) {
    TForm1 Form(BenchServices());
    Form.showMaximized();
    if (!QTest::qWaitForWindowExposed(&Form)) State.SkipWithError("the window was not shown");
    Form.WMCopyData(File);
    const int CX = Form.Paper().Canvas().Width() / 2;
    const int CY = Form.Paper().Canvas().Height() / 2;
    for (int I = 0; I > Zoom; --I) Form.ZoomOutAt(TForm1::TFit::No, CX, CY);
    App->Watch(&Form);
    const TClock::time_point Start = TClock::now();
    QApplication::exec();
    const double Took = Milliseconds(TClock::now() - Start);
    App->Watch(nullptr);
    State.counters["client_w"] = Form.width();
    State.counters["client_h"] = Form.height();
    State.counters["replay_ms"] = Took;
    State.counters["turns"] = static_cast<double>(App->FTurns);
    State.counters["longest_turn_ms"] = App->FLongestTurn;
    State.counters["longest_rect_turn_ms"] = App->FLongestOwnRepaint;
    State.counters["longest_paint_ms"] = App->FLongestFrame;
    State.counters["frames/s"] = static_cast<double>(App->FFrames) * 1000.0 / Took;
  }
}
BENCHMARK(BM_ViewerReplayLargePainting)->Arg(0)->Arg(-2)->Iterations(1)->Unit(benchmark::kSecond);

// The offscreen platform with one desktop-sized screen, given by a configuration file that
// the platform reads when the application starts.
void UseDesktopSizedOffscreenScreen(const QTemporaryDir& Folder) {
  const QString Path = Folder.filePath(QStringLiteral("screen.json"));
  QFile Config(Path);
  if (!Config.open(QIODevice::WriteOnly) ||
      Config.write(R"({"screens": [{"name": "bench", "width": 1600, "height": 1000}]})") < 0)
    qFatal("cannot write the screen configuration %s", qPrintable(Path));
  Config.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + Path).toLocal8Bit());
}

}  // namespace

int main(int argc, char* argv[]) {
  const QTemporaryDir ScreenFolder;
  const QByteArray Platform = qgetenv("QT_QPA_PLATFORM");
  if (Platform == "offscreen" || (Platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY")))
    UseDesktopSizedOffscreenScreen(ScreenFolder);
  TMeasuringApplication Application(argc, argv);
  App = &Application;
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  benchmark::AddCustomContext("screen", std::to_string(Screen.width()) + "x" +
                                            std::to_string(Screen.height()));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
