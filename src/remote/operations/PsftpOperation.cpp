/*
 * Keeps the shared failure state of a psftp operation and matches psftp's "WORD PATH: OK" answers
 * against the path that was asked for.
 */
#include "remote/operations/PsftpOperation.h"

void TPsftpOperation::Fail(const QString& Line) {
  const QString trimmed = Line.trimmed();
  // Only the first failing line is kept, unless it trimmed to nothing. For example, Fail("  ")
  // followed by Fail("x: failure") gives the error "x: failure".
  if (!FFailed || FError.isEmpty()) FError = trimmed;
  FFailed = true;
}

QString TPsftpOperation::Error() const { return FError.isEmpty() ? FMissing : FError; }

void TPsftpOperation::PageClosing(IPage* Page) {
  if (!Page || Page != FPage) return;
  FPage = nullptr;
  FPageClosed = true;
}

namespace {
const QString kOk = QStringLiteral(": OK");
}  // namespace

bool TPsftpOperation::AnsweredOk(const QString& Text, const QString& Word, const QByteArray& Path) {
  return Text == Word + ' ' + QString::fromLocal8Bit(Path) + kOk;
}

bool TPsftpOperation::AnsweredOkElsewhere(const QString& Text, const QString& Word,
                                          const QByteArray& Path) {
  const QString head = Word + ' ';
  if (!Text.startsWith(head) || !Text.endsWith(kOk) || AnsweredOk(Text, Word, Path)) return false;
  // For example, "rm /a/b: OK" with the word "rm" gives mid(3, 11 - 3 - 4) = "/a/b".
  const QString other = Text.mid(head.size(), Text.size() - head.size() - kOk.size());
  // Text that does not start with a slash names no path, so the caller decides how to fail it.
  if (!other.startsWith('/')) return false;
  FActedOn = other;
  Fail(Text);
  return true;
}
