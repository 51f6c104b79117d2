// A server the user's OpenSSH already trusts is not asked about, and one whose
// key differs from what OpenSSH trusts gets the warning of a changed key. The
// real psftp and ssh-keygen, the loopback server, a known_hosts of the test's
// own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "DriverSessionTest.h"
#include "WaitFor.h"

namespace {

// Helpers that run ssh-keygen to make host keys, read their public lines and fingerprints and
// write a known_hosts under the test's own home, so each case fixes what OpenSSH trusts before
// psftp connects.
class KnownHostsTest : public DriverSessionTest {
 protected:
  // OpenSSH's public line ("ssh-ed25519 AAAA...") of the private key file.
  static QByteArray PublicLine(const QString& KeyFile) {
    QProcess keygen;
    keygen.start("ssh-keygen", {"-y", "-f", KeyFile});
    EXPECT_TRUE(keygen.waitForFinished());
    // trimmed drops the newline ssh-keygen ends its output with, so the line can sit between a
    // host name and the "\n" each case adds.
    return keygen.readAllStandardOutput().trimmed();
  }
  // ssh-keygen -l prints the key's size, fingerprint, comment and type separated by spaces; the
  // second field is the fingerprint that the host key request is compared against.
  static QString FingerprintOf(const QString& KeyFile) {
    QProcess keygen;
    keygen.start("ssh-keygen", {"-l", "-f", KeyFile});
    EXPECT_TRUE(keygen.waitForFinished());
    return QString::fromUtf8(keygen.readAllStandardOutput()).section(' ', 1, 1);
  }
  // Line with its host name hashed, as "ssh-keygen -H" writes it.
  QByteArray Hashed(const QByteArray& Line) {
    // ssh-keygen -H rewrites a known_hosts file in place, so the line is written to a scratch file
    // first and read back once hashed.
    const QString file = home.Path() + "/to_hash";
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Line + "\n");
    out.close();
    EXPECT_EQ(QProcess::execute("ssh-keygen", {"-q", "-H", "-f", file}), 0);
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray hashed = in.readAll().trimmed();
    // Every hashed host name begins "|1|"; a line without it would mean the hashed case tests a
    // plain name.
    EXPECT_TRUE(hashed.startsWith("|1|")) << hashed.toStdString();
    return hashed;
  }
  // Replaces any known_hosts there; an empty Text still leaves an empty file, whereas the first
  // test writes no file at all for its empty case.
  void WriteKnownHosts(const QByteArray& Text) {
    QDir().mkpath(home.Path() + "/.ssh");
    QFile file(home.Path() + "/.ssh/known_hosts");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
  }
  static QString NewKey(const QString& Path) {
    // An empty passphrase lets the key serve as the server's host key with no prompt; the path is
    // returned so the call can name the key in one line.
    EXPECT_EQ(QProcess::execute("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", Path}), 0);
    return Path;
  }
};

