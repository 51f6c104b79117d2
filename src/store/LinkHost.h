#pragma once

#include <QString>
#include <functional>

#include "remote/session/ConnectValues.h"
#include "store/OpenSshHosts.h"

class TRemoteLink;
class TServers;

// What a link connects with, as the user already knows the host: the first
// saved host whose host name, user and port the link matches, else the
// OpenSSH alias the link names, else the link's own values; what none of
// them says (user, port, key, jump host) is taken from what ssh -G makes
// of the link's host. The starting folder is the link's.
class TLinkHost {
 public:
  enum class TSource { Saved, OpenSsh, Link };
  // Resolves a host as ssh does (TOpenSshHosts::Resolve, unless the caller
  // has the answer already or a test says).
  using TResolve =
      std::function<bool(const QString& Alias, TOpenSshHosts::THost& Host, QString& Why)>;

  // False, with Why, when the alias the link names cannot be resolved.
  // Another host that ssh cannot resolve goes on with its own values.
  static bool Find(const TRemoteLink& Link, const TServers& Servers, TLinkHost& Host, QString& Why,
                   const TResolve& Resolve = TResolve());

  TSource Source = TSource::Link;
  TConnectValues Values;
  // The saved host's "host - user", for its password in the keyring.
  QString SavedName;
  // Why ssh's configuration was not used, for the debug log; empty when it was.
  QString Note;

  // Everything a login needs but the password (which psftp asks for) is
  // known: no dialog has to ask for the user name.
  bool Complete() const { return !Values.HostName.isEmpty() && !Values.UserName.isEmpty(); }
  // The connection to HostName as UserName on Port is the one this link
  // wants; a link that names no user takes any.
  bool Names(const QByteArray& HostName, const QByteArray& UserName, int Port) const;
};
