#pragma once

#include <QPointer>
#include <functional>

#include "ui/SaveAsDialog.h"

#include "remote/editing/UserPrompts.h"

class QWidget;

// The core's questions as the window's dialogs: message boxes, the Save As
// dialog for a line of text, the platform's file dialog.
class TDialogPrompts : public IUserPrompts {
 public:
  explicit TDialogPrompts(QWidget* Parent) : FParent(Parent) {}
  // Makes the dialog that asks for a name, when it is first needed; without
  // one, such a question is cancelled.
  void SetTextDialog(std::function<TSaveAsDialog*()> Make) {
    FMakeTextDialog = std::move(Make);
    FTextDialog = nullptr;
  }

  void Inform(TTone Tone, const QString& Text) override;
  bool Confirm(const QString& Text) override;
  int Choose(const TChoice& Choice) override;
  std::optional<QString> AskText(const QString& Title, const QString& Label) override;
  std::optional<QString> AskFile(const QString& Title) override;
  std::optional<QString> AskName(const QString& Title, const QString& Label,
                                 const QString& Value) override;
  QStringList AskFiles(const QString& Title) override;
  std::optional<QString> AskSaveFile(const QString& Title, const QString& Name) override;

 private:
  QWidget* FParent;
  std::function<TSaveAsDialog*()> FMakeTextDialog;
  QPointer<TSaveAsDialog> FTextDialog;
};
