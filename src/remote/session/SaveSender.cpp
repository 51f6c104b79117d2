#include "remote/session/SaveSender.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "core/ErrorReport.h"
#include "remote/editing/DriverPage.h"
#include "remote/editing/TransferListener.h"
#include "remote/listing/Dir.h"
#include "remote/local/TempFolder.h"
#include "remote/operations/PutOperation.h"
#include "remote/session/Conversation.h"
#include "remote/session/SafeSave.h"
#include "remote/session/SaveCheck.h"
#include "remote/session/SaveJournal.h"
#include "remote/session/SwapChoice.h"

// A file on the server is replaced by a copy swapped in beside it when the
// host asks for that and it keeps what the file is (TSwapChoice); otherwise
// "put" writes it where it goes, after a backup of what the server holds
// when that is known.
void TSaveSender::Save(IPage* Page, const QString& LocalPath, const QString& BackupSource,
                       const TRemoteCheck* Check) {
  TSafeSave::TRequest request;
  request.Page = Page;
  request.LocalPath = LocalPath;
  request.Target = FCheck.Target(*Page, LocalPath);
  request.PutName = Page->RemoteFileName();
  request.Permissions = Permissions(request.Target, Check);
  if (request.Permissions >= 0) KeepGroup(request, Check->Entry.Group);
  request.BackupSource = BackupSource;
  const QString& folder = Page->Document().LocalFolder;
  if (!request.BackupSource.isEmpty() && !folder.isEmpty())
    request.JournalPath = TSaveJournal::PathIn(folder);
  // Check the names before anything is written.
  const std::shared_ptr<TSafeSave> save = TSafeSave::Make(
      FDriver, request, [this](TSafeSave& Done) { Landed(Done); },
      [this](TSafeSave& Done) { FinishSave(Done); });
  FLive.push_back(save);
  CheckLocalTarget(LocalPath);
  // The text goes out as it is now; what is typed while it is written is
  // not in it, and leaves the page unsaved (ITransferListener::FileUploaded).
  const quint64 version = Page->TextVersion();
  // Without psftp nothing waits for the upload, and the window may close
  // at once: the local copy, the text's one other home, is written now.
  if (!FDriver.PsftpRunning()) {
    Page->SaveToFile(LocalPath);
    // A copy of an older text still being written must not land last.
    TEarlyCopy* early = Early(Page);
    if (early && !early->Done && early->Copy.Version != version)
      early->Then = [Page, LocalPath] {
        ErrorReport::Guarded([&] { Page->SaveToFile(LocalPath); });
      };
    else
      DropEarly(Page);
    Written(Page, *save, {LocalPath, version}, QString());
    return;
  }
  FWriting.push_back(Page);
  WriteCopy(Page, save, {LocalPath, version});
}

// The copy written while the check ran is sent when it holds this very text;
// one still being written is waited for, so that two writes of one copy
// never cross.
void TSaveSender::WriteCopy(IPage* Page, const std::shared_ptr<TSafeSave>& Save,
                            const TCopy& Copy) {
  if (TEarlyCopy* early = Early(Page)) {
    if (!early->Done) {
      early->Then = [this, Page, Save, Copy] {
        ErrorReport::Guarded([&] { WriteCopy(Page, Save, Copy); });
      };
      return;
    }
    const bool same = early->Error.isEmpty() && early->Copy.LocalPath == Copy.LocalPath &&
                      early->Copy.Version == Copy.Version;
    DropEarly(Page);
    if (same) return Written(Page, *Save, Copy, QString());
  }
  try {
    Page->SaveToFileThen(Copy.LocalPath, [this, Page, Save, Copy](const QString& Error) {
      Written(Page, *Save, Copy, Error);
    });
  } catch (...) {
    Forget(Page);
    throw;
  }
}

