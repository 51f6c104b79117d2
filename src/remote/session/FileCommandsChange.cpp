// The file commands that change what a folder holds under a name: New
// Folder, Rename and Delete. Each looks up the names it touches on the
// server just before it acts (TFileCommands::LookThen), since psftp would
// follow a link, or move a file into a folder of the new name, without a
// word.
#include <memory>

#include "core/Exception.h"
#include "remote/editing/DriverPage.h"
#include "remote/editing/RemoteCheck.h"
#include "remote/listing/Directories.h"
#include "remote/operations/MakeDirOperation.h"
#include "remote/operations/MoveOperation.h"
#include "remote/operations/RemoveOperation.h"
#include "remote/operations/StatOperation.h"
#include "remote/session/Conversation.h"
#include "remote/session/DriverView.h"
#include "remote/session/EntryRefusal.h"
#include "remote/session/FileCommands.h"
#include "remote/session/PlainMessages.h"
#include "remote/session/RemotePath.h"

using namespace RemotePath;

void TFileCommands::LookThen(const QByteArray& Path, std::function<void(TStatOperation*)> Then,
                             std::function<void()> Dropped) {
  TRemoteCheck check;
  check.RemotePath = Path;
  if (!TStatOperation::CanList(Path)) {
    FDriver.Debug("Not looked up first (its folder's name holds a wildcard): " + Text(Path));
    Then(nullptr);
    return;
  }
  auto stat = std::make_unique<TStatOperation>(nullptr, check);
  stat->SetUpdatesListing();
  TStatOperation& looking = *stat;
  looking.OnFinish([&looking, Then = std::move(Then)] { Then(&looking); });
  if (Dropped) looking.OnDrop(std::move(Dropped));
  FDriver.Start(std::move(stat));
}

void TFileCommands::Tell(const QString& Text, const QString& Detail) {
  FDriver.SetStatus(Text, 0, Detail);
  FDriver.Debug("Refused: " + (Detail.isEmpty() ? Text : Detail));
  FDriver.View().Inform(Text, Detail);
}

// psftp's answer said it acted on Other: the person must learn where, as
// that is a file they did not choose.
void TFileCommands::ActedElsewhere(const QString& Name, const QString& Done, const QString& Other,
                                   const QString& Line) {
  Tell(QString("%1 was not %2: psftp acted on %3 instead, which the server gave as its real path.")
           .arg(Name, Done, Other),
       Line);
  FEntries.Look(FolderOf(Other), {NameOf(Other)});
}

QString TFileCommands::NewFolder(IPage* Page, const QString& Name) {
  QString refusal = CheckName(Name);
  if (refusal.isEmpty()) refusal = Taken(*Page, Name);
  if (!refusal.isEmpty()) return refusal;
  const QByteArray path = Bytes(PathIn(*Page, Name));
  return Sent([&] {
    TMakeDirOperation(nullptr, path);  // refuses a name psftp cannot take
    LookThen(path, [this, path](TStatOperation* Look) { MakeDir(Look, path); });
  });
}

// A name taken meanwhile, by a dangling link above all, would have psftp
// make the folder wherever the server resolves it.
void TFileCommands::MakeDir(TStatOperation* Look, const QByteArray& Path) {
  const QString name = NameOf(Text(Path));
  if (Look && !Look->Succeeded()) return NotDone(name, "created", Look->Error());
  if (Look && !Look->Missing()) {
    Refused(QString("%1 already exists.").arg(name), QString());
    FEntries.Take(FolderOf(Text(Path)), *Look);
    return;
  }
  FDriver.Start(IConversation::Bind(std::make_unique<TMakeDirOperation>(nullptr, Path), *this,
                                    &TFileCommands::FinishMakeDir));
}

void TFileCommands::FinishMakeDir(TMakeDirOperation& Make) {
  const QString path = Text(Make.Path());
  if (!Make.ActedOn().isEmpty()) {
    ActedElsewhere(NameOf(path), "created", Make.ActedOn(), Make.Error());
    FEntries.Look(FolderOf(path), {NameOf(path)});
    return;
  }
  if (!Make.Succeeded()) {
    NotDone(NameOf(path), "created", Make.Error());
    FEntries.Look(FolderOf(path), {NameOf(path)});
    return;
  }
  FDriver.SetStatus(QString("Created %1").arg(NameOf(path)), 0);
  FEntries.Created(FolderOf(path), NameOf(path), true, -1);
}

