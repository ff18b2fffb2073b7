// The folder cleaner and the extension extractor.
#include "shell/kit/fichiers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/winpath/winpath.h"

namespace {

namespace fs = std::filesystem;

TEST(Gdelrep, ErasesTheListedKindsAndTellsEachFile) {
    char tmpl[] = "/tmp/zd_gdelrep_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    for (const char* f : {"a.jpg", "B.GIF", "envoi.OK", "liste.txt", "plsbi.dbf", "note.ok.bak",
                          "photo.tra", "x.zip"})
        std::ofstream(dir / f) << "x";
    plat::winpath::mapper().addRoot("Q:", (dir / "..").string());
    const std::string d = "Q:\\" + dir.filename().string() + "\\";
    // Given without its final backslash, as with it.
    const auto lines = zd::gdelrep(d.substr(0, d.size() - 1), "*.*");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         d + "B.GIF - effacement", d + "a.jpg - effacement",
                         d + "envoi.OK - effacement", d + "liste.txt - effacement",
                         d + "note.ok.bak - non effac\xe9", d + "photo.tra - effacement",
                         d + "plsbi.dbf - non effac\xe9", d + "x.zip - effacement"}));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"note.ok.bak", "plsbi.dbf"}));
    // A mask matching nothing does nothing.
    EXPECT_TRUE(zd::gdelrep(d, "*.jpg").empty());
    EXPECT_EQ(zd::gdelrep(d, "PLSBI.*"),
              (std::vector<std::string>{d + "plsbi.dbf - non effac\xe9"}));
    fs::remove_all(dir);
}

TEST(Gjustext, TheTextAfterTheFirstDotOfTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"  c:\\photos\\maison.jpg ", "jpg"},
        {"c:/a.b/archive.tar.gz", "tar.gz"},
        {"d:\\dossier.x\\lisezmoi", "lisezmoi"},
        {"a/b\\c.d", "d"},
        {"", ""},
    };
    for (const auto& [name, ext] : cases) EXPECT_EQ(zd::gjustext(name), ext) << name;
}

}  // namespace
