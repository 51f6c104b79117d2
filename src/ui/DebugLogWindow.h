#pragma once

#include <QDialog>

class QPlainTextEdit;

// The debug log: every piece of psftp's output, every command written and a
// few progress lines. Only ever appended to; shown modally by Ctrl+Alt+D.
// The log exists from the start but is seldom looked at: its text waits in
// a string until the editor that shows it is first needed, which spares
// every start the making of that editor and its font.
class TDebugLogWindow : public QDialog {
  Q_OBJECT
 public:
  explicit TDebugLogWindow(QWidget* Parent = nullptr);

  // Made when first asked for (showing, reading the text), given the text
  // logged until then.
  QPlainTextEdit* DebugEdit() const;
  QString Text() const;
  // Appends Text as it is, line ends included.
  void AppendText(const QString& Text);
  // Adds S as one new last line.
  void AddLine(const QString& S);

 protected:
  void setVisible(bool Visible) override;
  void showEvent(QShowEvent* Event) override;

 private:
  bool EndsInsideLine() const;

  mutable QPlainTextEdit* FDebugEdit = nullptr;
  mutable QString FPending;  // the text, line ends made "\n", while there is no editor
};
