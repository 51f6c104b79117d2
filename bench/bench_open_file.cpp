// Opening a large remote file. Three figures, each for a web page named
// big.html (the extension's row of the language table), the same page named
// "archive" (no extension, no known name: the table's every rule is tried
// and its first line, <!DOCTYPE html>, decides) and a shell script named
// "deploy" whose first line is #!/bin/sh:
//  - BM_OpenDownloadedFile: user-interface thread time from the moment
//    psftp's download result line is handed to the driver to the page shown
//    with its highlighter (text loaded, named, lexer chosen, events processed
//    and the editor painted once). The local copy is already in the download
//    folder, as psftp leaves it.
//  - BM_PsftpGet: a real "get" through the driver and psftp from the
//    loopback server: from writing the command to the result line reaching
//    the driver (get_ms; the redirector looks at the pipe every 250 ms), and
//    from there to the page shown (open_ms).
//  - The peak memory growth of opening the file, each measured in a fresh
//    process (the program runs itself with --memory=<kind>) from the resident
//    size before the result line to the peak (VmHWM) after the paint.
// Then the goal rows (alone, with fewer repetitions, with --quick): opening
// 20 MB in the window against a bare QScintilla editor given the same text
// in one piece, both from the local copy, in turns; and the longest time the
// event loop stood still while 100 MB were opened and while they were
// written to the local copy as a save writes them.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "GoalRow.h"
#include "StallWatch.h"
#include "remote/local/TempFolder.h"
#include "remote/session/ConnectionDriver.h"
#include "ui/MainWindow.h"

namespace {

constexpr qsizetype kFileSize = 20 * 1024 * 1024;
// The size at which the user-interface thread's longest stall is measured.
constexpr qsizetype kHugeSize = 100 * 1024 * 1024;
constexpr const char* kHugeName = "huge.html";

// ---------------------------------------------------------------- samples

struct TRandom {
  quint32 Seed = 12345;
  quint32 Next(quint32 Range) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % Range;
  }
  const char* Pick(const std::initializer_list<const char*>& Items) {
    return Items.begin()[Next(quint32(Items.size()))];
  }
};

QByteArray Words(TRandom& R, int Count) {
  QByteArray text;
  for (int i = 0; i < Count; ++i) {
    if (i) text += ' ';
    text += R.Pick({"the",   "server", "page",     "editor",      "files",   "remote", "listing",
                    "quick", "upload", "download", "caf\xC3\xA9", "line",    "value",  "account",
                    "order", "report", "index",    "&amp;",       "section", "table"});
  }
  return text;
}

// A web page as a site generator writes them: markup, attributes, entities,
// a script and a style block now and then, lines of 20 to 120 characters.
QByteArray HtmlBlock(TRandom& R, int N) {
  QByteArray b;
  b += "<div class=\"row " + QByteArray(R.Pick({"odd", "even", "wide"})) + "\" id=\"r" +
       QByteArray::number(N) + "\">\n";
  b += "  <h2><a href=\"/articles/" + QByteArray::number(N) + ".html\">" + Words(R, 4) +
       "</a></h2>\n";
  b += "  <p>" + Words(R, 8 + int(R.Next(8))) + "</p>\n";
  b += "  <ul>\n";
  for (int i = 0, n = 2 + int(R.Next(4)); i < n; ++i)
    b += "    <li><span class=\"note\">" + Words(R, 3 + int(R.Next(6))) + "</span></li>\n";
  b += "  </ul>\n";
  if (R.Next(8) == 0) {
    b += "  <script type=\"text/javascript\">\n";
    b += "    function show" + QByteArray::number(N) +
         "(e) { var x = e.target.id; return x + 1; }\n";
    b += "    document.getElementById(\"r" + QByteArray::number(N) + "\").onclick = show" +
         QByteArray::number(N) + ";\n";
    b += "  </script>\n";
  }
  if (R.Next(10) == 0) b += "  <!-- " + Words(R, 6) + " -->\n";
  if (R.Next(12) == 0)
    b += "  <style>.r" + QByteArray::number(N) + " { color: #336699; }</style>\n";
  b += "</div>\n";
  return b;
}

