#include "remote/session/SaveJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "remote/local/TempFolder.h"

namespace {
const char* const kName = ".quillery-save.journal";
const char* const kFirstLine = "quillery save journal 1";

const char* StateName(TSaveJournal::TState State) {
  switch (State) {
    case TSaveJournal::TState::BackingUp:
      return "backing-up";
    case TSaveJournal::TState::Writing:
      return "writing";
    case TSaveJournal::TState::Restoring:
      return "restoring";
    case TSaveJournal::TState::Removing:
      return "removing";
  }
  return "";
}
}  // namespace

QString TSaveJournal::PathIn(const QString& PageFolder) {
  return PageFolder + (PageFolder.endsWith('/') ? "" : "/") + kName;
}

// One "key=value" line each; the values are percent-encoded, so no name
// from the server can start a line of its own. The journal is for a save
// cut by a crash or a lost connection, not by a power cut: it is renamed
// into place but never synced to the disk, which would wait on every large
// local copy written just before it.
bool TSaveJournal::Write(const QString& Path) const {
  QByteArray text = QByteArray(kFirstLine) + '\n';
  const auto line = [&text](const char* Key, const QByteArray& Value) {
    text += QByteArray(Key) + '=' + Value.toPercentEncoding() + '\n';
  };
  line("server", Server.toUtf8());
  line("target", Target);
  line("backup", Backup);
  line("backup-bytes", QByteArray::number(BackupBytes));
  line("new-bytes", QByteArray::number(NewBytes));
  line("state", StateName(State));
  line("time", Time.toString(Qt::ISODate).toLatin1());
  const QString next = Path + ".new";
  QFile file(next);
  const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                       file.write(text) == text.size() && file.flush();
  file.close();
  if (written &&
      std::rename(QFile::encodeName(next).constData(), QFile::encodeName(Path).constData()) == 0)
    return true;
  QFile::remove(next);
  return false;
}

std::optional<TSaveJournal> TSaveJournal::Read(const QString& Path) {
  QFile file(Path);
  // A journal is a few hundred bytes; anything much larger is not one.
  if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024) return std::nullopt;
  const QList<QByteArray> lines = file.readAll().split('\n');
  if (lines.isEmpty() || lines.first() != kFirstLine) return std::nullopt;
  TSaveJournal journal;
  bool stateRead = false;
  for (const QByteArray& each : lines) {
    const qsizetype equals = each.indexOf('=');
    if (equals < 0) continue;
    const QByteArray key = each.left(equals);
    const QByteArray value = QByteArray::fromPercentEncoding(each.mid(equals + 1));
    if (key == "server") journal.Server = QString::fromUtf8(value);
    if (key == "target") journal.Target = value;
    if (key == "backup") journal.Backup = value;
    if (key == "backup-bytes") journal.BackupBytes = value.toLongLong();
    if (key == "new-bytes") journal.NewBytes = value.toLongLong();
    if (key == "time")
      journal.Time = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
    if (key != "state") continue;
    for (TState state : {TState::BackingUp, TState::Writing, TState::Restoring, TState::Removing})
      if (value == StateName(state)) {
        journal.State = state;
        stateRead = true;
      }
  }
  if (!stateRead || journal.Server.isEmpty() || journal.Target.isEmpty() ||
      journal.Backup.isEmpty())
    return std::nullopt;
  return journal;
}

std::vector<TSaveJournal::TFound> TSaveJournal::All() {
  std::vector<TFound> found;
  const QDir temp(GetTempFolder());
  for (const QString& page : temp.entryList({"page-*"}, QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString path = temp.filePath(page) + '/' + kName;
    if (!QFileInfo::exists(path)) continue;
    if (std::optional<TSaveJournal> journal = Read(path)) found.push_back({path, *journal});
  }
  return found;
}
