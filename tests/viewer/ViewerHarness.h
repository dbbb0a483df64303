#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "ReplaySource.h"
#include "Viewer.h"
#include "ViewerMenu.h"
#include "document/Paper.h"

// What a scripted recording does: its first step sets up a canvas of Width x Height, every
// step reports NeedsRefresh when listed in Refresh, and the last of Steps steps ends it.
struct TRecording {
  int Width = 64;
  int Height = 48;
  int Steps = 5;
  bool Broken = false;
  bool Locked = false;
  std::vector<int> Refresh = {1};
};

// The main window and its play-list window on scripted services: a clock the test sets,
// recordings by file name, dialogs that answer at once and a message sink.
class TViewerHarness {
public:
  TViewerHarness() : Form1(Services()) {}

  TForm2& Form2() { return Form1.Form2(); }

  // An empty file in the scratch folder; the recording it stands for is Recordings[path].
  std::string File(const std::string& Name) {
    const std::string Path = Folder() + Name;
    std::ofstream(Path).put('x');
    return Path;
  }
  std::string Folder() const { return FScratch.path().toStdString() + "/"; }

  void Idle(int Turns = 1) {
    for (int I = 0; I < Turns; ++I) Form1.ApplicationIdle();
  }

  std::uint32_t Now = 1000;
  std::map<std::string, TRecording> Recordings;
  int StepsTaken = 0;
  std::vector<std::string> Loaded;
  std::vector<QString> Errors;
  QString FileToChoose;
  QString FolderToChoose;
  QString FolderPrompt;
  std::vector<QUrl> OpenedUrls;
  TForm1 Form1;

private:
  class TScriptedSource final : public TReplaySource {
  public:
    explicit TScriptedSource(TViewerHarness& Harness) : FHarness(Harness) {}

    bool LoadFromFile(const std::string& FileName, bool& Locked) override {
      FHarness.Loaded.push_back(FileName);
      FRecording = FHarness.Recordings[FileName];
      Locked = FRecording.Locked;
      return !FRecording.Broken;
    }

    bool Step(TPaper& Paper, IPaintWindow*, bool& NeedsRefresh) override {
      ++FHarness.StepsTaken;
      ++FDone;
      if (FDone == 1) Paper.SetUp("NONAME", FRecording.Width, FRecording.Height);
      NeedsRefresh = false;
      for (const int Step : FRecording.Refresh) NeedsRefresh = NeedsRefresh || Step == FDone;
      return FDone < FRecording.Steps;
    }

    int Progress() const override { return FDone * 100 / FRecording.Steps; }

  private:
    TViewerHarness& FHarness;
    TRecording FRecording;
    int FDone = 0;
  };

  TViewerServices Services() {
    TViewerServices S;
    S.Milliseconds = [this] { return Now; };
    S.ShowError = [this](QWidget*, const QString& Text) { Errors.push_back(Text); };
    S.ChooseEventFile = [this](QWidget*) { return FileToChoose; };
    S.ChooseFolder = [this](QWidget*, const QString& Prompt) {
      FolderPrompt = Prompt;
      return FolderToChoose;
    };
    S.OpenUrl = [this](const QUrl& Address) { OpenedUrls.push_back(Address); };
    S.NewReplaySource = [this] { return std::make_unique<TScriptedSource>(*this); };
    return S;
  }

  QTemporaryDir FScratch;
};
