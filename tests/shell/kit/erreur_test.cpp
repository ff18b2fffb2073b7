#include "shell/kit/erreur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/decoder/decoder.h"
#include "platform/image/image.h"
#include "platform/image/zip.h"
#include "platform/net/http.h"
#include "platform/report/layout.h"
#include "platform/secret/seal.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "shell/kit/pslog.h"

namespace {

std::tm fixedTime() {
    std::tm t{};
    t.tm_mday = 14;
    t.tm_mon = 6;
    t.tm_year = 126;
    t.tm_hour = 16;
    t.tm_min = 5;
    t.tm_sec = 42;
    return t;
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Cancelled {};

class ErreurTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zd_erreur_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        zd::setLogClock(fixedTime);
        zd::ErrorHandler::setLogFolder(dir_.string());
        scripted_ = std::make_shared<plat::ui::ScriptedBoxes>();
        previous_ = plat::ui::setBoxes(scripted_);
        zd::ErrorHandler::setCurrentTable({});
        zd::ErrorHandler::setCancelAction([] { throw Cancelled{}; });
        zd::ErrorHandler::install();
    }
    void TearDown() override {
        zd::ErrorHandler::remove();
        plat::ui::setBoxes(previous_);
        zd::ErrorHandler::setCancelAction({});
        zd::ErrorHandler::setCurrentTable({});
        zd::ErrorHandler::setLogFolder({});
        zd::setLogClock({});
        std::filesystem::remove_all(dir_);
    }
    std::string log() const { return readAll(dir_ / "error.log"); }
    // Title and text of each message box shown, checking its kind.
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& b : scripted_->messages()) {
            EXPECT_EQ(b.buttons, plat::ui::Buttons::OkCancel);
            EXPECT_EQ(b.icon, plat::ui::Icon::Exclamation);
            out.push_back(b.title + "|" + b.text);
        }
        return out;
    }
    void answer(std::initializer_list<int> answers) {
        for (int a : answers) scripted_->answer(a);
    }

    std::filesystem::path dir_;
    std::shared_ptr<plat::ui::ScriptedBoxes> scripted_;
    std::shared_ptr<plat::ui::Boxes> previous_;
};

TEST(ErreurBlock, SixLinesWithoutSelectedTable) {
    zd::ErreurInfo info{
        12, "Variable 'LCNOM' introuvable.", "pslire", {"braluweb", "pslire"}, 37, std::nullopt};
    EXPECT_EQ(zd::erreurBlock(info, fixedTime()),
              "----------------------------------------\r\n"
              "Le 14/07/2026 \xE0 16:05:42\r\n"
              "   12:Variable 'LCNOM' introuvable.\r\n"
              "pslire\r\n"
              "Enchainement:/braluweb/pslire/gerreur\r\n"
              "Ligne num\xE9ro :37\r\n");
}

TEST(ErreurBlock, SeventhLineNamesTableAndRecord) {
    zd::ErreurInfo info{1705,      "Fichier utilis\xE9 par un autre.",
                        "pentree", {"braluweb", "pentree"},
                        4,         zd::CurrentTable{"plsbi", 12}};
    std::string block = zd::erreurBlock(info, fixedTime());
    EXPECT_EQ(block,
              "----------------------------------------\r\n"
              "Le 14/07/2026 \xE0 16:05:42\r\n"
              " 1705:Fichier utilis\xE9 par un autre.\r\n"
              "pentree\r\n"
              "Enchainement:/braluweb/pentree/gerreur\r\n"
              "Ligne num\xE9ro :4\r\n"
              "Table courante : PLSBI   enreg : 12\r\n");
}

TEST(ErreurBlock, MessageLineRightAlignsNumber) {
    EXPECT_EQ(zd::erreurMessageLine(5, "x"), "    5:x");
    EXPECT_EQ(zd::erreurMessageLine(99999, "x"), "99999:x");
    EXPECT_EQ(zd::erreurMessageLine(123456, "x"), "123456:x");
}

