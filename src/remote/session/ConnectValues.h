#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the user chose in the connect dialog.
struct TConnectValues {
  QByteArray HostName;
  QByteArray UserName;
  QByteArray Password;
  QByteArray StartingDir;
  int Port = 22;
  // A private key to log in with (PuTTY's .ppk or OpenSSH's own form);
  // empty to leave it to the SSH agent or the password.
  QString PrivateKeyFile;
  // OpenSSH's ProxyJump ("[user@]host[:port]", hops joined by commas): the
  // server is reached through these hosts, by the user's own ssh.
  QString ProxyJump;
  // A save replaces an existing file by a new copy renamed over it, where
  // that keeps the file's owner, mode and links as far as the listing
  // shows (TSwapChoice); the group, access lists and security labels of the
  // file may still change. Off, a save writes the file in place after a
  // backup beside it, which keeps everything the file is.
  bool ReplaceOnSave = false;
  // Keys the user's ssh configuration names that are not there, for the
  // debug log and the login's error: ssh skips them without a word.
  QStringList MissingKeys = {};
  // The port was given (typed, saved, in a link) rather than left at the
  // default 22: ssh's configuration does not replace it.
  bool PortChosen = true;
};
