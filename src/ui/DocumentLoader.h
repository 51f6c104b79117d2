#pragma once

#include <QByteArray>
#include <QString>

class ILoader;
class QsciScintillaBase;

// A Scintilla document made for a large text away from the window's thread:
// asked of an editor on that thread, filled on a worker, and handed to an
// editor back on it (TEditor::ReplaceDocument). A document never handed
// over is freed with the loader, on whichever thread lets it go last; it
// belongs to no editor, so no thread is wrong for it.
class TDocumentLoader {
 public:
  // An empty document, made by Edit for a text of Size bytes; Error() says
  // why when Scintilla made none.
  TDocumentLoader(QsciScintillaBase* Edit, qsizetype Size, const QString& Path);
  ~TDocumentLoader();
  TDocumentLoader(const TDocumentLoader&) = delete;
  TDocumentLoader& operator=(const TDocumentLoader&) = delete;

  // On one thread at a time: puts Text into the document and lets it go.
  // False, with Error() set, when the document could not take it.
  bool Fill(QByteArray Text);
  // The document, for TEditor::ReplaceDocument, which takes its reference;
  // null when none was made or it has been taken.
  void* Take();
  const QString& Error() const { return FError; }

 private:
  ILoader* FLoader = nullptr;
  QString FPath;
  QString FError;
};
