// The save that writes the file in place after a backup beside it (see
// TSafeSave): the only way through psftp that keeps everything the file is,
// and leaves the server's bytes whole when the write fails.
#include <QFile>
#include <QFileInfo>

#include "remote/editing/TransferListener.h"
#include "remote/operations/PutOperation.h"
#include "remote/operations/RemoveOperation.h"
#include "remote/session/Conversation.h"
#include "remote/session/PlainMessages.h"
#include "remote/session/SafeSave.h"

namespace {
const QString kLost = "the connection was lost";
}  // namespace

void TSafeSave::Journal(TSaveJournal::TState State) {
  if (FJournalPath.isEmpty()) return;
  if (!FJournal.Time.isValid()) {
    FJournal.Server = FDriver.Server();
    FJournal.Target = FTarget;
    FJournal.Backup = FBak;
    FJournal.BackupBytes = QFileInfo(FBackupSource).size();
    FJournal.NewBytes = FBytes;
    FJournal.Time = QDateTime::currentDateTimeUtc();
  }
  FJournal.State = State;
  if (!FJournal.Write(FJournalPath))
    FDriver.Debug(QString("The journal %1 could not be written: a cut save of %2 will be found "
                          "by its backup alone")
                      .arg(FJournalPath, Name()));
}

// A backup still on the server keeps its journal, which tells a later
// listing what that backup is.
void TSafeSave::EndJournal() {
  if (FJournalPath.isEmpty() || FBakOnServer) return;
  QFile::remove(FJournalPath);
}

void TSafeSave::BackUp() {
  Journal(TSaveJournal::TState::BackingUp);
  FBakOnServer = true;
  // The backup is no upload of the page's text: its success saves nothing.
  auto put = std::make_unique<TPutOperation>(FPage, FBackupSource, FBak, false);
  put->SetWrites(Writes());
  TPutOperation* backing = put.get();
  backing->OnFinish([self = shared_from_this(), backing] { self->BackedUp(*backing); });
  Step(std::move(put), [this] {
    End(false,
        NotSaved(kLost, QString("The file on the server is unchanged (an incomplete backup %1 "
                                "may be left beside it)")
                            .arg(BakShown())),
        kLost);
  });
}

// A backup that could not be made at all, or only in part (a full disk),
// leaves nothing of ours behind before the question.
void TSafeSave::BackedUp(TPutOperation& Put) {
  Follow(Put);
  if (Put.Succeeded()) {
    PutInPlace(FPutName);
    return;
  }
  FBackupRefusal = Put.Error();
  if (NothingWritten(Put.Error())) {
    FBakOnServer = false;
    FBak.clear();
    AskWithoutBackup();
    return;
  }
  RemoveBak([this] {
    FBak.clear();
    AskWithoutBackup();
  });
}

void TSafeSave::AskWithoutBackup() {
  const QString text =
      QString(
          "There is no room beside %1 for a backup (%2). Save it without a backup? If this save "
          "is cut, the server's copy will be incomplete until you save again.")
          .arg(Name(), TPlainMessages::SaveCause(FBackupRefusal));
  FDriver.Listener().AskSaveWithoutBackup(FPage, text, [self = shared_from_this()](bool Yes) {
    if (self->FEnded) return;
    if (!self->FDriver.PsftpRunning()) {
      self->End(false, self->NotSaved(kLost, "The file on the server is unchanged"), kLost);
      return;
    }
    if (!Yes) {
      self->End(false,
                self->NotSaved("no backup could be made beside it",
                               "The file on the server is unchanged"),
                self->FBackupRefusal);
      return;
    }
    self->FDriver.Debug(self->Name() + " is written in place without a backup");
    self->PutInPlace(self->FPutName);
  });
}

// The write in place is done, or failed: a failure after psftp opened the
// file may have cut it short, so the backup goes back in its place.
void TSafeSave::WrittenAfterBackup(TPutOperation& Put) {
  Follow(Put);
  if (Put.Succeeded()) {
    Journal(TSaveJournal::TState::Removing);
    // The page is saved now; the backup's removal is not waited for.
    Land();
    FPage = nullptr;
    RemoveBak([this] {
      // A backup left on the server is said: it is a copy of the file's
      // earlier text, which a web server may even serve.
      if (FBakLeft)
        End(true,
            QString("%1 was saved. Its earlier text is left beside it in %2.")
                .arg(Name(), BakShown()),
            FBakLeftWhy);
      else
        End(true, "Saved", QString());
    });
    return;
  }
  FDetail = Put.Error();
  if (NothingWritten(Put.Error())) {
    const QString message =
        NotSaved(TPlainMessages::SaveCause(Put.Error()), "Nothing on the server was changed");
    RemoveBak([this, message] { End(false, message, FDetail); });
    return;
  }
  Restore();
}

void TSafeSave::Restore() {
  Journal(TSaveJournal::TState::Restoring);
  auto put = std::make_unique<TPutOperation>(FPage, FBackupSource, FPutName, false);
  put->SetWrites(Writes());
  TPutOperation* putting = put.get();
  putting->OnFinish([self = shared_from_this(), putting] { self->Restored(*putting); });
  Step(std::move(put), [this] {
    FMayBeCut = true;
    End(false,
        QString("%1 was not saved: %2, and the connection was lost while its earlier text was "
                "being put back. That text is kept on the server in %3%4")
            .arg(Name(), TPlainMessages::SaveCause(FDetail), BakShown(), Kept()),
        FDetail);
  });
}

void TSafeSave::Restored(TPutOperation& Put) {
  Follow(Put);
  const QString cause = TPlainMessages::SaveCause(FDetail);
  if (!Put.Succeeded()) {
    // The backup stays: it is the one whole copy of the earlier text.
    FMayBeCut = true;
    End(false,
        QString("%1 was not saved: %2, and its earlier text could not be put back. That text is "
                "kept on the server in %3%4")
            .arg(Name(), cause, BakShown(), Kept()),
        FDetail + "; " + Put.Error());
    return;
  }
  const QString message = NotSaved(cause, "The server's copy was put back as it was");
  RemoveBak([this, message] { End(false, message, FDetail); });
}

void TSafeSave::RemoveBak(std::function<void()> Then) {
  auto remove = std::make_unique<TRemoveOperation>(nullptr, FBak, Writes());
  TRemoveOperation* removing = remove.get();
  removing->OnFinish([self = shared_from_this(), removing, Then] {
    if (removing->Succeeded()) self->FBakOnServer = false;
    if (!removing->Succeeded()) {
      self->FBakLeft = true;
      self->FBakLeftWhy = removing->Error();
      self->FDriver.Debug(
          QString("%1 was not removed: %2").arg(self->BakShown(), removing->Error()));
    }
    Then();
  });
  Step(std::move(remove), [this, Then] {
    FBakLeft = true;
    FBakLeftWhy = kLost;
    FDriver.Debug(QString("%1 may be left on the server: %2").arg(BakShown(), kLost));
    Then();
  });
}
