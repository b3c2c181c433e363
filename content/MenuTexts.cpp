// The interface texts in the three languages, one row per key. The rows become the text
// assets "RU_TEXT", "UKR_TEXT" and "EN_TEXT" ({"items": [{"key", "value"}]}).
#include <nlohmann/json.hpp>

#include "content/MenuContent.h"
#include "engine/core/Resources.h"

namespace content {

namespace {

// Holds plain pointers to string literals, which live as long as the program, so nothing here is
// owned or freed. The language columns share one type, which is what lets Asset take any of them
// as a parameter.
struct TextRow {
    const char* key;
    const char* ru;
    const char* ukr;
    const char* en;
};

// Values are matched to columns by position: key, ru, ukr, en. A row with a value left out still
// compiles, but its last column becomes a null pointer, which Asset cannot turn into a string.
// Keys must stay unique, since nothing here checks them and a repeated key would give two items in
// each asset.
constexpr TextRow kTexts[] = {
    // The result panel of the match.
    {"victory", "Победа", "Перемога", "Victory"},
    {"lose", "Поражение", "Поразка", "Defeat"},
    {"draw", "Ничья", "Нічия", "Draw"},
    // The main menu's tabs and buttons.
    {"menu_profile", "Профиль", "Профіль", "Profile"},
    {"menu_play", "Играть", "Грати", "Play"},
    {"menu_cards", "Карты", "Карти", "Cards"},
    {"menu_settings", "Настройки", "Налаштування", "Settings"},
    {"find_match", "Найти бой", "Знайти бій", "Find match"},
    {"cancel_search", "Отмена", "Скасувати", "Cancel"},
    {"offline_match", "Бой с ботами", "Бій з ботами", "Play with bots"},
    {"searching", "Поиск боя", "Пошук бою", "Searching"},
    {"invite_link", "Наш чат", "Наш чат", "Join the chat"},
    // Settings.
    {"setting_sound", "Звук", "Звук", "Sound"},
    {"setting_music", "Музыка", "Музика", "Music"},
    {"setting_shadows", "Тени", "Тіні", "Shadows"},
    {"setting_effects", "Эффекты", "Ефекти", "Effects"},
    // Profile statistics.
    {"stat_battles", "Боёв", "Боїв", "Battles"},
    {"stat_kills", "Убийств", "Вбивств", "Kills"},
    {"stat_double_kills", "Двойных убийств", "Подвійних вбивств", "Double kills"},
    {"stat_triple_kills", "Тройных убийств", "Потрійних вбивств", "Triple kills"},
    {"stat_wins", "Побед", "Перемог", "Wins"},
    {"stat_items", "Предметов собрано", "Предметів зібрано", "Items collected"},
    {"stat_guns", "Оружия собрано", "Зброї зібрано", "Guns collected"},
    {"stat_supply", "Ящиков снабжения", "Ящиків постачання", "Supply drops"},
    {"skins", "Облики", "Образи", "Skins"},
    // The search panel and the settings' states.
    {"search_time", "Время поиска", "Час пошуку", "Searching for"},
    {"search_players", "Игроков найдено", "Гравців знайдено", "Players found"},
    // The social canvas, its tabs and lists, the friend-request notice.
    {"social_open", "Друзья", "Друзі", "Friends"},
    {"back", "Назад", "Назад", "Back"},
    {"tab_team", "Команда", "Команда", "Team"},
    {"tab_friends", "Друзья", "Друзі", "Friends"},
    {"tab_invites", "Заявки", "Запити", "Invites"},
    {"add", "Добавить", "Додати", "Add"},
    {"show_offline", "Показать не в сети", "Показати не в мережі", "Show offline"},
    {"team_up", "В команду", "У команду", "Team up"},
    {"remove_friend", "Удалить", "Видалити", "Remove"},
    {"invite", "Пригласить", "Запросити", "Invite"},
    {"list_friends", "Друзья", "Друзі", "Friends"},
    {"list_blocked", "Заблокированы", "Заблоковані", "Blocked"},
    {"list_requests", "Входящие", "Вхідні", "Requests"},
    {"list_sent", "Отправленные", "Надіслані", "Sent"},
    {"row_ok", "ОК", "ОК", "OK"},
    {"row_cancel", "X", "X", "X"},
    {"accept", "Принять", "Прийняти", "Accept"},
    {"decline", "Отклонить", "Відхилити", "Decline"},
    // The rank-up invite and what it shares.
    {"share", "Поделиться", "Поділитися", "Share"},
    {"later", "Позже", "Пізніше", "Later"},
    {"share_title", "Quorvex", "Quorvex", "Quorvex"},
    {"share_message", "Я получил новый ранг в Quorvex! Сыграем?", "Я отримав новий ранг у Quorvex! Зіграємо?",
     "I reached a new rank in Quorvex! Play with me?"},
    // Cards.
    {"deck", "Колода", "Колода", "Deck"},
    {"collection", "Коллекция", "Колекція", "Collection"},
    {"open_box", "Открыть ящик", "Відкрити скриню", "Open box"},
};

// Builds one language's asset; the pointer to member picks the column. With &TextRow::en the first
// row reads row.en and gives {"key": "victory", "value": "Victory"}, while &TextRow::ru takes
// "Победа" from the same row.
std::string Asset(const char* TextRow::*column) {
    // Made an array explicitly, because a default json value is null and an empty table would then
    // be written as null, not [].
    nlohmann::json items = nlohmann::json::array();
    for (const TextRow& row : kTexts) items.push_back({{"key", row.key}, {"value", row.*column}});
    // dump() throws on invalid UTF-8, so the literals in the table must reach it as UTF-8.
    return nlohmann::json{{"items", items}}.dump();
}

}  // namespace

// Rebuilds each asset from the constant table, so a repeated call registers the same contents
// under the same names. A new language needs a column in TextRow, a value in every row and a line
// here.
void RegisterMenuTexts() {
    engine::Resources::RegisterText("RU_TEXT", Asset(&TextRow::ru));
    engine::Resources::RegisterText("UKR_TEXT", Asset(&TextRow::ukr));
    engine::Resources::RegisterText("EN_TEXT", Asset(&TextRow::en));
}

// Returns copies in table order, which is also the order of the items in each asset.
std::vector<std::string> MenuTextKeys() {
    std::vector<std::string> keys;
    for (const TextRow& row : kTexts) keys.emplace_back(row.key);
    return keys;
}

}  // namespace content
