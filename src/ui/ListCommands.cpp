/*
 * The directory list's commands, as actions shared by one context menu and by the keys the list's
 * event filter catches: Open, Refresh, Go to Folder, new file and folder, rename, delete, copy
 * path, download and upload. Update sets each action's enabled state from the connection, the page
 * in front, its listed folder and the selected entry, and it runs before the menu pops up and
 * before a caught key triggers. A handler that asks a question looks the selection up again by
 * name once the answer comes back. The file commands return a refusal text, which is shown as an
 * error when it is not empty.
 */
#include "ui/ListCommands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>

#include "core/ErrorReport.h"
#include "remote/editing/UserPrompts.h"
#include "remote/listing/Dir.h"
#include "remote/listing/File.h"
#include "remote/session/ConnectionDriver.h"
#include "remote/session/EntryRefusal.h"
#include "ui/EditFrame.h"
#include "ui/Page.h"
#include "ui/Pages.h"

TListCommands::TListCommands(QWidget& Window, TPages& Pages, TConnectionDriver& Driver,
                             QAction& Refresh, QAction& GoToFolder, THooks Hooks)
    : QObject(&Window),
      FWindow(Window),
      FPages(Pages),
      FDriver(Driver),
      FRefresh(Refresh),
      FGoToFolder(GoToFolder),
      FHooks(std::move(Hooks)) {
  // The keys are the list's alone (see eventFilter): Delete in the editor
  // stays the editor's.
  OpenAction = Make("ListOpenAction", "&Open", QKeySequence(Qt::Key_Return));
  NewFileAction = Make("NewFileAction", "New &File...");
  NewFolderAction = Make("NewFolderAction", "New Fol&der...");
  RenameAction = Make("RenameAction", "&Rename...", QKeySequence(Qt::Key_F2));
  DeleteAction = Make("ListDeleteAction", "De&lete...", QKeySequence(Qt::Key_Delete));
  CopyPathAction = Make("CopyPathAction", "Copy &Path");
  DownloadCopyAction = Make("DownloadCopyAction", "Download a &Copy...");
  UploadFilesAction = Make("UploadFilesAction", "&Upload Files...");
  // Refresh and Go to Folder are the window's actions, passed in, so their triggers end up here as
  // well. Every handler in this table runs inside ErrorReport::Guarded.
  const std::pair<QAction*, void (TListCommands::*)()> handlers[] = {
      {NewFileAction, &TListCommands::NewFile},
      {NewFolderAction, &TListCommands::NewFolder},
      {RenameAction, &TListCommands::Rename},
      {DeleteAction, &TListCommands::Delete},
      {CopyPathAction, &TListCommands::CopyPath},
      {DownloadCopyAction, &TListCommands::DownloadCopy},
      {UploadFilesAction, &TListCommands::UploadFiles},
      {&FRefresh, &TListCommands::Refresh},
      {&FGoToFolder, &TListCommands::GoToFolder},
  };
  for (const auto& [action, handler] : handlers)
    connect(action, &QAction::triggered, this,
            [this, handler = handler] { ErrorReport::Guarded([&] { (this->*handler)(); }); });
  // Open is not guarded; it goes straight to the hook.
  connect(OpenAction, &QAction::triggered, this, [this] { FHooks.OpenSelected(); });
  FMenu = new QMenu(&FWindow);
  FMenu->addActions({OpenAction, &FRefresh});
  FMenu->addSeparator();
  FMenu->addActions({NewFileAction, NewFolderAction, RenameAction, DeleteAction});
  FMenu->addSeparator();
  FMenu->addActions({CopyPathAction, DownloadCopyAction, UploadFilesAction});
  // Run once here so that the actions start out with the right enabled state before any menu or
  // key uses them.
  Update();
}

QAction* TListCommands::Make(const QString& Name, const QString& Text, const QKeySequence& Key) {
  auto* action = new QAction(Text, this);
  action->setObjectName(Name);
  // Shown in the menu only; the list's event filter handles the key.
  action->setShortcut(Key);
  // With Qt::WidgetShortcut the key fires only while a widget the action was added to has the
  // focus, so it never fires window-wide.
  action->setShortcutContext(Qt::WidgetShortcut);
  return action;
}

// Called for each new page. All pages share the one menu, and Update runs before each popup so
// that the menu matches the current selection.
void TListCommands::Wire(TPage* Page) {
  QListView* list = Page->DirListBox();
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  list->installEventFilter(this);
  connect(list, &QListView::customContextMenuRequested, this, [this, list](const QPoint& At) {
    Update();
    FMenu->popup(list->viewport()->mapToGlobal(At));
  });
}

// The window's Delete command belongs to the editor; while the list has the
// focus, Delete, F2 and Enter are the list's. Taking the shortcut override
// keeps the window's shortcut from firing (or clashing) first.
bool TListCommands::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type type = Event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
    return QObject::eventFilter(Watched, Event);
  const auto* key = static_cast<QKeyEvent*>(Event);
  QAction* action = nullptr;
  // The keypad modifier is accepted too, so the keypad's Enter and Delete act like the main keys.
  if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
    if (key->key() == Qt::Key_Delete) action = DeleteAction;
    if (key->key() == Qt::Key_F2) action = RenameAction;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) action = OpenAction;
  }
  if (!action) return QObject::eventFilter(Watched, Event);
  // Accepting ShortcutOverride stops the window's shortcut. The action itself runs only on
  // KeyPress, after Update, because the selection may have changed since the last refresh. The key
  // is swallowed (true) even when its action is disabled.
  Event->accept();
  if (type == QEvent::KeyPress) {
    Update();
    if (action->isEnabled()) action->trigger();
  }
  return true;
}

