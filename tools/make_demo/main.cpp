// make_demo: writes a complete demo installation of Zelbor Diffusion.
//
//   make_demo --out FOLDER [--resources FOLDER] [--ftp-port N] [--ftp-password-file FILE]
//
// The account's password comes from FILE (its first line; a file that only
// its owner may read) or from the environment variable
// ZD_DEMO_FTP_PASSWORD, never from the command line, where every local
// user reads it in the process list. Without either the password is "demo".
//
// Layout under FOLDER:
//   Zelbor/Diffusion/       start folder: param.ini, ptr.ini, lecteurs.ini,
//                           pcorrtrans.xml, pcorrGenre.xml, DATA/ (application
//                           tables and tags), stru/, Etats/, log/
//   VekCommun/Image/        the picture set (gcrepexec + "..\..\VekCommun\Image\")
//   c/                      drive C: of the demo: the Bralune package (source
//                           001, sales and rentals) in c/bralune and the Ovrin
//                           package (source 002, seasonal rentals) in c/ovrin5,
//                           each with its DATA and PHOTO folders
//
// The installation is built in a sibling folder and renamed into place, so
// a half-built demo is never opened. When FOLDER already holds a demo, only
// the portal account's FTP port (and password, when given) is set again:
// the loopback server's port changes from one run to the next (the site
// carries it, "127.0.0.1:<port>", and so does ftp_port). The
// password is stored sealed, with the user's key (platform/secret).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/secret/seal.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/names.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/tables.h"

