#include "link/qt/event_loop_poster.h"

#include <memory>
#include <utility>

#include <QMetaObject>
#include <QObject>

namespace corvane {

PostToOwner EventLoopPoster() {
  // Lives on the calling thread; queued calls on it die with it.
  auto context = std::make_shared<QObject>();
  return [context](std::function<void()> task) {
    QMetaObject::invokeMethod(context.get(), std::move(task), Qt::QueuedConnection);
  };
}

}  // namespace corvane