void TSaveSender::Prepare(IPage* Page, const QString& LocalPath) {
  if (Page->Document().LocalPath != LocalPath || Page->Loading() || Writing(Page)) return;
  // The digest of what the page saw may still be read from that very copy;
  // a copy is replaced, never written into, but the check's verdict rests
  // on that digest, so it is left alone until known.
  const TFileHash& seen = Page->RemoteFingerprint().Sha256;
  if (!seen.IsNull() && !seen.Ready()) return;
  if (const TEarlyCopy* early = Early(Page); early && !early->Done) return;
  DropEarly(Page);
  TEarlyCopy early;
  early.Page = Page;
  early.Copy = {LocalPath, Page->TextVersion()};
  FEarly.push_back(std::move(early));
  // A failure is the save's to report, when it writes the copy again.
  try {
    Page->SaveToFileThen(LocalPath,
                         [this, Page](const QString& Error) { EarlyWritten(Page, Error); });
  } catch (const std::exception&) {
    DropEarly(Page);
  }
}

void TSaveSender::EarlyWritten(const IPage* Page, const QString& Error) {
  TEarlyCopy* early = Early(Page);
  if (!early) return;
  early->Done = true;
  early->Error = Error;
  if (!early->Then) return;
  const std::function<void()> then = std::move(early->Then);
  early->Then = nullptr;
  then();
}

TSaveSender::TEarlyCopy* TSaveSender::Early(const IPage* Page) {
  const auto found = std::find_if(FEarly.begin(), FEarly.end(),
                                  [Page](const TEarlyCopy& Each) { return Each.Page == Page; });
  return found == FEarly.end() ? nullptr : &*found;
}

void TSaveSender::DropEarly(const IPage* Page) {
  FEarly.erase(std::remove_if(FEarly.begin(), FEarly.end(),
                              [Page](const TEarlyCopy& Each) { return Each.Page == Page; }),
               FEarly.end());
}

void TSaveSender::PageClosing(const IPage* Page) {
  Forget(Page);
  DropEarly(Page);
}

// The local copy is written, or could not be: only a whole copy is sent.
void TSaveSender::Written(IPage* Page, TSafeSave& Save, const TCopy& Copy, const QString& Error) {
  Forget(Page);
  if (!Error.isEmpty()) {
    ErrorReport::Report(Error);
    return;
  }
  // The bytes psftp sends are those of the local copy as written now; they
  // are hashed on a worker while psftp sends them.
  TRemoteFingerprint sent;
  sent.RemotePath = Save.Target();
  sent.Bytes = QFileInfo(Copy.LocalPath).size();
  sent.Sha256 = TFileHash::Of(Copy.LocalPath);
  Save.Put().SetSent(sent);
  Save.Put().SetSentVersion(Copy.Version);
  FDriver.SetStatus("Saving...", 0);
  Save.Begin();
}

bool TSaveSender::Writing(const IPage* Page) const {
  return std::find(FWriting.begin(), FWriting.end(), Page) != FWriting.end();
}

void TSaveSender::Forget(const IPage* Page) {
  FWriting.erase(std::remove(FWriting.begin(), FWriting.end(), Page), FWriting.end());
}

// A dropped file goes into the folder the page's list shows (psftp's own may
// be another page's by now) under its own name; one that is there already
// is replaced as a save replaces it.
void TSaveSender::Upload(IPage* Page, const QString& LocalPath, bool Replaces) {
  TSafeSave::TRequest request;
  request.LocalPath = LocalPath;
  const QByteArray name = QFileInfo(LocalPath).fileName().toLocal8Bit();
  const QByteArray dir =
      (Page && Page->Dir() ? Page->Dir()->Name() : FDriver.CurrentDir()).toLocal8Bit();
  request.Target = dir.isEmpty() ? name : dir + (dir.endsWith('/') ? "" : "/") + name;
  if (Page && Page->Dir()) request.PutName = request.Target;
  request.Permissions = Permissions(request.Target, nullptr);
  request.FetchBackup = Replaces;
  const std::shared_ptr<TSafeSave> save = TSafeSave::Make(
      FDriver, request, [this](TSafeSave& Done) { Landed(Done); },
      [this](TSafeSave& Done) { FinishSave(Done); });
  FLive.push_back(save);
  FDriver.SetStatus("Uploading...", 0);
  save->Begin();
}

