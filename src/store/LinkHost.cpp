#include "store/LinkHost.h"

#include "store/RemoteLink.h"
#include "store/Server.h"
#include "store/Servers.h"

namespace {

bool SameHostName(const QByteArray& A, const QByteArray& B) {
  return QString::fromLocal8Bit(A).compare(QString::fromLocal8Bit(B), Qt::CaseInsensitive) == 0;
}

const TServer* SavedMatch(const TRemoteLink& Link, const TServers& Servers) {
  const QByteArray host = Link.Host().toLocal8Bit();
  const QByteArray user = Link.User().toLocal8Bit();
  for (int i = 0; i < Servers.Count(); ++i) {
    const TServer* server = Servers.GetServer(i);
    if (!SameHostName(server->HostName(), host)) continue;
    if (!user.isEmpty() && server->UserName() != user) continue;
    if (Link.Port() != 0 && server->Port() != Link.Port()) continue;
    return server;
  }
  return nullptr;
}

}  // namespace

bool TLinkHost::Find(const TRemoteLink& Link, const TServers& Servers, TLinkHost& Host,
                     QString& Why, const TResolve& Resolve) {
  Host = TLinkHost();
  TConnectValues& values = Host.Values;
  // ssh is asked of every host, not only of its aliases: a "Host *" or
  // "Match" block may name the user, the key or the jump host the company
  // wants used for it.
  TOpenSshHosts::THost ssh;
  QString sshWhy;
  const bool resolved = Resolve ? Resolve(Link.Host(), ssh, sshWhy)
                                : TOpenSshHosts::Resolve(Link.Host(), ssh, sshWhy);
  if (const TServer* server = SavedMatch(Link, Servers)) {
    Host.Source = TSource::Saved;
    Host.SavedName = QString::fromLocal8Bit(server->DisplayName());
    values.HostName = server->HostName();
    values.UserName = server->UserName();
    values.Password = server->Password();
    values.Port = server->Port();
    values.PortChosen = server->Port() != 22;
    values.PrivateKeyFile = server->PrivateKeyFile();
    values.ReplaceOnSave = server->ReplaceOnSave();
    // A link to the home folder starts where the saved host does.
    values.StartingDir = Link.Path().isEmpty() ? server->StartingDir() : QByteArray();
  } else {
    if (Link.Alias()) {
      if (!resolved) {
        Why = QString("The OpenSSH host %1 cannot be used: %2").arg(Link.Host(), sshWhy);
        return false;
      }
      Host.Source = TSource::OpenSsh;
    }
    values.HostName = Link.Host().toLocal8Bit();
    values.UserName = Link.User().toLocal8Bit();
    values.Port = Link.Port() != 0 ? Link.Port() : 22;
    values.PortChosen = Link.Port() != 0;
  }
  // An alias stands for what ssh makes of it, down to the local user's name
  // ssh falls back on; for another host, that fallback is no choice of the
  // user's, and the connect dialog asks instead.
  if (resolved)
    TOpenSshHosts::Apply(ssh, values, Host.Source == TSource::OpenSsh);
  else
    Host.Note = "ssh's configuration was not used for " + Link.Host() + ": " + sshWhy;
  if (!Link.Path().isEmpty()) values.StartingDir = Link.Folder().toLocal8Bit();
  return true;
}

bool TLinkHost::Names(const QByteArray& HostName, const QByteArray& UserName, int Port) const {
  return SameHostName(Values.HostName, HostName) && Values.Port == Port &&
         (Values.UserName.isEmpty() || Values.UserName == UserName);
}
