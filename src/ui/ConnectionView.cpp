/*
 * Relays what the connection driver reports into the main window: the connected state to the
 * actions, caption and every page, listings to the shared list models, log lines to the debug
 * form, and status and work text to the status panels. The connect dialog is made on first use
 * through the factory handed over, and held by a QPointer, so if it is destroyed the next use
 * makes a new one.
 */
#include "ui/ConnectionView.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QStatusBar>

#include "remote/listing/Dir.h"
#include "ui/ConnectDialog.h"
#include "ui/DebugLogWindow.h"
#include "ui/DirListModels.h"
#include "ui/MainActions.h"
#include "ui/Page.h"
#include "ui/Pages.h"
#include "ui/StatusPanels.h"

TConnectionView::TConnectionView(QMainWindow& Window, TMainActions& Actions, TPages& Pages)
    : FWindow(Window),
      FActions(Actions),
      FPages(Pages),
      FStatusPanels(std::make_unique<TStatusPanels>(*Window.statusBar())) {}

TConnectionView::~TConnectionView() { SetBusyCursor(false); }

void TConnectionView::ShowConnected(bool Connected, const QString& HostName) {
  FConnected = Connected;
  FActions.ShowConnected(Connected);
  // A title naming a host after the disconnect would claim a connection.
  FWindow.setWindowTitle(Connected ? QString("Quillery - %1").arg(HostName) : QString("Quillery"));
  FPages.ForEach([Connected](TPage* Page) { Page->SetFrameConnected(Connected); });
}

// Every tab that shows Dir reads its one shared model, so one refill
// reaches them all; each keeps its own selection and scroll position.
void TConnectionView::ShowListing(IPage* Page, TDir* Dir) {
  if (Page) Page->SetDir(Dir);
  FPages.ListModels().Refill(Dir);
}

void TConnectionView::Log(IDriverView::TLog Kind, const QString& Text) {
  if (!FDebugForm) return;
  // Command text is appended as is with its own line end; every other kind goes through AddLine.
  if (Kind == IDriverView::TLog::Command)
    FDebugForm->AppendText(Text + "\r\n");
  else
    FDebugForm->AddLine(Text);
}

void TConnectionView::SetBusyCursor(bool Busy) {
  if (Busy == FBusyCursor) return;
  FBusyCursor = Busy;
  if (Busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TConnectionView::SetStatus(int Index, const QString& Text, const QString& ToolTip) {
  FStatusPanels->Set(Index, Text, ToolTip);
}

QString TConnectionView::StatusText(int Index) const { return FStatusPanels->Text(Index); }

void TConnectionView::ShowWork(const QString& Text) {
  const QString shown = StatusText(0);
  if (Text.isEmpty()) {
    // Example: the panel shows "Connected", ShowWork("Opening") saves it and shows "Opening";
    // ShowWork("") puts "Connected" back only while "Opening" still shows, so a message the
    // connection wrote meanwhile stays.
    if (!FWork.isEmpty() && shown == FWork) SetStatus(0, FBeforeWork, QString());
    FWork.clear();
    return;
  }
  // A second work text while the first still shows keeps the saved message, so ending returns to
  // the one from before both.
  if (FWork.isEmpty() || shown != FWork) FBeforeWork = shown;
  FWork = Text;
  SetStatus(0, Text, QString());
}

void TConnectionView::SetConnectDialog(std::function<QDialog*()> Make,
                                       std::function<TConnectValues()> Values) {
  FMakeConnectDialog = std::move(Make);
  // Dropping the cached dialog makes the next ConnectDialog() call use the new factory; the old
  // dialog is not deleted here.
  FConnectDialog = nullptr;
  FConnectValues = std::move(Values);
}

QDialog* TConnectionView::ConnectDialog() {
  if (!FConnectDialog && FMakeConnectDialog) FConnectDialog = FMakeConnectDialog();
  return FConnectDialog;
}

void TConnectionView::SetDebugForm(TDebugLogWindow* Form) { FDebugForm = Form; }

bool TConnectionView::ShowConnectDialog() {
  QDialog* dialog = ConnectDialog();
  return dialog && dialog->exec() == QDialog::Accepted;
}

void TConnectionView::PrefillConnectDialog(const TConnectValues& Values) {
  // This makes the dialog if none exists yet; qobject_cast gives null when the factory made some
  // other QDialog, and the prefill is then skipped.
  if (auto* dialog = qobject_cast<TConnectDialog*>(ConnectDialog())) dialog->Prefill(Values);
}

TConnectValues TConnectionView::ConnectDialogValues() const {
  return FConnectValues ? FConnectValues() : TConnectValues();
}

void TConnectionView::ShowDebugLog() {
  if (FDebugForm) FDebugForm->exec();
}
