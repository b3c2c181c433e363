/*
 * Picks the interface language from the system language and puts the matching texts, font and
 * spacing on labels. LanguageChoiceFor is the table behind this: the manager reads it once in
 * Awake, then loads the named asset into its map. LocalizedText pulls its value from the manager
 * in Start and does not ask again, so the manager has to be awake before a label starts. The two
 * other components consult the system language themselves and work without a manager.
 */
#include "ui/menu/Localization.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace MainMenu {

LanguageChoice LanguageChoiceFor(engine::SystemLanguage language) {
    switch (language) {
        case engine::SystemLanguage::Russian: return {"RU_TEXT", true, 0.8f};
        case engine::SystemLanguage::Ukrainian: return {"UKR_TEXT", true, 0.8f};
        default: return {"EN_TEXT", false, 0.5f};
    }
}

void LocalizationManager::Awake() {
    // Each start of the scene that holds it would add one more manager to those kept across
    // loads: the first one stays.
    for (LocalizationManager* other : engine::FindObjectsOfType<LocalizationManager>(true))
        if (other != this && !other->IsDestroying()) {
            // The whole object goes, not just this component, and the early return leaves its
            // fonts and texts unset.
            engine::Object::Destroy(&gameObject());
            return;
        }
    engine::Object::DontDestroyOnLoad(&gameObject());
    const LanguageChoice choice = LanguageChoiceFor(engine::Application::systemLanguage());
    _currentFont = choice.Cyrillic ? CyrillicFont : LatinFont;
    _lineSpacing = choice.LineSpacing;
    LoadLocalizedText(choice.Asset);
}

void LocalizationManager::LoadLocalizedText(const std::string& fileName) {
    _localizedText.clear();
    const std::string text = engine::Resources::LoadText(fileName).value_or("");
    // With exceptions off, bad or empty text gives a discarded value, which is not an object and
    // so ends in the error branch below.
    const nlohmann::json data = nlohmann::json::parse(text, nullptr, false);
    const auto items = data.is_object() ? data.find("items") : data.end();
    if (!data.is_object() || items == data.end() || !items->is_array()) {
        engine::Log::Error("LocalizationManager: no texts in " + fileName);
    } else {
        for (const auto& item : *items) {
            const auto key = item.find("key");
            const auto value = item.find("value");
            // Only the faulty entry is skipped; the rest of the list still loads.
            if (key == item.end() || value == item.end() || !key->is_string() || !value->is_string()) continue;
            _localizedText[key->get<std::string>()] = value->get<std::string>();
        }
    }
    // Set after a failed load too: ready means that loading was tried, and look-ups then answer
    // MissingText.
    _isReady = true;
}

std::string LocalizationManager::GetLocalizedValue(std::string_view key) const {
    const auto it = _localizedText.find(key);
    return it == _localizedText.end() ? std::string(MissingText) : it->second;
}

void LocalizedText::Start() {
    auto* label = GetComponent<engine::ui::Text>();
    LocalizationManager* manager = LocalizationManager::Instance();
    // Without a manager the label keeps the text and font it already has.
    if (!label || !manager) return;
    label->SetText(manager->GetLocalizedValue(key));
    label->SetFont(manager->CurrentFont());
    label->SetLineSpacing(manager->LineSpacing());
}

void SimpleTempLocalization::Start() {
    const engine::SystemLanguage language = engine::Application::systemLanguage();
    const bool ru = language == engine::SystemLanguage::Russian;
    const bool ukr = language == engine::SystemLanguage::Ukrainian;
    if (Ru) Ru->SetActive(ru);
    if (Ukr) Ukr->SetActive(ukr);
    if (En) En->SetActive(!ru && !ukr);
}

void LocalizedTextEditing::Start() {
    if (!LanguageChoiceFor(engine::Application::systemLanguage()).Cyrillic) return;
    if (auto* label = GetComponent<engine::ui::Text>()) label->SetFontSize(FontSize);
}

}  // namespace MainMenu
