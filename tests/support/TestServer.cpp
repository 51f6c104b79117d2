/*
 * Runs the loopback SFTP server as a python3 child process for the tests. Start seeds the sample
 * tree, turns every configured failure, hold, listing and option into command-line arguments,
 * launches the script, and reads its standard output until a complete "PORT" line appears. Holds
 * are coordinated through files in FOwnFiles: the server gets the "release" path, WaitUntilHeld
 * waits for "release.held" to appear, and ReleaseHeld and HoldAgain create or remove those files.
 * Stop resumes a paused process before closing its standard input.
 */
#include "TestServer.h"

#include "WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <signal.h>

TestServer::TestServer() = default;

TestServer::~TestServer() { Stop(); }

void TestServer::WriteFile(const QString& RemotePath, const QByteArray& Bytes) const {
  const QString path = Served(RemotePath);
  // mkpath creates missing parent folders, so nested paths such as "/www/sub/inner.txt" can be
  // written; an open failure is recorded as a non-fatal gtest failure.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    ADD_FAILURE() << "cannot write " << path.toStdString();
  file.write(Bytes);
}

QByteArray TestServer::ReadFile(const QString& RemotePath) const {
  QFile file(Served(RemotePath));
  // A missing or unreadable file gives an empty array, the same as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

void TestServer::SetListing(const QString& RemotePath, const QStringList& LongNames) {
  QDir().mkpath(Served(RemotePath));
  // Each listing gets its own numbered file: the first call writes listing0.txt, the second
  // listing1.txt, even for the same folder.
  const QString file = FOwnFiles.filePath(QString("listing%1.txt").arg(FListings.size()));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    ADD_FAILURE() << "cannot write " << file.toStdString();
  for (const QString& line : LongNames) out.write(line.toUtf8() + "\n");
  FListings << RemotePath + "=" + file;
}

void TestServer::Pause() {
  // FPaused is set only when SIGSTOP reached a running process, so Resume sends SIGCONT only to a
  // process this object stopped.
  if (FProcess.state() == QProcess::Running && ::kill(pid_t(FProcess.processId()), SIGSTOP) == 0)
    FPaused = true;
}

void TestServer::Resume() {
  if (FPaused) ::kill(pid_t(FProcess.processId()), SIGCONT);
  FPaused = false;
}

bool TestServer::Start() {
  // The sample files are rewritten on every Start, so a restart restores their contents; other
  // files in the tree are left as they are.
  WriteFile("/www/index.html", "<html><body>Caf&eacute; &amp; more</body></html>\n");
  WriteFile("/www/style.css", "body { color: red; }\n");
  WriteFile("/www/app.js", "function f() { return 1; }\n");
  WriteFile("/www/notes.txt", "first line\nsecond line\n");
  WriteFile("/www/my notes.txt", "notes with a blank in the name\n");
  WriteFile(QString::fromUtf8("/www/café+(1).txt"), "odd name\n");
  WriteFile("/www/sub/inner.txt", "inside\n");

  QStringList args{QStringLiteral(QUILLERY_TEST_SERVER),
                   "--root",
                   Root(),
                   "--user",
                   User(),
                   "--password",
                   Password()};
  for (const QString& glob : FDeny) args << "--deny" << glob;
  if (!FHostKeyFile.isEmpty()) args << "--host-key" << FHostKeyFile;
  if (FRequestedPort) args << "--port" << QString::number(FRequestedPort);
  for (const QString& limit : FFailRead) args << "--fail-read-after" << limit;
  for (const QString& limit : FFailWrite) args << "--fail-write-after" << limit;
  for (const QString& limit : FStallRead) args << "--stall-read-after" << limit;
  for (const QString& limit : FHoldRead) args << "--hold-read-after" << limit;
  for (const QString& limit : FHoldWrite) args << "--hold-write-after" << limit;
  // The release path is passed only when some hold is configured; HoldAgain and ReleaseHeld use
  // the same path.
  if (!FHoldRead.isEmpty() || !FHoldWrite.isEmpty())
    args << "--release-file" << FOwnFiles.filePath("release");
  if (FDropAfterRequests) args << "--drop-after-requests" << QString::number(FDropAfterRequests);
  if (FDropAfterLogin) args << "--drop-after-login";
  for (const QString& glob : FDropAfterChange) args << "--drop-after-change" << glob;
  for (const QString& glob : FFailRename) args << "--fail-rename" << glob;
  for (const QString& glob : FFailChmod) args << "--fail-chmod" << glob;
  for (const QString& path : FMakeFolderOnStat) args << "--mkdir-on-stat" << path;
  for (const QString& listing : FListings) args << "--listing" << listing;
  for (const QString& type : FTypes) args << "--type" << type;
  for (const QString& key : FAuthorizedKeys) args << "--authorized-key" << key;
  if (FForwarding) args << "--forward-log" << FOwnFiles.filePath("forwarded");
  if (!FBanner.isEmpty()) {
    QFile banner(FOwnFiles.filePath("banner"));
    if (banner.open(QIODevice::WriteOnly)) banner.write(FBanner);
    args << "--banner" << banner.fileName();
  }
  FProcess.setProcessChannelMode(QProcess::SeparateChannels);
  FProcess.start("/usr/bin/python3", args);
  if (!FProcess.waitForStarted(10000)) {
    ADD_FAILURE() << "test server did not start: " << FProcess.errorString().toStdString();
    return false;
  }
  QDeadlineTimer deadline(20000);
  QByteArray out;
  // A 200 ms read timeout ends the loop only if the process has also stopped; otherwise output
  // keeps accumulating until the 20 s deadline.
  while (!deadline.hasExpired()) {
    if (!FProcess.waitForReadyRead(200) && FProcess.state() != QProcess::Running) break;
    out += FProcess.readAllStandardOutput();
    const int at = out.indexOf("PORT ");
    const int end = out.indexOf('\n', at);
    // end > at requires the whole line: for "PORT 40123\n", at=0 and end=10, so mid(5, 5) gives
    // "40123".
    if (at >= 0 && end > at) {
      FPort = out.mid(at + 5, end - at - 5).trimmed().toInt();
      const int key = out.indexOf("HOSTKEY ");
      if (key >= 0)
        FHostKeyFingerprint = out.mid(key + 8, out.indexOf('\n', key) - key - 8).trimmed();
      // A port that parses to 0 returns false without a failure message.
      return FPort > 0;
    }
  }
  ADD_FAILURE() << "test server gave no port; stderr: "
                << FProcess.readAllStandardError().toStdString();
  return false;
}

void TestServer::Stop() {
  if (FProcess.state() == QProcess::NotRunning) return;
  Resume();                      // a stopped server would never see its standard input close
  FProcess.closeWriteChannel();  // the server ends when its standard input closes
  // If the server has not ended 5 s after its input closes, it is killed.
  if (!FProcess.waitForFinished(5000)) {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
}

bool TestServer::WaitUntilHeld(int TimeoutMs) const {
  const QString marker = FOwnFiles.filePath("release.held");
  return WaitFor([&] { return QFile::exists(marker); }, TimeoutMs);
}

void TestServer::HoldAgain() const {
  // With both files gone, the next transfer that reaches a hold waits again, and WaitUntilHeld
  // waits for a fresh marker.
  QFile::remove(FOwnFiles.filePath("release"));
  QFile::remove(FOwnFiles.filePath("release.held"));
}

void TestServer::ReleaseHeld() const {
  QFile release(FOwnFiles.filePath("release"));
  // Opening for writing creates the empty file; its existence alone is the signal.
  release.open(QIODevice::WriteOnly);
}

QStringList TestServer::Forwarded() const {
  QFile log(FOwnFiles.filePath("forwarded"));
  if (!log.open(QIODevice::ReadOnly)) return QStringList();
  // Gives one "host:port" per line; with no log file yet, the list is empty.
  return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}
