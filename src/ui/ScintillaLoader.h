#pragma once

#include <cstddef>

// Scintilla's document loader, as SCI_CREATELOADER hands it out: a document
// no editor shows yet, filled from any one thread, then given to an editor
// with SCI_SETDOCPOINTER. QScintilla installs none of Scintilla's own
// headers, so the interface is declared here. It must match, slot for slot,
// ILoader of Scintilla 3.x (include/ILexer.h), which Debian 12's QScintilla
// 2.13 is built on: three virtual functions in this order, no SCI_METHOD
// calling convention off Windows, and Sci_Position a 64-bit ptrdiff_t there
// (its AddData passes the length on in a full register). A QScintilla built
// on another Scintilla must be checked against this again. The name too is
// Scintilla's, in the global namespace as there: a sanitizer that checks
// the type of the object behind each virtual call finds the library's
// document by the names of its bases.
class ILoader {
 public:
  // Drops the loader's reference; the last one frees the document.
  virtual int Release() = 0;
  // Appends Length bytes; SC_STATUS_OK, or SC_STATUS_BADALLOC when memory
  // ran out, or SC_STATUS_FAILURE.
  virtual int AddData(const char* Data, std::ptrdiff_t Length) = 0;
  // The document, for SCI_SETDOCPOINTER; the loader's reference goes with
  // it, to be dropped with SCI_RELEASEDOCUMENT once an editor holds its own.
  virtual void* ConvertToDocument() = 0;
};
