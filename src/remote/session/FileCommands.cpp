#include "remote/session/FileCommands.h"

#include <QFile>
#include <algorithm>
#include <memory>

#include "core/Background.h"
#include "core/Exception.h"
#include "remote/editing/DriverPage.h"
#include "remote/editing/RemoteCheck.h"
#include "remote/listing/Directories.h"
#include "remote/local/CopyPlace.h"
#include "remote/local/TempFolder.h"
#include "remote/operations/GetOperation.h"
#include "remote/operations/MakeDirOperation.h"
#include "remote/operations/MoveOperation.h"
#include "remote/operations/PutOperation.h"
#include "remote/operations/RemoveOperation.h"
#include "remote/operations/StatOperation.h"
#include "remote/session/Conversation.h"
#include "remote/session/EntryRefusal.h"
#include "remote/session/PlainMessages.h"
#include "remote/session/RemotePath.h"

using namespace RemotePath;

// Runs Make, which builds an operation; a name psftp cannot take throws
// there, and its words come back instead of an empty text.
QString TFileCommands::Sent(const std::function<void()>& Make) {
  try {
    Make();
    return QString();
  } catch (const Exception& e) {
    return e.Message();
  }
}

QString TFileCommands::Folder(const IPage& Page) const {
  return Page.Dir() ? Page.Dir()->Name() : FDriver.CurrentDir();
}

QString TFileCommands::PathIn(const IPage& Page, const QString& Name) const {
  return Join(Folder(Page), Name);
}

QString TFileCommands::CheckName(const QString& Name) {
  if (Name.trimmed().isEmpty()) return "Type a name.";
  if (Name == "." || Name == "..") return QString("\"%1\" cannot be used as a name.").arg(Name);
  if (Name.contains('/')) return "A name cannot contain \"/\".";
  for (const QChar c : Name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      return "A name cannot contain control characters.";
  return QString();
}

// psftp shows a name as the server gave it, minus control characters, so a
// name the list shows more than once is taken too.
QString TFileCommands::Taken(const IPage& Page, const QString& Name) const {
  const TDir* dir = Page.Dir();
  if (dir && dir->CountNamed(Name) > 0) return QString("%1 already exists.").arg(Name);
  return QString();
}

QString TFileCommands::Resolve(const QString& Current, const QString& Home, const QString& Typed) {
  QString path = Typed.trimmed();
  if (path == "~")
    path = Home;
  else if (path.startsWith("~/"))
    path = Join(Home, path.mid(2));
  else if (!path.startsWith('/'))
    path = Join(Current, path);
  // "." and ".." are resolved here, so the status panel and the pages name
  // the folder one way only; the server resolves links itself.
  QStringList parts;
  for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts << part;
  }
  return "/" + parts.join('/');
}

QByteArray TFileCommands::Follow(const QByteArray& Path, const QByteArray& From,
                                 const QByteArray& To) {
  if (Path == From) return To;
  if (Path.startsWith(From + "/")) return To + Path.mid(From.size());
  return QByteArray();
}

void TFileCommands::Relist(const QString& Folder) { FEntries.Relist(Folder); }

void TFileCommands::Refused(const QString& Text, const QString& Detail) {
  FDriver.SetStatus(Text, 0, Detail);
  FDriver.Debug("Refused: " + Detail);
}

// "NAME was not created: CAUSE", the cause taken from psftp's Line.
void TFileCommands::NotDone(const QString& Name, const QString& Done, const QString& Line) {
  Refused(QString("%1 was not %2: %3").arg(Name, Done, TPlainMessages::Cause(Line)), Line);
}

QString TFileCommands::Refresh(IPage* Page) {
  const QString folder = Folder(*Page);
  if (folder.isEmpty()) return "There is no folder to refresh.";
  return Sent([&] { FDriver.EnterDir(Page, Bytes(folder), {}); });
}

QString TFileCommands::GoToFolder(IPage* Page, const QString& Typed) {
  if (Typed.trimmed().isEmpty()) return "Type a folder.";
  const QString current = Folder(*Page).isEmpty() ? FDriver.HomeDir() : Folder(*Page);
  const QString path = Resolve(current, FDriver.HomeDir(), Typed);
  return Sent([&] { FDriver.EnterDir(Page, Bytes(path), {}); });
}

