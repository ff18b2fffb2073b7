// Shared test helpers of the common procedures: a temporary current folder,
// scripted boxes, a stand-in hosting application and a fixed clock.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/data/applicationhote.h"
#include "common/data/globals.h"
#include "common/data/messages.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zdtest {

// A table written by the engine at stem + ".dbf" with its rows, then opened
// in a new work area (made current) with one tag per (name, key); closed
// again when ouvrir is false.
inline void tableDbf(const std::string& stem, const std::vector<xbase::FieldDef>& champs,
                     const std::vector<std::vector<xbase::Value>>& lignes,
                     const std::vector<std::pair<std::string, std::string>>& tags = {},
                     bool ouvrir = true) {
    xbase::Table::create(stem + ".dbf", champs);
    {
        auto t = xbase::Table::open(stem + ".dbf", false);
        for (const auto& l : lignes) t->appendRecord(l);
        t->close();
    }
    if (!ouvrir && tags.empty()) return;
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    o.select = true;
    xbase::workAreas().use(stem, o);
    for (const auto& [tag, cle] : tags) xbase::indexOn({tag, cle, "", false, false});
    if (!ouvrir) xbase::workAreas().close();
}

class HoteFactice : public zd::ApplicationHote {
  public:
    class Ini : public GestionIni {
      public:
        std::string getini(const std::string&, const std::string&, const std::string&) override {
            return {};
        }
        void writeini(const std::string&, const std::string&, const std::string&,
                      const std::string&) override {}
    };
    class MenuFactice : public Menu {
      public:
        void activew_actived() override {}
        void activew_deactived() override {}
    };
    std::string appname() const override { return "QUILVANA"; }
    std::string mois(int n) const override { return "Mois" + std::to_string(n); }
    GestionIni& pogestionini() override { return ini_; }
    Menu& omenu() override { return menu_; }
    void modifiermenugeneral(bool) override {}
    int propn_exist_module() const override { return modules_; }
    void setPropn_exist_module(int n) override { modules_ = n; }
    std::string qulicone() const override { return "k.ico"; }

  private:
    Ini ini_;
    MenuFactice menu_;
    int modules_ = 0;
};

class MessagesEnMemoire : public zd::SourceMessages {
  public:
    std::map<std::string, std::string> textes;
    std::optional<std::string> msglib(std::string_view code) override {
        auto it = textes.find(std::string(code));
        if (it == textes.end()) return std::nullopt;
        return it->second;
    }
};

// Runs each test in a fresh current folder with scripted boxes, the given
// message texts and the clock fixed at 05/03/2024 14:07:09.
class MessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd-msg-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        saved_ = zd::globals();
        scope_ = std::make_unique<plat::ui::ScopedBoxes>(boxes);
        textes = std::make_shared<MessagesEnMemoire>();
        zd::setSourceMessages(textes);
        zd::setHorlogeJournal([] {
            std::tm t{};
            t.tm_mday = 5;
            t.tm_mon = 2;
            t.tm_year = 124;
            t.tm_hour = 14;
            t.tm_min = 7;
            t.tm_sec = 9;
            return t;
        });
        auto& g = zd::globals();
        g.goappli = std::make_shared<HoteFactice>();
        g.gusername = "MARIE";
        g.gversion = " 5.2 ";
        g.grevision = "b";
    }

    void TearDown() override {
        zd::setSourceMessages(nullptr);
        zd::setBoiteProduit(nullptr);
        zd::setHorlogeJournal(nullptr);
        scope_.reset();
        zd::globals() = saved_;
        std::filesystem::current_path(previousDir_);
        std::filesystem::remove_all(dir_);
    }

    // The whole log, or "" when it does not exist.
    std::string journal() const {
        std::ifstream in(dir_ / zd::kJournalMessages, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static std::string entete() { return std::string(40, '-') + "\rLe 05/03/2024 \xe0 14:07:09\r"; }

    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    std::shared_ptr<MessagesEnMemoire> textes;

  private:
    std::filesystem::path dir_;
    std::filesystem::path previousDir_;
    zd::Globals saved_;
    std::unique_ptr<plat::ui::ScopedBoxes> scope_;
};

}  // namespace zdtest
