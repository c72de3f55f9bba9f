#pragma once
// Every preference key the game reads or writes, spelled once. Values are read with a default and
// written at once through engine::PlayerPrefs; there is no save step of the game's own.
//
// No key is created here: each screen creates the keys it needs on its first run (main menu:
// totalCoins; sound manager: soundPref and musicPref; weapon shop: the eight ownership keys; level
// screen: the three unlock counts; language component: Language). Until then a key reads as absent.
#include <array>
#include <string_view>

namespace game::PrefKeys {

// int: number of open levels of the mode (1 = only the first). Level k is open when k is below it.
inline constexpr std::string_view lastLevelUnlock = "lastLevelUnlock";
inline constexpr std::string_view DesertlastLevelUnlock = "DesertlastLevelUnlock";
inline constexpr std::string_view ZombielastLevelUnlock = "ZombielastLevelUnlock";

// int: coin balance.
inline constexpr std::string_view totalCoins = "totalCoins";

// int: 1 on, 0 off. Any sound plays only while soundPref reads 1.
inline constexpr std::string_view musicPref = "musicPref";
inline constexpr std::string_view soundPref = "soundPref";

// int: rifle k owned (1). The absence of gun0 marks the shop's first run.
inline constexpr std::string_view gun0 = "gun0";
inline constexpr std::string_view gun1 = "gun1";
inline constexpr std::string_view gun2 = "gun2";
inline constexpr std::string_view gun3 = "gun3";
inline constexpr std::string_view Rifles0 = "Rifles0";
inline constexpr std::string_view Rifles1 = "Rifles1";
inline constexpr std::string_view Rifles2 = "Rifles2";
inline constexpr std::string_view Rifles3 = "Rifles3";
/// Mountain rifles by shop index.
inline constexpr std::array<std::string_view, 4> gun = {gun0, gun1, gun2, gun3};
/// Desert rifles by shop index.
inline constexpr std::array<std::string_view, 4> Rifles = {Rifles0, Rifles1, Rifles2, Rifles3};

// string: interface language name, "English" when absent.
inline constexpr std::string_view Language = "Language";

// string "1" once the game has been left; its presence enables the countdown catch-up.
inline constexpr std::string_view ExitTime = "ExitTime";
// float: clock time of day at which the game was last left.
inline constexpr std::string_view ExitHour = "ExitHour";
inline constexpr std::string_view ExitMinute = "ExitMinute";
inline constexpr std::string_view ExitSecond = "ExitSecond";

// int: privacy consent given (1) or refused (0).
inline constexpr std::string_view GDPR_PREF = "GDPR_PREF";

} // namespace game::PrefKeys
