// The host's list library. The count lives in the head, so lstCount is O(1).
#include <atomic>

#include "host/lst.h"
#include "hostsim/control.h"
#include "hostsim/host_state.h"

namespace {
ListNode* nodeOf(const void* element) { return static_cast<ListNode*>(const_cast<void*>(element)); }
// The host's library reads through the element it is given; the stand-in
// answers null for a null element and counts the call as the caller's fault.
std::atomic<int> nullElements{0};
}  // namespace

void resetListLibrary() { nullElements = 0; }
int hsNullListElements() { return nullElements; }

extern "C" {

void lstInit(ListHead* list) {
    list->first = nullptr;
    list->last = nullptr;
    list->count = 0;
}

void* lstGetFirst(const ListHead* list) { return list ? list->first : nullptr; }
void* lstGetLast(const ListHead* list) { return list ? list->last : nullptr; }
void* lstGetNext(const void* element) {
    if (!element) ++nullElements;
    return element ? nodeOf(element)->next : nullptr;
}
void* lstGetPrev(const void* element) {
    if (!element) ++nullElements;
    return element ? nodeOf(element)->prev : nullptr;
}

void* lstGetNth(const ListHead* list, int n) {
    if (!list || n < 1 || uint32_t(n) > list->count) return nullptr;
    ListNode* node = list->first;
    while (--n > 0) node = node->next;
    return node;
}

int lstCount(const ListHead* list) { return list ? int(list->count) : 0; }

void lstAddTail(ListHead* list, void* element) { lstInsert(list, list->last, element); }

void lstRemove(ListHead* list, void* element) {
    ListNode* node = nodeOf(element);
    if (node->prev) node->prev->next = node->next;
    else list->first = node->next;
    if (node->next) node->next->prev = node->prev;
    else list->last = node->prev;
    node->next = node->prev = nullptr;
    --list->count;
}

void lstInsert(ListHead* list, void* after, void* element) {
    ListNode* node = nodeOf(element);
    ListNode* before = nodeOf(after);
    node->prev = before;
    node->next = before ? before->next : list->first;
    if (node->next) node->next->prev = node;
    else list->last = node;
    if (before) before->next = node;
    else list->first = node;
    ++list->count;
}

}  // extern "C"