TEST_F(ErreurTest, OkGoesOnWithNextUnitAndCatchesLaterErrors) {
    zd::ErrorHandler::setCurrentTable([] { return zd::CurrentTable{"plsbi", 12}; });
    answer({plat::ui::Ok, plat::ui::Ok});
    zd::CallLevel main("braluweb");
    std::vector<std::string> done;
    const char* listings[] = {"A1", "A2", "A3", "A4"};
    for (const char* l : listings) {
        zd::RecoveryUnit unit("pentree");
        bool ended = unit.run([&] {
            std::string id = l;
            if (id == "A2") throw xbase::Error(1705, "Fichier utilis\xE9 par un autre.");
            if (id == "A3") throw std::runtime_error("panne");
            done.push_back(id);
        });
        EXPECT_EQ(ended, std::string(l) == "A1" || std::string(l) == "A4") << l;
    }
    EXPECT_EQ(done, (std::vector<std::string>{"A1", "A4"}));
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0], "Information utilisateur| 1705:Fichier utilis\xE9 par un autre.");
    EXPECT_EQ(boxes()[1], "Information utilisateur| 1098:panne");
    EXPECT_TRUE(zd::ErrorHandler::installed());
    std::string l = log();
    EXPECT_EQ(l.find("----------------------------------------\r\n"), 0u);
    EXPECT_NE(l.find("Enchainement:/braluweb/pentree/gerreur\r\n"), std::string::npos);
    EXPECT_NE(l.find(" 1098:panne\r\n"), std::string::npos);
    EXPECT_EQ(l.rfind("Table courante : PLSBI   enreg : 12\r\n"), l.size() - 37);
}

TEST_F(ErreurTest, BlockNamesTheLevelThatRaisedAndTheWholeChain) {
    answer({plat::ui::Ok});
    zd::CallLevel main("braluweb");
    zd::RecoveryUnit unit("pentree");
    int line = 0;
    unit.run([&] {
        zd::CallLevel reader("lirebien");
        zd::CallLevel inner("ebien.lire");
        line = __LINE__ + 1;
        throw zd::ShellError(1, "Fichier inexistant.");
    });
    std::string l = log();
    EXPECT_NE(
        l.find("\r\nebien.lire\r\nEnchainement:/braluweb/pentree/lirebien/ebien.lire/gerreur\r\n"
               "Ligne num\xE9ro :" +
               std::to_string(line) + "\r\n"),
        std::string::npos)
        << l;
    // Six lines: no table probe set.
    EXPECT_EQ(std::count(l.begin(), l.end(), '\n'), 6);
    EXPECT_EQ(zd::callChain(), (std::vector<std::string>{"braluweb", "pentree"}));
}

TEST_F(ErreurTest, CancelRunsTheCancelActionAfterWritingTheBlock) {
    answer({plat::ui::Cancel});
    zd::RecoveryUnit unit("pbralpr");
    bool after = false;
    EXPECT_THROW(unit.run([] { throw xbase::Error(1705, "occup\xE9"); }), Cancelled);
    after = true;
    EXPECT_TRUE(after);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_NE(log().find(" 1705:occup\xE9\r\n"), std::string::npos);
}

TEST_F(ErreurTest, WithoutHandlerTheErrorGoesOnUp) {
    zd::ErrorHandler::remove();
    zd::RecoveryUnit unit("pentree");
    EXPECT_THROW(unit.run([] { throw xbase::Error(1, "absent"); }), xbase::Error);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "error.log"));
}

TEST_F(ErreurTest, ErrorInsideTheHandlerFallsToDefaultHandling) {
    // No answer queued: the scripted box itself fails.
    zd::RecoveryUnit unit("pentree");
    EXPECT_THROW(unit.run([] { throw xbase::Error(1, "absent"); }), plat::ui::UnexpectedBox);
    EXPECT_FALSE(zd::ErrorHandler::installed());
}

