#include "shell/sources/pssource.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "common/data/globals.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/order.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/kit/gsele.h"
#include "shell/kit/texte.h"
#include "shell/sources/liaison.h"
#include "shell/sources/miroirs.h"
#include "shell/sources/miroirs_tables.h"

namespace zd {

namespace {

using xbase::Cursor;
using xbase::Value;

std::string fit3(std::string_view s) {
    std::string out(s.substr(0, 3));
    out.resize(3, ' ');
    return out;
}

// The DATA table under its own name, in physical order.
Cursor& dataPhysical(std::string_view name) {
    return *gsele(name, "0").cursor;
}

size_t slot(std::string_view code) {
    const auto& t = sourceTypes();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == code) return i;
    return t.size();
}

// The ptr row of a type, or 0.
int64_t ptrRow(std::string_view code) {
    Cursor& c = dataPhysical("ptr");
    int f = c.fieldIndex("code");
    for (c.goTop(); !c.eof(); c.skip())
        if (alltrim(c.get(f).str()) == code) return c.recno();
    return 0;
}

const std::map<std::string, std::pair<const char*, const char*>>& captions() {
    static const std::map<std::string, std::pair<const char*, const char*>> c = {
        {"L",
         {"Mise à jour des rubriques pour les locations ...",
          "Mise à jour des rubriques complémentaires pour les locations ..."}},
        {"S",
         {"Mise à jour des rubriques pour les locations saisonnières...",
          "Mise à jour des rubriques complémentaires pour les locations saisonnières..."}},
        {"V",
         {"Mise à jour des rubriques pour les ventes ...",
          "Mise à jour des rubriques complémentaires pour les ventes ..."}},
        {"A",
         {"Mise à jour des rubriques pour les ventes VEK ...",
          "Mise à jour des rubriques complémentaires pour les ventes VEK ..."}}};
    return c;
}

}  // namespace

std::vector<SourceChoice>& gaTr(std::string_view code) {
    static std::vector<std::vector<SourceChoice>> arrays(4, std::vector<SourceChoice>(1));
    size_t i = slot(code);
    if (i >= arrays.size()) throw std::out_of_range("transaction code");
    return arrays[i];
}

long long replaceRubrics(std::string_view table, std::string_view templates, std::string_view tr,
                         std::string_view source, const std::string& caption,
                         const std::function<std::unique_ptr<IntakeProgress>()>& progress) {
    Cursor& dst = dataPhysical(table);
    int dTr = dst.fieldIndex("bral_tr");
    for (dst.goTop(); !dst.eof(); dst.skip())
        if (alltrim(dst.get(dTr).str()) == tr) dst.remove();

    Cursor& src = dataPhysical(templates);
    int sTr = src.fieldIndex("bral_tr"), sSource = src.fieldIndex("source");
    std::vector<int64_t> rows;
    for (src.goTop(); !src.eof(); src.skip())
        if (alltrim(src.get(sTr).str()) == tr && fit3(src.get(sSource).str()) == fit3(source))
            rows.push_back(src.recno());

    // Every field of the same name, long texts included.
    std::vector<int> from;
    std::vector<Value> blank;
    for (const xbase::FieldDef& f : dst.fields()) {
        from.push_back(src.fieldIndex(f.name));
        blank.push_back(Value::blank(f.type, f.width, f.decimals));
    }
    auto p = makeIntakeProgress(progress);
    p->setlib(caption);
    p->show();
    p->setcntmax(static_cast<long long>(rows.size()));
    p->setcnt(0);
    p->affiche();
    long long done = 0;
    for (int64_t r : rows) {
        src.go(r);
        std::vector<Value> values = blank;
        for (size_t i = 0; i < from.size(); ++i)
            if (from[i] >= 0) values[i] = src.get(from[i]);
        dst.appendRecord(values);
        p->setcnt(++done);
        p->affiche();
    }
    return done;
}

SourcesSetup::SourcesSetup(PssourceHooks hooks) : hooks_(std::move(hooks)) {}

void SourcesSetup::open() {
    xbase::WorkAreas::Saved saved(xbase::workAreas());
    // Offered sources: psr rows listed in pst for the type, by label.
    Cursor& psr = dataPhysical("psr");
    std::map<std::string, std::string> products;
    int pc = psr.fieldIndex("code"), pp = psr.fieldIndex("produit");
    for (psr.goTop(); !psr.eof(); psr.skip())
        products.emplace(alltrim(psr.get(pc).str()), alltrim(psr.get(pp).str()));
    Cursor& pst = dataPhysical("pst");
    int ttr = pst.fieldIndex("tr"), tsr = pst.fieldIndex("sr");
    for (const std::string& code : sourceTypes()) {
        std::vector<SourceChoice> offered;
        for (pst.goTop(); !pst.eof(); pst.skip()) {
            if (alltrim(pst.get(ttr).str()) != code) continue;
            std::string sr = alltrim(pst.get(tsr).str());
            auto it = products.find(sr);
            if (it == products.end()) continue;
            SourceChoice choice{it->second, fit3(sr)};
            if (std::find(offered.begin(), offered.end(), choice) == offered.end())
                offered.push_back(choice);
        }
        std::stable_sort(
            offered.begin(), offered.end(),
            [](const SourceChoice& a, const SourceChoice& b) { return a.label < b.label; });
        if (offered.empty()) offered.resize(1);
        gaTr(code) = offered;
    }
    cancelEnabled_ = false;
    Cursor& ptr = dataPhysical("ptr");
    int fs = ptr.fieldIndex("source");
    for (const std::string& code : sourceTypes()) {
        int64_t r = ptrRow(code);
        std::string v = "   ";
        if (r) {
            ptr.go(r);
            v = fit3(ptr.get(fs).str());
        }
        values_[slot(code)] = v;
    }
    for (ptr.goTop(); !ptr.eof(); ptr.skip())
        if (!alltrim(ptr.get(fs).str()).empty()) cancelEnabled_ = true;
}