// A copy swapped in must have the file's group. Which group a new file gets
// in a folder is learned once, from the first copy made there.
void TSaveSender::KeepGroup(TSafeSave::TRequest& Request, const QString& FileGroup) {
  const qsizetype slash = Request.Target.lastIndexOf('/');
  const QString key = FDriver.Server() + QString::fromLocal8Bit(Request.Target.left(slash + 1));
  Request.FileGroup = FileGroup;
  Request.NewFileGroup = FNewFileGroups.value(key);
  Request.Learned = [this, key](const QString& Group) { FNewFileGroups.insert(key, Group); };
  if (Request.NewFileGroup.isEmpty() || Request.NewFileGroup == FileGroup) return;
  FDriver.Debug(QString("%1 is written in place: a new file beside it gets the group %2, not the "
                        "file's %3")
                    .arg(QString::fromLocal8Bit(Request.Target), Request.NewFileGroup, FileGroup));
  Request.Permissions = -1;
}

bool TSaveSender::Owns(const QByteArray& RemotePath) {
  FLive.erase(std::remove_if(FLive.begin(), FLive.end(),
                             [](const auto& Each) { return Each.expired(); }),
              FLive.end());
  for (const std::weak_ptr<TSafeSave>& each : FLive) {
    const std::shared_ptr<TSafeSave> save = each.lock();
    if (save && (save->BakPath() == RemotePath || save->BackupPath() == RemotePath ||
                 save->TempPath() == RemotePath))
      return true;
  }
  return false;
}

int TSaveSender::Permissions(const QByteArray& Target, const TRemoteCheck* Check) {
  if (!FDriver.ReplaceOnSave()) return -1;
  const bool listed = Check && Check->Listed && Check->RemotePath == Target;
  const TSwapChoice choice =
      TSwapChoice::For(Target, listed ? &Check->Entry : nullptr, FDriver.UserName());
  if (choice.Way() == TSwapChoice::TWay::InPlace)
    FDriver.Debug(
        QString("%1 is written in place: %2").arg(QString::fromLocal8Bit(Target), choice.Why()));
  return choice.Way() == TSwapChoice::TWay::Swap ? choice.Permissions() : -1;
}

// The file holds the page's text: the page is saved, though the old text
// beside it may still be on its way out.
void TSaveSender::Landed(TSafeSave& Save) {
  IPage* page = Save.Page();
  if (!page && Save.PageClosed()) FDriver.Debug("Upload finished after its tab was closed");
  FDriver.SetStatus("Saved", 0);
  if (!page) return;
  page->SetRemoteFingerprint(Save.Sent());
  // What the server now holds is the next save's backup.
  if (Save.SavesPage() && !page->Document().KeepBase(Save.LocalPath()))
    FDriver.Debug("No private copy of the saved text could be kept: the next save has no backup");
  FDriver.Listener().FileUploaded(page, Save.SentVersion());
}

// The saved file's entry is updated in the folder's cached listing, and
// every page that shows that folder shows it anew (TEntryUpdate); the folder
// is not listed again. A save that left its old text beside the file lists
// that name too.
void TSaveSender::FinishSave(TSafeSave& Save) {
  IPage* page = Save.Page();
  if (!Save.Saved()) {
    FDriver.SetStatus(Save.Message(), 0, Save.Detail());
    FDriver.Debug("Refused: " + Save.Detail());
    if (page) FDriver.Listener().UploadFailed(page, Save.Left());
    return;
  }
  FDriver.SetStatus(Save.Message(), 0, Save.Detail());
  if (!Save.Detail().isEmpty()) FDriver.Debug(Save.Message() + " " + Save.Detail());
  // A save whose last step was cut off is saved all the same; nothing can
  // be asked of the server after it, and the message says what is left.
  if (!FDriver.PsftpRunning()) return;
  const QString target = QString::fromLocal8Bit(Save.Target());
  const qsizetype slash = target.lastIndexOf('/');
  const QString folder = slash < 0    ? FDriver.CurrentDir()
                         : slash == 0 ? QString("/")
                                      : target.left(slash);
  const QString name = target.mid(slash + 1);
  if (folder.isEmpty()) return;
  const QByteArray left = Save.BakPath().isEmpty() ? Save.BackupPath() : Save.BakPath();
  if (!Save.Detail().isEmpty() && !left.isEmpty()) {
    const QString backup = QString::fromLocal8Bit(left);
    FEntries.Look(folder, {name, backup.mid(backup.lastIndexOf('/') + 1)});
    return;
  }
  FEntries.Replaced(folder, name, Save.Bytes(), !Save.WroteInPlace(), Save.Permissions());
}
