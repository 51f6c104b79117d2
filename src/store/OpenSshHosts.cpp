#include "store/OpenSshHosts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

#include "core/Background.h"
#include "store/SshTokens.h"

namespace {

constexpr int kMostIncludeDepth = 16;  // OpenSSH's own limit is 16 as well
// A configuration file is a few kilobytes; more is not one, and is not read.
constexpr qint64 kMostFileBytes = 1 << 20;

// ssh adds these names itself, all of them and in this order, when the
// configuration names no IdentityFile; it then tries those that exist and
// moves on quietly past the rest. psftp takes one key: the first that
// exists is given to it, and those missing are nobody's mistake.
bool OnlySshsOwnKeyNames(const QStringList& Files) {
  static const QSet<QString> own{"~/.ssh/id_rsa",     "~/.ssh/id_ecdsa", "~/.ssh/id_ecdsa_sk",
                                 "~/.ssh/id_ed25519", "~/.ssh/id_xmss",  "~/.ssh/id_ed25519_sk",
                                 "~/.ssh/id_dsa"};
  if (Files.size() < 4) return false;  // a user naming one of them names few
  for (const QString& file : Files)
    if (!own.contains(file)) return false;
  return true;
}

QString ExpandHome(const QString& Path) {
  if (Path == "~") return QDir::homePath();
  if (Path.startsWith("~/")) return QDir::homePath() + Path.mid(1);
  return Path;
}

// A line's keyword and its words. OpenSSH takes "Keyword value",
// "Keyword=value" and double-quoted words.
QStringList WordsOf(const QString& Line) {
  QStringList words;
  QString word;
  bool quoted = false, any = false;
  const QString text = Line.trimmed();
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c.isSpace() || (c == '=' && words.isEmpty()))) {
      if (any || !word.isEmpty()) words << word;
      word.clear();
      any = false;
    } else {
      word += c;
    }
  }
  if (any || !word.isEmpty()) words << word;
  return words;
}

// ssh follows an Include as often as it is written, down to 16 levels, so
// "Include config config" in config is read 2^16 times over. The aliases
// are the same however often a file is read: each is read once, and a
// configuration that includes hundreds of files is cut short.
struct TWalk {
  QStringList Aliases;
  QSet<QString> Read;
  bool TooMany = false;
  QString* Why = nullptr;

  void Collect(const QString& File, int Depth) {
    const QString key = QFileInfo(File).canonicalFilePath();
    if (Read.contains(key.isEmpty() ? File : key)) return;
    if (Read.size() >= TOpenSshHosts::MostFiles) {
      TooMany = true;
      return;
    }
    Read.insert(key.isEmpty() ? File : key);
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly)) {
      if (Why && Depth == 0) *Why = File + ": " + file.errorString();
      return;
    }
    const QStringList lines = QString::fromUtf8(file.read(kMostFileBytes)).split('\n');
    for (const QString& line : lines) {
      const QStringList words = WordsOf(line);
      if (words.isEmpty() || words[0].startsWith('#')) continue;
      const QString keyword = words[0].toLower();
      if (keyword == "host") {
        for (const QString& name : words.mid(1))
          if (!name.contains(QRegularExpression("[*?!]")) && !Aliases.contains(name))
            Aliases << name;
      } else if (keyword == "include" && Depth < kMostIncludeDepth) {
        for (const QString& pattern : words.mid(1)) Include(pattern, Depth);
      }
    }
  }

  // A relative Include is relative to ~/.ssh, and may be a glob. Only plain
  // files are taken, as ssh's glob takes them: a pipe or device is never
  // opened.
  void Include(const QString& Pattern, int Depth) {
    QString path = ExpandHome(Pattern);
    if (QFileInfo(path).isRelative()) path = QDir::homePath() + "/.ssh/" + path;
    const QFileInfo info(path);
    const QStringList matches =
        QDir(info.path()).entryList({info.fileName()}, QDir::Files, QDir::Name);
    for (const QString& match : matches) Collect(info.path() + "/" + match, Depth + 1);
  }
};

}  // namespace

QString TOpenSshHosts::DefaultConfigFile() { return QDir::homePath() + "/.ssh/config"; }

// ssh reads the configuration of the account's home, whatever HOME says;
// the aliases come from HOME's. Where the two differ, ssh is given the file
// the aliases came from, so that an alias means what its file says.
QString TOpenSshHosts::ConfigFileForSsh() {
  if (QDir(TSshTokens::AccountHome()) == QDir(QDir::homePath())) return QString();
  return QFileInfo::exists(DefaultConfigFile()) ? DefaultConfigFile() : QString("/dev/null");
}