const std::vector<SourceChoice>& SourcesSetup::offered(std::string_view code) const {
    return gaTr(code);
}

const std::string& SourcesSetup::value(std::string_view code) const {
    return values_.at(slot(code));
}

void SourcesSetup::choose(std::string_view code, std::string_view source) {
    values_.at(slot(code)) = fit3(source);
}

bool SourcesSetup::okEnabled() const {
    for (const std::string& v : values_)
        if (!alltrim(v).empty()) return true;
    return false;
}

bool SourcesSetup::ok() {
    bool changed = false;
    {
        xbase::WorkAreas::Saved saved(xbase::workAreas());
        for (const std::string& code : sourceTypes()) {
            int64_t r = ptrRow(code);
            if (!r) continue;
            Cursor& ptr = dataPhysical("ptr");
            ptr.go(r);
            int fs = ptr.fieldIndex("source");
            const std::string& v = values_[slot(code)];
            if (fit3(ptr.get(fs).str()) == v) continue;
            changed = true;
            const auto& cap = captions().at(code);
            replaceRubrics("prbbral", "prbbralg", code, v, plat::text::cp(cap.first),
                           hooks_.progress);
            Cursor& p2 = dataPhysical("ptr");
            p2.go(r);
            p2.put(fs, Value::text(v));
            replaceRubrics("prbbralcomp", "prbbralcompg", code, v, plat::text::cp(cap.second),
                           hooks_.progress);
        }
    }
    if (!changed) return false;
    // Each step its own unit: after OK on an error of the linking the pack
    // and the intake still run, and the window closes.
    RecoveryUnit("pssource").run([&] { hooks_.ptrwr ? hooks_.ptrwr() : ptrwr(); });
    RecoveryUnit("pssource").run([&] {
        hooks_.gliaison ? hooks_.gliaison() : static_cast<void>(gliaison());
    });
    RecoveryUnit("pssource").run([&] { packDataTable("prbbral"); });
    RecoveryUnit("pssource").run([&] { hooks_.pentree ? hooks_.pentree() : pentree(); });
    return true;
}

FrmSources::FrmSources(PssourceHooks hooks, QWidget* parent)
    : FrmSecond(parent), logic_(std::move(hooks)) {
    setWindowTitle(QString::fromUtf8("Paramétrage des sources"));
    setModal(true);
    logic_.open();
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QString::fromUtf8("Transactions"), this);
    auto* grid = new QGridLayout(frame);
    const char* labels[] = {"Locations :", "Locations saisonnières :", "Ventes :", "Ventes VEK :"};
    const char* names[] = {"cboTrL", "cboTrS", "cboTrV", "cboTrVVEK"};
    for (size_t i = 0; i < sourceTypes().size(); ++i) {
        const std::string& code = sourceTypes()[i];
        grid->addWidget(new LblAuto(QString::fromUtf8(labels[i]), frame), static_cast<int>(i), 0);
        auto* box = new KCbo(frame);
        box->setObjectName(names[i]);
        box->setEditable(false);
        for (const SourceChoice& c : logic_.offered(code))
            box->addItem(QString::fromStdString(plat::text::toUtf8(c.label)),
                         QString::fromStdString(c.code.empty() ? std::string("   ") : c.code));
        int at = box->findData(QString::fromStdString(logic_.value(code)));
        box->setCurrentIndex(at);
        connect(box, &QComboBox::activated, this,
                entryPoint("pssource.cbotr.interactivechange", [this, box, code] {
                    logic_.choose(code, box->currentData().toString().toStdString());
                    refresh();
                }));
        grid->addWidget(box, static_cast<int>(i), 1);
        lists_.push_back(box);
    }
    outer->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    ok_ = new KCmdAuto(QStringLiteral("Ok"), this);
    cancel_ = new KCmdAuto(QStringLiteral("Annuler"), this);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        RecoveryUnit("pssource.cmdok.click").entry([&] { logic_.ok(); });
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    cancel_->setEnabled(logic_.cancelEnabled());
    refresh();
}

FrmSources::~FrmSources() = default;

QComboBox* FrmSources::list(std::string_view code) const {
    size_t i = slot(code);
    return i < lists_.size() ? lists_[i] : nullptr;
}

void FrmSources::refresh() {
    ok_->setEnabled(logic_.okEnabled());
}

void pssource(QWidget* parent) {
    FrmSources window({}, parent);
    window.exec();
}

}  // namespace zd
