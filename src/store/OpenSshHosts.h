#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "remote/session/ConnectValues.h"

class QObject;

// The hosts of the user's OpenSSH configuration. Only the names of the
// concrete "Host" aliases are read here; what a host means (host name,
// user, port, key, jump host, with Match, Include and defaults applied) is
// asked of OpenSSH itself with "ssh -G", so that its configuration language
// is never parsed twice, differently.
class TOpenSshHosts {
 public:
  // A host as "ssh -G" resolves it.
  struct THost {
    QString Alias;  // the name ssh was asked about
    QString HostName;
    QString User;
    // ssh falls back on the local account's name: User says nothing then.
    bool UserNamed = false;
    int Port = 22;
    // As the configuration writes them, tokens and all; when it names none,
    // ssh's own default names (DefaultKeyNames).
    QStringList IdentityFiles;
    bool DefaultKeyNames = false;
    QString ProxyJump;  // empty when there is none
  };
  // The first key that exists, and the named ones that do not (with why).
  struct TKeys {
    QString First;
    QStringList Missing;
  };
  using TResolved = std::function<void(bool Resolved, const THost& Host, const QString& Why)>;

  // The seconds ssh -G is given before its answer is given up.
  static constexpr int TimeLimitSeconds = 10;
  // How many files the Include walk reads at most.
  static constexpr int MostFiles = 256;

  // The concrete aliases of ConfigFile and the files it includes, in order,
  // each once: "Host" words with "*", "?" or "!" are patterns, not hosts.
  // Why, when the file cannot be read or includes too many, is for the
  // debug log.
  static QStringList Aliases(const QString& ConfigFile, QString* Why = nullptr);
  // Name as "ssh -G" resolves it; ConfigFile, when given, replaces the
  // user's and the system's configuration (as ssh -F does). False, with
  // Why, when ssh is missing, refuses or takes too long. Waits for ssh: for
  // a worker thread, or a tool without a window.
  static bool Resolve(const QString& Name, THost& Host, QString& Why,
                      const QString& ConfigFile = QString());
  // Resolve on a worker thread; Done on the main thread while Context lives.
  static void ResolveLater(QObject* Context, const QString& Name, TResolved Done);
  // ~/.ssh/config
  static QString DefaultConfigFile();
  // What Resolve gives ssh with -F when no file is named: nothing, so that
  // ssh reads its own files, unless HOME is not the account's home.
  static QString ConfigFileForSsh();
  // Host's identity files as ssh would try them when logging in as User on
  // Port, tokens expanded.
  static TKeys Keys(const THost& Host, const QString& User, int Port);
  // Fills in what Values leaves open with what ssh says of Host: the host
  // name always (it is what the name the user gave stands for), the user
  // when none is given (ssh's fallback on the local name only when
  // TakeFallbackUser), the port when none was chosen, the key when none
  // is, the jump host when none is.
  static void Apply(const THost& Host, TConnectValues& Values, bool TakeFallbackUser);
};
