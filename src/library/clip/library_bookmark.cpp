// Bookmark makers.
#include "library/clip/library_bookmark.h"

// Overwrites page and index on a default record; the named makers only supply the page id. Both
// values are narrowed, so page must fit 8 bits and index 16 signed bits.
LibraryBookmark makeBookmark(std::int32_t page, std::int32_t index) {
    LibraryBookmark bookmark;
    bookmark.page = static_cast<std::uint8_t>(page);
    bookmark.index = static_cast<std::int16_t>(index);
    return bookmark;
}

LibraryBookmark makeItemBookmark(std::int32_t item) { return makeBookmark(kLibraryPageItem, item); }

LibraryBookmark makeEffectBookmark(std::int32_t effect) {
    return makeBookmark(kLibraryPageEffect, effect);
}

LibraryBookmark makeTraitBookmark(std::int32_t trait) {
    return makeBookmark(kLibraryPageTrait, trait);
}
