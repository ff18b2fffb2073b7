#include "common/data/dates.h"

#include "fixtures.h"

namespace {

xbase::Value d(int a, int m, int j) {
    return xbase::Value::dateYmd(a, m, j);
}

std::string ecrite(const xbase::Value& v) {
    return v.dtos();
}

TEST(Donnerdate, CenturyFromTheTwoDigitYear) {
    const std::pair<const char*, const char*> cas[] = {
        {"31/12/71", "19711231"},
        {"01/01/71", "19710101"},
        {"01/01/70", "20700101"},
        {"15/06/05", "20050615"},
        {"31/12/99", "19991231"},
        {"29/02/00", "20000229"},
        // No valid date: the empty date.
        {"29/02/01", "        "},
        {"32/01/05", "        "},
        {"ab/cd/ef", "        "},
        {"", "        "},
        {"15-06-05", "        "},
    };
    for (const auto& [texte, attendu] : cas) {
        EXPECT_EQ(ecrite(zd::donnerdate(texte)), attendu) << texte;
    }
}

TEST(Donnerdatefrequence, MonthStepsWithTheDayCapped) {
    struct Cas {
        xbase::Value depart;
        int mois;
        const char* attendu;
    };
    const Cas cas[] = {
        {d(2024, 1, 31), 1, "20240229"},
        {d(2023, 1, 31), 1, "20230228"},
        {d(2020, 11, 15), 3, "20210215"},
        {d(2020, 3, 15), -3, "20191215"},
        {d(2020, 4, 10), 0, "20200410"},
        {d(2020, 3, 31), 1, "20200430"},
        {d(2020, 1, 31), -13, "20181231"},
        {d(2024, 5, 31), -3, "20240229"},
        {d(2023, 12, 31), 2, "20240229"},
        {d(2020, 1, 15), 120, "20300115"},
        {d(2020, 8, 31), 1, "20200930"},
        {d(2020, 1, 31), -1, "20191231"},
        // Every fourth year has a 29th of February, except 1900 and 2100.
        {d(2096, 2, 29), 48, "21000228"},
        {d(1904, 2, 29), -48, "19000228"},
        {d(1996, 2, 29), 48, "20000229"},
    };
    for (const auto& c : cas) {
        const auto r = zd::donnerdatefrequence(c.depart, c.mois);
        ASSERT_TRUE(r.has_value()) << c.depart.dtos() << " + " << c.mois;
        EXPECT_EQ(r->dtos(), c.attendu) << c.depart.dtos() << " + " << c.mois;
    }
    EXPECT_FALSE(zd::donnerdatefrequence(d(2020, 6, 15), -30000).has_value());
}

class DatesMessages : public zdtest::MessagesTest {};

TEST_F(DatesMessages, EmptyDateShowsId010AndGivesNoDate) {
    textes->textes["ID010"] =
        "La date@ n'est pas renseign\xe9"
        "e";
    boxes->answer(1).answer(1);
    EXPECT_FALSE(zd::donnerdatefrequence(xbase::Value::date(0), 3,
                                         " d'\xe9"
                                         "ch\xe9"
                                         "ance")
                     .has_value());
    EXPECT_FALSE(zd::donnerdatefrequence(xbase::Value::date(0), 3).has_value());
    const auto m = boxes->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text,
              " La date d'\xe9"
              "ch\xe9"
              "ance n'est pas renseign\xe9"
              "e");
    EXPECT_EQ(m[0].title, "Erreur/Information");
    // No label: a single blank stands for it.
    EXPECT_EQ(m[1].text,
              " La date  n'est pas renseign\xe9"
              "e");
    EXPECT_NE(journal().find("Programme : DONNERDATEFREQUENCE\r"), std::string::npos);
}

TEST(FctDateLettres, DayNameDayMonthAndYear) {
    zd::globals().goappli.reset();
    const std::pair<xbase::Value, const char*> cas[] = {
        {d(2024, 5, 1), "Mercredi 1er mai 2024"},
        {d(2024, 2, 29), "Jeudi 29 f\xe9vrier 2024"},
        {d(2000, 1, 1), "Samedi 1er janvier 2000"},
        {d(2023, 12, 31),
         "Dimanche 31 d\xe9"
         "cembre 2023"},
        {d(2024, 8, 5), "Lundi 5 ao\xfbt 2024"},
        {d(2024, 10, 22), "Mardi 22 octobre 2024"},
        {d(2024, 11, 8), "Vendredi 8 novembre 2024"},
        {xbase::Value::date(0), ""},
    };
    for (const auto& [date, attendu] : cas) {
        EXPECT_EQ(zd::fctDateLettres(date), attendu) << date.dtos();
    }
}

TEST(FctDateLettres, MonthNameFromTheHostingProduct) {
    auto& g = zd::globals();
    g.goappli = std::make_shared<zdtest::HoteFactice>();
    EXPECT_EQ(zd::fctDateLettres(d(2024, 5, 1)), "Mercredi 1er Mois5 2024");
    g.goappli.reset();
}

}  // namespace