// A CGI script: subroutines, regular expressions, here-documents, comments.
QByteArray PerlBlock(TRandom& R, int N) {
  const QByteArray n = QByteArray::number(N);
  QByteArray b;
  b += "# " + Words(R, 6) + "\n";
  b += "sub handler_" + n + " {\n";
  b += "    my ($q, %args) = @_;\n";
  b += "    my $name = $q->param('name_" + n + "') || 'guest';  # " + Words(R, 3) + "\n";
  b += "    if ($name =~ /^(\\w+)\\s*-\\s*(\\d+)$/) {\n";
  b += "        print \"<p>Hello, $1 ($2): " + Words(R, 4) + "</p>\\n\";\n";
  b += "    }\n";
  b += "    my @rows = map { { id => $_, label => \"row $_\" } } 1 .. " +
       QByteArray::number(R.Next(50)) + ";\n";
  if (R.Next(6) == 0) {
    b += "    print <<\"END\";\n";
    b += "<table class=\"t" + n + "\"><tr><td>" + Words(R, 5) + "</td></tr></table>\n";
    b += "END\n";
  }
  b += "    return join(',', map { $_->{label} } @rows);\n";
  b += "}\n\n";
  return b;
}

// A shell script: functions, variables, here-documents, pipes, comments.
QByteArray ShellBlock(TRandom& R, int N) {
  const QByteArray n = QByteArray::number(N);
  QByteArray b;
  b += "# " + Words(R, 6) + "\n";
  b += "deploy_" + n + "() {\n";
  b += "    local target=\"${1:-/var/www/site" + n + "}\"\n";
  b += "    if [ -d \"$target\" ]; then\n";
  b += "        find \"$target\" -name '*.html' | grep -v draft | wc -l  # " + Words(R, 3) + "\n";
  b += "    fi\n";
  if (R.Next(6) == 0) {
    b += "    cat <<EOF\n" + Words(R, 8) + "\nEOF\n";
  }
  b += "    echo \"done " + n + ": $(date +%s)\"\n";
  b += "}\n\n";
  return b;
}

enum TKind { kHtml, kPerl, kHtmlByFirstLine, kShell };

QString SampleName(TKind Kind) {
  switch (Kind) {
    case kHtml:
      return "big.html";
    case kPerl:
      return "big.pl";
    case kHtmlByFirstLine:
      return "archive";
    case kShell:
      return "deploy";
  }
  return QString();
}

QByteArray FirstLines(TKind Kind) {
  if (Kind == kPerl) return "#!/usr/bin/perl\nuse strict;\nuse warnings;\nuse CGI;\n\n";
  if (Kind == kShell) return "#!/bin/sh\nset -e\n\n";
  return "<!DOCTYPE html>\n<html>\n<head>\n<title>Archive</title>\n</head>\n<body>\n";
}

QByteArray Block(TKind Kind, TRandom& R, int N) {
  if (Kind == kPerl) return PerlBlock(R, N);
  if (Kind == kShell) return ShellBlock(R, N);
  return HtmlBlock(R, N);
}

// Written in pieces, so that making the sample does not raise this
// process's own peak memory.
void WriteSample(const QString& Path, TKind Kind, qsizetype Size = kFileSize) {
  QFile file(Path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(Path));
  TRandom random;
  QByteArray piece = FirstLines(Kind);
  qsizetype written = 0;
  for (int n = 0; written + piece.size() < Size; ++n) {
    piece += Block(Kind, random, n);
    if (piece.size() < 64 * 1024) continue;
    written += file.write(piece);
    piece.clear();
  }
  // Padded to the exact size with a last line of blanks.
  piece.truncate(Size - written - 1);
  piece += QByteArray(Size - written - 1 - piece.size(), ' ') + "\n";
  file.write(piece);
}

QString EnsureLocalCopy(TKind Kind) {
  const QString path = GetTempFolder() + SampleName(Kind);
  if (QFileInfo(path).size() != kFileSize) WriteSample(path, Kind);
  return path;
}

// ---------------------------------------------------------------- window

