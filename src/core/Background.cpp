/*
 * Runs Work on a global thread pool worker, then queues Done onto the application object's thread,
 * skipping Done if Context was destroyed. With no application, both run at once on the caller.
 */
#include "core/Background.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

void TBackground::Run(QObject* Context, std::function<void()> Work, std::function<void()> Done) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    Work();
    Done();
    return;
  }
  QThreadPool::globalInstance()->start(
      [app, Guard = QPointer<QObject>(Context), Work = std::move(Work), Done = std::move(Done)] {
        Work();
        QMetaObject::invokeMethod(
            app,
            [Guard, Done] {
              if (Guard) Done();
            },
            Qt::QueuedConnection);
      });
}

void TBackground::FreeLater(std::function<void()> Release) {
  if (!QCoreApplication::instance()) {
    Release();
    return;
  }
  QThreadPool::globalInstance()->start(std::move(Release));
}
