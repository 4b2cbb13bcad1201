// In-place sorting of fixed-size records by a float key (the broad phase's sweep records).
//
// sortByFloatKey orders records ascending by their `key` member (a float) compared as ordered
// integers: all numbers in numeric order, -0 before +0, negative NaNs first and positive NaNs
// last. It is not stable and allocates nothing: an introspective quicksort (median of three,
// or of three medians of three above 40 records) that leaves ranges of 32 records or fewer to
// insertion sort and falls back to heap sort when its recursion budget runs out. Records must
// be trivially copyable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

// True when a comes before b: the keys' bit patterns as signed integers, both inverted first
// when both have the sign bit set.
bool isFloatKeyBefore(float a, float b);
// The earlier and the later of two keys by that order (a when neither comes first).
float minFloatKey(float a, float b);
float maxFloatKey(float a, float b);
// The recursion budget one level down: budget / 2 + budget / 4.
std::size_t nextIntrosortBudget(std::size_t budget);

// Orders records by isFloatKeyBefore on their `key` members.
struct SFloatKeyOrder {
    template <class Record>
    bool operator()(const Record& a, const Record& b) const {
        return isFloatKeyBefore(a.key, b.key);
    }
};

namespace collision_sort_detail {

template <class Record>
void swapRecords(Record& a, Record& b) {
    const Record held = a;
    a = b;
    b = held;
}

template <class Record, class Less>
void insertionSort(Record* first, Record* last, Less& less) {
    if (first == last) return;
    for (Record* i = first + 1; i < last; ++i) {
        const Record value = *i;
        Record* j = i;
        if (less(value, *first)) {
            for (; j > first; --j) *j = *(j - 1);
        } else {
            // *first is not after value, so the walk stops inside the range.
            for (; less(value, *(j - 1)); --j) *j = *(j - 1);
        }
        *j = value;
    }
}

// Max-heap routines over base[0, count).
template <class Record, class Less>
void siftUp(Record* base, std::size_t hole, std::size_t top, const Record& value, Less& less) {
    while (hole > top) {
        const std::size_t parent = (hole - 1) / 2;
        if (!less(base[parent], value)) break;
        base[hole] = base[parent];
        hole = parent;
    }
    base[hole] = value;
}

// Places value at hole: the hole moves down along the larger children to a leaf, then value
// rises from there.
template <class Record, class Less>
void siftDown(Record* base, std::size_t hole, std::size_t count, const Record value, Less& less) {
    const std::size_t top = hole;
    std::size_t child = 2 * hole + 2;
    while (child < count) {
        if (less(base[child], base[child - 1])) --child;
        base[hole] = base[child];
        hole = child;
        child = 2 * child + 2;
    }
    if (child == count) {
        base[hole] = base[child - 1];
        hole = child - 1;
    }
    siftUp(base, hole, top, value, less);
}

template <class Record, class Less>
void heapSort(Record* first, Record* last, Less& less) {
    const std::size_t count = static_cast<std::size_t>(last - first);
    for (std::size_t i = count / 2; i-- > 0;) siftDown(first, i, count, first[i], less);
    for (std::size_t n = count; n > 1; --n) {
        const Record value = first[n - 1];
        first[n - 1] = first[0];
        siftDown(first, 0, n - 1, value, less);
    }
}

template <class Record, class Less>
Record* median3(Record* a, Record* b, Record* c, Less& less) {
    if (less(*a, *b)) {
        if (less(*b, *c)) return b;
        return less(*a, *c) ? c : a;
    }
    if (less(*a, *c)) return a;
    return less(*b, *c) ? c : b;
}

// Moves the chosen pivot to *first and partitions the rest around it. The other samples keep
// both scans inside the range; the cut lies in (first, last).
template <class Record, class Less>
Record* partition(Record* first, Record* last, Less& less) {
    const std::size_t count = static_cast<std::size_t>(last - first);
    Record* mid = first + count / 2;
    Record* back = last - 1;
    Record* pivot;
    if (count > 40) {
        const std::size_t step = count / 8;
        pivot = median3(median3(first, first + step, first + 2 * step, less),
                        median3(mid - step, mid, mid + step, less),
                        median3(back - 2 * step, back - step, back, less), less);
    } else {
        pivot = median3(first, mid, back, less);
    }
    swapRecords(*first, *pivot);
    Record* lo = first + 1;
    Record* hi = last;
    for (;;) {
        while (less(*lo, *first)) ++lo;
        --hi;
        while (less(*first, *hi)) --hi;
        if (!(lo < hi)) return lo;
        swapRecords(*lo, *hi);
        ++lo;
    }
}

template <class Record, class Less>
std::uint32_t introsort(Record* first, Record* last, std::size_t budget, Less& less) {
    std::uint32_t heapSorted = 0;
    while (last - first > 32) {
        if (budget == 0) {
            heapSort(first, last, less);
            return heapSorted + 1;
        }
        budget = nextIntrosortBudget(budget);
        Record* cut = partition(first, last, less);
        // The smaller side recurses, the larger one loops: the stack stays logarithmic.
        if (cut - first < last - cut) {
            heapSorted += introsort(first, cut, budget, less);
            first = cut;
        } else {
            heapSorted += introsort(cut, last, budget, less);
            last = cut;
        }
    }
    insertionSort(first, last, less);
    return heapSorted;
}

}  // namespace collision_sort_detail

// Sorts [first, last) by less with the introsort above; answers how many ranges fell back to
// heap sort.
template <class Record, class Less>
std::uint32_t introsortRecords(Record* first, Record* last, Less less) {
    if (last - first < 2) return 0;
    return collision_sort_detail::introsort(first, last, static_cast<std::size_t>(last - first),
                                            less);
}

template <class Record>
void sortByFloatKey(Record* first, Record* last) {
    introsortRecords(first, last, SFloatKeyOrder{});
}

}  // namespace mgfx
