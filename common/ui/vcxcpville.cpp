#include "common/ui/vcxcpville.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>
#include <atomic>
#include <chrono>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "common/data/sqlcursors.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "common/ui/rowsource.h"
#include "platform/text/case.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {


std::string padTo(const std::string& s, int width) {
    std::string r = s.substr(0, size_t(std::max(width, 0)));
    r.resize(size_t(std::max(width, 0)), ' ');
    return r;
}

bool beginsWith(const std::string& whole, const std::string& start) {
    return whole.compare(0, start.size(), start) == 0;
}

// A ten-character name unique in this run, as the run-time's SYS(2015)
// gives: "_" and nine base-36 digits from the clock and a counter.
std::string uniqueName() {
    static std::atomic<unsigned long long> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    unsigned long long n = static_cast<unsigned long long>(now) * 131 + counter++;
    std::string digits;
    for (int i = 0; i < 9; ++i) {
        digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36]);
        n /= 36;
    }
    return "_" + digits;
}

// Digits only ("9" mask) or letters turned to capitals ("!" mask), at most
// the field's width.
class MaskValidator : public QValidator {
  public:
    MaskValidator(char mask, int width, QObject* parent)
        : QValidator(parent), mask_(mask), width_(width) {}
    State validate(QString& input, int&) const override {
        if (width_ > 0 && input.size() > width_) return Invalid;
        if (mask_ == '9') {
            for (QChar c : input)
                if (!c.isDigit()) return Invalid;
        } else {
            input = input.toUpper();
        }
        return Acceptable;
    }

  private:
    char mask_;
    int width_;
};

std::string fieldText(xbase::Cursor& c, const char* field) {
    if (c.eof()) return {};
    return c.get(std::string_view(field)).str();
}

}  // namespace

VcxCpVille::VcxCpVille(QWidget* parent)
    : QWidget(parent),
      cboCP_(new VcxCboStd(this)),
      cboVille_(new VcxCboStd(this)),
      txtPays_(new VcxTxtSaisie(this)) {
    cboCP_->setObjectName(QStringLiteral("cboCP"));
    cboVille_->setObjectName(QStringLiteral("cboVille"));
    txtPays_->setObjectName(QStringLiteral("txtPays"));
    cboCP_->setAcceptsTyping(true);
    cboVille_->setAcceptsTyping(true);
    cboCP_->setToolTip(QStringLiteral("Choisir le code postal"));
    cboVille_->setToolTip(QStringLiteral("Choisir la ville"));
    cboCP_->setRowSourceType(kRowSourceFields);
    cboVille_->setRowSourceType(kRowSourceFields);
    cboCP_->setColumnCount(2);
    cboCP_->setColumnWidths("70,230");
    cboVille_->setColumnCount(2);
    cboVille_->setColumnWidths("230,70");
    cboCP_->setGeometry(0, 0, 70, 22);
    cboVille_->setGeometry(76, 0, 230, 22);
    txtPays_->setGeometry(312, 0, 120, 21);
    resize(432, 23);
    for (VcxCboStd* box : {cboCP_, cboVille_}) {
        QComboBox* c = box->cboStd();
        // Our own completion replaces the list's.
        c->setCompleter(nullptr);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->installEventFilter(this);
        box->init();
    }
    txtPays_->init();
    txtPays_->inner()->installEventFilter(this);
    connect(cboCP_->cboStd()->lineEdit(), &QLineEdit::textEdited, this, [this] { mchangecp(false); });
    connect(cboVille_->cboStd()->lineEdit(), &QLineEdit::textEdited, this,
            [this] { mchangeville(false); });
    connect(cboCP_->cboStd(), &QComboBox::activated, this, [this](int row) {
        pickRow(pNomTableCP, row);
        mchangecp(false);
    });
    connect(cboVille_->cboStd(), &QComboBox::activated, this, [this](int row) {
        pickRow(pNomTableVille, row);
        mchangeville(false);
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        if (from && isAncestorOf(from) && !(to && isAncestorOf(to))) lostFocus();
    });
}

VcxCpVille::~VcxCpVille() {
    try {
        destroy();
    } catch (...) {
        // Closing work areas at the end of the run: nothing left to tell.
    }
}

std::string VcxCpVille::cpText() const {
    return toCp1252(cboCP_->cboStd()->lineEdit()->text());
}

