// Writes the starting inputs of every target, made as the tests make their
// fixtures: tables and indexes by the engine, Paradox files by pxlib, images
// by Qt, archives by libzip, texts as the packages and users write them.
//
//   zd_fuzz_seeds <folder>     one subfolder per target
#include <QColor>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fixtures.h"
#include "fuzz/support.h"
#include "platform/xbase/value.h"
#include "platform/image/zip.h"
#include "platform/registry/store.h"
#include "platform/xbase/memo.h"
#include "platform/xbase/table.h"
#include "tests/platform/paradox/paradox_writer.h"
#include "tests/shell/sources/mem_writer.h"

namespace fs = std::filesystem;
using xbase::Type;
using xbase::Value;

namespace {

fs::path out;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(out / target);
    std::ofstream(out / target / name, std::ios::binary) << bytes;
}

void seedFile(const std::string& target, const std::string& name, const fs::path& from) {
    seed(target, name, slurp(from));
}

fs::path scratch(const std::string& name) {
    fs::path p = fs::path(zdfuzz::workFolder()) / "seeds";
    fs::create_directories(p);
    return p / name;
}

void tables() {
    // dBase III: text, numbers, dates, logicals, a deleted row.
    fs::path a = scratch("simple.dbf");
    xbase::Table::create(a.string(), {{"NOM", Type::Character, 10, 0},
                                      {"PRIX", Type::Numeric, 10, 2},
                                      {"QUAND", Type::Date, 8, 0},
                                      {"VU", Type::Logical, 1, 0}});
    {
        auto t = xbase::Table::open(a.string(), true);
        t->appendRecord({Value::text("Dupont"), Value::number(1250.5), Value::dateYmd(2024, 2, 29),
                         Value::logical(true)});
        t->appendRecord({Value::text("\xC9lise"), Value::number(-3), Value::date(0),
                         Value::logical(false)});
        t->remove();
        t->close();
    }
    // Visual FoxPro: the binary types, nulls and a memo.
    fs::path b = scratch("fox.dbf");
    xbase::FieldDef nullable{"REMARQUE", Type::Character, 6, 0};
    nullable.nullable = true;
    xbase::Table::create(b.string(),
                         {{"N", Type::Integer, 4, 0}, {"Y", Type::Currency, 8, 4},
                          {"B", Type::Double, 8, 2}, {"T", Type::DateTime, 8, 0},
                          {"NOTE", Type::Memo, 4, 0}, nullable},
                         xbase::CreateOptions{0x30, 0x03, 64});
    {
        auto t = xbase::Table::open(b.string(), true);
        t->appendRecord({Value::integer(-7), Value::number(12.3456), Value::number(1e10),
                         Value::dateTime(2460000, 3600000), Value::text("une note", true),
                         Value::null(Type::Character)});
        t->appendRecord({Value::integer(1), Value::number(0), Value::number(-0.5),
                         Value::dateTime(0, 0), Value::text(std::string(200, 'n'), true),
                         Value::text("abc")});
        t->close();
    }
    // FoxPro 2 with memo pointers as digits.
    fs::path c = scratch("fox2.dbf");
    xbase::Table::create(c.string(), {{"CODE", Type::Character, 4, 0}, {"TEXTE", Type::Memo, 10, 0}},
                         xbase::CreateOptions{0xF5, 0x03, 32});
    {
        auto t = xbase::Table::open(c.string(), true);
        t->appendRecord({Value::text("A1"), Value::text("texte de la fiche", true)});
        t->close();
    }
    for (const char* target : {"dbf_read", "dbf_write"}) {
        seedFile(target, "simple.dbf", a);
        seedFile(target, "fox.dbf", b);
        seedFile(target, "fox2.dbf", c);
        std::string cut = slurp(a);
        seed(target, "coupee.dbf", cut.substr(0, cut.size() - 7));
    }
    seedFile("fpt", "fox.fpt", scratch("fox.fpt"));
    seedFile("fpt", "fox2.fpt", scratch("fox2.fpt"));

    fs::path k = scratch("cles.dbf");
    zdfuzz::writeKeyTable(k.string());
    seedFile("fpt", "cles.fpt", scratch("cles.fpt"));
    zdfuzz::indexKeyTable(k.string());
    seedFile("cdx", "cles.cdx", scratch("cles.cdx"));
}

