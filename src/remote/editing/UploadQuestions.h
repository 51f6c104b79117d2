#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "remote/session/FileCommands.h"

class IPage;
class IUserPrompts;
class TConnectionDriver;

// Local files on their way into the folder a page's list shows, one at a
// time. Each name is looked up on the server first: a new name is uploaded
// after the drop's question; a file that is there is replaced only when the
// person says so, seeing both files' sizes and times; a link, a folder or a
// name psftp shows twice is refused (TEntryRefusal). Cancel drops the files
// still waiting.
class TUploadQuestions {
 public:
  TUploadQuestions(TConnectionDriver& Driver, std::function<IUserPrompts&()> Prompts)
      : FDriver(Driver), FPrompts(std::move(Prompts)) {}

  void Add(IPage* Page, const QStringList& Files);
  // Page goes: its files are not uploaded.
  void PageClosing(IPage* Page);
  // True while a file waits, is looked up or is asked about.
  bool Busy() const { return FBusy || !FWaiting.empty(); }

 private:
  struct TItem {
    IPage* Page = nullptr;
    QString LocalPath;
  };
  void Next();
  void Decide(const TFileCommands::TUploadTarget& Target);
  QString ReplaceQuestion(const TFileCommands::TUploadTarget& Target) const;
  IUserPrompts& Prompts() const { return FPrompts(); }

  TConnectionDriver& FDriver;
  std::function<IUserPrompts&()> FPrompts;
  std::deque<TItem> FWaiting;
  TItem FCurrent;
  bool FBusy = false;
  // Questions wait until the driver is done with psftp's answer.
  QObject FContext;
};
