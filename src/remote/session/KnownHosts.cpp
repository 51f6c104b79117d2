#include "remote/session/KnownHosts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "remote/session/PuttyHostKeys.h"

namespace {

constexpr int kWaitMs = 10000;

// Runs ssh-keygen with Arguments; empty when it cannot be run in time.
QByteArray SshKeygen(const QStringList& Arguments) {
  const QString program = QStandardPaths::findExecutable("ssh-keygen");
  if (program.isEmpty()) return QByteArray();
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, Arguments);
  if (!process.waitForFinished(kWaitMs)) {
    process.kill();
    process.waitForFinished();
    return QByteArray();
  }
  return process.readAllStandardOutput();
}

// One line ssh-keygen -F found: its place in the file, its marker, the key.
struct TEntry {
  int Line = 0;
  QString Marker;  // "REVOKED", "CA" or empty
  QString Type;
  QByteArray Blob;
};

// "ssh-keygen -F" prints "# Host NAME found: line N [REVOKED|CA]" before
// each entry it found, then the entry as the file holds it ("@revoked"
// first on a marked line, the name hashed or a pattern).
QList<TEntry> EntriesFor(const QString& Name, const QString& File) {
  QList<TEntry> entries;
  TEntry next;
  const QStringList lines =
      QString::fromUtf8(SshKeygen({"-F", Name, "-f", File})).split('\n', Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    if (line.startsWith('#')) {
      const QStringList words = line.split(' ', Qt::SkipEmptyParts);
      const qsizetype at = words.indexOf("line");
      next = TEntry();
      if (at >= 0 && at + 1 < words.size()) next.Line = words[at + 1].toInt();
      if (at >= 0 && at + 2 < words.size()) next.Marker = words[at + 2];
      continue;
    }
    QStringList fields = line.split(' ', Qt::SkipEmptyParts);
    if (!fields.isEmpty() && fields[0].startsWith('@')) fields.removeFirst();
    if (fields.size() < 3) continue;
    next.Type = fields[1];
    next.Blob = QByteArray::fromBase64(fields[2].toLatin1());
    entries << next;
    next = TEntry();
  }
  return entries;
}

// OpenSSH's SHA256 fingerprint of a public key, as psftp shows it too.
QString FingerprintOf(const QByteArray& Blob) {
  QByteArray hash = QCryptographicHash::hash(Blob, QCryptographicHash::Sha256).toBase64();
  while (hash.endsWith('=')) hash.chop(1);
  return "SHA256:" + QString::fromLatin1(hash);
}

// known_hosts names a host on another port than 22 as "[host]:port".
QString NameFor(const QString& Host, int Port) {
  return Port == 22 || Port == 0 ? Host : QString("[%1]:%2").arg(Host).arg(Port);
}

}  // namespace

QString TKnownHosts::DefaultFile() { return QDir::homePath() + "/.ssh/known_hosts"; }

// psftp's own rule: PUTTYDIR when set; else ~/.putty when it exists, else
// the XDG folder when that exists, else ~/.putty.
QString TKnownHosts::DefaultPuttyDir() {
  const QByteArray given = qgetenv("PUTTYDIR");
  if (!given.isEmpty()) return QString::fromLocal8Bit(given);
  const QString old = QDir::homePath() + "/.putty";
  if (QFileInfo::exists(old)) return old;
  const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
  const QString xdgDir =
      (xdg.isEmpty() ? QDir::homePath() + "/.config" : QString::fromLocal8Bit(xdg)) + "/putty";
  return QFileInfo::exists(xdgDir) ? xdgDir : old;
}

QString TKnownHosts::RevokedText(const QString& Host, int Line) {
  return QString(
             "The server's key for %1 is marked revoked in ~/.ssh/known_hosts (line %2). "
             "Quillery will not connect. Ask the server's administrator for its current key.")
      .arg(Host)
      .arg(Line);
}

bool TKnownHosts::RevokesAny(const QString& File) {
  QFile file(File);
  if (!file.open(QIODevice::ReadOnly)) return false;
  while (!file.atEnd())
    if (file.readLine(64 * 1024).trimmed().startsWith("@revoked")) return true;
  return false;
}

TKnownHosts::TResult TKnownHosts::Check(const QString& Host, int Port, const QString& KeyType,
                                        const QString& Fingerprint, const QString& File) {
  TResult result;
  if (!QFileInfo(File).isReadable()) {
    result.Why = File + " cannot be read";
    return result;
  }
  const QString name = NameFor(Host, Port);
  const QString algorithm = KeyType.section(' ', 0, 0);
  const QList<TEntry> entries = EntriesFor(name, File);
  // As ssh: a revoked key is refused whatever else the file says of it, so
  // every entry is looked at before a plain one is taken.
  for (const TEntry& entry : entries) {
    if (entry.Marker == "REVOKED" && FingerprintOf(entry.Blob) == Fingerprint) {
      result.Verdict = TVerdict::Revoked;
      result.RevokedLine = entry.Line;
      return result;
    }
  }
  for (const TEntry& entry : entries) {
    if (entry.Marker == "CA") {
      result.Skipped << QString(
                            "line %1 is an @cert-authority line; Quillery does not check "
                            "host certificates, so it was skipped")
                            .arg(entry.Line);
      continue;
    }
    if (!entry.Marker.isEmpty() || entry.Type != algorithm) continue;
    const QString known = FingerprintOf(entry.Blob);
    if (known == Fingerprint) {
      result.Verdict = TVerdict::Matches;
      return result;
    }
    if (result.KnownFingerprint.isEmpty()) result.KnownFingerprint = known;
  }
  if (!result.KnownFingerprint.isEmpty()) {
    result.Verdict = TVerdict::Differs;
    return result;
  }
  result.Why = QString("%1 holds no %2 key for %3").arg(File, algorithm, name);
  return result;
}

TKnownHosts::TResult TKnownHosts::CheckCached(const QString& Host, int Port, const QString& File,
                                              const QString& PuttyDir) {
  TResult result;
  const QList<QByteArray> cached = TPuttyHostKeys::Keys(PuttyDir, Host, Port);
  if (cached.isEmpty()) return result;
  for (const TEntry& entry : EntriesFor(NameFor(Host, Port), File)) {
    if (entry.Marker == "REVOKED" && cached.contains(entry.Blob)) {
      result.Verdict = TVerdict::Revoked;
      result.RevokedLine = entry.Line;
      return result;
    }
  }
  return result;
}
