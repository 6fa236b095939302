/*
 * Loads Qt's own catalogue for an interface language and installs it in the application. Use and
 * Available both map the id through QtLanguageName and look in the same folder, but only Use keeps
 * the translator, in translator_.
 */
#include "common/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/language.h"

namespace mv {
namespace {

// The widgets' texts are in Qt's base module.
QString CatalogName(const std::string& language) {
  return QStringLiteral("qtbase_") + QString::fromStdString(language);
}

QString TranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

}  // namespace

std::string QtLanguageName(int32_t language_id) {
  switch (language_id) {
    case kLanguageGerman: return "de";
    case kLanguageDutch: return "nl";
    case kLanguageFrench: return "fr";
    default: return "";
  }
}

QtTranslations::QtTranslations() = default;

// The translator takes itself out of the application as it goes.
QtTranslations::~QtTranslations() = default;

bool QtTranslations::Use(int32_t language_id) {
  // Destroying the old translator removes it from the application, so a failed call leaves Qt's
  // texts in English instead of the previous language.
  translator_.reset();
  const std::string language = QtLanguageName(language_id);
  if (language.empty()) return false;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(CatalogName(language), TranslationsFolder())) return false;
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  // The application holds only a plain pointer; moving the unique_ptr keeps the object's address,
  // so that pointer stays valid.
  translator_ = std::move(translator);
  return true;
}

bool QtTranslations::Available(int32_t language_id) {
  const std::string language = QtLanguageName(language_id);
  if (language.empty()) return false;
  QTranslator probe;
  return probe.load(CatalogName(language), TranslationsFolder());
}

}  // namespace mv
