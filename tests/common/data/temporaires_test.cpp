// Temporary names, the accent table and the rewriting of a text file, with
// the progress window they drive.
#include "common/data/temporaires.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "common/data/progression.h"
#include "fixtures.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"

namespace {

std::string lire(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void ecrire(const std::filesystem::path& p, const std::string& octets) {
    std::ofstream(p, std::ios::binary) << octets;
}

class Temporaires : public zdtest::MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        dossier = std::filesystem::current_path();
        zd::globals().gsys2023 = dossier.string();
    }
    std::filesystem::path dossier;
};

TEST_F(Temporaires, TenThousandNamesAllDifferentAndWellFormed) {
    const std::string debut = dossier.string() + "\\A";
    const std::regex sept("[0-9A-Z]{7}");
    std::set<std::string> vus;
    for (int i = 0; i < 10000; ++i) {
        const std::string n = zd::DonnerTemporaire();
        ASSERT_EQ(n.substr(0, debut.size()), debut);
        ASSERT_TRUE(std::regex_match(n.substr(debut.size()), sept)) << n;
        vus.insert(n);
    }
    EXPECT_EQ(vus.size(), 10000u);
}

// The replacement table written out range by range, as the product line
// documents it; every byte not listed becomes a blank.
TEST(TableAccents, EveryByteOfTheCodePage) {
    std::string attendu(256, ' ');
    auto met = [&](int de, int a, char c) {
        for (int b = de; b <= a; ++b) attendu[size_t(b)] = c;
    };
    for (int b = '0'; b <= '9'; ++b) attendu[size_t(b)] = char(b);
    for (int b = 'A'; b <= 'Z'; ++b) attendu[size_t(b)] = char(b);
    for (int b = 'a'; b <= 'z'; ++b) attendu[size_t(b)] = char(b);
    const struct {
        int de, a;
        char c;
    } plages[] = {{128, 128, 'C'}, {129, 129, 'u'}, {131, 131, 'f'}, {136, 136, 'e'},
                  {138, 138, 'S'}, {140, 140, 'O'}, {141, 141, 'i'}, {142, 143, 'A'},
                  {144, 144, 'E'}, {152, 152, 'y'}, {153, 153, 'O'}, {154, 154, 's'},
                  {156, 156, 'o'}, {159, 159, 'Y'}, {161, 161, 'i'}, {162, 162, 'c'},
                  {192, 198, 'A'}, {199, 199, 'C'}, {200, 203, 'E'}, {204, 207, 'I'},
                  {208, 208, 'D'}, {209, 209, 'N'}, {210, 214, 'O'}, {215, 215, 'x'},
                  {216, 216, '0'}, {217, 220, 'U'}, {221, 221, 'Y'}, {224, 230, 'a'},
                  {231, 231, 'c'}, {232, 235, 'e'}, {236, 239, 'i'}, {240, 240, 'o'},
                  {241, 241, 'n'}, {242, 246, 'o'}, {248, 248, '0'}, {249, 252, 'u'},
                  {253, 253, 'y'}, {255, 255, 'y'}};
    for (const auto& p : plages) met(p.de, p.a, p.c);
    const auto& t = zd::tableAccents();
    for (int b = 0; b < 256; ++b) EXPECT_EQ(t[size_t(b)], attendu[size_t(b)]) << "byte " << b;
    // Spot checks of the bytes the product line names as blanks.
    for (int b : {130, 160, 222, 223, 247, 254, int(','), int('-'), int('\''), 0}) EXPECT_EQ(t[size_t(b)], ' ');
}

