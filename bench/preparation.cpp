// Export line builder throughput: N listings of a Bralune package with 40
// rubrics each (fields, numbers, dates, converters, the complementary
// block), the package's tables closed and reopened for every listing as the
// builder does. Run at several sizes to show the cost per listing stays flat.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/data/globals.h"
#include "export/contexte.h"
#include "export/lignes.h"
#include "export/prtrlog.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

using namespace xbase;

namespace {

FieldDef fd(const char* n, Type t, int w, int d = 0) {
    FieldDef f;
    f.name = n;
    f.type = t;
    f.width = w;
    f.decimals = d;
    return f;
}

std::string win(const std::filesystem::path& p) {
    auto w = plat::winpath::mapper().fromHost(p.string());
    return w ? *w : p.string();
}

void make(const std::filesystem::path& folder, const std::string& name,
          const std::vector<FieldDef>& fields, const std::vector<std::vector<Value>>& rows,
          const std::vector<std::pair<std::string, std::string>>& tags) {
    std::filesystem::create_directories(folder);
    std::string path = (folder / (name + ".dbf")).string();
    Table::create(path, fields);
    {
        auto t = Table::open(path, Table::OpenOptions{true, false, true});
        for (auto& r : rows) t->appendRecord(r);
        t->close();
    }
    if (tags.empty()) return;
    UseOptions o;
    o.alias = "BUILD";
    o.exclusive = true;
    o.area = kFreeArea;
    workAreas().use(path, o);
    for (auto& [tag, key] : tags) {
        TagSpec s;
        s.name = tag;
        s.keyExpr = key;
        indexOn(s, "BUILD");
    }
    workAreas().close("BUILD");
}

Value T(const std::string& s) {
    return Value::text(s);
}

// A program folder with n listings, built once per size.
struct Folder {
    std::filesystem::path dir;

    // hostFolders: the package folder given as a host path, which the
    // bench's mapper passes through: what the builder costs once the
    // Windows path mapping is out of the way.
    explicit Folder(int n, bool hostFolders = false) {
        char t[] = "/tmp/zdbenchprepXXXXXX";
        dir = ::mkdtemp(t);
        auto data = dir / "data", src = dir / "bralune";
        setPathMapper([](std::string_view p) {
            if (!p.empty() && p[0] == '/') return std::string(p);
            return plat::winpath::mapper().toHost(p);
        });
        zd::globals().gcrepexec = win(dir) + "\\";
        zd::globals().glfiltreag = false;
        make(data, "ptr", {fd("CODE", Type::Character, 1), fd("SOURCE", Type::Character, 3)},
             {{T("V"), T("001")}}, {{"code", "code"}});
        make(data, "prp",
             {fd("SOURCE", Type::Character, 3), fd("TYPE", Type::Character, 1),
              fd("DOSSIER", Type::Character, 4), fd("REP", Type::Character, 200)},
             {{T("001"), T("D"), T(""), T(hostFolders ? src.string() + "/" : win(src) + "\\")}},
             {{"code", "source+type+dossier"}});
        make(data, "pgrbral",
             {fd("BRAL_G", Type::Character, 1), fd("BRAL_TR", Type::Character, 1),
              fd("OVRIN_G", Type::Character, 4)},
             {{T("M"), T("V"), T("M")}, {T("A"), T("V"), T("A")}}, {{"ov_g", "ovrin_g"}});
        std::vector<FieldDef> rub = {
            fd("BRAL_G", Type::Character, 1),  fd("BRAL_TR", Type::Character, 1),
            fd("ORDRE", Type::Character, 3),   fd("BRAL_CHP", Type::Character, 30),
            fd("TYPE", Type::Character, 1),    fd("CONTROLE", Type::Character, 100),
            fd("LONGUEUR", Type::Numeric, 4),  fd("DEC", Type::Numeric, 2),
            fd("OBLIGAT", Type::Character, 1), fd("OVRIN_CHP", Type::Character, 100)};
        // 40 rubrics in the mix of a portal's template: mostly plain fields
        // and numbers, a few dates and code converters, the address pair,
        // one advert memo, the photo marker and the XML block (rubric 40).
        const std::vector<std::tuple<const char*, const char*, const char*>> kinds = {
            {"C", "", "ebien.nom"},   {"C", "", "alltrim(ebien.ville)+\" \"+ebien.cp"},
            {"N", "", "ebien.prix"},  {"F", "", "ebien2.surface"},
            {"D", "", "ebien.dispo"}, {"C", "pcbr7exp", "ebien.expo"},
            {"N", "", "ebien.etage"}, {"C", "", "ebien.expo"},
            {"C", "", "ebien.cp"},    {"C", "", "ebien.ville"},
        };
        std::vector<std::vector<Value>> rubs;
        for (int i = 1; i <= 40; ++i) {
            auto [type, ctl, expr] = kinds[size_t(i - 1) % kinds.size()];
            char ordre[4];
            std::snprintf(ordre, sizeof ordre, "%03d", i);
            std::string e = i == 40 ? "XML" : expr;
            std::string c = i == 40 ? "" : ctl;
            if (i == 11) type = "M", e = "ebien.texte";
            if (i == 12) e = "\"\xb5\"";
            if (i == 13) c = "pcbrcpvi with 1", e = "ebien.adr1,ebien.adr2";
            if (i == 14) c = "pcbrcpvi with 2", e = "ebien.adr1,ebien.adr2";
            if (i == 3) type = "C";  // the listing reference
            rubs.push_back({T("A"), T("V"), T(ordre), T("CHAMP" + std::to_string(i)), T(type), T(c),
                            Value::number(10), Value::number(2), T(i % 3 == 0 ? "O" : "N"), T(e)});
        }
        make(data, "prbbral", rub, rubs, {{"gr_ordre", "bral_g+bral_tr+ordre"}});
        make(data, "prbbralcomp",
             {fd("BRAL_G", Type::Character, 1), fd("BRAL_TR", Type::Character, 1),
              fd("BRAL_CHP", Type::Character, 30), fd("OVRIN_CHP", Type::Character, 100),
              fd("TRANSFERER", Type::Logical, 1), fd("CONFIDENT", Type::Logical, 1)},
             {{T("A"), T("V"), T("Etage"), T("ebien.etage"), Value::logical(true),
               Value::logical(false)},
              {T("A"), T("V"), T("Proprietaire"), T("ebien.nom"), Value::logical(false),
               Value::logical(true)}},
             {});
        make(data, "pobbral",
             {fd("SOURCE", Type::Character, 3), fd("MANDATAIRE", Type::Character, 6),
              fd("NUMERO", Type::Character, 15), fd("MANQUE", Type::Character, 254)},
             {}, {});
        std::vector<std::vector<Value>> reg, eb, eb2;
        for (int i = 0; i < n; ++i) {
            std::string num = std::to_string(100000 + i);
            reg.push_back({T("001"), T("000042"), T(num), Value::number(i % 10 == 9 ? 0 : 1)});
            eb.push_back({T("000042"), T(num), T("Vente"), T("A"), T("Durand " + num),
                          Value::number(100000 + i), Value::dateYmd(2025, 1 + i % 12, 1),
                          T(i % 2 ? "se" : "no"), T("12 rue des Lilas"), T("06000 Nice"), T("Nice"),
                          T("06000"), Value::text("Bel appartement lumineux", true),
                          Value::number(1 + i % 7)});
            eb2.push_back({T("000042"), T(num), Value::number(40.5 + i % 50)});
        }
        make(data, "plsbi",
             {fd("SOURCE", Type::Character, 3), fd("MANDATAIRE", Type::Character, 6),
              fd("NUMERO", Type::Character, 10), fd("TR_ABLE_BR", Type::Numeric, 1)},
             reg, {});
        make(src, "ebien",
             {fd("MANDATAIRE", Type::Character, 6), fd("NUMERO", Type::Character, 10),
              fd("TYPE_TRANS", Type::Character, 30), fd("GENRE", Type::Character, 4),
              fd("NOM", Type::Character, 30), fd("PRIX", Type::Numeric, 12, 2),
              fd("DISPO", Type::Date, 8), fd("EXPO", Type::Character, 2),
              fd("ADR1", Type::Character, 40), fd("ADR2", Type::Character, 40),
              fd("VILLE", Type::Character, 30), fd("CP", Type::Character, 5),
              fd("TEXTE", Type::Memo, 4), fd("ETAGE", Type::Numeric, 3)},
             eb, {{"mandataire", "mandataire+numero"}});
        make(src, "ebien2",
             {fd("MANDATAIRE", Type::Character, 6), fd("NUMERO", Type::Character, 10),
              fd("SURFACE", Type::Float, 8, 2)},
             eb2, {{"code2", "mandataire+numero"}});
        std::filesystem::create_directories(dir / "log");
    }
    ~Folder() {
        workAreas().closeAll();
        std::filesystem::remove_all(dir);
    }

