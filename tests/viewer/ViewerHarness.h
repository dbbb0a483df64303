#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "eventfile/EventWriter.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerMenu.h"

// The main window and its play-list window on services the test controls: a clock it
// sets, dialogs that answer at once, a message sink and a memory budget of its choice.
// Recordings are written with the event writer into a scratch folder.
class TViewerHarness {
public:
  explicit TViewerHarness(std::size_t MemoryBudget = std::size_t{1} << 30)
      : Form1(Services(MemoryBudget)) {}

  TForm2& Form2() { return Form1.Form2(); }

  std::string Folder() const { return FScratch.path().toStdString() + "/"; }

  // A file that is no recording at all.
  std::string File(const std::string& Name) {
    const std::string Path = Folder() + Name;
    std::ofstream(Path).put('x');
    return Path;
  }

  // A recording of a Width x Height canvas whose replay takes Middle + 2 steps: the set-up,
  // Middle layer selections and the end. Tests tell files apart by their canvas widths.
  std::string Recording(const std::string& Name, int Width, int Height = 48, int Middle = 3) {
    TEventWriter W;
    W.CanvasSetUp(static_cast<std::uint16_t>(Width), static_cast<std::uint16_t>(Height));
    for (int I = 0; I < Middle; ++I) W.SelectLayer(0);
    W.End();
    return Save(Name, W);
  }

  std::string Save(const std::string& Name, const TEventWriter& W) {
    const std::string Path = Folder() + Name;
    static_cast<void>(W.SaveToFile(Path));
    return Path;
  }

  int CanvasWidth() { return Form1.Paper().Canvas().Width(); }
  int Steps() const { return static_cast<int>(Form1.Replay().Steps()); }

  void Idle(int Turns = 1) {
    for (int I = 0; I < Turns; ++I) Form1.ApplicationIdle();
  }

  std::uint32_t Now = 1000;
  std::vector<QString> Errors;
  // Runs while a message box would be open, as the box's own event loop would.
  std::function<void()> WhileErrorShown;
  QString FileToChoose;
  QString FolderToChoose;
  QString FolderPrompt;
  std::vector<QUrl> OpenedUrls;
  TForm1 Form1;

private:
  TViewerServices Services(std::size_t MemoryBudget) {
    TViewerServices S;
    S.Milliseconds = [this] { return Now; };
    S.ShowError = [this](QWidget*, const QString& Text) {
      Errors.push_back(Text);
      if (WhileErrorShown) WhileErrorShown();
    };
    S.ChooseEventFile = [this](QWidget*) { return FileToChoose; };
    S.ChooseFolder = [this](QWidget*, const QString& Prompt) {
      FolderPrompt = Prompt;
      return FolderToChoose;
    };
    S.OpenUrl = [this](const QUrl& Address) { OpenedUrls.push_back(Address); };
    S.MemoryBudget = MemoryBudget;
    return S;
  }

  QTemporaryDir FScratch;
};
