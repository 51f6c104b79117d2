#pragma once

#include <QString>
#include <QStringList>

// What the user's OpenSSH already trusts, or refuses, for a host, read from
// their known_hosts by OpenSSH's own ssh-keygen, which knows hashed names,
// patterns, ports and markers. Quillery never matches host names itself.
// Each check runs ssh-keygen and waits for it: for a worker thread.
class TKnownHosts {
 public:
  enum class TVerdict {
    Unknown,  // no key of this type for the host, or no way to tell
    Matches,  // OpenSSH trusts this very key
    Differs,  // OpenSSH knows another key of this type for the host
    Revoked   // the key is marked @revoked for the host: never to be used
  };
  struct TResult {
    TVerdict Verdict = TVerdict::Unknown;
    QString KnownFingerprint;  // for Differs: the one OpenSSH trusts
    int RevokedLine = 0;       // for Revoked: its line in the file
    QString Why;               // for the debug log
    QStringList Skipped;       // lines not used, for the debug log
  };

  // Host and Port as psftp connects to them; KeyType and Fingerprint as
  // psftp shows the server's key ("ssh-ed25519 255", "SHA256:...").
  static TResult Check(const QString& Host, int Port, const QString& KeyType,
                       const QString& Fingerprint, const QString& File = DefaultFile());
  // Whether psftp's own cache trusts a key for Host and Port that File
  // revokes. psftp asks nothing about a key it has cached, so this is
  // looked at before it starts.
  static TResult CheckCached(const QString& Host, int Port, const QString& File = DefaultFile(),
                             const QString& PuttyDir = DefaultPuttyDir());
  // File marks some key @revoked; without that, CheckCached has nothing to
  // find and need not run. Reads the file, runs nothing.
  static bool RevokesAny(const QString& File = DefaultFile());
  // The plain words of a refusal.
  static QString RevokedText(const QString& Host, int Line);
  // ~/.ssh/known_hosts
  static QString DefaultFile();
  // Where psftp keeps its settings and host-key cache.
  static QString DefaultPuttyDir();
};
