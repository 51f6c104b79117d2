#pragma once

#include <QString>
#include <QtGlobal>

// What a listing line's mode field says an entry is, from its first
// character. One byte, as every listed entry keeps it (see TFile).
enum class TEntryKind : quint8 {
  File,       // "-", and lines whose kind cannot be read (see TListingParser)
  Directory,  // "d"
  Link,       // "l": may lead to a directory or a file; only trying it tells
  Device,     // "c" or "b"
  Pipe,       // "p"
  Socket,     // "s"
};

// "a device", "a pipe", "a socket"; empty for what may be opened. Reading
// any of those may never end (/dev/zero, a FIFO nobody writes to).
inline QString KindWords(TEntryKind Kind) {
  switch (Kind) {
    case TEntryKind::Device:
      return QStringLiteral("a device");
    case TEntryKind::Pipe:
      return QStringLiteral("a pipe");
    case TEntryKind::Socket:
      return QStringLiteral("a socket");
    default:
      return QString();
  }
}

// "NAME is a device, not a file; Quillery opens only regular files." for
// what is not opened; empty for what is.
inline QString NotAFile(const QString& Name, TEntryKind Kind) {
  const QString words = KindWords(Kind);
  if (words.isEmpty()) return QString();
  return QString("%1 is %2, not a file; Quillery opens only regular files.").arg(Name, words);
}
