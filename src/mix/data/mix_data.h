// The synthesis data: the cauldron bonus kinds, the cauldron rules and the characters'
// synthesis motions, read from "Saves/mix/mixBonus.xml", "Saves/mix/mixRuleData.xml" and
// "Saves/mix/mixMotionData.xml".
//
// Provisional: the load reads the three files whole and keeps no rows yet; the rows come with
// the synthesis screens. The data is made on first use, whichever thread comes first; the
// start-up loader step loads it on the loading thread, and it is freed at shut-down.
#pragma once

class MixData {
public:
    // In reading order: bonus, rule, motion.
    static constexpr const char* kFiles[] = {"Saves/mix/mixBonus.xml", "Saves/mix/mixRuleData.xml",
                                             "Saves/mix/mixMotionData.xml"};

    // The data, made (empty) when none exists; null only when out of memory.
    static MixData* create();
    // The data when it exists, else null.
    static MixData* existing();
    static void destroy();
    // The start-up loader step: makes the data when needed and reads the three tables in
    // order, stopping at the first that cannot be read; true when all three were read.
    static bool load();

    // True once a load has read every table.
    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};
