// The server's earlier text around a save: the copy kept when the person
// overwrites someone else's text, the question when no backup can be made,
// and what becomes of a save that did not finish.
#include <QFile>
#include <QTimer>

#include "core/ErrorReport.h"
#include "remote/editing/DriverPage.h"
#include "remote/editing/RemoteEditor.h"
#include "remote/session/ConnectionDriver.h"
#include "remote/session/CutSave.h"

// Asked once the driver is done with psftp's answer, like every question.
// Nothing is chosen for the person: the question has no default answer,
// and closing it leaves both texts where they are, to be asked about at the
// next connection.
void TRemoteEditor::AskAboutCutSave(IPage* Page, const TCutSave& Cut) {
  Q_UNUSED(Page);
  QTimer::singleShot(0, &FContext, [this, Cut] {
    IUserPrompts::TChoice choice;
    choice.Title = "Quillery";
    choice.Text = Cut.Question();
    choice.Answers = Cut.Answers();
    choice.Default = -1;
    choice.Escape = -1;
    choice.Tone = IUserPrompts::TTone::Error;
    int answer = -1;
    ErrorReport::Guarded([&] { answer = FPrompts->Choose(choice); });
    if (answer < 0 || answer >= choice.Answers.size()) return;
    const TCutSave::TAnswer chosen = Cut.AnswerAt(answer);
    if (chosen != TCutSave::TAnswer::Open) {
      ErrorReport::Guarded([&] { FDriver.RepairCutSave(Cut, chosen); });
      return;
    }
    // Each in a page of its own, named by its whole path: the page that
    // showed the listing may have closed while the question was open.
    if (Cut.TargetListed) OpenInNewPage(Cut.Target);
    OpenInNewPage(Cut.Leftover);
  });
}

void TRemoteEditor::OpenInNewPage(const QByteArray& RemotePath) {
  if (!FHooks.NewPage) return;
  IPage* fresh = FHooks.NewPage();
  fresh->SetReceiving(true);
  ErrorReport::Guarded([&] { FDriver.OpenFile(fresh, RemotePath); });
}

QString TRemoteEditor::TheirsPath(const TRemoteDocument& Document) {
  const QString base = Document.BasePath();
  return base.isEmpty() ? QString() : base + ".theirs";
}

// The person chose to write over someone else's text: the check fetched it,
// and it is the backup of this save, kept private until the page closes.
QString TRemoteEditor::KeepServerCopy(IPage* Page, const TRemoteCheck& Check) {
  const QString theirs = TheirsPath(Page->Document());
  if (Check.ServerCopy.isEmpty() || theirs.isEmpty()) return QString();
  QFile::remove(theirs);
  if (!QFile::rename(Check.ServerCopy, theirs) ||
      !QFile::setPermissions(theirs, QFile::ReadOwner | QFile::WriteOwner)) {
    QFile::remove(theirs);
    return QString();
  }
  return theirs;
}

// Asked once the driver is done with psftp's answer, like every question.
void TRemoteEditor::AskSaveWithoutBackup(IPage* Page, const QString& Text,
                                         std::function<void(bool Yes)> Answer) {
  Q_UNUSED(Page);
  QTimer::singleShot(0, &FContext, [this, Text, Answer = std::move(Answer)] {
    IUserPrompts::TChoice choice;
    choice.Title = "Quillery";
    choice.Text = Text;
    choice.Tone = IUserPrompts::TTone::Error;
    choice.Answers = QStringList{"Save Without Backup", "Cancel"};
    choice.Default = choice.Escape = 1;
    bool yes = false;
    ErrorReport::Guarded([&] { yes = FPrompts->Choose(choice) == 0; });
    ErrorReport::Guarded([&] { Answer(yes); });
  });
}