class TBenchForm : public TMainWindow, public IUserPrompts {
 public:
  TBenchForm() { SetPrompts(this); }
  bool ShowConnectDialog() override { return true; }
  TConnectValues ConnectDialogValues() override { return Values; }
  bool Confirm(const QString&) override { return true; }
  void Inform(TTone, const QString& Text) override { qWarning("%s", qPrintable(Text)); }
  using TMainWindow::Inform;
  int Choose(const TChoice& Choice) override { return Choice.Escape; }
  std::optional<QString> AskText(const QString&, const QString&) override { return std::nullopt; }
  std::optional<QString> AskFile(const QString&) override { return std::nullopt; }
  std::optional<QString> AskSaveFile(const QString&, const QString&) override {
    return std::nullopt;
  }
  void AskHostKey(const THostKeyRequest&) override {
    QTimer::singleShot(0, this, [this] { Driver().AnswerHostKey(THostKeyAnswer::Once); });
  }
  // Commands reach the debug log as they are written.
  void Log(TLog Kind, const QString& Text) override {
    if (Kind == TLog::Command && Text.startsWith("get ")) LastGet = Text.trimmed();
    // The command that closes each answer: psftp refuses it with its path.
    if (Kind == TLog::Command && Text.startsWith("lcd \""))
      ClosingPath = Text.trimmed().mid(5).chopped(1);
    if (Kind != TLog::Command && Text.startsWith("Remote filename: "))
      ResultLineAt = Clock.nsecsElapsed();
    TMainWindow::Log(Kind, Text);
  }

  TConnectValues Values;
  QString LastGet;
  QString ClosingPath;
  QElapsedTimer Clock;
  qint64 ResultLineAt = -1;
};

bool WaitFor(const std::function<bool()>& Condition, int TimeoutMs = 120000) {
  QElapsedTimer clock;
  clock.start();
  while (!Condition()) {
    if (clock.hasExpired(TimeoutMs)) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

std::unique_ptr<TBenchForm> ShowForm() {
  auto form = std::make_unique<TBenchForm>();
  form->show();
  QApplication::processEvents();
  form->Clock.start();
  return form;
}

// A fresh tab in place of the old one: the page has no text and no lexer,
// as a page does before its first file.
TPage* FreshPage(TBenchForm& Form) {
  Form.CreateTab();
  Form.Tabs->setCurrentIndex(0);
  Form.CloseActiveTab();
  QApplication::processEvents();
  return Form.ActivePage();
}

QModelIndex Row(TPage* Page, const QString& Text) {
  QAbstractItemModel* rows = Page->DirListBox()->model();
  return rows->match(rows->index(0, 0), Qt::DisplayRole, Text, 1, Qt::MatchExactly).value(0);
}

// Where the last "get" asked psftp to write: its last quoted word.
QString WorkFile(const TBenchForm& Form) {
  const QString& command = Form.LastGet;
  return command.mid(command.lastIndexOf('"', command.size() - 2) + 1).chopped(1);
}

// What a double-click on the file leaves behind: its "get" written and open,
// the busy cursor on, and psftp's copy where the command asked for it. A
// child that reads and answers nothing stands in for psftp, so that the
// driver writes the command; the bench hands psftp's answer itself.
void ExpectDownload(TBenchForm& Form, const QString& Name) {
  TVirtualRedirector& child = Form.VirtualRedirector();
  if (!child.Running()) child.Run("/bin/sleep", GetTempFolder(), "sleep 1000000");
  TDirectories& cache = Form.Driver().Directories();
  TDir* dir = cache.Find("/www");
  if (!dir) {
    auto created = std::make_unique<TDir>();
    created->SetName("/www");
    for (const QString& name : {SampleName(kHtml), SampleName(kPerl), SampleName(kHtmlByFirstLine),
                                SampleName(kShell), QString(kHugeName)})
      created->AddFile(std::make_unique<TFile>(name));
    created->Sort();
    dir = cache.Add(std::move(created));
  }
  TPage* page = Form.ActivePage();
  page->SetDir(dir);
  page->DirListBox()->setCurrentIndex(Row(page, Name));
  Form.DirListBoxDblClick();
  QFile::remove(WorkFile(Form));
  QFile::copy(GetTempFolder() + Name, WorkFile(Form));
}
void ExpectDownload(TBenchForm& Form, TKind Kind) { ExpectDownload(Form, SampleName(Kind)); }

void HandResultLine(TBenchForm& Form, const QString& Name) {
  const QByteArray name = Name.toLatin1();
  Form.Driver().VirtualRedirectorInput(nullptr, "remote:/www/" + name +
                                                    " => local:" + WorkFile(Form).toUtf8() +
                                                    "\npsftp> lcd: unable to change directory: " +
                                                    Form.ClosingPath.toUtf8() +
                                                    ": chdir: Not a directory\npsftp> ");
}
void HandResultLine(TBenchForm& Form, TKind Kind) { HandResultLine(Form, SampleName(Kind)); }

// A large file goes into the page over several turns of the event loop.
void WaitLoaded(TPage* Page, TKind Kind) {
  while (Page->Loading() || Page->Editor()->length() != kFileSize ||
         Page->Caption() != SampleName(Kind))
    QApplication::processEvents(QEventLoop::AllEvents);
}

void Paint(TPage* Page) {
  QApplication::processEvents();
  Page->Editor()->viewport()->repaint();
}

QString CheckShown(TPage* Page, TKind Kind) {
  if (Page->Caption() != SampleName(Kind)) return "page not named after the file";
  if (!Page->Editor()->lexer()) return "no highlighter on the page";
  if (Page->Editor()->length() != kFileSize) return "text not fully loaded";
  // The first line is painted, so it must be styled ("<!DOCTYPE" or "#!").
  if (Page->Editor()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 1UL) == 0)
    return "the text shown is not highlighted";
  return QString();
}

void BM_OpenDownloadedFile(benchmark::State& State, TKind kind) {
  EnsureLocalCopy(kind);
  auto form = ShowForm();
  TPage* page = nullptr;
  for (auto _ : State) {
    State.PauseTiming();
    page = FreshPage(*form);
    ExpectDownload(*form, kind);
    State.ResumeTiming();
    HandResultLine(*form, kind);
    WaitLoaded(page, kind);
    Paint(page);
  }
  const QString problem = CheckShown(page, kind);
  if (!problem.isEmpty()) State.SkipWithError(qPrintable(problem));
  State.SetBytesProcessed(State.iterations() * kFileSize);
}
BENCHMARK_CAPTURE(BM_OpenDownloadedFile, html, kHtml)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenDownloadedFile, perl, kPerl)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenDownloadedFile, html_by_first_line, kHtmlByFirstLine)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenDownloadedFile, shell_by_first_line, kShell)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- real download

