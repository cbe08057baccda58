/* The host's tasks: a function run on a task of its own beside the caller. */
#ifndef HOST_TASK_H
#define HOST_TASK_H

#include "host_common.h"

/* The body of a task: the ten arguments given to taskSpawn. What it answers
 * is the task's own business; the host does not read it. */
typedef int (*TaskEntry)(uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5, uintptr_t a6,
                         uintptr_t a7, uintptr_t a8, uintptr_t a9, uintptr_t a10);

/* Starts `entry` with the ten arguments on a new task named `name` with the
 * given priority, options and stack size. Answers the task's id (a positive
 * token), or -1 when the task cannot be started (then `entry` never runs). */
HOST_API int32_t taskSpawn(const char* name, int priority, int options, int stackSize, TaskEntry entry, uintptr_t a1,
                           uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5, uintptr_t a6, uintptr_t a7,
                           uintptr_t a8, uintptr_t a9, uintptr_t a10);

#endif
