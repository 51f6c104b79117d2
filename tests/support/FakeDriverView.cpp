/*
 * Test doubles for the driver's view. FakePage keeps list items, selection and editor bytes as
 * plain fields; FakeDriverView turns each report from the driver into a field a test can read;
 * RecordingRedirector records commands instead of running psftp. DirectoryListed hands a listed
 * TDir to every page showing it, and each of those pages rebuilds its list. Writes held by a page
 * queue until ReleaseWrite runs them, oldest first.
 */
#include "FakeDriverView.h"

#include <QFile>

#include "core/Exception.h"
#include "remote/editing/RemoteEditor.h"
#include "remote/session/ConnectionDriver.h"

// Items and ItemFiles are rebuilt together so index i in each names the same file; a directory
// shows as "[name]", so Select needs the bracketed text.
void FakePage::PopulateDirListBox() {
  if (!FDir) return;
  Items.clear();
  ItemFiles.clear();
  for (int i = 0; i < FDir->Count(); ++i) {
    TFile* file = FDir->Files(i);
    Items << (file->IsDirectory() ? QString("[%1]").arg(file->RemoteName()) : file->RemoteName());
    ItemFiles.push_back(file);
  }
}

// Selected is -1 after a failed Select, which gives nullptr here.
TFile* FakePage::SelectedFile() const {
  if (Selected < 0 || Selected >= int(ItemFiles.size())) return nullptr;
  return ItemFiles[Selected];
}

// indexOf takes the first match, so of two items showing the same text only the first can be
// selected.
bool FakePage::Select(const QString& Text) {
  Selected = int(Items.indexOf(Text));
  return Selected >= 0;
}

void FakePage::LoadFromFile(const QString& Path) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) throw Exception(file.errorString());
  Text = file.readAll();
  ++Version;
}

void FakePage::SaveToFile(const QString& Path) {
  QFile file(Path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw Exception(file.errorString());
  file.write(Text);
}

void FakePage::SaveToFileThen(const QString& Path, std::function<void(const QString& Error)> Done) {
  ++WritesAsked;
  if (!HoldWrites) {
    IPage::SaveToFileThen(Path, std::move(Done));
    return;
  }
  // The text is copied now, so typing after this call does not reach the held write; Done gets an
  // empty string on success.
  FHeldWrites.push_back([Path, Text = Text, Done = std::move(Done)] {
    QFile file(Path);
    // A short write or a failed flush counts as a failure, just as a failed open does.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(Text) == Text.size() && file.flush();
    Done(written ? QString() : file.errorString());
  });
}

bool FakePage::ReleaseWrite() {
  if (FHeldWrites.empty()) return false;
  // The write is taken off the queue before it runs, so a Done that queues another write leaves
  // this call's deque alone.
  const std::function<void()> write = std::move(FHeldWrites.front());
  FHeldWrites.pop_front();
  write();
  return true;
}

FakeDriverView::FakeDriverView() { AddPage(); }

FakePage* FakeDriverView::ActivePage() {
  return Active >= 0 && Active < PageCount() ? PageList[Active].get() : nullptr;
}

void FakeDriverView::ConnectionChanged(bool Connected, const QString& HostName) {
  ConnectCaption = Connected ? "Disconnect" : "Connect to Server...";
  ConnectImage = Connected ? 12 : 0;
  NewOpenEnabled = Connected;
  if (Connected) WindowCaption = "Quillery - " + HostName;
  for (auto& page : PageList) page->FrameConnected = Connected;
}

void FakeDriverView::DirectoryListed(IPage* Page, TDir* Dir) {
  // Page may be null; every page already showing Dir is refilled, not just the one named.
  if (Page) Page->SetDir(Dir);
  for (auto& page : PageList)
    if (page->Dir() == Dir) page->PopulateDirListBox();
}

void FakeDriverView::ConnectAction(TConnectionDriver& Driver) {
  if (Driver.Connected()) {
    Driver.Disconnect();
    return;
  }
  // A false ConnectDialogResult acts as a cancelled dialog: nothing is started.
  if (!ConnectDialogResult) return;
  Driver.Connect(Values, ActivePage());
}

FakePage* FakeDriverView::AddPage() {
  PageList.push_back(std::make_unique<FakePage>());
  return PageList.back().get();
}

void FakeDriverView::ClosePage(int Index, TRemoteEditor& Editor) {
  // The editor hears of the page while it still exists; afterwards Active is clamped to the last
  // page, or -1 when none remain.
  Editor.PageClosing(PageList.at(Index).get());
  PageList.erase(PageList.begin() + Index);
  if (Active >= PageCount()) Active = PageCount() - 1;
}

void RecordingRedirector::Write(const QByteArray& Command) {
  const QByteArray closing = "lcd \"/dev/null/";
  if (!Command.startsWith(closing)) {
    Written << Command;
    return;
  }
  // Drops the 5-byte `lcd "` prefix and the last byte, so `lcd "/dev/null/X"` keeps /dev/null/X.
  ClosingPath = Command.mid(5, Command.size() - 6);
}

// psftp 0.78's answer to "lcd /dev/null/X", recorded.
QByteArray RecordingRedirector::Answered(const QByteArray& Piece) {
  const QByteArray prompt = "psftp> ";
  // Only a piece ending at the prompt while a closing command waits gets the refusal; clearing
  // ClosingPath keeps later prompts from getting it again.
  if (ClosingPath.isEmpty() || !Piece.endsWith(prompt)) return Piece;
  QByteArray answer = Piece + "lcd: unable to change directory: " + ClosingPath +
                      ": chdir: Not a directory\n" + prompt;
  ClosingPath.clear();
  return answer;
}
