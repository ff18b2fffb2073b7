// One QApplication for the whole test run (offscreen platform): the PDF
// writer needs its fonts.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/qt_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kQtEnv =
    ::testing::AddGlobalTestEnvironment(new zdtest::QtEnvironment("test_common_connectors"));

}  // namespace
