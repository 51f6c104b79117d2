// A server reached through a jump host, as OpenSSH's ProxyJump does it: the
// real psftp, the user's real ssh as its proxy, and two loopback servers,
// the jump host and the target.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "DriverSessionTest.h"
#include "WaitFor.h"
#include "store/LinkHost.h"
#include "store/OpenSshHosts.h"
#include "store/RemoteLink.h"
#include "store/Servers.h"

namespace {

class ProxyJumpTest : public DriverSessionTest {
 protected:
  // ssh reads the configuration of the account's real home, whatever HOME
  // says; a wrapper first on PATH gives it the test's own ~/.ssh/config
  // instead, as the user's would be: the jump host, its user and key, and
  // Extra after them.
  void StartJumpHost(const QByteArray& Extra) {
    const QString dir = home.Path() + "/jump";
    QDir().mkpath(dir + "/bin");
    QDir().mkpath(home.Path() + "/.ssh");
    ASSERT_EQ(QProcess::execute("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", dir + "/id"}),
              0);
    jump.AuthorizeKey(dir + "/id.pub");
    jump.AllowForwarding();
    ASSERT_TRUE(jump.Start());
    QFile config(home.Path() + "/.ssh/config");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QString("Host bastion\n  HostName 127.0.0.1\n  Port %1\n  User %2\n"
                         "  IdentityFile %3/id\n  IdentitiesOnly yes\n  BatchMode yes\n"
                         "  UserKnownHostsFile /dev/null\n  StrictHostKeyChecking no\n"
                         "  LogLevel ERROR\n  ProxyJump none\n")
                     .arg(jump.Port())
                     .arg(jump.User(), dir)
                     .toUtf8() +
                 Extra);
    config.close();
    QFile wrapper(dir + "/bin/ssh");
    ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
    wrapper.write("#!/bin/sh\nexec /usr/bin/ssh -F '" + config.fileName().toUtf8() + "' \"$@\"\n");
    wrapper.close();
    wrapper.setPermissions(wrapper.permissions() | QFile::ExeOwner);
    qputenv("PATH", (dir + "/bin:").toUtf8() + path);
  }
  // Connects with view.Values and answers the target's host-key question.
  void ConnectThroughJump() {
    view.ConnectAction(driver);
    const bool asked = WaitFor([&] { return !view.HostKeyRequests.empty(); });
    qputenv("PATH", path);
    ASSERT_TRUE(asked) << view.DebugText.toStdString();
    driver.AnswerHostKey(THostKeyAnswer::Once);
    ASSERT_TRUE(WaitFor([&] {
      return view.Page(0)->Items.contains("notes.txt") && !driver.Busy();
    })) << view.DebugText.toStdString();
    EXPECT_EQ(jump.Forwarded(), QStringList{QString("target.test:%1").arg(server.Port())});
    EXPECT_EQ(view.Status[0], "Connected");
    EXPECT_TRUE(reported.isEmpty()) << reported.join("; ").toStdString();
  }

  TestServer jump;
  const QByteArray path = qgetenv("PATH");
};

TEST_F(ProxyJumpTest, TheTargetIsReachedThroughTheJumpHost) {
  StartJumpHost("");
  ASSERT_TRUE(server.Start());
  view.Values.Port = server.Port();
  view.Values.HostName = "target.test";  // resolved by the jump host, not here
  view.Values.ProxyJump = "bastion";
  ConnectThroughJump();
}

// A link to a host the configuration names no alias for still goes through
// ssh -G, and a "Host *" block's jump host is used, as ssh would use it.
TEST_F(ProxyJumpTest, AHostThatIsNoAliasTakesTheJumpHostOfHostStar) {
  StartJumpHost("Host *\n  ProxyJump bastion\n");
  ASSERT_TRUE(server.Start());
  const QString text =
      QString("sftp://%1@target.test:%2/www/").arg(server.User()).arg(server.Port());
  QString why;
  const auto link =
      TRemoteLink::Parse(text, TOpenSshHosts::Aliases(home.Path() + "/.ssh/config"), why, nullptr);
  ASSERT_TRUE(link) << why.toStdString();
  ASSERT_FALSE(link->Alias());
  TLinkHost host;
  ASSERT_TRUE(TLinkHost::Find(*link, TServers(), host, why)) << why.toStdString();
  EXPECT_EQ(host.Values.ProxyJump, "bastion");
  host.Values.Password = view.Values.Password;
  view.Values = host.Values;
  ConnectThroughJump();
}

}  // namespace
