// A file larger than a page loads at once is made into a document on
// workers and given to the editor whole, and a text that large is written on
// a worker: byte for byte in every form, with the page held meanwhile, the
// editor showing it as it shows a file put in at once, and safe to close at
// any moment.
#include <QFile>
#include <QSemaphore>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <Qsci/qscilexerbash.h>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <memory>

#include "ScriptedPrompts.h"
#include "WaitFor.h"
#include "WindowTest.h"
#include "core/ByteOrderMark.h"
#include "ui/EditFrame.h"
#include "ui/Highlighters.h"
#include "ui/MainWindow.h"

namespace {

QByteArray Bytes(const char* Data, size_t Size) { return QByteArray(Data, qsizetype(Size)); }
#define B(literal) Bytes(literal, sizeof(literal) - 1)

// Just over the size a page loads at once.
constexpr qsizetype kLarge = TPage::AtOnceLimit + 512 * 1024;

// Every worker of the thread pool kept busy while it lives, so that work
// handed to the pool meanwhile waits for its end. The workers share the
// semaphores, which may be still in use when the hold has gone.
class TPoolHold {
 public:
  TPoolHold() : FCount(QThreadPool::globalInstance()->maxThreadCount()) {
    auto started = std::make_shared<QSemaphore>();
    for (int i = 0; i < FCount; ++i)
      QThreadPool::globalInstance()->start([started, gate = FGate] {
        started->release();
        gate->acquire();
      });
    started->acquire(FCount);
  }
  ~TPoolHold() { FGate->release(FCount); }

