/*
 * Connects the main window's edit and view actions to the editors. The constructor wires every
 * action at once; from then on, focus and clipboard changes drive Update, which enables or
 * disables the commands. Select all, undo, redo and delete act on the editor that has the focus.
 * Clipboard, find, replace, go-to-line and language act on the active page's editor. The find and
 * replace dialogs are made on first use, and FLastSearchReplaces records which of them F3 repeats.
 * Line numbers, wrapping and the font go to every page and are then stored in the settings.
 */
#include "ui/EditCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QWidget>
#include <Qsci/qsciscintilla.h>
#include <algorithm>

#include "core/ErrorReport.h"
#include "store/Settings.h"
#include "ui/EditFrame.h"
#include "ui/FindDialog.h"
#include "ui/FindNext.h"
#include "ui/Highlighters.h"
#include "ui/MainActions.h"
#include "ui/Page.h"
#include "ui/Pages.h"
#include "ui/ReplaceDialog.h"
#include "ui/TextSearch.h"

TEditCommands::TEditCommands(TMainActions& Actions, TPages& Pages, TSettings& Settings,
                             THighlighters& Highlighters, QWidget& Window,
                             std::function<bool(QFont&)> AskFont)
    : QObject(&Window),
      FActions(Actions),
      FPages(Pages),
      FSettings(Settings),
      FHighlighters(Highlighters),
      FWindow(Window),
      FAskFont(std::move(AskFont)) {
  // Runs in the constructor, so every action and menu in Actions must already exist when this
  // object is made.
  ConnectActions();
}

TFindDialog* TEditCommands::FindDialog() const {
  if (FFindDialog) return FFindDialog;
  // connect needs a non-const receiver; the dialog's parent is the window, so Qt deletes the
  // dialog along with it.
  auto* self = const_cast<TEditCommands*>(this);
  FFindDialog = new TFindDialog(&FWindow);
  connect(FFindDialog, &TFindDialog::Find, self, &TEditCommands::FindNextFromDialog);
  return FFindDialog;
}

TReplaceDialog* TEditCommands::ReplaceDialog() const {
  if (FReplaceDialog) return FReplaceDialog;
  // The dialog's three buttons reach ReplaceFindNext, ReplaceOne and ReplaceAll, and each of them
  // builds its search afresh from the dialog's current options.
  auto* self = const_cast<TEditCommands*>(this);
  FReplaceDialog = new TReplaceDialog(&FWindow);
  connect(FReplaceDialog, &TReplaceDialog::FindNext, self, &TEditCommands::ReplaceFindNext);
  connect(FReplaceDialog, &TReplaceDialog::Replace, self, &TEditCommands::ReplaceOne);
  connect(FReplaceDialog, &TReplaceDialog::ReplaceAll, self, &TEditCommands::ReplaceAll);
  return FReplaceDialog;
}

TEditCommands::~TEditCommands() {
  // Cuts the application-wide connections as soon as destruction starts, so a focus or clipboard
  // change during the rest of the teardown no longer calls Update.
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(QApplication::clipboard(), nullptr, this, nullptr);
}

void TEditCommands::ConnectActions() {
  // QAction::triggered carries a bool that these slots ignore; Find next and previous go through
  // lambdas instead, because they need a direction.
  const std::pair<QAction*, void (TEditCommands::*)()> handlers[] = {
      {FActions.CutAction, &TEditCommands::Cut},
      {FActions.CopyAction, &TEditCommands::Copy},
      {FActions.PasteAction, &TEditCommands::Paste},
      {FActions.SelectAllAction, &TEditCommands::SelectAll},
      {FActions.UndoAction, &TEditCommands::Undo},
      {FActions.RedoAction, &TEditCommands::Redo},
      {FActions.ReplaceAction, &TEditCommands::Replace},
      {FActions.GoToLineAction, &TEditCommands::GoToLine},
      {FActions.DeleteAction, &TEditCommands::Delete},
      {FActions.FindAction, &TEditCommands::Find},
      {FActions.ViewLineNumbersAction, &TEditCommands::ToggleLineNumbers},
      {FActions.WrapLinesAction, &TEditCommands::ToggleWrapLines},
      {FActions.FontAction, &TEditCommands::ChooseFont},
  };
  for (const auto& [action, handler] : handlers)
    connect(action, &QAction::triggered, this, handler);
  connect(FActions.FindNextAction, &QAction::triggered, this, [this] { FindAgain(false); });
  connect(FActions.FindPreviousAction, &QAction::triggered, this, [this] { FindAgain(true); });
  connect(FActions.LanguageMenu, &QMenu::aboutToShow, this, &TEditCommands::ShowLanguage);
  connect(FActions.LanguageGroup, &QActionGroup::triggered, this, &TEditCommands::ChooseLanguage);
  // Both sources can change what the commands may do, so Update runs again on every focus change
  // and every clipboard change.
  connect(qApp, &QApplication::focusChanged, this, &TEditCommands::Update);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TEditCommands::Update);
}

