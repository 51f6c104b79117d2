#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "remote/session/EntryUpdate.h"
#include "remote/session/SafeSave.h"

class IConversation;
class IPage;
class TSafeSave;
class TSaveCheck;
struct TRemoteCheck;

// Sends a page's text, or a local file the user dropped, to the server, and
// tells the page and the user what came of it. A file that is on the server
// already is written in place after a backup beside it, or, where the host
// asks for it, replaced by a whole copy swapped in (TSafeSave); a new file
// is written where it goes.
class TSaveSender {
 public:
  TSaveSender(IConversation& Driver, const TSaveCheck& Check)
      : FDriver(Driver), FCheck(Check), FEntries(Driver) {}

  // Writes Page's text to LocalPath, its local copy, and sends that copy to
  // the page's remote file. Throws when a name cannot be sent or the copy
  // cannot be written; nothing is then sent. A large text is written on a
  // worker (IPage::SaveToFileThen): a failure then is reported once known,
  // and the send follows the write.
  // BackupSource: a private local file of the bytes the server holds, put
  // beside the file before it is written in place; empty for none. Check:
  // the check before this save, whose listing of the file tells whether the
  // host's swap keeps what the file is; null for none.
  void Save(IPage* Page, const QString& LocalPath, const QString& BackupSource = QString(),
            const TRemoteCheck* Check = nullptr);
  // Starts writing Page's text to LocalPath, its local copy, while the check
  // before its save runs, so that a save of the same text sends that copy as
  // soon as the check allows; a save of another text writes it again, after
  // this write has ended. Only for a page whose copy LocalPath is already,
  // and not while a copy of the page is being written.
  void Prepare(IPage* Page, const QString& LocalPath);
  // Whether RemotePath is one of the hidden names a save under way uses.
  bool Owns(const QByteArray& RemotePath);
  // True while Page's local copy is being written for a save.
  bool Writing(const IPage* Page) const;
  bool WritingAny() const { return !FWriting.empty(); }
  // Page goes: its write, if any, ends unheard.
  void PageClosing(const IPage* Page);
  // Sends a local file the user dropped on Page's list into psftp's current
  // directory, under its own name; the page's own text is not involved.
  void Upload(IPage* Page, const QString& LocalPath, bool Replaces = false);

 private:
  // The bits a swap gives the new copy of Target; -1 to write it in place.
  int Permissions(const QByteArray& Target, const TRemoteCheck* Check);
  void KeepGroup(TSafeSave::TRequest& Request, const QString& FileGroup);
  // A page's local copy and the version of the text written to it.
  struct TCopy {
    QString LocalPath;
    quint64 Version = 0;
  };
  // A copy written ahead of its save (Prepare).
  struct TEarlyCopy {
    const IPage* Page = nullptr;
    TCopy Copy;
    bool Done = false;
    QString Error;
    std::function<void()> Then;  // a save waiting for the write to end
  };
  void WriteCopy(IPage* Page, const std::shared_ptr<TSafeSave>& Save, const TCopy& Copy);
  void EarlyWritten(const IPage* Page, const QString& Error);
  TEarlyCopy* Early(const IPage* Page);
  void DropEarly(const IPage* Page);
  void Written(IPage* Page, TSafeSave& Save, const TCopy& Copy, const QString& Error);
  void Forget(const IPage* Page);
  void Landed(TSafeSave& Save);
  void FinishSave(TSafeSave& Save);

  IConversation& FDriver;
  const TSaveCheck& FCheck;
  std::vector<const IPage*> FWriting;
  std::vector<TEarlyCopy> FEarly;
  TEntryUpdate FEntries;
  // The saves under way, for Owns.
  std::vector<std::weak_ptr<TSafeSave>> FLive;
  // The group a new file gets, by server and folder (see KeepGroup).
  QHash<QString, QString> FNewFileGroups;
};
