// Test set-up for the SQL access classes: a scripted driver below goSQL,
// scripted message boxes, a temporary current folder, a fixed workstation
// name and clocks that the test controls.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "platform/odbc/fake_driver.h"
#include "platform/ui/scriptedboxes.h"

namespace testpeer {

class SqlFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_sql_XXXXXX";
        dir = mkdtemp(tmpl);
        saved = zd::sqlEnvironment();
        auto& env = zd::sqlEnvironment();
        env.workstation = [] { return std::string("POSTE1 # agent"); };
        env.currentFolder = [this] { return dir; };
        env.now = [] {
            std::tm t{};
            t.tm_year = 2026 - 1900;
            t.tm_mon = 11;
            t.tm_mday = 6;
            t.tm_hour = 9;
            t.tm_min = 5;
            t.tm_sec = 7;
            return t;
        };
        env.monotonicSeconds = [this] { return clock; };
        env.callChain = [] { return std::vector<std::string>{"braluweb", "pentree"}; };
        zd::setSqlDriver(&driver);
        driver.onExecute = [this] { clock += stepPerStatement; };
        boxes = std::make_shared<plat::ui::ScriptedBoxes>();
        scoped = std::make_unique<plat::ui::ScopedBoxes>(boxes);
        savedSql = zd::globals().gcsql;
        savedDossier = zd::globals().gcdossier;
        savedFolio = zd::globals().gcfolio;
        s.serveur = "SRV01";
        s.user = "agent";
        s.mdp = "s3cret";
        s.base = "DORSEMI";
    }
    void TearDown() override {
        zd::sqlCursors().closeAll();
        scoped.reset();
        zd::setSqlDriver(nullptr);
        zd::sqlEnvironment() = saved;
        zd::globals().gcsql = savedSql;
        zd::globals().gcdossier = savedDossier;
        zd::globals().gcfolio = savedFolio;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string readFile(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
    void touch(const std::string& name) const { std::ofstream(dir / name) << ""; }

    std::filesystem::path dir;
    double clock = 100.0;
    double stepPerStatement = 0.0;
    FakeDriver driver;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes;
    std::unique_ptr<plat::ui::ScopedBoxes> scoped;
    zd::SqlEnvironment saved;
    std::string savedSql, savedDossier, savedFolio;
    zd::sql s;
};

}  // namespace testpeer
