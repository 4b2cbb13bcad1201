// Free-chunk bins of the heap: exact-size small lists, bitwise tries of large chunks.
#include "app/memory/heap_space_chunks.h"

namespace vantor::heap::detail {

namespace {

[[noreturn]] void corrupt() { fail("corrupted free chunk links"); }

unsigned treeIndex(std::size_t s) {
    const std::size_t x = s >> kTreeShift;
    if (x == 0) return 0;
    if (x > 0xFFFF) return kTreeBins - 1;
    const unsigned k = static_cast<unsigned>(std::bit_width(x)) - 1;
    return (k << 1) + static_cast<unsigned>((s >> (k + (kTreeShift - 1))) & 1);
}

// Shift that brings the first size bit below the bin's own bits to the top of the word.
unsigned leftShiftForTreeIndex(unsigned i) {
    return i == kTreeBins - 1 ? 0
                              : static_cast<unsigned>(kSizeBits - 1) - ((i >> 1) + kTreeShift - 2);
}

Chunk* leftmostChild(Chunk* t) { return t->child[0] != nullptr ? t->child[0] : t->child[1]; }

// The marker a root keeps as parent: the address of its bin slot (never dereferenced).
Chunk* rootMarker(Chunk** slot) { return reinterpret_cast<Chunk*>(slot); }

void insertSmall(Space* m, Chunk* p, std::size_t s) {
    const unsigned i = smallIndex(s);
    Chunk* f = nullptr;
    if ((m->smallMap & bitOf(i)) == 0) {
        m->smallMap |= bitOf(i);
    } else {
        f = m->smallBins[i];
        if (!okAddress(m, f)) corrupt();
    }
    p->fd = f;
    p->bk = nullptr;
    if (f != nullptr) f->bk = p;
    m->smallBins[i] = p;
}

void unlinkSmall(Space* m, Chunk* p, std::size_t s) {
    const unsigned i = smallIndex(s);
    Chunk* f = p->fd;
    Chunk* b = p->bk;
    if (f != nullptr && !(okAddress(m, f) && f->bk == p)) corrupt();
    if (b != nullptr ? !(okAddress(m, b) && b->fd == p) : m->smallBins[i] != p) corrupt();
    if (b != nullptr) {
        b->fd = f;
    } else {
        m->smallBins[i] = f;
    }
    if (f != nullptr) f->bk = b;
    if (m->smallBins[i] == nullptr) m->smallMap &= ~bitOf(i);
}

void insertLarge(Space* m, Chunk* x, std::size_t s) {
    const unsigned i = treeIndex(s);
    Chunk** h = &m->treeBins[i];
    x->index = i;
    x->child[0] = x->child[1] = nullptr;
    if ((m->treeMap & bitOf(i)) == 0) {
        m->treeMap |= bitOf(i);
        *h = x;
        x->parent = rootMarker(h);
        x->fd = x->bk = x;
        return;
    }
    Chunk* t = *h;
    std::size_t k = s << leftShiftForTreeIndex(i);
    for (;;) {
        if (sizeOf(t) != s) {
            Chunk** c = &t->child[(k >> (kSizeBits - 1)) & 1];
            k <<= 1;
            if (*c != nullptr) {
                t = *c;
            } else if (okAddress(m, c)) {
                *c = x;
                x->parent = t;
                x->fd = x->bk = x;
                return;
            } else {
                corrupt();
            }
        } else {
            // Same size: join t's list; only the tree node itself has a parent.
            Chunk* f = t->fd;
            if (!(okAddress(m, t) && okAddress(m, f))) corrupt();
            t->fd = f->bk = x;
            x->fd = f;
            x->bk = t;
            x->parent = nullptr;
            return;
        }
    }
}

void unlinkLarge(Space* m, Chunk* x) {
    Chunk* xp = x->parent;
    Chunk* r;
    if (x->bk != x) {
        Chunk* f = x->fd;
        r = x->bk;
        if (!(okAddress(m, f) && f->bk == x && r->fd == x)) corrupt();
        f->bk = r;
        r->fd = f;
    } else {
        // Replace x by its rightmost deepest descendant.
        Chunk** rp = &x->child[1];
        if ((r = *rp) == nullptr) r = *(rp = &x->child[0]);
        if (r != nullptr) {
            for (;;) {
                Chunk** cp = &r->child[1];
                if (*cp == nullptr) cp = &r->child[0];
                if (*cp == nullptr) break;
                r = *(rp = cp);
            }
            if (!okAddress(m, rp)) corrupt();
            *rp = nullptr;
        }
    }
    if (xp == nullptr) return;  // a list member: the tree is unchanged
    if (x->index >= kTreeBins) corrupt();
    Chunk** h = &m->treeBins[x->index];
    if (x == *h) {
        if ((*h = r) == nullptr) m->treeMap &= ~bitOf(x->index);
    } else if (okAddress(m, xp)) {
        if (xp->child[0] == x) {
            xp->child[0] = r;
        } else {
            xp->child[1] = r;
        }
    } else {
        corrupt();
    }
    if (r == nullptr) return;
    if (!okAddress(m, r)) corrupt();
    r->parent = xp;
    for (int side = 0; side < 2; ++side) {
        if (Chunk* c = x->child[side]; c != nullptr) {
            if (!okAddress(m, c)) corrupt();
            r->child[side] = c;
            c->parent = r;
        }
    }
}

// Carves nb bytes from the free tree chunk v of size rsize + nb.
void* carve(Space* m, Chunk* v, std::size_t nb, std::size_t rsize, bool remainderToDv) {
    if (!okAddress(m, v)) corrupt();
    Chunk* r = plus(v, nb);
    unlinkLarge(m, v);
    if (rsize < kMinChunk) {
        setInUseAndPinuse(v, rsize + nb);
    } else {
        setSizeAndPinuseOfInUse(v, nb);
        setSizeAndPinuseOfFree(r, rsize);
        if (remainderToDv) {
            replaceDv(m, r, rsize);
        } else {
            insertChunk(m, r, rsize);
        }
    }
    return toMem(v);
}

}  // namespace

void insertChunk(Space* m, Chunk* p, std::size_t s) {
    if (isSmall(s)) {
        insertSmall(m, p, s);
    } else {
        insertLarge(m, p, s);
    }
}

void unlinkChunk(Space* m, Chunk* p, std::size_t s) {
    if (isSmall(s)) {
        unlinkSmall(m, p, s);
    } else {
        unlinkLarge(m, p);
    }
}

Chunk* takeFirstSmall(Space* m, unsigned index) {
    Chunk* p = m->smallBins[index];
    Chunk* f = p->fd;
    if (f != nullptr && !(okAddress(m, f) && f->bk == p)) corrupt();
    m->smallBins[index] = f;
    if (f != nullptr) {
        f->bk = nullptr;
    } else {
        m->smallMap &= ~bitOf(index);
    }
    return p;
}

void replaceDv(Space* m, Chunk* p, std::size_t s) {
    if (m->dvSize != 0) insertChunk(m, m->dv, m->dvSize);
    m->dvSize = s;
    m->dv = p;
}

// A small request served from the smallest tree chunk; the remainder becomes the victim.
void* treeAllocSmall(Space* m, std::size_t nb) {
    Chunk* t = m->treeBins[bitIndex(m->treeMap)];
    Chunk* v = t;
    std::size_t rsize = sizeOf(t) - nb;
    while ((t = leftmostChild(t)) != nullptr) {
        const std::size_t trem = sizeOf(t) - nb;
        if (trem < rsize) {
            rsize = trem;
            v = t;
        }
    }
    return carve(m, v, nb, rsize, true);
}

// Best fit among tree chunks; null when none fits or the victim fits better.
void* treeAllocLarge(Space* m, std::size_t nb) {
    Chunk* v = nullptr;
    std::size_t rsize = ~nb + 1;
    const unsigned idx = treeIndex(nb);
    Chunk* t = m->treeBins[idx];
    if (t != nullptr) {
        // Walk down the trie along nb's bits, remembering the deepest untaken right subtree.
        std::size_t sizeBits = nb << leftShiftForTreeIndex(idx);
        Chunk* rst = nullptr;
        for (;;) {
            const std::size_t trem = sizeOf(t) - nb;
            if (trem < rsize) {
                v = t;
                if ((rsize = trem) == 0) break;
            }
            Chunk* rt = t->child[1];
            t = t->child[(sizeBits >> (kSizeBits - 1)) & 1];
            if (rt != nullptr && rt != t) rst = rt;
            if (t == nullptr) {
                t = rst;
                break;
            }
            sizeBits <<= 1;
        }
    }
    if (t == nullptr && v == nullptr) {
        const BinMap leftBits = leftBitsOf(bitOf(idx)) & m->treeMap;
        if (leftBits != 0) t = m->treeBins[bitIndex(leftBits)];
    }
    while (t != nullptr) {
        const std::size_t trem = sizeOf(t) - nb;
        if (trem < rsize) {
            rsize = trem;
            v = t;
        }
        t = leftmostChild(t);
    }
    if (v == nullptr || rsize >= m->dvSize - nb) return nullptr;
    return carve(m, v, nb, rsize, false);
}

}  // namespace vantor::heap::detail