void paradox() {
    using namespace pxfixture;
    fs::path a = scratch("affaire.db");
    writeTable(a.string(),
               {{"Ref", pxfAlpha, 10}, {"Nombre", pxfLong}, {"Petit", pxfShort},
                {"Date", pxfDate}, {"Prix", pxfNumber}, {"Montant", pxfCurrency},
                {"Actif", pxfLogical}},
               {{std::string("A1"), 42L, 7L, Date{2024, 2, 29}, 1250.5, 12.25, true},
                {std::string("\xC9t\xE9"), -1L, -2L, Date{1999, 12, 31}, -0.5, 0.0, false},
                {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                 std::nullopt, std::nullopt}});
    seedFile("paradox_db", "affaire.db", a);
    fs::path e = scratch("vide.db");
    writeTable(e.string(), {{"Fichier", pxfAlpha, 20}}, {});
    seedFile("paradox_db", "vide.db", e);
    fs::path m = scratch("blocs.db");
    std::vector<std::vector<Cell>> rows;
    for (long i = 0; i < 300; ++i) rows.push_back({std::string("R") + std::to_string(i), i});
    writeTable(m.string(), {{"Ref", pxfAlpha, 8}, {"N", pxfLong}}, rows);
    seedFile("paradox_db", "blocs.db", m);

    fs::path n = scratch("notes.db");
    zdfuzz::writeParadoxMemoTable(n.string());
    seedFile("paradox_mb", "notes.mb", scratch("notes.mb"));
    seedFile("paradox_db", "notes.db", n);
}

