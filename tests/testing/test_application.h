#ifndef MV_TESTS_TESTING_TEST_APPLICATION_H_
#define MV_TESTS_TESTING_TEST_APPLICATION_H_

#include <QApplication>
#include <QCoreApplication>

namespace mv {

// The process's QApplication for window tests, made on first use on the
// platform QT_QPA_PLATFORM names (mv_tests runs every test with
// "offscreen"). It lives until the process ends: Qt allows one per process,
// and widgets of every test case need it.
inline QApplication& TestApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "mv_tests";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

}  // namespace mv

#endif  // MV_TESTS_TESTING_TEST_APPLICATION_H_
