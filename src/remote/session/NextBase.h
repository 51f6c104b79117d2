#pragma once

#include <QObject>
#include <QString>
#include <memory>

// The bytes a save sends are the next save's backup once the server holds
// them. They are copied into a private file beside the page's folder on a
// worker while the upload runs, as their digest is made, so a large text
// costs the person no wait after the upload; the copy takes the base's name
// only once the save has landed. A landed save makes the old base wrong at
// once, so it goes then, whether or not the copy is done; a failed save
// leaves the base as it was.
class TNextBase {
 public:
  // Copies From, the save's local copy, for the base at Base; Context ends
  // the work's report with its owner.
  static std::shared_ptr<TNextBase> Start(const QString& From, const QString& Base,
                                          QObject* Context);
  void Landed();
  void Failed();
  // The name of the copy while it is made, beside Base.
  static QString PendingFor(const QString& Base) { return Base + ".sending"; }

 private:
  TNextBase(const QString& Base) : FBase(Base), FPending(PendingFor(Base)) {}
  void Settle();

  QString FBase;
  QString FPending;
  bool FCopied = false;
  bool FCopyOk = false;
  bool FLanded = false;
  bool FFailed = false;
};
