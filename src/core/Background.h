#pragma once

#include <QObject>
#include <functional>
#include <memory>

// Work the window must not wait for: it runs on a worker of the global
// thread pool, and what came of it is taken on the application's main
// thread, and only while Context lives. Without an application (a tool or a
// test with no event loop) the work is done at once, on the calling thread.
class TBackground {
 public:
  // Work on a worker, then Done on the main thread unless Context is gone by
  // then. Work must not touch anything Context's owner may free meanwhile:
  // what it works on is best handed to it and back (see TListOperation).
  static void Run(QObject* Context, std::function<void()> Work, std::function<void()> Done);

  // Frees Object on a worker: freeing a large structure walks all of it,
  // which is time the window would stand still. Object must share nothing
  // that is not safe to release from another thread (Qt's implicitly shared
  // values are).
  template <class T>
  static void Free(std::unique_ptr<T> Object) {
    if (!Object) return;
    std::shared_ptr<T> shared(std::move(Object));
    FreeLater([shared]() mutable { shared.reset(); });
  }

 private:
  static void FreeLater(std::function<void()> Release);
};