TEST_F(KnownHostsTest, OpenSshsKnownHostsDecideWhatIsAsked) {
  const QString keys = home.Path() + "/keys";
  QDir().mkpath(keys);
  const QString hostKey = NewKey(keys + "/server");
  const QString otherKey = NewKey(keys + "/other");
  // The server uses a key the test made, so its public line and fingerprint are known for both the
  // known_hosts lines and the expected question.
  server.SetHostKeyFile(hostKey);
  ASSERT_TRUE(server.Start());
  view.Values.Port = server.Port();
  const QByteArray port = QByteArray::number(server.Port());
  const QByteArray serverLine = PublicLine(hostKey);
  const QByteArray otherLine = PublicLine(otherKey);

  enum TOutcome { Accepted, AskedNew, WarnedChanged };
  const struct {
    const char* name;
    QByteArray knownHosts;  // empty: no file
    bool hashed;
    TOutcome outcome;
  } cases[] = {
      {"the same key", "[127.0.0.1]:" + port + " " + serverLine + "\n", false, Accepted},
      {"the same key, hashed", "[127.0.0.1]:" + port + " " + serverLine + "\n", true, Accepted},
      {"another key", "[127.0.0.1]:" + port + " " + otherLine + "\n", false, WarnedChanged},
      {"another key, hashed", "[127.0.0.1]:" + port + " " + otherLine + "\n", true, WarnedChanged},
      {"another host", "[example.org]:" + port + " " + serverLine + "\n", false, AskedNew},
      {"the host on port 22 only", "127.0.0.1 " + serverLine + "\n", false, AskedNew},
      {"no known_hosts", "", false, AskedNew},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither psftp's cache nor an earlier case's file may decide.
    QDir(home.Path() + "/.putty").removeRecursively();
    QDir(home.Path() + "/.ssh").removeRecursively();
    // An empty knownHosts leaves the case with no .ssh folder at all.
    if (!c.knownHosts.isEmpty()) {
      QDir().mkpath(home.Path() + "/.ssh");
      QFile file(home.Path() + "/.ssh/known_hosts");
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.knownHosts);
      file.close();
      if (c.hashed) {
        // The plain line is written first and hashed in place, so the hashed and plain cases hold
        // the same host and key.
        ASSERT_EQ(QProcess::execute("ssh-keygen", {"-q", "-H", "-f", file.fileName()}), 0);
      }
    }
    view.HostKeyRequests.clear();
    view.Page(0)->Items.clear();
    view.DebugText.clear();
    view.ConnectAction(driver);
    // Ends on whichever comes first: a host key question, or the listing that shows the login went
    // through without one.
    ASSERT_TRUE(WaitFor([&] {
      return !view.HostKeyRequests.empty() || view.Page(0)->Items.contains("notes.txt");
    })) << view.DebugText.toStdString();
    if (c.outcome == Accepted) {
      EXPECT_TRUE(view.HostKeyRequests.empty());
      EXPECT_TRUE(view.DebugText.contains("Host key matches ~/.ssh/known_hosts"));
      // psftp was told yes, so it keeps the key as its own from now on.
      EXPECT_TRUE(QFile(home.Path() + "/.putty/sshhostkeys").exists());
      driver.Disconnect();
    } else {
      ASSERT_EQ(view.HostKeyRequests.size(), 1u);
      const THostKeyRequest& request = view.HostKeyRequests[0];
      // The question always carries the key the server really has; only a changed key also carries
      // the one known_hosts held.
      EXPECT_EQ(request.Fingerprint, FingerprintOf(hostKey));
      if (c.outcome == WarnedChanged) {
        EXPECT_EQ(request.Kind, THostKeyRequest::hkChangedKey);
        EXPECT_EQ(request.KnownFingerprint, FingerprintOf(otherKey));
      } else {
        EXPECT_EQ(request.Kind, THostKeyRequest::hkNewKey);
        EXPECT_TRUE(request.KnownFingerprint.isEmpty());
      }
      // Abandon trusts nothing, so psftp keeps no key past this case.
      driver.AnswerHostKey(THostKeyAnswer::Abandon);
    }
    // Each case waits for psftp to end, so the next one starts a new process that reads the files
    // just rewritten.
    ASSERT_TRUE(WaitFor([&] { return !redirector.Running(); })) << view.DebugText.toStdString();
  }
  EXPECT_TRUE(reported.isEmpty()) << reported.join("; ").toStdString();
}

