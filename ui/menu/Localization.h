#pragma once
// The interface texts in Russian, Ukrainian or English: the manager picks the text asset, font
// and line spacing from the system language once, when it is created, and answers look-ups by
// key; LocalizedText fills a label from its key when it first becomes active.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "foundation/Singleton.h"

namespace MainMenu {

// One row of the language table.
struct LanguageChoice {
    const char* Asset;  // text asset (resource path)
    bool Cyrillic;      // the Cyrillic font, else the Latin one
    float LineSpacing;
};
LanguageChoice LanguageChoiceFor(engine::SystemLanguage language);

class LocalizationManager : public Extentions::Patterns::Singleton<LocalizationManager> {
public:
    static constexpr const char* MissingText = "Localized text not found";

    std::shared_ptr<engine::ui::Font> CyrillicFont;
    std::shared_ptr<engine::ui::Font> LatinFont;

    // The value for the key, or "Localized text not found".
    std::string GetLocalizedValue(std::string_view key) const;
    // Replaces the texts by those of the named asset. A missing or damaged asset leaves the
    // texts empty (logged); a key given twice keeps its last value.
    void LoadLocalizedText(const std::string& fileName);

    bool IsReady() const { return _isReady; }
    const std::shared_ptr<engine::ui::Font>& CurrentFont() const { return _currentFont; }
    float LineSpacing() const { return _lineSpacing; }

protected:
    // Takes the place of the singleton base's step: the instance is found by search.
    void Awake() override;

private:
    std::map<std::string, std::string, std::less<>> _localizedText;
    bool _isReady = false;
    std::shared_ptr<engine::ui::Font> _currentFont;
    float _lineSpacing = 1.0f;
};

// Sets the label on its object to the value of its key, with the manager's font and spacing,
// once, at first activation.
class LocalizedText : public engine::Component {
public:
    std::string key;

protected:
    void Start() override;
};

// Shows the one of three prepared objects that matches the system language.
class SimpleTempLocalization : public engine::Component {
public:
    engine::Ref<engine::GameObject> En;
    engine::Ref<engine::GameObject> Ru;
    engine::Ref<engine::GameObject> Ukr;

protected:
    void Start() override;
};

// Sets the label's font size at first activation, for the languages of the Cyrillic font.
class LocalizedTextEditing : public engine::Component {
public:
    int FontSize = 14;

protected:
    void Start() override;
};

}  // namespace MainMenu
