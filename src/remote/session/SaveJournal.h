#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// What a save written in place after a backup (TSafeSave) has done so far,
// kept on this computer while it runs: a save cut by a crash, a kill or a
// lost connection leaves it behind, and a later listing that finds the
// backup on the server learns from it whether that backup is whole. It lies
// beside the page's local copy, in the page's own folder, readable by the
// user alone, and is removed when the save ends.
struct TSaveJournal {
  enum class TState {
    BackingUp,  // the backup is being written: it may be partial, the file is whole
    Writing,    // the file is being written: it may be cut, the backup is whole
    Restoring,  // the backup is being written back over the file
    Removing,   // the file holds the new text; the backup is being removed
  };

  QString Server;     // "user@host:port", as IConversation::Server gives it
  QByteArray Target;  // the file's whole path on the server
  QByteArray Backup;  // the backup's whole path beside it
  qint64 BackupBytes = -1;
  qint64 NewBytes = -1;
  TState State = TState::BackingUp;
  QDateTime Time;  // when the save began, in UTC

  // The journal of a save of the page whose own folder is PageFolder.
  static QString PathIn(const QString& PageFolder);
  // Replaces the file at Path whole (a new file renamed over it), so a
  // crash leaves the old journal or the new one, never half of one.
  bool Write(const QString& Path) const;
  // Nothing for a file that is missing or not a journal.
  static std::optional<TSaveJournal> Read(const QString& Path);
  // The journals left in every page's folder, by this run or another.
  struct TFound;
  static std::vector<TFound> All();
};

struct TSaveJournal::TFound {
  QString Path;
  TSaveJournal Journal;
};
