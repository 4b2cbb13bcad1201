// The record that names an encyclopedia page and what it shows: the unit of the page history,
// the clip list, the clip windows and the library game-mode requests. Plain data, 16 bytes;
// copied whole into a library page request's four words.
#pragma once

#include <cstdint>

struct LibraryBookmark {
    std::uint8_t page = 0xFF;  // page id 0..18; 0xFF a free clip slot
    std::uint8_t flag = 0xFF;
    std::int16_t index = -1;   // item, effect, trait, ... id shown by the page; -1 none
    std::int32_t cursor = -1;  // the page's own saved cursor
    std::uint64_t pageBits = ~std::uint64_t{0};  // page-specific packed state
};
static_assert(sizeof(LibraryBookmark) == 16, "a bookmark fills one page request");

// Page ids of the bookmarks made here.
constexpr std::uint8_t kLibraryPageItem = 6;
constexpr std::uint8_t kLibraryPageEffect = 9;
constexpr std::uint8_t kLibraryPageTrait = 11;

// Every other field at its default (flag 0xFF, cursor -1, page bits all ones).
LibraryBookmark makeBookmark(std::int32_t page, std::int32_t index);
LibraryBookmark makeItemBookmark(std::int32_t item);
LibraryBookmark makeEffectBookmark(std::int32_t effect);
LibraryBookmark makeTraitBookmark(std::int32_t trait);
