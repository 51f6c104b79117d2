#include "ui/TextLoad.h"

#include <algorithm>
#include <memory>

#include "core/Background.h"
#include "ui/DocumentLoader.h"
#include "ui/Editor.h"

namespace {
// QsciScintilla copies every inserted piece for its change signal, and once
// more into a QString for accessibility: a file inserted in one piece would
// cost three times its size on top of the editor's own copy. Pieces of a
// quarter megabyte, into room reserved at once, keep that small.
constexpr qsizetype kPiece = 256 * 1024;
// Reading and decoding is about half the work of a load, filling the
// document the other half.
constexpr int kReadPercent = 50;

// The start of the piece that ends at End: never inside a UTF-8 sequence nor
// between the CR and LF of one line end.
qsizetype PieceStart(const QByteArray& Text, qsizetype End) {
  qsizetype start = std::max<qsizetype>(0, End - kPiece);
  while (start > 0 && start < End - 1 &&
         ((uchar(Text[start]) & 0xC0) == 0x80 || (Text[start] == '\n' && Text[start - 1] == '\r')))
    ++start;
  return start;
}
}  // namespace

TTextLoad::TTextLoad(TEditor* Editor, int Fd, const QString& Path, THooks Hooks)
    : FEditor(Editor), FHooks(std::move(Hooks)), FPath(Path) {
  FEditor->Hold(true);
  if (FHooks.Progress) FHooks.Progress(0);
  TTextFileWorker::Load(Fd, Path, this,
                        [this](TTextFileWorker::TLoaded& Loaded) { Decoded(Loaded); });
}

void TTextLoad::Begin(QsciScintilla* Edit, qsizetype Size) {
  // Loading is no edit: nothing to undo, and no undo copy of the file.
  Edit->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
  Edit->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
  Edit->SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(Size + 1));
}

// For accessibility QsciScintilla turns the position of every insertion
// into a character count from the start, so appending piece after piece
// would count through the whole text again each time; at the start there is
// nothing to count. By length, as the text may hold NUL bytes.
void TTextLoad::Insert(QsciScintilla* Edit, const QByteArray& Text) {
  for (qsizetype end = Text.size(); end > 0;) {
    const qsizetype start = PieceStart(Text, end);
    Edit->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, 0UL);
    Edit->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, 0UL);
    Edit->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                        static_cast<unsigned long>(end - start), Text.constData() + start);
    end = start;
  }
}

void TTextLoad::End(QsciScintilla* Edit) {
  Edit->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  Edit->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
  Edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
  Edit->setModified(false);
}

// The text goes to the worker and is freed there once it is in the document.
void TTextLoad::Decoded(TTextFileWorker::TLoaded& Loaded) {
  if (!Loaded.Error.isEmpty()) return Fail(Loaded.Error);
  FFormat = Loaded.Format;
  auto loader = std::make_shared<TDocumentLoader>(FEditor, Loaded.Utf8.size(), FPath);
  if (!loader->Error().isEmpty()) return Fail(loader->Error());
  if (FHooks.Progress) FHooks.Progress(kReadPercent);
  TBackground::Run(
      this, [loader, text = std::move(Loaded.Utf8)]() mutable { loader->Fill(std::move(text)); },
      [this, loader] { Built(*loader); });
}

void TTextLoad::Built(TDocumentLoader& Loader) {
  void* document = Loader.Take();
  if (!document) return Fail(Loader.Error());
  FEditor->ReplaceDocument(document);
  End(FEditor);
  FEditor->Hold(false);
  if (FHooks.Done) FHooks.Done(FFormat);
}

void TTextLoad::Fail(const QString& Error) {
  FEditor->Hold(false);
  if (FHooks.Failed) FHooks.Failed(Error);
}
