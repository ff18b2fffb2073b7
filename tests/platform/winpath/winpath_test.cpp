#include "platform/winpath/winpath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/text/cp1252.h"

namespace fs = std::filesystem;
using namespace plat::winpath;
using plat::text::cp;

namespace {

class WinPath : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_winpath_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "agence" / "DATA");
        fs::create_directories(dir / "agence" / "Photos" / "Lot1");
        fs::create_directories(dir / "partage" / "Export");
        touch(dir / "agence" / "DATA" / "EBIEN.DBF");
        touch(dir / "agence" / "DATA" / "ebien.cdx");
        touch(dir / "agence" / "DATA" / "Dup.txt");
        touch(dir / "agence" / "DATA" / "DUP.TXT");
        touch(dir / "agence" / "DATA" / "dup.txt");
        touch(dir / "agence" / "DATA" / plat::text::toUtf8(cp("Données.ini")));
        m.addRoot("C:", (dir / "agence").string());
        m.addRoot("\\\\SERVEUR\\Partage", (dir / "partage").string());
        m.setStartFolder("C:\\DATA\\");
    }
    void TearDown() override { fs::remove_all(dir); }
    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
    // Puts the folder's mtime in the past, so that its listing is old enough
    // to be kept.
    static void backdate(const fs::path& p, time_t when = 1577836800) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
    }
    std::string host(const std::string& rel) const { return (dir / rel).string(); }

    fs::path dir;
    Mapper m;
};

