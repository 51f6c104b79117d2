// The user's OpenSSH hosts: the alias names read from the configuration and
// its includes, and what the real ssh -G makes of an alias.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "TempHome.h"
#include "store/OpenSshHosts.h"
#include "store/SshTokens.h"

namespace {

void Write(const QString& Path, const QByteArray& Text) {
  QDir().mkpath(QFileInfo(Path).path());
  QFile file(Path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Text);
}

TEST(OpenSshHosts, ListsTheConcreteAliasesOfTheConfigAndItsIncludes) {
  TempHome home;
  const QString ssh = home.Path() + "/.ssh/";
  Write(ssh + "config",
        "# comment Host commented\n"
        "Include conf.d/*.conf\n"
        "Host web db\n"
        "  HostName 10.0.0.1\n"
        "Host *.example.com !skip ?x\n"
        "host=lower\n"
        "Host \"quoted name\"\n"
        "Host web\n"  // once only
        "Include ~/.ssh/missing\n"
        "Match host web\n"
        "  User deploy\n");
  Write(ssh + "conf.d/a.conf", "Host alpha\nInclude " + ssh.toUtf8() + "deeper\n");
  Write(ssh + "conf.d/b.conf", "Host beta\n");
  Write(ssh + "conf.d/c.other", "Host ignored\n");
  Write(ssh + "deeper", "Host deep\n");
  QString why;
  EXPECT_EQ(TOpenSshHosts::Aliases(ssh + "config", &why),
            (QStringList{"alpha", "deep", "beta", "web", "db", "lower", "quoted name"}));
  EXPECT_TRUE(why.isEmpty());

  EXPECT_TRUE(TOpenSshHosts::Aliases(ssh + "absent", &why).isEmpty());
  EXPECT_TRUE(why.contains("absent")) << why.toStdString();
}

// Configurations that would keep the walk going for ever, or for hours: each
// file is read once, and no more than 256 of them.
TEST(OpenSshHosts, NoIncludesKeepTheWalkGoing) {
  TempHome home;
  const QString ssh = home.Path() + "/.ssh/";
  const struct {
    const char* name;
    QByteArray config;
    int includes;  // files inc/0 .. inc/N-1, each with "Host hN"
    int aliases;
    QString why;
  } cases[] = {
      // Read as ssh reads it, this is 4^16 files.
      {"a loop", "Include config config config config\nHost web\n", 0, 1, ""},
      {"a loop through another file", "Include inc/*\nHost web\n", 1, 2, ""},
      {"300 includes", "Include inc/*\nHost web\n", 300, 256,
       "~/.ssh/config includes more than 256 files; Quillery read the first 256."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(ssh).removeRecursively();
    Write(ssh + "config", c.config);
    for (int i = 0; i < c.includes; ++i)
      Write(ssh + QString("inc/%1").arg(i, 3, 10, QChar('0')),
            "Include ../config\nHost h" + QByteArray::number(i) + "\n");
    QString why;
    const QStringList aliases = TOpenSshHosts::Aliases(ssh + "config", &why);
    EXPECT_EQ(aliases.size(), c.aliases) << aliases.join(' ').toStdString();
    EXPECT_EQ(aliases.count("web"), 1);
    EXPECT_EQ(why, c.why);
  }
}

TEST(OpenSshHosts, AnAliasMeansWhatSshMakesOfIt) {
  TempHome home;
  const QString config = home.Path() + "/.ssh/config";
  const QByteArray keys = home.Path().toUtf8() + "/keys";
  Write(config, "Host web\n  HostName 10.1.2.3\n  Port 2200\n  IdentityFile " + keys +
                    "/missing_key\n  IdentityFile " + keys +
                    "/web_key\n  ProxyJump ann@bastion:2222\n"
                    "Match host 10.1.2.3\n  User deploy\n"
                    "Host -oProxyCommand=x\n  HostName dash\n");
  Write(keys + "/web_key", "key");
  TOpenSshHosts::THost host;
  QString why;
  ASSERT_TRUE(TOpenSshHosts::Resolve("web", host, why, config)) << why.toStdString();
  EXPECT_EQ(host.HostName, "10.1.2.3");
  EXPECT_EQ(host.User, "deploy");  // from the Match block, which only ssh applies
  EXPECT_EQ(host.Port, 2200);
  EXPECT_EQ(host.ProxyJump, "ann@bastion:2222");
  const TOpenSshHosts::TKeys found = TOpenSshHosts::Keys(host, host.User, host.Port);
  EXPECT_EQ(found.First, keys + "/web_key");
  EXPECT_EQ(found.Missing, QStringList{keys + "/missing_key"});

  // An alias that looks like an option stays a name, which ssh refuses
  // rather than obeys.
  why.clear();
  EXPECT_FALSE(TOpenSshHosts::Resolve("-oProxyCommand=x", host, why, config));
  EXPECT_FALSE(why.isEmpty());
}

// IdentityFile names as ssh -G prints them, tokens and all, expanded as ssh
// expands them when it logs in: the account's home from the password
// database (not HOME, which the test has moved), the user and port the
// login uses. ssh's own default names are no choice of the user's: the
// first that exists is used, as ssh would, and the rest are not missed.
TEST(OpenSshHosts, IdentityFilesAreWhatSshWouldTry) {
  TempHome home;
  const QString config = home.Path() + "/.ssh/config";
  const QString keys = home.Path() + "/keys";
  qputenv("QUILLERY_TEST_KEYS", keys.toUtf8());
  Write(config,
        "Host web\n  HostName web.example.org\n  User deploy\n  Port 2200\n"
        "  IdentityFile %d/.ssh/k2\n  IdentityFile ~/.ssh/%h_key\n"
        "  IdentityFile ${QUILLERY_TEST_KEYS}/%r@%h:%p\n"
        "  IdentityFile ${QUILLERY_TEST_KEYS}/%n-%u-%i-%l-%L-100%%\n"
        "  IdentityFile ${QUILLERY_TEST_UNSET}/k\n  IdentityFile $HOME/%Z\n");
  Write(keys + "/ann@web.example.org:2201", "key");
  TOpenSshHosts::THost host;
  QString why;
  ASSERT_TRUE(TOpenSshHosts::Resolve("web", host, why, config)) << why.toStdString();
  ASSERT_EQ(host.IdentityFiles.size(), 6);
  EXPECT_EQ(host.IdentityFiles[0], "%d/.ssh/k2");  // ssh -G leaves them as written

  // The user and port the login uses, not the configuration's.
  const TOpenSshHosts::TKeys found = TOpenSshHosts::Keys(host, "ann", 2201);
  EXPECT_EQ(found.First, keys + "/ann@web.example.org:2201");
  const QString account = TSshTokens::AccountHome();
  char local[256] = {};
  gethostname(local, sizeof local - 1);
  const QString localName = QString::fromLocal8Bit(local);
  const passwd* me = getpwuid(getuid());
  ASSERT_EQ(found.Missing.size(), 5) << found.Missing.join('\n').toStdString();
  EXPECT_EQ(found.Missing[0], "%d/.ssh/k2 (" + account + "/.ssh/k2)");
  EXPECT_EQ(found.Missing[1], "~/.ssh/%h_key (" + account + "/.ssh/web.example.org_key)");
  EXPECT_EQ(found.Missing[2],
            QString("${QUILLERY_TEST_KEYS}/%n-%u-%i-%l-%L-100%% (%1/web-%2-%3-%4-%5-100%)")
                .arg(keys, QString::fromLocal8Bit(me->pw_name))
                .arg(getuid())
                .arg(localName, localName.section('.', 0, 0)));
  EXPECT_TRUE(found.Missing[3].contains("QUILLERY_TEST_UNSET is not set"));
  EXPECT_TRUE(found.Missing[4].contains("ssh does not know the token %Z"));

  // Without an IdentityFile, ssh lists its own default names.
  Write(config, "Host web\n  HostName web.example.org\n");
  ASSERT_TRUE(TOpenSshHosts::Resolve("web", host, why, config)) << why.toStdString();
  EXPECT_TRUE(host.DefaultKeyNames) << host.IdentityFiles.join(' ').toStdString();
  // They are the account's own files, which no test touches: whichever of
  // them exist, none is reported missing.
  EXPECT_EQ(TOpenSshHosts::Keys(host, "ann", 22).Missing, QStringList());
  qunsetenv("QUILLERY_TEST_KEYS");
}

// Every host goes through ssh, not only its aliases: a "Host *" block with
// a jump host and a Match block apply to a host the configuration does not
// name, and what the user chose in Quillery stays.
TEST(OpenSshHosts, AHostThatIsNoAliasTakesWhatItsBlocksSay) {
  TempHome home;
  const QString config = home.Path() + "/.ssh/config";
  Write(config,
        "Host bastion\n  ProxyJump none\n"
        "Match host server.corp\n  User deploy\n  Port 2222\n"
        "Host *\n  ProxyJump bastion\n");
  ASSERT_FALSE(TOpenSshHosts::Aliases(config).contains("server.corp"));
  TOpenSshHosts::THost host;
  QString why;
  ASSERT_TRUE(TOpenSshHosts::Resolve("server.corp", host, why, config)) << why.toStdString();

  TConnectValues open;  // the port left at 22, no user, no key, no jump host
  open.HostName = "server.corp";
  open.PortChosen = false;
  TOpenSshHosts::Apply(host, open, false);
  EXPECT_EQ(open.HostName, "server.corp");
  EXPECT_EQ(open.UserName, "deploy");
  EXPECT_EQ(open.Port, 2222);
  EXPECT_EQ(open.ProxyJump, "bastion");

  TConnectValues chosen;
  chosen.HostName = "server.corp";
  chosen.UserName = "ann";
  chosen.Port = 22;
  chosen.PortChosen = true;  // typed, or saved
  chosen.ProxyJump = "other@gate";
  TOpenSshHosts::Apply(host, chosen, false);
  EXPECT_EQ(chosen.UserName, "ann");
  EXPECT_EQ(chosen.Port, 22);
  EXPECT_EQ(chosen.ProxyJump, "other@gate");

  // The jump host's own block says none, as ssh reads first-come values.
  ASSERT_TRUE(TOpenSshHosts::Resolve("bastion", host, why, config)) << why.toStdString();
  EXPECT_TRUE(host.ProxyJump.isEmpty());
}

}  // namespace
