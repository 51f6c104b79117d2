// The main window: commands, pages, connection presentation, the close
// question and the remembered geometry.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <map>

#include "WaitFor.h"

#include "ScriptedPrompts.h"
#include "WindowTest.h"
#include "remote/listing/Dir.h"
#include "remote/local/TempFolder.h"
#include "remote/session/ConnectionDriver.h"
#include "ui/AboutBox.h"
#include "ui/DebugLogWindow.h"
#include "ui/EditFrame.h"
#include "ui/HostKeyDialog.h"
#include "ui/MainWindow.h"
#include "ui/SaveAsDialog.h"

namespace {

// Fixture for the main window tests. SetUp stores a fixed value for each of four settings before
// every test, so no window starts from values left by an earlier run. A test that needs other
// values stores them after SetUp and before it makes its form, and the form then starts from them.
class MainWindowTest : public WindowTest {
 protected:
  // Every test states the settings it depends on: nothing is left to chance.
  void SetUp() override {
    // Line numbers shown and long lines not wrapped are the baseline. The tests about hidden
    // numbers or wrapping store their own value over it.
    Store("ShowLineNumbers", "1");
    Store("WrapLongLines", "0");
    Store("FontName", "Consolas");
    Store("FontSize", "10");
  }

  // Sends Text as key clicks to the page's editor, so it passes through the editor's own key
  // handling as a user's typing would. The modified state, the undo steps and the line end of
  // Enter all come out as they do for a person typing.
  static void Type(TPage* Page, const QString& Text) { QTest::keyClicks(Page->Editor(), Text); }
};

// Turns actions into their object names, with "|" for each separator, so a whole menu or toolbar
// compares as one string list. An action with no object name gives "", which the View menu's last
// entry expects.
QStringList ActionTexts(const QList<QAction*>& Actions) {
  QStringList texts;
  for (QAction* action : Actions) texts << (action->isSeparator() ? "|" : action->objectName());
  return texts;
}

// ---------------------------------------------------------------- commands

struct TActionRow {
  // Object name the action is looked up by with findChild.
  const char* Name;
  const char* Text;
  const char* Shortcut;
  // Only the first character is tested, so a row with "" skips both tips.
  const char* ToolTip;  // empty: not checked
  // Compared only when ToolTip is not empty, because both tips are checked under one condition.
  const char* StatusTip;
  // Whether the action carries a check mark, as the line-number and wrap toggles do.
  bool Checkable;
};

// Every command in the table must exist under its object name, with its text (& marks the
// mnemonic), its first shortcut and its check mark. ViewDebugLogAction's text is its own object
// name.
TEST_F(MainWindowTest, EveryCommandHasItsTextShortcutHintAndCheckMark) {
  const TActionRow rows[] = {
      {"ConnectAction", "&Connect to Server...", "", "", "", false},
      {"OpenAction", "&Open...", "Ctrl+O", "Open", "Opens an existing file", false},
      {"SaveAction", "&Save", "Ctrl+S", "", "", false},
      {"CloseTabAction", "C&lose Tab", "Ctrl+W", "", "", false},
      {"NewAction", "&New", "Ctrl+T", "", "", false},
      {"PrintAction", "&Print...", "", "", "", false},
      {"ExitAction", "&Exit", "", "", "", false},
      {"CutAction", "Cu&t", "Ctrl+X", "Cut", "Cuts the selection and puts it on the Clipboard",
       false},
      {"CopyAction", "&Copy", "Ctrl+C", "Copy", "Copies the selection and puts it on the Clipboard",
       false},
      {"PasteAction", "&Paste", "Ctrl+V", "Paste", "Inserts Clipboard contents", false},
      {"SelectAllAction", "Select &All", "Ctrl+A", "Select All", "Selects the entire document",
       false},
      {"UndoAction", "&Undo", "Ctrl+Z", "Undo", "Reverts the last action", false},
      {"DeleteAction", "&Delete", "Del", "Delete", "Erases the selection", false},
      {"FindAction", "&Find...", "Ctrl+F", "", "", false},
      {"RedoAction", "&Redo", "Ctrl+Y", "Redo", "Does again what Undo reverted", false},
      {"ReplaceAction", "R&eplace...", "Ctrl+H", "Replace", "Finds text and replaces it", false},
      {"FindNextAction", "Find &Next", "F3", "", "", false},
      {"FindPreviousAction", "Find Pre&vious", "Shift+F3", "", "", false},
      {"GoToLineAction", "&Go to Line...", "Ctrl+G", "", "", false},
      {"ViewLineNumbersAction", "&Line Numbers", "", "", "", true},
      {"WrapLinesAction", "&Wrap Long Lines", "", "", "", true},
      {"FontAction", "&Font...", "", "", "", false},
      {"ShowConnectDialogAction", "&Show Connect Dialog on Startup", "", "", "", true},
      {"AboutAction", "&About...", "", "", "", false},
      {"ViewDebugLogAction", "ViewDebugLogAction", "Ctrl+Alt+D", "", "", false},
  };
  // The form is made but not shown, since only the actions' properties are read.
  TScriptedForm form;
  for (const TActionRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // An ASSERT inside the loop returns from the whole test. A missing action therefore ends the
    // checks for every later row too.
    auto* action = form.findChild<QAction*>(row.Name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), row.Text);
    // QKeySequence("") is empty, so a row with "" expects the action to have no shortcut at all.
    EXPECT_EQ(action->shortcut(), QKeySequence(row.Shortcut));
    if (*row.ToolTip) {
      EXPECT_EQ(action->toolTip(), row.ToolTip);
      EXPECT_EQ(action->statusTip(), row.StatusTip);
    }
    // Every row is checked here, including those whose tips are skipped.
    EXPECT_EQ(action->isCheckable(), row.Checkable);
  }
}

