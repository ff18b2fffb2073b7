// One QApplication for the run (offscreen platform).
#include "tests/support/qt_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kQtEnv =
    ::testing::AddGlobalTestEnvironment(new zdtest::QtEnvironment("test_e2e_fenetres"));

}  // namespace
