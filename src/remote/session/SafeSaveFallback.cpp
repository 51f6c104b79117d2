// A swap that turns out not to keep what the file is: the new copy would
// have another group, or the file cannot be renamed. The copy goes, and the
// file is written in place, after a backup when the server's bytes are
// known.
#include <QFile>

#include "remote/local/TempFolder.h"
#include "remote/operations/GetOperation.h"
#include "remote/operations/RemoveOperation.h"
#include "remote/operations/StatOperation.h"
#include "remote/session/Conversation.h"
#include "remote/session/SafeSave.h"

namespace {
const QString kLost = "the connection was lost";
}  // namespace

// A new file gets the login's group, or the folder's when the folder is
// set-group-ID; nothing but the new copy's own listing tells which. The
// answer holds for the folder, so the caller keeps it for the next save.
void TSafeSave::LearnGroup() {
  TRemoteCheck copy;
  copy.RemotePath = FTemp;
  if (!TStatOperation::CanList(FTemp)) {
    FDriver.Debug(Name() +
                  " is written in place: the group of a new file beside it cannot be told");
    RemoveTempThen([this] { WriteInPlaceInstead(); });
    return;
  }
  auto stat = std::make_unique<TStatOperation>(FPage, copy);
  stat->SetUpdatesListing();
  TStatOperation* looking = stat.get();
  looking->OnFinish([self = shared_from_this(), looking] {
    self->Follow(*looking);
    const QString group =
        looking->Succeeded() && looking->Matches() == 1 ? looking->Entry().Group : QString();
    if (group.isEmpty()) {
      self->FDriver.Debug(self->Name() +
                          " is written in place: the group of a new file beside it cannot be told");
      self->RemoveTempThen([self] { self->WriteInPlaceInstead(); });
      return;
    }
    if (self->FLearned) self->FLearned(group);
    if (group != self->FFileGroup) {
      self->FDriver.Debug(QString("%1 is written in place: a new file beside it gets the group "
                                  "%2, not the file's %3")
                              .arg(self->Name(), group, self->FFileGroup));
      self->RemoveTempThen([self] { self->WriteInPlaceInstead(); });
      return;
    }
    self->SetBits();
  });
  Step(std::move(stat), [this] {
    End(false,
        NotSaved(kLost, QString("The file on the server is unchanged (%1 may be left beside it)")
                            .arg(Shown(FTemp))),
        kLost);
  });
}

void TSafeSave::RemoveTempThen(std::function<void()> Then) {
  auto remove = std::make_unique<TRemoveOperation>(FPage, FTemp, Writes());
  TRemoveOperation* temp = remove.get();
  temp->OnFinish([self = shared_from_this(), temp, Then] {
    self->Follow(*temp);
    if (!temp->Succeeded())
      self->FDriver.Debug(
          QString("%1 was not removed: %2").arg(self->Shown(self->FTemp), temp->Error()));
    Then();
  });
  Step(std::move(remove), [this] {
    End(false,
        NotSaved(kLost, QString("The file on the server is unchanged (%1 may be left beside it)")
                            .arg(Shown(FTemp))),
        kLost);
  });
}

void TSafeSave::WriteInPlaceInstead() {
  FPermissions = -1;
  FInPlace = true;
  if (!FBak.isEmpty()) {
    BackUp();
    return;
  }
  PutInPlace(FTarget);
}

// A dropped file replacing one whose bytes this computer never saw: they
// are fetched first, into a work file of the user's alone, so the write in
// place has its backup. A file gone meanwhile is simply written; one that
// cannot be read is asked about as a backup that cannot be made.
void TSafeSave::FetchBackup() {
  FFetched = NewWorkFile(".get-");
  auto get = std::make_unique<TGetOperation>(nullptr, FTarget, FFetched);
  TGetOperation* getting = get.get();
  getting->OnFinish([self = shared_from_this(), getting] {
    if (getting->Succeeded() &&
        QFile::setPermissions(self->FFetched, QFile::ReadOwner | QFile::WriteOwner)) {
      self->FBak = self->FFetchBak;
      self->FBackupSource = self->FFetched;
      self->BackUp();
      return;
    }
    // psftp's words when the server has no such file.
    if (getting->Error().endsWith(": open for read: no such file or directory")) {
      self->PutInPlace(self->FPutName);
      return;
    }
    self->FBackupRefusal = getting->Error();
    self->AskWithoutBackup();
  });
  Step(std::move(get),
       [this] { End(false, NotSaved(kLost, "The file on the server is unchanged"), kLost); });
}
