#pragma once

#include <QString>

// The names ssh puts in an IdentityFile, read as ssh reads them: "~" and
// "~user" first, then "%" tokens and "${VAR}". ssh -G prints the names as
// they were written, so what they stand for is worked out here.
class TSshTokens {
 public:
  // What the tokens about the connection stand for; the ones about this
  // computer (%d, %i, %l, %L, %u) are looked up as ssh looks them up.
  struct TConnection {
    QString OriginalHost;  // %n: the name ssh was given
    QString HostName;      // %h: the host ssh connects to
    QString RemoteUser;    // %r
    int Port = 22;         // %p
    QString ProxyJump;     // %j
  };

  // The file Name stands for, or empty with Why where ssh itself would
  // refuse the name (an unknown token or user, an unset variable).
  static QString Expand(const QString& Name, const TConnection& Connection, QString& Why);
  // The account's home folder as ssh finds it (the password database, not
  // HOME, which ssh does not read).
  static QString AccountHome();
};
