/*
 * Tests the mapping from a language id to a Qt locale name, and that installing Qt's own
 * translations switches the standard button texts between Chinese and English.
 */
#include "lang/QtTranslations.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(QtTranslations, LocaleOfALanguageId) {
    EXPECT_EQ(QtTranslations::localeNameFor(2052), "zh_CN");
    EXPECT_EQ(QtTranslations::localeNameFor(1033), "en_US");
    EXPECT_EQ(QtTranslations::localeNameFor(12345), "");
}

// The standard buttons come out in Chinese under 2052 and go back to English under 1033.
TEST(QtTranslations, StandardButtonsFollowTheInterfaceLanguage) {
    int argc = 1;
    char name[] = "tests_base";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> own;
    // translate needs an application object; one is made only if no other test made it, and the
    // unique_ptr destroys it at the end.
    if (!QCoreApplication::instance()) own = std::make_unique<QCoreApplication>(argc, argv);
    ASSERT_TRUE(QtTranslations::install("2052"))
        << "Qt's translations are not installed (qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    // install returns false for 1033, yet the text goes back to English, so the Chinese translator
    // installed before must be gone.
    EXPECT_FALSE(QtTranslations::install("1033"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}
