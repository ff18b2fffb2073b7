/*
 * Exercises the ZIP layer by building archives in a temporary folder, reopening them and comparing
 * what comes out with what went in. Archives that the layer's own calls cannot produce, such as
 * ones with symbolic links, folder entries or a flipped byte, are finished with libzip or by
 * editing the raw bytes. Each archive is closed before it is reopened by its path. For refused
 * entries the tests also check that the output folder was not even created.
 */
#include "platform/image/zip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using plat::image::ZipArchive;
using plat::image::ZipError;

namespace {

class ZipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd-zip-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void writeBytes(const std::string& file, const std::string& data) {
        std::ofstream(file, std::ios::binary) << data;
    }
    // An archive of two files, one of them in a folder of the archive.
    std::string makeArchive() {
        // 18 bytes in all, two lines of nine with their CR LF; the listing test relies on that
        // size.
        writeBytes(path("biens.txt"), "001|A|1\r\n002|B|2\r\n");
        std::string photo;
        // The period of 251 does not divide a power of two, so blocks of a usual buffer size that
        // were swapped or repeated would show.
        for (int i = 0; i < 100000; ++i) photo += char(i % 251);
        writeBytes(path("photo.jpg"), photo);
        auto z = ZipArchive::create(path("envoi.zip"));
        // Without a second argument the entry takes the file's bare name, "biens.txt", and not its
        // full path.
        z.addFile(path("biens.txt"));
        z.addFile(path("photo.jpg"), "photo/ADH@1@1.JPG");
        z.close();
        return path("envoi.zip");
    }
    // Runs f and checks the code of the ZipError it must throw. An exception of another type is
    // not caught here and fails the test by itself.
    static void expectCode(const std::function<void()>& f, ZipError::Code code) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const ZipError& e) {
            EXPECT_EQ(e.code(), code) << e.what();
        }
    }

    fs::path dir_;
};

TEST_F(ZipTest, CreateListReadAndExtract) {
    std::string zip = makeArchive();
    auto z = ZipArchive::open(zip);
    auto list = z.entries();
    ASSERT_EQ(list.size(), 2u);
    // Entries are expected in the order in which they were added.
    EXPECT_EQ(list[0].name, "biens.txt");
    EXPECT_EQ(list[0].size, 18u);
    EXPECT_EQ(list[1].name, "photo/ADH@1@1.JPG");
    EXPECT_EQ(list[1].size, 100000u);
    EXPECT_EQ(z.read("biens.txt"), bytes(path("biens.txt")));

    // Neither "out" nor "out/photo" exists yet, so the extraction has to make both.
    z.extractAll(path("out"));
    EXPECT_EQ(bytes(path("out/biens.txt")), bytes(path("biens.txt")));
    EXPECT_EQ(bytes(path("out/photo/ADH@1@1.JPG")), bytes(path("photo.jpg")));
    expectCode([&] { z.read("absent.txt"); }, ZipError::Code::EntryMissing);
}

TEST_F(ZipTest, AddingToAnArchiveAndReplacingOne) {
    std::string zip = makeArchive();
    writeBytes(path("more.txt"), "more");
    {
        auto z = ZipArchive::openOrCreate(zip);
        z.addFile(path("more.txt"));
        z.addFile(path("more.txt"), "biens.txt");  // same name: replaced
        z.close();
    }
    auto z = ZipArchive::open(zip);
    // Two entries from before plus more.txt; the second addFile took over an existing name and
    // adds nothing to the count.
    EXPECT_EQ(z.entries().size(), 3u);
    EXPECT_EQ(z.read("biens.txt"), "more");

    auto fresh = ZipArchive::create(zip);  // a new archive over the old one
    fresh.addFile(path("more.txt"));
    fresh.close();
    EXPECT_EQ(ZipArchive::open(zip).entries().size(), 1u);
}

TEST_F(ZipTest, DamagedArchivesFailCleanly) {
    std::string good = bytes(makeArchive());
    writeBytes(path("text.zip"), "PK but nothing else");
    // A ZIP keeps its directory at the end, so the first half has entry data but no list of
    // entries.
    writeBytes(path("cut.zip"), good.substr(0, good.size() / 2));
    expectCode([&] { ZipArchive::open(path("text.zip")); }, ZipError::Code::OpenFailed);
    expectCode([&] { ZipArchive::open(path("cut.zip")); }, ZipError::Code::OpenFailed);
    expectCode([&] { ZipArchive::open(path("absent.zip")); }, ZipError::Code::OpenFailed);

    // Damaged data inside a sound directory: the checksum gives it away,
    // and nothing of that entry is written out.
    std::string bad = good;
    size_t at = bad.find("001|A|1");
    ASSERT_NE(at, std::string::npos);  // short text is stored, not deflated
    // One digit for another keeps every length and offset valid: 001 becomes 901 and only the
    // checksum no longer fits. That is why opening the archive still succeeds.
    bad[at] = '9';
    writeBytes(path("bad.zip"), bad);
    auto z = ZipArchive::open(path("bad.zip"));
    expectCode([&] { z.read("biens.txt"); }, ZipError::Code::ReadFailed);
    expectCode([&] { z.extractAll(path("out")); }, ZipError::Code::ReadFailed);
    // Neither the final name nor the ".part" name may remain after the failed checksum.
    EXPECT_FALSE(fs::exists(path("out/biens.txt")));
    EXPECT_FALSE(fs::exists(path("out/biens.txt.part")));
}

