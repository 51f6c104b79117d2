#include "remote/editing/RemoteDocument.h"

#include <QFile>
#include <QFileInfo>

#include "remote/local/TempFolder.h"

QString TRemoteDocument::DisplayName() const {
  return Named() ? QFileInfo(LocalPath).fileName() : UntitledName();
}

QString TRemoteDocument::Folder() {
  if (LocalFolder.isEmpty()) LocalFolder = NewPageFolder();
  return LocalFolder;
}

QString TRemoteDocument::BasePath() const {
  if (LocalFolder.isEmpty()) return QString();
  QString folder = LocalFolder;
  if (folder.endsWith('/')) folder.chop(1);
  return folder + ".base";
}

// psftp gives a file it creates the mode of the local file it sends, so the
// base is the user's alone: a backup made from it never discloses more
// than the file it stands for. It is replaced whole, never written into.
bool TRemoteDocument::KeepBase(const QString& From) const {
  const QString base = BasePath();
  if (base.isEmpty()) return false;
  const QString next = base + ".new";
  QFile::remove(next);
  const bool kept = QFile::copy(From, next) &&
                    QFile::setPermissions(next, QFile::ReadOwner | QFile::WriteOwner) &&
                    (QFile::remove(base) || !QFile::exists(base)) && QFile::rename(next, base);
  if (!kept) {
    QFile::remove(next);
    QFile::remove(base);
  }
  return kept;
}

bool TRemoteDocument::HasBase(qint64 Bytes) const {
  const QFileInfo base(BasePath());
  return Bytes >= 0 && base.isFile() && base.size() == Bytes;
}