// The loopback SFTP server of the tests, serving Root.
class TServer {
 public:
  bool Start(const QString& Root) {
    const QString script =
        QFileInfo(QString(__FILE__)).dir().absoluteFilePath("../tests/server/sftp_server.py");
    FProcess.start("/usr/bin/python3",
                   {script, "--root", Root, "--user", "tester", "--password", "secret"});
    if (!FProcess.waitForStarted(10000)) return false;
    QByteArray out;
    while (FProcess.waitForReadyRead(20000)) {
      out += FProcess.readAllStandardOutput();
      const int at = out.indexOf("PORT ");
      const int end = out.indexOf('\n', at);
      if (at >= 0 && end > at) {
        Port = out.mid(at + 5, end - at - 5).trimmed().toInt();
        return Port > 0;
      }
    }
    return false;
  }
  ~TServer() {
    FProcess.closeWriteChannel();
    if (!FProcess.waitForFinished(5000)) FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  int Port = 0;

 private:
  QProcess FProcess;
};

void BM_PsftpGet(benchmark::State& State, TKind kind) {
  QTemporaryDir root;
  QDir().mkpath(root.path() + "/www");
  WriteSample(root.path() + "/www/" + SampleName(kind), kind);
  TServer server;
  if (!server.Start(root.path())) return State.SkipWithError("the loopback server did not start");

  auto form = ShowForm();
  form->Values = {"127.0.0.1", "tester", "secret", "/www", server.Port, QString(), QString()};
  form->ConnectActionExecute();
  TPage* page = form->ActivePage();
  if (!WaitFor([&] { return Row(page, SampleName(kind)).isValid() && !form->Driver().Busy(); }))
    return State.SkipWithError("no listing from the server");

  double getMs = 0, openMs = 0;
  for (auto _ : State) {
    page = FreshPage(*form);
    page->DirListBox()->setCurrentIndex(Row(page, SampleName(kind)));
    form->ResultLineAt = -1;
    const qint64 start = form->Clock.nsecsElapsed();
    form->DirListBoxDblClick();
    if (!WaitFor([&] { return page->Caption() == SampleName(kind); }))
      return State.SkipWithError("the file did not arrive");
    WaitLoaded(page, kind);
    Paint(page);
    const qint64 shown = form->Clock.nsecsElapsed();
    getMs += (form->ResultLineAt - start) / 1e6;
    openMs += (shown - form->ResultLineAt) / 1e6;
    State.SetIterationTime((shown - start) / 1e9);
  }
  const QString problem = CheckShown(page, kind);
  if (!problem.isEmpty()) return State.SkipWithError(qPrintable(problem));
  State.counters["get_ms"] = getMs / double(State.iterations());
  State.counters["open_ms"] = openMs / double(State.iterations());
  form->Driver().Disconnect();
  WaitFor([&] { return !form->VirtualRedirector().Running(); }, 10000);
}
BENCHMARK_CAPTURE(BM_PsftpGet, html, kHtml)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PsftpGet, perl, kPerl)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- memory

