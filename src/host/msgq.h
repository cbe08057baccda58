/* The host's message queues: bounded queues of fixed-size messages that
 * any thread may use. */
#ifndef HOST_MSGQ_H
#define HOST_MSGQ_H

#include "host_common.h"

typedef struct MsgQ MsgQ;

/* A queue of at most `maxMessages` messages of at most `maxLength` bytes
 * each; `options` is 0. NULL when it cannot be made. */
HOST_API MsgQ* msgQCreate(int maxMessages, int maxLength, int options);
/* Deletes a queue with the messages still in it. 0, or -1 for an unknown
 * queue. */
HOST_API int msgQDelete(MsgQ* queue);

/* What msgQInfoGet reports about a queue. The caller sets the two list
 * limits and the list pointers; the rest is filled in. */
typedef struct MsgQInfo {
    uint32_t messageCount;    /* out: messages waiting */
    uint32_t waitingTasks;    /* out: receivers waiting */
    uint32_t sendTimeouts;    /* out */
    uint32_t receiveTimeouts; /* out */
    uint32_t options;         /* out: as created */
    uint32_t maxMessages;     /* out: as created */
    uint32_t maxLength;       /* out: as created */
    uint32_t taskListMax;     /* in: entries of taskList to fill (0: none) */
    int32_t* taskList;        /* in: ids of waiting receivers, or NULL */
    uint32_t messageListMax;  /* in: entries of the two message lists to fill */
    const void** messageList; /* in: cells for the oldest messages' addresses */
    int32_t* lengthList;      /* in: cells for their lengths */
} MsgQInfo;

/* 0, or -1 for an unknown queue or a NULL record. The message addresses
 * stay valid until the next msgQInfoGet on the queue or its deletion. */
HOST_API int msgQInfoGet(MsgQ* queue, MsgQInfo* info);

#endif
