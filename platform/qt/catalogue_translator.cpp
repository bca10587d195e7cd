#include "platform/qt/catalogue_translator.h"

#include "platform/text_file.h"
#include "platform/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <string>

namespace sparvel {

QString CatalogueTranslator::translate(const char* /*context*/, const char* sourceText,
                                       const char* /*disambiguation*/, int /*n*/) const {
    if (sourceText == nullptr || *sourceText == '\0')
        return {};
    const std::string translated = sparvel::translate(sourceText);
    // A text the catalogues do not hold (the toolkit's own buttons and file
    // dialog labels) goes on to the toolkit's translations.
    if (translated == sourceText)
        return {};
    return QString::fromStdString(translated);
}

CatalogueTranslator& programTranslator() {
    static CatalogueTranslator translator;
    return translator;
}

namespace {

// The toolkit's own texts in the program's language ("qtbase_it.qm"), none
// for English.
QTranslator& toolkitTranslator() {
    static QTranslator translator;
    return translator;
}

// The bytes of the toolkit's catalogue, which its translator reads where they
// lie for as long as it holds them.
std::string& toolkitCatalogue() {
    static std::string bytes;
    return bytes;
}

void loadToolkitTranslations(std::string_view language) {
    const QString code = QString::fromUtf8(language.data(), static_cast<qsizetype>(language.size()))
                             .section(QLatin1Char('_'), 0, 0);
    QTranslator& qt = toolkitTranslator();
    // Emptied first: an empty translator answers nothing, and the toolkit
    // keeps English.
    (void)qt.load(nullptr, 0);
    std::string& held = toolkitCatalogue();
    held.clear();
    if (code == QStringLiteral("en"))
        return;
    // Read as every file is: a pipe or a device by the catalogue's name would
    // hold the start or feed it without end.
    const std::string path =
        (QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_") + code +
         QStringLiteral(".qm"))
            .toStdString();
    RegularFileRead read = readRegularFile(path, RegularFileReading::upTo(kLargestCatalogue));
    if (read.outcome != RegularFileRead::Outcome::Read)
        return;
    held = std::move(read.bytes);
    if (!qt.load(reinterpret_cast<const uchar*>(held.data()), static_cast<int>(held.size())))
        held.clear();
}

} // namespace

bool switchLanguage(std::string_view language) {
    const bool found = setLanguage(language);
    // Removing and installing again is what makes Qt post LanguageChange to
    // every widget, even when the translator objects stay the same. The
    // program's translator goes in last, so it is asked first.
    auto* app = QCoreApplication::instance();
    if (app != nullptr) {
        QCoreApplication::removeTranslator(&programTranslator());
        QCoreApplication::removeTranslator(&toolkitTranslator());
        loadToolkitTranslations(language);
        QCoreApplication::installTranslator(&toolkitTranslator());
        QCoreApplication::installTranslator(&programTranslator());
    }
    return found;
}

QString qtr(std::string_view source) {
    return QString::fromStdString(translate(source));
}

} // namespace sparvel
