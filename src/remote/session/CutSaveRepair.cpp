/*
 * Carries out a person's answer to a cut save as a chain of queued psftp commands. Start picks the
 * first step from the answer, and each step's finish callback either queues the next step or calls
 * End. Step ties every operation to the shared repair object, and the operations' callbacks keep
 * that object alive after Start returns. FWork holds the local work file between the get and the
 * put, and End deletes it and passes the outcome to Done.
 */
#include "remote/session/CutSaveRepair.h"

#include <QFile>

#include "remote/local/TempFolder.h"
#include "remote/operations/GetOperation.h"
#include "remote/operations/MoveOperation.h"
#include "remote/operations/PutOperation.h"
#include "remote/operations/RemoveOperation.h"
#include "remote/session/Conversation.h"
#include "remote/session/PlainMessages.h"

namespace {
// Used both as part of the message and as its detail when a command is dropped.
const QString kLost = "the connection was lost";
}  // namespace

void TCutSaveRepair::Start(IConversation& Driver, const TCutSave& Cut, TCutSave::TAnswer Answer,
                           TDone Done) {
  // Start drops this pointer when it returns, so only the callbacks that Step attaches keep the
  // repair alive. An answer that queues no step, such as Open, sends nothing and never calls Done.
  const std::shared_ptr<TCutSaveRepair> repair(new TCutSaveRepair(Driver, Cut, std::move(Done)));
  if (Answer == TCutSave::TAnswer::Keep)
    repair->RemoveCopy(QString("%1 is kept as the server holds it; its earlier text in %2 was "
                               "removed.")
                           .arg(repair->Target(), repair->Leftover()));
  else if (Answer == TCutSave::TAnswer::PutBack && Cut.TargetListed)
    repair->Fetch();
  else if (Answer == TCutSave::TAnswer::PutBack)
    repair->RenameBack();
}

QString TCutSaveRepair::Target() const { return QString::fromLocal8Bit(FCut.Target); }
QString TCutSaveRepair::Leftover() const { return QString::fromLocal8Bit(FCut.Leftover); }

void TCutSaveRepair::Step(std::unique_ptr<TPsftpOperation> Operation, std::function<void()> Then) {
  // Capturing self keeps the repair alive until psftp answers, which keeps the raw this inside
  // Then valid.
  Operation->OnFinish([self = shared_from_this(), Then = std::move(Then)] { Then(); });
  // A dropped command ends the repair with Repaired false and reports the lost connection.
  Operation->OnDrop([self = shared_from_this()] {
    self->End(QString("%1 was not put in order: %2. Its earlier text is still kept in %3.")
                  .arg(self->Target(), kLost, self->Leftover()),
              kLost);
  });
  FDriver.Start(std::move(Operation));
}

void TCutSaveRepair::Fetch() {
  FWork = NewWorkFile(".get-");
  auto get = std::make_unique<TGetOperation>(nullptr, FCut.Leftover, FWork);
  TGetOperation* getting = get.get();
  Step(std::move(get), [this, getting] {
    // A failed get has changed nothing on the server, so the message says nothing was changed.
    if (!getting->Succeeded())
      return End(QString("The earlier text of %1 could not be read from %2: %3. Nothing was "
                         "changed.")
                     .arg(Target(), Leftover(), TPlainMessages::Cause(getting->Error())),
                 getting->Error());
    WriteBack();
  });
}

// The copy stays until the file holds it whole: a write that breaks off
// leaves the file cut again, and the copy is then still the one whole text.
void TCutSaveRepair::WriteBack() {
  auto put = std::make_unique<TPutOperation>(nullptr, FWork, FCut.Target, false);
  TPutOperation* putting = put.get();
  Step(std::move(put), [this, putting] {
    if (!putting->Succeeded())
      return End(QString("%1 could not be given its earlier text: %2. That text is still kept "
                         "in %3.")
                     .arg(Target(), TPlainMessages::SaveCause(putting->Error()), Leftover()),
                 putting->Error());
    // The copy is removed only after the put has succeeded, and RemoveCopy's End then reports
    // Repaired.
    RemoveCopy(QString("%1 has its earlier text again.").arg(Target()));
  });
}

void TCutSaveRepair::RenameBack() {
  auto move = std::make_unique<TMoveOperation>(nullptr, FCut.Leftover, FCut.Target, QString());
  TMoveOperation* moving = move.get();
  Step(std::move(move), [this, moving] {
    if (!moving->Succeeded())
      return End(QString("%1 could not be put back from %2: %3.")
                     .arg(Target(), Leftover(), TPlainMessages::Cause(moving->Error())),
                 moving->Error());
    // The rename used up the copy, so there is nothing left to remove.
    End(QString("%1 has its earlier text again.").arg(Target()), QString(), true);
  });
}

void TCutSaveRepair::RemoveCopy(const QString& Success) {
  auto remove = std::make_unique<TRemoveOperation>(nullptr, FCut.Leftover, QString());
  TRemoveOperation* removing = remove.get();
  Step(std::move(remove), [this, removing, Success] {
    if (!removing->Succeeded())
      return End(Success + QString(" The copy %1 could not be removed: %2.")
                               .arg(Leftover(), TPlainMessages::Cause(removing->Error())),
                 removing->Error());
    End(Success, QString(), true);
  });
}

void TCutSaveRepair::End(const QString& Message, const QString& Detail, bool Repaired) {
  // The work file is removed on every ending, whether the repair succeeded or failed.
  if (!FWork.isEmpty()) QFile::remove(FWork);
  FWork.clear();
  // std::exchange empties FDone before calling it, so any later End reports nothing.
  if (FDone) std::exchange(FDone, nullptr)(Repaired, Message, Detail);
}
