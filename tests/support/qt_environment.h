// One QApplication (offscreen platform) for a whole test executable, made
// when the run starts unless one exists and deleted when it ends:
//   [[maybe_unused]] ::testing::Environment* const kQtEnv =
//       ::testing::AddGlobalTestEnvironment(new zdtest::QtEnvironment("test_x"));
// or, where a fixture needs it first, application(): made on first use and
// kept to the end of the run.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <string>

namespace zdtest {

class QtEnvironment : public ::testing::Environment {
  public:
    explicit QtEnvironment(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        argv_[0] = name_.data();
        if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

  private:
    std::string name_;
    int argc_ = 1;  // QApplication keeps references to both
    char* argv_[2] = {nullptr, nullptr};
    QApplication* app_ = nullptr;
};

inline QApplication& application() {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    return *new QApplication(argc, argv);
}

}  // namespace zdtest
