// The music table and the environment loops of our own content.
#include "sound/calls/sound_content.h"

namespace vantor {

namespace {

// Keeps two constant tables and hands out pointers into them by number. A row's position is its
// number, so inserting or removing a row renumbers those after it, and the header's constants 16,
// 17, 150 and 151 must still land on the world map and title rows. The three lookups check the
// range first and answer null outside it; the name lookup goes through the row lookup. Order
// matters for music too: a stem contained in another, such as battle_common in battle_common_b,
// has to come first, or a substring search for it would stop at the longer one.
constexpr MusicRow kMusicRows[kMusicCount] = {
    {"town_square", 0.65f},  // 0
    {"town_evening", 0.55f},
    {"harbour", 0.7f},
    {"market_street", 1.0f},
    {"chapel", 0.7f},
    {"workshop", 0.8f},
    {"old_library", 0.5f},
    {"inn_hearth", 1.0f},
    {"castle_hall", 0.6f},
    {"castle_court", 1.0f},
    {"hill_village", 0.8f},  // 10
    {"village_night", 1.0f},
    {"forest_path", 0.65f},
    {"open_meadow", 0.85f},
    {"riverside", 0.8f},
    {"windy_ridge", 0.9f},
    {"worldmap_day", 0.75f},
    {"worldmap_night", 0.75f},
    {"cave_drip", 0.6f},
    {"cave_deep", 0.75f},
    {"mine_shaft", 0.8f},  // 20
    {"ruins_outer", 0.75f},
    {"ruins_inner", 1.0f},
    {"tower_lower", 0.8f},
    {"tower_upper", 0.6f},
    {"marsh", 0.6f},
    {"snowfield", 0.75f},
    {"snow_peak", 0.75f},
    {"desert_sand", 0.5f},
    {"desert_oasis", 0.65f},
    {"coral_shore", 0.55f},  // 30
    {"sunken_hall", 0.65f},
    {"volcano_foot", 0.6f},
    {"volcano_core", 0.85f},
    {"old_forest", 0.7f},
    {"mist_wood", 0.6f},
    {"crystal_grotto", 0.95f},
    {"sky_garden", 1.0f},
    {"clock_tower", 0.9f},
    {"lighthouse", 0.7f},
    {"bandit_camp", 0.6f},  // 40
    {"sewer", 1.0f},
    {"graveyard", 0.9f},
    {"haunted_manor", 1.0f},
    {"flower_field", 0.8f},
    {"canyon", 0.55f},
    {"lake_isle", 0.9f},
    {"cliff_road", 0.5f},
    {"star_plateau", 0.55f},
    {"last_gate", 0.85f},
    {"battle_common", 1.0f},  // 50
    {"battle_common_b", 0.75f},
    {"battle_strong", 0.65f},
    {"battle_boss", 0.8f},
    {"battle_boss_b", 0.55f},
    {"battle_rival", 0.8f},
    {"battle_final", 0.8f},
    {"battle_final_b", 0.65f},
    {"battle_arena", 1.0f},
    {"battle_night", 1.0f},
    {"battle_snow", 0.6f},  // 60
    {"battle_sand", 0.5f},
    {"battle_sea", 0.95f},
    {"battle_ruins", 0.75f},
    {"battle_tower", 0.75f},
    {"battle_guardian", 0.9f},
    {"battle_swarm", 0.9f},
    {"battle_chase", 0.7f},
    {"battle_duel", 0.55f},
    {"battle_dream", 1.0f},
    {"victory", 0.9f},  // 70
    {"victory_long", 0.9f},
    {"defeat", 1.0f},
    {"escape", 0.5f},
    {"level_up", 0.65f},
    {"battle_tense", 0.8f},
    {"battle_hidden", 0.6f},
    {"battle_march", 0.5f},
    {"battle_storm", 0.5f},
    {"battle_echo", 0.55f},
    {"event_calm", 0.85f},  // 80
    {"event_gentle", 0.8f},
    {"event_hopeful", 0.6f},
    {"event_sorrow", 0.55f},
    {"event_tension", 0.7f},
    {"event_danger", 0.65f},
    {"event_comic", 0.85f},
    {"event_bustle", 0.85f},
    {"event_mystery", 0.9f},
    {"event_farewell", 0.8f},
    {"event_reunion", 0.8f},  // 90
    {"event_resolve", 0.6f},
    {"event_night_talk", 0.55f},
    {"event_memory", 0.6f},
    {"event_festival", 0.65f},
    {"event_lullaby", 0.8f},
    {"event_dread", 0.85f},
    {"event_triumph", 0.65f},
    {"event_wonder", 0.85f},
    {"event_rain", 0.55f},
    {"event_dawn", 0.55f},  // 100
    {"event_dusk", 0.65f},
    {"event_secret", 0.95f},
    {"event_plot", 0.5f},
    {"event_hurry", 0.7f},
    {"event_quiet", 0.75f},
    {"event_warm_room", 0.65f},
    {"event_cold_wind", 0.6f},
    {"event_heartbeat", 0.75f},
    {"event_daydream", 0.7f},
    {"event_lament", 1.0f},  // 110
    {"event_vow", 0.65f},
    {"event_parade", 0.55f},
    {"event_sunlit", 0.85f},
    {"event_moonlit", 0.6f},
    {"event_theatre", 0.55f},
    {"event_puzzle", 0.95f},
    {"event_shadow", 1.0f},
    {"event_promise", 0.5f},
    {"event_waltz", 0.8f},
    {"event_homesick", 0.5f},  // 120
    {"event_journey", 0.85f},
    {"event_silence", 0.5f},
    {"event_storm_front", 0.75f},
    {"event_embers", 0.8f},
    {"event_clockwork", 0.65f},
    {"event_lantern", 0.8f},
    {"event_snowfall", 0.5f},
    {"event_tide", 0.8f},
    {"event_starlight", 0.55f},
    {"event_old_song", 0.85f},  // 130
    {"event_new_day", 0.6f},
    {"event_letters", 0.9f},
    {"event_garden", 0.7f},
    {"event_bell_tower", 0.85f},
    {"event_ferry", 0.5f},
    {"event_workshop_tune", 0.85f},
    {"event_fireside", 0.95f},
    {"event_riddle", 0.75f},
    {"event_curtain", 0.75f},
    {"event_chorus", 0.75f},  // 140
    {"event_echoes", 0.85f},
    {"event_patrol", 0.6f},
    {"event_sanctuary", 1.0f},
    {"event_omen", 0.6f},
    {"event_rescue", 0.8f},
    {"event_closing_in", 0.75f},
    {"event_twilight", 0.85f},
    {"event_afterglow", 0.9f},
    {"event_homecoming", 0.8f},
    {"title_theme", 0.8f},  // 150
    {"title_prelude", 0.7f},
    {"menu_main", 0.6f},
    {"menu_status", 1.0f},
    {"shop_counter", 1.0f},
    {"shop_night", 0.55f},
    {"synthesis", 0.85f},
    {"synthesis_success", 0.9f},
    {"recipe_idea", 1.0f},
    {"library_index", 0.9f},
    {"doll_studio", 0.75f},  // 160
    {"extras_gallery", 0.95f},
    {"sound_room", 0.85f},
    {"save_room", 0.9f},
    {"quest_board", 0.75f},
    {"rumour_mill", 0.65f},
    {"gameover", 0.6f},
    {"continue", 0.6f},
    {"ending_a", 0.75f},
    {"ending_b", 1.0f},
    {"ending_credits", 0.6f},  // 170
    {"epilogue", 0.55f},
    {"prologue", 0.7f},
    {"opening_short", 0.75f},
    {"jingle_item", 0.45f},
    {"jingle_quest", 0.45f},
    {"jingle_rank", 0.45f},
    {"jingle_join", 0.45f},
    {"jingle_rest", 0.45f},
    {"jingle_secret", 0.45f},
    {"jingle_fail", 0.45f},  // 180
    {"jingle_fanfare", 0.45f},
    {"minigame_a", 0.7f},
    {"minigame_b", 0.9f},
    {"minigame_result", 1.0f},
    {"card_game", 0.9f},
    {"fishing", 0.8f},
    {"race", 0.95f},
    {"race_result", 0.95f},
    {"dance", 0.95f},
    {"music_box", 0.95f},  // 190
    {"street_band", 0.8f},
    {"church_organ", 0.9f},
    {"harp_solo", 0.65f},
    {"flute_solo", 0.7f},
    {"piano_room", 0.5f},
    {"guitar_fire", 0.7f},
    {"drum_circle", 0.85f},
    {"choir_hall", 0.75f},
    {"bonus_a", 0.6f},
    {"bonus_b", 0.9f},  // 200
    {"bonus_c", 0.6f},
    {"bonus_d", 0.75f},
    {"bonus_e", 0.8f},
    {"bonus_f", 1.0f},
    {"bonus_g", 1.0f},
    {"bonus_h", 0.8f},
    {"pack_preview", 0.7f},
    {"loading_loop", 1.0f},
    {"tutorial", 0.85f},
    {"calendar", 0.95f},  // 210
    {"staff_roll", 0.65f},
    {"blank", 0.3f},
};

// The two digits in a path are the row's own index and the letters after them repeat the name, so
// renaming or moving a row means changing the index, name and path together. Row 32 is the
// exception: it repeats both strings of row 14, so 37 rows name 36 different files and no path
// starts its file name with 32. The count in the header sizes the array: a surplus row does not
// compile, but a missing one does and leaves a last row whose name and path are null, which a
// caller would receive as a valid row.
constexpr EnvironmentRow kEnvironmentRows[kEnvironmentCount] = {
    {"WIND", "RES:Sound/SE/env/00WIND.zvs"},  // 0
    {"RAIN", "RES:Sound/SE/env/01RAIN.zvs"},
    {"STORM", "RES:Sound/SE/env/02STORM.zvs"},
    {"SEA", "RES:Sound/SE/env/03SEA.zvs"},
    {"HARBOR", "RES:Sound/SE/env/04HARBOR.zvs"},
    {"RIVER", "RES:Sound/SE/env/05RIVER.zvs"},
    {"BROOK", "RES:Sound/SE/env/06BROOK.zvs"},
    {"WATERFALL", "RES:Sound/SE/env/07WATERFALL.zvs"},
    {"CAVE", "RES:Sound/SE/env/08CAVE.zvs"},
    {"FIRE", "RES:Sound/SE/env/09FIRE.zvs"},
    {"FOREST", "RES:Sound/SE/env/10FOREST.zvs"},  // 10
    {"BIRDS", "RES:Sound/SE/env/11BIRDS.zvs"},
    {"INSECTS", "RES:Sound/SE/env/12INSECTS.zvs"},
    {"MARSH", "RES:Sound/SE/env/13MARSH.zvs"},
    {"STREAM", "RES:Sound/SE/env/14STREAM.zvs"},  // 14
    {"CROWD", "RES:Sound/SE/env/15CROWD.zvs"},
    {"MARKET", "RES:Sound/SE/env/16MARKET.zvs"},
    {"TAVERN", "RES:Sound/SE/env/17TAVERN.zvs"},
    {"FORGE", "RES:Sound/SE/env/18FORGE.zvs"},
    {"MILL", "RES:Sound/SE/env/19MILL.zvs"},
    {"CLOCK", "RES:Sound/SE/env/20CLOCK.zvs"},  // 20
    {"BELLS", "RES:Sound/SE/env/21BELLS.zvs"},
    {"SNOW", "RES:Sound/SE/env/22SNOW.zvs"},
    {"SAND", "RES:Sound/SE/env/23SAND.zvs"},
    {"VOLCANO", "RES:Sound/SE/env/24VOLCANO.zvs"},
    {"RUINS", "RES:Sound/SE/env/25RUINS.zvs"},
    {"SEWER", "RES:Sound/SE/env/26SEWER.zvs"},
    {"GHOST", "RES:Sound/SE/env/27GHOST.zvs"},
    {"CRYSTAL", "RES:Sound/SE/env/28CRYSTAL.zvs"},
    {"SKY", "RES:Sound/SE/env/29SKY.zvs"},
    {"NIGHT", "RES:Sound/SE/env/30NIGHT.zvs"},  // 30
    {"FROGS", "RES:Sound/SE/env/31FROGS.zvs"},
    {"STREAM", "RES:Sound/SE/env/14STREAM.zvs"},  // 32
    {"SHIP", "RES:Sound/SE/env/33SHIP.zvs"},
    {"CARRIAGE", "RES:Sound/SE/env/34CARRIAGE.zvs"},
    {"CHOIR", "RES:Sound/SE/env/35CHOIR.zvs"},
    {"MACHINE", "RES:Sound/SE/env/36MACHINE.zvs"},
};

}  // namespace

// The pointer refers to the constant table itself, so it stays valid for the whole run, may be
// kept, and must not be freed. Nothing is built on first use: the table is a compile-time
// constant, so the call also works during static initialisation and from several threads at once.
// Callers have to check for null before reading the stem or the volume.
const MusicRow* musicRow(std::int32_t number) {
    // The number is signed, so the lower bound needs its own test; the element's address is formed
    // only after both tests pass. 212 gives the last row, blank at volume 0.3, while -1 and 213
    // give null.
    return number >= 0 && number < kMusicCount ? &kMusicRows[number] : nullptr;
}

// Index 32 answers the address of row 32, not that of row 14, although both hold the same strings.
// Code that has to know whether two indices play the same file must therefore compare the paths
// and not the row pointers. Lifetime and ownership are as for the music rows.
const EnvironmentRow* environmentRow(std::int32_t index) {
    // The bound is the environment count, not the music count: 36 gives MACHINE and 37 gives null,
    // though 37 is still a valid music number.
    return index >= 0 && index < kEnvironmentCount ? &kEnvironmentRows[index] : nullptr;
}

// Names do not identify a row: 14 and 32 both give STREAM, so a search by name that walks up from
// 0 ends at 14 and never reaches 32. Keep the index where the difference matters.
const char* environmentName(std::int32_t index) {
    // Leaves the range check to the row lookup, so the limits of the table are tested in one place
    // and the two functions cannot disagree about which indices exist.
    const EnvironmentRow* row = environmentRow(index);
    // A bad index is passed on as null rather than as an empty string. Callers must test the
    // result before building a std::string from it or printing it with %s, since both are
    // undefined for null.
    return row != nullptr ? row->name : nullptr;
}

}  // namespace vantor
