#include "platform/ui/scriptedboxes.h"

#include <gtest/gtest.h>

namespace {

using plat::ui::Buttons;
using plat::ui::DefaultButton;
using plat::ui::Icon;
using plat::ui::MessageBoxRequest;
using plat::ui::ScriptedBoxes;

TEST(MessageBoxCode, SplitsButtonsIconDefaultAndModality) {
    struct Cas {
        int code;
        Buttons buttons;
        Icon icon;
        DefaultButton def;
        bool systemModal;
    };
    const Cas cas[] = {
        {0, Buttons::Ok, Icon::None, DefaultButton::First, false},
        {1 + 48 + 256, Buttons::OkCancel, Icon::Exclamation, DefaultButton::Second, false},
        {2 + 16 + 512, Buttons::AbortRetryIgnore, Icon::Stop, DefaultButton::Third, false},
        {3 + 32, Buttons::YesNoCancel, Icon::Question, DefaultButton::First, false},
        {4 + 64, Buttons::YesNo, Icon::Information, DefaultButton::First, false},
        {5 + 16, Buttons::RetryCancel, Icon::Stop, DefaultButton::First, false},
        {0 + 16 + 4096, Buttons::Ok, Icon::Stop, DefaultButton::First, true},
    };
    for (const auto& c : cas) {
        const auto r = MessageBoxRequest::fromCode("t", c.code, "T");
        EXPECT_EQ(r.buttons, c.buttons) << c.code;
        EXPECT_EQ(r.icon, c.icon) << c.code;
        EXPECT_EQ(r.defaultButton, c.def) << c.code;
        EXPECT_EQ(r.systemModal, c.systemModal) << c.code;
        EXPECT_EQ(r.code(), c.code);
    }
}

TEST(ScriptedBoxes, AnswersInOrderAndRecordsEveryBox) {
    auto s = std::make_shared<ScriptedBoxes>();
    s->answer(plat::ui::Cancel)
        .answerFile("C:\\DATA\\liste.txt")
        .answerInput(std::nullopt)
        .answer(plat::ui::Yes);
    plat::ui::ScopedBoxes scope(s);

    EXPECT_EQ(plat::ui::messageBox("Continuer ?", 1 + 48 + 256, "ATTENTION"), plat::ui::Cancel);
    plat::ui::boxes().bell();
    EXPECT_EQ(plat::ui::boxes().chooseFile({"Choix", "txt", "C:\\DATA\\", false}),
              "C:\\DATA\\liste.txt");
    plat::ui::boxes().notice("Lecture...", 0);
    EXPECT_EQ(plat::ui::boxes().inputValue({"Nom", "Saisie", "abc", 0}), std::nullopt);
    EXPECT_EQ(plat::ui::messageBox("Encore ?", 4 + 32), plat::ui::Yes);
    EXPECT_EQ(s->pendingAnswers(), 0u);

    using K = ScriptedBoxes::Kind;
    const auto& shown = s->shown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].kind, K::Message);
    EXPECT_EQ(shown[0].title, "ATTENTION");
    EXPECT_EQ(shown[0].text, "Continuer ?");
    EXPECT_EQ(shown[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(shown[0].icon, Icon::Exclamation);
    EXPECT_EQ(shown[0].defaultButton, DefaultButton::Second);
    EXPECT_EQ(shown[1].kind, K::Bell);
    EXPECT_EQ(shown[2].kind, K::File);
    EXPECT_EQ(shown[2].extension, "txt");
    EXPECT_EQ(shown[2].initialFolder, "C:\\DATA\\");
    EXPECT_EQ(shown[3].kind, K::Notice);
    EXPECT_EQ(shown[3].text, "Lecture...");
    EXPECT_EQ(shown[4].kind, K::Input);
    EXPECT_EQ(shown[4].defaultValue, "abc");
    EXPECT_EQ(s->messages().size(), 2u);
    EXPECT_EQ(s->messages()[1].icon, Icon::Question);
}

TEST(ScriptedBoxes, FailsLoudlyOnABoxWithoutAnswer) {
    auto s = std::make_shared<ScriptedBoxes>();
    plat::ui::ScopedBoxes scope(s);
    try {
        plat::ui::messageBox("Perdu", 16, "Erreur");
        FAIL() << "no exception";
    } catch (const plat::ui::UnexpectedBox& e) {
        EXPECT_NE(std::string(e.what()).find("Perdu"), std::string::npos);
    }
    // The box is still recorded, so the failing test shows what appeared.
    ASSERT_EQ(s->messages().size(), 1u);
    EXPECT_EQ(s->messages()[0].title, "Erreur");

    // An answer of another kind is no answer either, and stays queued.
    s->answerFolder("C:\\");
    EXPECT_THROW(plat::ui::messageBox("Encore"), plat::ui::UnexpectedBox);
    EXPECT_THROW(plat::ui::boxes().chooseFile({}), plat::ui::UnexpectedBox);
    EXPECT_EQ(plat::ui::boxes().chooseFolder({"Dossier", "C:\\"}), "C:\\");
}

TEST(Boxes, WithoutImplementationThrowsInsteadOfBlocking) {
    // No QApplication in this test: a box must not be attempted.
    EXPECT_THROW(plat::ui::messageBox("x"), std::logic_error);
    {
        plat::ui::ScopedBoxes scope(std::make_shared<ScriptedBoxes>());
        EXPECT_NO_THROW(plat::ui::boxes().bell());
    }
    EXPECT_THROW(plat::ui::boxes(), std::logic_error);
}

}  // namespace
