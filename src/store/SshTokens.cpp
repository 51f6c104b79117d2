/*
 * Turns an IdentityFile name into the file it stands for, in ssh's order: the tilde first, then
 * one left-to-right pass over "%" tokens and "${VAR}". Tokens about this computer are looked up on
 * each call from gethostname, the password database and the uid; those about the connection come
 * from TConnection. Any refusal returns empty text with Why set.
 */
#include "store/SshTokens.h"

#include <QByteArray>
#include <QHash>
#include <pwd.h>
#include <unistd.h>

namespace {

QString LocalHostName() {
  // Zeroed and read with one byte to spare, so the name stays terminated even when gethostname
  // cuts it short.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return QString();
  return QString::fromLocal8Bit(name);
}

QString AccountName() {
  const passwd* account = getpwuid(getuid());
  return account ? QString::fromLocal8Bit(account->pw_name) : QString();
}

// ssh's tilde_expand_filename: "~" and "~/..." are the home of the account
// ssh runs as, "~user/..." that user's home; an unknown user is an error.
bool ExpandTilde(QString& Name, QString& Why) {
  if (!Name.startsWith('~')) return true;
  const qsizetype slash = Name.indexOf('/');
  // E.g. "~bob/keys/id" gives user "bob" and rest "keys/id"; "~" alone gives both empty, so the
  // account's own home.
  const QString user = Name.mid(1, slash < 0 ? -1 : slash - 1);
  const QString rest = slash < 0 ? QString() : Name.mid(slash + 1);
  const passwd* account =
      user.isEmpty() ? getpwuid(getuid()) : getpwnam(user.toLocal8Bit().constData());
  if (!account) {
    Why = QString("%1: there is no user %2").arg(Name, user);
    return false;
  }
  QString home = QString::fromLocal8Bit(account->pw_dir);
  // The slash makes home + rest a path even when rest is empty.
  if (!home.endsWith('/')) home += '/';
  Name = home + rest;
  return true;
}

}  // namespace

QString TSshTokens::AccountHome() {
  const passwd* account = getpwuid(getuid());
  return account ? QString::fromLocal8Bit(account->pw_dir) : QString();
}

QString TSshTokens::Expand(const QString& Name, const TConnection& Connection, QString& Why) {
  QString text = Name;
  if (!ExpandTilde(text, Why)) return QString();
  const QString local = LocalHostName();
  const QHash<QChar, QString> tokens{
      {'%', "%"},
      {'d', AccountHome()},
      {'h', Connection.HostName},
      {'i', QString::number(getuid())},
      {'j', Connection.ProxyJump},
      {'l', local},
      {'L', local.section('.', 0, 0)},
      {'n', Connection.OriginalHost},
      {'p', QString::number(Connection.Port)},
      {'r', Connection.RemoteUser},
      {'u', AccountName()},
  };
  // ssh's percent_dollar_expand: "${VAR}" is the variable, which must be
  // set; a "$" without "{" is itself. A "%" must be followed by a token it
  // knows, or ssh refuses the whole name.
  QString result;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '$' && i + 1 < text.size() && text[i + 1] == '{') {
      const qsizetype end = text.indexOf('}', i + 2);
      if (end < 0) {
        Why = Name + ": a ${ without its }";
        return QString();
      }
      const QString variable = text.mid(i + 2, end - i - 2);
      const QByteArray value = qgetenv(variable.toLocal8Bit().constData());
      // qgetenv gives null only for an unset variable, so one set to empty text is taken; "${}" is
      // refused.
      if (variable.isEmpty() || value.isNull()) {
        Why = QString("%1: the variable %2 is not set").arg(Name, variable);
        return QString();
      }
      result += QString::fromLocal8Bit(value);
      i = end;
    } else if (c == '%') {
      if (i + 1 >= text.size() || !tokens.contains(text[i + 1])) {
        const QString token = i + 1 < text.size() ? QString(text[i + 1]) : QString();
        Why = Name + ": ssh does not know the token %" + token;
        return QString();
      }
      // ++i consumes the token letter, and a value put in is not scanned again. E.g. "id_%r@%h"
      // with user ann and host box gives "id_ann@box", and "%%" gives "%".
      result += tokens.value(text[++i]);
    } else {
      result += c;
    }
  }
  return result;
}
