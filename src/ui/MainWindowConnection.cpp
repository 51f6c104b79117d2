// The window's side of the connection: the commands it forwards to the
// driver and the editing controller, and the driver's reports passed on to
// the connection's view and the login dialogs.
#include "core/ErrorReport.h"
#include "remote/editing/RemoteEditor.h"
#include "remote/session/ConnectionDriver.h"
#include "ui/ConnectionView.h"
#include "ui/HostKeyDialog.h"
#include "ui/LoginDialogs.h"
#include "ui/MainWindow.h"
#include "ui/PasswordDialog.h"

// ---------------------------------------------------------------- commands

void TMainWindow::ConnectActionExecute() {
  ErrorReport::Guarded([this] {
    if (FDriver->Connected()) {
      FRemoteEditor->Disconnect();
      return;
    }
    if (ShowConnectDialog()) ConnectThroughSsh(ConnectDialogValues());
  });
}

// What the dialog leaves open (the port left at 22, no key, no jump host)
// is what ssh's configuration says of the host, as "ssh host" would take
// it. ssh may take its time (a "Match exec" line runs a command), so the
// connect waits for it while the window goes on.
void TMainWindow::ConnectThroughSsh(TConnectValues Values) {
  if (FReadingSsh || FDriver->Stage() != TConnectionState::TStage::NotConnected) return;
  FReadingSsh = true;
  SetStatus("Reading the OpenSSH configuration...", 0);
  const QString name = QString::fromLocal8Bit(Values.HostName);
  TOpenSshHosts::ResolveLater(this, name,
                              [this, Values, name](bool Resolved, const TOpenSshHosts::THost& Ssh,
                                                   const QString& Why) mutable {
                                FReadingSsh = false;
                                if (Resolved)
                                  TOpenSshHosts::Apply(Ssh, Values, false);
                                else
                                  Log(TLog::Line,
                                      "ssh's configuration was not used for " + name + ": " + Why);
                                ErrorReport::Guarded(
                                    [&] { FDriver->Connect(Values, ActivePage()); });
                              });
}

void TMainWindow::SaveActionExecute() {
  ErrorReport::Guarded([this] {
    if (TPage* page = ActivePage()) FRemoteEditor->Save(page);
  });
}

// ---------------------------------------------------------------- driver reports

void TMainWindow::ConnectionChanged(bool Connected, const QString& HostName) {
  FConnectionView->ShowConnected(Connected, HostName);
  UpdateActions();
  if (!Connected) OpenLinkAfterDisconnect();
}

void TMainWindow::DirectoryListed(IPage* Page, TDir* Dir) {
  FConnectionView->ShowListing(Page, Dir);
  UpdateActions();
}

void TMainWindow::Log(TLog Kind, const QString& Text) { FConnectionView->Log(Kind, Text); }

void TMainWindow::Inform(const QString& Text, const QString& Detail) {
  Prompts().Inform(IUserPrompts::TTone::Error,
                   Detail.isEmpty() || Detail == Text ? Text : Text + "\n\n" + Detail);
}

void TMainWindow::AskHostKey(const THostKeyRequest& Request) { HostKeyDialog()->Ask(Request); }

void TMainWindow::AskPassword(const TPasswordRequest& Request) { PasswordDialog()->Ask(Request); }

// ---------------------------------------------------------------- what the window shows

void TMainWindow::SetStatus(const QString& S, int Index, const QString& ToolTip) {
  FConnectionView->SetStatus(Index, S, ToolTip);
}

QString TMainWindow::StatusText(int Index) const { return FConnectionView->StatusText(Index); }

void TMainWindow::SetBusyCursor(bool Busy) { FConnectionView->SetBusyCursor(Busy); }

bool TMainWindow::ShowConnectDialog() { return FConnectionView->ShowConnectDialog(); }

TConnectValues TMainWindow::ConnectDialogValues() { return FConnectionView->ConnectDialogValues(); }

THostKeyDialog* TMainWindow::HostKeyDialog() { return FLoginDialogs->HostKey(); }

TPasswordDialog* TMainWindow::PasswordDialog() { return FLoginDialogs->Password(); }