 private:
  const int FCount;
  std::shared_ptr<QSemaphore> FGate = std::make_shared<QSemaphore>();
};

class TextLoadTest : public WindowTest {
 protected:
  void SetUp() override {
    Form = ShowForm();
    Form->SaveAnswer = QMessageBox::No;
    Page = Form->ActivePage();
  }
  QString Write(const QString& Name, const QByteArray& Data) {
    const QString path = Home.Path() + "/" + Name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Data);
    return path;
  }
  static QByteArray Contents(const QString& Path) {
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  static QByteArray EditorBytes(TPage* Page) {
    QsciScintilla* edit = Page->Editor();
    const long length = edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto* text = reinterpret_cast<const char*>(
        edit->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return QByteArray(text, length);
  }
  // Page's text written as a save writes it; false when it failed or never ended.
  static bool SaveThen(TPage* Page, const QString& Path, QString& Error) {
    bool done = false;
    Page->SaveToFileThen(Path, [&](const QString& Failure) {
      Error = Failure;
      done = true;
    });
    return WaitFor([&] { return done; }, 30000) && Error.isEmpty();
  }

  std::unique_ptr<TScriptedForm> Form;
  TPage* Page = nullptr;
};

// Units of an odd length, repeated past the size, so that the slice
// boundaries fall on every byte of a unit in turn: inside a two-, three- and
// four-byte UTF-8 sequence, between CR and LF, and next to a NUL byte.
struct TLargeCase {
  const char* Name;
  QByteArray Prefix;  // the byte-order mark, if any
  QByteArray Unit;    // as stored in the file
  QByteArray Utf8;    // the unit as the editor holds it
  TTextFormat::TEncoding Encoding;
  const char* LineEnd;
  bool Mixed;
};

TEST_F(TextLoadTest, LargeFilesGoInOnWorkersAndComeBackByteForByte) {
  const TLargeCase cases[] = {
      {"utf8 nul crlf",
       {},
       B("a\0\xE2\x82\xAC\r\n"),
       B("a\0\xE2\x82\xAC\r\n"),
       TTextFormat::Utf8,
       "\r\n",
       false},
      {"utf8 mark lf", Utf8Mark,
       B("\xF0\x9F\x98\x80"
         "ab\n"),
       B("\xF0\x9F\x98\x80"
         "ab\n"),
       TTextFormat::Utf8, "\n", false},
      {"utf16le crlf", B("\xFF\xFE"), B("\xE9\0\xAC\x20x\0y\0\r\0\n\0"),
       B("\xC3\xA9\xE2\x82\xACxy\r\n"), TTextFormat::Utf16LE, "\r\n", false},
      {"utf16be cr", B("\xFE\xFF"), B("\x20\xAC\0a\0\r"),
       B("\xE2\x82\xAC"
         "a\r"),
       TTextFormat::Utf16BE, "\r", false},
      {"latin1 crlf",
       {},
       B("caf\xE9\r\n"),
       B("caf\xC3\xA9\r\n"),
       TTextFormat::Latin1,
       "\r\n",
       false},
      {"utf8 mixed",
       {},
       B("\xC3\xA9\r\nx\nyz\r"),
       B("\xC3\xA9\r\nx\nyz\r"),
       TTextFormat::Utf8,
       "\r\n",
       true},
  };
  for (const TLargeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const qsizetype count = kLarge / c.Unit.size() + 1;
    const QByteArray file = c.Prefix + c.Unit.repeated(count);
    Page->LoadFromFile(Write("large.txt", file));
    EXPECT_TRUE(Page->Loading());
    ASSERT_TRUE(WaitFor([&] { return !Page->Loading(); }, 30000));
    EXPECT_TRUE(EditorBytes(Page) == c.Utf8.repeated(count));
    EXPECT_EQ(Page->Format().Encoding, c.Encoding);
    EXPECT_EQ(Page->Format().ByteOrderMark, !c.Prefix.isEmpty());
    EXPECT_EQ(Page->Format().LineEnd, c.LineEnd);
    EXPECT_EQ(Page->Format().MixedLineEnds, c.Mixed);
    EXPECT_FALSE(Page->Editor()->isUndoAvailable());
    EXPECT_FALSE(Page->Editor()->isModified());
    EXPECT_FALSE(Page->Editor()->isReadOnly());
    EXPECT_TRUE(Page->Saved());
    EXPECT_EQ(Page->Editor()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0);
    QString error;
    const QString saved = Home.Path() + "/saved.txt";
    ASSERT_TRUE(SaveThen(Page, saved, error)) << error.toStdString();
    EXPECT_TRUE(Contents(saved) == file);
  }
}

// While it loads, the page takes no typing and does not save; the status
// bar tells how far it has come, and gives its message back at the end.
TEST_F(TextLoadTest, ALoadingPageIsHeldAndShowsItsProgress) {
  const QByteArray file = QByteArray("first line\n").repeated(3 * kLarge / 11);
  const QString path = Write("big.txt", file);
  Form->SetStatus("Ready", 0);
  Page->LoadFromFile(path);
  QStringList shown;
  ASSERT_TRUE(WaitFor(
      [&] {
        const QString text = Form->StatusText(0);
        if (shown.value(shown.size() - 1) != text) shown << text;
        return !Page->Loading();
      },
      30000));
  EXPECT_EQ(shown.value(0), "Opening big.txt\u2026 0%");
  const bool between = std::any_of(shown.begin(), shown.end(), [](const QString& Text) {
    const int percent = Text.section(' ', -1).chopped(1).toInt();
    return Text.startsWith("Opening big.txt\u2026 ") && percent > 0 && percent < 100;
  });
  EXPECT_TRUE(between) << shown.join(" | ").toStdString();
  EXPECT_EQ(Form->StatusText(0), "Ready");

  // Typing, saving and a save's write, all during a second load.
  Page->LoadFromFile(path);
  ASSERT_TRUE(WaitFor([&] { return Page->Editor()->length() > 0; }, 30000));
  ASSERT_TRUE(Page->Loading());
  QTest::keyClicks(Page->Editor(), "typed");
  EXPECT_ANY_THROW(Page->SaveToFile(Home.Path() + "/half.txt"));
  Form->SaveActionExecute();
  EXPECT_EQ(Form->Messages, QStringList{"Untitled is still being opened."});
  EXPECT_FALSE(QFile::exists(Home.Path() + "/half.txt"));
  ASSERT_TRUE(WaitFor([&] { return !Page->Loading(); }, 30000));
  EXPECT_TRUE(EditorBytes(Page) == file);
  EXPECT_TRUE(Page->Saved());
  EXPECT_TRUE(Reported.isEmpty()) << Reported.join("\n").toStdString();
}

// A tab or the whole window closed while the file is read, or while its
// document is filled: nothing is left to touch what has gone, the document
// is freed (the sanitizer build finds one left behind), and the file the
// page was loading from is untouched. The document is filled only after
// the close: the workers are held from the moment the file is read.
TEST_F(TextLoadTest, ClosingInTheMiddleOfALoadIsSafe) {
  const QByteArray file = QByteArray("\xC3\xA9t\xC3\xA9\r\n").repeated(4 * kLarge / 8);
  const QString path = Write("big.txt", file);
  // Holds the workers once the page shows the file read.
  std::unique_ptr<TPoolHold> hold;
  auto holdWhenRead = [&hold](TPage* Page) {
    Page->SetProgressShown([&hold](const QString& Text) {
      if (Text.endsWith(" 50%")) hold = std::make_unique<TPoolHold>();
    });
  };
  auto finish = [&hold] {
    hold.reset();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(100);
  };
  for (const bool filling : {false, true}) {
    SCOPED_TRACE(filling ? "while its document is filled" : "while the file is read");
    TPage* page = Form->CreateTab();
    if (filling) holdWhenRead(page);
    page->LoadFromFile(path);
    if (filling) {
      ASSERT_TRUE(WaitFor([&] { return hold != nullptr; }, 30000));
    }
    ASSERT_TRUE(page->Loading());
    Form->CloseActiveTab();
    finish();
    EXPECT_EQ(Form->PageCount(), 1);
  }
  for (const bool filling : {false, true}) {
    SCOPED_TRACE(filling ? "window closed while its document is filled"
                         : "window closed while the file is read");
    auto form = ShowForm();
    TPage* page = form->ActivePage();
    if (filling) holdWhenRead(page);
    page->LoadFromFile(path);
    if (filling) {
      ASSERT_TRUE(WaitFor([&] { return hold != nullptr; }, 30000));
    }
    ASSERT_TRUE(page->Loading());
    form->SaveAnswer = QMessageBox::No;
    form->close();
    form.reset();
    finish();
  }
  EXPECT_TRUE(Contents(path) == file);
  EXPECT_TRUE(Reported.isEmpty()) << Reported.join("\n").toStdString();
}

// What the editor keeps with its text: the highlighter's styles (its
// keywords and properties), fold levels, line ends, tabs and indentation,
// the code page, which characters make words, read-only, undo. A small file
// goes into the editor at once and a large one is made into a document of
// its own; the large one here is the small one repeated, so its start must
// look the same in every respect. Loaded twice, as a page opens one file
// after another, and with the editor read-only or not.
struct TLookCase {
  const char* Name;
  QByteArray Text;
  bool ReadOnly;
};

QStringList Looks(QsciScintilla* Edit, qsizetype Length) {
  auto sci = [Edit](unsigned Message, unsigned long WParam = 0) {
    return QString::number(Edit->SendScintilla(Message, WParam));
  };
  auto text = [Edit](unsigned Message) {
    QByteArray value(Edit->SendScintilla(Message, 0UL, static_cast<void*>(nullptr)) + 1, '\0');
    Edit->SendScintilla(Message, 0UL, static_cast<void*>(value.data()));
    return QString::fromLatin1(value.constData());
  };
  using S = QsciScintillaBase;
  Edit->SendScintilla(S::SCI_COLOURISE, 0UL, long(Length));
  const auto* bytes =
      reinterpret_cast<const char*>(Edit->SendScintilla(S::SCI_GETRANGEPOINTER, 0UL, long(Length)));
  QString styles;
  for (qsizetype at = 0; at < Length; ++at)
    styles +=
        QString::number(Edit->SendScintilla(S::SCI_GETSTYLEAT, static_cast<unsigned long>(at))) +
        ' ';
  QString folds;
  const long lines =
      Edit->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(Length));
  for (long line = 0; line < lines; ++line)
    folds += sci(S::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) + ' ';
  return {"text " + QString::fromUtf8(bytes, Length),
          "styles " + styles,
          "fold levels " + folds,
          "lexer " + sci(S::SCI_GETLEXER) + " " + text(S::SCI_GETLEXERLANGUAGE),
          "eol mode " + sci(S::SCI_GETEOLMODE),
          "code page " + sci(S::SCI_GETCODEPAGE),
          "tab width " + sci(S::SCI_GETTABWIDTH),
          "indent " + sci(S::SCI_GETINDENT),
          "use tabs " + sci(S::SCI_GETUSETABS),
          "tab indents " + sci(S::SCI_GETTABINDENTS),
          "backspace unindents " + sci(S::SCI_GETBACKSPACEUNINDENTS),
          "word chars " + text(S::SCI_GETWORDCHARS),
          "read-only " + sci(S::SCI_GETREADONLY),
          "undo collection " + sci(S::SCI_GETUNDOCOLLECTION),
          "can undo " + sci(S::SCI_CANUNDO),
          "modified " + sci(S::SCI_GETMODIFY),
          "caret " + sci(S::SCI_GETCURRENTPOS)};
}

TEST_F(TextLoadTest, AFileMadeIntoADocumentLooksAsOnePutInAtOnce) {
  const QByteArray html =
      "<!DOCTYPE html>\n<html>\n<head>\n  <title>Caf\xC3\xA9 &amp; more</title>\n"
      "  <style>p { color: #336699; }</style>\n</head>\n<body>\n"
      "  <div class=\"row\" id=\"r1\">\n    <p>text <b>bold</b> <mystery>x</mystery></p>\n"
      "    <!-- a comment -->\n  </div>\n"
      "  <script type=\"text/javascript\">\n"
      "    function show(e) { var x = \"s\"; return x + 1; }\n  </script>\n</body>\n</html>\n";
  const QByteArray shell =
      "#!/bin/sh\n# deploy\n# the site\ndeploy() {\n  local target=\"${1:-/var/www}\"\n"
      "  if [ -d \"$target\" ]; then\n    find \"$target\" -name '*.html' | wc -l\n  fi\n"
      "  cat <<EOF\nhere $target\nEOF\n}\n";
  const TLookCase cases[] = {{"index.html", html, false},
                             {"index.html", html, true},
                             {"deploy.sh", shell, false}};
  // A property the lexer holds apart from Scintilla's default: comment
  // lines fold.
  static_cast<QsciLexerBash*>(Form->Highlighters().Lexer(TLanguage::Shell))->setFoldComments(true);
  for (const TLookCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.ReadOnly ? " read-only" : ""));
    TPage* small = Form->CreateTab();
    TPage* large = Form->CreateTab();
    for (TPage* page : {small, large}) {
      NameDocument(page, c.Name);
      page->UpdateHighlighter();
      page->Editor()->setReadOnly(c.ReadOnly);
    }
    ASSERT_NE(small->Editor()->lexer(), nullptr);
    const QString smallPath = Write("small", c.Text);
    const QString largePath = Write("large", c.Text.repeated(kLarge / c.Text.size() + 1));
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      small->LoadFromFile(smallPath);
      large->LoadFromFile(largePath);
      ASSERT_TRUE(large->Loading());
      ASSERT_TRUE(WaitFor([&] { return !large->Loading(); }, 30000));
      EXPECT_EQ(Looks(large->Editor(), c.Text.size()).join("\n").toStdString(),
                Looks(small->Editor(), c.Text.size()).join("\n").toStdString());
      EXPECT_EQ(large->Editor()->lexer(), small->Editor()->lexer());
    }
    // The gutter was told of the new line count.
    const int gutter = large->Editor()->marginWidth(0);
    large->Frame()->SetLineNumbersVisible(true);
    EXPECT_EQ(large->Editor()->marginWidth(0), gutter);
    EXPECT_GT(gutter, small->Editor()->marginWidth(0));
    if (!c.ReadOnly) {
      // Typing is kept for undo again, and undone back to the file, no further.
      const QByteArray before = EditorBytes(large);
      QTest::keyClicks(large->Editor(), "typed");
      EXPECT_TRUE(EditorBytes(large) == "typed" + before);
      for (int undo = 0; undo < 10 && large->Editor()->isUndoAvailable(); ++undo)
        large->Editor()->undo();
      EXPECT_TRUE(EditorBytes(large) == before);
    }
    EXPECT_TRUE(Reported.isEmpty()) << Reported.join("\n").toStdString();
  }
}