TEST_F(Temporaires, FileComesBackCleanedAtFixedWidth) {
    const auto f = dossier / "annonce.txt";
    // Hôtel, 3 pièces / 200 bytes / empty / Ø then ø / last line without an end.
    ecrire(f, "H\xf4tel, 3 pi\xe8" "ces\r\n" + std::string(150, 'x') + std::string(50, 'y') +
                  "\r\n\r\n\xd8 \xf8\nfin");
    struct Espion : zd::Thermometre {
        std::string* caption;
        int* valeur;
        void redraw() override {
            *caption = labelprocess();
            *valeur = value();
        }
    };
    std::string caption;
    int valeur = 0;
    zd::setFabriqueThermometre([&] {
        auto w = std::make_unique<Espion>();
        w->caption = &caption;
        w->valeur = &valeur;
        return w;
    });
    zd::Suppression_Accents(f.string());
    zd::setFabriqueThermometre(nullptr);
    EXPECT_EQ(zd::othermo(), nullptr);
    // One step per line, from 1.
    EXPECT_EQ(caption, "Suppression des accents, pour transferts Internet");
    EXPECT_EQ(valeur, 6);

    auto ligne = [](std::string s) {
        s.resize(160, ' ');
        return s + "\r\n";
    };
    EXPECT_EQ(lire(f), ligne("Hotel  3 pieces") + ligne(std::string(150, 'x') + std::string(10, 'y')) +
                           ligne("") + ligne("0 0") + ligne("fin"));
    // The work table is gone, and no temporary file is left beside the text.
    EXPECT_FALSE(xbase::workAreas().used("fic_accents"));
    size_t fichiers = 0;
    for (auto& e : std::filesystem::directory_iterator(dossier)) {
        (void)e;
        ++fichiers;
    }
    EXPECT_EQ(fichiers, 1u);
}

TEST_F(Temporaires, AllTwoHundredFiftySixBytesThroughTheFile) {
    std::string l1, l2;
    for (int b = 0; b < 160; ++b)
        if (b != '\r' && b != '\n') l1 += char(b);
    for (int b = 160; b < 256; ++b) l2 += char(b);
    const auto f = dossier / "octets.txt";
    ecrire(f, l1 + "\r\n" + l2 + "\r\n");
    zd::Suppression_Accents(f.string());
    const std::string sortie = lire(f);
    ASSERT_EQ(sortie.size(), 2u * 162);
    std::string a1 = zd::sansAccents(l1), a2 = zd::sansAccents(l2);
    a1.resize(160, ' ');
    a2.resize(160, ' ');
    EXPECT_EQ(sortie, a1 + "\r\n" + a2 + "\r\n");
    EXPECT_EQ(sortie[216 - 160 + 162], '0');
}

TEST_F(Temporaires, MissingFileIsAnErrorAndLeavesNothing) {
    EXPECT_THROW(zd::Suppression_Accents((dossier / "absent.txt").string()), xbase::Error);
    EXPECT_TRUE(std::filesystem::is_empty(dossier));
}

// The stdcom progress window: a bar from 1 to 500 that starts again.
class Progression : public ::testing::Test {
  protected:
    void SetUp() override {
        zd::setPointeurSouris([this](zd::Pointeur p) { pointeurs.push_back(p); });
    }
    void TearDown() override {
        zd::thermo_detruire();
        zd::setPointeurSouris(nullptr);
    }
    std::vector<zd::Pointeur> pointeurs;
};

TEST_F(Progression, BarRunsToFiveHundredThenStartsAgain) {
    zd::thermo_caption("avant");  // no window yet: nothing happens
    zd::thermo_skip();
    EXPECT_EQ(zd::othermo(), nullptr);

    zd::thermo_creer();
    zd::Thermometre* w = zd::othermo();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->labelprocess(), "Recherche en cours");
    EXPECT_EQ(w->max(), 500);
    EXPECT_EQ(w->value(), 1);
    EXPECT_TRUE(w->visible());
    for (int i = 0; i < 499; ++i) zd::thermo_skip();
    EXPECT_EQ(w->value(), 500);
    zd::thermo_skip();
    zd::thermo_skip();
    EXPECT_EQ(w->value(), 2);
    zd::thermo_caption("Suite", 2);
    EXPECT_EQ(w->labelprocess(), "Suite");

    zd::thermo_detruire();
    zd::thermo_detruire();
    EXPECT_EQ(zd::othermo(), nullptr);
    EXPECT_EQ(pointeurs, (std::vector<zd::Pointeur>{zd::Pointeur::Sablier, zd::Pointeur::Defaut}));
}

TEST_F(Progression, SecondCreationReplacesTheWindow) {
    int liberees = 0;
    struct Suivie : zd::Thermometre {
        int* n;
        void release() override { ++*n; }
    };
    zd::setFabriqueThermometre([&] {
        auto w = std::make_unique<Suivie>();
        w->n = &liberees;
        return w;
    });
    zd::thermo_creer("Un");
    zd::thermo_creer("Deux", 12);
    EXPECT_EQ(liberees, 1);
    EXPECT_EQ(zd::othermo()->labelprocess(), "Deux");
    EXPECT_EQ(zd::othermo()->max(), 500);
    zd::thermo_detruire();
    EXPECT_EQ(liberees, 2);
    zd::setFabriqueThermometre(nullptr);
}

}  // namespace
