/*
 * Checks EventLoopPoster. Tasks posted from another thread queue up and run later, in posting
 * order, on the thread that runs the Qt event loop. Tasks still queued when their poster is
 * destroyed never run.
 */
#include "link/qt/event_loop_poster.h"

#include <atomic>
#include <thread>
#include <vector>

#include <QtCore/qtestsupport_core.h>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(EventLoopPosterTest, TasksFromAnotherThreadRunLaterOnTheOwnersThreadInOrder) {
  auto post = EventLoopPoster();
  std::vector<int> ran;
  std::vector<QThread*> threads;
  std::thread reader([&] {
    for (int i = 0; i < 50; ++i) {
      post([&ran, &threads, i] {
        ran.push_back(i);
        threads.push_back(QThread::currentThread());
      });
    }
  });
  reader.join();
  EXPECT_TRUE(ran.empty()) << "a task ran before the event loop did";
  // qWaitFor runs the event loop until all 50 tasks have run, or gives up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 50; }));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i);
  for (QThread* thread : threads) EXPECT_EQ(thread, QThread::currentThread());
}

TEST(EventLoopPosterTest, TasksStillQueuedWhenThePosterGoesNeverRun) {
  std::atomic<int> ran = 0;
  {
    auto post = EventLoopPoster();
    // The task is posted, and the poster destroyed, before any event loop runs.
    std::thread reader([&] { post([&] { ++ran; }); });
    reader.join();
  }
  bool marker = false;
  auto later = EventLoopPoster();
  // A task through a fresh poster proves the loop ran; the first task still never did.
  later([&] { marker = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }));
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace corvane
