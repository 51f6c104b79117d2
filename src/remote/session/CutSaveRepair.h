#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "remote/session/CutSave.h"

class IConversation;
class TPsftpOperation;

// Carries out what the person chose for a cut save, one psftp command at a
// time, and says what came of it in a message that names whole paths.
//
// Put back, with the file there: its earlier text is fetched and written
// over it in place (a rename would make a new file and lose what the file
// is), then the copy is removed:
//
//   get  DIR/.NAME.quillery-R.bak  WORK
//   put  WORK  DIR/NAME
//   rm   DIR/.NAME.quillery-R.bak
//
// Put back, with the file gone: the copy is renamed to the file's name; a
// swap's earlier copy is the file itself, with all it was.
// Keep the server's file: the copy is removed.
class TCutSaveRepair : public std::enable_shared_from_this<TCutSaveRepair> {
 public:
  // Repaired: the hidden copy is gone, its text put back or let go.
  using TDone = std::function<void(bool Repaired, const QString& Message, const QString& Detail)>;
  static void Start(IConversation& Driver, const TCutSave& Cut, TCutSave::TAnswer Answer,
                    TDone Done);

 private:
  TCutSaveRepair(IConversation& Driver, const TCutSave& Cut, TDone Done)
      : FDriver(Driver), FCut(Cut), FDone(std::move(Done)) {}
  void Fetch();
  void WriteBack();
  void RenameBack();
  void RemoveCopy(const QString& Success);
  void Step(std::unique_ptr<TPsftpOperation> Operation, std::function<void()> Then);
  void End(const QString& Message, const QString& Detail = QString(), bool Repaired = false);
  QString Target() const;
  QString Leftover() const;

  IConversation& FDriver;
  TCutSave FCut;
  TDone FDone;
  QString FWork;
};
