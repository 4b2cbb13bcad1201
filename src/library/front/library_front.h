// The encyclopedia front: the game-wide holder of the encyclopedia's root.
//
// Provisional: the holder has no root yet (the book, its layout and its pages come with the
// encyclopedia). Made on first use, whichever thread comes first (the application's load step
// makes it); destroy() deletes the root and frees the holder at shut-down.
#pragma once

class LibraryFront {
public:
    // The holder, made on first use; null only when out of memory.
    static LibraryFront* instance();
    // The holder when it exists, else null.
    static LibraryFront* existing();
    // destroyRoot, then frees the holder.
    static void destroy();

    // Deletes the root; nothing when there is none.
    void destroyRoot() {}
};
