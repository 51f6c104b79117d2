#include "remote/operations/MoveOperation.h"

#include "remote/operations/PsftpCommand.h"

namespace {
QString NameOf(const QByteArray& Path) {
  return QString::fromLocal8Bit(Path.mid(Path.lastIndexOf('/') + 1));
}
// psftp words SFTP's "no such file" status this way, whatever the server said.
const QString kNoSuchFile = ": no such file or directory";
}  // namespace

TMoveOperation::TMoveOperation(IPage* Page, const QByteArray& From, const QByteArray& To,
                               const QString& Writes)
    : TPsftpOperation(Page), FFrom(From), FTo(To), FWrites(Writes) {
  SetMissing("psftp did not report the move");
  Command();  // refuses a name psftp cannot take before anything is queued
}

QByteArray TMoveOperation::Command() const {
  return TPsftpCommand::Build("mv", {TPsftpCommand::LiteralPattern(FFrom), FTo});
}

QByteArray TMoveOperation::MovedIntoPath() const { return FTo + FFrom.mid(FFrom.lastIndexOf('/')); }

void TMoveOperation::Line(const QString& Text) {
  const QString from = QString::fromLocal8Bit(FFrom);
  const QString arrow = QStringLiteral(" -> ");
  const QString moved = from + arrow + QString::fromLocal8Bit(FTo);
  const QString into = from + arrow + QString::fromLocal8Bit(MovedIntoPath());
  if (!FMoved && !FMovedInto && !Failed() && Text == moved) {
    FMoved = true;
    return;
  }
  if (!FMoved && !FMovedInto && !Failed() && Text == into) {
    FMovedInto = true;
    SetActedOn(QString::fromLocal8Bit(MovedIntoPath()));
    Fail(Text);
    return;
  }
  // psftp's line for a move of anything else: the real path it moved.
  const qsizetype at = Text.indexOf(arrow);
  if (Text != moved && Text != into && Text.startsWith('/') && at > 0) {
    SetActedOn(Text.left(at));
    Fail(Text);
    return;
  }
  // Only the failure of this very move says the source is gone: its line
  // begins with the command's word and ends with psftp's words for it.
  const QString name = "/" + NameOf(FFrom);
  if (Text.startsWith("mv ") && Text.endsWith(kNoSuchFile) && Text.contains(name + " ") && !FMoved)
    FSourceMissing = true;
  Fail(Text);
}