TEST_F(ErreurTest, UnwritableLogStillAsks) {
    answer({plat::ui::Ok});
    zd::ErrorHandler::setLogFolder((dir_ / "absent").string());
    zd::RecoveryUnit unit("pentree");
    EXPECT_FALSE(unit.run([] { throw xbase::Error(1, "absent"); }));
    EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace

namespace {

TEST_F(ErreurTest, ShellErrorKeepsTheChainWhereItWasRaised) {
    answer({plat::ui::Ok});
    zd::RecoveryUnit unit("pentree");
    unit.run([] {
        zd::CallLevel reader("lirebien");
        // An error handled inside the treatment leaves no trace behind.
        try {
            zd::CallLevel inner("essai");
            throw xbase::Error(1, "absent");
        } catch (const xbase::Error&) {
        }
        throw zd::ShellError(1098, "suite");
    });
    std::string l = log();
    EXPECT_NE(l.find("\r\nlirebien\r\nEnchainement:/pentree/lirebien/gerreur\r\n"),
              std::string::npos)
        << l;
}

// Every layer's error reaches the handler with its own number; a failure
// of no layer of ours stays unnumbered.
TEST_F(ErreurTest, PlatformErrorsAreShownWithTheirNumber) {
    using plat::image::ImageError;
    using plat::image::ZipError;
    using plat::report::ReportError;
    using plat::winpath::PathError;
    struct Case {
        const char* what;
        std::function<void()> raise;
        const char* shown;
    } cases[] = {
        {"path", [] { throw PathError(PathError::Code::AboveRoot, "haut"); }, "  202:haut"},
        {"map line", [] { throw PathError(PathError::Code::BadMapLine, "ligne", "l.ini"); },
         " 1098:ligne"},
        {"image", [] { throw ImageError(ImageError::Code::SourceMissing, "a.png", "img"); },
         "    1:img"},
        {"zip", [] { throw ZipError(ZipError::Code::WriteFailed, "zip"); }, " 1105:zip"},
        {"layout", [] { throw ReportError(ReportError::Code::LayoutMissing, "etat"); },
         "    1:etat"},
        {"report", [] { throw ReportError(ReportError::Code::BadCommand, "cmd"); }, " 1098:cmd"},
        {"secret",
         [] { throw plat::secret::SecretError(plat::secret::SecretError::Code::Damaged, "cle"); },
         " 1098:cle"},
        {"decoder", [] { throw plat::decoder::Error("dll", "x.dll"); }, " 1098:dll"},
        {"transport", [] { throw plat::net::TransportError(7, "reseau"); }, " 1098:reseau"},
        {"engine", [] { throw xbase::Error(xbase::kFileInUse, "pris"); }, " 1705:pris"},
        {"other", [] { throw std::out_of_range("hors"); }, " 1098:hors"},
    };
    for (const auto& c : cases) {
        answer({plat::ui::Ok});
        EXPECT_FALSE(zd::RecoveryUnit("pentree").run(c.raise)) << c.what;
    }
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(std::string("Information utilisateur|") + c.shown);
    EXPECT_EQ(boxes(), expected);
}

// The unit as a scope: the failure its catch block took is recovered where
// the scope ends, and nothing leaves an entry unit.
TEST_F(ErreurTest, ScopeRecoversTheFailureItCaught) {
    answer({plat::ui::Ok, plat::ui::Ok});
    zd::CallLevel main("braluweb");
    std::vector<std::string> trace;
    EXPECT_NO_THROW({
        zd::RecoveryUnit unit("frmsel.click", zd::RecoveryUnit::Kind::Entry);
        try {
            throw xbase::Error(xbase::kFileInUse, "occup\xE9");
            unit.done();
        } catch (...) {
            unit.caught();
        }
        trace.push_back("suite");
    });
    trace.push_back("apres");
    {
        zd::RecoveryUnit unit("pentree");
        try {
            throw std::runtime_error("panne");
        } catch (...) {
            unit.caught();
        }
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"suite", "apres"}));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Information utilisateur| 1705:occup\xE9",
                                                 "Information utilisateur| 1098:panne"}));
    EXPECT_NE(log().find("Enchainement:/braluweb/frmsel.click/gerreur\r\n"), std::string::npos);
    EXPECT_TRUE(zd::ErrorHandler::installed());

    // Cancel in gerreur leaves a step unit from the end of its scope.
    answer({plat::ui::Cancel});
    EXPECT_THROW(
        {
            zd::RecoveryUnit unit("pentree");
            try {
                throw std::runtime_error("encore");
            } catch (...) {
                unit.caught();
            }
        },
        Cancelled);
}

