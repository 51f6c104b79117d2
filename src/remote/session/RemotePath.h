#pragma once

#include <QByteArray>
#include <QString>

// Server paths as the file commands handle them: whole paths from "/",
// "/" alone between folder and name. A path goes to psftp in the local
// 8-bit form, as psftp passes names to the server as bytes.
namespace RemotePath {
inline QByteArray Bytes(const QString& S) { return S.toLocal8Bit(); }
inline QString Text(const QByteArray& B) { return QString::fromLocal8Bit(B); }
inline QString NameOf(const QString& Path) { return Path.mid(Path.lastIndexOf('/') + 1); }
inline QString FolderOf(const QString& Path) {
  const qsizetype slash = Path.lastIndexOf('/');
  return slash <= 0 ? QString("/") : Path.left(slash);
}
inline QString Join(const QString& Folder, const QString& Name) {
  if (Folder.isEmpty()) return Name;
  return Folder + (Folder.endsWith('/') ? "" : "/") + Name;
}
}  // namespace RemotePath
