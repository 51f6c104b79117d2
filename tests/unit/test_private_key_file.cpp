// Telling a private key's form and whether a passphrase guards it, from the
// first lines of the file, as ssh-keygen and puttygen write them.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "TempHome.h"
#include "remote/local/TempFolder.h"
#include "remote/session/PrivateKeyFile.h"

namespace {

using TFormat = TPrivateKeyFile::TFormat;

// OpenSSH's own form as ssh-keygen writes it, with the cipher named Cipher;
// the rest of the key does not matter here.
QByteArray OpenSshKey(const QByteArray& Cipher) {
  QByteArray body("openssh-key-v1\0", 15);
  char length[4];
  qToBigEndian<quint32>(quint32(Cipher.size()), length);
  body += QByteArray(length, 4) + Cipher + QByteArray(40, '\x01');
  QByteArray text = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
  const QByteArray base64 = body.toBase64();
  for (int at = 0; at < base64.size(); at += 70) text += base64.mid(at, 70) + "\n";
  return text + "-----END OPENSSH PRIVATE KEY-----\n";
}

TEST(PrivateKeyFile, TellsTheFormAndWhetherAPassphraseGuardsIt) {
  struct Case {
    const char* Name;
    QByteArray Text;
    TFormat Format;
    bool Encrypted;
  };
  const Case cases[] = {
      {"ppk", "PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\nComment: k\n", TFormat::PuTTY,
       false},
      {"ppk, locked", "PuTTY-User-Key-File-3: ssh-ed25519\r\nEncryption: aes256-cbc\r\n",
       TFormat::PuTTY, true},
      {"ppk v2", "PuTTY-User-Key-File-2: ssh-rsa\nEncryption: none\n", TFormat::PuTTY, false},
      {"openssh", OpenSshKey("none"), TFormat::OpenSSH, false},
      {"openssh, locked", OpenSshKey("aes256-ctr"), TFormat::OpenSSH, true},
      // Not readable as OpenSSH's form: puttygen decides, with a passphrase asked.
      {"openssh, damaged",
       "-----BEGIN OPENSSH PRIVATE KEY-----\n!!!!\n-----END OPENSSH PRIVATE KEY-----\n",
       TFormat::OpenSSH, true},
      {"pem rsa", "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n", TFormat::OpenSSH, false},
      {"pem rsa, locked",
       "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00\n",
       TFormat::OpenSSH, true},
      {"pkcs8", "-----BEGIN PRIVATE KEY-----\nMC4C\n", TFormat::Unknown, false},
      {"public key", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI me@host\n", TFormat::PublicKey, false},
      {"text", "hello\n", TFormat::Unknown, false},
      {"empty", "", TFormat::Unknown, false},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = dir.filePath(c.Name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.Text);
    file.close();
    const TPrivateKeyFile key = TPrivateKeyFile::Inspect(path);
    EXPECT_EQ(key.Format(), c.Format);
    EXPECT_EQ(key.Encrypted(), c.Encrypted);
  }
  for (const QString& path : {dir.filePath("missing"), dir.path()}) {
    const TPrivateKeyFile key = TPrivateKeyFile::Inspect(path);
    EXPECT_EQ(key.Format(), TFormat::Unreadable);
    EXPECT_FALSE(key.Error().isEmpty());
  }
}

TEST(PrivateKeyFile, AConvertedCopyIsNamedAfterTheKeysPathAndContent) {
  TempHome home;
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("a");
  QDir(dir.path()).mkdir("b");
  for (const char* name : {"a/id_ed25519", "b/id_ed25519"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(OpenSshKey("none"));
  }
  const QString a = TPrivateKeyFile::Inspect(dir.filePath("a/id_ed25519")).ConvertedPath();
  const QString b = TPrivateKeyFile::Inspect(dir.filePath("b/id_ed25519")).ConvertedPath();
  EXPECT_TRUE(a.startsWith(KeysFolder() + "id_ed25519-")) << a.toStdString();
  EXPECT_TRUE(a.endsWith(".ppk"));
  EXPECT_NE(a, b);  // two keys of one name stay apart
  EXPECT_EQ(a, TPrivateKeyFile::Inspect(dir.filePath("a/id_ed25519")).ConvertedPath());

  // A new time alone is the same key: no second conversion.
  const QString path = dir.filePath("a/id_ed25519");
  QFile touched(path);
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addDays(1),
                                  QFileDevice::FileModificationTime));
  touched.close();
  EXPECT_EQ(a, TPrivateKeyFile::Inspect(path).ConvertedPath());

  // Another key under the same path with the same time (a link re-pointed,
  // "touch -r") is converted anew.
  const QDateTime time = QFileInfo(path).lastModified();
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::link(dir.filePath("b/id_ed25519"), path));
  QFile other(dir.filePath("b/id_ed25519"));
  ASSERT_TRUE(other.open(QIODevice::ReadWrite | QIODevice::Append));
  other.write("\n");
  other.flush();
  ASSERT_TRUE(other.setFileTime(time, QFileDevice::FileModificationTime));
  other.close();
  ASSERT_EQ(QFileInfo(path).lastModified(), time);
  EXPECT_NE(a, TPrivateKeyFile::Inspect(path).ConvertedPath());
}

}  // namespace