void texts() {
    seed("expr", "rubrique.txt", "alltrim(biens.nom) + ' ' + str(prix, 10, 2)");
    seed("expr", "iif.txt", "iif(vu .and. !empty(quand), dtos(quand), 'non')");
    seed("expr", "fleche.txt", "biens->prix * 2 - n / 3");
    seed("expr", "memo.txt", "substr(note, 3, 5) + left(nom, 3) + right(nom, 2)");
    seed("expr", "dollar.txt", "'Dup' $ nom .or. upper(nom) == 'DUPONT'");
    seed("expr", "transform.txt", "transform(prix, '@Z 999 999.99') + padl(alltrim(str(w)), 12, '0')");
    seed("expr", "dates.txt", "between(quand, ctod('01/01/2024'), date()) .and. year(t) > 1900");
    seed("expr", "inlist.txt", "inlist(upper(nom), 'A', 'DUPONT') .or. isnull(y)");
    seed("expr", "calcul.txt", "round(b, 2) / 3 + mod(n, 4) + int(val('12.5e1')) + y * 1.5");
    seed("expr", "textes.txt", "strtran(nom, 'o', '0') + replicate('-', 3) + chrtran(nom, 'up', 'UP')");
    seed("expr", "aires.txt", "recno() + reccount() + iif(deleted(), 1, 0) + iif(eof(), 1, 0)");
    seed("expr", "variables.txt", "gnnombre + len(gcrepexec) + at('\\\\', gcrepexec)");
    seed("expr", "guillemets.txt", "\"a'b\" + [c\"d] + 'e' <> 'f'");

    seed("ini", "param.ini",
         "[Application]\r\nDonn\xE9" "es=2.60\r\nTitre = \"Zelbor Diffusion\" \r\n\r\n"
         "[FTP]\r\nBaseDir=\r\nPassif=O\r\n[ftp]\r\nBaseDir=double\r\n; commentaire\r\n"
         "[SITE]\nFiltreAg=O\nsans egal\n[VERSION]\r\nnoversion=3.0.2");
    seed("drivemap", "lecteurs.ini",
         "; Drive C: of the demo\r\nC:=../../c\r\n\\\\SERVEUR\\partage=/mnt/partage\r\n"
         "[section]\r\n# commentaire\r\nZ:=/\r\nd:=relatif/dossier\r\n");
    {
        fs::path p = scratch("registre.json");
        plat::registry::Store st(p.string());
        using plat::registry::Root;
        st.createKey(Root::CurrentUser, "Software\\Zelbor\\dorsemi");
        st.setValue(Root::CurrentUser, "Software\\Zelbor\\dorsemi", "repprofile",
                    {plat::registry::Type::String, "C:\\PROFILS\\", 0});
        st.setValue(Root::CurrentUser, "Software\\Zelbor\\dorsemi", "compte",
                    {plat::registry::Type::Dword, "", 42});
        st.createKey(Root::LocalMachine, "Software\\ODBC\\ODBC.INI\\Dulvaren");
        st.setValue(Root::LocalMachine, "Software\\ODBC\\ODBC.INI\\Dulvaren", "Path",
                    {plat::registry::Type::ExpandString, "%HOMEDRIVE%\\DULVAREN", 0});
        seedFile("registry", "registre.json", p);
    }
    seed("mirrors", "ptr.ini", "V,Vente,001\r\nL,Location,\r\nS,Location saisonni\xE8re,001\r\n");
    seed("mirrors", "prp.ini",
         "001,D,,O,C:\\A,B\\\r\n\r\n001,P,,o,C:\\PH\\\n004,D,G123,N,D:\\J\\\r\n");
    std::string photos;
    for (int i = 1; i <= 10; ++i) photos += "p" + std::to_string(i) + ".jpg|";
    seed("velcomira", "bralune.txt",
         "#VE001234| A1 |v|m| Martin |250000.00|0|" + photos + "\r\n#LO000017|A2|l|a||0|650.5|\r\n");
    seed("ftp_listing", "mlsd.txt",
         "type=cdir;modify=20240229120000; .\r\ntype=dir;modify=20240101000000; photos\r\n"
         "type=file;size=1234;modify=20240229121530;UNIX.mode=0644; biens.txt\r\n"
         "type=file;size=0;modify=19991231235959; ADH@1@1.JPG\r\n");
    seed("ftp_listing", "list.txt",
         "drwxr-xr-x 2 ftp ftp 4096 Feb 29 12:00 photos\r\n"
         "-rw-r--r-- 1 ftp ftp 1234 Jan 01  2023 biens.txt\r\n"
         "lrwxrwxrwx 1 ftp ftp 7 Mar  3 09:05 lien -> cible\r\ntotal 12\r\n");
    {
        auto line = [](std::string code, std::string rest) {
            std::string l = code + rest;
            l.resize(120, ' ');
            return l + "\r\n";
        };
        seed("bank_statement", "releve.txt",
             line("01", "30004  00012     00012345678EUR2  010124" + std::string(50, ' ') +
                            "0000000012345{") +
                 line("04", "30004  00012     0001234567805010124  010124VIREMENT LOYER JANVIER"
                            "          0000001  0000000065050}") +
                 line("07", "30004  00012     00012345678EUR2  310124" + std::string(50, ' ') +
                            "0000000005840E"));
        // Two known accounts, one of them without movement, and one the
        // ledger does not know.
        auto bloc = [&](const std::string& banque, const std::string& guichet,
                        const std::string& compte, bool mouvement) {
            std::string out = line("01", banque.substr(0, 5) + "    " + guichet + "EUR2 " + compte + "  010424" +
                                 std::string(50, ' ') + "0000000001000{");
            if (mouvement)
                out += line("04", banque + "    " + guichet + "EUR2 " + compte + "01020424  020424" +
                                      xbase::padRight("VIREMENT LOYER AVRIL", 33) + "0000001  0000000065050}");
            out += line("07", banque + "    " + guichet + "EUR2 " + compte + "  300424" +
                                  std::string(50, ' ') + "0000000005840E");
            return out;
        };
        seed("bank_statement_multi", "multi.txt",
             bloc("30004", "00012", "00012345678", true) + bloc("10107", "00456", "00098765432", false) +
                 bloc("99999", "00001", "00000000001", true));
    }
    seed("telvio_reply", "order.json", R"({"order_id":7,"code":null,"Message":"ok","nested":{"a":[1,2]}})");
    seed("telvio_reply", "error.json", R"({"code":400,"message":"send_paper  was not found in the haystack"})");
    seed("telvio_reply", "html.txt", "<html><body>502 Bad Gateway</body></html>");
    seed("wsdl", "WSDL_TelvioInfo.xml",
         "<definitions xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" "
         "xmlns:s=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:stats\">"
         "<types><s:schema targetNamespace=\"urn:stats\"><s:element name=\"SetTelvioData\">"
         "<s:complexType><s:sequence><s:element name=\"client\"/><s:element name=\"idcmd\"/>"
         "</s:sequence></s:complexType></s:element></s:schema></types>"
         "<binding><operation name=\"SetTelvioData\"><soap:operation soapAction=\"urn:stats/SetTelvioData\"/>"
         "</operation></binding><service><port><soap:address location=\"http://127.0.0.1:8/stats\"/>"
         "</port></service></definitions>");
    seed("mem", "ereph.mem",
         memfixture::memFile({{"REP_DATA", 'C', "D:\\AGENCE\\DATA\\"},
                              {"PAR_REVIS", 'N', "", 1.5},
                              {"PAR_PHOTO", 'L', "", 0, true},
                              {"DATEMAJ", 'D', "", 2459000},
                              {"DOSSIER_PRINCIPAL", 'C', std::string(300, 'x')}}));
    for (const char* name : {"pobbral.json", "krappbq.json"})
        seedFile("report", name, fs::path(ZD_SOURCE_DIR) / "resources" / "Etats" / name);
    seed("layout_printer", "sans_page.json", R"({"columns":[{"expr":"nom","width":150},{"expr":"lot","width":60}]})");
    seed("layout_printer", "page.json", R"({"page":{"orientation":"portrait","margins":[5,5,5,5]},"columns":[]})");
    seed("report", "essai.json", R"j({
  "title": "Liste d'essai",
  "page": {"size": "A5", "orientation": "landscape", "margins": [10, 10, 10, 10]},
  "header": {"left": "Agence", "right": "Imprimé le {date}"},
  "footer": {"right": "Page {page} / {pages}"},
  "groups": [{"expr": "tr", "caption": "'Transaction : ' + tr", "footer": "{count} lignes"}],
  "columns": [
    {"caption": "Numéro", "expr": "numero", "width": 20},
    {"caption": "Ville", "expr": "UPPER(ville)", "width": 40},
    {"caption": "Prix", "expr": "prix", "width": 25, "align": "right", "picture": "999 999.99", "total": true},
    {"caption": "Motif", "expr": "biens.manque", "width": 60, "wrap": true}
  ],
  "summary": "Total : {count}"
})j");
}

void images() {
    zdfuzz::ensureGui();
    QImage img(8, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) img.setPixelColor(x, y, QColor(x * 30, y * 40, 128, 200));
    for (const char* format : {"png", "jpg", "bmp", "ppm"}) {
        fs::path p = scratch(std::string("photo.") + format);
        img.save(QString::fromStdString(p.string()), format, 60);
        seedFile("image", p.filename().string(), p);
    }
}

void archives() {
    fs::path a = scratch("biens.txt");
    std::ofstream(a, std::ios::binary) << "001|A|1\r\n002|B|2\r\n";
    fs::path z = scratch("envoi.zip");
    auto zip = plat::image::ZipArchive::create(z.string());
    zip.addFile(a.string());
    zip.addFile(scratch("photo.png").string(), "photo/ADH@1@1.PNG");
    zip.close();
    seedFile("zip", "envoi.zip", z);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zd_fuzz_seeds <folder>\n");
        return 2;
    }
    out = argv[1];
    try {
        tables();
        paradox();
        texts();
        images();
        archives();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zd_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