TEST_F(WinPath, MapsDrivesSharesAndRelativePaths) {
    struct Case {
        const char* windows;
        std::string host;
    };
    const Case cases[] = {
        {"C:\\DATA\\EBIEN.DBF", host("agence/DATA/EBIEN.DBF")},
        {"c:/data/ebien.dbf", host("agence/DATA/EBIEN.DBF")},
        {"C:\\data\\EBIEN.CDX", host("agence/DATA/ebien.cdx")},
        {"C:\\photos\\LOT1\\", host("agence/Photos/Lot1/")},
        {"C:\\photos\\lot1", host("agence/Photos/Lot1")},
        {"C:\\", host("agence/")},
        {"C:", host("agence/")},
        {"\\\\serveur\\partage\\export\\a.txt", host("partage/Export/a.txt")},
        {"ebien.dbf", host("agence/DATA/EBIEN.DBF")},
        {"..\\Photos\\.\\lot1\\", host("agence/Photos/Lot1/")},
        {"\\photos", host("agence/Photos")},
        {"C:\\DATA\\..\\DATA\\ebien.dbf", host("agence/DATA/EBIEN.DBF")},
        // Missing components keep their spelling, below a matched folder too.
        {"C:\\data\\Nouveau\\Sous\\f.TXT", host("agence/DATA/Nouveau/Sous/f.TXT")},
        {"Z:\\tmp\\x", "/tmp/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(m.toHost(c.windows), c.host) << c.windows;
}

TEST_F(WinPath, ExactSpellingWinsAmongCaseVariants) {
    EXPECT_EQ(m.toHost("C:\\DATA\\DUP.TXT"), host("agence/DATA/DUP.TXT"));
    EXPECT_EQ(m.toHost("C:\\DATA\\dup.txt"), host("agence/DATA/dup.txt"));
    // No exact one: the choice is stable (lowest name).
    EXPECT_EQ(m.toHost("C:\\DATA\\dUP.txt"), host("agence/DATA/DUP.TXT"));
}

TEST_F(WinPath, AccentedNamesMatchInAnyCase) {
    EXPECT_EQ(m.toHost(cp("C:\\DATA\\DONNÉES.INI")),
              host(plat::text::toUtf8(cp("agence/DATA/Données.ini"))));
}

TEST_F(WinPath, RefusesToClimbAboveTheRootAndUnknownRoots) {
    struct Case {
        const char* windows;
        PathError::Code code;
    };
    const Case cases[] = {
        {"C:\\..\\etc\\passwd", PathError::Code::AboveRoot},
        {"..\\..\\x", PathError::Code::AboveRoot},
        {"\\\\SERVEUR\\partage\\..\\autre", PathError::Code::AboveRoot},
        {"D:\\x", PathError::Code::UnknownRoot},
        {"\\\\AUTRE\\partage\\x", PathError::Code::UnknownRoot},
        {"  ", PathError::Code::Empty},
    };
    for (const auto& c : cases) {
        try {
            m.toHost(c.windows);
            ADD_FAILURE() << c.windows;
        } catch (const PathError& e) {
            EXPECT_EQ(e.code(), c.code) << c.windows;
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        EXPECT_FALSE(m.tryToHost(c.windows)) << c.windows;
    }
}

TEST_F(WinPath, NormalizeKeepsWindowsFormAndTrailingBackslash) {
    EXPECT_EQ(m.normalize("stru\\"), "C:\\DATA\\stru\\");
    EXPECT_EQ(m.normalize("c:/A/./B/../C"), "C:\\A\\C");
    EXPECT_EQ(m.normalize("\\\\SERVEUR\\partage\\x\\"), "\\\\SERVEUR\\partage\\x\\");
    EXPECT_EQ(m.normalize("D:rel"), "D:\\rel");
}

TEST_F(WinPath, ReverseMappingGivesTheWindowsForm) {
    EXPECT_EQ(m.fromHost(host("agence/DATA/EBIEN.DBF")), "C:\\DATA\\EBIEN.DBF");
    EXPECT_EQ(m.fromHost(host("agence/Photos/")), "C:\\Photos\\");
    EXPECT_EQ(m.fromHost(host("agence")), "C:\\");
    EXPECT_EQ(m.fromHost(host("partage/Export/a.txt")), "\\\\SERVEUR\\Partage\\Export\\a.txt");
    // A sibling whose name only begins like a root is not under it.
    std::string sibling = "Z:" + host("agence2/x");
    std::replace(sibling.begin(), sibling.end(), '/', '\\');
    EXPECT_EQ(m.fromHost(host("agence2/x")), sibling);
    EXPECT_EQ(m.fromHost(host(plat::text::toUtf8(cp("agence/DATA/Données.ini")))),
              cp("C:\\DATA\\Données.ini"));
    // Round trip through the host form.
    EXPECT_EQ(m.fromHost(m.toHost("c:\\photos\\lot1\\")), "C:\\Photos\\Lot1\\");
}

TEST_F(WinPath, MapFileIsReadFromTheStartFolder) {
    const fs::path start = dir / "agence" / "DATA";
    std::ofstream(start / kMapFileName)
        << "; lecteurs de l'agence\r\n[lecteurs]\r\nC:=..\r\n"
        << "\\\\SERVEUR\\partage = " << (dir / "partage").string() << "\r\n\r\n";
    Mapper fresh;
    fresh.startIn(start.string());
    EXPECT_EQ(fresh.startFolder(), "C:\\DATA\\");
    EXPECT_EQ(fresh.toHost("ebien.dbf"), host("agence/DATA/EBIEN.DBF"));
    EXPECT_EQ(fresh.toHost("\\\\serveur\\PARTAGE\\export"), host("partage/Export"));

    std::ofstream(start / "mauvais.ini") << "C:=/x\r\nligne sans egal\r\n";
    try {
        fresh.loadMapFile((start / "mauvais.ini").string());
        ADD_FAILURE();
    } catch (const PathError& e) {
        EXPECT_EQ(e.code(), PathError::Code::BadMapLine);
        EXPECT_NE(std::string(e.what()).find("Ligne 2"), std::string::npos);
    }
}

TEST_F(WinPath, StartFolderWithoutMapFileFallsBackToZ) {
    Mapper fresh;
    fresh.startIn((dir / "partage").string());
    std::string expected = "Z:" + (dir / "partage").string() + "/";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(fresh.startFolder(), expected);
    EXPECT_EQ(fresh.toHost("export\\b"), host("partage/Export/b"));
}

TEST(WinPathText, FileNameHelpers) {
    struct Case {
        const char* path;
        const char* fname;
        const char* stem;
        const char* ext;
        const char* justpath;
    };
    const Case cases[] = {
        {"C:\\A\\B\\photo.jpg", "photo.jpg", "photo", "jpg", "C:\\A\\B"},
        {"C:\\A\\arch.tar.gz", "arch.tar.gz", "arch.tar", "gz", "C:\\A"},
        {"C:\\b.txt", "b.txt", "b", "txt", "C:\\"},
        {"C:b.txt", "b.txt", "b", "txt", "C:"},
        {"nom", "nom", "nom", "", ""},
        {"C:\\A\\", "", "", "", "C:\\A"},
        {"\\\\SRV\\part\\f.OK", "f.OK", "f", "OK", "\\\\SRV\\part"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(justFName(c.path), c.fname) << c.path;
        EXPECT_EQ(justStem(c.path), c.stem) << c.path;
        EXPECT_EQ(justExt(c.path), c.ext) << c.path;
        EXPECT_EQ(justPath(c.path), c.justpath) << c.path;
    }
    EXPECT_EQ(addBs("C:\\A"), "C:\\A\\");
    EXPECT_EQ(addBs("C:\\A\\"), "C:\\A\\");
    EXPECT_EQ(addBs(""), "");
    EXPECT_EQ(join("C:\\A", "\\b.dbf"), "C:\\A\\b.dbf");
    EXPECT_EQ(join("C:\\A\\", "data\\b.dbf"), "C:\\A\\data\\b.dbf");
    EXPECT_EQ(parentFolder("C:\\A\\B\\"), "C:\\A\\");
    EXPECT_EQ(parentFolder("C:\\A\\B"), "C:\\A\\");
    EXPECT_EQ(parentFolder("C:\\A"), "C:\\");
    EXPECT_TRUE(isAbsolute("c:\\x"));
    EXPECT_TRUE(isAbsolute("\\\\s\\p"));
    EXPECT_FALSE(isAbsolute("data\\x"));
    EXPECT_FALSE(isAbsolute("C:x"));
}

TEST_F(WinPath, ExistsAndMakeFolderGoThroughTheProcessMapper) {
    mapper().addRoot("Q:", (dir / "agence").string());
    EXPECT_TRUE(fileExists("Q:\\data\\ebien.dbf"));
    EXPECT_FALSE(fileExists("Q:\\data"));
    EXPECT_TRUE(folderExists("Q:\\DATA\\"));
    EXPECT_FALSE(folderExists("Q:\\..\\x"));
    EXPECT_TRUE(makeFolder("Q:\\data\\Neuf\\Sous\\"));
    EXPECT_TRUE(fs::is_directory(dir / "agence" / "DATA" / "Neuf" / "Sous"));
    EXPECT_FALSE(makeFolder("Y:\\x"));
}

TEST_F(WinPath, PathSpelledAsOnDiskReadsNoFolder) {
    EXPECT_EQ(m.toHost("C:\\DATA\\EBIEN.DBF"), host("agence/DATA/EBIEN.DBF"));
    EXPECT_EQ(m.toHost("C:\\Photos\\Lot1\\"), host("agence/Photos/Lot1/"));
    EXPECT_EQ(m.folderReadings(), 0u);
}

TEST_F(WinPath, UnchangedFolderIsReadOnce) {
    backdate(dir / "agence");
    backdate(dir / "agence" / "DATA");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.toHost("c:\\data\\EBIEN.cdx"), host("agence/DATA/ebien.cdx"));
        EXPECT_EQ(m.toHost("c:\\data\\dUP.txt"), host("agence/DATA/DUP.TXT"));
        EXPECT_EQ(m.toHost("c:\\data\\dup.txt"), host("agence/DATA/dup.txt"));
    }
    EXPECT_EQ(m.folderReadings(), 2u);  // C:\ and C:\DATA
}

TEST_F(WinPath, ChangesInACachedFolderAreSeen) {
    const fs::path cache = dir / "agence" / "Cache";
    fs::create_directories(cache);
    touch(cache / "Fiche.DBF");
    touch(cache / "Garde.txt");
    const auto settle = [&] {
        backdate(dir / "agence");
        backdate(cache);
        // Warm the cache with a lookup that must go through the listing.
        EXPECT_EQ(m.toHost("c:\\cache\\GARDE.TXT"), host("agence/Cache/Garde.txt"));
        const auto readings = m.folderReadings();
        EXPECT_EQ(m.toHost("c:\\cache\\GARDE.TXT"), host("agence/Cache/Garde.txt"));
        EXPECT_EQ(m.folderReadings(), readings);  // kept
    };

    settle();
    EXPECT_EQ(m.toHost("c:\\cache\\fiche.dbf"), host("agence/Cache/Fiche.DBF"));
    touch(cache / "NOUVEAU.dbf");
    EXPECT_EQ(m.toHost("c:\\cache\\nouveau.DBF"), host("agence/Cache/NOUVEAU.dbf"));

    settle();
    fs::rename(cache / "Fiche.DBF", cache / "Bien.DBF");
    EXPECT_EQ(m.toHost("c:\\cache\\bien.dbf"), host("agence/Cache/Bien.DBF"));
    EXPECT_EQ(m.toHost("c:\\cache\\fiche.dbf"), host("agence/Cache/fiche.dbf"));

    settle();
    fs::remove(cache / "NOUVEAU.dbf");
    EXPECT_EQ(m.toHost("c:\\cache\\nouveau.DBF"), host("agence/Cache/nouveau.DBF"));

    // A name added with another case next to an exact one: the exact
    // spelling still wins, the new one is found under its own case only.
    settle();
    touch(cache / "garde.TXT");
    EXPECT_EQ(m.toHost("c:\\cache\\Garde.txt"), host("agence/Cache/Garde.txt"));
    EXPECT_EQ(m.toHost("c:\\cache\\garde.TXT"), host("agence/Cache/garde.TXT"));

    // A folder removed and made again under the same name with new content.
    settle();
    fs::remove_all(cache);
    fs::create_directories(cache);
    touch(cache / "Autre.dbf");
    backdate(cache);
    EXPECT_EQ(m.toHost("c:\\cache\\GARDE.TXT"), host("agence/Cache/GARDE.TXT"));
    EXPECT_EQ(m.toHost("c:\\cache\\autre.DBF"), host("agence/Cache/Autre.dbf"));
}

TEST_F(WinPath, ChangeThatLeavesTheMtimeAsItWasIsSeen) {
    // Two changes in the same timestamp tick, or a tool that puts the
    // folder's time back, leave the mtime unchanged.
    const fs::path tick = dir / "agence" / "Tick";
    fs::create_directories(tick);
    backdate(dir / "agence");
    backdate(tick);
    EXPECT_EQ(m.toHost("c:\\tick\\a.txt"), host("agence/Tick/a.txt"));
    touch(tick / "A.TXT");
    backdate(tick);
    EXPECT_EQ(m.toHost("c:\\tick\\a.txt"), host("agence/Tick/A.TXT"));
    fs::rename(tick / "A.TXT", tick / "B.TXT");
    backdate(tick);
    EXPECT_EQ(m.toHost("c:\\tick\\a.txt"), host("agence/Tick/a.txt"));
    EXPECT_EQ(m.toHost("c:\\tick\\b.txt"), host("agence/Tick/B.TXT"));
}

TEST_F(WinPath, RecentlyChangedFolderIsReadAgain) {
    // The folder was just made: its listing may miss a change made in the
    // same tick, so it is not kept.
    fs::create_directories(dir / "agence" / "Recent");
    backdate(dir / "agence");
    m.toHost("c:\\recent\\x");
    const auto readings = m.folderReadings();
    m.toHost("c:\\recent\\x");
    EXPECT_EQ(m.folderReadings(), readings + 1);  // C:\ kept, Recent read again
}

TEST_F(WinPath, CacheFollowsTheMapAndStaysBounded) {
    fs::create_directories(dir / "autre" / "Data");
    touch(dir / "autre" / "Data" / "Ebien.dbf");
    backdate(dir / "agence");
    backdate(dir / "agence" / "DATA");
    backdate(dir / "autre");
    backdate(dir / "autre" / "Data");
    EXPECT_EQ(m.toHost("C:\\data\\ebien.dbf"), host("agence/DATA/EBIEN.DBF"));
    m.addRoot("C:", (dir / "autre").string());
    EXPECT_EQ(m.toHost("C:\\data\\ebien.dbf"), host("autre/Data/Ebien.dbf"));
    m.addRoot("C:", (dir / "agence").string());

    // Hundreds of other folders push the first ones out.
    const fs::path many = dir / "many";
    for (int i = 0; i < 600; ++i) {
        fs::create_directories(many / ("D" + std::to_string(i)));
        backdate(many / ("D" + std::to_string(i)));
    }
    m.addRoot("M:", many.string());
    for (int i = 0; i < 600; ++i) m.toHost("M:\\d" + std::to_string(i) + "\\x");
    const auto readings = m.folderReadings();
    EXPECT_EQ(m.toHost("C:\\data\\ebien.dbf"), host("agence/DATA/EBIEN.DBF"));
    EXPECT_GT(m.folderReadings(), readings);
}

}  // namespace

// What the error handler shows: 202 for a path it refuses, the map file for
// a line it cannot read.
TEST_F(WinPath, ErrorsCarryTheHandlersNumberAndTheMapFile) {
    for (const char* windows : {"C:\\..\\x", "D:\\x", " "}) {
        try {
            m.toHost(windows);
            ADD_FAILURE() << windows;
        } catch (const plat::Error& e) {
            EXPECT_EQ(e.number(), plat::kInvalidPath) << windows;
        }
    }
    const std::string map = host("mauvais.ini");
    std::ofstream(map) << "C:\r\n";
    try {
        m.loadMapFile(map);
        ADD_FAILURE();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.number(), plat::kUnnumbered);
        EXPECT_EQ(e.file(), map);
    }
}
