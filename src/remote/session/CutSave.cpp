#include "remote/session/CutSave.h"

#include <QRegularExpression>

#include "remote/listing/Dir.h"

// Every entry of every listing is asked, in folders of hundreds of
// thousands: a name that cannot be ours is let go before the pattern.
QString TCutSave::TargetName(const QString& Name, TKind& Kind) {
  if (!Name.startsWith(u'.') || (!Name.endsWith(u".bak") && !Name.endsWith(u".old")))
    return QString();
  static const QRegularExpression ours(QStringLiteral(
                                           "^\\.(.+)\\.quillery-[0-9a-f]{12}\\.(bak|old)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = ours.match(Name);
  if (!match.hasMatch()) return QString();
  Kind = match.captured(2) == u"bak" ? TKind::Backup : TKind::Earlier;
  return match.captured(1);
}

std::vector<TCutSave> TCutSave::In(const TDir& Dir) {
  std::vector<TCutSave> found;
  const QString folder = Dir.Name().endsWith('/') ? Dir.Name() : Dir.Name() + '/';
  for (int i = 0; i < Dir.Count(); ++i) {
    const TFile* entry = Dir.Files(i);
    if (entry->IsDirectory() || entry->IsLink()) continue;
    TCutSave cut;
    const QString name = TargetName(entry->RemoteName(), cut.Kind);
    // One entry for each name: a name shown twice is no copy we could name.
    if (name.isEmpty() || Dir.CountNamed(entry->RemoteName()) != 1) continue;
    const TFile* target = Dir.FindNamed(name);
    cut.TargetListed = target != nullptr;
    if (cut.Kind == TKind::Earlier && (cut.TargetListed || Dir.CountNamed(name) > 0)) continue;
    cut.TargetBytes = target ? target->Size() : -1;
    cut.LeftoverBytes = entry->Size();
    cut.Target = (folder + name).toLocal8Bit();
    cut.Leftover = (folder + entry->RemoteName()).toLocal8Bit();
    found.push_back(cut);
  }
  return found;
}

// Without its journal, nothing proves that a backup is whole (a save cut
// while it wrote the backup leaves part of it): its size is shown, for the
// person to judge.
QString TCutSave::Question() const {
  const QString target = QString::fromLocal8Bit(Target);
  QString leftover = QString::fromLocal8Bit(Leftover);
  if (Journal.isEmpty() && Kind == TKind::Backup && LeftoverBytes >= 0)
    leftover += QString(" (%1 bytes; nothing on this computer shows whether that copy is whole)")
                    .arg(LeftoverBytes);
  if (!TargetListed)
    return QString(
               "The last save of %1 did not finish, and there is no %1 on the server. The text "
               "before that save is kept in %2.")
        .arg(target, leftover);
  if (MovedOn)
    return QString(
               "The last save of %1 did not finish, and the file has been written since: it "
               "holds %2 bytes, more than that save wrote. The text before that save is kept in "
               "%3.")
        .arg(target)
        .arg(TargetBytes)
        .arg(leftover);
  const QString holds =
      TargetBytes >= 0 ? QString("holds %1 bytes").arg(TargetBytes) : QString("may be incomplete");
  return QString(
             "The last save of %1 did not finish. The server's file %2; the text before that "
             "save is kept in %3.")
      .arg(target, holds, leftover);
}

QStringList TCutSave::Answers() const {
  if (MovedOn) return {"Keep the Server's File", "Open Both"};
  if (!TargetListed) return {"Put Back the Earlier Text", "Open the Earlier Text"};
  return {"Put Back the Earlier Text", "Keep the Server's File", "Open Both"};
}

TCutSave::TAnswer TCutSave::AnswerAt(int Index) const {
  if (MovedOn) return Index == 0 ? TAnswer::Keep : TAnswer::Open;
  if (Index == 0) return TAnswer::PutBack;
  if (!TargetListed || Index == 2) return TAnswer::Open;
  return TAnswer::Keep;
}
