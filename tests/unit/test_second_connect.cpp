// A Connect while a connection is under way: psftp runs, or the key chosen
// for it is being readied. The second one must leave the first as it was.
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include "FakeDriverView.h"
#include "TempHome.h"
#include "process/CommandLine.h"
#include "remote/local/TempFolder.h"
#include "remote/session/ConnectionDriver.h"

namespace {

// An OpenSSH key guarded by a passphrase, as far as the driver reads it
// before it asks for the passphrase.
QString WriteEncryptedOpenSshKey() {
  const QByteArray cipher = "aes256-ctr";
  QByteArray body("openssh-key-v1\0", 15);
  char length[4];
  qToBigEndian<quint32>(quint32(cipher.size()), length);
  body += QByteArray(length, 4) + cipher + QByteArray(40, '\x01');
  const QString path = GetTempFolder() + "id_guarded";
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("-----BEGIN OPENSSH PRIVATE KEY-----\n" + body.toBase64() +
             "\n-----END OPENSSH PRIVATE KEY-----\n");
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // as ssh-keygen makes it
  return path;
}

TEST(SecondConnect, ChangesNothingOfTheConnectionUnderWay) {
  struct Case {
    const char* name;
    bool key;
  } cases[] = {{"while psftp runs", false}, {"while the key is readied", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    FakeDriverView view;
    RecordingRedirector redirector;
    TConnectionDriver driver(view, redirector);
    const TConnectValues first{"127.0.0.1", "tester",
                               "secret",    "/www",
                               22,          c.key ? WriteEncryptedOpenSshKey() : QString(),
                               QString()};
    driver.Connect(first, view.ActivePage());
    ASSERT_EQ(redirector.Started.size(), c.key ? 0 : 1);
    ASSERT_EQ(view.PasswordRequests.size(), c.key ? 1u : 0u);

    FakePage* other = view.AddPage();
    driver.Connect({"example.org", "ann", "other", "/elsewhere", 2222, QString(), QString()},
                   other);
    EXPECT_EQ(redirector.Started.size(), c.key ? 0 : 1);
    EXPECT_EQ(view.PasswordRequests.size(), c.key ? 1u : 0u);  // the key is not begun again

    // psftp's messages still name the first connection's server and user.
    driver.VirtualRedirectorErrorInput(&redirector, "FATAL ERROR: Connection refused\n");
    EXPECT_EQ(view.Errors, QStringList{"Cannot reach 127.0.0.1 on port 22: Connection refused"});
    if (c.key) continue;

    // The login goes on to the first starting directory, for the first page.
    for (const QByteArray& piece : {QByteArray("Remote working directory is /\npsftp> "),
                                    QByteArray("Remote directory is now /www\npsftp> "),
                                    QByteArray("Listing directory /www\n"
                                               "-rw-r--r--    1 root     root            6 "
                                               "Dec 10 00:10 a.txt\npsftp> ")})
      driver.VirtualRedirectorInput(&redirector, redirector.Answered(piece));
    EXPECT_EQ(redirector.Written, (QByteArrayList{"cd \"/www\"", "ls"}));
    EXPECT_EQ(view.Page(0)->Items, QStringList{"a.txt"});
    EXPECT_TRUE(other->Items.isEmpty());
  }
}

}  // namespace

namespace {

// A jump host becomes psftp's proxy command: the user's own ssh, forwarding
// to the server psftp fills in, each word quoted for the shell psftp runs it
// with.
TEST(ProxyJump, BecomesAnSshProxyCommandForPsftp) {
  const struct {
    QString jump;
    QString command;  // empty: no proxy command at all
  } cases[] = {
      {"", ""},
      {"bastion", "ssh -W %host:%port 'ssh://bastion'"},
      {"ann@bastion:2222", "ssh -W %host:%port 'ssh://ann@bastion:2222'"},
      {"a,ann@b:22,c", "ssh -J 'a,ann@b:22' -W %host:%port 'ssh://c'"},
      {"o'neil;rm -rf ~", R"(ssh -W %host:%port 'ssh://o'\''neil;rm -rf ~')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jump.toStdString());
    TempHome home;
    FakeDriverView view;
    RecordingRedirector redirector;
    TConnectionDriver driver(view, redirector);
    TConnectValues values{"target", "tester", "", "/", 22, QString(), QString()};
    values.ProxyJump = c.jump;
    driver.Connect(values, view.ActivePage());
    ASSERT_EQ(redirector.Started.size(), 1);
    const QStringList args = SplitCommandLine(redirector.Started[0]);
    const int at = int(args.indexOf("-proxycmd"));
    if (c.command.isEmpty()) {
      EXPECT_EQ(at, -1);
    } else {
      ASSERT_GE(at, 0);
      EXPECT_EQ(args.value(at + 1), c.command);
    }
    EXPECT_EQ(args.last(), "target");
  }
}

}  // namespace
