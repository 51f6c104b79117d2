// The connect dialog's hosts from the user's OpenSSH configuration: listed
// after the saved hosts, filled in as ssh itself resolves them, and never
// changed or removed here; "Save host" copies one into the saved hosts.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "store/OpenSshHosts.h"
#include "ui/ConnectDialog.h"

namespace {
// The alias an item stands for; saved hosts have none.
constexpr int kAliasRole = Qt::UserRole + 1;
const QString kMark = QStringLiteral(" (OpenSSH)");
}  // namespace

void TConnectDialog::AddOpenSshHosts() {
  QString why;
  const QStringList aliases = TOpenSshHosts::Aliases(TOpenSshHosts::DefaultConfigFile(), &why);
  if (!why.isEmpty() && FDebugHook) FDebugHook("The OpenSSH configuration: " + why);
  if (aliases.isEmpty()) return;
  if (HostsBox->count() > 0) HostsBox->insertSeparator(HostsBox->count());
  for (const QString& alias : aliases) {
    HostsBox->addItem(alias + kMark);
    HostsBox->setItemData(HostsBox->count() - 1, alias, kAliasRole);
    HostsBox->setItemData(HostsBox->count() - 1, "From your OpenSSH configuration (~/.ssh/config)",
                          Qt::ToolTipRole);
  }
}

QString TConnectDialog::OpenSshAlias(int Index) const {
  return Index < 0 ? QString() : HostsBox->itemData(Index, kAliasRole).toString();
}

// ssh may take its time over the configuration (a "Match exec" line runs a
// command), so the fields are filled when it answers, and Connect waits
// for them; the dialog goes on answering meanwhile.
void TConnectDialog::FillFromOpenSsh(const QString& Alias) {
  StopReadingKeyring();
  SetReadingSsh(true);
  const int read = FSshRead;
  TOpenSshHosts::ResolveLater(
      this, Alias,
      [this, Alias, read](bool Resolved, const TOpenSshHosts::THost& Host, const QString& Why) {
        if (read != FSshRead) return;  // another host was picked meanwhile
        SetReadingSsh(false);
        if (!Resolved) {
          ShowError(QString("The OpenSSH host %1 cannot be used: %2").arg(Alias, Why));
          return;
        }
        HostNameEdit->setText(Host.HostName);
        UserNameEdit->setText(Host.User);
        PasswordEdit->clear();
        PortEdit->setText(QString::number(Host.Port));
        const TOpenSshHosts::TKeys keys = TOpenSshHosts::Keys(Host, Host.User, Host.Port);
        for (const QString& missing : keys.Missing)
          if (FDebugHook) FDebugHook("A key ssh's configuration names is not there: " + missing);
        PrivateKeyEdit->setText(keys.First);
        StartingDirEdit->clear();
        FProxyJump = Host.ProxyJump;
        SaveHostBox->setChecked(false);  // the configuration stays where it is
        SavePasswordBox->setChecked(false);
        ReplaceOnSaveBox->setChecked(false);
      });
}

void TConnectDialog::SetReadingSsh(bool Reading) {
  if (!Reading) ++FSshRead;
  FReadingSsh = Reading;
  ConnectButton->setEnabled(!Reading && !FReadingKeyring);
}
