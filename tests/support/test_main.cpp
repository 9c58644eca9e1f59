#include <gtest/gtest.h>
#include <QApplication>

#ifdef KORVEX_WINDOW_TESTS
#include "app/ApplicationSetup.h"
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KORVEX_WINDOW_TESTS
  // The window's tests set up the application as the program does.
  kx::prepareApplication();
#endif
  QApplication app(argc, argv);
#ifdef KORVEX_WINDOW_TESTS
  kx::applicationCreated();
#endif
  return RUN_ALL_TESTS();
}
