#include "common/widgets/ErrorBox.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct ErrorBoxTest : ::testing::Test {
    std::vector<common::Message> shown;
    void SetUp() override {
        common::setMessageSink([this](const common::Message& m) { shown.push_back(m); });
    }
    void TearDown() override { common::setMessageSink({}); }
};

TEST_F(ErrorBoxTest, StopsTheBodyAtTheErrorAndShowsItsText) {
    int steps = 0;
    const bool completed = common::runGuarded([&] {
        ++steps;
        throw common::AppError(common::AppError::Kind::User,
                               "'x' is not a valid floating point value");
        ++steps; // never reached
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, common::MessageKind::Error);
    EXPECT_EQ(shown[0].text, QStringLiteral("'x' is not a valid floating point value"));
    EXPECT_FALSE(shown[0].withBeep);
}

TEST_F(ErrorBoxTest, CompletedBodyShowsNothing) {
    EXPECT_TRUE(common::runGuarded([] {}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(ErrorBoxTest, MessageWithBeepKeepsCyrillicText) {
    common::showMessageWithBeep(QString::fromUtf8("Вы должны ввести ответ!"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, common::MessageKind::Information);
    EXPECT_TRUE(shown[0].withBeep);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("Вы должны ввести ответ!"));
}

} // namespace