// "put" would empty a file that appeared since the list was read, so the
// name is looked up on the server just before; only a name it does not
// show is written.
QString TFileCommands::NewFile(IPage* Page, const QString& Name) {
  QString refusal = CheckName(Name);
  if (refusal.isEmpty()) refusal = Taken(*Page, Name);
  if (!refusal.isEmpty()) return refusal;
  TRemoteCheck check;
  check.RemotePath = Bytes(PathIn(*Page, Name));
  if (!TStatOperation::CanList(check.RemotePath))
    return QString("%1 cannot be created in a folder whose name holds * ? [ or ].").arg(Name);
  return Sent([&] {
    FDriver.Start(IConversation::Bind(std::make_unique<TStatOperation>(nullptr, check), *this,
                                      &TFileCommands::FinishStat));
  });
}

void TFileCommands::FinishStat(TStatOperation& Stat) {
  const QByteArray path = Stat.Check().RemotePath;
  if (!Stat.Succeeded()) {
    NotDone(NameOf(Text(path)), "created", Stat.Error());
    Relist(FolderOf(Text(path)));
    return;
  }
  // The answer shows the file that is there: the list takes it.
  if (!Stat.Missing()) {
    Refused(QString("%1 already exists.").arg(NameOf(Text(path))), QString());
    FEntries.Take(FolderOf(Text(path)), Stat);
    return;
  }
  const QString empty = NewWorkFile(".new-");
  QFile file(empty);
  if (!file.open(QIODevice::WriteOnly)) {
    Refused(
        QString("%1 was not created: no empty local file could be made").arg(NameOf(Text(path))),
        file.errorString());
    return;
  }
  file.close();
  auto put = std::make_unique<TPutOperation>(nullptr, empty, path, false);
  put->SetWrites(Text(path));
  FDriver.Start(IConversation::Bind(std::move(put), *this, &TFileCommands::FinishPut));
}

void TFileCommands::FinishPut(TPutOperation& Put) {
  QFile::remove(Put.LocalPath());
  const QString path = Text(Put.RemotePath());
  if (!Put.Succeeded()) {
    NotDone(NameOf(path), "created", Put.Error());
    FEntries.Look(FolderOf(path), {NameOf(path)});
    return;
  }
  FEntries.Created(FolderOf(path), NameOf(path), false, 0);
  FDriver.SetStatus(QString("Created %1").arg(NameOf(path)), 0);
  IPage* page = FHooks.NewPage ? FHooks.NewPage() : nullptr;
  if (!page) return;
  page->SetDir(FDriver.Directories().Find(FolderOf(path)));
  FDriver.OpenFile(page, Put.RemotePath());
}

// The work file is in the private work folder, so nothing another user
// planted can take psftp's writes; the finished copy is then put in place.
// A link is read as its target, which is what a copy of it means; a name
// psftp shows twice would fetch whichever file truly has it.
QString TFileCommands::DownloadCopy(IPage* Page, const TFile& Entry, const QString& LocalPath) {
  QString refusal = NotAFile(Entry.RemoteName(), Entry.Kind());
  const TDir* dir = Page->Dir();
  if (refusal.isEmpty() && dir && dir->CountNamed(Entry.RemoteName()) > 1)
    refusal = TEntryRefusal::Namesake(Entry.RemoteName());
  if (!refusal.isEmpty()) return refusal;
  const QString work = NewWorkFile(".copy-");
  return Sent([&] {
    auto get =
        std::make_unique<TGetOperation>(nullptr, Bytes(PathIn(*Page, Entry.RemoteName())), work);
    get->SetExpectedSize(Entry.Size());
    if (Entry.Size() >= 0 && !Entry.IsLink())
      get->SetLimit(TGetOperation::MostFor(Entry.Size()),
                    QString("%1 grew while it was downloading; it was not downloaded.")
                        .arg(Entry.RemoteName()));
    else
      get->SetLimit(TGetOperation::kMostUnlisted,
                    QString("%1 sent more than 256 MB without its size being listed; it was "
                            "not downloaded.")
                        .arg(Entry.RemoteName()));
    get->OnDrop([this, work] { TakeCopy(work); });
    FCopies.emplace_back(work, LocalPath);
    FDriver.Start(IConversation::Bind(std::move(get), *this, &TFileCommands::FinishDownload));
  });
}

