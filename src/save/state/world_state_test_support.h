// Clock services for the world, field, shop and music state tests: tables the test fills (route
// candidates, gimmick keys, point links, animation entries, goods rows and item lists) and
// counters of the calls made. Installed for the life of the object.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "save/state/clock_services.h"

// Stands in for the clock services with answers looked up in public containers. Constructing the
// object installs it and destroying it leaves null installed, so a test needs one such object
// alive while the state code runs. A missing entry yields -1, a null pointer or an unchanged list,
// depending on the call. The shop lookups build on each other: a goods index is added to the
// shop's first row, and the row lookup checks the bounds.
class TableWorldServices : public ClockWorldServices {
public:
    TableWorldServices() { setClockWorldServices(this); }
    ~TableWorldServices() override { setClockWorldServices(nullptr); }
    // The installed pointer is this object's own address, and a copy being destroyed would
    // uninstall it.
    TableWorldServices(const TableWorldServices&) = delete;
    TableWorldServices& operator=(const TableWorldServices&) = delete;

    void resetFieldMusicCache() override { ++musicCacheResets; }
    std::int32_t animationInitialVisibility(std::int32_t index) override {
        const auto found = animationVisibility.find(index);
        return found != animationVisibility.end() ? found->second : -1;
    }
    void collectRouteGimmickCandidates(std::vector<RouteGimmickCandidate>& list,
                                       std::int32_t route) override {
        const auto found = routeCandidates.find(route);
        if (found == routeCandidates.end()) return;
        // Appends and does not clear, so the caller has to empty a list it uses again.
        list.insert(list.end(), found->second.begin(), found->second.end());
    }
    std::int32_t gimmickKeyToIndex(std::int32_t key) override {
        const auto found = gimmickKeys.find(key);
        return found != gimmickKeys.end() ? found->second : -1;
    }
    std::int32_t mapLinkFieldMap(std::int32_t point, std::int32_t link) override {
        // Logged before the lookup, so links without an entry are recorded too. Only the link is
        // kept, not the point.
        linkQueries.push_back(link);
        const auto found = pointLinks.find(point * 4 + link);
        return found != pointLinks.end() ? found->second : -1;
    }
    const ShopGoodsDefinition* shopGoods(std::int32_t shop, std::int32_t goods) override {
        const std::int32_t first = shopFirstRow(shop);
        // Counts on the rows of a shop being consecutive: with the first row at 4, goods 2 is row
        // 6.
        return first < 0 || goods < 0 ? nullptr : shopRow(first + goods);
    }
    std::int32_t shopFirstRow(std::int32_t shop) override {
        for (std::size_t row = 0; row < goodsRows.size(); ++row) {
            if (goodsRows[row].shop == shop) return static_cast<std::int32_t>(row);
        }
        return -1;
    }
    const ShopGoodsDefinition* shopRow(std::int32_t row) override {
        if (row < 0 || static_cast<std::size_t>(row) >= goodsRows.size()) return nullptr;
        // Points into goodsRows, so adding rows can invalidate a pointer handed out earlier.
        return &goodsRows[static_cast<std::size_t>(row)];
    }
    const ShopItemTemplate* findShopItemTemplate(const std::string& list,
                                                 std::int32_t item) override {
        for (const ShopItemTemplate& row : itemLists) {
            if (row.listName == list && row.itemId == item) return &row;
        }
        return nullptr;
    }
    void parseShopItemList(const std::string& list, std::vector<std::int32_t>& items) override {
        // Unlike the candidate collector, this replaces the contents; an unknown list name leaves
        // the result empty.
        items.clear();
        for (const ShopItemTemplate& row : itemLists) {
            if (row.listName == list) items.push_back(row.itemId);
        }
    }

    std::int32_t musicCacheResets = 0;
    std::map<std::int32_t, std::int32_t> animationVisibility;
    std::map<std::int32_t, std::vector<RouteGimmickCandidate>> routeCandidates;
    std::map<std::int32_t, std::int32_t> gimmickKeys;
    std::map<std::int32_t, std::int32_t> pointLinks;  // point x 4 + link -> field map
    std::vector<std::int32_t> linkQueries;
    std::vector<ShopGoodsDefinition> goodsRows;
    std::vector<ShopItemTemplate> itemLists;
};