// A key OpenSSH marks @revoked for the host, by its name, its hash or a
// pattern, is refused with no question, whatever else the file or psftp's
// own cache says of it; psftp is told nothing and keeps nothing.
TEST_F(KnownHostsTest, ARevokedKeyIsRefusedAndNothingElseIs) {
  const QString keys = home.Path() + "/keys";
  QDir().mkpath(keys);
  const QString hostKey = NewKey(keys + "/server");
  const QString otherKey = NewKey(keys + "/other");
  server.SetHostKeyFile(hostKey);
  ASSERT_TRUE(server.Start());
  view.Values.Port = server.Port();
  // The host as OpenSSH writes it for this port, used plain, hashed and in the trusted line alike.
  const QByteArray name = "[127.0.0.1]:" + QByteArray::number(server.Port());
  const QByteArray serverLine = PublicLine(hostKey);
  const QByteArray otherLine = PublicLine(otherKey);
  const QString cache = home.Path() + "/.putty/sshhostkeys";

  enum TOutcome { Refused, AskedNew, Accepted };
  const struct {
    const char* name;
    QByteArray knownHosts;
    bool cached;  // psftp's cache was told to trust the key first
    TOutcome outcome;
    // The 1-based known_hosts line whose @revoked entry the error must name; 0 where no refusal is
    // expected.
    int line;
  } cases[] = {
      {"revoked", "@revoked " + name + " " + serverLine + "\n", false, Refused, 1},
      {"revoked, hashed", "@revoked " + Hashed(name + " " + serverLine) + "\n", false, Refused, 1},
      {"revoked by a pattern", "example.org " + otherLine + "\n@revoked * " + serverLine + "\n",
       false, Refused, 2},
      {"revoked and trusted, one key",
       name + " " + serverLine + "\n@revoked " + name + " " + serverLine + "\n", false, Refused, 2},
      {"revoked, psftp's cache trusts it", "@revoked " + name + " " + serverLine + "\n", true,
       Refused, 1},
      {"another key revoked", "@revoked " + name + " " + otherLine + "\n", false, AskedNew, 0},
      {"a certificate authority", "@cert-authority * " + serverLine + "\n", false, AskedNew, 0},
      {"plain", name + " " + serverLine + "\n", false, Accepted, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(home.Path() + "/.putty").removeRecursively();
    QDir(home.Path() + "/.ssh").removeRecursively();
    // A first login with no known_hosts is trusted, so psftp's cache already holds the key before
    // the revoked file is written and the refusal must still come.
    if (c.cached) {
      view.HostKeyRequests.clear();
      view.ConnectAction(driver);
      ASSERT_TRUE(WaitFor([&] { return !view.HostKeyRequests.empty(); }));
      driver.AnswerHostKey(THostKeyAnswer::Trust);
      ASSERT_TRUE(WaitFor([&] { return driver.Connected() && !driver.Busy(); }));
      driver.Disconnect();
      ASSERT_TRUE(WaitFor([&] { return !redirector.Running(); }));
      ASSERT_TRUE(QFile::exists(cache));
    }
    // Written after the caching step, which ran with .ssh removed, so that step saw no
    // known_hosts.
    WriteKnownHosts(c.knownHosts);
    view.HostKeyRequests.clear();
    view.Errors.clear();
    view.DebugText.clear();
    view.Page(0)->Items.clear();
    view.ConnectAction(driver);
    ASSERT_TRUE(WaitFor([&] {
      return !view.HostKeyRequests.empty() || !view.Errors.isEmpty() ||
             view.Page(0)->Items.contains("notes.txt");
    })) << view.DebugText.toStdString();
    switch (c.outcome) {
      case Refused:
        // The whole list is compared, so the refusal must be the only error and must name the line
        // from the case.
        EXPECT_EQ(view.Errors,
                  QStringList{QString("The server's key for 127.0.0.1 is marked revoked in "
                                      "~/.ssh/known_hosts (line %1). Quillery will not connect. "
                                      "Ask the server's administrator for its current key.")
                                  .arg(c.line)});
        EXPECT_TRUE(view.HostKeyRequests.empty());
        // The cache exists only if the case made it beforehand; a refused key adds none.
        EXPECT_EQ(QFile::exists(cache), c.cached);  // nothing new was kept
        break;
      case AskedNew:
        ASSERT_EQ(view.HostKeyRequests.size(), 1u);
        EXPECT_EQ(view.HostKeyRequests[0].Kind, THostKeyRequest::hkNewKey);
        // A @cert-authority line names a key that signs host certificates, not the host's own key,
        // so the plain key is still asked about as new, and the debug log mentions the line.
        if (QByteArray(c.name).contains("certificate")) {
          EXPECT_TRUE(view.DebugText.contains("@cert-authority")) << view.DebugText.toStdString();
        }
        driver.AnswerHostKey(THostKeyAnswer::Abandon);
        break;
      case Accepted:
        EXPECT_TRUE(view.HostKeyRequests.empty());
        EXPECT_TRUE(view.Errors.isEmpty()) << view.Errors.join("; ").toStdString();
        driver.Disconnect();
        break;
    }
    // Waits for the driver to drop as well as psftp to end, since a refused connection ends
    // without a call to Disconnect.
    ASSERT_TRUE(WaitFor([&] { return !redirector.Running() && !driver.Connected(); }))
        << view.DebugText.toStdString();
    EXPECT_FALSE(driver.Connected());
  }
  EXPECT_TRUE(reported.isEmpty()) << reported.join("; ").toStdString();
}

}  // namespace
