// Finding the saves that did not finish, and doing what the person chose
// for each (see TCutSave).
#include <QFile>
#include <algorithm>

#include "remote/operations/ListOperation.h"
#include "remote/operations/RemoveOperation.h"
#include "remote/session/ConnectionDriver.h"
#include "remote/session/CutSaveRepair.h"
#include "remote/session/RemotePath.h"
#include "remote/session/SaveJournal.h"

using RemotePath::FolderOf;
using RemotePath::NameOf;
using RemotePath::Text;

QString TConnectionDriver::Server() const {
  return QString("%1@%2:%3")
      .arg(QString::fromLocal8Bit(FLogin.UserName()),
           QString::fromLocal8Bit(FLogin.HostName()).toLower())
      .arg(FLogin.Port());
}

// A journal left on this computer names a folder where a save may have been
// cut: it is listed, whether or not a page shows it, so that the cut save
// is asked about now rather than when someone happens to go there.
void TConnectionDriver::LoggedIn() {
  FJournalFolders.clear();
  const QString server = Server();
  for (const TSaveJournal::TFound& found : TSaveJournal::All())
    if (found.Journal.Server == server)
      FJournalFolders.insert(FolderOf(Text(found.Journal.Backup)));
  for (const QString& folder : FJournalFolders)
    Start(Bind(std::make_unique<TListOperation>(nullptr, folder), &TConnectionDriver::FinishList));
}

// A copy that a save of this run still uses is no cut save, and one asked
// about once is not asked about again until psftp starts anew. A journal
// that shows its backup partial (the file was never touched) or its save
// done (the file holds the new text) lets the copy go unasked.
void TConnectionDriver::LookForCutSaves(IPage* Page, const TDir& Dir) {
  const QString server = Server();
  std::vector<TSaveJournal::TFound> journals;
  const bool journalFolder = FJournalFolders.remove(Dir.Name());
  std::vector<TCutSave> cuts = TCutSave::In(Dir);
  if (journalFolder || !cuts.empty()) journals = TSaveJournal::All();
  for (TCutSave& cut : cuts) {
    if (FSender.Owns(cut.Leftover) || FCutAsked.contains(cut.Leftover)) continue;
    FCutAsked.insert(cut.Leftover);
    const auto journal = std::find_if(journals.begin(), journals.end(), [&](const auto& Found) {
      return Found.Journal.Server == server && Found.Journal.Backup == cut.Leftover;
    });
    if (journal != journals.end()) {
      cut.Journal = journal->Path;
      const TSaveJournal::TState state = journal->Journal.State;
      if (state == TSaveJournal::TState::BackingUp || state == TSaveJournal::TState::Removing) {
        RemoveStaleCopy(cut);
        continue;
      }
      const qint64 most = qMax(journal->Journal.NewBytes, journal->Journal.BackupBytes);
      cut.MovedOn = cut.TargetListed && most >= 0 && cut.TargetBytes > most;
    }
    Debug(QString("A save that did not finish left %1").arg(QString::fromLocal8Bit(cut.Leftover)));
    Listener().AskAboutCutSave(Page, cut);
  }
  // A journal whose backup this folder no longer shows belongs to a save
  // that is over.
  if (!journalFolder) return;
  for (const TSaveJournal::TFound& found : journals) {
    const QString backup = Text(found.Journal.Backup);
    if (found.Journal.Server != server || FolderOf(backup) != Dir.Name()) continue;
    if (Dir.CountNamed(NameOf(backup)) == 0) QFile::remove(found.Path);
  }
}

void TConnectionDriver::RemoveStaleCopy(const TCutSave& Cut) {
  auto remove = std::make_unique<TRemoveOperation>(nullptr, Cut.Leftover, QString());
  TRemoveOperation* removing = remove.get();
  const QString journal = Cut.Journal;
  removing->OnFinish([this, removing, journal] {
    const QString path = Text(removing->Path());
    if (!removing->Succeeded()) {
      Debug(QString("%1, left by a save, was not removed: %2").arg(path, removing->Error()));
      return;
    }
    Debug(QString("%1 was removed: the save that left it had not touched the file, or had "
                  "finished it")
              .arg(path));
    QFile::remove(journal);
    FCutEntries.Look(FolderOf(path), {NameOf(path)});
  });
  Start(std::move(remove));
}

// Whatever came of it, the folder shows the two names as they are now.
void TConnectionDriver::RepairCutSave(const TCutSave& Cut, TCutSave::TAnswer Answer) {
  const QString target = Text(Cut.Target);
  const QString folder = FolderOf(target);
  const QStringList names{NameOf(target), NameOf(Text(Cut.Leftover))};
  const QString journal = Cut.Journal;
  TCutSaveRepair::Start(*this, Cut, Answer,
                        [this, folder, names, journal](bool Repaired, const QString& Message,
                                                       const QString& Detail) {
                          if (Repaired && !journal.isEmpty()) QFile::remove(journal);
                          Debug(Message);
                          FView.Inform(Message, Detail);
                          if (PsftpRunning()) FCutEntries.Look(folder, names);
                        });
}