// A unit whose work is done has nothing to recover, even when an error it
// caught came before; what leaves the scope afterwards goes on up.
TEST_F(ErreurTest, DoneLeavesNothingToRecover) {
    {
        zd::RecoveryUnit unit("pentree");
        try {
            throw std::runtime_error("repris");
        } catch (...) {
            unit.caught();
        }
        unit.done();
    }
    try {
        zd::RecoveryUnit outer("pssource");
        try {
            zd::RecoveryUnit unit("pentree");
            unit.done();
            throw xbase::Error(xbase::kFileNotFound, "absent");
        } catch (const xbase::Error&) {
            outer.caught();
        }
        EXPECT_TRUE(scripted_->messages().empty());
        answer({plat::ui::Ok});
    } catch (...) {
        ADD_FAILURE() << "left the outer unit";
    }
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Information utilisateur|    1:absent"}));
    EXPECT_EQ(log().find("repris"), std::string::npos);
}

}  // namespace

#include <QApplication>
#include <QEvent>
#include <QObject>

#include "shell/kit/application.h"
#include "tests/support/qt_environment.h"

namespace {

class Throwing : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw xbase::Error(1705, "occup\xE9");
        return QObject::event(e);
    }
};

// An entry point Qt calls lets nothing through: with the handler the error
// goes to gerreur; without it (development mode) to a plain box; and an
// event whose handler failed is taken back by the application object.
TEST_F(ErreurTest, EntryPointsLetNoErrorThrough) {
    answer({plat::ui::Ok});
    zd::CallLevel main("braluweb");
    int after = 0;
    auto slot = zd::entryPoint("frmsel.click", [&] { throw zd::ShellError(1098, "clic"); });
    EXPECT_NO_THROW(slot());
    ++after;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Information utilisateur| 1098:clic"}));
    EXPECT_NE(log().find("Enchainement:/braluweb/frmsel.click/gerreur\r\n"), std::string::npos);
    EXPECT_TRUE(zd::ErrorHandler::installed());

    zd::ErrorHandler::remove();
    scripted_->answer(plat::ui::Ok);
    EXPECT_FALSE(zd::RecoveryUnit("frmsel.click").entry([] { throw std::runtime_error("dev"); }));
    ASSERT_EQ(scripted_->messages().size(), 2u);
    EXPECT_EQ(scripted_->messages()[1].text, " 1098:dev");
    EXPECT_EQ(scripted_->messages()[1].icon, plat::ui::Icon::Stop);
    EXPECT_EQ(after, 1);
}

TEST_F(ErreurTest, AnEventWhoseHandlerFailsGoesToTheHandler) {
    QApplication* app = &zdtest::application();
    answer({plat::ui::Ok});
    Throwing o;
    QEvent e(QEvent::User);
    bool handled = false;
    EXPECT_NO_THROW(handled = zd::notifyInUnit(*app, &o, &e));
    EXPECT_TRUE(handled);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "Information utilisateur| 1705:occup\xE9");
    QEvent other(QEvent::None);
    EXPECT_NO_THROW(zd::notifyInUnit(*app, &o, &other));
    EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace

namespace {

// Cancel without a cancel action of the test's own: the run unwinds.
class CancelTest : public ErreurTest {
  protected:
    void SetUp() override {
        ErreurTest::SetUp();
        zd::ErrorHandler::setCancelAction({});
        answer({plat::ui::Cancel});
    }
};

TEST_F(CancelTest, OuterUnitsLetTheCancelThroughWithoutAskingAgain) {
    bool after = false;
    EXPECT_THROW(zd::RecoveryUnit("braluweb").run([&] {
        zd::RecoveryUnit("pentree").run([] { throw xbase::Error(1705, "occup\xE9"); });
        after = true;
    }),
                 zd::RunCancelled);
    EXPECT_FALSE(after);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(CancelTest, AnEntryPointHoldsTheCancelUntilResumed) {
    // As if an entry point ran inside a unit's event loop: the unit goes
    // no further than its body once the loop has returned.
    bool entered = false;
    EXPECT_THROW(zd::RecoveryUnit("braluweb").run([&] {
        EXPECT_FALSE(zd::RecoveryUnit("clic").entry([] { throw xbase::Error(1, "absent"); }));
        entered = true;
    }),
                 zd::RunCancelled);
    EXPECT_TRUE(entered);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_NO_THROW(zd::ErrorHandler::resumeCancel());
}

}  // namespace