QString TFileCommands::Rename(IPage* Page, const TFile& Entry, const QString& NewName) {
  if (NewName == Entry.RemoteName()) return QString();
  QString refusal = TEntryRefusal::Listed(Page->Dir(), Entry);
  if (refusal.isEmpty()) refusal = CheckName(NewName);
  if (refusal.isEmpty()) refusal = Taken(*Page, NewName);
  if (!refusal.isEmpty()) return refusal;
  const QByteArray from = Bytes(PathIn(*Page, Entry.RemoteName()));
  const QByteArray to = Bytes(PathIn(*Page, NewName));
  return Sent([&] {
    TMoveOperation(nullptr, from, to, QString());  // refuses a name psftp cannot take
    LookThen(from, [this, from, to](TStatOperation* Look) { Move(Look, from, to); });
  });
}

// The entry must still be what was chosen; then the new name must be free,
// as psftp's "mv" onto a folder moves the file into it.
void TFileCommands::Move(TStatOperation* Look, const QByteArray& From, const QByteArray& To) {
  const QString name = NameOf(Text(From));
  if (Look && !Look->Succeeded()) return NotDone(name, "renamed", Look->Error());
  const QString refusal = Look ? TEntryRefusal::Fresh(*Look, name) : QString();
  if (!refusal.isEmpty()) {
    Tell(refusal, QString());
    FEntries.Take(FolderOf(Text(From)), *Look);
    return;
  }
  LookThen(To, [this, From, To](TStatOperation* Look) { MoveUnlessTaken(Look, From, To); });
}

void TFileCommands::MoveUnlessTaken(TStatOperation* Look, const QByteArray& From,
                                    const QByteArray& To) {
  if (Look && !Look->Succeeded()) return NotDone(NameOf(Text(From)), "renamed", Look->Error());
  if (Look && !Look->Missing()) {
    Refused(QString("%1 already exists.").arg(NameOf(Text(To))), QString());
    FEntries.Take(FolderOf(Text(To)), *Look);
    return;
  }
  FDriver.Start(IConversation::Bind(std::make_unique<TMoveOperation>(nullptr, From, To, QString()),
                                    *this, &TFileCommands::FinishMove));
}

void TFileCommands::FinishMove(TMoveOperation& Move) {
  const QString from = Text(Move.From());
  const QString to = NameOf(Text(Move.To()));
  const QString folder = FolderOf(from);
  if (Move.MovedInto()) {
    // The race with the folder's maker was lost after all: the file is
    // safe, in that folder, and its pages follow it there.
    Tell(QString("%1 was moved into the folder %2, which appeared meanwhile").arg(NameOf(from), to),
         Move.Error());
    FEntries.Removed(folder, NameOf(from));
    FEntries.Look(folder, {to});
    Moved(Move.From(), Move.MovedIntoPath());
    return;
  }
  if (!Move.ActedOn().isEmpty()) {
    ActedElsewhere(NameOf(from), "renamed", Move.ActedOn(), Move.Error());
    FEntries.Look(folder, {NameOf(from), to});
    return;
  }
  if (!Move.Succeeded()) {
    NotDone(NameOf(from), "renamed", Move.Error());
    FEntries.Look(folder, {NameOf(from), to});
    return;
  }
  FEntries.Renamed(folder, NameOf(from), to);
  Moved(Move.From(), Move.To());
  FDriver.SetStatus(QString("Renamed %1 to %2").arg(NameOf(from), to), 0);
}

QString TFileCommands::Delete(IPage* Page, const std::vector<const TFile*>& Entries) {
  for (const TFile* entry : Entries) {
    const QString refusal = TEntryRefusal::Listed(Page->Dir(), *entry);
    if (!refusal.isEmpty()) return refusal;
  }
  // A folder the list has shown with entries is refused before anything goes.
  for (const TFile* entry : Entries) {
    if (!entry->IsDirectory()) continue;
    const TDir* listed = FDriver.Directories().Find(PathIn(*Page, entry->RemoteName()));
    if (listed && listed->Count() > listed->CountNamed(".."))
      return QString("%1 is not empty.").arg(entry->RemoteName());
  }
  return Sent([&] {
    for (const TFile* entry : Entries) {
      const QByteArray path = Bytes(PathIn(*Page, entry->RemoteName()));
      const bool folder = entry->IsDirectory();
      TRemoveOperation(nullptr, path, QString());  // refuses a name psftp cannot take
      LookThen(path, [this, path, folder](TStatOperation* Look) { Remove(Look, path, folder); });
    }
  });
}