namespace {

namespace fs = std::filesystem;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

const std::string& cp(const char* utf8) {
    return plat::text::cp(utf8);
}
// Takes bytes as they are, so accented text must already have gone through cp(); U does the
// conversion for a UTF-8 literal.
Value T(const std::string& s) {
    return Value::text(s);
}
Value U(const char* utf8) {
    return Value::text(cp(utf8));
}
Value N(double v) {
    return Value::number(v);
}
Value L(bool v) {
    return Value::logical(v);
}
// The field makers give name, type, width and decimals. Width is in bytes of the code page, so an
// accented letter takes one.
FieldDef C(const char* n, int w) {
    return {n, Type::Character, w, 0};
}
FieldDef Nf(const char* n, int w, int d = 0) {
    return {n, Type::Numeric, w, d};
}
FieldDef Lf(const char* n) {
    return {n, Type::Logical, 1, 0};
}
FieldDef Df(const char* n) {
    return {n, Type::Date, 8, 0};
}
// The 4 bytes in the row hold a reference to the memo; the text itself is stored in the memo file
// beside the table.
FieldDef Mf(const char* n) {
    return {n, Type::Memo, 4, 0};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    // The folders on the way are created here, so callers can write in any order. A failure is
    // thrown, and main turns it into a message and exit code 1.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

struct Tag {
    std::string name, expr;
};

// A table with its rows and the tags of its structural index.
void table(const fs::path& path, const std::vector<FieldDef>& fields,
           const std::vector<std::vector<Value>>& rows, const std::vector<Tag>& tags = {}) {
    // The rows go in first and the tags are built over them afterwards. The table is opened
    // exclusively for the indexing, under the single alias DEMO, which has to be closed at the end
    // so that the next call can use it again.
    fs::create_directories(path.parent_path());
    xbase::Table::create(path.string(), fields);
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::UseOptions o;
    o.alias = "DEMO";
    o.exclusive = true;
    o.area = xbase::kFreeArea;
    w.use(path.string(), o);
    for (const auto& r : rows) w.cursor("DEMO").appendRecord(r);
    for (const Tag& t : tags) xbase::indexOn({t.name, t.expr, "", false, false}, "DEMO");
    w.close("DEMO");
}

void layoutTable(const fs::path& data, const char* name,
                 const std::vector<std::vector<Value>>& rows) {
    // The name must be one that applicationLayout knows, because the result is used at once.
    // Fields and tags come from the application's own layout, so the rows passed in must follow
    // its column order.
    const zd::TableLayout* l = zd::applicationLayout(name);
    std::vector<Tag> tags;
    for (const zd::TagSpec& t : l->tags) tags.push_back({t.name, t.expression});
    table(data / (std::string(name) + ".dbf"), l->fields, rows, tags);
}

// ---- listings of the Bralune package ---------------------------------------

struct Town {
    const char* name;
    const char* cp;
};
// listings() draws from these arrays with literal sizes: pick(10) for the towns, 8 sellers, 5
// heatings, 4 kitchens. An entry added here is not drawn until its number is raised there, and one
// removed would let the index run past the end.
const Town kTowns[] = {{"Lyon", "69003"},
                       {"Villeurbanne", "69100"},
                       {"Annecy", "74000"},
                       {"Chambéry", "73000"},
                       {"Grenoble", "38000"},
                       {"Valence", "26000"},
                       {"Bourg-en-Bresse", "01000"},
                       {"Mâcon", "71000"},
                       {"Vienne", "38200"},
                       {"Saint-Étienne", "42000"}};
struct Genre {
    const char* code;
    const char* word;
};
// The order matters: a seasonal rental draws from the first two entries, so it is a flat or a
// house.
const Genre kGenres[] = {{"A", "Appartement"},
                         {"M", "Maison"},
                         {"T", "Terrain"},
                         {"L", "Local commercial"},
                         {"P", "Parking"}};
const char* kSellers[] = {"M. et Mme Durand", "Mme Lefèvre", "M. Girard",        "SCI Les Tilleuls",
                          "Mme Roux",         "M. Fournier", "Indivision Morel", "M. Lambert"};
const char* kHeating[] = {"Gaz individuel", "Électrique", "Collectif", "Pompe à chaleur", "Fioul"};
const char* kKitchen[] = {"Équipée", "Aménagée", "Américaine", "Indépendante"};
// The packages keep heating and kitchen as codes, which the portal's
// converters pcbrchau and pcbrcuis turn into its own words: 2 individual,
// 3 collective, 1 none given; E equipped, O a kitchen, N none.
const char* heatingCode(const std::string& h) {
    // "Gaz individuel", "Électrique" and "Pompe à chaleur" all fall to the last case and give 2.
    return h == "Collectif" ? "3" : h == "Fioul" ? "1" : "2";
}
const char* kitchenCode(const std::string& k) {
    // "Aménagée" and "Américaine" both give O. The comparison is on UTF-8 text, so it must come
    // before any conversion to the code page.
    return k == "Équipée" ? "E" : k == "Indépendante" ? "N" : "O";
}

// The texts are kept in UTF-8 and converted when the rows are written. A zero in rooms, photos or
// etage means that the genre has none.
struct Listing {
    std::string mandataire, numero, transaction, genre, genreWord, town, cp, seller, avancement;
    double price, surface;
    int rooms, photos, etage;
    std::string heating, kitchen;
    size_t index = 0;  // place in the generated list
};

// Builds the whole list in one pass, each listing drawing its values in a fixed order. Adding,
// removing or moving a pick() shifts every later draw and so changes the demo from that point on.
std::vector<Listing> listings(int count) {
    std::mt19937 rng(20240101);  // fixed: the demo is the same at every build
    // The plain remainder is used on purpose of repeatability: the sequence of mt19937 is fixed by
    // the standard, whereas the standard distributions may differ from one library to another.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Listing> out;
    for (int i = 0; i < count; ++i) {
        Listing l;
        l.index = static_cast<size_t>(i);
        // A few listings of a second agency, left out while the agency filter is on.
        l.mandataire = i % 23 == 22 ? "000002" : "000001";
        // For the 230 listings the numbers run from 1001 to 1230. The test just above gives the
        // second agency i = 22, 45 and so on up to 229, ten listings in all.
        l.numero = std::to_string(1001 + i);
        // Out of ten draws, 0 to 4 make a sale, 5 to 7 a rental, 8 a seasonal rental and 9 a
        // listing with no transaction type.
        int kind = pick(10);
        l.transaction = kind < 5   ? "Vente"
                        : kind < 8 ? "Location"
                        : kind < 9 ? "Location saisonnière"
                                   : "";
        const Genre& g = kGenres[l.transaction == "Location saisonnière" ? pick(2) : pick(5)];
        l.genre = g.code;
        l.genreWord = g.word;
        const Town& t = kTowns[pick(10)];
        l.town = t.name;
        l.cp = t.cp;
        l.seller = kSellers[pick(8)];
        // Must come before the surface, which is computed from it: three rooms give 18 + 42 + 0 to
        // 19, that is 60 to 79 square metres. Land and parking have no rooms and take their own
        // ranges.
        l.rooms = g.code[0] == 'T' || g.code[0] == 'P' ? 0 : 1 + pick(6);
        l.surface = g.code[0] == 'T'   ? 300 + pick(1500)
                    : g.code[0] == 'P' ? 12
                                       : 18 + l.rooms * 14 + pick(20);
        // A listing without a transaction type is priced as a sale. So is a "Vente en viager",
        // because that label is set at the end of the loop, after the price.
        bool sale = l.transaction == "Vente" || l.transaction.empty();
        // Drawn for rentals too, where it is not used; skipping it there would change the rest of
        // the random sequence. A sale is rounded to the thousand: 70 square metres at 3130 make
        // 219100, stored as 219000.
        int perMetre = g.code[0] == 'T' ? 60 + pick(140) : 2200 + pick(2500);
        if (sale)
            l.price = std::round((l.surface * perMetre) / 1000) * 1000;
        else if (l.transaction == "Location")
            l.price = std::round(l.surface * (9 + pick(8)));
        else
            l.price = 300 + 50 * pick(16);
        // Four values in twenty give the listing a progress code; the other sixteen leave it
        // blank.
        int a = pick(20);
        l.avancement = a == 0 ? "RET" : a == 1 ? "COM" : a == 2 ? "EST" : a == 3 ? "ACT" : "";
        // Between one and three pictures, none for a parking. This count decides both the names in
        // PHOTO1 to PHOTO10 and the files drawn.
        l.photos = g.code[0] == 'P' ? 0 : 1 + pick(3);
        l.etage = g.code[0] == 'A' ? pick(8) : 0;
        l.heating = kHeating[pick(5)];
        l.kitchen = kKitchen[pick(4)];
        // A few sales under a label of the package that the portal mapping
        // leaves out: they show in the rejects report.
        if (l.transaction == "Vente" && i % 7 == 4) l.transaction = "Vente en viager";
        out.push_back(l);
    }
    return out;
}

std::string photoName(const Listing& l, int n) {
    // The agency loses its first two digits: agency 000001, listing 1001, picture 1 give
    // "00011001_1.jpg". The rows and the picture files both take the name from here, so they
    // cannot drift apart.
    return l.mandataire.substr(2) + l.numero + "_" + std::to_string(n) + ".jpg";
}

// Draws a simple scene with a caption. Text painting needs the QGuiApplication that main creates
// before the packages are written.
void drawPhoto(const fs::path& path, const Listing& l, int n) {
    QImage img(480, 360, QImage::Format_RGB32);
    // The colours are derived from the listing and picture numbers, so they vary but repeat at
    // each build. Listing 1001, picture 1 gives 37037 + 101 = 37138, hence a sky hue of 190 + 28 =
    // 218. The number must be numeric, or stoul throws.
    unsigned h = static_cast<unsigned>(std::stoul(l.numero) * 37 + static_cast<unsigned>(n) * 101);
    QColor sky = QColor::fromHsv(static_cast<int>(190 + h % 30), 90, 235);
    QPainter p(&img);
    p.fillRect(img.rect(), sky);
    p.fillRect(0, 250, 480, 110, QColor::fromHsv(static_cast<int>(80 + h % 40), 120, 150));
    QColor wall = QColor::fromHsv(static_cast<int>(h % 50), 50, 225);
    // Land shows a tree shape alone; every other genre gets a house with a roof and windows.
    if (l.genre == "T") {
        p.setBrush(QColor(60, 130, 60));
        p.drawEllipse(300, 150, 90, 110);
    } else {
        // A flat is 200 by 200 and gets three rows of three windows; a house is 240 by 130 and
        // gets two rows of four, as the loops below divide by 60.
        int w = l.genre == "A" || l.genre == "L" ? 200 : 240, hgt = l.genre == "A" ? 200 : 130;
        p.fillRect(120, 250 - hgt, w, hgt, wall);
        p.setBrush(QColor(150, 60, 40));
        QPolygon roof;
        roof << QPoint(110, 250 - hgt) << QPoint(120 + w / 2, 190 - hgt)
             << QPoint(130 + w, 250 - hgt);
        p.drawPolygon(roof);
        p.setBrush(QColor(90, 140, 200));
        for (int r = 0; r < hgt / 60; ++r)
            for (int c = 0; c < w / 60; ++c) p.drawRect(140 + c * 60, 260 - hgt + r * 60, 30, 30);
    }
    p.setPen(Qt::black);
    p.setFont(QFont("DejaVu Sans", 14));
    p.drawText(10, 24, QString::fromUtf8((l.genreWord + " - " + l.town).c_str()));
    p.drawText(10, 350, QString("Photo %1").arg(n));
    // The painter must let go of the image before it is saved.
    p.end();
    fs::create_directories(path.parent_path());
    if (!img.save(QString::fromStdString(path.string()), "JPG", 85))
        throw std::runtime_error("cannot write " + path.string());
}

// The seasonal rentals are kept in Ovrin, the rest in Bralune: an agency
// that runs both packages, and a transaction type fed by source 002 for the
// mapping wizard.
bool seasonal(const Listing& l) {
    return l.transaction == "Location saisonnière";
}

// Ovrin's numbered fields: the catalogue evb2 describes them per genre, the
// listing table holds them as columns B01...
struct Catalogue {
    const char* ordre;
    const char* label;
    bool title;
};
// The two title entries, 01 and 04, head a group and have no column. The six others become B02,
// B03 and B05 to B08, and writePackage appends their values in this same order.
const Catalogue kOvrinFields[] = {{"01", "Intérieur", true},   {"02", "Chauffage", false},
                                  {"03", "Cuisine", false},    {"04", "Extérieur", true},
                                  {"05", "Étage", false},      {"06", "Jardin", false},
                                  {"07", "Exposition", false}, {"08", "Vue", false}};

std::string memFile(const std::vector<std::pair<std::string, std::string>>& vars) {
    // Saved-variables file: a 32-byte header per text variable.
    std::string out;
    for (const auto& [name, value] : vars) {
        // The header starts as zeros. The name takes at most ten bytes, so the eleventh stays zero
        // and ends it.
        std::string h(32, '\0');
        for (size_t i = 0; i < name.size() && i < 10; ++i) h[i] = name[i];
        h[11] = static_cast<char>('C' | 0x80);
        // The length counts the closing zero and is stored low byte first: "000001" has 6
        // characters, so the two bytes are 7 and 0. They leave room for values of up to 65534
        // characters.
        size_t len = value.size() + 1;
        h[16] = static_cast<char>(len & 0xFF);
        h[17] = static_cast<char>((len >> 8) & 0xFF);
        out += h + value + '\0';
    }
    // The end-of-file byte closes the list of variables.
    return out + '\x1A';
}

// The packages keep a long advert as lines of 40 characters: 38 of text and
// a line end (the export reads it so).
std::string advertLines(const std::string& text) {
    // Wraps at spaces. The text must already be in the single-byte code page, because the widths
    // are counted in bytes. An empty text gives an empty result.
    std::string out, line;
    auto flush = [&] {
        // Pads a short line with spaces to 38; the "\r\n" brings it to 40. The callers keep the
        // line at 38 or less, so nothing is cut here.
        line.resize(38, ' ');
        out += line + "\r\n";
        line.clear();
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        // The 1 is the space before the word. With 35 characters in the line, a two-letter word
        // brings it to exactly 38 and stays; a three-letter word would make 39 and starts a new
        // line.
        if (!line.empty() && line.size() + 1 + word.size() > 38) flush();
        if (!line.empty()) line += ' ';
        // A word longer than 38 is cut, which keeps the line within its width.
        line += word.substr(0, 38);
        at = end + 1;
    }
    // Writes the last, partly filled line; without it the end of the advert would be lost.
    if (!line.empty()) flush();
    return out;
}

// One agency package: c/<folder> with ereph.mem, DATA and PHOTO.
void writePackage(const fs::path& c, const char* folder, const std::vector<Listing>& all,
                  bool ovrin) {
    const std::string upperName = xbase::upperAscii(folder);
    fs::path pkg = c / folder, data = pkg / "DATA", photo = pkg / "PHOTO";
    // The paths are written as the package would see them, on drive C: and in upper case: "ovrin5"
    // gives "C:\OVRIN5\DATA\". The lecteurs.ini written by main maps that drive to the demo's c
    // folder.
    writeFile(pkg / "ereph.mem", memFile({{"rep_data", "C:\\" + upperName + "\\DATA\\"},
                                          {"rep_phot", "C:\\" + upperName + "\\PHOTO\\"}}));
    // The same code as the first agency of listings(), so the package's own folder is the one
    // holding most of the rows.
    writeFile(data / "gwdoss.mem", memFile({{"doss_code", "000001"}}));

    // The columns must stay in step with the values pushed into r further down: the fixed ones,
    // then ten PHOTO columns, then Ovrin's B columns. A column added in one place needs its value
    // at the same position in the other.
    std::vector<FieldDef> ebien = {
        C("MANDATAIRE", 6), C("NUMERO", 8), C("TYPE_TRANS", 25), C("GENRE", 1), C("AVANCEMNT", 3),
        C("MANDAT", 10), C("NOM", 30), C("VENDEUR", 25), Nf("PRIX", 12, 2), Nf("SURFACE", 9, 2),
        Nf("PIECES", 2), C("VILLE", 40), C("CP", 5), C("PUB_COURTE", 100), Mf("PUB_LONGUE"),
        C("CARACTERIS", 60), C("COMM_MINIT", 60), Df("DT_MAJ"),
        // The rejects report reads the address and the type
        // under these names.
        C("BIEN_CP", 5), C("BIEN_VILLE", 40), C("TYPE", 20)};
    for (int i = 1; i <= 10; ++i)
        ebien.push_back({"PHOTO" + std::to_string(i), Type::Character, 40, 0});
    if (ovrin)
        for (const Catalogue& f : kOvrinFields)
            if (!f.title) ebien.push_back({std::string("B") + f.ordre, Type::Character, 25, 0});
    std::vector<std::vector<Value>> rows, rows2;
    for (size_t i = 0; i < all.size(); ++i) {
        const Listing& l = all[i];
        // Rooms are mentioned when there are any: "Appartement 3 pièces à Lyon", but "Terrain à
        // Lyon". The phrase is joined in UTF-8 and converted once as a whole.
        std::string court =
            cp((l.genreWord + " " + (l.rooms ? std::to_string(l.rooms) + " pièces " : "") + "à " +
                l.town)
                   .c_str());
        // Converted before advertLines() wraps it, since an accented letter in UTF-8 takes two
        // bytes and would make the lines come out too short.
        std::string longue = cp(("Belle affaire : " + l.genreWord + " de " +
                                 std::to_string(static_cast<int>(l.surface)) + " m² à " + l.town +
                                 ". Proche commerces et écoles. Chauffage " + l.heating + ".")
                                    .c_str());
        // The date is built from the listing's place in the full list, not in this package. Index
        // 30 gives month 1 + 30 % 12 = 7 and day 1 + 30 % 28 = 3; the day stops at 28, so it
        // exists in every month.
        std::vector<Value> r = {T(l.mandataire),
                                T(l.numero),
                                T(cp(l.transaction.c_str())),
                                T(l.genre),
                                T(l.avancement),
                                T("M" + l.numero),
                                T(cp(l.seller.c_str())),
                                T(cp(l.seller.c_str())),
                                N(l.price),
                                N(l.surface),
                                N(l.rooms),
                                T(cp(l.town.c_str())),
                                T(l.cp),
                                T(court),
                                Value::text(advertLines(longue), true),
                                T(cp(l.rooms > 3 ? "Jardin, garage" : "Balcon")),
                                T(cp("Visite sur rendez-vous")),
                                Value::dateYmd(2024, 1 + static_cast<int>(l.index % 12),
                                               1 + static_cast<int>(l.index % 28)),
                                T(l.cp),
                                T(cp(l.town.c_str())),
                                T(cp(l.genreWord.c_str()))};
        // Ten values are pushed whatever the number of pictures, with empty names after the last
        // one, so that the columns behind them stay aligned.
        for (int n = 1; n <= 10; ++n) r.push_back(T(n <= l.photos ? photoName(l, n) : ""));
        // The six values for B02, B03, B05, B06, B07 and B08, in the order of kOvrinFields without
        // its titles.
        if (ovrin) {
            r.push_back(T(heatingCode(l.heating)));
            r.push_back(T(kitchenCode(l.kitchen)));
            r.push_back(T(std::to_string(l.etage)));
            r.push_back(T(l.rooms > 3 ? "Oui" : "Non"));
            r.push_back(T(l.etage % 2 ? "Sud" : "Ouest"));
            r.push_back(T(cp(l.etage > 3 ? "Dégagée" : "")));
        }
        rows.push_back(r);
        // The second table repeats the agency and number as its key, and holds heating, kitchen,
        // floor and garden. It is written for both packages, although Ovrin's rubrics read these
        // from the B columns.
        rows2.push_back({T(l.mandataire), T(l.numero), T(heatingCode(l.heating)),
                         T(kitchenCode(l.kitchen)), N(l.etage), L(l.rooms > 3)});
        for (int n = 1; n <= l.photos; ++n) drawPhoto(photo / photoName(l, n), l, n);
    }
    table(data / "ebien.dbf", ebien, rows, {{"mandataire", "mandataire+numero"}});
    table(data / "ebien2.dbf",
          {C("MANDATAIRE", 6), C("NUMERO", 8), C("CHAUFFAGE", 20), C("CUISINE", 20), Nf("ETAGE", 2),
           Lf("JARDIN")},
          rows2, {{"code2", "mandataire+numero"}});
    // The package's genre table: the selection and the rejects report take
    // the genre's label from it.
    std::vector<std::vector<Value>> genres, fields;
    // Each genre gets the full catalogue, titles marked "I". The field rows are gathered for both
    // packages but written for Ovrin alone.
    for (const Genre& g : kGenres) {
        genres.push_back({T(g.code), U(g.word)});
        for (const Catalogue& f : kOvrinFields)
            fields.push_back({T(g.code), T(f.ordre), U(f.label), T(f.title ? "I" : "")});
    }
    table(data / "evb.dbf", {C("VBCODGENRE", 1), C("VBLIBELLE", 40)}, genres,
          {{"vbcodgenre", "vbcodgenre"}});
    if (ovrin)
        table(data / "evb2.dbf",
              {C("VBCODGENRE", 1), C("VBORDRE", 2), C("VBLIBL", 40), C("VBTYP", 1)}, fields,
              {{"vbcodgenre", "vbcodgenre+vbordre"}});
}

void writePackages(const fs::path& c) {
    std::vector<Listing> bralune, ovrin;
    // Each listing goes to exactly one of the two packages and keeps the index it got in the full
    // list.
    for (const Listing& l : listings(230)) (seasonal(l) ? ovrin : bralune).push_back(l);
    writePackage(c, "bralune", bralune, false);
    writePackage(c, "ovrin5", ovrin, true);
}

// ---- rubric tables ----------------------------------------------------------

struct Rubric {
    // The members are bare pointers, so any text put here must outlive the Rubric. Literals do; a
    // temporary string would not.
    const char* ordre;
    const char* chp;
    const char* type;
    const char* controle;
    int longueur, dec;
    const char* obligat;
    const char* expr;
};

// The export line of one genre and transaction; every rubric type, the XML
// block and several converters. Rubric 004 is the photo marker, which the
// preparation replaces by "O" or "N"; rubric 005 is the XML block, which
// the data revision keeps optional.
std::vector<Rubric> rubrics(const std::string& tr, const std::string& source) {
    // Static because rubric 004 keeps marker.c_str() after the function has returned. With a local
    // string the caller would read freed memory. The quotes are part of the expression, which is a
    // literal.
    static const std::string marker = "\"" + cp("µ") + "\"";
    std::vector<Rubric> r = {
        {"001", "CODE_SOURCE", "C", "", 3, 0, "N", "\"001\""},
        {"002", "TRANSACTION", "C", "pcorrtrans", 1, 0, "O", "ebien.type_trans"},
        {"003", "REFERENCE", "C", "", 12, 0, "O", "right(ebien.mandataire,4)+ebien.numero"},
        {"004", "PHOTO", "C", "", 1, 0, "N", marker.c_str()},
        {"005", "COMPLEMENT", "C", "", 0, 0, "N", "XML"},
        {"006", "GENRE", "C", "pcorrgenre", 1, 0, "O", "ebien.genre"},
        {"007", "PRIX", "N", "", 10, 0, "O", "ebien.prix"},
        {"008", "SURFACE", "F", "", 9, 2, "N", "ebien.surface"},
        {"009", "PIECES", "N", "", 2, 0, "N", "ebien.pieces"},
        {"010", "CP", "C", "pcbrcpvi with 1", 5, 0, "O", "ebien.cp,ebien.ville"},
        {"011", "VILLE", "C", "", 40, 0, "O", "ebien.ville"},
        {"012", "TITRE", "C", "", 100, 0, "N", "ebien.pub_courte"},
        {"013", "TEXTE", "M", "pcbropub", 4000, 0, "N", "ebien.pub_longue"},
        {"014", "MAJ", "D", "", 10, 0, "N", "ebien.dt_maj"},
        {"015", "CHAUFFAGE", "C", "pcbrchau", 20, 0, "N", "ebien2.chauffage"},
        {"016", "CUISINE", "C", "pcbrcuis", 20, 0, "N", "ebien2.cuisine"},
        {"017", "MANDAT", "C", "", 10, 0, "N", "ebien.mandat"},
    };
    // r[0] is CODE_SOURCE, so that rubric has to stay first in the list. Its expression is left
    // empty for these types instead of the fixed "001".
    if (tr == "S" || tr == "A") r[0].expr = "";
    // In Ovrin, heating and kitchen are numbered fields of ebien, as the
    // mapping wizard writes them.
    if (source == "002")
        for (Rubric& x : r) {
            // The column numbers are those of kOvrinFields: 02 for heating and 03 for kitchen.
            // Renumbering the catalogue means changing them here as well.
            if (std::string(x.chp) == "CHAUFFAGE") x.expr = "ebien.b02";
            if (std::string(x.chp) == "CUISINE") x.expr = "ebien.b03";
        }
    return r;
}

// The portal codes of the package's transactions and genres, read by the
// converters pcorrtrans and pcorrgenre from the program folder.
struct Mapping {
    const char* ovrin;
    const char* bralune;
};
// The first texts must equal what listings() puts in type_trans. "Vente en viager" and the empty
// type have no entry here.
const Mapping kTransactionCodes[] = {
    {"Vente", "V"}, {"Location", "L"}, {"Location saisonnière", "S"}};
// One genre changes its letter: L, the commercial premises, becomes C. writeRubrics() makes the
// same change by itself, so the two must agree.
const Mapping kGenreCodes[] = {{"A", "A"}, {"M", "M"}, {"T", "T"}, {"L", "C"}, {"P", "P"}};

std::string xmlEscape(const std::string& s) {
    // Works character by character, so the "&" of an entity just written is not escaped again.
    // Quotes are left alone, as the result goes between tags and not into an attribute.
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The array size is deduced, so a new mapping entry needs no count changed. The texts stay in
// UTF-8, as the XML header declares, unlike those in the tables.
template <size_t N>
void writeMapping(const fs::path& file, const Mapping (&rows)[N]) {
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VFPData>\r\n";
    for (const Mapping& m : rows)
        t += "<row><ovrin_t>" + xmlEscape(m.ovrin) + "</ovrin_t><bralune_t>" +
             xmlEscape(m.bralune) + "</bralune_t></row>\r\n";
    writeFile(file, t + "</VFPData>\r\n");
}

std::vector<Value> rubricRow(const std::string& g, const std::string& tr, const Rubric& r,
                             const std::string& source) {
    // The closing logical is true from rubric 005 on. The comparison is between texts, which works
    // because each ordre has three digits.
    std::vector<Value> row = {T(g),
                              T(tr),
                              T(r.ordre),
                              T(r.chp),
                              T(r.type),
                              T(r.controle),
                              N(r.longueur),
                              N(r.dec),
                              T(r.obligat),
                              T(r.expr),
                              L(std::string(r.ordre) > "004")};
    // An empty source means a row for prbbral, which has no such column; prbbralg has it as its
    // last one.
    if (!source.empty()) row.push_back(T(source));
    return row;
}

struct Complement {
    const char* chp;
    const char* expr;
    bool transferer, confident;
};
// The two logicals go into the last columns of the row. The entries take their numbers, 001 to
// 005, from their order here.
const Complement kComplements[] = {{"etage", "ebien2.etage", true, false},
                                   {"jardin", "ebien2.jardin", true, false},
                                   {"caracteristiques", "ebien.caracteris", true, false},
                                   {"commentaire_interne", "ebien.comm_minit", true, true},
                                   {"vendeur", "ebien.vendeur", false, true}};

const char* complementExpr(const Complement& c, const std::string& source) {
    // In Ovrin the floor and the garden are the numbered fields 05 and 06 of kOvrinFields. The
    // other complements use the same expression for both sources.
    if (source == "002" && std::string(c.chp) == "etage") return "ebien.b05";
    if (source == "002" && std::string(c.chp) == "jardin") return "ebien.b06";
    return c.expr;
}

// The source feeding each transaction type (as ptr.ini says), and the
// sources whose templates prbbralg keeps for it.
std::string sourceOf(const std::string& tr) {
    // Must agree with the ptr.ini text in main, where S is given source 002, and with
    // writePackages(), which puts the seasonal rentals in Ovrin.
    return tr == "S" ? "002" : "001";
}
std::vector<std::string> templateSources(const std::string& tr) {
    // Seasonal rentals have a template for both sources, the others for source 001. The list must
    // contain what sourceOf() returns, so that the source in use has its template too.
    if (tr == "S") return {"001", "002"};
    return {"001"};
}

// Fills the live tables and the templates in one walk over 5 genres and 3 transactions. With 17
// rubrics and 5 complements, prbbral gets 15 x 17 = 255 rows and prbbralcomp 75; the templates,
// with a second source for S, get 20 sets, so 340 and 100 rows.
void writeRubrics(const fs::path& data, const fs::path& stru) {
    const char* transactions[] = {"V", "L", "S"};
    std::vector<std::vector<Value>> prb, prbg, comp, compg, genres;
    for (const Genre& g : kGenres) {
        for (const char* tr : transactions) {
            // The portal's letter, used as key in the rubric tables; the package's own letter is
            // kept beside it in the genre row.
            std::string bral = std::string(1, g.code[0] == 'L' ? 'C' : g.code[0]);
            std::string label = std::string(tr) == "V"   ? "Vente"
                                : std::string(tr) == "L" ? "Location"
                                                         : "Location saisonnière";
            // Links the portal's genre and transaction to the package's. The label must be the
            // text that ebien carries in type_trans, since the ov_g_tr tag is built on it.
            genres.push_back({T(bral), T(tr), T(cp(g.word)), T(g.code), T(cp(label.c_str()))});
            for (const Rubric& r : rubrics(tr, sourceOf(tr)))
                prb.push_back(rubricRow(bral, tr, r, ""));
            for (const std::string& source : templateSources(tr))
                for (const Rubric& r : rubrics(tr, source))
                    prbg.push_back(rubricRow(bral, tr, r, source));
            // Gives the complement rows of the current genre and transaction for one source. The
            // numbering starts again at 001 with each call.
            auto complements = [&](const std::string& source) {
                std::vector<std::vector<Value>> out;
                int ordre = 1;
                for (const Complement& c : kComplements) {
                    // Room for three digits and the closing zero.
                    char o[4];
                    std::snprintf(o, sizeof o, "%03d", ordre++);
                    out.push_back({T(bral), T(tr), T(o), T(c.chp), T(complementExpr(c, source)),
                                   L(true), L(c.transferer), L(c.confident)});
                }
                return out;
            };
            for (auto& row : complements(sourceOf(tr))) comp.push_back(row);
            for (const std::string& source : templateSources(tr))
                for (auto& row : complements(source)) {
                    // The source is added last, as the template table has this one column more
                    // than prbbralcomp.
                    row.push_back(T(source));
                    compg.push_back(row);
                }
        }
    }
    layoutTable(data, "prbbral", prb);
    layoutTable(data, "prbbralg", prbg);
    layoutTable(data, "prbbralcomp", comp);
    layoutTable(data, "prbbralcompg", compg);
    // The copy in stru has the same fields and rows but its own tag, led by the transaction and
    // the order instead of the genre.
    table(stru / "prbbral.dbf", zd::applicationLayout("prbbral")->fields, prb,
          {{"tr_o_g", "bral_tr+ordre+bral_g"}});
    table(data / "pgrbral.dbf",
          {C("BRAL_G", 1), C("BRAL_TR", 1), C("LIB_G", 40), C("OVRIN_G", 1), C("OVRIN_TR", 40)},
          genres, {{"ov_g", "ovrin_g"}, {"ov_g_tr", "ovrin_g+ovrin_tr"}});
}

// ---- application tables -------------------------------------------------------

// The transfer reaches the server through the site, "host:port".
std::string site(int port) {
    // setAccount() uses it too, so a refreshed account gets the same form as a new one.
    return "127.0.0.1:" + std::to_string(port);
}

std::vector<FieldDef> ptrsfrtFields() {
    // 23 columns in all. The account row in writeApplicationTables() is given by position, so a
    // column added or moved here must be followed there.
    std::vector<FieldDef> f = {Lf("ACTIF"),     C("ANNONCEUR", 30), C("ADHERENT", 20),
                               Lf("PEMROLAN"),  C("SITE", 60),      C("COMPTE", 30),
                               C("PASSE", 120), Nf("NUMANN", 4)};
    for (int i = 1; i <= 9; ++i)
        f.push_back({"TROVPHOTO" + std::to_string(i), Type::Logical, 1, 0});
    // TROVPHOTO0 comes after TROVPHOTO9, so the ten flags end with 0 instead of starting with it.
    f.push_back(Lf("TROVPHOTO0"));
    for (const FieldDef& d : {Nf("FTP_UPLOAD", 6), Nf("FTP_PORT", 5), Nf("FTP_TIMEOU", 4)})
        f.push_back(d);
    f.push_back(Lf("FTP_MODE"));
    f.push_back(C("FTP_POSIT", 1));
    return f;
}

void writeApplicationTables(const fs::path& data, int port, const std::string& password) {
    layoutTable(data, "plsbi", {});
    layoutTable(data, "ptr", {});  // filled from ptr.ini by the linking
    layoutTable(data, "prp", {});
    layoutTable(data, "psr",
                {{T("001"), T("Bralune")},
                 {T("002"), T("Ovrin")},
                 {T("003"), T("Marel 5")},
                 {T("004"), T("Location")},
                 {T("005"), T("Dorsemi 3")},
                 {T("006"), T("Gonvark")},
                 {T("007"), T("Dulvaren")},
                 {T("009"), T("Velcomira")},
                 {T("010"), T("Quilvana 6")}});
    // Pairs of transaction type and source, the sources being rows of psr above.
    std::vector<std::vector<Value>> pst;
    for (const char* s : {"001", "002", "003", "007", "009"}) pst.push_back({T("V"), T(s)});
    for (const char* s : {"001", "002", "003", "004", "005", "006", "007", "009"})
        pst.push_back({T("L"), T(s)});
    for (const char* s : {"001", "002", "003"}) pst.push_back({T("S"), T(s)});
    pst.push_back({T("A"), T("010")});
    layoutTable(data, "pst", pst);
    layoutTable(data, "bralvelc", {});
    // The password is sealed before it goes into the row, so the plain text does not reach the
    // table.
    std::vector<Value> account = {L(true),
                                  U("Portail démo"),
                                  T("DEMO01"),
                                  L(false),
                                  T(site(port)),
                                  T("demo"),
                                  T(plat::secret::keyStore().seal(password)),
                                  N(1)};
    // Ten values for TROVPHOTO1 to 9 and TROVPHOTO0.
    for (int i = 0; i < 10; ++i) account.push_back(L(true));
    // FTP_UPLOAD, FTP_PORT and FTP_TIMEOU, in that order. The port is the same as in the site
    // text.
    for (double v : {0.0, static_cast<double>(port), 30.0}) account.push_back(N(v));
    account.push_back(L(true));
    account.push_back(T("1"));
    table(data / "ptrsfrt.dbf", ptrsfrtFields(), {account});
    // Created empty with its tag, as is pobbral below, so both can be opened before a first run
    // has filled them.
    table(data / "pbralph.dbf",
          {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 6), C("POS", 2), C("PHOTO", 40),
           C("DEST", 30), Df("DT"), Nf("TAILLE", 10), Nf("ENVOI", 1), C("CODEMAJ", 1)},
          {}, {{"dest", "dest"}});
    table(data / "pobbral.dbf",
          {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 10), C("MANQUE", 100), C("SRLIB", 20),
           C("TR", 1), C("TRLIB", 40), C("VENDEUR", 25), C("GENRE", 1), C("GRLIB", 40),
           Nf("PRIX", 13, 2), C("MANDAT", 10), C("AVANCEMNT", 3), C("TR_BRAL", 25), C("VILLE", 50),
           C("CP", 5), C("TYPE", 20)},
          {}, {{"smn", "source+mandataire+numero"}, {"tgdn", "tr+genre+mandataire+numero"}});
}

// Changes the first record and leaves the other settings of the account as they are. The site and
// ftp_port both carry the port and are set together. A null password keeps the stored one.
void setAccount(const fs::path& data, int port, const std::string* password) {
    auto t = xbase::Table::open((data / "ptrsfrt.dbf").string(), true);
    t->goTop();
    if (t->eof()) throw std::runtime_error("ptrsfrt has no account");
    t->put("site", T(site(port)));
    t->put("ftp_port", N(port));
    // Sealed as the portal settings store it.
    if (password) t->put("passe", T(plat::secret::keyStore().seal(*password)));
    t->close();
}

void copyFolder(const fs::path& from, const fs::path& to) {
    // The target is made even when the source folder is missing, so what follows finds an empty
    // folder instead of none.
    fs::create_directories(to);
    if (fs::exists(from))
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

int usage() {
    std::fprintf(stderr,
                 "usage: make_demo --out FOLDER [--resources FOLDER] [--ftp-port N] "
                 "[--ftp-password-file FILE]\n");
    return 2;
}

// First line of a file that only its owner may read or write (a named
// pipe will do); throws otherwise.
std::string readPasswordFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open the password file " + path);
    struct stat st {};
    // The checks are made on the open descriptor, so they concern the very file that is read, even
    // if the path is replaced meanwhile. Any group or other permission is refused: 0600 and 0400
    // pass, 0640 does not.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO))) {
        ::close(fd);
        throw std::runtime_error("the password file " + path +
                                 " must belong to the user and be readable by the user only "
                                 "(chmod 600)");
    }
    std::string text;
    char buf[256];
    // A pipe may deliver the text in pieces, so reading goes on until the end of the input. A read
    // interrupted by a signal is tried again.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            throw std::runtime_error("cannot read the password file " + path);
        }
        text.append(buf, size_t(n));
        // The first line is all that is wanted; this bound ends the loop on a large file or an
        // endless pipe.
        if (text.size() > 4096) break;
    }
    ::close(fd);
    // Cuts at the first CR or LF, so both kinds of line end work; without one the whole text is
    // kept. A file that begins with a blank line counts as empty.
    text = text.substr(0, text.find_first_of("\r\n"));
    if (text.empty()) throw std::runtime_error("the password file " + path + " is empty");
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out, resources;
    int port = 2121;
    bool portGiven = false;
    std::string password = "demo";
    std::string passwordFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Caught before the value is looked at, so the message names the accepted ways and does
        // not repeat the password.
        if (a == "--ftp-password") {
            std::fprintf(stderr,
                         "make_demo: no password on the command line; use --ftp-password-file "
                         "or ZD_DEMO_FTP_PASSWORD\n");
            return 2;
        }
        // Every option takes a value, so one left at the end without it gives the usage text and
        // exit code 2.
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--out")
            out = v;
        else if (a == "--resources")
            resources = v;
        else if (a == "--ftp-port")
            port = std::atoi(v.c_str()), portGiven = true;
        else if (a == "--ftp-password-file")
            passwordFile = v;
        else
            return usage();
    }
    // atoi gives 0 for text that is not a number, so such a port is refused here along with
    // anything above 65535.
    if (out.empty() || port <= 0 || port > 65535) return usage();
    bool passwordGiven = false;
    try {
        // The file wins over the environment variable, and an empty variable counts as not set.
        // passwordGiven tells a chosen password from the default "demo", which must not replace
        // the one stored in an existing demo.
        if (!passwordFile.empty()) {
            password = readPasswordFile(passwordFile);
            passwordGiven = true;
        } else if (const char* env = std::getenv("ZD_DEMO_FTP_PASSWORD"); env && *env) {
            password = env;
            passwordGiven = true;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo: %s\n", e.what());
        return 1;
    }
    // Nothing started from here needs it.
    unsetenv("ZD_DEMO_FTP_PASSWORD");
    // Has to be set before the QGuiApplication is built, as the platform plugin is chosen there.
    // With it the pictures can be drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        out = fs::absolute(out);
        fs::path start = out / "Zelbor" / "Diffusion";
        // A demo is recognised by its account table. With neither a port nor a password given,
        // nothing is written: the default 2121 is not applied to an existing demo, and the path is
        // just printed.
        if (fs::exists(start / "DATA" / "ptrsfrt.dbf")) {
            if (portGiven || passwordGiven)
                setAccount(start / "DATA", port, passwordGiven ? &password : nullptr);
            std::printf("%s\n", start.string().c_str());
            return 0;
        }
        // Beside the target, so the rename at the end stays within the same parent folder. What an
        // interrupted run left under this name is removed first.
        fs::path work = out.string() + ".building";
        fs::remove_all(work);
        fs::path wstart = work / "Zelbor" / "Diffusion";
        fs::create_directories(wstart / "DATA");
        writeApplicationTables(wstart / "DATA", port, password);
        writeRubrics(wstart / "DATA", wstart / "stru");
        writePackages(work / "c");
        writeFile(wstart / "param.ini", "[SITE]\r\nFiltreAg=O\r\n[FTP]\r\nBaseDir=\r\n");
        // The transaction types and their source: the linking reads them first.
        writeFile(
            wstart / "ptr.ini",
            cp("V,Vente,001\r\nL,Location,001\r\nS,Location saisonnière,002\r\nA,Vente VEK,\r\n"));
        // The path is relative: two levels up from Zelbor/Diffusion, then c. It therefore still
        // holds after the building folder has been renamed.
        writeFile(wstart / "lecteurs.ini", "; Drive C: of the demo\r\nC:=../../c\r\n");
        // Etats exists either way, filled from the resources or empty. The picture folder is made
        // just when resources are given.
        if (!resources.empty()) {
            copyFolder(resources / "Etats", wstart / "Etats");
            copyFolder(resources / "pictures", work / "VekCommun" / "Image");
        } else {
            fs::create_directories(wstart / "Etats");
        }
        fs::create_directories(wstart / "temp");
        // The preparation-transfer log goes there; the start does not make it.
        fs::create_directories(wstart / "log");
        writeMapping(wstart / "pcorrtrans.xml", kTransactionCodes);
        writeMapping(wstart / "pcorrGenre.xml", kGenreCodes);
        // Reached when the target holds no account table. Whatever else is at that path is deleted
        // whole, because a rename cannot replace a folder that has contents. It comes last, so a
        // failure while building leaves the old content in place.
        if (fs::exists(out)) fs::remove_all(out);
        fs::rename(work, out);
        // The start folder is the one line on standard output, in both the new and the existing
        // case, so a script can read it; errors go to standard error.
        std::printf("%s\n", start.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