QsciScintilla* TEditCommands::FocusedEditor() const {
  // The walk goes up the parents, so focus on a child of an editor still finds that editor; the
  // result is null when nothing has the focus or the focus lies outside every editor.
  for (QWidget* widget = FWindow.focusWidget(); widget; widget = widget->parentWidget())
    if (auto* edit = qobject_cast<QsciScintilla*>(widget)) return edit;
  return nullptr;
}

QsciScintilla* TEditCommands::ActiveEditor() const {
  TPage* page = FPages.Active();
  return page ? page->Editor() : nullptr;
}

// An editor with the focus decides; without one, Cut, Copy and Paste stay
// available for their own handlers and the editor-only commands are off.
void TEditCommands::Update() {
  QsciScintilla* edit = FocusedEditor();
  if (!edit) {
    for (QAction* action : {FActions.CutAction, FActions.CopyAction, FActions.PasteAction})
      action->setEnabled(true);
    for (QAction* action : {FActions.SelectAllAction, FActions.UndoAction, FActions.RedoAction,
                            FActions.DeleteAction})
      action->setEnabled(false);
    return;
  }
  // mimeData can be null, so Paste is enabled only when there is data and it holds text.
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  FActions.CutAction->setEnabled(edit->hasSelectedText() && !edit->isReadOnly());
  FActions.CopyAction->setEnabled(edit->hasSelectedText());
  FActions.PasteAction->setEnabled(clipboard && clipboard->hasText());
  FActions.UndoAction->setEnabled(edit->isUndoAvailable());
  FActions.RedoAction->setEnabled(edit->isRedoAvailable());
  FActions.SelectAllAction->setEnabled(true);
  FActions.DeleteAction->setEnabled(true);
}

void TEditCommands::SelectAll() {
  if (QsciScintilla* edit = FocusedEditor()) edit->selectAll();
}

void TEditCommands::Undo() {
  if (QsciScintilla* edit = FocusedEditor()) edit->undo();
}

void TEditCommands::Redo() {
  if (QsciScintilla* edit = FocusedEditor()) edit->redo();
}

void TEditCommands::Delete() {
  if (QsciScintilla* edit = FocusedEditor()) edit->SendScintilla(QsciScintillaBase::SCI_CLEAR);
}

// The clipboard commands act on the active page whatever has the focus; the
// editor's own Ctrl+X/C/V are released to them (see TEditFrame).
void TEditCommands::Cut() {
  QsciScintilla* edit = ActiveEditor();
  if (!edit || !edit->hasSelectedText()) return;
  edit->cut();
  // The page is marked unsaved only after a real cut, since the early return covers an empty
  // selection.
  FPages.Active()->SetSaved(false);
}

void TEditCommands::Copy() {
  QsciScintilla* edit = ActiveEditor();
  if (edit && edit->hasSelectedText()) edit->copy();
}

// The page counts as changed even when the clipboard held nothing to paste.
void TEditCommands::Paste() {
  QsciScintilla* edit = ActiveEditor();
  if (!edit) return;
  edit->paste();
  FPages.Active()->SetSaved(false);
}