std::string VcxCpVille::villeText() const {
    return toCp1252(cboVille_->cboStd()->lineEdit()->text());
}

void VcxCpVille::setCpText(const std::string& t) {
    cboCP_->cboStd()->lineEdit()->setText(fromCp1252(t));
}

void VcxCpVille::setVilleText(const std::string& t) {
    cboVille_->cboStd()->lineEdit()->setText(fromCp1252(t));
}

void VcxCpVille::setPays(const std::string& t) {
    txtPays_->setValue(t);
}

bool VcxCpVille::mfrance() const {
    const std::string pays = alltrim(txtPays_->value());
    return pays.empty() || plat::text::upper(pays) == "FRANCE";
}

bool VcxCpVille::openReference() {
    if (globals().gcsql == "O") return sqlCursors().select(kReference);
    xbase::WorkAreas& w = xbase::workAreas();
    if (!w.used(kReference)) {
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.alias = kReference;
        w.use(globals().grepcommun + kReference, o);
    }
    w.select(std::string_view(kReference));
    return true;
}

bool VcxCpVille::seekReference(const char* tag, const std::string& key) {
    goSQL().sqlorder(kReference, tag);
    return xbase::seek(xbase::Value::text(key), kReference, false);
}

int VcxCpVille::fieldWidth(const char* field) const {
    xbase::WorkAreas& w = xbase::workAreas();
    if (!w.used(kReference)) return 0;
    xbase::Cursor& c = w.cursor(kReference);
    const int i = c.fieldIndex(field);
    return i < 0 ? 0 : c.field(i).width;
}

void VcxCpVille::mfiltrecbo(const std::string& sCbo) {
    xbase::Cursor& ref = xbase::workAreas().cursor(kReference);
    const bool cp = sCbo == "CP";
    const std::string other = alltrim(cp ? villeText() : cpText());
    const bool narrow = !other.empty() && (cp ? pCboVille : pCboCP);
    const int fCP = ref.fieldIndex("CP"), fVille = ref.fieldIndex("VILLE");
    std::vector<std::vector<xbase::Value>> rows;
    for (ref.goTop(); !ref.eof(); ref.skip()) {
        const xbase::Value vcp = ref.get(fCP), vville = ref.get(fVille);
        if (narrow && (cp ? vville : vcp).str().find(other) == std::string::npos) continue;
        if (cp)
            rows.push_back({vcp, vville});
        else
            rows.push_back({vville, vcp});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a[0].str() < b[0].str(); });
    xbase::FieldDef first = ref.field(cp ? fCP : fVille), second = ref.field(cp ? fVille : fCP);
    auto list = std::make_unique<xbase::MemCursor>(std::vector<xbase::FieldDef>{first, second},
                                                   std::move(rows));
    const std::string& name = cp ? pNomTableCP : pNomTableVille;
    sqlCursors().open(name, std::move(list));
    if (cp)
        sqlCursors().buildTag(name, "indCPV", "CP+VILLE");
    else
        sqlCursors().buildTag(name, "indVille", "VILLE");
    xbase::workAreas().cursor(name).goTop();
}

namespace {
// A new row source empties a typing box; what the user typed stays.
void setSourceKeepingText(VcxCboStd* box, const std::string& source) {
    QLineEdit* le = box->cboStd()->lineEdit();
    const QString text = le->text();
    const int caret = le->cursorPosition();
    box->setRowSource(source);
    le->setText(text);
    le->setCursorPosition(caret);
}
}  // namespace

void VcxCpVille::fillBox(VcxCboStd* box, const std::string& cursor, const char* fields,
                         const char* widths, char maskChar, int width) {
    QLineEdit* le = box->cboStd()->lineEdit();
    box->setColumnCount(2);
    box->setColumnWidths(widths);
    le->setValidator(new MaskValidator(maskChar, width, le));
    setSourceKeepingText(box, cursor + "." + fields);
    box->setInputMask(std::string(size_t(std::max(width, 0)), maskChar));
    box->update();
}

void VcxCpVille::mmajcp() {
    setSourceKeepingText(cboCP_, "");
    sqlCursors().close(pNomTableCP);
    if (!mfrance()) {
        cboCP_->cboStd()->lineEdit()->setValidator(nullptr);
        return;
    }
    openReference();
    mfiltrecbo("CP");
    const std::string& last = globals().gsNomCntCPVille;
    if (!alltrim(last).empty() && alltrim(last) != toCp1252(objectName())) {
        pCboCP = false;
        mfiltrecbo("Ville");
    }
    fillBox(cboCP_, pNomTableCP, "CP,Ville", "70,230", '9', fieldWidth("CP"));
    pKeyPressed = false;
    if (!cpText().empty()) mchangecp(true);
    pCboVille = false;
}