    void prepare() {
        workAreas().closeAll();
        std::string tmp = zd::globals().gcrepexec + "data\\tmpbrlbi";
        Table::create(tmp + ".dbf",
                      {fd("SOURCE", Type::Character, 3), fd("MANDATAIRE", Type::Character, 6),
                       fd("NUMERO", Type::Character, 15), fd("LIGNE", Type::Memo, 4),
                       fd("PHOTO", Type::Logical, 1)});
        UseOptions o;
        o.alias = "tmpbrlbi";
        o.exclusive = true;
        o.area = kFreeArea;
        workAreas().use(tmp, o);
        TagSpec s;
        s.name = "smn";
        s.keyExpr = "source+mandataire+numero";
        indexOn(s, "tmpbrlbi");
        zd::gsele("pobbral");
        zd::gsele("plsbi");
        zd::etatRun() = zd::EtatRun{};
    }
};

void BM_LineBuilder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Folder f(n, state.range(1) != 0);
    std::tm start{};
    zd::ouvrirPrTrLog(win(f.dir / "log"), start);
    long long valid = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.prepare();
        state.ResumeTiming();
        zd::trtprepa(1);
        valid = zd::etatRun().gnNbValides;
    }
    zd::fermerPrTrLog(start);
    const long long taken = n - n / 10;
    if (valid != taken) state.SkipWithError("not every listing was accepted");
    state.SetItemsProcessed(state.iterations() * taken);
    state.counters["listings_per_s"] =
        benchmark::Counter(double(taken), benchmark::Counter::kIsIterationInvariantRate);
    state.SetComplexityN(n);
}

// The share of the per-listing close and reopen on its own: the two package
// tables closed, reopened from the listing's folder and sought, per listing.
void BM_SourceReopen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Folder f(n);
    std::string rep = win(f.dir / "bralune") + "\\";
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            std::string key = "000042" + std::to_string(100000 + i);
            zd::gclose("ebien");
            zd::gclose("ebien2");
            zd::ouvrirSource(rep, "ebien", "mandataire");
            zd::seekEgal("ebien", Value::text(key));
            zd::ouvrirSource(rep, "ebien2", "code2");
            zd::seekEgal("ebien2", Value::text(key));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_SourceReopen)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineBuilder)
    ->Args({2500, 0})
    ->Args({5000, 0})
    ->Args({11112, 0})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LineBuilder)->Args({11112, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
