// The stand-in host's list library.
#include <gtest/gtest.h>

#include <vector>

#include "host/lst.h"
#include "hostsim/control.h"

namespace {

// Checks the linked list by building short lists of Items on the stack and reading them back
// through values and valuesBackwards. The library is handed the address of an Item and returns
// untyped pointers that are cast back, so the node has to stay the first member. The counter of
// null elements is shared by the whole process, which is why its test resets it first.
struct Item {
    ListNode node;
    int value;
};

std::vector<int> values(const ListHead& list) {
    std::vector<int> out;
    for (Item* i = static_cast<Item*>(lstGetFirst(&list)); i; i = static_cast<Item*>(lstGetNext(i)))
        out.push_back(i->value);
    return out;
}

// Walks the backward links, which a faulty insert or remove could break while the forward walk
// still looks right.
std::vector<int> valuesBackwards(const ListHead& list) {
    std::vector<int> out;
    for (Item* i = static_cast<Item*>(lstGetLast(&list)); i; i = static_cast<Item*>(lstGetPrev(i)))
        out.push_back(i->value);
    return out;
}

TEST(ListLibrary, NullElementsAreCountedAsFaults) {
    hsReset();
    Item a{{nullptr, nullptr}, 1};
    ListHead list;
    lstInit(&list);
    lstAddTail(&list, &a);
    // The sole element has no neighbours; reaching an end gives null but is not counted as a
    // fault.
    EXPECT_EQ(lstGetNext(&a), nullptr);
    EXPECT_EQ(lstGetPrev(&a), nullptr);
    EXPECT_EQ(hsNullListElements(), 0);
    EXPECT_EQ(lstGetNext(nullptr), nullptr);
    EXPECT_EQ(lstGetPrev(nullptr), nullptr);
    EXPECT_EQ(hsNullListElements(), 2);
    hsReset();
    EXPECT_EQ(hsNullListElements(), 0);
}

TEST(ListLibrary, EmptyList) {
    ListHead list;
    lstInit(&list);
    EXPECT_EQ(lstGetFirst(&list), nullptr);
    EXPECT_EQ(lstGetLast(&list), nullptr);
    EXPECT_EQ(lstCount(&list), 0);
    EXPECT_EQ(lstGetNth(&list, 1), nullptr);
}

TEST(ListLibrary, InsertAtHeadTailAndMiddleThenRemove) {
    ListHead list;
    lstInit(&list);
    Item a{{}, 1}, b{{}, 2}, c{{}, 3}, d{{}, 4};
    lstAddTail(&list, &b);
    // A null predecessor means the head, so the list goes from 2 to 1, 2.
    lstInsert(&list, nullptr, &a);  // at the head
    lstAddTail(&list, &d);
    lstInsert(&list, &b, &c);  // after b
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(valuesBackwards(list), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(lstCount(&list), 4);
    // Positions count from 1, so 0 and 5 both lie outside a list of four.
    EXPECT_EQ(lstGetNth(&list, 1), &a);
    EXPECT_EQ(lstGetNth(&list, 4), &d);
    EXPECT_EQ(lstGetNth(&list, 5), nullptr);
    EXPECT_EQ(lstGetNth(&list, 0), nullptr);

    lstRemove(&list, &a);  // head
    lstRemove(&list, &d);  // tail
    EXPECT_EQ(values(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(valuesBackwards(list), (std::vector<int>{3, 2}));
    // Moving is remove then insert.
    lstRemove(&list, &c);
    // Only b is left at this point, so c lands in front of it.
    lstInsert(&list, nullptr, &c);
    EXPECT_EQ(values(list), (std::vector<int>{3, 2}));
    // Removes the head and then the sole element, which must clear both ends of the list.
    lstRemove(&list, &c);
    lstRemove(&list, &b);
    EXPECT_EQ(lstCount(&list), 0);
    EXPECT_EQ(lstGetFirst(&list), nullptr);
    EXPECT_EQ(lstGetLast(&list), nullptr);
}

}  // namespace
