/* The host's list library: doubly linked lists with the head embedded in its
 * owner and a node header at the start of every element. */
#ifndef HOST_LST_H
#define HOST_LST_H

#include "host_common.h"

typedef struct ListNode {
    struct ListNode* next;
    struct ListNode* prev;
} ListNode;

typedef struct ListHead {
    ListNode* first;
    ListNode* last;
    uint32_t count;
} ListHead;

HOST_API void lstInit(ListHead* list);
HOST_API void* lstGetFirst(const ListHead* list);
HOST_API void* lstGetLast(const ListHead* list);
HOST_API void* lstGetNext(const void* element);
HOST_API void* lstGetPrev(const void* element);
/* The n-th element counting from 1, or NULL. */
HOST_API void* lstGetNth(const ListHead* list, int n);
HOST_API int lstCount(const ListHead* list);
HOST_API void lstAddTail(ListHead* list, void* element);
HOST_API void lstRemove(ListHead* list, void* element);
/* Inserts element after `after`, at the head when `after` is NULL. */
HOST_API void lstInsert(ListHead* list, void* after, void* element);

#endif