TPage* TListCommands::Page() const { return FPages.Active(); }

// The ".." entry stands for the parent folder, and none of these commands apply to it, so it
// counts as no selection.
const TFile* TListCommands::Selected() const {
  const TPage* page = Page();
  const TFile* file = page ? page->SelectedFile() : nullptr;
  if (!file || file->RemoteName() == "..") return nullptr;
  return file;
}

void TListCommands::Update() {
  const TPage* page = Page();
  const bool listed = FDriver.Connected() && page && page->Dir();
  const TFile* file = listed ? Selected() : nullptr;
  for (QAction* action : {&FRefresh, NewFileAction, NewFolderAction, UploadFilesAction})
    action->setEnabled(listed);
  FGoToFolder.setEnabled(FDriver.Connected() && page);
  // Open uses SelectedFile, not Selected, so it stays enabled on "..".
  OpenAction->setEnabled(listed && page->SelectedFile());
  for (QAction* action : {RenameAction, DeleteAction, CopyPathAction}) action->setEnabled(file);
  // Only files can be downloaded; folders cannot.
  DownloadCopyAction->setEnabled(file && !file->IsDirectory());
}

// An empty text means the command went ahead.
void TListCommands::Refused(const QString& Text) {
  if (!Text.isEmpty()) Prompts().Inform(IUserPrompts::TTone::Error, Text);
}

void TListCommands::Refresh() {
  if (TPage* page = Page()) Refused(FDriver.Files().Refresh(page));
}

void TListCommands::GoToFolder() {
  TPage* page = Page();
  if (!page) return;
  // Preset with the page's listed folder, or with the driver's current folder when nothing is
  // listed yet.
  const QString current = page->Dir() ? page->Dir()->Name() : FDriver.CurrentDir();
  const std::optional<QString> typed = Prompts().AskName("Go to Folder", "Folder:", current);
  if (typed) Refused(FDriver.Files().GoToFolder(page, *typed));
}

void TListCommands::NewFile() {
  TPage* page = Page();
  if (!page) return;
  const std::optional<QString> name = Prompts().AskName("New File", "Name:", QString());
  if (name) Refused(FDriver.Files().NewFile(page, *name));
}

void TListCommands::NewFolder() {
  TPage* page = Page();
  if (!page) return;
  const std::optional<QString> name = Prompts().AskName("New Folder", "Name:", QString());
  if (name) Refused(FDriver.Files().NewFolder(page, *name));
}

// Selected returns null without a page, so page is non-null past the next check.
void TListCommands::Rename() {
  TPage* page = Page();
  const TFile* file = Selected();
  if (!file) return;
  const QString old = file->RemoteName();
  // Told at once, rather than after a question whose answer cannot count.
  const QString refusal = TEntryRefusal::Listed(page->Dir(), *file);
  if (!refusal.isEmpty()) return Refused(refusal);
  const std::optional<QString> name = Prompts().AskName("Rename", "New name:", old);
  // The list may have been refilled while the question was open.
  if (name && Selected() && Selected()->RemoteName() == old)
    Refused(FDriver.Files().Rename(page, *Selected(), *name));
}

void TListCommands::Delete() {
  TPage* page = Page();
  const TFile* file = Selected();
  if (!file) return;
  const QString name = file->RemoteName();
  const QString refusal = TEntryRefusal::Listed(page->Dir(), *file);
  if (!refusal.isEmpty()) return Refused(refusal);
  IUserPrompts::TChoice choice;
  choice.Title = "Delete";
  choice.Text = QString("Delete %1 from the server?").arg(name);
  choice.Answers = QStringList{"Yes", "No"};
  // Yes is the default and Escape answers No. Any answer but 0, such as 1, cancels.
  choice.Default = 0;
  choice.Escape = 1;
  if (Prompts().Choose(choice) != 0) return;
  // The same check as in Rename: the entry must still be selected under the same name.
  if (Selected() && Selected()->RemoteName() == name)
    Refused(FDriver.Files().Delete(page, {Selected()}));
}

void TListCommands::CopyPath() {
  // Page() is non-null here because Selected found a file.
  if (const TFile* file = Selected())
    QGuiApplication::clipboard()->setText(FDriver.Files().PathIn(*Page(), file->RemoteName()));
}

void TListCommands::DownloadCopy() {
  const TFile* file = Selected();
  if (!file) return;
  const QString name = file->RemoteName();
  const std::optional<QString> local = Prompts().AskSaveFile("Download a Copy", name);
  // The list may have been refilled during the save dialog, so the entry is looked up again by
  // name.
  if (local && Selected() && Selected()->RemoteName() == name)
    Refused(FDriver.Files().DownloadCopy(Page(), *Selected(), *local));
}

void TListCommands::UploadFiles() {
  TPage* page = Page();
  if (!page) return;
  const QStringList files = Prompts().AskFiles("Upload Files");
  // An empty list means the dialog was cancelled. The hook throws when the page is not connected,
  // inside the Guarded wrapper.
  if (!files.isEmpty()) FHooks.Upload(page, files);
}
