#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The host keys psftp has cached, in the form OpenSSH writes a public key
// (the blob known_hosts holds in base64), so that the two can be compared.
class TPuttyHostKeys {
 public:
  // The keys PuttyDir's cache holds for Host on Port; a line of a kind
  // this does not know, or a damaged one, is left out.
  static QList<QByteArray> Keys(const QString& PuttyDir, const QString& Host, int Port);
  // One cached value ("0x..,0x..") of the cache's key type ("ssh-ed25519",
  // "rsa2", "ecdsa-sha2-nistp256", ...) as an OpenSSH blob; empty when it
  // cannot be read.
  static QByteArray Blob(const QString& CacheType, const QString& Value);
};