// The copy a save writes is one text: typing that comes while the text is
// being copied out, before or between its slices, has the whole text copied
// again, with what was typed.
TEST_F(TextLoadTest, TypingWhileTheTextIsCopiedOutGivesOneWholeText) {
  const QByteArray file = QByteArray("\xE2\x82\xAC line\r\n").repeated(5 * kLarge / 10);
  Page->LoadFromFile(Write("big.txt", file));
  ASSERT_TRUE(WaitFor([&] { return !Page->Loading(); }, 30000));
  for (const bool between : {false, true}) {
    SCOPED_TRACE(between ? "between the slices" : "before the first slice");
    Page->Editor()->setCursorPosition(0, 0);
    const QByteArray before = EditorBytes(Page);
    bool done = false;
    QString error;
    const QString saved = Home.Path() + "/saved.txt";
    Page->SaveToFileThen(saved, [&](const QString& Failure) {
      error = Failure;
      done = true;
    });
    // The copy's first slice, which touches megabytes of new memory, takes
    // longer than a millisecond: this timer fires before the second.
    if (between)
      QTimer::singleShot(1, Page->Editor(), [&] { QTest::keyClicks(Page->Editor(), "new"); });
    else
      QTest::keyClicks(Page->Editor(), "new");
    ASSERT_TRUE(WaitFor([&] { return done; }, 30000));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(Contents(saved) == "new" + before);
    EXPECT_TRUE(EditorBytes(Page) == "new" + before);
  }
}

}  // namespace
