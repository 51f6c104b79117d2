#pragma once

#include "remote/operations/PsftpOperation.h"

// "mv FROM TO", both full paths in one folder. psftp reads FROM as a
// pattern, so it goes escaped (TPsftpCommand::LiteralPattern); TO is taken
// as it is. psftp makes the server's real path of both before it asks for
// the rename, so a link's target is what moves; and when TO is a folder it
// moves FROM into it, as TO/NAME. It prints the paths it used: on success
// "FROM -> TO", on failure "mv FROM TO: REASON", REASON being psftp's words
// for the SFTP status ("failure" when TO exists: SFTP's rename never
// replaces a file, so OpenSSH refuses it).
//
// A success counts only as exactly "FROM -> TO" for the paths asked for.
// "FROM -> TO/NAME" is a move into a folder that appeared meanwhile: it
// happened, but is no rename (MovedInto). Any other success line moved
// something else (ActedOn), and any other line fails the operation, as does
// no line at all.
class TMoveOperation : public TPsftpOperation {
 public:
  // From and To must be full paths in the same folder. Writes: the file a
  // save's step belongs to; empty for a rename of its own.
  TMoveOperation(IPage* Page, const QByteArray& From, const QByteArray& To, const QString& Writes);
  QByteArray Command() const override;
  void Line(const QString& Text) override;
  bool Succeeded() const override { return FMoved && !Failed(); }
  bool CountsAsUpload() const override { return !FWrites.isEmpty(); }
  bool SavesPage() const override { return Page() != nullptr; }
  QString Writes() const override { return FWrites; }
  // After the prompt: FROM was not there to move.
  bool SourceMissing() const { return FSourceMissing; }
  // After the prompt: FROM went into the folder TO, as TO/NAME; the
  // operation failed, as nothing was renamed.
  bool MovedInto() const { return FMovedInto; }
  // Where FROM went when it moved into TO.
  QByteArray MovedIntoPath() const;
  const QByteArray& From() const { return FFrom; }
  const QByteArray& To() const { return FTo; }

 private:
  QByteArray FFrom;
  QByteArray FTo;
  QString FWrites;
  bool FMoved = false;
  bool FSourceMissing = false;
  bool FMovedInto = false;
};
