#include "platform/qt/catalogue_translator.h"

#include "platform/translation.h"

#include <QCoreApplication>

namespace sparvel {

QString CatalogueTranslator::translate(const char* /*context*/, const char* sourceText,
                                       const char* /*disambiguation*/, int /*n*/) const {
    if (sourceText == nullptr || *sourceText == '\0')
        return {};
    return QString::fromStdString(sparvel::translate(sourceText));
}

CatalogueTranslator& programTranslator() {
    static CatalogueTranslator translator;
    return translator;
}

bool switchLanguage(std::string_view language) {
    const bool found = setLanguage(language);
    // Removing and installing again is what makes Qt post LanguageChange to
    // every widget, even when the translator object stays the same.
    auto* app = QCoreApplication::instance();
    if (app != nullptr) {
        QCoreApplication::removeTranslator(&programTranslator());
        QCoreApplication::installTranslator(&programTranslator());
    }
    return found;
}

QString qtr(std::string_view source) {
    return QString::fromStdString(translate(source));
}

} // namespace sparvel
