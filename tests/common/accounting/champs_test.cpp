// The seek that lends SET EXACT to one search of the reconciliation.
#include "common/accounting/champs.h"

#include "dossier_fixture.h"
#include "platform/xbase/error.h"

namespace {

using namespace comptatest;

class Chercher : public Dossier {};

// Off, a short key finds the account it begins; on, only the whole key. The
// run's own setting is back after each seek, also when the seek fails.
TEST_F(Chercher, LendsSetExactToTheSeekOnlyAndPutsTheRunsBackWhenItFails) {
    table("data", "comptes", {{"compte", Type::Character, 8}}, {{t("401000")}, {t("512100")}},
          {{"CPT", "compte"}});
    xbase::UseOptions o;
    o.alias = "comptes";
    o.area = xbase::kFreeArea;
    xbase::workAreas().use((host("data") / "comptes.dbf").string(), o);
    xbase::setOrder("CPT", "comptes");
    for (bool run : {false, true}) {
        SCOPED_TRACE(run);
        xbase::settings().exact = run;
        EXPECT_TRUE(zd::compta::chercher(t("5121"), "comptes", false));
        EXPECT_FALSE(zd::compta::chercher(t("5121"), "comptes", true));
        EXPECT_TRUE(zd::compta::chercher(t("512100  "), "comptes", true));
        EXPECT_EQ(xbase::settings().exact, run);
        EXPECT_THROW(zd::compta::chercher(t("5121"), "absente", !run), xbase::Error);
        EXPECT_EQ(xbase::settings().exact, run);
    }
}

}  // namespace
