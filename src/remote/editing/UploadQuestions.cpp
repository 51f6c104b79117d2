/*
 * Uploads queued local files one at a time. Next takes the front item and asks the driver to look
 * up its target, then returns. The lookup's answer is handled on a zero-delay timer, so questions
 * are asked only after the driver is done with psftp's reply. Decide asks the person and may start
 * the upload, and Next then moves on. FBusy stays true from the lookup until the decision, so Add
 * starts Next only when nothing is in flight.
 */
#include "remote/editing/UploadQuestions.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

#include "core/ErrorReport.h"
#include "core/SizeText.h"
#include "remote/editing/UserPrompts.h"
#include "remote/session/ConnectionDriver.h"

namespace {
// A path below the home folder as "~/...", as the person knows it.
QString Shown(const QString& LocalPath) {
  const QString home = QDir::homePath();
  // The added "/" keeps "/home/ab/x" from matching home "/home/a"; "/home/a/x.txt" becomes
  // "~/x.txt".
  if (LocalPath.startsWith(home + "/")) return "~" + LocalPath.mid(home.size());
  return LocalPath;
}

QString Facts(qint64 Size, const QDateTime& Changed) {
  QStringList facts;
  // A size of -1 or an invalid time is left out; with neither, the result is empty and the
  // question shows no parentheses.
  if (Size >= 0) facts << SizeText::Bytes(Size);
  if (Changed.isValid()) facts << "changed " + SizeText::When(Changed);
  return facts.isEmpty() ? QString() : " (" + facts.join(", ") + ")";
}
}  // namespace

void TUploadQuestions::Add(IPage* Page, const QStringList& Files) {
  for (const QString& file : Files) FWaiting.push_back({Page, file});
  if (!FBusy) Next();
}

void TUploadQuestions::PageClosing(IPage* Page) {
  FWaiting.erase(std::remove_if(FWaiting.begin(), FWaiting.end(),
                                [Page](const TItem& Item) { return Item.Page == Page; }),
                 FWaiting.end());
  if (FCurrent.Page == Page) FCurrent.Page = nullptr;
}

void TUploadQuestions::Next() {
  FBusy = false;
  // A refusal given at once is reported and the loop takes the next file; an accepted lookup
  // returns and waits for its callback.
  while (!FWaiting.empty() && !FBusy) {
    FCurrent = FWaiting.front();
    FWaiting.pop_front();
    FBusy = true;
    const QString refusal =
        FDriver.Files().LookUpUploadTarget(FCurrent.Page, FCurrent.LocalPath,
                                           [this](const TFileCommands::TUploadTarget& Target) {
                                             QTimer::singleShot(0, &FContext, [this, Target] {
                                               ErrorReport::Guarded([&] { Decide(Target); });
                                               if (FBusy) Next();
                                             });
                                           });
    if (refusal.isEmpty()) return;
    FBusy = false;
    Prompts().Inform(IUserPrompts::TTone::Error, refusal);
  }
}

void TUploadQuestions::Decide(const TFileCommands::TUploadTarget& Target) {
  IPage* page = FCurrent.Page;
  const QString local = FCurrent.LocalPath;
  // The page closed during the lookup (PageClosing cleared it), so this file is skipped silently.
  if (!page) return;
  if (!Target.Refusal.isEmpty()) {
    Prompts().Inform(IUserPrompts::TTone::Error, Target.Refusal);
    return;
  }
  if (!Target.Exists) {
    if (Prompts().Confirm(QString("Upload the file %1 to the server?").arg(local)))
      FDriver.Upload(page, local);
    return;
  }
  IUserPrompts::TChoice choice;
  choice.Title = "Upload";
  choice.Text = ReplaceQuestion(Target);
  choice.Answers = QStringList{"Replace", "Skip", "Cancel"};
  choice.Default = choice.Escape = 2;
  switch (Prompts().Choose(choice)) {
    case 0:
      FDriver.Upload(page, local, true);
      FDriver.Files().Replaced(Target.Path);
      return;
    case 1:
      return;
    // Cancel, Escape or a closed dialog (any index but 0 or 1) also drops every file still
    // waiting.
    default:
      FWaiting.clear();
      return;
  }
}

QString TUploadQuestions::ReplaceQuestion(const TFileCommands::TUploadTarget& Target) const {
  const QFileInfo local(FCurrent.LocalPath);
  return QString("%1 already exists on the server%2. Replace it with %3%4?")
      .arg(Target.Name, Facts(Target.Size, Target.Changed), Shown(FCurrent.LocalPath),
           Facts(local.exists() ? local.size() : -1, local.lastModified()));
}