qint64 StatusKb(const char* Field) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(Field))
      return line.mid(qstrlen(Field)).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// One opening in this (fresh) process; prints the growth of the peak.
int MeasureMemory(TKind Kind) {
  EnsureLocalCopy(Kind);
  auto form = ShowForm();
  TPage* page = form->ActivePage();
  ExpectDownload(*form, Kind);
  QApplication::processEvents();
  // The peak so far (start-up, writing the sample) is no part of opening:
  // "5" resets VmHWM to the present resident size.
  QFile clear("/proc/self/clear_refs");
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  clear.close();
  const qint64 before = StatusKb("VmRSS:");
  HandResultLine(*form, Kind);
  WaitLoaded(page, Kind);
  Paint(page);
  const qint64 peak = StatusKb("VmHWM:");
  const QString problem = CheckShown(page, Kind);
  if (!problem.isEmpty()) {
    std::printf("%s\n", qPrintable(problem));
    return 1;
  }
  std::printf(
      "%s: resident before %lld KB, peak after %lld KB, growth %.1f MB = %.2f x file size\n",
      qPrintable(SampleName(Kind)), before, peak, (peak - before) / 1024.0,
      (peak - before) * 1024.0 / double(kFileSize));
  return 0;
}

void RunMemoryChildren() {
  for (const char* kind : {"html", "perl"}) {
    for (int run = 0; run < 3; ++run) {
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      child.start(QCoreApplication::applicationFilePath(), {QString("--memory=") + kind});
      child.waitForFinished(300000);
      std::printf("memory run %d: %s", run + 1, child.readAllStandardOutput().constData());
    }
  }
}

// ---------------------------------------------------------------- goals

// The loop sleeps until something happens, as the window's does: a loop
// that polls takes a processor from the workers it waits for. The timer
// wakes it to look at the clock.
bool Spin(const std::function<bool()>& Condition, int TimeoutMs = 300000) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;
  wake.start(100);
  while (!Condition()) {
    if (clock.hasExpired(TimeoutMs)) return false;
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.empty() ? 0 : Values[Values.size() / 2];
}

// The page holds the whole file and takes typing.
bool Loaded(TPage* Page, const QString& Name, qsizetype Size) {
  return Page->Caption() == Name && !Page->Loading() && Page->Editor()->length() == Size &&
         !Page->Editor()->isReadOnly();
}

struct TTimed {
  double Ms = 0;
  double StallMs = 0;
  double StallCpuMs = 0;
  double OwnMs = 0;  // the stall less the machine's own pauses
  double PauseMs = 0;

  void Take(TStallWatch& Watch) {
    StallMs = Watch.Stop();
    StallCpuMs = Watch.CpuMs();
    OwnMs = Watch.OwnMs();
    PauseMs = Watch.MachinePauseMs();
  }
  void Worst(const TTimed& Other) {
    StallMs = std::max(StallMs, Other.StallMs);
    StallCpuMs = std::max(StallCpuMs, Other.StallCpuMs);
    OwnMs = std::max(OwnMs, Other.OwnMs);
    PauseMs = std::max(PauseMs, Other.PauseMs);
  }
};

// From psftp's result line, handed over on a turn of the event loop, to the
// page loaded, highlighted and painted.
TTimed OpenTimed(TBenchForm& Form, const QString& Name, qsizetype Size) {
  TPage* page = FreshPage(Form);
  ExpectDownload(Form, Name);
  QApplication::processEvents();
  TStallWatch watch;
  QElapsedTimer clock;
  watch.Start();
  clock.start();
  QTimer::singleShot(0, &Form, [&Form, Name] { HandResultLine(Form, Name); });
  if (!Spin([&] { return Loaded(page, Name, Size); })) qFatal("%s did not load", qPrintable(Name));
  Paint(page);
  TTimed timed;
  timed.Ms = clock.nsecsElapsed() / 1e6;
  timed.Take(watch);
  return timed;
}

