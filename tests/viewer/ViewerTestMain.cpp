#include <gtest/gtest.h>

#include <QApplication>

#include "raster/Channel.h"

// The windows need an application object; without a display they are drawn off screen.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication Application(argc, argv);
  return RUN_ALL_TESTS();
}
