#include "remote/session/PrivateKeyFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "remote/local/TempFolder.h"

namespace {
// A key file is a few kilobytes; reading more would only read something else.
const qint64 kMostRead = 64 * 1024;
// Far above any key: the hash that names its converted copy covers it whole.
const qint64 kMostKeyFile = 4 * 1024 * 1024;
const QByteArray kOpenSshBegin = "-----BEGIN OPENSSH PRIVATE KEY-----";
const QByteArray kOpenSshEnd = "-----END OPENSSH PRIVATE KEY-----";
const QByteArray kOpenSshMagic("openssh-key-v1\0", 15);

// The line that begins with Name, without Name; empty when there is none.
QByteArray HeaderValue(const QByteArray& Head, const QByteArray& Name) {
  for (const QByteArray& line : Head.split('\n'))
    if (line.startsWith(Name)) return line.mid(Name.size()).trimmed();
  return QByteArray();
}
}  // namespace

TPrivateKeyFile TPrivateKeyFile::Inspect(const QString& Path) {
  TPrivateKeyFile key;
  key.FPath = Path;
  QFile file(Path);
  if (QFileInfo(Path).isDir()) {
    key.FError = "it is a folder";
    return key;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    key.FError = file.errorString();
    return key;
  }
  const QByteArray bytes = file.read(kMostKeyFile);
  key.FContentHash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
  key.ReadHead(bytes.left(kMostRead));
  return key;
}

void TPrivateKeyFile::ReadHead(const QByteArray& Head) {
  const QByteArray text = QByteArray(Head).replace('\r', "");
  const QByteArray first = text.left(text.indexOf('\n')).trimmed();
  FFormat = TFormat::Unknown;
  if (first.startsWith("PuTTY-User-Key-File-")) {
    FFormat = TFormat::PuTTY;
    FEncrypted = HeaderValue(text, "Encryption:") != "none";
  } else if (first == kOpenSshBegin) {
    FFormat = TFormat::OpenSSH;
    ReadOpenSshBody(text);
  } else if (first.startsWith("-----BEGIN ") && first.endsWith(" PRIVATE KEY-----") &&
             first != "-----BEGIN PRIVATE KEY-----" &&
             first != "-----BEGIN ENCRYPTED PRIVATE KEY-----") {
    // The older PEM forms ("RSA", "DSA", "EC") that ssh-keygen wrote before
    // its own; puttygen reads them, but not PKCS#8's unnamed ones.
    FFormat = TFormat::OpenSSH;
    FEncrypted = HeaderValue(text, "Proc-Type:").contains("ENCRYPTED");
  } else if (first.startsWith("ssh-") || first.startsWith("ecdsa-sha2-")) {
    FFormat = TFormat::PublicKey;
  }
}

// OpenSSH's own form: base64 of "openssh-key-v1\0", then the cipher's name as
// a string of four length bytes and the text; "none" means no passphrase.
void TPrivateKeyFile::ReadOpenSshBody(const QByteArray& Text) {
  const int begin = Text.indexOf('\n') + 1;
  const int end = Text.indexOf(kOpenSshEnd);
  QByteArray body = Text.mid(begin, end < 0 ? -1 : end - begin);
  body = QByteArray::fromBase64(body.replace('\n', ""));
  FEncrypted = true;  // what cannot be read is left to puttygen, with a passphrase asked
  if (!body.startsWith(kOpenSshMagic) || body.size() < kOpenSshMagic.size() + 4) return;
  const quint32 length = qFromBigEndian<quint32>(body.constData() + kOpenSshMagic.size());
  const QByteArray cipher = body.mid(kOpenSshMagic.size() + 4, int(qMin<quint32>(length, 64)));
  FEncrypted = cipher != "none";
}

QString TPrivateKeyFile::DisplayName() const { return QFileInfo(FPath).fileName(); }

QString TPrivateKeyFile::ConvertedPath() const {
  const QFileInfo info(FPath);
  const QByteArray where =
      QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(12);
  return KeysFolder() + QString("%1-%2-%3.ppk")
                            .arg(info.fileName(), QString::fromLatin1(where),
                                 QString::fromLatin1(FContentHash.left(16)));
}
