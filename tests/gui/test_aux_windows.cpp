// The debug log, Save As, About, psftp's question dialogs and the icons.
#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

#include "TempHome.h"
#include "ui/AboutBox.h"
#include "ui/DebugLogWindow.h"
#include "ui/HostKeyDialog.h"
#include "ui/Icons.h"
#include "ui/PasswordDialog.h"
#include "ui/SaveAsDialog.h"

namespace {

// ---------------------------------------------------------------- debug log

TEST(DebugForm, IsAFixedWindowWithACourierLog) {
  TempHome home;
  TDebugLogWindow form;
  EXPECT_EQ(form.windowTitle(), "Debug");
  // Equal minimum and maximum sizes fix the window at 810 by 487, so it cannot be resized.
  EXPECT_EQ(form.size(), QSize(810, 487));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_EQ(form.DebugEdit()->font().family(), "Courier New");
  EXPECT_EQ(form.DebugEdit()->font().pointSize(), 10);
  EXPECT_EQ(form.DebugEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(DebugForm, AppendsRawTextAndWholeLines) {
  TempHome home;
  // Each case runs on a fresh window. AddLine ends its text with a line end, while AppendText
  // takes raw output. The expected log turns both CR LF and a lone CR into LF, so "a", CR LF, "b",
  // CR, "c", LF reads as three lines. A line added after raw text without a line end still starts
  // on a line of its own.
  const struct {
    const char* Name;
    std::vector<std::pair<bool, QString>> Steps;  // true: a line, false: raw text
    QString Log;
  } cases[] = {
      {"lines", {{true, "one"}, {true, "two"}}, "one\ntwo\n"},
      {"raw then line", {{false, "ls\r\n"}, {true, "reply"}}, "ls\nreply\n"},
      {"line after a piece without a line end",
       {{false, "psftp> "}, {true, "Remote directory is now /www"}},
       "psftp> \nRemote directory is now /www\n"},
      {"piece with several lines", {{false, "a\r\nb\rc\n"}}, "a\nb\nc\n"},
      {"empty line", {{true, ""}}, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDebugLogWindow form;
    // Both calls return void, so the conditional expression only picks which one runs for each
    // step.
    for (const auto& [line, text] : c.Steps) line ? form.AddLine(text) : form.AppendText(text);
    EXPECT_EQ(form.Text(), c.Log);
  }
}

// The log keeps its text aside until its editor is first needed; a line
// added then must start where the editor would start it, whatever the
// server's last piece ended with.
TEST(DebugForm, LogsTheSameBeforeAndAfterItsEditorIsMade) {
  TempHome home;
  // Each piece leaves the raw output ending differently: a prompt with no line end, a lone CR, the
  // Unicode paragraph and line separators, two further non-ASCII characters, a tab, and nothing at
  // all.
  const QString pieces[] = {"psftp> ",
                            "done\r",
                            QString(QChar::ParagraphSeparator),
                            QString(QChar(0xfdd0)),
                            QString(QChar(0xfdd1)),
                            QString(QChar::LineSeparator),
                            "tab\t",
                            QString()};
  for (const QString& piece : pieces) {
    SCOPED_TRACE(piece.toStdString());
    TDebugLogWindow waiting, made;
    // Only this window asks for its editor before logging; the other keeps its text aside, and
    // both must end with the same text.
    made.DebugEdit();
    for (TDebugLogWindow* form : {&waiting, &made}) {
      form->AddLine("first");
      form->AppendText(piece);
      form->AddLine("next");
    }
    EXPECT_EQ(waiting.Text(), made.Text());
  }
  // Text that waited goes on where it stopped.
  TDebugLogWindow across;
  // The prompt goes in before any editor exists and the editor is made after it. The next line
  // must still start on a new line after the kept prompt.
  across.AppendText("psftp> ");
  across.DebugEdit();
  across.AddLine("Remote directory is now /www");
  EXPECT_EQ(across.Text(), "psftp> \nRemote directory is now /www\n");
}

TEST(DebugForm, KeepsItsLinesBetweenShowings) {
  TempHome home;
  TDebugLogWindow form;
  form.AddLine("first");
  // A zero-delay timer fires only once exec runs its own event loop, so the dialog is shown and
  // then accepted at once. The next line is added while the dialog is hidden.
  QTimer::singleShot(0, &form, &QDialog::accept);
  form.exec();
  form.AddLine("while hidden");
  QString shown;
  // The text is read inside the second exec, while the window is shown again, before it is
  // accepted.
  QTimer::singleShot(0, &form, [&] {
    shown = form.Text();
    form.accept();
  });
  form.exec();
  EXPECT_EQ(shown, "first\nwhile hidden\n");
}

// ---------------------------------------------------------------- Save As

// Runs the dialog modally, typing Keys into the name field once it shows.
int RunSaveAs(TSaveAsDialog& Form, const QString& Typed, Qt::Key Key, QString* Seen = nullptr) {
  // The timer fires once exec's loop runs, while the by-reference captures are still alive. A null
  // Typed leaves the field as it is; an empty but non-null one would clear it and type nothing.
  QTimer::singleShot(0, &Form, [&] {
    if (Seen) *Seen = Form.FileNameEdit()->text();
    if (!Typed.isNull()) {
      Form.FileNameEdit()->clear();
      QTest::keyClicks(Form.FileNameEdit(), Typed);
    }
    // The key goes to the name field itself: Return or Enter is expected to accept the dialog, and
    // Escape to reject it.
    QTest::keyClick(Form.FileNameEdit(), Key);
  });
  return Form.exec();
}

TEST(SaveAsForm, EnterAcceptsEscapeCancelsAndTheNameIsKept) {
  TempHome home;
  TSaveAsDialog form;
  EXPECT_EQ(form.windowTitle(), "Save As...");
  EXPECT_EQ(form.size(), QSize(437, 154));
  EXPECT_EQ(form.FileNameEdit()->geometry().topLeft(), QPoint(24, 40));
  EXPECT_EQ(form.FileNameEdit()->width(), 393);
  EXPECT_EQ(form.findChild<QLabel*>()->text().remove('&'), "Filename:");

  QString seen;
  // Seen records the field as the dialog opens. It is empty the first time, and after that it
  // holds the name kept from the accepted run, even after a rejected one.
  EXPECT_EQ(RunSaveAs(form, "index.html", Qt::Key_Return, &seen), QDialog::Accepted);
  EXPECT_EQ(seen, "");
  EXPECT_EQ(form.FileNameEdit()->text(), "index.html");

  EXPECT_EQ(RunSaveAs(form, QString(), Qt::Key_Escape, &seen), QDialog::Rejected);
  EXPECT_EQ(seen, "index.html");
  // Key_Enter is the keypad key, checked apart from Return.
  EXPECT_EQ(RunSaveAs(form, QString(), Qt::Key_Enter, &seen), QDialog::Accepted);
  EXPECT_EQ(seen, "index.html");
}

// ---------------------------------------------------------------- About

class UrlRecorder : public QObject {
  Q_OBJECT
 public slots:
  // QDesktopServices calls the handler by its method name, so this has to be a slot, which needs
  // Q_OBJECT and the moc file included at the end.
  void Open(const QUrl& Url) { Opened << Url; }

 public:
  QList<QUrl> Opened;
};

TEST(AboutForm, ShowsNameVersionAndOpensItsAddress) {
  TempHome home;
  TAboutBox form;
  EXPECT_EQ(form.windowTitle(), "About Quillery");
  EXPECT_EQ(form.size(), QSize(497, 295));
  auto* title = form.findChild<QLabel*>("TitleLabel");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Quillery");
  EXPECT_TRUE(title->font().bold());
  EXPECT_EQ(title->font().pointSize(), 16);
  auto* group = form.findChild<QGroupBox*>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Version Information");
  auto* version = group->findChild<QLabel*>("VersionLabel");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text(), "Version 0.9 Beta");
  EXPECT_TRUE(version->font().bold());

  UrlRecorder recorder;
  // While the handler is set, any https URL opened through QDesktopServices reaches the recorder.
  // The expectation ignores the signal's text and wants WebAddress opened exactly once. The
  // handler is unset right away so nothing else reaches it.
  QDesktopServices::setUrlHandler("https", &recorder, "Open");
  emit form.LinkLabel()->linkActivated("ignored");
  QDesktopServices::unsetUrlHandler("https");
  ASSERT_EQ(recorder.Opened.size(), 1);
  EXPECT_EQ(recorder.Opened[0], QUrl(TAboutBox::WebAddress));
}

// ---------------------------------------------------------------- host key

THostKeyRequest Request(THostKeyRequest::TKind Kind) {
  // Every field is filled so that one request serves all kinds: the key questions show host, port,
  // type and fingerprint, and the weak-crypto question shows Text.
  THostKeyRequest request;
  request.Kind = Kind;
  request.Host = "example.test";
  request.Port = 2222;
  request.KeyType = "ssh-ed25519 255";
  request.Fingerprint = "SHA256:Zm9vYmFy";
  request.Text =
      "The first cipher supported by the server is arcfour, "
      "which is below the configured warning threshold.";
  return request;
}

struct TAnswers {
  // Keeps every Answered signal in order, so a test can check that exactly one answer came and
  // which one it was.
  explicit TAnswers(THostKeyDialog& Dialog) {
    QObject::connect(&Dialog, &THostKeyDialog::Answered,
                     [this](THostKeyAnswer Answer) { Given.push_back(Answer); });
  }
  std::vector<THostKeyAnswer> Given;
};

TEST(HostKeyDialog, EachChoiceGivesItsAnswerOnce) {
  TempHome home;
  const struct {
    const char* Name;
    std::function<void(THostKeyDialog&)> Act;
    THostKeyAnswer Answer;
  } cases[] = {
      {"trust", [](THostKeyDialog& D) { D.TrustButton()->click(); }, THostKeyAnswer::Trust},
      {"once", [](THostKeyDialog& D) { D.OnceButton()->click(); }, THostKeyAnswer::Once},
      {"cancel", [](THostKeyDialog& D) { D.CancelButton()->click(); }, THostKeyAnswer::Abandon},
      {"escape", [](THostKeyDialog& D) { QTest::keyClick(&D, Qt::Key_Escape); },
       THostKeyAnswer::Abandon},
      {"window closed", [](THostKeyDialog& D) { D.close(); }, THostKeyAnswer::Abandon},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh dialog per case, so answers from one case cannot count in another.
    THostKeyDialog dialog;
    TAnswers answers(dialog);
    dialog.Ask(Request(THostKeyRequest::hkNewKey));
    EXPECT_TRUE(dialog.isVisible());
    c.Act(dialog);
    EXPECT_FALSE(dialog.isVisible());
    // Closing again after the choice must not add a second answer, even where the choice was
    // itself a close.
    dialog.close();
    EXPECT_EQ(answers.Given, std::vector<THostKeyAnswer>{c.Answer});
  }
}

TEST(HostKeyDialog, NewKeyShowsTheKeyAndOffersTrust) {
  TempHome home;
  THostKeyDialog dialog;
  dialog.Ask(Request(THostKeyRequest::hkNewKey));
  const QString details = dialog.DetailsLabel()->text();
  for (const char* part : {"example.test", "2222", "ssh-ed25519 255", "SHA256:Zm9vYmFy"})
    EXPECT_TRUE(details.contains(part)) << part;
  EXPECT_EQ(dialog.TrustButton()->text(), "Trust and connect");
  EXPECT_EQ(dialog.OnceButton()->text(), "Connect once");
  EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
  EXPECT_FALSE(dialog.TitleLabel()->text().contains("WARNING"));
  dialog.CancelButton()->click();
}

TEST(HostKeyDialog, ChangedKeyLooksAlarmingAndEnterDoesNotTrustIt) {
  TempHome home;
  THostKeyDialog dialog;
  TAnswers answers(dialog);
  dialog.Ask(Request(THostKeyRequest::hkChangedKey));
  EXPECT_EQ(dialog.TitleLabel()->text(), "WARNING - POTENTIAL SECURITY BREACH!");
  EXPECT_EQ(dialog.TitleLabel()->palette().color(QPalette::WindowText), QColor("#d00000"));
  // Cancel is the default button for a changed key, so the Return below answers Abandon rather
  // than trusting the new key.
  EXPECT_TRUE(dialog.CancelButton()->isDefault());
  EXPECT_FALSE(dialog.TrustButton()->isDefault());
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(answers.Given, std::vector<THostKeyAnswer>{THostKeyAnswer::Abandon});
}

// A key other than the one the user's OpenSSH trusts names both.
TEST(HostKeyDialog, AKeyOtherThanOpenSshsShowsBothFingerprints) {
  TempHome home;
  THostKeyDialog dialog;
  THostKeyRequest request = Request(THostKeyRequest::hkChangedKey);
  // The dialog names the known_hosts file beside the offered fingerprint only when a known
  // fingerprint is set.
  request.KnownFingerprint = "SHA256:b3BlbnNzaA";
  dialog.Ask(request);
  EXPECT_TRUE(dialog.DetailsLabel()->text().contains("Fingerprint: SHA256:Zm9vYmFy"));
  EXPECT_TRUE(dialog.DetailsLabel()->text().contains(
      "Fingerprint in ~/.ssh/known_hosts: SHA256:b3BlbnNzaA"));
  EXPECT_TRUE(dialog.TextLabel()->text().contains("~/.ssh/known_hosts"));
  dialog.CancelButton()->click();
}

TEST(HostKeyDialog, WeakCryptoShowsPsftpsTextWithContinueAndCancel) {
  TempHome home;
  THostKeyDialog dialog;
  TAnswers answers(dialog);
  dialog.Ask(Request(THostKeyRequest::hkWeakCrypto));
  EXPECT_TRUE(dialog.TextLabel()->text().contains("arcfour"));
  // The weak-crypto question hides Trust and relabels the once button; the key question asked next
  // must undo both.
  EXPECT_TRUE(dialog.TrustButton()->isHidden());
  EXPECT_EQ(dialog.OnceButton()->text(), "Continue");
  EXPECT_TRUE(dialog.CancelButton()->isDefault());
  dialog.OnceButton()->click();
  EXPECT_EQ(answers.Given, std::vector<THostKeyAnswer>{THostKeyAnswer::Once});

  // The same dialog asks a key question afterwards with all three choices.
  dialog.Ask(Request(THostKeyRequest::hkNewKey));
  EXPECT_FALSE(dialog.TrustButton()->isHidden());
  EXPECT_EQ(dialog.OnceButton()->text(), "Connect once");
  dialog.TrustButton()->click();
  EXPECT_EQ(answers.Given.back(), THostKeyAnswer::Trust);
}

// ---------------------------------------------------------------- password

TPasswordRequest PasswordRequest(const QString& Prompt) {
  TPasswordRequest request;
  request.Prompt = Prompt;
  return request;
}

TEST(PasswordDialog, OkHandsOverTheMaskedTextAndForgetsIt) {
  TempHome home;
  TPasswordDialog dialog;
  std::optional<QByteArray> answered;
  int cancelled = 0;
  QObject::connect(&dialog, &TPasswordDialog::Answered,
                   [&](const QByteArray& Password) { answered = Password; });
  QObject::connect(&dialog, &TPasswordDialog::Cancelled, [&] { ++cancelled; });

  dialog.Ask(PasswordRequest("tester@127.0.0.1's password: "));
  EXPECT_TRUE(dialog.isVisible());
  // The prompt's trailing blank is expected to be dropped.
  EXPECT_EQ(dialog.PromptLabel()->text(), "tester@127.0.0.1's password:");
  EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
  QTest::keyClicks(dialog.PasswordEdit(), "s3cr");
  // insert adds the non-ASCII part as text, not as key clicks.
  dialog.PasswordEdit()->insert(QString::fromUtf8("\xc3\xa9t"));
  QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Return);
  ASSERT_TRUE(answered.has_value());
  // The answer is the local 8-bit encoding of everything typed.
  EXPECT_EQ(*answered, QString::fromUtf8("s3cr\xc3\xa9t").toLocal8Bit());
  // After answering, the field is emptied so the password does not stay in the widget.
  EXPECT_EQ(dialog.PasswordEdit()->text(), "");
  EXPECT_EQ(cancelled, 0);

  answered.reset();
  dialog.Ask(PasswordRequest("again: "));
  QTest::keyClicks(dialog.PasswordEdit(), "nope");
  dialog.CancelButton()->click();
  EXPECT_FALSE(answered.has_value());
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(dialog.PasswordEdit()->text(), "");

  // A key's passphrase asked again says why, and the title says what it is.
  TPasswordRequest passphrase = PasswordRequest("Passphrase for key \"work\" (/k/id): ");
  passphrase.Kind = TPasswordRequest::TKind::Passphrase;
  passphrase.Warning = "Wrong passphrase";
  dialog.Ask(passphrase);
  EXPECT_EQ(dialog.windowTitle(), "Passphrase");
  // The warning gains a full stop and a line break ahead of the prompt, and the prompt's trailing
  // blank is dropped again.
  EXPECT_EQ(dialog.PromptLabel()->text(),
            "Wrong passphrase.\nPassphrase for key \"work\" (/k/id):");
  dialog.Ask(PasswordRequest("again: "));
  // A plain request after a passphrase request puts the title back.
  EXPECT_EQ(dialog.windowTitle(), "Password");
  dialog.CancelButton()->click();
}

// ---------------------------------------------------------------- icons

TEST(Icons, OurOwnPicturesDrawSomething) {
  TempHome home;
  for (const char* name : {"network-connect", "network-disconnect", "document-new", "document-open",
                           "document-save", "edit-cut", "edit-copy", "edit-paste", "edit-undo",
                           "edit-redo", "application-exit", "quillery"}) {
    SCOPED_TRACE(name);
    // pixmap(16, 16) asks the icon for a 16 by 16 picture. More than 20 of its 256 pixels with any
    // alpha means something was drawn, not an empty transparent square.
    const QImage image = Icons::Fallback(name).pixmap(16, 16).toImage();
    ASSERT_FALSE(image.isNull());
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 20);
  }
}

}  // namespace

#include "test_aux_windows.moc"
