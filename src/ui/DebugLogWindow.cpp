#include "ui/DebugLogWindow.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// psftp ends lines with CR LF or LF; the log shows each as one line break.
QString NormalisedLineEnds(QString Text) {
  Text.replace("\r\n", "\n");
  Text.replace('\r', '\n');
  return Text;
}
}  // namespace

TDebugLogWindow::TDebugLogWindow(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle(tr("Debug"));
  setFixedSize(810, 487);
}

QPlainTextEdit* TDebugLogWindow::DebugEdit() const {
  if (FDebugEdit) return FDebugEdit;
  auto* self = const_cast<TDebugLogWindow*>(this);
  auto* layout = new QVBoxLayout(self);
  layout->setContentsMargins(0, 0, 0, 0);
  FDebugEdit = new QPlainTextEdit(self);
  FDebugEdit->setObjectName("DebugEdit");
  QFont font("Courier New", 10);
  font.setStyleHint(QFont::TypeWriter);
  FDebugEdit->setFont(font);
  FDebugEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  FDebugEdit->setUndoRedoEnabled(false);
  layout->addWidget(FDebugEdit);
  if (!FPending.isEmpty()) QTextCursor(FDebugEdit->document()).insertText(FPending);
  FPending = QString();
  return FDebugEdit;
}

QString TDebugLogWindow::Text() const { return DebugEdit()->toPlainText(); }

void TDebugLogWindow::AppendText(const QString& Text) {
  if (!FDebugEdit) {
    FPending += NormalisedLineEnds(Text);
    return;
  }
  QTextCursor cursor(FDebugEdit->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(NormalisedLineEnds(Text));
}

// The last block is empty exactly when the log is empty or ends with a line
// end; asking it stays cheap however long the log grows. The text that waits
// for the editor ends a block where the editor would: at a line end, a
// paragraph separator, or a mark of a frame's start or end (U+FDD0, U+FDD1).
bool TDebugLogWindow::EndsInsideLine() const {
  if (FDebugEdit) return !FDebugEdit->document()->lastBlock().text().isEmpty();
  if (FPending.isEmpty()) return false;
  const QChar last = FPending.back();
  return last != '\n' && last != QChar::ParagraphSeparator && last != QChar(0xfdd0) &&
         last != QChar(0xfdd1);
}

void TDebugLogWindow::AddLine(const QString& S) {
  AppendText((EndsInsideLine() ? "\n" : "") + S + "\n");
}

void TDebugLogWindow::setVisible(bool Visible) {
  if (Visible) DebugEdit();
  QDialog::setVisible(Visible);
}

void TDebugLogWindow::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FDebugEdit->verticalScrollBar()->setValue(FDebugEdit->verticalScrollBar()->maximum());
}