void VcxCpVille::mmajville() {
    setSourceKeepingText(cboVille_, "");
    sqlCursors().close(pNomTableVille);
    if (!mfrance()) {
        cboVille_->cboStd()->lineEdit()->setValidator(nullptr);
        return;
    }
    openReference();
    mfiltrecbo("Ville");
    const std::string& last = globals().gsNomCntCPVille;
    if (!alltrim(last).empty() && alltrim(last) != toCp1252(objectName())) {
        pCboVille = false;
        mfiltrecbo("CP");
    }
    fillBox(cboVille_, pNomTableVille, "Ville,CP", "230,70", '!', fieldWidth("VILLE"));
    pKeyPressed = false;
    if (!villeText().empty()) mchangeville(true);
    pCboCP = false;
}

void VcxCpVille::pickRow(const std::string& cursor, int row) {
    // A row chosen in the list moves its cursor there, as a bound list does.
    if (!sqlCursors().used(cursor)) return;
    xbase::Cursor& c = xbase::workAreas().cursor(cursor);
    c.goTop();
    for (int i = 0; i < row && !c.eof(); ++i) c.skip();
}

void VcxCpVille::moveList(VcxCboStd* box, const std::string& cursor, const std::string& typed,
                          int caret, bool typeAhead) {
    xbase::Cursor& c = xbase::workAreas().cursor(cursor);
    // The list holds the cursor's rows in its order: the row's place there.
    int row = -1;
    if (!c.eof()) {
        const int64_t target = c.recno();
        int i = 0;
        for (c.goTop(); !c.eof(); c.skip(), ++i)
            if (c.recno() == target) {
                row = i;
                break;
            }
        if (row < 0) c.go(target);
    }
    QComboBox* cbo = box->cboStd();
    QLineEdit* le = cbo->lineEdit();
    cbo->setCurrentIndex(row);
    if (typeAhead) {
        const int len = int(le->text().size());
        le->setSelection(len, caret - len);
    } else {
        le->setText(fromCp1252(typed));
        le->setCursorPosition(caret);
    }
}

void VcxCpVille::mchangeville(bool bInit) {
    if (!mfrance() || !sqlCursors().used(pNomTableVille)) return;
    xbase::Cursor& list = xbase::workAreas().cursor(pNomTableVille);
    if (!pKeyPressed && !bInit) setCpText(alltrim(fieldText(list, "CP")));
    const std::string ville = alltrim(villeText());
    std::string rowVille;
    if (!ville.empty()) {
        const int width = list.field(0).width;
        if (pKeyPressed)
            xbase::seek(xbase::Value::text(ville), pNomTableVille, true);
        else
            xbase::seek(xbase::Value::text(padTo(villeText(), width)), pNomTableVille, false);
        rowVille = fieldText(list, "VILLE");
        QLineEdit* le = cboVille_->cboStd()->lineEdit();
        const int caret = le->cursorPosition();
        const std::string typed = villeText();
        moveList(cboVille_, pNomTableVille, typed, caret,
                 !pNotModif && !list.eof() && beginsWith(rowVille, ville));
        if (!beginsWith(rowVille, ville)) {
            if (openReference() && !seekReference("IVILLE", ville)) pNotModif = true;
        }
    }
    const std::string cp = alltrim(cpText());
    if (!cp.empty()) {
        if (openReference() && !seekReference("ICP", cp)) pNotModif = true;
    }
    if (pKeyPressed && !pNotModif) {
        openReference();
        const bool found = seekReference("IVILLE", alltrim(villeText()));
        xbase::Cursor& ref = xbase::workAreas().cursor(kReference);
        setCpText(found ? alltrim(fieldText(ref, "CP")) : std::string());
        pKeyPressed = false;
    }
    pNotModif = false;
}

