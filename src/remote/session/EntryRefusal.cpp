#include "remote/session/EntryRefusal.h"

#include "remote/listing/Dir.h"
#include "remote/listing/File.h"
#include "remote/operations/StatOperation.h"

QString TEntryRefusal::Link(const QString& Name) {
  return QString(
             "%1 is a link. psftp can only act on what a link points to, so Quillery leaves "
             "links alone; remove or rename it from a shell on the server.")
      .arg(Name);
}

QString TEntryRefusal::Namesake(const QString& Name) {
  return QString("psftp shows %1 for more than one file; Quillery cannot tell them apart")
      .arg(Name);
}

QString TEntryRefusal::Listed(const TDir* Dir, const TFile& Entry) {
  if (Entry.IsLink()) return Link(Entry.RemoteName());
  if (Dir && Dir->CountNamed(Entry.RemoteName()) > 1) return Namesake(Entry.RemoteName());
  return QString();
}

// The one-name listing matches the name as the server holds it, control
// characters and all; a second line for it means psftp showed two entries
// alike, which no command can tell apart.
QString TEntryRefusal::Fresh(const TStatOperation& Stat, const QString& Name) {
  if (Stat.Missing()) return QString("%1 is no longer on the server.").arg(Name);
  if (Stat.Matches() > 1) return Namesake(Name);
  if (Stat.Entry().IsLink) return Link(Name);
  return QString();
}

QString TEntryRefusal::Replacing(const TStatOperation& Stat, const QString& Name) {
  if (Stat.Missing()) return QString();
  if (Stat.Matches() > 1) return Namesake(Name);
  if (Stat.Entry().IsLink) return Link(Name);
  if (Stat.Entry().IsDirectory)
    return QString("%1 is a folder on the server; a file cannot replace it.").arg(Name);
  return QString();
}
