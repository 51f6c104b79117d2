#include "remote/session/SwapChoice.h"

#include "remote/session/SafeSave.h"
#include "remote/session/WriteRefusal.h"

// Whatever the listing cannot tell is taken as a reason not to swap: a
// write in place is the save as it always was, while a swap that guessed
// wrong would change the file's owner or mode, or cut a link, with no
// failure to show for it.
TSwapChoice TSwapChoice::For(const QByteArray& Target, const TListingParser::TEntry* Listed,
                             const QByteArray& UserName) {
  const qsizetype slash = Target.lastIndexOf('/');
  if (slash < 0) return InPlace("its folder is not known");
  if (!TSafeSave::Fits(Target)) return InPlace("a hidden name beside it would be too long");
  if (!Listed) return {TWay::New, -1, QString()};
  const TListingParser::TEntry& file = *Listed;
  if (file.IsLink) return InPlace("it is a symbolic link: the link stays, its target is written");
  if (file.IsDirectory) return InPlace("the listing shows a folder of that name");
  if (file.Kind != TEntryKind::File) return InPlace("it is not a regular file");
  if (file.Links > 1)
    return InPlace(QString("it has %1 hard links, which a new copy would not be").arg(file.Links));
  if (file.Permissions < 0 || file.Links < 1)
    return InPlace("the listing does not show its mode and links");
  if (file.Group.isEmpty()) return InPlace("the listing does not show its group");
  const QString& owner = file.Owner;
  const QString user = QString::fromLocal8Bit(UserName);
  if (owner.isEmpty() || user.isEmpty())
    return InPlace("its owner cannot be told from the listing");
  // A number is what a server shows when it has no name for the owner (a
  // chrooted sftp-server without the password file, say): it may be the
  // user's, or not.
  if (owner != user && TWriteRefusal::OwnerIsNumber(owner))
    return InPlace(
        QString("the listing shows its owner as the number %1, not as %2").arg(owner, user));
  if (owner != user)
    return InPlace(QString("it belongs to %1, and a new copy would belong to %2").arg(owner, user));
  // A copy given the bits of a file its owner may not write would have to
  // be written first: the file's own mode says it is not to be.
  if ((file.Permissions & 0200) == 0) return InPlace("its owner may not write it");
  return {TWay::Swap, file.Permissions, QString()};
}
