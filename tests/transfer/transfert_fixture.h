// A prepared installation for the transfer tests: program folder with
// param.ini, data\ptrsfrt, tmpbrlph and pbralph, transfert\biens.txt and
// photos, the preparation-transfer log open, a fixed log clock and scripted
// boxes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/data/globals.h"
#include "export/export_fixture.h"
#include "export/photo.h"
#include "export/prtrlog.h"
#include "platform/secret/seal.h"
#include "platform/ui/scriptedboxes.h"
#include "shell/kit/pslog.h"
#include "transfer/pbraltr.h"

namespace transfertest {

using exporttest::B;
using exporttest::C;
using exporttest::L;
using exporttest::N;
using exporttest::Nb;
using exporttest::T;
using xbase::Value;

// A std::tm counts years from 1900 and months from 0, so tm_mon 2 is March. The weekday and the
// day of the year stay 0, as nothing here computes them.
inline std::tm heureFixe() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 14;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// One row of ptrsfrt in the order of its columns, except NUMANN, which comptes() fills with 0. The
// defaults give an active account with every text empty, so a test names just the leading fields
// it needs.
struct Compte {
    Compte(bool a = true, std::string ann = {}, std::string adh = {}, bool pem = false,
           std::string s = {}, std::string c = {}, std::string p = {}, bool pas = false)
        : actif(a),
          annonceur(std::move(ann)),
          adherent(std::move(adh)),
          pemrolan(pem),
          site(std::move(s)),
          compte(std::move(c)),
          passe(std::move(p)),
          passif(pas) {}
    bool actif;
    std::string annonceur;
    std::string adherent;
    bool pemrolan;
    std::string site;
    std::string compte;
    std::string passe;  // as stored
    bool passif;
};

// One photo row of tmpbrlph / pbralph.
inline std::vector<Value> photo(const std::string& numero, const std::string& pos,
                                const std::string& dest, const std::string& code,
                                double taille = 100) {
    // The values follow the columns of champsPhotos() one by one, so their order is that of the
    // table. The source and the agency are fixed, and the file name comes from the position: pos
    // "1" gives "p1.jpg".
    return {T("001"),
            T("AG1"),
            T(numero),
            T(pos),
            T("p" + pos + ".jpg"),
            T(dest),
            Value::dateYmd(2026, 3, 1),
            Nb(taille),
            Nb(2),
            T(code)};
}

class Installation : public exporttest::ProgramFolder {
  protected:
    // The base set-up runs first because dir, used from the next line on, belongs to it. The key
    // file is placed inside that folder, so sealing in a test does not use the key of the user
    // running it.
    void SetUp() override {
        ProgramFolder::SetUp();
        plat::secret::setKeyFile((dir / "config" / "comptes.key").string());
        zd::setLogClock(heureFixe);
        boxes = std::make_shared<plat::ui::ScriptedBoxes>();
        scoped = std::make_unique<plat::ui::ScopedBoxes>(boxes);
        // Without this each run would wait in real time between photos.
        options.pause = std::chrono::milliseconds(0);
        zd::globals().gctxftp_timeout = "5";
        zd::globals().gcpart = "Zelbor Diffusion";
        ini("");
    }
    // Undoes SetUp in reverse: the scripted boxes, the clock and the key file are given back
    // before the base class ends, so the next test does not inherit them.
    void TearDown() override {
        scoped.reset();
        zd::setLogClock({});
        plat::secret::setKeyFile({});
        ProgramFolder::TearDown();
    }

    // Writes param.ini and sets the matching global together, so that code reading either one sees
    // the same base folder. An empty simTr leaves the SimTr line out altogether, while BaseDir is
    // written even when empty.
    void ini(const std::string& simTr, const std::string& baseDir = "") {
        std::string text = "[SITE]\r\n";
        if (!simTr.empty()) text += "SimTr=" + simTr + "\r\n";
        text += "[FTP]\r\nBaseDir=" + baseDir + "\r\n";
        write(dir / "param.ini", text);
        zd::globals().gcbral_ftpbasedir = baseDir;
    }

