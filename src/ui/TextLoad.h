#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "remote/local/TextFile.h"
#include "remote/local/TextFileWorker.h"

class QsciScintilla;
class TDocumentLoader;
class TEditor;

// A large file put into a page's editor without holding the window up: a
// worker reads and decodes it (TTextFileWorker), another fills a Scintilla
// document with the text (TDocumentLoader), and the editor is then given
// that document in place of its own, in one short step. Until then the
// editor keeps its old text and is held (no typing); a file that cannot be
// read, or a text the document cannot take, leaves it so. Deleting the load
// stops it: what the workers still do comes to nothing, and the document
// they filled is freed without the editor being touched.
//
// A small file goes into the editor itself at once (Begin, Insert, End):
// in pieces, back to front, each at the start of the text, with no undo kept.
class TTextLoad : public QObject {
 public:
  struct THooks {
    // How far the load has come, 0 to 100.
    std::function<void(int Percent)> Progress;
    // The whole text is in, in this form; the editor is let go.
    std::function<void(const TTextFormat& Format)> Done;
    // The file could not be opened; the editor, let go, holds its old text.
    std::function<void(const QString& Error)> Failed;
  };

  // Takes over Fd, the file open for reading.
  TTextLoad(TEditor* Editor, int Fd, const QString& Path, THooks Hooks);

  // Empties Edit for Size bytes of new text and stops keeping undo.
  static void Begin(QsciScintilla* Edit, qsizetype Size);
  // Puts Text in at the start of Edit, piece after piece from the back.
  static void Insert(QsciScintilla* Edit, const QByteArray& Text);
  // The text as loaded: nothing to undo, unmodified, the caret at the start.
  static void End(QsciScintilla* Edit);

 private:
  void Decoded(TTextFileWorker::TLoaded& Loaded);
  void Built(TDocumentLoader& Loader);
  void Fail(const QString& Error);

  TEditor* FEditor;
  THooks FHooks;
  QString FPath;
  TTextFormat FFormat;
};
