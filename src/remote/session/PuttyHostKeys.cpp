#include "remote/session/PuttyHostKeys.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cctype>

namespace {

// A cache file of this size holds thousands of hosts; more is no cache.
constexpr qint64 kMostBytes = 4 << 20;

QByteArray SshString(const QByteArray& Bytes) {
  char length[4];
  qToBigEndian<quint32>(quint32(Bytes.size()), length);
  return QByteArray(length, 4) + Bytes;
}

// psftp writes numbers as "0x" and big-endian hex digits.
bool Number(const QString& Text, QByteArray& Bytes) {
  if (!Text.startsWith("0x")) return false;
  QByteArray hex = Text.mid(2).toLatin1();
  if (hex.isEmpty()) return false;
  for (char c : hex)
    if (!isxdigit(static_cast<unsigned char>(c))) return false;
  if (hex.size() % 2) hex.prepend('0');
  Bytes = QByteArray::fromHex(hex);
  while (Bytes.size() > 1 && Bytes[0] == 0) Bytes.remove(0, 1);
  return true;
}

// SSH's mpint: big-endian, a zero byte first when the top bit is set.
QByteArray MpInt(QByteArray Bytes) {
  if (Bytes == QByteArray(1, 0)) return SshString(QByteArray());
  if (static_cast<unsigned char>(Bytes[0]) & 0x80) Bytes.prepend('\0');
  return SshString(Bytes);
}

QByteArray PaddedTo(QByteArray Bytes, int Size) {
  if (Bytes.size() > Size) return QByteArray();
  return QByteArray(Size - Bytes.size(), '\0') + Bytes;
}

// An Edwards point goes on the wire as its y, little-endian, with the low
// bit of x in the top bit of the last byte (RFC 8032).
QByteArray EdwardsPoint(const QByteArray& X, const QByteArray& Y, int Size) {
  QByteArray y = PaddedTo(Y, Size);
  if (y.isEmpty()) return y;
  std::reverse(y.begin(), y.end());
  if (static_cast<unsigned char>(X.back()) & 1) y[Size - 1] = char(y[Size - 1] | 0x80);
  return y;
}

}  // namespace

QByteArray TPuttyHostKeys::Blob(const QString& CacheType, const QString& Value) {
  QStringList parts = Value.split(',');
  QString curve;
  if (CacheType.startsWith("ecdsa-sha2-") && !parts.isEmpty() && !parts[0].startsWith("0x"))
    curve = parts.takeFirst();  // older psftp names the curve first
  QList<QByteArray> numbers;
  for (const QString& part : parts) {
    QByteArray number;
    if (!Number(part, number)) return QByteArray();
    numbers << number;
  }
  if (CacheType == "rsa2" && numbers.size() == 2)
    return SshString("ssh-rsa") + MpInt(numbers[0]) + MpInt(numbers[1]);
  if (CacheType == "dss" && numbers.size() == 4)
    return SshString("ssh-dss") + MpInt(numbers[0]) + MpInt(numbers[1]) + MpInt(numbers[2]) +
           MpInt(numbers[3]);
  if (CacheType == "ssh-ed25519" && numbers.size() == 2) {
    const QByteArray point = EdwardsPoint(numbers[0], numbers[1], 32);
    return point.isEmpty() ? point : SshString("ssh-ed25519") + SshString(point);
  }
  if (CacheType == "ssh-ed448" && numbers.size() == 2) {
    const QByteArray point = EdwardsPoint(numbers[0], numbers[1], 57);
    return point.isEmpty() ? point : SshString("ssh-ed448") + SshString(point);
  }
  static const QList<std::pair<QString, int>> curves{{"nistp256", 32},
                                                     {"nistp384", 48},
                                                     {"nistp521", 66}};
  for (const auto& [name, size] : curves) {
    if (CacheType != "ecdsa-sha2-" + name || numbers.size() != 2) continue;
    const QByteArray x = PaddedTo(numbers[0], size), y = PaddedTo(numbers[1], size);
    if (x.isEmpty() || y.isEmpty()) return QByteArray();
    return SshString(CacheType.toLatin1()) + SshString(name.toLatin1()) +
           SshString(QByteArray(1, '\x04') + x + y);
  }
  return QByteArray();
}

// psftp's cache, "sshhostkeys", holds a line "TYPE@PORT:HOST VALUE" for
// each key it was told to keep.
QList<QByteArray> TPuttyHostKeys::Keys(const QString& PuttyDir, const QString& Host, int Port) {
  QList<QByteArray> keys;
  QFile file(PuttyDir + "/sshhostkeys");
  if (!file.open(QIODevice::ReadOnly)) return keys;
  const QString suffix = QString("@%1:%2").arg(Port).arg(Host);
  for (const QByteArray& line : file.read(kMostBytes).split('\n')) {
    const QString text = QString::fromUtf8(line).trimmed();
    const QString name = text.section(' ', 0, 0);
    if (!name.endsWith(suffix)) continue;
    const QByteArray blob = Blob(name.chopped(suffix.size()), text.section(' ', 1));
    if (!blob.isEmpty()) keys << blob;
  }
  return keys;
}