    static void write(const std::filesystem::path& p, const std::string& bytes) {
        // The parent folders are made first, since an ofstream does not create them. Binary mode
        // keeps the "\r\n" and the code page bytes as given.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    // data\ptrsfrt opened under its alias, left on record `courant`.
    void comptes(const std::vector<Compte>& comptes, int64_t courant = 1, int largeurPasse = 100) {
        std::vector<std::vector<Value>> rows;
        for (const auto& c : comptes)
            rows.push_back({B(c.actif), T(c.annonceur), T(c.adherent), B(c.pemrolan), T(c.site),
                            T(c.compte), T(c.passe), Nb(0), B(c.passif)});
        data("ptrsfrt",
             {L("ACTIF"), C("ANNONCEUR", 30), C("ADHERENT", 20), L("PEMROLAN"), C("SITE", 60),
              C("COMPTE", 30), C("PASSE", largeurPasse), N("NUMANN", 5), L("FTP_MODE")},
             rows);
        xbase::UseOptions o;
        o.alias = "PTRSFRT";
        o.area = xbase::kFreeArea;
        // The table stays open in a free area under its alias after the call. With courant 0 or
        // less the record is left where opening put it; the default goes to the first account, so
        // an empty list needs courant 0.
        xbase::workAreas().use(windows(dir / "data" / "ptrsfrt.dbf"), o);
        if (courant > 0) xbase::workAreas().cursor("PTRSFRT").go(courant);
    }

    void photos(const std::vector<std::vector<Value>>& tmp,
                const std::vector<std::vector<Value>>& serveur) {
        // Both tables share the layout and the tag on dest, so a row made by photo() fits either
        // of them.
        data("tmpbrlph", zd::champsPhotos(), tmp, {{"dest", "dest"}});
        data("pbralph", zd::champsPhotos(), serveur, {{"dest", "dest"}});
    }

    void fichier(const std::string& rel, const std::string& content) { write(dir / rel, content); }

    // ASSERT_TRUE leaves this helper alone when the log cannot be opened; the calling test goes on
    // with the failure recorded.
    void ouvrirLog() { ASSERT_TRUE(zd::ouvrirPrTrLog((dir / "log").string(), heureFixe())); }
    std::string prtr() {
        // The log is closed before it is read, so its last lines are on disk. A test that wants to
        // log again must reopen it with ouvrirLog().
        zd::fermerPrTrLog(heureFixe());
        return read(dir / "log" / zd::nomPrTrLog(heureFixe()));
    }
    std::string pscomm() { return read(dir / "pscomm.log"); }

    // pbralph rows "dest/codemaj/taille", deleted rows hidden.
    std::vector<std::string> serveur() {
        std::vector<std::string> out;
        // Opened from the disk rather than through a work area, so no cursor of the code under
        // test is moved. Records count from 1, and the padding of the character fields is trimmed:
        // a row reads "p.jpg/A/100", the size cut to an integer.
        auto t = xbase::Table::open((dir / "data" / "pbralph.dbf").string());
        for (int64_t r = 1; r <= t->recordCount(); ++r) {
            t->go(r);
            if (t->deleted()) continue;
            out.push_back(std::string(xbase::trimRight(t->get("dest").str())) + "/" +
                          std::string(xbase::trimRight(t->get("codemaj").str())) + "/" +
                          std::to_string(int(t->get("taille").num())));
        }
        return out;
    }

    // Declared before scoped, so it is destroyed after it. The tests keep this pointer to script
    // the answers and read what was shown.
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes;
    std::unique_ptr<plat::ui::ScopedBoxes> scoped;
    // What the tests' runs of pbraltr are given: no pause between photos.
    zd::OptionsTransfert options;
};

}  // namespace transfertest
