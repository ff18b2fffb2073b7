// Remote path arithmetic, wildcards, site parsing and the listing parsers:
// everything of the layer that needs no server.
#include <gtest/gtest.h>

#include "platform/ftp/listing.h"
#include "platform/ftp/remotepath.h"
#include "platform/secret/securestring.h"
#include "platform/ftp/session.h"

using namespace plat::ftp;
using plat::secret::SecureString;

TEST(RemotePath, ResolvesAgainstTheCurrentFolder) {
    struct Case {
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {"/", "base/123", "/base/123"},
        {"/home/agence", "photos", "/home/agence/photos"},
        {"/a/b", "/c", "/c"},
        {"/a/b", "..", "/a"},
        {"/a", "../../..", "/"},
        {"/a", "./b//c/", "/a/b/c"},
        {"/", "", "/"},
        {"/a/b", "../x/./y", "/a/x/y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolvePath(c.base, c.path), c.expected) << c.base << " + " << c.path;
}

TEST(RemotePath, SplitsFolderAndName) {
    std::string folder, name;
    splitPath("/base/123/biens.txt", folder, name);
    EXPECT_EQ(folder, "/base/123");
    EXPECT_EQ(name, "biens.txt");
    splitPath("/biens.txt", folder, name);
    EXPECT_EQ(folder, "/");
    EXPECT_EQ(name, "biens.txt");
}

TEST(RemotePath, ControlCharactersAreUnsafe) {
    EXPECT_TRUE(safeText("photo 1.jpg"));
    EXPECT_TRUE(safeText("\xe9t\xe9.jpg"));  // cp1252 accents are fine
    EXPECT_FALSE(safeText("a\rb"));
    EXPECT_FALSE(safeText("a\nDELE x"));
    EXPECT_FALSE(safeText(std::string_view("a\0b", 3)));
}

TEST(RemotePath, WildcardsFollowWindowsRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "biens.txt", true},
        {"*.*", "README", true},
        {"*.jpg", "A1.JPG", true},
        {"*.jpg", "a1.jpeg", false},
        {"a?.jpg", "a1.jpg", true},
        {"a?.jpg", "a12.jpg", false},
        {"*", "", true},
        {"biens.txt", "BIENS.TXT", true},
        {"*1*2", "x1y1z2", true},
        {"*1*2", "x1y2z", false},
        {"\xe9t\xe9.jpg", "\xc9T\xc9.JPG", false},  // only A-Z match in either case
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(SiteText, HostAndOptionalPort) {
    auto plain = parseSite("ftp.portail.fr");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.value.host, "ftp.portail.fr");
    EXPECT_EQ(plain.value.port, 21);

    auto withPort = parseSite("127.0.0.1:2121");
    ASSERT_TRUE(withPort.ok());
    EXPECT_EQ(withPort.value.host, "127.0.0.1");
    EXPECT_EQ(withPort.value.port, 2121);

    auto v6 = parseSite("[::1]:990");
    ASSERT_TRUE(v6.ok());
    EXPECT_EQ(v6.value.host, "::1");
    EXPECT_EQ(v6.value.port, 990);
}

TEST(SiteText, AnythingThatWouldReshapeTheUrlIsRefused) {
    for (const char* bad : {"", "user:pw@host", "host/path", "host:", "host:0", "host:70000",
                            "host:21x", "ho st", "host\r\n", "[::1", "[::1]x", "host?x", "h#x"}) {
        auto r = parseSite(bad);
        EXPECT_EQ(r.error.code, ErrorCode::InvalidSite) << bad;
    }
}

TEST(Listing, MlsdFactsGiveNameSizeTimeAndKind) {
    const char* body =
        "type=cdir;modify=20260101000000; .\r\n"
        "type=pdir;modify=20260101000000; ..\r\n"
        "type=file;size=1234;modify=20261225143005;perm=r; biens.txt\r\n"
        "Type=dir;Modify=20250102030405; photos\r\n"
        "type=file;size=5000000000;modify=20260101000000; grand fichier.zip\r\n"
        "garbage-without-blank\r\n";
    auto entries = parseMlsd(body);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "biens.txt");
    EXPECT_EQ(entries[0].size, 1234u);
    EXPECT_FALSE(entries[0].folder);
    EXPECT_EQ(entries[0].year, 2026);
    EXPECT_EQ(entries[0].month, 12);
    EXPECT_EQ(entries[0].day, 25);
    EXPECT_EQ(entries[0].hour, 14);
    EXPECT_EQ(entries[0].minute, 30);
    EXPECT_EQ(entries[0].second, 5);
    EXPECT_TRUE(entries[1].folder);
    EXPECT_EQ(entries[1].year, 2025);
    EXPECT_EQ(entries[2].name, "grand fichier.zip");  // blanks inside the name kept
    EXPECT_EQ(entries[2].size, 5000000000u);
}

TEST(Listing, UnixLinesWithTimeOrYear) {
    const char* body =
        "total 12\r\n"
        "drwxr-xr-x   2 ftp ftp     4096 Mar 03 09:15 photos\r\n"
        "-rw-r--r--   1 ftp ftp      321 Dec 24  2024 biens.txt\r\n"
        "-rw-r--r--   1 ftp ftp        0 Jan  5 23:59 deux  blancs.jpg\r\n";
    auto entries = parseList(body, 2026);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[0].name, "photos");
    EXPECT_EQ(entries[0].year, 2026);
    EXPECT_EQ(entries[0].month, 3);
    EXPECT_EQ(entries[0].hour, 9);
    EXPECT_EQ(entries[0].minute, 15);
    EXPECT_EQ(entries[1].name, "biens.txt");
    EXPECT_EQ(entries[1].size, 321u);
    EXPECT_EQ(entries[1].year, 2024);
    EXPECT_EQ(entries[1].month, 12);
    EXPECT_EQ(entries[1].day, 24);
    EXPECT_EQ(entries[2].name, "deux  blancs.jpg");
    EXPECT_EQ(entries[2].day, 5);
}

// A server's listing is outside input: a day or a year of more digits than
// an int holds is no date, and the entry keeps its name without one.
TEST(Listing, OverlongDatePartsGiveNoDate) {
    auto entries = parseList(
        "-rw-r--r-- 1 ftp ftp 1 Jan 66666666666 2024 a.txt\r\n"
        "-rw-r--r-- 1 ftp ftp 1 Jan 5 99999999999999 b.txt\r\n",
        2026);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.year, 0) << e.name;
        EXPECT_EQ(e.day, 0) << e.name;
    }
}

TEST(SecureStringTest, MoveLeavesNothingBehindAndCopiesStayEqual) {
    SecureString a("mot de passe tr\xe8s long, plus long que le tampon court");
    SecureString b(a);
    EXPECT_EQ(b.view(), a.view());
    SecureString c(std::move(a));
    EXPECT_TRUE(a.empty());  // NOLINT: the moved-from value is wiped on purpose
    EXPECT_EQ(c.view(), b.view());
    c = SecureString("x");
    EXPECT_EQ(c.view(), "x");
}