// The page's text written to its local copy, as a save writes it before the
// upload, after a change at its start (the worst place for the editor's gap).
TTimed SaveTimed(TPage* Page, const QString& Path, qsizetype Size) {
  Page->Editor()->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "x");
  QApplication::processEvents();
  TStallWatch watch;
  QElapsedTimer clock;
  bool done = false;
  QString error;
  watch.Start();
  clock.start();
  QTimer::singleShot(0, Page, [&] {
    Page->SaveToFileThen(Path, [&](const QString& Error) {
      error = Error;
      done = true;
    });
  });
  if (!Spin([&] { return done; })) qFatal("the save did not end");
  TTimed timed;
  timed.Ms = clock.nsecsElapsed() / 1e6;
  timed.Take(watch);
  if (!error.isEmpty() || QFileInfo(Path).size() != Size + 1)
    qFatal("the save wrote %lld bytes: %s", QFileInfo(Path).size(), qPrintable(error));
  return timed;
}

// A bare QScintilla editor given the file's text in one piece, and painted.
double BareLoadMs(const QString& Path) {
  QsciScintilla bare;
  bare.resize(800, 600);
  bare.show();
  QApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(Path));
  const QByteArray bytes = file.readAll();
  bare.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, bytes.constData());
  QApplication::processEvents();
  bare.viewport()->repaint();
  return clock.nsecsElapsed() / 1e6;
}

// The goals of opening and saving large files, in the common table's rows.
void RunGoals(bool Quick) {
  EnsureLocalCopy(kHtml);
  const QString huge = GetTempFolder() + kHugeName;
  if (QFileInfo(huge).size() != kHugeSize) WriteSample(huge, kHtml, kHugeSize);
  auto form = ShowForm();
  std::vector<double> opens, bares;
  for (int pair = 0; pair < (Quick ? 3 : 5); ++pair) {
    opens.push_back(OpenTimed(*form, SampleName(kHtml), kFileSize).Ms);
    bares.push_back(BareLoadMs(GetTempFolder() + SampleName(kHtml)));
  }
  GoalRow::Ratio("open 20 MB in the window vs a bare QScintilla load (transfer excluded)",
                 Median(opens), Median(bares), "ms", 1.2);
  // The worst of the runs. The goal is the window's own stall; the stall as
  // measured, and the longest the machine stood still, are shown beside it.
  TTimed open, save;
  for (int run = 0; run < (Quick ? 1 : 3); ++run) {
    const TTimed opened = OpenTimed(*form, kHugeName, kHugeSize);
    const TTimed saved = SaveTimed(form->ActivePage(), huge + ".saved", kHugeSize);
    for (const auto& [what, timed] : {std::pair{"open", &opened}, std::pair{"save", &saved}})
      std::printf(
          "100 MB: %s %.0f ms, longest stall %.1f ms (%.1f ms of UI-thread CPU), "
          "%.1f ms less the machine's pauses (longest pause %.1f ms)\n",
          what, timed->Ms, timed->StallMs, timed->StallCpuMs, timed->OwnMs, timed->PauseMs);
    open.Worst(opened);
    save.Worst(saved);
  }
  QFile::remove(huge + ".saved");
  for (const auto& [what, timed] : {std::pair{"open", &open}, std::pair{"save", &save}}) {
    const std::string name = std::string(what) + " 100 MB: ";
    GoalRow::Bound(name + "longest UI stall, the machine's pauses taken out", timed->OwnMs, "ms",
                   100);
    GoalRow::Info(name + "longest UI stall as measured", timed->StallMs, "ms");
    GoalRow::Info(name + "the machine's longest pause meanwhile", timed->PauseMs, "ms");
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  // psftp keeps its host keys under HOME and the download folder is under
  // the cache folder: both go to a folder of this run's own.
  QTemporaryDir home;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "PUTTYDIR"})
    qputenv(name, (home.path() + "/" + QString(name).toLower()).toLocal8Bit());
  QApplication app(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg = argv[i];
    if (arg.startsWith("--memory=")) return MeasureMemory(arg.endsWith("perl") ? kPerl : kHtml);
  }
  // --quick: the goal rows alone, with fewer repetitions.
  for (int i = 1; i < argc; ++i) {
    if (QByteArray(argv[i]) != "--quick") continue;
    RunGoals(true);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RunMemoryChildren();
  RunGoals(false);
  return 0;
}
