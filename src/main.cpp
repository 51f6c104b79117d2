#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "core/ErrorReport.h"
#include "process/TerminationSignal.h"
#include "remote/local/TempFolder.h"
#include "ui/AboutBox.h"
#include "ui/ConnectDialog.h"
#include "ui/DebugLogWindow.h"
#include "ui/LinkServer.h"
#include "ui/MainWindow.h"
#include "ui/PasswordKeyring.h"
#include "ui/SaveAsDialog.h"
#include "ui/StartOptions.h"

namespace {
// For start-up measurements (QUILLERY_QUIT_WHEN_IDLE set): once the window is
// on screen and a zero timer finds the event loop with nothing left to do,
// say "idle" on standard output and quit. A zero timer runs only after every
// pending event, the first paint included.
void QuitWhenIdle(QWidget& Window) {
  auto* idle = new QTimer(&Window);
  QObject::connect(idle, &QTimer::timeout, &Window, [&Window] {
    const QWindow* handle = Window.windowHandle();
    if (!handle || !handle->isExposed()) return;
    std::fputs("idle\n", stdout);
    std::fflush(stdout);
    QApplication::quit();
  });
  idle->start(0);
}
}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const TStartOptions options(arguments);
  if (options.Ends()) return options.Finish(argc, argv);

  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillery");
  // A Quillery already running opens the link; this start has nothing to do.
  if (!options.Link().isEmpty() && TLinkServer::Send(options.Link())) return 0;
  // Errors nothing else handles end up in a message box; the program goes on.
  ErrorReport::SetHandler([](const QString& Message) {
    QMessageBox::critical(QApplication::activeWindow(), "Quillery", Message);
  });

  ErrorReport::Guarded([] { RemoveStaleWorkFiles(); });

  // Kept for the life of the process. The dialogs are made when first
  // needed, which spares the start the making of windows it does not show;
  // the debug log exists from the start, as it keeps every line.
  TMainWindow MainForm;
  std::unique_ptr<TConnectDialog> ConnectForm;
  const auto connectForm = [&ConnectForm, &MainForm]() -> TConnectDialog& {
    if (!ConnectForm) {
      ConnectForm = std::make_unique<TConnectDialog>(MainForm.Settings(), MainForm.Servers());
      ConnectForm->SetKeyring(new TPasswordKeyring);
      ConnectForm->SetDebugHook(
          [&MainForm](const QString& Line) { MainForm.Log(IDriverView::TLog::Line, Line); });
    }
    return *ConnectForm;
  };
  MainForm.SetConnectDialog([connectForm] { return &connectForm(); },
                            [connectForm] { return connectForm().Values(); });
  std::unique_ptr<TAboutBox> AboutForm;
  MainForm.SetAboutForm([&AboutForm] {
    if (!AboutForm) AboutForm = std::make_unique<TAboutBox>();
    return AboutForm.get();
  });
  std::unique_ptr<TSaveAsDialog> SaveAsForm;
  MainForm.SetSaveAsForm([&SaveAsForm] {
    if (!SaveAsForm) SaveAsForm = std::make_unique<TSaveAsDialog>();
    return SaveAsForm.get();
  });
  TDebugLogWindow DebugForm;
  MainForm.SetDebugForm(&DebugForm);

  // Ended from outside (logout, a closed terminal): closed as by the user,
  // so unsaved text is asked about and uploads finish.
  TerminationSignal::Install([&MainForm] { MainForm.close(); });
  TLinkServer links;
  links.Listen([&MainForm](const QString& Link) { MainForm.OpenLink(Link); });
  MainForm.show();
  if (!options.Link().isEmpty())
    QTimer::singleShot(0, &MainForm, [&MainForm, &options] { MainForm.OpenLink(options.Link()); });
  if (qEnvironmentVariableIsSet("QUILLERY_QUIT_WHEN_IDLE")) QuitWhenIdle(MainForm);
  const int result = app.exec();
  ErrorReport::SetHandler(nullptr);
  return result;
}
