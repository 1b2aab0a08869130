// GoogleTest entry for the command line's tests: the commands run their own
// event loops, which need a QCoreApplication (and nothing of the GUI).
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
