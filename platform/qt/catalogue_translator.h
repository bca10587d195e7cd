#pragma once
// Answers Qt's tr() and the forms' texts from the same MO catalogues as the rest
// of the program, so that one language switch retranslates every window.
// Qt's own contexts are ignored: a text has one translation wherever it shows.

#include <QString>
#include <QTranslator>

#include <string>
#include <string_view>

namespace sparvel {

class CatalogueTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Switches the catalogues to `language` ("it_IT", "en_US", "de_DE", ...) and
// tells every window through Qt's LanguageChange event, by installing the
// program's translator again. Main thread only. False when the language has no
// readable catalogue (the texts then stay in their source form).
bool switchLanguage(std::string_view language);

// The program's one translator, installed on first use.
CatalogueTranslator& programTranslator();

// A source text in the current language as a QString.
QString qtr(std::string_view source);

} // namespace sparvel