// What the server holds now decides between "rm" and "rmdir".
void TFileCommands::Remove(TStatOperation* Look, const QByteArray& Path, bool Folder) {
  const QString name = NameOf(Text(Path));
  if (Look && !Look->Succeeded()) return NotDone(name, "deleted", Look->Error());
  const QString refusal = Look ? TEntryRefusal::Fresh(*Look, name) : QString();
  if (!refusal.isEmpty()) {
    Tell(refusal, QString());
    FEntries.Take(FolderOf(Text(Path)), *Look);
    return;
  }
  if (Look) Folder = Look->Entry().IsDirectory;
  const auto kind = Folder ? TRemoveOperation::TKind::Folder : TRemoveOperation::TKind::File;
  FDriver.Start(
      IConversation::Bind(std::make_unique<TRemoveOperation>(nullptr, Path, QString(), kind), *this,
                          &TFileCommands::FinishRemove));
}

void TFileCommands::FinishRemove(TRemoveOperation& Remove) {
  const QString path = Text(Remove.Path());
  const QString name = NameOf(path);
  if (!Remove.ActedOn().isEmpty()) {
    ActedElsewhere(name, "deleted", Remove.ActedOn(), Remove.Error());
    Removed(Bytes(Remove.ActedOn()));
    FEntries.Look(FolderOf(path), {name});
    return;
  }
  if (Remove.Succeeded()) {
    FEntries.Removed(FolderOf(path), name);
    Removed(Remove.Path());
    FDriver.SetStatus(QString("Deleted %1").arg(name), 0);
    return;
  }
  if (Remove.Command().startsWith("rmdir") && Remove.Error().endsWith(": failure")) {
    // OpenSSH's server words every cause but a missing folder and a denied
    // permission as "failure"; for a folder that exists and may be changed,
    // that is one that still holds something.
    Refused(QString("%1 is not empty.").arg(name), Remove.Error());
  } else {
    NotDone(name, "deleted", Remove.Error());
  }
  FEntries.Look(FolderOf(path), {name});
}

// A file put over a name psftp follows (a link) or shows twice would land
// on whatever the server resolves; one put over a folder would go inside.
QString TFileCommands::LookUpUploadTarget(IPage* Page, const QString& LocalPath,
                                          std::function<void(const TUploadTarget&)> Then) {
  TUploadTarget target;
  target.Name = LocalPath.mid(LocalPath.lastIndexOf('/') + 1);
  target.Path = Bytes(PathIn(*Page, target.Name));
  const TDir* dir = Page->Dir();
  if (dir && dir->CountNamed(target.Name) > 1) return TEntryRefusal::Namesake(target.Name);
  return Sent([&] {
    TRemoteCheck check;
    check.RemotePath = target.Path;
    TStatOperation(nullptr, check);  // refuses a name psftp cannot take
    const QString folder = Folder(*Page);
    LookThen(
        target.Path,
        [this, target, folder, Then](TStatOperation* Look) mutable {
          if (!Look) {
            // Only the listing can tell, for a folder whose name holds a wildcard.
            const TDir* listed = FDriver.Directories().Find(folder);
            const TFile* file = listed ? listed->FindNamed(target.Name) : nullptr;
            if (file && file->IsLink()) target.Refusal = TEntryRefusal::Link(target.Name);
            target.Exists = file != nullptr;
            if (file) target.Size = file->Size();
          } else if (!Look->Succeeded()) {
            target.Refusal = QString("%1 was not uploaded: %2")
                                 .arg(target.Name, TPlainMessages::Cause(Look->Error()));
          } else {
            target.Refusal = TEntryRefusal::Replacing(*Look, target.Name);
            target.Exists = !Look->Missing();
            if (target.Exists) {
              target.Size = Look->Entry().Size;
              target.Changed = Look->Entry().Time.Latest(QDateTime::currentDateTime());
              FEntries.Take(folder, *Look);
            }
          }
          Then(target);
        },
        [target, Then]() mutable {
          target.Refusal =
              QString("%1 was not uploaded: the connection ended first.").arg(target.Name);
          Then(target);
        });
  });
}

// Its next save compares the server's bytes with those the page saw, rather
// than trusting a listing that may look alike.
void TFileCommands::Replaced(const QByteArray& Path) {
  if (!FHooks.ForEachPage) return;
  FHooks.ForEachPage([&](IPage* Page) {
    TRemoteDocument& document = Page->Document();
    if (document.RemotePath != Path) return;
    document.Fingerprint.ListingSettled = false;
    document.Fingerprint.ListedSize = -1;
    FDriver.SetStatus(
        QString("%1 was replaced on the server by an upload; its page still holds the text "
                "from before.")
            .arg(NameOf(Text(Path))),
        0);
    Page->DocumentChanged();
  });
}
