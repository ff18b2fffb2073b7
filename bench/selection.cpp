// The selection on a register of 20,000 listings: opening (work table
// built, described from the package, window shown), scrolling the whole
// grid, sorting a column, and filtering. Each must stay under a second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTableView>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "common/data/globals.h"
#include "export/frmsel.h"
#include "export/pssel.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/tables.h"

namespace {

namespace fs = std::filesystem;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

Value T(const std::string& s) {
    return Value::text(s);
}

void table(const fs::path& p, const std::vector<FieldDef>& f,
           const std::vector<std::vector<Value>>& rows,
           const std::vector<std::pair<std::string, std::string>>& tags) {
    xbase::Table::create(p.string(), f);
    auto t = xbase::Table::open(p.string(), true);
    for (auto& r : rows) t->appendRecord(r);
    t->close();
    t.reset();
    if (tags.empty()) return;
    xbase::UseOptions o;
    o.alias = "T";
    o.exclusive = true;
    xbase::workAreas().use(p.string(), o);
    for (auto& [n, k] : tags) xbase::indexOn({n, k, "", false, false}, "T");
    xbase::workAreas().close("T");
}

struct Installation {
    fs::path root;
    int n;

    explicit Installation(int listings) : n(listings) {
        char tmpl[] = "/tmp/zd_bench_sel_XXXXXX";
        root = mkdtemp(tmpl);
        fs::create_directories(root / "APP" / "DATA");
        fs::create_directories(root / "APP" / "TMP");
        fs::create_directories(root / "OVRIN");
        plat::winpath::mapper().addRoot("S:", root.string());
        xbase::setPathMapper([](std::string_view p) {
            if (!p.empty() && p[0] == '/') return std::string(p);
            return plat::winpath::mapper().toHost(p);
        });
        auto& g = zd::globals();
        g.gcrepexec = "S:\\APP\\";
        g.gsys2023 = "S:\\APP\\TMP";
        g.glannexiste = true;
        const fs::path data = root / "APP" / "DATA";
        const zd::TableLayout* l = zd::applicationLayout("plsbi");
        std::vector<std::vector<Value>> reg, eb;
        static const char* const etats[] = {"DIS", "COM", "OFF", "EST", "DIS", "RET"};
        for (int i = 0; i < listings; ++i) {
            std::string ag = "AG" + std::to_string(i % 7), num = std::to_string(100000 + i);
            std::vector<Value> r;
            for (const FieldDef& f : l->fields) {
                if (f.name == "SOURCE")
                    r.push_back(T("001"));
                else if (f.name == "MANDATAIRE")
                    r.push_back(T(ag));
                else if (f.name == "NUMERO")
                    r.push_back(T(num));
                else if (f.name == "TR_ABLE_BR")
                    r.push_back(Value::number(i % 4));
                else
                    r.push_back(Value::blank(f.type, f.width, f.decimals));
            }
            reg.push_back(std::move(r));
            eb.push_back({T(ag), T(num), T(i % 3 ? "Vente" : "Location"),
                          T(std::string(1, "AMT"[i % 3])), T(etats[i % 6]),
                          T("VENDEUR " + std::to_string((i * 7919) % listings)), T("M" + num),
                          Value::number(50000 + (i * 37) % 900000)});
        }
        std::vector<std::pair<std::string, std::string>> tags;
        for (auto& t : l->tags) tags.emplace_back(t.name, t.expression);
        table(data / "plsbi.dbf", l->fields, reg, tags);
        table(data / "prp.dbf",
              {{"SOURCE", Type::Character, 3, 0},
               {"TYPE", Type::Character, 1, 0},
               {"DOSSIER", Type::Character, 4, 0},
               {"ACTIF", Type::Logical, 1, 0},
               {"REP", Type::Character, 200, 0}},
              {{T("001"), T("D"), T(""), Value::logical(true), T("S:\\OVRIN\\")}},
              {{"code", "source+type+dossier"}});
        table(data / "ptr.dbf",
              {{"CODE", Type::Character, 1, 0}, {"LIBELLE", Type::Character, 30, 0}},
              {{T("V"), T("Vente")}, {T("L"), T("Location")}}, {});
        table(data / "psr.dbf",
              {{"CODE", Type::Character, 3, 0}, {"PRODUIT", Type::Character, 30, 0}},
              {{T("001"), T("Ovrin")}}, {});
        table(data / "pgrbral.dbf",
              {{"BRAL_G", Type::Character, 1, 0},
               {"BRAL_TR", Type::Character, 1, 0},
               {"LIB_G", Type::Character, 40, 0},
               {"OVRIN_G", Type::Character, 4, 0},
               {"OVRIN_TR", Type::Character, 20, 0}},
              {{T("A"), T("V"), T("Appartement"), T("A"), T("Vente")},
               {T("M"), T("L"), T("Maison"), T("M"), T("Location")}},
              {{"ov_g", "ovrin_g"}});
        table(data / "ptrsfrt.dbf",
              {{"ACTIF", Type::Logical, 1, 0}, {"ANNONCEUR", Type::Character, 20, 0}},
              {{Value::logical(true), T("PORTAIL")}, {Value::logical(true), T("AUTRE")}}, {});
        table(root / "OVRIN" / "ebien.dbf",
              {{"MANDATAIRE", Type::Character, 6, 0},
               {"NUMERO", Type::Character, 10, 0},
               {"TYPE_TRANS", Type::Character, 20, 0},
               {"GENRE", Type::Character, 1, 0},
               {"AVANCEMNT", Type::Character, 3, 0},
               {"NOM", Type::Character, 30, 0},
               {"MANDAT", Type::Character, 10, 0},
               {"PRIX", Type::Numeric, 12, 2}},
              eb, {{"mandataire", "mandataire+numero"}});
        table(root / "OVRIN" / "evb.dbf",
              {{"VBCODGENRE", Type::Character, 1, 0}, {"VBLIBELLE", Type::Character, 30, 0}},
              {{T("A"), T("Appartement")}, {T("M"), T("Maison")}, {T("T"), T("Terrain")}},
              {{"vbcodgenre", "vbcodgenre"}});
    }
    ~Installation() {
        xbase::workAreas().closeAll();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_selection";
    static char* argv[] = {name, nullptr};
    // The windows are measured, not looked at: no display needed, unless
    // the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

Installation& installation() {
    static Installation i(20000);
    return i;
}

// Work table built and described, then the window made and shown.
void BM_Open(benchmark::State& state) {
    app();
    Installation& inst = installation();
    using Clock = std::chrono::steady_clock;
    double ms[4] = {0, 0, 0, 0};
    auto lap = [](Clock::time_point& t, double& acc) {
        auto now = Clock::now();
        acc += std::chrono::duration<double, std::milli>(now - t).count();
        t = now;
    };
    for (auto _ : state) {
        auto t = Clock::now();
        zd::FichiersSel f = zd::construireTmpsel(zd::gtmprep());
        lap(t, ms[0]);
        zd::decrireBiens();
        lap(t, ms[1]);
        zd::poserLibelles();
        zd::ecrireTmpsel(f);
        lap(t, ms[2]);
        {
            zd::FrmSel w;
            w.show();
            QApplication::processEvents();
            benchmark::DoNotOptimize(w.modele()->rowCount());
        }
        lap(t, ms[3]);
        state.PauseTiming();
        zd::effacerTmpsel(f);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["listings"] = inst.n;
    state.counters["build_ms"] = ms[0] / n;
    state.counters["describe_ms"] = ms[1] / n;
    state.counters["labels_tags_ms"] = ms[2] / n;
    state.counters["window_ms"] = ms[3] / n;
}

struct Open {
    zd::FichiersSel f;
    std::unique_ptr<zd::FrmSel> w;
    Open() {
        app();
        installation();
        f = zd::construireTmpsel(zd::gtmprep());
        zd::decrireBiens();
        zd::poserLibelles();
        zd::ecrireTmpsel(f);
        w = std::make_unique<zd::FrmSel>();
        w->resize(1200, 700);
        w->show();
        QApplication::processEvents();
    }
    ~Open() {
        w.reset();
        zd::effacerTmpsel(f);
    }
};

// Page by page from the top to the bottom of the grid, each page painted.
void BM_Scroll(benchmark::State& state) {
    Open o;
    QScrollBar* bar = o.w->grdSel()->verticalScrollBar();
    int64_t pages = 0;
    double ms = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int v = 0; v <= bar->maximum(); v += std::max(bar->pageStep(), 1)) {
            bar->setValue(v);
            o.w->grdSel()->viewport()->repaint();
            ++pages;
        }
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                  .count();
        bar->setValue(0);
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.counters["ms_per_page"] = ms / double(pages);
}

// Straight to the last row and back, painted each time.
void BM_ScrollJump(benchmark::State& state) {
    Open o;
    QTableView* g = o.w->grdSel();
    for (auto _ : state) {
        g->scrollToBottom();
        g->viewport()->repaint();
        g->scrollToTop();
        g->viewport()->repaint();
    }
}

// Header clicks on a text column and on the price.
void BM_Sort(benchmark::State& state) {
    Open o;
    for (auto _ : state) {
        o.w->cliquerEntete(zd::colVendeur);
        o.w->cliquerEntete(zd::colPrix);
        QApplication::processEvents();
    }
}

// A transaction filter, then a transfer filter on it, then back to all.
void BM_Filter(benchmark::State& state) {
    Open o;
    auto choose = [](QComboBox* c, int i) {
        c->setCurrentIndex(i);
        emit c->activated(i);
    };
    for (auto _ : state) {
        choose(o.w->CboTransac(), 2);
        choose(o.w->CboTransf(), 1);
        benchmark::DoNotOptimize(o.w->modele()->rowCount());
        choose(o.w->CboTransac(), 0);
        choose(o.w->CboTransf(), 0);
        QApplication::processEvents();
    }
}

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scroll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollJump)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