QString TFileCommands::TakeCopy(const QString& WorkFile) {
  const auto it = std::find_if(FCopies.begin(), FCopies.end(),
                               [&](const auto& Copy) { return Copy.first == WorkFile; });
  if (it == FCopies.end()) return QString();
  const QString target = it->second;
  FCopies.erase(it);
  return target;
}

void TFileCommands::FinishDownload(TGetOperation& Get) {
  const QString target = TakeCopy(Get.LocalPath());
  const QString name = NameOf(Text(Get.RemotePath()));
  if (!Get.Succeeded()) {
    QFile::remove(Get.LocalPath());
    NotDone(name, "downloaded", Get.Error());
    return;
  }
  try {
    if (RenameDownload(Get.LocalPath(), target))
      return FDriver.SetStatus(QString("Downloaded %1").arg(name), 0, target);
  } catch (const Exception& e) {
    return Refused(QString("%1 was not downloaded: %2").arg(name, e.Message()), e.Message());
  }
  CopyToOtherDisk(name, Get.LocalPath(), target);
}

// Another file system may take a while to write (a USB stick): the copy is
// made on a worker, and the status says where it went once it is there.
void TFileCommands::CopyToOtherDisk(const QString& Name, const QString& Work,
                                    const QString& Target) {
  struct TOutcome {
    TPlaced Placed = TPlaced::Renamed;
    QString Error;
  };
  auto outcome = std::make_shared<TOutcome>();
  FDriver.SetStatus(QString("Copying %1 to %2...").arg(Name, Target), 0, Target);
  TBackground::Run(
      &FContext,
      [outcome, Work, Target] {
        try {
          outcome->Placed = CopyDownload(Work, Target);
        } catch (const Exception& e) {
          outcome->Error = e.Message();
        }
      },
      [this, outcome, Name, Target] {
        if (!outcome->Error.isEmpty())
          Refused(QString("%1 was not downloaded: %2").arg(Name, outcome->Error), outcome->Error);
        else if (outcome->Placed == TPlaced::InPlace)
          FDriver.SetStatus(QString("Downloaded %1 by writing over %2, as its folder takes no new "
                                    "file")
                                .arg(Name, Target),
                            0, Target);
        else
          FDriver.SetStatus(QString("Downloaded %1").arg(Name), 0, Target);
      });
}

// A page whose file, or a folder above it, was renamed saves to the new
// name from now on; its fingerprint goes with it, so the check before the
// next save knows the file. Its local copy takes the new name too, which
// the tab shows.
void TFileCommands::Moved(const QByteArray& From, const QByteArray& To) {
  if (!FHooks.ForEachPage) return;
  FHooks.ForEachPage([&](IPage* Page) {
    TRemoteDocument& document = Page->Document();
    const QByteArray path = Follow(document.RemotePath, From, To);
    if (path.isEmpty()) return;
    document.RemotePath = path;
    if (!Follow(document.Fingerprint.RemotePath, From, To).isEmpty())
      document.Fingerprint.RemotePath = path;
    if (!document.LocalPath.isEmpty()) {
      const QString renamed = Join(FolderOf(document.LocalPath), LocalNameFor(NameOf(Text(path))));
      if (renamed == document.LocalPath || QFile::rename(document.LocalPath, renamed) ||
          !QFile::exists(document.LocalPath))
        document.LocalPath = renamed;
    }
    Page->DocumentChanged();
  });
  // A page that shows the renamed folder, or one below it, lists it again
  // under its new name.
  FHooks.ForEachPage([&](IPage* Page) {
    const QByteArray dir = Page->Dir() ? Bytes(Page->Dir()->Name()) : QByteArray();
    const QByteArray moved = Follow(dir, From, To);
    if (!moved.isEmpty() && moved != dir) FDriver.EnterDir(Page, moved, {});
  });
}

// The page keeps its text; its next save asks before it puts the file back.
void TFileCommands::Removed(const QByteArray& Path) {
  if (!FHooks.ForEachPage) return;
  FHooks.ForEachPage([&](IPage* Page) {
    TRemoteDocument& document = Page->Document();
    if (document.RemotePath != Path) return;
    document.OnServer = false;
    document.DeletedHere = true;
    Page->DocumentChanged();
  });
}
