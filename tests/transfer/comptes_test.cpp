// Portal accounts: the slots of the first five records, glannexiste over
// every record, and the password read clear and stored sealed.
#include <gtest/gtest.h>

#include "export/selection.h"
#include "platform/secret/seal.h"
#include "transfer/comptes.h"
#include "transfert_fixture.h"

namespace {

using transfertest::Compte;

class ComptesTest : public transfertest::Installation {};

std::vector<std::string> vus(const std::vector<zd::EntreePortail>& e) {
    std::vector<std::string> out;
    for (const auto& x : e)
        out.push_back(x.nom + "/" + std::to_string(x.slot) + "/" + std::to_string(x.recno));
    return out;
}

TEST_F(ComptesTest, OfferedPortalsAreTheActiveNamedOnesAmongTheFirstFive) {
    comptes({{true, "  Alpha  "},
             {false, "Beta"},
             {true, "   "},
             {true, "Alpha"},
             {true, "Gamma"},
             {true, "Sixieme"}},
            3);
    xbase::Cursor& c = zd::comptes();
    EXPECT_EQ(vus(zd::portailsOfferts(c)),
              (std::vector<std::string>{"Alpha/1/1", "Alpha/4/4", "Gamma/5/5"}));
    EXPECT_EQ(c.recno(), 3);  // pointer left where it was

    // The second record inactive: the third still publishes as slot 3.
    ASSERT_TRUE(zd::allerSlot(c, 3));
    EXPECT_EQ(c.recno(), 3);
    EXPECT_FALSE(zd::allerSlot(c, 6));
    EXPECT_FALSE(zd::allerSlot(c, 0));
    EXPECT_EQ(c.recno(), 3);
}

TEST_F(ComptesTest, DeletedRecordsTakeNoSlot) {
    comptes({{true, "Un"}, {true, "Deux"}, {true, "Trois"}}, 0);
    xbase::Cursor& c = zd::comptes();
    c.go(1);
    c.remove();
    EXPECT_EQ(vus(zd::portailsOfferts(c)), (std::vector<std::string>{"Deux/1/2", "Trois/2/3"}));
    ASSERT_TRUE(zd::allerSlot(c, 2));
    EXPECT_EQ(c.recno(), 3);
}

// One slot rule for the selection's columns and the transfer screen: with
// the first account deleted, "B" is slot 1 in both.
TEST_F(ComptesTest, TheSelectionAndTheTransferScreenNumberTheSlotsAlike) {
    comptes({{true, "A"}, {true, "B"}, {true, "C"}}, 0);
    xbase::Cursor& c = zd::comptes();
    c.go(1);
    c.remove();
    const zd::Emplacements colonnes = zd::emplacementsDe(c);
    EXPECT_EQ(colonnes[0].entete, "B");  // the column of slot 1 writes tr_able_br
    EXPECT_EQ(colonnes[1].entete, "C");
    EXPECT_FALSE(colonnes[2].montre);
    EXPECT_EQ(vus(zd::portailsOfferts(c)), (std::vector<std::string>{"B/1/2", "C/2/3"}));
}

TEST_F(ComptesTest, GlannexisteNeedsAnActiveRecordWithServerAndAccount) {
    struct Case {
        const char* what;
        std::vector<Compte> comptes;
        bool attendu;
    } cases[] = {
        {"none", {}, false},
        {"server, blank account", {{true, "P", "1", false, "ftp.x", "  "}}, false},
        {"inactive", {{false, "P", "1", false, "ftp.x", "agence"}}, false},
        {"blank server", {{true, "P", "1", false, " ", "agence"}}, false},
        {"usable", {{true, "P", "1", false, "ftp.x", "agence"}}, true},
        {"only the sixth",
         {{false}, {false}, {false}, {false}, {false}, {true, "", "", false, "ftp.x", "a"}},
         true},
    };
    for (const auto& c : cases) {
        xbase::workAreas().closeAll();
        comptes(c.comptes, 0);
        EXPECT_EQ(zd::glannexiste(zd::comptes()), c.attendu) << c.what;
    }
}

TEST_F(ComptesTest, PasswordClearLegacyThenSealedOnSave) {
    comptes({{true, "P", "1", false, "s", "c", "ancien"}});
    xbase::Cursor& c = zd::comptes();
    EXPECT_EQ(zd::passeEnClair(c).view(), "ancien");
    zd::scellerSiClair(c);
    const std::string stocke(xbase::trimRight(c.get("passe").str()));
    EXPECT_TRUE(plat::secret::isSealed(stocke));
    EXPECT_EQ(stocke.find("ancien"), std::string::npos);
    EXPECT_EQ(zd::passeEnClair(c).view(), "ancien");
    zd::scellerSiClair(c);  // already sealed: unchanged
    EXPECT_EQ(std::string(xbase::trimRight(c.get("passe").str())), stocke);
    zd::ecrirePasse(c, "nouveau");
    EXPECT_EQ(zd::passeEnClair(c).view(), "nouveau");
}

TEST_F(ComptesTest, FieldTooNarrowForTheSealedFormKeepsTheRecord) {
    comptes({{true, "P", "1", false, "s", "c", "court"}}, 1, 30);
    xbase::Cursor& c = zd::comptes();
    EXPECT_THROW(zd::ecrirePasse(c, "mot-de-passe"), std::length_error);
    EXPECT_EQ(std::string(xbase::trimRight(c.get("passe").str())), "court");
    // A save cannot seal it either: the clear value stays, readable.
    EXPECT_FALSE(zd::scellerSiClair(c));
    EXPECT_EQ(std::string(xbase::trimRight(c.get("passe").str())), "court");
    EXPECT_EQ(zd::passeEnClair(c).view(), "court");
}

TEST_F(ComptesTest, CurrentAccountValues) {
    comptes({{true, "P", " 4711 ", true, " 127.0.0.1:2121 ", " agence ", "x", true}});
    zd::CompteFtp a = zd::compteCourant(zd::comptes());
    EXPECT_EQ(a.adherent, "4711");
    EXPECT_TRUE(a.pemrolan);
    EXPECT_EQ(a.site, "127.0.0.1:2121");
    EXPECT_EQ(a.compte, "agence");
    EXPECT_TRUE(a.passif);
}

}  // namespace