// The menu bar order, each menu's items and the toolbar's buttons, all compared by object name.
TEST_F(MainWindowTest, MenusAndToolbarListTheCommandsInOrder) {
  TScriptedForm form;
  QStringList menus;
  QList<QStringList> items;
  // Each menu bar entry's submenu is read with no null check, so the test assumes every entry
  // there opens a menu.
  for (QAction* menu : form.menuBar()->actions()) {
    menus << menu->text();
    items << ActionTexts(menu->menu()->actions());
  }
  // The later indexes into items follow this order: 0 File, 1 Edit, 2 View, 3 Settings, 4 Help.
  EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View", "&Settings", "&Help"}));
  // GoToFolderAction and RefreshAction appear in menus but have no row in the command table above.
  EXPECT_EQ(items[0], QStringList({"ConnectAction", "OpenAction", "SaveAction", "CloseTabAction",
                                   "NewAction", "GoToFolderAction", "PrintAction", "ExitAction"}));
  EXPECT_EQ(items[1],
            QStringList({"CutAction", "CopyAction", "PasteAction", "SelectAllAction", "UndoAction",
                         "RedoAction", "DeleteAction", "|", "FindAction", "ReplaceAction",
                         "FindNextAction", "FindPreviousAction", "GoToLineAction"}));
  // The empty last entry is an action without an object name.
  EXPECT_EQ(items[2],
            QStringList({"RefreshAction", "ViewLineNumbersAction", "WrapLinesAction", ""}));
  // Redo has a second shortcut. shortcut() gives only the first, so the table checks Ctrl+Y and
  // this line checks both.
  EXPECT_EQ(form.RedoAction->shortcuts(),
            QList<QKeySequence>({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
  EXPECT_EQ(items[3], QStringList({"FontAction", "ShowConnectDialogAction"}));
  EXPECT_EQ(items[4], QStringList({"AboutAction"}));
  // The toolbar lists a subset of the commands in its own order, in three separated groups.
  EXPECT_EQ(ActionTexts(form.ToolBar->actions()),
            QStringList({"ConnectAction", "RefreshAction", "|", "NewAction", "OpenAction",
                         "SaveAction", "|", "CutAction", "CopyAction", "PasteAction", "UndoAction",
                         "RedoAction", "|", "ExitAction"}));
  EXPECT_EQ(form.ToolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // The toolbar shows icons only, so each button that is not a separator needs a non-null icon to
  // be visible at all.
  for (QAction* action : form.ToolBar->actions()) {
    if (action->isSeparator()) continue;
    EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
  }
}

// A shown form starts not connected, with one page that is untitled, active and counted as saved.
TEST_F(MainWindowTest, StartsNotConnectedWithOneUntitledPage) {
  auto form = ShowForm();
  ASSERT_EQ(form->PageCount(), 1);
  EXPECT_EQ(form->Pages(0)->Caption(), "Untitled");
  EXPECT_EQ(form->ActivePage(), form->Pages(0));
  // An empty new page has nothing to save.
  EXPECT_TRUE(form->Pages(0)->Saved());
  EXPECT_EQ(form->windowTitle(), "Quillery");
  // New, Open, Save and Print start disabled. New and Open come on only once connected, as the
  // connection test shows.
  EXPECT_FALSE(form->NewAction->isEnabled());
  EXPECT_FALSE(form->OpenAction->isEnabled());
  EXPECT_FALSE(form->SaveAction->isEnabled());
  EXPECT_FALSE(form->PrintAction->isEnabled());
  EXPECT_FALSE(form->RedoAction->isEnabled());
  // Close Tab stays enabled even with one page; closing the last page keeps it, as the close-tab
  // test shows.
  EXPECT_TRUE(form->CloseTabAction->isEnabled());
  // Panel 0 holds the message and panel 2 is the spare; panel 1 shows the folder.
  EXPECT_EQ(form->StatusText(0), "Not connected");
  EXPECT_EQ(form->StatusText(2), "");
  EXPECT_EQ(form->ConnectAction->text(), "&Connect to Server...");
  EXPECT_EQ(form->ConnectActionImageIndex(), TMainWindow::ConnectImage);
  EXPECT_FALSE(form->Pages(0)->Frame()->Connected());
  // Reads the three status panels in index order by object name, giving widths 100, 200 and 50.
  QList<int> widths;
  for (int i = 0; i < 3; ++i)
    widths << form->statusBar()
                  ->findChild<QLabel*>(QString(i == 0   ? "MessagePanel"
                                               : i == 1 ? "FolderPanel"
                                                        : "SparePanel"))
                  ->width();
  EXPECT_EQ(widths, QList<int>({100, 200, 50}));
}

// One connection change must reach the action, the status text, the title and every page,
// including pages made afterwards.
TEST_F(MainWindowTest, ConnectionStateShowsOnActionCaptionStatusAndEveryPage) {
  auto form = ShowForm();
  // Two extra tabs, so the change is checked on three pages and not only the active one.
  form->CreateTab();
  form->CreateTab();

  // The driver's state is set directly, with no server behind it.
  form->Driver().SetConnected(true);
  EXPECT_EQ(form->StatusText(0), "Connected");
  EXPECT_EQ(form->ConnectAction->text(), "&Disconnect");
  EXPECT_EQ(form->ConnectActionImageIndex(), TMainWindow::DisconnectImage);
  EXPECT_TRUE(form->NewAction->isEnabled());
  EXPECT_TRUE(form->OpenAction->isEnabled());
  // While connected the title gains " - " followed by a host name, which is empty in this test.
  EXPECT_EQ(form->windowTitle(), "Quillery - ");
  for (int i = 0; i < form->PageCount(); ++i) {
    EXPECT_TRUE(form->Pages(i)->Frame()->Connected());
    // A connected page hides the panel that covers its list.
    EXPECT_TRUE(form->Pages(i)->Frame()->NotConnectedPanel()->isHidden());
  }
  // A page made while connected starts connected.
  EXPECT_TRUE(form->CreateTab()->Frame()->Connected());

  form->Driver().SetConnected(false);
  EXPECT_EQ(form->StatusText(0), "Not connected");
  EXPECT_EQ(form->ConnectAction->text(), "&Connect to Server...");
  EXPECT_EQ(form->ConnectActionImageIndex(), TMainWindow::ConnectImage);
  EXPECT_FALSE(form->NewAction->isEnabled());
  EXPECT_FALSE(form->OpenAction->isEnabled());
  EXPECT_EQ(form->windowTitle(), "Quillery");  // no host is named once disconnected
  for (int i = 0; i < form->PageCount(); ++i) {
    EXPECT_FALSE(form->Pages(i)->Frame()->Connected());
    TEditFrame* frame = form->Pages(i)->Frame();
    EXPECT_FALSE(frame->NotConnectedPanel()->isHidden());
    // While not connected, that panel covers exactly the list's viewport.
    EXPECT_EQ(frame->NotConnectedPanel()->geometry(), frame->DirListBox()->viewport()->rect());
  }
}

// The frame's Connect button and the menu's Connect command both reach the same dialog: each adds
// one to ConnectDialogShown.
TEST_F(MainWindowTest, ConnectButtonOfAFrameRunsTheConnectCommand) {
  auto form = ShowForm();
  form->Pages(0)->Frame()->ConnectButton()->click();
  EXPECT_EQ(form->ConnectDialogShown, 1);
  form->ConnectAction->trigger();
  EXPECT_EQ(form->ConnectDialogShown, 2);
}

// ---------------------------------------------------------------- pages

TEST_F(MainWindowTest, EditingEnablesSaveButLoadingAFileDoesNot) {
  // Loading a file is not an edit, but typing and undo are.
  auto form = ShowForm();
  TPage* page = form->ActivePage();
  const QString path = Home.Path() + "/loaded.txt";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A file with CRLF line ends, to see that loading keeps them.
  file.write("first\r\nsecond\r\n");
  file.close();

  // The text is kept byte for byte, and the editor's line-end mode is taken from the file.
  page->LoadFromFile(path);
  EXPECT_EQ(page->Editor()->text(), "first\r\nsecond\r\n");
  EXPECT_EQ(page->Editor()->eolMode(), QsciScintilla::EolWindows);
  EXPECT_TRUE(page->Saved());
  EXPECT_FALSE(form->SaveAction->isEnabled());
  // Loading leaves no undo step, so the user cannot undo back to an empty page.
  EXPECT_FALSE(page->Editor()->isUndoAvailable());

  Type(page, "x");
  EXPECT_FALSE(page->Saved());
  EXPECT_TRUE(form->SaveAction->isEnabled());
  // Marking the page saved turns Save off again.
  page->SetSaved(true);
  EXPECT_FALSE(form->SaveAction->isEnabled());
  // The undo returns the text to its loaded state, yet the page counts as changed.
  page->Editor()->undo();
  EXPECT_FALSE(page->Saved());  // an undo step is an edit too
}

// Text typed into a loaded LF file is saved with LF line ends, not converted.
TEST_F(MainWindowTest, SavingAPageRoundTripsItsLineEnds) {
  auto form = ShowForm();
  TPage* page = form->ActivePage();
  const QString path = Home.Path() + "/lf.txt";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("a\nb\n");
  file.close();
  page->LoadFromFile(path);
  EXPECT_EQ(page->Editor()->eolMode(), QsciScintilla::EolUnix);
  page->Editor()->setCursorPosition(1, 1);
  Type(page, "\r");  // Enter: a new line in the file's own line end
  // The save writes the editor's text unchanged, so the file matches the expected bytes exactly.
  page->SaveToFile(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("a\nb\n\n"));
}

// A tab the user clicks brings in that page's Save state and folder panel; tabs made by the
// program leave the status bar alone.
TEST_F(MainWindowTest, UserTabSwitchFollowsThePageButProgramSwitchesDoNot) {
  auto form = ShowForm();
  TDir dir;
  dir.SetName("/www");
  TPage* first = form->ActivePage();
  // Points at a local TDir, which outlives both pages within this test.
  first->SetDir(&dir);
  Type(first, "changed");
  // A new page takes the previous page's directory pointer.
  TPage* second = form->CreateTab();
  EXPECT_EQ(second->Dir(), &dir);  // a new page lists the directory of the one before
  second->SetDir(nullptr);
  // Sets panel 1 by hand. The new page is unchanged, so Save is off.
  form->SetStatus("kept", 1);
  EXPECT_FALSE(form->SaveAction->isEnabled());

  // A user's click makes the first page active: its unsaved text turns Save on and its folder name
  // fills panel 1.
  ClickTab(*form, 0);
  EXPECT_EQ(form->ActivePage(), first);
  EXPECT_TRUE(form->SaveAction->isEnabled());
  EXPECT_EQ(form->StatusText(1), "/www");

  // The second page has no directory, so panel 1 becomes empty.
  ClickTab(*form, 1);
  EXPECT_FALSE(form->SaveAction->isEnabled());
  EXPECT_EQ(form->StatusText(1), "");

  // CreateTab switches pages without a user click, so the text set by hand in panel 1 stays.
  form->SetStatus("kept", 1);
  form->CreateTab();
  EXPECT_EQ(form->StatusText(1), "kept");
}

// Closing removes the active page and makes the new last page active. The last remaining page is
// never closed.
TEST_F(MainWindowTest, CloseTabLeavesTheLastTabAndActivatesTheNewLastOne) {
  auto form = ShowForm();
  // With one page, Close Tab leaves the count at 1.
  form->CloseTabAction->trigger();
  EXPECT_EQ(form->PageCount(), 1);

  TPage* first = form->Pages(0);
  TPage* second = NameDocument(form->CreateTab(), "second");
  TPage* third = NameDocument(form->CreateTab(), "third");
  Type(third, "unsaved");
  form->Tabs->setCurrentIndex(0);
  // QPointer becomes null when its widget is destroyed, so it shows the sheet was deleted and not
  // just hidden.
  QPointer<QWidget> firstSheet = first->TabSheet();

  form->CloseTabAction->trigger();
  EXPECT_EQ(form->PageCount(), 2);
  EXPECT_TRUE(firstSheet.isNull());
  EXPECT_EQ(form->Pages(0), second);
  // After the first tab closes, the last page becomes active, not the page that moved into index
  // 0.
  EXPECT_EQ(form->ActivePage(), third);
  // Save follows the page now in front, and that page has unsaved text.
  EXPECT_TRUE(form->SaveAction->isEnabled());  // the page now in front has changes
}

// A page made by New shows line numbers even though the setting hid them, and the check mark stays
// off.
TEST_F(MainWindowTest, NewPageShowsLineNumbersEvenWhenTheyWereHidden) {
  Store("ShowLineNumbers", "0");
  auto form = ShowForm();
  EXPECT_FALSE(form->Pages(0)->Frame()->LineNumbersVisible());
  // New needs a connection; it is disabled while not connected.
  form->Driver().SetConnected(true);
  form->NewAction->trigger();
  ASSERT_EQ(form->PageCount(), 2);
  EXPECT_TRUE(form->Pages(1)->Frame()->LineNumbersVisible());
  EXPECT_FALSE(form->ViewLineNumbersAction->isChecked());
  EXPECT_EQ(form->Pages(1)->Caption(), "Untitled");
}

// All four stored settings, plus ShowConnectDialog, set the check marks and the first page when
// the form is made.
TEST_F(MainWindowTest, ApplySettingsSetsCheckMarksAndEveryPage) {
  Store("ShowLineNumbers", "0");
  Store("WrapLongLines", "1");
  Store("FontName", "DejaVu Sans Mono");
  Store("FontSize", "14");
  Store("ShowConnectDialog", "1");
  auto form = ShowForm();
  TEditFrame* frame = form->Pages(0)->Frame();
  EXPECT_FALSE(form->ViewLineNumbersAction->isChecked());
  EXPECT_TRUE(form->WrapLinesAction->isChecked());
  EXPECT_TRUE(form->ShowConnectDialogAction->isChecked());
  EXPECT_FALSE(frame->LineNumbersVisible());
  // Hidden line numbers leave margin 0 with zero width.
  EXPECT_EQ(frame->Editor()->marginWidth(0), 0);
  EXPECT_TRUE(frame->WordWrap());
  EXPECT_EQ(frame->EditorFont().family(), "DejaVu Sans Mono");
  EXPECT_EQ(frame->EditorFont().pointSize(), 14);
}

// "yes" is not a boolean the settings accept. The stored "0" for line numbers is not applied
// either: numbers stay visible and the check mark stays off.
TEST_F(MainWindowTest, ABadStoredBooleanChangesNoSettingAndIsReported) {
  Store("ShowLineNumbers", "0");
  Store("WrapLongLines", "yes");
  auto form = ShowForm();
  // The bad value is reported, not silently dropped.
  EXPECT_FALSE(Reported.isEmpty());
  EXPECT_TRUE(form->Pages(0)->Frame()->LineNumbersVisible());
  EXPECT_FALSE(form->ViewLineNumbersAction->isChecked());
}

// A size that is not a number gives 10 points.
TEST_F(MainWindowTest, FontSizeThatIsNoNumberFallsBackToTen) {
  Store("FontSize", "large");
  auto form = ShowForm();
  EXPECT_EQ(form->Pages(0)->Frame()->EditorFont().pointSize(), 10);
}

// The first page and every later one get the same size from a stored size
// that no font can take.
TEST_F(MainWindowTest, FontSizeOfZeroOrLessGivesTenOnEveryPage) {
  // Zero, negative, negative with spaces around it, and no number at all. Each gets a new form,
  // and a page made with New must match the first page.
  for (const char* value : {"0", "-3", " -1 ", "large"}) {
    SCOPED_TRACE(value);
    Store("FontSize", value);
    auto form = ShowForm();
    form->Driver().SetConnected(true);
    form->NewAction->trigger();
    ASSERT_EQ(form->PageCount(), 2);
    EXPECT_EQ(form->Pages(0)->Frame()->EditorFont().pointSize(), 10);
    EXPECT_EQ(form->Pages(1)->Frame()->EditorFont().pointSize(), 10);
  }
}

// ---------------------------------------------------------------- start-up

TEST_F(MainWindowTest, StartupShowsTheConnectDialogOnceWhenTheSettingSaysSo) {
  // In these cases 1, 2, "True" and "tRUE" show the dialog, while 0, "False", empty and "abc" do
  // not.
  const std::pair<const char*, int> cases[] = {{"1", 1}, {"2", 1},     {"True", 1}, {"tRUE", 1},
                                               {"0", 0}, {"False", 0}, {"", 0},     {"abc", 0}};
  for (const auto& [value, shown] : cases) {
    SCOPED_TRACE(value);
    Store("ShowConnectDialog", value);
    auto form = ShowForm();
    // Waits long enough for the start-up timer to fire.
    QTest::qWait(350);
    EXPECT_EQ(form->ConnectDialogShown, shown);
    // The timer fires once and is not left running.
    EXPECT_FALSE(form->StartupTimer->isActive());
  }
}

// ---------------------------------------------------------------- edit commands

TEST_F(MainWindowTest, EditCommandsFollowTheFocusedEditor) {
  // The Edit commands follow the focused widget: the editor's selection, undo and clipboard while
  // it has focus, and a different set for the directory list.
  auto form = ShowForm();
  // Focus-dependent enabling needs the window to be active before the editor can take focus.
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  TPage* page = form->ActivePage();
  QsciScintilla* edit = page->Editor();
  edit->setFocus();
  // An empty clipboard starts Paste off; processEvents lets the window act on the clipboard and
  // focus changes.
  QApplication::clipboard()->clear();
  QApplication::processEvents();

  EXPECT_FALSE(form->CutAction->isEnabled());
  EXPECT_FALSE(form->CopyAction->isEnabled());
  EXPECT_FALSE(form->PasteAction->isEnabled());
  EXPECT_FALSE(form->UndoAction->isEnabled());
  // Select All and Delete are on even in an empty editor.
  EXPECT_TRUE(form->SelectAllAction->isEnabled());
  EXPECT_TRUE(form->DeleteAction->isEnabled());

  Type(page, "hello world");
  EXPECT_TRUE(form->UndoAction->isEnabled());
  form->SelectAllAction->trigger();
  EXPECT_TRUE(edit->hasSelectedText());
  EXPECT_TRUE(form->CutAction->isEnabled());
  EXPECT_TRUE(form->CopyAction->isEnabled());
  // The selection is cleared and made again while read-only, so a selection change comes after the
  // switch; Cut then stays off.
  edit->setReadOnly(true);
  edit->selectAll(false);
  edit->selectAll(true);
  EXPECT_FALSE(form->CutAction->isEnabled());
  edit->setReadOnly(false);

  QApplication::clipboard()->setText("pasted");
  EXPECT_TRUE(form->PasteAction->isEnabled());

  // Delete with everything selected empties the editor, and one undo brings the text back.
  form->DeleteAction->trigger();
  EXPECT_EQ(edit->text(), "");
  form->UndoAction->trigger();
  EXPECT_EQ(edit->text(), "hello world");

  // With the list focused, Cut, Copy and Paste are on, and Undo, Select All and Delete are off.
  page->DirListBox()->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(form->CutAction->isEnabled());
  EXPECT_TRUE(form->CopyAction->isEnabled());
  EXPECT_TRUE(form->PasteAction->isEnabled());
  EXPECT_FALSE(form->UndoAction->isEnabled());
  EXPECT_FALSE(form->SelectAllAction->isEnabled());
  EXPECT_FALSE(form->DeleteAction->isEnabled());
}

// Window shortcuts pressed in the editor still reach their commands, rather than being taken by
// the editor.
TEST_F(MainWindowTest, WindowShortcutsReachTheirCommandsFromTheEditor) {
  auto form = ShowForm();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // Connected, so that Ctrl+T's New command is enabled.
  form->Driver().SetConnected(true);
  form->ActivePage()->Editor()->setFocus();
  QSignalSpy cut(form->CutAction, &QAction::triggered);
  // Ctrl+T makes a second page and makes it active.
  QTest::keyClick(form->ActivePage()->Editor(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(form->PageCount(), 2);
  Type(form->ActivePage(), "text");
  form->ActivePage()->Editor()->selectAll();
  // Ctrl+X triggers CutAction once.
  QTest::keyClick(form->ActivePage()->Editor(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(cut.count(), 1);
}

// ---------------------------------------------------------------- drops

TEST_F(MainWindowTest, FileDroppedOnTheEditorIsLoadedOnlyWhenItIsOne) {
  // A drop of two files is refused with a message. One file dropped on the editor is loaded, but
  // the page stays Untitled and saved.
  auto form = ShowForm();
  TPage* page = form->ActivePage();
  const QString path = Home.Path() + "/dropped.txt";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("dropped text");
  file.close();

  // The two paths are the same file, so only their number decides the refusal.
  form->EditFileDrop(page, {path, path});
  EXPECT_EQ(form->Messages, QStringList({"You can drop only one file at a time!"}));
  EXPECT_EQ(page->Editor()->text(), "");

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  QWidget* viewport = page->Editor()->viewport();
  // The drag enter must be accepted before the drop is sent.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  // The load is waited for, up to 5000 ms, rather than expected on return from sendEvent.
  EXPECT_TRUE(WaitFor([&] { return page->Editor()->text() == QString("dropped text"); }, 5000));
  EXPECT_TRUE(page->Saved());
  EXPECT_EQ(page->Caption(), "Untitled");
}

TEST_F(MainWindowTest, FileDroppedOnTheListWhileNotConnectedIsRefused) {
  auto form = ShowForm();
  QMimeData data;
  // The file need not exist, because the drop is refused before anything is read.
  data.setUrls({QUrl::fromLocalFile(Home.Path() + "/any.txt")});
  QWidget* viewport = form->ActivePage()->DirListBox()->viewport();
  // Qt delivers a drop only where the drag entered.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  // Exactly one report, "Not connected"; the failure output lists everything reported.
  EXPECT_TRUE(WaitFor([&] { return Reported == QStringList({"Not connected"}); }, 5000))
      << Reported.join("; ").toStdString();
}

// ---------------------------------------------------------------- closing

TEST_F(MainWindowTest, CloseAsksAboutEachUnsavedPageActivatingItFirst) {
  // Close asks only about unsaved pages, in tab order, making each page active before its
  // question.
  auto form = ShowForm();
  TPage* a = form->Pages(0);
  NameDocument(a, "a.txt");
  Type(a, "one");
  TPage* saved = NameDocument(form->CreateTab(), "saved.txt");
  TPage* b = NameDocument(form->CreateTab(), "b.txt");
  Type(b, "two");
  // The saved page is active, yet the first question is about a.txt.
  form->Tabs->setCurrentWidget(saved->TabSheet());
  form->SaveAnswers = {QMessageBox::No, QMessageBox::No};

  // Answering No to each lets the close go ahead and hides the window.
  EXPECT_TRUE(form->close());
  EXPECT_EQ(form->SaveQuestions, QStringList({"Save changes to a.txt?", "Save changes to b.txt?"}));
  EXPECT_EQ(form->ActiveAtSaveQuestion, (std::vector<TPage*>{a, b}));
  EXPECT_FALSE(form->isVisible());
}

// Cancel at the first question stops the close; the second unsaved page is not asked about.
TEST_F(MainWindowTest, CancelKeepsTheWindowOpenAndAsksNoMore) {
  auto form = ShowForm();
  Type(form->Pages(0), "one");
  Type(NameDocument(form->CreateTab(), "b.txt"), "two");
  form->SaveAnswers = {QMessageBox::Cancel};
  EXPECT_FALSE(form->close());
  EXPECT_EQ(form->SaveQuestions.size(), 1);
  EXPECT_TRUE(form->isVisible());
  // The page asked about stays in front.
  EXPECT_EQ(form->ActivePage(), form->Pages(0));
}

// Yes saves the page to its local path before closing; the file holds exactly the typed text.
TEST_F(MainWindowTest, YesSavesThePageThenCloses) {
  auto form = ShowForm();
  TPage* page = form->Pages(0);
  NameDocument(page, "notes.txt");
  Type(page, "keep me");
  form->SaveAnswers = {QMessageBox::Yes};
  EXPECT_TRUE(form->close());
  QFile copy(page->Document().LocalPath);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("keep me"));
}

// Yes on a page with no name needs a name, and with no Save As dialog the close is refused.
TEST_F(MainWindowTest, YesOnAnUntitledPageWithoutANameKeepsTheWindowOpen) {
  auto form = ShowForm();  // no Save As dialog: the name question is cancelled
  Type(form->Pages(0), "nowhere to go");
  form->SaveAnswers = {QMessageBox::Yes};
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
}

// The close waits for the upload its save question started, with no limit:
// giving up would end psftp in the middle of it. When the wait is over, the
// window closes only if the page's text reached the server; else it asks
// again.
TEST_F(MainWindowTest, CloseWaitsForTheUploadItStartedWithoutALimit) {
  // Runs once for an upload that confirms the save and once for one that ends without it.
  const struct {
    const char* name;
    bool confirmed;
  } endings[] = {{"upload confirmed", true}, {"upload ended unconfirmed", false}};
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    auto form = ShowForm();
    TPage* page = form->Pages(0);
    NameDocument(page, "up.txt");
    Type(page, "x");
    // The page's save starts with an upload still running. The 100 ms limit is one a page's
    // command would wait before giving up, which the close must not use.
    form->Uploading = true;
    form->SetUploadWaitLimit(100);
    form->SaveAnswers = {QMessageBox::Yes};
    // The close is held while the upload runs.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->WaitingForUploadToClose());
    QTest::qWait(400);  // well past the limit a page's command waits
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->WaitingForUploadToClose());
    // A second close while waiting is refused without a new question.
    EXPECT_FALSE(form->close());  // without an upload of psftp's to name, asks nothing
    EXPECT_EQ(form->SaveQuestions.size(), 1);

    // The page is marked saved before Uploading is cleared, so it is saved by the time the wait
    // ends.
    if (ending.confirmed) page->SetSaved(true);
    form->Uploading = false;
    if (ending.confirmed) {
      EXPECT_TRUE(WaitFor([&] { return !form->isVisible(); }, 5000));
      EXPECT_EQ(form->SaveQuestions.size(), 1);
    } else {
      // Asked again, and cancelled: the text stays.
      EXPECT_TRUE(WaitFor([&] { return form->SaveQuestions.size() == 2; }, 5000));
      EXPECT_TRUE(form->isVisible());
      // The close stops waiting once the upload has ended, even though this one did not confirm
      // the save.
      EXPECT_FALSE(form->WaitingForUploadToClose());
    }
  }
}

// ---------------------------------------------------------------- geometry

TEST_F(MainWindowTest, WithoutStoredGeometryTheWindowHasItsDesignedSize) {
  // With FormLeft at -1 the other stored values are not used: the size is the designed 850 x 636
  // and the stored maximised flag is ignored.
  Store("FormTop", "100");
  Store("FormLeft", "-1");
  Store("FormWidth", "700");
  Store("FormHeight", "500");
  Store("FormMaximized", "1");
  TScriptedForm form;
  EXPECT_EQ(form.size(), QSize(850, 636));
  EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowTest, StoredGeometryIsRestoredAndWrittenBackOnClose) {
  Store("FormTop", "40");
  Store("FormLeft", "30");
  Store("FormWidth", "600");
  Store("FormHeight", "450");
  auto form = ShowForm();
  // The stored values are the frame's bounds, the outer rectangle including the window frame.
  EXPECT_TRUE(WaitFor([&] { return form->frameGeometry() == QRect(30, 40, 600, 450); }, 5000));
  form->move(70, 80);
  form->close();
  EXPECT_EQ(Stored("FormMaximized"), "0");
  // The written position is compared with the frame's place after the move, not with the 70, 80
  // that was asked for.
  EXPECT_EQ(Stored("FormTop"), QString::number(form->frameGeometry().top()));
  EXPECT_EQ(Stored("FormLeft"), QString::number(form->frameGeometry().left()));
  EXPECT_EQ(Stored("FormWidth"), "600");
  EXPECT_EQ(Stored("FormHeight"), "450");
}

// Closing while maximised stores the flag and keeps the stored normal bounds, not the maximised
// ones.
TEST_F(MainWindowTest, MaximisedWindowKeepsTheStoredNormalBounds) {
  Store("FormTop", "40");
  Store("FormLeft", "30");
  Store("FormWidth", "600");
  Store("FormHeight", "450");
  Store("FormMaximized", "1");
  auto form = ShowForm();
  EXPECT_TRUE(form->isMaximized());
  form->close();
  EXPECT_EQ(Stored("FormMaximized"), "1");
  EXPECT_EQ(Stored("FormTop"), "40");
  EXPECT_EQ(Stored("FormWidth"), "600");
}

TEST_F(MainWindowTest, LeavingTheMaximisedStateGivesTheStoredNormalBounds) {
  Store("FormTop", "40");
  Store("FormLeft", "30");
  Store("FormWidth", "600");
  Store("FormHeight", "450");
  Store("FormMaximized", "1");
  auto form = ShowForm();
  // Lets the maximised state take effect before leaving it.
  QTest::qWait(50);
  form->showNormal();
  // The window returns to the stored normal bounds.
  EXPECT_TRUE(WaitFor([&] { return form->frameGeometry() == QRect(30, 40, 600, 450); }, 5000));
}

// A maximised flag that is not a boolean makes the form ignore all stored geometry and report
// exactly once.
TEST_F(MainWindowTest, ABadStoredMaximisedFlagRestoresNoGeometry) {
  Store("FormTop", "40");
  Store("FormLeft", "30");
  Store("FormWidth", "600");
  Store("FormHeight", "450");
  Store("FormMaximized", "maybe");
  TScriptedForm form;
  EXPECT_EQ(form.size(), QSize(850, 636));
  EXPECT_EQ(Reported.size(), 1);
}

// ---------------------------------------------------------------- psftp's questions

TEST_F(MainWindowTest, HostKeyQuestionOpensWithoutBlockingAndAnswersTheDriver) {
  auto form = ShowForm();
  TDebugLogWindow log;
  // The log window receives the driver's answer line.
  form->SetDebugForm(&log);
  // psftp's question, as its login prints it, reaches the window once
  // known_hosts has been read on a worker, and returns at once.
  form->Driver().StartConversation();
  form->Driver().VirtualRedirectorErrorInput(
      nullptr,
      "The host key is not cached for this server:\n  example.test (port 2222)\n"
      "The server's ssh-ed25519 key fingerprint is:\n  ssh-ed25519 255 SHA256:abc\n"
      "Store key in cache? (y/n, Return cancels connection, i for more info) ");
  // The dialog appears later, after the host data is read, so it is waited for and not expected at
  // once.
  THostKeyDialog* dialog = form->HostKeyDialog();
  ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
  EXPECT_TRUE(dialog->DetailsLabel()->text().contains("example.test"));
  // Trust closes the dialog and sends "y", which shows in the log.
  dialog->TrustButton()->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(log.Text().contains("Host key answer: y"));
}

// Each true needs a matching false before the override cursor goes. Two trues and two falses leave
// no override cursor.
TEST_F(MainWindowTest, BusyCursorIsSetAndRestoredInPairs) {
  {
    TScriptedForm form;
    form.SetBusyCursor(true);
    form.SetBusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    form.SetBusyCursor(false);
    form.SetBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Left busy on purpose; the form is destroyed at the closing brace.
    form.SetBusyCursor(true);
  }
  // A window destroyed while busy gives the cursor back too.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, DebugLinesGoToTheDebugWindow) {
  TScriptedForm form;
  TDebugLogWindow log;
  form.SetDebugForm(&log);
  // Commands and output lines go to the log as they are, each followed by a newline.
  form.Log(IDriverView::TLog::Command, "ls");
  form.Log(IDriverView::TLog::Line, "psftp> ");
  form.Log(IDriverView::TLog::Line, "done");
  EXPECT_EQ(log.Text(), "ls\npsftp> \ndone\n");
}

// The dialogs a start does not show are made when first needed, and once:
// what was typed in one is still there at its next showing.
TEST_F(MainWindowTest, DialogsAreMadeWhenFirstNeededAndOnlyOnce) {
  // Nothing is made at start; then each dialog is made on its first showing and reused on the
  // second.
  auto form = ShowForm();
  QDialog connect;
  TAboutBox about;
  TSaveAsDialog saveAs;
  std::map<std::string, int> made;
  // The factories count their calls and hand back dialogs made here. The second function gives
  // default connect values.
  form->SetConnectDialog(
      [&]() -> QDialog* {
        ++made["connect"];
        return &connect;
      },
      [] { return TConnectValues(); });
  form->SetAboutForm([&] {
    ++made["about"];
    return &about;
  });
  form->SetSaveAsForm([&] {
    ++made["save as"];
    return &saveAs;
  });
  // Waits past the start-up timer, so a dialog shown on start-up would be counted too.
  QTest::qWait(150);  // past the start-up timer
  EXPECT_TRUE(made.empty());
  for (int showing = 0; showing < 2; ++showing) {
    // Each closes as soon as its own event loop runs.
    QTimer::singleShot(0, &connect, &QDialog::reject);
    form->ConnectAction->trigger();
    QTimer::singleShot(0, &about, &QDialog::reject);
    form->AboutAction->trigger();
    QTimer::singleShot(0, &saveAs, &QDialog::reject);
    // A rejected Save As gives no file name.
    EXPECT_EQ(form->Prompts().AskText("Save As", "Filename:"), std::nullopt);
  }
  // Two showings made each dialog once.
  EXPECT_EQ(made, (std::map<std::string, int>{{"about", 1}, {"connect", 1}, {"save as", 1}}));
}

}  // namespace