TEST_F(ZipTest, EntriesClimbingOutOfTheFolderAreRefused) {
    writeBytes(path("a.txt"), "a");
    // One name climbs directly, one goes down a level before climbing two, and one is absolute.
    for (const char* name : {"../evil.txt", "sub/../../evil.txt", "/tmp/evil.txt"}) {
        SCOPED_TRACE(name);
        auto z = ZipArchive::create(path("evil.zip"));
        z.addFile(path("a.txt"), "good.txt");
        // The good entry comes first, so the check on "out" below fails if names are examined only
        // as their turn to be written comes.
        z.addFile(path("a.txt"), name);
        z.close();
        // Extracting one level down, into out/x, makes both climbing names resolve to
        // out/evil.txt, still within the test's folder and covered by the check on "out".
        expectCode([&] { ZipArchive::open(path("evil.zip")).extractAll(path("out/x")); },
                   ZipError::Code::UnsafeEntry);
        EXPECT_FALSE(fs::exists(path("out")));  // refused before anything was written
    }
}

// A folder the archive itself blocks, or a failure of the file system,
// comes out as the layer's own error, never as a file-system exception.
TEST_F(ZipTest, FileSystemFailuresAreZipErrors) {
    writeBytes(path("a.txt"), "a");
    struct Case {
        const char* what;
        std::vector<std::string> names;
    } cases[] = {
        {"a file, then a file under it", {"d", "d/x.txt"}},
        {"a file, then a folder of its name", {"d", "d/"}},
        {"a file under a folder, then a file of the folder's name", {"d/x.txt", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leftovers of the previous case could block the extraction for the wrong reason.
        fs::remove_all(path("out"));
        auto z = ZipArchive::create(path("bloque.zip"));
        for (const auto& n : c.names) {
            // addFile stores files, so a name ending in a slash is left for libzip, which adds it
            // after the archive is closed.
            if (n.back() == '/') continue;
            z.addFile(path("a.txt"), n);
        }
        z.close();
        if (c.names.back().back() == '/') {
            zip_t* za = zip_open(path("bloque.zip").c_str(), 0, nullptr);
            ASSERT_NE(za, nullptr);
            // zip_dir_add appends the slash itself, giving "d/", a name distinct from the file
            // entry "d" and placed after it.
            ASSERT_GE(zip_dir_add(za, "d", 0), 0);
            ASSERT_EQ(zip_close(za), 0);
        }
        expectCode([&] { ZipArchive::open(path("bloque.zip")).extractAll(path("out")); },
                   ZipError::Code::WriteFailed);
    }
    // A target folder that cannot be made at all.
    expectCode([&] { ZipArchive::open(path("bloque.zip")).extractAll(path("a.txt/sub")); },
               ZipError::Code::WriteFailed);
}

// An entry stored as a symbolic link is refused before anything is written:
// a later entry written through it could land anywhere.
TEST_F(ZipTest, LinkEntriesAreRefused) {
    // For a link entry the stored content is the path it points to, so this one would lead to
    // /etc.
    writeBytes(path("cible.txt"), "/etc");
    {
        auto z = ZipArchive::create(path("lien.zip"));
        z.addFile(path("cible.txt"), "bon.txt");
        z.addFile(path("cible.txt"), "lien");
        z.close();
    }
    zip_t* za = zip_open(path("lien.zip").c_str(), 0, nullptr);
    ASSERT_NE(za, nullptr);
    zip_int64_t i = zip_name_locate(za, "lien", 0);
    ASSERT_GE(i, 0);
    // The Unix file mode sits in the upper 16 bits of the external attributes. S_IFLNK | 0777 is
    // 0xA1FF, so the value becomes 0xA1FF0000, and the Unix system code tells readers to take it
    // as a mode.
    ASSERT_EQ(zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                               zip_uint32_t(S_IFLNK | 0777) << 16),
              0);
    ASSERT_EQ(zip_close(za), 0);
    expectCode([&] { ZipArchive::open(path("lien.zip")).extractAll(path("out")); },
               ZipError::Code::UnsafeEntry);
    // The ordinary entry bon.txt comes first in the archive, yet it must not be written either.
    EXPECT_FALSE(fs::exists(path("out")));
}

TEST_F(ZipTest, MissingFileToAdd) {
    auto z = ZipArchive::create(path("x.zip"));
    // The missing file is reported by addFile itself, not only when the archive is closed.
    expectCode([&] { z.addFile(path("absent.jpg")); }, ZipError::Code::AddFailed);
}

}  // namespace

// The handler's number, the file concerned and the OS's reason.
TEST_F(ZipTest, ErrorsCarryTheirNumberTheFileAndTheOsError) {
    std::string zip = makeArchive();
    try {
        // makeArchive leaves biens.txt behind as a regular file, so no folder can be made beneath
        // it and the system answers ENOTDIR.
        ZipArchive::open(zip).extractAll(path("biens.txt/sous"));
        ADD_FAILURE();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.number(), plat::kCannotWrite);
        // The error names the folder that could not be made, not the archive being read.
        EXPECT_EQ(e.file(), path("biens.txt/sous"));
        EXPECT_EQ(e.osError(), ENOTDIR);
    }
    try {
        ZipArchive::open(path("absent.zip"));
        ADD_FAILURE();
    } catch (const ZipError& e) {
        EXPECT_EQ(e.code(), ZipError::Code::OpenFailed);
        EXPECT_EQ(e.number(), plat::kUnnumbered);
        EXPECT_EQ(e.file(), path("absent.zip"));
    }
}