QStringList TOpenSshHosts::Aliases(const QString& ConfigFile, QString* Why) {
  TWalk walk;
  walk.Why = Why;
  walk.Collect(ConfigFile, 0);
  if (walk.TooMany && Why)
    *Why = QString("~/.ssh/config includes more than %1 files; Quillery read the first %1.")
               .arg(MostFiles);
  return walk.Aliases;
}

bool TOpenSshHosts::Resolve(const QString& Name, THost& Host, QString& Why,
                            const QString& ConfigFile) {
  const QString ssh = QStandardPaths::findExecutable("ssh");
  if (ssh.isEmpty()) {
    Why = "ssh is not installed";
    return false;
  }
  QStringList arguments;
  const QString config = ConfigFile.isEmpty() ? ConfigFileForSsh() : ConfigFile;
  if (!config.isEmpty()) arguments << "-F" << config;
  // "--" keeps a name that begins with "-" from being read as an option.
  arguments << "-G"
            << "--" << Name;
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(ssh, arguments);
  // A "Match exec" line runs a command of the user's for every host, which
  // may take as long as it likes.
  if (!process.waitForFinished(TimeLimitSeconds * 1000)) {
    process.kill();
    process.waitForFinished();
    Why = QString(
              "ssh took longer than %1 seconds to read the configuration of %2 (a Match exec "
              "line may be slow); Quillery did not use it.")
              .arg(TimeLimitSeconds)
              .arg(Name);
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    Why = "ssh -G " + Name + ": " +
          (error.isEmpty() ? QString("ssh ended with code %1").arg(process.exitCode()) : error);
    return false;
  }
  Host = THost();
  Host.Alias = Name;
  // One "keyword value" per line, keywords in lower case.
  for (const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n')) {
    const QString keyword = line.section(' ', 0, 0);
    const QString value = line.section(' ', 1);
    if (keyword == "hostname")
      Host.HostName = value;
    else if (keyword == "user")
      Host.User = value;
    else if (keyword == "port")
      Host.Port = value.toInt();
    else if (keyword == "identityfile")
      Host.IdentityFiles << value;
    else if (keyword == "proxyjump" && value != "none")
      Host.ProxyJump = value;
  }
  const passwd* account = getpwuid(getuid());
  Host.UserNamed = !account || Host.User != QString::fromLocal8Bit(account->pw_name);
  Host.DefaultKeyNames = OnlySshsOwnKeyNames(Host.IdentityFiles);
  if (Host.Port < 1 || Host.Port > 65535) Host.Port = 22;
  return true;
}

void TOpenSshHosts::ResolveLater(QObject* Context, const QString& Name, TResolved Done) {
  struct TOutcome {
    bool Resolved = false;
    THost Host;
    QString Why;
  };
  auto outcome = std::make_shared<TOutcome>();
  TBackground::Run(
      Context, [outcome, Name] { outcome->Resolved = Resolve(Name, outcome->Host, outcome->Why); },
      [outcome, Done] { Done(outcome->Resolved, outcome->Host, outcome->Why); });
}

TOpenSshHosts::TKeys TOpenSshHosts::Keys(const THost& Host, const QString& User, int Port) {
  TKeys keys;
  const TSshTokens::TConnection connection{Host.Alias, Host.HostName, User, Port, Host.ProxyJump};
  for (const QString& name : Host.IdentityFiles) {
    QString why;
    const QString file = TSshTokens::Expand(name, connection, why);
    if (file.isEmpty()) {
      if (!Host.DefaultKeyNames) keys.Missing << why;
    } else if (!QFileInfo(file).isFile()) {
      if (!Host.DefaultKeyNames)
        keys.Missing << (file == name ? file : QString("%1 (%2)").arg(name, file));
    } else if (keys.First.isEmpty()) {
      keys.First = file;
    }
  }
  return keys;
}

void TOpenSshHosts::Apply(const THost& Host, TConnectValues& Values, bool TakeFallbackUser) {
  if (!Host.HostName.isEmpty()) Values.HostName = Host.HostName.toLocal8Bit();
  if (Values.UserName.isEmpty() && (Host.UserNamed || TakeFallbackUser))
    Values.UserName = Host.User.toLocal8Bit();
  if (!Values.PortChosen) Values.Port = Host.Port;
  if (Values.PrivateKeyFile.isEmpty()) {
    const TKeys keys = Keys(Host, QString::fromLocal8Bit(Values.UserName), Values.Port);
    Values.PrivateKeyFile = keys.First;
    Values.MissingKeys = keys.Missing;
  }
  if (Values.ProxyJump.isEmpty()) Values.ProxyJump = Host.ProxyJump;
}