void VcxCpVille::mchangecp(bool bInit) {
    if (!mfrance() || !sqlCursors().used(pNomTableCP)) return;
    xbase::Cursor& list = xbase::workAreas().cursor(pNomTableCP);
    if (!pKeyPressed && !bInit) setVilleText(alltrim(fieldText(list, "VILLE")));
    const std::string cp = alltrim(cpText());
    std::string rowCP;
    if (!cp.empty()) {
        QLineEdit* le = cboCP_->cboStd()->lineEdit();
        const int wCP = list.field(0).width, wVille = list.field(1).width;
        if (pKeyPressed) {
            const std::string text = cpText();
            const size_t caret = size_t(le->cursorPosition());
            std::string candidate = text.substr(0, caret);
            if (pValAvantModif.size() > caret) candidate += pValAvantModif.substr(caret);
            if (!xbase::seek(xbase::Value::text(padTo(candidate, wCP)), pNomTableCP, false))
                xbase::seek(xbase::Value::text(cp), pNomTableCP, true);
            pValAvantModif.clear();
        } else {
            xbase::seek(xbase::Value::text(padTo(cpText(), wCP) + padTo(villeText(), wVille)),
                        pNomTableCP, false);
        }
        const int caret = le->cursorPosition();
        const std::string typed = cpText();
        if (!pKeyPressed && !bInit) setVilleText(alltrim(fieldText(list, "VILLE")));
        rowCP = fieldText(list, "CP");
        moveList(cboCP_, pNomTableCP, typed, caret,
                 !pNotModif && !list.eof() && rowCP.find(cp) != std::string::npos);
    }
    if (pKeyPressed && !pNotModif) {
        openReference();
        const std::string now = alltrim(cpText());
        bool found;
        if (!list.eof() && now == alltrim(rowCP))
            found = seekReference("ICPV", rowCP + fieldText(list, "VILLE"));
        else
            found = seekReference("ICPV", now);
        xbase::Cursor& ref = xbase::workAreas().cursor(kReference);
        setVilleText(found ? alltrim(fieldText(ref, "VILLE")) : std::string());
        pKeyPressed = false;
    }
    pNotModif = false;
}

void VcxCpVille::lostFocus() {
    pCboCP = false;
    pCboVille = false;
}

void VcxCpVille::init(const std::string& sChampPays) {
    pNotModif = pKeyPressed = pCboCP = pCboVille = false;
    std::string suffix;
    do {
        suffix = uniqueName().substr(3, 7);
    } while (sqlCursors().used("curCP" + suffix) || sqlCursors().used("curVille" + suffix));
    pNomTableCP = "curCP" + suffix;
    pNomTableVille = "curVille" + suffix;
    const std::string champ = alltrim(sChampPays);
    if (champ.empty()) return;
    const size_t dot = champ.find('.');
    xbase::WorkAreas& w = xbase::workAreas();
    const std::string alias = dot == std::string::npos ? std::string() : champ.substr(0, dot);
    const std::string field = dot == std::string::npos ? champ : champ.substr(dot + 1);
    if (!alias.empty() && !w.used(alias)) return;
    if (alias.empty() && !w.used()) return;
    xbase::Cursor& c = w.cursor(alias);
    const int i = c.fieldIndex(field);
    if (i >= 0 && xbase::isTextType(c.field(i).type)) txtPays_->setMaxLength(c.field(i).width);
}

void VcxCpVille::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (!pNomTableCP.empty()) sqlCursors().close(pNomTableCP);
    if (!pNomTableVille.empty()) sqlCursors().close(pNomTableVille);
}

void VcxCpVille::boxKey(bool cp, int key) {
    pKeyPressed = true;
    if (cp) pValAvantModif = cpText();
    if (key == 7 || key == 127 || key == 32) pNotModif = true;
}

void VcxCpVille::boxValidated(bool cp) {
    (cp ? pCboCP : pCboVille) = true;
    globals().gsNomCntCPVille = toCp1252(objectName());
}

bool VcxCpVille::eventFilter(QObject* o, QEvent* e) {
    const bool cp = o == cboCP_->cboStd();
    const bool ville = o == cboVille_->cboStd();
    if (cp || ville) {
        if (e->type() == QEvent::KeyPress) {
            const int key = keyCode(static_cast<QKeyEvent*>(e));
            boxKey(cp, key);
        } else if (e->type() == QEvent::FocusIn &&
                   static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
            cp ? mmajcp() : mmajville();
        } else if (e->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
            boxValidated(cp);
        }
    } else if (o == txtPays_->inner() && e->type() == QEvent::FocusOut) {
        pCboVille = pCboCP = false;
        globals().gsNomCntCPVille = toCp1252(objectName());
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace zd
