/*
 * Calls malloc_trim with a padding of 0, so no free room is kept at the top of the heap.
 */
#include "platform/Memory.h"

#include <malloc.h>

void ReturnFreedMemoryToSystem() {
    malloc_trim(0);
}
