/*
 * Loads Qt's own translations through install_qt_texts and looks up one known text to show that it
 * no longer comes back in English.
 */
#include "gui/gui_fixture.h"

namespace {

using namespace gui_testing;

TEST_F(Gui, QtsOwnTextsAreTranslated) {
    QTranslator translator;
    ASSERT_TRUE(install_qt_texts(translator)) << "qt6-translations-l10n is not installed";
    // The line edit's context menu.
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