void TEditCommands::Find() {
  TFindDialog* dialog = FindDialog();
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void TEditCommands::FindNextFromDialog() {
  // From now on, F3 repeats the find dialog's search.
  FLastSearchReplaces = false;
  const TFindDialog* dialog = FindDialog();
  FindNext(ActiveEditor(), dialog->FindText(), dialog->MatchCase(), dialog->Up());
}

// A selection within one line is what the user most likely wants replaced.
void TEditCommands::Replace() {
  QsciScintilla* edit = ActiveEditor();
  TReplaceDialog* dialog = ReplaceDialog();
  // A multi-line selection leaves the find field holding its earlier text.
  if (edit && edit->hasSelectedText() && !edit->selectedText().contains(u'\n'))
    dialog->FindEdit->setText(edit->selectedText());
  // Clears any message left over from the last time the dialog was shown.
  dialog->ShowMessage(QString());
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void TEditCommands::FindAgain(bool Up) {
  QsciScintilla* edit = ActiveEditor();
  if (!edit) return;
  if (!FLastSearchReplaces) {
    const TFindDialog* dialog = FindDialog();
    // Uses the find dialog's current fields, even while the dialog is closed, but with F3's own
    // direction.
    FindNext(edit, dialog->FindText(), dialog->MatchCase(), Up);
    return;
  }
  const TTextSearch search(ReplaceDialog()->Options());
  // An invalid pattern makes F3 do nothing at all; the message about it appears only through the
  // replace dialog's own buttons.
  if (search.Error().isEmpty()) search.FindNext(*edit, Up);
}

// The editor a command of the replace dialog acts on; null, with the reason
// in the dialog (an invalid pattern), when there is none.
QsciScintilla* TEditCommands::ReplaceTarget(const TTextSearch& Search) {
  // Set before any check, so F3 repeats the replace dialog's search even when this command found
  // no target.
  FLastSearchReplaces = true;
  QsciScintilla* edit = ActiveEditor();
  if (edit && Search.Error().isEmpty()) return edit;
  // With no active page the error is usually empty, and this call then only clears the dialog's
  // message.
  ReplaceDialog()->ShowMessage(Search.Error());
  return nullptr;
}

void TEditCommands::ReplaceFindNext() {
  const TTextSearch search(ReplaceDialog()->Options());
  QsciScintilla* edit = ReplaceTarget(search);
  if (!edit) return;
  ReplaceDialog()->ShowMessage(search.FindNext(*edit, false) ? QString() : "Not found.");
}

void TEditCommands::ReplaceOne() {
  const TTextSearch search(ReplaceDialog()->Options());
  QsciScintilla* edit = ReplaceTarget(search);
  if (!edit) return;
  // A read-only editor is left alone, and no message is shown.
  if (edit->isReadOnly()) return;
  const bool replaced = search.Replace(*edit, ReplaceDialog()->ReplaceText());
  ReplaceDialog()->ShowMessage(replaced ? "Replaced 1." : QString());
}

void TEditCommands::ReplaceAll() {
  const TTextSearch search(ReplaceDialog()->Options());
  QsciScintilla* edit = ReplaceTarget(search);
  if (!edit) return;
  if (edit->isReadOnly()) return;
  const int count = search.ReplaceAll(*edit, ReplaceDialog()->ReplaceText());
  // For example, a count of 3 shows "Replaced 3 matches.", and a count of 0 shows "Not found.".
  ReplaceDialog()->ShowMessage(count == 0   ? QString("Not found.")
                               : count == 1 ? QString("Replaced 1 match.")
                                            : QString("Replaced %1 matches.").arg(count));
}

void TEditCommands::GoToLine() {
  QsciScintilla* edit = ActiveEditor();
  if (!edit || !FAskLine) return;
  int line = 0, index = 0;
  // The cursor's line counts from 0; after the increment, the dialog shows it counting from 1, so
  // line index 4 is preset as 5.
  edit->getCursorPosition(&line, &index);
  ++line;
  if (FAskLine(line, edit->lines())) GoToLine(line);
}

void TEditCommands::GoToLine(int Line) {
  QsciScintilla* edit = ActiveEditor();
  if (!edit) return;
  const int line = std::clamp(Line, 1, std::max(1, edit->lines())) - 1;
  edit->setCursorPosition(line, 0);
  edit->ensureLineVisible(line);
  // Gives the focus back to the editor once the line dialog has closed.
  edit->setFocus();
}

// The menu shows the language of the page in front.
void TEditCommands::ShowLanguage() {
  TPage* page = FPages.Active();
  // With no page open, the action whose number matches TLanguage::None gets the check mark.
  const int language = int(page ? page->Language() : TLanguage::None);
  for (QAction* action : FActions.LanguageGroup->actions())
    action->setChecked(action->data().toInt() == language);
}

void TEditCommands::ChooseLanguage(QAction* Action) {
  // Each language action carries its TLanguage value as an int in its data.
  if (TPage* page = FPages.Active()) page->SetLanguage(TLanguage(Action->data().toInt()));
}

// What the active page shows decides; the check mark is only flipped (Qt did
// that already), so after a new page brought its gutter back the two may
// disagree until the next restart reads the stored value.
void TEditCommands::ToggleLineNumbers() {
  TPage* active = FPages.Active();
  if (!active) return;
  // The active page's gutter is read here, rather than the action's check mark.
  const bool show = !active->Frame()->LineNumbersVisible();
  FPages.ForEach([show](TPage* Page) { Page->Frame()->SetLineNumbersVisible(show); });
  ErrorReport::Guarded([&] { FSettings.Set(TSettingKeys::ShowLineNumbers, show); });
}

void TEditCommands::ToggleWrapLines() {
  // Qt has already flipped the check mark, so it holds the new state.
  const bool wrap = FActions.WrapLinesAction->isChecked();
  FPages.ForEach([wrap](TPage* Page) { Page->Frame()->SetWordWrap(wrap); });
  ErrorReport::Guarded([&] { FSettings.Set(TSettingKeys::WrapLongLines, wrap); });
}

// The whole font goes to every page; only its name and size are stored, so
// style and effects last until the window closes.
void TEditCommands::ChooseFont() {
  TPage* active = FPages.Active();
  QFont font = active ? active->Frame()->EditorFont() : QFont();
  if (!FAskFont(font)) return;
  // Pages with a highlighter take their text font from the shared lexers.
  FHighlighters.SetFont(font);
  FPages.ForEach([&font](TPage* Page) { Page->Frame()->SetEditorFont(font); });
  // pointSize is -1 for a font sized in pixels; QFontInfo then gives the point size it actually
  // resolved to.
  const int size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
  ErrorReport::Guarded([&] {
    FSettings.Set(TSettingKeys::FontName, font.family());
    FSettings.Set(TSettingKeys::FontSize, size);
  });
}

namespace {
// Only the family and size are stored between runs, so the font's style and
// effects stay as they are.
QFont StoredFont(QFont Font, const QString& Name, int Size) {
  Font.setFamily(Name);
  Font.setPointSize(Size);
  return Font;
}
}  // namespace

void TEditCommands::SetUpPage(TPage* Page) {
  Page->SetHighlighters(&FHighlighters);
  TEditFrame* frame = Page->Frame();
  // A page is made with a default font, which is replaced here by the stored family and size while
  // its other attributes are kept.
  frame->SetEditorFont(StoredFont(frame->EditorFont(), FSettings.Get(TSettingKeys::FontName),
                                  FSettings.Get(TSettingKeys::FontSize)));
}

void TEditCommands::ApplyStoredView() {
  // All four values are read before the first change below.
  const bool lineNumbers = FSettings.Get(TSettingKeys::ShowLineNumbers);
  const bool wrap = FSettings.Get(TSettingKeys::WrapLongLines);
  const QString fontName = FSettings.Get(TSettingKeys::FontName);
  const int fontSize = FSettings.Get(TSettingKeys::FontSize);

  // Only the check marks are set here; setChecked does not emit triggered, so the toggle handlers
  // do not run.
  FActions.WrapLinesAction->setChecked(wrap);
  FActions.ViewLineNumbersAction->setChecked(lineNumbers);
  FPages.ForEach([&](TPage* Page) {
    TEditFrame* frame = Page->Frame();
    frame->SetLineNumbersVisible(lineNumbers);
    frame->SetWordWrap(wrap);
    frame->SetEditorFont(StoredFont(frame->EditorFont(), fontName, fontSize));
  });
}
